// TForm5 of the design.
// The icon-library window: the icons of a library by name (ComboBox2), the
// shown icon drawn with a palette of the image, add (BitBtn1) and delete
// (BitBtn2), replace the shown icon from a 16-colour BMP (Button4, Import)
// and export it (Button3); OK stores the library and tells the open panel
// editors. A library whose stored icons do not read (an icon of odd size)
// opens read-only: it cannot be stored or changed.
#pragma once

#include <memory>

#include "objects/model/IconLibrary.h"
#include "objects/ui/PictureWindow.h"

class QComboBox;
class QToolButton;

namespace vespera::ui {

class IconLibraryWindow : public PictureWindow {
  Q_OBJECT

 public:
  // Opens the window on an icon-library node; nullptr (the reason told)
  // when the library is damaged.
  static IconLibraryWindow* Create(EditorHost& host, TTreeNode* node);

  const TMHWIconLib& Library() const { return *library_; }
  bool ReadOnly() const { return readOnly_; }
  // The index of the shown icon; -1 when none is shown.
  int ShownIcon() const;
  void CambiaIdioma() override;
  void ComboBox2Change();
  void BitBtn1Click();  // add an icon
  void BitBtn2Click();  // delete the shown icon
  void Button4Click();  // replace the shown icon
  void Button3Click();  // export the shown icon

 protected:
  bool DrawPicture(Raster24& out, const PaletteEntries& palette) const override;
  bool StoreModel() override;
  void SendChangeNotice() override;

 private:
  IconLibraryWindow(EditorHost& host, TTreeNode* node, std::unique_ptr<TMHWIconLib> library);
  // Refills ComboBox2 from the library and shows icon `index`.
  void ShowIcons(int index);
  // The index of the icon whose name is `name` ignoring case, skipping `except`; -1 when none.
  int FindNameIgnoringCase(const std::string& name, int except) const;

  std::unique_ptr<TMHWIconLib> library_;
  bool readOnly_ = false;
  QComboBox* iconCombo_ = nullptr;
  QToolButton* addIconButton_ = nullptr;
  QToolButton* deleteIconButton_ = nullptr;
};

}  // namespace vespera::ui
