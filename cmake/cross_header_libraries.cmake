# CLI11 and utfcpp for a cross build. Both are header-only, so Debian's copies serve any target;
# only their own folders are put on the include path (CLI11's copied into the build tree, since
# its parent is the build machine's /usr/include), so no other header of the build machine
# reaches the target's compile, and no library of it the link.
set(STRINGLOADER_HOST_INCLUDE_DIR /usr/include CACHE PATH
  "Where the build machine keeps CLI11 (CLI/) and utfcpp (utf8cpp/)")

if(NOT EXISTS ${STRINGLOADER_HOST_INCLUDE_DIR}/CLI/CLI.hpp
   OR NOT EXISTS ${STRINGLOADER_HOST_INCLUDE_DIR}/utf8cpp/utf8.h)
  message(FATAL_ERROR "strtable needs CLI11 and utfcpp headers in ${STRINGLOADER_HOST_INCLUDE_DIR} "
                      "(Debian: libcli11-dev libutfcpp-dev), or configure with -DSTRINGLOADER_BUILD_TOOLS=OFF")
endif()

set(STRINGLOADER_CLI11_COPY ${CMAKE_BINARY_DIR}/header-only/cli11)
file(REMOVE_RECURSE ${STRINGLOADER_CLI11_COPY})
file(COPY ${STRINGLOADER_HOST_INCLUDE_DIR}/CLI DESTINATION ${STRINGLOADER_CLI11_COPY})

if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${STRINGLOADER_CLI11_COPY})
endif()
if(NOT TARGET utf8cpp::utf8cpp)
  add_library(utf8cpp::utf8cpp INTERFACE IMPORTED)
  set_target_properties(utf8cpp::utf8cpp PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${STRINGLOADER_HOST_INCLUDE_DIR}/utf8cpp)
endif()
