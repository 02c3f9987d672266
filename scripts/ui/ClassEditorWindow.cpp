/*
 * Edits a TMHWClass through a grid of its variables (index, name, type) with a panel for the
 * selected variable, list commands to insert, delete, move, sort and find duplicates, and a
 * read-only highlighted textual view of the Listing that can take the place of the grid. shown_
 * holds the index of the variable in the panel, and Current() resolves it or gives null. Each list
 * command first calls CommitEdits so that typed panel values reach the model. It then rebuilds
 * through MostrarVariables, SelectRow and MostrarDatos, in that order. Signal handlers check
 * Updating() so that the window's own refills are not taken for user edits. StoreModel stores
 * through StoreClassesKeepingScripts.
 */
#include "scripts/ui/ClassEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/TextCodec.h"
#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "scripts/model/HighlightRules.h"
#include "scripts/model/ScriptRetarget.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/ScriptEditControl.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/ModelEditor.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {

QString M(int id) { return MsgText(id); }
// Pads a message with a space on each side for use as a group box title.
QString Boxed(int id) { return " " + M(id) + " "; }

QString NumberText(std::int32_t value) { return QString::number(value); }

// The grid's columns: the index, the name and the type.
constexpr int kColumnWidths[] = {40, 117, 117};

}  // namespace

ClassEditorWindow* ClassEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  // The lambda only builds the window over the model; reading the model and reporting a failure
  // with kMsgClassCannotRead are left to CreateOverModel.
  return CreateOverModel(node, kMsgClassCannotRead, TMHWClass::Create,
                         [&](std::unique_ptr<TMHWClass> cls) { return new ClassEditorWindow(host, node, std::move(cls)); });
}

ClassEditorWindow::ClassEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWClass> cls)
    : EditorWindow(host, node, kMsgClassEditor), class_(std::move(cls)) {
  setObjectName("Form16");
  BuildControls();
  BuildViewMenu();
  {
    UpdatingScope updating(*this);
    // Item i shows i in upper-case hex, then " - " and the type text, so index 10 starts with "A";
    // the item index equals the type code, which MostrarDatos and ComboBox1Change rely on.
    for (int i = 0; i < kVariableTypeCount; ++i)
      ComboBox1_->addItem(QString::number(i, 16).toUpper() + " - " +
                          Latin1Text(VariableTypeTable[static_cast<std::size_t>(i)].type));
    ShowView(class_->Listing);
    // The grid is filled first, so SelectRow(0) finds a row; with no variables it clears the
    // selection and MostrarDatos(-1) shows an empty, disabled panel.
    MostrarVariables();
    SelectRow(0);
    MostrarDatos(class_->Variables.empty() ? -1 : 0);
  }
  CambiaIdioma();
  resize(640, 480);
  // Cleared last, so building and filling the window leave it unmodified.
  SetModificado(false);
}

ClassEditorWindow::~ClassEditorWindow() = default;

// ---------------------------------------------------------------- controls

