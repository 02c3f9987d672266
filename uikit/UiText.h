// Texts of the windows: message-table entries (UTF-8) and the 8-bit names
// and texts of images and objects, which are shown through Latin-1 and
// taken back byte for byte, never re-encoded.
#pragma once

#include <QString>
#include <string>

namespace vespera::ui {

// A message-table text for a control.
QString MsgText(int messageId);
// An 8-bit name from an image, an object or a table file, shown through Latin-1.
QString Latin1Text(const std::string& bytes);
// The bytes of a text shown through Latin-1 (characters above U+00FF,
// which such a text never holds, become "?").
std::string Latin1Bytes(const QString& text);

}  // namespace vespera::ui
