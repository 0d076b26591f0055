# The exchange formats and the Debian libraries they are built on; sets STRTABLE_EXCHANGE_SOURCES
# and STRTABLE_EXCHANGE_LIBRARIES for the tool and its tests. JSON needs only a header; CSV and PO
# can be left out (a build for a system without libcsv or libgettextpo), and the tool then says so
# when one is asked for.
option(STRTABLE_CSV "strtable reads and writes CSV through libcsv" ON)
option(STRTABLE_PO "strtable reads and writes gettext PO files through libgettextpo" ON)

find_package(nlohmann_json 3 CONFIG QUIET)
if(NOT nlohmann_json_FOUND)
  message(FATAL_ERROR "strtable needs nlohmann-json (Debian: nlohmann-json3-dev); scripts/test installs it")
endif()
set(STRTABLE_EXCHANGE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_format.cpp)
set(STRTABLE_EXCHANGE_LIBRARIES nlohmann_json::nlohmann_json)

if(STRTABLE_CSV)
  find_path(STRTABLE_CSV_INCLUDE_DIR csv.h)
  find_library(STRTABLE_CSV_LIBRARY csv)
  if(NOT STRTABLE_CSV_INCLUDE_DIR OR NOT STRTABLE_CSV_LIBRARY)
    message(FATAL_ERROR "strtable needs libcsv for CSV (Debian: libcsv-dev); scripts/test installs it, "
                        "or configure with -DSTRTABLE_CSV=OFF")
  endif()
  if(NOT TARGET strtable_libcsv)
    add_library(strtable_libcsv UNKNOWN IMPORTED)
    set_target_properties(strtable_libcsv PROPERTIES IMPORTED_LOCATION ${STRTABLE_CSV_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${STRTABLE_CSV_INCLUDE_DIR})
  endif()
  list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/csv_format.cpp)
  list(APPEND STRTABLE_EXCHANGE_LIBRARIES strtable_libcsv)
else()
  list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/csv_missing.cpp)
endif()

if(STRTABLE_PO)
  find_path(STRTABLE_PO_INCLUDE_DIR gettext-po.h)
  find_library(STRTABLE_PO_LIBRARY gettextpo)
  if(NOT STRTABLE_PO_INCLUDE_DIR OR NOT STRTABLE_PO_LIBRARY)
    message(FATAL_ERROR "strtable needs libgettextpo for PO files (Debian: libgettextpo-dev); scripts/test "
                        "installs it, or configure with -DSTRTABLE_PO=OFF")
  endif()
  if(NOT TARGET strtable_libgettextpo)
    add_library(strtable_libgettextpo UNKNOWN IMPORTED)
    set_target_properties(strtable_libgettextpo PROPERTIES IMPORTED_LOCATION ${STRTABLE_PO_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${STRTABLE_PO_INCLUDE_DIR})
  endif()
  list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/po_format.cpp)
  list(APPEND STRTABLE_EXCHANGE_LIBRARIES strtable_libgettextpo)
else()
  list(APPEND STRTABLE_EXCHANGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/po_missing.cpp)
endif()
