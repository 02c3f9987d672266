/*
 * Edits a copy of a file's highlight rules in a modal dialog and shows their effect live on a
 * sample text. Every edit of the header or of a group's controls writes straight into the copy
 * rules_ and hands the whole copy to the HighlightLexer styling the Scintilla preview. The
 * filling_ flag is set whenever controls are filled from the model, so the change signals this
 * fires don't write half-filled values back. OK checks and saves the rules to the file and
 * announces it through the single RuleFileNotifier. RunRuleDesigner loads a file and runs the
 * dialog, and two free functions pick a rule file and its sample text.
 */
#include "scripts/ui/RuleDesigner.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QVBoxLayout>

#include "base/colour/ColourWord.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/Latin1Input.h"
#include "uikit/DialogFit.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {

// clang-format off
constexpr struct { RuleKind kind; int message; } kKinds[] = {
    {RuleKind::Words, kMsgRuleKindWords},   {RuleKind::Symbols, kMsgRuleKindSymbols},
    {RuleKind::Comment, kMsgRuleKindComment}, {RuleKind::String, kMsgRuleKindString},
    {RuleKind::Number, kMsgRuleKindNumber}, {RuleKind::Prefix, kMsgRuleKindPrefix},
};
// clang-format on

// The designer's texts, in the language of the message table.
QString Text(int message) { return QString::fromStdString(Msg(message)); }

// Only the low 24 bits count, padded to six upper-case hex digits: 0x1FF00AB gives "#FF00AB", 0xAB
// gives "#0000AB".
QString ColourName(std::uint32_t rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

void ShowColour(QPushButton* b, std::uint32_t rgb) {
  const QString name = ColourName(rgb);
  b->setText(name);
  const ColourBytes c = BytesOfRgbWord(rgb);
  // A weighted brightness with weights 3, 6 and 1 out of 10, dark below 128: a grey of 100 in
  // every channel gives 300 + 600 + 100 = 1000 < 1280, so the text is white.
  const bool dark = c.R * 3 + c.G * 6 + c.B < 128 * 10;
  b->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(name, dark ? "white" : "black"));
}

// The buddy lets the label's mnemonic move the focus to the control it names.
QLabel* Label(int message, QWidget* buddy, const char* name, QWidget* parent) {
  auto* l = new QLabel(Text(message), parent);
  l->setObjectName(name);
  l->setBuddy(buddy);
  return l;
}

// Returns the same pointer, so a widget is created, named and stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// Group words and delimiters are kept as Latin-1 bytes, while names go through toStdString and
// fromStdString as UTF-8.
std::string Latin1(const QString& s) { return s.toLatin1().toStdString(); }
QString FromLatin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// A function-local static built on the first call; every caller gets the one notifier, so a
// listener connected to it hears the saves of every designer.
RuleFileNotifier& RuleFileNotifier::Instance() {
  static RuleFileNotifier notifier;
  return notifier;
}

RuleDesigner::RuleDesigner(const std::filesystem::path& file, const HighlightRules& rules,
                           const std::string& previewText, QWidget* parent)
    : QDialog(parent), file_(file), rules_(rules) {
  setObjectName("RuleDesigner");
  setWindowTitle(QStringLiteral("Editor di Highlight"));
  setModal(true);
  BuildControls();
  // The sample goes in as raw bytes with its byte length, and the undo buffer is emptied so undo
  // in the preview can't remove the sample itself.
  preview_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, previewText.size(), previewText.c_str());
  preview_->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  // filling_ keeps textChanged and toggled from calling HeaderChanged while the header shows the
  // loaded values.
  filling_ = true;
  editRulesName_->setText(QString::fromStdString(rules_.Name));
  checkCaseSensitive_->setChecked(rules_.CaseSensitive);
  ShowColour(buttonForeground_, rules_.Foreground);
  ShowColour(buttonBackground_, rules_.Background);
  filling_ = false;
  FillGroupList();
  listGroups_->setCurrentRow(rules_.Groups.empty() ? -1 : 0);
  // ShowGroup is also called directly: with no groups the row stays -1, no row change is
  // signalled, and only this call disables the group controls.
  ShowGroup(listGroups_->currentRow());
  UpdatePreview();
}

RuleDesigner::~RuleDesigner() = default;

