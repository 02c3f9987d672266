#include "zetra/script/ScriptFamily.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "zetra/core/Crc32.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/PassTables.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/VolumeWalk.h"
#include "zetra/script/Assembler.h"
#include "zetra/script/CodeComparison.h"
#include "zetra/script/ListingText.h"
#include "zetra/script/SourceCompiler.h"

namespace zetra {
namespace {

// The block of a decompile's source listing: from its "#Script" line to the "}" that closes it ("":
// none).
std::string SourceBlockOf(const std::string& text) {
  const std::size_t from = text.find("#Script");
  const std::size_t end = text.find("} // End", from == std::string::npos ? 0 : from);
  if (from == std::string::npos || end == std::string::npos) return {};
  return text.substr(from, end + 1 - from);
}

// A part of a run that prints nothing and counts nothing: the console goes into a text, and the
// counters, line counters, options and call log are put back as they were.
class QuietPart {
 public:
  explicit QuietPart(RunContext& run)
      : run_(run),
        console_(run.Out.rdbuf(&text_)),
        options_(run.Opt),
        warnings_(run.Diag.WarningCount),
        errors_(run.Diag.ErrorCount),
        suppressed_(run.Diag.SuppressedErrors),
        finalPass_(run.Diag.FinalPass),
        listingLine_(run.ListingLine),
        assemblyLine_(run.AssemblyLine),
        blockLine_(run.BlockLine),
        callLog_(std::move(run.CallLog)) {}
  QuietPart(const QuietPart&) = delete;
  QuietPart& operator=(const QuietPart&) = delete;
  ~QuietPart() {
    run_.Out.rdbuf(console_);
    run_.Opt = options_;
    run_.Diag.WarningCount = warnings_;
    run_.Diag.ErrorCount = errors_;
    run_.Diag.SuppressedErrors = suppressed_;
    run_.Diag.FinalPass = finalPass_;
    run_.ListingLine = listingLine_;
    run_.AssemblyLine = assemblyLine_;
    run_.BlockLine = blockLine_;
    run_.CallLog = std::move(callLog_);
  }
  int Errors() const { return run_.Diag.ErrorCount - errors_; }
  // The first error line printed so far, or "".
  std::string FirstError() const {
    std::istringstream lines(text_.str());
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("Error")) return line;
    return {};
  }

 private:
  RunContext& run_;
  std::stringbuf text_;
  std::streambuf* console_;
  Options options_;
  int warnings_, errors_, suppressed_;
  bool finalPass_;
  int listingLine_, assemblyLine_, blockLine_;
  std::unique_ptr<ListingFile> callLog_;
};

}  // namespace

// Both listings are read as they are compiled, a piece at a time. One that cannot be read at all
// compiles nothing; one whose reading breaks off is reported after what was read.
void ScriptFamily::CompileListing(RunContext& run, std::FILE* listing) {
  const std::string name = run.ListingName(".cod");
  ListingText reader(listing);
  if (!reader.Failed()) ScriptAssembler(run, name).Assemble(reader);
  if (reader.Failed()) run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
}

void ScriptFamily::CompileSource(RunContext& run, std::FILE* source, ListingFile& assembly) {
  const std::string name = run.ListingName(".ccc");
  ListingText reader(source);
  if (!reader.Failed()) {
    // Each block is checked against the script it names, as the decompile checks its own blocks:
    // a script whose decompile is not faithful is not taken back, whatever its block still says.
    SourceCompiler compiler(run, name);
    compiler.CheckBlocksAgainst(
        [&](const std::string& module, const std::string& file) { return VolumeScriptVerdict(run, module, file); });
    // And each block is judged by its text: the code it built, listed back, says what it says.
    SourceCompiler::ReadBack readBack;
    readBack.List = [&](const std::string& module, const std::string& file, const std::string& assembly,
                        std::string& problem) { return ListBack(run, module, file, assembly, problem); };
    readBack.Code = [&](const std::string& scriptLine, const std::string& body, const SourceBlockReading& block) {
      return BodyCode(run, scriptLine, body, block);
    };
    readBack.Own = [&](const std::string& module, const std::string& file) { return OwnListingOf(module, file); };
    compiler.JudgeBlocksByText(std::move(readBack));
    compiler.CountStoredMethodStarts([&](const std::string& module, const std::string& file, int method) {
      return StoredMethodStarts(module, file, method);
    });
    compiler.Compile(reader, assembly);
  }
  if (reader.Failed()) run.Diag.Fault(Format("cannot read <%s>", name.c_str()));
}

