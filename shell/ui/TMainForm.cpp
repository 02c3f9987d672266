/*
 * Builds the program's main window: a tree view and an MDI editor area side by side, the menus,
 * two toolbars, a three-panel status bar and the tree's context menu. Every menu item and tool
 * button is a QAction stored by object name, so the rest of the form finds, enables, hides, checks
 * and retitles them through Action and Menu lookups. The constructor must build all of these
 * before any lookup runs, and it wires the commands last. Tree events refresh the commands through
 * an ActionContext built from the tree, the image facts and the configuration. FormCreate copies
 * the loaded settings into the check items, and the close path copies them back and saves them.
 */
#include "TMainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "AppFolders.h"
#include "Icons.h"
#include "LanguageAware.h"
#include "LangMessages.h"
#include "Language.h"
#include "Startup.h"
#include "Prompter.h"
#include "SessionFolder.h"
#include "THETreeView.h"
#include "ToolLauncher.h"
#include "tree/TreeHelpers.h"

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
    {"ToolButton38", "NuovaIco1"},
    {"ToolButton37", "NuovaIma1"},
    {"ToolButton36", "NuovoLut1"},
    {"ToolButton40", "NuovoMpg1"},
    {"ToolButton39", "NuovoPan1"},
    {"ToolButton31", "NuovaprocHDL1"},
};

// Commands that need an open image: disabled until one is loaded.
constexpr const char* kNeedImage[] = {
    "Salva1", "ToolButton2", "FileSaveAsItem", "Buscar1", "ToolButton24", "Borrarnodo1", "ToolButton8",
    "Insertarsincompresin1", "ToolButton4", "Insertarconcompresin1", "ToolButton11", "Importarordendearchivos1",
    "ToolButton19", "Importasegmento1", "Importasezione1", "Importaecompila1", "Importaecompilamoduli1",
    "Extraersindescompresion1", "ToolButton5", "Extraercondescompresion1", "ToolButton12",
    "Exportarordendearchivos1", "ToolButton20", "Estraiedecompila1", "Editordetiposdeletra1", "ToolButton10",
    "Inseriscilistadeifont1", "ToolButton29", "Estrailistadeifont1", "ToolButton30",
    "EditorHexadecimaltrasdescompresin1", "ToolButton16", "EditorHexadecimalsindescompresion1", "ToolButton17",
    "Extraertodoelcdigo1", "ToolButton26", "ModificaFATaddresses1", "Informacin1", "ToolButton22",
    "Compararfirmwares1", "ToolButton28", "DecompilatuttigliscripteclassiconZetra1", "ToolButton42",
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

// Hidden until a compiler that offers them is chosen.
constexpr const char* kCompilerCommands[] = {
    "DecompilatuttigliscripteclassiconZetra1", "ToolButton42", "AggiornatuttigliscriptallenuoveclassiconZetra1",
    "ToolButton41", "CercaSostituiscinelfirmwarecompletoconZetra1", "ToolButton44",
    "Compilatuttoilfirmwaremodificato1", "ToolButton45", "Ricompilatutto1", "ToolButton47",
    "Ricompilaedeliminacommenti1", "ToolButton48", "RicompilaedeliminaWriteTraces1", "ToolButton49",
    "ToolButton46",
};

// The ten language items, where index k is language slot k+1; for example "N31" is slot 3.
constexpr const char* kLanguageItems[] = {"N11", "N21", "N31", "N41", "N51", "N61", "N71", "N81", "N91", "N101"};

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The build steps run in a fixed order: the menu items must exist before BuildToolBars copies
// their captions into tooltips, and everything must exist before ApplyDesignState and
// ConnectCommands look actions up by name.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  setWindowTitle("Vespera");

  // The tree and the MDI area share the splitter, and the splitter is the central widget.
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
  // Stretch factors 0 and 1 give all extra width to the editor area when the window resizes, so
  // the tree keeps its width; setSizes only sets the starting split.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({177, 800});
  setCentralWidget(splitter);

  // Tree icons 0 to 11 are loaded once and copied into the provider lambda, which returns an empty
  // QIcon for any index outside that range, for example -1 or 12.
  std::vector<QIcon> treeIcons;
  for (int i = 0; i <= 11; ++i) treeIcons.push_back(TreeIcon(i));
  tree_->ItemModel().SetIconProvider([treeIcons](int index) {
    return index >= 0 && index < static_cast<int>(treeIcons.size()) ? treeIcons[static_cast<std::size_t>(index)]
                                                                     : QIcon();
  });

  BuildMenus();
  BuildToolBars();
  BuildStatusBar();
  BuildPopup();
  ApplyDesignState();
  ConnectCommands();
  // HPanel1Click launches through whatever StartTool holds when it runs; this sets the detached
  // launcher as the starting value.
  StartTool = StartDetachedTool;
}

// The tree's signals call back into this form through lambdas that use members, so the form cuts
// them off first, before member destruction can move the tree's selection.
TMainForm::~TMainForm() {
  // Taking the tree down moves its selection; nothing here should hear of it.
  disconnect(tree_, nullptr, this, nullptr);
}