void RuleDesigner::BuildControls() {
  // One validator is shared by the four line edits that take Latin-1 text.
  auto* latin1 = new Latin1Validator(this);
  auto* top = new QVBoxLayout(this);

  auto* header = new QGridLayout;
  editRulesName_ = Named(new QLineEdit(this), "EditRulesName");
  checkCaseSensitive_ =
      Named(new QCheckBox(Text(kMsgRuleCaseOnly), this), "CheckCaseSensitive");
  buttonForeground_ = Named(new QPushButton(this), "ButtonForeground");
  buttonBackground_ = Named(new QPushButton(this), "ButtonBackground");
  header->addWidget(Label(kMsgRuleName, editRulesName_, "LabelRulesName", this), 0, 0);
  header->addWidget(editRulesName_, 0, 1, 1, 3);
  header->addWidget(Label(kMsgRuleTextColour, buttonForeground_, "LabelForeground", this), 1, 0);
  header->addWidget(buttonForeground_, 1, 1);
  header->addWidget(Label(kMsgRuleBackground, buttonBackground_, "LabelBackground", this), 1, 2);
  header->addWidget(buttonBackground_, 1, 3);
  header->addWidget(checkCaseSensitive_, 2, 1, 1, 3);
  top->addLayout(header);

  auto* middle = new QHBoxLayout;
  // Kept for resizeEvent, which arranges the group list and the group box.
  middle_ = middle;
  auto* left = new QVBoxLayout;
  listGroups_ = Named(new QListWidget(this), "ListGroups");
  left->addWidget(Label(kMsgRuleGroups, listGroups_, "LabelGroups", this));
  left->addWidget(listGroups_);
  auto* listButtons = new QHBoxLayout;
  buttonAddGroup_ = Named(new QPushButton(Text(kMsgRuleAdd), this), "ButtonAddGroup");
  buttonRemoveGroup_ = Named(new QPushButton(Text(kMsgRuleRemove), this), "ButtonRemoveGroup");
  buttonGroupUp_ = Named(new QPushButton(Text(kMsgRuleUp), this), "ButtonGroupUp");
  buttonGroupDown_ = Named(new QPushButton(Text(kMsgRuleDown), this), "ButtonGroupDown");
  for (QPushButton* b : {buttonAddGroup_, buttonRemoveGroup_, buttonGroupUp_, buttonGroupDown_}) {
    // Without auto-default, focusing one of these buttons doesn't make it the default, so Enter
    // keeps going to OK.
    b->setAutoDefault(false);
    listButtons->addWidget(b);
  }
  left->addLayout(listButtons);
  middle->addLayout(left, 1);

  auto* box = Named(new QGroupBox(Text(kMsgRuleGroup), this), "GroupBoxGroup");
  auto* grid = new QGridLayout(box);
  editGroupName_ = Named(new QLineEdit(box), "EditGroupName");
  comboKind_ = Named(new QComboBox(box), "ComboKind");
  for (const auto& k : kKinds) comboKind_->addItem(Text(k.message));
  checkOwnForeground_ = Named(new QCheckBox(Text(kMsgRuleOwnColour), box), "CheckOwnForeground");
  buttonGroupForeground_ = Named(new QPushButton(box), "ButtonGroupForeground");
  checkOwnBackground_ = Named(new QCheckBox(Text(kMsgRuleOwnBackground), box), "CheckOwnBackground");
  buttonGroupBackground_ = Named(new QPushButton(box), "ButtonGroupBackground");
  checkBold_ = Named(new QCheckBox(Text(kMsgRuleBold), box), "CheckBold");
  checkItalic_ = Named(new QCheckBox(Text(kMsgRuleItalic), box), "CheckItalic");
  checkUnderline_ = Named(new QCheckBox(Text(kMsgRuleUnderline), box), "CheckUnderline");
  editWords_ = Named(new Latin1TextEdit(box), "EditWords");
  editOpen_ = Named(new QLineEdit(box), "EditOpen");
  editClose_ = Named(new QLineEdit(box), "EditClose");
  editEscape_ = Named(new QLineEdit(box), "EditEscape");
  editEscape_->setMaxLength(1);
  for (QLineEdit* e : {editGroupName_, editOpen_, editClose_, editEscape_}) e->setValidator(latin1);
  int row = 0;
  grid->addWidget(Label(kMsgRuleGroupName, editGroupName_, "LabelGroupName", box), row, 0);
  grid->addWidget(editGroupName_, row++, 1, 1, 2);
  grid->addWidget(Label(kMsgRuleKind, comboKind_, "LabelKind", box), row, 0);
  grid->addWidget(comboKind_, row++, 1, 1, 2);
  grid->addWidget(checkOwnForeground_, row, 0);
  grid->addWidget(buttonGroupForeground_, row++, 1, 1, 2);
  grid->addWidget(checkOwnBackground_, row, 0);
  grid->addWidget(buttonGroupBackground_, row++, 1, 1, 2);
  auto* styles = new QHBoxLayout;
  styles->addWidget(checkBold_);
  styles->addWidget(checkItalic_);
  styles->addWidget(checkUnderline_);
  grid->addLayout(styles, row++, 1, 1, 2);
  grid->addWidget(Label(kMsgRuleWords, editWords_, "LabelWords", box), row, 0, Qt::AlignTop);
  grid->addWidget(editWords_, row++, 1, 1, 2);
  grid->addWidget(Label(kMsgRuleOpens, editOpen_, "LabelOpen", box), row, 0);
  grid->addWidget(editOpen_, row++, 1, 1, 2);
  grid->addWidget(Label(kMsgRuleCloses, editClose_, "LabelClose", box), row, 0);
  grid->addWidget(editClose_, row++, 1, 1, 2);
  grid->addWidget(Label(kMsgRuleEscape, editEscape_, "LabelEscape", box), row, 0);
  grid->addWidget(editEscape_, row++, 1, 1, 2);
  middle->addWidget(box, 2);
  top->addLayout(middle, 3);

  preview_ = Named(new QsciScintilla(this), "Preview");
  // The preview holds bytes, not UTF-8, like the Latin-1 words of the groups; CRLF line ends match
  // the samples of RulePreviewSample.
  preview_->setUtf8(false);
  preview_->setEolMode(QsciScintilla::EolWindows);
  lexer_ = new HighlightLexer(preview_);
  preview_->setLexer(lexer_);
  top->addWidget(Label(kMsgRulePreview, preview_, "LabelPreview", this));
  top->addWidget(preview_, 2);

  auto* buttons = new QHBoxLayout;
  auto* ok = Named(new QPushButton(Text(kMsgOk), this), "ButtonOK");
  auto* cancel = Named(new QPushButton(Text(kMsgCancel), this), "ButtonCancel");
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  resize(760, 640);

  connect(ok, &QPushButton::clicked, this, &RuleDesigner::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(editRulesName_, &QLineEdit::textChanged, this, [this] { HeaderChanged(); });
  connect(checkCaseSensitive_, &QCheckBox::toggled, this, [this] { HeaderChanged(); });
  connect(buttonForeground_, &QPushButton::clicked, this, [this] {
    ChooseColour(buttonForeground_, rules_.Foreground);
    UpdatePreview();
  });
  connect(buttonBackground_, &QPushButton::clicked, this, [this] {
    ChooseColour(buttonBackground_, rules_.Background);
    UpdatePreview();
  });
  connect(listGroups_, &QListWidget::currentRowChanged, this, [this](int r) { ShowGroup(r); });
  connect(buttonAddGroup_, &QPushButton::clicked, this, [this] { AddGroup(); });
  connect(buttonRemoveGroup_, &QPushButton::clicked, this, [this] { RemoveGroup(); });
  connect(buttonGroupUp_, &QPushButton::clicked, this, [this] { MoveGroup(-1); });
  connect(buttonGroupDown_, &QPushButton::clicked, this, [this] { MoveGroup(1); });
  connect(buttonGroupForeground_, &QPushButton::clicked, this, [this] {
    ChooseColour(buttonGroupForeground_, groupForeground_);
    // Choosing a group colour turns on the own colour. If the box was already checked no toggled
    // signal fires, so GroupChanged is also called directly to store the new colour.
    checkOwnForeground_->setChecked(true);
    GroupChanged();
  });
  connect(buttonGroupBackground_, &QPushButton::clicked, this, [this] {
    ChooseColour(buttonGroupBackground_, groupBackground_);
    checkOwnBackground_->setChecked(true);
    GroupChanged();
  });
  for (QLineEdit* e : {editGroupName_, editOpen_, editClose_, editEscape_})
    connect(e, &QLineEdit::textChanged, this, [this] { GroupChanged(); });
  for (QCheckBox* c : {checkOwnForeground_, checkOwnBackground_, checkBold_, checkItalic_, checkUnderline_})
    connect(c, &QCheckBox::toggled, this, [this] { GroupChanged(); });
  connect(comboKind_, &QComboBox::currentIndexChanged, this, [this] { GroupChanged(); });
  // Characters beyond Latin-1 never get into the words (Latin1TextEdit).
  connect(editWords_, &QPlainTextEdit::textChanged, this, [this] { GroupChanged(); });
}

void RuleDesigner::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!middle_) return;
  // The column that holds the parts keeps its margins at their sides.
  const auto* column = qobject_cast<const QLayout*>(middle_->parent());
  const QMargins m = column ? column->contentsMargins() : QMargins();
  const QBoxLayout::Direction was = middle_->direction();
  // The width given is the dialog's content width less the column's side margins;
  // ContentRearranged runs only when ArrangeSideBySide actually switched the direction.
  ArrangeSideBySide(*middle_, DialogContentWidth(*this) - m.left() - m.right());
  if (middle_->direction() != was) ContentRearranged(*this);
}

