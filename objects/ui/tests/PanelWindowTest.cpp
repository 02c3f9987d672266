// The panel editor window, opened from the tree through the registry, on
// generated panels: what it shows, that opening and OK store the same
// bytes, a drag that stores exactly the moved corners, typed values
// committed before selection changes, stores and closes, the element
// commands, styles and colours, texts, the background still, the notices,
// the widget limit and the close question.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QKeyEvent>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/ElementClipboard.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelProperties.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/testing/PanelBytes.h"
#include "objects/model/testing/PanelTestPictures.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "objects/ui/CappedTextEdit.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/ColourPopup.h"
#include "objects/ui/VirtualKeyboardDialog.h"
#include "objects/ui/ScreenVisibilityDialog.h"
#include "objects/ui/PanelEditorWindow.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/UiText.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

// Types `text` character by character, as a keyboard that has them does.
void TypeChars(QWidget* field, const QString& text) {
  // Each character goes as a key press with no key code and only its text, so characters that no
  // key produces still reach the widget; no release is sent.
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &key);
  }
}


using testing::TestEditorHost;
using testobjects::Bytes;

// The plain bytes are packed before they are stored, so the node holds the packed form the editors
// read.
TTreeNode* Packed(TTreeModel& tree, TTreeNode* module, const std::string& name, const Bytes& plain) {
  return vespera::ui::testing::File(tree, module, name, PackBytes(plain.data(), plain.size()));
}

// The panel as stored in its node.
TMHWPanel StoredPanel(const TTreeNode* node) {
  // A parse failure records a test failure with the parser's message, and the panel Parse left
  // behind is returned anyway.
  TMHWPanel panel;
  std::string error;
  EXPECT_TRUE(panel.Parse(testobjects::NodeContent(node), node->Text(), &error)) << error;
  return panel;
}

// Fixture that builds image.bin with module MOD and its palette MAIN.lut before each test. Every
// panel the test opens goes into that module.
class PanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    RegisterObjectEditors(registry);
    fonts = fixtures::SolidLetterFonts();
    // FontTable is a global that points at this fixture's fonts, so TearDown must reset it before
    // the fixture and its fonts are destroyed.
    FontTable = &fonts;
    root = vespera::ui::testing::Dir(tree, nullptr, "image.bin");
    module = vespera::ui::testing::Dir(tree, root, "MOD");
    palette = Packed(tree, module, "MAIN.lut", testobjects::PaletteBytes());
    // The clipboard starts each test with text that holds no element, so paste starts disabled.
    QApplication::clipboard()->setText("nothing");
  }
  void TearDown() override {
    // Clearing the modified flags keeps the windows from asking about unsaved changes when they
    // close at teardown.
    for (EditorWindow* w : host.Windows()) w->SetModificado(false);
    FontTable = nullptr;
  }

  PanelEditorWindow* Open(const Bytes& file, const std::string& name = "MAIN.pan") {
    // Each call adds a new file node and repoints node at it. Tests that open several panels give
    // each its own name so that node stays unambiguous.
    node = Packed(tree, module, name, file);
    return qobject_cast<PanelEditorWindow*>(host.Open(registry, node));
  }
  // Chooses list entry `entry` of a combo box as a user does.
  void Choose(QWidget* w, const char* name, int entry) {
    QComboBox* box = In<QComboBox>(w, name);
    // setCurrentIndex alone does not emit activated, which only user interaction emits, so the
    // signal is sent by hand to reach the window's choice handlers.
    box->setCurrentIndex(entry);
    emit box->activated(entry);
  }
  // The canvas point in the middle of element `index`.
  QPoint Middle(PanelEditorWindow* w, int index) {
    const ElementRect r = w->State().Canvas().AbsoluteRect(index);
    // The midpoint is taken from the absolute rectangle and truncated to whole pixels.
    return QPoint(static_cast<int>((r.X1 + r.X2) / 2), static_cast<int>((r.Y1 + r.Y2) / 2));
  }

  TMHWFont fonts;
  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
  TTreeNode* palette = nullptr;
  TTreeNode* node = nullptr;
  EditorRegistry registry;
  TestEditorHost host{tree};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(PanelWindow, OpensOnThePanelWithItsTitleLabelsAndFirstElement) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(1, {12, true}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Panel editor - MOD:MAIN.pan");
  EXPECT_FALSE(w->Modificado());
  EXPECT_FALSE(w->FallbackPalette());
  // Entry 3 of MAIN.lut has red 16 * 3 = 48, which shows that the module's own palette is the one
  // in use.
  EXPECT_EQ(w->Palette()[3].R, 48);  // entry 3 of MAIN.lut
  // Each label is checked to be the buddy of its field and to have text.
  const std::pair<const char*, const char*> buddies[] = {
      {"Label25", "ComboBox10"}, {"Label3", "Edit9"},  {"Label17", "Edit14"},   {"Label20", "ComboBox8"},
      {"Label1", "Edit3"},       {"Label21", "Edit1"}, {"Label4", "ComboBox4"}, {"Label9", "ComboBox2"}};
  for (const auto& [label, field] : buddies) {
    EXPECT_EQ(In<QLabel>(w, label)->buddy(), In<QWidget>(w, field)) << label;
    EXPECT_FALSE(In<QLabel>(w, label)->text().isEmpty()) << label;
  }
  EXPECT_EQ(In<QLabel>(w, "Label25")->text(), "Widget type:");
  EXPECT_EQ(In<QPushButton>(w, "Button3")->text(), "Create widget");
  // The element list names elements by their index, starting with 0.
  EXPECT_EQ(In<QComboBox>(w, "ComboBox2")->itemText(0), "0");
  EXPECT_EQ(In<QLineEdit>(w, "Edit9")->text(), "PANEL");
  EXPECT_EQ(In<QComboBox>(w, "ComboBox10")->currentText(), "Panbox");
  // The next panel the element names, not the first of the choices.
  EXPECT_EQ(Latin1Bytes(In<QComboBox>(w, "ComboBox6")->currentText()), w->Panel().Elements[0].NextPanel);
  // The canvas is exactly the panel's width by its height.
  EXPECT_EQ(In<QWidget>(w, "Image1")->size(), QSize(w->Panel().PanelWidth, w->Panel().PanelHeight));
  EXPECT_TRUE(w->Preview().HasFrame());
}

