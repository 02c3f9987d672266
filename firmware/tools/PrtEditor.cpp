/*
 * Opens, builds, exports and saves one procedure table through the PrtTable functions, keeping the
 * parsed table and its listed rows in step. Open and Import read or build bytes, clear the rows,
 * and hand whatever ReadPrt returns to Show. Show replaces the table (nullopt leaves none) and
 * rebuilds the rows. Export and SaveAs need an open table and tell write failures through the
 * Prompter.
 */
#include "firmware/tools/PrtEditor.h"
#include "base/messages/MessageIds.h"

#include <filesystem>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"

namespace vespera {

namespace {


}  // namespace

// Rows are always recomputed from the new table, so the listed rows never outlive it; the result
// says whether a table is now open.
bool PrtEditor::Show(std::optional<PrtTable> table) {
  table_ = std::move(table);
  rows_ = table_ ? PrtRows(*table_) : std::vector<PrtRow>{};
  return table_.has_value();
}

bool PrtEditor::Open(const std::string& path) {
  // Clearing first means a file that cannot be read still empties the list, while table_ keeps the
  // previous table.
  rows_.clear();
  std::string bytes, reason;
  if (!ReadWholeFile(path, bytes, &reason)) {
    ShowFileError(kMsgCannotOpenImage, path, reason);
    return false;
  }
  // fileName_ changes even when the bytes then fail to parse.
  fileName_ = std::filesystem::path(path).filename().string();
  std::string error;
  auto table = ReadPrt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
  // A layout error still falls through to Show, which drops the previous table.
  if (!table) ShowError(kMsgCannotOpenImage, Msg(kMsgCannotOpenImage) + "\r\n" + fileName_ + ": " + error + ".");
  return Show(std::move(table));
}

bool PrtEditor::Import(const std::string& textPath) {
  std::string text, reason;
  if (!ReadWholeFile(textPath, text, &reason)) {
    ShowFileError(kMsgCannotOpenImage, textPath, reason);
    return false;
  }
  std::string error;
  const auto bytes = BuildPrtFromText(text, error);
  if (!bytes) {
    ShowError(kMsgTextIsNoPrtTable, FormatMsg(kMsgTextIsNoPrtTable, {error}));
    return false;
  }
  ShowInfo(kMsgDone);
  rows_.clear();
  // The built bytes go through the same reader as a file, so the table shown is what the builder
  // actually wrote.
  auto table = ReadPrt(*bytes, error);
  if (!table) ShowError(kMsgBuiltPrtUnreadable, FormatMsg(kMsgBuiltPrtUnreadable, {error}));
  return Show(std::move(table));
}

bool PrtEditor::Export(const std::string& path) {
  if (!table_) return false;
  std::string error;
  if (!WriteFileReplacing(path, ExportPrtText(*table_), &error)) {
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}) + "\r\n" + error);
    return false;
  }
  ShowInfo(kMsgDone);
  return true;
}

bool PrtEditor::SaveAs(const std::string& path) {
  if (!table_) return false;
  std::string error;
  // Writes the bytes the table was read from, not a rebuild from its parsed parts.
  const std::string bytes(table_->Bytes.begin(), table_->Bytes.end());
  if (!WriteFileReplacing(path, bytes, &error)) {
    ShowError(kMsgCannotWriteFile, FormatMsg(kMsgCannotWriteFile, {path}) + "\r\n" + error);
    return false;
  }
  return true;
}

// Only rows_ is reordered; the table's entries keep their file order.
void PrtEditor::Sort(int column) { SortPrtRows(rows_, column); }

}  // namespace vespera
