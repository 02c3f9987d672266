// The script editor's controls and menus: the text above, the command
// bar and the message list below, the File and Edit menus with their keys
// and the two popups; the language texts, and which commands show and
// work in each mode and view.
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/text/TextLines.h"
#include "scripts/model/EditorHints.h"
#include "scripts/model/HighlightRules.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/RuleDesigner.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "uikit/EditorHost.h"
#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {

using Sci = QsciScintillaBase;

// Shorthand for the localized text of a message id.
QString M(int id) { return MsgText(id); }

// Converts the stored editor font to a QFont, with the size clamped to 1..512 points (a stored 0
// gives 1, 1000 gives 512). The monospace hint lets Qt pick a fixed-pitch face when the named
// family is missing.
QFont EditorQFont(const TEditorFont& stored) {
  QFont font(QString::fromStdString(stored.Name));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(std::clamp(static_cast<int>(stored.Size()), 1, 512));
  font.setBold(stored.StyleFlags & TEditorFont::Bold);
  font.setItalic(stored.StyleFlags & TEditorFont::Italic);
  font.setUnderline(stored.StyleFlags & TEditorFont::Underline);
  // Replaces the requested family with the one Qt resolved, so a later family() (as the Font1
  // handler reads) names the face actually shown.
  font.setFamily(QFontInfo(font).family());
  return font;
}

// Clears Scintilla's own binding of `key` so the window's shortcut gets it.
void Unbind(QsciScintilla& e, int key) {
  // boundTo finds a command holding the key in either slot; both slots are checked so only the one
  // holding it is cleared and the other binding stays.
  if (QsciCommand* cmd = e.standardCommands()->boundTo(key)) {
    if (cmd->key() == key) cmd->setKey(0);
    if (cmd->alternateKey() == key) cmd->setAlternateKey(0);
  }
}

}  // namespace

// ---------------------------------------------------------------- controls and menus

