// The panel editor's controls: the canvas with the command bar below it,
// and the three property tabs beside it. Every control has its design
// name; every field's label is its buddy.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/messages/MessageIds.h"
#include "objects/model/PanelProperties.h"
#include "objects/ui/CappedTextEdit.h"
#include "objects/ui/PanelCanvasView.h"
#include "objects/ui/TForm9.h"
#include "uikit/Controls.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Builds a combo box with its design name. Editable ones use NoInsert, so typed text never becomes
// a new list item. Every box sizes itself to at least six characters unless a caller raises that
// afterwards.
QComboBox* List(QWidget* parent, const char* name, bool editable = false) {
  auto* box = Make<QComboBox>(parent, name);
  box->setEditable(editable);
  if (editable) box->setInsertPolicy(QComboBox::NoInsert);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(6);
  return box;
}

// Builds a line edit whose typing LimitTyping caps at maxLength characters of the given kind. A
// width of 0, the default, leaves the width unbounded; any positive width becomes its maximum.
QLineEdit* Field(QWidget* parent, const char* name, int maxLength, TypingLimit::Chars chars, int width = 0) {
  auto* field = Make<QLineEdit>(parent, name);
  LimitTyping(field, maxLength, chars);
  if (width > 0) field->setMaximumWidth(width);
  return field;
}

// Horizontal slider over [low, high] with a page step of 1, so each page key moves it by one unit,
// and tick marks below.
QSlider* Track(QWidget* parent, const char* name, int low, int high) {
  auto* slider = Make<QSlider>(parent, name);
  slider->setOrientation(Qt::Horizontal);
  slider->setRange(low, high);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

}  // namespace

// The group's title is not set here. The pair pushed into texts_ makes CambiaIdioma set it to the
// message text, padded with one space on each side.
QGroupBox* TForm9::titledGroup(QWidget* parent, const char* name, int message) {
  auto* box = Make<QGroupBox>(parent, name);
  texts_.push_back({box, message});
  return box;
}

