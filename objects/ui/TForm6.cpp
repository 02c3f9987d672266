/*
 * An editor window for a table of strings. A combo box numbers the strings, and a plain-text box
 * shows the chosen string and edits it byte for byte in Latin-1. Buttons add or erase a string,
 * type through a virtual keyboard, or append lines imported from a text file. Each edit goes
 * straight into the model's Strings vector and marks the window modified; text longer than
 * MaxLength is cut, with a notice. Changes the code makes to the combo box and text box run inside
 * an UpdatingScope, so the change handlers skip them. The table always keeps at least one string.
 */
#include "objects/ui/TForm6.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/fonts/MHWFont.h"
#include "objects/model/StringsText.h"
#include "objects/ui/TForm12.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {


// Removes only the first '&'; for example "&Import from file" becomes "Import from file". A text
// without '&' comes back unchanged.
std::string WithoutFirstAmpersand(std::string text) {
  if (const auto at = text.find('&'); at != std::string::npos) text.erase(at, 1);
  return text;
}

// The box of strings cut to the table's longest string.
void ShowCut(std::size_t strings, std::size_t maxLength) {
  // One cut string gets the singular message. Both messages take the maximum length first and the
  // count second.
  const int message = strings == 1 ? kMsgOneStringCut : kMsgStringsCut;
  ShowError(message, FormatMsg(message, {std::to_string(maxLength), std::to_string(strings)}));
}

}  // namespace

TForm6* TForm6::Create(EditorHost& host, TTreeNode* node) {
  return CreateOverModel(node, kMsgStringsCannotOpen, TMHWStringsList::Create,
                         [&](std::unique_ptr<TMHWStringsList> strings) { return new TForm6(host, node, std::move(strings)); });
}

