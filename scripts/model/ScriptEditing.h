// What the script editor does to a script without its window: whether a
// compile reported no errors (the store command depends on it) and the
// source line a compiler message names. The store itself is
// ScriptStore.h's, the one store path of every script.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

// The last message of a compile is the error count followed by " Errors"
// (" Error" for one; Zetra prints "%3d Errors"): true when, with its blanks removed,
// it starts with "0"; false for any other line, an empty one too; nullopt
// without messages (the store command then keeps its state).
std::optional<bool> CompileReportsNoErrors(const std::vector<std::string>& messages);

// The first message of a compile that holds "Error", or its last message
// when none does ("it does not compile" without messages): the words a
// refusal quotes.
std::string FirstError(const std::vector<std::string>& messages);

// The line number a compiler message names: the fourth blank-separated
// token up to its first ":" (Zetra's "Error    E0012 name  17: text" or the
// built-in "Error Message, Line 17: text"); nullopt when that is not a
// number of one to nine decimal digits. Bytes above 0x7F are no digits.
std::optional<int> MessageLineNumber(std::string_view message);

// The source line a message jumps to: Enter in the message list jumps
// from errors only, a double click from errors and warnings. A message of
// five characters or less, or of another kind, or without a line number
// from 1 up, jumps nowhere.
enum class MessageJump { ErrorsOnly, ErrorsAndWarnings };
std::optional<int> MessageJumpLine(std::string_view message, MessageJump jump);

}  // namespace vespera
