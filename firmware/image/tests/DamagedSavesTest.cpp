// Kind-5 images with their HDL and font tables, damaged one byte at a time
// (the directory, the module addresses, the file tables, the HDL table and
// the procedures' code, the font table, and a stride over the rest), each
// loaded and saved over a copy of itself: the save either reads back as the
// tree it came from, or is refused and the copy keeps every byte. A save
// never writes over the HDL table, the procedures' code or the fonts.
//
// The run tries every eighth byte of those parts and one in 16381 of the
// rest; VESPERA_DAMAGED_SAVES_STEP and VESPERA_DAMAGED_SAVES_STRIDE set the
// two (1 tries every byte) for a longer run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/tools/DumpTree.h"

namespace vespera::testimage {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

BuiltImage KindFive() {
  ImageOptions o;
  o.fonts = true;
  o.hdl = true;
  return BuildTestImage(5, WithProgramFiles(5), o);
}

std::string TreeText(const TFirmware& fw, const TTreeModel& tree) {
  std::ostringstream out;
  DumpTree(fw, tree, out);
  return out.str();
}

struct Outcome {
  bool loaded = false, saved = false;
  int refusal = 0;        // the message of a refused save
  std::string detail;
};

// Loads `bytes` as kind 5 with its HDL branch and fonts and saves it over
// its own file. Checks the save's promise; returns what happened.
Outcome LoadAndSave(const ScratchDir& dir, const Bytes& bytes) {
  Outcome o;
  const fs::path path = dir.Path("image.bin");
  fs::remove(path);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TTreeModel tree;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TFirmware fw(path.string(), 5, tree, true);
  if (!fw.Loaded) return o;
  o.loaded = true;
  TMHWFont table;
  const bool fonts = LoadFontTable(table, fw, false, "", false);
  const std::string loaded = TreeText(fw, tree);
  prompter.asked.clear();
  fw.SavePath = path.string();
  o.saved = fw.Save(false, fonts ? &table : nullptr);
  if (o.saved) {
    TTreeModel again;
    ScriptedPrompter quiet;
    ScopedPrompter quietScope(&quiet);
    TFirmware back(path.string(), 5, again, true);
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(TreeText(back, again), loaded);
  } else {
    EXPECT_FALSE(prompter.asked.empty()) << "a save refused without a word";
    o.refusal = prompter.asked.empty() ? 0 : prompter.asked.back().messageId;
    o.detail = prompter.asked.empty() ? "" : prompter.asked.back().text;
    EXPECT_EQ(ReadImageFile(path), bytes) << o.detail;
  }
  // Nothing but the image stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  return o;
}

std::size_t FromEnvironment(const char* name, std::size_t otherwise) {
  const char* s = std::getenv(name);
  const long v = s ? std::atol(s) : 0;
  return v > 0 ? static_cast<std::size_t>(v) : otherwise;
}

TEST(DamagedSaves, AKindFiveImageChangedInOneByteSavesWholeOrNotAtAll) {
  ResetMessagesToDefaults();
  const BuiltImage img = KindFive();
  ScratchDir dir;
  {
    SCOPED_TRACE("the image as built");
    const Outcome o = LoadAndSave(dir, img.bytes);
    ASSERT_TRUE(o.saved) << o.detail;
  }

  // The offsets: every byte of the directory with its count words and
  // table-address list, of the file tables, of the HDL table and of each
  // procedure's first bytes, of the font table's headers and slots, and a
  // stride over the whole image.
  const std::size_t step = FromEnvironment("VESPERA_DAMAGED_SAVES_STEP", 8);
  const std::size_t stride = FromEnvironment("VESPERA_DAMAGED_SAVES_STRIDE", 16381);
  std::set<std::size_t> offsets;
  auto range = [&](std::size_t from, std::size_t length) {
    for (std::size_t k = from; k < from + length && k < img.bytes.size(); k += step) offsets.insert(k);
  };
  const std::size_t modules = img.modules.size();
  range(img.dirPos, 4 + 36 * modules);
  range(img.fileTableListPos, 4 * modules);
  range(img.fileTablePos, 20 * 12);
  const std::uint32_t hdlTable = img.extras.hdlSignaturePos + kHdlTableOffset;
  range(img.extras.hdlSignaturePos, kHdlTableOffset + 6 + kHdlEntryBytes * img.extras.hdlProcs.size());
  for (const auto& p : img.extras.hdlProcs)
    if (p.stored > img.baseAddr) range((p.stored & ~1u) - img.baseAddr, 8);
  const auto& fonts = img.extras.fontPlacement;
  for (std::uint32_t h : fonts.HeaderPos) range(h, 11);
  range(fonts.TablePos, 32);
  range(fonts.GlyphSlotsPos, 16);
  for (std::size_t k = 0; k < img.bytes.size(); k += stride) offsets.insert(k);

  int tried = 0, saved = 0, refused = 0, unloaded = 0;
  std::map<int, int> refusals;
  for (std::size_t at : offsets) {
    Bytes damaged = img.bytes;
    damaged[at] ^= at >= hdlTable && at < hdlTable + 4 ? 0x01 : 0x5A;
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << at);
    const Outcome o = LoadAndSave(dir, damaged);
    ++tried;
    if (!o.loaded)
      ++unloaded;
    else if (o.saved)
      ++saved;
    else
      ++refused, ++refusals[o.refusal];
    if (HasFailure()) break;
  }
  std::ostringstream summary;
  summary << tried << " damaged images: " << saved << " saved, " << refused << " refused, " << unloaded
          << " not loaded; refusals by message:";
  for (const auto& [id, n] : refusals) summary << " " << id << "x" << n;
  RecordProperty("summary", summary.str());
  std::cout << summary.str() << "\n";
  EXPECT_GT(saved, 0);
}

// A procedure whose table entry was damaged to point into the modules'
// data: its code, as the branch measures it, runs from there to the next
// procedure, over the modules and the directory. The save is refused before
// anything is written, naming the procedure, and the image keeps its bytes.
TEST(DamagedSaves, ASaveOverAProceduresCodeIsRefusedNamingIt) {
  ResetMessagesToDefaults();
  const BuiltImage img = KindFive();
  ScratchDir dir;
  {
    const Outcome o = LoadAndSave(dir, img.bytes);
    ASSERT_TRUE(o.saved) << "undamaged, the same procedures lie in the base firmware's code: " << o.detail;
  }
  // Entry 4 (proc_0135, the one added behind the table), behind the count
  // and reserved words; its address is the word at 4.
  const std::size_t entry = img.extras.hdlSignaturePos + kHdlTableOffset + 6 + kHdlEntryBytes * 4;
  ASSERT_EQ(img.extras.hdlProcs[4].id + kHdlFirstNumber, 0x135);
  Bytes damaged = img.bytes;
  const std::uint32_t stored = img.baseAddr + img.mhwStart + 0x40;
  for (int k = 0; k < 4; ++k)
    damaged[entry + 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(stored >> (24 - 8 * k));
  const Outcome o = LoadAndSave(dir, damaged);
  ASSERT_TRUE(o.loaded);
  EXPECT_FALSE(o.saved);
  EXPECT_EQ(o.refusal, kMsgOverHeldArea) << o.detail;
  EXPECT_NE(o.detail.find(Msg(kMsgHdlTableArea) + ", proc_0135"), std::string::npos) << o.detail;
}

}  // namespace
}  // namespace vespera::testimage
