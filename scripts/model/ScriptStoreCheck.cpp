#include "scripts/model/ScriptStoreCheck.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/tables/InstructionTable.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

using namespace std::string_view_literals;

namespace {

using Bytes = std::span<const std::uint8_t>;

// The opcodes whose pairs push the same value in a short and a long form.
constexpr std::uint16_t kPushShort = 4, kPushInt = 5, kPushFloat = 6, kPushDouble = 7;
constexpr std::uint16_t kParamShort = 45, kParamInt = 46, kParamFloat = 47, kParamDouble = 48;
constexpr std::uint16_t kEndScript = 0;

// One instruction as read from the code: its opcode and the bytes that
// carry its operands (the extra word after the opcode, then the operand;
// a string's length word and text without its padding).
struct Read {
  std::uint16_t Opcode = 0;
  std::size_t At = 0;  // offset of the opcode in the file
  std::size_t Next = 0;
  std::vector<std::uint8_t> Operand;
};

std::uint32_t ReadU(Bytes d, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < n; ++k) v = v << 8 | d[at + k];
  return v;
}

// Reads the instruction at `at`; nullopt when it runs past the end.
std::optional<Read> ReadInstruction(Bytes d, std::size_t codeStart, std::size_t at) {
  if (at + 2 > d.size()) return std::nullopt;
  Read r;
  r.At = at;
  r.Opcode = static_cast<std::uint16_t>(ReadU(d, at, 2));
  const bool known = r.Opcode < kInstructionCount;
  const TAsmInstr* e = known ? &InstructionTable[r.Opcode] : nullptr;
  const std::size_t oplen = static_cast<std::size_t>(std::max(e ? e->oplen : 2, 2));
  const std::size_t parlen = static_cast<std::size_t>(std::clamp(e ? e->parlen : 0, 0, 8));
  if (at + oplen > d.size()) return std::nullopt;
  r.Operand.assign(d.begin() + static_cast<std::ptrdiff_t>(at + 2), d.begin() + static_cast<std::ptrdiff_t>(at + oplen));
  std::size_t p = at + oplen;
  auto take = [&](std::size_t from, std::size_t n) {
    if (from > d.size() || d.size() - from < n) return false;
    r.Operand.insert(r.Operand.end(), d.begin() + static_cast<std::ptrdiff_t>(from),
                     d.begin() + static_cast<std::ptrdiff_t>(from + n));
    return true;
  };
  if (!e) {
    r.Next = p;
    return r;
  }
  const std::string_view type = e->type, par = e->par;
  if (type == "primary"sv && par == "char"sv) {
    if (!take(p, 2)) return std::nullopt;
    const std::size_t n = ReadU(d, p, 2);
    const std::size_t text = p + std::max<std::size_t>(parlen, 2);
    if (!take(text, n) || text + n + 1 > d.size()) return std::nullopt;
    p = text + n + 1;
    if ((p - codeStart) % 2 != 0) ++p;
  } else if (type == "primary"sv && (par == "int"sv || par == "var"sv)) {
    if (parlen > 2) {
      if ((p - codeStart) % 4 != 0) p += 2;
      if (parlen == 8 && (p - codeStart) % 8 != 0) p += 4;
    }
    if (!take(p, parlen)) return std::nullopt;
    p += parlen;
  } else if (type == "jump"sv || type == "loop"sv || (type == "function"sv && par == "int"sv)) {
    if (!take(p, parlen)) return std::nullopt;
    p += parlen;
  }
  r.Next = std::min(p, d.size());
  return r;
}

std::string Describe(const Read& r) {
  std::string text = r.Opcode < kInstructionCount && !InstructionTable[r.Opcode].name.empty()
                         ? InstructionTable[r.Opcode].name
                         : "opcode " + UpperHexText(r.Opcode, 4);
  if (!r.Operand.empty()) {
    text += ' ';
    for (std::uint8_t b : r.Operand) text += UpperHexText(b, 2);
  }
  return text;
}

std::int64_t SignedValue(const std::vector<std::uint8_t>& operand) {
  std::uint64_t v = 0;
  for (std::uint8_t b : operand) v = v << 8 | b;
  const int bits = static_cast<int>(operand.size() * 8);
  if (bits > 0 && bits < 64 && (v >> (bits - 1)) & 1) v |= ~std::uint64_t{0} << bits;
  return static_cast<std::int64_t>(v);
}

