/*
 * Builds the script editor's search, replace and replace-confirmation dialogs. TTextSearchDialog
 * lays out its controls and, when built for replacing, adds a second text row that
 * TTextReplaceDialog relies on. LoadFrom and StoreTo carry a SearchSettings into the controls and
 * back, and accept puts the typed texts at the top of their histories before the dialog closes, so
 * a StoreTo called after exec returns sees the updated lists. TConfirmReplaceDialog records which
 * of its four buttons was pressed. Ask returns that answer after PrepareShow has set its text and
 * placed it beside the occurrence.
 */
#include "scripts/ui/SearchDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "scripts/ui/Latin1Input.h"
#include "uikit/BoxHold.h"

namespace vespera::ui {

namespace {

// Message texts come from the message table as std::string and are turned into QString here.
QString M(int id) { return QString::fromStdString(Msg(id)); }

// NoInsert keeps Enter from adding the typed text to the list by itself; history order is kept
// only by MoveToTop on accept. setMaxCount drops any items beyond kSearchHistoryMax.
QComboBox* HistoryCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxCount(kSearchHistoryMax);
  c->lineEdit()->setValidator(new Latin1Validator(c));
  c->setMinimumWidth(220);
  return c;
}

// Copies at most kSearchHistoryMax item texts, in list order, so a stored history never grows past
// the combo's own limit.
QStringList Items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count() && i < kSearchHistoryMax; ++i) out << c->itemText(i);
  return out;
}

// A non-empty text goes to the top of its combo's items, once.
void MoveToTop(QComboBox* c) {
  const QString text = c->currentText();
  if (text.isEmpty()) return;
  QStringList items = Items(c);
  // The list is rebuilt from the updated copy rather than edited in place inside the combo.
  PushHistory(items, text);
  // clear also empties the edit field, so the typed text is put back after the items are added;
  // otherwise the field would show whatever the combo selects among the new items.
  c->clear();
  c->addItems(items);
  c->setEditText(text);
}

}  // namespace