// Creates a menu action owned by the form and registers it under its object name; registering a
// name a second time replaces the earlier entry in the map.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  menu->addAction(a);
  actions_.insert(name, a);
  return a;
}

// A null parent puts the menu on the menu bar; otherwise it becomes a submenu. Either way it is
// registered by name, which lets ApplyTexts retitle it.
QMenu* TMainForm::AddMenu(QMenu* parentMenu, const char* name, const QString& caption) {
  QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
  m->setObjectName(name);
  menus_.insert(name, m);
  return m;
}

// Tool actions take their icon from CommandIcon by object name and sit in the same name map as
// menu items, so a tool button and its menu item are separate actions with separate enabled
// states.
QAction* TMainForm::AddTool(QToolBar* bar, const char* name, const QString& hint) {
  auto* a = new QAction(CommandIcon(name), hint, this);
  a->setObjectName(name);
  a->setToolTip(hint);
  bar->addAction(a);
  actions_.insert(name, a);
  return a;
}

// Builds every menu bar entry; the object names given here are the keys that ApplyTexts, the
// command tables and the settings table use.
void TMainForm::BuildMenus() {
  QMenu* file = AddMenu(nullptr, "File1", "&File");
  AddItem(file, "FileOpenItem", "&Apri...")->setShortcut(QKeySequence::Open);
  AddItem(file, "Salva1", "Salva")->setShortcut(QKeySequence::Save);
  AddItem(file, "FileSaveAsItem", "&Salva con nome...");
  file->addSeparator();
  AddItem(file, "FileExitItem", "&Esci");

  QMenu* edit = AddMenu(nullptr, "Edicin1", "&Modifica");
  AddItem(edit, "Buscar1", "Cerca...")->setShortcut(QKeySequence::Find);
  AddItem(edit, "Borrarnodo1", "&Cancella nodo");
  edit->addSeparator();
  QMenu* import = AddMenu(edit, "Importa1", "Importa");
  AddItem(import, "Insertarsincompresin1", "Inserisci senza compressione...");
  AddItem(import, "Insertarconcompresin1", "Inserisci con compressione...");
  AddItem(import, "Importarordendearchivos1", "Importa ordine dei file...");
  AddItem(import, "Importasegmento1", "Importa segmento...");
  AddItem(import, "Importasezione1", "Importa sezione...");
  AddItem(import, "Importaecompila1", "Importa e compila");
  AddItem(import, "Importaecompilamoduli1", "Importa e compila moduli");
  QMenu* exportMenu = AddMenu(edit, "Esporta1", "Esporta");
  AddItem(exportMenu, "Extraersindescompresion1", "Estrai senza decompressione...");
  AddItem(exportMenu, "Extraercondescompresion1", "Estrai con decompressione...");
  AddItem(exportMenu, "Exportarordendearchivos1", "Esporta ordine dei file...");
  AddItem(exportMenu, "Estraiedecompila1", "Estrai e decompila");
  QMenu* fonts = AddMenu(edit, "Font2", "Font");
  AddItem(fonts, "Editordetiposdeletra1", "Editor dei font...");
  AddItem(fonts, "Inseriscilistadeifont1", "Inserisci lista dei font...");
  AddItem(fonts, "Estrailistadeifont1", "Estrai lista dei font...");
  edit->addSeparator();
  AddItem(edit, "EditorHexadecimaltrasdescompresin1", "Editor esadecimale con decompressione...");
  AddItem(edit, "EditorHexadecimalsindescompresion1", "Editor esadecimale senza decompressione...");
  edit->addSeparator();
  AddItem(edit, "Extraertodoelcdigo1", "Estrai tutto il codice...");
  AddItem(edit, "ModificaFATaddresses1", "Modifica FAT addresses...");
  AddItem(edit, "Informacin1", "Informazione...");
  AddItem(edit, "Compararfirmwares1", "Confronta firmware...");

  QMenu* compiler = AddMenu(nullptr, "Compilatore1", "Compilatore");
  AddItem(compiler, "DecompilatuttigliscripteclassiconZetra1", "Decompila tutti gli script e classi");
  AddItem(compiler, "AggiornatuttigliscriptallenuoveclassiconZetra1", "Aggiorna tutti gli script alle nuove classi");
  AddItem(compiler, "CercaSostituiscinelfirmwarecompletoconZetra1", "Cerca/Sostituisci nel firmware completo");
  AddItem(compiler, "Compilatuttoilfirmwaremodificato1", "Compila e aggiorna tutto il firmware modificato");
  AddItem(compiler, "Ricompilatutto1", "Ricompila tutto");
  AddItem(compiler, "Ricompilaedeliminacommenti1", "Ricompila ed elimina commenti");
  AddItem(compiler, "RicompilaedeliminaWriteTraces1", "Ricompila ed elimina WriteTraces");

  QMenu* insert = AddMenu(nullptr, "Inserisci1", "&Inserisci");
  AddItem(insert, "Nuevodirectorio1", "&Nuova directory...");
  insert->addSeparator();
  AddItem(insert, "NuovaApp1", "Nuova App...");
  AddItem(insert, "NuovaCla1", "Nuova Cla...");
  AddItem(insert, "NuovoCpi1", "Nuovo Cpi...");
  AddItem(insert, "NuovaIco1", "Nuova Ico...");
  AddItem(insert, "NuovaIma1", "Nuova Ima...");
  AddItem(insert, "NuovoLut1", "Nuovo Lut...");
  AddItem(insert, "NuovoMpg1", "Nuovo Mpg...");
  AddItem(insert, "NuovoPan1", "Nuovo Pan...");
  insert->addSeparator();
  AddItem(insert, "NuovaprocHDL1", "Nuova proc_ HDL / Patch...");

  QMenu* options = AddMenu(nullptr, "Opzioni1", "&Opzioni");
  AddItem(options, "Espandituttiimoduli1", "Espandi tutti i moduli");
  AddItem(options, "Compattatuttiimoduli1", "Compatta tutti i moduli");
  options->addSeparator();
  AddItem(options, "Ordinaimodulipernome1", "Ordina i moduli per nome");
  AddItem(options, "Ordinaifilepernome1", "Ordina i file per nome");
  AddItem(options, "OrdinaifileperTipo1", "Ordina i file per tipo");
  AddItem(options, "OrdinaprocHDLpernome1", "Ordina proc_ HDL per nome");
  AddItem(options, "OrdinaprocHDLperIndirizzo1", "Ordina proc_ HDL per indirizzo");
  AddItem(options, "Ordinalevariabilipernome1", "Ordina le variabili per nome");

  QMenu* config = AddMenu(nullptr, "Configuracin1", "&Configurazione");
  QMenu* fontConfig = AddMenu(config, "iposdeletra1", "&Font");
  AddItem(fontConfig, "abladelongitudesalprincipio1", "T&abella delle lunghezze all'inizio")->setCheckable(true);
  AddItem(fontConfig, "Usararchivosexternos1", "&Usa file esterni")->setCheckable(true);
  QMenu* language = AddMenu(config, "Idioma1", "Lingua");
  languageGroup_ = new QActionGroup(this);
  languageGroup_->setExclusive(true);
  // All ten language items start disabled and numbered; ShowSettingsInMenus later sets their
  // captions and enabled state from the configuration.
  for (int k = 0; k < 10; ++k) {
    QAction* a = AddItem(language, kLanguageItems[k], QString("%1 -").arg(k + 1));
    a->setCheckable(true);
    a->setEnabled(false);
    languageGroup_->addAction(a);
  }
  // Slot 2 is checked until ShowSettingsInMenus applies the configured language.
  Action("N21")->setChecked(true);
  QMenu* panels = AddMenu(config, "Pannelli1", "Pannelli");
  AddItem(panels, "Coloresfondo1", "Colore sfondo...");
  AddItem(panels, "ElRelPan1", "Elementi con posizione relativa al pannello di sfondo")->setCheckable(true);
  AddItem(panels, "Limitarpanelescon183elementos1", "Non salvare pannelli con piu di 183 elementi")
      ->setCheckable(true);
  AddItem(panels, "Grigliaattiva1", "Griglia attiva")->setCheckable(true);
  AddItem(panels, "Coloregriglia1", "Colore griglia...");
  AddItem(panels, "Dimensionigriglia1", "Dimensioni griglia...");
  AddItem(panels, "Dimensionimassime1", "Dimensioni massime...");
  QMenu* script = AddMenu(config, "Script1", "Script");
  AddItem(script, "Font1", "Font...");
  AddItem(script, "Gutternascosto1", "Gutter nascosto")->setCheckable(true);
  AddItem(script, "VisualizzafinestraEditormassimizzata1", "Visualizza finestra Editor massimizzata")
      ->setCheckable(true);
  AddItem(script, "MnemonicsAttivati1", "Mnemonics attivati")->setCheckable(true);
  AddItem(script, "ModificaColorazione1", "Modifica colorazione...");
  QMenu* compilerKind = AddMenu(config, "Compilatorecpi1", "Compilatore *.cpi");
  compilerGroup_ = new QActionGroup(this);
  compilerGroup_->setExclusive(true);
  // The three compiler items form one exclusive group; a trigger on any of them reaches
  // UsaZetra1Click through the group's signal.
  for (auto [name, caption] : {std::pair{"UsaCompilatoreInterno1", "Usa compilatore interno"},
                               std::pair{"UsaGlimmet1", "Usa Glimmet"}, std::pair{"UsaZetra1", "Usa Zetra"}}) {
    QAction* a = AddItem(compilerKind, name, caption);
    a->setCheckable(true);
    compilerGroup_->addAction(a);
  }
  QMenu* importing = AddMenu(config, "Importazione1", "Importazione");
  AddItem(importing, "Cambiaraminusculascuandoseimportanarchivos1", "Nomi in minuscolo importando i file")
      ->setCheckable(true);
  AddItem(importing, "Comprimirinsertandoarchivosdesdedefoglu1",
          "Comprimi i file inseriti da *.def o *.glu o *.upg")
      ->setCheckable(true);
  QMenu* internal = AddMenu(importing, "CompilatoreInterno1", "Compilatore interno");
  importCompileGroup_ = new QActionGroup(this);
  importCompileGroup_->setExclusive(true);
  for (auto [name, caption] : {std::pair{"Compilazionenormale1", "Compilazione normale"},
                               std::pair{"Compilazionesenzacommenti1", "Compilazione senza commenti"},
                               std::pair{"CompilazionesenzaWriteTrace1", "Compilazione senza Write_Trace"}}) {
    QAction* a = AddItem(internal, name, caption);
    a->setCheckable(true);
    importCompileGroup_->addAction(a);
  }
  // Normal compilation is the starting choice; TakeSettingsFromMenus also falls back to it, as
  // value 1, when no item in the group is checked.
  Action("Compilazionenormale1")->setChecked(true);
  AddItem(config, "Abrirresultadosdebusqueda1", "Apri i risultati della ricerca automaticamente")
      ->setCheckable(true);
  AddItem(config, "Puliscisporciziadurantesalvataggio1", "Pulisci sporcizia durante salvataggio")
      ->setCheckable(true);

  QMenu* tools = AddMenu(nullptr, "Tools1", "Tools");
  AddItem(tools, "HPanel1", "HPanel/PCBoot");
  AddItem(tools, "DuzIdeded1", "DuzIdeded");
  AddItem(tools, "Settings1", "Settings...");

  QMenu* window = AddMenu(nullptr, "Ventana1", "&Window");
  AddItem(window, "Cascada1", "&Cascata");
  AddItem(window, "tileorizzontale1", "Tile orizzontale");
  AddItem(window, "tileverticale1", "Tile verticale");
  AddItem(window, "Minimizartodas1", "&Minimizza tutte");
  AddItem(window, "Restaurartodas1", "&Ripristina tutte");
  AddItem(window, "Cerrartodas1", "&Chiudi tutte");

  QMenu* help = AddMenu(nullptr, "Help1", "A&iuto");
  AddItem(help, "HelpAboutItem", "&About...");
}

