/*
 * Shows the pages a ScriptPrinter renders inside a QPrintPreviewWidget and drives them from a
 * toolbar, a zoom menu and mouse presses on the page. Every zoom change goes through SetZoom,
 * which stores a PreviewZoom and maps it onto the widget's fit modes or zoom factor. The free
 * ZoomAfterClick and ZoomOfTag compute the next zoom from the stored one. Page moves go through
 * ShowPage, which clamps the page and refreshes the page label. The button texts are filled in
 * showEvent, and printing first makes sure the printer has somewhere to print.
 */
#include "scripts/ui/PrintPreviewDialog.h"

#include <QAction>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "scripts/ui/ScriptPrinter.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

namespace vespera::ui {

// Doubling and halving start from the stored Percent even in the fit modes: in page-width mode
// with Percent 100 a left click gives 200, at 300 it gives 400 (600 capped), and a right click at
// 40 gives 25 (20 raised).
PreviewZoom ZoomAfterClick(PreviewZoom zoom, bool leftButton) {
  if (leftButton) {
    zoom.Percent = zoom.ScaleMode == PreviewZoom::Mode::WholePage ? 100 : std::min(zoom.Percent * 2, 400);
  } else {
    zoom.Percent = std::max(zoom.Percent / 2, 25);
  }
  zoom.ScaleMode = PreviewZoom::Mode::Percent;
  return zoom;
}

// The fit modes keep the old Percent, so a later click doubles or halves the last percent chosen;
// tag 50 gives Percent mode at 50.
PreviewZoom ZoomOfTag(PreviewZoom zoom, int tag) {
  if (tag == -1) {
    zoom.ScaleMode = PreviewZoom::Mode::WholePage;
  } else if (tag == -2) {
    zoom.ScaleMode = PreviewZoom::Mode::PageWidth;
  } else {
    zoom.ScaleMode = PreviewZoom::Mode::Percent;
    zoom.Percent = tag;
  }
  return zoom;
}

// A native printer needs a name; any output file name also counts, so a file chosen once is used
// again without asking.
bool EnsurePrintTarget(ScriptPrinter& printer) {
  const bool hasPrinter = printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
  if (hasPrinter || !printer.outputFileName().isEmpty()) return true;
  return AskPdfTarget(printer);
}

bool AskPdfTarget(ScriptPrinter& printer) {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = Msg(kMsgPrintToPdf);
  request.filter = "PDF (*.pdf)|*.pdf";
  request.defaultExt = "pdf";
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  // A cancelled dialog or an empty path leaves the printer's format and file as they were.
  if (!choice.accepted || choice.path().empty()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(choice.path()));
  return true;
}

TTestPrintPreviewDlg::TTestPrintPreviewDlg(ScriptPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer) {
  setObjectName("TestPrintPreviewDlg");
  setWindowTitle(MsgText(kMsgPrintPreviewCaption));
  resize(640, 720);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = Make<QToolBar>(this, "ToolBar1");
  outer->addWidget(bar);
  preview_ = new QPrintPreviewWidget(&printer_, this);
  preview_->setObjectName("SynEditPrintPreview");
  outer->addWidget(preview_, 1);
  auto* status = Make<QStatusBar>(this, "StatusBar");
  status0_ = new QLabel(status);
  status0_->setObjectName("StatusPanel0");
  status0_->setMinimumWidth(400);
  status1_ = new QLabel(status);
  status1_->setObjectName("StatusPanel1");
  status1_->setMinimumWidth(100);
  status->addWidget(status0_, 1);
  status->addPermanentWidget(status1_);
  outer->addWidget(status);

  // Each command is a QAction added to the dialog, so its shortcut works while the dialog is the
  // active window, and a tool button shows it; the button gets no text here, since showEvent sets
  // the texts.
  auto command = [&](const char* button, const char* action, QStyle::StandardPixmap icon, const QKeySequence& key,
                     auto fn) {
    auto* a = new QAction(style()->standardIcon(icon), QString(), this);
    a->setObjectName(action);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, fn);
    addAction(a);
    auto* b = Make<QToolButton>(bar, button);
    b->setDefaultAction(a);
    bar->addWidget(b);
    return b;
  };
  command("FirstBtn", "FirstCmd", QStyle::SP_MediaSkipBackward, QKeySequence(Qt::ALT | Qt::Key_F), [this] { FirstCmd(); });
  command("PrevBtn", "PrevCmd", QStyle::SP_MediaSeekBackward, QKeySequence(Qt::ALT | Qt::Key_P), [this] { PrevCmd(); });
  command("NextBtn", "NextCmd", QStyle::SP_MediaSeekForward, QKeySequence(Qt::ALT | Qt::Key_N), [this] { NextCmd(); });
  command("LastBtn", "LastCmd", QStyle::SP_MediaSkipForward, QKeySequence(Qt::ALT | Qt::Key_L), [this] { LastCmd(); });
  QToolButton* zoom = command("ToolButton3", "ZoomCmd", QStyle::SP_FileDialogContentsView,
                              QKeySequence(Qt::ALT | Qt::Key_Z), [this] { ZoomCmd(); });
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  // A null name marks a separator; the tag goes into the item's data and into its handler.
  const std::tuple<const char*, const char*, int> items[] = {
      {"Fitto1", "Whole page", -1}, {"Pagewidth1", "Page width", -2}, {nullptr, nullptr, 0},
      {"N251", "25%", 25},          {"N501", "50%", 50},              {"N1001", "100%", 100},
      {"N2001", "200%", 200},       {"N4001", "400%", 400}};
  for (auto [name, text, tag] : items) {
    if (!name) {
      PopupMenu1_->addSeparator();
      continue;
    }
    QAction* a = PopupMenu1_->addAction(QString::fromLatin1(text));
    a->setObjectName(name);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag = tag] { SetZoom(ZoomOfTag(zoom_, tag)); });
  }
  zoom->setMenu(PopupMenu1_);
  // The button's main part runs ZoomCmd (whole page) and its arrow opens the menu.
  zoom->setPopupMode(QToolButton::MenuButtonPopup);
  bar->addSeparator();
  command("PrintBtn", "PrintCmd", QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintCmd(); });
  command("CloseBtn", "CloseCmd", QStyle::SP_DialogCloseButton, QKeySequence(Qt::ALT | Qt::Key_C), [this] { reject(); });

  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
    // Only requests for this dialog's own printer are rendered; Render paints the pages into the
    // one painter.
    if (target != &printer_) return;
    QPainter painter(target);
    printer_.Render(painter);
  });
  connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateStatus(); });
  // Presses on the page reach the viewports of the preview's inner graphics views, not the preview
  // widget itself, so the filter goes on those.
  for (QGraphicsView* view : preview_->findChildren<QGraphicsView*>()) view->viewport()->installEventFilter(this);
}

