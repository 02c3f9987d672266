// Output pieces joined into lines, and how runs that did not finish are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/process/ChildRunner.h"

namespace vespera {
namespace {

// One scenario: the chunks fed in order and the lines expected after Finish.
struct JoinCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<std::string> lines;
};

TEST(OutputLineJoiner, JoinsCutLinesDropsNulAndKeepsBytes) {
  using namespace std::string_literals;
  // The s suffix makes std::string literals whose length includes the NUL bytes; a plain char
  // literal would end at the first NUL.
  const JoinCase cases[] = {
      {"line cut between two reads", {"  0 Warn", "ings\n  0 Errors\n"}, {"  0 Warnings", "  0 Errors"}},
      {"CR LF cut between the CR and the LF", {"a\r", "\nb\r\n"}, {"a", "b"}},
      {"NUL bytes dropped, not cutting the rest", {"ab\0cd\n"s, "\0\0e"s}, {"abcd", "e"}},
      {"8-bit bytes kept", {"\xe8t\xe9\n"}, {"\xe8t\xe9"}},
      {"empty lines kept", {"\n\nx"}, {"", "", "x"}},
      {"no last line from a final line end", {"x\n"}, {"x"}},
      {"a CR inside a line stays", {"a\rb\n"}, {"a\rb"}},
  };
  for (const JoinCase& c : cases) {
    // Each case uses a fresh joiner, so no pending text carries over between cases.
    OutputLineJoiner joiner;
    std::vector<std::string> lines;
    for (const std::string& piece : c.pieces) joiner.Feed(piece, lines);
    joiner.Finish(lines);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(OutputLineJoiner, PendingHoldsTheUnfinishedLine) {
  OutputLineJoiner joiner;
  std::vector<std::string> lines;
  // "tw" has no LF yet, so it stays pending and is not a line until more output arrives or Finish
  // runs.
  joiner.Feed("one\ntw", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  EXPECT_EQ(joiner.Pending(), "tw");
}

TEST(DescribeFailedRun, NamesTheProgramOfEveryRunThatDidNotFinish) {
  const ChildCommand command{"/opt/z/Zetra", {"vol", "-bvcq"}, {}};
  ChildOutcome finished;
  finished.end = ChildOutcome::End::Finished;
  EXPECT_EQ(DescribeFailedRun(command, finished), "");
  // Each ending other than Finished must name the program so the log shows which run failed.
  for (auto end : {ChildOutcome::End::FailedToStart, ChildOutcome::End::Stopped, ChildOutcome::End::Crashed}) {
    ChildOutcome o;
    o.end = end;
    o.error = "why";
    EXPECT_NE(DescribeFailedRun(command, o).find("/opt/z/Zetra"), std::string::npos);
  }
}

}  // namespace
}  // namespace vespera
