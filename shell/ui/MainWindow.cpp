/*
 * Builds the main window: a splitter with the tree view on the left and the editors' MDI area on
 * the right, then the menus, tool bars, status bar and tree popup, all created from tables. Every
 * action and menu is stored in a name map, and the rest of the code looks them up by object name.
 * OnCommand wires one handler to a menu item and to every tool button paired with it in
 * kToolOfItem. Work goes to three helpers: file and tree commands to FileCommands, editor windows
 * to EditorDispatch, and whole-image jobs to JobCommands. Enabled and visible states come back as
 * CommandChanges, which ApplyChanges applies. Settings pass from the configuration into the check
 * items at start-up (FormCreate) and back at close (FormClose).
 */
#include "shell/ui/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "firmware/ui/FirmwareCompareWindow.h"
#include "firmware/ui/ProcHdlPatchWindow.h"
#include "firmware/ui/ProcedureTableWindow.h"
#include "firmware/ui/AreaAddressesDialog.h"
#include "shell/core/AppFolders.h"
#include "shell/core/NewObjects.h"
#include "shell/core/ClassVariableSort.h"
#include "firmware/image/TFirmware.h"
#include "shell/ui/InformationWindow.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/FindWindow.h"
#include "shell/ui/SettingsWindow.h"
#include "shell/ui/MaximumDimensionsDialog.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/Icons.h"
#include "shell/ui/JobCommands.h"
#include "shell/ui/ZetraOptionsDialog.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/FontEditorDialog.h"
#include "scripts/ui/RuleDesigner.h"
#include "scripts/ui/ScriptEditors.h"
#include "uikit/EditorWindow.h"
#include "uikit/LanguageAware.h"
#include "uikit/NodeEditor.h"
#include "uikit/WindowFit.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/Language.h"
#include "shell/core/Startup.h"
#include "base/messages/Prompter.h"
#include "shell/core/SessionFolder.h"
#include "shell/core/SettingsCommands.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/QtTranslation.h"
#include "shell/ui/ToolLauncher.h"
#include "firmware/fonts/MHWFont.h"
#include "scripts/model/Decompiler.h"
#include "firmware/tree/TreeHelpers.h"

using namespace vespera::shell;

namespace vespera::ui {

namespace {

// Tool buttons and the menu items that run the same command.
constexpr std::pair<const char*, const char*> kToolOfItem[] = {
    {"ToolButton1", "FileOpenItem"},
    {"ToolButton2", "Salva1"},
    {"ToolButton24", "Buscar1"},
    {"ToolButton8", "Borrarnodo1"},
    {"ToolButton4", "Insertarsincompresin1"},
    {"ToolButton11", "Insertarconcompresin1"},
    {"ToolButton19", "Importarordendearchivos1"},
    {"ToolButton5", "Extraersindescompresion1"},
    {"ToolButton12", "Extraercondescompresion1"},
    {"ToolButton20", "Exportarordendearchivos1"},
    {"ToolButton10", "Editordetiposdeletra1"},
    {"ToolButton29", "Inseriscilistadeifont1"},
    {"ToolButton30", "Estrailistadeifont1"},
    {"ToolButton16", "EditorHexadecimaltrasdescompresin1"},
    {"ToolButton17", "EditorHexadecimalsindescompresion1"},
    {"ToolButton26", "Extraertodoelcdigo1"},
    {"ToolButton22", "Informacin1"},
    {"ToolButton28", "Compararfirmwares1"},
    {"ToolButton42", "DecompilatuttigliscripteclassiconZetra1"},
    {"ToolButton41", "AggiornatuttigliscriptallenuoveclassiconZetra1"},
    {"ToolButton44", "CercaSostituiscinelfirmwarecompletoconZetra1"},
    {"ToolButton45", "Compilatuttoilfirmwaremodificato1"},
    {"ToolButton47", "Ricompilatutto1"},
    {"ToolButton48", "Ricompilaedeliminacommenti1"},
    {"ToolButton49", "RicompilaedeliminaWriteTraces1"},
    {"ToolButton7", "Nuevodirectorio1"},
    {"ToolButton33", "NuovaApp1"},
    {"ToolButton34", "NuovaCla1"},
    {"ToolButton35", "NuovoCpi1"},
    // The palette button (36, "New Lut") goes with NuovaIco1, which makes a
    // ".lut" palette; the icon-library button (38, "New Ico") with NuovoLut1,
    // which makes an ".ico" library. The language texts name them so too.
    {"ToolButton36", "NuovaIco1"},
    {"ToolButton37", "NuovaIma1"},
    {"ToolButton38", "NuovoLut1"},
    {"ToolButton40", "NuovoMpg1"},
    {"ToolButton39", "NuovoPan1"},
    {"ToolButton31", "NuovaprocHDL1"},
};

// Commands that need an open image: disabled until one is loaded. (The
// firmware compare loads both its files itself and is enabled from the start.)
// clang-format off
constexpr const char* kNeedImage[] = {
    "Salva1", "ToolButton2", "FileSaveAsItem", "Buscar1", "ToolButton24", "Borrarnodo1", "ToolButton8",
    "Insertarsincompresin1", "ToolButton4", "Insertarconcompresin1", "ToolButton11", "Importarordendearchivos1",
    "ToolButton19", "Importasegmento1", "Importasezione1", "Importaecompila1", "Importaecompilamoduli1",
    "Extraersindescompresion1", "ToolButton5", "Extraercondescompresion1", "ToolButton12",
    "Exportarordendearchivos1", "ToolButton20", "Estraiedecompila1", "Editordetiposdeletra1", "ToolButton10",
    "Inseriscilistadeifont1", "ToolButton29", "Estrailistadeifont1", "ToolButton30",
    "EditorHexadecimaltrasdescompresin1", "ToolButton16", "EditorHexadecimalsindescompresion1", "ToolButton17",
    "Extraertodoelcdigo1", "ToolButton26", "ModificaFATaddresses1", "Informacin1", "ToolButton22",
    "DecompilatuttigliscripteclassiconZetra1", "ToolButton42",
    "AggiornatuttigliscriptallenuoveclassiconZetra1", "ToolButton41",
    "CercaSostituiscinelfirmwarecompletoconZetra1", "ToolButton44", "Compilatuttoilfirmwaremodificato1",
    "ToolButton45", "Ricompilatutto1", "ToolButton47", "Ricompilaedeliminacommenti1", "ToolButton48",
    "RicompilaedeliminaWriteTraces1", "ToolButton49", "Nuevodirectorio1", "ToolButton7", "NuovaApp1",
    "ToolButton33", "NuovaCla1", "ToolButton34", "NuovoCpi1", "ToolButton35", "NuovaIco1", "ToolButton38",
    "NuovaIma1", "ToolButton37", "NuovoLut1", "ToolButton36", "NuovoMpg1", "ToolButton40", "NuovoPan1",
    "ToolButton39", "NuovaprocHDL1", "ToolButton31", "Espandituttiimoduli1", "Compattatuttiimoduli1",
    "Ordinaimodulipernome1", "Ordinaifilepernome1", "OrdinaifileperTipo1", "OrdinaprocHDLpernome1",
    "OrdinaprocHDLperIndirizzo1", "Ordinalevariabilipernome1",
};
// clang-format on

// Hidden until a compiler that offers them is chosen.
constexpr const char* kCompilerCommands[] = {
    "DecompilatuttigliscripteclassiconZetra1", "ToolButton42", "AggiornatuttigliscriptallenuoveclassiconZetra1",
    "ToolButton41", "CercaSostituiscinelfirmwarecompletoconZetra1", "ToolButton44",
    "Compilatuttoilfirmwaremodificato1", "ToolButton45", "Ricompilatutto1", "ToolButton47",
    "Ricompilaedeliminacommenti1", "ToolButton48", "RicompilaedeliminaWriteTraces1", "ToolButton49",
    "ToolButton46",
};

// Commands that need an editor window: available once its key is registered.
constexpr std::pair<const char*, std::string_view> kEditorCommands[] = {
    {"EditorHexadecimaltrasdescompresin1", kHexEditorKey}, {"ToolButton16", kHexEditorKey},
    {"EditorHexadecimalsindescompresion1", kHexEditorKey}, {"ToolButton17", kHexEditorKey},
};

// The ten language slots of the Lingua menu. Entry k is slot k+1: N11 is slot 1 and N101 is slot
// 10. CheckedLanguageSlot, CheckLanguageSlot and ShowSettingsInMenus all index this array.
constexpr const char* kLanguageItems[] = {"N11", "N21", "N31", "N41", "N51", "N61", "N71", "N81", "N91", "N101"};
// The internal compiler's import-and-compile kinds 1..3.
constexpr const char* kImportCompileItems[] = {"Compilazionenormale1", "Compilazionesenzacommenti1",
                                               "CompilazionesenzaWriteTrace1"};

// Converts through QString::fromStdString, so the bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The build steps run in order. BuildToolBars copies menu captions into tool tips, so the menus
// must exist first. ApplyDesignState looks up actions from both menus and tool bars, so it runs
// after both. ConnectCommands comes last because the handlers it connects call into files_,
// editors_ and jobs_.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  setWindowTitle("Vespera");

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("Splitter1");
  tree_ = new THETreeView(splitter);
  tree_->setObjectName("HETreeView1");
  mdi_ = new QMdiArea(splitter);
  mdi_->setObjectName("MdiArea");
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  splitter->addWidget(tree_);
  splitter->addWidget(mdi_);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({177, 800});
  setCentralWidget(splitter);

