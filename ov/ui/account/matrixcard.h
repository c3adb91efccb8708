#pragma once
// Matrix card challenge: the three card cells a login record names, their
// places on the displayed grid, the keypad's shuffled digit places and the
// answer box's rule. The dialog (MatrixCardDlgProc) shows what these decide.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  MATRIX_ROW_COUNT = 10,     // displayed rows, row 0 the column headers
  MATRIX_COLUMN_COUNT = 10,  // displayed columns, column 0 the row headers
  MATRIX_CARD_CELLS = 81,    // challenge indices 0..80 (9 x 9 card)
  MATRIX_CHALLENGES = 3,
  MATRIX_KEYS = 10,          // digit keys 0..9; key 10 clears
  MATRIX_ANSWER_CHARS = 32,  // the answer box's limit
  MATRIX_ANSWER_DIGITS = 31, // the keypad appends while shorter than this
  MATRIX_LOGIN_RECORD_BYTES = 304,
  MATRIX_AT_PRESENT = 288,   // login record: challenge present (nonzero)
  MATRIX_AT_CELLS = 292,     // login record: three 32-bit cell indices
};

// The grid cell code (row * 10 + column) of a challenge index; false for an
// index past the card.
bool MatrixCardGridCell(uint32_t index, uint32_t* cell);

// What a login record (any size) asks: no challenge, a challenge whose three
// indices lie on the card, or a refused record (too short, or an index past
// the card; logged).
enum MatrixCardChallenge { MATRIX_CHALLENGE_NONE, MATRIX_CHALLENGE_ASKED, MATRIX_CHALLENGE_REFUSED };
MatrixCardChallenge MatrixCardReadChallenge(const void* record, uint32_t bytes, uint32_t cells[MATRIX_CHALLENGES]);

// Gives each digit a keypad slot (slots[digit]): a uniform permutation of
// 0..9 drawn from the context generator.
void MatrixCardShuffle(uint32_t slots[MATRIX_KEYS]);

// Keypad places for a keypad of height h and text line height l (y grows
// upward): digit key in slot p, the clear key, and the keypad's size.
struct MatrixKeyRect {
  float x, y, width, height;
};
MatrixKeyRect MatrixCardKeyRect(uint32_t slot, float height, float lineHeight);
MatrixKeyRect MatrixCardClearRect(float height, float lineHeight);
void          MatrixCardKeypadSize(float lineHeight, float size[2]);

// Appends the digit to the answer (at most MATRIX_ANSWER_CHARS units with
// its terminator) while it is shorter than MATRIX_ANSWER_DIGITS; false when
// it is full.
bool MatrixCardAppendDigit(wchar_t* answer, uint32_t digit);

// The dialog (login-frame dialog "MatrixCard"); create parameter: the
// address of the three checked challenge indices. Notifications: 6 cancel,
// 7 submit with the answer text.
int MatrixCardDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
