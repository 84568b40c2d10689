# Third-party libraries, each wrapped in an imported target so that a
# library names only what it uses.

find_package(PkgConfig REQUIRED)

# wxWidgets: base for the non-GUI parts, the rest for windows and dialogs.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core net xml html xrc adv propgrid aui richtext)
# FindwxWidgets gives flat variables; split the include paths and definitions
# into an interface target so that they do not leak into every target.
add_library(vt_wx INTERFACE)
target_include_directories(vt_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vt_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(vt_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(vt_wx INTERFACE ${wxWidgets_LIBRARIES})

pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
add_library(vt_ical INTERFACE)
target_link_libraries(vt_ical INTERFACE PkgConfig::LIBICAL icalss)

# Lua built as C++ raises its errors as exceptions, so an error raised inside
# one of the program's functions unwinds that function: what it held (texts,
# locks, objects) is freed. The C build jumps over the function's frame.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBSECRET IMPORTED_TARGET libsecret-1)
# The native window layer drives GTK 3 (the toolkit's own port) and X11 directly.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0 x11)

# expat: the XML parser under the toolkit's XML reader; the skin reader asks
# it first how deep a document nests.
find_package(EXPAT REQUIRED)

find_library(CIVETWEB_LIBRARY civetweb)
find_path(CIVETWEB_INCLUDE_DIR civetweb.h)

find_package(Threads REQUIRED)

if(VT_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
