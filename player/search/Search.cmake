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
      SOURCES tests/WalkBook.h tests/WalkBook.cpp tests/query_test.cpp tests/walk_test.cpp
      LIBS qmv_search qmv_objects_desc qmv_database_desc QT)
endif()