void ClassEditorWindow::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  // The grid and the fields beside it, or the fields below the grid in a
  // window too narrow for both (ArrangeForWidth).
  auto* body = new QHBoxLayout;
  // Kept so that ArrangeForWidth can place the grid and the fields side by side or one above the
  // other.
  body_ = body;
  outer->addLayout(body, 1);

  // The grid (or the textual view in its place) on the left.
  auto* left = new QVBoxLayout;
  body->addLayout(left, 1);
  StringGrid1_ = Make<QTableWidget>(this, "StringGrid1");
  StringGrid1_->setColumnCount(3);
  for (int c = 0; c < 3; ++c) StringGrid1_->setColumnWidth(c, kColumnWidths[c]);
  StringGrid1_->verticalHeader()->setVisible(true);
  // A row header can be dragged, and that drag is how a variable is moved (see the sectionMoved
  // handler below).
  StringGrid1_->verticalHeader()->setSectionsMovable(true);
  StringGrid1_->verticalHeader()->setDefaultSectionSize(20);
  StringGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited in place; every change goes through the panel on the right.
  StringGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1_->horizontalHeader()->setStretchLastSection(true);
  Label9_ = MakeLabel(this, "Label9", StringGrid1_);
  left->addWidget(Label9_);
  left->addWidget(StringGrid1_, 1);
  // The textual view is read-only, opens its own context menu and stays hidden until SpeedButton2
  // shows it.
  SynEdit1_ = new ScriptEditControl(this);
  SynEdit1_->setObjectName("SynEdit1");
  lexer_ = new HighlightLexer(SynEdit1_);
  SynEdit1_->setLexer(lexer_);
  SynEdit1_->setReadOnly(true);
  SynEdit1_->setContextMenuPolicy(Qt::CustomContextMenu);
  SynEdit1_->setVisible(false);
  left->addWidget(SynEdit1_, 1);

  // The class, the variable and the duplicates on the right.
  auto* right = new QVBoxLayout;
  body->addLayout(right);
  GroupBox2_ = Make<QGroupBox>(this, "GroupBox2");
  auto* classBox = new QHBoxLayout(GroupBox2_);
  Edit7_ = Make<QLineEdit>(GroupBox2_, "Edit7");
  // The class name and the variable name are both limited to kClassNameMax characters.
  LimitTyping(Edit7_, static_cast<int>(kClassNameMax));
  Label8_ = MakeLabel(GroupBox2_, "Label8", Edit7_);
  classBox->addWidget(Label8_);
  classBox->addWidget(Edit7_, 1);
  right->addWidget(GroupBox2_);

  GroupBox1_ = Make<QGroupBox>(this, "GroupBox1");
  auto* grid = new QGridLayout(GroupBox1_);
  Edit1_ = Make<QLineEdit>(GroupBox1_, "Edit1");
  LimitTyping(Edit1_, static_cast<int>(kClassNameMax));
  ComboBox1_ = Make<QComboBox>(GroupBox1_, "ComboBox1");
  // As wide as its column; a few characters at least (the list shows the
  // whole types), so that the fields fit a narrow window.
  ComboBox1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ComboBox1_->setMinimumContentsLength(4);
  Edit3_ = Make<QLineEdit>(GroupBox1_, "Edit3");
  Edit4_ = Make<QLineEdit>(GroupBox1_, "Edit4");
  Edit5_ = Make<QLineEdit>(GroupBox1_, "Edit5");
  Edit6_ = Make<QLineEdit>(GroupBox1_, "Edit6");
  for (QLineEdit* e : {Edit3_, Edit4_, Edit5_, Edit6_}) {
    // The four numeric fields take at most five decimal characters; the value is checked against
    // the field's range only in CommitNumber.
    LimitTyping(e, 5, TypingLimit::Chars::Decimal);
    e->setMaximumWidth(70);
  }
  Label1_ = MakeLabel(GroupBox1_, "Label1", Edit1_);
  Label2_ = MakeLabel(GroupBox1_, "Label2", ComboBox1_);
  Label3_ = MakeLabel(GroupBox1_, "Label3", Edit3_);
  Label5_ = MakeLabel(GroupBox1_, "Label5", Edit4_);
  Label7_ = MakeLabel(GroupBox1_, "Label7", Edit5_);
  Label6_ = MakeLabel(GroupBox1_, "Label6", Edit6_);
  CheckBox1_ = Make<QCheckBox>(GroupBox1_, "CheckBox1");
  // ShowTypePanel shows this box only for the types it picks.
  CheckBox1_->setVisible(false);
  int row = 0;
  for (auto [label, field] : {std::pair<QLabel*, QWidget*>{Label1_, Edit1_}, {Label2_, ComboBox1_},
                              {Label3_, Edit3_}, {Label5_, Edit4_}, {Label7_, Edit5_}, {Label6_, Edit6_}}) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  }
  grid->addWidget(CheckBox1_, row++, 1);
  // One below the other in a narrow window.
  auto* commands = new WrappingRow;
  BitBtn1_ = MakeButton(GroupBox1_, "BitBtn1");
  BitBtn2_ = MakeButton(GroupBox1_, "BitBtn2");
  BitBtn1_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  BitBtn2_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  commands->addWidget(BitBtn1_);
  commands->addWidget(BitBtn2_);
  grid->addLayout(commands, row++, 0, 1, 2);
  right->addWidget(GroupBox1_);

  // The textual view's options, in place of the two boxes above.
  GroupBox3_ = Make<QGroupBox>(this, "GroupBox3");
  auto* options = new QVBoxLayout(GroupBox3_);
  CheckBox2_ = Make<QCheckBox>(GroupBox3_, "CheckBox2");
  CheckBox3_ = Make<QCheckBox>(GroupBox3_, "CheckBox3");
  Button4_ = MakeButton(GroupBox3_, "Button4");
  options->addWidget(CheckBox2_);
  options->addWidget(CheckBox3_);
  options->addWidget(Button4_);
  GroupBox4_ = Make<QGroupBox>(GroupBox3_, "GroupBox4");
  auto* search = new QGridLayout(GroupBox4_);
  Edit2_ = Make<QLineEdit>(GroupBox4_, "Edit2");
  auto* searchLabel = MakeLabel(GroupBox4_, "Label10", Edit2_);
  CheckBox4_ = Make<QCheckBox>(GroupBox4_, "CheckBox4");
  Button3_ = MakeButton(GroupBox4_, "Button3");
  search->addWidget(searchLabel, 0, 0);
  search->addWidget(Edit2_, 0, 1);
  search->addWidget(CheckBox4_, 1, 0, 1, 2);
  search->addWidget(Button3_, 2, 1);
  options->addWidget(GroupBox4_);
  GroupBox3_->setVisible(false);
  right->addWidget(GroupBox3_);

  // The three tools on the row of the duplicates' title, so that the
  // fields beside the grid fit a low window (below the title in a narrow one).
  auto* tools = new WrappingRow;
  Label4_ = MakeLabel(this, "Label4");
  tools->addWidget(Label4_);
  tools->addStretch(1);
  auto tool = [&](const char* name, QStyle::StandardPixmap icon) {
    auto* b = Make<QToolButton>(this, name);
    b->setIcon(style()->standardIcon(icon));
    tools->addWidget(b);
    return b;
  };
  SpeedButton1_ = tool("SpeedButton1", QStyle::SP_FileDialogContentsView);
  SpeedButton2_ = tool("SpeedButton2", QStyle::SP_FileDialogDetailedView);
  SpeedButton2_->setCheckable(true);
  SpeedButton3_ = tool("SpeedButton3", QStyle::SP_ArrowDown);
  right->addLayout(tools);
  Memo1_ = Make<QPlainTextEdit>(this, "Memo1");
  Label4_->setBuddy(Memo1_);
  Memo1_->setReadOnly(true);
  Memo1_->setMaximumHeight(90);
  // Two lines at least; more where the window has room.
  Memo1_->setMinimumHeight(2 * Memo1_->fontMetrics().lineSpacing() + 2 * Memo1_->frameWidth() +
                           2 * static_cast<int>(Memo1_->document()->documentMargin()));
  // The window filters the memo's mouse events so that a double click clears it (eventFilter).
  Memo1_->viewport()->installEventFilter(this);
  right->addWidget(Memo1_);
  right->addStretch(1);

  QHBoxLayout* buttons = MakeButtonRow();
  Button1_ = MakeButton(ButtonRow(), "Button1");
  Button2_ = MakeButton(ButtonRow(), "Button2");
  buttons->addStretch(1);
  buttons->addWidget(Button1_);
  buttons->addWidget(Button2_);
  outer->addWidget(ButtonRow());

  connect(StringGrid1_, &QTableWidget::cellClicked, this, [this](int r, int) { StringGrid1Click(r); });
  connect(StringGrid1_, &QTableWidget::currentCellChanged, this, [this](int r, int, int previous, int) {
    // Keyboard moves arrive here; changes made by the window itself and moves within the same row
    // are skipped. A click that changes the row can reach StringGrid1Click through both signals,
    // and the second call finds nothing to commit and shows the same row again.
    if (!Updating() && r != previous) StringGrid1Click(r);
  });
  connect(StringGrid1_->verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int oldVisual, int newVisual) {
            // The grid shows the class's order: put the header back and move the variable.
            QHeaderView* header = StringGrid1_->verticalHeader();
            {
              // Blocked so that moving the section back does not call this handler again.
              const QSignalBlocker block(header);
              header->moveSection(newVisual, oldVisual);
            }
            StringGrid1RowMoved(oldVisual, newVisual);
          });
  connect(Edit1_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Typing is mirrored into the grid's name cell at once, while the model's name changes only in
    // CommitName, which also puts the cell back when the name is refused.
    if (shown_ >= 0)
      if (QTableWidgetItem* cell = StringGrid1_->item(shown_, 1)) cell->setText(text);
  });
  connect(Edit1_, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  connect(Edit7_, &QLineEdit::editingFinished, this, [this] { CommitClassName(); });
  // Binds each numeric edit to the model field that it shows and commits.
  const std::pair<QLineEdit*, ClassField> numbers[] = {
      {Edit3_, ClassField::Dim1}, {Edit4_, ClassField::Dim2}, {Edit5_, ClassField::Length}, {Edit6_, ClassField::Attribute}};
  for (const auto& number : numbers) {
    QLineEdit* edit = number.first;
    const ClassField field = number.second;
    // NumberEdited runs on each keystroke and CommitNumber when editing finishes.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field] { NumberEdited(edit, field); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] { CommitNumber(edit, field); });
  }
  // activated fires only on a user's choice, not when MostrarDatos sets the index.
  connect(ComboBox1_, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
  connect(CheckBox1_, &QCheckBox::clicked, this, [this](bool checked) {
    TVariables* v = Current();
    if (!v || Updating()) return;
    // The box writes 1 or 0 into Attribute directly, with no commit step.
    v->Attribute = checked ? 1 : 0;
    MarkModified();
  });
  connect(BitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(SpeedButton1_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2_, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3_, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(Button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(Button2_, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(Button2_);
}

void ClassEditorWindow::BuildViewMenu() {
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  // Each action is found again by its object name in UpdateViewMenu and CambiaIdioma, so those
  // names must match the ones given here.
  auto item = [this](const char* name, const QKeySequence& key, auto fn) {
    auto* a = new QAction(PopupMenu1_);
    a->setObjectName(name);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, fn);
    PopupMenu1_->addAction(a);
    return a;
  };
  // The view is read-only: the items that would change it stay disabled.
  item("Undo1", QKeySequence(Qt::CTRL | Qt::Key_Z), [] {});
  item("Redo1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] {});
  PopupMenu1_->addSeparator();
  item("Cuta1", QKeySequence(Qt::CTRL | Qt::Key_X), [] {});
  item("Copy1", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { SynEdit1_->copy(); });
  item("Paste1", QKeySequence(Qt::CTRL | Qt::Key_V), [] {});
  item("Delete1", QKeySequence(Qt::Key_Delete), [] {});
  PopupMenu1_->addSeparator();
  item("SelectAll1", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { SynEdit1_->selectAll(); });
  connect(SynEdit1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu's enabled states are refreshed before each popup, so Copy follows the current
    // selection.
    UpdateViewMenu();
    PopupMenu1_->popup(SynEdit1_->mapToGlobal(at));
  });
  UpdateViewMenu();
}

void ClassEditorWindow::UpdateViewMenu() {
  // These five actions are always disabled; Copy is enabled only while text is selected.
  for (const char* n : {"Undo1", "Redo1", "Cuta1", "Paste1", "Delete1"})
    PopupMenu1_->findChild<QAction*>(n)->setEnabled(false);
  PopupMenu1_->findChild<QAction*>("Copy1")->setEnabled(SynEdit1_->hasSelectedText());
}

QString ClassEditorWindow::CaptionText() const { return M(kMsgClassEditor) + " - " + Latin1Text(NodeReference()); }

void ClassEditorWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  Button1_->setText(M(kMsgOk));
  Button2_->setText(M(kMsgCancel));
  const std::pair<QAbstractButton*, int> hints[] = {{BitBtn1_, kMsgNewVariable},
                                                    {BitBtn2_, kMsgEraseVariable},
                                                    {SpeedButton1_, kMsgFindDuplicates},
                                                    {SpeedButton3_, kMsgSortByName}};
  // The icon buttons get the same message as their tooltip and their accessible name.
  for (auto [button, id] : hints) {
    button->setToolTip(M(id));
    button->setAccessibleName(M(id));
  }
  BitBtn1_->setText(M(kMsgNewVariable));
  BitBtn2_->setText(M(kMsgEraseVariable));
  // This button's tooltip is fixed text, not a message, so it does not change with the language.
  SpeedButton2_->setToolTip(QStringLiteral("Struct listing"));
  SpeedButton2_->setAccessibleName(SpeedButton2_->toolTip());
  CheckBox1_->setText(M(kMsgLowerCase));
  Label8_->setText(M(kMsgNameLabel));
  Label1_->setText(M(kMsgNameLabel));
  Label2_->setText(M(kMsgTypeLabel));
  Label3_->setText(M(kMsgDimension1Label));
  Label5_->setText(M(kMsgDimension2Label));
  GroupBox1_->setTitle(Boxed(kMsgVariableDeclaration));
  GroupBox2_->setTitle(Boxed(kMsgClassEntry));
  GroupBox3_->setTitle(Boxed(kMsgOptions));
  GroupBox4_->setTitle(Boxed(kMsgSearchGroup));
  StringGrid1_->setHorizontalHeaderLabels({QString(), M(kMsgNameColumn), M(kMsgTypeColumn)});
  // Set here as well as in MostrarVariables, so the count label follows a language change.
  Label9_->setText(M(kMsgVariableCount) + " " + QString::number(class_->Variables.size()));
  Label4_->setText(M(kMsgDuplicatedVariables));
  CheckBox2_->setText(M(kMsgShowIndexes));
  CheckBox3_->setText(M(kMsgSortByName));
  CheckBox4_->setText(M(kMsgWholeWords));
  findChild<QLabel*>("Label10")->setText(M(kMsgSearch));
  Button3_->setText(M(kMsgSearchGroup));
  Button4_->setText(M(kMsgExecute));
  const std::pair<const char*, int> items[] = {{"Undo1", kMsgUndo},   {"Redo1", kMsgRedo},
                                               {"Copy1", kMsgCopy},   {"Cuta1", kMsgCut},
                                               {"Paste1", kMsgPaste}, {"Delete1", kMsgErase},
                                               {"SelectAll1", kMsgSelectAll}};
  for (auto [name, id] : items) PopupMenu1_->findChild<QAction*>(name)->setText(M(id));
  // Label7 and Label6 get their texts only from ShowTypePanel, which picks them by the shown
  // variable's type; the layout is then arranged again for the new text widths.
  ShowTypePanel();
  ArrangeForContentWidth();
}

void ClassEditorWindow::showEvent(QShowEvent* event) {
  EditorWindow::showEvent(event);
  // The highlighting rules and the font are set only on the first show.
  if (rulesLoaded_) return;
  rulesLoaded_ = true;
  // Without its rule file the view is shown uncoloured.
  const auto rules = CachedHighlightRules(Host().ScriptSettings().HighlightersDir / "Class.hgl", nullptr);
  if (rules) lexer_->SetRules(*rules);
  QFont font(QStringLiteral("Courier"));
  // The monospace hint lets another fixed-width font stand in where Courier is not installed.
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(9);
  lexer_->SetBaseFont(font);
}

// ---------------------------------------------------------------- showing

TVariables* ClassEditorWindow::Current() {
  // Null when no variable is shown (-1) or when shown_ lies past the end of the list.
  if (shown_ < 0 || shown_ >= static_cast<int>(class_->Variables.size())) return nullptr;
  return &class_->Variables[static_cast<std::size_t>(shown_)];
}

void ClassEditorWindow::FillGridRow(int row) {
  // The first cell shows the row index in upper-case hex with a width of 4.
  const TVariables& v = class_->Variables[static_cast<std::size_t>(row)];
  const QString cells[3] = {QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(row), 4)),
                            Latin1Text(v.Name), Latin1Text(VariableTypeLabel(v.VarType))};
  for (int c = 0; c < 3; ++c) {
    QTableWidgetItem* cell = StringGrid1_->item(row, c);
    // Cells are created on the first fill and reused on later ones, so a refill after setRowCount
    // touches only the text.
    if (!cell) {
      cell = new QTableWidgetItem;
      StringGrid1_->setItem(row, c, cell);
    }
    cell->setText(cells[c]);
  }
}

void ClassEditorWindow::MostrarVariables() {
  // Rebuilds the whole grid from the model: first the row count, which adds or drops rows, then
  // the count label and the cells, then the column widths in the current narrow or designed mode.
  UpdatingScope updating(*this);
  Edit7_->setText(Latin1Text(class_->ClassName));
  StringGrid1_->setRowCount(static_cast<int>(class_->Variables.size()));
  Label9_->setText(M(kMsgVariableCount) + " " + QString::number(class_->Variables.size()));
  for (int r = 0; r < StringGrid1_->rowCount(); ++r) FillGridRow(r);
  FitGridColumns(narrowGrid_);
}

void ClassEditorWindow::FitGridColumns(bool narrow) {
  // The mode is kept so that MostrarVariables can refit the columns after a refill in the same
  // mode.
  narrowGrid_ = narrow;
  // Never narrower than its three columns (the row numbers grow with the rows).
  int width = 2 * StringGrid1_->frameWidth() + StringGrid1_->verticalHeader()->sizeHint().width() +
              style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1_);
  const auto* view = static_cast<const QAbstractItemView*>(StringGrid1_);
  for (int c = 0; c < 3; ++c) {
    const int need = std::max(view->sizeHintForColumn(c), StringGrid1_->horizontalHeader()->sectionSizeHint(c));
    // In narrow mode each column is as wide as its contents or header needs; otherwise it keeps
    // its designed width of 40, 117 or 117.
    const int column = narrow ? need : kColumnWidths[c];
    // The last column takes the rest of the grid's width, never less than this.
    StringGrid1_->setColumnWidth(c, column);
    width += column;
  }
  // The total adds the frame, the row header and a scroll bar to the columns, so the grid's
  // minimum width grows with its contents in narrow mode.
  StringGrid1_->setMinimumWidth(width);
}

