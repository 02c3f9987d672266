#include "scripts/ui/TForm17.h"

#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/text/TextLines.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/EditorHints.h"
#include "scripts/model/HighlightRules.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/PageSetupDialog.h"
#include "scripts/ui/PrintPreviewDialog.h"
#include "scripts/ui/RuleDesigner.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptPrinter.h"
#include "scripts/ui/SearchDialogs.h"
#include "scripts/ui/TForm16.h"
#include "scripts/ui/TForm18.h"
#include "uikit/EditorHost.h"
#include "uikit/EditorRegistry.h"
#include "uikit/FileDialogs.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

using Sci = QsciScintillaBase;
// Passed to showUserList and checked when a choice comes back, so choices from any other user list
// are ignored.
constexpr int kCompletionListId = 1;

QString M(int id) { return MsgText(id); }

// Builds the editor's QFont from the stored settings, with the point size held to 1..512.
QFont EditorQFont(const TEditorFont& stored) {
  QFont font(QString::fromStdString(stored.Name));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(std::clamp(static_cast<int>(stored.Size()), 1, 512));
  font.setBold(stored.StyleFlags & TEditorFont::Bold);
  font.setItalic(stored.StyleFlags & TEditorFont::Italic);
  font.setUnderline(stored.StyleFlags & TEditorFont::Underline);
  // The family is replaced by the one the font system actually resolved, so reading the family
  // back later names an installed font.
  font.setFamily(QFontInfo(font).family());
  return font;
}

// The line number a message names: its fourth blank-separated token up to
// its first ":"; nullopt when there is none.
std::optional<int> MessageLine(const std::string& line) {
  std::size_t p = 0;
  for (int token = 0; token < 3; ++token) {
    while (p < line.size() && line[p] != ' ') ++p;
    while (p < line.size() && line[p] == ' ') ++p;
  }
  if (p >= line.size()) return std::nullopt;
  const std::size_t colon = line.find(':', p);
  if (colon == std::string::npos) return std::nullopt;
  const std::string number = line.substr(p, colon - p);
  // At most nine digits are accepted, so stoi cannot overflow an int.
  if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), ::isdigit)) return std::nullopt;
  return std::stoi(number);
}

// Clears Scintilla's own binding of `key` so the window's shortcut gets it.
void Unbind(QsciScintilla& e, int key) {
  // Only whichever of the command's primary and alternate keys equals `key` is cleared; the other
  // binding stays.
  if (QsciCommand* cmd = e.standardCommands()->boundTo(key)) {
    if (cmd->key() == key) cmd->setKey(0);
    if (cmd->alternateKey() == key) cmd->setAlternateKey(0);
  }
}

// Every line, the last included, ends with CR LF; no lines give an empty string.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace

// ---------------------------------------------------------------- creation

TForm17::TForm17(EditorHost& host, TTreeNode* node, bool listingMode)
    : EditorWindow(host, node, kMsgScriptEditor), listingMode_(listingMode) {
  setObjectName("Form17");
  resize(647, 573);
  // The controls come first because AddAction, called from BuildMenus, unbinds keys on SynEdit1_.
  BuildControls();
  BuildMenus();
  // Rules are reloaded only when the written file is the one this window uses; rulesFile_ stays
  // empty until the first show.
  connect(&RuleFileNotifier::Instance(), &RuleFileNotifier::RuleFileWritten, this, [this](const QString& path) {
    if (std::filesystem::path(path.toStdString()) == rulesFile_) LoadRules();
  });
}

TForm17::~TForm17() {
  // The work folder of a Zetra window goes with it, with its listings.
  if (zetra_) zetra_->RemoveWorkFolder();
  // A listing window reports its closing through the callback its request carried, when one was
  // set.
  if (listing_.OnClosed) listing_.OnClosed();
}

TForm17* TForm17::Create(EditorHost& host, TTreeNode* node) {
  const int kind = host.Settings().Compilator;
  if (kind == static_cast<int>(TCompilerKind::Glimmet)) {
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgGlimmetUnavailable, GlimmetUnavailableText());
    return nullptr;
  }
  if (kind == static_cast<int>(TCompilerKind::Zetra)) return CreateWithZetra(host, node);
  std::string error;
  auto script = TMHWScript::Create(node, true, &error);
  DecompileOptions options;
  options.ShowDialogs = true;
  options.NameConstants = host.Settings().MnemActivated;
  if (!script || !Decompile(*script, options)) {
    if (script && !script->Messages.empty()) error = script->Messages.back();
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error.empty() ? "The script cannot be read." : error);
    return nullptr;
  }
  script->Decompiled = true;
  auto* w = new TForm17(host, node, false);
  w->script_ = std::move(script);
  w->ShowScript();
  return w;
}

TForm17* TForm17::CreateWithZetra(EditorHost& host, TTreeNode* node) {
  std::string error;
  auto script = TMHWScript::Create(node, false, &error);
  if (!script) {
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error.empty() ? "The script cannot be read." : error);
    return nullptr;
  }
  const EditorSettings s = host.Settings();
  ZetraSetup setup;
  setup.Program = ZetraProgramIn(s.ZetraFolder, s.ExeDir);
  setup.SessionFolder = s.SessionDir;
  setup.Decompile = s.ZetraDecompile;
  setup.Compile = s.ZetraCompile;
  setup.CompileNoComments = s.ZetraNoComm;
  setup.CompileNoTraces = s.ZetraNoTraces;
  setup.Build = s.ZetraMem;
  // The driver is given a reference to this runner, so both move into the window together below.
  auto runner = std::make_unique<ChildProcessRunner>(ChildProcessRunner::Input::Held);
  auto driver = std::make_unique<ZetraDriver>(std::move(setup), *runner);
  // The driver tells the user why a decompile failed.
  if (!driver->Run(*script, true, ZetraMode::Decompile)) {
    driver->RemoveWorkFolder();
    return nullptr;
  }
  script->Decompiled = true;
  auto* w = new TForm17(host, node, false);
  w->compilerKind_ = TCompilerKind::Zetra;
  w->runner_ = std::move(runner);
  w->zetra_ = std::move(driver);
  w->script_ = std::move(script);
  w->ShowScript();
  return w;
}

void TForm17::ShowScript() {
  decompiledSource_ = script_->Source;
  decompiledPCode_ = script_->PCode;
  ShowText(script_->Source);
  ShowMessages();
  UpdateCommandStates();
  CambiaIdioma();
}

