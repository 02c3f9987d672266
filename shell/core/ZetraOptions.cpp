#include "shell/core/ZetraOptions.h"

#include "base/files/SafeFile.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

namespace vespera {

std::vector<std::string> ZetraOptionList;

bool LoadZetraOptionList(const std::filesystem::path& file, std::string* error) {
  ZetraOptionList.clear();
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  ZetraOptionList = SplitLines(DecodeTextFile(bytes));
  return true;
}

}  // namespace vespera
