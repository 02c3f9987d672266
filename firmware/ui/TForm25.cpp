/*
 * A dialog that shows a procedures table (.prt) as a three-column list. The user can open a table,
 * import rows from text, save the table under a new name, export it as text, and reorder it by
 * clicking a column header. The editor_ member holds the table. Each file action gets a path from
 * ChooseOpenFile or ChooseSave and hands it to editor_. Where rows can change, the list is rebuilt
 * with FillList, which clears the view and copies all of editor_'s rows afresh. Captions are
 * applied again from the caption fields and the message table each time the dialog is shown.
 */
#include "firmware/ui/TForm25.h"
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
// Filters use the "description|pattern" form and are passed to the prompter unchanged.
constexpr const char* kPrtFilter = "Procedures table file (*.prt)|*.prt";
constexpr const char* kTextFilter = "Text file (*.txt)|*.txt";

// An empty caption means the owner set none, so the design-time text is used instead.
QString Or(const QString& given, const char* design) { return given.isEmpty() ? QString(design) : given; }
}  // namespace

TForm25::TForm25(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form25");
  setWindowTitle("DuzIdeded");
  auto* layout = new QVBoxLayout(this);
  menu_ = new QMenuBar(this);
  menu_->setObjectName("MainMenu1");
  file1_ = menu_->addMenu("File");
  file1_->setObjectName("File1");
  open1_ = file1_->addAction("Apri...");
  open1_->setObjectName("Open1");
  import1_ = file1_->addAction("Importa...");
  import1_->setObjectName("Import1");
  file1_->addSeparator();
  saveas1_ = file1_->addAction("Salva con nome...");
  saveas1_->setObjectName("Saveas1");
  export1_ = file1_->addAction("Esporta...");
  export1_->setObjectName("Export1");
  // These three only make sense once a table has been chosen, so they stay off until Open1Click
  // turns them on.
  for (QAction* a : {import1_, saveas1_, export1_}) a->setEnabled(false);
  layout->setMenuBar(menu_);

  listView1_ = new QTreeWidget(this);
  listView1_->setObjectName("ListView1");
  listView1_->setRootIsDecorated(false);
  listView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView1_->setHeaderLabels({"Index", "Section", "Function"});
  listView1_->setColumnWidth(1, 100);
  listView1_->setColumnWidth(2, 450);
  // Header clicks reach ListView1ColumnClick through sectionClicked. The view's own sorting stays
  // off, so row order comes only from editor_.Sort.
  listView1_->header()->setSectionsClickable(true);
  layout->addWidget(listView1_);

  auto* buttons = new QHBoxLayout;
  button1_ = new QPushButton("OK", this);
  button1_->setObjectName("Button1");
  button2_ = new QPushButton("Cancella", this);
  button2_->setObjectName("Button2");
  buttons->addStretch();
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  layout->addLayout(buttons);
  resize(640, 480);

  connect(open1_, &QAction::triggered, this, [this] { Open1Click(); });
  connect(import1_, &QAction::triggered, this, [this] { Import1Click(); });
  connect(saveas1_, &QAction::triggered, this, [this] { Saveas1Click(); });
  connect(export1_, &QAction::triggered, this, [this] { Export1Click(); });
  connect(listView1_->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });
  // OK accepts and Cancella rejects; either one closes the dialog with that result.
  connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
  connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on every show, so a caption set by the owner, or a message table switched since the last
// show, takes effect the next time the dialog opens.
void TForm25::showEvent(QShowEvent* event) {
  // Ampersands are removed because a window title shows them as they are, while the same caption
  // may carry them as shortcut markers elsewhere.
  setWindowTitle(QString(Or(Caption, "DuzIdeded")).remove('&'));
  file1_->setTitle(Or(FileCaption, "File"));
  open1_->setText(Or(OpenCaption, "Apri..."));
  saveas1_->setText(Or(SaveAsCaption, "Salva con nome..."));
  import1_->setText(MsgText(kMsgImport));
  export1_->setText(MsgText(kMsgExport));
  button1_->setText(MsgText(kMsgOk));
  button2_->setText(MsgText(kMsgCancel));
  // The base handler runs last, so the new texts are already in place when the dialog appears.
  QDialog::showEvent(event);
}

void TForm25::FillList() {
  // Rebuilding from scratch keeps the view in step with editor_ after an open, an import or a
  // sort, at the cost of recreating every item.
  listView1_->clear();
  for (const PrtRow& r : editor_.Rows()) {
    auto* item = new QTreeWidgetItem(listView1_);
    item->setText(0, QString::number(r.Number));
    // Section and function names are turned into text with Latin1Text, one character per byte.
    item->setText(1, Latin1Text(r.Section));
    item->setText(2, Latin1Text(r.Function));
  }
}

void TForm25::Open1Click() {
  const std::string path = ChooseOpenFile(settings_, kPrtFilter, nullptr, 0);
  // An empty path means the user cancelled, so the table, list and title stay as they were.
  if (path.empty()) return;
  listView1_->clear();
  // The title changes only when Open succeeds. The list is still refilled from whatever rows the
  // editor holds afterwards.
  if (editor_.Open(path)) setWindowTitle("DuzIdeded - " + QString::fromStdString(editor_.FileName()));
  FillList();
  for (QAction* a : {import1_, saveas1_, export1_}) a->setEnabled(true);
}

// Shared by Save as and Export. Starts on filter row 0, and in the last opened folder when that
// pointer is set. Returns "" on cancel, which both callers test with empty().
std::string TForm25::ChooseSave(const std::string& filter) {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.filter = filter;
  request.filterIndex = 0;
  if (settings_.LastOpenedDirectory) request.initialDir = *settings_.LastOpenedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  return choice.accepted ? choice.path() : std::string();
}

void TForm25::Saveas1Click() {
  const std::string path = ChooseSave(kPrtFilter);
  // editor_ decides the file's contents; this only supplies the chosen path.
  if (!path.empty()) editor_.SaveAs(path);
}

void TForm25::Export1Click() {
  const std::string path = ChooseSave(kTextFilter);
  if (!path.empty()) editor_.Export(path);
}

// Import adds to or replaces editor_'s rows; it leaves the menu state alone and only refreshes the
// list.
void TForm25::Import1Click() {
  const std::string path = ChooseOpenFile(settings_, kTextFilter, nullptr, 1);
  if (path.empty()) return;
  editor_.Import(path);
  FillList();
}

// column is the clicked header's index, 0 to 2 for Index, Section and Function. editor_ reorders
// its rows and the list is rebuilt in the new order.
void TForm25::ListView1ColumnClick(int column) {
  editor_.Sort(column);
  FillList();
}

}  // namespace vespera::ui