// Two pushes of the same value in their short and long forms.
bool SamePush(const Read& a, const Read& b) {
  auto pair = [&](std::uint16_t x, std::uint16_t y) {
    return (a.Opcode == x && b.Opcode == y) || (a.Opcode == y && b.Opcode == x);
  };
  if (pair(kPushShort, kPushInt) || pair(kParamShort, kParamInt))
    return !a.Operand.empty() && !b.Operand.empty() && SignedValue(a.Operand) == SignedValue(b.Operand);
  if (pair(kPushFloat, kPushDouble) || pair(kParamFloat, kParamDouble)) return a.Operand == b.Operand;
  return false;
}

std::string ClassField(const std::string& name) {
  std::string s = name;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return AsciiLower(s);
}

std::string HeaderText(const CompiledScriptHeader& h) {
  std::string text = "#Default Class " + h.DefaultClass;
  for (const TNomClas& c : h.Entries)
    text += std::string(c.Kind == kPrivateClassKind ? "; #Private Class " : "; #Public Class ") + c.Name;
  return text;
}

}  // namespace

ScriptComparison CompareCompiledScripts(Bytes stored, Bytes fresh) {
  ScriptComparison out;
  if (stored.size() == fresh.size() && std::equal(stored.begin(), stored.end(), fresh.begin())) return out;
  out.Match = ScriptMatch::Equivalent;
  const auto a = ReadCompiledScriptHeader(stored, nullptr);
  const auto b = ReadCompiledScriptHeader(fresh, nullptr);
  auto different = [&](bool header, int instruction, std::size_t offset, std::string old, std::string now) {
    out.Match = ScriptMatch::Different;
    out.InHeader = header;
    out.Instruction = instruction;
    out.Offset = offset;
    out.Old = std::move(old);
    out.New = std::move(now);
    return out;
  };
  if (!a || !b) return different(true, 0, 0, a ? HeaderText(*a) : "(no header)", b ? HeaderText(*b) : "(no header)");
  bool headerSame = ClassField(a->DefaultClass) == ClassField(b->DefaultClass) && a->Entries.size() == b->Entries.size();
  for (std::size_t i = 0; headerSame && i < a->Entries.size(); ++i)
    headerSame = ClassField(a->Entries[i].Name) == ClassField(b->Entries[i].Name) && a->Entries[i].Kind == b->Entries[i].Kind;
  if (!headerSame) return different(true, 0, 0, HeaderText(*a), HeaderText(*b));
  std::size_t pa = a->CodeStart, pb = b->CodeStart;
  int number = 0;
  for (;;) {
    const bool endA = pa >= stored.size(), endB = pb >= fresh.size();
    if (endA && endB) return out;
    ++number;
    const auto ra = endA ? std::nullopt : ReadInstruction(stored, a->CodeStart, pa);
    const auto rb = endB ? std::nullopt : ReadInstruction(fresh, b->CodeStart, pb);
    if (!ra || !rb) {
      // What cannot be read as instructions must be the very same bytes.
      const Bytes restA = stored.subspan(std::min(pa, stored.size()));
      const Bytes restB = fresh.subspan(std::min(pb, fresh.size()));
      if (restA.size() == restB.size() && std::equal(restA.begin(), restA.end(), restB.begin())) return out;
      return different(false, number, pa - a->CodeStart, ra ? Describe(*ra) : endA ? "(end of the script)" : "(unreadable bytes)",
                       rb ? Describe(*rb) : endB ? "(end of the script)" : "(unreadable bytes)");
    }
    if (!(ra->Opcode == rb->Opcode && ra->Operand == rb->Operand) && !SamePush(*ra, *rb))
      return different(false, number, pa - a->CodeStart, Describe(*ra), Describe(*rb));
    pa = ra->Next;
    pb = rb->Next;
    if (ra->Opcode == kEndScript) {
      // After the end of the script: bytes no instruction reaches.
      const Bytes restA = stored.subspan(pa), restB = fresh.subspan(pb);
      if (restA.size() == restB.size() && std::equal(restA.begin(), restA.end(), restB.begin())) return out;
      return different(false, number + 1, pa - a->CodeStart, restA.empty() ? "(end of the script)" : "bytes after ENDS",
                       restB.empty() ? "(end of the script)" : "bytes after ENDS");
    }
  }
}

std::string StatementOfInstruction(const std::vector<std::string>& pcode, int instruction) {
  int count = 0;
  bool reached = false;
  for (const std::string& line : pcode) {
    const bool note = line.rfind("\t\t\t/* ", 0) == 0;
    if (reached && note) {
      std::string s = line.substr(6);
      if (s.size() >= 3 && s.compare(s.size() - 3, 3, " */") == 0) s.resize(s.size() - 3);
      return s;
    }
    if (!note && line.size() > 1 && line[0] == '\t' && line[1] != '\t' && ++count == instruction) reached = true;
  }
  return {};
}