void TMainForm::BuildToolBars() {
  // The two bands of the tool area: file and tree commands, then new objects
  // and the compiler commands.
  auto* bar2 = addToolBar("ToolBar2");
  bar2->setObjectName("ToolBar2");
  bar2->setMinimumWidth(603);
  auto* bar1 = addToolBar("ToolBar1");
  bar1->setObjectName("ToolBar1");
  bar1->setMinimumWidth(246);
  // Both bars get the same icon size and are fixed in place.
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
  // The separator in front of the compiler buttons is registered under its own name, so
  // kCompilerCommands can hide it along with those buttons.
  QAction* separator = bar1->addSeparator();
  separator->setObjectName("ToolButton46");
  actions_.insert("ToolButton46", separator);
  for (const char* name : {"ToolButton42", "ToolButton41", "ToolButton44", "ToolButton45", "ToolButton47",
                           "ToolButton48", "ToolButton49"})
    AddTool(bar1, name, "");

  // Until a language is applied the tool buttons show the captions of their menu items.
  for (auto [tool, item] : kToolOfItem) {
    // A tool with no partner, or a partner missing from the map, keeps the empty hint it was
    // created with. Removing '&' turns a caption such as "&Apri..." into "Apri...".
    QAction* t = Action(tool);
    QAction* m = Action(item);
    if (t && m) t->setToolTip(QString(m->text()).remove('&'));
  }
}