// For AllScripts the lines come with the request; for any other kind the request's file is read
// and split into lines, and a read error opens no window. Only AllScripts passes a node.
TForm17* TForm17::OpenListing(EditorHost& host, ListingRequest request) {
  std::vector<std::string> lines = std::move(request.Lines);
  if (request.Kind != ListingKind::AllScripts) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(request.File, bytes, &error)) {
      CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1,
                            "Cannot open file \"" + request.File.string() + "\". " + error);
      return nullptr;
    }
    lines = SplitLines(bytes);
  }
  auto* w = new TForm17(host, request.Kind == ListingKind::AllScripts ? request.Node : nullptr, true);
  // The lines were moved out of the request first, so the stored request keeps an empty Lines.
  w->listing_ = std::move(request);
  w->ShowText(lines);
  w->UpdateCommandStates();
  w->CambiaIdioma();
  return w;
}

void TForm17::BuildControls() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenu1");
  top->setMenuBar(menuBar_);

  // The lexer is parented to the editor, so it is freed with it.
  SynEdit1_ = new ScriptEditControl(this);
  SynEdit1_->setObjectName("SynEdit1");
  lexer_ = new HighlightLexer(SynEdit1_);
  SynEdit1_->setLexer(lexer_);
  // The context menu comes from PopupMenu1_, connected in BuildMenus.
  SynEdit1_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The text above, the commands and the messages below; the user may move the border.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("Splitter1");
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(SynEdit1_);
  auto* lower = new QWidget(splitter);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(2);
  splitter->addWidget(lower);
  // Extra height goes to the editor; the lower part keeps its size as the window grows.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  top->addWidget(splitter, 1);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 0, 4, 0);
  auto tool = [&](const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  SpeedButton1_ = tool("SpeedButton1", QStyle::SP_MediaPlay);
  SpeedButton2_ = tool("SpeedButton2", QStyle::SP_DialogDiscardButton);
  SpeedButton3_ = tool("SpeedButton3", QStyle::SP_TrashIcon);
  SpeedButton4_ = tool("SpeedButton4", QStyle::SP_DialogSaveButton);
  bar->addStretch();
  Panel1_ = new QWidget(this);
  Panel1_->setObjectName("Panel1");
  auto* panel = new QHBoxLayout(Panel1_);
  panel->setContentsMargins(0, 0, 0, 0);
  Label1_ = new QLabel(Panel1_);
  Label1_->setObjectName("Label1");
  // Placeholder until the caret first moves and UpdateCaretLabel rewrites it.
  Label2_ = new QLabel(QStringLiteral("1:1"), Panel1_);
  Label2_->setObjectName("Label2");
  Label2_->setMinimumWidth(90);
  Label1_->setBuddy(Label2_);
  SpeedButton7_ = new QToolButton(Panel1_);
  SpeedButton7_->setObjectName("SpeedButton7");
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
  bar->addWidget(Panel1_);
  bar->addStretch();
  lowerLayout->addLayout(bar);

  ListBox1_ = new QListWidget(lower);
  ListBox1_->setObjectName("ListBox1");
  ListBox1_->setMinimumHeight(60);
  ListBox1_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both widgets' key presses pass through eventFilter, which swallows a key already used by a
  // window shortcut and sends Enter in the message list to JumpToMessage.
  ListBox1_->installEventFilter(this);
  SynEdit1_->installEventFilter(this);
  lowerLayout->addWidget(ListBox1_, 1);

  connect(SpeedButton1_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::Normal); });
  connect(SpeedButton2_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::WithoutComments); });
  connect(SpeedButton3_, &QToolButton::clicked, this, [this] { Compile(TCompileMode::WithoutTraces); });
  connect(SpeedButton4_, &QToolButton::clicked, this, [this] { GuardaDatos(); });
  connect(SpeedButton7_, &QToolButton::clicked, this, [this] { SwitchView(); });
  // OK and Cancel both only close: the close question decides.
  connect(Button1_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  connect(Button2_, &QPushButton::clicked, this, [this] { CloseWindow(); });
  // A double click jumps for both errors and warnings; Enter in the list only for errors.
  connect(ListBox1_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { JumpToMessage(ListBox1_->row(item), true); });
  connect(SynEdit1_, &QsciScintilla::textChanged, this, [this] {
    MarkModified();
    UpdateEditItems();
  });
  connect(SynEdit1_, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateCaretLabel(); });
  connect(SynEdit1_, &QsciScintilla::selectionChanged, this, [this] { UpdateEditItems(); });
  connect(SynEdit1_, &ScriptEditControl::BookmarksChanged, this, [this] { UpdateBookmarkItems(); });
  connect(SynEdit1_, &ScriptEditControl::GutterClicked, this, [this](int line) { GutterClick(line); });
  // The chosen display text is mapped back to its index by comparing it with each item's plain
  // form, the first match winning. The same index then selects the insert text, and an index past
  // the end of the insert list is ignored.
  connect(SynEdit1_, &QsciScintilla::userListActivated, this, [this](int id, const QString& chosen) {
    if (id != kCompletionListId) return;
    const auto it = std::find_if(CompletionItemList.begin(), CompletionItemList.end(), [&](const std::string& item) {
      return QString::fromLatin1(PlainCompletionItem(item)) == chosen;
    });
    if (it == CompletionItemList.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - CompletionItemList.begin());
    if (index >= CompletionInsertList.size()) return;
    // Replace the word before the caret with the insert text.
    const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long start = SynEdit1_->SendScintilla(Sci::SCI_WORDSTARTPOSITION, pos, true);
    const std::string& insert = CompletionInsertList[index];
    SynEdit1_->SendScintilla(Sci::SCI_SETTARGETRANGE, start, pos);
    SynEdit1_->SendScintilla(Sci::SCI_REPLACETARGET, insert.size(), insert.c_str());
    SynEdit1_->SendScintilla(Sci::SCI_GOTOPOS, start + static_cast<long>(insert.size()));
  });
  connect(SynEdit1_, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) {
    // Typing a dot opens the completion list at once.
    if (c == '.') ShowCompletionList();
  });
  // showUserList follows these autocompletion settings: the list is sorted and its matching
  // ignores case.
  SynEdit1_->SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PERFORMSORT);
  SynEdit1_->SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, true);
}

// Every command is an action of the window. Its shortcut is taken from Scintilla's own key map, so
// the editor cannot consume it first. A null handler means the caller connects the action itself.
// commands_ holds every command so UpdateCommandStates can disable all of them while busy.
QAction* TForm17::AddAction(QMenu* menu, const char* name, const QKeySequence& shortcut, void (TForm17::*handler)()) {
  auto* a = new QAction(this);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Only the first key of the sequence is unbound; every shortcut set here has a single key.
    Unbind(*SynEdit1_, shortcut[0].toCombined());
  }
  if (handler) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  if (menu) menu->addAction(a);
  addAction(a);  // the shortcut works wherever the focus is inside the window
  commands_.push_back(a);
  return a;
}

