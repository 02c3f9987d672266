/*
 * GoogleTest cases that drive the firmware tool windows through their real widgets. The fixture
 * installs a ScriptedPrompter for each test. File dialogs take their answers from queued
 * FileChoice entries, and every file request and message box is recorded for checking.
 * ToolSettings points at fixture strings, so a test can see which folder a dialog started in and
 * which folder was stored back afterwards. Firmware images, tables and patch files are built in
 * memory and written to a scratch folder before a window opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <memory>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/VariableTypes.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/ui/FirmwareCompareWindow.h"
#include "firmware/ui/ProcHdlPatchWindow.h"
#include "firmware/ui/ProcedureTableWindow.h"
#include "firmware/ui/AreaAddressesDialog.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

using namespace vespera::testimage;
using Bytes = std::vector<std::uint8_t>;

// An accepted answer for one path. filterIndex is the filter row the dialog reports the user ended
// on.
FileChoice Chosen(const std::string& path, int filterIndex = 1) {
  FileChoice c;
  c.accepted = true;
  c.paths = {path};
  c.filterIndex = filterIndex;
  return c;
}

class ToolWindows : public ::testing::Test {
 protected:
  // Tests change the global message table, so each one starts from the defaults.
  void SetUp() override { ResetMessagesToDefaults(); }
  // Writes the bytes as a binary file in the scratch folder and returns its full path.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.Path(name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  ScratchDir dir_;
  // Declared before scope_ so it is built first and destroyed last, outliving the scope that
  // installs it.
  ScriptedPrompter prompter_;
  ScopedPrompter scope_{&prompter_};
  // The odd starting values let a test tell "the dialog started here" apart from "a chosen file's
  // folder was stored here".
  std::string opened_ = "/start", saved_ = "/saved";
  std::uint8_t type_ = 2;
  // DialogFolders gets pointers to opened_ and saved_, and LastFirmwareTypeOpened points at type_.
  // The windows write through these pointers, so the fixture strings show what was stored.
  ToolSettings settings_{{&opened_, &saved_}, &type_};
};

// The two images differ only in one file of module 1, so the compare must report exactly one
// different file and none missing.
TEST_F(ToolWindows, CompareWindowComparesTwoFilesAndSavesTheLog) {
  std::vector<TestModule> two = SampleModules();
  two[1].files[0].bytes = PackedObject(44, 500);
  const BuiltImage a = BuildTestImage(2, SampleModules());
  const BuiltImage b = BuildTestImage(2, two);
  const std::string pathA = dir_.Path("a.bin").string(), pathB = dir_.Path("b.bin").string();
  a.WriteTo(pathA);
  b.WriteTo(pathB);

  FirmwareCompareWindow form(settings_);
  int restored = 0;
  form.RestoreMainCaption = [&restored] { ++restored; };
  form.show();
  auto* button1 = In<QPushButton>(&form, "Button1");
  EXPECT_EQ(button1->text(), "Compare");
  EXPECT_EQ(form.FirmwareType1(), 2);
  EXPECT_FALSE(button1->isEnabled());

  prompter_.files.push_back(Chosen(pathA, 2));
  form.BitBtn1Click();
  // The open dialog started in the stored folder "/start" and on filter row 2, the same value as
  // type_.
  EXPECT_EQ(prompter_.fileRequests.back().initialDir, "/start");
  EXPECT_EQ(prompter_.fileRequests.back().filterIndex, 2);
  // Path("") ends in a separator, so parent_path() yields the scratch folder itself, which is the
  // folder of the chosen file.
  EXPECT_EQ(opened_, dir_.Path("").parent_path().string());
  auto* edit2 = In<QLineEdit>(&form, "Edit2");
  // Compare is enabled only for two different paths that both exist; the next lines check each
  // condition separately.
  edit2->setText(QString::fromStdString(pathA));
  EXPECT_FALSE(button1->isEnabled()) << "the same file twice";
  edit2->setText(QString::fromStdString(dir_.Path("none.bin").string()));
  EXPECT_FALSE(button1->isEnabled()) << "a file that does not exist";
  edit2->setText(QString::fromStdString(pathB));
  ASSERT_TRUE(button1->isEnabled());

  // The compare runs to its end inside the click, so the log and the RestoreMainCaption count can
  // be checked right away.
  QTest::mouseClick(button1, Qt::LeftButton);
  const QString log = In<QPlainTextEdit>(&form, "Memo1")->toPlainText();
  EXPECT_TRUE(log.contains("The file \"MENUS:menu1.paz\" is different")) << log.toStdString();
  EXPECT_TRUE(log.endsWith("There's no file missing"));
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(form.Comparer().Tree1().RootCount(), 1);

  const std::string logFile = dir_.Path("log.txt").string();
  prompter_.files.push_back(Chosen(logFile));
  QTest::mouseClick(In<QPushButton>(&form, "Button2"), Qt::LeftButton);
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(logFile, saved));
  EXPECT_NE(saved.find("Number of different files : 1"), std::string::npos);
  // Saving the log stores its folder through the LastSaveDirectory-style pointer in saved_.
  EXPECT_EQ(saved_, dir_.Path("").parent_path().string());

  form.close();
  EXPECT_EQ(form.Comparer().Tree1().RootCount(), 0) << "closing empties the hidden trees";
}

// The compare runs as the jobs run: its events are handled between files,
// the window refuses to close meanwhile, and Stop ends it with a line that
// says so instead of totals; the window is usable again afterwards.
TEST_F(ToolWindows, CompareWindowStopsOnStopAndCannotCloseWhileItRuns) {
  std::vector<TestModule> two = SampleModules();
  two[1].files[0].bytes = PackedObject(44, 500);
  const std::string pathA = dir_.Path("a.bin").string(), pathB = dir_.Path("b.bin").string();
  BuildTestImage(2, SampleModules()).WriteTo(pathA);
  BuildTestImage(2, two).WriteTo(pathB);

  FirmwareCompareWindow form(settings_);
  form.show();
  In<QLineEdit>(&form, "Edit1")->setText(QString::fromStdString(pathA));
  In<QLineEdit>(&form, "Edit2")->setText(QString::fromStdString(pathB));
  auto* compare = In<QPushButton>(&form, "Button1");
  auto* stop = In<QPushButton>(&form, "Button3");
  ASSERT_TRUE(compare->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_EQ(stop->text(), "Cancel");

  // Each flag starts at the opposite of the expected value, so a timer that never fires fails
  // every check below.
  bool ranInside = false, closed = true, stopEnabled = false, compareEnabled = true;
  // A zero timer fires only when the event loop runs. Since the click below is synchronous, it can
  // fire only from events handled during the compare.
  QTimer::singleShot(0, &form, [&] {
    ranInside = form.Running();
    stopEnabled = stop->isEnabled();
    compareEnabled = compare->isEnabled();
    closed = form.close();
    QTest::mouseClick(stop, Qt::LeftButton);
  });
  // Returns only after the compare has ended; here that happens through the Stop click made inside
  // the timer.
  QTest::mouseClick(compare, Qt::LeftButton);
  EXPECT_TRUE(ranInside) << "the window's events are handled while the compare runs";
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(compareEnabled);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form.isVisible());
  const QString log = In<QPlainTextEdit>(&form, "Memo1")->toPlainText();
  EXPECT_TRUE(log.endsWith(QString::fromStdString(Msg(kMsgCompareStopped)))) << log.toStdString();
  EXPECT_FALSE(log.contains("menu1.paz")) << "stopped before it";
  EXPECT_FALSE(form.Running());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(compare->isEnabled());
  EXPECT_TRUE(form.close());
}

// MhwEnd is 0x100, so Edit2 starts as "100".
TEST_F(ToolWindows, AreaAddressWindowShowsAndStoresTheBounds) {
  TFirmware fw;
  fw.MhwStart = 0x40000;
  fw.MhwEnd = 0x100;
  AreaAddressesDialog form;
  form.SetFirmware(&fw);
  form.show();
  auto* edit1 = In<QLineEdit>(&form, "Edit1");
  auto* edit2 = In<QLineEdit>(&form, "Edit2");
  // Addresses are shown in hex without a prefix: 0x40000 becomes "40000".
  EXPECT_EQ(edit1->text(), "40000");
  EXPECT_EQ(form.windowTitle(), "FAT addresses");
  edit1->clear();
  QTest::keyClicks(edit2, "1a2g");
  // Typing "1a2g" after "100" gives "1001A2": the letters are uppercased and the non-hex 'g' is
  // refused.
  EXPECT_EQ(edit2->text(), "1001A2");
  QTest::mouseClick(In<QPushButton>(&form, "Button1"), Qt::LeftButton);
  // An empty field is stored as zero.
  EXPECT_EQ(fw.MhwStart, 0u);
  EXPECT_EQ(fw.MhwEnd, 0x1001A2u);

  // The same dialog is reused; a value typed before Cancel must not reach fw.
  form.show();
  In<QLineEdit>(&form, "Edit3")->setText("FF");
  QTest::mouseClick(In<QPushButton>(&form, "Button2"), Qt::LeftButton);
  EXPECT_EQ(fw.DirPos, 0u) << "Cancel stores nothing";
}

// The warning at the top is whole at any size of the window, in a short
// text and in the long Dutch one: the window is never lower than its lines.
TEST_F(ToolWindows, AreaAddressWindowNeverCutsItsWarning) {
  // LangMessages is global, so the table's text is saved here and put back at the end.
  const std::string saved = LangMessages[kMsgWarning];
  // The table's own text and the Dutch one.
  for (const std::string& text :
       {saved, std::string("Wijzigen op eigen risico; als u niet weet wat u moet doen, doe dan gewoon niets!")}) {
    LangMessages[kMsgWarning] = text;
    AreaAddressesDialog form;
    form.show();
    QApplication::processEvents();
    auto* warning = In<QLabel>(&form, "Label1");
    ASSERT_EQ(warning->text().toStdString(), text);
    const QSize shown = form.size();
    // Checked at the shown size, the minimum size, one and a half times the width, and 1x1, which
    // the window must refuse to go below.
    for (const QSize size : {shown, form.minimumSize(), QSize(shown.width() * 3 / 2, shown.height()), QSize(1, 1)}) {
      form.resize(size);
      QApplication::processEvents();
      // A label at least as tall as heightForWidth at its current width shows every wrapped line.
      EXPECT_GE(warning->height(), warning->heightForWidth(warning->width()))
          << text << " at " << form.width() << "x" << form.height();
      EXPECT_TRUE(form.rect().contains(QRect(warning->mapTo(&form, QPoint(0, 0)), warning->size()))) << text;
    }
    form.close();
  }
  LangMessages[kMsgWarning] = saved;
}

TEST_F(ToolWindows, ProcedureTableWindowListsSortsAndExports) {
  const Bytes prt = {0, 1, 0, 3, 0, 25, 0, 3, 0, 0, 'M', 'a', 'i', 'n', 0, 0, 0, 0, 3, 0x80, 4, 0x80, 19,
                     'G', 'e', 't', 0x80, 11, 0x80, 15, 'A', 0, 0, 0, 'B', 0, 0, 1, 'S', 'e', 't', 0, 0, 2,
                     0, 0, 0, 0, 0xFF, 0xFF, 2, 1, 2};
  const std::string file = Write("table.prt", prt);
  // HdlParamTypeNames is global, so it is restored once the list has been filled with the names
  // set here.
  const auto savedNames = HdlParamTypeNames;
  HdlParamTypeNames[1] = "Byte";
  HdlParamTypeNames[2] = "Word";
  ProcedureTableWindow form(settings_);
  form.show();
  auto* open1 = form.findChild<QAction*>("Open1");
  auto* export1 = form.findChild<QAction*>("Export1");
  ASSERT_TRUE(open1 && export1);
  // Export is off until a table has been opened.
  EXPECT_FALSE(export1->isEnabled());
  prompter_.files.push_back(Chosen(file));
  open1->trigger();
  EXPECT_EQ(form.windowTitle(), "DuzIdeded - table.prt");
  auto* list = In<QTreeWidget>(&form, "ListView1");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // The function column names parameter types through HdlParamTypeNames, here types 1 and 2.
  EXPECT_EQ(list->topLevelItem(0)->text(2), "GetA(Byte Word)");
  // The list texts were already built, so restoring the names does not change them.
  HdlParamTypeNames = savedNames;
  EXPECT_EQ(list->topLevelItem(2)->text(1), "Main");
  // Sorting by the Function column brings the row with index 0 to the top.
  form.ListView1ColumnClick(2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
  EXPECT_TRUE(export1->isEnabled());

  const std::string text = dir_.Path("table.txt").string();
  prompter_.files.push_back(Chosen(text));
  export1->trigger();
  std::string written;
  ASSERT_TRUE(ReadWholeFile(text, written));
  // The export writes CRLF line endings.
  EXPECT_TRUE(written.starts_with("[HEADER]\r\n"));

  // A broken file: the list stays empty.
  Bytes broken = prt;
  broken[22] = 0x7F;
  prompter_.files.push_back(Chosen(Write("broken.prt", broken)));
  open1->trigger();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // A failed load is reported through an error box.
  EXPECT_EQ(prompter_.asked.back().kind, BoxKind::Error);
}

TEST_F(ToolWindows, ProcWindowEditsTheImageAndRebuildsTheBranchOnClose) {
  // Kind 5 is the only kind whose test images carry the HDL section.
  const BuiltImage img = BuildTestImage(5, SampleModules(), ImageOptions{.fonts = true, .hdl = true});
  const std::string path = dir_.Path("nokia.bin").string();
  img.WriteTo(path);
  TTreeModel tree;
  TFirmware fw(path, 5, tree, true);
  ASSERT_TRUE(fw.Loaded);
  const std::string code = Write("code.bin", Bytes{1, 2, 3, 4, 5});

  ProcHdlPatchWindow form(settings_);
  int modified = 0, closed = 0;
  form.MarkModified = [&modified] { ++modified; };
  form.AfterClose = [&closed] { ++closed; };
  form.SetTarget(&fw, &tree);
  form.show();
  auto* combo1 = In<QComboBox>(&form, "ComboBox1");
  ASSERT_EQ(combo1->count(), 5);
  combo1->setCurrentIndex(2);
  // Called directly, after setCurrentIndex, to fill the fields for the selected procedure.
  form.ComboBox1Change();
  EXPECT_EQ(combo1->currentText(), "proc_0131");
  EXPECT_EQ(In<QComboBox>(&form, "ComboBox2")->currentIndex(), 2);
  EXPECT_EQ(In<QLineEdit>(&form, "Edit3")->text(), "2");
  // Parameter types appear as spaced hex byte pairs.
  EXPECT_EQ(In<QLineEdit>(&form, "Edit4")->text(), "03 04");
  EXPECT_EQ(In<QLineEdit>(&form, "Edit5")->text(), "100000");
  EXPECT_EQ(In<QLineEdit>(&form, "Edit7")->text(), "100000");

  In<QLineEdit>(&form, "Edit3")->setText("3");
  auto* edit4 = In<QLineEdit>(&form, "Edit4");
  edit4->clear();
  QTest::keyClicks(edit4, "0a0b1");
  // Typed hex is uppercased and grouped into pairs with spaces: "0a0b1" shows as "0A 0B 1", and
  // the next digit completes the pair "12".
  EXPECT_EQ(edit4->text(), "0A 0B 1");
  QTest::keyClicks(edit4, "2");
  EXPECT_EQ(edit4->text(), "0A 0B 12");
  In<QLineEdit>(&form, "Edit1")->setText(QString::fromStdString(code));
  QTest::mouseClick(In<QPushButton>(&form, "Button2"), Qt::LeftButton);
  // No message box may have been raised by the edit.
  EXPECT_TRUE(prompter_.asked.empty()) << prompter_.asked[0].text;
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(In<QPushButton>(&form, "Button5")->isEnabled());
  EXPECT_TRUE(In<QPlainTextEdit>(&form, "Memo1")->toPlainText().contains("Edit HDL: proc_0131"));
  // The 5-byte code file was added at 0x100000, ending the image at 0x100005.
  EXPECT_EQ(fw.FileSize, 0x100005u);
  EXPECT_EQ(In<QLineEdit>(&form, "Edit5")->text(), "100008");

  // A patch at the proposed address (the end of the image); a double click clears the log.
  In<QLineEdit>(&form, "Edit6")->setText(QString::fromStdString(Write("patch.bin", Bytes{0xEE, 0xEE})));
  QTest::mouseClick(In<QPushButton>(&form, "Button6"), Qt::LeftButton);
  // The 2-byte patch lands at the proposed end, 0x100005, giving 0x100007.
  EXPECT_EQ(fw.FileSize, 0x100007u);
  EXPECT_EQ(In<QLineEdit>(&form, "Edit7")->text(), "100007");
  EXPECT_EQ(modified, 2);
  auto* memo = In<QPlainTextEdit>(&form, "Memo1");
  // Double-clicking the log clears it and turns off Button5, which is enabled only while the log
  // has text.
  QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_FALSE(In<QPushButton>(&form, "Button5")->isEnabled());

  form.close();
  // AfterClose runs once per close; the closing step is what rebuilds the tree branch.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(fw.FileSize, 0x100008u);
  ASSERT_EQ(tree.RootCount(), 2);
  const TTreeNode* last = tree.Root(1)->GetLastChild();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Text().substr(0, 9), "proc_0131");
  // The new branch node carries the parameter bytes typed above, 0A 0B 12.
  EXPECT_EQ(ReadHdlTrailer(*last->Data())->ParamTypes, (Bytes{0x0A, 0x0B, 0x12}));

  // Shown again: the log stays, the list is refilled from the new branch.
  form.show();
  // The combo box is refilled from the branch rebuilt at close; the edited procedure is now its
  // fifth item.
  EXPECT_EQ(combo1->itemText(4), "proc_0131");
  EXPECT_TRUE(In<QPlainTextEdit>(&form, "Memo1")->toPlainText().isEmpty());
  form.close();
}

}  // namespace
}  // namespace vespera::ui
