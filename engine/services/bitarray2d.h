#pragma once
// A growable matrix of 2-bit values over pairs of small indexes: a chain of
// rows of 32-bit words. Word c of row r holds the sixteen cells of the pairs
// (c, 16 r + k), k = 0..15, cell k at bits 2k and 2k + 1.

#include <cstdint>

#include "base/rtl/array.h"

struct BitArray2dRow {
  CArray<uint32_t> words{64};
  BitArray2dRow*   next = nullptr;
};

struct BitArray2d {
  BitArray2d() = default;
  ~BitArray2d();
  BitArray2d(const BitArray2d&) = delete;
  BitArray2d& operator=(const BitArray2d&) = delete;

  BitArray2dRow first;
};

// Gives every row at least column + 1 words (new words zero).
void            BitArray2dGrow(BitArray2d* array, uint32_t column);
// Makes sure that n rows follow the first; new rows get the first row's
// word count, zero.
void            BitArray2dAddRows(BitArray2d* array, uint32_t n);
// The words of row r; the row must exist.
uint32_t*       BitArray2dGetRow(BitArray2d* array, uint32_t r);
// The next row after the cursor (null: the first row); null after the last.
BitArray2dRow*  BitArray2dNextRow(BitArray2d* array, BitArray2dRow* cursor);
// The 2-bit cell of the pair (column, index) and its change; the word and
// its row must exist.
uint32_t        BitArray2dGetCell(BitArray2d* array, uint32_t column, uint32_t index);
void            BitArray2dSetCell(BitArray2d* array, uint32_t column, uint32_t index, uint32_t value);
