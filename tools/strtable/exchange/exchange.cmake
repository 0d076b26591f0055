# The exchange formats and the Debian libraries they are built on; sets STRTABLE_EXCHANGE_SOURCES
# and STRTABLE_EXCHANGE_LIBRARIES for the tool and its tests. JSON needs only headers; CSV and PO
# can be left out (a build for a system without libcsv or libgettextpo), and the tool then says so
# when one is asked for.
# Debian has neither library for mingw-w64: a Windows build leaves both out unless told otherwise.
if(WIN32)
  set(STRTABLE_C_FORMATS_DEFAULT OFF)
else()
  set(STRTABLE_C_FORMATS_DEFAULT ON)
endif()
option(STRTABLE_CSV "strtable reads and writes CSV through libcsv" ${STRTABLE_C_FORMATS_DEFAULT})
option(STRTABLE_PO "strtable reads and writes gettext PO files through libgettextpo" ${STRTABLE_C_FORMATS_DEFAULT})

# A cross build has it from cmake/cross_header_libraries.cmake.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 CONFIG QUIET)
  if(NOT nlohmann_json_FOUND)
    message(FATAL_ERROR "strtable needs nlohmann-json (Debian: nlohmann-json3-dev); scripts/test installs it")
  endif()
endif()
# RapidJSON reads the usual input quickly; nlohmann's reader words whatever it stops at.
if(NOT TARGET strtable_rapidjson)
  find_path(STRTABLE_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h)
  if(NOT STRTABLE_RAPIDJSON_INCLUDE_DIR)
    message(FATAL_ERROR "strtable needs RapidJSON (Debian: rapidjson-dev); scripts/test installs it")
  endif()
  add_library(strtable_rapidjson INTERFACE IMPORTED)
  set_target_properties(strtable_rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${STRTABLE_RAPIDJSON_INCLUDE_DIR})
endif()
set(STRTABLE_EXCHANGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_plain_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spreadsheet.cpp)
set(STRTABLE_EXCHANGE_LIBRARIES nlohmann_json::nlohmann_json strtable_rapidjson)
# RapidJSON 1.1's stack adds to its null pointer before the first allocation, only to compare the
# sum: clang's pointer-overflow check (the fuzz build's) would stop every reading there.
if(NOT MSVC)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/json_plain_array.cpp PROPERTIES
    COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
endif()

# One format on one C library: FORMAT_format.cpp when OPTION is on, FORMAT_missing.cpp otherwise.
function(strtable_exchange_format format option header library package)
  if(NOT ${option})
    list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${format}_missing.cpp)
    set(STRTABLE_EXCHANGE_SOURCES ${STRTABLE_EXCHANGE_SOURCES} PARENT_SCOPE)
    return()
  endif()
  find_path(STRTABLE_${option}_INCLUDE_DIR ${header})
  find_library(STRTABLE_${option}_LIBRARY ${library})
  if(NOT STRTABLE_${option}_INCLUDE_DIR OR NOT STRTABLE_${option}_LIBRARY)
    message(FATAL_ERROR "strtable needs lib${library} for ${format} (Debian: ${package}); scripts/test "
                        "installs it, or configure with -D${option}=OFF")
  endif()
  if(NOT TARGET strtable_lib${library})
    add_library(strtable_lib${library} UNKNOWN IMPORTED)
    set_target_properties(strtable_lib${library} PROPERTIES IMPORTED_LOCATION ${STRTABLE_${option}_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${STRTABLE_${option}_INCLUDE_DIR})
  endif()
  list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${format}_format.cpp)
  list(APPEND STRTABLE_EXCHANGE_LIBRARIES strtable_lib${library})
  set(STRTABLE_EXCHANGE_SOURCES ${STRTABLE_EXCHANGE_SOURCES} PARENT_SCOPE)
  set(STRTABLE_EXCHANGE_LIBRARIES ${STRTABLE_EXCHANGE_LIBRARIES} PARENT_SCOPE)
endfunction()

strtable_exchange_format(csv STRTABLE_CSV csv.h csv libcsv-dev)
strtable_exchange_format(po STRTABLE_PO gettext-po.h gettextpo libgettextpo-dev)