// Panel 0 stretches and holds the node status, panel 1 has a fixed width, and panel 2 has a fixed
// width and shows the date that FormCreate writes.
void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  const int widths[3] = {50, 200, 100};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setMinimumWidth(widths[i]);
    // Only panels 1 and 2 are fixed; panel 0 keeps just a minimum width so it can absorb the spare
    // space.
    if (i > 0) panels_[i]->setFixedWidth(widths[i]);
    bar->addPermanentWidget(panels_[i], i == 0 ? 1 : 0);
  }
  panels_[2]->setAlignment(Qt::AlignCenter);
}

// Builds the tree's context menu; the actions also go on the tree itself in ConnectCommands.
void TMainForm::BuildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName("PopupMenu1");
  QAction* open = AddItem(popup_, "Apri1", "Apri");
  open->setShortcut(QKeySequence(Qt::Key_Return));
  // Return both triggers Apri1 and marks it as the popup's default entry.
  popup_->setDefaultAction(open);
  popup_->addSeparator()->setObjectName("N27");
  AddItem(popup_, "Taglia1", "Taglia")->setShortcut(QKeySequence::Cut);
  AddItem(popup_, "Copia1", "Copia")->setShortcut(QKeySequence::Copy);
  AddItem(popup_, "Incolla1", "Incolla")->setShortcut(QKeySequence::Paste);
  // Incolla1 starts disabled.
  Action("Incolla1")->setEnabled(false);
  popup_->addSeparator()->setObjectName("N25");
  AddItem(popup_, "Cancella1", "Cancella")->setShortcut(QKeySequence::Delete);
  popup_->addSeparator()->setObjectName("N26");
  AddItem(popup_, "Rinomina1", "Rinomina")->setShortcut(QKeySequence(Qt::Key_F2));
  // The popup's shortcuts act in the tree only.
  for (QAction* a : popup_->actions()) a->setShortcutContext(Qt::WidgetShortcut);
}