// The editor is wider than the editors' area: it opens inside the area
// (and the screen), its left part in view, and its content scrolls.
TEST_F(PanelWindow, AWindowWiderThanTheAreaOpensWithItsLeftPartInView) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(1, {12, true}));
  ASSERT_NE(w, nullptr);
  auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_NE(frame, nullptr);
  QWidget* viewport = host.Area().viewport();
  // The room is the area's viewport clipped to the screen's available geometry, mapped into
  // viewport coordinates.
  const QRect room =
      viewport->rect() & host.Area().screen()->availableGeometry().translated(-viewport->mapToGlobal(QPoint(0, 0)));
  // The window's content must be wider than the room, otherwise the checks that follow would prove
  // nothing.
  ASSERT_GT(w->findChild<QWidget*>("GroupBox8")->parentWidget()->sizeHint().width(), room.width());
  EXPECT_TRUE(room.contains(frame->geometry()));
  for (const char* name : {"Image1", "Label2", "Button3", "Button7", "GroupBox6"}) {
    QWidget* control = In<QWidget>(w, name);
    // A point two pixels inside each control must fall in the room horizontally, so the left part
    // of the window is the part in view.
    const QPoint corner = control->mapTo(viewport, QPoint(2, 2));
    EXPECT_GE(corner.x(), room.left()) << name;
    EXPECT_LT(corner.x(), room.right()) << name;
  }
  // A click aimed at the canvas's left part reaches the canvas.
  QWidget* canvas = In<QWidget>(w, "Image1");
  const QPoint left = canvas->mapTo(viewport, QPoint(2, 2));
  ASSERT_TRUE(room.contains(left));
  // childAt confirms that no other widget covers the canvas at that point.
  EXPECT_EQ(viewport->childAt(left), canvas);
}

TEST_F(PanelWindow, NamesRefuseCharactersBeyondLatin1WithAMessage) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(1, {12, true}));
  ASSERT_NE(w, nullptr);
  // Both name fields are tried: Edit9 holds the element name and Edit6 the class name, as the
  // control test below shows.
  for (const char* name : {"Edit9", "Edit6"}) {
    auto* edit = In<QLineEdit>(w, name);
    const QString before = edit->text();
    prompter.asked.clear();
    // The cursor goes to the end with nothing selected, so an accepted character would be appended
    // rather than replace the text.
    edit->end(false);
    TypeChars(edit, QString::fromUtf8("\xE2\x82\xAC"));
    // Processing pending events lets any queued refusal and its message run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), before) << name;
    ASSERT_EQ(prompter.asked.size(), 1u) << name;
    EXPECT_EQ(prompter.asked[0].text, Msg(kMsgLatin1Only)) << name;
  }
}

TEST_F(PanelWindow, OpenAndOkWithoutEditsStoresTheSameBytes) {
  struct Case {
    unsigned seed;
    int elements;
    bool inside;
    bool relative;
  };
  // The cases cover seeds, element counts, elements inside the box or not, and the
  // relative-coordinate setting, from 2 to 90 elements.
  const Case cases[] = {{2, 30, false, true}, {3, 40, false, false}, {5, 60, false, true},
                        {8, 25, true, true},  {13, 2, false, false}, {21, 90, false, true}};
  for (const Case& c : cases) {
    // ElementRel is a host setting read by the window; each case sets it before opening its panel.
    host.panels.ElementRel = c.relative;
    const Bytes file = fixtures::GeneratedPanel(c.seed, {c.elements, c.inside});
    // Each case opens its own file name, so every case gets its own node.
    PanelEditorWindow* w = Open(file, "P" + std::to_string(c.seed) + ".pan");
    ASSERT_NE(w, nullptr) << c.seed;
    // Every element shown in turn, every screen, every shown style and language: nothing is written back.
    QComboBox* screens = In<QComboBox>(w, "ComboBox1");
    for (int s = 0; s < screens->count(); ++s) {
      Choose(w, "ComboBox1", s);
      for (int e = 0; e < In<QComboBox>(w, "ComboBox2")->count(); ++e) Choose(w, "ComboBox2", e);
    }
    // ComboBox7 picks the shown language; entry 2 is shown here as well, and it too must leave the
    // panel unmodified.
    Choose(w, "ComboBox7", 2);
    EXPECT_FALSE(w->Modificado()) << c.seed;
    In<QPushButton>(w, "Button1")->click();
    // The stored bytes must equal the file read, byte for byte.
    EXPECT_EQ(testobjects::NodeContent(node), file) << "seed " << c.seed;
    EXPECT_TRUE(host.imageModified);
    EXPECT_TRUE(prompter.asked.empty()) << c.seed;
  }
}

