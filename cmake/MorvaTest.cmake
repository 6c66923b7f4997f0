# morva_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# Builds one GoogleTest executable and registers its tests with CTest. A test without
# sources or a library the build does not define stops the configuration: tests that
# were asked for are never left out silently.
function(morva_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    message(FATAL_ERROR "${T_NAME}: no test sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  morva_require_targets(${T_NAME} ${T_LIBS})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  include(GoogleTest)
  # Tests with the simulated board run it paced to wall time and rely on the serial
  # time-outs of a real line: one board at a time, so that a loaded machine cannot
  # starve the simulator and make them flaky.
  set(lock "")
  if("hc11sim_runner" IN_LIST T_LIBS)
    set(lock RESOURCE_LOCK simulated_board)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "MORVA_BUILD_DIR=${PROJECT_BINARY_DIR}" ${lock})
endfunction()

# morva_require_targets(user target1 target2): stops the configuration when one of the
# targets is not defined, naming the user that needs it. The check runs once every
# folder is read, so a target may be defined in a folder read later.
function(morva_require_targets user)
  # A deferred call expands its arguments when it runs: the names are written in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\"
                 CALL morva_check_targets_now ${user} ${ARGN})")
endfunction()

function(morva_check_targets_now user)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${user} needs the target ${target}, which this build does not define")
    endif()
  endforeach()
endfunction()

# morva_add_library(NAME name DEPS lib1 lib2)
# A subsystem library from every .cpp file of the calling folder.
function(morva_add_library)
  cmake_parse_arguments(L "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
endfunction()

# morva_add_test_folder(NAME name LIBS lib1 lib2): one test executable from every .cpp
# file of the calling folder (a folder without one stops the configuration).
function(morva_add_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  morva_add_test(NAME ${T_NAME} SOURCES ${sources} LIBS ${T_LIBS})
endfunction()