// Sets the start-up state: image-dependent commands are disabled, and compiler commands plus
// Importasegmento1 and Importasezione1 are hidden. Names missing from the map are skipped in the
// first two loops, while the direct Action(...) calls expect their items to exist.
void TMainForm::ApplyDesignState() {
  for (const char* name : kNeedImage)
    if (QAction* a = Action(name)) a->setEnabled(false);
  for (const char* name : kCompilerCommands)
    if (QAction* a = Action(name)) a->setVisible(false);
  for (const char* name : {"Importasegmento1", "Importasezione1"}) Action(name)->setVisible(false);
  // These three check items start checked, but ShowSettingsInMenus overwrites them from the
  // configuration in FormCreate.
  for (const char* name : {"ElRelPan1", "MnemonicsAttivati1", "Puliscisporciziadurantesalvataggio1"})
    Action(name)->setChecked(true);
}

// Connects the handler to the menu item and to each tool button paired with that item in
// kToolOfItem, so both run the same command. Each connection gets its own copy of the handler, and
// a name with no registered action connects nothing.
void TMainForm::OnCommand(const char* menuName, std::function<void()> handler) {
  if (QAction* m = Action(menuName)) connect(m, &QAction::triggered, this, [handler] { handler(); });
  for (auto [tool, item] : kToolOfItem)
    if (std::string_view(item) == menuName)
      if (QAction* t = Action(tool)) connect(t, &QAction::triggered, this, [handler] { handler(); });
}

// Wires the commands to their handlers and the tree's signals to the form; the lambdas capture
// this, which is why the destructor disconnects the tree.
void TMainForm::ConnectCommands() {
  OnCommand("FileExitItem", [this] { close(); });
  OnCommand("FileSaveAsItem", [this] {
    if (SaveAsCommand) SaveAsCommand();
  });
  OnCommand("HPanel1", [this] { HPanel1Click(); });
  OnCommand("Cascada1", [this] { mdi_->cascadeSubWindows(); });
  OnCommand("tileorizzontale1", [this] { ArrangeEditors(Qt::Horizontal); });
  OnCommand("tileverticale1", [this] { ArrangeEditors(Qt::Vertical); });
  OnCommand("Minimizartodas1", [this] {
    // The active window is remembered and reactivated after the loop, so minimising every
    // subwindow in reverse list order leaves the same one active as before.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const auto list = mdi_->subWindowList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
    if (active) mdi_->setActiveSubWindow(active);
  });
  OnCommand("Restaurartodas1", [this] {
    for (QMdiSubWindow* w : mdi_->subWindowList()) w->showNormal();
  });
  OnCommand("Cerrartodas1", [this] { mdi_->closeAllSubWindows(); });
  // The window list in this menu is rebuilt each time it opens, not whenever windows change.
  connect(Menu("Ventana1"), &QMenu::aboutToShow, this, [this] { Ventana1Click(); });
  // Any item in the exclusive language group triggers a full reload of texts for the newly checked
  // slot.
  connect(languageGroup_, &QActionGroup::triggered, this, [this] { N11Click(); });
  connect(compilerGroup_, &QActionGroup::triggered, this, [this] { UsaZetra1Click(); });

  auto openSelected = [this] { OnTreeDoubleClick(); };
  OnCommand("Apri1", openSelected);
  // With WidgetShortcut context the popup's shortcuts fire only for a widget that holds the
  // actions; adding them to the tree makes keys such as F2 and Delete work while the tree has
  // focus.
  tree_->addActions(popup_->actions());
  connect(tree_, &THETreeView::NodeClicked, this, [this] { UpdateActions(); });
  connect(tree_, &THETreeView::NodeKeyReleased, this, [this] { UpdateActions(); });
  connect(tree_, &THETreeView::NodeDoubleClicked, this, openSelected);
  // The result of EnablePopUpMenu is ignored here; the call only updates the popup items for the
  // new node.
  connect(tree_, &THETreeView::SelectionMoved, this, [this](TTreeNode* node) {
    if (EnablePopUpMenu) EnablePopUpMenu(node);
  });
  connect(tree_, &THETreeView::RightButtonReleased, this,
          [this](TTreeNode* node, const QPoint& pos) { OnTreeRightRelease(node, pos); });
}