void ScriptEditorWindow::BuildControls() {
  // The window's top layout has no margins; the menu bar is set on it so it sits above the
  // splitter.
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenu1");
  top->setMenuBar(menuBar_);

  SynEdit1_ = new ScriptEditControl(this);
  SynEdit1_->setObjectName("SynEdit1");
  lexer_ = new HighlightLexer(SynEdit1_);
  SynEdit1_->setLexer(lexer_);
  // With a custom policy Scintilla shows no menu of its own; BuildMenus answers
  // customContextMenuRequested with PopupMenu1.
  SynEdit1_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The text above, the commands and the messages below; the user may move the border.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("Splitter1");
  // Neither pane can be dragged down to nothing.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(SynEdit1_);
  auto* lower = new QWidget(splitter);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(2);
  splitter->addWidget(lower);
  // Extra height on resize goes to the text; the lower part keeps its size.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  top->addWidget(splitter, 1);

  // The command bar: the compile and store buttons at the left, Panel1
  // (the caret's position, the view switch, OK and Cancel) in the middle;
  // Panel1 goes below the buttons in a window too narrow for both
  // (ArrangeForWidth).
  auto* bar = new QHBoxLayout;
  // Kept for ArrangeForWidth, which rearranges this row.
  bar_ = bar;
  bar->setContentsMargins(4, 0, 4, 0);
  auto* tools = new QHBoxLayout;
  // Makes an auto-raised tool button with a standard style icon and appends it to the tools row;
  // it captures tools by reference and is only used while tools is alive.
  auto tool = [&](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    tools->addWidget(b);
    return b;
  };
  SpeedButton1_ = tool("SpeedButton1", QStyle::SP_MediaPlay);
  SpeedButton2_ = tool("SpeedButton2", QStyle::SP_DialogDiscardButton);
  SpeedButton3_ = tool("SpeedButton3", QStyle::SP_TrashIcon);
  SpeedButton4_ = tool("SpeedButton4", QStyle::SP_DialogSaveButton);
  // The stretch keeps the buttons packed at the left.
  tools->addStretch();
  bar->addLayout(tools);
  auto* middle = new QHBoxLayout;
  // Stretches on both sides of Panel1 keep it centred in the remaining width.
  middle->addStretch();
  Panel1_ = new QWidget(this);
  Panel1_->setObjectName("Panel1");
  // Its controls go on in a further line in a window narrower than they are.
  auto* panel = new WrappingRow(Panel1_);
  panel->setContentsMargins(0, 0, 0, 0);
  Label1_ = new QLabel(Panel1_);
  Label1_->setObjectName("Label1");
  Label2_ = new QLabel(QStringLiteral("1:1"), Panel1_);
  Label2_->setObjectName("Label2");
  // Leaves room for the padded "line:column" text that UpdateCaretLabel writes.
  Label2_->setMinimumWidth(90);
  Label1_->setBuddy(Label2_);
  SpeedButton7_ = new QToolButton(Panel1_);
  SpeedButton7_->setObjectName("SpeedButton7");
  // Its checked state follows pcodeView_, set in UpdateCommandStates.
  SpeedButton7_->setCheckable(true);
  SpeedButton7_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  Button1_ = new QPushButton(Panel1_);
  Button1_->setObjectName("Button1");
  Button2_ = new QPushButton(Panel1_);
  Button2_->setObjectName("Button2");
  panel->addWidget(Label1_);
  panel->addWidget(Label2_);
  panel->addWidget(SpeedButton7_);
  panel->addWidget(Button1_);
  panel->addWidget(Button2_);
  middle->addWidget(Panel1_);
  middle->addStretch();
  // Stretch factor 1 gives the middle part all the width the tool buttons leave.
  bar->addLayout(middle, 1);
  lowerLayout->addLayout(bar);

  ListBox1_ = new QListWidget(lower);
  ListBox1_->setObjectName("ListBox1");
  ListBox1_->setMinimumHeight(60);
  ListBox1_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both the list and the editor pass their events through this window's eventFilter first.
  ListBox1_->installEventFilter(this);
  SynEdit1_->installEventFilter(this);
  lowerLayout->addWidget(ListBox1_, 1);

  // The three compile buttons differ only in the mode they pass; SpeedButton4 runs GuardaDatos.
  connect(SpeedButton1_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::Normal); });
  connect(SpeedButton2_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::WithoutComments); });
  connect(SpeedButton3_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::WithoutTraces); });
  connect(SpeedButton4_, &QToolButton::clicked, this, [this] { GuardaDatos(); });
  connect(SpeedButton7_, &QToolButton::clicked, this, [this] { SwitchView(); });
  // OK and Cancel both only close: the close question decides.
  connect(Button1_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  connect(Button2_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  SetCancelButton(Button2_);
  connect(ListBox1_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { JumpToMessage(ListBox1_->row(item), true); });
  connect(SynEdit1_, &QsciScintilla::textChanged, this, [this] {
    // Runs on every change, including text set by ShowText.
    MarkModified();
    // What is stored is what was compiled: an edit since takes the store
    // away until the text is compiled again.
    if (!Updating() && storeEnabled_) {
      storeEnabled_ = false;
      UpdateCommandStates();
    }
    // Undo, Redo and Paste availability can change with any edit.
    UpdateEditItems();
  });
  connect(SynEdit1_, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateCaretLabel(); });
  connect(SynEdit1_, &QsciScintilla::selectionChanged, this, [this] { UpdateEditItems(); });
  connect(SynEdit1_, &ScriptEditControl::BookmarksChanged, this, [this] { UpdateBookmarkItems(); });
  connect(SynEdit1_, &ScriptEditControl::GutterClicked, this, [this](int line) { GutterClick(line); });
  connect(SynEdit1_, &QsciScintilla::userListActivated, this, [this](int id, const QString& chosen) {
    // Only the completion list is handled here; other user lists are ignored.
    if (id != kCompletionListId) return;
    // CompletionItemList and CompletionInsertList run in parallel: the first item whose plain form
    // equals the chosen text gives the index of its insert text. With no match, or no insert text
    // at that index, nothing changes.
    const auto it = std::find_if(CompletionItemList.begin(), CompletionItemList.end(), [&](const std::string& item) {
      return QString::fromLatin1(PlainCompletionItem(item)) == chosen;
    });
    if (it == CompletionItemList.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - CompletionItemList.begin());
    if (index >= CompletionInsertList.size()) return;
    // Replace the word before the caret with the insert text.
    const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    // The start of the word that ends at the caret: for "obj.fo" with the caret after "fo", start
    // is at "f" and "fo" is replaced. Straight after the dot, start equals pos and the text is
    // just inserted.
    const long start = SynEdit1_->SendScintilla(Sci::SCI_WORDSTARTPOSITION, pos, true);
    const std::string& insert = CompletionInsertList[index];
    SynEdit1_->SendScintilla(Sci::SCI_SETTARGETRANGE, start, pos);
    // The length is passed so the insert text need not end in a null; the caret then moves to the
    // end of what was inserted.
    SynEdit1_->SendScintilla(Sci::SCI_REPLACETARGET, insert.size(), insert.c_str());
    SynEdit1_->SendScintilla(Sci::SCI_GOTOPOS, start + static_cast<long>(insert.size()));
  });
  connect(SynEdit1_, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) {
    // Typing a dot opens the completion list at once.
    if (c == '.') ShowCompletionList();
  });
  // Scintilla sorts the completion list itself and matches the typed word regardless of case.
  SynEdit1_->SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PERFORMSORT);
  SynEdit1_->SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, true);
}