// `replace` decides whether the second label and combo exist; when it is false, label2_ and
// cbReplaceText_ stay null and every later use checks cbReplaceText_ first.
TTextSearchDialog::TTextSearchDialog(QWidget* parent, bool replace) : QDialog(parent) {
  setObjectName(replace ? "TextReplaceDialog" : "TextSearchDialog");
  setModal(true);
  auto* top = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  cbSearchText_ = HistoryCombo(this, "cbSearchText");
  label1_->setBuddy(cbSearchText_);
  fields->addWidget(label1_, 0, 0);
  fields->addWidget(cbSearchText_, 0, 1);
  if (replace) {
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    cbReplaceText_ = HistoryCombo(this, "cbReplaceText");
    label2_->setBuddy(cbReplaceText_);
    fields->addWidget(label2_, 1, 0);
    fields->addWidget(cbReplaceText_, 1, 1);
  }
  top->addLayout(fields);

  auto* groups = new QHBoxLayout;
  gbSearchOptions_ = new QGroupBox(this);
  gbSearchOptions_->setObjectName("gbSearchOptions");
  auto* options = new QVBoxLayout(gbSearchOptions_);
  // Each option box goes into the options group's own column, in the order of the calls below.
  auto check = [&](const char* name) {
    auto* c = new QCheckBox(gbSearchOptions_);
    c->setObjectName(name);
    options->addWidget(c);
    return c;
  };
  cbSearchCaseSensitive_ = check("cbSearchCaseSensitive");
  cbSearchWholeWords_ = check("cbSearchWholeWords");
  cbSearchFromCursor_ = check("cbSearchFromCursor");
  cbSearchSelectedOnly_ = check("cbSearchSelectedOnly");
  cbRegularExpression_ = check("cbRegularExpression");
  groups->addWidget(gbSearchOptions_);
  rgSearchDirection_ = new QGroupBox(this);
  rgSearchDirection_->setObjectName("rgSearchDirection");
  auto* direction = new QVBoxLayout(rgSearchDirection_);
  rbForward_ = new QRadioButton(rgSearchDirection_);
  rbForward_->setObjectName("rbForward");
  rbBackward_ = new QRadioButton(rgSearchDirection_);
  rbBackward_->setObjectName("rbBackward");
  // Forward is the default direction until LoadFrom sets both buttons.
  rbForward_->setChecked(true);
  direction->addWidget(rbForward_);
  direction->addWidget(rbBackward_);
  direction->addStretch();
  groups->addWidget(rgSearchDirection_, 0, Qt::AlignTop);
  top->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  btnOK_ = new QPushButton(this);
  btnOK_->setObjectName("btnOK");
  // As the default button, OK takes Enter typed in the combos.
  btnOK_->setDefault(true);
  btnCancel_ = new QPushButton(this);
  btnCancel_->setObjectName("btnCancel");
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  top->addLayout(buttons);
  // OK goes through the overridden accept, which updates the histories; Cancel calls reject
  // directly, leaving the combos' lists as LoadFrom filled them.
  connect(btnOK_, &QPushButton::clicked, this, &TTextSearchDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // During construction this virtual call runs the base version even for a TTextReplaceDialog,
  // which is why that class's constructor calls CambiaIdioma again for its own title and second
  // label.
  CambiaIdioma();
}

// Sets every visible text from the message table. It runs at construction and again on each show,
// so a language change made while the dialog is hidden appears the next time it opens.
void TTextSearchDialog::CambiaIdioma() {
  setWindowTitle(M(kMsgSearchCaption));
  label1_->setText(M(kMsgSearchText));
  gbSearchOptions_->setTitle(M(kMsgOptions));
  cbSearchCaseSensitive_->setText(M(kMsgCaseSensitivity));
  cbSearchWholeWords_->setText(M(kMsgWholeWords));
  cbSearchFromCursor_->setText(M(kMsgSearchFromCursor));
  cbSearchSelectedOnly_->setText(M(kMsgSelectedTextOnly));
  cbRegularExpression_->setText(M(kMsgRegularExpression));
  rgSearchDirection_->setTitle(M(kMsgDirection));
  rbForward_->setText(M(kMsgForward));
  rbBackward_->setText(M(kMsgBackward));
  btnOK_->setText(M(kMsgOk));
  btnCancel_->setText(M(kMsgCancel));
}

// Runs the base texts first and then overrides the title; label2_ is used unchecked because only
// the replace constructor path creates it.
void TTextReplaceDialog::CambiaIdioma() {
  TTextSearchDialog::CambiaIdioma();
  setWindowTitle(M(kMsgReplaceTextCaption));
  label1_->setText(M(kMsgSearchText));
  label2_->setText(M(kMsgReplaceWith));
}

void TTextSearchDialog::showEvent(QShowEvent* e) {
  CambiaIdioma();
  QDialog::showEvent(e);
  // Typing replaces the text of the last search.
  cbSearchText_->setFocus();
  // Selecting the whole edit text makes the first key typed replace it.
  cbSearchText_->lineEdit()->selectAll();
}

// Both radio buttons are set explicitly, so the direction matches `s` whatever was checked before.
// The regular-expression box is not read from `s`.
void TTextSearchDialog::LoadFrom(const SearchSettings& s) {
  rbBackward_->setChecked(s.Backwards);
  rbForward_->setChecked(!s.Backwards);
  cbSearchCaseSensitive_->setChecked(s.CaseSensitive);
  cbSearchFromCursor_->setChecked(s.FromCursor);
  cbSearchSelectedOnly_->setChecked(s.SelectionOnly);
  cbSearchWholeWords_->setChecked(s.WholeWords);
  cbRegularExpression_->setChecked(false);
  // Items first, then the edit text, so the field shows the last search text rather than the first
  // history entry.
  cbSearchText_->clear();
  cbSearchText_->addItems(s.SearchTextHistory);
  cbSearchText_->setEditText(s.SearchText);
  if (cbReplaceText_) {
    cbReplaceText_->clear();
    cbReplaceText_->addItems(s.ReplaceTextHistory);
    cbReplaceText_->setEditText(s.ReplaceText);
  }
}

// In the search dialog the replace text and its history in `s` are left as they were.
void TTextSearchDialog::StoreTo(SearchSettings& s) const {
  s.Backwards = rbBackward_->isChecked();
  s.CaseSensitive = cbSearchCaseSensitive_->isChecked();
  s.FromCursor = cbSearchFromCursor_->isChecked();
  s.SelectionOnly = cbSearchSelectedOnly_->isChecked();
  s.WholeWords = cbSearchWholeWords_->isChecked();
  s.Regex = cbRegularExpression_->isChecked();
  s.SearchText = cbSearchText_->currentText();
  s.SearchTextHistory = Items(cbSearchText_);
  if (cbReplaceText_) {
    s.ReplaceText = cbReplaceText_->currentText();
    s.ReplaceTextHistory = Items(cbReplaceText_);
  }
}

// The histories are reordered before QDialog::accept, so a StoreTo called after exec returns
// stores the moved items.
void TTextSearchDialog::accept() {
  MoveToTop(cbSearchText_);
  if (cbReplaceText_) MoveToTop(cbReplaceText_);
  QDialog::accept();
}

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfirmReplaceDialog");
  setModal(true);
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  image1_ = new QLabel(this);
  image1_->setObjectName("Image1");
  image1_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  image1_->setFixedSize(32, 32);
  lblConfirmation_ = new QLabel(this);
  lblConfirmation_->setObjectName("lblConfirmation");
  lblConfirmation_->setWordWrap(true);
  row->addWidget(image1_, 0, Qt::AlignTop);
  row->addWidget(lblConfirmation_, 1);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  // Every button, Cancel included, stores its answer and accepts, so exec's result says nothing;
  // answer_ alone tells the choice.
  auto button = [&](const char* name, ReplaceAnswer answer) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, answer] {
      answer_ = answer;
      QDialog::accept();
    });
    return b;
  };
  btnReplace_ = button("btnReplace", ReplaceAnswer::Replace);
  btnSkip_ = button("btnSkip", ReplaceAnswer::Skip);
  btnCancel_ = button("btnCancel", ReplaceAnswer::Cancel);
  btnReplaceAll_ = button("btnReplaceAll", ReplaceAnswer::ReplaceAll);
  btnReplace_->setDefault(true);
  top->addLayout(buttons);
  setWindowTitle(M(kMsgConfirmReplace));
  btnReplace_->setText(M(kMsgYes));
  btnSkip_->setText(M(kMsgNo));
  btnCancel_->setText(M(kMsgCancel));
  btnReplaceAll_->setText(M(kMsgYesToAll));
  resize(328, 98);
}

