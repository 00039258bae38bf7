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
