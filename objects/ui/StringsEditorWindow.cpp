/*
 * Edits a strings table one string at a time, in a window built over a TMHWStringsList model made
 * from a tree node. The combo lists the string numbers 0 to n-1, the memo shows the selected
 * string's bytes, and every memo edit is written straight back into the model. When the code
 * itself changes the combo or the memo, it does so inside UpdatingScope, so that ComboBox1Change
 * and Memo1Change return early; without this, merely showing a string would store it and mark the
 * window. Insert, erase and file import rebuild the number list through FillNumbers, and
 * StoreModel saves the model when the window stores.
 */
#include "objects/ui/StringsEditorWindow.h"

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
#include "objects/ui/VirtualKeyboardDialog.h"
#include "uikit/Controls.h"
#include "uikit/EditorHost.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/ModelEditor.h"
#include "uikit/UiText.h"
#include "uikit/WindowFit.h"

namespace vespera::ui {

namespace {


// Only the first '&' is dropped. For example "Im&port" becomes "Import", and "A&&B" keeps one '&'
// as "A&B". The import button's text and tooltip both use the result.
std::string WithoutFirstAmpersand(std::string text) {
  if (const auto at = text.find('&'); at != std::string::npos) text.erase(at, 1);
  return text;
}

// The box of strings cut to the table's longest string.
void ShowCut(std::size_t strings, std::size_t maxLength) {
  // One cut string takes the singular message and any other count takes the plural. Both get the
  // same arguments in the same order, length first and count second: 3 strings cut to 255 bytes
  // give {"255", "3"}.
  const int message = strings == 1 ? kMsgOneStringCut : kMsgStringsCut;
  ShowError(message, FormatMsg(message, {std::to_string(maxLength), std::to_string(strings)}));
}

}  // namespace

// TMHWStringsList::Create makes the model from the node, and when it succeeds the lambda builds
// the window around it. kMsgStringsCannotOpen is the message CreateOverModel is given for a node
// whose table cannot be made. The lambda captures host and node by reference, so it may only run
// during this call.
StringsEditorWindow* StringsEditorWindow::Create(EditorHost& host, TTreeNode* node) {
  return CreateOverModel(node, kMsgStringsCannotOpen, TMHWStringsList::Create,
                         [&](std::unique_ptr<TMHWStringsList> strings) { return new StringsEditorWindow(host, node, std::move(strings)); });
}

StringsEditorWindow::StringsEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWStringsList> strings)
    : EditorWindow(host, node, kMsgTextEditorCaption), strings_(std::move(strings)) {
  setObjectName("Form6");
  // A table keeps at least one string: an empty one is shown for a table without any.
  if (strings_->Strings.empty()) strings_->InsertAfter(-1);

  auto* outer = new QVBoxLayout(this);
  // The rows of commands go on in a further line in a narrow window.
  auto* top = new WrappingRow;
  stringCombo_ = Make<QComboBox>(this, "ComboBox1");
  // Keeps the number list at least six characters wide, however few strings there are.
  stringCombo_->setMinimumContentsLength(6);
  stringLabel_ = MakeLabel(this, "Label2", stringCombo_);
  newStringButton_ = MakeButton(this, "BitBtn2");
  eraseStringButton_ = MakeButton(this, "BitBtn3");
  keyboardButton_ = MakeButton(this, "BitBtn1");
  importButton_ = Make<QToolButton>(this, "SpeedButton1");
  top->addWidget(stringLabel_);
  top->addWidget(stringCombo_);
  top->addWidget(newStringButton_);
  top->addWidget(eraseStringButton_);
  top->addStretch(1);
  outer->addLayout(top);
  // The character map and the import on a row of their own: with the
  // string commands beside them the window would not fit a small area.
  auto* tools = new WrappingRow;
  tools->addWidget(keyboardButton_);
  tools->addWidget(importButton_);
  tools->addStretch(1);
  outer->addLayout(tools);

  textMemo_ = new Latin1TextEdit(this);
  textMemo_->setObjectName("Memo1");
  // No wrapping, so each line feed of the string starts exactly one memo line. Both scroll bars
  // stay on, so long lines and many lines remain reachable.
  textMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  textMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textLabel_ = MakeLabel(this, "Label1", textMemo_);
  outer->addWidget(textLabel_);
  outer->addWidget(textMemo_, 1);

  QHBoxLayout* buttons = MakeButtonRow();
  okButton_ = MakeButton(ButtonRow(), "Button1");
  cancelButton_ = MakeButton(ButtonRow(), "Button2");
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  outer->addWidget(ButtonRow());

  // currentIndexChanged also fires from FillNumbers' clear and addItem calls and from ShowString.
  // Those run inside UpdatingScope, so only the user's own choices reach ComboBox1Change.
  connect(stringCombo_, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(textMemo_, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
  connect(keyboardButton_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(newStringButton_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(eraseStringButton_, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(importButton_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelClick(); });
  SetCancelButton(cancelButton_);

  // FillNumbers must run first, so that the combo has an item 0 for ShowString to select; index 0
  // exists because the constructor guarantees at least one string. SetModificado(false) comes
  // last, so the window opens unmarked even when an empty string was added for an empty table.
  FillNumbers();
  ShowString(0);
  CambiaIdioma();
  resize(520, 340);
  SetModificado(false);
}

// Qt gives -1 when the combo holds no item; the handlers check for this before indexing the model.
int StringsEditorWindow::Selected() const { return stringCombo_->currentIndex(); }

QWidget* StringsEditorWindow::MainControl() const { return textMemo_; }

void StringsEditorWindow::CambiaIdioma() {
  EditorWindow::CambiaIdioma();
  okButton_->setText(MsgText(kMsgOk));
  cancelButton_->setText(MsgText(kMsgCancel));
  keyboardButton_->setText(MsgText(kMsgVirtualKeyboard));
  newStringButton_->setText(MsgText(kMsgNewString));
  eraseStringButton_->setText(MsgText(kMsgEraseString));
  newStringButton_->setToolTip(MsgText(kMsgNewString));
  eraseStringButton_->setToolTip(MsgText(kMsgEraseString));
  const QString import = QString::fromStdString(WithoutFirstAmpersand(Msg(kMsgImportFromFile)));
  importButton_->setText(import);
  importButton_->setToolTip(import);
  textLabel_->setText(MsgText(kMsgTextLabel));
  stringLabel_->setText(MsgText(kMsgStringNumberLabel));
}

// After the rebuild the combo stands on item 0, because the first addItem on an empty combo makes
// that item current. Callers then select the string they want with ShowString or setCurrentIndex.
void StringsEditorWindow::FillNumbers() {
  UpdatingScope updating(*this);
  stringCombo_->clear();
  for (std::size_t i = 0; i < strings_->Strings.size(); ++i) stringCombo_->addItem(QString::number(i));
  UpdateButtons();
}

// Matches the guard in BitBtn3Click: erasing is only possible while more than one string remains.
void StringsEditorWindow::UpdateButtons() { eraseStringButton_->setEnabled(strings_->Strings.size() > 1); }

// An index outside the table, such as -1 from an empty combo, is ignored. setCurrentIndex is
// called only on a real change, and its signal is muted by the scope above.
void StringsEditorWindow::ShowString(int index) {
  if (index < 0 || index >= static_cast<int>(strings_->Strings.size())) return;
  // Showing a string is no edit: it is neither stored nor marks the window.
  UpdatingScope updating(*this);
  if (stringCombo_->currentIndex() != index) stringCombo_->setCurrentIndex(index);
  textMemo_->SetBytes(strings_->Strings[static_cast<std::size_t>(index)]);
}

void StringsEditorWindow::ComboBox1Change() {
  if (Updating()) return;
  ShowString(stringCombo_->currentIndex());
}

// The memo's bytes go through StringFromEditedText with the table's MaxLength, and the result
// replaces the selected string before the window is marked. When a cut is reported, the memo is
// reset to the stored text with the cursor at its end, inside UpdatingScope so that this handler
// is not re-entered, and then the one-string message names the limit.
void StringsEditorWindow::Memo1Change() {
  const int index = Selected();
  if (Updating() || index < 0) return;
  bool cut = false;
  std::string text = StringFromEditedText(textMemo_->Bytes(), strings_->MaxLength(), &cut);
  strings_->Strings[static_cast<std::size_t>(index)] = text;
  MarkModified();
  if (cut) {
    {
      UpdatingScope updating(*this);
      textMemo_->SetBytes(text);
      textMemo_->moveCursor(QTextCursor::End);
    }
    ShowCut(1, strings_->MaxLength());
  }
}

// The keyboard shows slot 0 of FontTable. An empty result, including a cancelled dialog, inserts
// nothing. Inserted text lands at the memo's cursor and goes through Memo1Change, where the same
// length cut applies.
void StringsEditorWindow::BitBtn1Click() {
  VirtualKeyboardDialog keyboard(this);
  keyboard.Mostrar(FontTable, 0);
  const std::string text = keyboard.Text();
  if (text.empty()) return;
  textMemo_->insertPlainText(Latin1Text(text));
}

// The new string goes right after the selected one. With string 2 of 5 selected, the new empty
// string becomes number 3 and is shown. With no selection, Selected is -1 and the string goes
// first. When InsertAfter refuses, nothing changes.
void StringsEditorWindow::BitBtn2Click() {
  const int index = Selected();
  if (!strings_->InsertAfter(index)) return;
  FillNumbers();
  ShowString(index + 1);
  MarkModified();
}

// After an erase the same number is shown, or the new last one. Erasing string 4 of 5 (numbers 0
// to 4) shows string 3.
void StringsEditorWindow::BitBtn3Click() {
  const int index = Selected();
  if (strings_->Strings.size() <= 1) {
    ShowError(kMsgOneStringLeft);
    return;
  }
  if (!strings_->Delete(index)) return;
  FillNumbers();
  ShowString(std::min(index, static_cast<int>(strings_->Strings.size()) - 1));
  MarkModified();
}

// A cancelled choice, an empty path or an unreadable file ends the import silently. Text that
// ImportedTextBytes rejects is named by at most ten of its line numbers: with 12 bad lines the
// message lists the first ten followed by ", ...". Accepted lines, each cut to MaxLength with the
// cuts counted, are appended after the last string.
void StringsEditorWindow::SpeedButton1Click() {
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
  if (!ImportedTextBytes(raw, file, badLines)) {
    // The first lines name the fault; a long file's every line would fill the screen.
    constexpr std::size_t kLinesNamed = 10;
    std::string lines;
    for (std::size_t i = 0; i < badLines.size() && i < kLinesNamed; ++i)
      lines += (i ? ", " : "") + std::to_string(badLines[i]);
    if (badLines.size() > kLinesNamed) lines += ", ...";
    ShowError(kMsgImportBeyondLatin1, FormatMsg(kMsgImportBeyondLatin1, {lines}));
    return;
  }
  std::size_t cuts = 0;
  const std::vector<std::string> lines = SplitImportedStrings(file, strings_->MaxLength(), &cuts);
  if (lines.empty()) return;
  // FillNumbers moves the combo to item 0, so the selection is restored afterwards inside
  // UpdatingScope. The memo was never redrawn and still shows that string, which the import did
  // not change.
  const int selected = Selected();
  for (const std::string& line : lines) strings_->Strings.push_back(line);
  FillNumbers();
  {
    UpdatingScope updating(*this);
    stringCombo_->setCurrentIndex(selected);
  }
  MarkModified();
  if (cuts) ShowCut(cuts, strings_->MaxLength());
}

// A failed save shows the model's own error text and returns false to the EditorWindow that called
// StoreModel.
bool StringsEditorWindow::StoreModel() {
  std::string error;
  if (!strings_->Save(&error)) {
    ShowError(kMsgStringsCannotStore, FormatMsg(kMsgStringsCannotStore, {error}));
    return false;
  }
  return true;
}

}  // namespace vespera::ui
