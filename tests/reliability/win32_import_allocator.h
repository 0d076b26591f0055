// The plan of counting_allocator.h carried out on the shipped DLLs (win32_import_allocator.cpp):
// a program that links them counts and refuses their blocks alone.
#ifndef STRINGLOADER_WIN32_IMPORT_ALLOCATOR_H
#define STRINGLOADER_WIN32_IMPORT_ALLOCATOR_H

namespace allocation {

// True once both DLLs' imports of malloc, calloc, realloc and free lead here.
bool DllImportsRedirected();

}  // namespace allocation

#endif
