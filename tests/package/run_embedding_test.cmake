# cmake -P script: configure and build a host project that embeds StringLoader with
# add_subdirectory, run its host, and check that the embedded project installs nothing.
include(${CMAKE_CURRENT_LIST_DIR}/run_support.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
# No GoogleTest, CLI11 or utf8cpp may be looked for: the embedded project asks for none of them.
run(${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX} -DSTRINGLOADER_SOURCE_DIR=${SOURCE_DIR}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_utf8cpp=ON
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}")
if(NOT run_output MATCHES "strtable: not built")
  message(FATAL_ERROR "the embedded configure did not say that the tool is off:\n${run_output}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --config ${CONFIG} --parallel 4)
run(${WORK_DIR}/build/host ${WORK_DIR}/table.dat)
if(NOT run_output STREQUAL "2 strings: ok\n")
  message(FATAL_ERROR "the embedding host said: ${run_output}")
endif()

run(${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/prefix --config ${CONFIG})
if(EXISTS ${WORK_DIR}/prefix)
  message(FATAL_ERROR "an embedded StringLoader installed files into ${WORK_DIR}/prefix")
endif()
