#pragma once
// Mip filters: per-format routines that make a level from the one above,
// registered by format. Each operation writes nextDims.y rows of nextDims.x
// texels (rows of blocks for block formats); a pitch of 0 means packed rows.

#include <cstdint>

#include "engine/gr/img/img.h"
#include "engine/gr/img/imgreg.h"

class ImgMipFilter : public IGrRegistryEntry {
 public:
  // Both dimensions halve.
  virtual void ShrinkXY(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
                        int32_t srcPitch) const = 0;
  // Only the width halves.
  virtual void ShrinkX(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
                       int32_t srcPitch) const = 0;
  // Only the height halves.
  virtual void ShrinkY(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
                       int32_t srcPitch) const = 0;

 protected:
  explicit ImgMipFilter(GrFormat format);
};

// A filter whose three operations are one routine, shrinking by a factor
// of 2 or 1 along each axis.
class ImgMipFactorFilter : public ImgMipFilter {
 public:
  void ShrinkXY(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
                int32_t srcPitch) const override {
    Run(dest, destPitch, nextDims, src, srcPitch, 2, 2);
  }
  void ShrinkX(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
               int32_t srcPitch) const override {
    Run(dest, destPitch, nextDims, src, srcPitch, 2, 1);
  }
  void ShrinkY(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src,
               int32_t srcPitch) const override {
    Run(dest, destPitch, nextDims, src, srcPitch, 1, 2);
  }

 protected:
  using ImgMipFilter::ImgMipFilter;
  virtual void Run(uint8_t* dest, int32_t destPitch, const Coord2u* nextDims, const uint8_t* src, int32_t srcPitch,
                   unsigned fx, unsigned fy) const = 0;
};

IGrRegistry&        ImgMipRegistry();
const ImgMipFilter* ImgMipFind(GrFormat format);

// Unpackers: one operation on a packed level.
class ImgUnpacker : public IGrRegistryEntry {
 public:
  virtual void Unpack(uint8_t* level, const Coord2u* levelDims) const = 0;

 protected:
  ImgUnpacker(GrFormat format, unsigned half);
};

IGrRegistry&       ImgUnpackRegistry();
const ImgUnpacker* ImgUnpackFind(GrFormat format, unsigned half);

// Reference every source file that registers mip filters or unpackers.
void ImgMipDxtRegister();
void ImgUnpackRegister();
