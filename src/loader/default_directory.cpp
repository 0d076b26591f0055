#include "StringLoader.h"

// Holds nothing until a directory is set; its destructor releases the buffer once at unload.
CFixedString CStringLoader::m_cDefaultDirectory(nullptr);

bool CStringLoader::SetDefaultDirectory(const SLWCHAR* pDirectory) {
    m_cDefaultDirectory.Assign(pDirectory);
    return true;
}

const SLWCHAR* CStringLoader::GetDefaultDirectory() { return m_cDefaultDirectory.m_pString; }