  std::vector<QIcon> treeIcons;
  // Tree images 0 to 11. The provider returns an empty icon for any other index, such as -1 or 12.
  for (int i = 0; i <= 11; ++i) treeIcons.push_back(TreeIcon(i));
  // The lambda captures the icon vector by value, so it does not depend on this local after the
  // constructor returns.
  tree_->ItemModel().SetIconProvider([treeIcons](int index) {
    return index >= 0 && index < static_cast<int>(treeIcons.size()) ? treeIcons[static_cast<std::size_t>(index)]
                                                                     : QIcon();
  });

  BuildMenus();
  BuildToolBars();
  BuildStatusBar();
  BuildPopup();
  ApplyDesignState();
  files_ = std::make_unique<FileCommands>(tree_->Items(), *this, Configuration());
  // The Save As menu item and FormCloseQuery both call through this hook. Whatever is assigned
  // here is what both of them run.
  SaveAsCommand = [this] { files_->SaveAs(); };
  // The popup rules also record the node the popup acts on (popupNode_), so they run on
  // right-click and whenever the selection moves.
  EnablePopUpMenu = [this](TTreeNode* node) { return EnablePopUpMenuRules(node); };
  tree_->OnDragOver = [this](TTreeNode* d, TTreeNode* t) { return HETreeView1DragOver(d, t); };
  tree_->OnDragDrop = [this](TTreeNode* d, TTreeNode* t) { HETreeView1DragDrop(d, t); };
  // A label may be edited in place only when MayEditLabel allows it for the current image. A
  // confirmed edit goes to HETreeView1Edited.
  tree_->ItemModel().MayRename = [this](const TTreeNode* node) { return MayEditLabel(TreeImageNow(), node); };
  tree_->ItemModel().Rename = [this](TTreeNode* node, const std::string& text) { HETreeView1Edited(node, text); };
  // The popup's commands (and their shortcuts) never reach a node that left the tree.
  tree_->ItemModel().NodeLeaving = [this](const TTreeNode* leaving) {
    // Walks from the popup's node up through its parents. If the leaving node is that node or any
    // of its ancestors, popupNode_ is cleared. For example, deleting a directory clears the popup
    // target when it was a file inside that directory.
    for (const TTreeNode* p = popupNode_; p; p = p->Parent())
      if (p == leaving) {
        popupNode_ = nullptr;
        break;
      }
  };
  // EditorDispatch opens editors in the MDI area for nodes of the tree model. Its registry starts
  // empty until the two libraries below register their keys.
  editors_ = std::make_unique<EditorDispatch>(*this, *mdi_, tree_->Items());
  // The editor windows of each window library, by the extension keys they open.
  RegisterObjectEditors(editors_->Registry());
  RegisterScriptEditors(editors_->Registry());
  // Opening a node, whether by double-click, the popup's Apri or a search result, goes through
  // this hook into EditorDispatch::AbreHijo.
  OpenNodeEditor = [this](TTreeNode* node) { editors_->AbreHijo(node); };
  jobs_ = std::make_unique<JobCommands>(*this);
  ConnectCommands();
  // HPanel1Click starts the external tool through this hook, which is the detached launcher by
  // default.
  StartTool = StartDetachedTool;
}

// Destroying the editors here, before the members go, keeps any editor from outliving the nodes it
// refers to.
MainWindow::~MainWindow() {
  // The editor windows go before the tree they point into.
  editors_->DestroyAll();
  // Taking the tree down moves its selection; nothing here should hear of it.
  disconnect(tree_, nullptr, this, nullptr);
  // Clearing the hook stops node deletion during teardown from writing popupNode_ on a window that
  // is being destroyed.
  tree_->ItemModel().NodeLeaving = nullptr;
}

// Creates a menu item and stores it by its object name. Action() can then find it, and OnCommand,
// ApplyChanges and ApplyTexts reach it by that name.
QAction* MainWindow::AddItem(QMenu* menu, const char* name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  menu->addAction(a);
  actions_.insert(name, a);
  return a;
}

// A null parent puts the menu on the menu bar; otherwise it becomes a submenu of parentMenu. Each
// menu is stored by name for Menu() and ApplyTexts.
QMenu* MainWindow::AddMenu(QMenu* parentMenu, const char* name, const QString& caption) {
  QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
  m->setObjectName(name);
  menus_.insert(name, m);
  return m;
}

// A tool button whose icon is chosen by its name. The hint starts empty and gets its text from
// BuildToolBars or from a language file's "hint" entry.
QAction* MainWindow::AddTool(QToolBar* bar, const char* name, const QString& hint) {
  auto* a = new QAction(CommandIcon(name), hint, this);
  a->setObjectName(name);
  a->setToolTip(hint);
  bar->addAction(a);
  actions_.insert(name, a);
  return a;
}

namespace {

// The main menu, in order. A row with kMenu opens a submenu (in `parent`,
// or in the menu bar when `parent` is empty); other rows are items of
// `parent`. Captions are the design ones; the language file replaces them.
enum EntryFlags : unsigned { kItem = 0, kMenu = 1, kCheck = 2, kSeparatorBefore = 4 };
// One row of kMainMenu. parent is an object name or "", and flags combine the EntryFlags bits.
struct MenuEntry {
  const char* parent;
  const char* name;
  const char* caption;
  unsigned flags;
};

// Rows are built in table order, and each row's parent is looked up by name when the row is
// reached. A parent must therefore appear before its children. The order within a parent is also
// the order shown in the menu.
constexpr MenuEntry kMainMenu[] = {
    {"", "File1", "&File", kMenu},
    {"File1", "FileOpenItem", "&Apri...", kItem},
    {"File1", "Salva1", "Salva", kItem},
    {"File1", "FileSaveAsItem", "&Salva con nome...", kItem},
    {"File1", "FileExitItem", "&Esci", kSeparatorBefore},

    {"", "Edicin1", "&Modifica", kMenu},
    {"Edicin1", "Buscar1", "Cerca...", kItem},
    {"Edicin1", "Borrarnodo1", "&Cancella nodo", kItem},
    {"Edicin1", "Importa1", "Importa", kMenu | kSeparatorBefore},
    {"Importa1", "Insertarsincompresin1", "Inserisci senza compressione...", kItem},
    {"Importa1", "Insertarconcompresin1", "Inserisci con compressione...", kItem},
    {"Importa1", "Importarordendearchivos1", "Importa ordine dei file...", kItem},
    {"Importa1", "Importasegmento1", "Importa segmento...", kItem},
    {"Importa1", "Importasezione1", "Importa sezione...", kItem},
    {"Importa1", "Importaecompila1", "Importa e compila", kItem},
    {"Importa1", "Importaecompilamoduli1", "Importa e compila moduli", kItem},
    {"Edicin1", "Esporta1", "Esporta", kMenu},
    {"Esporta1", "Extraersindescompresion1", "Estrai senza decompressione...", kItem},
    {"Esporta1", "Extraercondescompresion1", "Estrai con decompressione...", kItem},
    {"Esporta1", "Exportarordendearchivos1", "Esporta ordine dei file...", kItem},
    {"Esporta1", "Estraiedecompila1", "Estrai e decompila", kItem},
    {"Edicin1", "Font2", "Font", kMenu},
    {"Font2", "Editordetiposdeletra1", "Editor dei font...", kItem},
    {"Font2", "Inseriscilistadeifont1", "Inserisci lista dei font...", kItem},
    {"Font2", "Estrailistadeifont1", "Estrai lista dei font...", kItem},
    {"Edicin1", "EditorHexadecimaltrasdescompresin1", "Editor esadecimale con decompressione...",
     kSeparatorBefore},
    {"Edicin1", "EditorHexadecimalsindescompresion1", "Editor esadecimale senza decompressione...", kItem},
    {"Edicin1", "Extraertodoelcdigo1", "Estrai tutto il codice...", kSeparatorBefore},
    {"Edicin1", "ModificaFATaddresses1", "Modifica FAT addresses...", kItem},
    {"Edicin1", "Informacin1", "Informazione...", kItem},
    {"Edicin1", "Compararfirmwares1", "Confronta firmware...", kItem},

    {"", "Compilatore1", "Compilatore", kMenu},
    {"Compilatore1", "DecompilatuttigliscripteclassiconZetra1", "Decompila tutti gli script e classi", kItem},
    {"Compilatore1", "AggiornatuttigliscriptallenuoveclassiconZetra1", "Aggiorna tutti gli script alle nuove classi",
     kItem},
    {"Compilatore1", "CercaSostituiscinelfirmwarecompletoconZetra1", "Cerca/Sostituisci nel firmware completo",
     kItem},
    {"Compilatore1", "Compilatuttoilfirmwaremodificato1", "Compila e aggiorna tutto il firmware modificato", kItem},
    {"Compilatore1", "Ricompilatutto1", "Ricompila tutto", kItem},
    {"Compilatore1", "Ricompilaedeliminacommenti1", "Ricompila ed elimina commenti", kItem},
    {"Compilatore1", "RicompilaedeliminaWriteTraces1", "Ricompila ed elimina WriteTraces", kItem},

    {"", "Inserisci1", "&Inserisci", kMenu},
    {"Inserisci1", "Nuevodirectorio1", "&Nuova directory...", kItem},
    {"Inserisci1", "NuovaApp1", "Nuova App...", kSeparatorBefore},
    {"Inserisci1", "NuovaCla1", "Nuova Cla...", kItem},
    {"Inserisci1", "NuovoCpi1", "Nuovo Cpi...", kItem},
    {"Inserisci1", "NuovaIco1", "Nuovo Lut...", kItem},
    {"Inserisci1", "NuovaIma1", "Nuova Ima...", kItem},
    {"Inserisci1", "NuovoLut1", "Nuova Ico...", kItem},
    {"Inserisci1", "NuovoMpg1", "Nuovo Mpg...", kItem},
    {"Inserisci1", "NuovoPan1", "Nuovo Pan...", kItem},
    {"Inserisci1", "NuovaprocHDL1", "Nuova proc_ HDL / Patch...", kSeparatorBefore},

    {"", "Opzioni1", "&Opzioni", kMenu},
    {"Opzioni1", "Espandituttiimoduli1", "Espandi tutti i moduli", kItem},
    {"Opzioni1", "Compattatuttiimoduli1", "Compatta tutti i moduli", kItem},
    {"Opzioni1", "Ordinaimodulipernome1", "Ordina i moduli per nome", kSeparatorBefore},
    {"Opzioni1", "Ordinaifilepernome1", "Ordina i file per nome", kItem},
    {"Opzioni1", "OrdinaifileperTipo1", "Ordina i file per tipo", kItem},
    {"Opzioni1", "OrdinaprocHDLpernome1", "Ordina proc_ HDL per nome", kItem},
    {"Opzioni1", "OrdinaprocHDLperIndirizzo1", "Ordina proc_ HDL per indirizzo", kItem},
    {"Opzioni1", "Ordinalevariabilipernome1", "Ordina le variabili per nome", kItem},

    {"", "Configuracin1", "&Configurazione", kMenu},
    {"Configuracin1", "iposdeletra1", "&Font", kMenu},
    {"iposdeletra1", "abladelongitudesalprincipio1", "T&abella delle lunghezze all'inizio", kCheck},
    {"iposdeletra1", "Usararchivosexternos1", "&Usa file esterni", kCheck},
    {"Configuracin1", "Idioma1", "Lingua", kMenu},
    {"Idioma1", "N11", "1 -", kCheck},
    {"Idioma1", "N21", "2 - ", kCheck},
    {"Idioma1", "N31", "3 - ", kCheck},
    {"Idioma1", "N41", "4 - ", kCheck},
    {"Idioma1", "N51", "5 - ", kCheck},
    {"Idioma1", "N61", "6 - ", kCheck},
    {"Idioma1", "N71", "7 - ", kCheck},
    {"Idioma1", "N81", "8 - ", kCheck},
    {"Idioma1", "N91", "9 - ", kCheck},
    {"Idioma1", "N101", "10 -", kCheck},
    {"Configuracin1", "Pannelli1", "Pannelli", kMenu},
    {"Pannelli1", "Coloresfondo1", "Colore sfondo...", kItem},
    {"Pannelli1", "ElRelPan1", "Elementi con posizione relativa al pannello di sfondo", kCheck},
    {"Pannelli1", "Limitarpanelescon183elementos1", "Non salvare pannelli con piu di 183 elementi", kCheck},
    {"Pannelli1", "Grigliaattiva1", "Griglia attiva", kCheck},
    {"Pannelli1", "Coloregriglia1", "Colore griglia...", kItem},
    {"Pannelli1", "Dimensionigriglia1", "Dimensioni griglia...", kItem},
    {"Pannelli1", "Dimensionimassime1", "Dimensioni massime...", kItem},
    {"Configuracin1", "Script1", "Script", kMenu},
    {"Script1", "Font1", "Font...", kItem},
    {"Script1", "Gutternascosto1", "Gutter nascosto", kCheck},
    {"Script1", "VisualizzafinestraEditormassimizzata1", "Visualizza finestra Editor massimizzata", kCheck},
    {"Script1", "MnemonicsAttivati1", "Mnemonics attivati", kCheck},
    {"Script1", "ModificaColorazione1", "Modifica colorazione...", kItem},
    {"Configuracin1", "Compilatorecpi1", "Compilatore *.cpi", kMenu},
    {"Compilatorecpi1", "UsaCompilatoreInterno1", "Usa compilatore interno", kCheck},
    {"Compilatorecpi1", "UsaGlimmet1", "Usa Glimmet", kCheck},
    {"Compilatorecpi1", "UsaZetra1", "Usa Zetra", kCheck},
    {"Configuracin1", "Importazione1", "Importazione", kMenu},
    {"Importazione1", "Cambiaraminusculascuandoseimportanarchivos1", "Nomi in minuscolo importando i file", kCheck},
    {"Importazione1", "Comprimirinsertandoarchivosdesdedefoglu1", "Comprimi i file inseriti da *.def o *.glu o *.upg",
     kCheck},
    {"Importazione1", "CompilatoreInterno1", "Compilatore interno", kMenu},
    {"CompilatoreInterno1", "Compilazionenormale1", "Compilazione normale", kCheck},
    {"CompilatoreInterno1", "Compilazionesenzacommenti1", "Compilazione senza commenti", kCheck},
    {"CompilatoreInterno1", "CompilazionesenzaWriteTrace1", "Compilazione senza Write_Trace", kCheck},
    {"Configuracin1", "Abrirresultadosdebusqueda1", "Apri i risultati della ricerca automaticamente", kCheck},
    {"Configuracin1", "Puliscisporciziadurantesalvataggio1", "Pulisci sporcizia durante salvataggio", kCheck},

    {"", "Tools1", "Tools", kMenu},
    {"Tools1", "HPanel1", "HPanel/PCBoot", kItem},
    {"Tools1", "DuzIdeded1", "DuzIdeded", kItem},
    {"Tools1", "Settings1", "Settings...", kItem},

    {"", "Ventana1", "&Window", kMenu},
    {"Ventana1", "Cascada1", "&Cascata", kItem},
    {"Ventana1", "tileorizzontale1", "Tile orizzontale", kItem},
    {"Ventana1", "tileverticale1", "Tile verticale", kItem},
    {"Ventana1", "Minimizartodas1", "&Minimizza tutte", kItem},
    {"Ventana1", "Restaurartodas1", "&Ripristina tutte", kItem},
    {"Ventana1", "Cerrartodas1", "&Chiudi tutte", kItem},

    {"", "Help1", "A&iuto", kMenu},
    {"Help1", "HelpAboutItem", "&About...", kItem},
};

// Radio groups of the Configuration menu, each with its item checked at design time.
struct RadioGroup {
  // items are action names, and checked is the one to check at build time. With nullptr nothing is
  // checked, which leaves the choice to the loaded settings.
  std::vector<const char*> items;
  const char* checked;
};

}  // namespace

// Builds the menu tree from kMainMenu, adds the three standard shortcuts, and turns the language,
// compiler and import-compile items into exclusive radio groups.
void MainWindow::BuildMenus() {
  for (const MenuEntry& e : kMainMenu) {
    // An empty parent string means a top-level menu. For those, parent is null and the menu goes
    // on the menu bar.
    QMenu* parent = *e.parent ? Menu(e.parent) : nullptr;
    // A separator needs a parent menu. On a top-level row the kSeparatorBefore bit has no effect.
    if (parent && (e.flags & kSeparatorBefore)) parent->addSeparator();
    if (e.flags & kMenu) {
      AddMenu(parent, e.name, e.caption);
      continue;
    }
    QAction* a = AddItem(parent, e.name, e.caption);
    a->setCheckable((e.flags & kCheck) != 0);
  }
  Action("FileOpenItem")->setShortcut(QKeySequence::Open);
  Action("Salva1")->setShortcut(QKeySequence::Save);
  Action("Buscar1")->setShortcut(QKeySequence::Find);

  // At design time language slot 2 is checked and the first import-compile kind is checked. The
  // compiler group starts with nothing checked until ShowSettingsInMenus checks the kind from the
  // configuration.
  const RadioGroup language{{std::begin(kLanguageItems), std::end(kLanguageItems)}, "N21"};
  const RadioGroup compiler{{"UsaCompilatoreInterno1", "UsaGlimmet1", "UsaZetra1"}, nullptr};
  const RadioGroup importCompile{{std::begin(kImportCompileItems), std::end(kImportCompileItems)},
                                 kImportCompileItems[0]};
  // In an exclusive group, checking one item unchecks the others. That is why CheckLanguageSlot
  // and CheckCompilerKind only need to set the new item.
  auto makeGroup = [this](const RadioGroup& g) {
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const char* name : g.items) group->addAction(Action(name));
    if (g.checked) Action(g.checked)->setChecked(true);
    return group;
  };
  languageGroup_ = makeGroup(language);
  compilerGroup_ = makeGroup(compiler);
  importCompileGroup_ = makeGroup(importCompile);
  // The language items stay disabled until ShowSettingsInMenus enables the slots that the
  // configuration marks as enabled.
  for (const char* name : kLanguageItems) Action(name)->setEnabled(false);
}

