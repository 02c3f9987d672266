// Command states of the main window, computed from the tree alone.
//
// UpdateActions, the compiler-command table and the node-size texts of the
// status bar are plain functions of the tree, the selected node and a few
// facts about the open image, so they can be checked without a window. The
// window applies the resulting changes to its actions by object name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::shell {

// One change of one command: its enabled state or its visibility.
struct CommandChange {
  enum class Property { Enabled, Visible };
  std::string name;  // object name of the menu item or tool button
  Property property = Property::Enabled;
  bool value = false;

  bool operator==(const CommandChange&) const = default;
};
using CommandChanges = std::vector<CommandChange>;

// The last change a list makes to `name`'s property, if any.
std::optional<bool> ChangeOf(const CommandChanges& changes, const std::string& name,
                             CommandChange::Property property = CommandChange::Property::Enabled);

// What the rules read of the open image and the settings.
struct ImageFacts {
  std::string fileName;         // the image name, also the root node's text
  bool isPatch = false;         // sectioned image (patch file)
  bool hasFonts = false;
  int dirEntryCount = 0;        // room in the image's module directory
  int fwType = 0;
};

// The facts of an opened image object (nullptr: none open).
std::optional<ImageFacts> ImageFactsOf(const TFirmware* firmware);

struct ActionContext {
  const TTreeModel* tree = nullptr;
  const TTreeNode* selected = nullptr;
  ImageFacts image;
  int lastFirmwareTypeOpened = 1;
  bool useExternalFontFiles = false;  // the check item Usararchivosexternos1
  std::string sectionWord;            // message 32
};

// The command changes of one UpdateActions run; empty with no selected node.
CommandChanges UpdateActionsChanges(const ActionContext& ctx);

// Texts of status panel 0 for the selected node (the caller passes the
// message-table texts so the rules stay free of the table).
struct StatusWords {
  std::string nodeSize;           // message 30
  std::string directDescendants;  // message 272
  std::string freeSpace;          // message 31, begins with its own blank
};
std::string NodeStatusText(const ActionContext& ctx, const StatusWords& words);
std::string NodeStatusTextSectioned(const ActionContext& ctx, const StatusWords& words);
// The one UpdateActions shows: sectioned images use the second form.
std::string StatusTextFor(const ActionContext& ctx, const StatusWords& words);

// Compiler kinds as stored in the configuration.
enum CompilerKind : int { kInternalCompiler = 1, kGlimmetCompiler = 3, kZetraCompiler = 4 };

// Visibility of the compiler commands for a checked compiler, as set when
// the main window is created (Glimmet keeps the design state: no change).
CommandChanges CompilerCommandsAtStart(int kind);
// UsaZetra1Click after the radio item changed.
CommandChanges CompilerSwitchChanges(int kind, bool imageExists, bool imageLoaded);

// How the HPanel/PCBoot tool is started: a program, its arguments and its
// working folder, never a command line for a shell.
struct ToolLaunch {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingDir;
};
// nullopt when no tool folder is configured.
std::optional<ToolLaunch> HPanelLaunch(const std::string& hpanelFolder);
// Tools > HPanel/PCBoot: starts the tool of `hpanelFolder` through `start`
// and returns what it returns. Without a folder nothing starts: an error box
// (message 694) names the field to set and `settingsPath`, the Settings
// command as the menus show it ("Tools > Settings..."); false.
bool StartHPanelTool(const std::string& hpanelFolder, const std::string& settingsPath,
                     const std::function<bool(const ToolLaunch&)>& start);

}  // namespace vespera::shell