// Both lookups return null for unknown names; callers that dereference the result rely on the name
// having been registered during construction.
QAction* TMainForm::Action(const QString& name) const { return actions_.value(name, nullptr); }
QMenu* TMainForm::Menu(const QString& name) const { return menus_.value(name, nullptr); }
// Toolbars are not in a map, so they are found by object name among the form's children.
QToolBar* TMainForm::ToolBar(const QString& name) const { return findChild<QToolBar*>(name); }

// Panels are 0 to 2; any other index gives an empty string on read and is ignored on write.
QString TMainForm::StatusText(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void TMainForm::SetStatusText(int panel, const QString& text) {
  if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
}

// The enabled state of Salva1 serves as the modified flag, so enabling or disabling it directly
// also changes what IsModified reports.
bool TMainForm::IsModified() const { return Action("Salva1")->isEnabled(); }

// The menu item and its tool button are separate actions, so both must change together to stay in
// step.
void TMainForm::SetModified(bool modified) {
  Action("Salva1")->setEnabled(modified);
  Action("ToolButton2")->setEnabled(modified);
}

// Each key has the form "name.property". rfind splits at the last dot, so "File1.caption" gives
// name File1 with property caption. Keys with no dot, unknown names and properties other than
// caption and hint are skipped.
void TMainForm::ApplyTexts(const std::map<std::string, std::string>& texts) {
  for (const auto& [key, value] : texts) {
    const auto dot = key.rfind('.');
    if (dot == std::string::npos) continue;
    const QString name = Q(key.substr(0, dot));
    const std::string property = key.substr(dot + 1);
    const QString text = Q(value);
    // Menus are checked before actions, so a menu and an action sharing a name would leave the
    // action untouched.
    if (QMenu* m = Menu(name)) {
      if (property == "caption") m->setTitle(text);
      if (property == "hint") m->setToolTip(text);
      continue;
    }
    QAction* a = Action(name);
    if (!a) continue;
    // A hint sets both the tooltip and the status tip of an action.
    if (property == "caption") {
      a->setText(text);
    } else if (property == "hint") {
      a->setToolTip(text);
      a->setStatusTip(text);
    }
  }
}

// Returns the first checked slot, numbered from 1, or 3 when no language item is checked.
int TMainForm::CheckedLanguageSlot() const {
  for (int k = 0; k < 10; ++k)
    if (Action(kLanguageItems[k])->isChecked()) return k + 1;
  return 3;
}

// Slots outside 1 to 10 are ignored and leave the current check as it is.
void TMainForm::CheckLanguageSlot(int slot) {
  if (slot >= 1 && slot <= 10) Action(kLanguageItems[slot - 1])->setChecked(true);
}

// If none of the three compiler items is checked, the result is the internal compiler.
int TMainForm::CheckedCompilerKind() const {
  if (Action("UsaGlimmet1")->isChecked()) return kGlimmetCompiler;
  if (Action("UsaZetra1")->isChecked()) return kZetraCompiler;
  return kInternalCompiler;
}

// Any kind other than Glimmet or Zetra checks the internal compiler item.
void TMainForm::CheckCompilerKind(int kind) {
  const char* name = kind == kGlimmetCompiler ? "UsaGlimmet1"
                     : kind == kZetraCompiler ? "UsaZetra1"
                                              : "UsaCompilatoreInterno1";
  Action(name)->setChecked(true);
}

// The image counts as loaded only when facts are present and the caller passed true; a null facts
// value always clears it.
void TMainForm::SetImageFacts(std::optional<ImageFacts> facts, bool loaded) {
  image_ = std::move(facts);
  imageLoaded_ = image_.has_value() && loaded;
}

// Each change names an action and sets either its enabled or its visible state; names that match
// no action are skipped.
void TMainForm::ApplyChanges(const CommandChanges& changes) {
  for (const CommandChange& c : changes) {
    QAction* a = Action(Q(c.name));
    if (!a) continue;
    if (c.property == CommandChange::Property::Enabled)
      a->setEnabled(c.value);
    else
      a->setVisible(c.value);
  }
}

// Gathers what the action rules need: the tree, its selection, the image facts (left default when
// none are held), the last firmware type opened, the external-font check item and the word from
// message 32.
ActionContext TMainForm::Context() const {
  ActionContext ctx;
  ctx.tree = &tree_->Items();
  ctx.selected = tree_->Selected();
  if (image_) ctx.image = *image_;
  ctx.lastFirmwareTypeOpened = Configuration().LastFirmwareTypeOpened;
  ctx.useExternalFontFiles = Action("Usararchivosexternos1")->isChecked();
  ctx.sectionWord = Msg(32);
  return ctx;
}

// With no selected node this returns early, leaving command states and the status panel as they
// were.
void TMainForm::UpdateActions() {
  const ActionContext ctx = Context();
  if (!ctx.selected) return;
  ApplyChanges(UpdateActionsChanges(ctx));
  ShowNodeStatus();
}

// Writes the node status text for the current context into panel 0.
void TMainForm::ShowNodeStatus() {
  const StatusWords words{Msg(30), Msg(272), Msg(31)};
  SetStatusText(0, Q(StatusTextFor(Context(), words)));
}

// Shows or hides the compiler commands for the newly checked compiler, based on whether image
// facts are held and whether the image is loaded.
void TMainForm::UsaZetra1Click() {
  ApplyChanges(CompilerSwitchChanges(CheckedCompilerKind(), image_.has_value(), imageLoaded_));
}

// Runs after any language item is triggered; CheckedLanguageSlot therefore already reports the new
// slot.
void TMainForm::N11Click() {
  const int slot = CheckedLanguageSlot();
  // A set LoadLanguage member replaces the loader that reads from the configuration and folders.
  ApplyTexts(LoadLanguage ? LoadLanguage(slot) : vespera::LoadLanguage(slot, Configuration(), Folders()));
  // Each open editor whose widget implements LanguageAware is asked to retitle itself, in creation
  // order.
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* editor = dynamic_cast<LanguageAware*>(w->widget())) editor->CambiaIdioma();
}

