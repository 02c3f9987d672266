/*
 * Drives a ProcPatchTool on a firmware and its tree. SetTarget builds the tool and routes its log
 * lines into the memo and its modified signal to MarkModified. Each show reloads the procedure
 * list into two parallel combos that are kept on the same index. The parameter count, parameter
 * type and address edits are filtered as the user types. The edit, add-patch and reset buttons
 * call the tool. On success they enable the save-log button and refresh the proposed addresses.
 * done closes the tool once per show and then calls AfterClose.
 */
#include "firmware/ui/ProcHdlPatchWindow.h"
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

// Two upper-case hex digits, zero-padded; for example 10 gives "0A".
QString Hex2(std::uint8_t v) { return QString("%1").arg(v, 2, 16, QChar('0')).toUpper(); }

// Only the characters of `allowed`, upper-cased, at most `max` of them.
QString Filter(const QString& text, const QString& allowed, int max) {
  QString out;
  for (QChar c : text.toUpper())
    if (allowed.contains(c) && out.size() < max) out.push_back(c);
  return out;
}

const QString kHexDigits = "0123456789ABCDEF";

}  // namespace

ProcHdlPatchWindow::ProcHdlPatchWindow(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form23");
  setWindowTitle("Inserimento proc_ HDL / Patch");
  // Returns a QWidget*, which is why each result below is cast back to its real type.
  auto name = [](QWidget* w, const char* n) {
    w->setObjectName(n);
    return w;
  };
  // Labels, edits and buttons are stored from index 1, matching the numbers in their object names.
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
  procHdlGroup_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox1"));
  patchAddressGroup_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox2"));
  deletingHdlGroup_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox3"));
  patchGroup_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "GroupBox4"));
  codeModeGroup_ = static_cast<QGroupBox*>(name(new QGroupBox(this), "RadioGroup1"));
  usePatchFileCheck_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox1"));
  editHdlCheck_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox2"));
  replaceBinaryCheck_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox3"));
  editTableCheck_ = static_cast<QCheckBox*>(name(new QCheckBox(this), "CheckBox4"));
  procedureCombo_ = static_cast<QComboBox*>(name(new QComboBox(this), "ComboBox1"));
  instructionCombo_ = static_cast<QComboBox*>(name(new QComboBox(this), "ComboBox2"));
  paramCountSpin_ = static_cast<QSpinBox*>(name(new QSpinBox(this), "UpDown1"));
  radioThumb_ = static_cast<QRadioButton*>(name(new QRadioButton("THUMB", codeModeGroup_), "RadioThumb"));
  radioArm_ = static_cast<QRadioButton*>(name(new QRadioButton("ARM", codeModeGroup_), "RadioArm"));
  logMemo_ = static_cast<QPlainTextEdit*>(name(new QPlainTextEdit(this), "Memo1"));

  procedureCombo_->setEditable(true);
  procedureCombo_->lineEdit()->setMaxLength(9);
  usePatchFileCheck_->setChecked(false);
  for (QCheckBox* c : {editHdlCheck_, replaceBinaryCheck_, editTableCheck_}) c->setChecked(true);
  radioThumb_->setChecked(true);
  // The patch-address file needs CheckBox1. Save-log stays off until a tool action succeeds.
  edits_[2]->setEnabled(false);
  buttons_[4]->setEnabled(false);
  buttons_[5]->setEnabled(false);
  // The parameter count is one hex digit; Edit3Change limits it to 0..B.
  edits_[3]->setMaxLength(1);
  edits_[5]->setMaxLength(6);
  edits_[7]->setMaxLength(6);
  edits_[8]->setMaxLength(6);
  // Shows the selected procedure's current address, which only ShowProcedure fills.
  edits_[8]->setReadOnly(true);
  paramCountSpin_->setRange(0, kHdlMaxParams);
  logMemo_->setReadOnly(true);
  logMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  logMemo_->viewport()->installEventFilter(this);

  // Layout: reset, patch, proc_ HDL with its patch-address file, the log and the buttons.
  auto* layout = new QVBoxLayout(this);
  auto* g3 = new QGridLayout(deletingHdlGroup_);
  g3->addWidget(labels_[12], 0, 0);
  g3->addWidget(labels_[13], 1, 0);
  g3->addWidget(buttons_[3], 0, 1, 2, 1);
  auto* g4 = new QGridLayout(patchGroup_);
  g4->addWidget(labels_[10], 0, 0);
  g4->addWidget(edits_[6], 0, 1);
  g4->addWidget(buttons_[7], 0, 2);
  g4->addWidget(labels_[11], 1, 0);
  g4->addWidget(edits_[7], 1, 1);
  g4->addWidget(buttons_[6], 1, 2);
  auto* r1 = new QVBoxLayout(codeModeGroup_);
  r1->addWidget(radioThumb_);
  r1->addWidget(radioArm_);
  auto* g1 = new QGridLayout(procHdlGroup_);
  g1->addWidget(editHdlCheck_, 0, 0);
  g1->addWidget(labels_[2], 1, 0, 1, 4);
  g1->addWidget(labels_[1], 2, 0);
  g1->addWidget(procedureCombo_, 2, 1);
  g1->addWidget(labels_[14], 2, 2);
  g1->addWidget(labels_[15], 3, 2);
  g1->addWidget(edits_[8], 2, 3);
  g1->addWidget(labels_[9], 3, 0);
  g1->addWidget(instructionCombo_, 3, 1);
  g1->addWidget(editTableCheck_, 4, 0);
  g1->addWidget(labels_[4], 5, 0);
  g1->addWidget(labels_[8], 5, 1);
  g1->addWidget(edits_[3], 5, 2);
  g1->addWidget(paramCountSpin_, 5, 3);
  g1->addWidget(labels_[5], 6, 0);
  g1->addWidget(labels_[6], 6, 1);
  g1->addWidget(edits_[4], 6, 2, 1, 2);
  g1->addWidget(codeModeGroup_, 7, 0, 1, 2);
  g1->addWidget(labels_[7], 7, 2);
  g1->addWidget(edits_[5], 7, 3);
  g1->addWidget(replaceBinaryCheck_, 8, 0);
  g1->addWidget(labels_[3], 9, 0);
  g1->addWidget(edits_[1], 9, 1, 1, 2);
  g1->addWidget(buttons_[1], 9, 3);
  auto* g2 = new QGridLayout(patchAddressGroup_);
  g2->addWidget(usePatchFileCheck_, 0, 0);
  g2->addWidget(edits_[2], 0, 1);
  g2->addWidget(buttons_[4], 0, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(buttons_[2]);
  bottom->addWidget(buttons_[5]);
  for (QWidget* w : {static_cast<QWidget*>(deletingHdlGroup_), static_cast<QWidget*>(patchGroup_),
                     static_cast<QWidget*>(procHdlGroup_), static_cast<QWidget*>(patchAddressGroup_),
                     static_cast<QWidget*>(logMemo_)})
    layout->addWidget(w);
  layout->addLayout(bottom);
  SetCaptions();

  // activated fires only on user choices, so the setCurrentIndex calls in the change handlers do
  // not trigger each other.
  connect(procedureCombo_, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(instructionCombo_, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(usePatchFileCheck_, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(editHdlCheck_, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(replaceBinaryCheck_, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  connect(editTableCheck_, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(buttons_[2], &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(buttons_[3], &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(buttons_[5], &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(buttons_[6], &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(buttons_[7], &QPushButton::clicked, this, [this] { Button7Click(); });
  // textChanged also fires on setText, so ShowProcedure and the spin box both pass their values
  // through Edit3Change. Edit4 uses textEdited, so its own setText does not re-enter.
  connect(edits_[3], &QLineEdit::textChanged, this, [this] { Edit3Change(); });
  connect(edits_[4], &QLineEdit::textEdited, this, [this] { Edit4Change(); });
  for (int i : {5, 7}) {
    QLineEdit* e = edits_[i];
    connect(e, &QLineEdit::textEdited, this, [e] {
      const int caret = e->cursorPosition();
      e->setText(Filter(e->text(), kHexDigits, 6));
      // The caret is clamped, since filtering can make the text shorter than the old caret
      // position.
      e->setCursorPosition(std::min(caret, static_cast<int>(e->text().size())));
    });
  }
  connect(paramCountSpin_, &QSpinBox::valueChanged, this, [this](int v) {
    const QString digit = QString::number(v, 16).toUpper();
    // Edit3Change sets the spin box only when it differs, which ends the round trip between the
    // two.
    if (edits_[3]->text() != digit) edits_[3]->setText(digit);
  });
}

void ProcHdlPatchWindow::SetCaptions() {
  setWindowTitle(MsgText(kMsgProcToolCaption));
  deletingHdlGroup_->setTitle(MsgText(kMsgDeletingHdl) + " ");
  labels_[12]->setText(MsgText(kMsgDeleteZone1));
  labels_[13]->setText(MsgText(kMsgDeleteZone2));
  buttons_[3]->setText(MsgText(kMsgResetFirmware));
  patchGroup_->setTitle(" Patch ");
  labels_[10]->setText(MsgText(kMsgFile));
  buttons_[7]->setText(MsgText(kMsgBrowse));
  labels_[11]->setText(MsgText(kMsgPatchAddress));
  buttons_[6]->setText(MsgText(kMsgAddPatch));
  procHdlGroup_->setTitle(MsgText(kMsgProcHdl) + " ");
  editHdlCheck_->setText(MsgText(kMsgEditHdl));
  labels_[2]->setText(MsgText(kMsgSelectProc));
  labels_[1]->setText(MsgText(kMsgReplace));
  labels_[14]->setText(MsgText(kMsgCurrentAddress1));
  labels_[15]->setText(MsgText(kMsgCurrentAddress2));
  labels_[9]->setText(MsgText(kMsgSymbolicName));
  editTableCheck_->setText(MsgText(kMsgEditTable));
  labels_[4]->setText(MsgText(kMsgParamCount));
  labels_[8]->setText(MsgText(kMsgInHex));
  labels_[5]->setText(MsgText(kMsgParamTypes));
  labels_[6]->setText(MsgText(kMsgInHex2));
  codeModeGroup_->setTitle(MsgText(kMsgAssemblyKind) + " ");
  labels_[7]->setText(MsgText(kMsgNewAddress));
  replaceBinaryCheck_->setText(MsgText(kMsgReplaceBinary));
  labels_[3]->setText(MsgText(kMsgFile));
  buttons_[1]->setText(MsgText(kMsgBrowse));
  patchAddressGroup_->setTitle(MsgText(kMsgPatchAddressGroup) + " ");
  usePatchFileCheck_->setText(MsgText(kMsgUsePatchFile));
  buttons_[4]->setText(MsgText(kMsgBrowse));
  buttons_[2]->setText(MsgText(kMsgEdit));
  buttons_[5]->setText(MsgText(kMsgSaveLog));
}

void ProcHdlPatchWindow::SetTarget(TFirmware* firmware, TTreeModel* tree) {
  firmware_ = firmware;
  tree_ = tree;
  // The old tool is dropped first, so a null firmware or tree leaves no tool, and every button
  // handler then returns early.
  tool_.reset();
  if (!firmware || !tree) return;
  tool_ = std::make_unique<ProcPatchTool>(*firmware, *tree);
  tool_->OnLog = [this](const std::string& line) {
    logMemo_->appendPlainText(QString::fromStdString(line));
    logMemo_->repaint();
  };
  tool_->OnModified = [this] {
    if (MarkModified) MarkModified();
  };
}

void ProcHdlPatchWindow::showEvent(QShowEvent* event) {
  shown_ = true;
  // Without a tool the list is empty, so both combos are left empty.
  procs_ = tool_ ? tool_->Procedures() : std::vector<ProcChoice>{};
  procedureCombo_->clear();
  instructionCombo_->clear();
  for (const ProcChoice& p : procs_) {
    procedureCombo_->addItem(Latin1Text(p.Name));
    instructionCombo_->addItem(Latin1Text(p.Instruction));
  }
  if (!procs_.empty()) {
    procedureCombo_->setCurrentIndex(0);
    instructionCombo_->setCurrentIndex(0);
    ShowProcedure(0);
  }
  // Runs after ShowProcedure, so the proposed new address overwrites the value in edit 5.
  ShowProposedAddresses();
  SetCaptions();
  QDialog::showEvent(event);
}

void ProcHdlPatchWindow::ShowProposedAddresses() {
  if (!tool_) return;
  edits_[7]->setText(QString::fromStdString(tool_->ProposedPatchAddress()));
  edits_[5]->setText(QString::fromStdString(tool_->ProposedProcAddress()));
}

void ProcHdlPatchWindow::ShowProcedure(int index) {
  // Rejects -1, which an empty combo reports as its current index.
  if (index < 0 || index >= static_cast<int>(procs_.size())) return;
  const ProcChoice& p = procs_[static_cast<std::size_t>(index)];
  edits_[3]->setText(QString::number(p.ParamCount, 16).toUpper());
  QStringList pairs;
  // Types are shown as space-separated pairs, such as "01 0A", the format Edit4Change keeps.
  for (std::uint8_t t : p.ParamTypes) pairs << Hex2(t);
  edits_[4]->setText(pairs.join(' '));
  edits_[8]->setText(QString::fromStdString(p.AddressDigits));
  (p.Thumb ? radioThumb_ : radioArm_)->setChecked(true);
}

void ProcHdlPatchWindow::ComboBox1Change() {
  const int i = procedureCombo_->currentIndex();
  // The two combos list the same procedures in the same order, so one index selects the same entry
  // in both.
  if (i >= 0 && i < instructionCombo_->count()) instructionCombo_->setCurrentIndex(i);
  ShowProcedure(i);
}

void ProcHdlPatchWindow::ComboBox2Change() {
  const int i = instructionCombo_->currentIndex();
  if (i >= 0 && i < procedureCombo_->count()) procedureCombo_->setCurrentIndex(i);
  ShowProcedure(i);
}

void ProcHdlPatchWindow::Edit3Change() {
  QLineEdit* e3 = edits_[3];
  QLineEdit* e4 = edits_[4];
  const QString clean = Filter(e3->text(), "0123456789AB", 1);
  if (clean.isEmpty() || clean != e3->text()) {
    // Anything outside 0..B is dropped, and empty becomes "0"; for example "c" gives "0". setText
    // re-runs this handler with the clean text, so this pass stops here.
    e3->setText(clean.isEmpty() ? "0" : clean);
    return;  // runs again with the cleaned text
  }
  const int n = clean.toInt(nullptr, 16);
  // n pairs with single spaces take 3n - 1 characters; for example n = 3 gives "01 02 03", 8
  // characters. Zero parameters allow none.
  const int max = n == 0 ? 0 : n == 1 ? 2 : 3 * n - 1;
  e4->setReadOnly(max == 0);
  // Kept at least 1; at zero parameters the field is read-only and emptied instead.
  e4->setMaxLength(std::max(max, 1));
  e4->setText(e4->text().left(max));
  if (paramCountSpin_->value() != n) paramCountSpin_->setValue(n);
  // Selecting the digit lets the next keystroke replace it.
  e3->selectAll();
}

void ProcHdlPatchWindow::Edit4Change() {
  QLineEdit* e4 = edits_[4];
  const int caret = e4->cursorPosition();
  const bool atEnd = caret == e4->text().size();
  int digitsBefore = 0;
  for (int i = 0; i < caret && i < e4->text().size(); ++i)
    if (e4->text()[i] != ' ') ++digitsBefore;
  // Keeps at most two hex digits per parameter, without spaces, before regrouping them into pairs.
  const QString digits = Filter(e4->text(), kHexDigits, 2 * paramCountSpin_->value());
  QString paired;
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 2 == 0) paired.push_back(' ');
    paired.push_back(digits[i]);
  }
  if (paired == e4->text()) return;
  e4->setText(paired);
  if (atEnd) {
    e4->setCursorPosition(static_cast<int>(paired.size()));
  } else {
    // Puts the caret back after the same number of digits. For example, 3 digits give 3 + 1 = 4,
    // which is after "AB C". 4 digits give 4 + 2 - 1 = 5, which is after "AB CD" but before the
    // following space.
    const int position = digitsBefore + digitsBefore / 2 - (digitsBefore > 0 && digitsBefore % 2 == 0 ? 1 : 0);
    e4->setCursorPosition(std::min(position, static_cast<int>(paired.size())));
  }
}

void ProcHdlPatchWindow::CheckBox2Click() {
  const bool on = editHdlCheck_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(procedureCombo_), static_cast<QWidget*>(instructionCombo_),
                     static_cast<QWidget*>(edits_[8]), static_cast<QWidget*>(replaceBinaryCheck_),
                     static_cast<QWidget*>(editTableCheck_)})
    w->setEnabled(on);
  // The table and code controls need both this box and their own box.
  const bool table = on && editTableCheck_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edits_[3]), static_cast<QWidget*>(edits_[4]),
                     static_cast<QWidget*>(edits_[5]), static_cast<QWidget*>(paramCountSpin_),
                     static_cast<QWidget*>(radioThumb_), static_cast<QWidget*>(radioArm_)})
    w->setEnabled(table);
  const bool code = on && replaceBinaryCheck_->isChecked();
  edits_[1]->setEnabled(code);
  buttons_[1]->setEnabled(code);
}

// Ignores editHdlCheck_. That is enough because this box can only be clicked while CheckBox2Click
// keeps it enabled.
void ProcHdlPatchWindow::CheckBox4Click() {
  const bool on = editTableCheck_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edits_[3]), static_cast<QWidget*>(edits_[4]),
                     static_cast<QWidget*>(edits_[5]), static_cast<QWidget*>(paramCountSpin_),
                     static_cast<QWidget*>(radioThumb_), static_cast<QWidget*>(radioArm_)})
    w->setEnabled(on);
}

