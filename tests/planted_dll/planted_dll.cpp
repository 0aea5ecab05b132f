// A DLL planted under a system DLL's name: it does nothing but say what it is.

#include <windows.h>

extern "C" __declspec(dllexport) int PlantedMarker() { return 1911; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
