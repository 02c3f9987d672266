// The seam between a run and the object families: the codec interface each
// family implements, the set of codecs a program installs, and the generic
// decompile and compile passes that drive a codec over the volume.
#pragma once
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "zetra/core/ListingFile.h"
#include "zetra/core/RunContext.h"

namespace zetra {

// One object met by a decompile pass.
struct ObjectEntry {
  std::string Module;
  std::string FileName;
  std::string Path;  // volume/module/file
};

// The codec of one family of objects (data, classes, panels, applications, scripts). A codec reads
// each object with ReadObject, counts the lines it writes in RunContext::ListingLine, reports through
// RunContext::Diag, and, compiling, reads its listing with ListingReader, takes the block header
// lines with TakeBlockHeader and writes each rebuilt object with WriteRebuiltObject. The program
// installs the codecs that exist into its CodecSet; a family without one is passed over.
class FamilyCodec {
 public:
  virtual ~FamilyCodec() = default;

  virtual char Letter() const = 0;                // 'd', 'v', 'p', 'a' or 'c'
  virtual const char* Pattern() const = 0;        // "*.*", "*.cl?", ...
  virtual const char* AnalysisName() const = 0;   // "Dat", "Class", ...
  virtual const char* ListingExtension() const = 0;  // ".dat", ".var", ... (".cod" for scripts)

  // Whether a file the walk found belongs to this family (the data pass leaves classes, panels,
  // applications and scripts to their own passes).
  virtual bool Handles(const std::string& /*fileName*/) const { return true; }
  // Writes the block of one object into the listing and prints its progress line.
  virtual void DecompileObject(RunContext& run, ListingFile& listing, const ObjectEntry& object) = 0;
  // Reads the family's listing to its end and writes the objects that changed.
  virtual void CompileListing(RunContext& run, std::FILE* listing) = 0;

  // The whole decompile pass; the generic one suits every family but scripts.
  virtual void Decompile(RunContext& run);

  // Scripts only: compiles the source listing into the assembly listing (build mode).
  virtual bool HasSourceCompiler() const { return false; }
  virtual void CompileSource(RunContext& /*run*/, std::FILE* /*source*/, ListingFile& /*assembly*/) {}
};

// The families in the order of a run; a family whose codec is not built yet is an empty slot.
class CodecSet {
 public:
  static constexpr std::array<char, 5> RunOrder = {'d', 'v', 'p', 'a', 'c'};

  void Install(std::unique_ptr<FamilyCodec> codec);
  FamilyCodec* Find(char letter) const;

 private:
  std::array<std::unique_ptr<FamilyCodec>, RunOrder.size()> codecs_;
};

// The generic decompile pass: creates the listing, prints the pass lines, walks the volume with the
// family's pattern and hands each object to the codec, then writes the trailer line.
void DecompileFamily(RunContext& run, FamilyCodec& codec);

// Opens the family's listing and runs the codec's compiler. A listing that is not there is an
// error when `required` (the options ask for the family), else it is skipped; one that cannot be
// read (a folder, a FIFO) is always an error.
void CompileFamily(RunContext& run, FamilyCodec& codec, const char* extension, bool required);

// Compiles, decompiles or leaves the family as the options say.
void RunFamilyPass(RunContext& run, FamilyCodec& codec);

}  // namespace zetra
