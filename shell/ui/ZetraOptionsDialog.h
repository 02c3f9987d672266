// TForm28 of the design.
// The Zetra option picker: the lines of ZetraOpt.ini as check boxes, ten a
// page, marked by the option word it is given; OK gives back the option
// words of the checked lines in list order. The Settings window's five
// option buttons open it on their fields.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;

namespace vespera::ui {

class ZetraOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ZetraOptionsDialog(QWidget* parent = nullptr);

  // FormShow: the texts, the option list and the lines `word` names; page 0.
  // An empty option list is told (messages 536 and 537).
  void Prepare(const std::string& word, const std::vector<std::string>& list);
  // The word after OK: the checked options, or with an empty list the word
  // given (the window changes nothing then).
  const std::string& Result() const { return result_; }
  int Page() const { return page_; }

  void Button1Click();  // previous page
  void Button2Click();  // next page
  void Button3Click();  // OK
  void ShowRightCheckBox(int page);

 private:
  std::vector<std::string> list_;
  std::vector<bool> checked_;
  std::string word_;
  std::string result_;
  int page_ = 0;
  QCheckBox* boxes_[10] = {};
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the picker modally on `word` with the program's option list; the
// word chosen, or nullopt when the user cancelled.
std::optional<std::string> PickZetraOptions(QWidget* parent, const std::string& word);

}  // namespace vespera::ui