void TForm17::BuildMenus() {
  File1_ = menuBar_->addMenu(QString());
  File1_->setObjectName("File1");
  Modifica1_ = menuBar_->addMenu(QString());
  Modifica1_->setObjectName("Modifica1");
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  PopupMenu2_ = new QMenu(this);
  PopupMenu2_->setObjectName("PopupMenu2");

  // Produces a slot that compiles in the given mode.
  auto compile = [this](TCompileMode mode) { return [this, mode] { Compile(mode); }; };
  connect(AddAction(File1_, "Compilamodificazioni1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::Normal));
  connect(AddAction(File1_, "CompilaedEliminaiCommenti1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::WithoutComments));
  connect(AddAction(File1_, "CompilaedEliminaiWriteTraces1", {}, nullptr), &QAction::triggered, this,
          compile(TCompileMode::WithoutTraces));
  AddAction(File1_, "MemorizzaModificazioni1", {}, &TForm17::GuardaDatos);
  File1_->addSeparator()->setObjectName("N11");
  AddAction(File1_, "SimilCPCode1", {}, &TForm17::SwitchView);
  connect(AddAction(File1_, "VisualizzaNascondiGutter1", {}, nullptr), &QAction::triggered, this,
          [this] { SynEdit1_->SetGutterVisible(!SynEdit1_->GutterVisible()); });
  File1_->addSeparator();
  // The font dialog starts from the stored font with the family and size the lexer shows. A font
  // with no point size reports a non-positive value, in which case 9 is used. The choice changes
  // the lexer's font only; nothing is written back to the settings here.
  connect(AddAction(File1_, "Font1", {}, nullptr), &QAction::triggered, this, [this] {
    TEditorFont current = Host().Settings().EditorFont;
    const QFont shown = lexer_->BaseFont();
    current.Name = shown.family().toStdString();
    current.SetSize(shown.pointSize() > 0 ? shown.pointSize() : 9);
    if (const auto chosen = CurrentPrompter().ChooseFont(current)) {
      lexer_->SetBaseFont(EditorQFont(*chosen));
      SynEdit1_->recolor();
    }
  });
  File1_->addSeparator();
  // The print items keep their design captions.
  const std::pair<const char*, void (TForm17::*)()> printing[] = {
      {"Impostazionipagina1", &TForm17::Impostazionipagina1Click},
      {"Impostazionistampante1", &TForm17::Impostazionistampante1Click},
      {"Anteprimadistampa1", &TForm17::Anteprimadistampa1Click},
      {"Stampa1", &TForm17::Stampa1Click}};
  const char* const captions[] = {"Impostazioni pagina...", "Impostazioni stampante...", "Anteprima di stampa...",
                                  "Stampa"};
  // These four items keep the fixed captions set here; CambiaIdioma does not rename them.
  for (std::size_t i = 0; i < 4; ++i)
    AddAction(File1_, printing[i].first, {}, printing[i].second)->setText(QString::fromLatin1(captions[i]));

  // Any callable can serve as the slot, unlike AddAction's member-function handler.
  auto edit = [this](QMenu* menu, const char* name, const QKeySequence& key, auto fn) {
    QAction* a = AddAction(menu, name, key, nullptr);
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  // The same edit commands are built once for the main menu and once for the context menu. Only
  // the main-menu copies get shortcuts, because two enabled actions with the same shortcut in one
  // window make the key ambiguous and neither fires.
  for (QMenu* menu : {Modifica1_, PopupMenu1_}) {
    const bool main = menu == Modifica1_;
    // Undo and redo mark the window modified whether or not they changed anything.
    edit(menu, main ? "Undo1" : "Annulla1", main ? QKeySequence(Qt::CTRL | Qt::Key_Z) : QKeySequence(), [this] {
      SynEdit1_->undo();
      SetModificado(true);
      UpdateEditItems();
    });
    edit(menu, main ? "Redo1" : "Ripeti1", main ? QKeySequence(Qt::CTRL | Qt::Key_Y) : QKeySequence(), [this] {
      SynEdit1_->redo();
      SetModificado(true);
      UpdateEditItems();
    });
    edit(menu, main ? "Taglia1" : "Taglia2", main ? QKeySequence(Qt::CTRL | Qt::Key_X) : QKeySequence(), [this] {
      SynEdit1_->cut();
      SetModificado(true);
      UpdateEditItems();
    });
    edit(menu, main ? "Copia1" : "Copia2", main ? QKeySequence(Qt::CTRL | Qt::Key_C) : QKeySequence(), [this] {
      SynEdit1_->copy();
      UpdateEditItems();
    });
    edit(menu, main ? "Incolla1" : "Incolla2", main ? QKeySequence(Qt::CTRL | Qt::Key_V) : QKeySequence(), [this] {
      SynEdit1_->paste();
      SetModificado(true);
      UpdateEditItems();
    });
    edit(menu, main ? "Elimina1" : "Elimina2", {}, [this] {
      SynEdit1_->removeSelectedText();
      SetModificado(true);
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
  AddAction(Modifica1_, "Vaiallalinea1", QKeySequence(Qt::CTRL | Qt::Key_G), &TForm17::GoToLine);
  Modifica1_->addSeparator();
  AddAction(Modifica1_, "ToggleBookMark1", QKeySequence(Qt::Key_F9), &TForm17::ToggleBookmark);
  AddAction(Modifica1_, "BookMarksuccessivo1", QKeySequence(Qt::CTRL | Qt::Key_F7), &TForm17::NextBookmark);
  AddAction(Modifica1_, "BookMarkprecedente1", QKeySequence(Qt::CTRL | Qt::Key_F8), &TForm17::PreviousBookmark);
  AddAction(Modifica1_, "EliminatuttiiBookMark1", QKeySequence(Qt::CTRL | Qt::Key_F9), &TForm17::DeleteAllBookmarks);
  // The completion proposals have keys and no menu item.
  AddAction(nullptr, "SynCompletionProposal2", QKeySequence(Qt::CTRL | Qt::Key_Space), &TForm17::ShowCompletionList);
  AddAction(nullptr, "SynCompletionProposal1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space),
            &TForm17::ShowParameterHint);
  AddAction(nullptr, "SynCompletionProposal3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
            &TForm17::ShowConstantHint);

  // The log is the message list as shown, each line turned back into Latin-1 bytes and ended with
  // CR LF.
  QAction* saveLog = AddAction(PopupMenu2_, "SalvaLog1", {}, nullptr);
  saveLog->setText(QStringLiteral("Salva Log..."));
  connect(saveLog, &QAction::triggered, this, [this] {
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox1_->count(); ++i) lines.push_back(Latin1Bytes(ListBox1_->item(i)->text()));
    SaveLogText(Host().Settings().Folders, JoinCrLf(lines));
  });
  QAction* copyLine = AddAction(PopupMenu2_, "N7", {}, nullptr);
  copyLine->setText(QStringLiteral("Copia Riga Selezionata negli Appunti"));
  connect(copyLine, &QAction::triggered, this, [this] {
    // Nothing is copied when no row is current.
    if (QListWidgetItem* item = ListBox1_->currentItem()) QApplication::clipboard()->setText(item->text());
  });

  connect(SynEdit1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The edit items are refreshed before the menu opens, so their states match the current
    // selection and clipboard.
    UpdateEditItems();
    PopupMenu1_->popup(SynEdit1_->mapToGlobal(at));
  });
  connect(ListBox1_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2_->popup(ListBox1_->mapToGlobal(at)); });
}

// ---------------------------------------------------------------- texts

QSize TForm17::sizeHint() const { return EditorWindow::sizeHint().expandedTo(QSize(647, 573)); }

// A script window shows its node reference. A listing shows the firmware name, with a CCC or VAR
// tag for those kinds.
QString TForm17::CaptionText() const {
  QString caption = M(kMsgScriptEditor);
  if (!listingMode_) return caption + " - " + Latin1Text(NodeReference());
  caption += " - " + Latin1Text(listing_.FirmwareName);
  if (listing_.Kind == ListingKind::Ccc) caption += " - CCC";
  if (listing_.Kind == ListingKind::Var) caption += " - VAR";
  return caption;
}

// Renames the commands in the current language. Actions are found by object name, so the main-menu
// and context-menu copies of each edit command get the same text.
void TForm17::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  auto set = [this](const char* name, const QString& text) {
    if (auto* a = findChild<QAction*>(name)) a->setText(text);
  };
  Button1_->setText(M(kMsgOk));
  Button2_->setText(M(kMsgCancel));
  // A host caption that comes back empty falls back to a fixed title.
  QString edit = QString::fromStdString(Host().CommandCaption("Edicin1"));
  Modifica1_->setTitle(edit.isEmpty() ? QStringLiteral("&Modifica") : edit);
  File1_->setTitle(QStringLiteral("&File"));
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
  // Each tool button's tooltip and accessible name come from the same message.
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
}

// ---------------------------------------------------------------- showing

void TForm17::ShowText(const std::vector<std::string>& lines) {
  UpdatingScope updating(*this);
  SynEdit1_->SetLines(lines);
  // Forgetting the last occurrence keeps a later search from treating an old range of the new text
  // as already found.
  lastFound_ = {};
  UpdateEditItems();
  UpdateCaretLabel();
}

// The list is rebuilt from the script's messages; a listing window has no script, so it stays
// empty. The last row, the one JudgeCompile reads, becomes current.
void TForm17::ShowMessages() {
  ListBox1_->clear();
  if (!script_) return;
  for (const std::string& m : script_->Messages) ListBox1_->addItem(Latin1Text(m));
  if (ListBox1_->count() > 0) ListBox1_->setCurrentRow(ListBox1_->count() - 1);
}

void TForm17::LoadRules() {
  std::string error;
  const auto rules = LoadHighlightRules(rulesFile_, &error);
  // On a load error the lexer falls back to an empty rule set, so the text shows uncoloured, and
  // the error is reported.
  if (!rules) {
    lexer_->SetRules(HighlightRules{});
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error);
    return;
  }
  lexer_->SetRules(*rules);
}

void TForm17::showEvent(QShowEvent* event) {
  EditorWindow::showEvent(event);
  // The settings below are applied on the first show only; later shows keep whatever the user
  // changed since.
  if (shownOnce_) return;
  shownOnce_ = true;
  const EditorSettings s = Host().Settings();
  lexer_->SetBaseFont(EditorQFont(s.EditorFont));
  rulesFile_ = RuleFileOfCompiler(s.Compilator, s.HighlightersDir);
  LoadRules();
  SynEdit1_->SetGutterVisible(!s.GutterHidden);
  // Maximizing applies only when the window sits in an MDI frame.
  if (s.ViewScriptMaxim)
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->showMaximized();
  ShowMessages();
  CambiaIdioma();
  UpdateCommandStates();
}

// Sets every command's state from the mode and the busy counter. A listing hides the message list,
// the view switch and the compile and store commands. With Zetra, the code view hides compile and
// store, and the OK button is hidden. Any code view hides the compile-without-comments and
// compile-without-traces commands, which Compile also refuses there.
void TForm17::UpdateCommandStates() {
  const bool script = !listingMode_;
  const bool idle = busy_ == 0;
  for (QAction* a : commands_) a->setEnabled(idle);
  ListBox1_->setVisible(script);
  // Zetra's code view offers no compile or store command.
  const bool compiles = script && !(zetra_ && pcodeView_);
  for (QToolButton* b : {SpeedButton1_, SpeedButton4_}) b->setVisible(compiles);
  SpeedButton7_->setVisible(script);
  for (QToolButton* b : {SpeedButton2_, SpeedButton3_}) b->setVisible(compiles && !pcodeView_);
  for (const char* n : {"Compilamodificazioni1", "MemorizzaModificazioni1"}) findChild<QAction*>(n)->setVisible(compiles);
  findChild<QAction*>("SimilCPCode1")->setVisible(script);
  for (const char* n : {"CompilaedEliminaiCommenti1", "CompilaedEliminaiWriteTraces1"})
    findChild<QAction*>(n)->setVisible(compiles && !pcodeView_);
  Button1_->setVisible(!zetra_);
  SpeedButton7_->setChecked(pcodeView_);
  for (QToolButton* b : {SpeedButton1_, SpeedButton2_, SpeedButton3_, SpeedButton7_}) b->setEnabled(idle);
  // Store needs both an idle window and a compile that JudgeCompile found clean.
  SpeedButton4_->setEnabled(idle && storeEnabled_);
  findChild<QAction*>("MemorizzaModificazioni1")->setEnabled(idle && storeEnabled_);
  Button1_->setEnabled(idle);
  Button2_->setEnabled(idle);
  // While busy the text cannot change under the running command.
  SynEdit1_->setReadOnly(!idle);
  // Refreshing the edit and bookmark items while busy would re-enable commands just disabled, so
  // they are refreshed only when idle.
  if (idle) {
    UpdateEditItems();
    UpdateBookmarkItems();
  }
}

void TForm17::UpdateEditItems() {
  // Returns while busy so the blanket disable from UpdateCommandStates stays in force.
  if (busy_) return;
  const bool selected = SynEdit1_->hasSelectedText();
  for (const char* n : {"Undo1", "Annulla1"}) findChild<QAction*>(n)->setEnabled(SynEdit1_->isUndoAvailable());
  for (const char* n : {"Redo1", "Ripeti1"}) findChild<QAction*>(n)->setEnabled(SynEdit1_->isRedoAvailable());
  for (const char* n : {"Taglia1", "Copia1", "Elimina1", "Taglia2", "Copia2", "Elimina2"})
    findChild<QAction*>(n)->setEnabled(selected);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  for (const char* n : {"Incolla1", "Incolla2"}) findChild<QAction*>(n)->setEnabled(clip && clip->hasText());
}

void TForm17::UpdateBookmarkItems() {
  if (busy_) return;
  const std::size_t marks = SynEdit1_->Bookmarks().size();
  // Delete-all needs one mark; next and previous need at least two to move anywhere.
  findChild<QAction*>("EliminatuttiiBookMark1")->setEnabled(marks >= 1);
  findChild<QAction*>("BookMarksuccessivo1")->setEnabled(marks >= 2);
  findChild<QAction*>("BookMarkprecedente1")->setEnabled(marks >= 2);
}

void TForm17::UpdateCaretLabel() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  Label2_->setText(QString::asprintf("%6d:%3d", line + 1, column + 1));
}

// ---------------------------------------------------------------- re-entry

void TForm17::RunBusy(const std::function<void()>& work) {
  // A counter rather than a flag, so nested RunBusy calls leave the window busy until the
  // outermost one ends.
  ++busy_;
  UpdateCommandStates();
  work();
  --busy_;
  UpdateCommandStates();
  // A close asked for during the work is replayed once the window is idle again. It is posted for
  // the event loop, so it runs after the current call chain has returned.
  if (busy_ == 0 && closePending_) {
    closePending_ = false;
    QTimer::singleShot(0, this, [this] { CloseWindow(); });
  }
}

// ---------------------------------------------------------------- compile and store

void TForm17::JudgeCompile() {
  // The last message line is the error count: "0" first means none.
  if (ListBox1_->count() > 0) {
    QString last = ListBox1_->item(ListBox1_->count() - 1)->text();
    // Example: "0 errors" becomes "0errors", which enables store, while "10 errors" becomes
    // "10errors" and disables it. An empty list leaves storeEnabled_ as it was.
    last.remove(' ');
    storeEnabled_ = last.startsWith('0');
  }
}

void TForm17::Compile(TCompileMode mode) {
  if (!script_ || busy_) return;
  // The code view only assembles, so only a normal compile is allowed there.
  if (pcodeView_ && mode != TCompileMode::Normal) return;
  if (zetra_) {
    // The code view offers no compile with Zetra.
    if (pcodeView_) return;
    // The text is read before the window turns busy and read-only.
    const std::vector<std::string> lines = SynEdit1_->Lines();
    RunBusy([&] {
      // A class named in the text that is not in the image ends the command
      // before anything runs; nothing of the window changes.
      if (mode == TCompileMode::Normal && !zetra_->ExtractClassesNamedIn(*script_, lines, true)) return;
      zetra_->Compile(*script_, lines, mode);
      ShowMessages();
      JudgeCompile();
      SetModificado(true);
    });
    return;
  }
  // The edited text goes back into the list of the current view, which is then assembled or
  // compiled.
  RunBusy([&] {
    if (pcodeView_) {
      script_->PCode = SynEdit1_->Lines();
      AssembleListing(*script_);
    } else {
      script_->Source = SynEdit1_->Lines();
      CompileSource(*script_, mode);
    }
    // What was compiled, in which mode and from which view is kept for StoreModel's checks.
    compiledText_ = pcodeView_ ? script_->PCode : script_->Source;
    compiledMode_ = mode;
    compiledListing_ = pcodeView_;
    ShowMessages();
    JudgeCompile();
    // Any compile marks the window modified, even when it found errors.
    SetModificado(true);
  });
}

void TForm17::GuardaDatos() {
  // Refused unless the last compile judged clean.
  if (!script_ || busy_ || !storeEnabled_) return;
  RunBusy([&] { Store(); });
}

bool TForm17::StoreWithZetra() {
  // The driver rebuilds the script in its work folder and stores it only
  // when Zetra reported no error and the rebuilt file reads back as a
  // script; otherwise the node and the text stay and the messages say why.
  std::string error;
  if (!zetra_->StoreBack(*script_, true, &error)) {
    ShowMessages();
    // The rebuilt script went through the store check of a rebuilt script.
    if (const StoreCheck& check = zetra_->LastStoreCheck(); !check.Ok)
      CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgScriptNotStored, FormatMsg(kMsgScriptNotStored, {check.Message}));
    else
      CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error);
    return false;
  }
  // After a store the window shows the source again, and store stays off until the next clean
  // compile.
  pcodeView_ = false;
  storeEnabled_ = false;
  ShowText(script_->Source);
  ShowMessages();
  return true;
}

