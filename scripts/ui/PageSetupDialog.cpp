/*
 * The print page setup dialog has a margins tab (ten margins in a chosen unit, plus print options)
 * and a header/footer tab with left, centre and right boxes for the header and for the footer,
 * each line with its own font. SetValues fills the controls from print settings and GetValues
 * reads them back, keeping the margins in margins_. Changing the unit reads the margins in the old
 * unit and shows them in the new one. The toolbar commands work on current_, the header or footer
 * box that last got focus, and are enabled only while that box has focus.
 */
#include "scripts/ui/PageSetupDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "scripts/ui/ScriptPrinter.h"
#include "uikit/Controls.h"
#include "uikit/QtColour.h"
#include "uikit/UiText.h"

namespace vespera::ui {

// A colour shown as a filled box with a dotted outline.
class ColorPreview : public QWidget {
 public:
  // The swatch is a fixed 24 by 16 pixels.
  explicit ColorPreview(QWidget* parent) : QWidget(parent) { setFixedSize(24, 16); }
  std::uint32_t Rgb() const { return rgb_; }
  void SetRgb(std::uint32_t rgb) {
    rgb_ = rgb;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColorOfRgbWord(rgb_));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  std::uint32_t rgb_ = 0;
};

namespace {

// The prompter's colours are 0x00BBGGRR; the print settings' 0xRRGGBB (SwapRedBlue).

const char* const kMarginNames[PrintMargins::kCount] = {
    "EditLeft",   "EditRight",  "EditTop",    "EditBottom",           "EditGutter",
    "EditHeader", "EditFooter", "EditLeftHFTextIndent", "EditRightHFTextIndent", "EditHFInternalMargin"};
// Same order as kMarginNames: index i is margin i of PrintMargins.
const char* const kMarginLabels[PrintMargins::kCount] = {
    "Left:",   "Right:",  "Top:",    "Bottom:",          "Gutter:",
    "Header:", "Footer:", "Left indent:", "Right indent:", "Internal margin:"};

// Selects the whole block that holds the cursor's position.
QTextCursor LineCursor(QTextEdit* box) {
  // The returned cursor selects the whole block, without the block separator, leaving the box's
  // own cursor where it is.
  QTextCursor c = box->textCursor();
  c.movePosition(QTextCursor::StartOfBlock);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  return c;
}

// The format of a line: that of its first character (the block's own when empty).
QTextCharFormat LineFormat(const QTextBlock& block) {
  // A block's length counts its separator, so a length of 1 is an empty line; that line's format
  // is the block's char format.
  if (block.length() <= 1) return block.charFormat();
  QTextCursor c(block);
  // A cursor's char format is that of the character before it, so moving one step gives the first
  // character's format.
  c.movePosition(QTextCursor::NextCharacter);
  return c.charFormat();
}

}  // namespace

TPageSetupDlg::TPageSetupDlg(QWidget* parent) : QDialog(parent), margins_() {
  setObjectName("PageSetupDlg");
  setWindowTitle(MsgText(kMsgPageSetupCaption));
  auto* outer = new QVBoxLayout(this);
  PageControl_ = Make<QTabWidget>(this, "PageControl");
  PageControl_->addTab(BuildMarginsTab(), QString());
  PageControl_->addTab(BuildHeaderFooterTab(), QString());
  outer->addWidget(PageControl_, 1);
  auto* buttons = new QHBoxLayout;
  auto* ok = MakeButton(this, "OKBtn");
  auto* cancel = MakeButton(this, "CancelBtn");
  ok->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(PageControl_, &QTabWidget::currentChanged, this, [this] { UpdateCommands(); });
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommands(); });
  // margins_ is value-initialised, so the edits first show the default margins.
  WriteMargins(margins_);
  SetCurrentBox(header_.Boxes[0]);
  resize(600, 520);
}

// The focus connection is dropped here, before the child widgets are destroyed, so focus moves
// during teardown cannot run UpdateCommands on a partly destroyed dialog.
TPageSetupDlg::~TPageSetupDlg() { disconnect(focusWatch_); }

