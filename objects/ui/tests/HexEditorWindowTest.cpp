// The hex editor window through the registry, by object name: the kinds of
// view and their captions, typing marks the window, OK stores (and only
// when something changed), the refusals (0 bytes, never-packed files, a
// changed image), the whole image edited in place, the procedure view, the
// searches with their dialog, go to, the status values, and an edited byte
// that survives a save and a reload of the image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/HexEditorWindow.h"
#include "objects/ui/HexSearchDialog.h"
#include "uikit/EditorRegistry.h"
#include "uikit/HexView.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

using Bytes = std::vector<std::uint8_t>;
using testing::TestEditorHost;

// Copies the string's characters only, with no terminating zero, so "0123456789" gives exactly 10
// bytes.
Bytes B(const std::string& s) { return {s.begin(), s.end()}; }
// The node's bytes as stored, so for a packed node these are the packed bytes and must go through
// UnpackBytes before they are compared with plain text.
Bytes Stored(const TTreeNode* n) { return Bytes(n->Data()->data(), n->Data()->data() + n->Data()->Size); }

class HexWindow : public ::testing::Test {
 protected:
  // Each test starts from the same tree: image.bin holding module MOD, whose texts.mpg holds
  // "0123456789" packed and whose data.dat holds the same ten bytes unpacked.
  void SetUp() override {
    ResetMessagesToDefaults();
    RegisterObjectEditors(registry);
    root = testing::Dir(tree, nullptr, "image.bin");
    module = testing::Dir(tree, root, "MOD");
    plain = B("0123456789");
    packedFile = testing::File(tree, module, "texts.mpg", PackBytes(plain.data(), plain.size()));
    rawFile = testing::File(tree, module, "data.dat", plain);
    fw.FileName = "image.bin";
    const Bytes image = B("ABCDEFGHIJKLMNOP");
    fw.Data.assign(image.begin(), image.end());
    // Data ends up one byte longer than FileSize (17 against 16); the in-place store test checks
    // that this size of 17 is kept.
    fw.Data.push_back(0);
    fw.FileSize = 16;
    CurrentFirmware = &fw;
  }
  // fw is a member that dies with the fixture, so the global must not keep pointing at it into the
  // next test.
  void TearDown() override { CurrentFirmware = nullptr; }

  // Opens through the registered factory, the same path the application uses; a refused open
  // yields nullptr, which the refusal test relies on.
  HexEditorWindow* Open(TTreeNode* node, bool unpack, bool procView = false) {
    EditorRequest r;
    r.node = node;
    r.unpack = unpack;
    r.procView = procView;
    const EditorFactory* factory = registry.Find(kHexEditorKey);
    return factory ? qobject_cast<HexEditorWindow*>(host.Place((*factory)(host, r))) : nullptr;
  }
  // Each character is a key press on the grid: two hex digits overwrite one byte at the cursor, so
  // "41" at position 0 turns "0123456789" into "A123456789".
  static void Type(HexEditorWindow* w, const char* keys) { QTest::keyClicks(w->HexEditor1(), keys); }
  // Listed by the host and shown (a closed window goes at the next event loop).
  bool IsOpen(HexEditorWindow* w) {
    // Both conditions are needed because a closed window is deleted later, so it can still be
    // listed for a moment after closing.
    const std::vector<EditorWindow*> open = host.Windows();
    return std::find(open.begin(), open.end(), w) != open.end() && w->isVisible();
  }

  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
  TTreeNode* packedFile = nullptr;
  TTreeNode* rawFile = nullptr;
  Bytes plain;
  TFirmware fw;
  EditorRegistry registry;
  // Declared after tree so it is built with a tree that already exists.
  TestEditorHost host{tree};
  ScriptedPrompter prompter;
  // Declared after prompter so it is built after, and destroyed before, the prompter it points at.
  ScopedPrompter installed{&prompter};
};

