// The screens of a window test program on Qt's offscreen platform, set
// before its application starts: a configuration file naming each screen's
// place and size, given to the platform through QT_QPA_PLATFORM, and
// removed again when the program ends. Declare one at namespace scope.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vespera::ui::testing {

struct OffscreenScreen {
  const char* Name;
  int X, Y, Width, Height;
};

class OffscreenScreens {
 public:
  // `stem` names the configuration file (one per program and process).
  OffscreenScreens(const std::string& stem, std::initializer_list<OffscreenScreen> screens)
      : file_(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".json")) {
    std::ofstream out(file_);
    out << R"({"screens": [)";
    const char* separator = "";
    for (const OffscreenScreen& s : screens) {
      out << separator << R"({"name": ")" << s.Name << R"(", "x": )" << s.X << R"(, "y": )" << s.Y << R"(, "width": )"
          << s.Width << R"(, "height": )" << s.Height << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
      separator = ",";
    }
    out << "]}";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file_.string()));
  }
  ~OffscreenScreens() {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }
  OffscreenScreens(const OffscreenScreens&) = delete;
  OffscreenScreens& operator=(const OffscreenScreens&) = delete;

 private:
  std::filesystem::path file_;
};

}  // namespace vespera::ui::testing
