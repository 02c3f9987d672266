// The font editor (FontEditorDialog), the character picker (CharacterPickerDialog) and the
// virtual keyboard (VirtualKeyboardDialog), by object name: texts and labels, width and
// height changes with their space check and question, the extra widths,
// the size field, the wheel, OK into the same font table; the character
// maps of a font and of a font they cannot draw.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/testing/FontImageFixture.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/ui/GlyphMap.h"
#include "objects/ui/VirtualKeyboardDialog.h"
#include "objects/ui/FontEditorDialog.h"
#include "objects/ui/CharacterPickerDialog.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;
using testing::PressAccessibly;

using testing::TestEditorHost;

// One font read from an image: "fudemi" of `height` rows; character c is
// c % 11 pixels wide with ink on its diagonal; its glyphs start at 1000 and
// end where `room` bytes of glyphs end (kinds that test against the header).
TMHWFont Fonts(int height, std::uint32_t room = 1u << 20) {
  TMHWFont t;
  t.FontCount = 1;
  t.FromImage = true;
  TFuente& f = t.Fonts[0];
  f.Name = "fudemi";
  f.Size = 16;
  f.Height = static_cast<std::uint8_t>(height);
  f.CharsRead = true;
  // Only the first character gets a glyph position; HeaderPos and GlyphAreaEnd both end `room`
  // bytes after it.
  f.Chars[0].GlyphPos = 1000;
  f.HeaderPos = static_cast<std::int32_t>(1000 + room);
  // Widths run 0..10 and then repeat, so characters 0, 11, 22 and so on are zero wide with empty
  // glyphs. Each glyph is height × width pixels stored row by row, with ink where the column
  // equals the row.
  for (int c = 0; c < 256; ++c) {
    TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
    ch.Width = static_cast<std::uint8_t>(c % 11);
    ch.Glyph = std::string();
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < ch.Width; ++x) ch.Glyph->push_back(x == r ? kInkPixel : kPaperPixel);
  }
  t.GlyphAreaEnd = 1000 + room;
  return t;
}

// A buttonless move goes before the click, so the map sees the pointer over the cell and emits its
// hover status, as a real mouse would.
void Click(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

// Every test starts from the default messages. Questions go to a scripted prompter, installed for
// the fixture's lifetime, whose asked list records each box shown.
class FontWindows : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessagesToDefaults(); }
  TTreeModel tree;
  TestEditorHost host{tree};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(FontWindows, TheEditorShowsFontZeroAndCharacter21WithLabelledFields) {
  TMHWFont table = Fonts(12);
  FontEditorDialog editor(host, table, 12);
  EXPECT_EQ(editor.windowTitle(), "Font editor");
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox1")->currentText(), "fudemi - 16");
  // The character list's index is the code itself, shown in hex, so the editor opens on 0x21.
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox2")->currentText(), "21");
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox3")->currentText(), "x10");
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox4")->currentText(), "0");  // 0x21 % 11
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox5")->currentText(), "12");
  EXPECT_EQ(In<QLineEdit>(&editor, "Edit1")->text(), "16");
  EXPECT_EQ(In<QLineEdit>(&editor, "Edit2")->text(), "fudemi");
  for (const auto& [label, field, text] : {std::tuple{"Label1", "ComboBox1", "Font:"},
                                           {"Label4", "ComboBox4", "Width:"},
                                           {"Label7", "ComboBox5", "Height:"},
                                           {"Label5", "Edit1", "Size:"},
                                           {"Label2", "ComboBox2", "Charct.:"},
                                           {"Label3", "ComboBox3", "Zoom:"},
                                           {"Label6", "Edit2", "Name:"}}) {
    EXPECT_EQ(In<QLabel>(&editor, label)->text(), text);
    EXPECT_EQ(In<QLabel>(&editor, label)->buddy(), In<QWidget>(&editor, field)) << label;
  }
  // "fudemi" keeps the width of its shared characters below 0x20.
  In<QComboBox>(&editor, "ComboBox2")->setCurrentIndex(0x1F);
  // Index 0x1F is code 0x1F, below 0x20, so its width list is disabled.
  EXPECT_FALSE(In<QComboBox>(&editor, "ComboBox4")->isEnabled());
  In<QComboBox>(&editor, "ComboBox2")->setCurrentIndex(0x20);
  EXPECT_TRUE(In<QComboBox>(&editor, "ComboBox4")->isEnabled());
}

