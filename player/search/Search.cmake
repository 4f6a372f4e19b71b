add_library(qmv_search STATIC
    SearchQuery.h SearchQuery.cpp
    SearchRecords.h SearchRecords.cpp
    SearchWalk.h SearchWalk.cpp
    SearchDialog.h SearchDialog.cpp
    SearchListDialog.h SearchListDialog.cpp
    Search.cpp)
target_include_directories(qmv_search PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qmv_search PUBLIC qmv_qx qmv_database qmv_objects qmv_actions qmv_core qmv_foundation_controls
    qmv_platform Qt6::Widgets)

if(TARGET qmv_objects_desc)
  qmv_add_test(NAME search_tests
      SOURCES tests/WalkBook.h tests/WalkBook.cpp tests/query_test.cpp tests/walk_test.cpp tests/dialog_test.cpp
      LIBS qmv_search qmv_objects_desc qmv_database_desc QT)
endif()

# The demo's search in the real player.
if(TARGET QMVRUN OR EXISTS ${CMAKE_SOURCE_DIR}/player/app/CMakeLists.txt)
  add_test(NAME search_xvfb
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/xvfb_search_check.sh $<TARGET_FILE:QMVRUN>
              ${CMAKE_BINARY_DIR}/examples/demo.zqv $<TARGET_FILE:zqvmake>)
  set_tests_properties(search_xvfb PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 210)
endif()