void ClassEditorWindow::ArrangeForWidth(int width) {
  const QMargins m = ContentMargins();
  // The room is the window width less the left and right content margins.
  const int room = width - m.left() - m.right();
  // Side by side as designed where the room allows, else one above the
  // other, the grid's columns narrowed where even that is too narrow.
  FitGridColumns(false);
  const bool beside = ArrangeSideBySide(*body_, room);
  // Narrowed only when the parts are stacked and the grid still does not fit: for example, a room
  // of 300 with a grid minimum of 350 after the designed widths narrows the columns.
  FitGridColumns(!beside && StringGrid1_->minimumWidth() > room);
}

void ClassEditorWindow::SelectRow(int row) {
  // The selection is set inside an UpdatingScope, so the currentCellChanged handler ignores it; an
  // out-of-range row, such as 0 in an empty grid, clears the selection instead.
  UpdatingScope updating(*this);
  if (row < 0 || row >= StringGrid1_->rowCount()) {
    StringGrid1_->clearSelection();
    return;
  }
  StringGrid1_->setCurrentCell(row, 1);
  StringGrid1_->selectRow(row);
}

void ClassEditorWindow::MostrarDatos(int index) {
  UpdatingScope updating(*this);
  // Any index outside the list becomes -1, so Current() returns null and the panel empties.
  shown_ = index >= 0 && index < static_cast<int>(class_->Variables.size()) ? index : -1;
  const TVariables* v = Current();
  GroupBox1_->setEnabled(true);
  // The panel's fields and the delete button are usable only with a variable shown; BitBtn1, which
  // inserts a variable, stays enabled in any case.
  for (QWidget* w : {static_cast<QWidget*>(Edit1_), static_cast<QWidget*>(ComboBox1_),
                     static_cast<QWidget*>(Edit3_), static_cast<QWidget*>(Edit4_), static_cast<QWidget*>(Edit5_),
                     static_cast<QWidget*>(Edit6_), static_cast<QWidget*>(CheckBox1_),
                     static_cast<QWidget*>(BitBtn2_)})
    w->setEnabled(v != nullptr);
  if (!v) {
    for (QLineEdit* e : {Edit1_, Edit3_, Edit4_, Edit5_, Edit6_}) e->clear();
    ComboBox1_->setCurrentIndex(-1);
    CheckBox1_->setChecked(false);
    ShowTypePanel();
    return;
  }
  Edit1_->setText(Latin1Text(v->Name));
  // A type code above the table has no item: the box shows none.
  ComboBox1_->setCurrentIndex(v->VarType < kVariableTypeCount ? v->VarType : -1);
  Edit3_->setText(NumberText(v->Dim1));
  Edit4_->setText(NumberText(v->Dim2));
  Edit5_->setText(NumberText(v->Length));
  Edit6_->setText(NumberText(v->Attribute));
  // Checked only when Attribute is exactly 1.
  CheckBox1_->setChecked(v->Attribute == 1);
  ShowTypePanel();
}