TEST_F(FontWindows, AWidthThatDoesNotFitFallsBackAndPixelsFlipUnderTheMouse) {
  // Character 0x41 is 10 wide (2 bytes a row); every other character of
  // 0x20..0xFF as it is: the room leaves 8 rows × 1 more byte.
  TMHWFont table = Fonts(8);
  // The header is placed 8 bytes past what the glyphs take now. Widening one 8-row character by
  // one byte a row (8 bytes) fits, and by two bytes a row (16 bytes) does not.
  std::uint32_t used = table.GlyphBytes(0, 32, true);
  table.Fonts[0].HeaderPos = static_cast<std::int32_t>(1000 + used + 8);
  FontEditorDialog editor(host, table, 2);
  auto* chars = In<QComboBox>(&editor, "ComboBox2");
  auto* widths = In<QComboBox>(&editor, "ComboBox4");
  chars->setCurrentIndex(0x41);
  ASSERT_EQ(widths->currentText(), "10");
  widths->setCurrentIndex(24);  // 3 bytes a row: 8 more bytes, just fits
  EXPECT_EQ(editor.Session().Width(), 24);
  widths->setCurrentIndex(30);  // 4 bytes a row: does not fit
  // The width list falls back to the last width that fitted, and the session keeps that width.
  EXPECT_EQ(widths->currentText(), "24");
  EXPECT_EQ(editor.Session().Width(), 24);

  auto* image = In<QWidget>(&editor, "Image2");
  // 24 columns by 8 rows, at 10 pixels a cell.
  EXPECT_EQ(image->size(), QSize(240, 80));
  QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(35, 5));  // column 3, row 0
  // Ink takes code, row, column. Row 0's diagonal ink is at column 0, so column 3 was paper and
  // the click turned it to ink.
  EXPECT_TRUE(editor.Session().Font().Ink(0x41, 0, 3));
  EXPECT_TRUE(editor.Session().Modified());
}

TEST_F(FontWindows, WidthsPastTheListAreShownAsAnExtraItem) {
  TMHWFont table = Fonts(4);
  // A width of 150 over 4 rows needs 600 pixels of glyph.
  table.Fonts[0].Chars[0x41].Width = 150;
  table.Fonts[0].Chars[0x41].Glyph = std::string(600, kPaperPixel);
  FontEditorDialog editor(host, table, 12);
  In<QComboBox>(&editor, "ComboBox2")->setCurrentIndex(0x41);
  auto* widths = In<QComboBox>(&editor, "ComboBox4");
  EXPECT_EQ(widths->currentText(), "150");
  // The regular list has 111 items, as the next check shows, and the out-of-list width 150 adds
  // one more.
  EXPECT_EQ(widths->count(), 112);
  In<QComboBox>(&editor, "ComboBox2")->setCurrentIndex(0x42);
  EXPECT_EQ(widths->count(), 111) << "the extra item goes with its character";
}

TEST_F(FontWindows, AHeightThatWipesTheWidthsAsksFirst) {
  TMHWFont table = Fonts(16);
  FontEditorDialog editor(host, table, 12);
  auto* heights = In<QComboBox>(&editor, "ComboBox5");
  // A No answer puts the list back to 16 and leaves the session's height unchanged.
  prompter.answers = {Answer::No};
  heights->setCurrentIndex(18);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(heights->currentText(), "16");
  EXPECT_EQ(editor.Session().Height(), 16);
  prompter.answers = {Answer::Yes};
  heights->setCurrentIndex(18);
  // The list index equals the height, so index 18 gives height 18.
  EXPECT_EQ(editor.Session().Height(), 18);
  // Accepting the question zeroes the widths, so the largest one is 0.
  EXPECT_EQ(editor.Session().MaxWidth(), 0);
  heights->setCurrentIndex(20);
  EXPECT_EQ(prompter.asked.size(), 2u) << "nothing left to wipe: no question";
}

TEST_F(FontWindows, TheSizeFieldTakesEveryDigitButRefusesZero) {
  TMHWFont table = Fonts(8);
  FontEditorDialog editor(host, table, 12);
  auto* size = In<QLineEdit>(&editor, "Edit1");
  size->clear();
  // The field's digits-only limit drops the 'x'.
  QTest::keyClicks(size, "9x0");
  EXPECT_EQ(size->text(), "90");
  // Edit1Exit applies the field as leaving it would, and the font list's item text follows the new
  // size.
  editor.Edit1Exit();
  EXPECT_EQ(editor.Session().Font().Size, 90);
  EXPECT_EQ(In<QComboBox>(&editor, "ComboBox1")->currentText(), "fudemi - 90");
  // Zero is refused with a message, and the field returns to the stored 90.
  size->setText("0");
  editor.Edit1Exit();
  EXPECT_EQ(editor.Session().Font().Size, 90);
  EXPECT_EQ(size->text(), "90");
  EXPECT_FALSE(prompter.asked.empty());
}

