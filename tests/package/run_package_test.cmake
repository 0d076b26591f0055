# cmake -P script: install, build a host against the install, run it.
include(${CMAKE_CURRENT_LIST_DIR}/run_support.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

# The library versioned with its SONAME chain, the container library, header, package files,
# licence and README.
foreach(file include/StringLoader.h lib/libstringloader.so.${VERSION_MAJOR} lib/libstringloader.so.${VERSION}
             lib/libstringloader_containers.a lib/cmake/StringLoader/StringLoaderConfig.cmake
             lib/pkgconfig/stringloader.pc share/doc/stringloader/LICENSE share/doc/stringloader/README.md
             include/stringloader_c.h lib/libstringloader_c.so.${VERSION_MAJOR} lib/pkgconfig/stringloader_c.pc
             ${PYTHON_SITE_DIR}/stringloader/__init__.py ${PYTHON_SITE_DIR}/stringloader/py.typed)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${prefix}/lib/libstringloader.so OR NOT IS_SYMLINK ${prefix}/lib/libstringloader.so.${VERSION_MAJOR})
  message(FATAL_ERROR "libstringloader.so -> .so.${VERSION_MAJOR} -> .so.${VERSION} expected")
endif()

# One version everywhere: the CMake package's version file and the pkg-config file.
include(${prefix}/lib/cmake/StringLoader/StringLoaderConfigVersion.cmake)
if(NOT PACKAGE_VERSION STREQUAL VERSION)
  message(FATAL_ERROR "the CMake package says version ${PACKAGE_VERSION}, the project ${VERSION}")
endif()
file(STRINGS ${prefix}/lib/pkgconfig/stringloader.pc pc_version REGEX "^Version: ")
if(NOT pc_version STREQUAL "Version: ${VERSION}")
  message(FATAL_ERROR "the pkg-config file says '${pc_version}', the project ${VERSION}")
endif()

# A host project of its own, through find_package.
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/host -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host --config ${CONFIG})
run(${WORK_DIR}/host/host ${WORK_DIR}/table.dat)
if(NOT run_output STREQUAL "2 strings: ok\n")
  message(FATAL_ERROR "the find_package host said: ${run_output}")
endif()

# The same host through pkg-config.
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs stringloader)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run(${CXX} -std=c++17 ${build_flags} ${HOST_SOURCE}/host.cpp ${flags} -o ${WORK_DIR}/pc-host)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/pc-host ${WORK_DIR}/table.txt)
  if(NOT run_output STREQUAL "2 strings: ok\n")
    message(FATAL_ERROR "the pkg-config host said: ${run_output}")
  endif()
endif()

# A C99 host of the C interface, through find_package and through pkg-config, strict.
set(c_expected "3 strings: ok\nSL_NOT_FOUND: no such file or directory\n")
run(${CMAKE_COMMAND} -S ${C_HOST_SOURCE} -B ${WORK_DIR}/c_host -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_C_COMPILER=${CC} -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_C_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/c_host --config ${CONFIG})
run(${WORK_DIR}/c_host/c_host ${WORK_DIR}/c-table.dat ${WORK_DIR}/missing.dat)
if(NOT run_output STREQUAL c_expected)
  message(FATAL_ERROR "the find_package C host said: ${run_output}")
endif()
if(PKG_CONFIG)
  run(${PKG_CONFIG} --cflags --libs stringloader_c)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CC} -std=c99 -pedantic -Wall -Wextra -Werror ${build_flags} ${C_HOST_SOURCE}/c_host.c ${flags}
      -o ${WORK_DIR}/pc-c-host)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/pc-c-host ${WORK_DIR}/c-table.txt
      ${WORK_DIR}/missing.txt)
  if(NOT run_output STREQUAL c_expected)
    message(FATAL_ERROR "the pkg-config C host said: ${run_output}")
  endif()
endif()

# The installed Python package finds the prefix's library by itself and reads what the C host wrote.
run(${CMAKE_COMMAND} -E env --unset=STRINGLOADER_LIBRARY --unset=LD_LIBRARY_PATH ${INTERPRETER_ENV}
    PYTHONPATH=${prefix}/${PYTHON_SITE_DIR} ${PYTHON} -c "import stringloader, sys\nprint(stringloader.load(sys.argv[1]))" ${WORK_DIR}/c-table.dat)
if(NOT run_output STREQUAL "['Hello', 'Grüß', '😀']\n")
  message(FATAL_ERROR "the installed Python binding said: ${run_output}")
endif()

# The installed tool finds the installed library and reads what the host wrote.
if(WITH_TOOL)
  run(${prefix}/bin/strtable --version)
  if(NOT run_output STREQUAL "strtable ${VERSION}\n")
    message(FATAL_ERROR "the installed strtable says it is ${run_output}")
  endif()
  foreach(file share/man/man1/strtable.1 share/bash-completion/completions/strtable)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  run(${prefix}/bin/strtable count ${WORK_DIR}/table.dat)
  if(NOT run_output STREQUAL "2\n")
    message(FATAL_ERROR "the installed strtable said: ${run_output}")
  endif()
endif()
