// The text control of the script editor: QScintilla in its 8-bit mode, so
// the text is the script's bytes shown through Latin-1 and saved as they
// were read. Characters beyond Latin-1 cannot be typed, pasted or dropped
// (the control takes nothing and says so, as every 8-bit field does). The
// text comes and goes as bytes or as lines (joined with CR LF). Every text the program puts in starts a
// new undo history. Bookmarks are markers with a margin icon; each keeps
// the column it was placed at. The gutter is the line-number margin and the
// bookmark margin.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespera::ui {

class ScriptEditControl : public QsciScintilla {
  Q_OBJECT

 public:
  static constexpr int kBookmarkMarker = 1;
  static constexpr int kLineNumberMargin = 0;
  static constexpr int kBookmarkMargin = 1;

  explicit ScriptEditControl(QWidget* parent = nullptr);

  // Replaces the whole text (bookmarks go with it) and empties the undo history.
  void SetBytes(std::string_view bytes);
  std::string Bytes() const;
  // The lines joined with CR LF; and the text cut at LF, one CR before it dropped.
  void SetLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  // The bytes of one line without its line end.
  std::string LineBytes(int line) const;

  struct Bookmark {
    int Line = 0;
    int Column = 0;
    bool operator==(const Bookmark&) const = default;
  };
  // In line order.
  std::vector<Bookmark> Bookmarks() const;
  bool HasBookmarkOn(int line) const;
  void AddBookmark(int line, int column);
  void RemoveBookmarksOn(int line);
  void ClearBookmarks();

  void SetGutterVisible(bool visible);
  bool GutterVisible() const { return gutterVisible_; }
  // Line numbers widen with the number of lines.
  void FitLineNumberMargin();

 signals:
  void BookmarksChanged();
  // A click in the gutter on `line`.
  void GutterClicked(int line);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

 private:
  struct Mark {
    int handle;
    int column;
  };
  std::vector<Mark> marks_;
  bool gutterVisible_ = true;
};

}  // namespace vespera::ui