// Creates the two non-movable bands with 20x20 icons. ToolBar2 is added first and holds the file,
// tree, editor and information buttons. ToolBar1 holds the new-object buttons and the compiler
// buttons.
void MainWindow::BuildToolBars() {
  // The two bands of the tool area: file and tree commands, then new objects
  // and the compiler commands.
  auto* bar2 = addToolBar("ToolBar2");
  bar2->setObjectName("ToolBar2");
  bar2->setMinimumWidth(603);
  auto* bar1 = addToolBar("ToolBar1");
  bar1->setObjectName("ToolBar1");
  bar1->setMinimumWidth(246);
  for (QToolBar* bar : {bar2, bar1}) {
    bar->setIconSize(QSize(20, 20));
    bar->setMovable(false);
  }

  for (const char* name : {"ToolButton1", "ToolButton2"}) AddTool(bar2, name, "");
  bar2->addSeparator();
  for (const char* name : {"ToolButton8", "ToolButton7", "ToolButton4", "ToolButton11", "ToolButton5",
                           "ToolButton12", "ToolButton19", "ToolButton20"})
    AddTool(bar2, name, "");
  bar2->addSeparator();
  for (const char* name : {"ToolButton16", "ToolButton17", "ToolButton10", "ToolButton29", "ToolButton30"})
    AddTool(bar2, name, "");
  bar2->addSeparator();
  for (const char* name : {"ToolButton22", "ToolButton24", "ToolButton26", "ToolButton28", "ToolButton31"})
    AddTool(bar2, name, "");

  for (const char* name : {"ToolButton33", "ToolButton34", "ToolButton35", "ToolButton36", "ToolButton37",
                           "ToolButton38", "ToolButton39", "ToolButton40"})
    AddTool(bar1, name, "");
  // This separator is stored under the name ToolButton46 so it can be hidden and shown with the
  // compiler commands: kCompilerCommands lists it, and ApplyDesignState hides it.
  QAction* separator = bar1->addSeparator();
  separator->setObjectName("ToolButton46");
  actions_.insert("ToolButton46", separator);
  for (const char* name : {"ToolButton42", "ToolButton41", "ToolButton44", "ToolButton45", "ToolButton47",
                           "ToolButton48", "ToolButton49"})
    AddTool(bar1, name, "");

  // Until a language is applied the tool buttons show the captions of their menu items.
  for (auto [tool, item] : kToolOfItem) {
    QAction* t = Action(tool);
    QAction* m = Action(item);
    if (t && m) t->setToolTip(QString(m->text()).remove('&'));
  }
}