bool TForm17::StoreModel() {
  if (!script_) return false;
  if (zetra_) return StoreWithZetra();
  // The new object is made and decompiled first; the node and the shown
  // text change only when that worked.
  auto bytes = BytesOfHex(script_->CodeHex);
  std::string error;
  std::unique_ptr<TMHWScript> fresh;
  if (bytes && !bytes->empty()) {
    // The new bytes do what the stored ones did, or what the text compiled
    // says; a listing the user edited is assembled as written.
    const bool edited = compiledText_ != (compiledListing_ ? decompiledPCode_ : decompiledSource_);
    if (!(compiledListing_ && edited)) {
      const bool byText = edited || compiledMode_ != TCompileMode::Normal;
      const StoreCheck check =
          CheckScriptStore(nodoAbierto(), script_->Bytes(), *bytes, byText ? &compiledText_ : nullptr, compiledMode_);
      if (!check.Ok) {
        script_->Messages.push_back(check.Message);
        ShowMessages();
        CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, kMsgScriptNotStored,
                              FormatMsg(kMsgScriptNotStored, {check.Message}));
        return false;
      }
    }
    fresh = TMHWScript::FromBytes(nodoAbierto(), std::move(*bytes), true, &error);
  }
  else
    error = "The script was not compiled without errors; nothing was stored.";
  DecompileOptions options;
  options.ShowDialogs = true;
  options.NameConstants = Host().Settings().MnemActivated;
  if (fresh && !Decompile(*fresh, options)) {
    script_->Messages = fresh->Messages;
    ShowMessages();
    return false;
  }
  if (!fresh || !fresh->StoreBack("", &error)) {
    script_->Messages.push_back(error);
    ShowMessages();
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error);
    return false;
  }
  fresh->Decompiled = true;
  script_ = std::move(fresh);
  decompiledSource_ = script_->Source;
  decompiledPCode_ = script_->PCode;
  pcodeView_ = false;
  storeEnabled_ = false;
  ShowText(script_->Source);
  ShowMessages();
  return true;
}

