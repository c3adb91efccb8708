// The gold entry under any sequence of typed strings, spinner steps, limits
// and purse changes agrees with a model in 128-bit arithmetic: the value
// only ever becomes a typed candidate inside the limits, a step inside
// them, or the value clamped to a new maximum; the purses' limits never
// exceed what the purses allow.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "ov/ui/game/gmgold.h"

namespace {
using i128 = __int128;

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | Byte();
    return w;
  }
  // Mostly small amounts and the limits' edges.
  uint32_t Amount() {
    switch (Byte() % 6) {
      case 0: return Byte();
      case 1: return 99000 + Byte() * 10u;
      case 2: return 999000 + Byte() * 10u;
      case 3: return UINT32_MAX - Byte();
      default: return Word();
    }
  }
};

// Typed text: digits, blanks, signs, letters, and long runs of digits.
std::wstring Text(Reader* r) {
  std::wstring   s;
  const uint32_t len = r->Byte() % 28;
  static const wchar_t kChars[] = L"0123456789999 +-x\tA";
  for (uint32_t i = 0; i < len; ++i)
    s += kChars[r->Byte() % (sizeof kChars / sizeof kChars[0] - 1)];
  return s;
}

i128 ModelParse(const std::wstring& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
    ++i;
  if (i < s.size() && s[i] == L'-')
    return -1;
  if (i < s.size() && s[i] == L'+')
    ++i;
  i128 n = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
    if (n < ((i128)1 << 80))
      n = n * 10 + (s[i] - L'0');
  return n;
}

uint32_t ModelClamp(i128 v, uint32_t lo, uint32_t hi) {
  if (v > hi)
    v = hi;
  if (v < lo)
    v = lo;
  return (uint32_t)v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader      r{data, size};
  GmGoldEntry e{0, r.Amount(), 0};
  uint32_t    style = 0x1000u << (r.Byte() % 3);
  while (r.n) {
    const GmGoldEntry before = e;
    switch (r.Byte() % 6) {
      case 0: {  // typing
        const GmGoldBox    box  = (GmGoldBox)(r.Byte() & 1);
        const std::wstring text = Text(&r);
        const i128         n    = ModelParse(text);
        const i128 cand = n < 0 ? -1 : box == GOLD_BOX_PLATINUM ? n * 1000 + e.value % 1000 : n + e.value / 1000 * 1000;
        const bool ok   = cand >= (i128)e.minimum && cand <= (i128)e.maximum;
        ASSERT(GmGoldEntryType(&e, box, text.c_str()) == ok);
        ASSERT(e.value == (ok ? (uint32_t)cand : before.value));
        break;
      }
      case 1: {  // spinning
        const GmGoldBox box = (GmGoldBox)(r.Byte() & 1);
        const bool      up  = r.Byte() & 1;
        const i128      step = box == GOLD_BOX_PLATINUM ? 1000 : 1;
        i128            next = up ? (i128)e.value + step : (i128)e.value - step;
        if (up && next > UINT32_MAX)
          next = e.maximum;
        const uint32_t expect = !up && next < 0 ? e.value : ModelClamp(next, e.minimum, e.maximum);
        ASSERT(GmGoldEntrySpin(&e, box, up) == (expect != before.value));
        ASSERT(e.value == expect);
        break;
      }
      case 2:  // a new minimum (message 76)
        e.minimum = r.Amount();
        e.value   = GmGoldEntryClamp(e, e.value);
        ASSERT(e.value == ModelClamp(before.value, e.minimum, e.maximum));
        break;
      case 3:  // another purse style
        style = 0x1000u << (r.Byte() % 3);
        break;
      default: {  // the purses change
        const uint32_t c = r.Amount(), s = r.Amount();
        uint32_t       maximum = 0;
        ASSERT(GmGoldEntryPurseMax(style, c, s, &maximum));
        const i128 room = style == GOLD_EDIT_DEPOSIT ? (i128)1000000 - s : style == GOLD_EDIT_WITHDRAW ? (i128)100000 - c : c;
        const i128 have = style == GOLD_EDIT_WITHDRAW ? s : c;
        ASSERT(maximum == (room <= 0 ? 0 : (uint32_t)(have < room ? have : room)));
        const uint32_t due = GmGoldEntryFollow(&e, maximum);
        if (maximum == before.maximum) {
          ASSERT(due == 0 && e.value == before.value);
          break;
        }
        const uint32_t expect = ModelClamp(before.value, e.minimum, maximum);
        ASSERT(e.maximum == maximum && e.value == expect);
        ASSERT(due == ((1u << 7) | (expect != before.value ? 1u << 6 : 0) | (maximum < e.minimum ? 1u << 8 : 0)));
        break;
      }
    }
  }
  return 0;
}
