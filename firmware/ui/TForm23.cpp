/*
 * Builds and drives the proc_ HDL and patch dialog, whose field values are handed to a
 * ProcPatchTool made by SetTarget; a read-only memo receives the tool's log. SetTarget has to come
 * before showing, because showEvent reads the procedure list from the tool and each action button
 * does nothing without one. The two combos list names and instruction names in the same order and
 * are kept on the same index; choosing one fills in the count, types, current address and code
 * kind. A successful action enables Save log and refreshes the proposed addresses, and done closes
 * the tool once per showing.
 */
#include "firmware/ui/TForm23.h"
#include "base/messages/MessageIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>

#include "base/messages/LangMessages.h"
#include "firmware/hdl/HdlTable.h"

namespace vespera::ui {

namespace {

// Two upper-case hex digits, zero-padded: 10 gives "0A" and 255 gives "FF".
QString Hex2(std::uint8_t v) { return QString("%1").arg(v, 2, 16, QChar('0')).toUpper(); }

// Only the characters of `allowed`, upper-cased, at most `max` of them.
QString Filter(const QString& text, const QString& allowed, int max) {
  // Text is upper-cased before the check, so "a" passes an allowed "A". Characters past max are
  // dropped; for example, Filter("1g2h3", kHexDigits, 2) gives "12".
  QString out;
  for (QChar c : text.toUpper())
    if (allowed.contains(c) && out.size() < max) out.push_back(c);
  return out;
}

const QString kHexDigits = "0123456789ABCDEF";

}  // namespace

TForm23::TForm23(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form23");
  setWindowTitle("Inserimento proc_ HDL / Patch");
  auto name = [](QWidget* w, const char* n) {
    w->setObjectName(n);
    return w;
  };
  // Indexes start at 1 so each one matches the object name (Label1 to Label15, Edit1 to Edit8,
  // Button1 to Button7); slot 0 is never filled here.
  for (int i = 1; i <= 15; ++i) {
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(QString("Label%1").arg(i));
  }
  for (int i = 1; i <= 8; ++i) {
    edits_[i] = new QLineEdit(this);
    edits_[i]->setObjectName(QString("Edit%1").arg(i));
  }
  for (int i = 1; i <= 7; ++i) {
    buttons_[i] = new QPushButton(this);
    buttons_[i]->setObjectName(QString("Button%1").arg(i));
  }
  groupBox1_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox1"));
  groupBox2_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox2"));
  groupBox3_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox3"));
  groupBox4_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox4"));
  radioGroup1_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "RadioGroup1"));
  checkBox1_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox1"));
  checkBox2_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox2"));
  checkBox3_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox3"));
  checkBox4_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox4"));
  comboBox1_ = static_cast<QComboBox*>(name(new QComboBox(this), "ComboBox1"));
  comboBox2_ = static_cast<QComboBox*>(name(new QComboBox(this), "ComboBox2"));
  upDown1_ = static_cast<QSpinBox*>(name(new QSpinBox(this), "UpDown1"));
  radioThumb_ = static_cast<QRadioButton*>(name(new QRadioButton("THUMB", radioGroup1_), "RadioThumb"));
  radioArm_ = static_cast<QRadioButton*>(name(new QRadioButton("ARM", radioGroup1_), "RadioArm"));
  memo1_ = static_cast<QPlainTextEdit*>(name(new QPlainTextEdit(this), "Memo1"));

  comboBox1_->setEditable(true);
  comboBox1_->lineEdit()->setMaxLength(9);
  // The starting states agree with the click handlers: with the patch-address file option off, its
  // edit and Browse button are off, and Save log waits for a successful action.
  checkBox1_->setChecked(false);
  for (QCheckBox* c : {checkBox2_, checkBox3_, checkBox4_}) c->setChecked(true);
  radioThumb_->setChecked(true);
  edits_[2]->setEnabled(false);
  buttons_[4]->setEnabled(false);
  buttons_[5]->setEnabled(false);
  edits_[3]->setMaxLength(1);
  edits_[5]->setMaxLength(6);
  edits_[7]->setMaxLength(6);
  edits_[8]->setMaxLength(6);
  edits_[8]->setReadOnly(true);
  // The spin box holds the same count as Edit3. Edit3Change and the valueChanged handler below
  // keep the two in step.
  upDown1_->setRange(0, kHdlMaxParams);
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo1_->viewport()->installEventFilter(this);

  // Layout: reset, patch, proc_ HDL with its patch-address file, the log and the buttons.
  auto* layout = new QVBoxLayout(this);
  auto* g3 = new QGridLayout(groupBox3_);
  g3->addWidget(labels_[12], 0, 0);
  g3->addWidget(labels_[13], 1, 0);
  g3->addWidget(buttons_[3], 0, 1, 2, 1);
  auto* g4 = new QGridLayout(groupBox4_);
  g4->addWidget(labels_[10], 0, 0);
  g4->addWidget(edits_[6], 0, 1);
  g4->addWidget(buttons_[7], 0, 2);
  g4->addWidget(labels_[11], 1, 0);
  g4->addWidget(edits_[7], 1, 1);
  g4->addWidget(buttons_[6], 1, 2);
  auto* r1 = new QVBoxLayout(radioGroup1_);
  r1->addWidget(radioThumb_);
  r1->addWidget(radioArm_);
  auto* g1 = new QGridLayout(groupBox1_);
  g1->addWidget(checkBox2_, 0, 0);
  g1->addWidget(labels_[2], 1, 0, 1, 4);
  g1->addWidget(labels_[1], 2, 0);
  g1->addWidget(comboBox1_, 2, 1);
  g1->addWidget(labels_[14], 2, 2);
  g1->addWidget(labels_[15], 3, 2);
  g1->addWidget(edits_[8], 2, 3);
  g1->addWidget(labels_[9], 3, 0);
  g1->addWidget(comboBox2_, 3, 1);
  g1->addWidget(checkBox4_, 4, 0);
  g1->addWidget(labels_[4], 5, 0);
  g1->addWidget(labels_[8], 5, 1);
  g1->addWidget(edits_[3], 5, 2);
  g1->addWidget(upDown1_, 5, 3);
  g1->addWidget(labels_[5], 6, 0);
  g1->addWidget(labels_[6], 6, 1);
  g1->addWidget(edits_[4], 6, 2, 1, 2);
  g1->addWidget(radioGroup1_, 7, 0, 1, 2);
  g1->addWidget(labels_[7], 7, 2);
  g1->addWidget(edits_[5], 7, 3);
  g1->addWidget(checkBox3_, 8, 0);
  g1->addWidget(labels_[3], 9, 0);
  g1->addWidget(edits_[1], 9, 1, 1, 2);
  g1->addWidget(buttons_[1], 9, 3);
  auto* g2 = new QGridLayout(groupBox2_);
  g2->addWidget(checkBox1_, 0, 0);
  g2->addWidget(edits_[2], 0, 1);
  g2->addWidget(buttons_[4], 0, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(buttons_[2]);
  bottom->addWidget(buttons_[5]);
  for (QWidget* w : {static_cast<QWidget*>(groupBox3_), static_cast<QWidget*>(groupBox4_),
                     static_cast<QWidget*>(groupBox1_), static_cast<QWidget*>(groupBox2_),
                     static_cast<QWidget*>(memo1_)})
    layout->addWidget(w);
  layout->addLayout(bottom);
  SetCaptions();

  connect(comboBox1_, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(comboBox2_, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(checkBox1_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(checkBox2_, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(checkBox3_, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  connect(checkBox4_, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(buttons_[5], &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(buttons_[6], &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(buttons_[7], &QPushButton::clicked, this, [this] { Button7Click(); });
  // Edit3 reacts to textChanged, so its own setText runs Edit3Change again. Edit4 reacts to
  // textEdited only, so the reformatting in Edit4Change doesn't call itself.
  connect(edits_[3], &QLineEdit::textChanged, this, [this] { Edit3Change(); });
  connect(edits_[4], &QLineEdit::textEdited, this, [this] { Edit4Change(); });
  // The new address and the patch address keep only hex digits, at most six. The caret is held in
  // place, or moved to the end when text was removed.
  for (int i : {5, 7}) {
    QLineEdit* e = edits_[i];
    connect(e, &QLineEdit::textEdited, this, [e] {
      const int caret = e->cursorPosition();
      e->setText(Filter(e->text(), kHexDigits, 6));
      e->setCursorPosition(std::min(caret, static_cast<int>(e->text().size())));
    });
  }
  // Writes the count into Edit3 as one hex digit; for example, 10 gives "A". The inequality check
  // stops the two handlers once they agree.
  connect(upDown1_, &QSpinBox::valueChanged, this, [this](int v) {
    const QString digit = QString::number(v, 16).toUpper();
    if (edits_[3]->text() != digit) edits_[3]->setText(digit);
  });
}

void TForm23::SetCaptions() {
  setWindowTitle(MsgText(kMsgProcToolCaption));
  groupBox3_->setTitle(MsgText(kMsgDeletingHdl) + " ");
  labels_[12]->setText(MsgText(kMsgDeleteZone1));
  labels_[13]->setText(MsgText(kMsgDeleteZone2));
  buttons_[3]->setText(MsgText(kMsgResetFirmware));
  groupBox4_->setTitle(" Patch ");
  labels_[10]->setText(MsgText(kMsgFile));
  buttons_[7]->setText(MsgText(kMsgBrowse));
  labels_[11]->setText(MsgText(kMsgPatchAddress));
  buttons_[6]->setText(MsgText(kMsgAddPatch));
  groupBox1_->setTitle(MsgText(kMsgProcHdl) + " ");
  checkBox2_->setText(MsgText(kMsgEditHdl));
  labels_[2]->setText(MsgText(kMsgSelectProc));
  labels_[1]->setText(MsgText(kMsgReplace));
  labels_[14]->setText(MsgText(kMsgCurrentAddress1));
  labels_[15]->setText(MsgText(kMsgCurrentAddress2));
  labels_[9]->setText(MsgText(kMsgSymbolicName));
  checkBox4_->setText(MsgText(kMsgEditTable));
  labels_[4]->setText(MsgText(kMsgParamCount));
  labels_[8]->setText(MsgText(kMsgInHex));
  labels_[5]->setText(MsgText(kMsgParamTypes));
  labels_[6]->setText(MsgText(kMsgInHex2));
  radioGroup1_->setTitle(MsgText(kMsgAssemblyKind) + " ");
  labels_[7]->setText(MsgText(kMsgNewAddress));
  checkBox3_->setText(MsgText(kMsgReplaceBinary));
  labels_[3]->setText(MsgText(kMsgFile));
  buttons_[1]->setText(MsgText(kMsgBrowse));
  groupBox2_->setTitle(MsgText(kMsgPatchAddressGroup) + " ");
  checkBox1_->setText(MsgText(kMsgUsePatchFile));
  buttons_[4]->setText(MsgText(kMsgBrowse));
  buttons_[2]->setText(MsgText(kMsgEdit));
  buttons_[5]->setText(MsgText(kMsgSaveLog));
}

void TForm23::SetTarget(TFirmware* firmware, TTreeModel* tree) {
  firmware_ = firmware;
  tree_ = tree;
  // The old tool, and with it its callbacks into this window, is dropped first. With a null image
  // or tree, no tool is made and every action button returns early.
  tool_.reset();
  if (!firmware || !tree) return;
  tool_ = std::make_unique<ProcPatchTool>(*firmware, *tree);
  tool_->OnLog = [this](const std::string& line) {
    // Repainting at once shows each line while the synchronous tool call is still running.
    memo1_->appendPlainText(QString::fromStdString(line));
    memo1_->repaint();
  };
  tool_->OnModified = [this] {
    if (MarkModified) MarkModified();
  };
}

void TForm23::showEvent(QShowEvent* event) {
  shown_ = true;
  // The list is read again on each showing, so changes made by earlier actions appear. Both combos
  // are filled in the same order, which the index syncing relies on.
  procs_ = tool_ ? tool_->Procedures() : std::vector<ProcChoice>{};
  comboBox1_->clear();
  comboBox2_->clear();
  for (const ProcChoice& p : procs_) {
    comboBox1_->addItem(Latin1Text(p.Name));
    comboBox2_->addItem(Latin1Text(p.Instruction));
  }
  if (!procs_.empty()) {
    comboBox1_->setCurrentIndex(0);
    comboBox2_->setCurrentIndex(0);
    ShowProcedure(0);
  }
  ShowProposedAddresses();
  SetCaptions();
  QDialog::showEvent(event);
}

void TForm23::ShowProposedAddresses() {
  if (!tool_) return;
  edits_[7]->setText(QString::fromStdString(tool_->ProposedPatchAddress()));
  edits_[5]->setText(QString::fromStdString(tool_->ProposedProcAddress()));
}

void TForm23::ShowProcedure(int index) {
  // An index outside the list, such as -1 for an empty combo, leaves the fields as they are.
  if (index < 0 || index >= static_cast<int>(procs_.size())) return;
  const ProcChoice& p = procs_[static_cast<std::size_t>(index)];
  // Edit3 is set before Edit4 so that Edit3Change has already set Edit4's length limit for the new
  // count. For example, a count of 2 with types 0x01 and 0x1F shows "2" and "01 1F".
  edits_[3]->setText(QString::number(p.ParamCount, 16).toUpper());
  QStringList pairs;
  for (std::uint8_t t : p.ParamTypes) pairs << Hex2(t);
  edits_[4]->setText(pairs.join(' '));
  edits_[8]->setText(QString::fromStdString(p.AddressDigits));
  (p.Thumb ? radioThumb_ : radioArm_)->setChecked(true);
}

void TForm23::ComboBox1Change() {
  const int i = comboBox1_->currentIndex();
  // Both combos hold the same procedures at the same index, so picking a name selects its
  // instruction name, and the reverse.
  if (i >= 0 && i < comboBox2_->count()) comboBox2_->setCurrentIndex(i);
  ShowProcedure(i);
}

void TForm23::ComboBox2Change() {
  const int i = comboBox2_->currentIndex();
  if (i >= 0 && i < comboBox1_->count()) comboBox1_->setCurrentIndex(i);
  ShowProcedure(i);
}

void TForm23::Edit3Change() {
  QLineEdit* e3 = edits_[3];
  QLineEdit* e4 = edits_[4];
  // Only 0 to 9, A and B are allowed, one character, which gives a count from 0 to 11.
  const QString clean = Filter(e3->text(), "0123456789AB", 1);
  // An empty or changed text is replaced: "a" becomes "A", and "C" or "" becomes "0". The return
  // leaves the rest of the work to the rerun that setText triggers through textChanged.
  if (clean.isEmpty() || clean != e3->text()) {
    e3->setText(clean.isEmpty() ? "0" : clean);
    return;  // runs again with the cleaned text
  }
  const int n = clean.toInt(nullptr, 16);
  // Edit4 holds n two-digit pairs with single spaces between them, 3n - 1 characters. n = 3 gives
  // 8 for "01 02 03", n = 1 gives 2, and n = 0 gives none and makes Edit4 read-only.
  const int max = n == 0 ? 0 : n == 1 ? 2 : 3 * n - 1;
  e4->setReadOnly(max == 0);
  // The limit never drops below one, but the text is still cut to max characters, so a count of
  // zero empties Edit4.
  e4->setMaxLength(std::max(max, 1));
  e4->setText(e4->text().left(max));
  if (upDown1_->value() != n) upDown1_->setValue(n);
  e3->selectAll();
}

// Keeps Edit4 as upper-case hex pairs separated by single spaces, with at most two digits per
// parameter. The caret ends up after the same number of non-space characters as before.
void TForm23::Edit4Change() {
  QLineEdit* e4 = edits_[4];
  const int caret = e4->cursorPosition();
  const bool atEnd = caret == e4->text().size();
  int digitsBefore = 0;
  for (int i = 0; i < caret && i < e4->text().size(); ++i)
    if (e4->text()[i] != ' ') ++digitsBefore;
  const QString digits = Filter(e4->text(), kHexDigits, 2 * upDown1_->value());
  QString paired;
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 2 == 0) paired.push_back(' ');
    paired.push_back(digits[i]);
  }
  // Returning when nothing changed keeps the caret where it is after a keystroke that was already
  // well formed.
  if (paired == e4->text()) return;
  e4->setText(paired);
  if (atEnd) {
    e4->setCursorPosition(static_cast<int>(paired.size()));
  } else {
    // Each full pair before the caret adds a space, except that right after a completed pair the
    // caret stays before the next space. 3 characters give 4 (after "AB C"), 4 give 5 (after "AB
    // CD") and 2 give 2.
    const int position = digitsBefore + digitsBefore / 2 - (digitsBefore > 0 && digitsBefore % 2 == 0 ? 1 : 0);
    e4->setCursorPosition(std::min(position, static_cast<int>(paired.size())));
  }
}

// The procedure controls follow Edit HDL. The table fields also need Edit table, and the code-file
// controls also need Replace binary, so turning Edit HDL back on restores each subgroup to its own
// checkbox's state.
void TForm23::CheckBox2Click() {
  const bool on = checkBox2_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(comboBox1_), static_cast<QWidget*>(comboBox2_),
                     static_cast<QWidget*>(edits_[8]), static_cast<QWidget*>(checkBox3_),
                     static_cast<QWidget*>(checkBox4_)})
    w->setEnabled(on);
  const bool table = on && checkBox4_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edits_[3]), static_cast<QWidget*>(edits_[4]),
                     static_cast<QWidget*>(edits_[5]), static_cast<QWidget*>(upDown1_),
                     static_cast<QWidget*>(radioThumb_), static_cast<QWidget*>(radioArm_)})
    w->setEnabled(table);
  const bool code = on && checkBox3_->isChecked();
  edits_[1]->setEnabled(code);
  buttons_[1]->setEnabled(code);
}

void TForm23::CheckBox4Click() {
  // Looks at its own checkbox only. That checkbox can be clicked only while CheckBox2Click has
  // left it enabled.
  const bool on = checkBox4_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edits_[3]), static_cast<QWidget*>(edits_[4]),
                     static_cast<QWidget*>(edits_[5]), static_cast<QWidget*>(upDown1_),
                     static_cast<QWidget*>(radioThumb_), static_cast<QWidget*>(radioArm_)})
    w->setEnabled(on);
}