void TForm17::SwitchView() {
  if (!script_ || busy_) return;
  // The text shown goes back into its list first, so no edit is lost.
  (pcodeView_ ? script_->PCode : script_->Source) = SynEdit1_->Lines();
  pcodeView_ = !pcodeView_;
  ShowText(pcodeView_ ? script_->PCode : script_->Source);
  UpdateCommandStates();
}

// ---------------------------------------------------------------- closing

bool TForm17::SaveListing() {
  // Any listing kind but AllScripts is written back to the file it came from; AllScripts asks for
  // a file, and cancelling returns false.
  std::filesystem::path file = listing_.File;
  if (listing_.Kind == ListingKind::AllScripts) {
    DialogSpec spec;
    spec.filter = Msg(kMsgTextFileFilter);
    spec.defaultExt = "txt";
    std::string chosen = ChooseSaveFile(Host().Settings().Folders, spec);
    if (chosen.empty()) return false;
    std::filesystem::path p(chosen);
    if (p.extension().empty()) p += ".txt";  // only when it has none
    file = p;
  }
  std::string error;
  // The editor's lines are joined with CR LF and replace the whole file.
  if (!WriteFileReplacing(file, JoinCrLf(SynEdit1_->Lines()), &error)) {
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, "Cannot write \"" + file.string() + "\": " + error);
    return false;
  }
  return true;
}

