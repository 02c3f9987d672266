/*
 * Adapts the tool windows' settings to the uikit open dialog: the filter and its starting row go
 * into a DialogSpec, and the DialogFolders base supplies the folders.
 */
#include "firmware/ui/ToolSettings.h"

namespace vespera::ui {

std::string ChooseOpenFile(const ToolSettings& settings, const std::string& filter, int* filterIndex,
                           int initialFilterIndex) {
  DialogSpec spec;
  spec.filter = filter;
  spec.filterIndex = initialFilterIndex;
  return ChooseOpenFile(static_cast<const DialogFolders&>(settings), spec, filterIndex);
}

}  // namespace vespera::ui