// Adds three sunken panels. Panel 0 shows the node status and takes the spare width (stretch 1, at
// least 50 pixels). Panel 1 shows progress and is fixed at 200 pixels. Panel 2 shows the date and
// is fixed at 100 pixels, centred.
void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  const int widths[3] = {50, 200, 100};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setMinimumWidth(widths[i]);
    if (i > 0) panels_[i]->setFixedWidth(widths[i]);
    bar->addPermanentWidget(panels_[i], i == 0 ? 1 : 0);
  }
  panels_[2]->setAlignment(Qt::AlignCenter);
}

// Builds the tree's right-click menu. Apri is the default item and also fires on Return. Incolla
// starts disabled because the clipboard holds nothing until a copy or cut succeeds.
void MainWindow::BuildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu1");
  QAction* open = AddItem(popup_, "Apri1", "Apri");
  open->setShortcut(QKeySequence(Qt::Key_Return));
  popup_->setDefaultAction(open);
  popup_->addSeparator()->setObjectName("N27");
  AddItem(popup_, "Taglia1", "Taglia")->setShortcut(QKeySequence::Cut);
  AddItem(popup_, "Copia1", "Copia")->setShortcut(QKeySequence::Copy);
  AddItem(popup_, "Incolla1", "Incolla")->setShortcut(QKeySequence::Paste);
  Action("Incolla1")->setEnabled(false);
  popup_->addSeparator()->setObjectName("N25");
  AddItem(popup_, "Cancella1", "Cancella")->setShortcut(QKeySequence::Delete);
  popup_->addSeparator()->setObjectName("N26");
  AddItem(popup_, "Rinomina1", "Rinomina")->setShortcut(QKeySequence(Qt::Key_F2));
  // The popup's shortcuts act in the tree only.
  for (QAction* a : popup_->actions()) a->setShortcutContext(Qt::WidgetShortcut);
}

// Sets the state before any image is opened. Image commands are disabled, compiler commands are
// hidden, the segment and section imports are hidden, and three options start checked. Later
// ApplyChanges calls change these states.
void MainWindow::ApplyDesignState() {
  for (const char* name : kNeedImage)
    if (QAction* a = Action(name)) a->setEnabled(false);
  for (const char* name : kCompilerCommands)
    if (QAction* a = Action(name)) a->setVisible(false);
  for (const char* name : {"Importasegmento1", "Importasezione1"}) Action(name)->setVisible(false);
  for (const char* name : {"ElRelPan1", "MnemonicsAttivati1", "Puliscisporciziadurantesalvataggio1"})
    Action(name)->setChecked(true);
}

QString MainWindow::PairedMenuItem(const QString& tool) {
  for (auto [t, item] : kToolOfItem)
    if (tool == QLatin1String(t)) return QLatin1String(item);
  return {};
}

// Returns true for a command whose editor key is not yet in the registry. This covers the
// hex-editor commands and the tool buttons that share their keys, and any new-object command,
// checked against its kind's editorKey. Every other name returns false.
bool MainWindow::NotYetAvailable(const QString& name) const {
  for (auto [command, key] : kEditorCommands)
    if (name == QLatin1String(command)) return !editors_->Registry().Has(key);
  if (const NewObjectKind* kind = NewObjectKindOfCommand(name.toStdString()))
    return !editors_->Registry().Has(kind->editorKey);
  return false;
}

// The handler is copied into one connection on the menu item and one on each tool button paired
// with it. A name without a registered action connects only the tools it has.
void MainWindow::OnCommand(const char* menuName, std::function<void()> handler) {
  if (QAction* m = Action(menuName)) connect(m, &QAction::triggered, this, [handler] { handler(); });
  for (auto [tool, item] : kToolOfItem)
    if (std::string_view(item) == menuName)
      if (QAction* t = Action(tool)) connect(t, &QAction::triggered, this, [handler] { handler(); });
}

