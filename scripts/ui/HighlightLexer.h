// The script editor's colouring: a QScintilla lexer that colours by the
// rules of a ".hgl" file (scripts/model/HighlightRules.h). Style 0 is text
// that no group colours; group i has style StyleOfGroup(i) (Scintilla's
// own styles 32..39 are passed over). Only the lines Scintilla asks for are
// scanned; an open block comment is carried in each line's state.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "scripts/model/HighlightRules.h"

namespace vespera::ui {

class HighlightLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  explicit HighlightLexer(QObject* parent = nullptr);
  ~HighlightLexer() override;

  // Takes new rules and colours the editor's text again.
  void SetRules(const HighlightRules& rules);
  const HighlightRules& Rules() const;
  // The font every style starts from (the editor font); groups add their style.
  void SetBaseFont(const QFont& font);
  const QFont& BaseFont() const { return baseFont_; }

  static int StyleOfGroup(int group);

  const char* language() const override { return "Vespera"; }
  QString description(int style) const override;
  void styleText(int start, int end) override;

 private:
  void ApplyStyles();

  std::unique_ptr<HighlightScanner> scanner_;
  QFont baseFont_;
  std::vector<StyledRun> runs_;  // reused between calls
  std::string styles_;           // the style of each byte styled, reused between calls
};

}  // namespace vespera::ui