void TForm17::closeEvent(QCloseEvent* event) {
  // A close while busy is refused and remembered; RunBusy closes the window once the work is done.
  if (busy_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  if (!Modificado()) {
    event->accept();
    return;
  }
  // The question shows the window caption above the save question.
  const std::string question = CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges);
  switch (Confirm(kMsgScriptEditor, question, Buttons::YesNoCancel)) {
    case Answer::Yes:
      // A script is stored only by its store command after a compile.
      if (listingMode_ && SaveListing()) {
        event->accept();
      } else {
        event->ignore();
      }
      return;
    // No closes and drops the changes; Cancel or any other answer keeps the window open.
    case Answer::No: event->accept(); return;
    default: event->ignore(); return;
  }
}

bool TForm17::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Sent to the focused control and passed up when it does not want the
    // key; accepting it here keeps the key from the shortcut map.
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // Only an enabled action whose shortcut matches exactly is run. keyTaken_ remembers the key,
    // so eventFilter swallows the key press that comes after this override.
    for (QAction* a : actions()) {
      if (!a->isEnabled() || a->shortcut().matches(pressed) != QKeySequence::ExactMatch) continue;
      key->accept();
      keyTaken_ = key->keyCombination().toCombined();
      a->trigger();
      return true;
    }
  }
  return EditorWindow::event(event);
}

bool TForm17::eventFilter(QObject* watched, QEvent* event) {
  // keyTaken_ is cleared at the first key press in either widget, whether or not it matches.
  if ((watched == SynEdit1_ || watched == ListBox1_) && event->type() == QEvent::KeyPress && keyTaken_ != 0) {
    // The key press that follows a command run above goes nowhere else.
    const bool taken = static_cast<QKeyEvent*>(event)->keyCombination().toCombined() == keyTaken_;
    keyTaken_ = 0;
    if (taken) return true;
  }
  if (watched == ListBox1_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the message list jumps to the current message instead of reaching the list.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      JumpToMessage(ListBox1_->currentRow(), false);
      return true;
    }
  }
  return EditorWindow::eventFilter(watched, event);
}

void TForm17::JumpToMessage(int row, bool warningsToo) {
  if (row < 0 || row >= ListBox1_->count()) return;
  const std::string line = Latin1Bytes(ListBox1_->item(row)->text());
  // Lines of five characters or fewer cannot name a line and are ignored.
  if (line.size() <= 5) return;
  const std::string first = line.substr(0, line.find(' '));
  // The double-click path tests the first word for Error or Warning; the Enter path only tests
  // that the line begins with "Error".
  const bool jumps = warningsToo ? (first == "Error" || first == "Warning") : line.compare(0, 5, "Error") == 0;
  if (!jumps) return;
  const auto number = MessageLine(line);
  if (!number || *number < 1) return;
  SynEdit1_->setFocus();
  SynEdit1_->setCursorPosition(std::min(*number, SynEdit1_->lines()) - 1, 0);
  SynEdit1_->ensureCursorVisible();
}

// ---------------------------------------------------------------- search

void TForm17::Search(bool replace) {
  if (busy_) return;
  // The dialog is made for this command only and freed on every return.
  std::unique_ptr<TTextSearchDialog> dialog(replace ? new TTextReplaceDialog(this) : new TTextSearchDialog(this));
  SearchSettings& s = CurrentSearchSettings();
  // The settings are shared across searches, so the dialog opens with the previous texts and
  // options.
  dialog->LoadFrom(s);
  if (dialog->exec() != QDialog::Accepted) return;
  dialog->StoreTo(s);
  // From-caret is taken from the dialog for this first search; SearchWith sets it again
  // afterwards.
  searchFromCaret_ = s.FromCursor;
  // An empty search text stores the settings but searches nothing.
  if (s.SearchText.isEmpty()) return;
  SearchWith(replace, s.Backwards);
}

void TForm17::SearchAgain(bool backwards) {
  if (busy_) return;
  // No text to search for yet: ask for one.
  if (CurrentSearchSettings().SearchText.isEmpty()) return Search(false);
  SearchWith(false, backwards);
}

