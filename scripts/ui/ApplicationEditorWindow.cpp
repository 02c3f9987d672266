/*
 * Edits a TMHWApplication model through a window with three editable combo boxes bound to CpiInit,
 * CpiEnd and LutFile, a group for adding and removing class names, and a Latin-1 comment memo. The
 * constructor fills the combo lists from ApplicationSiblingChoices of the node, then shows the
 * model's values, all before any signal is connected. Typing only marks the window modified. A
 * combo's text is written into the model when its line edit finishes editing, and the memo only
 * through CommitMemo. The class buttons change the model and the list together at once. StoreModel
 * saves the model and reports a failure.
 */
#include "scripts/ui/ApplicationEditorWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/TextLines.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/ModelEditor.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

QString M(int id) { return MsgText(id); }

// Joins the lines with a newline between each pair and none after the last, so {"a", "b"} gives
// "a\nb" and an empty vector gives an empty string.
std::string MemoText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

}  // namespace

ApplicationEditorWindow* ApplicationEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  // The lambda only builds the window over the model it is given; reading the model and reporting
  // a read failure with kMsgApplicationCannotRead are left to CreateOverModel.
  return CreateOverModel(node, kMsgApplicationCannotRead, TMHWApplication::Create,
                         [&](std::unique_ptr<TMHWApplication> app) { return new ApplicationEditorWindow(host, node, std::move(app)); });
}

