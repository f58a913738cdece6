# The library's package: cmake --install writes the static libraries of
# platform/ and framework/ (the modules add_module marks), their headers, and
# lib/cmake/Runner/ with the files that let another project write
#
#   find_package(Runner 0.1 REQUIRED COMPONENTS variables)
#   target_link_libraries(tool PRIVATE Runner::framework_variables)
#
# Components name what the consumer needs, so that find_package looks only for
# those dependencies (see RunnerConfig.cmake.in): variables (events, variables
# and the content loader: needs nlohmann-json and fmt), storage (adds the save
# files: OpenSSL) and framework (everything, with Bullet, SDL2, OpenGL,
# OpenAL, ...). Call once, after every module exists.
include(CMakePackageConfigHelpers)

function(install_runner_package)
  # The web build's libraries serve its own page only.
  if(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
    return()
  endif()
  get_property(modules GLOBAL PROPERTY RUNNER_LIBRARY_MODULES)
  set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/Runner)
  install(TARGETS ${modules} EXPORT RunnerTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT RunnerTargets NAMESPACE Runner:: DESTINATION ${destination})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/RunnerConfig.cmake.in
    ${PROJECT_BINARY_DIR}/RunnerConfig.cmake INSTALL_DESTINATION ${destination})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/RunnerConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/RunnerConfig.cmake
    ${PROJECT_BINARY_DIR}/RunnerConfigVersion.cmake DESTINATION ${destination})
endfunction()
