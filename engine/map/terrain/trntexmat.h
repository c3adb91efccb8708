#pragma once
// The terrain's built-in material images (written by gen_trnmat.py into the
// build tree): the lit chunk and full-detail forms and their alternates.

#include <cstdint>

enum : uint32_t {
  TRN_MAT_CHUNK_LIT,
  TRN_MAT_CHUNK_LIT_ALT,
  TRN_MAT_FULL_LIT,
  TRN_MAT_FULL_LIT_ALT,
  TRN_MAT_IMAGES,
};

struct TrnMatImage {
  uint32_t       bytes;
  const uint8_t* data;
};
extern const TrnMatImage kTrnMatImages[TRN_MAT_IMAGES];
