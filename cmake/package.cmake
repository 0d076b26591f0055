# The SDK archive a Windows programmer unpacks: `cpack -G ZIP` in a Windows build tree writes
# StringLoader-VERSION-win32.zip (or -win64) holding the install tree at its top: bin/ (the DLL
# and strtable.exe), lib/ (the import library, the container library and the CMake package),
# include/ and share/doc/stringloader/, and the toolchain file it was built with in
# share/stringloader/cmake/. Binaries are stripped; each one's debug symbols lie beside it.
set(CPACK_PACKAGE_NAME StringLoader)
set(CPACK_PACKAGE_VENDOR StringLoader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ordered lists of UTF-16 strings in string table files")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The toolchain file of this build, for a host cross-built against the unpacked archive: it
# takes the folders of CMAKE_PREFIX_PATH as roots of their own.
if(STRINGLOADER_MINGW_TRIPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/${STRINGLOADER_MINGW_TRIPLE}.cmake ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    DESTINATION ${CMAKE_INSTALL_DATADIR}/stringloader/cmake)
endif()