void RuleDesigner::FillGroupList() {
  // The rebuild fires currentRowChanged; filling_ makes ShowGroup ignore it, so callers show a
  // group themselves afterwards.
  filling_ = true;
  const int row = listGroups_->currentRow();
  listGroups_->clear();
  for (const RuleGroup& g : rules_.Groups) listGroups_->addItem(QString::fromStdString(g.Name));
  // The old row is saved before clear() resets it and is clamped to the new last row: row 2 with
  // two groups left gives 1, and an empty list gives -1.
  listGroups_->setCurrentRow(std::min(row, listGroups_->count() - 1));
  filling_ = false;
}

RuleGroup* RuleDesigner::SelectedGroup() {
  const int row = listGroups_->currentRow();
  // The pointer points into rules_.Groups and holds only until groups are next added, removed or
  // moved.
  return row >= 0 && row < static_cast<int>(rules_.Groups.size()) ? &rules_.Groups[static_cast<std::size_t>(row)]
                                                                  : nullptr;
}

void RuleDesigner::ShowGroup(int row) {
  // A call made while other code fills the controls is ignored.
  if (filling_) return;
  filling_ = true;
  const RuleGroup* g = row >= 0 && row < static_cast<int>(rules_.Groups.size())
                           ? &rules_.Groups[static_cast<std::size_t>(row)]
                           : nullptr;
  // With no group, a default RuleGroup fills the fields and the controls are disabled below.
  const RuleGroup empty;
  const RuleGroup& s = g ? *g : empty;
  editGroupName_->setText(QString::fromStdString(s.Name));
  for (int i = 0; i < static_cast<int>(std::size(kKinds)); ++i)
    if (kKinds[i].kind == s.Kind) comboKind_->setCurrentIndex(i);
  // The buttons always show a colour: the group's own, else the rules' default, and the own-colour
  // boxes tell which.
  groupForeground_ = s.Foreground.value_or(rules_.Foreground);
  groupBackground_ = s.Background.value_or(rules_.Background);
  checkOwnForeground_->setChecked(s.Foreground.has_value());
  checkOwnBackground_->setChecked(s.Background.has_value());
  ShowColour(buttonGroupForeground_, groupForeground_);
  ShowColour(buttonGroupBackground_, groupBackground_);
  checkBold_->setChecked(s.Style & kStyleBold);
  checkItalic_->setChecked(s.Style & kStyleItalic);
  checkUnderline_->setChecked(s.Style & kStyleUnderline);
  QStringList words;
  for (const std::string& w : s.Words) words << FromLatin1(w);
  // Words are joined by single spaces; GroupChanged splits on any run of whitespace, so "a  b"
  // followed by a newline and "c" comes back as a, b, c.
  editWords_->setPlainText(words.join(' '));
  editOpen_->setText(FromLatin1(s.Open));
  editClose_->setText(FromLatin1(s.Close));
  editEscape_->setText(FromLatin1(s.Escape));
  for (QWidget* w :
       std::initializer_list<QWidget*>{editGroupName_, comboKind_, checkOwnForeground_, buttonGroupForeground_,
                                       checkOwnBackground_, buttonGroupBackground_, checkBold_, checkItalic_,
                                       checkUnderline_, editWords_, editOpen_, editClose_, editEscape_})
    w->setEnabled(g != nullptr);
  buttonRemoveGroup_->setEnabled(g != nullptr);
  // Up needs a row above, Down a row below.
  buttonGroupUp_->setEnabled(g && row > 0);
  buttonGroupDown_->setEnabled(g && row + 1 < static_cast<int>(rules_.Groups.size()));
  filling_ = false;
}