TEST_F(PanelWindow, ADragFollowsThePointerAndOkStoresOnlyTheMovedCorners) {
  const Bytes file = fixtures::GeneratedPanel(4, {10, true});
  PanelEditorWindow* w = Open(file);
  ASSERT_NE(w, nullptr);
  const TMHWPanel before = StoredPanel(node);
  // The topmost element at its own middle, big enough to be pressed away from its edges.
  int index = -1;
  // The search walks from the last element down and stops at the first one that is more than 8
  // pixels each way and that the canvas reports as topmost at its middle. Element 0, the box, is
  // never chosen.
  for (int i = static_cast<int>(w->Panel().Elements.size()) - 1; i > 0 && index < 0; --i) {
    const ElementRect r = w->State().Canvas().AbsoluteRect(i);
    const QPoint m = Middle(w, i);
    if (r.X2 - r.X1 > 8 && r.Y2 - r.Y1 > 8 && w->State().Canvas().EntryAt(m.x(), m.y()) == i) index = i;
  }
  ASSERT_GT(index, 0);
  const ElementRect box = w->State().Canvas().AbsoluteRect(0), start = w->State().Canvas().AbsoluteRect(index);
  // The drag goes right 20 and down 10 when the element's far corner stays inside the box, and the
  // other way otherwise. For example, start.X2 = 290 in a box ending at 300 gives dx = -20.
  const int dx = start.X2 + 20 <= box.X2 ? 20 : -20, dy = start.Y2 + 10 <= box.Y2 ? 10 : -10;
  // The near corner must stay inside the box as well, so that the window keeps the move unchanged.
  ASSERT_GE(start.X1 + dx, box.X1);
  ASSERT_GE(start.Y1 + dy, box.Y1);
  const QPoint from = Middle(w, index);
  QWidget* canvas = In<QWidget>(w, "Image1");
  // The press goes through the canvas widget and must select the element; the moves are called on
  // the window directly, with the button held.
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  EXPECT_EQ(w->Selected(), index);
  w->Image1MouseMove(from.x() + dx / 2, from.y() + dy / 2, true);
  w->Image1MouseMove(from.x() + dx, from.y() + dy, true);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(dx, dy));
  EXPECT_TRUE(w->Modificado());
  // Edit12 shows the element's X1 in stored coordinates, moved by dx.
  EXPECT_EQ(In<QLineEdit>(w, "Edit12")->text().toInt(), before.Elements[static_cast<std::size_t>(index)].X1 + dx);
  // The picture shows the element where it now is: its frame runs along its new corner.
  const ElementRect moved = w->State().Canvas().AbsoluteRect(index);
  EXPECT_EQ(moved.X1, start.X1 + dx);
  const Rgb corner = w->Preview().Picture().Pixel(static_cast<int>(moved.X1), static_cast<int>(moved.Y1));
  // The pixel at the new corner belongs to the selection frame, drawn in black or white.
  EXPECT_TRUE(corner == (Rgb{0, 0, 0}) || corner == (Rgb{255, 255, 255}));

  In<QPushButton>(w, "Button1")->click();
  const TMHWPanel after = StoredPanel(node);
  ASSERT_EQ(after.Elements.size(), before.Elements.size());
  // Only the dragged element may differ, and only by dx on both X values and dy on both Y values;
  // every other element must be stored as it was.
  for (std::size_t i = 0; i < after.Elements.size(); ++i) {
    TElemento expected = before.Elements[i];
    if (static_cast<int>(i) == index) {
      expected.X1 += dx, expected.X2 += dx, expected.Y1 += dy, expected.Y2 += dy;
    }
    EXPECT_EQ(after.Elements[i], expected) << i;
  }
}

TEST_F(PanelWindow, TypedValuesAreCommittedBeforeSelectionChangesStoresAndCloses) {
  struct Case {
    const char* what;
    const char* field;
    const char* typed;
    int how;  // 0: another element chosen, 1: OK, 2: closed with Yes
    std::function<bool(const TElemento&)> stored;
  };
  const Case cases[] = {
      {"X, then another element", "Edit12", "7", 0, [](const TElemento& e) { return e.X1 == 7; }},
      {"method, then OK", "Edit8", "1a", 1, [](const TElemento& e) { return e.Method == 0x1A; }},
      {"group, then closing", "Edit2", "7F", 2, [](const TElemento& e) { return e.Group == 0x7F; }},
      {"height, then OK", "Edit15", "9", 1, [](const TElemento& e) { return e.Y2 - e.Y1 + 1 == 9; }},
  };
  for (const Case& c : cases) {
    // Every case opens the same generated panel as a fresh node, and node follows the latest one.
    PanelEditorWindow* w = Open(fixtures::GeneratedPanel(6, {8, true}));
    ASSERT_NE(w, nullptr);
    Choose(w, "ComboBox2", 1);
    const int index = w->Selected();
    QLineEdit* field = In<QLineEdit>(w, c.field);
    field->setFocus();
    // Selecting all first makes the typed text replace the field's value.
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    EXPECT_TRUE(w->Modificado()) << c.what;  // typing alone marks the panel modified
    if (c.how == 0) {
      // Choosing another element must commit the typed value into the model; the window is then
      // marked unmodified and closed so that no question is asked.
      Choose(w, "ComboBox2", 2);
      EXPECT_TRUE(c.stored(w->Panel().Elements[static_cast<std::size_t>(index)])) << c.what;
      w->SetModificado(false);
      w->CloseWindow();
      continue;
    }
    // Yes answers the save question that closing asks; the OK click stores without a question.
    prompter.answers = {Answer::Yes};
    if (c.how == 1)
      In<QPushButton>(w, "Button1")->click();
    else
      w->CloseWindow();
    EXPECT_TRUE(c.stored(StoredPanel(node).Elements[static_cast<std::size_t>(index)])) << c.what;
  }
}

TEST_F(PanelWindow, PositionFieldsRefuseWhatLeavesThePanelOrHasNoSize) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(6, {8, true}));
  ASSERT_NE(w, nullptr);
  Choose(w, "ComboBox2", 1);
  const TElemento e = w->Panel().Elements[static_cast<std::size_t>(w->Selected())];
  QLineEdit* width = In<QLineEdit>(w, "Edit14");
  // A width of 0 has no size and 999 leaves the panel. After Return, each restores the field to
  // the element's width (X2 - X1 + 1) and leaves the element unchanged.
  for (const char* typed : {"0", "999"}) {
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, typed);
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(width->text().toInt(), e.X2 - e.X1 + 1) << typed;
    EXPECT_EQ(w->Panel().Elements[static_cast<std::size_t>(w->Selected())], e) << typed;
  }
  // The field takes digits only, so the letter is dropped and the width stays.
  QTest::keyClicks(width, "x");  // not a digit: cannot be typed
  EXPECT_EQ(width->text().toInt(), e.X2 - e.X1 + 1);
}

