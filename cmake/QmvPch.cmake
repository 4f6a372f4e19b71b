# A precompiled header for the Qt tests (GCC builds): each test executable is
# one translation unit that reads GoogleTest, the Qt Widgets and the standard
# headers anew, which is most of its compile time; they are compiled once
# instead (at the tests' -Og). qmv_add_test gives it to every test that links
# the Qt test main (qmv_use_pch); one whose flags it does not fit reads the headers as before
# (GCC falls back by itself). The libraries and programs go without: GCC 12
# takes std::string's inlined copies from a precompiled header for the
# code's own and warns of them (-Warray-bounds), where the -O2 build fails on
# a warning.
set(qmv_pch_headers
  <algorithm> <array> <cstdint> <cstring> <filesystem> <functional> <map> <memory>
  <optional> <string> <string_view> <vector>
  <QApplication> <QCoreApplication> <QDialog> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPointer> <QPushButton> <QString> <QTimer> <QWidget>)

option(QMV_PCH "Compile the Qt tests with a precompiled header (GCC)" ON)

function(qmv_pch_targets)
  if(NOT QMV_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR QMV_FUZZ)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/qmv_pch.cpp "// the precompiled header's own unit\n")
  add_library(qmv_pch_test STATIC ${CMAKE_BINARY_DIR}/qmv_pch.cpp)
  target_link_libraries(qmv_pch_test PRIVATE Qt6::Widgets Qt6::PrintSupport GTest::gtest GTest::gmock)
  target_compile_options(qmv_pch_test PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  target_precompile_headers(qmv_pch_test PRIVATE ${qmv_pch_headers} <gtest/gtest.h> <gmock/gmock.h>)
  set_target_properties(qmv_pch_test PROPERTIES UNITY_BUILD OFF)
endfunction()

# qmv_use_pch(TARGET): the header for a Qt test (qmv_add_test ... QT).
function(qmv_use_pch target)
  if(TARGET qmv_pch_test)
    target_precompile_headers(${target} REUSE_FROM qmv_pch_test)
  endif()
endfunction()