void TForm17::SearchWith(bool replace, bool backwards) {
  // Whatever the first search of the window covered, the next goes on from
  // the caret (also a first search by F3, whose repeats would otherwise
  // find the same occurrence for ever).
  struct FromCaretAfter {
    bool& flag;
    // The destructor runs on every return, the error paths included.
    ~FromCaretAfter() { flag = true; }
  } after{searchFromCaret_};
  const SearchSettings& s = CurrentSearchSettings();
  QString error;
  const auto finder = TextFinder::Make({s.SearchText, s.CaseSensitive, s.WholeWords, s.Regex}, &error);
  if (!finder) {
    CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, error.toStdString());
    return;
  }
  // The bytes are decoded as Latin-1, one character per byte, so string indexes here equal
  // Scintilla positions.
  const std::string bytes = SynEdit1_->Bytes();
  const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const qsizetype selStart = SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const qsizetype selEnd = SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONEND);
  qsizetype caret = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  // The scope is the whole text unless selection-only is set and something is selected.
  SearchScope scope{0, text.size()};
  if (s.SelectionOnly && selEnd > selStart) {
    scope = {selStart, selEnd};
  } else if (selEnd > selStart && (text.mid(selStart, selEnd - selStart) == s.SearchText ||
                                   (selStart == lastFound_.start && selEnd - selStart == lastFound_.length))) {
    caret = backwards ? selStart : selEnd;  // the occurrence found last is not found again
  }
  // A first search not from the caret starts at the scope's end when going backwards and at its
  // start otherwise.
  qsizetype from = searchFromCaret_ ? std::clamp(caret, scope.Start, scope.End) : (backwards ? scope.End : scope.Start);

  auto notFound = [&] {
    QApplication::beep();
    ShowInfo(kMsgTextNotFoundInText);
    // The selection collapses to its start when going backwards and to its end when going
    // forwards, so the caret stays where the search stopped.
    const long keep = backwards ? SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONSTART)
                                : SynEdit1_->SendScintilla(Sci::SCI_GETSELECTIONEND);
    SynEdit1_->SendScintilla(Sci::SCI_SETSEL, keep, keep);
  };

  if (!replace) {
    // The last find was an empty match at this very start, and Find is told so, so that an empty
    // match does not stop the search on the same place.
    const bool skipEmpty = lastFound_.length == 0 && lastFound_.start == from;
    const auto found = finder->Find(text, from, scope, backwards, skipEmpty);
    if (!found) return notFound();
    lastFound_ = {found->Start, found->Length};
    // Backwards the caret stands at the start, so the next search goes on before it.
    if (backwards)
      SynEdit1_->SendScintilla(Sci::SCI_SETSEL, found->End(), found->Start);
    else
      SynEdit1_->SendScintilla(Sci::SCI_SETSEL, found->Start, found->End());
    SynEdit1_->SendScintilla(Sci::SCI_SCROLLCARET);
    return;
  }

  std::unique_ptr<TConfirmReplaceDialog> confirm;  // one for this run only
  // Each question selects the occurrence and scrolls it into view. It then takes the screen point
  // of its start, the line height and the editor's visible area, so the confirmation box can sit
  // beside the text without covering it.
  auto ask = [&](const PendingReplacement& r) {
    SynEdit1_->SendScintilla(Sci::SCI_SETSEL, r.Start, r.Start + r.Length);
    SynEdit1_->SendScintilla(Sci::SCI_SCROLLCARET);
    QWidget* view = SynEdit1_->viewport();
    const int x = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, r.Start));
    const int y = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, r.Start));
    const int height = static_cast<int>(SynEdit1_->SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    const QPoint at = view->mapToGlobal(QPoint(x, y));
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    // The box is made at the first question and reused for the rest of this run.
    if (!confirm) confirm = std::make_unique<TConfirmReplaceDialog>(this);
    confirm->PrepareShow(area, at.x(), at.y() + height, at.y(), r.Found);
    return confirm->Ask();
  };
  auto apply = [&](const PendingReplacement& r) {
    // The replacement goes in as Latin-1 bytes, matching the byte positions the search used.
    const QByteArray with = r.With.toLatin1();
    SynEdit1_->SendScintilla(Sci::SCI_SETTARGETRANGE, r.Start, r.Start + r.Length);
    SynEdit1_->SendScintilla(Sci::SCI_REPLACETARGET, with.size(), with.constData());
  };
  // All replacements of the run form one undo step.
  SynEdit1_->beginUndoAction();
  const int count = ReplaceOccurrences(*finder, text, s.ReplaceText, from, scope, backwards, true, ask, apply);
  SynEdit1_->endUndoAction();
  // The text has changed, so the last occurrence is forgotten.
  lastFound_ = {};
  if (count == 0) return notFound();
  CurrentPrompter().Ask(BoxKind::Information, Buttons::Ok, kMsgSubstitutions,
                        std::to_string(count) + " " + Msg(kMsgSubstitutions));
  SetModificado(true);
}

// ---------------------------------------------------------------- go to line, bookmarks

void TForm17::GoToLine() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const auto answer =
      CurrentPrompter().InputText(Msg(kMsgGoToLine), Msg(kMsgInsertLineNumber), std::to_string(line + 1));
  if (!answer) return;
  const QString text = QString::fromStdString(*answer).trimmed();
  bool ok = false;
  const int number = text.toInt(&ok);
  // Text that is not a number, or a number below 1, leaves the caret where it was.
  if (!ok || number < 1) return;
  // Line numbers past the end go to the last line, keeping the caret's column.
  SynEdit1_->setCursorPosition(std::min(number, SynEdit1_->lines()) - 1, column);
  SynEdit1_->ensureCursorVisible();
}

void TForm17::ToggleBookmark() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  // A line that already holds a mark loses every mark on it; otherwise one is added at the caret's
  // column.
  if (SynEdit1_->HasBookmarkOn(line))
    SynEdit1_->RemoveBookmarksOn(line);
  else
    SynEdit1_->AddBookmark(line, column);
}

void TForm17::GutterClick(int line) {
  if (SynEdit1_->HasBookmarkOn(line)) return SynEdit1_->RemoveBookmarksOn(line);
  // The click puts the caret on its line; the mark goes there.
  SynEdit1_->setCursorPosition(line, 0);
  SynEdit1_->AddBookmark(line, 0);
}

void TForm17::NextBookmark() {
  const auto marks = SynEdit1_->Bookmarks();
  if (marks.empty()) return;
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const auto here = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.Line == line; });
  const auto& target = here == marks.end() || here + 1 == marks.end() ? marks.front() : *(here + 1);
  SynEdit1_->setCursorPosition(target.Line, target.Column);
  SynEdit1_->ensureCursorVisible();
}