namespace {

// One statement as tokens: names upper-cased, numbers by value, strings
// and comments as they are, other characters one by one; blanks dropped.
// A number as its value, however it is written: "#" and the integer, or
// "#r" and the bits of a real (a real of the text and of its decompile are
// the same double); a word that is no number as it is, upper-cased.
std::string NumberToken(std::string_view word, bool hex) {
  const char* first = word.data();
  const char* last = first + word.size();
  if (hex) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(first + 2, last, v, 16);
    if (r.ec == std::errc() && r.ptr == last && word.size() > 2) return "#" + std::to_string(v);
  } else if (word.find_first_of(".eE") != std::string_view::npos) {
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc() && r.ptr == last) return "#r" + std::to_string(std::bit_cast<std::uint64_t>(v));
  } else {
    std::uint64_t v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc() && r.ptr == last) return "#" + std::to_string(v);
  }
  return AsciiUpper(word);
}

std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < line.size()) {
    const char c = line[p];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++p;
    } else if (c == '/' && p + 1 < line.size() && line[p + 1] == '/') {
      std::string text(line.substr(p + 2));
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      std::size_t s = 0;
      while (s < text.size() && (text[s] == ' ' || text[s] == '\t')) ++s;
      out.push_back("//" + text.substr(s));
      break;
    } else if (c == '"') {
      std::size_t q = p + 1;
      while (q < line.size() && line[q] != '"') q += line[q] == '\\' ? 2 : 1;
      q = std::min(q + 1, line.size());
      out.emplace_back(line.substr(p, q - p));
      p = q;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      const bool hex = p + 1 < line.size() && c == '0' && (line[p + 1] == 'x' || line[p + 1] == 'X');
      std::size_t q = p;
      while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '.' ||
                                 // the sign of a real's exponent
                                 (!hex && (line[q] == '-' || line[q] == '+') && (line[q - 1] | 0x20) == 'e')))
        ++q;
      out.push_back(NumberToken(line.substr(p, q - p), hex));
      p = q;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      std::size_t q = p + 1;
      while (q < line.size() && (std::isalnum(static_cast<unsigned char>(line[q])) || line[q] == '_' || line[q] == '.')) ++q;
      out.push_back(AsciiUpper(line.substr(p, q - p)));
      p = q;
    } else {
      out.emplace_back(1, c);
      ++p;
    }
  }
  return out;
}

struct Statement {
  std::size_t Line = 0;
  std::string Text;
  std::vector<std::string> Tokens;
};

// The default class named by a "#Default Class" line, upper-cased.
std::string DefaultClassOf(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::vector<std::string> t = Tokens(line);
    if (t.size() == 4 && t[0] == "#" && t[1] == "DEFAULT" && t[2] == "CLASS") return t[3];
  }
  return {};
}

