# velmora_library(NAME SOURCES ... DEPS ...)
# One static library per source folder; headers sit beside the sources and
# are included as "folder/file.h" from the repository root. A folder whose
# name CMake reserves for a target of its own (install) gets the target
# velmora_<name>; every library is reachable as velmora::<name>.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target ${name})
  if(name STREQUAL "install")
    set(target velmora_${name})
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(velmora::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# velmora_test(NAME LABEL SOURCES ... DEPS ...)
# One GoogleTest executable per tested folder; every test carries the label of
# the folder it tests, so `ctest -L persist` runs exactly that folder's tests.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
endfunction()

# Adds the subfolder of each source folder (in VELMORA_FOLDERS order) that
# has a CMakeLists.txt: the libraries themselves, and the tests, benchmarks
# and fuzz targets that mirror them.
macro(velmora_add_folders)
  foreach(folder IN LISTS VELMORA_FOLDERS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endmacro()
