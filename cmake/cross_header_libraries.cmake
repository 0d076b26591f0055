# The header-only libraries strtable uses (CLI11, utfcpp, nlohmann-json, RapidJSON), for a cross
# build: Debian's copies serve any target. Only their own folders reach the include path (CLI11's,
# nlohmann-json's and RapidJSON's copied into the build tree, since their parent is the build
# machine's /usr/include), so no other header of the build machine reaches the target's compile,
# and no library of it the link.
set(STRINGLOADER_HOST_INCLUDE_DIR /usr/include CACHE PATH
  "Where the build machine keeps CLI/, utf8cpp/, nlohmann/ and rapidjson/ (CLI11, utfcpp, nlohmann-json, RapidJSON)")

# TARGET for the headers in FOLDER of the build machine's include directory, which hosts include
# as <FOLDER/...>; PACKAGE is the Debian package that holds them.
function(stringloader_header_only target folder header package)
  if(TARGET ${target})
    return()
  endif()
  if(NOT EXISTS ${STRINGLOADER_HOST_INCLUDE_DIR}/${folder}/${header})
    message(FATAL_ERROR "strtable needs ${folder}/${header} in ${STRINGLOADER_HOST_INCLUDE_DIR} "
                        "(Debian: ${package}), or configure with -DSTRINGLOADER_BUILD_TOOLS=OFF")
  endif()
  set(copy ${CMAKE_BINARY_DIR}/header-only/${folder})
  file(REMOVE_RECURSE ${copy})
  file(COPY ${STRINGLOADER_HOST_INCLUDE_DIR}/${folder} DESTINATION ${copy})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${copy})
endfunction()

stringloader_header_only(CLI11::CLI11 CLI CLI.hpp libcli11-dev)
stringloader_header_only(nlohmann_json::nlohmann_json nlohmann json.hpp nlohmann-json3-dev)
stringloader_header_only(strtable_rapidjson rapidjson reader.h rapidjson-dev)
# utfcpp's folder is its include directory (<utf8.h>), so it needs no copy.
if(NOT TARGET utf8cpp::utf8cpp)
  if(NOT EXISTS ${STRINGLOADER_HOST_INCLUDE_DIR}/utf8cpp/utf8.h)
    message(FATAL_ERROR "strtable needs utfcpp in ${STRINGLOADER_HOST_INCLUDE_DIR}/utf8cpp "
                        "(Debian: libutfcpp-dev), or configure with -DSTRINGLOADER_BUILD_TOOLS=OFF")
  endif()
  add_library(utf8cpp::utf8cpp INTERFACE IMPORTED GLOBAL)
  set_target_properties(utf8cpp::utf8cpp PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${STRINGLOADER_HOST_INCLUDE_DIR}/utf8cpp)
endif()