void ClassEditorWindow::ShowTypePanel() {
  const TVariables* v = Current();
  // With no variable the type is -1, which takes the default case: the plain length label, no
  // second field and no lower-case box.
  const int type = v ? v->VarType : -1;
  int lengthLabel = kMsgLengthLabel;
  bool second = false;
  int secondLabel = kMsgPrecisionLabel;
  bool lower = false;
  // For example, type 3 labels the length as the entire part and shows the second field with the
  // precision label, while type 6 shows that field with the group label instead.
  switch (type) {
    case 0: case 1: case 8: lower = true; break;
    case 2: lengthLabel = kMsgDigits; break;
    case 3: lengthLabel = kMsgEntirePart; second = true; break;
    case 6: second = true; secondLabel = kMsgGroup; break;
    default: break;
  }
  Label7_->setText(M(lengthLabel));
  Label6_->setText(M(secondLabel));
  Label6_->setVisible(second);
  Edit6_->setVisible(second);
  CheckBox1_->setVisible(lower);
}

// ---------------------------------------------------------------- field edits

void ClassEditorWindow::StringGrid1Click(int row) {
  // The previous variable's typed values are committed before the panel switches to the new row.
  CommitEdits();
  if (row < 0 || row >= static_cast<int>(class_->Variables.size())) return;
  MostrarDatos(row);
}

