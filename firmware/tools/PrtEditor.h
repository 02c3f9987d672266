// The open procedure table of the procedure-table window: opening a file,
// building one from its text form, the listed rows and their order, the
// export and save-as. Failures are told through the Prompter; a file or
// text that breaks the layout leaves no table open and the list empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "firmware/tools/PrtTable.h"

namespace vespera {

class PrtEditor {
 public:
  // Reads a ".prt" file. A file that cannot be read shows message 6 and
  // keeps the previous table (its rows are no longer listed); one that
  // breaks the layout shows what is wrong and leaves no table.
  bool Open(const std::string& path);
  // Builds a table from a text file of the export form and opens it ("Done!"
  // when it is built). A text that breaks the layout shows what is wrong and
  // leaves the open table as it was.
  bool Import(const std::string& textPath);
  // Writes the text form of the open table, then "Done!".
  bool Export(const std::string& path);
  // Writes the bytes of the open table unchanged.
  bool SaveAs(const std::string& path);
  // Orders the listed rows by a column (0 "Index", 1 "Section", 2 "Function").
  void Sort(int column);

  bool HasTable() const { return table_.has_value(); }
  const PrtTable* Table() const { return table_ ? &*table_ : nullptr; }
  const std::vector<PrtRow>& Rows() const { return rows_; }
  // The name of the file last opened, without its folder ("" before any).
  const std::string& FileName() const { return fileName_; }

 private:
  bool Show(std::optional<PrtTable> table);
  std::optional<PrtTable> table_;
  std::vector<PrtRow> rows_;
  std::string fileName_;
};

}  // namespace vespera
