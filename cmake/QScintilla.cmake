# QScintilla for Qt 6 as the imported target QScintilla::QScintilla.
# Debian's libqscintilla2-qt6-dev ships neither a CMake package nor a
# pkg-config file: the library is libqscintilla2_qt6 and its headers lie in
# <qt6 include folder>/Qsci, so includes read <Qsci/qsciscintilla.h>.
if(TARGET QScintilla::QScintilla)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
get_target_property(_vespera_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS ${_vespera_qt_includes}
  PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6 aarch64-linux-gnu/qt6)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
if(NOT QSCINTILLA_INCLUDE_DIR OR NOT QSCINTILLA_LIBRARY)
  message(FATAL_ERROR "QScintilla for Qt 6 not found: install libqscintilla2-qt6-dev (./build.sh installs it)")
endif()
add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
set_target_properties(QScintilla::QScintilla PROPERTIES
  IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")
message(STATUS "QScintilla: ${QSCINTILLA_LIBRARY} (headers in ${QSCINTILLA_INCLUDE_DIR}/Qsci)")
