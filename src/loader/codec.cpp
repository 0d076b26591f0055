#include "StringLoader.h"

bool CStringLoader::IsBufferContainUnicode(SMemoryBufferInfo*) { return false; }

uint32_t CStringLoader::ReadStringFromBuffer(SMemoryBufferInfo*) { return 0; }

uint32_t CStringLoader::WriteStringToBuffer(SMemoryBufferInfo*) { return 0; }
