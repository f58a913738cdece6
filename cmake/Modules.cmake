# One library target per source folder. Sources are globbed so that adding a
# file needs no edit here; dependencies are named explicitly: DEPS for what the
# folder's headers include (passed on to whatever links the module),
# PRIVATE_DEPS for what only its .cpp files include.
#
#   add_module(platform_core DEPS nlohmann_json::nlohmann_json)
#
# The include root is the repository root: #include "platform/core/object.h".
# Since every module can see the whole tree, a wrong include would still
# compile; the layering test (tests/layering) checks every include against the
# declared dependencies instead.
#
# The modules of platform/ and framework/ are the library that other projects
# use: cmake --install puts their headers under include/runner/ (the same
# paths: #include "framework/variables/typed_variables.h") and the package
# files let them link Runner::<target> (see cmake/Package.cmake).
function(add_module target)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(include_root $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                   $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/runner>)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  # For the layering check (write_layer_map below): this target is a module
  # and owns the C++ files of its folder.
  set_target_properties(${target} PROPERTIES LAYER_FOLDER ${CMAKE_CURRENT_SOURCE_DIR} LAYER_MODULE ON)

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(platform|framework)/")
    install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/runner/${folder})
    set_property(GLOBAL APPEND PROPERTY RUNNER_LIBRARY_MODULES ${target})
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
  set_target_properties(${exe} PROPERTIES LAYER_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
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

# Writes FILE, the map the layering check (tests/layering) reads: every C++
# target of the tree with its folder, the files it owns, the libraries it
# links and those it passes on to whatever links it. Call it once, at the end
# of the top-level CMakeLists.txt, when every target exists.
function(write_layer_map file)
  set(targets)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    list(APPEND targets ${own})
  endwhile()

  set(entries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|OBJECT|MODULE|INTERFACE)_LIBRARY$|^EXECUTABLE$")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(folder ${target} LAYER_FOLDER)
    get_target_property(module ${target} LAYER_MODULE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT folder)
      set(folder ${source_dir})
    endif()
    set(files)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} generated)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source} in_tree)
      if(in_tree AND NOT generated)
        list(APPEND files ${source})
      endif()
    endforeach()
    _layer_json_string(folder_json ${folder})
    _layer_json_list(files_json ${files})
    _layer_json_list(links_json ${links})
    _layer_json_list(interface_json ${interface})
    if(module)
      set(module true)
    else()
      set(module false)
    endif()
    list(APPEND entries "    \"${target}\": {\"type\": \"${type}\", \"module\": ${module}, \"folder\": ${folder_json},
      \"files\": ${files_json},
      \"links\": ${links_json},
      \"interface\": ${interface_json}}")
  endforeach()
  list(JOIN entries ",\n" body)
  _layer_json_string(root_json ${PROJECT_SOURCE_DIR})
  file(WRITE ${file} "{\n  \"source_dir\": ${root_json},\n  \"targets\": {\n${body}\n  }\n}\n")
endfunction()

function(_layer_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A JSON array of the remaining arguments, as strings.
function(_layer_json_list out)
  set(items)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "-NOTFOUND$")
      continue()
    endif()
    _layer_json_string(item "${item}")
    list(APPEND items "${item}")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()