void ClassEditorWindow::CommitEdits() {
  // The class name is committed first, then the shown variable's name and its four numbers.
  CommitClassName();
  CommitName();
  CommitNumber(Edit3_, ClassField::Dim1);
  CommitNumber(Edit4_, ClassField::Dim2);
  CommitNumber(Edit5_, ClassField::Length);
  CommitNumber(Edit6_, ClassField::Attribute);
}

void ClassEditorWindow::CommitClassName() {
  // Skipped while the window refills itself, so setting the field from the model is never
  // committed back.
  if (Updating()) return;
  const std::string typed = Latin1Bytes(Edit7_->text());
  if (typed == class_->ClassName) return;
  UpdatingScope updating(*this);
  // An empty class name is refused, and the stored name comes back into the field.
  if (typed.empty()) {
    Edit7_->setText(Latin1Text(class_->ClassName));
    return;
  }
  class_->ClassName = typed;
  // A new class name is an edit: closing asks about it.
  SetModificado(true);
}

void ClassEditorWindow::CommitName() {
  TVariables* v = Current();
  if (!v || Updating()) return;
  const std::string typed = Latin1Bytes(Edit1_->text());
  if (typed == v->Name) return;
  UpdatingScope updating(*this);
  // A name that IsVariableNameText rejects is not stored; the field and the grid row then show the
  // stored name again, which undoes the live mirror from textEdited.
  if (IsVariableNameText(typed)) v->Name = typed;
  Edit1_->setText(Latin1Text(v->Name));
  FillGridRow(shown_);
  SetModificado(true);
}