// Connects every command to its handler. Menu and tool-button commands go through OnCommand; the
// radio groups, the Window menu and the tree's signals are connected directly.
void MainWindow::ConnectCommands() {
  OnCommand("FileExitItem", [this] { close(); });
  OnCommand("FileOpenItem", [this] { FileOpen1Execute(); });
  OnCommand("Salva1", [this] { files_->SaveFirmware(false); });
  OnCommand("Insertarconcompresin1", [this] { files_->Insert(true); });
  OnCommand("Insertarsincompresin1", [this] { files_->Insert(false); });
  OnCommand("Extraersindescompresion1", [this] { files_->Extract(false); });
  OnCommand("Extraercondescompresion1", [this] { files_->Extract(true); });
  OnCommand("Exportarordendearchivos1", [this] { files_->ExportFileOrderCommand(); });
  OnCommand("Importarordendearchivos1", [this] { files_->ImportFileOrder(); });
  OnCommand("Estrailistadeifont1", [this] { files_->ExportFontsList(); });
  OnCommand("Inseriscilistadeifont1", [this] { files_->ImportFontsList(); });
  OnCommand("Importasegmento1", [this] { files_->ImportSegment(); });
  OnCommand("Importasezione1", [this] { files_->ImportSection(); });
  OnCommand("Nuevodirectorio1", [this] { files_->NewDirectoryCommand(); });
  OnCommand("Borrarnodo1", [this] { files_->DeleteSelected(); });
  // Each new-object kind's command (App, Cla, Cpi and the others) runs NewObjectClick with that
  // kind.
  for (const NewObjectKind& kind : NewObjectKinds()) OnCommand(kind.command, [this, &kind] { NewObjectClick(kind); });
  OnCommand("EditorHexadecimaltrasdescompresin1", [this] { editors_->OpenHexEditor(tree_->Selected(), true); });
  OnCommand("EditorHexadecimalsindescompresion1", [this] { editors_->OpenHexEditor(tree_->Selected(), false); });
  OnCommand("Editordetiposdeletra1", [this] { ShowFontEditor(*editors_, this); });
  OnCommand("Cancella1", [this] { files_->DeleteSelected(); });
  // The call goes through SaveAsCommand rather than files_ directly, so a replaced hook changes
  // this item and FormCloseQuery together.
  OnCommand("FileSaveAsItem", [this] {
    if (SaveAsCommand) SaveAsCommand();
  });
  OnCommand("HPanel1", [this] { HPanel1Click(); });
  OnCommand("Compararfirmwares1", [this] { Compararfirmwares1Click(); });
  OnCommand("ModificaFATaddresses1", [this] { ModificaFATaddresses1Click(); });
  OnCommand("DuzIdeded1", [this] { DuzIdeded1Click(); });
  OnCommand("NuovaprocHDL1", [this] { NuovaprocHDL1Click(); });
  OnCommand("Settings1", [this] { Settings1Click(); });
  OnCommand("Buscar1", [this] { Buscar1Click(); });
  OnCommand("HelpAboutItem", [this] { HelpAboutItemClick(); });
  OnCommand("ModificaColorazione1", [this] { ModificaColorazione1Click(); });
  OnCommand("Dimensionimassime1", [this] { Dimensionimassime1Click(); });
  OnCommand("Informacin1", [this] { Informacin1Click(); });
  OnCommand("Coloresfondo1", [] { ChoosePanelBackgroundColour(Configuration()); });
  OnCommand("Coloregriglia1", [] { ChooseGridColour(Configuration()); });
  OnCommand("Dimensionigriglia1", [this] {
    ChooseGridSize(Configuration(), Action("Dimensionigriglia1")->text().toStdString());
  });
  OnCommand("Font1", [] { ChooseEditorFont(Configuration()); });
  OnCommand("Cascada1", [this] { mdi_->cascadeSubWindows(); });
  OnCommand("tileorizzontale1", [this] { ArrangeEditors(Qt::Horizontal); });
  OnCommand("tileverticale1", [this] { ArrangeEditors(Qt::Vertical); });
  // Minimizes the windows from last to first, then makes the previously active window active again
  // so it keeps the focus.
  OnCommand("Minimizartodas1", [this] {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const auto list = mdi_->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
    if (active) mdi_->setActiveSubWindow(active);
  });
  OnCommand("Restaurartodas1", [this] {
    for (QMdiSubWindow* w : mdi_->subWindowList()) w->showNormal();
  });
  OnCommand("Cerrartodas1", [this] { mdi_->closeAllSubWindows(); });
  // The Window menu's window list is rebuilt each time the menu is about to open, so it always
  // matches the windows open at that moment.
  connect(Menu("Ventana1"), &QMenu::aboutToShow, this, [this] { Ventana1Click(); });
  connect(languageGroup_, &QActionGroup::triggered, this, [this] { N11Click(); });
  connect(compilerGroup_, &QActionGroup::triggered, this, [this] {
    // Glimmet is refused before anything follows the choice.
    if (jobs_->RefuseGlimmet()) return;
    // The menu and tool states for the new compiler are applied before JobCommands learns of the
    // choice.
    UsaZetra1Click();
    jobs_->CompilerChosen();
  });
  // The whole-image jobs (JobCommands.h).
  OnCommand("DecompilatuttigliscripteclassiconZetra1", [this] { jobs_->DecompileAll(); });
  OnCommand("AggiornatuttigliscriptallenuoveclassiconZetra1", [this] { jobs_->UpdateScripts(); });
  OnCommand("CercaSostituiscinelfirmwarecompletoconZetra1", [this] { jobs_->SearchAndReplace(); });
  OnCommand("Compilatuttoilfirmwaremodificato1", [this] { jobs_->CompileAndUpdate(); });
  OnCommand("Ricompilatutto1", [this] { jobs_->RecompileAll(1); });
  OnCommand("Ricompilaedeliminacommenti1", [this] { jobs_->RecompileAll(2); });
  OnCommand("RicompilaedeliminaWriteTraces1", [this] { jobs_->RecompileAll(3); });
  OnCommand("Estraiedecompila1", [this] { jobs_->ExtractAndDecompile(); });
  OnCommand("Importaecompila1", [this] { jobs_->ImportAndCompile(); });
  OnCommand("Importaecompilamoduli1", [this] { jobs_->ImportAndCompileModule(); });
  OnCommand("Extraertodoelcdigo1", [this] { jobs_->ExtractAllCode(); });

  OnCommand("Taglia1", [this] { Taglia1Click(); });
  OnCommand("Copia1", [this] { Copia1Click(); });
  OnCommand("Incolla1", [this] { Incolla1Click(); });
  OnCommand("Rinomina1", [this] { Rinomina1Click(); });
  OnCommand("Espandituttiimoduli1", [this] { ExpandModules(true); });
  OnCommand("Compattatuttiimoduli1", [this] { ExpandModules(false); });
  // Sorting the modules or their files changes the image.
  using TreeSort = void (*)(TTreeModel&);
  for (const auto& [name, sort] : {std::pair<const char*, TreeSort>{"Ordinaimodulipernome1", &SortModulesByName},
                                   {"Ordinaifilepernome1", &SortFilesByName},
                                   {"OrdinaifileperTipo1", &SortFilesByType}})
    OnCommand(name, [this, sort = sort] {
      sort(tree_->Items());
      SetModified(true);
    });
  OnCommand("OrdinaprocHDLpernome1", [this] { SortProceduresByName(tree_->Items()); });
  OnCommand("OrdinaprocHDLperIndirizzo1", [this] { SortProceduresByAddress(tree_->Items()); });
  // Sorting the class variables reports its progress in status panel 1 as the progress message
  // plus " N%". It processes events between steps so the panel repaints. It is given NodeInUse so
  // it can ask whether an editor holds a node.
  OnCommand("Ordinalevariabilipernome1", [this] {
    const ClassSortReport report = SortAllClassVariables(
        tree_->Items(),
        [this](int percent) {
          SetProgressText(Msg(kMsgSavingProgress) + " " + std::to_string(percent) + "%");
          QCoreApplication::processEvents();
        },
        [this](const TTreeNode* node) { return NodeInUse(node); });
    // The progress panel is cleared once the sort returns. The image is marked modified only when
    // the report counts at least one change.
    SetProgressText("");
    if (report.changed > 0) SetModified(true);
  });

  // The popup's Apri and a double-click run the same handler.
  auto openSelected = [this] { OnTreeDoubleClick(); };
  OnCommand("Apri1", openSelected);
  // The popup's actions are added to the tree so their widget-scoped shortcuts, such as F2 and
  // Delete, fire while the tree has focus, even with the popup closed.
  tree_->addActions(popup_->actions());
  connect(tree_, &THETreeView::NodeClicked, this, [this] { UpdateActions(); });
  connect(tree_, &QTreeView::expanded, this, [this] { FitTreeToContent(); });
  connect(tree_, &THETreeView::NodeKeyReleased, this, [this] { UpdateActions(); });
  connect(tree_, &THETreeView::NodeDoubleClicked, this, openSelected);
  // A selection moved by the keyboard also re-runs the popup rules. popupNode_ and the popup
  // items' states then follow the selection, not just the last right-click.
  connect(tree_, &THETreeView::SelectionMoved, this, [this](TTreeNode* node) {
    if (EnablePopUpMenu) EnablePopUpMenu(node);
  });
  // The popup is shown only when the rules accept the node.
  connect(tree_, &THETreeView::RightButtonReleased, this,
          [this](TTreeNode* node, const QPoint& pos) { OnTreeRightRelease(node, pos); });
}

namespace {
// The tools receive pointers into the shared configuration. When a tool updates the last opened or
// saved directory, the main window's settings change with it.
ToolSettings MainToolSettings() {
  TConfiguration& c = Configuration();
  return ToolSettings{{&c.LastOpenedDirectory, &c.LastSavedDirectory}, &c.LastFirmwareTypeOpened};
}
}  // namespace

// Shows the image's file name after "Vespera - " while a firmware is current, and just "Vespera"
// otherwise.
void MainWindow::ShowImageCaption() {
  setWindowTitle(CurrentFirmware ? "Vespera - " + Q(CurrentFirmware->FileName) : QString("Vespera"));
}

FirmwareCompareWindow* MainWindow::CompareTool() {
  if (!compareWindow_) {
    compareWindow_ = new FirmwareCompareWindow(MainToolSettings(), this);
    compareWindow_->RestoreMainCaption = [this] { ShowImageCaption(); };
    compareWindow_->SetScriptSource([](const TTreeNode& script) { return DecompileToSource(script); });
  }
  return compareWindow_;
}

ProcHdlPatchWindow* MainWindow::ProcHdlTool() {
  if (!procHdlPatchWindow_) {
    procHdlPatchWindow_ = new ProcHdlPatchWindow(MainToolSettings(), this);
    // A patch applied in the tool marks the image modified. Closing the tool refreshes the command
    // states.
    procHdlPatchWindow_->MarkModified = [this] { SetModified(true); };
    procHdlPatchWindow_->AfterClose = [this] { UpdateActions(); };
  }
  return procHdlPatchWindow_;
}

ProcedureTableWindow* MainWindow::ProcedureTableTool() {
  if (!procedureTableWindow_) procedureTableWindow_ = new ProcedureTableWindow(MainToolSettings(), this);
  return procedureTableWindow_;
}

AreaAddressesDialog* MainWindow::AreaAddressesTool() {
  if (!areaAddressesDialog_) areaAddressesDialog_ = new AreaAddressesDialog(this);
  return areaAddressesDialog_;
}

InformationWindow* MainWindow::InformationPanel() {
  if (!informationWindow_) {
    informationWindow_ = new InformationWindow(this);
    // The information window asks for the count of files beyond capacity per type. The byte type
    // is widened to int for CountFilesBeyondCapacity.
    informationWindow_->BeyondCapacity = [](std::uint8_t type) { return CountFilesBeyondCapacity(static_cast<int>(type)); };
  }
  return informationWindow_;
}

SettingsWindow* MainWindow::SettingsPanel() {
  if (!settingsWindow_) {
    settingsWindow_ = new SettingsWindow(Configuration(), this);
    // The settings window's option picker opens the Zetra options dialog with the settings window
    // as its parent.
    settingsWindow_->SetPickOptions([this](const std::string& word) { return PickZetraOptions(settingsWindow_, word); });
  }
  return settingsWindow_;
}

MaximumDimensionsDialog* MainWindow::DimensionsPanel() {
  if (!maximumDimensionsDialog_) maximumDimensionsDialog_ = new MaximumDimensionsDialog(Configuration(), this);
  return maximumDimensionsDialog_;
}

FindWindow* MainWindow::FindPanel() {
  if (!findWindow_) {
    findWindow_ = new FindWindow(tree_, this);
    // The "open search results" check item is read on each search, so changing the option takes
    // effect without rebuilding the window.
    findWindow_->OpenResults = [this] { return Action("Abrirresultadosdebusqueda1")->isChecked(); };
    findWindow_->OpenNode = [this](TTreeNode* node) {
      if (OpenNodeEditor) OpenNodeEditor(node);
    };
  }
  return findWindow_;
}

AboutWindow* MainWindow::AboutPanel() {
  if (!aboutWindow_) aboutWindow_ = new AboutWindow(this);
  return aboutWindow_;
}

// The find window is modeless, so it is shown, raised and activated rather than opened. Its
// caption is the search tool button's tip, which is already in the current language.
void MainWindow::Buscar1Click() {
  FindWindow* f = FindPanel();
  f->Prepare(Action("ToolButton24")->toolTip());
  f->show();
  f->raise();
  f->activateWindow();
}

void MainWindow::HelpAboutItemClick() {
  AboutWindow* f = AboutPanel();
  f->Prepare();
  f->open();
}

// The rule file is chosen by the compiler in use and the highlighters folder. The title comes from
// the menu caption: for example, "Modifica colorazione..." loses its '&' and trailing "..." and
// becomes "Modifica colorazione".
void MainWindow::ModificaColorazione1Click() {
  const ScriptEditorSettings s = editors_->ScriptSettings();
  const std::filesystem::path file = RuleFileOfCompiler(s.Compilator, s.HighlightersDir);
  // The designer is captioned with its command, in the language of the checked slot.
  QString title = Action("ModificaColorazione1")->text().remove('&');
  if (title.endsWith("...")) title.chop(3);
  RunRuleDesigner(this, file, RulePreviewSample(file), title.trimmed());
}