QWidget* TPageSetupDlg::BuildMarginsTab() {
  auto* tab = new QWidget;
  tab->setObjectName("Margins");
  auto* grid = new QGridLayout(tab);
  for (int i = 0; i < PrintMargins::kCount; ++i) {
    QLineEdit* edit = Make<QLineEdit>(tab, kMarginNames[i]);
    edit->setMaximumWidth(90);
    QLabel* label = MakeLabel(tab, (std::string("Label") + kMarginNames[i]).c_str(), edit);
    label->setText(kMarginLabels[i]);
    // Margins 0-4 fill columns 0-1 and margins 5-9 fill columns 2-3. For example, i = 7 goes to
    // row 2, with its label in column 2 and its edit in column 3.
    grid->addWidget(label, i % 5, (i / 5) * 2);
    grid->addWidget(edit, i % 5, (i / 5) * 2 + 1);
    edits_[static_cast<std::size_t>(i)] = edit;
  }
  CBUnits_ = Make<QComboBox>(tab, "CBUnits");
  // The item order matches MarginUnit, because the index is cast straight to that type.
  CBUnits_->addItems({"mm", "cm", "Inches", "Thousandths Of Inches"});
  QLabel* units = MakeLabel(tab, "LabelUnits", CBUnits_);
  units->setText(QStringLiteral("Units:"));
  grid->addWidget(units, 5, 0);
  grid->addWidget(CBUnits_, 5, 1, 1, 3);
  auto check = [&](const char* name, const char* text, int row, int column) {
    auto* box = Make<QCheckBox>(tab, name);
    box->setMinimumWidth(160);
    box->setText(text);
    grid->addWidget(box, row, column, 1, 2);
    return box;
  };
  CBMirrorMargins_ = check("CBMirrorMargins", "Mirror margins", 6, 0);
  CBLineNumbers_ = check("CBLineNumbers", "Line numbers", 7, 0);
  CBLineNumbersInMargin_ = check("CBLineNumbersInMargin", "Print line numbers in margin", 8, 0);
  CBHighlight_ = check("CBHighlight", "Syntax print", 6, 2);
  CBColors_ = check("CBColors", "Use colors", 7, 2);
  CBWrap_ = check("CBWrap", "Wrap lines", 8, 2);
  // The stretch row and column keep the controls packed at the top left.
  grid->setRowStretch(9, 1);
  grid->setColumnStretch(4, 1);
  connect(CBUnits_, &QComboBox::currentIndexChanged, this, [this](int index) { UnitsChanged(index); });
  return tab;
}

QWidget* TPageSetupDlg::BuildPart(const char* prefix, PartControls& part, bool header) {
  auto* group = new QGroupBox(header ? QStringLiteral("Header") : QStringLiteral("Footer"));
  auto* grid = new QGridLayout(group);
  const char* const places[3] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    // The name is, for example, "REHeaderLeft" for the header's left box.
    const std::string name = std::string("RE") + prefix + places[i];
    auto* box = Make<QTextEdit>(group, name.c_str());
    box->setAcceptRichText(false);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setMinimumHeight(60);
    // The filter reports this box's FocusIn, which makes it the current box.
    box->installEventFilter(this);
    QLabel* label = MakeLabel(group, ("Label" + name).c_str(), box);
    label->setText(QString(places[i]) + ":");
    grid->addWidget(label, 0, i);
    grid->addWidget(box, 1, i);
    part.Boxes[static_cast<std::size_t>(i)] = box;
    connect(box, &QTextEdit::cursorPositionChanged, this, [this] { UpdateCommands(); });
  }
  auto check = [&](const char* what, const char* text) {
    auto* b = Make<QCheckBox>(group, (std::string("CB") + prefix + what).c_str());
    b->setText(text);
    return b;
  };
  part.Mirror = check("Mirror", "Mirror position");
  part.Line = check("Line", header ? "Line under" : "Line above");
  part.Box = check("Box", "Box");
  part.Shadow = check("Shadow", "Shadow");
  auto* row = new QHBoxLayout;
  for (QCheckBox* b : {part.Mirror, part.Line, part.Box, part.Shadow}) row->addWidget(b);
  auto colour = [&](const char* what, const char* text, ColorPreview*& preview) {
    preview = new ColorPreview(group);
    preview->setObjectName((std::string("PB") + prefix + what).c_str());
    auto* button = MakeButton(group, (std::string(prefix) + what + "ColorBtn").c_str());
    button->setText(text);
    row->addWidget(preview);
    row->addWidget(button);
    // The colour chooser works in the prompter's 0x00BBGGRR order, so the value is swapped going
    // in and coming back. A cancelled choice leaves the colour as it was.
    connect(button, &QPushButton::clicked, this, [preview] {
      if (const auto chosen = CurrentPrompter().ChooseColor(SwapRedBlue(preview->Rgb())))
        preview->SetRgb(SwapRedBlue(*chosen));
    });
  };
  colour("Line", "Line color", part.LineColor);
  colour("Shadow", "Shadow color", part.ShadowColor);
  row->addStretch(1);
  grid->addLayout(row, 2, 0, 1, 3);
  return group;
}

