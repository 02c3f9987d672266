/*
 * Swaps Qt's own translator for the program's language; at most one stays installed, held in a
 * function-local static across calls.
 */
#include "shell/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "shell/core/Language.h"

namespace vespera::ui {

bool UseQtTranslation(const std::string& languageName) {
  static std::unique_ptr<QTranslator> installed;
  // The previous translator is removed first, so any failure below leaves Qt's English texts in
  // place.
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const std::string code = shell::QtLanguageCode(languageName);
  if (code.empty()) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QString::fromStdString("qtbase_" + code), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  installed = std::move(translator);
  return true;
}

}  // namespace vespera::ui
