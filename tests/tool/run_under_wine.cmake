# cmake -P script: the tool's tests, built for this machine, driving the Windows strtable.exe
# under Wine. Every test of a subcommand's work and of bad files runs; left out are the ones no
# Windows program can meet: an argument that is not UTF-8 (Windows hands a program UTF-16
# arguments), and the suites that stand on POSIX links, limits, pipes and signals (each a suite
# of its own, not ToolTest).
set(filter "ToolTest.*:-ToolTest.SetAndAppendRefuseTextThatWouldNotSurviveAndWriteNothing")

include(${SOURCE_DIR}/tests/package/run_support.cmake)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DCMAKE_BUILD_TYPE=Debug
    -DSTRINGLOADER_BUILD_TESTS=ON -DSTRINGLOADER_BUILD_TOOLS=ON -DSTRINGLOADER_INSTALL=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR} --target strtable_tests -j 8)

set(ENV{STRTABLE_UNDER_TEST} "${WINE_RUN};${WINE_PREFIX};${TOOL}")
execute_process(COMMAND ${WORK_DIR}/tests/tool/strtable_tests --gtest_filter=${filter}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tool's tests failed against ${TOOL}")
endif()
