// Builds small valid firmware images of every directory-based kind for the
// tests and benchmarks: a directory of modules, the file tables and the
// files' bytes laid out the way each loader family expects them.
//
//   auto modules = SampleModules();
//   BuiltImage img = BuildTestImage(2, modules);
//   img.WriteTo(path);
//
// Names must start with four name characters (letters, digits, "+", ".",
// "_"): the loaders find the end of a run of file entries by them. Module 0
// must hold at least one file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/testing/HdlImageFixture.h"

namespace vespera::testimage {

// Kinds 5 and 6: where the code's block of pointers to the directory lies.
constexpr std::uint32_t kNokiaRootPointers = 0x100;

struct TestFile {
  std::string name;
  std::vector<std::uint8_t> bytes;  // stored bytes (packed objects stay packed)
};

struct TestModule {
  std::string name;
  std::vector<TestFile> files;
  // The module's data and table lie in the second area: above the directory,
  // or (kind 12) below the first module's data.
  bool secondArea = false;
};

struct ImageOptions {
  std::uint32_t fileSize = 0;     // 0: the kind's usual size
  bool nqnqMarker = false;        // kind 32: "NqNq" between count word and entries
  bool container = true;          // kinds 34, 35: wrap the flat image in "bl_magic_word" blocks
  bool asscomLowDirectory = false;  // kind 1: the directory's "boot" at 0xE1250
  bool ts6Marker = false;         // put "/TS6/" into the image
  bool fonts = false;             // kinds with fonts: a font table behind the directory (extras.fonts)
  bool hdl = false;               // an HDL procedure table behind that (kind 5), see PlaceFontsAndHdl
  // Unused file entries (0xFF, as a cleaned image keeps them) behind the file
  // tables that lie in front of the table-address list, so that an edited
  // tree with more files still fits the tables where the savers write them
  // in place. Only for the layouts whose list follows the tables.
  std::uint32_t spareFileEntries = 0;
};

struct FilePlacement {
  std::size_t module;
  std::size_t file;
  std::uint32_t offset;  // image offset of the file's bytes (in the flat image)
};

struct BuiltImage {
  int kind = 0;
  std::vector<std::uint8_t> bytes;  // the file as written
  std::vector<std::uint8_t> flat;   // the flat image (the same as bytes except for containers)
  std::vector<TestModule> modules;
  std::vector<FilePlacement> files;
  std::uint32_t dirPos = 0;
  std::uint32_t baseAddr = 0;       // receiver address of image byte 0
  std::uint32_t mhwStart = 0;       // data offset of module 0
  std::uint32_t fileTablePos = 0;   // module 0's file table
  std::uint32_t fileTableListPos = 0;
  std::uint32_t dataEnd = 0;        // end of the first area's file bytes
  fixtures::ImageExtras extras;      // the fonts and HDL table of options.fonts and options.hdl

  void WriteTo(const std::filesystem::path& path) const;
};

// A deterministic object of `len` bytes, packed with PackBuffer.
std::vector<std::uint8_t> PackedObject(std::uint32_t seed, std::size_t len);

// Three modules ("boot", "MENUS", "GAMES") with a few packed files each.
std::vector<TestModule> SampleModules();

// `modules` as the saver of `kind` wants a tree: kinds 5 and 6 need a
// program file named after each module ("boot.APP"), the others are as given.
std::vector<TestModule> WithProgramFiles(int kind, std::vector<TestModule> modules = SampleModules());

// `count` files spread over modules, each about `fileSize` stored bytes.
std::vector<TestModule> ManyFileModules(int moduleCount, int filesPerModule, std::size_t fileSize);

// An image of kind 1..35 or 42 holding `modules`.
BuiltImage BuildTestImage(int kind, const std::vector<TestModule>& modules, const ImageOptions& options = {});

// The flat image cut into blocks of `blockSize` bytes, each behind a chain of
// two "bl_magic_word" headers, with one header closing the file.
std::vector<std::uint8_t> WrapInMagicBlocks(const std::vector<std::uint8_t>& flat, std::size_t blockSize);

// The kinds the builder makes: 1..35 and 42.
std::vector<int> DirectoryKinds();

}  // namespace vespera::testimage