// Rebuilds the window list each time the Ventana1 menu is about to show.
void TMainForm::Ventana1Click() {
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
  // The six arranging commands are enabled only while at least one subwindow exists.
  for (const char* name :
       {"Cascada1", "tileorizzontale1", "tileverticale1", "Minimizartodas1", "Restaurartodas1", "Cerrartodas1"})
    Action(name)->setEnabled(!windows.isEmpty());

  QMenu* menu = Menu("Ventana1");
  // Entries from the previous opening are detached and deleted later, which keeps the list from
  // growing on each opening.
  for (QAction* a : windowListEntries_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  windowListEntries_.clear();
  // With no windows, neither the separator nor any entries are added.
  if (windows.isEmpty()) return;
  QAction* separator = menu->addSeparator();
  windowListEntries_ << separator;
  int number = 0;
  for (QMdiSubWindow* w : windows) {
    ++number;
    const QString title = w->windowTitle().isEmpty() ? w->widget()->windowTitle() : w->windowTitle();
    // Only entries 1 to 9 get a numeric mnemonic, for example "&3 title"; the tenth and later show
    // the bare title.
    QAction* entry = menu->addAction(number <= 9 ? QString("&%1 %2").arg(number).arg(title) : title);
    entry->setCheckable(true);
    entry->setChecked(w == mdi_->activeSubWindow());
    // The guarded pointer turns to null if the subwindow is destroyed, so a stale entry does
    // nothing when clicked.
    QPointer<QMdiSubWindow> target(w);
    connect(entry, &QAction::triggered, this, [this, target] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      mdi_->setActiveSubWindow(target);
    });
    windowListEntries_ << entry;
  }
}

// Tiles only subwindows that are neither minimised nor hidden, in equal strips across the
// viewport.
void TMainForm::ArrangeEditors(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> list;
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (!w->isMinimized() && !w->isHidden()) list << w;
  if (list.isEmpty()) return;
  // Integer division can leave a remainder unused: a viewport 601 high with three windows gives
  // strips 200 high at y 0, 200 and 400, leaving one row empty.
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
    // showNormal comes first so a maximised subwindow takes the new geometry.
    list[i]->showNormal();
    list[i]->setGeometry(r);
  }
}

// Does nothing when no launch is configured or no launcher is set.
void TMainForm::HPanel1Click() {
  const auto launch = HPanelLaunch(Configuration().HPanel);
  if (launch && StartTool) StartTool(*launch);
}

// Directory nodes and an empty selection open nothing.
void TMainForm::OnTreeDoubleClick() {
  TTreeNode* node = tree_->Selected();
  if (node && !node->IsDirectory() && OpenNodeEditor) OpenNodeEditor(node);
}

// The popup appears only when EnablePopUpMenu is set and returns true for the node.
void TMainForm::OnTreeRightRelease(TTreeNode* node, const QPoint& globalPos) {
  if (EnablePopUpMenu && EnablePopUpMenu(node)) popup_->popup(globalPos);
}

// Decides whether closing may go ahead. If nothing is modified, the form closes. No closes without
// saving. Yes runs SaveAsCommand and allows closing only if the save cleared the modified state.
// Cancel, or any other answer, keeps the window open.
bool TMainForm::FormCloseQuery() {
  if (!IsModified()) return true;
  switch (Confirm(225, Buttons::YesNoCancel)) {
    case Answer::No:
      return true;
    case Answer::Yes:
      if (SaveAsCommand) SaveAsCommand();
      return !IsModified();
    default:
      return false;
  }
}