// The forms the decompiler writes for the same code: the default class
// spelled out or not, parentheses it adds or leaves out, "++" and "--"
// written as "+= 1" and "-= 1".
std::vector<std::string> Canonical(std::vector<std::string> t, const std::string& defaultClass) {
  std::vector<std::string> out;
  const std::string prefix = defaultClass + ".";
  for (std::size_t k = 0; k < t.size(); ++k) {
    std::string& w = t[k];
    if (w == "(" || w == ")") {
      if (!(k > 0 && t[k - 1] == "#" && out.size() <= 2)) continue;  // "#Script name()" keeps its own
    }
    if (!defaultClass.empty() && w.size() > prefix.size() && w.compare(0, prefix.size(), prefix) == 0)
      w = w.substr(prefix.size());
    if ((w == "+" || w == "-") && k + 1 < t.size() && t[k + 1] == w) {
      out.push_back(w);
      out.push_back("=");
      out.push_back("#1");
      ++k;
      continue;
    }
    out.push_back(w);
  }
  // "+= -n" is "+= " the 32-bit form of -n.
  for (std::size_t k = 0; k + 3 < out.size(); ++k)
    if (out[k] == "+" && out[k + 1] == "=" && out[k + 2] == "-" && out[k + 3].size() > 1 && out[k + 3][0] == '#') {
      const unsigned long long n = std::strtoull(out[k + 3].c_str() + 1, nullptr, 10);
      out[k + 3] = "#" + std::to_string((0x100000000ULL - (n & 0xFFFFFFFFULL)) & 0xFFFFFFFFULL);
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(k + 2));
    }
  // A for loop runs up or down by the sign of its step: the bound's
  // comparison is not part of the code.
  if (!out.empty() && out[0] == "FOR")
    for (std::size_t k = 0; k + 1 < out.size(); ++k)
      if ((out[k] == "<" || out[k] == ">") && out[k + 1] == "=") out[k] = "<>";
  // "x -= n" is the step "x += -n" in 32 bits.
  for (std::size_t k = 0; k + 2 < out.size(); ++k)
    if (out[k] == "-" && out[k + 1] == "=" && out[k + 2].size() > 1 && out[k + 2][0] == '#' &&
        (k == 0 || (out[k - 1] != "<" && out[k - 1] != ">" && out[k - 1] != "!" && out[k - 1] != "="))) {
      const unsigned long long n = std::strtoull(out[k + 2].c_str() + 1, nullptr, 10);
      out[k] = "+";
      out[k + 2] = "#" + std::to_string((0x100000000ULL - (n & 0xFFFFFFFFULL)) & 0xFFFFFFFFULL);
    }
  // "x op= e" outside a for header is "x = x op e".
  if (!out.empty() && out[0] != "FOR") {
    for (std::size_t k = 1; k + 1 < out.size(); ++k) {
      if (out[k] != "=") continue;
      std::size_t opStart = k - 1;
      const std::string& op = out[k - 1];
      const bool shift = k >= 2 && (op == "<" || op == ">" || op == "|" || op == "&") && out[k - 2] == op;
      if (shift) opStart = k - 2;
      const bool single = op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^";
      if ((single || shift) && opStart > 0) {
        std::vector<std::string> expanded(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(opStart));
        expanded.push_back("=");
        expanded.insert(expanded.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k));
        expanded.insert(expanded.end(), out.begin() + static_cast<std::ptrdiff_t>(k + 1), out.end());
        out = std::move(expanded);
      }
      break;
    }
  }
  return out;
}

std::vector<Statement> Statements(const std::vector<std::string>& lines, TCompileMode mode) {
  std::vector<Statement> out;
  const std::string defaultClass = DefaultClassOf(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> t = Canonical(Tokens(lines[i]), defaultClass);
    if (t.empty()) continue;
    if (mode == TCompileMode::WithoutComments && t.size() == 1 && t[0].rfind("//", 0) == 0) continue;
    if (mode == TCompileMode::WithoutTraces && t[0] == "WRITE_TRACE") continue;
    out.push_back({i + 1, lines[i], std::move(t)});
  }
  return out;
}

}  // namespace

SourceComparison CompareSourceWithDecompiled(const std::vector<std::string>& compiled,
                                             const std::vector<std::vector<std::string>>& decompiled,
                                             TCompileMode mode) {
  // The statements are compared as one stream of words, so that where a
  // line is broken ("} else {" or "}" and "else {") does not count.
  struct Word {
    const Statement* From;
    const std::string* Text;
  };
  auto stream = [](const std::vector<Statement>& statements) {
    std::vector<Word> words;
    for (const Statement& st : statements)
      for (const std::string& t : st.Tokens) words.push_back({&st, &t});
    return words;
  };
  SourceComparison out;
  const std::vector<Statement> mine = Statements(compiled, mode);
  const std::vector<Word> a = stream(mine);
  std::vector<std::vector<Statement>> theirs;
  for (const auto& text : decompiled) theirs.push_back(Statements(text, TCompileMode::Normal));
  std::vector<std::vector<Word>> streams;
  for (const auto& t : theirs) streams.push_back(stream(t));
  // Texts of the same length word for word (a constant's name in one, its
  // number in the other) are one text with two spellings of those words:
  // a text that names some constants and writes others as numbers matches.
  bool aligned = !streams.empty();
  for (const auto& b : streams) aligned = aligned && b.size() == streams.front().size();
  std::size_t best = 0;
  auto at = [&](const std::vector<Word>& b, std::size_t i) {
    if (i >= best) {
      best = i;
      out.Decompiled = i < b.size() ? b[i].From->Text : std::string();
    }
  };
  if (aligned) {
    const std::size_t n = streams.front().size();
    std::size_t i = 0;
    auto matches = [&](std::size_t k) {
      for (const auto& b : streams)
        if (*b[k].Text == *a[k].Text) return true;
      return false;
    };
    while (i < a.size() && i < n && matches(i)) ++i;
    if (i == a.size() && i == n) return out;
    at(streams.front(), i);
  }
  for (const auto& b : streams) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && *a[i].Text == *b[i].Text) ++i;
    if (i == a.size() && i == b.size()) return out;
    at(b, i);
  }
  out.Same = false;
  out.Line = best < a.size() ? a[best].From->Line : 0;
  out.Compiled = best < a.size() ? a[best].From->Text : std::string();
  return out;
}