TEST_F(PanelWindow, ElementCommandsCopyAndPaste) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(7, {6, true}));
  ASSERT_NE(w, nullptr);
  const std::size_t count = w->Panel().Elements.size();
  Choose(w, "ComboBox2", 1);
  In<QPushButton>(w, "Button6")->click();  // clone
  EXPECT_EQ(w->Panel().Elements.size(), count + 1);
  EXPECT_TRUE(w->Modificado());
  In<QPushButton>(w, "Button8")->click();  // copy
  // The copy puts a text form on the clipboard that starts with "CF_ELEMENTO"; paste reads that
  // form back.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("CF_ELEMENTO"));
  EXPECT_TRUE(In<QPushButton>(w, "Button9")->isEnabled());
  In<QPushButton>(w, "Button9")->click();  // paste
  EXPECT_EQ(w->Panel().Elements.size(), count + 2);
  In<QPushButton>(w, "Button4")->click();  // erase the pasted element
  EXPECT_EQ(w->Panel().Elements.size(), count + 1);
  // ComboBox14 picks the type of the element to create: entry 3 gives a TextBox, and entry 1 gives
  // a Button in the later tests.
  Choose(w, "ComboBox14", 3);
  In<QPushButton>(w, "Button3")->click();  // create a TextBox
  EXPECT_EQ(w->Panel().Elements[static_cast<std::size_t>(w->Selected())].WidgetType, kTextBox);
  EXPECT_EQ(w->Panel().Elements[static_cast<std::size_t>(w->Selected())].Name, "NEW");
  const int created = w->Selected();
  // ComboBox18 entry 0 is position 1. Button7 moves the selected element there, and created != 1
  // shows that it came from elsewhere.
  Choose(w, "ComboBox18", 0);  // position 1
  In<QPushButton>(w, "Button7")->click();
  EXPECT_EQ(w->Panel().Elements[1].WidgetType, kTextBox);
  EXPECT_NE(created, 1);

  // An element the panel cannot hold is refused with a message.
  TElemento bad;
  TMHWPanel::InitElement(bad, 0, kButton);
  // Type 25 is outside the widget types, yet ElementToHex still writes it, so the refusal comes
  // from the paste.
  bad.WidgetType = 25;
  std::string text;
  ASSERT_TRUE(ElementToHex(bad, text, nullptr));
  QApplication::clipboard()->setText(QString::fromLatin1(text.c_str()));
  const std::size_t now = w->Panel().Elements.size();
  In<QPushButton>(w, "Button9")->click();
  EXPECT_EQ(w->Panel().Elements.size(), now);
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_NE(prompter.asked.back().text.find("widget type"), std::string::npos);
  // A clipboard without an element disables paste.
  QApplication::clipboard()->setText("plain text");
  // Paste follows the clipboard: text without an element turns it off.
  EXPECT_FALSE(In<QPushButton>(w, "Button9")->isEnabled());

  // The visibility window: every screen box cleared puts the element on no screen ("FF").
  Choose(w, "ComboBox2", 1);
  const int shown = w->Selected();
  // The single-shot timer runs once the dialog's own event loop is going. It finds the visible
  // visibility dialog, clears every screen box and closes it.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* screens = qobject_cast<ScreenVisibilityDialog*>(top); screens && screens->isVisible()) {
        EXPECT_EQ(screens->windowTitle(), "Visibility");
        screens->SetMask(0);
        screens->close();
      }
  });
  In<QPushButton>(w, "Button5")->click();
  EXPECT_EQ(w->Panel().Elements[static_cast<std::size_t>(shown)].Screens, 0u);
  // An element on no screen adds the "FF" entry to the screen list and drops out of the element
  // list shown.
  EXPECT_NE(In<QComboBox>(w, "ComboBox1")->findText("FF"), -1);
  EXPECT_EQ(In<QComboBox>(w, "ComboBox2")->findText(QString::number(shown)), -1);
}

TEST_F(PanelWindow, StylesAndTheColourPopup) {
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(9, {6, true}));
  ASSERT_NE(w, nullptr);
  Choose(w, "ComboBox14", 1);  // Button
  In<QPushButton>(w, "Button3")->click();
  const std::size_t index = static_cast<std::size_t>(w->Selected());
  QPushButton* add = In<QPushButton>(w, "BitBtn5");
  QPushButton* erase = In<QPushButton>(w, "BitBtn6");
  // A new Button starts with a single style, so adding is on and erasing is off.
  EXPECT_TRUE(add->isEnabled());
  EXPECT_FALSE(erase->isEnabled());
  add->click();
  add->click();
  EXPECT_EQ(w->Panel().Elements[index].Styles.size(), 3u);
  // Three styles is the most the window allows: after two additions the add button turns off and
  // the style list shows the last one added.
  EXPECT_FALSE(add->isEnabled());
  EXPECT_EQ(In<QComboBox>(w, "ComboBox9")->currentIndex(), 2);
  Choose(w, "ComboBox9", 0);
  // Erasing style 0 leaves two styles, with the list back on entry 0 and erase still on.
  erase->click();
  EXPECT_EQ(w->Panel().Elements[index].Styles.size(), 2u);
  EXPECT_EQ(In<QComboBox>(w, "ComboBox9")->currentIndex(), 0);
  EXPECT_TRUE(erase->isEnabled());
  Choose(w, "ComboBox13", kBorderCompound1);
  // The second border width slider is on for kBorderCompound1 and off for kBorderSunken.
  EXPECT_TRUE(In<QSlider>(w, "TrackBar2")->isEnabled());
  Choose(w, "ComboBox13", kBorderSunken);
  EXPECT_FALSE(In<QSlider>(w, "TrackBar2")->isEnabled());

  // The colour popup: closed without a choice nothing changes; a swatch chosen changes the colour.
  const std::uint8_t fill = w->Panel().Elements[index].Styles[0].FillColour;
  // The timer hands the first visible ColourPopup to act, looking first at the active popup and
  // then at top-level widgets. It must be armed before the click, because the click does not
  // return until the popup closes.
  const auto answerPopup = [](std::function<void(ColourPopup&)> act) {
    QTimer::singleShot(0, [act] {
      auto* popup = qobject_cast<ColourPopup*>(QApplication::activePopupWidget());
      if (!popup)
        for (QWidget* top : QApplication::topLevelWidgets())
          if ((popup = qobject_cast<ColourPopup*>(top)) && popup->isVisible()) break;
      ASSERT_NE(popup, nullptr);
      act(*popup);
    });
  };
  // The modified flag is cleared so that the checks below show whether the popup changed anything.
  w->SetModificado(false);
  answerPopup([](ColourPopup& p) { QTest::keyClick(&p, Qt::Key_Escape); });
  In<QPushButton>(w, "BitBtn4")->click();
  EXPECT_EQ(w->Panel().Elements[index].Styles[0].FillColour, fill);
  EXPECT_FALSE(w->Modificado());
  // A click at (2, 2) lands on no swatch, so the colour and the flag stay.
  answerPopup([](ColourPopup& p) { QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(2, 2)); });  // outside: kept
  In<QPushButton>(w, "BitBtn4")->click();
  EXPECT_FALSE(w->Modificado());
  answerPopup(
      [](ColourPopup& p) { QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(1 + 4 + 24 * 2 + 5, 1 + 4 + 24 * 3 + 5)); });
  In<QPushButton>(w, "BitBtn4")->click();
  EXPECT_EQ(w->Panel().Elements[index].Styles[0].FillColour, 14);
  EXPECT_TRUE(w->Modificado());

  // An element without styles: the style controls are off.
  PanelEditorWindow* none = Open(
      [] {
        fixtures::PanelBytes p;
        fixtures::PanelBytes::Element box, bare;
        box.Type = kPanbox, box.X2 = 300, box.Y2 = 200;
        // An empty style byte list gives this element no styles.
        bare.StyleBytes = {};
        p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "", 8, {0, 0, 0, 0, 0}, 2);
        p.Add(box).Add(bare).Fonts({"F"});
        return p.bytes;
      }(),
      "BARE.pan");
  ASSERT_NE(none, nullptr);
  Choose(none, "ComboBox2", 1);
  // With no styles, every control that edits a style is off; only adding a style stays on.
  for (const char* name : {"ComboBox9", "ComboBox13", "TrackBar1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn6"})
    EXPECT_FALSE(In<QWidget>(none, name)->isEnabled()) << name;
  EXPECT_TRUE(In<QWidget>(none, "BitBtn5")->isEnabled());
}