void MainWindow::Settings1Click() {
  SettingsWindow* f = SettingsPanel();
  f->Prepare();
  f->open();
}

void MainWindow::Dimensionimassime1Click() {
  MaximumDimensionsDialog* f = DimensionsPanel();
  f->Prepare(Action("Dimensionimassime1")->text());
  f->open();
}

// Does nothing without a current firmware. Otherwise the window is filled from the firmware and
// the tree before it opens.
void MainWindow::Informacin1Click() {
  if (!CurrentFirmware) return;
  InformationWindow* f = InformationPanel();
  f->Prepare(*CurrentFirmware, tree_->Items());
  f->open();
}

void MainWindow::Compararfirmwares1Click() {
  FirmwareCompareWindow* f = CompareTool();
  f->Caption = Action("ToolButton28")->toolTip();
  f->open();
}

// The FAT-address dialog edits the current firmware, so it is not opened without one.
void MainWindow::ModificaFATaddresses1Click() {
  if (!CurrentFirmware) return;
  AreaAddressesDialog* f = AreaAddressesTool();
  f->SetFirmware(CurrentFirmware);
  f->open();
}

// The procedure-table tool names its own File, Open and Save As entries after the main menu's
// captions, with '&' removed, so they appear in the chosen language.
void MainWindow::DuzIdeded1Click() {
  ProcedureTableWindow* f = ProcedureTableTool();
  f->Caption = Action("DuzIdeded1")->text();
  f->FileCaption = Menu("File1")->title().remove('&');
  f->OpenCaption = Action("FileOpenItem")->text().remove('&');
  f->SaveAsCaption = Action("FileSaveAsItem")->text().remove('&');
  f->open();
}

// Nothing happens while the kind's editor is not registered. NewObjectCommand may return null, and
// then nothing is marked modified. When it creates a node, the image is marked modified before the
// editor is asked to open.
void MainWindow::NewObjectClick(const NewObjectKind& kind) {
  if (NotYetAvailable(kind.command)) return;
  TTreeNode* node = NewObjectCommand(tree_->Items(), tree_->Selected(), kind);
  if (!node) return;
  SetModified(true);
  // The new object stays in the tree even when its editor declines to open.
  EditorRequest request;
  request.node = node;
  editors_->Launch(kind.editorKey, request);
  UpdateActions();
}

void MainWindow::NuovaprocHDL1Click() {
  if (!CurrentFirmware) return;
  // The tool builds the "HDL" branch anew when it closes: the editors of its
  // procedures close first (a changed one asks), and one kept open keeps the tool shut.
  TTreeModel& tree = tree_->Items();
  // Editors are closed first only when the second root is the "HDL" branch. If closing is refused,
  // the tool does not open.
  if (tree.RootCount() >= 2 && tree.Root(1)->Text() == "HDL" && !CloseEditorsOf(*this, tree.Root(1))) return;
  ProcHdlPatchWindow* f = ProcHdlTool();
  f->SetTarget(CurrentFirmware, &tree_->Items());
  f->open();
}

// Returns nullptr for a name that was never registered. Callers that dereference the result
// directly rely on the name being one added by AddItem, AddTool or BuildToolBars.
QAction* MainWindow::Action(const QString& name) const { return actions_.value(name, nullptr); }
QMenu* MainWindow::Menu(const QString& name) const { return menus_.value(name, nullptr); }
// Tool bars are found by object name among the window's children ("ToolBar1" or "ToolBar2"), not
// through a map.
QToolBar* MainWindow::ToolBar(const QString& name) const { return findChild<QToolBar*>(name); }

// Panels 0 to 2 only; any other index reads as an empty string and is ignored when written.
QString MainWindow::StatusText(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void MainWindow::SetStatusText(int panel, const QString& text) {
  if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
}

// The enabled state of Salva1 is the modified flag itself; there is no separate field. SetModified
// keeps Salva1 and its tool button in step.
bool MainWindow::IsModified() const { return Action("Salva1")->isEnabled(); }

void MainWindow::SetModified(bool modified) {
  Action("Salva1")->setEnabled(modified);
  Action("ToolButton2")->setEnabled(modified);
}

// Each key has the form "Name.property" and is split at its last dot: "Salva1.caption" gives the
// name "Salva1" and the property "caption". Keys without a dot, unknown names and properties other
// than caption or hint are skipped. Menus are matched before actions. An action's hint becomes
// both its tool tip and its status tip.
void MainWindow::ApplyTexts(const std::map<std::string, std::string>& texts) {
  for (const auto& [key, value] : texts) {
    const auto dot = key.rfind('.');
    if (dot == std::string::npos) continue;
    const QString name = Q(key.substr(0, dot));
    const std::string property = key.substr(dot + 1);
    const QString text = Q(value);
    if (QMenu* m = Menu(name)) {
      if (property == "caption") m->setTitle(text);
      if (property == "hint") m->setToolTip(text);
      continue;
    }
    QAction* a = Action(name);
    if (!a) continue;
    if (property == "caption") {
      a->setText(text);
    } else if (property == "hint") {
      a->setToolTip(text);
      a->setStatusTip(text);
    }
  }
}

// Returns k+1 for the first checked item. For example, N41 checked gives slot 4. With no item
// checked it returns 3.
int MainWindow::CheckedLanguageSlot() const {
  for (int k = 0; k < 10; ++k)
    if (Action(kLanguageItems[k])->isChecked()) return k + 1;
  return 3;
}

// A slot outside 1 to 10 leaves the check where it is.
void MainWindow::CheckLanguageSlot(int slot) {
  if (slot >= 1 && slot <= 10) Action(kLanguageItems[slot - 1])->setChecked(true);
}

// Glimmet wins, then Zetra. Anything else, including no item checked, counts as the internal
// compiler.
int MainWindow::CheckedCompilerKind() const {
  if (Action("UsaGlimmet1")->isChecked()) return kGlimmetCompiler;
  if (Action("UsaZetra1")->isChecked()) return kZetraCompiler;
  return kInternalCompiler;
}

// Any kind other than Glimmet or Zetra checks the internal compiler.
void MainWindow::CheckCompilerKind(int kind) {
  const char* name = kind == kGlimmetCompiler ? "UsaGlimmet1"
                     : kind == kZetraCompiler ? "UsaZetra1"
                                              : "UsaCompilatoreInterno1";
  Action(name)->setChecked(true);
}

// Changes that name no registered action are skipped. An enable is also held back while
// NotYetAvailable: enabling ToolButton16 before the hex editor key is registered leaves it
// disabled. Visibility changes are applied as given.
void MainWindow::ApplyChanges(const CommandChanges& changes) {
  for (const CommandChange& c : changes) {
    QAction* a = Action(Q(c.name));
    if (!a) continue;
    if (c.property == CommandChange::Property::Enabled)
      a->setEnabled(c.value && !NotYetAvailable(a->objectName()));
    else
      a->setVisible(c.value);
  }
}

// Takes a snapshot for the action rules: the tree, the selection, the image facts when a firmware
// is current, the last firmware type opened, the external-fonts option and the "section" word in
// the current language.
ActionContext MainWindow::Context() const {
  ActionContext ctx;
  ctx.tree = &tree_->Items();
  ctx.selected = tree_->Selected();
  if (const auto facts = ImageFactsOf(CurrentFirmware)) ctx.image = *facts;
  ctx.lastFirmwareTypeOpened = Configuration().LastFirmwareTypeOpened;
  ctx.useExternalFontFiles = Action("Usararchivosexternos1")->isChecked();
  ctx.sectionWord = Msg(kMsgSection);
  return ctx;
}

// Without a selected node nothing changes: the command states and the status text stay as they
// were. A patch image shows the status per section.
void MainWindow::UpdateActions() {
  const ActionContext ctx = Context();
  if (!ctx.selected) return;
  ApplyChanges(UpdateActionsChanges(ctx));
  if (ctx.image.isPatch)
    ShowNodeStatusSectioned();
  else
    ShowNodeStatus();
}

void MainWindow::ShowNodeStatus() { SetStatusText(0, Q(NodeStatusText(Context(), StatusWordsNow()))); }

void MainWindow::ShowNodeStatusSectioned() {
  SetStatusText(0, Q(NodeStatusTextSectioned(Context(), StatusWordsNow())));
}

// The words are read from the messages each time, so the status follows a language change.
StatusWords MainWindow::StatusWordsNow() { return StatusWords{Msg(kMsgNodeSize), Msg(kMsgDirectDescendants), Msg(kMsgFreeSpaceInSection)}; }

// Applies the command states for the checked compiler, given whether a firmware object exists and
// whether it is loaded. The compiler menu is then laid out again.
void MainWindow::UsaZetra1Click() {
  ApplyChanges(CompilerSwitchChanges(CheckedCompilerKind(), CurrentFirmware != nullptr,
                                     CurrentFirmware && CurrentFirmware->Loaded));
  RelayoutCompilerMenu();
}

void MainWindow::RelayoutCompilerMenu() {
  // A Qt 6 menu that was shown while all its items were hidden keeps an
  // empty layout after items become visible again. Taking the items out
  // and putting them back makes the menu lay itself out anew.
  QMenu* menu = Menu("Compilatore1");
  const QList<QAction*> items = menu->actions();
  for (QAction* a : items) menu->removeAction(a);
  menu->addActions(items);
}

// The LoadLanguage hook, when set, replaces the shell's loader, which is reached here by its
// qualified name. The texts are applied and Qt's own translation is switched to the slot's
// language.
void MainWindow::N11Click() {
  const int slot = CheckedLanguageSlot();
  ApplyTexts(LoadLanguage ? LoadLanguage(slot) : vespera::shell::LoadLanguage(slot, Configuration(), Folders()));
  UseQtTranslation(Configuration().LanguageNameOfSlot(slot));
  // Every open editor takes the new texts, and its frame the room they need.
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* editor = dynamic_cast<LanguageAware*>(w->widget())) {
      editor->CambiaIdioma();
      FitFrameToTexts(*w);
    }
}

