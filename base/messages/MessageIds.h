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

}  // namespace vespera