// Lays out the whole form: a left column (stretch 1) holding the canvas, the command bar and the
// palette note, with the property tabs to its right, top-aligned. Labels and buttons listed in
// texts_ get their texts only later, from CambiaIdioma.
void TForm9::buildCanvasAndBar() {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  outer->addLayout(left, 1);

  scroll_ = Make<QScrollArea>(this, "ScrollBox1");
  // The canvas sits in the scroll area unresized (widgetResizable false), so it keeps its own size
  // and the area scrolls when that size is larger than the view.
  image1_ = new PanelCanvasView(scroll_);
  scroll_->setWidget(image1_);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  left->addWidget(scroll_, 0, Qt::AlignLeft | Qt::AlignTop);

  auto* bar = Make<QGroupBox>(this, "GroupBox8");
  auto* grid = new QGridLayout(bar);
  comboBox1_ = List(bar, "ComboBox1");
  comboBox2_ = List(bar, "ComboBox2");
  texts_.push_back({MakeLabel(bar, "Label2", comboBox1_), kMsgShowScreen});
  texts_.push_back({MakeLabel(bar, "Label9", comboBox2_), kMsgSelectedWidget});
  // The two labels were pushed just above, so size() - 2 is Label2 and back() is Label9; any push
  // inserted between them would shift these.
  grid->addWidget(texts_[texts_.size() - 2].first, 0, 0);
  grid->addWidget(comboBox1_, 0, 1);
  grid->addWidget(texts_.back().first, 0, 2);
  grid->addWidget(comboBox2_, 0, 3);
  // Grid size runs from 1 to 10; gridSizeChanged unchecks and disables the draw-grid box for sizes
  // 1 and 2.
  trackBar3_ = Track(bar, "TrackBar3", 1, 10);
  texts_.push_back({MakeLabel(bar, "Label27", trackBar3_), kMsgGridSize});
  grid->addWidget(texts_.back().first, 0, 4);
  grid->addWidget(trackBar3_, 0, 5);
  checkBox14_ = Make<QCheckBox>(bar, "CheckBox14");
  texts_.push_back({checkBox14_, kMsgDrawGrid});
  grid->addWidget(checkBox14_, 0, 6);

  button3_ = MakeButton(bar, "Button3");
  texts_.push_back({button3_, kMsgCreateWidget});
  comboBox14_ = List(bar, "ComboBox14");
  comboBox14_->setAccessibleName(QStringLiteral("Type of the new widget"));
  // Item k holds widget type k + 1, the same mapping that typeChanged and MuestraDatosElemento use
  // for comboBox10_.
  for (int t = 1; t <= kWidgetTypeCount; ++t) comboBox14_->addItem(WidgetTypeName(t));
  button4_ = MakeButton(bar, "Button4");
  texts_.push_back({button4_, kMsgEraseWidget});
  button6_ = MakeButton(bar, "Button6");
  texts_.push_back({button6_, kMsgCloneWidget});
  button8_ = MakeButton(bar, "Button8");
  // Button8 and Button9 are not in texts_: CambiaIdioma gives them the copy and paste texts with
  // their '&' removed.
  button9_ = MakeButton(bar, "Button9");
  button7_ = MakeButton(bar, "Button7");
  texts_.push_back({button7_, kMsgMoveToPosition});
  // Filled with move targets by fillElementList.
  comboBox18_ = List(bar, "ComboBox18");
  comboBox18_->setAccessibleName(QStringLiteral("Position to move to"));
  // Row 1 holds the element commands. Row 2 holds the move command, its target list, the
  // relative-positions box spanning two columns, and the lock button.
  grid->addWidget(button3_, 1, 0);
  grid->addWidget(comboBox14_, 1, 1);
  grid->addWidget(button4_, 1, 2);
  grid->addWidget(button6_, 1, 3);
  grid->addWidget(button8_, 1, 4);
  grid->addWidget(button9_, 1, 5);
  grid->addWidget(button7_, 2, 0);
  grid->addWidget(comboBox18_, 2, 1);

  checkBox15_ = Make<QCheckBox>(bar, "CheckBox15");
  texts_.push_back({checkBox15_, kMsgRelativePositions});
  grid->addWidget(checkBox15_, 2, 2, 1, 2);
  speedButton1_ = Make<QToolButton>(bar, "SpeedButton1");
  speedButton1_->setCheckable(true);
  // Fixed text until CambiaIdioma replaces it and sets the tooltip from the lock message.
  speedButton1_->setText(QStringLiteral("Lock"));
  grid->addWidget(speedButton1_, 2, 4);

  auto* background = titledGroup(bar, "GroupBox6", kMsgMpegBackground);
  auto* backgroundRow = new QHBoxLayout(background);
  // Editable, so a background not in the list can be typed; CambiaIdioma renames item 0 to the
  // "nothing" message when the list has items.
  comboBox19_ = List(background, "ComboBox19", true);
  comboBox19_->setAccessibleName(QStringLiteral("MPEG-2 background"));
  comboBox19_->setMinimumContentsLength(14);
  bitBtn7_ = MakeButton(background, "BitBtn7");
  texts_.push_back({bitBtn7_, kMsgViewBackground});
  backgroundRow->addWidget(comboBox19_, 1);
  backgroundRow->addWidget(bitBtn7_);
  grid->addWidget(background, 3, 0, 1, 4);

  // OK and Cancel share row 3 with the background group, which spans columns 0 to 3.
  button1_ = MakeButton(bar, "Button1");
  texts_.push_back({button1_, kMsgOk});
  button2_ = MakeButton(bar, "Button2");
  texts_.push_back({button2_, kMsgCancel});
  button1_->setDefault(false);
  grid->addWidget(button1_, 3, 5);
  grid->addWidget(button2_, 3, 6);
  left->addWidget(bar);

  // Hidden when built. Its dark red text is set by CambiaIdioma.
  paletteNote_ = Make<QLabel>(this, "LabelPaletteNote");
  paletteNote_->setWordWrap(true);
  paletteNote_->setStyleSheet(QStringLiteral("color: #a00000"));
  paletteNote_->hide();
  left->addWidget(paletteNote_);
  left->addStretch(1);

  pageControl1_ = Make<QTabWidget>(this, "PageControl1");
  auto* tab1 = Make<QWidget>(pageControl1_, "TabSheet1");
  auto* tab2 = Make<QWidget>(pageControl1_, "TabSheet2");
  auto* tab3 = Make<QWidget>(pageControl1_, "TabSheet3");
  // Tabs are added with empty titles, which CambiaIdioma fills by index 0, 1 and 2. The order of
  // these calls therefore fixes which title each tab gets. updateCommandButtons also disables tabs
  // 1 and 2 by index while no element is selected.
  pageControl1_->addTab(tab1, QString());
  pageControl1_->addTab(tab2, QString());
  pageControl1_->addTab(tab3, QString());
  buildPanelTab(tab1);
  buildLookTab(tab2);
  buildBehaviourTab(tab3);
  outer->addWidget(pageControl1_, 0, Qt::AlignTop);
}

