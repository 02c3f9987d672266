#include "scripts/model/ScriptEditing.h"

#include <algorithm>

#include "scripts/model/ScriptStoreCheck.h"

namespace vespera {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<bool> CompileReportsNoErrors(const std::vector<std::string>& messages) {
  if (messages.empty()) return std::nullopt;
  const std::string& last = messages.back();
  const auto first = std::find_if(last.begin(), last.end(), [](char c) { return c != ' '; });
  return first != last.end() && *first == '0';
}

std::optional<int> MessageLineNumber(std::string_view message) {
  std::size_t p = 0;
  for (int token = 0; token < 3; ++token) {
    while (p < message.size() && message[p] != ' ') ++p;
    while (p < message.size() && message[p] == ' ') ++p;
  }
  if (p >= message.size()) return std::nullopt;
  const std::size_t colon = message.find(':', p);
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view number = message.substr(p, colon - p);
  if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), IsDigit)) return std::nullopt;
  int value = 0;
  for (const char c : number) value = value * 10 + (c - '0');
  return value;
}

std::optional<int> MessageJumpLine(std::string_view message, MessageJump jump) {
  if (message.size() <= 5) return std::nullopt;
  const std::string_view first = message.substr(0, message.find(' '));
  const bool jumps = jump == MessageJump::ErrorsAndWarnings ? (first == "Error" || first == "Warning")
                                                            : message.substr(0, 5) == "Error";
  if (!jumps) return std::nullopt;
  const auto number = MessageLineNumber(message);
  if (!number || *number < 1) return std::nullopt;
  return number;
}

ScriptStoreOutcome StoreCompiledScript(TTreeNode* node, const TMHWScript& script, const ScriptStoreBasis& basis,
                                       const DecompileOptions& options) {
  using Status = ScriptStoreOutcome::Status;
  ScriptStoreOutcome out;
  auto bytes = BytesOfHex(script.CodeHex);
  if (!bytes || bytes->empty()) {
    out.Reason = "The script was not compiled without errors; nothing was stored.";
    return out;
  }
  // The new bytes do what the stored ones did, or what the text compiled
  // says; a listing the user edited is assembled as written.
  const bool edited = basis.CompiledText != (basis.CompiledListing ? basis.DecompiledPCode : basis.DecompiledSource);
  if (!(basis.CompiledListing && edited)) {
    const bool byText = edited || basis.CompiledMode != TCompileMode::Normal;
    const StoreCheck check =
        CheckScriptStore(node, script.Bytes(), *bytes, byText ? &basis.CompiledText : nullptr, basis.CompiledMode);
    if (!check.Ok) {
      out.Result = Status::Refused;
      out.Reason = check.Message;
      return out;
    }
  }
  std::unique_ptr<TMHWScript> fresh = TMHWScript::FromBytes(node, std::move(*bytes), true, &out.Reason);
  if (!fresh) return out;
  if (!Decompile(*fresh, options)) {
    out.Result = Status::NotDecompiled;
    out.Messages = fresh->Messages;
    return out;
  }
  if (!fresh->StoreBack("", &out.Reason)) return out;
  fresh->Decompiled = true;
  out.Result = Status::Stored;
  out.Script = std::move(fresh);
  return out;
}

}  // namespace vespera
