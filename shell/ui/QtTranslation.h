// Qt's own windows (the colour, font and file dialogs, the buttons Qt
// names itself) speak the program's language where Qt ships a translation
// of it ("qtbase_<code>.qm" in Qt's translations folder); elsewhere, and
// in English, they keep Qt's English texts.
#pragma once

#include <string>

namespace vespera::ui {

// Puts Qt's translation of the language of our language file `languageName`
// in place of the one before (none for English, a name not ours, or a
// language Qt has no translation of). True when one is in use.
bool UseQtTranslation(const std::string& languageName);

}  // namespace vespera::ui
