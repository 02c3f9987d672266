// Printing from the script editor on the offscreen platform: the page
// setup's values in and out (boxes by alignment, units, a margin that is no
// number), the preview's zoom, a script printed to PDF through the
// preview (its pages and header read back with poppler's tools), and the
// printer setup of the PDF printer, without a warning of Qt's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/ui/PageSetupDialog.h"
#include "scripts/ui/PrintPreviewDialog.h"
#include "scripts/ui/PrinterSetupDialog.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptPrinter.h"
#include "scripts/ui/ScriptEditors.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "uikit/testing/TestEditorHost.h"

namespace vespera::ui {
namespace {

using namespace script_testing;

HeaderFooterLine Line(std::string text, int number, int alignment, bool bold = false) {
  HeaderFooterLine l;
  l.Text = std::move(text);
  l.LineNumber = number;
  l.Alignment = alignment;
  l.Font.Bold = bold;
  return l;
}

// The right box gets two lines, numbered 1 and 2, so the check covers both the joining of one
// alignment's lines into one box, with a line end between them, and their numbers on the way back.
TEST(PageSetup, HeaderAndFooterLinesComeBackIntoTheBoxesOfTheirAlignment) {
  ResetMessagesToDefaults();
  PrintSettings in;
  in.Header.Lines = {Line("left", 1, kAlignLeft), Line("$PAGENUM$", 1, kAlignCenter, true),
                     Line("right", 1, kAlignRight), Line("right 2", 2, kAlignRight)};
  // With line and shadow set, the dialog is expected to check only the shadow box and to leave the
  // box check box clear.
  in.Header.FrameTypes = kFrameLine | kFrameShadow;
  in.Footer.Lines = {Line("$DATE$", 1, kAlignCenter)};
  in.Footer.MirrorPosition = true;
  in.LineNumbers = true;
  in.Wrap = false;
  TPageSetupDlg dialog;
  dialog.show();
  // A doubled ampersand is how Qt shows one literal "&" in a tab label, so the tab reads "Margins
  // & Options".
  EXPECT_EQ(dialog.findChild<QTabWidget*>("PageControl")->tabText(0), "Margins && Options");
  dialog.SetValues(in);
  EXPECT_EQ(dialog.findChild<QTextEdit*>("REHeaderRight")->toPlainText(), "right\nright 2");
  EXPECT_EQ(dialog.findChild<QTextEdit*>("REHeaderCenter")->toPlainText(), "$PAGENUM$");
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("CBHeaderShadow")->isChecked());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("CBHeaderBox")->isChecked());

  PrintSettings out;
  ASSERT_TRUE(dialog.GetValues(out));
  // Lines come back box by box: left, centre, right.
  ASSERT_EQ(out.Header.Lines.size(), 4u);
  const HeaderFooterLine expected[] = {Line("left", 1, kAlignLeft), Line("$PAGENUM$", 1, kAlignCenter, true),
                                       Line("right", 1, kAlignRight), Line("right 2", 2, kAlignRight)};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.Header.Lines[i].Text, expected[i].Text);
    EXPECT_EQ(out.Header.Lines[i].LineNumber, expected[i].LineNumber) << i;
    EXPECT_EQ(out.Header.Lines[i].Alignment, expected[i].Alignment) << i;
    EXPECT_EQ(out.Header.Lines[i].Font.Bold, expected[i].Font.Bold) << i;
  }
  EXPECT_EQ(out.Header.FrameTypes, kFrameLine | kFrameShadow);
  EXPECT_TRUE(out.Footer.MirrorPosition);
  EXPECT_TRUE(out.LineNumbers);
  EXPECT_FALSE(out.Wrap);
  // The margins are never edited here, so the dialog must hand back the default ones unchanged.
  EXPECT_EQ(out.Margins, in.Margins);

  // Bold on the caret's line applies to the whole line.
  auto* right = dialog.findChild<QTextEdit*>("REHeaderRight");
  dialog.SetCurrentBox(right);
  QTextCursor c = right->textCursor();
  // Position 2 falls inside "right", the first of the right box's two lines, so only Lines[2]
  // should turn bold and "right 2" (Lines[3]) should stay plain.
  c.setPosition(2);
  right->setTextCursor(c);
  dialog.ToggleLineStyle(0);
  ASSERT_TRUE(dialog.GetValues(out));
  EXPECT_TRUE(out.Header.Lines[2].Font.Bold);
  EXPECT_FALSE(out.Header.Lines[3].Font.Bold);
}