TForm6::TForm6(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWStringsList> strings)
    : EditorWindow(host, node, kMsgTextEditorCaption), strings_(std::move(strings)) {
  setObjectName("Form6");
  // A table keeps at least one string: an empty one is shown for a table without any.
  if (strings_->Strings.empty()) strings_->InsertAfter(-1);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  comboBox1_ = Make<QComboBox>(this, "ComboBox1");
  comboBox1_->setMinimumContentsLength(6);
  label2_ = MakeLabel(this, "Label2", comboBox1_);
  bitBtn2_ = MakeButton(this, "BitBtn2");
  bitBtn3_ = MakeButton(this, "BitBtn3");
  bitBtn1_ = MakeButton(this, "BitBtn1");
  speedButton1_ = Make<QToolButton>(this, "SpeedButton1");
  top->addWidget(label2_);
  top->addWidget(comboBox1_);
  top->addWidget(bitBtn2_);
  top->addWidget(bitBtn3_);
  top->addStretch(1);
  top->addWidget(bitBtn1_);
  top->addWidget(speedButton1_);
  outer->addLayout(top);

  memo1_ = new Latin1TextEdit(this);
  memo1_->setObjectName("Memo1");
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label1_ = MakeLabel(this, "Label1", memo1_);
  outer->addWidget(label1_);
  outer->addWidget(memo1_, 1);

  auto* buttons = new QHBoxLayout;
  button1_ = MakeButton(this, "Button1");
  button2_ = MakeButton(this, "Button2");
  buttons->addStretch(1);
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  outer->addLayout(buttons);

  // currentIndexChanged also fires for changes made in code, which is why ComboBox1Change checks
  // Updating().
  connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(memo1_, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
  connect(memo1_, &Latin1TextEdit::Refused, this,
          [] { ShowError(kMsgLatin1Only); });
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(bitBtn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(bitBtn3_, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(speedButton1_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(button1_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(button2_, &QPushButton::clicked, this, [this] { CancelClick(); });

  // Order matters here. The numbers must be in the combo box before ShowString selects one, and
  // SetModificado(false) comes last so that the set-up is not counted as an edit.
  FillNumbers();
  ShowString(0);
  CambiaIdioma();
  resize(520, 340);
  SetModificado(false);
}

int TForm6::Selected() const { return comboBox1_->currentIndex(); }

void TForm6::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  button1_->setText(MsgText(kMsgOk));
  button2_->setText(MsgText(kMsgCancel));
  bitBtn1_->setText(MsgText(kMsgVirtualKeyboard));
  bitBtn2_->setText(MsgText(kMsgNewString));
  bitBtn3_->setText(MsgText(kMsgEraseString));
  bitBtn2_->setToolTip(MsgText(kMsgNewString));
  bitBtn3_->setToolTip(MsgText(kMsgEraseString));
  const QString import = QString::fromStdString(WithoutFirstAmpersand(Msg(kMsgImportFromFile)));
  speedButton1_->setText(import);
  speedButton1_->setToolTip(import);
  label1_->setText(MsgText(kMsgTextLabel));
  label2_->setText("String:");
}

void TForm6::FillNumbers() {
  UpdatingScope updating(*this);
  comboBox1_->clear();
  // The items are the numbers 0 to size-1, so an item's index equals its string's index.
  for (std::size_t i = 0; i < strings_->Strings.size(); ++i) comboBox1_->addItem(QString::number(i));
  UpdateButtons();
}

void TForm6::UpdateButtons() { bitBtn3_->setEnabled(strings_->Strings.size() > 1); }

void TForm6::ShowString(int index) {
  // Out-of-range indices are ignored, including -1 from an emptied combo box.
  if (index < 0 || index >= static_cast<int>(strings_->Strings.size())) return;
  // Showing a string is no edit: it is neither stored nor marks the window.
  UpdatingScope updating(*this);
  if (comboBox1_->currentIndex() != index) comboBox1_->setCurrentIndex(index);
  memo1_->SetBytes(strings_->Strings[static_cast<std::size_t>(index)]);
}

void TForm6::ComboBox1Change() {
  if (Updating()) return;
  ShowString(comboBox1_->currentIndex());
}

void TForm6::Memo1Change() {
  const int index = Selected();
  if (Updating() || index < 0) return;
  bool cut = false;
  // StringFromEditedText returns the text limited to MaxLength and sets cut when it had to shorten
  // it. The result is stored even when nothing changed.
  std::string text = StringFromEditedText(memo1_->Bytes(), strings_->MaxLength(), &cut);
  strings_->Strings[static_cast<std::size_t>(index)] = text;
  MarkModified();
  if (cut) {
    {
      UpdatingScope updating(*this);
      memo1_->SetBytes(text);
      memo1_->moveCursor(QTextCursor::End);
    }
    ShowCut(1, strings_->MaxLength());
  }
}

void TForm6::BitBtn1Click() {
  TForm12 keyboard(this);
  keyboard.Mostrar(FontTable, 0);
  const std::string text = keyboard.Text();
  // An empty Text() leaves the box untouched. Otherwise the text is inserted at the cursor, which
  // fires textChanged and so runs Memo1Change.
  if (text.empty()) return;
  memo1_->insertPlainText(Latin1Text(text));
}

void TForm6::BitBtn2Click() {
  const int index = Selected();
  // The new string goes after the selected one and is then shown. If the insert is refused,
  // nothing changes.
  if (!strings_->InsertAfter(index)) return;
  FillNumbers();
  ShowString(index + 1);
  MarkModified();
}

void TForm6::BitBtn3Click() {
  const int index = Selected();
  // Checked before Delete so the user is told why. UpdateButtons already disables the button in
  // this case.
  if (strings_->Strings.size() <= 1) {
    ShowError(kMsgOneStringLeft);
    return;
  }
  if (!strings_->Delete(index)) return;
  FillNumbers();
  // The string that now holds the same index is shown, or the new last string when the last one
  // was erased. For example, erasing index 4 of 5 shows index 3.
  ShowString(std::min(index, static_cast<int>(strings_->Strings.size()) - 1));
  MarkModified();
}

void TForm6::SpeedButton1Click() {
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  request.title = Msg(kMsgFilesSelection);
  request.filter = Msg(kMsgTextFileFilter);
  request.filterIndex = 1;
  if (const DialogFolders folders = Host().FileFolders(); folders.LastOpenedDirectory)
    request.initialDir = *folders.LastOpenedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.path().empty()) return;
  std::string raw;
  if (!ReadWholeFile(choice.path(), raw)) return;  // a file that cannot be read is ignored
  std::string file;
  std::vector<std::size_t> badLines;
  // ImportedTextBytes converts the raw file into the table's bytes and lists the numbers of the
  // lines it could not convert. Any such line rejects the whole file.
  if (!ImportedTextBytes(raw, file, badLines)) {
    // The first lines name the fault; a long file's every line would fill the screen.
    constexpr std::size_t kLinesNamed = 10;
    std::string lines;
    // With 13 bad lines, the list names the first ten and ends with ", ...".
    for (std::size_t i = 0; i < badLines.size() && i < kLinesNamed; ++i)
      lines += (i ? ", " : "") + std::to_string(badLines[i]);
    if (badLines.size() > kLinesNamed) lines += ", ...";
    ShowError(kMsgImportBeyondLatin1, FormatMsg(kMsgImportBeyondLatin1, {lines}));
    return;
  }
  std::size_t cuts = 0;
  // SplitImportedStrings breaks the file into strings of at most MaxLength and counts the
  // shortened ones in cuts. An empty result leaves the table as it was.
  const std::vector<std::string> lines = SplitImportedStrings(file, strings_->MaxLength(), &cuts);
  if (lines.empty()) return;
  const int selected = Selected();
  // Imported strings are appended after the last string, not after the selected one.
  for (const std::string& line : lines) strings_->Strings.push_back(line);
  FillNumbers();
  {
    UpdatingScope updating(*this);
    // FillNumbers cleared the combo box, so the earlier selection is set back here without going
    // through ComboBox1Change. The box keeps showing the same string.
    comboBox1_->setCurrentIndex(selected);
  }
  MarkModified();
  if (cuts) ShowCut(cuts, strings_->MaxLength());
}

bool TForm6::StoreModel() {
  std::string error;
  if (strings_->Save(&error) < 0) {
    ShowError(kMsgStringsCannotStore, FormatMsg(kMsgStringsCannotStore, {error}));
    return false;
  }
  return true;
}

}  // namespace vespera::ui
