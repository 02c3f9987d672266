/*
 * Builds and runs the hex editor's search dialog. The dialog's mode is held only in its caption:
 * SetHexMode writes it and HexMode reads it back, so a caller sets the mode before Fill, and Fill,
 * TakeInto, FilterHex and accept all follow it. Fill loads that mode's field, history and options
 * from a HexSearchState, and TakeInto writes them back. If a target grid was set, accept takes the
 * settings, normalises hexadecimal digits and runs FindInHexEditor on that grid before closing.
 */
#include "objects/ui/HexSearchDialog.h"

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

HexSearchDialog::HexSearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form8");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* field = new QHBoxLayout;
  searchCombo_ = Make<QComboBox>(this, "Edit1");
  searchCombo_->setEditable(true);
  // The combo never adds typed entries by itself; TakeInto rebuilds the history through
  // NextSearchHistory.
  searchCombo_->setInsertPolicy(QComboBox::NoInsert);
  searchCombo_->setMinimumWidth(260);
  searchLabel_ = MakeLabel(this, "Label1", searchCombo_);
  field->addWidget(searchLabel_);
  field->addWidget(searchCombo_, 1);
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
  connect(ok_, &QPushButton::clicked, this, &HexSearchDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &HexSearchDialog::reject);
  // Characters outside Latin-1 have no byte to look for.
  LimitTyping(searchCombo_->lineEdit(), 0, TypingLimit::Chars::Latin1);
  // Runs on every edit by the user; FilterHex returns at once in text mode.
  connect(searchCombo_->lineEdit(), &QLineEdit::textEdited, this, [this] { FilterHex(); });
  // A new dialog starts in text mode.
  SetHexMode(false);
}

void HexSearchDialog::SetHexMode(bool hex) { setWindowTitle(MsgText(hex ? kMsgSearchHexCaption : kMsgSearchTextCaption)); }

// True only when the caption equals the text of the hexadecimal caption.
bool HexSearchDialog::HexMode() const { return windowTitle() == MsgText(kMsgSearchHexCaption); }

void HexSearchDialog::FilterHex() {
  if (!HexMode()) return;
  QLineEdit* line = searchCombo_->lineEdit();
  const QString text = line->text();
  const QString kept = QString::fromStdString(KeepHexDigits(text.toStdString()));
  if (kept == text) return;
  // The caret moves back by the characters removed before it. Text "1G2" with the caret after G
  // keeps "12"; the two characters before the caret keep only one, so the caret moves back one, to
  // position 1, between the digits.
  const int removedBefore =
      static_cast<int>(line->cursorPosition() - KeepHexDigits(text.left(line->cursorPosition()).toStdString()).size());
  const int cursor = line->cursorPosition() - removedBefore;
  line->setText(kept);
  line->setCursorPosition(cursor);
}

void HexSearchDialog::Fill(const HexSearchState& state) {
  const bool hex = HexMode();
  caseSensitive_->setChecked(state.CaseSensitive);
  fromCursor_->setChecked(state.FromCursor);
  selectedOnly_->setChecked(state.SelectedOnly);
  // Cleared first so the other mode's history never mixes in.
  searchCombo_->clear();
  for (const std::string& entry : hex ? state.HexHistory : state.TextHistory) searchCombo_->addItem(Latin1Text(entry));
  searchCombo_->setEditText(Latin1Text(hex ? state.LastHex : state.LastText));
}

void HexSearchDialog::TakeInto(HexSearchState& state) const {
  state.CaseSensitive = caseSensitive_->isChecked();
  state.FromCursor = fromCursor_->isChecked();
  state.SelectedOnly = selectedOnly_->isChecked();
  // The field and every listed entry, as Latin-1 bytes, feed the new history of the current mode
  // only; the other mode's fields in `state` stay as they were.
  const std::string text = Latin1Bytes(searchCombo_->currentText());
  std::vector<std::string> shown;
  for (int i = 0; i < searchCombo_->count(); ++i) shown.push_back(Latin1Bytes(searchCombo_->itemText(i)));
  if (HexMode()) {
    state.LastHex = text;
    state.HexHistory = NextSearchHistory(text, shown);
  } else {
    state.LastText = text;
    state.TextHistory = NextSearchHistory(text, shown);
  }
}

bool HexSearchDialog::FindInHexEditor(HexView& view, const std::string& text, bool isText, HexSearchState& state) {
  const HexSearchPlace place{view.Size(), view.CursorPosition(), view.HasSelection(), view.SelectionStart(),
                             view.SelectionEnd()};
  const std::optional<HexSearchRange> range = SearchRange(place, state.FromCursor, state.SelectedOnly);
  // Set before searching, whatever the outcome, so the next search with this state starts from the
  // cursor.
  state.FromCursor = true;
  const std::vector<std::uint8_t> pattern =
      isText ? std::vector<std::uint8_t>(text.begin(), text.end()) : HexSearchPattern(text);
  std::optional<std::uint64_t> found;
  // No range counts as not found. Letter case is ignored only in a text search without the case
  // option; a hexadecimal pattern always matches exactly.
  if (range) found = view.Document().Find(pattern, range->First, range->Last, isText && !state.CaseSensitive);
  if (!found) {
    ShowError(kMsgStringNotFound);
    return false;
  }
  // The selection covers the match inclusively: a 4-byte pattern found at 16 selects 16 to 19.
  view.SetSelection(*found, *found + pattern.size() - 1);
  return true;
}

void HexSearchDialog::accept() {
  if (target_) {
    // A fresh state takes the dialog's settings, so the search uses what is shown in the dialog.
    HexSearchState options;
    TakeInto(options);
    std::string text = Latin1Bytes(searchCombo_->currentText());
    const bool hex = HexMode();
    if (hex) {
      // Digits are upper-cased, and an odd count gets a leading zero ("abc" becomes "0ABC"), so
      // each pair makes one byte.
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (text.size() % 2) text.insert(text.begin(), '0');
    }
    FindInHexEditor(*target_, text, !hex, options);
    // The checkbox shows the option as FindInHexEditor left it, ticked, for the next OK.
    fromCursor_->setChecked(options.FromCursor);
  }
  QDialog::accept();
}

void HexSearchDialog::showEvent(QShowEvent* event) {
  // The texts are set on each showing, so the current language is used.
  searchLabel_->setText(MsgText(kMsgSearchString));
  options_->setTitle(MsgText(kMsgOptions));
  caseSensitive_->setText(MsgText(kMsgCaseSensitivity));
  fromCursor_->setText(MsgText(kMsgSearchFromCursor));
  selectedOnly_->setText(MsgText(kMsgSelectedTextOnly));
  ok_->setText(MsgText(kMsgOk));
  cancel_->setText(MsgText(kMsgCancel));
  QDialog::showEvent(event);
  // The dialog is centred on its screen after the base show event. The field then gets the focus
  // with its text selected, so typing replaces it.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  searchCombo_->setFocus();
  searchCombo_->lineEdit()->selectAll();
}

}  // namespace vespera::ui