// The entry a list of `count` entries shows for `value`: none past its
// entries, the first then taken as shown.
int ShownEntry(int value, int count) { return value >= 0 && value < count ? value : 0; }

// Every control that edits the panel takes a change of its state however
// it comes: a check box toggled by its accessible action, as a screen
// reader does (no click), and a value set by a program (no typing, no
// activation). OK then stores exactly that change: the stored file is the
// file read, changed only there by the model (its reader and writer).
TEST_F(PanelWindow, EveryControlTakesAChangeHoweverItComes) {
  using Act = std::function<void(PanelEditorWindow*)>;
  using Expect = std::function<void(TMHWPanel&, TElemento&)>;
  struct Case {
    std::string what;
    Act act;
    Expect expect;
  };
  // The toggle goes through the check box's accessible action instead of a click; the box's state
  // must flip.
  const auto toggle = [](const char* name) -> Act {
    return [name](PanelEditorWindow* w) {
      QCheckBox* box = In<QCheckBox>(w, name);
      const bool was = box->isChecked();
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
      ASSERT_NE(accessible, nullptr);
      ASSERT_NE(accessible->actionInterface(), nullptr);
      accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
      EXPECT_NE(box->isChecked(), was) << name;
    };
  };
  const auto text = [](const char* name, const char* value) -> Act {
    return [name, value](PanelEditorWindow* w) { In<QLineEdit>(w, name)->setText(value); };
  };
  const auto editText = [](const char* name, const char* value) -> Act {
    return [name, value](PanelEditorWindow* w) { In<QComboBox>(w, name)->setEditText(value); };
  };
  // The entry after the one shown, of `count` entries.
  const auto next = [](const char* name, int count) -> Act {
    // A list with nothing shown (index -1) counts as showing entry 0, so the next entry is 1. The
    // last entry wraps to 0.
    return [name, count](PanelEditorWindow* w) {
      QComboBox* box = In<QComboBox>(w, name);
      box->setCurrentIndex((std::max(box->currentIndex(), 0) + 1) % count);
    };
  };
  std::vector<Case> cases;
  const char* const languageBoxes[] = {"CheckBox9", "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13"};
  // The five language boxes each flip bit k of the panel's LanguageMask.
  for (int k = 0; k < 5; ++k)
    cases.push_back({std::string(languageBoxes[k]) + " (language " + std::to_string(k) + ") by its accessible action",
                     toggle(languageBoxes[k]), [k](TMHWPanel& p, TElemento&) { p.LanguageMask ^= 1 << k; }});
  const char* const statusBoxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                     "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8"};
  // The eight status boxes each flip bit b of the selected element's Status.
  for (int b = 0; b < 8; ++b)
    cases.push_back({std::string(statusBoxes[b]) + " (status bit " + std::to_string(b) + ") by its accessible action",
                     toggle(statusBoxes[b]),
                     [b](TMHWPanel&, TElemento& e) { e.Status = static_cast<std::uint8_t>(e.Status ^ (1 << b)); }});
  const std::vector<Case> programmed = {
      {"Edit3 set", text("Edit3", "12AB"), [](TMHWPanel& p, TElemento&) { p.InitializationMethod = 0x12AB; }},
      {"Edit4 set", text("Edit4", "0ABC"), [](TMHWPanel& p, TElemento&) { p.RefreshMethod = 0x0ABC; }},
      {"Edit5 set", text("Edit5", "FFFE"), [](TMHWPanel& p, TElemento&) { p.FinalizationMethod = 0xFFFE; }},
      {"Edit6 set", text("Edit6", "menus"), [](TMHWPanel& p, TElemento&) { p.PanelClassName = "menus"; }},
      {"ComboBox15 set", editText("ComboBox15", "icons"), [](TMHWPanel& p, TElemento&) { p.IconLibrary = "icons"; }},
      {"ComboBox3 chosen", next("ComboBox3", 5),
       [](TMHWPanel& p, TElemento&) { p.DefaultLanguage = (ShownEntry(p.DefaultLanguage, 5) + 1) % 5; }},
      {"ComboBox10 chosen", next("ComboBox10", kWidgetTypeCount),
       [](TMHWPanel&, TElemento& e) { e.WidgetType = static_cast<std::uint8_t>(e.WidgetType % kWidgetTypeCount + 1); }},
      {"Edit9 set", text("Edit9", "RENAMED"), [](TMHWPanel&, TElemento& e) { e.Name = "RENAMED"; }},
      {"ComboBox16 chosen", next("ComboBox16", 3),
       [](TMHWPanel&, TElemento& e) { e.Alignment = static_cast<std::uint8_t>((ShownEntry(e.Alignment, 3) + 1) % 3); }},
      {"ComboBox13 chosen", next("ComboBox13", 6),
       [](TMHWPanel&, TElemento& e) {
         // The border list has six entries; a border type outside them counts as entry 0.
         e.Styles[0].BorderType = static_cast<std::uint8_t>((ShownEntry(e.Styles[0].BorderType, 6) + 1) % 6);
       }},
      {"TrackBar1 moved",
       [](PanelEditorWindow* w) {
         QSlider* slider = In<QSlider>(w, "TrackBar1");
         // The border width slider runs from 0 to 15 and wraps to 0.
         slider->setValue((slider->value() + 1) % 16);
       },
       [](TMHWPanel&, TElemento& e) {
         e.Styles[0].BorderWidth1 = static_cast<std::uint8_t>((e.Styles[0].BorderWidth1 + 1) % 16);
       }},
      {"ComboBox8 chosen", next("ComboBox8", 31),
       [](TMHWPanel&, TElemento& e) { e.Key = KeyOfEntry((std::max(EntryOfKey(e.Key), 0) + 1) % 31); }},
      {"Edit8 set", text("Edit8", "0A1B"), [](TMHWPanel&, TElemento& e) { e.Method = 0x0A1B; }},
      {"ComboBox5 chosen", next("ComboBox5", 16),
       [](TMHWPanel&, TElemento& e) { e.Priority = static_cast<std::uint8_t>((ShownEntry(e.Priority, 16) + 1) % 16); }},
      {"Edit2 set", text("Edit2", "5C"), [](TMHWPanel&, TElemento& e) { e.Group = 0x5C; }},
      {"ComboBox20 chosen",
       [](PanelEditorWindow* w) {
         // The position list's entry index is the position value. Element 1 is switched between 9
         // and 8 so that the choice always changes it.
         In<QComboBox>(w, "ComboBox20")->setCurrentIndex(w->Panel().Elements[1].Position == 9 ? 8 : 9);
       },
       [](TMHWPanel&, TElemento& e) { e.Position = e.Position == 9 ? 8 : 9; }},
      {"ComboBox20 set", editText("ComboBox20", "1F"), [](TMHWPanel&, TElemento& e) { e.Position = 0x1F; }},
      {"Edit10 set", text("Edit10", "3D"), [](TMHWPanel&, TElemento& e) { e.ArrayIndex = 0x3D; }},
      {"Edit1 set", text("Edit1", "VAR"), [](TMHWPanel&, TElemento& e) { e.Variable = "VAR"; }},
      {"ComboBox6 set", editText("ComboBox6", "MOD:other"),
       [](TMHWPanel&, TElemento& e) { e.NextPanel = "MOD:other"; }},
  };
  cases.insert(cases.end(), programmed.begin(), programmed.end());

  const Bytes file = fixtures::GeneratedPanel(6, {8, true});
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file name, and so its own node, from the same bytes.
    const std::string name = "C" + std::to_string(n++) + ".pan";
    PanelEditorWindow* w = Open(file, name);
    ASSERT_NE(w, nullptr) << c.what;
    Choose(w, "ComboBox2", 1);
    // Element 1 must be selected and the window unmodified before the change, so the change alone
    // accounts for the flag.
    ASSERT_EQ(w->Selected(), 1) << c.what;
    ASSERT_FALSE(w->Modificado()) << c.what;
    c.act(w);
    EXPECT_TRUE(w->Modificado()) << c.what;
    In<QPushButton>(w, "Button1")->click();

    TMHWPanel expected;
    std::string error;
    // The expected bytes come from the original file, parsed and given only this case's change,
    // then serialized again; any other difference in the stored node fails the comparison.
    ASSERT_TRUE(expected.Parse(file, name, &error)) << error;
    c.expect(expected, expected.Elements[1]);
    const auto bytes = expected.Serialize(&error);
    ASSERT_TRUE(bytes) << c.what << ": " << error;
    EXPECT_EQ(testobjects::NodeContent(node), *bytes) << c.what;
  }
}

