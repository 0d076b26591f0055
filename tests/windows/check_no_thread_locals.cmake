# Fails when the library's own objects define a thread-local variable: mingw-w64 emulates them
# (an __emutls_v. control variable each), and the README says the DLL's thread-local storage is
# its runtime's alone.
# cmake -DNM=... -DOBJECTS=a.obj;b.obj -P check_no_thread_locals.cmake
cmake_policy(VERSION 3.25)
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  if(symbols MATCHES "__emutls_v\\.[^\n]*")
    message(FATAL_ERROR "${object} defines a thread-local variable: ${CMAKE_MATCH_0}")
  endif()
endforeach()
