// Helpers shared by the loader tests: a scratch folder, loading an image
// file with a scripted prompter, and comparing a tree with a built image.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::testimage {

// A test folder for image files.
class ScratchDir : public TestDir {
 public:
  ScratchDir() : TestDir("image") {}
  std::filesystem::path Path(const std::string& name) const { return path() / name; }
};

// One load: the tree, the firmware object and the messages shown.
struct LoadRun {
  TTreeModel tree;
  ScriptedPrompter prompter;
  std::unique_ptr<TFirmware> fw;
};

std::unique_ptr<LoadRun> LoadBytes(const ScratchDir& dir, int kind, const std::vector<std::uint8_t>& bytes,
                                   const std::string& fileName = "image.bin", bool deleteOldData = false);

// The whole of a saved file; empty when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::filesystem::path& path);

// The tree holds one root named `fileName`, the image's modules in order and
// every file with its stored bytes.
void ExpectTreeMatches(const TTreeModel& tree, const BuiltImage& img, const std::string& fileName);

// The load was refused with message `message` and left no node behind.
void ExpectRefused(const LoadRun& run, int message);

// The first checksum of an image file of `kind` that does not cover the
// image, computed here as the receiver computes it ("the NDS header",
// "block N"); "" when every one does or the kind has none.
std::string WrongChecksum(int kind, const std::vector<std::uint8_t>& file);

}  // namespace vespera::testimage
