/*
 * Holds the process-wide prompter, box watcher and open-box count, and routes the message
 * shorthands through CurrentPrompter(). ShowError, ShowInfo and Confirm look up the text with Msg
 * when given only a number, then pass both to Ask. Every box therefore goes through the prompter
 * SetPrompter installed last, or through the NullPrompter when none is installed. ScriptedPrompter
 * records each request, then answers it inside a ShowingBox, whose constructor and destructor keep
 * the count and tell the watcher.
 */
#include "base/messages/Prompter.h"

#include <utility>

#include "base/messages/LangMessages.h"

namespace vespera {

namespace {
NullPrompter g_null;
Prompter* g_current = nullptr;
BoxWatcher* g_watcher = nullptr;
// Number of ShowingBox objects alive now; nested boxes raise it past 1, and BoxShowing is true
// while it is above 0.
int g_boxes = 0;

// The next scripted answer, or `whenEmpty` once the script has run out.
template <class T>
T Next(std::deque<T>& script, T whenEmpty) {
  // An exhausted script falls back instead of failing, so a test scripts only the answers it cares
  // about.
  if (script.empty()) return whenEmpty;
  T next = std::move(script.front());
  script.pop_front();
  return next;
}
}  // namespace

// The first button of each set: OK for Ok and OkCancel, Yes for YesNo, YesNoCancel and YesNoAll.
Answer DefaultAnswer(Buttons b) {
  switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel:
      return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
    case Buttons::YesNoAll:
      return Answer::Yes;
  }
  return Answer::Ok;
}

BoxWatcher* SetBoxWatcher(BoxWatcher* w) { return std::exchange(g_watcher, w); }
bool BoxShowing() { return g_boxes > 0; }

ShowingBox::ShowingBox() {
  // The count rises before the watcher hears, so BoxShowing is already true inside BoxOpening.
  ++g_boxes;
  if (g_watcher) g_watcher->BoxOpening();
}

ShowingBox::~ShowingBox() {
  --g_boxes;
  if (g_watcher) g_watcher->BoxClosed();
}

Prompter& CurrentPrompter() { return g_current ? *g_current : g_null; }
Prompter* SetPrompter(Prompter* p) { return std::exchange(g_current, p); }

void ShowError(int messageId) { ShowError(messageId, Msg(messageId)); }
void ShowError(int messageId, const std::string& text) {
  CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, messageId, text);
}
void ShowInfo(int messageId) { ShowInfo(messageId, Msg(messageId)); }
void ShowInfo(int messageId, const std::string& text) {
  CurrentPrompter().Ask(BoxKind::Information, Buttons::Ok, messageId, text);
}
std::string FileMessage(int messageId, const std::string& path, const std::string& reason) {
  // For example, message text M with path "/x/y" and reason "Is a directory" gives M, a CRLF, then
  // "/x/y: Is a directory"; an empty reason leaves just the path.
  return Msg(messageId) + "\r\n" + path + (reason.empty() ? std::string() : ": " + reason);
}
void ShowFileError(int messageId, const std::string& path, const std::string& reason) {
  ShowError(messageId, FileMessage(messageId, path, reason));
}
Answer Confirm(int messageId, Buttons buttons) { return Confirm(messageId, Msg(messageId), buttons); }
Answer Confirm(int messageId, const std::string& text, Buttons buttons) {
  return CurrentPrompter().Ask(BoxKind::Confirmation, buttons, messageId, text);
}

Answer NullPrompter::Ask(BoxKind, Buttons buttons, int, const std::string&) { return DefaultAnswer(buttons); }

void ScriptedPrompter::Show() {
  const ShowingBox showing;
  if (whileShowing) whileShowing();
}

Answer ScriptedPrompter::Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) {
  // The request is recorded before Show, so whileShowing can already see it in asked; the answer
  // is taken after Show, so an answer queued from whileShowing is used by this very request.
  asked.push_back({kind, buttons, messageId, text});
  Show();
  return Next(answers, DefaultAnswer(buttons));
}

FileChoice ScriptedPrompter::ChooseFile(const FileRequest& request) {
  fileRequests.push_back(request);
  Show();
  return Next(files, FileChoice{});
}

std::optional<std::string> ScriptedPrompter::InputText(const std::string& caption, const std::string& prompt,
                                                       const std::string& initial) {
  inputPrompts.push_back(prompt);
  inputCaptions.push_back(caption);
  inputInitials.push_back(initial);
  Show();
  return Next<std::optional<std::string>>(inputs, std::nullopt);
}

std::optional<std::uint32_t> ScriptedPrompter::ChooseColor(std::uint32_t initial) {
  colorRequests.push_back(initial);
  Show();
  return Next<std::optional<std::uint32_t>>(colors, std::nullopt);
}

std::optional<TEditorFont> ScriptedPrompter::ChooseFont(const TEditorFont& initial) {
  fontRequests.push_back(initial);
  Show();
  return Next<std::optional<TEditorFont>>(fonts, std::nullopt);
}

bool ScriptedPrompter::WasAsked(int messageId) const {
  for (const auto& a : asked)
    if (a.messageId == messageId) return true;
  return false;
}

}  // namespace vespera
