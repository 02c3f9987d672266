// A held-out round of edits through Vespera's Zetra jobs without a display: the generated job
// image is exported and decompiled (job 1), its scripts listing is edited once by the listing
// mutator's edits of a statement or a text, and its copies in decimal above like lines, from a
// seed, and job 3 compiles, rebuilds and takes back. An edit the mutator says must be taken is
// taken back and decompiles again as edited (by meaning: texts and comments by their bytes); one
// it says must be refused changes no object of the image. The tests run two seeds of each edit
// from a fixed seed; a held-out round by hand: VESPERA_HELDOUT_SEED=S (the first seed) and
// VESPERA_HELDOUT_EDITS=N (seeds of each edit, 4 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/files/SafeFile.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/SpawnChildRunner.h"
#include "base/testing/TestDir.h"
#include "scripts/model/testing/JobImage.h"
#include "shell/core/ZetraJobs.h"
#include "shell/core/tests/JobTesting.h"
#include "zetra/core/testing/ListingMutator.h"

namespace vespera::shell {
namespace {

namespace fs = std::filesystem;
using namespace job_testing;
using zetra_test::ListingFamily;
using zetra_test::Outcome;

// The first seed of the round the tests run (two seeds of each edit).
constexpr unsigned kFixedSeed = 2027;

unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// The edits of a statement or a text the source listing draws, and the copies in decimal above like
// lines, which only the rounds through Vespera's checks draw.
std::vector<zetra_test::Mutation> HeldOutKinds() {
  std::vector<zetra_test::Mutation> kinds = zetra_test::JudgedKindsOf(ListingFamily::Source);
  kinds.push_back(zetra_test::Mutation::DecimalCopies);
  return kinds;
}

std::string ReadText(const fs::path& file) {
  std::string text;
  ReadWholeFile(file, text);
  return text;
}

// One image, decompiled by job 1, edited and rebuilt by job 3.
struct EditedImage {
  TestDir dir{"heldout_jobs"};
  TTreeModel tree;
  TTreeNode* root = BuildJobImage(tree);
  RecordingHost host;
  JobLog log;
  SpawnChildRunner runner;
  ZetraJobSetup setup{ZetraProgram(), dir.path() / "Ses0", &runner};
  JobContext job{tree, host, log};
  std::string exportDir;

  fs::path Listing() const { return fs::path(exportDir) / "~genima.ccc"; }
  std::string LogText() const {
    std::string text;
    for (const std::string& line : log.Lines()) text += "      " + line + "\n";
    return text;
  }
};

TEST(HeldOutZetraJobs, StatementAndHonestEditsAreTakenAsWrittenOrRefused) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  // The tests run a short round at a fixed seed; a held-out round by hand names its own.
  const bool byHand = std::getenv("VESPERA_HELDOUT_SEED") != nullptr;
  const unsigned first = FromEnvironment("VESPERA_HELDOUT_SEED", kFixedSeed);
  const unsigned count = FromEnvironment("VESPERA_HELDOUT_EDITS", byHand ? 4u : 2u);
  int taken = 0, refused = 0, takenOtherwise = 0, honestRefused = 0;
  std::vector<std::string> faults;
  std::map<std::string, std::pair<int, int>> byKind;  // each edit's taken and refused
  for (const zetra_test::Mutation kind : HeldOutKinds()) {
    for (unsigned seed = first; seed < first + count; ++seed) {
      EditedImage image;
      const auto before = StoredObjects(image.tree);
      ASSERT_TRUE(RunZetraDecompileAll(image.job, image.setup, image.exportDir)) << image.LogText();
      const std::string listed = ReadText(image.Listing());
      zetra_test::ListingMutator mutator(ListingFamily::Source, seed);
      const zetra_test::MutatedListing edit = mutator.Mutate(listed, kind);
      ASSERT_TRUE(WriteFileReplacing(image.Listing(), edit.Text));
      TakeBackReport report;
      RunZetraUpdate(image.job, image.setup, image.exportDir, false, &report);
      const bool changed = StoredObjects(image.tree) != before;
      const bool edited = !zetra_test::ListedAsEdited(ListingFamily::Source, edit.Text, listed).empty();
      const std::string what = "seed " + std::to_string(seed) + ", " + zetra_test::MutationName(edit.Kind) +
                               " (must be " + zetra_test::OutcomeName(edit.Expected) + "): " + edit.What;
      auto& [kindTaken, kindRefused] = byKind[zetra_test::MutationName(edit.Kind)];
      if (!changed && edited) {
        ++refused;
        ++kindRefused;
        if (edit.Expected == Outcome::Taken) {
          ++honestRefused;
          faults.push_back(what + "\n    refused:\n" + image.LogText());
        }
        continue;
      }
      ++taken;
      ++kindTaken;
      std::string difference;
      if (edit.Expected == Outcome::Refused) {
        difference = "though it must be refused";
      } else {
        // Decompiled again from the image as it now is.
        ASSERT_TRUE(RunZetraDecompileAll(image.job, image.setup, image.exportDir)) << image.LogText();
        difference = zetra_test::ListedAsEdited(ListingFamily::Source, edit.Text, ReadText(image.Listing()));
      }
      if (!difference.empty()) {
        ++takenOtherwise;
        faults.push_back(what + "\n    taken: " + difference);
      }
    }
  }
  std::cout << "held-out jobs round: " << taken + refused << " edits, " << taken << " taken, " << refused
            << " refused; taken other than as written: " << takenOtherwise << "; honest edits refused: " << honestRefused
            << "\n";
  for (const auto& [kind, counts] : byKind)
    std::cout << "  " << kind << ": " << counts.first << " taken, " << counts.second << " refused\n";
  for (const std::string& fault : faults) std::cout << "  " << fault << "\n";
  EXPECT_EQ(takenOtherwise, 0);
  EXPECT_EQ(honestRefused, 0);
}

}  // namespace
}  // namespace vespera::shell
