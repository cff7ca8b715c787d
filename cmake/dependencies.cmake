# Every library the project needs, looked for up front. A missing one stops the configure with
# the Debian package that provides it (scripts/setup.sh installs them all); nothing is built
# without one. -DCMAKE_DISABLE_FIND_PACKAGE_<Name>=TRUE hides a library, as on a machine without
# it (tests/dependencies checks the messages that way).

function(stuntline_missing name package)
  message(FATAL_ERROR "${name} not found: install the Debian package ${package} "
                      "(sudo apt-get install ${package}, or run scripts/setup.sh)")
endfunction()

# find_package(<name> <args>), or the message naming `package`.
macro(stuntline_find name package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    stuntline_missing(${name} ${package})
  endif()
endmacro()

# A pkg-config module as the imported target PkgConfig::<prefix>, or the message.
macro(stuntline_find_pkg name prefix module package)
  if(NOT CMAKE_DISABLE_FIND_PACKAGE_${name})
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  endif()
  if(NOT ${prefix}_FOUND)
    stuntline_missing(${name} ${package})
  endif()
endmacro()

# A header-only library's folder, found by one of its headers.
macro(stuntline_find_header name var header package)
  if(NOT CMAKE_DISABLE_FIND_PACKAGE_${name})
    find_path(${var} ${header} PATH_SUFFIXES ${name})
  endif()
  if(NOT ${var})
    stuntline_missing(${name} ${package})
  endif()
endmacro()

find_package(Threads REQUIRED)
stuntline_find(PkgConfig pkg-config)
stuntline_find(SQLite3 libsqlite3-dev)
stuntline_find(nlohmann_json nlohmann-json3-dev 3)
stuntline_find(CURL libcurl4-openssl-dev)
stuntline_find_pkg(Bullet BULLET bullet libbullet-dev)
stuntline_find_pkg(SDL2 SDL2 sdl2 libsdl2-dev)
stuntline_find_pkg(epoxy EPOXY epoxy libepoxy-dev)
stuntline_find_header(stb STB_INCLUDE_DIR stb_truetype.h libstb-dev)

if(STUNTLINE_TESTS)
  stuntline_find(GTest libgtest-dev)
  if(NOT TARGET GTest::gmock)
    stuntline_missing(GMock libgmock-dev)
  endif()
endif()
if(STUNTLINE_BENCH)
  stuntline_find(benchmark libbenchmark-dev)
endif()
