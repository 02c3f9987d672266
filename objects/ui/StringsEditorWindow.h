// TForm6 of the design.
// The text-strings editor: one string of the table at a time in a memo
// (line feeds as line breaks), chosen by its number; new and erase string
// (one string always stays), characters from the virtual keyboard (VirtualKeyboardDialog,
// font 0 of the image), and the import of a text file as new strings. OK
// stores the table; a table whose offsets would pass 65535 bytes is refused
// and the window stays. Texts longer than the table's form holds (255 or
// 65535 bytes) are cut with a message, never silently.
#pragma once

#include <memory>

#include "objects/model/Strings.h"
#include "uikit/EditorWindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vespera::ui {

class Latin1TextEdit;

class StringsEditorWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Opens the window on a text-strings node; nullptr, after a message, when
  // the node holds no readable table.
  static StringsEditorWindow* Create(EditorHost& host, TTreeNode* node);

  const TMHWStringsList& Model() const { return *strings_; }
  int Selected() const;

  void CambiaIdioma() override;
  // The keyboard starts in the text.
  QWidget* MainControl() const override;
  void ComboBox1Change();
  void Memo1Change();
  void BitBtn1Click();       // characters from the virtual keyboard
  void BitBtn2Click();       // new string
  void BitBtn3Click();       // erase string
  void SpeedButton1Click();  // import a text file

 protected:
  bool StoreModel() override;

 private:
  StringsEditorWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWStringsList> strings);
  void ShowString(int index);
  void FillNumbers();
  void UpdateButtons();

  std::unique_ptr<TMHWStringsList> strings_;
  Latin1TextEdit* textMemo_ = nullptr;
  QComboBox* stringCombo_ = nullptr;
  QLabel* textLabel_ = nullptr;
  QLabel* stringLabel_ = nullptr;
  QPushButton* keyboardButton_ = nullptr;
  QPushButton* newStringButton_ = nullptr;
  QPushButton* eraseStringButton_ = nullptr;
  QToolButton* importButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace vespera::ui
