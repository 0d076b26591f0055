# cmake -P script: the SDK archive as an MSVC programmer uses it. Packs and unpacks it, builds a
# C host for MSVC's ABI with clang-cl against the archive's header and stringloader_c.lib (no C
# runtime: only the C interface and kernel32, whose import library is made here from a .def:
# no Windows SDK is at hand),
# checks that it imports nothing else, and runs it under Wine beside stringloader_c.dll alone;
# then the same host again through the CMake package.
include(${CMAKE_CURRENT_LIST_DIR}/run_support.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/sdk ${WORK_DIR}/host)
run(${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/archive)
file(GLOB archive ${WORK_DIR}/archive/StringLoader-*.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${WORK_DIR}/sdk
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${archive}")
endif()
foreach(file include/stringloader_c.h lib/stringloader_c.lib lib/stringloader_c.def
             bin/stringloader_c.dll bin/stringloader.dll)
  if(NOT EXISTS ${WORK_DIR}/sdk/${file})
    message(FATAL_ERROR "${archive} lacks ${file}")
  endif()
endforeach()

set(host ${WORK_DIR}/host)
# The three calls the host makes; 32-bit __stdcall names carry their argument bytes.
set(kernel32 "LIBRARY kernel32.dll\nEXPORTS\n")
foreach(call ExitProcess@4 GetStdHandle@4 WriteFile@20)
  if(NOT DLLTOOL_MACHINE STREQUAL "i386")
    string(REGEX REPLACE "@[0-9]+$" "" call ${call})
  endif()
  string(APPEND kernel32 "    ${call}\n")
endforeach()
file(WRITE ${host}/kernel32.def "${kernel32}")
run(${DLLTOOL} -m ${DLLTOOL_MACHINE} -d ${host}/kernel32.def -l ${host}/kernel32.lib -k)
run(${CLANG_CL} --target=${MSVC_TARGET} /nologo /c /W4 /WX /GS- -I ${WORK_DIR}/sdk/include
    /Fo${host}/msvc_host.obj -- ${SOURCE}/msvc_host.c)
# 32-bit: every object and library must declare its exception handlers (/safeseh).
set(safeseh "")
if(DLLTOOL_MACHINE STREQUAL "i386")
  set(safeseh /safeseh)
endif()
run(${LLD_LINK} /nologo /entry:Start /subsystem:console /nodefaultlib ${safeseh} /out:${host}/msvc_host.exe
    ${host}/msvc_host.obj ${WORK_DIR}/sdk/lib/stringloader_c.lib ${host}/kernel32.lib)

# Nothing of MinGW, nothing of a C runtime: the C interface and kernel32 alone.
run(${OBJDUMP} -p ${host}/msvc_host.exe)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${run_output}")
string(TOLOWER "${imports}" imports)
if(NOT imports STREQUAL "dll name: stringloader_c.dll;dll name: kernel32.dll")
  message(FATAL_ERROR "msvc_host.exe imports: ${imports}")
endif()

# stringloader_c.dll stands alone: the library is inside it.
run(${OBJDUMP} -p ${WORK_DIR}/sdk/bin/stringloader_c.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${run_output}")
string(TOLOWER "${imports}" imports)
if(imports MATCHES "stringloader")
  message(FATAL_ERROR "stringloader_c.dll imports: ${imports}")
endif()

# Run beside stringloader_c.dll alone.
function(run_host folder)
  file(COPY ${WORK_DIR}/sdk/bin/stringloader_c.dll DESTINATION ${folder})
  execute_process(COMMAND ${WINE_RUN} ${WINE_PREFIX} ${folder}/msvc_host.exe WORKING_DIRECTORY ${folder}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "3 strings: ok\nSL_NOT_FOUND: no such file or directory\n")
    message(FATAL_ERROR "${folder}/msvc_host.exe (${status}) said: ${out}\n${err}")
  endif()
endfunction()
run_host(${host})

# The same host through the CMake package, which hands MSVC's ABI stringloader_c.lib.
set(SAFESEH ${safeseh})
configure_file(${CMAKE_CURRENT_LIST_DIR}/msvc_host/clang-cl.cmake.in ${WORK_DIR}/clang-cl.cmake @ONLY)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/msvc_host -B ${WORK_DIR}/cmake-host -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${WORK_DIR}/clang-cl.cmake -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/sdk -DHOST_SOURCE=${SOURCE}/msvc_host.c
    -DKERNEL32_LIBRARY=${host}/kernel32.lib)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-host)
run_host(${WORK_DIR}/cmake-host)
