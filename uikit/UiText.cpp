/*
 * Converts message ids and 8-bit byte strings to QString and back, each byte mapping to the code
 * point of the same value.
 */
#include "uikit/UiText.h"

#include "base/messages/LangMessages.h"

namespace vespera::ui {

QString MsgText(int messageId) { return QString::fromStdString(Msg(messageId)); }

QString Latin1Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Latin1Bytes(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  // Sized from the array, so zero bytes inside the text are kept.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vespera::ui