void ClassEditorWindow::NumberEdited(QLineEdit* edit, ClassField field) {
  const TVariables* v = Current();
  // Only a field emptied by the user is refilled; any other typed text waits for CommitNumber.
  if (!v || !edit->text().isEmpty()) return;
  // An emptied field shows the stored value at once.
  const QSignalBlocker block(edit);
  edit->setText(NumberText(ClassFieldValue(*v, field)));
  // Selecting the restored value lets the next key replace it.
  edit->selectAll();
}

void ClassEditorWindow::CommitNumber(QLineEdit* edit, ClassField field) {
  TVariables* v = Current();
  if (!v || Updating()) return;
  const QString text = edit->text();
  const QString stored = NumberText(ClassFieldValue(*v, field));
  if (text == stored) return;
  UpdatingScope updating(*this);
  bool ok = false;
  // Text that does not parse as a number, or a value that SetClassField rejects, leaves the model
  // as it was, and the field shows the stored value again.
  const qlonglong value = text.toLongLong(&ok);
  // A value the field cannot hold brings back the stored one rather than
  // being written cut to its width.
  if (ok && SetClassField(*v, field, value)) {
    if (field == ClassField::Attribute) CheckBox1_->setChecked(v->Attribute == 1);
    if (field == ClassField::Dim1 || field == ClassField::Dim2)
      v->ArrayKind = v->Dim2 > 1 ? 2 : (v->Dim1 > 1 ? 1 : v->ArrayKind);
    SetModificado(true);
  }
  edit->setText(NumberText(ClassFieldValue(*v, field)));
}