TEST_F(FontWindows, TheWheelChangesAListOnlyWhenItHasTheFocus) {
  TMHWFont table = Fonts(8);
  FontEditorDialog editor(host, table, 12);
  editor.show();
  auto* chars = In<QComboBox>(&editor, "ComboBox2");
  In<QLineEdit>(&editor, "Edit2")->setFocus();
  // One notch down (-120) is sent over the character list while Edit2 holds the focus.
  QWheelEvent wheel(QPointF(5, 5), chars->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(chars, &wheel);
  // The index stays at 0x21: a list without the focus ignores the wheel.
  EXPECT_EQ(chars->currentIndex(), 0x21);
  editor.reject();
}

TEST_F(FontWindows, OkPutsTheEditsIntoTheSameTableAndCancelAsksFirst) {
  TMHWFont table = Fonts(8);
  // A pointer into the caller's table, to show that OK writes into that same table rather than
  // into a copy.
  const TFuente* font = &table.Fonts[0];
  {
    FontEditorDialog editor(host, table, 12);
    In<QLineEdit>(&editor, "Edit2")->setText("newname");
    // The editor is destroyed right after OK, so the checks below see only what it left in the
    // table.
    In<QPushButton>(&editor, "Button1")->click();
  }
  EXPECT_EQ(font->Name, "newname") << "pointers into the table see the edit";
  EXPECT_TRUE(host.imageModified);

  host.imageModified = false;
  FontEditorDialog editor(host, table, 12);
  In<QLineEdit>(&editor, "Edit2")->setText("other");
  // The first close is answered Cancel and the editor stays open. The second is answered No, so
  // the name stays as the first editor left it and the image stays unmodified.
  prompter.answers = {Answer::Cancel, Answer::No};
  In<QPushButton>(&editor, "Button2")->click();
  EXPECT_EQ(prompter.asked.size(), 1u);
  In<QPushButton>(&editor, "Button2")->click();
  EXPECT_EQ(font->Name, "newname");
  EXPECT_FALSE(host.imageModified);
}

// The loader finds the font table of a kind-1 image by the name "fudemi" of
// its first font: a rename that would lose it is refused with the reason,
// and the fonts written back are still found.
TEST_F(FontWindows, ARenameThatWouldLoseTheFontTableIsRefused) {
  const std::vector<fixtures::FixtureFont> fonts = {fixtures::MakeFont("fudemi", 12, 20, 1),
                                                    fixtures::MakeFont("arial", 0, 14, 2)};
  fixtures::FixtureImage img = fixtures::BuildBigEndianFontImage(1, 0x81200000, fonts, 8);
  TMHWFont table;
  ASSERT_TRUE(table.LoadFromImageBE(img.View()));
  {
    FontEditorDialog editor(host, table, 1);
    auto* name = In<QLineEdit>(&editor, "Edit2");
    // Taking the first font's name away from "fudemi" is refused with one error box, and the field
    // is reset.
    name->setText("fudemX");
    In<QPushButton>(&editor, "Button1")->click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].messageId, kMsgFontTableKeyName);
    EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
    EXPECT_EQ(prompter.asked[0].text,
              "The font cannot be named \"fudemX\": the image's font table is found by the name of its first font, "
              "which must begin with \"fudemi\" and which no other font may hold.");
    EXPECT_EQ(name->text(), "fudemi");
    EXPECT_NE(editor.result(), QDialog::Accepted) << "the editor stays open";
    // Another font may be renamed, but not to the first font's name.
    In<QComboBox>(&editor, "ComboBox1")->setCurrentIndex(1);
    name->setText("fudemi");
    In<QPushButton>(&editor, "Button1")->click();
    EXPECT_EQ(prompter.asked.size(), 2u);
    name->setText("arialX");
    In<QPushButton>(&editor, "Button1")->click();
    EXPECT_EQ(prompter.asked.size(), 2u);
  }
  EXPECT_EQ(table.Fonts[0].Name, "fudemi");
  EXPECT_EQ(table.Fonts[1].Name, "arialX");

  // The fonts are written into a copy of all but the image's last byte. The copy is then laid over
  // the image and reloaded, so both names must survive the round trip.
  std::vector<std::uint8_t> saved(img.Bytes.begin(), img.Bytes.end() - 1);
  ASSERT_TRUE(table.WriteToImageBE(saved, img.BaseAddr, 1));
  std::copy(saved.begin(), saved.end(), img.Bytes.begin());
  TMHWFont reopened;
  ASSERT_TRUE(reopened.LoadFromImageBE(img.View()));
  ASSERT_EQ(reopened.FontCount, 2);
  EXPECT_EQ(reopened.Fonts[0].Name, "fudemi");
  EXPECT_EQ(reopened.Fonts[1].Name, "arialX");
}

