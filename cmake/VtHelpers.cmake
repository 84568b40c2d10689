# vt_library(name DIRS dir... LIBS ...): a static library of every .cpp file
# in the folders (globbed, so adding a source file needs no edit here).
function(vt_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS;PUBLIC_INCLUDES" ${ARGN})
  set(srcs "")
  foreach(d IN LISTS A_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${A_DIRS} ${A_PUBLIC_INCLUDES})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  else()
    # A library whose folder holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_DIRS} ${A_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# vt_test(name LABELS l... SOURCES s... LIBS l... [GUI]): one GoogleTest
# program registered with CTest under the given labels. GUI programs start
# the toolkit with a display and carry the label "gui"; the others
# initialise only the toolkit's base.
function(vt_test name)
  cmake_parse_arguments(A "GUI" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set(labels ${A_LABELS})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE vt_test_main_gui)
    list(APPEND labels gui)
  else()
    target_link_libraries(${name} PRIVATE vt_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} vt_test_support GTest::gtest Threads::Threads)
  target_compile_definitions(${name} PRIVATE VT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                             VT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 900)
  if(A_GUI)
    # GUI programs share one X server: windows of one program would cover
    # the screen pixels another program reads back, so they take turns.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_display)
  endif()
endfunction()
