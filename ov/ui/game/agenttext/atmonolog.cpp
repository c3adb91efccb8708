// Speech bubbles: the text filter and the bubble's grid with its tail.
#include <cstring>

#include "ov/ui/game/agenttext/agenttext.h"

namespace {
// Returns count when nothing is found, which callers test as the failure value.
size_t Find(const wchar_t* text, size_t count, size_t from, wchar_t c) {
  for (size_t i = from; i < count; ++i) {
    if (text[i] == c)
      return i;
  }
  return count;
}

// Needs at + n <= count, or the unsigned length wraps. No terminator is written.
void Erase(wchar_t* text, size_t* count, size_t at, size_t n) {
  memmove(text + at, text + at + n, (*count - at - n) * sizeof(wchar_t));
  *count -= n;
}
}  // namespace

size_t AtFilterTags(wchar_t* text, size_t count) {
  // Link tags [shown;hidden] display as [shown].
  for (size_t from = 0;;) {
    const size_t open = Find(text, count, from, L'[');
    if (open == count)
      break;
    const size_t semi = Find(text, count, open + 1, L';');
    if (semi == count || semi == open + 1)
      break;
    const size_t close = Find(text, count, semi + 1, L']');
    if (close == count || close == semi + 1)
      break;
    // "[Sword;id7]" has semi at 6 and close at 10, so four characters go and "[Sword]" remains.
    Erase(text, &count, semi, close - semi);
    from = semi;
  }
  // Paragraph tags go.
  for (size_t from = 0;;) {
    const size_t lt = Find(text, count, from, L'<');
    // The length check comes before the two look-ahead reads. A '<' that does not start "<p>" ends
    // this pass.
    if (lt == count || lt + 2 >= count || text[lt + 1] != L'p' || text[lt + 2] != L'>')
      break;
    Erase(text, &count, lt, 3);
    from = lt;
  }
  return count;
}

// Forty characters become 28 plus three dots. The caller must terminate the text at the returned
// length.
size_t AtTruncate(wchar_t* text, size_t count) {
  if (count <= 31)
    return count;
  text[28] = text[29] = text[30] = L'.';
  return 31;
}

void AtBubbleGrid(const MathRect& c, float anchorX, float positionX, float boxWidth, AtQuadVertex* v) {
  float t = anchorX - positionX;
  if (boxWidth < t)
    t = boxWidth;
  // Written as a negated test so that NaN also becomes 0.
  if (!(t >= 0.0f))
    t = 0.0f;
  // Centres the 8-wide tail on the anchor: t = 50 gives a tail from 46 to 54. In a bubble 100
  // wide, t = 100 is held to 88 to 96, clear of the corner strip.
  float e = t - 4.0f;
  if ((c.x1 - c.x0) - 12.0f < e)
    e = (c.x1 - c.x0) - 12.0f;
  if (!(e >= 4.0f))
    e = 4.0f;
  const float xs[6] = {c.x0, c.x0 + 4, c.x0 + e, c.x0 + e + 8, c.x1 - 4, c.x1};
  const float us[6] = {0, 0.0625f, 0.4375f, 0.5625f, 0.9375f, 1};
  const float ys[4] = {c.y1, c.y1 - 4, c.y0 + 10, c.y0};
  const float vs[4] = {0, 0.0625f, 0.84375f, 1};
  for (int col = 0; col < 6; ++col) {
    for (int row = 0; row < 4; ++row)
      v[col * 4 + row] = {xs[col], ys[row], us[col], vs[row]};
  }
}

void AtBubbleIndices(uint16_t* indices) {
  uint32_t n = 0;
  for (uint16_t col = 0; col < 5; ++col) {
    for (uint16_t row = 0; row < 3; ++row) {
      const uint16_t a = (uint16_t)(col * 4 + row), b = (uint16_t)(a + 1), c = (uint16_t)(a + 4), d = (uint16_t)(a + 5);
      // Two triangles share edge b-c with the same winding; the first cell gives 0, 4, 1 and 1, 4,
      // 5. Fifteen cells make 90 indices.
      const uint16_t q[6] = {a, c, b, b, c, d};
      for (uint16_t i : q)
        indices[n++] = i;
    }
  }
}