// OK pressed again behind the refusal box (a screen reader reaches it) must
// neither close the editor nor store the size typed with the refused name.
TEST_F(FontWindows, OkBehindItsOwnRefusalBoxDoesNothing) {
  const std::vector<fixtures::FixtureFont> fonts = {fixtures::MakeFont("fudemi", 12, 20, 1)};
  fixtures::FixtureImage img = fixtures::BuildBigEndianFontImage(1, 0x81200000, fonts, 8);
  TMHWFont table;
  ASSERT_TRUE(table.LoadFromImageBE(img.View()));
  const int sizeBefore = table.Fonts[0].Size;
  FontEditorDialog editor(host, table, 1);
  editor.show();
  auto* ok = In<QPushButton>(&editor, "Button1");
  In<QLineEdit>(&editor, "Edit1")->setText("21");
  In<QLineEdit>(&editor, "Edit2")->setText("arial");
  int pressedBehind = 0;
  // whileShowing runs while the refusal box is up. Only on its first run does it check that OK is
  // disabled and then press OK twice, once accessibly and once by click.
  prompter.whileShowing = [&] {
    if (pressedBehind++ > 0) return;
    EXPECT_FALSE(ok->isEnabled());
    PressAccessibly(ok);
    ok->click();
  };
  // "arial" renames the only font, which is also the first, so the rename is refused. The size 21
  // typed along with it must not be stored either.
  ok->click();
  EXPECT_EQ(pressedBehind, 1);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgFontTableKeyName);
  EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
  EXPECT_NE(editor.result(), QDialog::Accepted);
  EXPECT_EQ(table.Fonts[0].Size, sizeBefore) << "a refusal stores nothing";
  EXPECT_EQ(table.Fonts[0].Name, "fudemi");
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(ok->isEnabled()) << "the box closed: the editor takes commands again";
}

TEST_F(FontWindows, OkWithoutAnEditLeavesTheImageUnmodified) {
  TMHWFont table = Fonts(8);
  // A copy of the table taken before the editor opens, to compare with after OK.
  const TMHWFont before = table;
  FontEditorDialog editor(host, table, 12);
  In<QPushButton>(&editor, "Button1")->click();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  // OK with no edit accepts the dialog without marking the image modified.
  EXPECT_FALSE(host.imageModified);
  EXPECT_EQ(table.Fonts[0].Name, before.Fonts[0].Name);
  EXPECT_EQ(table.Fonts[0].Size, before.Fonts[0].Size);
}

TEST_F(FontWindows, AnImageWithoutFontsOpensNoEditor) {
  // The global FontTable is swapped for an empty table and put back right after the call, before
  // any ASSERT could return early.
  TMHWFont* saved = FontTable;
  TMHWFont empty;
  FontTable = &empty;
  // With no fonts, ShowFontEditor shows one message and leaves no modal window.
  ShowFontEditor(host, nullptr);
  FontTable = saved;
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FontWindows, ThePickerReturnsTheClickedCharacter) {
  TMHWFont table = Fonts(12);
  CharacterPickerDialog picker;
  ASSERT_TRUE(picker.Prepare(&table, 0));
  GlyphMap* map = picker.Image1();
  // The cell width matches the widest character (10). Sixteen cells of 10 across and sixteen of 12
  // down give 160 by 192.
  ASSERT_EQ(map->CellWidth(), 10);
  EXPECT_EQ(map->size(), QSize(160, 192));
  picker.show();
  EXPECT_EQ(picker.windowTitle(), "Select character...");
  Click(map, QPoint(1 * 10 + 3, 4 * 12 + 3));  // row 4, column 1
  // Row 4, column 1 is code 4 × 16 + 1 = 65 = 0x41. The click selects it and closes the picker.
  EXPECT_EQ(picker.SelectedCode(), 0x41);
  EXPECT_EQ(In<QStatusBar>(&picker, "StatusBar1")->currentMessage(), "Character: 65 (0x41)");
  EXPECT_FALSE(picker.isVisible());
}

