#pragma once
// Blitters: routines that convert one rectangle of pixels between two
// formats, registered under (destination format, source format, blit
// flags). dims is in pixels; block formats work on the whole blocks that
// cover it, and pitches are the bytes from one row of blocks to the next.

#include <cstdint>

#include "engine/gr/img/img.h"
#include "engine/gr/img/imgreg.h"

struct ImgBltKey {
  uint32_t destFormat, sourceFormat, bltFlags;
};

class CImgBlitter : public IGrRegistryEntry {
 public:
  virtual void Blt(uint8_t* dest, const uint32_t* destPalette, const uint8_t* destInverse, int32_t destPitch,
                   const uint8_t* source, const uint32_t* sourcePalette, int32_t sourcePitch,
                   const Coord2u* dims) const = 0;

 protected:
  CImgBlitter(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags);
};

IGrRegistry& ImgBltRegistry();
// The blitter registered for exactly this key, or none.
const CImgBlitter* ImgBltFind(const ImgBltKey& key);

// References every source file that registers blitters (see imgreg.h).
void ImgRowRegister();

// The blitters of a conversion: passTwo is none for a direct one; otherwise
// passOne converts to ARGB 8888 and passTwo from it.
void ImgBltLookup(GrFormat destFormat, GrFormat sourceFormat, uint32_t bltFlags, bool palettesEqual,
                  const CImgBlitter** passOne, const CImgBlitter** passTwo);
// Regenerates a rectangle (in destination blocks of level, at least 1) from
// the level above with the mip filter.
void ImgBltRebuildRect(void* const* destBits, GrFormat destFormat, const Coord2u& destDims, const int32_t* destPitches,
                       const Coord2u& blockDims, unsigned blockBytes, const ImgRect& rect, unsigned level);
