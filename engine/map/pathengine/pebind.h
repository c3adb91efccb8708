#pragma once
// The binding's loader, replaceable by tests: the library file at a full
// path, its export with ordinal 1, and its release.

#include <cstdint>

#include "engine/map/pathengine.h"
#include "engine/map/pathengine/peiface.h"

struct PeLibraryOps {
  void*        (*load)(const wchar_t* path);  // null when it cannot be loaded
  PeEntryPoint (*entry)(void* library);       // null without ordinal 1
  void         (*release)(void* library);
};

// The platform's loader (none loads off Windows).
const PeLibraryOps* PeSystemLibrary();

// The library file's name, looked for in the program's folder only.
constexpr const wchar_t* PE_LIBRARY_NAME = L"PathEngine.dll";

// PeCreate (withMesh false) or PeCreateFromData with the library of `folder`
// (ending with a separator) through `ops`.
PeObject* PeCreateIn(const PeLibraryOps* ops, const wchar_t* folder, bool withMesh, uint32_t dataLength,
                     const void* data);
