/*
 * A modal dialog that edits the Zetra and HPanel tool settings and the default folder of the
 * shared configuration. The constructor lays out one grid row per setting, each an edit filled
 * with the current value plus a browse button. Prepare must run before showing, because it fills
 * the title, labels and tooltips from the message table. The browse buttons fill their edits
 * through the current prompter's file dialogs, and the five option buttons go through the
 * PickOptions hook. OK gathers every edit into ToolSettingsFields, passes them to StoreFields and
 * accepts.
 */
#include "shell/ui/SettingsWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "shell/core/SettingsDialogs.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// clang-format off
constexpr const char* kOptionButtons[] = {"Button3", "Button4", "Button5", "Button6", "Button7"};
// clang-format on

// A file chosen in the open dialog; empty when cancelled.
std::string ChooseFile(const std::string& filter, const std::string& initialDir) {
  FileRequest r;
  r.mode = FileRequest::Mode::Open;
  r.filter = filter;
  r.filterIndex = 1;
  r.initialDir = initialDir;
  const FileChoice c = CurrentPrompter().ChooseFile(r);
  // c.path() is read only when the dialog was accepted, so a cancel gives an empty string, which
  // the callers treat as no choice.
  return c.accepted ? c.path() : std::string();
}
}  // namespace

// layout() must already be the QGridLayout the constructor makes. A null labelName leaves column 0
// free for the caller.
QLineEdit* SettingsWindow::AddRow(int row, const char* labelName, const char* editName, const char* buttonName,
                           const std::string& value, bool speedButton) {
  auto* grid = static_cast<QGridLayout*>(layout());
  if (labelName) {
    auto* label = new QLabel(this);
    label->setObjectName(labelName);
    grid->addWidget(label, row, 0);
  }
  auto* edit = new QLineEdit(Q(value), this);
  edit->setObjectName(editName);
  // Folder rows get tool buttons and option rows get push buttons; later lookups find them with
  // the matching findChild type, so the two kinds must not be swapped.
  QAbstractButton* button = speedButton ? static_cast<QAbstractButton*>(new QToolButton(this))
                                        : static_cast<QAbstractButton*>(new QPushButton(this));
  button->setObjectName(buttonName);
  button->setText("...");
  grid->addWidget(edit, row, 1);
  grid->addWidget(button, row, 2);
  return edit;
}