// The unpacked texts.mpg shows its 10 plain bytes, not its packed size, and the whole image shows
// FileSize (16), not the 17 bytes held in Data.
TEST_F(HexWindow, OpensEachViewWithItsCaptionAndLabelledControls) {
  struct Case {
    TTreeNode* node;
    bool unpack;
    const char* caption;
    std::size_t size;
  };
  for (const Case& c : {Case{packedFile, true, "Hexadecimal editor - MOD:texts.mpg", 10},
                        Case{rawFile, false, "Hexadecimal editor - MOD:data.dat", 10},
                        Case{root, false, "Hexadecimal editor - image.bin", 16}}) {
    HexEditorWindow* w = Open(c.node, c.unpack);
    ASSERT_NE(w, nullptr) << c.caption;
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(w->HexEditor1()->Size(), c.size);
    EXPECT_EQ(In<QLabel>(w, "Label1")->text(), "Position:");
    EXPECT_EQ(In<QLabel>(w, "Label3")->buddy(), In<QLabel>(w, "Label4"));
    EXPECT_EQ(In<QPushButton>(w, "Button1")->text(), "OK");
    EXPECT_FALSE(In<QWidget>(w, "ProcPanel")->isVisibleTo(w));
    EXPECT_FALSE(w->Action("Deshacer1")->isEnabled()) << "loading is no undo step";
    EXPECT_EQ(w->Action("Vaiallaposizione1")->text(), "Go to position...");
    EXPECT_EQ(In<QLabel>(w, "WholeImageNote")->isVisibleTo(w), c.node == root);
    // Closed before the next case so that only one window of the loop is open at a time.
    w->CloseWindow();
  }
}

TEST_F(HexWindow, TypingMarksTheWindowAndOkStoresTheBytes) {
  HexEditorWindow* w = Open(packedFile, true);
  ASSERT_NE(w, nullptr);
  Type(w, "41");
  // A single byte typed at position 0 is enough to mark the window and to enable undo.
  EXPECT_TRUE(w->Modificado()) << "every key that changes bytes counts";
  EXPECT_TRUE(w->Action("Deshacer1")->isEnabled());
  In<QPushButton>(w, "Button1")->click();
  EXPECT_FALSE(IsOpen(w));
  EXPECT_TRUE(host.imageModified);
  const Bytes stored = Stored(packedFile);
  // OK closes the window, tells the host the image changed and packs the edited bytes again into
  // the node.
  EXPECT_EQ(UnpackBytes(stored.data(), stored.size()), B("A123456789"));
}

TEST_F(HexWindow, OkWithoutAChangeOnlyCloses) {
  const Bytes before = Stored(packedFile);
  HexEditorWindow* w = Open(packedFile, true);
  ASSERT_NE(w, nullptr);
  w->HexEditor1()->SetCursorPosition(3);  // moving is no change
  In<QPushButton>(w, "Button1")->click();
  EXPECT_FALSE(IsOpen(w));
  EXPECT_FALSE(host.imageModified);
  // Moving the cursor alone leaves the stored packed bytes identical, so OK only closes and does
  // not set imageModified.
  EXPECT_EQ(Stored(packedFile), before) << "not packed again";
}

TEST_F(HexWindow, ZeroBytesAreRefusedAndTheWindowStays) {
  HexEditorWindow* w = Open(rawFile, false);
  ASSERT_NE(w, nullptr);
  w->HexEditor1()->SelectAll();
  w->Action("Eliminar1")->trigger();
  // Select all followed by delete leaves a grid with none of its 10 bytes.
  ASSERT_EQ(w->HexEditor1()->Size(), 0u);
  In<QPushButton>(w, "Button1")->click();
  // OK on an empty grid is refused with a prompt, and the node keeps its original ten bytes.
  EXPECT_TRUE(IsOpen(w));
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_NE(prompter.asked.back().text.find("0 bytes"), std::string::npos);
  EXPECT_EQ(Stored(rawFile), plain);
  EXPECT_FALSE(host.imageModified);
}

TEST_F(HexWindow, TheUnpackedViewIsRefusedForBytesThatWereNeverPacked) {
  TTreeNode* still = testing::File(tree, module, "intro.fnu", PackBytes(plain.data(), plain.size()));
  // The unpacked view is refused for both the packed .fnu node and the raw node, with exactly one
  // prompt each and no window left listed.
  for (TTreeNode* node : {still, rawFile}) {
    prompter.asked.clear();
    EXPECT_EQ(Open(node, true), nullptr) << node->Text();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].text.find("without decompression"), std::string::npos);
  }
  EXPECT_TRUE(host.Windows().empty());
}