void TForm23::CheckBox3Click() {
  edits_[1]->setEnabled(checkBox3_->isChecked());
  buttons_[1]->setEnabled(checkBox3_->isChecked());
}

void TForm23::CheckBox1Click() {
  edits_[2]->setEnabled(checkBox1_->isChecked());
  buttons_[4]->setEnabled(checkBox1_->isChecked());
}

void TForm23::Button1Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgAllFiles));
  if (!path.empty()) edits_[1]->setText(QString::fromStdString(path));
}

void TForm23::Button7Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgAllFiles));
  if (!path.empty()) edits_[6]->setText(QString::fromStdString(path));
}

void TForm23::Button4Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgPatchAddressFilter));
  if (!path.empty()) edits_[2]->setText(QString::fromStdString(path));
}

// Collects every field into one request, including the fields of unchecked options, with the
// checkbox states sent along as flags. Names are converted to Latin-1 to match how Latin1Text
// displayed them.
void TForm23::Button2Click() {
  if (!tool_) return;
  ProcEditRequest r;
  r.EditHdl = checkBox2_->isChecked();
  r.ProcName = comboBox1_->currentText().toLatin1().toStdString();
  r.InstructionName = comboBox2_->currentText().toLatin1().toStdString();
  r.EditTable = checkBox4_->isChecked();
  r.NewAddress = edits_[5]->text().toStdString();
  r.ParamCount = edits_[3]->text().toStdString();
  r.ParamTypes = edits_[4]->text().toStdString();
  r.Thumb = radioThumb_->isChecked();
  r.CurrentAddress = edits_[8]->text().toStdString();
  r.ReplaceCode = checkBox3_->isChecked();
  r.CodeFile = edits_[1]->text().toStdString();
  r.UsePatchFile = checkBox1_->isChecked();
  r.PatchAddressFile = edits_[2]->text().toStdString();
  // Save log is enabled only on success, but the proposed addresses are read again either way.
  if (tool_->Modify(r)) buttons_[5]->setEnabled(true);
  ShowProposedAddresses();
}

void TForm23::Button6Click() {
  if (!tool_) return;
  if (tool_->AddPatch(edits_[7]->text().toStdString(), edits_[6]->text().toStdString())) {
    buttons_[5]->setEnabled(true);
    ShowProposedAddresses();
  }
}

void TForm23::Button3Click() {
  if (!tool_) return;
  if (tool_->ResetFirmware()) {
    buttons_[5]->setEnabled(true);
    ShowProposedAddresses();
  }
}

void TForm23::Button5Click() { SaveLogText(settings_, memo1_->toPlainText().toStdString() + "\n"); }

// Clearing the log also turns Save log off until the next successful action.
void TForm23::Memo1DblClick() {
  memo1_->clear();
  buttons_[5]->setEnabled(false);
}

bool TForm23::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    Memo1DblClick();
    // Consuming the double-click stops the memo's default word selection.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm23::done(int result) {
  // shown_ makes tool_->Close run once per showing, even if done is reached twice. AfterClose is
  // called only after Close.
  if (shown_ && tool_) {
    shown_ = false;
    tool_->Close();
    if (AfterClose) AfterClose();
  }
  QDialog::done(result);
}

}  // namespace vespera::ui