TEST(PageSetup, UnitsConvertWhatTheEditsShowAndABadNumberStopsTheReading) {
  ScriptedPrompter prompter;
  // The scripted prompter stays installed for the test's scope and records the "Invalid number!"
  // message instead of showing it.
  ScopedPrompter installed(&prompter);
  TPageSetupDlg dialog;
  dialog.SetValues(PrintSettings{});
  auto* left = dialog.findChild<QLineEdit*>("EditLeft");
  auto* units = dialog.findChild<QComboBox*>("CBUnits");
  const QLocale locale;
  EXPECT_EQ(left->text(), "25");
  // Index 1 shows the same margin divided by ten: 25 becomes 2.5, written with the locale's
  // decimal separator, and index 0 gives 25 back.
  units->setCurrentIndex(1);
  EXPECT_EQ(left->text(), locale.toString(2.5));
  units->setCurrentIndex(0);
  EXPECT_EQ(left->text(), "25");

  left->setText("30");
  dialog.findChild<QLineEdit*>("EditTop")->setText("x");
  dialog.findChild<QLineEdit*>("EditBottom")->setText("40");
  PrintSettings out;
  // The edits are read in turn: Left's 30 lands in out, and Top's "x" stops the reading with
  // exactly one message, so Top and Bottom keep the 25 of a default PrintSettings.
  EXPECT_FALSE(dialog.GetValues(out));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Invalid number!");
  EXPECT_DOUBLE_EQ(out.Margins.Mm[PrintMargins::Left], 30) << "read before the bad one";
  EXPECT_DOUBLE_EQ(out.Margins.Mm[PrintMargins::Top], 25) << "kept";
  EXPECT_DOUBLE_EQ(out.Margins.Mm[PrintMargins::Bottom], 25) << "not read";
}

TEST(PrintPreview, ClicksAndTheZoomMenu) {
  using Mode = PreviewZoom::Mode;
  struct Case {
    PreviewZoom from;
    bool left;
    int clicks;
    PreviewZoom to;
  };
  // Left clicks double up to 400 (100, 200, 400, 400) and right clicks halve down to 25 (100, 50,
  // 25, 25); any click leaves page-width or whole-page mode for a percentage, and the whole-page
  // case lands on 100, not double its stored 300.
  const Case cases[] = {
      {{Mode::PageWidth, 100}, true, 1, {Mode::Percent, 200}},
      {{Mode::PageWidth, 100}, true, 3, {Mode::Percent, 400}},
      {{Mode::Percent, 100}, false, 1, {Mode::Percent, 50}},
      {{Mode::Percent, 100}, false, 3, {Mode::Percent, 25}},
      {{Mode::WholePage, 300}, true, 1, {Mode::Percent, 100}},
  };
  for (const Case& c : cases) {
    PreviewZoom z = c.from;
    for (int i = 0; i < c.clicks; ++i) z = ZoomAfterClick(z, c.left);
    EXPECT_EQ(z, c.to) << c.clicks << (c.left ? " left" : " right");
  }
  // A positive tag is taken as a percentage, while -1 selects whole page and -2 page width.
  const PreviewZoom chosen = ZoomOfTag({}, 400);
  EXPECT_EQ(chosen, (PreviewZoom{Mode::Percent, 400}));
  EXPECT_EQ(ZoomOfTag(chosen, -1).ScaleMode, Mode::WholePage);
  EXPECT_EQ(ZoomOfTag(chosen, -2).ScaleMode, Mode::PageWidth);
}

