// The print component of a script editor window: a QsciPrinter that
// prints a copy of the editor's text (with its font and, when asked, its
// colouring) under the window's print settings: margins (with a gutter and
// mirrored margins), header and footer lines with their fonts, alignments,
// frames and macros ($PAGENUM$, $PAGECOUNT$, $TIME$, $DATE$, $TITLE$), line
// numbers (in the text or in the left margin), colours or black on white,
// and wrapped or cut lines. The same printer serves printing and the
// preview: each renders every page through Render.
#pragma once

#include <QFont>
#include <Qsci/qsciprinter.h>

#include <memory>
#include <optional>
#include <string>

#include "scripts/model/HighlightRules.h"
#include "scripts/model/PrintSettings.h"

class QPainter;

namespace vespera::ui {

class ScriptEditControl;

class ScriptPrinter : public QsciPrinter {
 public:
  explicit ScriptPrinter(PrinterMode mode = HighResolution);
  ~ScriptPrinter() override;

  PrintSettings& Settings() { return settings_; }
  const PrintSettings& Settings() const { return settings_; }

  // Takes the text to print, its font and the colouring rules (none: plain).
  void Attach(const std::string& bytes, const QFont& font, std::optional<HighlightRules> rules);
  void Attach(const ScriptEditControl& editor, const QFont& font, std::optional<HighlightRules> rules);

  // Renders the document on `painter`, open on this printer: every page
  // of the printer's page range (all when none is set). Returns the number
  // of pages the document has (0 for an empty text).
  int Render(QPainter& painter);
  // Opens a painter on the printer and renders.
  int Print();

  int PageCount() const { return pageCount_; }

  void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override;

 private:
  void PrepareView();
  double Px(double mm) const;
  // Draws (when `drawing`) the header or footer and returns its height in
  // pixels with its frame margin.
  int LayOut(QPainter& painter, bool drawing, const HeaderFooter& part, bool header, int page, int left, int right,
             int edgeY);

  PrintSettings settings_;
  std::unique_ptr<ScriptEditControl> view_;
  QFont font_;
  std::optional<HighlightRules> rules_;
  int pageCount_ = 0;
  bool counting_ = false;
  int countedPages_ = 0;
  QString time_;
  QString date_;
};

// A header or footer font as a QFont and back (the colour stays apart).
QFont QFontOf(const PrintFont& font);
PrintFont PrintFontOf(const QFont& font, std::uint32_t rgb);

}  // namespace vespera::ui
