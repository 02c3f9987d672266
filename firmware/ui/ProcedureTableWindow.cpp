/*
 * Drives the procedure-table dialog: a File menu and a three-column list over a PrtEditor that
 * holds the table. Opening a ".prt" file loads the editor, refills the list and turns on Import,
 * Save As and Export, which are off until then. Import and a header click change the editor's
 * rows, and the list is then rebuilt from them. Save As and Export write the editor's table to a
 * chosen file. OK and Cancel only close the dialog, because every action has already read or
 * written its file.
 */
#include "firmware/ui/ProcedureTableWindow.h"
#include "base/messages/MessageIds.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/messages/Prompter.h"

namespace vespera::ui {

namespace {
// Filters are written as a description, a bar and a pattern, the form that ChooseOpenFile and
// FileRequest receive here.
constexpr const char* kPrtFilter = "Procedures table file (*.prt)|*.prt";
constexpr const char* kTextFilter = "Text file (*.txt)|*.txt";

// Falls back to the design caption when the main window lent none; for example, an empty
// FileCaption gives "File".
QString Or(const QString& given, const char* design) { return given.isEmpty() ? QString(design) : given; }
}  // namespace

ProcedureTableWindow::ProcedureTableWindow(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form25");
  setWindowTitle("DuzIdeded");
  auto* layout = new QVBoxLayout(this);
  menu_ = new QMenuBar(this);
  menu_->setObjectName("MainMenu1");
  fileMenu_ = menu_->addMenu("File");
  fileMenu_->setObjectName("File1");
  openAction_ = fileMenu_->addAction("Apri...");
  openAction_->setObjectName("Open1");
  importAction_ = fileMenu_->addAction("Importa...");
  importAction_->setObjectName("Import1");
  fileMenu_->addSeparator();
  saveAsAction_ = fileMenu_->addAction("Salva con nome...");
  saveAsAction_->setObjectName("Saveas1");
  exportAction_ = fileMenu_->addAction("Esporta...");
  exportAction_->setObjectName("Export1");
  // These actions need a loaded table, and Open1Click turns them on.
  for (QAction* a : {importAction_, saveAsAction_, exportAction_}) a->setEnabled(false);
  layout->setMenuBar(menu_);

  procedureList_ = new QTreeWidget(this);
  procedureList_->setObjectName("ListView1");
  procedureList_->setRootIsDecorated(false);
  procedureList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  procedureList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  procedureList_->setHeaderLabels({"Index", "Section", "Function"});
  procedureList_->setColumnWidth(1, 100);
  procedureList_->setColumnWidth(2, 450);
  // Clickable headers are what make a column click reach ListView1ColumnClick for sorting.
  procedureList_->header()->setSectionsClickable(true);
  layout->addWidget(procedureList_);

  auto* buttons = new QHBoxLayout;
  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("Button1");
  cancelButton_ = new QPushButton("Cancella", this);
  cancelButton_->setObjectName("Button2");
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  layout->addLayout(buttons);
  resize(640, 480);

  connect(openAction_, &QAction::triggered, this, [this] { Open1Click(); });
  connect(importAction_, &QAction::triggered, this, [this] { Import1Click(); });
  connect(saveAsAction_, &QAction::triggered, this, [this] { Saveas1Click(); });
  connect(exportAction_, &QAction::triggered, this, [this] { Export1Click(); });
  connect(procedureList_->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void ProcedureTableWindow::showEvent(QShowEvent* event) {
  // The '&' accelerator markers of a caption lent by a menu item are removed so they don't appear
  // in the title bar.
  setWindowTitle(QString(Or(Caption, "DuzIdeded")).remove('&'));
  fileMenu_->setTitle(Or(FileCaption, "File"));
  openAction_->setText(Or(OpenCaption, "Apri..."));
  saveAsAction_->setText(Or(SaveAsCaption, "Salva con nome..."));
  importAction_->setText(MsgText(kMsgImport));
  exportAction_->setText(MsgText(kMsgExport));
  okButton_->setText(MsgText(kMsgOk));
  cancelButton_->setText(MsgText(kMsgCancel));
  QDialog::showEvent(event);
}

void ProcedureTableWindow::FillList() {
  // Rebuilds every row from the editor, so the list always mirrors the editor's current order and
  // content.
  procedureList_->clear();
  for (const PrtRow& r : editor_.Rows()) {
    auto* item = new QTreeWidgetItem(procedureList_);
    item->setText(0, QString::number(r.Number));
    item->setText(1, Latin1Text(r.Section));
    item->setText(2, Latin1Text(r.Function));
  }
}

void ProcedureTableWindow::Open1Click() {
  const std::string path = ChooseOpenFile(settings_, kPrtFilter, nullptr, 0);
  if (path.empty()) return;
  // The list is emptied before loading. The title gets the file name only when Open succeeds, but
  // the list refill and the enabling of the actions run either way.
  procedureList_->clear();
  if (editor_.Open(path)) setWindowTitle("DuzIdeded - " + QString::fromStdString(editor_.FileName()));
  FillList();
  for (QAction* a : {importAction_, saveAsAction_, exportAction_}) a->setEnabled(true);
}

// Returns an empty string when the user cancels, which the callers treat as "do nothing". The
// dialog starts in the last opened directory when the settings hold one.
std::string ProcedureTableWindow::ChooseSave(const std::string& filter) {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.filter = filter;
  request.filterIndex = 0;
  if (settings_.LastOpenedDirectory) request.initialDir = *settings_.LastOpenedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  return choice.accepted ? choice.path() : std::string();
}

void ProcedureTableWindow::Saveas1Click() {
  const std::string path = ChooseSave(kPrtFilter);
  if (!path.empty()) editor_.SaveAs(path);
}

void ProcedureTableWindow::Export1Click() {
  const std::string path = ChooseSave(kTextFilter);
  if (!path.empty()) editor_.Export(path);
}

void ProcedureTableWindow::Import1Click() {
  const std::string path = ChooseOpenFile(settings_, kTextFilter, nullptr, 1);
  if (path.empty()) return;
  editor_.Import(path);
  FillList();
}

// The editor's rows are sorted, not the widget's items, and the list is then refilled from the
// editor.
void ProcedureTableWindow::ListView1ColumnClick(int column) {
  editor_.Sort(column);
  FillList();
}

}  // namespace vespera::ui