TEST_F(HexWindow, TheWholeImageIsEditedInPlaceAndStoredWhileUnchanged) {
  HexEditorWindow* w = Open(root, false);
  ASSERT_NE(w, nullptr);
  HexView* grid = w->HexEditor1();
  // The whole image can only be overwritten, because its size must stay FileSize; Insert does not
  // switch the grid to insert mode.
  QTest::keyClick(grid, Qt::Key_Insert);
  EXPECT_FALSE(grid->InsertMode()) << "overwrite only";
  // "7A" writes 'z' (0x7A) over byte 0, which was 'A'.
  Type(w, "7A");
  grid->SelectAll();
  // With a selection, cut and delete stay disabled because they would shrink the image; copy does
  // not change it.
  EXPECT_FALSE(w->Action("Cortar1")->isEnabled());
  EXPECT_FALSE(w->Action("Eliminar1")->isEnabled());
  EXPECT_TRUE(w->Action("Copiar1")->isEnabled());
  EXPECT_EQ(fw.Data[0], 'A') << "nothing reaches the image before OK";

  // This second window holds the image as it was before the first window stores, so its own later
  // OK has to be refused.
  HexEditorWindow* other = Open(root, false);  // opened before the first stores
  ASSERT_NE(other, nullptr);
  In<QPushButton>(w, "Button1")->click();
  EXPECT_FALSE(IsOpen(w));
  EXPECT_EQ(fw.Data[0], 'z');
  EXPECT_EQ(fw.Data.size(), 17u);
  // The single store advances Generation to 1, and this is how the other window sees that the
  // image has changed.
  EXPECT_EQ(fw.Generation, 1u);

  Type(other, "42");
  In<QPushButton>(other, "Button1")->click();
  // The stale window stays open with its typed change, and byte 0 keeps the 'z' stored by the
  // first window.
  EXPECT_TRUE(IsOpen(other)) << "the image changed since it opened";
  EXPECT_NE(prompter.asked.back().text.find("changed since this window was opened"), std::string::npos);
  EXPECT_EQ(fw.Data[0], 'z');
}

// The grid of the whole image reads the image's own bytes, and the file of an
// image without a flat image the firmware's copy of it: neither open copies.
TEST_F(HexWindow, TheImageAndItsFileAreShownWithoutACopy) {
  HexEditorWindow* w = Open(root, false);
  ASSERT_NE(w, nullptr);
  // The grid points straight at fw.Data and holds none of its own bytes, so the data is not
  // copied.
  EXPECT_EQ(w->HexEditor1()->Document().LoadedBytes().data(), fw.Data.data());
  EXPECT_EQ(w->HexEditor1()->Document().HeldBytes(), 0u);

  fw.Data.assign(1, 0);  // a Strong patch keeps its sections in the tree only
  const Bytes raw = B("RAWFILEBYTES");
  fw.Raw.assign(raw.begin(), raw.end());
  // With Data down to a single byte, the file is shown from Raw and cut to FileSize: 7 of
  // "RAWFILEBYTES" gives "RAWFILE".
  fw.FileSize = 7;
  HexEditorWindow* file = Open(root, false);
  ASSERT_NE(file, nullptr);
  const HexDocument& doc = file->HexEditor1()->Document();
  EXPECT_EQ(doc.LoadedBytes().data(), fw.Raw.data());
  EXPECT_EQ(doc.HeldBytes(), 0u);
  EXPECT_EQ(doc.AllBytes(), B("RAWFILE"));
  EXPECT_TRUE(file->HexEditor1()->IsReadOnly());
  Type(file, "41");
  EXPECT_EQ(doc.AllBytes(), B("RAWFILE")) << "read-only";
}

TEST_F(HexWindow, AnImageThatMovesUnderTheWindowIsNoLongerShown) {
  HexEditorWindow* w = Open(root, false);
  ASSERT_NE(w, nullptr);
  // Resizing to 4096 bytes may move the storage the grid points at.
  fw.Data.resize(4096);  // a proc_ patch grew the image
  (void)w->HexEditor1()->viewport()->grab();
  // Painting the viewport and running the event loop gives the window the chance to notice that
  // the image has moved.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->HexEditor1()->IsReadOnly());
  EXPECT_FALSE(In<QPushButton>(w, "Button1")->isEnabled());
  // The window is left read-only with OK disabled and is not marked, so nothing stale can be
  // stored.
  EXPECT_FALSE(w->Modificado());
  EXPECT_NE(prompter.asked.back().text.find("no longer shows it"), std::string::npos);
}