QString RunTool(const char* program, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(program);
  // A missing tool is a failure, and the empty string returned after it makes the callers' text
  // checks fail as well.
  EXPECT_FALSE(path.isEmpty()) << program << " is missing (Debian package poppler-utils)";
  if (path.isEmpty()) return {};
  QProcess p;
  // Input comes from the null device so that a tool waiting on stdin cannot hang; the wait is
  // capped at 60 s.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(path, arguments);
  EXPECT_TRUE(p.waitForFinished(60000)) << program;
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ScriptPrinting, AScriptPrintedToPdfThroughThePreview) {
  ResetMessagesToDefaults();
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  GeneratedTree g;
  BuildGeneratedTree(g);
  std::vector<std::string> source = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                     "#Public Class Basic"};
  // 150 statements make the script long enough to need at least two pages, which the EXPECT_GE
  // below relies on.
  for (int i = 0; i < 150; ++i) source.push_back("COUNT = COUNT + " + std::to_string(i) + ";");
  source.push_back("}");
  // The script is compiled against a scratch node holding one zero byte, which is removed from the
  // tree before the compiled bytes go into main.cpi.
  TTreeNode* scratch = PackedFile(g.tree, g.module, "scratch.cpi", {0});
  const CompileOutcome compiled = CompileScript(scratch, "main", source);
  g.tree.Delete(scratch);
  ASSERT_FALSE(compiled.Assembled.Bytes.empty());
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", compiled.Assembled.Bytes);

  testing::TestEditorHost host(g.tree);
  host.scripts.HighlightersDir = VESPERA_TEST_SOURCE_DIR "/data/Highlighters";
  EditorRegistry registry;
  RegisterScriptEditors(registry);
  auto* w = qobject_cast<ScriptEditorWindow*>(host.Open(registry, node));
  ASSERT_NE(w, nullptr);
  PrintSettings& settings = w->Printer().Settings();
  // The title on the left and the page counter on the right are what pdftotext must find in the
  // PDF later.
  settings.Header.Lines = {Line("$TITLE$", 1, kAlignLeft), Line("Page $PAGENUM$ of $PAGECOUNT$", 1, kAlignRight)};
  settings.Header.FrameTypes = kFrameLine;

  const TestDir dir("script_print");
  const std::string pdf = (dir.path() / "main.pdf").string();
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  FileChoice choice;
  choice.accepted = true;
  choice.paths = {pdf};
  // The queued file choice is what the prompter gives to the next file request, so the print goes
  // to main.pdf inside the test directory.
  prompter.files.push_back(choice);

  int previewPages = 0;
  QString lastPageStatus;
  bool printed = false;
  QTimer poll;
  // The preview is modal, so trigger() only returns once it closes; a 5 ms timer polls for it,
  // reads its page count, moves to the last page, prints, and then rejects the dialog, which ends
  // trigger().
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<TTestPrintPreviewDlg*>(QApplication::activeModalWidget());
    if (!preview) return;
    poll.stop();
    previewPages = preview->PageCount();
    preview->LastCmd();
    lastPageStatus = preview->findChild<QLabel*>("StatusPanel1")->text();
    printed = preview->PrintCmd();
    preview->reject();
  });
  poll.start(5);
  w->findChild<QAction*>("Anteprimadistampa1")->trigger();
  // This also stops the poll if no preview ever appeared.
  poll.stop();

  EXPECT_GE(previewPages, 2);
  EXPECT_EQ(lastPageStatus, " Page: " + QString::number(previewPages));
  ASSERT_TRUE(printed);
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  // The \b keeps a count of 2 from matching a "Pages: 20".
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(previewPages) + "\\b"))) << info.toStdString();
  const QString text = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  const QString title = QString::fromStdString(w->NodeReference());
  EXPECT_TRUE(text.contains(title + " ")) << text.left(400).toStdString();
  EXPECT_TRUE(text.contains("Page 1 of " + QString::number(previewPages))) << text.left(400).toStdString();
  // %1 appears twice, so this is the last page's header, "Page N of N".
  EXPECT_TRUE(text.contains(QString("Page %1 of %1").arg(previewPages)));
  // The last statement of the text reaches the last page.
  const auto lines = w->Editor().Lines();
  ASSERT_GE(lines.size(), 2u);
  // The line before the editor's last is read as Latin-1 and trimmed of its indentation before it
  // is searched for in the PDF text.
  const QString last = QString::fromLatin1(lines[lines.size() - 2]).trimmed();
  EXPECT_TRUE(text.contains(last)) << last.toStdString();
  delete w;
}