void ProcHdlPatchWindow::CheckBox3Click() {
  edits_[1]->setEnabled(replaceBinaryCheck_->isChecked());
  buttons_[1]->setEnabled(replaceBinaryCheck_->isChecked());
}

void ProcHdlPatchWindow::CheckBox1Click() {
  edits_[2]->setEnabled(usePatchFileCheck_->isChecked());
  buttons_[4]->setEnabled(usePatchFileCheck_->isChecked());
}

void ProcHdlPatchWindow::Button1Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgAllFiles));
  if (!path.empty()) edits_[1]->setText(QString::fromStdString(path));
}

void ProcHdlPatchWindow::Button7Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgAllFiles));
  if (!path.empty()) edits_[6]->setText(QString::fromStdString(path));
}

void ProcHdlPatchWindow::Button4Click() {
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgPatchAddressFilter));
  if (!path.empty()) edits_[2]->setText(QString::fromStdString(path));
}

void ProcHdlPatchWindow::Button2Click() {
  if (!tool_) return;
  ProcEditRequest r;
  r.EditHdl = editHdlCheck_->isChecked();
  // Latin-1, to match the Latin1Text used when the names were listed.
  r.ProcName = procedureCombo_->currentText().toLatin1().toStdString();
  r.InstructionName = instructionCombo_->currentText().toLatin1().toStdString();
  r.EditTable = editTableCheck_->isChecked();
  r.NewAddress = edits_[5]->text().toStdString();
  r.ParamCount = edits_[3]->text().toStdString();
  r.ParamTypes = edits_[4]->text().toStdString();
  r.Thumb = radioThumb_->isChecked();
  r.CurrentAddress = edits_[8]->text().toStdString();
  r.ReplaceCode = replaceBinaryCheck_->isChecked();
  r.CodeFile = edits_[1]->text().toStdString();
  r.UsePatchFile = usePatchFileCheck_->isChecked();
  r.PatchAddressFile = edits_[2]->text().toStdString();
  // The proposed addresses are refreshed even when Modify fails; save-log is enabled only on
  // success.
  if (tool_->Modify(r)) buttons_[5]->setEnabled(true);
  ShowProposedAddresses();
}

void ProcHdlPatchWindow::Button6Click() {
  if (!tool_) return;
  if (tool_->AddPatch(edits_[7]->text().toStdString(), edits_[6]->text().toStdString())) {
    buttons_[5]->setEnabled(true);
    ShowProposedAddresses();
  }
}

void ProcHdlPatchWindow::Button3Click() {
  if (!tool_) return;
  if (tool_->ResetFirmware()) {
    buttons_[5]->setEnabled(true);
    ShowProposedAddresses();
  }
}

void ProcHdlPatchWindow::Button5Click() { SaveLogText(settings_, logMemo_->toPlainText().toStdString() + "\n"); }

void ProcHdlPatchWindow::Memo1DblClick() {
  logMemo_->clear();
  // A cleared log has nothing to save, so the button goes off again.
  buttons_[5]->setEnabled(false);
}

bool ProcHdlPatchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == logMemo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    Memo1DblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ProcHdlPatchWindow::done(int result) {
  // shown_ makes the tool close only once per show, and not at all when done comes without a show.
  if (shown_ && tool_) {
    shown_ = false;
    tool_->Close();
    if (AfterClose) AfterClose();
  }
  QDialog::done(result);
}

}  // namespace vespera::ui
