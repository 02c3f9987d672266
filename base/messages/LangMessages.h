// The message table: 559 numbered user-interface texts, filled from the
// language file over built-in English defaults (Language.h loads it;
// LanguageKeys.h names the file key of each entry). Texts are UTF-8.
//
// Past the table's last entry lie messages of our own, numbered from
// kOwnMessageFirst (600..699 the shell, the tool windows and the editors,
// 700..739 the firmware loaders and savers, 710..719 of these the classes
// whose variables moved under scripts, 740..769 the script object's Zetra
// runs, the script editor's colouring rules, its printing dialogs, its
// replace count and what its store question leaves unstored, 770..799 the
// rule designer). They are read from the language files like the others
// and may hold the placeholders "%1" to "%9" (FormatMsg).
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace vespera {

constexpr int kMessageCount = 559;

extern std::array<std::string, kMessageCount> LangMessages;

constexpr int kOwnMessageFirst = 600;
constexpr int kOwnMessageEnd = 800;  // one past the last number of our own

// Entry n of the table or message n of our own; an empty text for any
// other number.
const std::string& Msg(int n);
// The built-in English default of message n ("" for a number without one).
const char* DefaultMessage(int n);
// Refills every entry and every message of our own with its English default.
void ResetMessagesToDefaults();

// The numbers of our own messages that have a text, ascending.
const std::vector<int>& OwnMessageNumbers();
// Replaces message n of our own (a language file's text); other numbers
// are ignored.
void SetOwnMessage(int n, std::string text);
// Message n with "%1" .. "%9" replaced by the arguments in order (a
// placeholder without an argument stays as it is; an argument's own "%"
// signs are never replaced again).
std::string FormatMsg(int n, std::initializer_list<std::string> args);

}  // namespace vespera
