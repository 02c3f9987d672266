// The prompter of a run that nobody watches (Vespera's scripted runs, such as
// a screenshot): every message box is written to a stream and answered with
// its default button at once, and every file, folder, text, colour and font
// dialog is cancelled, so that nothing waits for a click.
#pragma once

#include <ostream>
#include <string>

#include "base/messages/Prompter.h"

namespace vespera {

class StreamPrompter : public Prompter {
 public:
  // Writes to `out`, each line led by `program` and ": ".
  StreamPrompter(std::ostream& out, std::string program);

  // Writes "program: error: text" (or "warning", "information", "question";
  // each further line of the text indented), then for a question the answer
  // given; returns the default answer (DefaultAnswer).
  Answer Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) override;
  // Cancelled, with a line saying so.
  FileChoice ChooseFile(const FileRequest& request) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;

  // The error boxes written so far.
  int ErrorCount() const { return errors_; }

 private:
  std::ostream& out_;
  std::string program_;
  int errors_ = 0;
};

}  // namespace vespera
