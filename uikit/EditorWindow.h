// The base of every editor window: one window bound to one tree node
// (nodoAbierto), with
//   - the modified flag (Modificado), set by every change made through a
//     control, and the updating flag, set while the window fills its own
//     controls (MarkModified does nothing then);
//   - its caption: the window's caption message, a blank and the node as
//     "parent:node" (CaptionText; CambiaIdioma sets it again);
//   - storing (Store, the GuardaDatos of the windows): the typed values are
//     committed, the model writes itself into the node, the image is marked
//     modified and the change notice goes out through the host;
//   - OK (store, then close) and Cancel (close); Escape, wherever the
//     keyboard is in the window and no control takes the key for itself,
//     presses the window's Cancel button (SetCancelButton) while it can be
//     pressed, so that it does exactly what Cancel does;
//   - on every close of a changed window the question Yes / No / Cancel
//     (caption, LF, CR, "Save changes?"): Yes stores and closes (a window
//     that saves otherwise says what Yes does: SaveOnClose), No closes,
//     Cancel keeps the window. The main window asks the same question of
//     every changed window before it saves the image (AskAboutEdits).
//   - while a box of the prompter shows, OK, Cancel and every close are
//     refused: the window stays and stores nothing (see BoxHold.h, which
//     also disables the window meanwhile).
//   - while a child window of its own shows (ExecHeld, BoxHold.h), the
//     same: the window is never closed or stored under its child.
// The window fits the room it is shown in (WindowFit.h): its content sits
// in a scroll area, so that a window larger than the editors' area or the
// screen is shown smaller and scrolls; its menu bar stays above the scroll
// area and its button row (OK, Cancel and its main actions, MakeButtonRow)
// below it, always in view.
// A subclass builds its controls, implements StoreModel (and, where it has
// one, SendChangeNotice), calls MarkModified from its change handlers, and
// is registered in the EditorRegistry. It reaches the main window only
// through its EditorHost. Models are owned by the window and never touch
// the node except when storing; the window keeps no pointer to any node
// but its own (which the delete command protects while the window is open).
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "uikit/LanguageAware.h"
#include "uikit/NodeEditor.h"

class QAbstractButton;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class QHBoxLayout;
class QLayout;
class QScrollArea;

namespace vespera::ui {

class EditorHost;

class EditorWindow : public QWidget, public NodeEditor, public LanguageAware {
  Q_OBJECT

 public:
  // `captionMessage`: the message-table entry the caption starts with.
  EditorWindow(EditorHost& host, TTreeNode* node, int captionMessage, QWidget* parent = nullptr);
  ~EditorWindow() override;

  TTreeNode* nodoAbierto() const override { return node_; }
  EditorHost& Host() const { return host_; }

  bool Modificado() const { return modified_; }
  void SetModificado(bool modified) { modified_ = modified; }
  bool Updating() const { return updating_ > 0; }
  // A change through a control: sets Modificado unless the window is updating.
  void MarkModified();

  // The node as "parent:node" (node texts as bytes; the node's text alone
  // when it has no parent, "" without a node).
  std::string NodeReference() const;
  // The caption: the caption message, a blank and NodeReference.
  virtual QString CaptionText() const;
  // Re-applies the texts from the message table; this base sets the caption.
  void CambiaIdioma() override;

  // Stores the window's model into its node (see above). False when the
  // model could not be written (the window told the user); nothing changed then.
  bool Store();
  // OK: Store, then close the window. Cancel: close it (the question runs).
  void OkClick();
  void CancelClick();
  // Closes the window with its frame (the close question runs); false when
  // the window stays open (always while a box shows).
  bool CloseWindow();

  // The close question of a changed window, asked where its edits must be
  // settled (on closing it, before the image is saved): the typed values
  // are committed first; an unchanged window asks nothing (Unchanged). Yes
  // runs SaveOnClose (Stored; NotStored when the edit stays unstored in the
  // open window: the window stores only by its own commands, or its store
  // failed, NotStoredReason saying why), No leaves the edits where they are
  // (Kept), Cancel or closing the box gives Cancelled.
  enum class EditsAnswer { Unchanged, Stored, Kept, NotStored, Cancelled };
  EditsAnswer AskAboutEdits();
  // Closes the window as a command that closes every window does: the
  // close question is asked once (AskAboutEdits) and its answer given back;
  // the window stays open after Cancelled or NotStored (and while a box
  // shows, which counts as Cancelled).
  EditsAnswer CloseAsked();
  // Why Yes to the close question left the edit unstored (NotStored): a
  // window that stores only by its own commands says what they are; ""
  // where a store failed and the window told why in its own box.
  virtual std::string NotStoredReason() const { return {}; }
  // Whether the window's edits go into the image (a node or the image's
  // bytes); a listing window's go into its listing file.
  virtual bool EditsTheImage() const { return true; }

