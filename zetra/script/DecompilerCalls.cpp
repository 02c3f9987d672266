// The decoder's system calls: the arguments the PA instructions gathered, the call's name and
// prototype, the constants named in its arguments, the files it names (option `r`) and what a
// module load brings (its applications' scripts and its classes).
#include <cctype>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra::decompiler {
namespace {

// Whether a system call's name is one word the compiler reads as that name.
bool PlainName(const char* name) {
  // The first character must be a letter or underscore and every character a letter, digit or
  // underscore, so "Set_Val" passes while "2abc", "a-b" and an empty name fail.
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (const char* c = name; *c != '\0'; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  return true;
}

}  // namespace

// Past kArgumentSlots (64) arguments, the next one is reported as E0001 and dropped, so the call
// gets fewer arguments than were pushed.
void Decoder::AddArgument(std::string text, bool moved) {
  if (static_cast<int>(arguments_.size()) >= kArgumentSlots) {
    ReportAssembly(kError, error::kStackOverflow, "argument list");
    return;
  }
  arguments_.push_back({{}, moved});
  Assign(arguments_.back().Text, std::move(text));
}

bool Decoder::NameLeadsBack(int number, const SysCallRow& row) {
  // The cached answers hold only while the table's patch count stays the same; a new patch resets
  // every entry to -1 (not yet asked).
  if (nameCachePatched_ != static_cast<int>(SysCallTable.StrongPatched())) {
    nameLeadsBack_.fill(-1);
    nameCachePatched_ = static_cast<int>(SysCallTable.StrongPatched());
  }
  std::int8_t& known = nameLeadsBack_[static_cast<std::size_t>(number - kFirstSysCallNumber)];
  // A name that looks up to an earlier row of the same name caches 0, so calls by the later number
  // are written as "func_" and its number.
  if (known < 0) known = SysCallTable.NumberOfName(row.Name) == number ? 1 : 0;
  return known == 1;
}

void Decoder::DecodeSysCall(int number, const SysCallRow& row) {
  bodyStarted_ = true;
  const bool named = row.Name[0] != '\0';
  // A name that leads back to another number (a second row of the same name) is written as its number.
  const bool nameReadsBack = named && PlainName(row.Name) && NameLeadsBack(number, row);
  std::string call;
  // Option `f` wins over the plain name; number 0x1A becomes "func_01A_" followed by the name and
  // "(". A name that fails PlainName or NameLeadsBack gets "func_01A(".
  if (named && Has('f')) {
    call = Format("func_%03X_%s(", number, row.Name);
  } else if (nameReadsBack) {
    call = row.Name;
    call += '(';
  } else {
    call = "func_";
    AppendHex(call, static_cast<unsigned>(number), 3);
    call += '(';
  }

  // References and the argument count are taken before CallArguments adds constant names and types
  // to the arguments' texts.
  TrackCallReferences(number);
  const int count = static_cast<int>(arguments_.size());
  const std::string prototype = CallArguments(number, row, call);
  if (out_.Prototypes) out_.Prototypes->Write(Format("(OP_%04X) void %s\n", number, prototype.c_str()));
  Assign(statement_, std::move(call));

  std::string& line = line_;
  line.clear();
  AppendInstruction(line, in_, style_);
  int lines = 1;
  if (Has('o')) {
    line += " ; " + prototype + "\n";
    ++lines;
  }
  EndLine(line, lines);

  // The mismatch is reported after the call's line is written, so the line still appears with the
  // arguments that were found.
  if (row.ParamCount != count)
    ReportBoth(kError, error::kParameterCount,
               Format("CALL <%d, %s> in the instruction at code offset 0x%04zX: %d arguments for its %d parameters",
                      number, row.Name, 2 * instructionAt_, count, row.ParamCount)
                   .c_str());
  // Only the final decode logs, so each call is written once per script.
  if (Has('j') && run_->CallLog && !FirstPass()) {
    run_->CallLog->Write(statement_ + "\n");
  }
  // AnnotateModuleLoad reads the first argument, so it runs before the list is cleared; the
  // clearing leaves the next call's PA instructions an empty list.
  if (number == kModuleLoad) AnnotateModuleLoad();
  arguments_.clear();
}

// Appends the gathered arguments and ");" to `call`, each with its constant named and (option
// `t`) its type; the prototype, when the prototype list or option `o` asks for it, else "".
std::string Decoder::CallArguments(int number, const SysCallRow& row, std::string& call) {
  // The prototype is written only into the prototype list and by option `o`.
  const bool prototypes = out_.Prototypes || Has('o');
  std::string prototype;
  if (prototypes) prototype = row.Name[0] != '\0' ? std::string(row.Name) + "(" : Format("func_%03X(", number);
  const int count = static_cast<int>(arguments_.size());
  for (int i = 0; i < count; ++i) {
    // Arguments past the row's parameter words read word 0, the type and constant rows of that
    // word.
    const std::int16_t word = i < kSysCallParamWords ? row.Params[i] : 0;
    const int typeRow = ParamTypeRowOf(word);
    const int constantRow = ParamConstantRowOf(word);
    std::string& argument = arguments_[static_cast<std::size_t>(i)].Text;
    if (!Has('#')) {
      std::string unnamed;
      // The following argument is passed too (null for the last), and a name that cannot be given
      // is reported with its text.
      std::string* next = i + 1 < count ? &arguments_[static_cast<std::size_t>(i + 1)].Text : nullptr;
      if (NameArgument(constantRow, argument, next, unnamed)) ReportSource(kError, error::kArgument, unnamed.c_str());
    }
    // A type row beyond the table falls back to row 0.
    const ParamTypeRow& type = ParamTypeTable[typeRow < kParamTypeCount ? typeRow : 0];
    if (Has('t') && type.TypeText[0] != '?')
      Assign(argument, argument + "(" + type.TypeText + (argument.starts_with("&") ? "*" : "") + type.Name + ")");
    if (i > 0) {
      if (prototypes) prototype += ", ";
      call += ", ";
    }
    if (prototypes) {
      prototype += type.TypeText;
      prototype += type.Name;
    }
    call += argument;
  }
  if (prototypes) prototype += ");";
  call += ");";
  return prototype;
}

void Decoder::TrackReference(const std::string& text, const char* extension, int kind) {
  if (Has('r')) run_->References.Track(*run_, text, extension, kind);
}

void Decoder::TrackCallReferences(int number) {
  if (!Has('r')) return;
  static const std::string kNone;
  // The lambda counts arguments from 1; a position past the list gives the empty kNone, which
  // track skips.
  auto argument = [this](std::size_t k) -> const std::string& {  // k from 1
    return k <= arguments_.size() ? arguments_[k - 1].Text : kNone;
  };
  auto track = [this, &argument](std::size_t k, const char* extension, int kind = ReferenceCount::kFromScript) {
    if (!argument(k).empty()) TrackReference(argument(k), extension, kind);
  };
  switch (number) {
    // An "application:script" text is counted twice: its part before the colon as an application,
    // and as a script file.
    case kBackgroundScript:  // "application:script"
      track(1, ".ap", ReferenceCount::kBeforeColon);
      track(1, ".cp");
      break;
    case kCopyMem2var:
    case kCopyVar2Mem:
    case kSemaforoStart: track(1, ".cl"); break;
    case kModuleGetId:
    case kModuleLoad: track(1, ".ap"); break;
    case kNewPanel: track(1, ".pa"); break;
    case kOpenDf: track(2, ""); break;
    case kSetPoJmpPanel: track(3, ".pa"); break;
    default: break;
  }
}

void Decoder::AnnotateModuleLoad() {
  if (arguments_.empty() || arguments_.front().Text.empty()) return;
  const std::string& first = arguments_.front().Text;
  // The first and last characters are dropped (the string's quotes): a text of three characters,
  // such as a quote, M and a quote, gives "M"; a single character gives an empty module.
  const std::string module = first.size() >= 2 ? first.substr(1, first.size() - 2) : std::string();
  std::string notes;
  // Only the first application of the module counts; each script name is cut to 14 characters, and
  // " //# " opens the notes once.
  for (const ApplicationEntry& application : run_->Applications.Entries()) {
    if (application.Module != module) continue;
    if (!application.CpiInit.empty()) notes += " //#  CpiInit " + application.CpiInit.substr(0, 14);
    if (!application.CpiEnd.empty())
      notes += (notes.empty() ? " //# " : "") + std::string(" CpiEnd ") + application.CpiEnd.substr(0, 14);
    break;
  }
  bool firstClass = true;
  // Every class of the module is listed, with "Clases" written before the first only.
  for (const ClassEntry& entry : run_->Classes.Entries()) {
    if (entry.Module != module) continue;
    if (firstClass) notes += notes.empty() ? " //# Clases " : " Clases ";
    firstClass = false;
    notes += entry.Name + ".cla ";
  }
  Assign(statement_, statement_ + notes);
}

}  // namespace zetra::decompiler
