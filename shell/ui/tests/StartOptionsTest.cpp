/*
 * Checks that ParseStartOptions turns argument lists into help, usage-error, open, screenshot and
 * edit settings, and that NameApplication leaves the display name tied to the application name.
 * The first test runs a table of command lines through the parser and compares each field, tagging
 * any failure with the joined command line.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include "shell/ui/StartOptions.h"

namespace vespera::ui {
namespace {

TEST(StartOptions, TheCommandLine) {
  // One command line and what parsing it should give; edits defaults to empty, so only the rows
  // that pass "--edit" spell it out.
  struct Case {
    QStringList args;
    bool help, usageError;
    QString open;
    int kind;
    QString screenshot;
    QStringList edits = {};
  };
  // Options may come in either order. "--open" needs both a kind and a file: 5, 13 and 47 parse,
  // while 48 or a word is a usage error. "--edit" needs an open image and a path after it.
  const Case cases[] = {
      {{"Vespera"}, false, false, "", 0, ""},
      {{"Vespera", "--help"}, true, false, "", 0, ""},
      {{"Vespera", "-h"}, true, false, "", 0, ""},
      {{"Vespera", "--open", "13", "x.bin"}, false, false, "x.bin", 13, ""},
      {{"Vespera", "--open", "5", "x.bin", "--screenshot", "s.png"}, false, false, "x.bin", 5, "s.png"},
      {{"Vespera", "--screenshot", "s.png", "--open", "47", "p.bin"}, false, false, "p.bin", 47, "s.png"},
      {{"Vespera", "--open", "48", "x.bin"}, false, true, "", 48, ""},
      {{"Vespera", "--open", "five", "x.bin"}, false, true, "", 0, ""},
      {{"Vespera", "--open", "5"}, false, true, "", 0, ""},
      {{"Vespera", "--screenshot"}, false, true, "", 0, ""},
      {{"Vespera", "--open", "13", "x.bin", "--edit", "m/a.paz", "--edit", "m/b.luz"}, false, false, "x.bin", 13, "",
       {"m/a.paz", "m/b.luz"}},
      {{"Vespera", "--edit", "m/a.paz"}, false, true, "", 0, ""},  // nothing open to edit in
      {{"Vespera", "--open", "13", "x.bin", "--edit"}, false, true, "x.bin", 13, ""},
  };
  for (const Case& c : cases) {
    const StartOptions o = ParseStartOptions(c.args);
    const std::string line = c.args.join(' ').toStdString();
    EXPECT_EQ(o.help, c.help) << line;
    EXPECT_EQ(o.usageError, c.usageError) << line;
    EXPECT_EQ(o.openFile, c.open) << line;
    // Kind and edit paths are compared only for lines that parse, since a failed parse can stop
    // partway. The open file is still compared on error rows, and the last row shows x.bin kept
    // from before the bad "--edit".
    if (!c.usageError) {
      EXPECT_EQ(o.openKind, c.kind) << line;
    }
    EXPECT_EQ(o.screenshotFile, c.screenshot) << line;
    if (!c.usageError) {
      EXPECT_EQ(o.editPaths, c.edits) << line;
    }
    // Across all rows, Scripted() holds exactly when a screenshot file was named.
    EXPECT_EQ(o.Scripted(), !c.screenshot.isEmpty()) << line;
  }
  // The usage text has to mention the help option.
  EXPECT_NE(std::string(StartUsage()).find("--help"), std::string::npos);
}

// A display name of the application is appended to every window title on X11
// and Wayland ("Vespera - x.bin — Vespera"): the program sets none, so the
// display name is no more than the application's name.
TEST(StartOptions, TheApplicationHasNoDisplayNameOfItsOwn) {
  // The old name is restored at the end so later tests in the same process see it unchanged.
  const QString before = QCoreApplication::applicationName();
  NameApplication();
  EXPECT_EQ(QCoreApplication::applicationName(), "Vespera");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Vespera");
  // Renaming afterwards changes the display name too, which shows that no separate display name
  // was set.
  QCoreApplication::setApplicationName("probe");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
  QCoreApplication::setApplicationName(before);
}

}  // namespace
}  // namespace vespera::ui
