# morva_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# Builds one GoogleTest executable and registers its tests with CTest.
function(morva_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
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
# file of the calling folder.
function(morva_add_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    morva_add_test(NAME ${T_NAME} SOURCES ${sources} LIBS ${T_LIBS})
  endif()
endfunction()
