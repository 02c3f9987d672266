// TViewForm of the design.
// The MPEG-2 still viewer: the first frame of a still (".fnu", stored
// unpacked), decoded from the node's bytes in memory and shown as it is,
// with its resolution and frame rate and an OK button. It changes nothing,
// and keeps what it shows (the frame, its size and rate, the caption's
// "module:file") in its own fields: it does not touch the node after
// showing it.
#pragma once

#include <string>

#include "uikit/EditorWindow.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vespera::ui {

class PictureView;

class StillViewerWindow : public EditorWindow {
  Q_OBJECT

 public:
  // Decodes the node's first frame; nullptr (the decoder's message told)
  // when it holds none.
  static StillViewerWindow* Create(EditorHost& host, TTreeNode* node);

  QString CaptionText() const override;
  void CambiaIdioma() override;
  bool ServesHexCommands() const override { return false; }

  double FrameRate() const { return rate_; }

 protected:
  bool StoreModel() override { return true; }

 private:
  StillViewerWindow(EditorHost& host, TTreeNode* node, const QImage& frame, unsigned width, unsigned height, double rate);
  // Sizes the picture for the frame's size and the labels' texts (again
  // after a language switch); the control panel below it places the labels
  // and the button for the width it gets: on one line where it has room,
  // else the labels one above the other over the button.
  void Layout();

  std::string reference_;  // "module:file" when opened
  unsigned width_ = 0;
  unsigned height_ = 0;
  double rate_ = 0;
  PictureView* pictureView_ = nullptr;
  QWidget* controlPanel_ = nullptr;
  QLabel* resolutionLabel_ = nullptr;
  QLabel* frameRateLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace vespera::ui