TEST_F(HexWindow, TheProcedureViewIsReadOnlyWithItsTrailerBeside) {
  TTreeNode* hdl = testing::Dir(tree, nullptr, "HDL");
  const std::string entry = std::string("12C0C0000") + '\x01' + '\x02' + '\x03' + '\x04';
  // The size argument counts the 9 code bytes plus the trailer that the panel reads; the grid is
  // expected to show only the 9 code bytes.
  TTreeNode* proc = AddFileNodeFromEntry(B("CODEBYTES"), B(entry), 9 + 2 + 11, "proc_012C (x)", hdl, tree);
  ASSERT_NE(proc, nullptr);
  HexEditorWindow* w = Open(proc, false, true);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(In<QWidget>(w, "ProcPanel")->isVisibleTo(w));
  EXPECT_EQ(w->HexEditor1()->Size(), 9u) << "S - n - 11 bytes of code";
  EXPECT_EQ(In<QLineEdit>(w, "Npar")->text(), "02");
  EXPECT_EQ(In<QLineEdit>(w, "Edit2")->text(), "THUMB");
  EXPECT_EQ(In<QLineEdit>(w, "ProcAddr")->text(), "0C0000");
  EXPECT_EQ(In<QListWidget>(w, "Tpar")->count(), 2);
  EXPECT_EQ(In<QLabel>(w, "Label9")->buddy(), In<QLineEdit>(w, "ProcAddr"));
  EXPECT_FALSE(In<QPushButton>(w, "Button1")->isEnabled());
  for (const char* name : {"Abrir1", "Guardarcomo1", "Cortar1", "Pegar1", "Eliminar1", "Deshacer1"})
    EXPECT_FALSE(w->Action(name)->isEnabled()) << name;
  Type(w, "41");
  // Typing changes nothing, so byte 0 stays 'C', the first byte of "CODEBYTES", and the window
  // stays unmarked.
  EXPECT_EQ(w->HexEditor1()->Document().At(0), 'C');
  EXPECT_FALSE(w->Modificado());
  w->CloseWindow();
  EXPECT_FALSE(IsOpen(w)) << "closing asks nothing";
  EXPECT_TRUE(prompter.asked.empty());

  // Shorter than its trailer: the bytes whole, the panel empty.
  TTreeNode* stub = testing::File(tree, hdl, "proc_0FFF (y)", B("abc"));
  HexEditorWindow* bare = Open(stub, false, true);
  ASSERT_NE(bare, nullptr);
  // "abc" is shorter than the 11-byte trailer, so all 3 bytes are shown as code and the panel
  // fields stay empty.
  EXPECT_EQ(bare->HexEditor1()->Size(), 3u);
  EXPECT_TRUE(In<QLineEdit>(bare, "Npar")->text().isEmpty());
}

