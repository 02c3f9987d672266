// Editor windows that take their texts from the message table implement
// this, so a language switch can re-apply the texts of every open editor.
// Windows that do not (the still viewer among them) keep their texts until
// they are opened again.
#pragma once

namespace vespera::ui {

class LanguageAware {
 public:
  virtual ~LanguageAware() = default;
  // Re-applies the window's texts from the message table; changes nothing else.
  virtual void CambiaIdioma() = 0;
};

}  // namespace vespera::ui
