// Built-in English texts of our own messages, past the message table's last
// entry. "%1" .. "%9" are filled by FormatMsg.
#include <cstddef>

namespace vespera::detail {

struct OwnMessageDefault {
  int number;
  const char* text;
};

extern const OwnMessageDefault kOwnMessageDefaults[];
extern const std::size_t kOwnMessageDefaultCount;

// clang-format off
const OwnMessageDefault kOwnMessageDefaults[] = {
    // 600..699: start-up, settings, the main window's commands and the tool windows.
    {600, "Cannot open file \"%1\". %2"},
    {601, "'%1' is not a valid integer value"},
    {602, "Unable to write to %1"},
    {603, "The file can not be written: %1"},
    {604, "These classes could not be sorted and were left as they were:"},
    {605, "\"%1\" lies directly in %2, which holds only modules or its remote-control table."},
    {606, "\"%1\" does not name a section 00 to 06."},
    {607, "The code address of these HDL procedures lies outside the image; they are shown without code: %1"},
    {608, "The text does not describe a procedures table: %1."},
    {609, "The procedures table built from the text cannot be read: %1."},
    {610, "%1 \"%2\" is not a hexadecimal number."},
    {611, "The number of parameters \"%1\" is not a digit from 0 to B."},
    {612, "The parameter types \"%1\" are not hexadecimal pairs."},
    {613, "The proc_ %1 has no code in the image: give it a new address with the table edit."},
    {614, "%1 Nothing was written."},
    {615, "The end of the base firmware was not found: the firmware was not changed."},
    {616, "The HDL table does not lie inside the base firmware: the firmware was not changed."},
    {617, "None of the files the list names can be read from the folder %1: the tree was left as it was."},
    {618, "INIs directory not found!"},
    {619, "Create a directory called INIs and move all the ini files to that directory."},

    // 700..799: the firmware loaders and savers.
};
// clang-format on

const std::size_t kOwnMessageDefaultCount = sizeof(kOwnMessageDefaults) / sizeof(kOwnMessageDefaults[0]);

}  // namespace vespera::detail