TEST_F(HexWindow, SearchesRunFromTheirDialogAndFindNextStaysInItsWindow) {
  // In more.dat the pair 00 41 sits at offsets 5 and 9, which the hexadecimal searches below find
  // one after the other.
  TTreeNode* other = testing::File(tree, module, "more.dat", Bytes{'x', 'x', 'A', 'x', 'x', 0, 'A', 'x', 'x', 0, 'A'});
  HexEditorWindow* w = Open(rawFile, false);
  HexEditorWindow* w2 = Open(other, false);
  ASSERT_TRUE(w && w2);
  // The search dialog is modal, so the answer is queued with a zero timer; it runs inside the
  // dialog's own event loop, fills in the text and the selection box, and accepts.
  const auto answer = [](const QString& text, bool selectedOnly = false) {
    QTimer::singleShot(0, [text, selectedOnly] {
      auto* dialog = qobject_cast<HexSearchDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->Edit1()->setEditText(text);
      dialog->findChild<QCheckBox*>("cbSearchSelectedOnly")->setChecked(selectedOnly);
      dialog->accept();
    });
  };
  // The search state is shared by all hex windows, so it is cleared first to make the history
  // checks below start empty.
  HexEditorWindow::SearchState() = {};
  answer("0041");
  w2->BuscarHexadecimal1Click();
  EXPECT_EQ(w2->HexEditor1()->SelectionLow(), 5u) << "00 41 found";
  EXPECT_EQ(w2->HexEditor1()->SelectionLength(), 2u);

  answer("34");
  w->Buscar1Click();
  // "34" is found at offset 3 of "0123456789"; the text and hexadecimal histories are kept in
  // separate lists.
  EXPECT_EQ(w->HexEditor1()->SelectionLow(), 3u);
  EXPECT_EQ(HexEditorWindow::SearchState().TextHistory, (std::vector<std::string>{"34"}));
  EXPECT_EQ(HexEditorWindow::SearchState().HexHistory, (std::vector<std::string>{"0041"}));

  // Find next runs in its own window's grid, whichever window searched last.
  EXPECT_FALSE(w->Action("CercaSuccHex1")->isEnabled()) << "no hexadecimal search in this window";
  EXPECT_FALSE(w2->Action("Cercasuccessivo1")->isEnabled());
  // Find next searches from just after the current selection at 5, which is how the second 00 41
  // at 9 is found.
  w2->Action("CercaSuccHex1")->trigger();
  EXPECT_EQ(w2->HexEditor1()->SelectionLow(), 9u) << "the next 00 41, after the selection";
  EXPECT_EQ(w->HexEditor1()->SelectionLow(), 3u);

  answer("A");  // odd: the byte 0x0A
  w->BuscarHexadecimal1Click();
  // Message 18 is the one this test reads as "not found".
  EXPECT_TRUE(prompter.WasAsked(18)) << "no 0A in 0123456789";

  // Only the selection: a match on its last byte is found, none past it.
  prompter.asked.clear();
  // The selection is given from right to left and covers bytes 7 and 8, so "78" matches at 7 by
  // using the last byte of the selection.
  w->HexEditor1()->SetSelection(8, 7);  // made from right to left
  answer("78", true);
  w->Buscar1Click();
  EXPECT_FALSE(prompter.WasAsked(18));
  EXPECT_EQ(w->HexEditor1()->SelectionLow(), 7u);
  // A selection of the single byte 8 cannot hold "89", because that match would end at byte 9,
  // past the selection.
  w->HexEditor1()->SetSelection(8, 8);
  answer("89", true);
  w->Buscar1Click();
  EXPECT_TRUE(prompter.WasAsked(18)) << "would end past the selection";
}

TEST_F(HexWindow, GoToTakesDecimalAndHexOfEitherCase) {
  // With 100 bytes, the valid positions run from 0 to 99.
  TTreeNode* big = testing::File(tree, module, "big.dat", Bytes(100, 0));
  HexEditorWindow* w = Open(big, false);
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* answer;
    std::uint64_t at;
  };
  for (const Case& c :
       {Case{"0x1A", 26}, Case{"0x1b", 27}, Case{"26", 26}, Case{"0x1G", 26}, Case{"100", 26}, Case{"x", 26}}) {
    prompter.inputs.push_back(std::string(c.answer));
    w->Action("Vaiallaposizione1")->trigger();
    EXPECT_EQ(w->HexEditor1()->CursorPosition(), c.at) << c.answer;
  }
  EXPECT_EQ(prompter.inputCaptions.back(), "Go to position");
  // The prompt is opened with the current position in decimal, here 26.
  EXPECT_EQ(prompter.inputInitials.back(), "26");
}

TEST_F(HexWindow, TheStatusLineShowsThePositionAndTheSelectionsValues) {
  TTreeNode* node = testing::File(tree, module, "v.dat", Bytes{1, 2, 3, 4, 5, 0xFF, 0xFF, 0xFF, 0xFF});
  HexEditorWindow* w = Open(node, false);
  ASSERT_NE(w, nullptr);
  w->HexEditor1()->SetSelection(0, 4);
  // Label2 shows the position as eight hex digits, here 4.
  EXPECT_EQ(In<QLabel>(w, "Label2")->text(), "00000004");
  // Label4 and Label6 read the bytes in opposite byte orders, which is why they give 0x02030405
  // and 0x04030201.
  EXPECT_EQ(In<QLabel>(w, "Label4")->text(), QString::number(0x02030405));
  EXPECT_EQ(In<QLabel>(w, "Label6")->text(), QString::number(0x04030201));
  w->HexEditor1()->SetSelection(5, 8);
  // The four FF bytes read as signed give -1 in Label4 and read as unsigned give 4294967295 in
  // Label6.
  EXPECT_EQ(In<QLabel>(w, "Label4")->text(), "-1");
  EXPECT_EQ(In<QLabel>(w, "Label6")->text(), "4294967295");
}