// The warnings Qt writes while it lives, but the offscreen platform's own
// about what it cannot do.
class WarningCatcher {
 public:
  WarningCatcher() {
    // Catch is a plain function pointer with no instance, so it reaches this catcher's vector
    // through the single static caught_; only one catcher should live at a time.
    caught_ = &warnings;
    before_ = qInstallMessageHandler(&Catch);
  }
  ~WarningCatcher() {
    // The previous handler comes back, and caught_ is cleared, so later messages are no longer
    // recorded.
    qInstallMessageHandler(before_);
    caught_ = nullptr;
  }
  WarningCatcher(const WarningCatcher&) = delete;
  WarningCatcher& operator=(const WarningCatcher&) = delete;
  std::vector<std::string> warnings;

 private:
  static void Catch(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug and info messages are ignored, as is anything that arrives when no catcher is alive.
    if (type == QtDebugMsg || type == QtInfoMsg || !caught_) return;
    // This is the offscreen platform's note about a feature it lacks; it is not one of the
    // warnings the test looks for.
    if (text.contains("does not support propagateSizeHints")) return;
    caught_->push_back(text.toStdString());
  }
  static inline std::vector<std::string>* caught_ = nullptr;
  QtMessageHandler before_ = nullptr;
};

// File > "Impostazioni stampante..." on a window whose printer is the PDF
// file the print command writes (the system has no printer here): the
// page is set up in a dialog of our own, as Qt's writes "Cannot be used on
// non-native printers" for such a printer. OK puts the paper size and the
// orientation into the printer, Cancel leaves them.
TEST(ScriptPrinting, ThePrinterSetupOfAPdfPrinterSetsItsPageWithoutAWarning) {
  ResetMessagesToDefaults();
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  GeneratedTree g;
  BuildGeneratedTree(g);
  TTreeNode* scratch = PackedFile(g.tree, g.module, "scratch.cpi", {0});
  const CompileOutcome compiled =
      CompileScript(scratch, "main",
                    {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", "#Public Class Basic",
                     "COUNT = COUNT + 1;", "}"});
  g.tree.Delete(scratch);
  ASSERT_FALSE(compiled.Assembled.Bytes.empty());
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", compiled.Assembled.Bytes);
  testing::TestEditorHost host(g.tree);
  host.scripts.HighlightersDir = VESPERA_TEST_SOURCE_DIR "/data/Highlighters";
  EditorRegistry registry;
  RegisterScriptEditors(registry);
  auto* w = qobject_cast<ScriptEditorWindow*>(host.Open(registry, node));
  ASSERT_NE(w, nullptr);
  QPrinter& printer = w->Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  // A4 portrait is the starting page; the Cancel case must find it unchanged.
  printer.setPageOrientation(QPageLayout::Portrait);

  const struct {
    const char* name;
    bool ok;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
  } cases[] = {
      {"Cancel", false, QPageSize::A4, QPageLayout::Portrait},
      {"OK", true, QPageSize::A5, QPageLayout::Landscape},
  };
  for (const auto& c : cases) {
    // A fresh catcher for each case, so the warnings of one case are not counted in the other.
    WarningCatcher catcher;
    bool shown = false;
    // The zero-delay shot runs once the dialog's own event loop is up; any other modal widget is
    // closed so that trigger() still returns, and shown then stays false.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<PrinterSetupDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      shown = true;
      auto* sizes = dialog->findChild<QComboBox*>("ComboPaperSize");
      EXPECT_EQ(sizes->currentText(), QPageSize::name(QPageSize::A4)) << c.name;
      // The combo's item data holds the integer page size id, so A5 is found through its id rather
      // than its text.
      sizes->setCurrentIndex(sizes->findData(static_cast<int>(QPageSize::A5)));
      dialog->findChild<QRadioButton*>("RadioLandscape")->setChecked(true);
      dialog->findChild<QPushButton*>(c.ok ? "OKBtn" : "CancelBtn")->click();
    });
    w->findChild<QAction*>("Impostazionistampante1")->trigger();
    EXPECT_TRUE(shown) << c.name;
    // The streamed message, including front(), is only built when the check fails, and then
    // warnings is not empty.
    EXPECT_TRUE(catcher.warnings.empty()) << c.name << ": " << catcher.warnings.front();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), c.size) << c.name;
    EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.name;
  }
  delete w;
}

}  // namespace
}  // namespace vespera::ui