// The window commands are enabled only while at least one editor is open. Before the list is
// rebuilt, the previous entries are removed and deleted later rather than at once, since the menu
// is about to show.
void MainWindow::Ventana1Click() {
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
  for (const char* name :
       {"Cascada1", "tileorizzontale1", "tileverticale1", "Minimizartodas1", "Restaurartodas1", "Cerrartodas1"})
    Action(name)->setEnabled(!windows.isEmpty());

  QMenu* menu = Menu("Ventana1");
  for (QAction* a : windowListEntries_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  windowListEntries_.clear();
  if (windows.isEmpty()) return;
  // Windows are listed in creation order. The first nine get a numbered mnemonic: the third
  // window, "Foo", shows as "&3 Foo". From the tenth on only the title is shown. The active
  // window's entry is checked.
  QAction* separator = menu->addSeparator();
  windowListEntries_ << separator;
  int number = 0;
  for (QMdiSubWindow* w : windows) {
    ++number;
    const QString title = w->windowTitle().isEmpty() ? w->widget()->windowTitle() : w->windowTitle();
    QAction* entry = menu->addAction(number <= 9 ? QString("&%1 %2").arg(number).arg(title) : title);
    entry->setCheckable(true);
    entry->setChecked(w == mdi_->activeSubWindow());
    // The guarded pointer turns into null if the window closes, so a stale entry does nothing when
    // triggered.
    QPointer<QMdiSubWindow> target(w);
    connect(entry, &QAction::triggered, this, [this, target] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      mdi_->setActiveSubWindow(target);
    });
    windowListEntries_ << entry;
  }
}

// Tiles only the windows that are neither minimized nor hidden. Horizontal stacks full-width rows:
// with an area 600 high and 3 windows, each row is 200 high at y 0, 200 and 400. Vertical places
// columns the same way. Sizes use integer division, so an area 601 high still gives rows of 200.
void MainWindow::ArrangeEditors(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> list;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (!w->isMinimized() && !w->isHidden()) list << w;
  if (list.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    QRect r;
    if (orientation == Qt::Horizontal) {
      const int h = area.height() / n;
      r = QRect(0, i * h, area.width(), h);
    } else {
      const int w = area.width() / n;
      r = QRect(i * w, 0, w, area.height());
    }
    // A maximized or minimized window is restored first so that the new geometry takes effect.
    list[i]->showNormal();
    list[i]->setGeometry(r);
  }
}

void MainWindow::FileOpen1Execute() {
  if (files_->Open()) ShowOpenedTree();
}

// Opens the given path as the given firmware kind. It returns false without touching the tree view
// when FileCommands does not open the file.
bool MainWindow::OpenFirmware(const QString& path, int kind) {
  if (!files_->OpenFile(path.toStdString(), kind)) return false;
  ShowOpenedTree();
  return true;
}

void MainWindow::ShowOpenedTree() {
  // Only the first root is expanded, which shows its direct children.
  if (TTreeNode* root = tree_->Items().GetFirstNode()) tree_->SetExpanded(root, true);
  // Once the window is laid out (an image opened at start-up is opened before it is shown).
  QTimer::singleShot(0, this, [this] { FitTreeToContent(); });
}

// Widens the tree pane to fit its content, between 177 pixels and half the window's width, and
// always leaves at least 200 pixels for the editors. It never narrows the pane. For example:
// content 300, chrome 4 and a hidden scroll bar with a 15-pixel hint give 319. In a window 1000
// wide the limit is 500, and with panes of 177 and 800 the result is 319 and 658.
void MainWindow::FitTreeToContent() {
  auto* splitter = qobject_cast<QSplitter*>(centralWidget());
  // While the window is hidden, widths are not yet meaningful. This is why ShowOpenedTree defers
  // the call.
  if (!splitter || splitter->count() != 2 || !isVisible()) return;
  constexpr int kStartWidth = 177;
  constexpr int kEditorAreaWidth = 200;  // the editors' area never shrinks below this
  const int chrome = tree_->width() - tree_->viewport()->width();  // frame and a shown scroll bar
  // When the vertical scroll bar is not shown, its width is reserved anyway, so a bar that appears
  // later does not cover the content. When it is shown, it is already part of the chrome.
  const int scrollBar = tree_->verticalScrollBar()->isVisible() ? 0 : tree_->verticalScrollBar()->sizeHint().width();
  const int wanted = tree_->ContentWidth() + chrome + scrollBar;
  // The upper bound is never below 177, which keeps std::clamp's bounds in order even in a narrow
  // window.
  const int target = std::clamp(wanted, kStartWidth, std::max(kStartWidth, width() / 2));
  const QList<int> sizes = splitter->sizes();
  const int total = sizes[0] + sizes[1];
  // If the total leaves less than 200 for the editors, fitted can fall below the current width,
  // and the check below then leaves the panes as they are.
  const int fitted = std::min(target, total - kEditorAreaWidth);
  if (sizes[0] >= fitted) return;
  splitter->setSizes({fitted, total - fitted});
}

// A snapshot of the import, save and font options and the compiler, read from the check items each
// time FileCommands needs them.
FileOptions MainWindow::Options() const {
  FileOptions o;
  o.lowercaseFiles = Action("Cambiaraminusculascuandoseimportanarchivos1")->isChecked();
  o.compressFromList = Action("Comprimirinsertandoarchivosdesdedefoglu1")->isChecked();
  o.deleteOldData = Action("Puliscisporciziadurantesalvataggio1")->isChecked();
  o.useExternalFonts = Action("Usararchivosexternos1")->isChecked();
  o.widthTableFirst = Action("abladelongitudesalprincipio1")->isChecked();
  o.compilerKind = CheckedCompilerKind();
  return o;
}

void MainWindow::SetProgressText(const std::string& text) {
  SetStatusText(1, Q(text));
  // The panel is repainted at once because callers update it inside long loops, between which
  // events may not be processed.
  panels_[1]->repaint();
}

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

shell::SettledEdits MainWindow::CloseAllEditors() { return editors_->CloseAll(); }

shell::SettledEdits MainWindow::SettleEditorEdits() { return editors_->SettleEditsBeforeSave(); }

bool MainWindow::CloseNodeEditor(TTreeNode* node) { return editors_->CloseNodeEditor(node); }

// Answered by the editors. Clipboard cut and the class-variable sort ask through this before
// touching a node.
bool MainWindow::NodeInUse(const TTreeNode* node) const { return editors_->NodeInUse(node); }

// Unlike UpdateActions, this takes the patch flag from the current firmware and refreshes the
// status even when no node is selected.
void MainWindow::RefreshNodeStatus() {
  if (CurrentFirmware && CurrentFirmware->IsPatch)
    ShowNodeStatusSectioned();
  else
    ShowNodeStatus();
}

// Checks "use external files" so that later fonts work and Options() read it as on.
void MainWindow::ForceExternalFonts() { Action("Usararchivosexternos1")->setChecked(true); }

std::string MainWindow::InsertMenuCaption() const { return Menu("Inserisci1")->title().remove('&').toStdString(); }

// The settings path shown when the HPanel folder is missing is built from the current captions.
// With the design texts it reads "Tools > Settings...".
void MainWindow::HPanel1Click() {
  // Without its folder the tool is not started, and the box says where the folder is set.
  const std::string settings =
      (Menu("Tools1")->title().remove('&') + " > " + Action("Settings1")->text().remove('&')).toStdString();
  StartHPanelTool(Configuration().HPanel, settings, StartTool);
}

void MainWindow::OnTreeDoubleClick() {
  TTreeNode* node = tree_->Selected();
  // Directories are never opened as editors; only file nodes are passed on.
  if (node && !node->IsDirectory() && OpenNodeEditor) OpenNodeEditor(node);
}

void MainWindow::OnTreeRightRelease(TTreeNode* node, const QPoint& globalPos) {
  if (EnablePopUpMenu && EnablePopUpMenu(node)) popup_->popup(globalPos);
}

// Gives the tree rules the model, whether the image is a patch, and the "section" word in the
// current language.
TreeImage MainWindow::TreeImageNow() {
  return TreeImage{&tree_->Items(), CurrentFirmware && CurrentFirmware->IsPatch, Msg(kMsgSection)};
}

// popupNode_ is set even when the popup is not offered. For that reason each popup command checks
// PopupOffered again before it acts. Copy and Cut apply to files only; Apri applies to files whose
// editor is available. Incolla follows whether the clipboard holds a record.
bool MainWindow::EnablePopUpMenuRules(TTreeNode* node) {
  popupNode_ = node;
  if (!PopupOffered(tree_->Items(), node)) return false;
  Action("Incolla1")->setEnabled(clipboard_.HasRecord());
  const bool file = !node->IsDirectory();
  for (const char* name : {"Copia1", "Taglia1"}) Action(name)->setEnabled(file);
  Action("Apri1")->setEnabled(file && !NotYetAvailable("Apri1"));
  return true;
}

namespace {
// A popup command runs only on a node the popup is offered for, and only
// while its item is enabled (its shortcut reaches it too).
bool PopupCommandMayRun(const TTreeModel& tree, const TTreeNode* node, const QAction* item) {
  // Shortcuts can trigger these commands with the popup closed, so the item must be enabled and
  // the node must still qualify.
  return item->isEnabled() && PopupOffered(tree, node);
}
}  // namespace