void RuleDesigner::GroupChanged() {
  RuleGroup* g = SelectedGroup();
  // The whole selected group is rewritten from the controls on any single change, so every control
  // must show that group at all times.
  if (filling_ || !g) return;
  g->Name = editGroupName_->text().trimmed().toStdString();
  // An index of -1 falls back to the first kind; the combo's rows follow kKinds.
  g->Kind = kKinds[std::max(0, comboKind_->currentIndex())].kind;
  g->Foreground = checkOwnForeground_->isChecked() ? std::optional(groupForeground_) : std::nullopt;
  g->Background = checkOwnBackground_->isChecked() ? std::optional(groupBackground_) : std::nullopt;
  g->Style = (checkBold_->isChecked() ? kStyleBold : 0) | (checkItalic_->isChecked() ? kStyleItalic : 0) |
             (checkUnderline_->isChecked() ? kStyleUnderline : 0);
  g->Words.clear();
  for (const QString& w : editWords_->toPlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
    g->Words.push_back(Latin1(w));
  g->Open = Latin1(editOpen_->text());
  g->Close = Latin1(editClose_->text());
  g->Escape = Latin1(editEscape_->text());
  // Only the item's text changes, with no rebuild of the list, so the current row stays.
  if (QListWidgetItem* item = listGroups_->currentItem()) item->setText(editGroupName_->text().trimmed());
  UpdatePreview();
}

void RuleDesigner::HeaderChanged() {
  if (filling_) return;
  rules_.Name = editRulesName_->text().toStdString();
  rules_.CaseSensitive = checkCaseSensitive_->isChecked();
  UpdatePreview();
}

void RuleDesigner::AddGroup() {
  RuleGroup g;
  // Names start at one past the count and step up until unused: with "Group 1" and "Group 3" the
  // first try, "Group 3", is taken, so "Group 4" is added.
  for (int n = static_cast<int>(rules_.Groups.size()) + 1;; ++n) {
    g.Name = "Group " + std::to_string(n);
    if (std::none_of(rules_.Groups.begin(), rules_.Groups.end(), [&](const RuleGroup& o) { return o.Name == g.Name; }))
      break;
  }
  rules_.Groups.push_back(g);
  FillGroupList();
  // The new last row always differs from the restored one, so the row change shows the new group.
  listGroups_->setCurrentRow(static_cast<int>(rules_.Groups.size()) - 1);
  UpdatePreview();
}

void RuleDesigner::RemoveGroup() {
  const int row = listGroups_->currentRow();
  if (!SelectedGroup()) return;
  rules_.Groups.erase(rules_.Groups.begin() + row);
  FillGroupList();
  listGroups_->setCurrentRow(std::min(row, static_cast<int>(rules_.Groups.size()) - 1));
  // The restored row can equal the row just set, which fires no row change, so the group now in
  // that row is shown explicitly: removing row 1 of three leaves row 1 holding the former row 2.
  ShowGroup(listGroups_->currentRow());
  UpdatePreview();
}

void RuleDesigner::MoveGroup(int by) {
  const int row = listGroups_->currentRow();
  // by is -1 for Up and 1 for Down; moves past either end are ignored.
  const int to = row + by;
  if (!SelectedGroup() || to < 0 || to >= static_cast<int>(rules_.Groups.size())) return;
  std::swap(rules_.Groups[static_cast<std::size_t>(row)], rules_.Groups[static_cast<std::size_t>(to)]);
  FillGroupList();
  listGroups_->setCurrentRow(to);
  UpdatePreview();
}

void RuleDesigner::ChooseColour(QPushButton* button, std::uint32_t& colour) {
  const auto chosen = CurrentPrompter().ChooseColor(SwapRedBlue(colour));  // the prompter's colours are 0x00BBGGRR
  // A cancelled choice leaves the colour and the button as they were.
  if (!chosen) return;
  colour = SwapRedBlue(*chosen);
  ShowColour(button, colour);
}

// The lexer gets the whole rule set each time, whatever part changed.
void RuleDesigner::UpdatePreview() { lexer_->SetRules(rules_); }

bool RuleDesigner::Save() {
  // CheckHighlightRules returns an empty string when the rules pass, else the reason shown;
  // nothing is written then.
  if (const std::string why = CheckHighlightRules(rules_); !why.empty()) {
    ShowError(kMsgRulesNotSaved, FormatMsg(kMsgRulesNotSaved, {why}));
    return false;
  }
  if (std::string error; !SaveHighlightRules(file_, rules_, &error)) {
    ShowError(kMsgRulesNotWritten, FormatMsg(kMsgRulesNotWritten, {file_.string(), error}));
    return false;
  }
  // Listeners learn the path of the file just written.
  emit RuleFileNotifier::Instance().RuleFileWritten(QString::fromStdString(file_.string()));
  return true;
}

void RuleDesigner::accept() {
  // A failed check or write keeps the dialog open with the edits intact.
  if (Save()) QDialog::accept();
}

bool RunRuleDesigner(QWidget* parent, const std::filesystem::path& file, const std::string& previewText,
                     const QString& title) {
  std::string error;
  const auto rules = LoadHighlightRules(file, &error);
  // If the file can't be read, the error is shown and no dialog opens.
  if (!rules) {
    ShowError(kMsgRulesNotRead, FormatMsg(kMsgRulesNotRead, {error}));
    return false;
  }
  RuleDesigner designer(file, *rules, previewText, parent);
  // A non-empty title replaces the caption set by the constructor.
  if (!title.isEmpty()) designer.setWindowTitle(title);
  // True only when the rules were saved and the dialog closed through OK.
  return designer.exec() == QDialog::Accepted;
}

std::filesystem::path RuleFileOfCompiler(int compilator, const std::filesystem::path& highlightersDir) {
  // compilator 4 gives Zetra.hgl, 3 gives Quillet.hgl, any other value VesperaQuillet.hgl, all
  // inside highlightersDir.
  const char* name = compilator == 4 ? "Zetra.hgl" : compilator == 3 ? "Quillet.hgl" : "VesperaQuillet.hgl";
  return highlightersDir / name;
}

std::string RulePreviewSample(const std::filesystem::path& file) {
  // Only the file name counts, not its folder; any name but the two checked gets the last sample.
  const std::string name = file.filename().string();
  if (name == "Quillet.hgl")
    return "// Quillet\r\nIF Count := 0 THEN\r\n    Print_Text(\"Hello\", $COL_White);\r\nENDIF\r\n"
           "/* block\r\n   comment */\r\nTotal := (Total + 1.5) :BAND: 0x0F;\r\n";
  if (name == "Zetra.hgl")
    return "#Script menu()\r\n{\r\n  Default Class Menu\r\n  switch(Count) {\r\n    case 1:\r\n"
           "      Write_Trace(\"one\", $TraceMessCat_01);\r\n      break;\r\n  }\r\n}\r\n"
           "/* assembly */\r\ncode_0012:\r\n       PUSHT    SHT 0x0001\r\n";
  return "#Script menu()\r\n{\r\n#Default Class Menu\r\n// a comment\r\nif (COUNT == 0x1F) {\r\n"
         "  COUNT += 1;\r\n  Write_Trace(\"text \\\"quoted\\\"\", $TraceMessCat_01);\r\n} else {\r\n"
         "  TOTAL = 2.5 * COUNT; /* block\r\n  comment */\r\n}\r\n}\r\n"
         "lbl_3:\r\n\tPUSHT\t0x1\r\n\tBRA\tlbl_3\r\n";
}

}  // namespace vespera::ui