QWidget* TPageSetupDlg::BuildHeaderFooterTab() {
  auto* tab = new QWidget;
  tab->setObjectName("HeaderFooter");
  auto* layout = new QVBoxLayout(tab);
  toolBar_ = Make<QToolBar>(tab, "ToolBar1");
  auto command = [this](const char* name, const char* text, auto fn) {
    auto* a = new QAction(QString::fromLatin1(text), this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, fn);
    toolBar_->addAction(a);
    commands_.push_back(a);
    return a;
  };
  // Each macro is inserted as plain text at the current box's cursor.
  command("PageNumCmd", "Page number", [this] { InsertMacro("$PAGENUM$"); });
  command("PagesCmd", "Pages", [this] { InsertMacro("$PAGECOUNT$"); });
  command("TimeCmd", "Time", [this] { InsertMacro("$TIME$"); });
  command("DateCmd", "Date", [this] { InsertMacro("$DATE$"); });
  command("TitleCmd", "Title", [this] { InsertMacro("$TITLE$"); });
  toolBar_->addSeparator();
  command("FontCmd", "Font...", [this] { ChooseLineFont(); });
  command("BoldCmd", "Bold", [this] { ToggleLineStyle(0); });
  command("ItalicCmd", "Italic", [this] { ToggleLineStyle(1); });
  command("UnderlineCmd", "Underline", [this] { ToggleLineStyle(2); });
  // The buttons leave the focus in the box they work on.
  for (QAction* a : commands_)
    if (QWidget* w = toolBar_->widgetForAction(a)) w->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(toolBar_);
  layout->addWidget(BuildPart("Header", header_, true));
  layout->addWidget(BuildPart("Footer", footer_, false));
  return tab;
}

void TPageSetupDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts again on the header's left box and the first tab, and takes the captions
  // from the current messages.
  SetCurrentBox(header_.Boxes[0]);
  PageControl_->setCurrentIndex(0);
  // "&" is a mnemonic in a tab's text: the message's "&" shows as itself.
  PageControl_->setTabText(0, MsgText(kMsgMarginsOptions).replace('&', "&&"));
  PageControl_->setTabText(1, MsgText(kMsgHeaderFooter).replace('&', "&&"));
  // The buttons are found by the object names they were given in the constructor.
  findChild<QPushButton*>("OKBtn")->setText(MsgText(kMsgOk));
  findChild<QPushButton*>("CancelBtn")->setText(MsgText(kMsgCancel));
  UpdateCommands();
}

bool TPageSetupDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* box = qobject_cast<QTextEdit*>(watched)) SetCurrentBox(box);
  return QDialog::eventFilter(watched, event);
}

void TPageSetupDlg::SetCurrentBox(QTextEdit* box) {
  current_ = box;
  UpdateCommands();
}

void TPageSetupDlg::UpdateCommands() {
  // This runs on tab changes, focus changes and cursor moves; the toolbar buttons take no focus,
  // so clicking one leaves the box focused.
  const bool focused = current_ && current_->hasFocus();
  for (QAction* a : commands_) a->setEnabled(focused);
}

// ---------------------------------------------------------------- margins

bool TPageSetupDlg::ReadMargins(PrintMargins& margins) {
  // During a unit change the combo already shows the new unit, so the unit is not read from it and
  // the margins are read in margins.Unit, the old one. max(0, ...) turns "no selection" (-1) into
  // the first unit.
  if (!converting_) margins.Unit = static_cast<MarginUnit>(std::max(0, CBUnits_->currentIndex()));
  bool all = true;
  for (int i = 0; i < PrintMargins::kCount; ++i) {
    bool ok = false;
    const double value = locale_.toDouble(edits_[static_cast<std::size_t>(i)]->text().trimmed(), &ok);
    // Reading stops at the first edit that is not a number. Margins before it are already set,
    // later ones keep their old values, the error is shown and that edit gets focus if the dialog
    // is visible.
    if (!ok) {
      ShowError(kMsgInvalidNumber);
      if (isVisible()) edits_[static_cast<std::size_t>(i)]->setFocus();
      all = false;
      break;
    }
    margins.SetInUnit(i, value);
  }
  // Mirror margins is read even when a margin failed.
  margins.MirrorMargins = CBMirrorMargins_->isChecked();
  return all;
}

