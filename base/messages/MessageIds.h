// Names for the message-table numbers that the code shows or reads (Msg,
// ShowError, Confirm). Each is named after its English text, quoted beside
// it; two numbers that carry the same text are named after their use.
#pragma once

namespace vespera {

// The three lines of the box for a patch of the wrong length.
constexpr int kMsgPatchLengthIncorrect = 0;      // "The file length is incorrect!"
constexpr int kMsgPatchLengthMultipleOf64K = 1;  // "The file length must be a multiple of 64Kb"
constexpr int kMsgPatchLengthAtMost512K = 2;     // "and have 512Kb as maximum length."
constexpr int kMsgCannotOpenFile = 3;            // "The file can not be opened!" (patches, extracted files)
constexpr int kMsgNotThisType = 4;               // "That file is not of the type you selected!"
constexpr int kMsgBadLength = 5;                 // "The file length is incorrect!"
constexpr int kMsgCannotOpenImage = 6;           // "The file can not be opened!" (firmware images)
constexpr int kMsgNoRoomInSection = 7;           // "There's no room left in that section!"
constexpr int kMsgNameTaken = 10;                // "There's already a node with that name!"
constexpr int kMsgNodeInUse = 11;                // "That node can not be erased because it's in use!"
constexpr int kMsgNodeSize = 30;                 // "Node size:"
constexpr int kMsgFreeSpaceInSection = 31;       // " --- Free space in that section:"
constexpr int kMsgSection = 32;                  // "Section"
constexpr int kMsgNoDirectory = 220;             // "The directories list can't be found!"
constexpr int kMsgSaveChangesBeforeExit = 225;   // "Save changes before exit?"
constexpr int kMsgBlocksMissing = 229;           // "Some blocks are missing in that file!"
constexpr int kMsgIncorrectName = 231;           // "Incorrect name!"
constexpr int kMsgNameNotValid = 232;            // "The new name is not valid!"
constexpr int kMsgDirectDescendants = 272;       // "Direct descendants:"
constexpr int kMsgTextNotFound = 273;            // "That text string was not found!"
constexpr int kMsgInformation = 278;             // "Information"
// A font whose characters do not fit: "The characters in" NAME-SIZE " are too big!"
constexpr int kMsgCharactersTooBigStart = 330;  // "The characters in"
constexpr int kMsgCharactersTooBigEnd = 331;    // " are too big!"
constexpr int kMsgHdlTableNotFound = 352;       // "The HDL Table was not found."
// A module whose application file is missing: "In the module \"" M "\" the current file is not present \"" M ".app\"."
constexpr int kMsgInModuleOpen = 353;           // "In the module \""
constexpr int kMsgAppFileNotPresent = 354;      // "\" the current file is not present \""
constexpr int kMsgAppFileClose = 355;           // ".app\"."
// The box of a save whose files do not fit the free space, line by line.
constexpr int kMsgNoFreeSpace = 347;       // "The firmware files are bigger than the available free space!"
constexpr int kMsgDeleteSomeFiles = 348;   // "Delete some files or check the firmware to erase possible"
constexpr int kMsgOlderResidues = 349;     // "residues from older files"
constexpr int kMsgOtherProgramsUse = 350;  // "due to the use of other programs."

// Captions and labels of the small windows (about, information, search,
// settings, grid size).
constexpr int kMsgAbout = 50;                 // "About..."
constexpr int kMsgThanksTo = 51;              // "This program was done thanks to"
constexpr int kMsgCodeOfferedBy = 52;         // "information and code offered by these people:"
constexpr int kMsgWidth = 77;                 // "Width:"
constexpr int kMsgHeight = 78;                // "Height:"
constexpr int kMsgSearch = 274;               // "Search:"
constexpr int kMsgDirectoryCount = 275;       // "Number of directories:"
constexpr int kMsgFileCount = 276;            // "Number of files:"
constexpr int kMsgUsedSpace = 277;            // "Used space:"
constexpr int kMsgCaseSensitive = 339;        // "Case sensitive"
constexpr int kMsgSearchOptions = 343;        // "Search Options"
constexpr int kMsgFirstSearchPlace = 344;     // 344..346: "Search in names and internally", ...
constexpr int kMsgFreeSoftwareNotice = 351;   // "Vespera is free software for studying MHW firmware. ..."
constexpr int kMsgOptions = 408;              // "Options"
constexpr int kMsgSettings = 442;             // "Settings"
constexpr int kMsgWorkDirectory = 443;        // "HPanel/PCBoot Work directory:"
constexpr int kMsgZetraDirectory = 445;       // "Zetra directory:"
constexpr int kMsgHPanelDirectory = 446;      // "HPanel/PCBoot directory:"
constexpr int kMsgUseDefaultDirectory = 516;  // "Use Default open directory:"
constexpr int kMsgFirstZetraOption = 530;     // 530..535: "Decompilation:", "Compilation:", ... "modification:"

// The reports of the class, application and script objects.
constexpr int kMsgNewVariableName = 240;    // "NEW_VAR"
constexpr int kMsgClassEntry = 251;         // "Class"
constexpr int kMsgInitialScript = 254;      // "Initial script:"
constexpr int kMsgFinalScript = 255;        // "Final script:"
constexpr int kMsgDefaultPalette = 256;     // "Default palette:"
constexpr int kMsgComments = 257;           // "Comments:"
constexpr int kMsgClassQuoteOpen = 262;     // "The class \""
constexpr int kMsgCannotBeFound = 263;      // "\" can't be found!"
constexpr int kMsgReportDirectory = 296;    // "Directory:"
constexpr int kMsgReportClass = 298;        // "Class:"
constexpr int kMsgClassName = 299;          // "Class name:"
constexpr int kMsgVariableCount = 300;      // "Number of variables:"
constexpr int kMsgVariableName = 301;       // "Variable name"
constexpr int kMsgVariableType = 302;       // "Variable type"
constexpr int kMsgDimension1 = 304;         // "Dimension 1"
constexpr int kMsgDimension2 = 305;         // "Dimension 2"
constexpr int kMsgLength = 306;             // "Length"
constexpr int kMsgLowercase = 307;          // "Lowercase"
constexpr int kMsgPrecision = 308;          // "Precision"
constexpr int kMsgReportApplication = 309;  // "Application:"
constexpr int kMsgDigits = 444;             // "Digits:"
constexpr int kMsgEntirePart = 452;         // "Entire Part:"
constexpr int kMsgGroup = 517;              // "Group:"
constexpr int kMsgUnknownFunction = 341;    // "Unknown function:" (the decompiler's warning)

// Used by the savers, the file and tree commands, the tool windows and the
// object models.
constexpr int kMsgAlreadyThere = 8;
constexpr int kMsgReplaceIt = 9;
constexpr int kMsgPaletteLength = 12;
constexpr int kMsgPalFile = 13;
constexpr int kMsgSixteenColours = 14;
constexpr int kMsgIconBitmap = 15;
constexpr int kMsgFirmwareFilter = 20;
constexpr int kMsgSavingFiles = 25;
constexpr int kMsgExportingOrder = 26;
constexpr int kMsgOrderFilter = 27;
constexpr int kMsgNewCaption = 28;
constexpr int kMsgTypeName = 29;
constexpr int kMsgSavingProgress = 33;
constexpr int kMsgAllFiles = 44;
constexpr int kMsgOk = 53;
constexpr int kMsgCancel = 72;
constexpr int kMsgImport = 73;
constexpr int kMsgExport = 74;
constexpr int kMsgDirectorySelection = 161;
constexpr int kMsgFilesSelection = 200;
constexpr int kMsgTooManyFiles = 223;
constexpr int kMsgEraseFiles = 224;
constexpr int kMsgSaveChanges = 226;
constexpr int kMsgNewDefault = 230;
constexpr int kMsgInsertingFiles = 280;
constexpr int kMsgTooManyDirectories = 281;
constexpr int kMsgFilesNotFound = 282;
constexpr int kMsgLostFilesHere = 283;
constexpr int kMsgInsertFilter = 292;
constexpr int kMsgFirmwareTypes = 295;
constexpr int kMsgTextFileFilter = 310;
constexpr int kMsgFileQuoteOpen = 311;  // The file "
constexpr int kMsgIsDifferent = 312;  // " is different
constexpr int kMsgMissingFileOpen = 313;  // The file "
constexpr int kMsgNotInFirmware2 = 314;  // " does not exists in firmware 2
constexpr int kMsgDirectoryCountDiffers = 315;
constexpr int kMsgDirectoryOpen = 316;  // The directory "
constexpr int kMsgDirNotInFirmware2 = 317;
constexpr int kMsgDirectoryOpen1 = 318;
constexpr int kMsgDirNotInFirmware1 = 319;
constexpr int kMsgLoading1 = 320;
constexpr int kMsgLoading2 = 321;
constexpr int kMsgComparing = 322;
constexpr int kMsgDifferentCount = 323;
constexpr int kMsgNoDifferences = 324;
constexpr int kMsgMissingCount = 325;
constexpr int kMsgNoneMissing = 326;
constexpr int kMsgFontsTooBig = 329;
constexpr int kMsgFontsFilter = 332;
constexpr int kMsgFirmware1 = 335;
constexpr int kMsgFirmware2 = 336;
constexpr int kMsgCompare = 337;
constexpr int kMsgSaveLog = 338;
constexpr int kMsgMhwTooBig = 356;
constexpr int kMsgFileTooBig = 357;
constexpr int kMsgBootFirst = 358;
constexpr int kMsgBrowse = 359;
constexpr int kMsgProcHdl = 360;
constexpr int kMsgPatchAddressGroup = 361;
constexpr int kMsgEditHdl = 362;
constexpr int kMsgUsePatchFile = 363;
constexpr int kMsgNewAddress = 364;
constexpr int kMsgSelectProc = 365;
constexpr int kMsgReplace = 366;
constexpr int kMsgParamCount = 367;
constexpr int kMsgInHex = 368;
constexpr int kMsgParamTypes = 369;
constexpr int kMsgInHex2 = 370;
constexpr int kMsgProcToolCaption = 371;
constexpr int kMsgPatchAddressFilter = 376;
constexpr int kMsgProcFile = 377;
constexpr int kMsgPatchAddressFile = 378;
constexpr int kMsgProcNotPresent = 379;
constexpr int kMsgProcBeyondLimit = 380;
constexpr int kMsgParamsWrong = 381;
constexpr int kMsgParamsHint = 382;
constexpr int kMsgEdit = 383;
constexpr int kMsgSymbolicName = 384;
constexpr int kMsgProcTooBig = 385;
constexpr int kMsgDeleteZone1 = 386;
constexpr int kMsgDeleteZone2 = 387;
constexpr int kMsgResetFirmware = 388;
constexpr int kMsgDeletingHdl = 389;
constexpr int kMsgPatch = 390;
constexpr int kMsgFile = 391;
constexpr int kMsgAddPatch = 392;
constexpr int kMsgPatchAddress = 393;
constexpr int kMsgCompleted = 394;
constexpr int kMsgPatchBeyondLimit = 395;
constexpr int kMsgPatchTooBig = 396;
constexpr int kMsgReplaceBinary = 397;
constexpr int kMsgRememberAddress = 398;
constexpr int kMsgAssemblyKind = 459;
constexpr int kMsgMissingFileOpen1 = 520;  // The file "
constexpr int kMsgNotInFirmware1 = 521;  // " does not exists in firmware 1
constexpr int kMsgCurrentAddress1 = 541;
constexpr int kMsgCurrentAddress2 = 542;
constexpr int kMsgEditTable = 543;
constexpr int kMsgFirstAreaLabel = 544;  // 544..548: the five bounds
constexpr int kMsgWarning = 549;
constexpr int kMsgFatAddressesCaption = 550;
constexpr int kMsgTooMuchSections = 556;
constexpr int kMsgDone = 522;  // "Done!"

// Messages of our own, past the table's last entry (LangMessages.h).
// 600..699: start-up, settings, the main window's commands and the tool windows.
constexpr int kMsgCannotOpenFileReason = 600;    // "Cannot open file "%1". %2"
constexpr int kMsgNotAnInteger = 601;            // "'%1' is not a valid integer value"
constexpr int kMsgUnableToWrite = 602;           // "Unable to write to %1"
constexpr int kMsgCannotWriteFile = 603;         // "The file can not be written: %1"
constexpr int kMsgClassesNotSorted = 604;        // "These classes could not be sorted and were left as they were:"
constexpr int kMsgFontTableKeyName = 605;        // "The font cannot be named "%1": the image's font table is found by ..."
constexpr int kMsgNoFontsInImage = 606;          // "This firmware holds no fonts of its own, and the font files ..."
constexpr int kMsgHdlCodeOutside = 607;          // "The code address of these HDL procedures lies outside ..."
constexpr int kMsgTextIsNoPrtTable = 608;        // "The text does not describe a procedures table: %1."
constexpr int kMsgBuiltPrtUnreadable = 609;      // "The procedures table built from the text cannot be read: %1."
constexpr int kMsgNotHexNumber = 610;            // "%1 "%2" is not a hexadecimal number."
constexpr int kMsgParamCountNotDigit = 611;      // "The number of parameters "%1" is not a digit from 0 to B."
constexpr int kMsgParamTypesNotHex = 612;        // "The parameter types "%1" are not hexadecimal pairs."
constexpr int kMsgProcWithoutCode = 613;         // "The proc_ %1 has no code in the image: give it a new ..."
constexpr int kMsgNothingWritten = 614;          // "%1 Nothing was written."
constexpr int kMsgBaseEndNotFound = 615;         // "The end of the base firmware was not found: ..."
constexpr int kMsgHdlTableOutsideBase = 616;     // "The HDL table does not lie inside the base firmware: ..."
constexpr int kMsgNoListedFileReadable = 617;    // "None of the files the list names can be read from the folder %1: ..."
// The box shown before any language is read (so always in English).
constexpr int kMsgNoIniFolder = 618;             // "INIs directory not found!"
constexpr int kMsgNoIniFolderHint = 619;         // "Create a directory called INIs and move all the ini files to ..."
// The editor windows of the objects (font, text strings, hex) and their models; texts in
// base/messages/OwnMessagesDefaults.cpp.
constexpr int kMsgNoFontToMap = 620;
constexpr int kMsgFontZeroHigh = 621;
constexpr int kMsgFontZeroWide = 622;
constexpr int kMsgHeightWipesWidths = 623;
constexpr int kMsgFontSizeZero = 624;
constexpr int kMsgGlyphTooWide = 625;
constexpr int kMsgNotABitmap = 626;
constexpr int kMsgNoFontsToEdit = 627;
constexpr int kMsgStringsCannotOpen = 628;
constexpr int kMsgLatin1Only = 629;
constexpr int kMsgOneStringCut = 630;
constexpr int kMsgStringsCut = 631;
constexpr int kMsgOneStringLeft = 632;
constexpr int kMsgStringsCannotStore = 633;
constexpr int kMsgPasteMustFit = 634;
constexpr int kMsgCannotReadFile = 635;
constexpr int kMsgImageKeepsLength = 636;
constexpr int kMsgHexImageLost = 637;
constexpr int kMsgHexImageChanged = 638;
constexpr int kMsgHexNoNode = 639;
constexpr int kMsgHexNoImage = 640;
constexpr int kMsgHexNoImageBytes = 641;
constexpr int kMsgHexDirectory = 642;
constexpr int kMsgHexNeverPacked = 643;
constexpr int kMsgHexNotPacked = 644;
constexpr int kMsgHexReadOnly = 645;
constexpr int kMsgHexZeroBytes = 646;
constexpr int kMsgHexNodeGone = 647;
constexpr int kMsgHexTooLarge = 648;
constexpr int kMsgHexCannotPack = 649;
constexpr int kMsgHexCannotShow = 650;
constexpr int kMsgHexCannotStore = 651;
// The panel editor.
constexpr int kMsgPanelCannotOpen = 652;
constexpr int kMsgPanelCannotStore = 653;
constexpr int kMsgNoSuchStill = 654;
constexpr int kMsgBackgroundNotShown = 655;
constexpr int kMsgElementNotCopied = 656;
constexpr int kMsgElementNotPasted = 657;
// The panel editor's notes beside its picture and its element's text.
constexpr int kMsgPanelDefaultPalette = 674;   // "The image holds no palette: ..."
constexpr int kMsgInputBoxNoText = 675;        // "An InputBox stores no text."
constexpr int kMsgOnlyLanguage0Stored = 676;   // "Only the text of language 0 is stored: ..." %1 the status bit
constexpr int kMsgLanguageNotInPanel = 677;    // "Language %1 is not one of the panel's languages: ..."
// The labels of the strings editor's string number and the hex editor's assembly line.
constexpr int kMsgStringNumberLabel = 678;     // "String:"
constexpr int kMsgAssemblyLabel = 679;         // "Assembly:"
// The image, icon-library and still windows.
constexpr int kMsgImageCannotOpen = 658;
constexpr int kMsgBitmapNotWritten = 659;
constexpr int kMsgIconLibraryCannotOpen = 660;
constexpr int kMsgIconLibraryCannotStore = 661;
constexpr int kMsgErrorDecodingVideo = 662;
// The whole-image jobs and the compiler choice.
constexpr int kMsgReportsNotWritten = 663;
constexpr int kMsgGlimmetUnavailable = 664;
constexpr int kMsgBuiltInCompilerUsed = 665;
// The class and application editors and printing.
constexpr int kMsgInvalidNumber = 666;
constexpr int kMsgNotPrinted = 667;
constexpr int kMsgClassCannotRead = 668;
constexpr int kMsgClassCannotStore = 669;
constexpr int kMsgApplicationCannotRead = 670;
constexpr int kMsgApplicationCannotStore = 671;
constexpr int kMsgAppCommentsLatin1 = 672;
// An application names its scripts, palette and classes by base names of at most 8 characters.
constexpr int kMsgAppReferenceTooLong = 680;
// A UTF-8 text file imported into a text-strings table holds characters beyond Latin-1.
constexpr int kMsgImportBeyondLatin1 = 681;
// A save stopped by an edit its window did not store: %1 the window's caption.
constexpr int kMsgNothingSavedUnstoredEdit = 682;  // "Nothing was saved: the edit in "%1" is not stored ..."
// File > Open and closing the main window stopped the same way.
constexpr int kMsgNothingOpenedUnstoredEdit = 684;  // "Nothing was opened: the edit in "%1" is not stored ..."
constexpr int kMsgNotClosedUnstoredEdit = 685;      // "Vespera was not closed: the edit in "%1" is not stored ..."
// The caption of the job log.
constexpr int kMsgJobLogCaption = 683;             // "Log"
// The script editor's store.
constexpr int kMsgScriptNotStored = 673;
constexpr int kMsgUnexpectedError = 690;    // an exception that reached the event loop, %1 its reason
constexpr int kMsgUnknownErrorKind = 691;  // the reason of one that tells none
constexpr int kMsgWrittenUnderOtherNames = 692;  // extraction: files whose names met on disk
constexpr int kMsgCompareStopped = 693;          // the firmware compare ended by Stop
constexpr int kMsgHPanelNotSet = 694;            // Tools > HPanel/PCBoot without its folder: %1 the field, %2 where
// Used by the log window, the whole-image jobs and the Zetra option picker.
constexpr int kMsgReportScript = 297;           // "Script:"
constexpr int kMsgPreviousPage = 434;           // "Previous|Go to the previous page"
constexpr int kMsgNextPage = 435;               // "Next|Go to the next page"
constexpr int kMsgClose = 507;                  // "Close"
constexpr int kMsgZetraOptionCount = 536;       // "Erroneous parameteres number."
constexpr int kMsgCheckZetraOpt = 537;          // "Check the file ZetraOpt.ini"
constexpr int kMsgCannotCreateDirectory = 557;  // "Error on creating the directory:"

// The script editor, its search, replace and bookmark commands.
constexpr int kMsgPosition = 83;             // "Position:"
constexpr int kMsgUndo = 89;                 // "&Undo"
constexpr int kMsgCopy = 90;                 // "&Copy"
constexpr int kMsgCut = 91;                  // "C&ut"
constexpr int kMsgPaste = 92;                // "&Paste"
constexpr int kMsgErase = 93;                // "Er&ase"
constexpr int kMsgSelectAll = 94;            // "&Select all"
constexpr int kMsgScriptEditor = 243;        // "Script editor"
constexpr int kMsgRedo = 401;                // "&Repeat"
constexpr int kMsgGoToLine = 402;            // "Go to line"
constexpr int kMsgInsertLineNumber = 403;    // "Insert the line number:"
constexpr int kMsgTextNotFoundInText = 404;  // "Text not found"
constexpr int kMsgSearchNext = 405;          // "Search next"
constexpr int kMsgReplaceCommand = 406;      // "Replace"
constexpr int kMsgSearchText = 407;          // "&Search text:"
constexpr int kMsgCaseSensitivity = 409;     // "C&ase sensitivity"
constexpr int kMsgWholeWords = 410;          // "&Only whole words"
constexpr int kMsgSearchFromCursor = 411;    // "Search from cursor"
constexpr int kMsgSelectedTextOnly = 412;    // "&Only selected text"
constexpr int kMsgRegularExpression = 413;   // "&Regular expression"
constexpr int kMsgDirection = 414;           // "Direction"
constexpr int kMsgForward = 415;             // "&Forward"
constexpr int kMsgBackward = 416;            // "&Backward"
constexpr int kMsgReplaceTextCaption = 417;  // "Replace text"
constexpr int kMsgReplaceWith = 418;         // "Replace with:"
constexpr int kMsgSearchCaption = 419;       // "Search"
constexpr int kMsgConfirmReplace = 420;      // "Confirmation substitution"
constexpr int kMsgYes = 421;                 // "&Yes"
constexpr int kMsgNo = 422;                  // "&No"
constexpr int kMsgYesToAll = 423;            // "Yes to &all"
constexpr int kMsgReplaceThis = 424;         // "Replace this \"%s\"?"
constexpr int kMsgToggleBookmark = 429;      // "Toggle BookMark"
constexpr int kMsgNextBookmark = 430;        // "Next BookMark"
constexpr int kMsgPreviousBookmark = 431;    // "Previous BookMark"
constexpr int kMsgDeleteAllBookmarks = 432;  // "Delete all the BookMarks"
constexpr int kMsgCompileModifications = 449;  // "Compile modifications"
constexpr int kMsgCompileNoComments = 450;     // "Compile and Delete Comments"
constexpr int kMsgCompileNoTraces = 451;       // "Compile and Delete Write_Traces"
constexpr int kMsgSaveModifications = 453;     // "Save Modifications"
constexpr int kMsgShowHideGutter = 514;        // "Show/Hide Gutter"
constexpr int kMsgSubstitutions = 515;         // " substitutions!"
constexpr int kMsgSourcePCode = 551;           // "Simil-C / PCode"
constexpr int kMsgSearchPrevious = 552;        // "Search previous"

// Entries of our own (LangMessages.h), the firmware's from 700 on.
constexpr int kMsgUnreadEntries = 700;       // "Some entries of the file tables can not be read: ..."
constexpr int kMsgSavedImageDiffers = 701;   // "The saved image does not read back as the tree shows it, ..."
constexpr int kMsgNameTooLong = 702;         // "This name is longer than its field in the image:"
constexpr int kMsgLooseFileInSection = 703;  // "A section holds only directories and its remote-control table; ..."
constexpr int kMsgSecondAreaEnd = 704;       // "End of the second file area:"
constexpr int kMsgOverHeldArea = 705;        // "The files would be written over another part of the image, ..."
constexpr int kMsgHdlTableArea = 706;        // "HDL procedure table"
constexpr int kMsgFontTableArea = 707;       // "Font table"
constexpr int kMsgModuleRoom = 708;          // "The module %1 needs %2 bytes; the room left for it is %3 bytes."
// Classes whose variables moved under the scripts that use them.
constexpr int kMsgScriptsReachMovedVariables = 710;  // "The variables of %1 have moved. These scripts ..."
constexpr int kMsgKeepScriptsChoice = 711;           // "Yes: compile them again so that they keep ..."
constexpr int kMsgScriptsNotRecompiled = 712;        // "These scripts could not be compiled again ..."
constexpr int kMsgScriptsReachOtherVariables = 713;  // "The variables were stored without the scripts; ..."

// 740..769: the script object's Zetra runs and the script editor's colouring rules, printing and store question.
constexpr int kMsgScriptNameNotPlain = 740;       // "The script's name is no plain file name: %1"
constexpr int kMsgNoSessionFolder = 741;          // "This run has no session folder for Zetra's work."
constexpr int kMsgNoWorkFolder = 742;             // "Cannot create a work folder in %1"
constexpr int kMsgScriptObjectsNotWritten = 743;  // "Cannot write the script's objects into %1"
constexpr int kMsgZetraNotFound = 744;            // "Can't find Zetra: %1"
constexpr int kMsgScriptFileDamaged = 745;        // "The script file is damaged: %1"
constexpr int kMsgZetraRunFailed = 746;           // "Zetra did not run to its end: %1"
constexpr int kMsgZetraNoListing = 747;           // "Zetra wrote no listing %1"
constexpr int kMsgListingNotWritten = 748;        // "Cannot write %1: %2"
constexpr int kMsgClassNotExtracted = 749;        // "Cannot write the class %1 into %2"
constexpr int kMsgRulesNotRead = 750;             // "The colouring rules cannot be read: %1"
constexpr int kMsgRulesNotSaved = 751;            // "These colouring rules cannot be saved: %1"
constexpr int kMsgRulesNotWritten = 752;          // "Cannot write \"%1\": %2"
constexpr int kMsgListingNotOpened = 753;         // "Cannot open file \"%1\". %2"
constexpr int kMsgScriptNotRead = 754;            // "The script cannot be read."
constexpr int kMsgScriptNotReadBecause = 755;     // "The script cannot be read: %1"
constexpr int kMsgSearchNotValid = 756;           // "The search text is not valid: %1"
// The printer setup of the script editor without a system printer (the PDF page).
constexpr int kMsgPaperSize = 757;                // "Paper size:"
constexpr int kMsgOrientation = 758;              // "Orientation:"
constexpr int kMsgPortrait = 759;                 // "Portrait"
constexpr int kMsgLandscape = 760;                // "Landscape"
// The titles of the script editor's printing dialogs.
constexpr int kMsgPrinterSetupCaption = 761;      // "Printer setup"
constexpr int kMsgPageSetupCaption = 762;         // "Page Setup"
constexpr int kMsgPrintPreviewCaption = 763;      // "Print Preview"
constexpr int kMsgPrintCaption = 764;             // "Print"
constexpr int kMsgPrintToPdf = 765;               // "Print to PDF"
// One replacement (kMsgSubstitutions the others).
constexpr int kMsgSubstitution = 766;             // " substitution!"
// Why Yes to the script editor's question stores nothing: %1 its store command.
constexpr int kMsgScriptTextNotCompiled = 767;    // "A script is stored only from a compile without errors, ..."
constexpr int kMsgScriptCompileNotStored = 768;   // "Its compile is not stored yet: store it with "%1", ..."

// 770..799: the rule designer (RuleDesigner).
constexpr int kMsgRuleCaseOnly = 770;             // "Words match their &case only"
constexpr int kMsgRuleName = 771;                 // "&Name:"
constexpr int kMsgRuleTextColour = 772;           // "&Text colour:"
constexpr int kMsgRuleBackground = 773;           // "Bac&kground:"
constexpr int kMsgRuleGroups = 774;               // "Rule &groups:"
constexpr int kMsgRuleAdd = 775;                  // "&Add"
constexpr int kMsgRuleRemove = 776;               // "&Remove"
constexpr int kMsgRuleUp = 777;                   // "&Up"
constexpr int kMsgRuleDown = 778;                 // "&Down"
constexpr int kMsgRuleGroup = 779;                // "Group"
constexpr int kMsgRuleOwnColour = 780;            // "Own co&lour:"
constexpr int kMsgRuleOwnBackground = 781;        // "Own bac&kground:"
constexpr int kMsgRuleBold = 782;                 // "&Bold"
constexpr int kMsgRuleItalic = 783;               // "&Italic"
constexpr int kMsgRuleUnderline = 784;            // "Under&line"
constexpr int kMsgRuleGroupName = 785;            // "Group na&me:"
constexpr int kMsgRuleKind = 786;                 // "&Kind:"
constexpr int kMsgRuleWords = 787;                // "&Words:"
constexpr int kMsgRuleOpens = 788;                // "&Opens with:"
constexpr int kMsgRuleCloses = 789;               // "&Closes with:"
constexpr int kMsgRuleEscape = 790;               // "&Escape:"
constexpr int kMsgRulePreview = 791;              // "&Preview:"
// The kinds of rule group, in the order of RuleKind.
constexpr int kMsgRuleKindWords = 792;            // "Words"
constexpr int kMsgRuleKindSymbols = 793;          // "Symbols"
constexpr int kMsgRuleKindComment = 794;          // "Comment"
constexpr int kMsgRuleKindString = 795;           // "String"
constexpr int kMsgRuleKindNumber = 796;           // "Number"
constexpr int kMsgRuleKindPrefix = 797;           // "Prefix"

// The panel editor (PanelEditorWindow) and its popups (ColourPopup, ScreenVisibilityDialog).
constexpr int kMsgIconLabel = 45;            // "Icon:"
constexpr int kMsgPanelLabel = 46;           // "Panel:"
constexpr int kMsgImageLabel = 47;           // "Image:"
constexpr int kMsgWidgetTextLabel = 48;      // "Text:"
constexpr int kMsgShowScreen = 102;          // "Show screen:"
constexpr int kMsgGridSize = 103;            // "Grid size:"
constexpr int kMsgEraseWidget = 104;         // "Erase widget"
constexpr int kMsgCloneWidget = 105;         // "Clone widget"
constexpr int kMsgCreateWidget = 106;        // "Create widget"
constexpr int kMsgPanelTab = 107;            // "Panel"
constexpr int kMsgVisualWidgetTab = 108;     // "Widget (visual)"
constexpr int kMsgOtherWidgetTab = 109;      // "Widget (other)"
constexpr int kMsgInitMethod = 110;          // "Initialization Method:"
constexpr int kMsgRefreshMethod = 111;       // "Refresh Method:"
constexpr int kMsgFinalMethod = 112;         // "Finalization Method:"
constexpr int kMsgPanelClassName = 113;      // "Class name:"
constexpr int kMsgIconLibraryLabel = 114;    // "Icon library:"
constexpr int kMsgLanguages = 115;           // "Languages"
constexpr int kMsgLanguage0 = 116;           // 116..120: "Language 0" .. "Language 4"
constexpr int kMsgDefaultLanguage = 121;     // "Default language:"
constexpr int kMsgSelectedWidget = 122;      // "Selected widget:"
constexpr int kMsgWidgetType = 123;          // "Widget type:"
constexpr int kMsgWidgetName = 124;          // "Widget name:"
constexpr int kMsgShownLanguage = 125;       // "Shown language:"
constexpr int kMsgWidgetCoordinates = 126;   // "Widget coordinates"
constexpr int kMsgWidgetFont = 127;          // "Widget font"
constexpr int kMsgAlignment = 130;           // "Alignment:"
constexpr int kMsgWidgetStyle = 131;         // "Widget style"
constexpr int kMsgShownStyle = 132;          // "Shown style:"
constexpr int kMsgBorderType = 133;          // "Border type:"
constexpr int kMsgBorderWidth1 = 134;        // "Border width 1:"
constexpr int kMsgBorderWidth2 = 135;        // "Border width 2:"
constexpr int kMsgColours = 136;             // "Colors:"
constexpr int kMsgScreenVisibility = 137;    // "Visibility on screens"
constexpr int kMsgBorderLine = 138;          // 138..143: "Line" .. "Composite 2"
constexpr int kMsgKey = 144;                 // "Key:"
constexpr int kMsgWidgetMethod = 145;        // "Widget method:"
constexpr int kMsgPriority = 146;            // "Priority:"
constexpr int kMsgWidgetGroup = 147;         // "Widget group:"
constexpr int kMsgWidgetPosition = 148;      // "Position:"
constexpr int kMsgArrayIndex = 149;          // "Array Index:"
constexpr int kMsgVariable = 150;            // "Variable:"
constexpr int kMsgNextPanel = 151;           // "Next Panel:"
constexpr int kMsgStatusEnabled = 152;       // 152..159: "Enabled" .. "Always zero"
constexpr int kMsgStatusBits = 160;          // "Status bits"
constexpr int kMsgVisibility = 164;          // "Visibility"
constexpr int kMsgScreen00 = 165;            // 165..196: "Screen 00" .. "Screen 1F"
constexpr int kMsgAlignLeft = 201;           // 201..203: "Left", "Center", "Rigth"
constexpr int kMsgNewStyle = 204;            // "New style"
constexpr int kMsgEraseStyle = 205;          // "Erase style"
constexpr int kMsgPanelCaption = 206;        // "Panel editor -"
constexpr int kMsgTooManyWidgets = 217;      // "It's impossible to save the changes if there are more than 183 widgets!"
constexpr int kMsgEraseSomeWidgets = 218;    // "Erase some of them to save this panel."
constexpr int kMsgOverWidgetLimit = 219;     // "Attention: This panel has more than 183 widgets and ..."
constexpr int kMsgWidget = 227;              // "Widget:"
constexpr int kMsgColour = 264;              // "Color:"
constexpr int kMsgRed = 265;                 // "Red:"
constexpr int kMsgGreen = 266;               // "Green:"
constexpr int kMsgBlue = 267;                // "Blue:"
constexpr int kMsgTransparency = 268;        // "Transparency:"
constexpr int kMsgTransparent = 269;         // "Transparent 100%", then 270 "Opaque", 271 "Opaque 50%"
constexpr int kMsgMoveToPosition = 333;      // "Move to position"
constexpr int kMsgDrawGrid = 334;            // "Draw grid"
constexpr int kMsgViewBackground = 461;      // "View"
constexpr int kMsgKeyThree = 468;            // 468..495: the keys "3" .. "Nothing"
constexpr int kMsgMpegBackground = 496;      // "View MPEG-2 background"
constexpr int kMsgNothing = 498;             // "Nothing"
constexpr int kMsgKeyZero = 499;             // 499..501: the keys "0", "1", "2"
constexpr int kMsgRelativePositions = 510;   // "Relative positions"
constexpr int kMsgLockWidget = 528;          // "Lock/Unlock widget"
constexpr int kMsgBackgroundColour = 538;    // "Background Color"
constexpr int kMsgSelectColour = 539;        // "Select Color"

// The palette, image, icon-library and still windows.
constexpr int kMsgIconNewRefused1 = 16;   // "The bitmap must have only 16 colors, it must be smaller than 256x256,"
constexpr int kMsgIconNewRefused2 = 17;   // "the width must be a multiple of 4 and there can't be an icon with the same name!"
constexpr int kMsgPaletteCaption = 34;    // "Color palette -"
constexpr int kMsgMode = 35;              // "Mode"
constexpr int kMsgPalExportFilter = 36;   // "JASC Palette (PAL)|*.pal"
constexpr int kMsgPalImportFilter = 37;   // "JASC Palette (PAL)|*.pal|Bitmap File (BMP)|*.bmp"
constexpr int kMsgImageCaption = 38;      // "Image -"
constexpr int kMsgBmpFilter = 39;         // "Bitmap File (BMP)|*.bmp"
constexpr int kMsgIconLibraryCaption = 40; // "Icon library -"
constexpr int kMsgColor0 = 55;            // 55..70: "Color 0" .. "Color F"
constexpr int kMsgEditColorsHint = 71;    // "Click with the mouse to edit the colors"
constexpr int kMsgPaletteLabel = 76;      // "Palette:"
constexpr int kMsgNewIcon = 80;           // "New icon"
constexpr int kMsgEraseIcon = 81;         // "Erase icon"
constexpr int kMsgMode0Item = 207;        // 207..212: "Mode 00: Transparent 100%" .. "Mode 05: Opaque 10%"
constexpr int kMsgResolution = 454;       // "Risolution:"
constexpr int kMsgFrameRate = 455;        // "Frame Rate:"
constexpr int kMsgPixel = 456;            // "pixel"
constexpr int kMsgFps = 457;              // "fps"
constexpr int kMsgStillCaption = 458;     // "Editor of file MPEG-2 -"

// The hex editor (HexEditorWindow) and its search dialog (HexSearchDialog).
constexpr int kMsgStringNotFound = 18;      // "That string can not be found!"
constexpr int kMsgHexCaption = 41;          // "Hexadecimal editor -"
constexpr int kMsgSearchTextCaption = 42;   // "Search text"
constexpr int kMsgSearchHexCaption = 43;    // "Search hexadecimal values"
constexpr int kMsgValueBE = 84;             // "Value (BE):"
constexpr int kMsgValueLE = 85;             // "Value (LE):"
constexpr int kMsgImportFromFile = 86;      // "&Import from file..."
constexpr int kMsgExportAs = 87;            // "&Export as..."
constexpr int kMsgCloseWithoutSaving = 88;  // "&Close without saving changes"
constexpr int kMsgSearchTextItem = 95;      // "Search &text..."
constexpr int kMsgSearchHexItem = 96;       // "Search &hexadecimal values..."
constexpr int kMsgBytesPerLine = 97;        // "&Bytes per line"
constexpr int kMsgColumnWidth = 98;         // "&Column width"
constexpr int kMsgSelectFont = 99;          // "&Select font..."
constexpr int kMsgSearchString = 101;       // "Search string:"
constexpr int kMsgAddressHex = 372;         // "Address (Hex):"
constexpr int kMsgParamCountHex = 373;      // "N° Parameters (Hex):"
constexpr int kMsgNameHex = 374;            // "Name (Hex):"
constexpr int kMsgTypeParams = 375;         // " Type Parameters"
constexpr int kMsgGoToPosition = 399;       // "Go to position"
constexpr int kMsgInsertPosition = 400;     // "Insert the position:"

// The font editor (FontEditorDialog), the character picker (CharacterPickerDialog) and the virtual keyboard (VirtualKeyboardDialog).
constexpr int kMsgGlyphBitmapRefused = 19;  // "The bitmap must have only 2 colors and it must have the same size!"
constexpr int kMsgCharacter = 49;           // "Character:"
constexpr int kMsgFontLabel = 128;          // "Font:"
constexpr int kMsgSizeLabel = 129;          // "Size:"
constexpr int kMsgVirtualKeyboard = 162;    // "Virtual keyboard"
constexpr int kMsgAccept = 163;             // "Accept"
constexpr int kMsgFontEditor = 197;         // "Font editor"
constexpr int kMsgZoom = 198;               // "Zoom:"
constexpr int kMsgCharct = 199;             // "Charct.:"
constexpr int kMsgNameLabel = 228;          // "Name:"
constexpr int kMsgSelectCharacter = 342;    // "Select character..."

// The text-strings editor (StringsEditorWindow).
constexpr int kMsgTextEditorCaption = 213;  // "Text editor -"
constexpr int kMsgNewString = 214;          // "New string"
constexpr int kMsgEraseString = 215;        // "Erase string"
constexpr int kMsgTextLabel = 216;          // "Text:"

// The class editor (ClassEditorWindow).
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
constexpr int kMsgVariableDeclaration = 252; // "Variable declaration"
constexpr int kMsgNameColumn = 293;          // "Name"
constexpr int kMsgTypeColumn = 294;          // "Type"
constexpr int kMsgExecute = 553;             // "Execute"
constexpr int kMsgSortByName = 554;          // "Sort variables by name"
constexpr int kMsgShowIndexes = 555;         // "Show variables' indexes"

// The application editor (ApplicationEditorWindow).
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
constexpr int kMsgHPanelFileMissing = 523;   // "Impossible to find the HPanel compiled file!"

// The question of the new text-strings command.
constexpr int kMsgShortStrings = 558;        // "Do you want to create a Short Strings text file type?"

}  // namespace vespera
