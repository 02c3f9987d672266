// Fuzz target: Zetra's object codecs, through whole runs of the program
// over a volume of one object. Byte 0 picks the object's extension (and so
// its family), the rest is the object unpacked; it is stored as "vol/m/o.<ext>"
// as the images store it: packed, but for a name Zetra keeps as its stored
// bytes (an MPEG-2 still, ".fnu"), which is stored as it is. Three runs, as
// the IDE makes them:
//   1. decompile the family into its listing;
//   2. compile the untouched listing: nothing is rebuilt (no "Nuevo");
//   3. compile it with the family's capital letter and "u": every object the
//      decompile took without an error is rebuilt unpacked, and a class,
//      application, panel or data object comes back byte for byte; but for
//      a block whose "#Canon" line says it does not hold all of its object's
//      bytes, which is not rebuilt (warning W0040) and was listed with a
//      message. A script comes back byte for byte, or is not rebuilt and
//      the compile says why.
// Links only Zetra's libraries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/ZetraRun.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/Packer.h"
#include "zetra/script/ScriptFamily.h"

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* extension;
  char family;
};

// clang-format off
constexpr Kind kKinds[] = {
    {"pan", 'p'}, {"cla", 'v'}, {"app", 'a'}, {"cpi", 'c'}, {"ico", 'd'}, {"im4", 'd'},
    {"lut", 'd'}, {"mp4", 'd'}, {"txt", 'd'}, {"sat", 'd'}, {"dat", 'd'}, {"fnu", 'd'},
};
// clang-format on

const zetra::CodecSet& Codecs() {
  static const zetra::CodecSet* codecs = [] {
    auto* set = new zetra::CodecSet;
    fuzz::InstallObjectCodecs(*set);
    set->Install(std::make_unique<zetra::ScriptFamily>());
    return set;
  }();
  return *codecs;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::abort();
  }
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The output of one run over "vol".
std::string Run(const std::string& options) { return fuzz::RunZetraChecked(Codecs(), "vol", options); }

// A count of a run's closing lines ("  N Errors", "  N Warnings").
long CountOf(const std::string& output, const char* what) {
  const std::size_t at = output.rfind(what);
  if (at == std::string::npos) return 0;
  std::size_t start = at;
  while (start > 0 && output[start - 1] >= '0' && output[start - 1] <= '9') --start;
  return std::strtol(output.c_str() + start, nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::InScratchFolder inside("zetra-fuzz");
  const Kind& kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  const std::vector<std::uint8_t> object(data + 1, data + size);
  const std::string name = std::string("o.") + kind.extension;
  if (zetra::IsStoredUnpacked(name)) {
    WriteFile(fs::path("vol") / "m" / name, object);
  } else {
    std::vector<std::uint8_t> packed(zetra::PackCapacity(object.size()));
    packed.resize(zetra::PackStream(object.data(), packed.data(), object.size(), zetra::PackAll));
    WriteFile(fs::path("vol") / "m" / name, packed);
  }

  const std::string small(1, kind.family);
  const std::string capital(1, static_cast<char>(kind.family - 'a' + 'A'));
  const std::string decompile = Run(small);
  const long decompileErrors = CountOf(decompile, " Errors");
  const long decompileWarnings = CountOf(decompile, " Warnings");
  Run(small + "s");
  FUZZ_CHECK(!fs::exists("Nuevo"), "an untouched listing rebuilds an object");
  const std::string forced = Run(small + "s" + capital + "u");
  const fs::path rebuilt = fs::path("Nuevo") / "m" / name;
  if (kind.family == 'c') {
    if (fs::exists(rebuilt))
      FUZZ_CHECK(ReadFile(rebuilt) == object, "a script rebuilt from its listing has other bytes");
    else
      // A script the decompile could not list has no block; the decompile said why.
      FUZZ_CHECK(decompileErrors > 0 || CountOf(forced, " Errors") > 0,
                 "a script is not rebuilt from its listing without a message");
    return 0;
  }
  // A block that does not hold all of its object's bytes is left alone, and
  // the decompile said what it could not list.
  if (fuzz::HasWarning(forced, zetra::warning::kListingIncomplete)) {
    FUZZ_CHECK(!fs::exists(rebuilt), "an object is rebuilt from a block that does not hold all of its bytes");
    FUZZ_CHECK(decompileErrors + decompileWarnings > 0, "an object is listed incompletely without a message");
    return 0;
  }
  // An object the decompile refused (with an error) has no block to rebuild.
  if (decompileErrors == 0) FUZZ_CHECK(fs::exists(rebuilt), "an object is not rebuilt from its listing");
  if (fs::exists(rebuilt))
    FUZZ_CHECK(ReadFile(rebuilt) == object, "an object rebuilt from its listing has other bytes");
  return 0;
}