void TPageSetupDlg::WriteMargins(const PrintMargins& margins) {
  {
    // Blocking signals keeps setCurrentIndex from running UnitsChanged, which would convert the
    // margins a second time.
    const QSignalBlocker block(CBUnits_);
    CBUnits_->setCurrentIndex(static_cast<int>(margins.Unit));
  }
  for (int i = 0; i < PrintMargins::kCount; ++i)
    edits_[static_cast<std::size_t>(i)]->setText(locale_.toString(margins.InUnit(i), 'g', 15));
  CBMirrorMargins_->setChecked(margins.MirrorMargins);
}

void TPageSetupDlg::UnitsChanged(int index) {
  // An index of -1 means the combo has no selection, so there is no unit to show.
  if (index < 0) return;
  // Read in the unit shown so far, then show the same margins in the new one.
  converting_ = true;
  // A margin that is not a number stops the read, so that margin and the ones after it keep their
  // old values in margins_ before being shown in the new unit.
  ReadMargins(margins_);
  converting_ = false;
  margins_.Unit = static_cast<MarginUnit>(index);
  WriteMargins(margins_);
}

void TPageSetupDlg::accept() {
  // A margin that is no number keeps the dialog open on its edit.
  PrintMargins check = margins_;
  if (!ReadMargins(check)) return;
  QDialog::accept();
}

// ---------------------------------------------------------------- header and footer

void TPageSetupDlg::PartToBoxes(const HeaderFooter& part, PartControls& c) {
  // FixLines runs on a copy, so the caller's part is not changed.
  HeaderFooter fixed = part;
  fixed.FixLines();
  const QFont font = QFontOf(fixed.DefaultFont);
  for (QTextEdit* box : c.Boxes) {
    box->clear();
    // Each box is emptied and given the part's default font, so text typed into an empty box uses
    // that font.
    box->setCurrentFont(font);
    box->document()->setDefaultFont(font);
  }
  c.Line->setChecked(fixed.FrameTypes & kFrameLine);
  c.Box->setChecked(fixed.FrameTypes & kFrameBox);
  c.Shadow->setChecked(fixed.FrameTypes & kFrameShadow);
  c.LineColor->SetRgb(fixed.LineColor);
  c.ShadowColor->SetRgb(fixed.ShadowColor);
  c.Mirror->setChecked(fixed.MirrorPosition);
  for (const HeaderFooterLine& line : fixed.Lines) {
    // Left lines go to box 0, right lines to box 2 and any other alignment to the centre box.
    QTextEdit* box = c.Boxes[line.Alignment == kAlignLeft ? 0 : line.Alignment == kAlignRight ? 2 : 1];
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // Each line after the first in a box starts a new block.
    if (!box->document()->isEmpty()) cursor.insertBlock();
    QTextCharFormat format;
    format.setFont(QFontOf(line.Font));
    format.setForeground(QColorOfRgbWord(line.Font.Rgb));
    cursor.insertText(QString::fromLatin1(line.Text), format);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
    // The block format is set too, so an empty line keeps its font and colour when LineFormat
    // reads it back.
    cursor.setBlockCharFormat(format);
  }
}

void TPageSetupDlg::BoxesToPart(const PartControls& c, HeaderFooter& part) const {
  part.FrameTypes = (c.Line->isChecked() ? kFrameLine : 0) | (c.Box->isChecked() ? kFrameBox : 0) |
                    (c.Shadow->isChecked() ? kFrameShadow : 0);
  part.LineColor = c.LineColor->Rgb();
  part.ShadowColor = c.ShadowColor->Rgb();
  part.MirrorPosition = c.Mirror->isChecked();
  part.Lines.clear();
  // The boxes are read left, centre, right, and Lines follows that order.
  const std::pair<int, int> order[] = {{0, kAlignLeft}, {1, kAlignCenter}, {2, kAlignRight}};
  for (auto [index, alignment] : order) {
    const QTextDocument* doc = c.Boxes[static_cast<std::size_t>(index)]->document();
    // An empty box gives no lines; a non-empty one gives one line per block, empty blocks
    // included.
    if (doc->isEmpty()) continue;
    int number = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      // LineNumber counts from 1 within each box.
      ++number;
      const QTextCharFormat format = LineFormat(block);
      // A line whose format has no foreground brush is stored as black.
      const QColor colour = format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
      HeaderFooterLine line;
      line.Text = Latin1Bytes(block.text());
      line.Font = PrintFontOf(format.font(), RgbWordOf(colour));
      line.LineNumber = number;
      line.Alignment = alignment;
      part.Lines.push_back(line);
    }
  }
}