TEST_F(PanelWindow, TextsAreEditableOnlyWhereTheyAreStored) {
  fixtures::PanelBytes p;
  fixtures::PanelBytes::Element box, text, input;
  box.Type = kPanbox, box.X2 = 300, box.Y2 = 200;
  text.Type = kTextBox, text.Texts = {"AB\nCD"};
  // The InputBox has no stored texts, so its text field is read-only.
  input.Type = kInputBox, input.Texts = {};
  // Header argument 0x03 puts languages 0 and 1 in the mask and leaves language 2 out, which the
  // checks further down rely on.
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 0x03, 0, "", "", 8, {0, 0, 0, 0, 0}, 3);
  p.Add(box).Add(text).Add(input).Fonts({"F"});
  PanelEditorWindow* w = Open(p.bytes);
  ASSERT_NE(w, nullptr);
  Choose(w, "ComboBox2", 1);
  QPlainTextEdit* memo = In<QPlainTextEdit>(w, "Memo1");
  QLabel* note = In<QLabel>(w, "LabelTextNote");
  EXPECT_EQ(memo->toPlainText(), "AB\nCD");
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_TRUE(note->isHidden());
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  // x, e acute, and the euro sign that Latin-1 lacks.
  for (const QString& typed : {QString("x"), QString(QChar(0xE9)), QString(QChar(0x20AC))}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(memo, &press);
  }
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "Z");
  // The character Latin-1 lacks is dropped, while x and e acute are kept; Return adds a line and Z
  // follows it.
  EXPECT_EQ(w->Panel().Elements[1].Texts[0], "AB\nCDx\xe9\nZ");
  EXPECT_TRUE(w->Modificado());
  // Characters from the virtual keyboard go in at the caret.
  QTimer::singleShot(0, [] {
    auto* keyboard = qobject_cast<VirtualKeyboardDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(keyboard, nullptr);
    keyboard->Edit1()->setText(QString::fromLatin1("Q\xf1"));
    keyboard->findChild<QPushButton*>("Button1")->click();
  });
  In<QPushButton>(w, "BitBtn1")->click();
  EXPECT_EQ(w->Panel().Elements[1].Texts[0], "AB\nCDx\xe9\nZQ\xf1");

  // Language 1 of an element without Multi-Language is not stored: read-only, with a note.
  Choose(w, "ComboBox7", 1);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_FALSE(note->isHidden());
  // CheckBox3 sets the Multi-Language status bit, which makes language 1, in the mask, editable.
  In<QCheckBox>(w, "CheckBox3")->click();  // Multi-Language; language 1 is in the mask
  EXPECT_FALSE(memo->isReadOnly());
  Choose(w, "ComboBox7", 2);  // not in the mask
  EXPECT_TRUE(memo->isReadOnly());
  Choose(w, "ComboBox7", 0);
  Choose(w, "ComboBox2", 2);  // the InputBox
  // Back on language 0, the InputBox is still read-only and shows the note, since it stores no
  // text.
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_FALSE(note->isHidden());

  In<QPushButton>(w, "Button1")->click();
  const TMHWPanel stored = StoredPanel(node);
  EXPECT_EQ(stored.Elements[1].Texts[0], "AB\nCDx\xe9\nZQ\xf1");
  // The stored element keeps both the edited text and the Multi-Language bit.
  EXPECT_EQ(stored.Elements[1].Status & kStatusMultiLanguage, kStatusMultiLanguage);
}

