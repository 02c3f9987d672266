// Every question, message box and file or folder dialog of Vespera goes
// through one Prompter. The window build installs one that shows Qt
// dialogs; tests install a ScriptedPrompter that answers from a script and
// records what was asked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/messages/EditorFont.h"

namespace vespera {

enum class BoxKind { Error, Warning, Information, Confirmation };
// YesNoAll: Yes, No, No to all, Yes to all (the replace question of the insert commands).
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoAll };
enum class Answer { Ok, Cancel, Yes, No, YesToAll, NoToAll };

struct FileRequest {
  enum class Mode { Open, OpenMany, Save, Folder };
  Mode mode = Mode::Open;
  std::string title;
  std::string filter;       // "Text (*.txt)|*.txt|All (*.*)|*.*" rows, as the dialogs' filter text
  int filterIndex = 1;      // 1-based row of the filter
  std::string initialDir;
  std::string fileName;     // proposed name
  std::string defaultExt;
};

struct FileChoice {
  bool accepted = false;
  std::vector<std::string> paths;  // one path except for OpenMany
  int filterIndex = 1;             // the row the user ended on
  std::string path() const { return paths.empty() ? std::string() : paths.front(); }
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message box. `messageId` is the message-table number the text starts
  // with (-1 for a text that comes from no single message); `text` is the
  // whole text shown (UTF-8).
  virtual Answer Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) = 0;
  virtual FileChoice ChooseFile(const FileRequest& request) = 0;
  // A one-line text input; nullopt when cancelled.
  virtual std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) = 0;
  // The colour dialog; colours are 0x00BBGGRR (red in the low byte).
  // nullopt when cancelled. Prompters without one cancel.
  virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) {
    (void)initial;
    return std::nullopt;
  }
  // The font dialog; nullopt when cancelled. Prompters without one cancel.
  virtual std::optional<TEditorFont> ChooseFont(const TEditorFont& initial) {
    (void)initial;
    return std::nullopt;
  }
};

// The answer of a box's default button: OK, or Yes for the questions.
Answer DefaultAnswer(Buttons buttons);

// The installed prompter; a NullPrompter (every box answered with its first
// button, every dialog cancelled) until one is installed.
Prompter& CurrentPrompter();
// Installs `p` (not owned); nullptr restores the NullPrompter. Returns the
// prompter installed before (nullptr for the NullPrompter).
Prompter* SetPrompter(Prompter* p);

// A box or dialog is modal: while one shows, the windows behind it must run
// no command and must not close, whatever reaches them (a screen reader's
// press, a queued click). A prompter that shows something marks that time
// with a ShowingBox; the window library watches it (BoxWatcher) and holds
// its windows meanwhile. Boxes nest (a box of a dialog that shows itself
// as a box); the watcher hears of each, the innermost closing first.
class BoxWatcher {
 public:
  virtual ~BoxWatcher() = default;
  virtual void BoxOpening() = 0;
  virtual void BoxClosed() = 0;
};
// Installs `w` (not owned; nullptr for none); returns the one before.
BoxWatcher* SetBoxWatcher(BoxWatcher* w);
// True while a prompter shows a box or dialog.
[[nodiscard]] bool BoxShowing();

class ShowingBox {
 public:
  ShowingBox();
  ~ShowingBox();
  ShowingBox(const ShowingBox&) = delete;
  ShowingBox& operator=(const ShowingBox&) = delete;
};

// Shorthands over CurrentPrompter() that take the text from the message table.
void ShowError(int messageId);
void ShowError(int messageId, const std::string& text);
void ShowInfo(int messageId);
void ShowInfo(int messageId, const std::string& text);
// A message of the table about a file: its text, then on a second line the
// path and the system's reason ("/x/y: Is a directory").
std::string FileMessage(int messageId, const std::string& path, const std::string& reason);
void ShowFileError(int messageId, const std::string& path, const std::string& reason);
Answer Confirm(int messageId, Buttons buttons = Buttons::YesNoCancel);
Answer Confirm(int messageId, const std::string& text, Buttons buttons = Buttons::YesNoCancel);

class NullPrompter : public Prompter {
 public:
  Answer Ask(BoxKind, Buttons buttons, int, const std::string&) override;
  FileChoice ChooseFile(const FileRequest&) override { return {}; }
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// For tests: answers from queues and records every request. Each request
// "shows" (ShowingBox) while it is answered; `whileShowing`, when set, runs
// then, as a user or a screen reader acting behind the box would.
class ScriptedPrompter : public Prompter {
 public:
  struct Asked {
    BoxKind kind;
    Buttons buttons;
    int messageId;
    std::string text;
  };
  std::vector<Asked> asked;
  std::vector<FileRequest> fileRequests;
  std::vector<std::string> inputPrompts;
  std::vector<std::string> inputCaptions;
  std::vector<std::string> inputInitials;
  std::vector<std::uint32_t> colorRequests;           // initial colour of each colour dialog
  std::vector<TEditorFont> fontRequests;               // initial font of each font dialog

  std::deque<Answer> answers;                          // used in order; empty: the first button
  std::deque<FileChoice> files;                        // empty: cancelled
  std::deque<std::optional<std::string>> inputs;       // empty: cancelled
  std::deque<std::optional<std::uint32_t>> colors;     // empty: cancelled
  std::deque<std::optional<TEditorFont>> fonts;        // empty: cancelled
  std::function<void()> whileShowing;

  Answer Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) override;
  FileChoice ChooseFile(const FileRequest& request) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<TEditorFont> ChooseFont(const TEditorFont& initial) override;

  // True when a box with `messageId` was shown.
  bool WasAsked(int messageId) const;
  int LastMessageId() const { return asked.empty() ? -2 : asked.back().messageId; }

 private:
  // The time the request shows, with `whileShowing` run in it.
  void Show();
};

// Installs a prompter for the life of a scope; the one before comes back
// when it ends.
class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter* p) : before_(SetPrompter(p)) {}
  ~ScopedPrompter() { SetPrompter(before_); }
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* before_;
};

}  // namespace vespera