void TPageSetupDlg::InsertMacro(const QString& macro) {
  if (!current_) return;
  // insertText replaces any selection in the box.
  current_->textCursor().insertText(macro);
}

void TPageSetupDlg::ToggleLineStyle(int style) {
  if (!current_) return;
  // Only the selection start is kept, so the restored cursor has no selection.
  const int keep = current_->textCursor().selectionStart();
  QTextCursor line = LineCursor(current_);
  // The whole line takes the first character's font with one style flipped, so mixed styles within
  // a line become one.
  QTextCharFormat format = LineFormat(line.block());
  QFont font = format.font();
  if (style == 0) font.setBold(!font.bold());
  if (style == 1) font.setItalic(!font.italic());
  if (style == 2) font.setUnderline(!font.underline());
  format.setFont(font);
  line.setCharFormat(format);
  line.setBlockCharFormat(format);
  QTextCursor restore = current_->textCursor();
  restore.setPosition(keep);
  current_->setTextCursor(restore);
}

void TPageSetupDlg::ChooseLineFont() {
  if (!current_) return;
  const int keep = current_->textCursor().selectionStart();
  QTextCursor line = LineCursor(current_);
  QTextCharFormat format = LineFormat(line.block());
  const QFont font = format.font();
  TEditorFont initial;
  initial.Name = font.family().toStdString();
  // pointSize() is -1 for a font sized in pixels, so the chooser then starts at 10.
  initial.SetSize(font.pointSize() > 0 ? font.pointSize() : 10);
  initial.StyleFlags = (font.bold() ? TEditorFont::Bold : 0) | (font.italic() ? TEditorFont::Italic : 0) |
                       (font.underline() ? TEditorFont::Underline : 0);
  if (const auto chosen = CurrentPrompter().ChooseFont(initial)) {
    QFont next(QString::fromStdString(chosen->Name));
    // A chosen size below 1 becomes 1.
    next.setPointSize(std::max(1, static_cast<int>(chosen->Size())));
    next.setBold(chosen->StyleFlags & TEditorFont::Bold);
    next.setItalic(chosen->StyleFlags & TEditorFont::Italic);
    next.setUnderline(chosen->StyleFlags & TEditorFont::Underline);
    format.setFont(next);
    line.setCharFormat(format);
    line.setBlockCharFormat(format);
  }
  // The cursor is put back even when the font chooser is cancelled.
  QTextCursor restore = current_->textCursor();
  restore.setPosition(keep);
  current_->setTextCursor(restore);
}

// ---------------------------------------------------------------- settings

void TPageSetupDlg::SetValues(const PrintSettings& s) {
  // margins_ is kept so that OK and unit changes start from these margins.
  margins_ = s.Margins;
  WriteMargins(margins_);
  CBLineNumbers_->setChecked(s.LineNumbers);
  CBLineNumbersInMargin_->setChecked(s.LineNumbersInMargin);
  CBHighlight_->setChecked(s.Highlight);
  CBColors_->setChecked(s.Colors);
  CBWrap_->setChecked(s.Wrap);
  PartToBoxes(s.Header, header_);
  PartToBoxes(s.Footer, footer_);
}

bool TPageSetupDlg::GetValues(PrintSettings& s) {
  // The other settings are read even when a margin is not a number, and margins_ takes whatever
  // was read. A false return only says that a margin failed.
  const bool ok = ReadMargins(s.Margins);
  margins_ = s.Margins;
  s.LineNumbers = CBLineNumbers_->isChecked();
  s.LineNumbersInMargin = CBLineNumbersInMargin_->isChecked();
  s.Highlight = CBHighlight_->isChecked();
  s.Colors = CBColors_->isChecked();
  s.Wrap = CBWrap_->isChecked();
  BoxesToPart(header_, s.Header);
  BoxesToPart(footer_, s.Footer);
  return ok;
}

}  // namespace vespera::ui
