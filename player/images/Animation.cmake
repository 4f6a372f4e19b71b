# FLI/FLC reader and writer, bitmap-list animations.
add_library(qmv_anim STATIC Flic.h Flic.cpp)
target_include_directories(qmv_anim PUBLIC ${CMAKE_SOURCE_DIR}/player ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(qmv_anim PUBLIC qmv_foundation qmv_plat_dib)
set_target_properties(qmv_anim PROPERTIES AUTOMOC OFF)
if(QMV_FUZZ)
  target_compile_options(qmv_anim PRIVATE -fsanitize=fuzzer-no-link)
endif()

# Drawing of FLIC frames and the bitmap lists on back buffers.
add_library(qmv_anim_draw STATIC FlicDraw.cpp AnimatedBmpList.h AnimatedBmpList.cpp AnimGifImport.h AnimGifImport.cpp)
target_link_libraries(qmv_anim_draw PUBLIC qmv_anim qmv_images_draw qmv_foundation_controls)
set_target_properties(qmv_anim_draw PROPERTIES AUTOMOC OFF)

if(NOT QMV_FUZZ)
  qmv_add_test(NAME anim_tests QT
    SOURCES tests/flic_test.cpp tests/bmplist_test.cpp tests/AnimTestUtil.cpp
    LIBS qmv_anim_draw)
endif()

if(NOT QMV_FUZZ AND EXISTS ${CMAKE_SOURCE_DIR}/tools/animdump/CMakeLists.txt)
  qmv_add_test(NAME animdump_tests QT
    SOURCES tests/animdump_test.cpp tests/AnimTestUtil.cpp
    LIBS qmv_anim)
  add_dependencies(animdump_tests animdump)
  target_compile_definitions(animdump_tests PRIVATE ANIMDUMP_PATH="$<TARGET_FILE:animdump>")
endif()

# The demo's animation page files, written at build time (see examples/).
if(NOT QMV_FUZZ)
  add_executable(make_anim_assets objects/demo/make_anim_assets.cpp)
  target_link_libraries(make_anim_assets PRIVATE qmv_picture_objects qmv_anim_draw Qt6::Gui)
endif()

# QMVRUN on the demo book's animation page and a book of the check's own under Xvfb.
if(NOT QMV_FUZZ AND EXISTS ${CMAKE_SOURCE_DIR}/player/app/PlayerMain.cpp)
  add_test(NAME animation_xvfb
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/objects/tests/xvfb_animation.sh $<TARGET_FILE:QMVRUN>
              ${CMAKE_BINARY_DIR}/examples/demo.zqv $<TARGET_FILE:animdump> $<TARGET_FILE:zqvmake>)
  set_tests_properties(animation_xvfb PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 180)
endif()

qmv_add_fuzz(NAME flic_fuzz SOURCE ${CMAKE_SOURCE_DIR}/fuzz/flic_fuzz.cpp
  LIBS qmv_anim)
qmv_add_fuzz(NAME anim_list_fuzz SOURCE ${CMAKE_SOURCE_DIR}/fuzz/anim_list_fuzz.cpp
  LIBS qmv_anim_draw)
qmv_add_fuzz(NAME anim_records_fuzz SOURCE ${CMAKE_SOURCE_DIR}/fuzz/anim_records_fuzz.cpp
  LIBS qmv_picture_objects)