// Horizontal placement worked through: with an area at x 100 of width 800 (right 900), a box 328
// wide and an occurrence at x 850, the box would end at 1178, so left becomes 900 - 328 = 572. An
// area narrower than the box centres the box on it. Vertically, with an area at y 0 of height 600,
// a lowerY above 400 puts the box 4 pixels under the line, and a lower one puts it 4 pixels above
// upperY.
QPoint TConfirmReplaceDialog::Position(const QRect& area, QSize size, int x, int lowerY, int upperY) {
  const int right = area.x() + area.width();
  int left;
  if (area.width() <= size.width())
    left = area.x() - (size.width() - area.width()) / 2;
  else if (right < x + size.width())
    left = right - size.width();
  else
    left = x;
  const int top = lowerY > area.y() + area.height() * 2 / 3 ? upperY - size.height() - 4 : lowerY + 4;
  return {left, top};
}

void TConfirmReplaceDialog::PrepareShow(const QRect& area, int x, int lowerY, int upperY, const QString& found) {
  QString text = M(kMsgReplaceThis);
  // Every "%s" in the message is replaced with the found text.
  text.replace(QLatin1String("%s"), found);
  lblConfirmation_->setText(text);
  // frameGeometry includes the window frame, so the whole box, not just its client area, is kept
  // inside the editor area.
  move(Position(area, frameGeometry().size(), x, lowerY, upperY));
}

ReplaceAnswer TConfirmReplaceDialog::Ask() {
  // Reset before showing, so closing the box without pressing a button gives Cancel.
  answer_ = ReplaceAnswer::Cancel;
  ExecHeld(*this);
  return answer_;
}

}  // namespace vespera::ui