TEST(PanelTextField, NeverGrowsPastItsFieldButTakesAnyTextFromCode) {
  // The field takes at most five bytes from typing or pasting.
  CappedTextEdit edit(5);
  // Text set from code is kept whole even when it is longer than the cap.
  edit.SetBytes("abcdefgh");  // from code: kept whole
  EXPECT_EQ(edit.Bytes(), "abcdefgh");
  edit.SetBytes("abc");
  edit.moveCursor(QTextCursor::End);
  QTest::keyClicks(&edit, "xyz");
  // Typing stops at the cap: "abc" plus "xyz" keeps only "xy", giving five bytes.
  EXPECT_EQ(edit.Bytes(), "abcxy");
  edit.selectAll();
  QTest::keyClicks(&edit, "1");  // the selection is replaced: room again
  EXPECT_EQ(edit.Bytes(), "1");
  QMimeData tooLong;
  tooLong.setText("123456");
  edit.insertFromMimeData(&tooLong);
  // A paste that would pass the cap is refused whole, not cut short, so "1" stays.
  EXPECT_EQ(edit.Bytes(), "1");
}

TEST_F(PanelWindow, StillsBehindThePanelAreDecodedFromTheImageAndLeaveTheClipboardAlone) {
  testobjects::StillParams params;
  params.Width = 720, params.Height = 576;
  // Both halves of the picture get the same colour, which the test's own note calls green.
  params.Left = params.Right = testobjects::Yuv{145, 54, 34};  // green
  vespera::ui::testing::File(tree, module, "BACK.fnu", testobjects::MakeMpeg2Still(params));
  TTreeNode* section = vespera::ui::testing::Dir(tree, module, "Sec");
  vespera::ui::testing::File(tree, section, "deep.fnu", testobjects::MakeMpeg2Still(params));
  // Four bytes with no picture data make a still that cannot be decoded.
  vespera::ui::testing::File(tree, module, "BROKEN.fnu", {0, 0, 1, 0xB3});
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(10, {3, true}));
  ASSERT_NE(w, nullptr);
  QApplication::clipboard()->setText("kept");
  QComboBox* stills = In<QComboBox>(w, "ComboBox19");
  const auto showStill = [&](const QString& name) {
    stills->setEditText(name);
    In<QPushButton>(w, "BitBtn7")->click();
    // A corner of the canvas outside the panel's box.
    return w->Preview().Picture().Pixel(w->Panel().PanelWidth - 1, w->Panel().PanelHeight - 1);
  };
  // "Nothing" names no file; its colour is the plain background the refusals are compared with.
  const Rgb plain = showStill("Nothing");
  // Names are looked up by directory and file without regard to case: "mod:back.fnu" finds MOD's
  // BACK.fnu and "sec:deep.fnu" finds the file in Sec.
  for (const char* name : {"mod:back.fnu", "sec:deep.fnu"}) {
    const Rgb shown = showStill(name);
    EXPECT_GT(shown.G, 150) << name;
    EXPECT_LT(shown.R, 100) << name;
    EXPECT_TRUE(prompter.asked.empty()) << name;
  }
  // A still that cannot be decoded and a file that does not exist each ask one question and leave
  // the plain background.
  EXPECT_EQ(showStill("mod:broken.fnu"), plain);
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(showStill("mod:missing.fnu"), plain);
  EXPECT_EQ(prompter.asked.size(), 2u);
  // Showing stills must leave the clipboard's text alone and must not mark the panel modified.
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  EXPECT_FALSE(w->Modificado());
}

TEST_F(PanelWindow, NoticesRedrawWhatTheyConcern) {
  TTreeNode* icons =
      Packed(tree, module, "ICONS.ico", fixtures::IconLibraryBytes({{"I1", fixtures::UniformPicture(8, 8, 1)}}));
  fixtures::PanelBytes p;
  fixtures::PanelBytes::Element box, icon;
  box.Type = kPanbox, box.X2 = 100, box.Y2 = 100;
  box.StyleBytes = {0x22, 0x00, 0x00};
  // The icon element covers 10 to 17 on each axis, an 8 by 8 area, and names icon I1. Pixel (12,
  // 12) lies inside it.
  icon.Type = kIconBox, icon.X1 = 10, icon.Y1 = 10, icon.X2 = 17, icon.Y2 = 17, icon.Texts = {"I1"};
  icon.StyleBytes = {0x22, 0x00, 0x00};
  // The header names icon library "icons", which the lookup finds as ICONS.ico.
  p.Header(0xFFFF, 0xFFFF, 0xFFFF, 1, 0, "", "icons", 8, {0, 0, 0, 0, 0}, 2);
  p.Add(box).Add(icon).Fonts({"F"});
  PanelEditorWindow* w = Open(p.bytes);
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->FallbackPalette());
  const auto at = [&](int x, int y) { return w->Preview().Picture().Pixel(x, y); };
  const Rgb icon1 = at(12, 12);

  // The icon library changes: a notice naming another library draws nothing anew, one naming it does.
  icons->Data()->Buffer.clear();
  const Bytes other = fixtures::IconLibraryBytes({{"I1", fixtures::UniformPicture(8, 8, 6)}});
  const Bytes packed = PackBytes(other.data(), other.size());
  icons->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  host.CambioIcono("OTHER.ico");
  // A notice for another library leaves the picture as it was, so it still shows the old icon.
  EXPECT_EQ(at(12, 12), icon1);
  host.CambioIcono("ICONS.ico");
  EXPECT_NE(at(12, 12), icon1);

  // The palette changes: only its own notice redraws.
  const Rgb fill = at(50, 50);
  Bytes colours = testobjects::PaletteBytes();
  // Entry 2 starts at byte 8, four bytes per entry.
  colours[8] = 1, colours[9] = 2, colours[10] = 3, colours[11] = 1;  // entry 2 opaque (1, 2, 3)
  const Bytes packedColours = PackBytes(colours.data(), colours.size());
  palette->Data()->Assign(packedColours.data(), static_cast<std::int32_t>(packedColours.size()));
  host.CambioColorPaleta("MOD:OTHER.lut");
  // A notice for another palette changes nothing; the one for MOD:MAIN.lut reloads it and redraws
  // the box's fill at (50, 50).
  EXPECT_EQ(at(50, 50), fill);
  host.CambioColorPaleta("MOD:MAIN.lut");
  EXPECT_EQ(at(50, 50), (Rgb{1, 2, 3}));
  EXPECT_FALSE(w->Modificado());
}