SettingsWindow::SettingsWindow(TConfiguration& config, QWidget* parent) : QDialog(parent), config_(config) {
  setObjectName("Form24");
  setModal(true);
  // The layout is parented to the dialog and so becomes layout(), which AddRow reads.
  new QGridLayout(this);
  const TConfiguration& c = config_;
  zetraFolderEdit_ = AddRow(0, "Label3", "Edit3", "SpeedButton3", c.Zetra, true);
  decompileOptionsEdit_ = AddRow(1, "Label1", "Edit2", "Button3", c.ZetraDecompile, false);
  compileOptionsEdit_ = AddRow(2, "Label2", "Edit5", "Button4", c.ZetraCompile, false);
  noCommOptionsEdit_ = AddRow(3, "Label5", "Edit6", "Button5", c.ZetraNoComm, false);
  noTracesOptionsEdit_ = AddRow(4, "Label6", "Edit8", "Button6", c.ZetraNoTraces, false);
  memOptionsEdit_ = AddRow(5, "Label8", "Edit9", "Button7", c.ZetraMem, false);
  auto* label9 = new QLabel(this);
  label9->setObjectName("Label9");
  static_cast<QGridLayout*>(layout())->addWidget(label9, 6, 0);  // the second line of Label8
  hpanelFolderEdit_ = AddRow(7, "Label4", "Edit4", "SpeedButton4", c.HPanel, true);
  hpanelWorkEdit_ = AddRow(8, "Label7", "Edit7", "SpeedButton7", c.HPanelWork, true);
  // The default-folder row has a check box in place of its label.
  defaultDirEdit_ = AddRow(9, nullptr, "Edit1", "SpeedButton1", c.DefaultDir, true);
  auto* grid = static_cast<QGridLayout*>(layout());
  useDefaultDirCheck_ = new QCheckBox(this);
  useDefaultDirCheck_->setObjectName("CheckBox1");
  grid->addWidget(useDefaultDirCheck_, 9, 0);
  useDefaultDirCheck_->setChecked(c.IsDefaultDir);
  // The edit and its browse button follow the check box, both at start and on every toggle.
  auto enableDefaultDir = [this](bool on) {
    defaultDirEdit_->setEnabled(on);
    findChild<QToolButton*>("SpeedButton1")->setEnabled(on);
  };
  enableDefaultDir(c.IsDefaultDir);
  connect(useDefaultDirCheck_, &QCheckBox::toggled, this, enableDefaultDir);

  auto* ok = new QPushButton(this);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto* cancel = new QPushButton(this);
  cancel->setObjectName("Button2");
  grid->addWidget(ok, 10, 1);
  grid->addWidget(cancel, 10, 2);
  connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  connect(findChild<QToolButton*>("SpeedButton3"), &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(findChild<QToolButton*>("SpeedButton4"), &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(findChild<QToolButton*>("SpeedButton7"), &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(findChild<QToolButton*>("SpeedButton1"), &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  QLineEdit* optionEdits[] = {decompileOptionsEdit_, compileOptionsEdit_, noCommOptionsEdit_, noTracesOptionsEdit_, memOptionsEdit_};
  // Index i pairs each option edit with kOptionButtons[i], Button3 to Button7, in the same order
  // as the rows.
  for (int i = 0; i < 5; ++i) {
    QLineEdit* edit = optionEdits[i];
    connect(findChild<QPushButton*>(kOptionButtons[i]), &QPushButton::clicked, this, [this, edit] {
      // Without a hook the button does nothing, and a nullopt from the hook leaves the edit
      // unchanged.
      if (!PickOptions) return;
      if (const auto picked = PickOptions(S(edit->text()))) edit->setText(Q(*picked));
    });
  }
  // The dialog starts with no hook, so the five option buttons stay disabled until SetPickOptions
  // gets one.
  SetPickOptions({});
}

void SettingsWindow::SetPickOptions(std::function<std::optional<std::string>(const std::string&)> pick) {
  PickOptions = std::move(pick);
  // The option buttons' enabled state mirrors whether a hook is set.
  for (const char* name : kOptionButtons) findChild<QPushButton*>(name)->setEnabled(PickOptions != nullptr);
}

void SettingsWindow::Prepare() {
  setWindowTitle(Q(Msg(kMsgSettings)));
  const char* optionLabels[] = {"Label1", "Label2", "Label5", "Label6", "Label8", "Label9"};
  // Six consecutive message ids starting at kMsgFirstZetraOption label the five option rows and
  // Label9, the second line of Label8.
  for (int i = 0; i < 6; ++i) findChild<QLabel*>(optionLabels[i])->setText(Q(Msg(kMsgFirstZetraOption + i)));
  findChild<QLabel*>("Label3")->setText(Q(Msg(kMsgZetraDirectory)));
  findChild<QLabel*>("Label4")->setText(Q(Msg(kMsgHPanelDirectory)));
  findChild<QLabel*>("Label7")->setText(Q(Msg(kMsgWorkDirectory)));
  useDefaultDirCheck_->setText(Q(Msg(kMsgUseDefaultDirectory)));
  findChild<QPushButton*>("Button1")->setText(Q(Msg(kMsgOk)));
  findChild<QPushButton*>("Button2")->setText(Q(Msg(kMsgCancel)));
  for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton4", "SpeedButton7"})
    findChild<QToolButton*>(name)->setToolTip(Q(Msg(kMsgBrowse)));
  for (const char* name : kOptionButtons) findChild<QPushButton*>(name)->setToolTip(Q("Zetra " + Msg(kMsgOptions)));
}

void SettingsWindow::SpeedButton3Click() {
  // Zetra.exe is picked, but only its folder is stored.
  const std::string file = ChooseFile("Zetra (Zetra.exe)|Zetra.exe", S(zetraFolderEdit_->text()));
  if (!file.empty()) zetraFolderEdit_->setText(Q(PathWithoutLastPart(file)));
}

void SettingsWindow::SpeedButton4Click() {
  // run.exe lives in the "exe" folder of the tool folder.
  const std::string file = ChooseFile("HPanel (run.exe)|run.exe", S(hpanelFolderEdit_->text()));
  // Two path parts are stripped, so .../HPanel/exe/run.exe gives .../HPanel.
  if (!file.empty()) hpanelFolderEdit_->setText(Q(PathWithoutLastPart(PathWithoutLastPart(file))));
}

void SettingsWindow::SpeedButton1Click() {
  const std::string file = ChooseFile("(*.*)|*.*", S(defaultDirEdit_->text()));
  // Any file can be picked to choose a folder: its name is dropped and the folder is stored.
  if (!file.empty()) defaultDirEdit_->setText(Q(PathWithoutLastPart(file)));
}

void SettingsWindow::SpeedButton7Click() {
  FileRequest r;
  r.mode = FileRequest::Mode::Folder;
  r.title = Msg(kMsgDirectorySelection);
  r.initialDir = S(hpanelWorkEdit_->text());
  const FileChoice c = CurrentPrompter().ChooseFile(r);
  // Uses the prompter's folder mode directly; an empty path leaves the edit unchanged.
  if (c.accepted && !c.path().empty()) hpanelWorkEdit_->setText(Q(c.path()));
}

// Every field is taken as typed and StoreFields gets them all at once, unchanged ones too; Cancel
// stores nothing.
void SettingsWindow::Button1Click() {
  ToolSettingsFields f;
  f.zetra = S(zetraFolderEdit_->text());
  f.hpanel = S(hpanelFolderEdit_->text());
  f.hpanelWork = S(hpanelWorkEdit_->text());
  f.decompile = S(decompileOptionsEdit_->text());
  f.compile = S(compileOptionsEdit_->text());
  f.noComm = S(noCommOptionsEdit_->text());
  f.noTraces = S(noTracesOptionsEdit_->text());
  f.mem = S(memOptionsEdit_->text());
  f.isDefaultDir = useDefaultDirCheck_->isChecked();
  f.defaultDir = S(defaultDirEdit_->text());
  StoreFields(config_, f);
  accept();
}

}  // namespace vespera::ui