  // Change notices from the main window (CambioColorPaleta, CambioImagen,
  // CambioIcono): the name of a stored palette, image ("module:file") or
  // icon library (its file name). A window that shows it draws again; the
  // base ignores them.
  virtual void Redibuja(const std::string& name);
  virtual void RedibujaImagen(const std::string& name);
  virtual void RedibujaIcono(const std::string& name);

  // Puts the window's layout, with its controls, into a scroll area that
  // fills the window between its menu bar and the button row (once; done
  // when the window is placed). The window can then be made smaller than
  // its content, which scrolls; the menus and the button row do not.
  void MakeScrollable();
  // The button row made by MakeButtonRow, or null.
  QWidget* ButtonRow() const { return buttonRow_; }
  // The size the content and the button row need at least (their layouts'
  // minimum) and the size the window wants: the size given to it before it
  // was placed, else its size hint, never below that minimum.
  QSize ContentMinimumSize() const;
  QSize WantedSize() const;
  QSize sizeHint() const override;

  // The control the keyboard is in when the window opens (its placement
  // gives it the focus): the first control that takes the focus by Tab
  // unless the window names another (the hex grid, the script's text).
  virtual QWidget* MainControl() const;

  // Whether the hex-editor commands bring this window forward for its node
  // instead of opening the hex editor (every editor but the still viewer).
  virtual bool ServesHexCommands() const { return true; }

 protected:
  // Writes the model into the node; false (the user told) when it cannot.
  virtual bool StoreModel() = 0;
  // Sends the change notice of the stored object through Host(); none by default.
  virtual void SendChangeNotice() {}
  // Commits a value still being typed into a field to the model (and marks
  // the window modified when it changed something). Runs before every
  // store and before the close question.
  virtual void CommitEdits() {}
  // What Yes to the close question does; true lets the window close. The
  // base stores (Store); a window that is not stored this way writes what
  // it shows elsewhere, or keeps the window open.
  virtual bool SaveOnClose() { return Store(); }
  // Makes the button row: an empty widget (ButtonRow, object name
  // "ButtonRow") whose horizontal layout without margins, returned (a
  // WrappingRow: its buttons go on in further lines in a narrow window), the
  // window fills with OK, Cancel and its main actions; the window puts the
  // widget into its own layout, last. Once the window is placed, the row
  // stays below the scrolled content.
  QHBoxLayout* MakeButtonRow();
  // The window's Cancel button, which Escape presses (see above).
  void SetCancelButton(QAbstractButton* button);
  // Resizes the window (and its frame in the main window) to its layout
  // after the shown content changed size, within the room it is shown in.
  void FitToContents();

  // Lays the controls out for `width`, the width of the view the content
  // is shown in: a window narrower than its controls side by side puts them
  // one above the other. Called when the placed window is shown and when
  // its size changes; a window whose texts changed calls it too
  // (ArrangeForContentWidth). Nothing by default.
  virtual void ArrangeForWidth(int width);
  void ArrangeForContentWidth();
  // The size of the view the content is shown in (without its scroll bars);
  // the window's size before it is placed.
  QSize ContentViewSize() const;
  // The margins of the layout that holds the window's controls (inside the
  // scroll area once the window is placed).
  QMargins ContentMargins() const;

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // Sets the updating flag for its lifetime (nests).
  class UpdatingScope {
   public:
    explicit UpdatingScope(EditorWindow& w) : w_(w) { ++w_.updating_; }
    ~UpdatingScope() { --w_.updating_; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

   private:
    EditorWindow& w_;
  };

 private:
  EditorHost& host_;
  TTreeNode* node_;
  QScrollArea* scroll_ = nullptr;
  QWidget* buttonRow_ = nullptr;
  QWidget* menuBar_ = nullptr;  // the window's menus, above the scroll area
  QLayout* rowBox_ = nullptr;  // holds the button row below the scroll area
  QPointer<QAbstractButton> cancelButton_;
  int captionMessage_;
  bool modified_ = false;
  int updating_ = 0;
  bool asked_ = false;  // the close question was answered (CloseAsked)
};

}  // namespace vespera::ui