void ClassEditorWindow::ComboBox1Change(int index) {
  TVariables* v = Current();
  // Choosing the type already stored, or no item, changes nothing.
  if (!v || Updating() || index < 0 || index == v->VarType) return;
  // Pending field edits are committed under the old type, then HoldToType adjusts the variable to
  // the new one before the grid row and the panel are refreshed.
  CommitEdits();
  v->VarType = static_cast<std::uint8_t>(index);
  HoldToType(*v);
  FillGridRow(shown_);
  MostrarDatos(shown_);
  MarkModified();
}

// ---------------------------------------------------------------- list commands

void ClassEditorWindow::BitBtn1Click() {
  CommitEdits();
  // The row shown afterwards is shown_ + 1: row 3 after row 2, and row 0 when no variable was
  // shown.
  class_->InsertVariable(shown_);
  const int row = shown_ + 1;
  MostrarVariables();
  SelectRow(row);
  MostrarDatos(row);
  MarkModified();
}

void ClassEditorWindow::BitBtn2Click() {
  // The last remaining variable is never deleted.
  if (class_->Variables.size() < 2 || shown_ < 0) return;
  CommitEdits();
  const int row = shown_;
  class_->DeleteVariable(row);
  // The row above the deleted one is shown next, or row 0 when the first row was deleted.
  const int next = row > 0 ? row - 1 : 0;
  MostrarVariables();
  SelectRow(next);
  MostrarDatos(next);
  MarkModified();
}