// Panel-wide properties, one form row each. The row lambda makes the label the field's buddy and
// registers the label's message in texts_.
void TForm9::buildPanelTab(QWidget* tab) {
  auto* form = new QFormLayout(tab);
  const auto row = [&](QWidget* field, const char* label, int message) {
    QLabel* l = MakeLabel(tab, label, field);
    texts_.push_back({l, message});
    form->addRow(l, field);
  };
  // The three panel method numbers take 4 hex digits each; commitHexFields fills an emptied one
  // with FFFF.
  edit3_ = Field(tab, "Edit3", 4, TypingLimit::Chars::Hex, 60);
  edit4_ = Field(tab, "Edit4", 4, TypingLimit::Chars::Hex, 60);
  edit5_ = Field(tab, "Edit5", 4, TypingLimit::Chars::Hex, 60);
  edit6_ = Field(tab, "Edit6", static_cast<int>(kMaxClassName), TypingLimit::Chars::Latin1, 100);
  comboBox15_ = List(tab, "ComboBox15", true);
  // An editable combo box is limited through its line edit, the part that takes typing.
  LimitTyping(comboBox15_->lineEdit(), static_cast<int>(kMaxElementName));
  row(edit3_, "Label1", kMsgInitMethod);
  row(edit4_, "Label6", kMsgRefreshMethod);
  row(edit5_, "Label5", kMsgFinalMethod);
  row(edit6_, "Label7", kMsgPanelClassName);
  row(comboBox15_, "Label10", kMsgIconLibraryLabel);

  auto* languages = titledGroup(tab, "GroupBox2", kMsgLanguages);
  auto* languageRow = new QHBoxLayout(languages);
  // Five boxes named CheckBox9 to CheckBox13, with messages kMsgLanguage0 to kMsgLanguage0 + 4.
  // Box k is bit k of the panel's language mask in languageBitClicked.
  for (int k = 0; k < 5; ++k) {
    languageBoxes_[static_cast<std::size_t>(k)] =
        Make<QCheckBox>(languages, QString("CheckBox%1").arg(9 + k).toLatin1().constData());
    texts_.push_back({languageBoxes_[static_cast<std::size_t>(k)], kMsgLanguage0 + k});
    languageRow->addWidget(languageBoxes_[static_cast<std::size_t>(k)]);
  }
  form->addRow(languages);
  comboBox3_ = List(tab, "ComboBox3");
  // Default language choices 0 to 4, with the item index equal to the language.
  for (int k = 0; k < 5; ++k) comboBox3_->addItem(QString::number(k));
  row(comboBox3_, "Label8", kMsgDefaultLanguage);
  comboBox4_ = List(tab, "ComboBox4");
  comboBox4_->setMinimumContentsLength(16);
  row(comboBox4_, "Label4", kMsgPaletteLabel);

  // Builds one row holding a colour edit of 6 hex digits and its select button. Both are stored
  // through the reference parameters into the caller's members. The group's title is left to the
  // caller.
  const auto colourBox = [&](const char* name, QLineEdit*& edit, const char* editName, QPushButton*& button,
                             const char* buttonName) {
    auto* box = Make<QGroupBox>(tab, name);
    auto* line = new QHBoxLayout(box);
    edit = Make<QLineEdit>(box, editName);
    LimitTyping(edit, 6, TypingLimit::Chars::Hex);
    edit->setMaximumWidth(80);
    button = MakeButton(box, buttonName);
    texts_.push_back({button, kMsgSelectColour});
    line->addWidget(edit);
    line->addWidget(button);
    form->addRow(box);
    return box;
  };
  QGroupBox* backgroundColour = colourBox("GroupBox7", edit7_, "Edit7", button10_, "Button10");
  // Only the background group is titled through texts_; GroupBox12 takes its title from a host
  // command caption in CambiaIdioma.
  texts_.push_back({backgroundColour, kMsgBackgroundColour});
  groupBox12_ = colourBox("GroupBox12", edit11_, "Edit11", button11_, "Button11");
  edit7_->setAccessibleName(QStringLiteral("Background colour (blue, green, red)"));
  edit11_->setAccessibleName(QStringLiteral("Grid colour (blue, green, red)"));
}

