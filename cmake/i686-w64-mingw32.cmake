# 32-bit Windows, the primary target.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(STRINGLOADER_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
