# The fuzz target of strtable's JSON import, included from the tool's folder, where its libraries
# are known: the replay of every seed and past crash in the normal suite, and with
# STRINGLOADER_FUZZ the libFuzzer program over an instrumented copy of the reader.
set(FUZZ_JSON_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/exchange/json_format.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/exchange/json_plain_array.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/exchange/progress_hook.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/round_trip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/utf.cpp)
set(FUZZ_JSON_LIBRARIES stringloader_format ${STRTABLE_UTF8CPP} nlohmann_json::nlohmann_json strtable_rapidjson)
set(FUZZ_JSON_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/fuzz)
include(${PROJECT_SOURCE_DIR}/fuzz/fuzz_common.cmake)

if(STRINGLOADER_BUILD_TESTS)
  add_executable(fuzz_replay_json ${PROJECT_SOURCE_DIR}/fuzz/fuzz_json.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
                 ${FUZZ_JSON_SOURCES})
  target_include_directories(fuzz_replay_json PRIVATE ${FUZZ_JSON_INCLUDES})
  target_link_libraries(fuzz_replay_json PRIVATE ${FUZZ_JSON_LIBRARIES})
  add_test(NAME fuzz_replay_json COMMAND fuzz_replay_json ${FUZZ_INPUTS})
endif()

if(STRINGLOADER_FUZZ)
  add_executable(fuzz_json ${PROJECT_SOURCE_DIR}/fuzz/fuzz_json.cpp ${FUZZ_JSON_SOURCES})
  target_include_directories(fuzz_json PRIVATE ${FUZZ_JSON_INCLUDES})
  target_link_libraries(fuzz_json PRIVATE ${FUZZ_JSON_LIBRARIES})
  # The JSON libraries' own assertions are checked too.
  target_compile_options(fuzz_json PRIVATE ${FUZZ_PROGRAM_FLAGS} -UNDEBUG)
  target_link_options(fuzz_json PRIVATE ${FUZZ_PROGRAM_LINK_FLAGS})
  # Beside the library's targets, where scripts/fuzz runs each.
  set_target_properties(fuzz_json PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME fuzz_json_inputs COMMAND fuzz_json -runs=0 ${FUZZ_INPUTS})
endif()

# The PO import against libgettextpo reading the whole file, where the tool is built with PO.
if(STRTABLE_PO)
  set(FUZZ_PO_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/exchange/exchange.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exchange/po_format.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/exchange/progress_hook.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/text/indices.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/text/placeholders.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/text/round_trip.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/text/utf.cpp)
  set(FUZZ_PO_LIBRARIES stringloader_format ${STRTABLE_UTF8CPP} strtable_libgettextpo)
  if(STRINGLOADER_BUILD_TESTS)
    add_executable(fuzz_replay_po ${PROJECT_SOURCE_DIR}/fuzz/fuzz_po.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp
                   ${FUZZ_PO_SOURCES})
    target_include_directories(fuzz_replay_po PRIVATE ${FUZZ_JSON_INCLUDES})
    target_link_libraries(fuzz_replay_po PRIVATE ${FUZZ_PO_LIBRARIES})
    add_test(NAME fuzz_replay_po COMMAND fuzz_replay_po ${FUZZ_INPUTS})
  endif()
  if(STRINGLOADER_FUZZ)
    add_executable(fuzz_po ${PROJECT_SOURCE_DIR}/fuzz/fuzz_po.cpp ${FUZZ_PO_SOURCES})
    target_include_directories(fuzz_po PRIVATE ${FUZZ_JSON_INCLUDES})
    target_link_libraries(fuzz_po PRIVATE ${FUZZ_PO_LIBRARIES})
    target_compile_options(fuzz_po PRIVATE ${FUZZ_PROGRAM_FLAGS})
    target_link_options(fuzz_po PRIVATE ${FUZZ_PROGRAM_LINK_FLAGS})
    set_target_properties(fuzz_po PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME fuzz_po_inputs COMMAND fuzz_po -runs=0 ${FUZZ_INPUTS})
  endif()
endif()