// Edit one byte of a file in hex, OK, save the firmware, load it again:
// that byte changed, and nothing else of the file or the tree.
TEST(HexEditorEndToEnd, AnEditedByteSurvivesASaveAndAReload) {
  ResetMessagesToDefaults();
  testimage::ScratchDir dir;
  const int kind = 2;
  const auto built = testimage::BuildTestImage(kind, testimage::WithProgramFiles(kind));
  auto run = testimage::LoadBytes(dir, kind, built.bytes, "in.bin");
  ASSERT_TRUE(run->fw->Loaded);
  CurrentFirmware = run->fw.get();
  // The first file of the first module; it must have at least two bytes so that index 1 can be
  // edited.
  TTreeNode* module = run->tree.Root(0)->GetFirstChild();
  TTreeNode* file = module->GetFirstChild();
  const Bytes before = Stored(file);
  ASSERT_GT(before.size(), 2u);
  // Every other file's bytes are recorded under "module/file", in tree order, for the comparison
  // after the reload.
  std::vector<std::pair<std::string, Bytes>> others;
  for (TTreeNode* n = run->tree.Root(0)->GetFirstChild(); n; n = n->GetNextSibling())
    for (TTreeNode* f = n->GetFirstChild(); f; f = f->GetNextSibling())
      if (f != file) others.emplace_back(n->Text() + "/" + f->Text(), Stored(f));

  EditorRegistry registry;
  RegisterObjectEditors(registry);
  TestEditorHost host(run->tree);
  EditorRequest r;
  r.node = file;
  r.unpack = false;
  auto* w = qobject_cast<HexEditorWindow*>(host.Place((*registry.Find(kHexEditorKey))(host, r)));
  ASSERT_NE(w, nullptr);
  w->HexEditor1()->SetCursorPosition(1);
  // XOR with 0x5A always changes the byte, because 0x5A is not zero.
  const std::uint8_t edited = static_cast<std::uint8_t>(before[1] ^ 0x5A);
  // Two uppercase hex digits plus a terminating zero; for example 0x3C gives "3C".
  const char digits[] = {"0123456789ABCDEF"[edited >> 4], "0123456789ABCDEF"[edited & 15], 0};
  QTest::keyClicks(w->HexEditor1(), digits);
  w->findChild<QPushButton*>("Button1")->click();
  ASSERT_TRUE(host.imageModified);

  {
    ScopedPrompter scope(&run->prompter);
    run->fw->SavePath = dir.Path("out.bin").string();
    // Saving uses the run's own prompter, so a failed save can report the id of its last message.
    ASSERT_TRUE(run->fw->Save(false, nullptr)) << run->prompter.LastMessageId();
  }
  CurrentFirmware = nullptr;
  auto reloaded = testimage::LoadBytes(dir, kind, testimage::ReadImageFile(dir.Path("out.bin")), "in.bin");
  ASSERT_TRUE(reloaded->fw->Loaded);
  TTreeNode* again = reloaded->tree.Root(0)->GetFirstChild()->GetFirstChild();
  Bytes expected = before;
  expected[1] = edited;
  // The reloaded file must equal the old bytes with only byte 1 replaced.
  EXPECT_EQ(Stored(again), expected);
  std::size_t i = 0;
  for (TTreeNode* n = reloaded->tree.Root(0)->GetFirstChild(); n; n = n->GetNextSibling())
    for (TTreeNode* f = n->GetFirstChild(); f; f = f->GetNextSibling())
      if (f != again) {
        // The comparison goes by position, so the reloaded tree must list the other files in the
        // same order and with the same count.
        ASSERT_LT(i, others.size());
        EXPECT_EQ(n->Text() + "/" + f->Text(), others[i].first);
        EXPECT_EQ(Stored(f), others[i].second) << others[i].first;
        ++i;
      }
  EXPECT_EQ(i, others.size());
}

}  // namespace
}  // namespace vespera::ui
