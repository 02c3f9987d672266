// Message-table numbers of the class and application editors, the print
// dialogs and the HPanel commands, named after their English texts.
#pragma once

namespace vespera::ui {

// The class editor (TForm16).
constexpr int kMsgSearchGroup = 100;         // "Search"
constexpr int kMsgNoDuplicates = 425;        // "No duplicated variables"
constexpr int kMsgDuplicatedVariables = 426; // "Duplicated variables:"
constexpr int kMsgFindDuplicates = 427;      // "Find duplicated variables"
constexpr int kMsgClassEditor = 239;         // "Class editor"
constexpr int kMsgNewVariable = 241;         // "New variable"
constexpr int kMsgEraseVariable = 242;       // "Erase variable"
constexpr int kMsgLowerCase = 245;           // "Lower case"
constexpr int kMsgPrecisionLabel = 246;      // "Precision:"
constexpr int kMsgTypeLabel = 247;           // "Type:"
constexpr int kMsgDimension1Label = 248;     // "Dimension 1:"
constexpr int kMsgDimension2Label = 249;     // "Dimension 2:"
constexpr int kMsgLengthLabel = 250;         // "Length:"
constexpr int kMsgClassGroup = 251;          // "Class"
constexpr int kMsgVariableDeclaration = 252; // "Variable declaration"
constexpr int kMsgNameLabel = 228;           // "Name:"
constexpr int kMsgNameColumn = 293;          // "Name"
constexpr int kMsgTypeColumn = 294;          // "Type"
constexpr int kMsgExecute = 553;             // "Execute"
constexpr int kMsgSortByName = 554;          // "Sort variables by name"
constexpr int kMsgShowIndexes = 555;         // "Show variables' indexes"

// The application editor (TForm18).
constexpr int kMsgApplicationEditor = 253;   // "Application editor"
constexpr int kMsgClassesGroup = 258;        // "Classes"
constexpr int kMsgAdd = 259;                 // "Add"
constexpr int kMsgRemove = 260;              // "Remove"

// The print preview and the page setup.
constexpr int kMsgPreviewFirst = 433;        // "Begin|Go to the first page" .. 439 "Close|Close Print Preview"
constexpr int kMsgMarginsOptions = 440;      // "Margins & Options"
constexpr int kMsgHeaderFooter = 441;        // "Header & Footer"

// The exchange with the HPanel tool.
constexpr int kMsgExportToHPanel = 508;      // "Export to HPanel"
constexpr int kMsgImportFromHPanel = 509;    // "Import from HPanel"
constexpr int kMsgDone = 522;                // "Done!"
constexpr int kMsgNoHPanelFile = 523;        // "Impossible to find the HPanel compiled file!"

}  // namespace vespera::ui
