#include "StringLoader.h"

uint32_t CStringLoader::GetOSFlatformID() { return 0xFFFFFFFFu; }

bool CStringLoader::IsFileNameContainFullPath(const SLWCHAR*) { return false; }

bool CStringLoader::ReadBufferFromFile(SMemoryBufferInfo*) { return false; }
bool CStringLoader::WriteBufferToFile(SMemoryBufferInfo*) { return false; }
bool CStringLoader::ReadBufferFromFileInWin95(SMemoryBufferInfo*) { return false; }
bool CStringLoader::WriteBufferToFileInWin95(SMemoryBufferInfo*) { return false; }
bool CStringLoader::ReadBufferFromFileInWinNT(SMemoryBufferInfo*) { return false; }
bool CStringLoader::WriteBufferToFileInWinNT(SMemoryBufferInfo*) { return false; }