void ClassEditorWindow::StringGrid1RowMoved(int from, int to) {
  const int n = static_cast<int>(class_->Variables.size());
  // Since the header is always put back, visual positions equal the rows of the model;
  // out-of-range and no-op moves are ignored.
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  CommitEdits();
  class_->MoveVariable(from, to);
  MostrarVariables();
  SelectRow(to);
  MostrarDatos(to);
  // A move changes the stored order: closing asks about it.
  MarkModified();
}

void ClassEditorWindow::SpeedButton3Click() {
  CommitEdits();
  SortClassVariablesByName(*class_);
  MostrarVariables();
  // shown_ is kept as a position, so after the sort the panel shows whichever variable now sits at
  // that row.
  SelectRow(shown_);
  MostrarDatos(shown_);
  MarkModified();
}

void ClassEditorWindow::SpeedButton1Click() {
  CommitEdits();
  Memo1_->clear();
  // The memo lists the duplicates found in the variables, or a no-duplicates message when there
  // are none.
  const auto lines = DuplicateVariableLines(class_->Variables);
  if (lines.empty()) {
    Memo1_->setPlainText(M(kMsgNoDuplicates));
    return;
  }
  QStringList shown;
  for (const std::string& l : lines) shown << Latin1Text(l);
  Memo1_->setPlainText(shown.join('\n'));
}

bool ClassEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the memo clears it and is consumed; every other event goes to the base
  // class.
  if (watched == Memo1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    Memo1_->clear();
    return true;
  }
  return EditorWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- textual view

void ClassEditorWindow::SpeedButton2Click() {
  CommitEdits();
  // The visibility of the textual view decides the direction of the toggle; the grid, its label,
  // both field boxes and the sort button are shown only when the view is hidden.
  const bool view = !SynEdit1_->isVisible();
  SynEdit1_->setVisible(view);
  GroupBox3_->setVisible(view);
  StringGrid1_->setVisible(!view);
  Label9_->setVisible(!view);
  GroupBox1_->setVisible(!view);
  GroupBox2_->setVisible(!view);
  SpeedButton3_->setVisible(!view);
  SpeedButton2_->setChecked(view);
  ArrangeForContentWidth();
}

void ClassEditorWindow::Button4Click() {
  // The view is rebuilt from the Listing with the index and sort-by-name options as they are
  // checked now.
  ShowView(ClassViewLines(class_->Listing, CheckBox2_->isChecked(), CheckBox3_->isChecked()));
}

void ClassEditorWindow::ShowView(const std::vector<std::string>& lines) {
  // The control takes no text while it is read-only, not even from the program.
  SynEdit1_->setReadOnly(false);
  SynEdit1_->SetLines(lines);
  SynEdit1_->setReadOnly(true);
}

void ClassEditorWindow::Button3Click() {
  const QString text = Edit2_->text();
  // An empty search text does nothing; a miss beeps and shows a message.
  if (text.isEmpty()) return;
  if (!SynEdit1_->findFirst(text, false, false, CheckBox4_->isChecked(), false, true)) {
    QApplication::beep();
    ShowInfo(kMsgTextNotFoundInText);
  }
}

// ---------------------------------------------------------------- storing

bool ClassEditorWindow::StoreModel() {
  // Scripts reach the variables by position: when they moved, the class
  // goes with the scripts that use it re-compiled, alone, or not at all. A
  // script open in its editor is not re-compiled underneath that window.
  std::string error;
  const NodeInUseFn inEditor = [this](const TTreeNode* n) { return Host().NodeInEditor(n); };
  // Only the class of this window is stored, with the editor windows of the host deciding which
  // scripts count as in use.
  switch (StoreClassesKeepingScripts(Host().Tree(), {class_.get()}, inEditor, &error)) {
    case ClassStoreOutcome::NotWritten:
      // The reason names files by their 8-bit names.
      ShowError(kMsgClassCannotStore, FormatMsg(kMsgClassCannotStore, {Latin1ToUtf8(error)}));
      return false;
    // A cancelled or refused store shows no message here and keeps the window open; every other
    // outcome counts as stored.
    case ClassStoreOutcome::Cancelled:
    case ClassStoreOutcome::Refused:
      return false;
    default:
      return true;
  }
}

}  // namespace vespera::ui
