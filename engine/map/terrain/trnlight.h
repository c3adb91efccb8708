#pragma once
// The terrain's light: the intensity of every height sample (the sun on the
// local slope), the chunk light rows (corner intensities interpolated over
// each cell, darkened by the shadow bits around each pixel), their DXT5
// encoding with the darkness in alpha, and the box roughness that the chunk
// error field keeps.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/mapiter.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trncodecshadow.h"

struct TrnTerrain;

// Roughness of a box of e x e cells whose top-left sample is h[0] (rows
// `pitch` apart): 4 sqrt(sum of squared distances of its samples from the
// box's two triangle planes) / (e + 1)^2, rounded, at most 255.
uint8_t TrnBoxRoughness(const float* h, uint32_t pitch, uint32_t e);

// Intensity of one sample from its own height and its four neighbours.
uint8_t TrnIntensitySample(float up, float left, float centre, float right, float down, const float lightDir[3]);
// Every sample of a w x h row-major height array; neighbours beyond the
// array take the centre height.
void    TrnIntensityRows(const float* heights, uint32_t w, uint32_t h, const float lightDir[3], uint8_t* out);
// The intensities of all dims samples in 32 x 32 tiles, appended to out.
void    TrnIntensityBuild(Tiled2dDims dims, const float lightDir[3], const CTiled2d<float>& heights,
                          CArray<uint8_t>* out);
// Recomputes the samples of the rectangle {x0, y0, x1, y1} (ends exclusive,
// at most dims + 1) in the terrain's intensity grid; every neighbour that
// lies inside the terrain is read, as the full build reads it.
void    TrnIntensityUpdateChunk(TrnTerrain* terrain, const uint32_t rect[4]);

// The light rows of a chunk at texture level 0..3 ((256 >> L) square, rows
// 256 >> L apart) for cell rows [row0, row1): intensities 33 x 33 by rows,
// the 128-byte full-shadow mask and the 272 x 34-byte shadow bitmap.
void TrnLightRows(uint32_t level, const uint8_t* intensity33, const uint8_t* fullMask, const uint8_t* shadow,
                  uint32_t row0, uint32_t row1, uint8_t* out);
// One DXT5 block of 16 light values (rows of 4): alpha 255 - light, colour
// half both endpoints `color` (RGB565 in both halves), indices 0.
void TrnLightEncodeBlock(const uint8_t l[16], uint32_t color, uint8_t out[16]);
// Encodes the level's light buffer ((256 >> L) square, rows 256 >> L apart)
// as a DXT5 image with its full mip chain, largest level first; the buffer
// is overwritten by the smaller levels. Returns the byte count written.
uint32_t TrnLightEncode(uint32_t level, uint8_t* buffer, uint32_t color, CArray<uint8_t>* out);
// Bytes of the encoded light map of a level.
uint32_t TrnLightMapBytes(uint32_t level);

// TerrainGetChunkLight (terrain.h) hands out the chunks' light textures.
