#pragma once
// The run-length code of one-bit shadow maps and the shadow store that keeps
// every chunk's coded shadow and full-shadow mask.
//
// Each row is coded on its own as runs alternating from 0-bits: a byte 1..254
// is a run after which the value changes, 0 an empty run (a row starting with
// a 1-bit starts with it), 255 a run of 254 after which the value stays.

#include <cstdint>

#include "base/rtl/array.h"

constexpr uint32_t TRN_SHADOW_SIZE   = 272;                       // pixels a side
constexpr uint32_t TRN_SHADOW_STRIDE = 34;                        // bytes a row
constexpr uint32_t TRN_SHADOW_BYTES  = TRN_SHADOW_SIZE * TRN_SHADOW_STRIDE;
constexpr uint32_t TRN_SHADOW_MASK_BYTES = 128;                   // one bit per cell

// Codes the image; bytes past capacity are dropped and not counted.
uint32_t TrnShadowEncode(const uint8_t* image, uint32_t width, uint32_t stride, uint32_t rows, uint8_t* out,
                         uint32_t capacity);
// Fills the image from the code; false when a row's runs do not add up to
// exactly the width before the code ends. Bytes after the last row are
// ignored.
bool TrnShadowDecode(const uint8_t* code, uint32_t bytes, uint8_t* image, uint32_t width, uint32_t stride,
                     uint32_t rows);

struct TrnShadowRecord {
  uint32_t       bytes;
  const uint8_t* data;
  uint8_t*       mask;
};

struct TrnShadowStore {
  CArray<TrnShadowRecord> records;
  uint32_t                chunksX = 0, chunksY = 0;
  CArray<uint8_t>         masks;
  CArray<uint8_t>         m_shadowData{256};
};

void TrnShadowStoreInit(TrnShadowStore* store, uint32_t chunksX, uint32_t chunksY);
void TrnShadowStoreFree(TrnShadowStore* store);
// Reads one record per chunk from [*pos, fieldEnd): a 32-bit byte count n, n
// coded bytes and the 128-byte mask. A record that does not fit in the field
// fails the read. On success *pos moves past the records.
bool TrnShadowStoreRead(TrnShadowStore* store, const uint8_t** pos, const uint8_t* fieldEnd);
void TrnShadowStoreWrite(const TrnShadowStore* store, CArray<uint8_t>* out);
// Every chunk gets the coded blank map (shared) and a zero mask.
void TrnShadowStoreBlank(TrnShadowStore* store);
// Decodes chunk (x, y) into a 272 x 272 image of 34-byte rows.
bool TrnShadowStoreDecode(const TrnShadowStore* store, uint32_t x, uint32_t y, uint8_t* image);