// The copied node becomes the selection. Incolla is enabled only when the copy succeeds.
void MainWindow::Copia1Click() {
  if (!PopupCommandMayRun(tree_->Items(), popupNode_, Action("Copia1"))) return;
  tree_->SetSelected(popupNode_);
  if (clipboard_.Copy(popupNode_)) Action("Incolla1")->setEnabled(true);
}

// The cut is refused for nodes that an editor holds. After a successful cut, the popup's target
// moves to the new selection, and the states and modified flag are refreshed. Incolla reflects the
// clipboard either way.
void MainWindow::Taglia1Click() {
  if (!PopupCommandMayRun(tree_->Items(), popupNode_, Action("Taglia1"))) return;
  TTreeNode* node = popupNode_;
  tree_->SetSelected(node);
  const bool cut = clipboard_.Cut(node, [this](const TTreeNode* n) { return NodeInUse(n); });
  if (cut) {
    // The cut node is gone: the popup acts on the selection from now on.
    popupNode_ = tree_->Selected();
    UpdateActions();
    SetModified(true);
  }
  Action("Incolla1")->setEnabled(clipboard_.HasRecord());
}

// Pastes the clipboard's record at the popup's node. The image is marked modified only when the
// paste succeeds.
void MainWindow::Incolla1Click() {
  if (!clipboard_.HasRecord() || !PopupCommandMayRun(tree_->Items(), popupNode_, Action("Incolla1"))) return;
  tree_->SetSelected(popupNode_);
  if (clipboard_.Paste(TreeImageNow(), popupNode_)) SetModified(true);
}

// Acts on the selection, not on popupNode_. Editing starts only on a valid index whose label the
// rules allow to change, and a confirmed edit ends in HETreeView1Edited.
void MainWindow::Rinomina1Click() {
  const QModelIndex index = tree_->ItemModel().IndexOf(tree_->Selected());
  if (index.isValid() && MayEditLabel(TreeImageNow(), tree_->Selected())) tree_->edit(index);
}

// A drop is accepted as long as the rules for this image allow the dragged node onto the target.
bool MainWindow::HETreeView1DragOver(TTreeNode* dragged, TTreeNode* target) {
  return AcceptsDrop(TreeImageNow(), dragged, target);
}

// The image is marked modified only when DropNode reports a move.
void MainWindow::HETreeView1DragDrop(TTreeNode* dragged, TTreeNode* target) {
  if (DropNode(TreeImageNow(), dragged, target)) SetModified(true);
}

// The image is marked modified only when RenameNode accepts the text.
void MainWindow::HETreeView1Edited(TTreeNode* node, const std::string& text) {
  if (RenameNode(node, text)) SetModified(true);
}

// Expands or collapses only the first root's direct children, which are the modules. Deeper levels
// keep their state.
void MainWindow::ExpandModules(bool expand) {
  TTreeNode* root = tree_->Items().GetFirstNode();
  if (!root) return;
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling()) tree_->SetExpanded(m, expand);
}

// Returns true when the window may close. An unmodified image closes at once. Yes runs Save As and
// allows the close only if saving cleared the modified flag. Cancel, or closing the box, keeps the
// window open.
bool MainWindow::FormCloseQuery() {
  if (!IsModified()) return true;
  switch (Confirm(kMsgSaveChangesBeforeExit, Buttons::YesNoCancel)) {
    case Answer::No:
      return true;
    case Answer::Yes:
      if (SaveAsCommand) SaveAsCommand();
      return !IsModified();
    default:
      return false;
  }
}

// Editors are destroyed before the nodes they point into. The tree is then emptied root by root,
// the image is closed and the menu settings are saved. Each session folder name is cleared after
// its folder is removed, so a repeated call removes nothing.
void MainWindow::FormClose() {
  editors_->DestroyAll();
  while (TTreeNode* root = tree_->Items().GetFirstNode()) DeleteNode(root);
  files_->CloseImage();
  TakeSettingsFromMenus(Configuration());
  SaveConfiguration(Folders(), Configuration());
  if (!SessionExportDir().empty()) {
    RemoveFolderTree(SessionExportDir(), SessionFolderPath());
    SessionExportDir().clear();
  }
  // Without a claimed session name the path would be the temp folder itself, so the removal is
  // skipped.
  if (!SessionName().empty() && !Folders().TempDir.empty()) {
    RemoveFolderTree(Folders().TempDir / SessionName(), Folders().TempDir);
    SessionName().clear();
  }
}

// closing_ is set before FormClose, so any close event that arrives afterwards is accepted without
// asking again. The checks run in order: running jobs, then the editors' own questions, then the
// unsaved image.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // A job or a child process that runs puts the close off until it ended.
  if (jobs_->DeferClose()) {
    event->ignore();
    return;
  }
  // The editor windows close first (each may ask about its changes); one
  // that stays open keeps the program open, saying why where Yes could not
  // store its edit.
  if (!shell::TellUnsettled(CloseAllEditors(), kMsgNotClosedUnstoredEdit) || !FormCloseQuery()) {
    event->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  event->accept();
}

// Runs the start-up steps: the window is maximized, the configuration is loaded into the menus and
// texts, Qt's translation follows the language read from the settings, and the date goes into
// panel 2 in the system's short format. A missing INI folder is reported, but start-up continues.
void MainWindow::FormCreate() {
  setWindowState(windowState() | Qt::WindowMaximized);
  const AppFolders& folders = Folders();
  std::error_code ec;
  if (!std::filesystem::is_directory(folders.INIsDir, ec))
    ShowError(kMsgNoIniFolder, Msg(kMsgNoIniFolder) + "\n" + Msg(kMsgNoIniFolderHint));

  TConfiguration& config = Configuration();
  const MainWindowTexts texts = LoadConfiguration(folders, config);
  ShowSettingsInMenus(config);
  ApplyTexts(texts);
  UseQtTranslation(config.LanguageNameOfSlot(config.LanguageUsedRead));

  SetStatusText(2, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  StillFileList.clear();
  SessionExportDir().clear();
  // Session folders of runs that were killed are removed first; this run's
  // folder is claimed (created) here, so no other copy of the program can
  // take the same one.
  RemoveStaleSessionFolders(folders.TempDir);
  SessionName() = ClaimSessionFolder(folders.TempDir);
  // Glimmet does not exist here: the settings may not choose it.
  jobs_->CheckCompilerAtStart();
  // CheckCompilerAtStart runs first, so the compiler kind read here is never Glimmet.
  ApplyChanges(CompilerCommandsAtStart(CheckedCompilerKind()));
  RelayoutCompilerMenu();
  // The settings window shows the settings as loaded at start-up.
  SettingsPanel();
}

namespace {
// Settings held by check items, by item name.
struct CheckSetting {
  // A check item and the configuration field it stands for. ShowSettingsInMenus and
  // TakeSettingsFromMenus walk the same table, so each listed item is read at start-up and written
  // back at close.
  const char* item;
  bool TConfiguration::*field;
};
constexpr CheckSetting kCheckSettings[] = {
    {"Limitarpanelescon183elementos1", &TConfiguration::LimitPanelsWith183Widgets},
    {"Cambiaraminusculascuandoseimportanarchivos1", &TConfiguration::LowercaseFiles},
    {"Abrirresultadosdebusqueda1", &TConfiguration::OpenSearchResults},
    {"Comprimirinsertandoarchivosdesdedefoglu1", &TConfiguration::CompressWhenInsert},
    {"ElRelPan1", &TConfiguration::ElementRel},
    {"Gutternascosto1", &TConfiguration::GutterHidden},
    {"VisualizzafinestraEditormassimizzata1", &TConfiguration::ViewScriptMaxim},
    {"Grigliaattiva1", &TConfiguration::GridActivated},
    {"MnemonicsAttivati1", &TConfiguration::MnemActivated},
    {"Puliscisporciziadurantesalvataggio1", &TConfiguration::DeleteOldData},
};
}  // namespace

// Language items take their captions and enabled state from the configuration's language menu
// before the used slot is checked. An import-compile type outside 1 to 3 leaves the design check
// on "Compilazione normale".
void MainWindow::ShowSettingsInMenus(const TConfiguration& config) {
  for (int k = 0; k < kLanguageSlots; ++k) {
    QAction* item = Action(kLanguageItems[k]);
    item->setText(Q(config.LanguageMenu[static_cast<std::size_t>(k)].Caption));
    item->setEnabled(config.LanguageMenu[static_cast<std::size_t>(k)].Enabled);
  }
  CheckLanguageSlot(config.LanguageUsed);
  CheckCompilerKind(static_cast<int>(config.Compilator));
  if (config.ImportAndCompileType >= 1 && config.ImportAndCompileType <= 3)
    Action(kImportCompileItems[config.ImportAndCompileType - 1])->setChecked(true);
  for (const CheckSetting& c : kCheckSettings) Action(c.item)->setChecked(config.*c.field);
}

// The import-compile type defaults to 1 and becomes the index of the first checked item plus one.
// For example, "Compilazione senza commenti" checked gives 2. The group is exclusive, so at most
// one item is checked.
void MainWindow::TakeSettingsFromMenus(TConfiguration& config) const {
  config.LanguageUsed = CheckedLanguageSlot();
  config.Compilator = static_cast<CompilerChoice>(CheckedCompilerKind());
  config.ImportAndCompileType = 1;
  for (int i = 0; i < 3; ++i)
    if (Action(kImportCompileItems[i])->isChecked()) {
      config.ImportAndCompileType = i + 1;
      break;
    }
  for (const CheckSetting& c : kCheckSettings) config.*c.field = Action(c.item)->isChecked();
}

}  // namespace vespera::ui
