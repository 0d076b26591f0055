#include "StringLoader.h"

CStringLoader* CStringLoader::CreateStringLoader(const SLWCHAR*) { return nullptr; }

void CStringLoader::DestroyStringLoader(CStringLoader** ppLoader) {
    if (ppLoader == nullptr) return;
    delete *ppLoader;
    *ppLoader = nullptr;
}
