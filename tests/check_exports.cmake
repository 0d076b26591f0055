# Fails unless every dynamic symbol the shared library defines belongs to CStringLoader.
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # "address type name"
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(name MATCHES "^CStringLoader::"
     OR name MATCHES "^(vtable|typeinfo|typeinfo name) for CStringLoader$"
     OR name MATCHES "^STRINGLOADER_[0-9.]*$"
     OR name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
    math(EXPR count "${count} + 1")
  else()
    message(SEND_ERROR "unexpected export: ${name}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no CStringLoader symbol exported")
endif()
# Hosts link against this spelling: a corrected name would break every one of them.
if(NOT symbols MATCHES "CStringLoader::GetOSFlatformID\\(\\)")
  message(SEND_ERROR "CStringLoader::GetOSFlatformID() is not exported")
endif()
message(STATUS "${count} exported symbols, all CStringLoader's")
