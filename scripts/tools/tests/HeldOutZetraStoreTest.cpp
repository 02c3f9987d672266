// A held-out round of edits through the script editor's store with Zetra, as mhwobj runs it
// (`mhwobj script FILE --zetra ZETRA --source TEXT`): the scripts of the generated job image are
// printed as Zetra decompiles them, each printed source is edited once by the listing mutator's
// edits of a statement or a text, and its copies in decimal above like lines, from a seed, and
// stored. An edit the mutator says must be taken is stored and prints back as edited (by meaning:
// texts and comments by their bytes); one it says must be refused stores nothing (exit 4). The
// tests run two seeds of each edit from a fixed seed; a held-out round by hand:
// VESPERA_HELDOUT_SEED=S (the first seed) and VESPERA_HELDOUT_EDITS=N (seeds of each edit, 10 by
// default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/SafeFile.h"
#include "base/testing/TestDir.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/tools/ScriptFamilyDump.h"
#include "zetra/core/testing/ListingMutator.h"

namespace vespera {
namespace {

namespace fs = std::filesystem;
using zetra_test::ListingFamily;
using zetra_test::Outcome;

const fs::path kTable = VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini";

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

// The tallies of a held-out round.
struct Tally {
  int taken = 0, refused = 0;
  int takenOtherwise = 0;  // taken, but not as written (or taken where it must be refused)
  int honestRefused = 0;   // refused, where it must be taken
  std::map<std::string, std::pair<int, int>> byKind;  // each edit's taken and refused
  std::vector<std::string> faults;
};

class HeldOutZetraStore : public ::testing::Test {
 protected:
  void SetUp() override {
    job_testing::BuildJobImage(tree_);
    for (const auto& [name, bytes] : job_testing::StoredObjects(tree_)) {
      const fs::path file = dir_.path() / name;
      fs::create_directories(file.parent_path());
      ASSERT_TRUE(WriteFileReplacing(file, bytes));
      if (name.ends_with(".cpi")) scripts_.push_back(file);
      else if (std::find(classes_.begin(), classes_.end(), file.parent_path().string()) == classes_.end())
        classes_.push_back(file.parent_path().string());
    }
  }

  // The store of `script` (with the text `source`, or the decompiled one): its exit status, what it
  // printed (without its first line) and its errors.
  int Store(const fs::path& script, const std::string* source, std::string& printed, std::string& errors) {
    const fs::path out = dir_.path() / "out.cpi";
    fs::remove(out);
    std::vector<std::string> args = {"script", script.string(), "--out", out.string(), "--zetra",
                                     job_testing::ZetraProgram()};
    for (const std::string& folder : classes_) args.insert(args.end(), {"--classes", folder});
    if (source) {
      const fs::path text = dir_.path() / "edited.txt";
      EXPECT_TRUE(WriteFileReplacing(text, *source));
      args.insert(args.end(), {"--source", text.string()});
    }
    std::ostringstream o, e;
    const int status = RunMhwObjProgram(args, o, e, kTable);
    printed = o.str().substr(std::min(o.str().find('\n') + 1, o.str().size()));
    errors = e.str();
    EXPECT_EQ(fs::exists(out), status == 0) << "exit " << status;
    return status;
  }

  TestDir dir_{"heldout_store"};
  TTreeModel tree_;
  std::vector<fs::path> scripts_;
  std::vector<std::string> classes_;
};

TEST_F(HeldOutZetraStore, StatementAndHonestEditsAreTakenAsWrittenOrRefused) {
  // The tests run a short round at a fixed seed; a held-out round by hand names its own.
  const bool byHand = std::getenv("VESPERA_HELDOUT_SEED") != nullptr;
  const unsigned first = FromEnvironment("VESPERA_HELDOUT_SEED", kFixedSeed);
  const unsigned count = FromEnvironment("VESPERA_HELDOUT_EDITS", byHand ? 10u : 2u);
  ASSERT_FALSE(scripts_.empty());
  std::map<fs::path, std::string> sources;
  for (const fs::path& script : scripts_) {
    std::string printed, errors;
    ASSERT_EQ(Store(script, nullptr, printed, errors), 0) << script << ": " << errors;
    sources[script] = printed;
  }
  Tally tally;
  for (const zetra_test::Mutation kind : HeldOutKinds()) {
    for (unsigned seed = first; seed < first + count; ++seed) {
      const fs::path& script = scripts_[seed % scripts_.size()];
      zetra_test::ListingMutator mutator(ListingFamily::Source, seed);
      const zetra_test::MutatedListing edit = mutator.Mutate(sources[script], kind);
      std::string printed, errors;
      const int status = Store(script, &edit.Text, printed, errors);
      ASSERT_TRUE(status == 0 || status == 4) << errors;
      const std::string what = script.filename().string() + ", seed " + std::to_string(seed) + ", " +
                               zetra_test::MutationName(edit.Kind) + " (must be " +
                               zetra_test::OutcomeName(edit.Expected) + "): " + edit.What;
      auto& [kindTaken, kindRefused] = tally.byKind[zetra_test::MutationName(edit.Kind)];
      if (status == 4) {
        ++tally.refused;
        ++kindRefused;
        if (edit.Expected == Outcome::Taken) {
          ++tally.honestRefused;
          tally.faults.push_back(what + "\n    refused: " + errors.substr(0, 600));
        }
        continue;
      }
      ++tally.taken;
      ++kindTaken;
      const std::string difference = zetra_test::ListedAsEdited(ListingFamily::Source, edit.Text, printed);
      if (edit.Expected == Outcome::Refused || !difference.empty()) {
        ++tally.takenOtherwise;
        tally.faults.push_back(what + "\n    taken: " + (difference.empty() ? "though it must be refused" : difference));
      }
    }
  }
  std::cout << "held-out store round: " << tally.taken + tally.refused << " edits, " << tally.taken << " taken, "
            << tally.refused << " refused; taken other than as written: " << tally.takenOtherwise
            << "; honest edits refused: " << tally.honestRefused << "\n";
  for (const auto& [kind, counts] : tally.byKind)
    std::cout << "  " << kind << ": " << counts.first << " taken, " << counts.second << " refused\n";
  for (const std::string& fault : tally.faults) std::cout << "  " << fault << "\n";
  EXPECT_EQ(tally.takenOtherwise, 0);
  EXPECT_EQ(tally.honestRefused, 0);
}

}  // namespace
}  // namespace vespera