void TForm17::PreviousBookmark() {
  const auto marks = SynEdit1_->Bookmarks();
  if (marks.empty()) return;
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const auto here = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.Line == line; });
  // The mirror of NextBookmark: from the first mark, or from a line with none, it goes to the last
  // mark.
  const auto& target = here == marks.end() || here == marks.begin() ? marks.back() : *(here - 1);
  SynEdit1_->setCursorPosition(target.Line, target.Column);
  SynEdit1_->ensureCursorVisible();
}

void TForm17::DeleteAllBookmarks() { SynEdit1_->ClearBookmarks(); }

// ---------------------------------------------------------------- hints

void TForm17::ShowHint(long position, const QString& text, int highlightStart, int highlightEnd) {
  lastHint_ = text;
  const QByteArray bytes = text.toLatin1();
  // The tip text goes to Scintilla as Latin-1 bytes; the highlight range counts characters of that
  // text.
  SynEdit1_->SendScintilla(Sci::SCI_CALLTIPSHOW, position, bytes.constData());
  SynEdit1_->SendScintilla(Sci::SCI_CALLTIPSETHLT, highlightStart, highlightEnd);
}

void TForm17::ShowCompletionList() {
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  // The prefix runs from the start of the word to the caret; typed just after a dot it is empty,
  // so every item is offered.
  const long start = SynEdit1_->SendScintilla(Sci::SCI_WORDSTARTPOSITION, pos, true);
  const std::string bytes = SynEdit1_->Bytes();
  const QString prefix = QString::fromLatin1(bytes.data() + start, pos - start);
  QStringList items;
  // The two lists are paired by index, and only indexes present in both are used. An item is
  // offered when its insert text starts with the prefix in any letter case, and it is shown in its
  // plain form. With no match no list opens.
  for (std::size_t i = 0; i < CompletionItemList.size() && i < CompletionInsertList.size(); ++i)
    if (QString::fromLatin1(CompletionInsertList[i]).startsWith(prefix, Qt::CaseInsensitive))
      items << QString::fromLatin1(PlainCompletionItem(CompletionItemList[i]));
  if (items.isEmpty()) return;
  SynEdit1_->showUserList(kCompletionListId, items);
}

void TForm17::ShowParameterHint() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long lineStart = SynEdit1_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  // FindCallHint gets the caret's byte offset within its line.
  const auto hint = FindCallHint(SynEdit1_->LineBytes(line), static_cast<std::size_t>(pos - lineStart));
  if (!hint || hint->Items.empty()) {
    SynEdit1_->SendScintilla(Sci::SCI_CALLTIPCANCEL);
    lastHint_.clear();
    return;
  }
  QStringList lines;
  int highlightStart = 0;
  int highlightEnd = 0;
  // Each overload gives one tip line, and only the first line marks the current parameter.
  // Example: name Foo with parameters a and b and index 1 gives "Foo(a, b)" with the highlight
  // from 7 to 8, over the b. An index with no parameter leaves an empty highlight.
  for (const std::string& item : hint->Items) {
    QString text = QString::fromLatin1(hint->Name) + "(";
    const auto params = HintParameters(item);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i) text += ", ";
      if (lines.isEmpty() && static_cast<int>(i) == hint->ParameterIndex)
        highlightStart = static_cast<int>(text.size());
      text += QString::fromLatin1(params[i]);
      if (lines.isEmpty() && static_cast<int>(i) == hint->ParameterIndex) highlightEnd = static_cast<int>(text.size());
    }
    lines << text + ")";
  }
  ShowHint(pos, lines.join('\n'), highlightStart, highlightEnd);
}

void TForm17::ShowConstantHint() {
  int line = 0;
  int column = 0;
  SynEdit1_->getCursorPosition(&line, &column);
  const long pos = SynEdit1_->SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long lineStart = SynEdit1_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
  const auto name = ConstantAtCaret(SynEdit1_->LineBytes(line), static_cast<std::size_t>(pos - lineStart));
  if (!name) {
    SynEdit1_->SendScintilla(Sci::SCI_CALLTIPCANCEL);
    lastHint_.clear();
    return;
  }
  const QString value = QString::fromStdString(ConstantValueText(*name));
  // The tip shows the constant as "$name = value", with nothing highlighted.
  ShowHint(pos, "$" + QString::fromLatin1(*name) + " = " + value, 0, 0);
}

// ---------------------------------------------------------------- printing

ScriptPrinter& TForm17::Printer() {
  // Made at first use and kept for the window's life, so page and printer settings last between
  // prints.
  if (!printer_) printer_ = std::make_unique<ScriptPrinter>();
  return *printer_;
}

void TForm17::AttachPrinter() {
  ScriptPrinter& printer = Printer();
  // Attached again before every preview and print, so the current text, font and colour rules are
  // what gets printed.
  printer.Attach(*SynEdit1_, lexer_->BaseFont(), lexer_->Rules());
  // A listing window has no script node under a module: its title is its caption.
  printer.Settings().Title = listingMode_ ? Latin1Bytes(CaptionText()) : NodeReference();
}

void TForm17::Impostazionipagina1Click() {
  TPageSetupDlg dialog(this);
  dialog.SetValues(Printer().Settings());
  // Changes made in the dialog reach the settings only when it is accepted.
  if (dialog.exec() == QDialog::Accepted) dialog.GetValues(Printer().Settings());
}

void TForm17::Impostazionistampante1Click() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

void TForm17::Anteprimadistampa1Click() {
  AttachPrinter();
  TTestPrintPreviewDlg preview(Printer(), this);
  preview.exec();
}

void TForm17::Stampa1Click() {
  AttachPrinter();
  ScriptPrinter& printer = Printer();
  // With no printer installed, the user picks a PDF file instead, and cancelling that prints
  // nothing.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // Without a printer the document goes to a PDF file.
    if (!AskPdfTarget(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // A negative result from Print is reported as an error.
  if (printer.Print() < 0) ShowError(kMsgNotPrinted);
}

// ---------------------------------------------------------------- registration

void RegisterScriptEditors(EditorRegistry& registry) {
  // Each node extension opens its editor class; a Create that fails returns nullptr, so no window
  // is registered.
  registry.Register(
      ".cp", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm17::Create(host, r.node); });
  registry.Register(
      ".cl", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm16::Create(host, r.node); });
  registry.Register(
      ".ap", [](EditorHost& host, const EditorRequest& r) -> EditorWindow* { return TForm18::Create(host, r.node); });
}

}  // namespace vespera::ui
