// Matrix card challenge: the rules the dialog follows.
#include "ov/ui/account/matrixcard.h"

#include "base/rtl/log.h"
#include "base/rtl/rand.h"

namespace {
// Little-endian, independent of alignment. Only the top byte needs the cast, as it could reach the
// sign bit of an int.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
}  // namespace

// Index 9 is card row 1, column 0 and gives cell 21. On failure *cell is left untouched.
bool MatrixCardGridCell(uint32_t index, uint32_t* cell) {
  if (index >= MATRIX_CARD_CELLS)
    return false;
  // Card row index / 9 and column index % 9 sit below and beside the headers.
  *cell = (index / 9 + 1) * MATRIX_COLUMN_COUNT + index % 9 + 1;
  return true;
}

// cells is complete only when the result is MATRIX_CHALLENGE_ASKED; a refusal can leave it partly
// written.
MatrixCardChallenge MatrixCardReadChallenge(const void* record, uint32_t bytes, uint32_t cells[MATRIX_CHALLENGES]) {
  const uint8_t* p = static_cast<const uint8_t*>(record);
  if (!p || bytes < MATRIX_LOGIN_RECORD_BYTES) {
    LogMsg(2, "Matrix card: login record of %u bytes refused", bytes);
    return MATRIX_CHALLENGE_REFUSED;
  }
  if (!Read32(p + MATRIX_AT_PRESENT))
    return MATRIX_CHALLENGE_NONE;
  for (uint32_t k = 0; k < MATRIX_CHALLENGES; ++k) {
    cells[k] = Read32(p + MATRIX_AT_CELLS + 4 * k);
    if (cells[k] >= MATRIX_CARD_CELLS) {
      LogMsg(2, "Matrix card: challenge cell %u outside the card refused", cells[k]);
      return MATRIX_CHALLENGE_REFUSED;
    }
  }
  return MATRIX_CHALLENGE_ASKED;
}

void MatrixCardShuffle(uint32_t slots[MATRIX_KEYS]) {
  // Fisher-Yates: every one of the 10! orders equally likely.
  for (uint32_t i = 0; i < MATRIX_KEYS; ++i)
    slots[i] = i;
  for (uint32_t i = MATRIX_KEYS - 1; i > 0; --i) {
    // k may equal i, so a digit can also keep its place; without that the orders would not be
    // uniform.
    uint32_t k = RandGetRange(0, i + 1);
    uint32_t t = slots[i];
    slots[i] = slots[k];
    slots[k] = t;
  }
}

// Keys are 32 wide with half a line between them. Slot 9 falls alone into the fourth row, at
// column 0.
MatrixKeyRect MatrixCardKeyRect(uint32_t slot, float height, float lineHeight) {
  float s = lineHeight / 2 + 32;
  float column = (float)(slot % 3), row = (float)(slot / 3 + 1);
  return {s * column, height - s * row, 32, 32};
}

// Fills columns 1 and 2 of the fourth row, beside slot 9: two keys plus the gap between them.
MatrixKeyRect MatrixCardClearRect(float height, float lineHeight) {
  float s = lineHeight / 2 + 32;
  return {s, height - 4 * s, 32 + s, 32};
}

void MatrixCardKeypadSize(float lineHeight, float size[2]) {
  float s = lineHeight / 2;
  size[0] = s * 2 + 96;
  size[1] = s * 3 + 128;
}

bool MatrixCardAppendDigit(wchar_t* answer, uint32_t digit) {
  uint32_t n = 0;
  // Stops at index 31 even without a terminator, and the check below then refuses the digit.
  while (n < MATRIX_ANSWER_CHARS - 1 && answer[n])
    ++n;
  if (n >= MATRIX_ANSWER_DIGITS || digit > 9)
    return false;
  answer[n] = (wchar_t)(L'0' + digit);
  answer[n + 1] = 0;
  return true;
}
