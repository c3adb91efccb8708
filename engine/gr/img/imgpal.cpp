// Palette transparency and inverse palettes.
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgprec.h"

namespace {

constexpr unsigned kCells = 15;
constexpr unsigned kCellCount = kCells * kCells * kCells;

struct Node {
  uint16_t entry;
  int32_t  next;  // -1 ends a list
};

struct Work {
  int32_t  head[kCellCount];
  Node     nodes[8 * IMG_PALETTE_ENTRIES + kCellCount];
  unsigned used;
  uint32_t square[256][256];
};

inline unsigned Ch(uint32_t c, unsigned shift) { return (c >> shift) & 0xFF; }

// The cell of a channel value when a colour is looked up: 0 for 0..23, 1 for
// 24..39 ... 14 for 232..255.
inline unsigned LookupCell(unsigned v) { return ((v + 8) >> 4) - (v > 7) - (v > 247); }

inline uint32_t Distance(const Work& w, uint32_t entry, unsigned r, unsigned g, unsigned b) {
  return w.square[Ch(entry, 16)][r] + w.square[Ch(entry, 8)][g] + w.square[Ch(entry, 0)][b];
}

void Push(Work* w, unsigned cell, unsigned entry) {
  Node& n = w->nodes[w->used];
  n.entry = (uint16_t)entry;
  n.next = w->head[cell];
  w->head[cell] = (int32_t)w->used++;
}

}  // namespace

bool ImgPalHasAlpha(const uint32_t* palette) {
  for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
    if ((palette[i] >> 24) != 255)
      return true;
  return false;
}

uint8_t* ImgPalInverseCreate(const uint32_t* palette) {
  uint8_t* inverse = static_cast<uint8_t*>(ALLOC(IMG_INVERSE_BYTES));
  Work* w = static_cast<Work*>(ALLOC(sizeof(Work)));
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b)
      w->square[a][b] = (a - b) * (a - b);
  for (int32_t& h : w->head)
    h = -1;
  w->used = 0;

  bool anyOpaque = false;
  for (unsigned e = 0; e < IMG_PALETTE_ENTRIES; ++e) {
    uint32_t c = palette[e];
    if ((c >> 24) < 128)
      continue;
    anyOpaque = true;
    // Every cell within reach of each channel: one or two per channel.
    unsigned lo[3], hi[3];
    for (unsigned k = 0; k < 3; ++k) {
      unsigned v = Ch(c, 16 - 8 * k);
      lo[k] = v / 16 - (v > 15);
      hi[k] = v / 16 - (v >= 240);
    }
    for (unsigned r = lo[0]; r <= hi[0]; ++r)
      for (unsigned g = lo[1]; g <= hi[1]; ++g)
        for (unsigned b = lo[2]; b <= hi[2]; ++b)
          Push(w, r * 225 + g * 15 + b, e);
  }

  if (anyOpaque) {
    // An empty cell takes the candidate nearest its centre (the later entry
    // on equal distances).
    for (unsigned cell = kCellCount; cell-- > 0;) {
      if (w->head[cell] >= 0)
        continue;
      unsigned r = 16 * (cell / 225) + 16, g = 16 * (cell / 15 % 15) + 16, b = 16 * (cell % 15) + 16;
      unsigned best = 0;
      uint32_t bestDist = 0xFFFFFFFFu;
      for (unsigned e = 0; e < IMG_PALETTE_ENTRIES; ++e) {
        if ((palette[e] >> 24) < 128)
          continue;
        uint32_t d = Distance(*w, palette[e], r, g, b);
        if (d <= bestDist) {
          bestDist = d;
          best = e;
        }
      }
      Push(w, cell, best);
    }
  }

  for (unsigned c = 0; c < 65536; ++c) {
    unsigned r = ImgUp8From5(c >> 11), g = ImgUp8From6((c >> 5) & 63), b = ImgUp8From5(c & 31);
    unsigned best = 0;
    uint32_t bestDist = 0xFFFFFFFFu;
    if (anyOpaque) {
      // Later candidates in the list win ties: lists are built head first,
      // so that is the lower palette index.
      for (int32_t n = w->head[LookupCell(r) * 225 + LookupCell(g) * 15 + LookupCell(b)]; n >= 0;
           n = w->nodes[n].next) {
        uint32_t d = Distance(*w, palette[w->nodes[n].entry], r, g, b);
        if (d <= bestDist) {
          bestDist = d;
          best = w->nodes[n].entry;
        }
      }
    } else {
      // No entry is opaque enough to be a candidate: the nearest colour of
      // all, the lower index on equal distances.
      for (unsigned e = 0; e < IMG_PALETTE_ENTRIES; ++e) {
        uint32_t d = Distance(*w, palette[e], r, g, b);
        if (d < bestDist) {
          bestDist = d;
          best = e;
        }
      }
    }
    inverse[c] = (uint8_t)best;
  }

  unsigned transparent = 0;
  for (unsigned e = 1; e < IMG_PALETTE_ENTRIES; ++e)
    if ((palette[e] >> 24) < (palette[transparent] >> 24))
      transparent = e;
  inverse[65536] = (uint8_t)transparent;
  FREE(w);
  return inverse;
}

void ImgPalInverseFree(uint8_t* inverse) {
  ASSERT(inverse);
  FREE(inverse);
}
