// 2-D array of 2-bit cells.
#include "engine/services/bitarray2d.h"

#include "base/rtl/err.h"

BitArray2d::~BitArray2d() {
  // Starts after the first row, which is a member of the array and not a heap object. The next
  // pointer is read before its row is deleted.
  for (BitArray2dRow* row = first.next; row;) {
    BitArray2dRow* next = row->next;
    delete row;
    row = next;
  }
}

void BitArray2dGrow(BitArray2d* array, uint32_t column) {
  // The largest column would make column + 1 wrap to 0.
  ASSERT(column < 0xFFFFFFFFu);
  for (BitArray2dRow* row = &array->first; row; row = row->next) {
    uint32_t count = row->words.Count();
    if (count <= column)
      row->words.NewZero(column + 1 - count);
  }
}

void BitArray2dAddRows(BitArray2d* array, uint32_t n) {
  BitArray2dRow* last  = &array->first;
  uint32_t       words = array->first.words.Count();
  for (uint32_t i = 0; i < n; ++i) {
    // Rows already in the chain are just walked over: asking for 1 after 2 adds nothing. A new row
    // copies the first row's width, so rows stay equally wide.
    if (!last->next) {
      last->next = new BitArray2dRow;
      last->next->words.NewZero(words);
    }
    last = last->next;
  }
}

uint32_t* BitArray2dGetRow(BitArray2d* array, uint32_t r) {
  BitArray2dRow* row = &array->first;
  for (uint32_t i = 0; i < r && row; ++i)
    row = row->next;
  ASSERTMSG(row, "array");
  return row->words.Ptr();
}

BitArray2dRow* BitArray2dNextRow(BitArray2d* array, BitArray2dRow* cursor) {
  return cursor ? cursor->next : &array->first;
}

uint32_t BitArray2dGetCell(BitArray2d* array, uint32_t column, uint32_t index) {
  BitArray2dRow* row = &array->first;
  for (uint32_t i = 0; i < index / 16 && row; ++i)
    row = row->next;
  ASSERTMSG(row, "array");
  // For index 47 the row is 47 / 16 = 2 and the shift is 2 * 15 = 30.
  return row->words[column] >> (2 * (index % 16)) & 3;
}

void BitArray2dSetCell(BitArray2d* array, uint32_t column, uint32_t index, uint32_t value) {
  ASSERT(value < 4);
  BitArray2dRow* row = &array->first;
  for (uint32_t i = 0; i < index / 16 && row; ++i)
    row = row->next;
  ASSERTMSG(row, "array");
  uint32_t shift    = 2 * (index % 16);
  uint32_t& word    = row->words[column];
  // The old two bits are cleared first, otherwise writing 1 over 2 would leave 3. A value above 3
  // would spill into the next cell.
  word              = (word & ~(3u << shift)) | value << shift;
}
