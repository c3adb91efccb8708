#pragma once
// The composite texture caches: part textures by file id and resolution
// (with enlarged placeholders while a full-resolution file downloads), and
// one hue-shifted skin texture per monster class.

#include <cstdint>

#include "engine/gr/gr.h"

enum : uint32_t {
  COMPOSITE_TEX_FULL = 0,         // the file
  COMPOSITE_TEX_HALF = 1,         // the half-resolution companion (file id + 1)
  COMPOSITE_TEX_PLACEHOLDER = 2,  // the file; while missing, the companion enlarged
  COMPOSITE_TEX_HALF_OF_FULL = 3, // the file without its largest level
  COMPOSITE_TEX_HALF_KEY = 0x80000000u,
};

// A new handle to the cached texture of a file id (not 0) in a mode;
// placeholder (optional) tells whether it is an enlarged stand-in.
HGrTexture CompositeTextureGet(uint32_t fileId, uint32_t mode, bool* placeholder);
// Releases every entry of both caches and the tinted work textures
// (textures still held elsewhere stay).
void       CompositeTextureCacheClear();
// The monster skin cache: a new handle to the class's skin, or none; adding
// keeps a handle of its own.
HGrTexture CompositeMonsterSkinFind(uint32_t classId);
void       CompositeMonsterSkinAdd(uint32_t classId, HGrTexture texture);
// Entries of the part texture cache (tests).
uint32_t   CompositeTextureCacheCount();