TEST_F(PanelWindow, TheWidgetLimitHoldsForOkAndForYes) {
  host.panels.LimitPanelsWith183Widgets = true;
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(11, {184, true}));
  ASSERT_NE(w, nullptr);
  // Opening a panel of 184 widgets with the limit on warns once, with both messages joined by
  // "\r\n".
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgOverWidgetLimit);
  EXPECT_EQ(prompter.asked[0].text, Msg(kMsgOverWidgetLimit) + "\r\n" + Msg(kMsgEraseSomeWidgets));
  const Bytes before = testobjects::NodeContent(node);
  Choose(w, "ComboBox2", 1);
  In<QPushButton>(w, "Button4")->click();  // 183 now ...
  Choose(w, "ComboBox14", 1);
  In<QPushButton>(w, "Button3")->click();  // ... and 184 again
  In<QPushButton>(w, "Button1")->click();
  // OK refuses 184 widgets with kMsgTooManyWidgets, and the window stays open.
  EXPECT_EQ(prompter.LastMessageId(), kMsgTooManyWidgets);
  EXPECT_EQ(host.Windows().size(), 1u);
  prompter.answers = {Answer::Yes};
  // Answering Yes to the close question runs the same check: the window stays, and CloseWindow
  // returns false.
  EXPECT_FALSE(w->CloseWindow());  // Yes refuses the same way
  EXPECT_EQ(prompter.LastMessageId(), kMsgTooManyWidgets);
  EXPECT_EQ(testobjects::NodeContent(node), before);
  prompter.answers = {Answer::No};
  // No closes the window without storing, so the node keeps its bytes and the image is not marked
  // modified.
  EXPECT_TRUE(w->CloseWindow());
  EXPECT_EQ(testobjects::NodeContent(node), before);
  EXPECT_FALSE(host.imageModified);

  // With the limit off, a panel of 200 widgets plus a clone stores all 201. node now points at
  // BIG.pan.
  host.panels.LimitPanelsWith183Widgets = false;
  PanelEditorWindow* free = Open(fixtures::GeneratedPanel(11, {200, true}), "BIG.pan");
  ASSERT_NE(free, nullptr);
  Choose(free, "ComboBox2", 1);
  In<QPushButton>(free, "Button6")->click();
  In<QPushButton>(free, "Button1")->click();
  EXPECT_EQ(StoredPanel(node).Elements.size(), 201u);
}

TEST_F(PanelWindow, ThePaletteListHoldsThePalettesOfDirectoriesAndAFailedPickKeepsThePalette) {
  TTreeNode* sub = vespera::ui::testing::Dir(tree, module, "SUB");
  Bytes alt = testobjects::PaletteBytes();
  // Byte 12 is entry 3's red, 7 here instead of the 48 in MAIN.lut.
  alt[12] = 7;  // entry 3 red
  TTreeNode* altNode = Packed(tree, sub, "ALT.lut", alt);
  // Ten bytes is not a palette's length, so picking BAD.lut fails.
  Packed(tree, sub, "BAD.lut", Bytes(10, 1));
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(13, {3, true}));
  ASSERT_NE(w, nullptr);
  QComboBox* list = In<QComboBox>(w, "ComboBox4");
  // The list holds MAIN.lut and the two files of SUB, with SUB's named after their module and
  // directory.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(1), "MOD:SUB:ALT.lut");
  EXPECT_EQ(list->currentIndex(), 0);  // named after the panel
  EXPECT_EQ(w->Palette()[3].R, 48);

  Choose(w, "ComboBox4", 1);
  EXPECT_EQ(w->Palette()[3].R, 7);
  // A pick that fails keeps the palette in use, and the list goes back to the entry of that
  // palette.
  Choose(w, "ComboBox4", 2);  // not a palette: the one in use stays, and the list shows it
  EXPECT_EQ(w->Palette()[3].R, 7);
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_FALSE(w->FallbackPalette());

  // The notice names a palette in a directory by its directory and its name.
  alt[12] = 9;
  const Bytes packed = PackBytes(alt.data(), alt.size());
  altNode->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  // A notice naming the module and file does not match a palette kept in a directory; the one
  // naming the directory and file reloads it.
  host.CambioColorPaleta("MOD:ALT.lut");
  EXPECT_EQ(w->Palette()[3].R, 7);
  host.CambioColorPaleta("SUB:ALT.lut");
  EXPECT_EQ(w->Palette()[3].R, 9);
  EXPECT_FALSE(w->Modificado());
}

TEST_F(PanelWindow, WithoutAPaletteTheDefaultColoursAreUsedAndTheWindowSaysSo) {
  // With MAIN.lut removed there is no palette to find, so the window falls back to its default
  // colours and shows the note.
  tree.Delete(palette);
  PanelEditorWindow* w = Open(fixtures::GeneratedPanel(12, {5, true}));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->FallbackPalette());
  EXPECT_FALSE(In<QLabel>(w, "LabelPaletteNote")->isHidden());
  // Entry 15 of the default colours has red 0xFF and blue 0x00.
  EXPECT_EQ(w->Palette()[15].R, 0xFF);
  EXPECT_EQ(w->Palette()[15].B, 0x00);
}

}  // namespace
}  // namespace vespera::ui
