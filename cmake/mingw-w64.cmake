# Cross build for Windows with Debian's mingw-w64, included by the toolchain file of each
# architecture after it sets STRINGLOADER_MINGW_TRIPLE. The win32 thread model: its runtime
# needs nothing newer than Windows XP, where the posix model's winpthread imports Vista's calls.
# Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${STRINGLOADER_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${STRINGLOADER_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${STRINGLOADER_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STRINGLOADER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A prefix given on the command line (an unpacked SDK) is a root of its own, searched as it
# stands; the build machine's own packages stay out of reach.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

# libgcc and libstdc++ linked in, so no program or DLL needs a runtime DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest starts every test program through Wine, in a prefix of this build tree's own (the SDK
# archive ships the toolchain files without the script).
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
endif()