// Element appearance tab. A form for type, name and shown language comes first, then the
// coordinate, font and style groups, the visibility button and the text controls, stacked top to
// bottom.
void TForm9::buildLookTab(QWidget* tab) {
  auto* column = new QVBoxLayout(tab);
  auto* top = new QFormLayout;
  column->addLayout(top);
  // Takes the form and the parent as arguments because its rows go both into the tab and into
  // group boxes.
  const auto row = [&](QFormLayout* form, QWidget* parent, QWidget* field, const char* label, int message) {
    QLabel* l = MakeLabel(parent, label, field);
    texts_.push_back({l, message});
    form->addRow(l, field);
  };
  comboBox10_ = List(tab, "ComboBox10");
  // Index k holds widget type k + 1; typeChanged stores index + 1 back.
  for (int t = 1; t <= kWidgetTypeCount; ++t) comboBox10_->addItem(WidgetTypeName(t));
  edit9_ = Field(tab, "Edit9", static_cast<int>(kMaxElementName), TypingLimit::Chars::Latin1);
  comboBox7_ = List(tab, "ComboBox7");
  for (int k = 0; k < 5; ++k) comboBox7_->addItem(QString::number(k));
  row(top, tab, comboBox10_, "Label25", kMsgWidgetType);
  row(top, tab, edit9_, "Label3", kMsgWidgetName);
  row(top, tab, comboBox7_, "Label11", kMsgShownLanguage);

  auto* coordinates = titledGroup(tab, "GroupBox1", kMsgWidgetCoordinates);
  auto* cgrid = new QGridLayout(coordinates);
  // Index i means X, Y, Width and Height in that order, matching the edits array and the
  // PositionField order that commitPositionField relies on.
  const char* editNames[4] = {"Edit12", "Edit13", "Edit14", "Edit15"};
  const char* labelNames[4] = {"Label14", "Label15", "Label17", "Label16"};
  const char* hexNames[4] = {"Label28", "Label29", "Label39", "Label36"};
  QLineEdit** edits[4] = {&edit12_, &edit13_, &edit14_, &edit15_};
  for (int i = 0; i < 4; ++i) {
    *edits[i] = Field(coordinates, editNames[i], 3, TypingLimit::Chars::Decimal, 50);
    QLabel* l = MakeLabel(coordinates, labelNames[i], *edits[i]);
    // The X and Y labels keep fixed text and stay out of texts_, so language changes never touch
    // them; the width and height labels are translated.
    if (i < 2)
      l->setText(i == 0 ? QStringLiteral("X:") : QStringLiteral("Y:"));
    else
      texts_.push_back({l, i == 2 ? kMsgWidth : kMsgHeight});
    // These labels show X1, Y1, X2 and Y2 in hex, set by MuestraPosicion. Even i are X values and
    // odd i are Y values.
    hexCorners_[static_cast<std::size_t>(i)] = Make<QLabel>(coordinates, hexNames[i]);
    hexCorners_[static_cast<std::size_t>(i)]->setToolTip(i % 2 == 0 ? QStringLiteral("X1, X2 in hexadecimal")
                                                                    : QStringLiteral("Y1, Y2 in hexadecimal"));
    // The row is i % 2 and the columns start at (i / 2) * 3. So X sits at row 0, columns 0 to 2; Y
    // at row 1, columns 0 to 2; Width at row 0, columns 3 to 5; Height at row 1, columns 3 to 5.
    cgrid->addWidget(l, i % 2, (i / 2) * 3);
    cgrid->addWidget(*edits[i], i % 2, (i / 2) * 3 + 1);
    cgrid->addWidget(hexCorners_[static_cast<std::size_t>(i)], i % 2, (i / 2) * 3 + 2);
  }
  column->addWidget(coordinates);

  auto* font = titledGroup(tab, "GroupBox4", kMsgWidgetFont);
  auto* fontForm = new QFormLayout(font);
  comboBox11_ = List(font, "ComboBox11", true);
  LimitTyping(comboBox11_->lineEdit(), static_cast<int>(kMaxElementName));
  comboBox12_ = List(font, "ComboBox12", true);
  // Font sizes take at most two decimal digits.
  LimitTyping(comboBox12_->lineEdit(), 2, TypingLimit::Chars::Decimal);
  comboBox16_ = List(font, "ComboBox16");
  // Three empty items whose texts CambiaIdioma writes from the three alignment messages;
  // MuestraDatosElemento selects alignments 0 to 2 by index.
  for (int i = 0; i < 3; ++i) comboBox16_->addItem(QString());
  row(fontForm, font, comboBox11_, "Label18", kMsgFontLabel);
  row(fontForm, font, comboBox12_, "Label41", kMsgSizeLabel);
  row(fontForm, font, comboBox16_, "Label19", kMsgAlignment);
  column->addWidget(font);

  auto* style = titledGroup(tab, "GroupBox5", kMsgWidgetStyle);
  auto* styleForm = new QFormLayout(style);
  comboBox9_ = List(style, "ComboBox9");
  auto* styleButtons = new QHBoxLayout;
  styleButtons->addWidget(comboBox9_);
  bitBtn5_ = MakeButton(style, "BitBtn5");
  bitBtn6_ = MakeButton(style, "BitBtn6");
  styleButtons->addWidget(bitBtn5_);
  styleButtons->addWidget(bitBtn6_);
  QLabel* shownStyle = MakeLabel(style, "Label24", comboBox9_);
  texts_.push_back({shownStyle, kMsgShownStyle});
  // The style row holds the style list beside the new and erase style buttons, with the label as
  // the list's buddy.
  styleForm->addRow(shownStyle, styleButtons);
  comboBox13_ = List(style, "ComboBox13");
  // Six border types, with the index equal to the stored BorderType. Their texts come from
  // kMsgBorderLine to kMsgBorderLine + 5 in CambiaIdioma.
  for (int i = 0; i < 6; ++i) comboBox13_->addItem(QString());
  row(styleForm, style, comboBox13_, "Label12", kMsgBorderType);
  // Both border widths range from 0 to 15. The second width and its label are enabled only for
  // border types above 3.
  trackBar1_ = Track(style, "TrackBar1", 0, 15);
  trackBar2_ = Track(style, "TrackBar2", 0, 15);
  row(styleForm, style, trackBar1_, "Label13", kMsgBorderWidth1);
  label30_ = MakeLabel(style, "Label30", trackBar2_);
  texts_.push_back({label30_, kMsgBorderWidth2});
  styleForm->addRow(label30_, trackBar2_);
  auto* colours = new QHBoxLayout;
  // The order fill, border, text matches the colours array read in MuestraEstilo, which puts each
  // colour's swatch on these buttons.
  const char* colourNames[3] = {"BitBtn4", "BitBtn3", "BitBtn2"};
  const char* colourTips[3] = {"Fill colour", "Border colour", "Text colour"};
  for (int i = 0; i < 3; ++i) {
    colourButtons_[static_cast<std::size_t>(i)] = MakeButton(style, colourNames[i]);
    colourButtons_[static_cast<std::size_t>(i)]->setAccessibleName(colourTips[i]);
    colourButtons_[static_cast<std::size_t>(i)]->setToolTip(colourTips[i]);
    colours->addWidget(colourButtons_[static_cast<std::size_t>(i)]);
  }
  QLabel* coloursLabel = MakeLabel(style, "Label26", colourButtons_[0]);
  texts_.push_back({coloursLabel, kMsgColours});
  styleForm->addRow(coloursLabel, colours);
  column->addWidget(style);

  button5_ = MakeButton(tab, "Button5");
  texts_.push_back({button5_, kMsgScreenVisibility});
  column->addWidget(button5_);

  // Label23's text is chosen by showTexts from the element type. The button's tooltip comes from
  // the virtual keyboard message.
  auto* textRow = new QHBoxLayout;
  label23_ = Make<QLabel>(tab, "Label23");
  bitBtn1_ = MakeButton(tab, "BitBtn1");
  bitBtn1_->setText(QStringLiteral("abc..."));
  bitBtn1_->setToolTip(MsgText(kMsgVirtualKeyboard));
  textRow->addWidget(label23_);
  textRow->addStretch(1);
  textRow->addWidget(bitBtn1_);
  column->addLayout(textRow);
  // The memo caps its text at kMaxElementText, and tabChangesFocus makes Tab move focus instead of
  // inserting a tab. The memo and comboBox17_ share this place: showTexts shows one and hides the
  // other.
  auto* memo = new CappedTextEdit(static_cast<int>(kMaxElementText), tab);
  memo->setObjectName("Memo1");
  memo->setTabChangesFocus(true);
  memo->setMinimumHeight(70);
  memo1_ = memo;
  comboBox17_ = List(tab, "ComboBox17", true);
  LimitTyping(comboBox17_->lineEdit(), static_cast<int>(kMaxElementText));
  // Wraps and shows in dark red; showMemoText sets its text and shows it only when the text is
  // non-empty.
  textNote_ = Make<QLabel>(tab, "LabelTextNote");
  textNote_->setWordWrap(true);
  textNote_->setStyleSheet(QStringLiteral("color: #a00000"));
  column->addWidget(memo1_);
  column->addWidget(comboBox17_);
  column->addWidget(textNote_);
  column->addStretch(1);
}