namespace {

std::string Trimmed(std::string s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (s.size() > b && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s.substr(b);
}

std::string Offset(std::size_t offset) { return "0x" + UpperHexText(static_cast<std::uint32_t>(offset), 4); }

// The words of a difference between the stored bytes and the new ones.
std::string DifferenceText(const ScriptComparison& c, const std::vector<std::string>& pcode) {
  if (c.InHeader) return "the class declarations change: \"" + c.Old + "\" becomes \"" + c.New + "\"";
  std::string text = "instruction " + std::to_string(c.Instruction) + " at code offset " + Offset(c.Offset) + ": \"" +
                     c.Old + "\" becomes \"" + c.New + "\"";
  const std::string statement = StatementOfInstruction(pcode, c.Instruction);
  if (!statement.empty()) text += ", in the statement \"" + Trimmed(statement) + "\"";
  return text;
}

std::unique_ptr<TMHWScript> DecompiledBytes(TTreeNode* node, Bytes bytes, bool names) {
  auto script = TMHWScript::FromBytes(node, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), false, nullptr);
  if (!script) return nullptr;
  DecompileOptions options;
  options.NameConstants = names;
  if (!Decompile(*script, options)) return nullptr;
  return script;
}

}  // namespace

StoreCheck CheckScriptStore(TTreeNode* node, Bytes stored, Bytes fresh, const std::vector<std::string>* compiledText,
                            TCompileMode mode) {
  StoreCheck out;
  const ScriptComparison bytes = CompareCompiledScripts(stored, fresh);
  out.Match = bytes.Match;
  if (bytes.Match != ScriptMatch::Different) return out;
  auto refuse = [&](std::string why) {
    out.Ok = false;
    out.Message = std::move(why);
    return out;
  };
  if (!compiledText) {
    const auto old = DecompiledBytes(node, stored, false);
    return refuse("The compiled script does not do what the stored one does; nothing was stored. First difference: " +
                  DifferenceText(bytes, old ? old->PCode : std::vector<std::string>{}) + ".");
  }
  // An edited text: its bytes must read back as that text, and that text
  // must compile to the same bytes, or what is shown is not what is stored.
  const auto named = DecompiledBytes(node, fresh, true);
  const auto numbered = DecompiledBytes(node, fresh, false);
  if (!named || !numbered)
    return refuse("The compiled script cannot be decompiled again; nothing was stored.");
  if (numbered->SourceRefused)
    return refuse("The compiled script does not read back as source, which cannot express " +
                  RefusedConstruct(numbered->Source) + " Nothing was stored.");
  const SourceComparison text = CompareSourceWithDecompiled(*compiledText, {named->Source, numbered->Source}, mode);
  if (!text.Same) {
    if (text.Line == 0)
      return refuse("The compiled script reads back with more than the text compiled; nothing was stored. It goes on with \"" +
                    Trimmed(text.Decompiled) + "\".");
    return refuse("The compiled script does not read back as the text compiled; nothing was stored. Line " +
                  std::to_string(text.Line) + ": \"" + Trimmed(text.Compiled) + "\" reads back as \"" +
                  Trimmed(text.Decompiled) + "\".");
  }
  const std::string name = numbered->Name;
  const CompileOutcome again = CompileScript(node, name, numbered->Source);
  const ScriptComparison round = CompareCompiledScripts(fresh, again.Assembled.Bytes);
  if (round.Match == ScriptMatch::Different)
    return refuse("The compiled script holds a form its decompiled text does not carry; nothing was stored. " +
                  DifferenceText(round, numbered->PCode) + ".");
  return out;
}

std::string RefusedConstruct(const std::vector<std::string>& source) {
  static const std::string kMark = "#Refused: ";
  for (const std::string& line : source)
    if (const std::size_t at = line.find(kMark); at != std::string::npos) return line.substr(at + kMark.size());
  return {};
}

std::string LeftAsItWasText(const std::string& construct) {
  return "left as it was: its source cannot express " + construct;
}

}  // namespace vespera