TTestPrintPreviewDlg::~TTestPrintPreviewDlg() = default;

void TTestPrintPreviewDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The hints: the tool tip before "|", the status bar text after it.
  const char* const buttons[] = {"FirstBtn", "PrevBtn", "NextBtn", "LastBtn", "ToolButton3", "PrintBtn", "CloseBtn"};
  // The hint ids are consecutive from kMsgPreviewFirst, in the order of the buttons array. A hint
  // "Next|Show the next page" gives the tip "Next" and the status text "Show the next page"; with
  // no "|" the whole hint is the tip and the status text is empty.
  for (int i = 0; i < 7; ++i) {
    const QString hint = MsgText(kMsgPreviewFirst + i);
    auto* b = findChild<QToolButton*>(buttons[i]);
    const QString tip = hint.section('|', 0, 0);
    b->defaultAction()->setText(tip);
    b->defaultAction()->setToolTip(tip);
    b->defaultAction()->setStatusTip(hint.section('|', 1));
    b->setAccessibleName(tip);
  }
  // The pages are rendered again on each show, then the stored zoom is applied and the first page
  // shown.
  preview_->updatePreview();
  SetZoom(zoom_);
  ShowPage(1);
}

bool TTestPrintPreviewDlg::event(QEvent* e) {
  // Status tips of the hovered buttons travel up to the dialog, which has no status bar handling
  // of its own, so they go into the left panel and stop here.
  if (e->type() == QEvent::StatusTip) {
    status0_->setText(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

bool TTestPrintPreviewDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    // Every press on a filtered viewport counts as a zoom click and is consumed, so the view never
    // gets it.
    SetZoom(ZoomAfterClick(zoom_, static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton));
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

int TTestPrintPreviewDlg::CurrentPage() const { return preview_->currentPage(); }
int TTestPrintPreviewDlg::PageCount() const { return preview_->pageCount(); }

void TTestPrintPreviewDlg::SetZoom(const PreviewZoom& zoom) {
  zoom_ = zoom;
  switch (zoom_.ScaleMode) {
    case PreviewZoom::Mode::WholePage: preview_->fitInView(); break;
    case PreviewZoom::Mode::PageWidth: preview_->fitToWidth(); break;
    case PreviewZoom::Mode::Percent:
      preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
      preview_->setZoomFactor(zoom_.Percent / 100.0);
      break;
  }
}

void TTestPrintPreviewDlg::ShowPage(int page) {
  // With no pages only the label is refreshed. Otherwise out-of-range pages are clamped: PrevCmd
  // on page 1 asks for 0 and stays on 1.
  if (PageCount() < 1) return UpdateStatus();
  preview_->setCurrentPage(std::clamp(page, 1, PageCount()));
  UpdateStatus();
}

void TTestPrintPreviewDlg::UpdateStatus() { status1_->setText(" Page: " + QString::number(CurrentPage())); }

void TTestPrintPreviewDlg::FirstCmd() { ShowPage(1); }
void TTestPrintPreviewDlg::PrevCmd() { ShowPage(CurrentPage() - 1); }
void TTestPrintPreviewDlg::NextCmd() { ShowPage(CurrentPage() + 1); }
void TTestPrintPreviewDlg::LastCmd() { ShowPage(PageCount()); }
void TTestPrintPreviewDlg::ZoomCmd() { SetZoom(ZoomOfTag(zoom_, -1)); }

bool TTestPrintPreviewDlg::PrintCmd() {
  if (!EnsurePrintTarget(printer_)) return false;
  // A negative result from Print is a failure and shows kMsgNotPrinted; a cancelled PDF prompt
  // returns false with no message.
  if (printer_.Print() < 0) {
    ShowError(kMsgNotPrinted);
    return false;
  }
  return true;
}

}  // namespace vespera::ui
