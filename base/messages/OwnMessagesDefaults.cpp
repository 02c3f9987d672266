// Built-in English texts of our own messages, past the message table's last
// entry. "%1" .. "%9" are filled by FormatMsg.
#include <cstddef>

namespace vespera::detail {

// Pairs a message number with its built-in English text. kOwnMessageDefaults holds one such pair
// per message, and kOwnMessageDefaultCount gives how many there are. The array is not in ascending
// number order: 674..679 sit between 657 and 658, 680..682 follow 672, and 673 follows 682. Code
// that searches it therefore cannot assume sorted entries and must check each one. No number
// appears twice among the entries here.
struct OwnMessageDefault {
  // The message's number, from 600 to 797 in this table, with gaps left unused (683..689,
  // 695..699, 709, 714..739, 761..766, 769, 798, 799). Numbers are grouped by the window or job
  // that shows them, as the block comments inside the table mark. A number is unique in the table,
  // but two numbers may share the same text: 600 and 753 both read "Cannot open file \"%1\". %2".
  int number;
  // Points at a string literal, which has static storage duration, so the pointer stays valid for
  // the whole run and nothing owns or frees it. Texts with placeholders do not always use them in
  // rising order or only once. For example, 631 begins with %2 and uses %1 twice, and 680 names %2
  // before %1, so the digit picks the argument, not its position in the text. The entries 770..797
  // are dialog labels whose '&' marks the letter used as a keyboard mnemonic.
  const char* text;
};

// A namespace-scope const object has internal linkage in C++ unless it is declared extern. This
// declaration comes before the definition below, so that definition keeps external linkage and
// other translation units can reach the table through a matching extern declaration. Without it,
// each of those units would fail to link against kOwnMessageDefaults. The bound is left out, so
// users elsewhere see an array of unknown size and must take its length from
// kOwnMessageDefaultCount.
extern const OwnMessageDefault kOwnMessageDefaults[];
// Declared extern for the same linkage reason as the table. Its value is computed below as
// sizeof(kOwnMessageDefaults) / sizeof(kOwnMessageDefaults[0]), which works only here, where the
// array's bound is known from its initializer. With the entries shown, that division gives 152.
// Adding or removing an entry changes the count automatically, so loops elsewhere that run from 0
// to the count stay in range without editing any number.
extern const std::size_t kOwnMessageDefaultCount;

// clang-format off
const OwnMessageDefault kOwnMessageDefaults[] = {
    // 600..699: start-up, settings, the main window's commands and the tool windows.
    {600, "Cannot open file \"%1\". %2"},
    {601, "'%1' is not a valid integer value"},
    {602, "Unable to write to %1"},
    {603, "The file can not be written: %1"},
    {604, "These classes could not be sorted and were left as they were:"},
    {605, "The font cannot be named \"%1\": the image's font table is found by the name of its first font, which must begin with \"%2\" and which no other font may hold."},
    {606, "This firmware holds no fonts of its own, and the font files that stand in for them (fuente1.font, fuente2.font and fuente3.font in the program folder) could not be read: there are no characters to show. Put the three font files into the program folder (the menu Configuration > Fonts says how they are laid out) and open the firmware again."},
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
    // The editor windows of the objects (font, text strings, hex) and their models.
    {620, "The firmware has no font %1: there is no character map to show."},
    {621, "The font %1 is 0 pixels high: there is no character map to show."},
    {622, "Every character of the font %1 is 0 pixels wide: there is no character map to show."},
    {623, "A new height makes every character of the font %1 0 pixels wide and empty. Change the height?"},
    {624, "A font cannot have the size 0."},
    {625, "The bitmap %1 is wider than 255 pixels: a character cannot be that wide."},
    {626, "The file %1 is not a bitmap that can be read."},
    {627, "The open firmware has no fonts to edit."},
    {628, "The text strings cannot be opened: %1"},
    {629, "Only characters of the Latin-1 set can be typed into a text string."},
    {630, "A string was longer than %1 characters, the most this table holds in a string, and was cut to %1."},
    {631, "%2 strings were longer than %1 characters, the most this table holds in a string, and were cut to %1."},
    {632, "A text strings table keeps at least one string."},
    {633, "The text strings cannot be stored: %1"},
    {634, "The whole image keeps its length: the pasted bytes must end inside it."},
    {635, "The file %1 could not be read: %2"},
    {636, "The whole image keeps its length of %1 bytes: a file of %2 bytes cannot replace it."},
    {637, "The firmware image was changed by another command while this window was open: the window no longer shows it and nothing can be stored from it. Open the whole image again to edit it as it is now."},
    {638, "The firmware image has changed since this window was opened (it was saved, changed by the proc_ tool or stored from another window). Nothing was stored: open the window again to edit the image as it is now."},
    {639, "No node is selected."},
    {640, "No firmware image is open."},
    {641, "The firmware %1 keeps no image bytes to show."},
    {642, "%1 is a directory: it has no bytes of its own."},
    {643, "%1 is always stored unpacked: open it without decompression."},
    {644, "The bytes of %1 are not packed: open it without decompression."},
    {645, "This view is read-only: nothing is stored from it."},
    {646, "The hex editor does not store a file of 0 bytes. Nothing was stored."},
    {647, "The file is no longer in the tree. Nothing was stored."},
    {648, "The file is too large to be stored in the firmware. Nothing was stored."},
    {649, "The bytes could not be packed. Nothing was stored."},
    {650, "This node cannot be shown in the hex editor: %1"},
    {651, "The edited bytes cannot be stored: %1"},
    // The panel editor.
    {652, "The panel cannot be opened: %1"},
    {653, "The panel cannot be stored: %1"},
    {654, "No MPEG-2 still \"%1\" in the image."},
    {655, "The background cannot be shown: %1"},
    {656, "The element cannot be copied: %1"},
    {657, "The element cannot be pasted: %1"},
    {674, "The image holds no palette: the panel is drawn with the default palette."},
    {675, "An InputBox stores no text."},
    {676, "Only the text of language 0 is stored: tick \"%1\" among the status bits to store this one."},
    {677, "Language %1 is not one of the panel's languages: tick it on the panel tab to store this text."},
    {678, "String:"},
    {679, "Assembly:"},
    // The image, icon-library and still windows.
    {658, "The image cannot be opened: %1"},
    {659, "The bitmap cannot be written: %1"},
    {660, "The icon library cannot be opened: %1"},
    {661, "The icon library cannot be stored: %1"},
    {662, "Error decoding video"},
    // The whole-image jobs and the compiler choice.
    {663, "The reports cannot be written: %1"},
    {664, "Glimmet, the script parser server (compiler 3), is a Windows component that does not exist on this system: nothing can be decompiled or compiled with it. Choose the built-in compiler or Zetra."},
    {665, "The built-in compiler is used."},
    // The class and application editors and printing.
    {666, "Invalid number!"},
    {667, "The document could not be printed."},
    {668, "The class cannot be read: %1"},
    {669, "The class cannot be stored: %1"},
    {670, "The application cannot be read: %1"},
    {671, "The application cannot be stored: %1"},
    {672, "Only characters of the Latin-1 set can be typed into an application's comments."},
    {680, "An application names a script, palette or class by its file's base name, at most %2 characters: \"%1\" is longer and was not taken."},
    {681, "The file is UTF-8 text, and these of its lines hold characters that a text string cannot hold (only the Latin-1 set): %1. Nothing was imported."},
    {682, "Nothing was saved: the edit in \"%1\" is not stored in the image yet."},
    // The script editor's store.
    {673, "The script was not stored: %1"},
    // 690..699: the main window's life (start-up, the event loop, shut-down).
    {690, "An unexpected error stopped the command: %1"},
    {691, "an error of an unknown kind"},
    {692, "These files would have met another file of the same name on disk; they were written under other names (the files-order list names them so):"},
    {693, "The compare was stopped before its end; the files after this line were not compared."},
    {694, "The HPanel/PCBoot tool cannot be started: no folder is set for it. Set \"%1\" in %2 to the folder of the tool, the one that holds exe/run.exe and direct/toolkit.vol."},

    // 700..739: the firmware loaders and savers.
    {700, "Some entries of the file tables can not be read: their files are not shown, and saving leaves them out."},
    {701, "The saved image does not read back as the tree shows it, so it was not written; the file stays as it was."},
    {702, "This name is longer than its field in the image:"},
    {703, "A section holds only directories and its remote-control table; this file can not lie in it directly:"},
    {704, "End of the second file area:"},
    {705, "The files would be written over another part of the image, so nothing was saved:"},
    {706, "HDL procedure table"},
    {707, "Font table"},
    {708, "The module %1 needs %2 bytes; the room left for it is %3 bytes."},
    // 710..719: classes whose variables moved under the scripts that use them.
    {710, "The variables of %1 have moved. These scripts reach class variables by their position and would then use other variables:"},
    {711, "Yes: compile them again so that they keep their variables; nothing is stored unless every one compiles. No: store the variables without the scripts. Cancel: store nothing."},
    {712, "These scripts could not be compiled again for the new order of the variables, so nothing was stored:"},
    {713, "The variables were stored without the scripts; these scripts now reach other variables than before:"},
    // 740..769: the script object's Zetra runs and the script editor's colouring rules and store question.
    {740, "The script's name is no plain file name: %1"},
    {741, "This run has no session folder for Zetra's work."},
    {742, "Cannot create a work folder in %1"},
    {743, "Cannot write the script's objects into %1"},
    {744, "Can't find Zetra: %1"},
    {745, "The script file is damaged: %1"},
    {746, "Zetra did not run to its end: %1"},
    {747, "Zetra wrote no listing %1"},
    {748, "Cannot write %1: %2"},
    {749, "Cannot write the class %1 into %2"},
    {750, "The colouring rules cannot be read: %1"},
    {751, "These colouring rules cannot be saved: %1"},
    {752, "Cannot write \"%1\": %2"},
    {753, "Cannot open file \"%1\". %2"},
    {754, "The script cannot be read."},
    {755, "The script cannot be read: %1"},
    {756, "The search text is not valid: %1"},
    // The printer setup of the script editor without a system printer.
    {757, "Paper size:"},
    {758, "Orientation:"},
    {759, "Portrait"},
    {760, "Landscape"},
    // Why Yes to the script editor's question stores nothing.
    {767, "A script is stored only from a compile without errors, with \"%1\": compile its text, store it, then save again."},
    {768, "Its compile is not stored yet: store it with \"%1\", then save again."},
    // 770..799: the rule designer.
    {770, "Words match their &case only"},
    {771, "&Name:"},
    {772, "&Text colour:"},
    {773, "Bac&kground:"},
    {774, "Rule &groups:"},
    {775, "&Add"},
    {776, "&Remove"},
    {777, "&Up"},
    {778, "&Down"},
    {779, "Group"},
    {780, "Own co&lour:"},
    {781, "Own bac&kground:"},
    {782, "&Bold"},
    {783, "&Italic"},
    {784, "Under&line"},
    {785, "Group na&me:"},
    {786, "&Kind:"},
    {787, "&Words:"},
    {788, "&Opens with:"},
    {789, "&Closes with:"},
    {790, "&Escape:"},
    {791, "&Preview:"},
    {792, "Words"},
    {793, "Symbols"},
    {794, "Comment"},
    {795, "String"},
    {796, "Number"},
    {797, "Prefix"},
};
// clang-format on

const std::size_t kOwnMessageDefaultCount = sizeof(kOwnMessageDefaults) / sizeof(kOwnMessageDefaults[0]);

}  // namespace vespera::detail
