// The print preview of the script editor (TTestPrintPreviewDlg): the pages
// of a ScriptPrinter with first, previous, next and last page, the zoom
// (whole page, page width, 25 to 400 percent; a left click on the page
// zooms in, any other button zooms out), printing from the preview and
// the page shown in the status bar.
#pragma once

#include <QDialog>

class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QToolButton;

namespace vespera::ui {

class ScriptPrinter;

// The preview's scale: a mode and the percent the custom mode shows.
struct PreviewZoom {
  enum class Mode { WholePage, PageWidth, Percent };
  Mode ScaleMode = Mode::WholePage;
  int Percent = 100;
  bool operator==(const PreviewZoom&) const = default;
};
// A mouse button pressed on the page: the left button shows 100 percent
// from the whole page and doubles the percent otherwise (400 at most); any
// other button halves it (25 at least).
PreviewZoom ZoomAfterClick(PreviewZoom zoom, bool leftButton);
// A zoom menu item by its tag: -1 whole page, -2 page width, else percent.
PreviewZoom ZoomOfTag(PreviewZoom zoom, int tag);

class TTestPrintPreviewDlg : public QDialog {
  Q_OBJECT

 public:
  TTestPrintPreviewDlg(ScriptPrinter& printer, QWidget* parent = nullptr);
  ~TTestPrintPreviewDlg() override;

  int CurrentPage() const;
  int PageCount() const;
  const PreviewZoom& Zoom() const { return zoom_; }
  void SetZoom(const PreviewZoom& zoom);

  void FirstCmd();
  void PrevCmd();
  void NextCmd();
  void LastCmd();
  void ZoomCmd();
  // Prints the document on the printer; a printer with nowhere to print
  // (no printer, no file) asks for a PDF file first. False when nothing was printed.
  bool PrintCmd();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ShowPage(int page);
  void UpdateStatus();

  ScriptPrinter& printer_;
  PreviewZoom zoom_;
  QPrintPreviewWidget* preview_;
  QLabel* status0_;
  QLabel* status1_;
  QMenu* PopupMenu1_;
};

// Asks for a PDF file and sets `printer` up to write it. False when cancelled.
bool AskPdfTarget(ScriptPrinter& printer);
// AskPdfTarget when `printer` has nowhere to print (no printer, no file).
bool EnsurePrintTarget(ScriptPrinter& printer);

}  // namespace vespera::ui
