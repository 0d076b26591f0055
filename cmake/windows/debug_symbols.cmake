# Debug symbols of the shipped binaries: after each link the binary's debug information is
# copied to NAME.debug beside it, and the binary names that file (.gnu_debuglink, which gdb
# follows from the binary's folder). The archive's binaries are stripped; the .debug files
# travel beside them.
#
#   stringloader_split_debug_symbols(TARGET...), in the folder that defines each target
include(GNUInstallDirs)
function(stringloader_split_debug_symbols)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: it splits the debug symbols of the Windows binaries")
  endif()
  foreach(target IN LISTS ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.gnu_debuglink
              --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}> VERBATIM)
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endfunction()
