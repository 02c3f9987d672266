// The prompter of the running program: questions and messages as Qt
// message boxes, file and folder requests as Qt file dialogs.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "base/messages/Prompter.h"

namespace vespera::ui {

class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  Answer Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) override;
  FileChoice ChooseFile(const FileRequest& request) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<TEditorFont> ChooseFont(const TEditorFont& initial) override;

 private:
  QPointer<QWidget> parent_;
};

// The font the font dialog opens on: the stored family with a monospace
// hint, resolved to a family this machine has, so the dialog shows what the
// editor really draws with.
QFont FontDialogStart(const TEditorFont& stored);
// The stored font after the dialog: only what the user changed against
// `shown` (family, size, styles) replaces the stored values, so OK on an
// untouched dialog stores nothing new.
TEditorFont FontFromDialog(const TEditorFont& stored, const QFont& shown, const QFont& chosen);

}  // namespace vespera::ui