// Deleting nodes repeats until GetFirstNode returns null, so DeleteNode must remove the node from
// the tree. Menu settings are then copied into the configuration before it is saved.
void TMainForm::FormClose() {
  while (TTreeNode* root = tree_->Items().GetFirstNode()) DeleteNode(root);
  TakeSettingsFromMenus(Configuration());
  SaveConfiguration(Folders(), Configuration());
  // Each folder path is cleared after removal, so a later call finds it empty and removes nothing
  // a second time.
  if (!SessionExportDir().empty()) {
    RemoveFolderTree(SessionExportDir());
    SessionExportDir().clear();
  }
  // The session folder is removed only when both the session name and the temp directory are
  // non-empty.
  if (!SessionName().empty() && !Folders().TempDir.empty()) {
    RemoveFolderTree(Folders().TempDir / SessionName());
    SessionName().clear();
  }
}

// Runs the close query at most once per close.
void TMainForm::closeEvent(QCloseEvent* event) {
  // Once FormClose has run, further close events are accepted without asking again.
  if (closing_) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The flag is set before FormClose, so a close event raised during cleanup passes straight
  // through.
  closing_ = true;
  FormClose();
  event->accept();
}

// Prepares the form for use: the window is maximised, the configuration is loaded and shown in the
// menus, the date is written to panel 2, a session folder is claimed and the compiler commands are
// set for the chosen compiler.
void TMainForm::FormCreate() {
  setWindowState(windowState() | Qt::WindowMaximized);
  const AppFolders& folders = Folders();
  std::error_code ec;
  // A missing INIs directory only shows an error; start-up goes on and still loads the
  // configuration.
  if (!std::filesystem::is_directory(folders.INIsDir, ec))
    ShowError(-1,
              "INIs directory not found!\nCreate a directory called INIs and move all the ini files to that "
              "directory.");

  TConfiguration& config = Configuration();
  // Settings reach the menus before the loaded texts are applied, so the language captions from
  // the configuration can be replaced by the loaded texts.
  const MainWindowTexts texts = LoadConfiguration(folders, config);
  ShowSettingsInMenus(config);
  ApplyTexts(texts);

  // Panel 2 shows the current date in the system locale's short format.
  SetStatusText(2, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  StillFileList.clear();
  SessionExportDir().clear();
  // The session folder is claimed (created) here, so no other copy of the
  // program can take the same one.
  SessionName() = ClaimSessionFolder(folders.TempDir);
  // Nothing needs registering with the system for the script parser server.
  ApplyChanges(CompilerCommandsAtStart(CheckedCompilerKind()));
}

namespace {
// Settings held by check items, by item name.
struct CheckSetting {
  // Object name of the check item.
  const char* item;
  // Member of TConfiguration that mirrors the item's checked state.
  bool TConfiguration::*field;
};
// Each row links a check item to a configuration flag; ShowSettingsInMenus and
// TakeSettingsFromMenus both walk this table, so adding a row keeps both directions in step.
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
// ImportAndCompileType values 1 to 3 map to these items at indexes 0 to 2.
constexpr const char* kImportCompileItems[] = {"Compilazionenormale1", "Compilazionesenzacommenti1",
                                               "CompilazionesenzaWriteTrace1"};
}  // namespace

// Copies the configuration into the menus: language captions and enabled states, the checked
// language, compiler and compile type, and every flag in kCheckSettings.
void TMainForm::ShowSettingsInMenus(const TConfiguration& config) {
  for (int k = 0; k < kLanguageSlots; ++k) {
    QAction* item = Action(kLanguageItems[k]);
    item->setText(Q(config.LanguageMenu[static_cast<std::size_t>(k)].Caption));
    item->setEnabled(config.LanguageMenu[static_cast<std::size_t>(k)].Enabled);
  }
  CheckLanguageSlot(config.LanguageUsed);
  // An unknown compiler value falls back to checking the internal compiler.
  CheckCompilerKind(static_cast<int>(config.Compilator));
  // A compile type outside 1 to 3 leaves the current check, which starts as normal compilation.
  if (config.ImportAndCompileType >= 1 && config.ImportAndCompileType <= 3)
    Action(kImportCompileItems[config.ImportAndCompileType - 1])->setChecked(true);
  for (const CheckSetting& c : kCheckSettings) Action(c.item)->setChecked(config.*c.field);
}

// The reverse of ShowSettingsInMenus: reads the checked items back into the configuration before
// it is saved.
void TMainForm::TakeSettingsFromMenus(TConfiguration& config) const {
  config.LanguageUsed = CheckedLanguageSlot();
  config.Compilator = static_cast<CompilerChoice>(CheckedCompilerKind());
  // Value 1 is kept when none of the three compile items is checked; otherwise the first checked
  // one decides, for example the third item gives 3.
  config.ImportAndCompileType = 1;
  for (int i = 0; i < 3; ++i)
    if (Action(kImportCompileItems[i])->isChecked()) {
      config.ImportAndCompileType = i + 1;
      break;
    }
  // Every flag in the table is overwritten from its item, so the menu state always wins at close.
  for (const CheckSetting& c : kCheckSettings) config.*c.field = Action(c.item)->isChecked();
}

}  // namespace vespera::ui
