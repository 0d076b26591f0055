# cmake -P script: the SDK archive of a Windows build, as a MinGW programmer gets it. Packs it
# with CPack, wants exactly the files the README names, unpacks it into a fresh folder, builds
# the host project against it with find_package, then runs the host and the archive's
# strtable.exe under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/run_support.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/sdk)
run(${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/archive)
file(GLOB archive ${WORK_DIR}/archive/StringLoader-*.zip)
list(LENGTH archive count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "one archive expected, found: ${archive}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${WORK_DIR}/sdk
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${archive}")
endif()
file(GLOB_RECURSE files RELATIVE ${WORK_DIR}/sdk ${WORK_DIR}/sdk/*)
list(SORT files)
set(expected
  Lib/site-packages/stringloader/__init__.py Lib/site-packages/stringloader/_errors.py
  Lib/site-packages/stringloader/_library.py Lib/site-packages/stringloader/_results.py
  Lib/site-packages/stringloader/_table.py Lib/site-packages/stringloader/py.typed
  bin/stringloader.dll bin/stringloader_c.dll bin/strtable.exe include/StringLoader.h include/stringloader_c.h
  lib/cmake/StringLoader/StringLoaderConfig.cmake lib/cmake/StringLoader/StringLoaderConfigVersion.cmake
  lib/cmake/StringLoader/StringLoaderTargets-CONFIG.cmake lib/cmake/StringLoader/StringLoaderTargets.cmake
  lib/libstringloader.dll.a lib/libstringloader_c.dll.a lib/libstringloader_containers.a
  lib/stringloader_c.def lib/stringloader_c.lib
  share/doc/stringloader/LICENSE share/doc/stringloader/README.md)
string(REGEX REPLACE "StringLoaderTargets-[a-z]+\\.cmake" "StringLoaderTargets-CONFIG.cmake" listed "${files}")
if(NOT listed STREQUAL expected)
  string(REPLACE ";" "\n  " files "${files}")
  message(FATAL_ERROR "${archive} holds:\n  ${files}")
endif()

# Nothing in the archive names a folder of the machine that built it.
foreach(file bin/stringloader.dll bin/strtable.exe lib/libstringloader_containers.a lib/libstringloader.dll.a)
  file(STRINGS ${WORK_DIR}/sdk/${file} paths REGEX "${SOURCE_DIR}|${BUILD_DIR}")
  if(paths)
    list(LENGTH paths count)
    list(GET paths 0 first)
    message(FATAL_ERROR "${file} holds ${count} build paths, such as: ${first}")
  endif()
endforeach()

# The README's line as written, with the project's own toolchain file.
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/toolchain-host -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${WORK_DIR}/sdk)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/toolchain-host)
file(COPY ${WORK_DIR}/sdk/bin/stringloader.dll DESTINATION ${WORK_DIR}/toolchain-host)
run(${WINE_RUN} ${WINE_PREFIX} ${WORK_DIR}/toolchain-host/host.exe ${WORK_DIR}/toolchain-table.dat)
string(REPLACE "\r\n" "\n" run_output "${run_output}")
if(NOT run_output STREQUAL "2 strings: ok\n")
  message(FATAL_ERROR "the host built with the toolchain file said: ${run_output}")
endif()

# The host as a MinGW programmer builds it: the cross compiler, the unpacked folder as prefix,
# the C++ runtime linked in.
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/host -G ${GENERATOR}
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/sdk -DCMAKE_EXE_LINKER_FLAGS=-static)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
file(COPY ${WORK_DIR}/sdk/bin/stringloader.dll DESTINATION ${WORK_DIR}/host)

run(${WINE_RUN} ${WINE_PREFIX} ${WORK_DIR}/host/host.exe ${WORK_DIR}/table.dat)
string(REPLACE "\r\n" "\n" run_output "${run_output}")  # the host's stdout is in text mode
if(NOT run_output STREQUAL "2 strings: ok\n")
  message(FATAL_ERROR "the host said: ${run_output}")
endif()
run(${WINE_RUN} ${WINE_PREFIX} ${WORK_DIR}/sdk/bin/strtable.exe list ${WORK_DIR}/table.dat)
if(NOT run_output STREQUAL "0\tHello\n1\tGrüß\n")
  message(FATAL_ERROR "the archive's strtable.exe said: ${run_output}")
endif()
# A name outside the ANSI code page, which the tool's own reads take through the wide name.
file(COPY_FILE ${WORK_DIR}/table.dat ${WORK_DIR}/таблица.dat)
run(${WINE_RUN} ${WINE_PREFIX} ${WORK_DIR}/sdk/bin/strtable.exe check ${WORK_DIR}/таблица.dat)
if(NOT run_output STREQUAL "${WORK_DIR}/таблица.dat: encoded table, 2 strings\n")
  message(FATAL_ERROR "the archive's strtable.exe said: ${run_output}")
endif()
