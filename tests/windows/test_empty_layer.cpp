// A DLL that stands where the layer is looked for but lacks the layer's functions.
extern "C" __declspec(dllexport) int EmptyLayerVersion() { return 1; }
