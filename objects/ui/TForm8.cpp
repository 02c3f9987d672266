/*
 * A modal search dialog for the hex view. An editable combo box takes the search text and holds
 * its history, and three check boxes hold the options. Accepting runs the search at once on
 * target_ when one is set. Fill loads a HexSearchState into the controls and TakeInto writes them
 * back; text mode and hex mode keep separate last entries and histories. The mode lives in the
 * window title set by SetHexMode, and in hex mode typing is filtered down to hex digits.
 */
#include "objects/ui/TForm8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "uikit/Controls.h"
#include "uikit/HexView.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
  setObjectName("Form8");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* field = new QHBoxLayout;
  edit1_ = Make<QComboBox>(this, "Edit1");
  edit1_->setEditable(true);
  // NoInsert keeps typed text out of the list; the history changes only through TakeInto.
  edit1_->setInsertPolicy(QComboBox::NoInsert);
  edit1_->setMinimumWidth(260);
  label1_ = MakeLabel(this, "Label1", edit1_);
  field->addWidget(label1_);
  field->addWidget(edit1_, 1);
  outer->addLayout(field);

  options_ = Make<QGroupBox>(this, "gbSearchOptions");
  auto* optionsLayout = new QVBoxLayout(options_);
  caseSensitive_ = Make<QCheckBox>(options_, "cbSearchCaseSensitive");
  fromCursor_ = Make<QCheckBox>(options_, "cbSearchFromCursor");
  selectedOnly_ = Make<QCheckBox>(options_, "cbSearchSelectedOnly");
  optionsLayout->addWidget(caseSensitive_);
  optionsLayout->addWidget(fromCursor_);
  optionsLayout->addWidget(selectedOnly_);
  outer->addWidget(options_);

  auto* buttons = new QHBoxLayout;
  ok_ = MakeButton(this, "btnOK");
  cancel_ = MakeButton(this, "btnCancel");
  ok_->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &TForm8::accept);
  connect(cancel_, &QPushButton::clicked, this, &TForm8::reject);
  // Characters outside Latin-1 have no byte to look for.
  LimitTyping(edit1_->lineEdit(), 0, TypingLimit::Chars::Latin1);
  connect(edit1_->lineEdit(), &QLineEdit::textEdited, this, [this] { FilterHex(); });
  SetHexMode(false);
}

void TForm8::SetHexMode(bool hex) { setWindowTitle(MsgText(hex ? kMsgSearchHexCaption : kMsgSearchTextCaption)); }

// True only while the title is the hex caption that SetHexMode sets.
bool TForm8::HexMode() const { return windowTitle() == MsgText(kMsgSearchHexCaption); }

void TForm8::FilterHex() {
  if (!HexMode()) return;
  QLineEdit* line = edit1_->lineEdit();
  const QString text = line->text();
  const QString kept = QString::fromStdString(KeepHexDigits(text.toStdString()));
  if (kept == text) return;
  const int removedBefore =
      static_cast<int>(line->cursorPosition() - KeepHexDigits(text.left(line->cursorPosition()).toStdString()).size());
  const int cursor = line->cursorPosition() - removedBefore;
  line->setText(kept);
  line->setCursorPosition(cursor);
}

void TForm8::Fill(const HexSearchState& state) {
  const bool hex = HexMode();
  caseSensitive_->setChecked(state.CaseSensitive);
  fromCursor_->setChecked(state.FromCursor);
  selectedOnly_->setChecked(state.SelectedOnly);
  edit1_->clear();
  // Both the list and the edit text come from the current mode's history only.
  for (const std::string& entry : hex ? state.HexHistory : state.TextHistory) edit1_->addItem(Latin1Text(entry));
  edit1_->setEditText(Latin1Text(hex ? state.LastHex : state.LastText));
}

void TForm8::TakeInto(HexSearchState& state) const {
  state.CaseSensitive = caseSensitive_->isChecked();
  state.FromCursor = fromCursor_->isChecked();
  state.SelectedOnly = selectedOnly_->isChecked();
  const std::string text = Latin1Bytes(edit1_->currentText());
  std::vector<std::string> shown;
  for (int i = 0; i < edit1_->count(); ++i) shown.push_back(Latin1Bytes(edit1_->itemText(i)));
  if (HexMode()) {
    state.LastHex = text;
    // NextSearchHistory receives the entered text and the list as shown, and its result replaces
    // the mode's history.
    state.HexHistory = NextSearchHistory(text, shown);
  } else {
    state.LastText = text;
    state.TextHistory = NextSearchHistory(text, shown);
  }
}

bool TForm8::FindInHexEditor(HexView& view, const std::string& text, bool isText, HexSearchState& state) {
  const HexSearchPlace place{view.Size(), view.CursorPosition(), view.HasSelection(), view.SelectionStart(),
                             view.SelectionEnd()};
  // SearchRange turns the view's size, cursor and selection into the first and last offsets to
  // search, or gives no range at all.
  const std::optional<HexSearchRange> range = SearchRange(place, state.FromCursor, state.SelectedOnly);
  // Set before the search, so later searches start from the cursor whether or not this one finds
  // anything.
  state.FromCursor = true;
  const std::vector<std::uint8_t> pattern =
      isText ? std::vector<std::uint8_t>(text.begin(), text.end()) : HexSearchPattern(text);
  std::optional<std::uint64_t> found;
  // Case is ignored only for a text search with the case option unchecked.
  if (range) found = view.Document().Find(pattern, range->First, range->Last, isText && !state.CaseSensitive);
  if (!found) {
    ShowError(kMsgStringNotFound);
    return false;
  }
  // The hit is selected inclusively; a 3-byte pattern found at 16 selects 16 to 18.
  view.SetSelection(*found, *found + pattern.size() - 1);
  return true;
}

void TForm8::accept() {
  if (target_) {
    HexSearchState options;
    TakeInto(options);
    std::string text = Latin1Bytes(edit1_->currentText());
    const bool hex = HexMode();
    if (hex) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // An odd count of digits gets a leading zero so that each byte has two digits; "ABC" becomes
      // "0ABC".
      if (text.size() % 2) text.insert(text.begin(), '0');
    }
    FindInHexEditor(*target_, text, !hex, options);
    // Shows the FromCursor value that FindInHexEditor left, so the box is checked after one
    // search.
    fromCursor_->setChecked(options.FromCursor);
  }
  QDialog::accept();
}

void TForm8::showEvent(QShowEvent* event) {
  label1_->setText(MsgText(kMsgSearchString));
  options_->setTitle(MsgText(kMsgOptions));
  caseSensitive_->setText(MsgText(kMsgCaseSensitivity));
  fromCursor_->setText(MsgText(kMsgSearchFromCursor));
  selectedOnly_->setText(MsgText(kMsgSelectedTextOnly));
  ok_->setText(MsgText(kMsgOk));
  cancel_->setText(MsgText(kMsgCancel));
  QDialog::showEvent(event);
  // Centred on the available area of the dialog's screen, after the base class has shown it.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  edit1_->setFocus();
  edit1_->lineEdit()->selectAll();
}

}  // namespace vespera::ui