// Every window command goes through here. Needs BuildControls to have run, as the shortcut is
// taken out of SynEdit1_'s own bindings. Commands land in commands_, so UpdateCommandStates can
// enable or disable them all at once. Callers that pass no handler connect their own lambda to the
// returned action.
QAction* ScriptEditorWindow::AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut, void (ScriptEditorWindow::*handler)()) {
  auto* a = new QAction(this);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Only the first chord is unbound; toCombined gives the key-plus-modifier code that
    // QsciCommand keys use.
    Unbind(*SynEdit1_, shortcut[0].toCombined());
  }
  if (handler) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  if (menu) menu->addAction(a);
  // The action belongs to the window, so with WidgetWithChildrenShortcut its key works from the
  // editor, the list or the buttons.
  addAction(a);  // the shortcut works wherever the focus is inside the window
  commands_.push_back(a);
  return a;
}

// The menu titles and most item texts start empty and are filled in by CambiaIdioma; the actions
// are found later by these object names.
void ScriptEditorWindow::BuildMenus() {
  File1_ = menuBar_->addMenu(QString());
  File1_->setObjectName("File1");
  Modifica1_ = menuBar_->addMenu(QString());
  Modifica1_->setObjectName("Modifica1");
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  PopupMenu2_ = new QMenu(this);
  PopupMenu2_->setObjectName("PopupMenu2");

  // Builds one closure per compile mode, so each menu item calls Compile with its own mode.
  auto compile = [this](TCompileMode mode) { return [this, mode] { Compile(mode); }; };
  connect(AddAction(File1_, "Compilamodificazioni1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::Normal));
  connect(AddAction(File1_, "CompilaedEliminaiCommenti1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::WithoutComments));
  connect(AddAction(File1_, "CompilaedEliminaiWriteTraces1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::WithoutTraces));
  AddAction(File1_, "MemorizzaModificazioni1", {}, &ScriptEditorWindow::GuardaDatos);
  File1_->addSeparator()->setObjectName("N11");
  AddAction(File1_, "SimilCPCode1", {}, &ScriptEditorWindow::SwitchView);
  connect(AddAction(File1_, "VisualizzaNascondiGutter1", {}, nullptr), &QAction::triggered, this,
          [this] { SynEdit1_->SetGutterVisible(!SynEdit1_->GutterVisible()); });
  File1_->addSeparator();
  connect(AddAction(File1_, "Font1", {}, nullptr), &QAction::triggered, this, [this] {
    // Starts from the stored font for its style flags, but takes the name and size now shown. 9
    // points stands in when the shown font reports no point size (pointSize returns -1 for a
    // pixel-sized font).
    TEditorFont current = Host().ScriptSettings().EditorFont;
    const QFont shown = lexer_->BaseFont();
    current.Name = shown.family().toStdString();
    current.SetSize(shown.pointSize() > 0 ? shown.pointSize() : 9);
    if (const auto chosen = CurrentPrompter().ChooseFont(current)) {
      // The chosen font only goes to the lexer and the editor here; the settings are not written.
      lexer_->SetBaseFont(EditorQFont(*chosen));
      SynEdit1_->recolor();
    }
  });
  File1_->addSeparator();
  // The print items keep their design captions.
  const std::pair<const char*, void (ScriptEditorWindow::*)()> printing[] = {
      {"Impostazionipagina1", &ScriptEditorWindow::Impostazionipagina1Click},
      {"Impostazionistampante1", &ScriptEditorWindow::Impostazionistampante1Click},
      {"Anteprimadistampa1", &ScriptEditorWindow::Anteprimadistampa1Click},
      {"Stampa1", &ScriptEditorWindow::Stampa1Click}};
  const char* const captions[] = {"Impostazioni pagina...", "Impostazioni stampante...", "Anteprima di stampa...",
                                  "Stampa"};
  // Four is the length of both arrays; the captions are set here, and CambiaIdioma never touches
  // them.
  for (std::size_t i = 0; i < 4; ++i)
    AddAction(File1_, printing[i].first, {}, printing[i].second)->setText(QString::fromLatin1(captions[i]));

  // Like AddAction without a handler, but connects any callable, so the lambdas below can capture
  // what they need.
  auto edit = [this](QMenu* menu, const char* name, const QKeySequence& key, auto fn) {
    QAction* a = AddAction(menu, name, key, nullptr);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // The text commands of the Edit menu (with their keys) and of the text's
  // popup; those that change the text mark the window changed.
  struct TextCommand {
    const char* menuName;
    const char* popupName;
    QKeySequence key;
    void (QsciScintilla::*apply)();
    bool changesText;
  };
  // Elimina has no key; Qt::CTRL | Qt::Key_Z and the rest are also taken away from Scintilla by
  // AddAction.
  const TextCommand textCommands[] = {
      {"Undo1", "Annulla1", QKeySequence(Qt::CTRL | Qt::Key_Z), &QsciScintilla::undo, true},
      {"Redo1", "Ripeti1", QKeySequence(Qt::CTRL | Qt::Key_Y), &QsciScintilla::redo, true},
      {"Taglia1", "Taglia2", QKeySequence(Qt::CTRL | Qt::Key_X), &QsciScintilla::cut, true},
      {"Copia1", "Copia2", QKeySequence(Qt::CTRL | Qt::Key_C), &QsciScintilla::copy, false},
      {"Incolla1", "Incolla2", QKeySequence(Qt::CTRL | Qt::Key_V), &QsciScintilla::paste, true},
      {"Elimina1", "Elimina2", QKeySequence(), &QsciScintilla::removeSelectedText, true},
  };
  // Each command is made twice: in the Edit menu with its key and first name, in the popup with no
  // key and its second name. That leaves each key on one action of the window only.
  for (QMenu* menu : {Modifica1_, PopupMenu1_}) {
    const bool main = menu == Modifica1_;
    for (const TextCommand& c : textCommands)
      edit(menu, main ? c.menuName : c.popupName, main ? c.key : QKeySequence(),
           [this, apply = c.apply, changesText = c.changesText] {
             (SynEdit1_->*apply)();
             // Copy does not mark the window changed, and neither does Select all.
             if (changesText) SetModificado(true);
             // Refreshes enabled states at once: after Cut there is no selection, so Cut, Copy and
             // Delete turn off.
             UpdateEditItems();
           });
    edit(menu, main ? "Selezionatutto1" : "Selezionatutto2", main ? QKeySequence(Qt::CTRL | Qt::Key_A) : QKeySequence(),
         [this] { SynEdit1_->selectAll(); });
  }
  Modifica1_->addSeparator();
  edit(Modifica1_, "Cerca1", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { Search(false); });
  edit(Modifica1_, "Cercaprecedente1", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { SearchAgain(true); });
  edit(Modifica1_, "Cercasuccessivo1", QKeySequence(Qt::Key_F3), [this] { SearchAgain(false); });
  edit(Modifica1_, "Sostituisci1", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Search(true); });
  AddAction(Modifica1_, "Vaiallalinea1", QKeySequence(Qt::CTRL | Qt::Key_G), &ScriptEditorWindow::GoToLine);
  Modifica1_->addSeparator();
  AddAction(Modifica1_, "ToggleBookMark1", QKeySequence(Qt::Key_F9), &ScriptEditorWindow::ToggleBookmark);
  AddAction(Modifica1_, "BookMarksuccessivo1", QKeySequence(Qt::CTRL | Qt::Key_F7), &ScriptEditorWindow::NextBookmark);
  AddAction(Modifica1_, "BookMarkprecedente1", QKeySequence(Qt::CTRL | Qt::Key_F8), &ScriptEditorWindow::PreviousBookmark);
  AddAction(Modifica1_, "EliminatuttiiBookMark1", QKeySequence(Qt::CTRL | Qt::Key_F9), &ScriptEditorWindow::DeleteAllBookmarks);
  // The completion proposals have keys and no menu item.
  AddAction(nullptr, "SynCompletionProposal2", QKeySequence(Qt::CTRL | Qt::Key_Space), &ScriptEditorWindow::ShowCompletionList);
  AddAction(nullptr, "SynCompletionProposal1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space),
            &ScriptEditorWindow::ShowParameterHint);
  AddAction(nullptr, "SynCompletionProposal3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
            &ScriptEditorWindow::ShowConstantHint);

  QAction* saveLog = AddAction(PopupMenu2_, "SalvaLog1", {}, nullptr);
  saveLog->setText(QStringLiteral("Salva Log..."));
  connect(saveLog, &QAction::triggered, this, [this] {
    std::vector<std::string> lines;
    // Each message line is turned into Latin-1 bytes, and the lines are joined with CR LF before
    // they go to the save dialog.
    for (int i = 0; i < ListBox1_->count(); ++i) lines.push_back(Latin1Bytes(ListBox1_->item(i)->text()));
    SaveLogText(Host().FileFolders(), JoinCrLf(lines));
  });
  QAction* copyLine = AddAction(PopupMenu2_, "N7", {}, nullptr);
  copyLine->setText(QStringLiteral("Copia Riga Selezionata negli Appunti"));
  connect(copyLine, &QAction::triggered, this, [this] {
    // Does nothing when the list has no current item.
    if (QListWidgetItem* item = ListBox1_->currentItem()) QApplication::clipboard()->setText(item->text());
  });

  connect(SynEdit1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Clipboard changes do not refresh Paste by themselves, so the edit items are updated just
    // before the popup shows.
    UpdateEditItems();
    PopupMenu1_->popup(SynEdit1_->mapToGlobal(at));
  });
  connect(ListBox1_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2_->popup(ListBox1_->mapToGlobal(at)); });
}

// ---------------------------------------------------------------- texts

QSize ScriptEditorWindow::sizeHint() const { return EditorWindow::sizeHint().expandedTo(QSize(647, 573)); }

// The localized editor name followed by the node reference.
QString ScriptEditorWindow::CaptionText() const { return M(kMsgScriptEditor) + " - " + Latin1Text(NodeReference()); }

QWidget* ScriptEditorWindow::MainControl() const { return SynEdit1_; }

// Sets every text of the window in the current language. The set helper looks actions up by object
// name and quietly skips any that do not exist, so names here must match those given in
// BuildMenus.
void ScriptEditorWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  auto set = [this](const char* name, const QString& text) {
    if (auto* a = findChild<QAction*>(name)) a->setText(text);
  };
  Button1_->setText(M(kMsgOk));
  Button2_->setText(M(kMsgCancel));
  // The two menus are named like the main window's File and Edit menus.
  const QString file = QString::fromStdString(Host().CommandCaption("File1"));
  File1_->setTitle(file.isEmpty() ? QStringLiteral("&File") : file);
  const QString edit = QString::fromStdString(Host().CommandCaption("Edicin1"));
  Modifica1_->setTitle(edit.isEmpty() ? QStringLiteral("&Modifica") : edit);
  // The menu item and its popup copy get the same text.
  for (const char* n : {"Undo1", "Annulla1"}) set(n, M(kMsgUndo));
  for (const char* n : {"Redo1", "Ripeti1"}) set(n, M(kMsgRedo));
  for (const char* n : {"Copia1", "Copia2"}) set(n, M(kMsgCopy));
  for (const char* n : {"Taglia1", "Taglia2"}) set(n, M(kMsgCut));
  for (const char* n : {"Incolla1", "Incolla2"}) set(n, M(kMsgPaste));
  for (const char* n : {"Elimina1", "Elimina2"}) set(n, M(kMsgErase));
  for (const char* n : {"Selezionatutto1", "Selezionatutto2"}) set(n, M(kMsgSelectAll));
  const QString search = QString::fromStdString(Host().CommandCaption("Buscar1"));
  set("Cerca1", search.isEmpty() ? M(kMsgSearchCaption) + "..." : search);
  set("Vaiallalinea1", M(kMsgGoToLine) + "...");
  set("Cercasuccessivo1", M(kMsgSearchNext));
  set("Cercaprecedente1", M(kMsgSearchPrevious));
  set("Sostituisci1", M(kMsgReplaceCommand) + "...");
  Label1_->setText(M(kMsgPosition));
  set("ToggleBookMark1", M(kMsgToggleBookmark));
  set("BookMarksuccessivo1", M(kMsgNextBookmark));
  set("BookMarkprecedente1", M(kMsgPreviousBookmark));
  set("EliminatuttiiBookMark1", M(kMsgDeleteAllBookmarks));
  // The tool buttons show only icons, so their names go into the tooltip and the accessible name.
  const std::pair<QToolButton*, int> hints[] = {{SpeedButton1_, kMsgCompileModifications},
                                                {SpeedButton2_, kMsgCompileNoComments},
                                                {SpeedButton3_, kMsgCompileNoTraces},
                                                {SpeedButton4_, kMsgSaveModifications},
                                                {SpeedButton7_, kMsgSourcePCode}};
  for (auto [button, id] : hints) {
    button->setToolTip(M(id));
    button->setAccessibleName(M(id));
  }
  set("Compilamodificazioni1", M(kMsgCompileModifications));
  set("CompilaedEliminaiCommenti1", M(kMsgCompileNoComments));
  set("CompilaedEliminaiWriteTraces1", M(kMsgCompileNoTraces));
  set("MemorizzaModificazioni1", M(kMsgSaveModifications));
  set("VisualizzaNascondiGutter1", M(kMsgShowHideGutter));
  set("SimilCPCode1", M(kMsgSourcePCode));
  const QString font = QString::fromStdString(Host().CommandCaption("iposdeletra1"));
  set("Font1", (font.isEmpty() ? QStringLiteral("Font") : font) + "...");
  // The texts just set change the widths of the controls, so the layout is fitted to them again.
  ArrangeForContentWidth();
}

// Hands the command bar row and the available width to ArrangeSideBySide.
void ScriptEditorWindow::ArrangeForWidth(int width) { ArrangeSideBySide(*bar_, width); }

// ---------------------------------------------------------------- showing

void ScriptEditorWindow::ShowText(const std::vector<std::string>& lines) {
  // Marks the load as the program's own, so the textChanged handler keeps the store enabled.
  UpdatingScope updating(*this);
  // The control takes no text while it is read-only, not even from the program.
  const bool readOnly = SynEdit1_->isReadOnly();
  SynEdit1_->setReadOnly(false);
  SynEdit1_->SetLines(lines);
  // Puts back the read-only state the control had before the load.
  SynEdit1_->setReadOnly(readOnly);
  // The last search hit is reset along with the text.
  lastFound_ = {};
  UpdateEditItems();
  UpdateCaretLabel();
}

void ScriptEditorWindow::LoadRules() {
  std::string error;
  const auto rules = CachedHighlightRules(rulesFile_, &error);
  // When the rules cannot be read, the lexer gets empty rules so the old highlighting goes, and
  // the user sees the reason.
  if (!rules) {
    lexer_->SetRules(HighlightRules{});
    ShowError(kMsgRulesNotRead, FormatMsg(kMsgRulesNotRead, {error}));
    return;
  }
  lexer_->SetRules(*rules);
}

void ScriptEditorWindow::showEvent(QShowEvent* event) {
  EditorWindow::showEvent(event);
  // The setup below runs on the first show only; later shows just pass through to the base class.
  if (shownOnce_) return;
  shownOnce_ = true;
  const ScriptEditorSettings s = Host().ScriptSettings();
  lexer_->SetBaseFont(EditorQFont(s.EditorFont));
  // The rules file depends on the compiler setting and must be known before LoadRules.
  rulesFile_ = RuleFileOfCompiler(s.Compilator, s.HighlightersDir);
  LoadRules();
  SynEdit1_->SetGutterVisible(!s.GutterHidden);
  if (s.ViewScriptMaxim)
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->showMaximized();
  ShowMessages();
  // Texts come after the messages, and command states come last, once everything they depend on is
  // set.
  CambiaIdioma();
  UpdateCommandStates();
}

// Derives visibility and enabled state from the mode. In listing mode the message list, view
// switch and all compile and store commands are hidden. In a script with pcodeView_ set, Compile
// and Store stay but the two variants go. With zetra_ also set, all compile and store commands go,
// and OK is hidden whenever zetra_ is set.
void ScriptEditorWindow::UpdateCommandStates() {
  const bool script = !ListingMode();
  const bool idle = busy_ == 0;
  // Enables every command while idle; the edit and bookmark refreshes below then turn off the ones
  // that do not apply, so this step must come first.
  for (QAction* a : commands_) a->setEnabled(idle);
  ListBox1_->setVisible(script);
  // Zetra's code view offers no compile or store command.
  const bool compiles = script && !(zetra_ && pcodeView_);
  for (QToolButton* b : {SpeedButton1_, SpeedButton4_}) b->setVisible(compiles);
  SpeedButton7_->setVisible(script);
  for (QToolButton* b : {SpeedButton2_, SpeedButton3_}) b->setVisible(compiles && !pcodeView_);
  for (const char* n : {"Compilamodificazioni1", "MemorizzaModificazioni1"})
    findChild<QAction*>(n)->setVisible(compiles);
  findChild<QAction*>("SimilCPCode1")->setVisible(script);
  for (const char* n : {"CompilaedEliminaiCommenti1", "CompilaedEliminaiWriteTraces1"})
    findChild<QAction*>(n)->setVisible(compiles && !pcodeView_);
  Button1_->setVisible(!zetra_);
  SpeedButton7_->setChecked(pcodeView_);
  for (QToolButton* b : {SpeedButton1_, SpeedButton2_, SpeedButton3_, SpeedButton7_}) b->setEnabled(idle);
  // Store needs both no work in progress and StoreAllowed; the button and the menu item follow the
  // same rule.
  SpeedButton4_->setEnabled(idle && StoreAllowed());
  findChild<QAction*>("MemorizzaModificazioni1")->setEnabled(idle && StoreAllowed());
  Button1_->setEnabled(idle);
  Button2_->setEnabled(idle);
  // The text cannot be edited while busy_ is nonzero or while SourceViewReadOnly holds.
  SynEdit1_->setReadOnly(!idle || SourceViewReadOnly());
  if (idle) {
    UpdateEditItems();
    UpdateBookmarkItems();
  }
}

void ScriptEditorWindow::UpdateEditItems() {
  // While busy_ is nonzero this returns at once, so it cannot re-enable what UpdateCommandStates
  // turned off.
  if (busy_) return;
  const bool selected = SynEdit1_->hasSelectedText();
  for (const char* n : {"Undo1", "Annulla1"}) findChild<QAction*>(n)->setEnabled(SynEdit1_->isUndoAvailable());
  for (const char* n : {"Redo1", "Ripeti1"}) findChild<QAction*>(n)->setEnabled(SynEdit1_->isRedoAvailable());
  for (const char* n : {"Taglia1", "Copia1", "Elimina1", "Taglia2", "Copia2", "Elimina2"})
    findChild<QAction*>(n)->setEnabled(selected);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  // Paste needs text on the clipboard; with no mime data at all it is disabled.
  for (const char* n : {"Incolla1", "Incolla2"}) findChild<QAction*>(n)->setEnabled(clip && clip->hasText());
}

void ScriptEditorWindow::UpdateBookmarkItems() {
  if (busy_) return;
  const std::size_t marks = SynEdit1_->Bookmarks().size();
  // With no bookmarks all three are off; with one, only Delete all; Next and Previous need two or
  // more.
  findChild<QAction*>("EliminatuttiiBookMark1")->setEnabled(marks >= 1);
  findChild<QAction*>("BookMarksuccessivo1")->setEnabled(marks >= 2);
  findChild<QAction*>("BookMarkprecedente1")->setEnabled(marks >= 2);
}

void ScriptEditorWindow::UpdateCaretLabel() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  Label2_->setText(QString::asprintf("%6d:%3d", line + 1, column + 1));
}

}  // namespace vespera::ui