int ScriptFamily::StoredMethodStarts(const std::string& module, const std::string& file, int method) const {
  if (checked_.Module != module || checked_.File != file) return 0;
  const std::string start = Format("Start_Methode(0x%04X)", static_cast<unsigned>(method));
  int count = 0;
  for (std::size_t at = checked_.Source.find(start); at != std::string::npos; at = checked_.Source.find(start, at + 1))
    ++count;
  return count;
}

std::string ScriptFamily::VolumeScriptVerdict(RunContext& run, const std::string& module, const std::string& file) {
  checked_ = {};  // what an earlier block's script was says nothing of this one
  // Only a script of the volume is checked: a block naming another object is the assembler's to
  // refuse by its family.
  if (module.empty() || file.empty() || !IsPlainComponent(module) || !IsPlainComponent(file) ||
      FamilyOfName(file) != 'c')
    return {};
  const ObjectEntry script{module, file, ObjectPath(run.Volume, module, file)};
  std::error_code error;
  if (!std::filesystem::is_regular_file(script.Path, error)) return {};
  std::vector<std::uint8_t> bytes;
  {
    QuietPart quiet(run);  // a script that cannot be read is the build's to write anew
    std::span<const std::uint8_t> read;
    if (!ReadObject(run, script.Path, run.ListingName(".ccc"), read)) return {};
    bytes.assign(read.begin(), read.end());
  }
  const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
  {
    QuietPart quiet(run);
    run.Opt = run.Opt.Without("wEeSj");
    FirstDecode(run, script, bytes, crc);
  }
  keepChecked_ = true;
  CheckSource(run, script, bytes, crc);
  keepChecked_ = false;
  checked_.Module = module;
  checked_.File = file;
  checked_.Bytes = std::move(bytes);
  std::string reason = LastSourceVerdict().Refused ? LastSourceVerdict().Reason : std::string();
  SetSourceVerdict({});
  return reason;
}

std::string ScriptFamily::ListBack(RunContext& run, const std::string& module, const std::string& file,
                                   const std::string& assembly, std::string& problem) {
  listedChecked_ = false;
  std::vector<std::uint8_t> image;
  {
    QuietPart quiet(run);
    ListingText codeText(assembly);
    ScriptAssembler assembler(run, run.ListingName(".cod"));
    assembler.KeepImages([&](const RebuiltBlock&, std::vector<std::uint8_t> kept) {
      if (image.empty()) image = std::move(kept);
    });
    // What the assembly reports of the run's class table (a class the run did not read) leaves
    // the code as the block built it.
    assembler.Assemble(codeText);
    if (image.empty()) problem = quiet.FirstError();
  }
  if (image.empty()) {
    if (problem.empty()) problem = "its assembly gives no script";
    return {};
  }
  std::string text;
  listedChecked_ = checked_.Module == module && checked_.File == file && checked_.Bytes == image;
  if (listedChecked_ && !run.Opt.Has('i') && !run.Opt.Has('I')) {
    // The script the volume holds, whose decompile the build checked the block against: its
    // source as that check listed it.
    text = checked_.Source;
  } else {
    text = Decompiled(run, module, file, image);
  }
  std::string block = SourceBlockOf(text);
  if (block.empty()) problem = "its decompile writes no block";
  return block;
}

OwnListing ScriptFamily::OwnListingOf(const std::string& module, const std::string& file) {
  OwnListing own;
  if (checked_.Module != module || checked_.File != file || checked_.Source.empty()) return own;
  own.SameCode = listedChecked_;
  auto reading = std::make_shared<std::optional<SourceBlockReading>>();
  own.Block = [this, reading]() -> const SourceBlockReading* {
    if (!*reading) *reading = ReadSourceBlock(SourceBlockOf(checked_.Source), 1);
    return (*reading)->ErrorLine == 0 ? &**reading : nullptr;
  };
  return own;
}

void ScriptFamily::FirstDecode(RunContext& run, const ObjectEntry& script, std::span<const std::uint8_t> image,
                               std::uint32_t crc) {
  run.Diag.FinalPass = false;
  ListingFile scratch;
  scratch.CreateInMemory();
  DecompileScript(run, ScriptOutputs{&scratch, &scratch, nullptr}, script, image, crc);
}

