#include "uikit/EditorWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiSubWindow>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/tree/TreeModel.h"
#include "uikit/EditorHost.h"
#include "uikit/UiText.h"

namespace vespera::ui {

EditorWindow::EditorWindow(EditorHost& host, TTreeNode* node, int captionMessage, QWidget* parent)
    : QWidget(parent), host_(host), node_(node), captionMessage_(captionMessage) {}

EditorWindow::~EditorWindow() = default;

void EditorWindow::MarkModified() {
  if (!Updating()) modified_ = true;
}

std::string EditorWindow::NodeReference() const {
  if (!node_) return {};
  if (!node_->Parent()) return node_->Text();
  return node_->Parent()->Text() + ":" + node_->Text();
}

QString EditorWindow::CaptionText() const { return MsgText(captionMessage_) + " " + Latin1Text(NodeReference()); }

void EditorWindow::CambiaIdioma() { setWindowTitle(CaptionText()); }

bool EditorWindow::Store() {
  CommitEdits();
  if (!StoreModel()) return false;
  modified_ = false;
  host_.MarkImageModified();
  SendChangeNotice();
  return true;
}

void EditorWindow::OkClick() {
  if (Store()) CloseWindow();
}

void EditorWindow::CancelClick() { CloseWindow(); }

bool EditorWindow::CloseWindow() {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) return frame->close();
  return close();
}

void EditorWindow::Redibuja(const std::string&) {}
void EditorWindow::RedibujaImagen(const std::string&) {}
void EditorWindow::RedibujaIcono(const std::string&) {}

void EditorWindow::FitToContents() {
  if (layout()) layout()->activate();
  adjustSize();
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->adjustSize();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  CommitEdits();
  if (!modified_) {
    event->accept();
    return;
  }
  // The caption, a line feed, a carriage return and "Save changes?".
  const std::string question = CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges);
  switch (Confirm(captionMessage_, question, Buttons::YesNoCancel)) {
    case Answer::Yes:
      if (Store()) {
        event->accept();
      } else {
        event->ignore();
      }
      return;
    case Answer::No:
      event->accept();
      return;
    default:
      event->ignore();
      return;
  }
}

}  // namespace vespera::ui
