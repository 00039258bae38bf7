# Module helpers: one static library per folder, one Qt Test executable per tests/tst_*.cpp.
# Sources are globbed so that adding a class pair needs no CMake edit.

function(tolva_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# Every test runs offscreen with its own settings and data folder (see testsupport/TestMain.h).
function(tolva_tests lib)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  foreach(t ${_tests})
    get_filename_component(n ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" short ${n})
    set(tn ${lib}_${short})
    add_executable(${tn} ${t})
    target_link_libraries(${tn} PRIVATE ${lib} testsupport Qt6::Test ${T_DEPS})
    add_test(NAME ${tn} COMMAND ${tn})
    set_tests_properties(${tn} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOLVA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TOLVA_BINARY_DIR=${PROJECT_BINARY_DIR}"
      TIMEOUT 600 LABELS "${lib};${T_LABELS}")
  endforeach()
endfunction()

# One set of warning options for every library, program, test and benchmark of the tree.
# TOLVA_WERROR makes each warning an error. It is off by default, so a packager's build with
# another compiler or other flags is not stopped by a new warning; the project's own checks
# turn it on (scripts/test.sh, and the Release compile of scripts/build-release.sh in CI).
option(TOLVA_WERROR "Treat compiler warnings as errors" OFF)
add_library(tolva_build_options INTERFACE)
target_compile_options(tolva_build_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>
  $<$<BOOL:${TOLVA_WERROR}>:-Werror>)

# Links tolva_build_options into every target built from the source tree, so a target added
# later gets it without a CMake edit of its own.
function(tolva_apply_build_options dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${_targets})
    get_target_property(_type ${t} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${t} PRIVATE tolva_build_options)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${_subdirs})
    tolva_apply_build_options(${d})
  endforeach()
endfunction()
