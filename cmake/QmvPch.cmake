# A precompiled header for the Qt tests (GCC builds): each test executable is
# one translation unit that read GoogleTest, the Qt Widgets and the standard
# headers anew, most of its compile time; qmv_plat_testing_pch compiles them
# once, at the tests' -Og, and qmv_add_test ... QT reuses it (qmv_use_pch). A
# test whose flags it does not fit reads the headers as before (GCC falls back
# by itself). The libraries and programs go without: GCC 12 takes
# std::string's inlined copies from a precompiled header for the code's own
# and warns of them (-Warray-bounds), and the build fails on a warning.
set(qmv_pch_headers
  <algorithm> <array> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
  <optional> <string> <string_view> <vector>
  <QApplication> <QCoreApplication> <QDialog> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPointer> <QPushButton> <QString> <QTimer> <QWidget>)

option(QMV_PCH "Compile the Qt tests with a precompiled header (GCC)" ON)
set(QMV_PCH_ON FALSE)
if(QMV_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QMV_FUZZ)
  set(QMV_PCH_ON TRUE)
endif()

# qmv_pch_library(NAME SOURCE): the header's own target (platform/testing).
function(qmv_pch_library name source)
  if(NOT QMV_PCH_ON)
    return()
  endif()
  add_library(${name} STATIC ${source})
  target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::PrintSupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  target_precompile_headers(${name} PRIVATE ${qmv_pch_headers} <gtest/gtest.h> <gmock/gmock.h>)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# qmv_use_pch(TARGET): the header for a Qt test (qmv_add_test ... QT).
function(qmv_use_pch target)
  if(QMV_PCH_ON)
    target_precompile_headers(${target} REUSE_FROM qmv_plat_testing_pch)
  endif()
endfunction()
