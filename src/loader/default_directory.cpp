#include "StringLoader.h"

// Holds nothing until a directory is set; its destructor releases the buffer once at unload.
CFixedString CStringLoader::m_cDefaultDirectory(nullptr);

bool CStringLoader::SetDefaultDirectory(const SLWCHAR* pDirectory) {
    const bool bHeld = m_cDefaultDirectory.m_pString != nullptr;
    m_cDefaultDirectory.Assign(pDirectory);
    // Out of memory it holds nothing, and names would then be used unchanged: not a success.
    return m_cDefaultDirectory.m_pString != nullptr || (pDirectory == nullptr && !bHeld);
}

const SLWCHAR* CStringLoader::GetDefaultDirectory() {
    return m_cDefaultDirectory.m_pString;
}