TEST_F(FontWindows, MapsThatWouldHaveCellsOfNoSizeAreNotShown) {
  TMHWFont noHeight = Fonts(8);
  noHeight.Fonts[0].Height = 0;
  TMHWFont noWidth = Fonts(8);
  for (TFontChar& c : noWidth.Fonts[0].Chars) c.Width = 0;
  TMHWFont table = Fonts(8);
  struct Case {
    const TMHWFont* fonts;
    int slot;
  };
  // The cases are a font 0 pixels high, a font whose characters are all 0 wide, slot 2 of a
  // one-font table, and no table at all.
  for (const Case& c : {Case{&noHeight, 0}, Case{&noWidth, 0}, Case{&table, 2}, Case{nullptr, 0}}) {
    prompter.asked.clear();
    CharacterPickerDialog picker;
    // The picker's failed Mostrar returns -1 and the keyboard's returns Rejected, each after its
    // own message.
    EXPECT_EQ(picker.Mostrar(c.fonts, c.slot), -1);
    VirtualKeyboardDialog keyboard;
    EXPECT_EQ(keyboard.Mostrar(c.fonts, c.slot), QDialog::Rejected);
    EXPECT_EQ(prompter.asked.size(), 2u) << "a message each, no window";
  }
}

// A kind without a font table takes its fonts from the external files; when
// they could not be read the keyboard says so instead of naming a nameless
// font 0 pixels high.
TEST_F(FontWindows, TheKeyboardOfAFirmwareWithoutFontsSaysWhereTheFontFilesGo) {
  TMHWFont files;
  // Loading from a folder that does not exist leaves the table without fonts.
  files.LoadFromFontFiles("/nonexistent-font-folder/", false);
  VirtualKeyboardDialog keyboard;
  EXPECT_EQ(keyboard.Mostrar(&files, 0), QDialog::Rejected);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgNoFontsInImage);
  // The message says where the font files go and never reports a font 0 pixels high.
  EXPECT_NE(prompter.asked[0].text.find("holds no fonts of its own"), std::string::npos) << prompter.asked[0].text;
  EXPECT_NE(prompter.asked[0].text.find("fuente1.font"), std::string::npos);
  EXPECT_NE(prompter.asked[0].text.find("Configuration > Fonts"), std::string::npos);
  EXPECT_EQ(prompter.asked[0].text.find("0 pixels high"), std::string::npos);
}

TEST_F(FontWindows, TheKeyboardKeepsItsTextOnlyWhenAccepted) {
  TMHWFont table = Fonts(12);
  VirtualKeyboardDialog keyboard;
  ASSERT_TRUE(keyboard.Prepare(&table, 0));
  keyboard.show();
  EXPECT_EQ(keyboard.windowTitle(), "Virtual keyboard");
  EXPECT_EQ(In<QPushButton>(&keyboard, "Button1")->text(), "Accept");
  EXPECT_EQ(In<QLabel>(&keyboard, "Label1")->buddy(), keyboard.Edit1());
  // Row 14, column 9 is 14 × 16 + 9 = 233 = 0xE9, and point (1, 1) is the first cell, code 0x00.
  Click(keyboard.Image1(), QPoint(9 * 10 + 1, 14 * 12 + 1));  // 0xE9
  Click(keyboard.Image1(), QPoint(1, 1));                     // 0x00
  In<QPushButton>(&keyboard, "Button1")->click();
  // Text gives one byte per character, the NUL included, hence the explicit length of 2.
  EXPECT_EQ(keyboard.Text(), std::string("\xE9\x00", 2));

  // Preparing again empties the field and clears the accepted flag left by the previous run.
  ASSERT_TRUE(keyboard.Prepare(&table, 0));
  keyboard.show();
  Click(keyboard.Image1(), QPoint(1, 1));
  keyboard.reject();  // the close box
  // Closing without Accept empties both Text and the field.
  EXPECT_TRUE(keyboard.Text().empty());
  EXPECT_TRUE(keyboard.Edit1()->text().isEmpty());
}

}  // namespace
}  // namespace vespera::ui
