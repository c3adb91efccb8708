#pragma once
// The height code of the stripped terrain chunk: every 32 x 32-sample chunk
// is sixty-four 4 x 4 blocks of an integer two-level Haar transform, the
// coefficients coded with a canonical Huffman code over 1,024 symbols whose
// table travels with the chunk.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/trnbitstore.h"

constexpr uint32_t TRN_HUFFMAN_SYMBOLS    = 1024;
constexpr uint32_t TRN_HUFFMAN_MAX_LENGTH = 18;
constexpr uint32_t TRN_HUFFMAN_SYMBOL_BITS = 10;
constexpr uint32_t TRN_HUFFMAN_ESCAPE     = 1023;
constexpr int32_t  TRN_HUFFMAN_BIAS       = 512;

struct TrnHuffmanEntry {
  uint16_t symbol;
  uint8_t  length;  // 0: no code of up to 8 bits starts with these bits
};

struct TrnHuffmanTable {
  TrnHuffmanEntry fast[256];
  uint32_t        firstIndex[TRN_HUFFMAN_MAX_LENGTH + 1];
  int32_t         firstCode[TRN_HUFFMAN_MAX_LENGTH + 1];
  int32_t         lastCode[TRN_HUFFMAN_MAX_LENGTH + 1];  // -1: no code of this length
  uint32_t        count;
  uint16_t        symbols[TRN_HUFFMAN_SYMBOLS];
};

// Reads a table and builds its decoder. Refuses (false) a table that runs out
// of bits, has a count width above 31 bits, holds no code or more than 1,024
// symbols, over-subscribes the code space or names a symbol twice.
bool     TrnHuffmanReadTable(TrnBitReader* reader, uint32_t fastBits, TrnHuffmanTable* table);
// The next symbol; a code that matches no length gives symbol 0.
uint32_t TrnHuffmanDecode(const TrnHuffmanTable* table, TrnBitReader* reader);

// The integer heights of one 4 x 4 block from its 16 coefficients (by rows).
void TrnHaarInverse(const int32_t coef[16], int32_t heights[16]);

// One chunk into its 1,024-float tile (rows of 32).
bool TrnHeightDecodeChunk(TrnBitReader* reader, float* tile);
// Decodes dims.x x dims.y heights (multiples of 32) from [*pos, end) and
// appends them in tile order; on success *pos moves past the bytes used.
bool TrnHeightDecode(uint32_t dimsX, uint32_t dimsY, const uint8_t** pos, const uint8_t* end, CArray<float>* out);
