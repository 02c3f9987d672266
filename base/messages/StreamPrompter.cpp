/*
 * Turns every box into one line on a stream, and every file or input dialog into a line saying it
 * was cancelled, answering at once with DefaultAnswer or an empty result.
 */
#include "base/messages/StreamPrompter.h"

#include <utility>

namespace vespera {

namespace {

const char* KindWord(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error: return "error";
    case BoxKind::Warning: return "warning";
    case BoxKind::Information: return "information";
    case BoxKind::Confirmation: return "question";
  }
  // Reached only by a value outside the enumeration, giving a neutral word.
  return "message";
}

const char* AnswerWord(Answer answer) {
  switch (answer) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::YesToAll: return "Yes to all";
    case Answer::NoToAll: return "No to all";
  }
  return "";
}

}  // namespace

StreamPrompter::StreamPrompter(std::ostream& out, std::string program) : out_(out), program_(std::move(program)) {}

Answer StreamPrompter::Ask(BoxKind kind, Buttons buttons, int, const std::string& text) {
  if (kind == BoxKind::Error) ++errors_;
  std::string body;
  // CRs are dropped and each LF gets four spaces after it, so "opened!\r\n/x/y.bin" becomes
  // "opened!\n    /x/y.bin".
  for (char c : text) {
    if (c == '\r') continue;
    body += c;
    if (c == '\n') body += "    ";
  }
  const Answer answer = DefaultAnswer(buttons);
  out_ << program_ << ": " << KindWord(kind) << ": " << body;
  // A box with only OK has nothing to choose, so no answer is written for it.
  if (buttons != Buttons::Ok) out_ << " [answered " << AnswerWord(answer) << "]";
  out_ << '\n';
  // Flushed per line so the text is out before the caller goes on.
  out_.flush();
  return answer;
}

FileChoice StreamPrompter::ChooseFile(const FileRequest& request) {
  out_ << program_ << ": a file dialog" << (request.title.empty() ? std::string() : " (" + request.title + ")")
       << " was cancelled\n";
  out_.flush();
  return {};
}

std::optional<std::string> StreamPrompter::InputText(const std::string& caption, const std::string&,
                                                     const std::string&) {
  out_ << program_ << ": an input dialog" << (caption.empty() ? std::string() : " (" + caption + ")")
       << " was cancelled\n";
  out_.flush();
  return std::nullopt;
}

}  // namespace vespera
