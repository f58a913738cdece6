# One library target per source folder. Sources are globbed so that adding a
# file needs no edit here; dependencies are named explicitly so that an include
# that goes the wrong way fails to link.
#
#   add_module(platform_core DEPS nlohmann_json::nlohmann_json)
#
# The include root is the repository root: #include "platform/core/object.h".
function(add_module target)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# A test executable per folder under tests/: tests/platform/core/*_test.cpp
# becomes test_platform_core, linked with the library platform_core and any
# extra libraries given. Its tests run with SDL's offscreen video and dummy
# audio drivers, plus the variables given after ENV:
#
#   add_module_tests(e2e DEPS platform_render ENV RUNNER_BIN=$<TARGET_FILE:runner>)
function(add_module_tests folder)
  cmake_parse_arguments(T "" "" "DEPS;ENV" ${ARGN})
  string(REPLACE "/" "_" lib ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${lib})
  add_executable(${exe} ${sources})
  if(TARGET ${lib})
    target_link_libraries(${exe} PRIVATE ${lib})
  endif()
  target_link_libraries(${exe} PRIVATE ${T_DEPS} test_support GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST TEST_LIST ${exe}_TESTS
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})

  # The environment is set by a script that CTest reads after the discovered
  # tests, not through gtest_discover_tests(PROPERTIES ENVIRONMENT ...): that
  # passes its properties through several list expansions, which split a list
  # of variables at its semicolons, so only the first variable would be set.
  set(environment SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ${T_ENV})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"if(${exe}_TESTS)
  set_tests_properties(\${${exe}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