// Non-visual element properties: a form of labelled fields above the status bits group.
void TForm9::buildBehaviourTab(QWidget* tab) {
  auto* column = new QVBoxLayout(tab);
  auto* form = new QFormLayout;
  column->addLayout(form);
  const auto row = [&](QWidget* field, const char* label, int message) {
    QLabel* l = MakeLabel(tab, label, field);
    texts_.push_back({l, message});
    form->addRow(l, field);
  };
  comboBox8_ = List(tab, "ComboBox8");
  // kKeyEntries empty items; CambiaIdioma writes key texts into as many of them as it has messages
  // for.
  for (int k = 0; k < kKeyEntries; ++k) comboBox8_->addItem(QString());
  edit8_ = Field(tab, "Edit8", 4, TypingLimit::Chars::Hex, 60);
  comboBox5_ = List(tab, "ComboBox5");
  // Priority 0 to 15, with the item index equal to the value.
  for (int p = 0; p < 16; ++p) comboBox5_->addItem(QString::number(p));
  edit2_ = Field(tab, "Edit2", 2, TypingLimit::Chars::Hex, 40);
  // Editable, so a position can be typed. commitPositionText parses the typed text and, for values
  // below 16, selects the item at that index.
  comboBox20_ = List(tab, "ComboBox20", true);
  LimitTyping(comboBox20_->lineEdit(), 20);
  comboBox20_->setMinimumContentsLength(20);
  for (const std::string& name : PositionNames()) comboBox20_->addItem(QString::fromStdString(name));
  edit10_ = Field(tab, "Edit10", 2, TypingLimit::Chars::Hex, 40);
  edit1_ = Field(tab, "Edit1", static_cast<int>(kMaxElementName), TypingLimit::Chars::Latin1);
  comboBox6_ = List(tab, "ComboBox6", true);
  LimitTyping(comboBox6_->lineEdit(), static_cast<int>(kMaxElementName));
  comboBox6_->setMinimumContentsLength(16);
  row(comboBox8_, "Label20", kMsgKey);
  row(edit8_, "Label42", kMsgWidgetMethod);
  row(comboBox5_, "Label38", kMsgPriority);
  row(edit2_, "Label31", kMsgWidgetGroup);
  row(comboBox20_, "Label40", kMsgWidgetPosition);
  row(edit10_, "Label37", kMsgArrayIndex);
  row(edit1_, "Label21", kMsgVariable);
  row(comboBox6_, "Label22", kMsgNextPanel);

  auto* status = titledGroup(tab, "GroupBox3", kMsgStatusBits);
  auto* grid = new QGridLayout(status);
  // Boxes CheckBox1 to CheckBox8 stand for status bits 0 to 7, placed at row b % 4 and column b /
  // 4, so bits 0 to 3 fill the first column and bits 4 to 7 the second.
  for (int b = 0; b < 8; ++b) {
    statusBoxes_[static_cast<std::size_t>(b)] =
        Make<QCheckBox>(status, QString("CheckBox%1").arg(b + 1).toLatin1().constData());
    texts_.push_back({statusBoxes_[static_cast<std::size_t>(b)], kMsgStatusEnabled + b});
    grid->addWidget(statusBoxes_[static_cast<std::size_t>(b)], b % 4, b / 4);
  }
  column->addWidget(status);
  column->addStretch(1);
}

}  // namespace vespera::ui
