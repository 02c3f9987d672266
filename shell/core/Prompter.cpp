/*
 * Routes every dialog through one replaceable Prompter. CurrentPrompter returns the installed one,
 * or a NullPrompter that answers with the first button. ShowError, ShowInfo and Confirm fill in
 * the message text and box kind, then call Ask. ScriptedPrompter records each request and replies
 * from its queues in first-in, first-out order, using the same defaults once a queue is empty.
 */
#include "Prompter.h"

#include "LangMessages.h"

namespace vespera {

namespace {
NullPrompter g_null;
// Only a pointer is kept; the installed prompter must stay alive while installed, and
// SetPrompter(nullptr) returns to the null prompter.
Prompter* g_current = nullptr;

// Gives the proceeding answer: OkCancel gives Ok and YesNoCancel gives Yes. The final return is
// reached only for a value outside the listed buttons.
Answer FirstButton(Buttons b) {
  switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel:
      return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
  }
  return Answer::Ok;
}
}  // namespace

Prompter& CurrentPrompter() { return g_current ? *g_current : g_null; }
void SetPrompter(Prompter* p) { g_current = p; }

void ShowError(int messageId) { ShowError(messageId, Msg(messageId)); }
void ShowError(int messageId, const std::string& text) {
  CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, messageId, text);
}
void ShowInfo(int messageId) { ShowInfo(messageId, Msg(messageId)); }
void ShowInfo(int messageId, const std::string& text) {
  CurrentPrompter().Ask(BoxKind::Information, Buttons::Ok, messageId, text);
}
Answer Confirm(int messageId, Buttons buttons) { return Confirm(messageId, Msg(messageId), buttons); }
Answer Confirm(int messageId, const std::string& text, Buttons buttons) {
  return CurrentPrompter().Ask(BoxKind::Confirmation, buttons, messageId, text);
}

// Shows nothing, so a YesNo confirmation without a prompter installed is answered Yes.
Answer NullPrompter::Ask(BoxKind, Buttons buttons, int, const std::string&) { return FirstButton(buttons); }

Answer ScriptedPrompter::Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) {
  // The question is recorded before answering, so WasAsked also sees questions that got the
  // default answer.
  asked.push_back({kind, buttons, messageId, text});
  if (answers.empty()) return FirstButton(buttons);
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

FileChoice ScriptedPrompter::ChooseFile(const FileRequest& request) {
  fileRequests.push_back(request);
  // With no file queued, an empty FileChoice is returned.
  if (files.empty()) return {};
  FileChoice c = files.front();
  files.pop_front();
  return c;
}

std::optional<std::string> ScriptedPrompter::InputText(const std::string& caption, const std::string& prompt,
                                                       const std::string& initial) {
  inputPrompts.push_back(prompt);
  inputCaptions.push_back(caption);
  inputInitials.push_back(initial);
  // An empty queue answers like a cancelled dialog.
  if (inputs.empty()) return std::nullopt;
  auto v = inputs.front();
  inputs.pop_front();
  return v;
}

std::optional<std::uint32_t> ScriptedPrompter::ChooseColor(std::uint32_t initial) {
  colorRequests.push_back(initial);
  if (colors.empty()) return std::nullopt;
  auto v = colors.front();
  colors.pop_front();
  return v;
}

std::optional<TEditorFont> ScriptedPrompter::ChooseFont(const TEditorFont& initial) {
  fontRequests.push_back(initial);
  if (fonts.empty()) return std::nullopt;
  auto v = fonts.front();
  fonts.pop_front();
  return v;
}

bool ScriptedPrompter::WasAsked(int messageId) const {
  for (const auto& a : asked)
    if (a.messageId == messageId) return true;
  return false;
}

}  // namespace vespera