ApplicationEditorWindow::ApplicationEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWApplication> app)
    : EditorWindow(host, node, kMsgApplicationEditor), app_(std::move(app)) {
  setObjectName("Form18");
  auto* outer = new QVBoxLayout(this);
  // A label too long for its field's row goes above the field.
  auto* fields = new QFormLayout;
  fields->setRowWrapPolicy(QFormLayout::WrapLongRows);
  // Editable with NoInsert, so typed text stays edit text and is never added to the list of
  // choices; each box is at least 12 characters wide.
  auto combo = [this](const char* name) {
    auto* box = Make<QComboBox>(this, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(12);
    return box;
  };
  ComboBox1_ = combo("ComboBox1");
  ComboBox2_ = combo("ComboBox2");
  ComboBox3_ = combo("ComboBox3");
  Label1_ = MakeLabel(this, "Label1", ComboBox1_);
  Label2_ = MakeLabel(this, "Label2", ComboBox2_);
  Label3_ = MakeLabel(this, "Label3", ComboBox3_);
  for (auto [label, box] : {std::pair{Label1_, ComboBox1_}, {Label2_, ComboBox2_}, {Label3_, ComboBox3_}})
    fields->addRow(label, box);
  outer->addLayout(fields);

  GroupBox1_ = Make<QGroupBox>(this, "GroupBox1");
  auto* classes = new QFormLayout(GroupBox1_);
  classes->setRowWrapPolicy(QFormLayout::WrapLongRows);
  ComboBox4_ = Make<QComboBox>(GroupBox1_, "ComboBox4");
  ComboBox4_->setEditable(true);
  ComboBox4_->setInsertPolicy(QComboBox::NoInsert);
  Label5_ = MakeLabel(GroupBox1_, "Label5", ComboBox4_);
  Button3_ = MakeButton(GroupBox1_, "Button3");
  Button4_ = MakeButton(GroupBox1_, "Button4");
  ListBox1_ = Make<QListWidget>(GroupBox1_, "ListBox1");
  // Several rows can be selected, and Button4Click removes all of them at once.
  ListBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Label6_ = MakeLabel(GroupBox1_, "Label6", ListBox1_);
  auto* classRow = new QHBoxLayout;
  classRow->addWidget(ComboBox4_, 1);
  classRow->addWidget(Button3_);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(ListBox1_, 1);
  listRow->addWidget(Button4_, 0, Qt::AlignTop);
  classes->addRow(Label5_, classRow);
  classes->addRow(Label6_, listRow);
  outer->addWidget(GroupBox1_);

  // Text the control refuses is reported with the kMsgAppCommentsLatin1 message.
  Memo1_ = new Latin1TextEdit(this);
  Memo1_->SetRefusalMessage(kMsgAppCommentsLatin1);
  Memo1_->setObjectName("Memo1");
  // Without wrapping, each comment line of the model shows as one visual line, and the scroll bars
  // reach any long one.
  Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Label4_ = MakeLabel(this, "Label4", Memo1_);
  outer->addWidget(Label4_);
  outer->addWidget(Memo1_, 1);

  QHBoxLayout* buttons = MakeButtonRow();
  Button1_ = MakeButton(ButtonRow(), "Button1");
  Button2_ = MakeButton(ButtonRow(), "Button2");
  buttons->addStretch(1);
  buttons->addWidget(Button1_);
  buttons->addWidget(Button2_);
  outer->addWidget(ButtonRow());

  {
    // The values are loaded inside an UpdatingScope and before the signals below are connected, so
    // showing the model is not taken for an edit.
    UpdatingScope updating(*this);
    const ApplicationChoices choices = ApplicationSiblingChoices(*node);
    // Both script combos offer the same script choices.
    for (const std::string& s : choices.Scripts) {
      ComboBox1_->addItem(Latin1Text(s));
      ComboBox2_->addItem(Latin1Text(s));
    }
    for (const std::string& s : choices.Palettes) ComboBox3_->addItem(Latin1Text(s));
    for (const std::string& s : choices.Classes) ComboBox4_->addItem(Latin1Text(s));
    // The first class choice is preselected, or none when the list is empty.
    ComboBox4_->setCurrentIndex(choices.Classes.empty() ? -1 : 0);
    // The model's values are set as edit text after the lists are filled, so a value that is not
    // among the choices is still shown as it is stored.
    ComboBox1_->setEditText(Latin1Text(app_->CpiInit));
    ComboBox2_->setEditText(Latin1Text(app_->CpiEnd));
    ComboBox3_->setEditText(Latin1Text(app_->LutFile));
    for (const std::string& c : app_->Classes) ListBox1_->addItem(Latin1Text(c));
    Memo1_->SetBytes(MemoText(app_->Comments()));
  }
  // Remove stays disabled until a class row is clicked or selected.
  Button4_->setEnabled(false);

  // Any typed change marks the window modified at once, but the model's field changes only when
  // CommitCombo runs on editingFinished.
  for (QComboBox* box : {ComboBox1_, ComboBox2_, ComboBox3_})
    connect(box, &QComboBox::editTextChanged, this, [this] { MarkModified(); });
  connect(ComboBox1_->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitCombo(ComboBox1_, app_->CpiInit); });
  connect(ComboBox2_->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitCombo(ComboBox2_, app_->CpiEnd); });
  connect(ComboBox3_->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitCombo(ComboBox3_, app_->LutFile); });
  for (QComboBox* box : {ComboBox1_, ComboBox2_, ComboBox3_, ComboBox4_}) LimitTyping(box->lineEdit(), 0xFFFF);
  connect(Memo1_, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
  // Emptying the selection does not disable Remove again; Button4Click returns early when nothing
  // is selected, and disables the button only when the list is empty.
  connect(ListBox1_, &QListWidget::itemClicked, this, [this] { Button4_->setEnabled(true); });
  connect(ListBox1_, &QListWidget::itemSelectionChanged, this,
          [this] { if (!ListBox1_->selectedItems().isEmpty()) Button4_->setEnabled(true); });
  connect(Button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(Button2_, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(Button2_);

  CambiaIdioma();
  resize(440, 460);
  // The modified flag is cleared last, after the texts and size are set, so the window opens
  // unmodified.
  SetModificado(false);
}

ApplicationEditorWindow::~ApplicationEditorWindow() = default;

// For example, the message text, then " - ", then the node reference as Latin-1 text.
QString ApplicationEditorWindow::CaptionText() const { return M(kMsgApplicationEditor) + " - " + Latin1Text(NodeReference()); }

void ApplicationEditorWindow::CambiaIdioma() {
  // The base class texts are set first, then every label and button of this window from its
  // message id; Label6 gets the group name with a colon, and the group title is padded with a
  // space on each side.
  EditorWindow::CambiaIdioma();
  Button1_->setText(M(kMsgOk));
  Button2_->setText(M(kMsgCancel));
  Label1_->setText(M(kMsgInitialScript));
  Label2_->setText(M(kMsgFinalScript));
  Label3_->setText(M(kMsgDefaultPalette));
  Label4_->setText(M(kMsgComments));
  Label5_->setText(M(kMsgReportClass));
  Label6_->setText(M(kMsgClassesGroup) + ":");
  GroupBox1_->setTitle(" " + M(kMsgClassesGroup) + " ");
  Button3_->setText(M(kMsgAdd));
  Button4_->setText(M(kMsgRemove));
}

namespace {

// A name longer than a reference can hold is refused with a message.
bool FitsReference(const std::string& name) {
  // A name of exactly kAppReferenceMax bytes still fits; the error message gets the name and the
  // limit as its two arguments.
  if (name.size() <= kAppReferenceMax) return true;
  ShowError(kMsgAppReferenceTooLong, FormatMsg(kMsgAppReferenceTooLong, {name, std::to_string(kAppReferenceMax)}));
  return false;
}

}  // namespace

void ApplicationEditorWindow::CommitCombo(QComboBox* box, std::string& field) {
  // The text is compared as Latin-1 bytes, so leaving a field whose text is unchanged neither
  // writes nor marks anything.
  const std::string typed = Latin1Bytes(box->currentText());
  if (typed == field) return;
  if (typed.size() > kAppReferenceMax) {
    // The field shows the name kept before the message: leaving the field
    // while the message shows commits nothing more.
    {
      UpdatingScope updating(*this);
      // The old value is put back before the message appears, so a second editingFinished raised
      // while the message takes focus finds the text equal to the field and returns at once.
      box->setEditText(Latin1Text(field));
    }
    FitsReference(typed);
    return;
  }
  // The field is a reference into app_, so this assignment writes straight into the model.
  field = typed;
  MarkModified();
}

void ApplicationEditorWindow::CommitMemo() {
  // The memo is split into lines and compared with the stored comments, so an untouched memo
  // leaves the model and the modified flag as they are.
  const std::vector<std::string> lines = SplitLines(Memo1_->Bytes());
  if (lines == app_->Comments()) return;
  app_->SetComments(lines);
  MarkModified();
}

void ApplicationEditorWindow::CommitEdits() {
  // All typed values reach the model here; the class list needs no commit because its buttons
  // change the model directly.
  CommitCombo(ComboBox1_, app_->CpiInit);
  CommitCombo(ComboBox2_, app_->CpiEnd);
  CommitCombo(ComboBox3_, app_->LutFile);
  CommitMemo();
}

void ApplicationEditorWindow::Button3Click() {
  // A name is refused when it is empty or longer than a reference, and skipped when a listed class
  // matches it ignoring ASCII case: "Foo" is not added while "FOO" is listed.
  const std::string name = Latin1Bytes(ComboBox4_->currentText());
  // An empty name is no class.
  if (name.empty() || !FitsReference(name)) return;
  const std::string wanted = AsciiUpper(name);
  const bool listed = std::any_of(app_->Classes.begin(), app_->Classes.end(),
                                  [&](const std::string& c) { return AsciiUpper(c) == wanted; });
  if (listed) return;
  // The name is appended as typed to both the model and the list, so list row i and Classes[i]
  // stay the same class.
  app_->Classes.push_back(name);
  ListBox1_->addItem(Latin1Text(name));
  MarkModified();
}

void ApplicationEditorWindow::Button4Click() {
  std::vector<int> rows;
  for (QListWidgetItem* item : ListBox1_->selectedItems()) rows.push_back(ListBox1_->row(item));
  if (rows.empty()) return;
  // Rows are erased from the highest down so that earlier erasures do not shift the rows still to
  // go: with rows 1 and 3 selected, row 3 goes first and row 1 is still row 1.
  std::sort(rows.rbegin(), rows.rend());
  for (int r : rows) {
    delete ListBox1_->takeItem(r);
    if (r < static_cast<int>(app_->Classes.size())) app_->Classes.erase(app_->Classes.begin() + r);
  }
  // Remove stays enabled while any class is left, even though nothing is selected any more.
  Button4_->setEnabled(ListBox1_->count() > 0);
  MarkModified();
}

bool ApplicationEditorWindow::StoreModel() {
  std::string error;
  // A failed save shows the returned error inside the kMsgApplicationCannotStore message and keeps
  // the window open by returning false.
  if (!app_->Save(&error)) {
    ShowError(kMsgApplicationCannotStore, FormatMsg(kMsgApplicationCannotStore, {error}));
    return false;
  }
  return true;
}

}  // namespace vespera::ui
