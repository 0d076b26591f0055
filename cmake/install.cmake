# Install rules: the public header, the licence and README, the shared library (versioned, with
# its SONAME), the static container library hosts link for their own copy, the C interface's
# header and library (with an MSVC import library and its .def on Windows) and its Python
# binding, the strtable tool
# with its manual page and bash completion, a CMake package
# (find_package(StringLoader) giving StringLoader::stringloader, which brings
# StringLoader::containers along) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(STRINGLOADER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/StringLoader)

set_target_properties(stringloader PROPERTIES EXPORT_NAME stringloader)
set_target_properties(stringloader_containers PROPERTIES EXPORT_NAME containers)
set_target_properties(stringloader_c PROPERTIES EXPORT_NAME stringloader_c)

install(FILES ${PROJECT_SOURCE_DIR}/include/StringLoader.h ${PROJECT_SOURCE_DIR}/include/stringloader_c.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The licence and the manual travel with every install (and the archives built from one).
set(STRINGLOADER_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/stringloader)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${STRINGLOADER_DOC_DIR})
if(UNIX AND NOT APPLE)
  # The C interface finds the C++ library beside it wherever the prefix is moved.
  set_target_properties(stringloader_c PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS stringloader stringloader_containers stringloader_c EXPORT StringLoaderTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(WIN32)
  # What an MSVC host links against: the import library in MSVC's format and the .def it is made of.
  install(FILES ${STRINGLOADER_C_MSVC_IMPORT_LIBRARY} ${PROJECT_SOURCE_DIR}/src/c_api/stringloader_c.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# The Python package, in the prefix's site folder; it finds the libraries in the prefix.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/stringloader DESTINATION ${STRINGLOADER_PYTHON_SITE_DIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)

if(TARGET strtable)
  if(UNIX AND NOT APPLE)
    # The installed tool finds the installed library wherever the prefix is moved.
    file(RELATIVE_PATH STRINGLOADER_BIN_TO_LIB
      /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(strtable PROPERTIES INSTALL_RPATH "$ORIGIN/${STRINGLOADER_BIN_TO_LIB}")
  endif()
  install(TARGETS strtable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Its manual page and bash completion, on POSIX (a Windows console has neither).
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/tools/strtable/doc/strtable.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The completion where Debian's bash-completion looks, under the
    # install prefix (~/.local/share/bash-completion/completions is searched as well).
    set(STRINGLOADER_COMPLETIONS_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
      pkg_get_variable(STRINGLOADER_BASH_COMPLETION_PREFIX bash-completion prefix)
      pkg_get_variable(STRINGLOADER_BASH_COMPLETIONS bash-completion completionsdir)
      if(STRINGLOADER_BASH_COMPLETION_PREFIX AND STRINGLOADER_BASH_COMPLETIONS MATCHES
         "^${STRINGLOADER_BASH_COMPLETION_PREFIX}/(.+)$")
        set(STRINGLOADER_COMPLETIONS_DIR ${CMAKE_MATCH_1})
      endif()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/tools/strtable/doc/strtable.bash-completion
      DESTINATION ${STRINGLOADER_COMPLETIONS_DIR} RENAME strtable)
  endif()
endif()

install(EXPORT StringLoaderTargets NAMESPACE StringLoader:: DESTINATION ${STRINGLOADER_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/StringLoaderConfig.cmake.in
  ${PROJECT_BINARY_DIR}/StringLoaderConfig.cmake INSTALL_DESTINATION ${STRINGLOADER_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/StringLoaderConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/StringLoaderConfig.cmake ${PROJECT_BINARY_DIR}/StringLoaderConfigVersion.cmake
  DESTINATION ${STRINGLOADER_CMAKE_DIR})

# pkg-config for POSIX hosts; MinGW hosts take the CMake package.
if(NOT WIN32)
  # The .pc file finds its prefix from where it lies, so an install to any prefix is usable.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(STRINGLOADER_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(STRINGLOADER_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
  else()
    file(RELATIVE_PATH STRINGLOADER_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" STRINGLOADER_PC_TO_PREFIX "${STRINGLOADER_PC_TO_PREFIX}")
    set(STRINGLOADER_PC_PREFIX "\${pcfiledir}/${STRINGLOADER_PC_TO_PREFIX}")
    set(STRINGLOADER_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(STRINGLOADER_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  else()
    set(STRINGLOADER_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/stringloader.pc.in ${PROJECT_BINARY_DIR}/stringloader.pc @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/stringloader_c.pc.in ${PROJECT_BINARY_DIR}/stringloader_c.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/stringloader.pc ${PROJECT_BINARY_DIR}/stringloader_c.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# The SDK archive of a Windows build.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
endif()