std::string ScriptFamily::Decompiled(RunContext& run, const std::string& module, const std::string& file,
                                     std::span<const std::uint8_t> image) {
  const ObjectEntry script{module, file, ObjectPath(run.Volume, module, file)};
  const std::uint32_t crc = Crc32(image.data(), image.size());
  QuietPart quiet(run);
  run.Opt = run.Opt.Without("wEeSjIi");
  FirstDecode(run, script, image, crc);
  run.Diag.FinalPass = true;
  SetSourceVerdict({});
  ListingFile source, listing;
  source.CreateInMemory();
  listing.CreateInMemory();
  DecompileScript(run, ScriptOutputs{&source, &listing, nullptr}, script, image, crc);
  return source.TakeText();
}

std::vector<std::uint8_t> ScriptFamily::BodyCode(RunContext& run, const std::string& scriptLine,
                                                 const std::string& body, const SourceBlockReading& block) {
  std::string source = scriptLine + "\n{\n#Volume v\n#Module m\n#CRC32  00000000\n";
  for (const std::string& line : block.Classes) source += line + "\n";
  source += body + "\n}\n";
  std::vector<std::uint8_t> image;
  QuietPart quiet(run);
  run.Opt = run.Opt.Without("hO");
  ListingText text(std::move(source));
  std::string code;
  SourceCompiler(run, run.ListingName(".ccc")).Compile(text, code);
  if (quiet.Errors() > 0) return {};
  ListingText codeText(std::move(code));
  ScriptAssembler assembler(run, run.ListingName(".cod"));
  assembler.KeepImages([&](const RebuiltBlock&, std::vector<std::uint8_t> kept) {
    if (image.empty()) image = std::move(kept);
  });
  assembler.Assemble(codeText);  // its class lines are looked up in the run's table: the code stands
  return image;
}

void ScriptFamily::CheckSource(RunContext& run, const ObjectEntry& script, std::span<const std::uint8_t> bytes,
                               std::uint32_t crc) {
  SetSourceVerdict({});
  if (run.Opt.Has('I')) return;
  std::vector<std::uint8_t> image;
  bool assembled = false;
  int decodeError = 0;
  std::size_t decodeErrorOffset = 0;
  std::string decodeErrorText;
  std::string compileError;
  {
    QuietPart quiet(run);
    run.Opt = run.Opt.Without("wEeSj");
    run.Diag.FinalPass = true;
    ListingFile source, assembly;
    source.CreateInMemory();
    assembly.CreateInMemory();
    DecompileScript(run, ScriptOutputs{&source, &assembly, nullptr}, script, bytes, crc);
    decodeError = FirstErrorInstruction();
    decodeErrorOffset = FirstErrorOffset();
    decodeErrorText = FirstErrorText();
    const int decodeErrors = quiet.Errors();
    std::string listed = source.TakeText();
    if (keepChecked_) checked_.Source = listed;
    ListingText text(std::move(listed));
    std::string code;
    SourceCompiler(run, run.ListingName(".ccc")).Compile(text, code);
    ListingText codeText(std::move(code));
    ScriptAssembler assembler(run, run.ListingName(".cod"));
    assembler.KeepImages([&](const RebuiltBlock&, std::vector<std::uint8_t> kept) {
      if (!assembled) image = std::move(kept);
      assembled = true;
    });
    assembler.Assemble(codeText);
    if (quiet.Errors() > decodeErrors) compileError = quiet.FirstError();
  }
  const CodeComparison comparison = CompareScriptCode(bytes, image, run.Classes);
  if (image.empty()) {
    SetSourceVerdict({true, "instruction 1 at code offset 0x0000: its source gives no script back" +
                                (compileError.empty() ? std::string() : " (" + compileError + ")")});
  } else if (decodeError != 0 &&
             (comparison.Match != CodeMatch::Different || comparison.InHeader || decodeErrorOffset <= comparison.Offset)) {
    // What the decompile could not write comes back changed or not at all: named by its error,
    // unless the code differs before it.
    SetSourceVerdict({true, Format("instruction %d at code offset 0x%04zX: its decompile reports %s", decodeError,
                                   decodeErrorOffset, decodeErrorText.c_str())});
  } else if (comparison.Match == CodeMatch::Different) {
    SetSourceVerdict({true, DescribeDifference(comparison)});
  }
  // Errors of the compile or the assembly that leave the code as it is are this run's (a class
  // listing not read, say); a compile that meets them again takes nothing back.

}

}  // namespace zetra
