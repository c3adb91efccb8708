// The texture container: reader, probe and writer.
#include <algorithm>
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// Packs block-compressed mip levels into a 12-byte header plus one length-prefixed record per
// level, and unpacks them again. EncodeLevel runs its passes in a fixed order (transparent, alpha,
// solid colour); each writes run codes that mark block halves, and the halves left unmarked follow
// as raw words. DecodeLevel replays the same passes in the same order. Both keep the marked halves
// in Masks, which decides what the next pass examines, so a change to pass order, mask updates or
// codes must be made on both sides. ImgAtexProbe supplies the format, size and level count that
// ImgAtexDecode takes from its caller.
enum : uint32_t {
  PASS_TRANSPARENT   = 1,
  PASS_ALPHA4        = 2,
  PASS_ALPHA8        = 4,
  PASS_SOLID_COLOR   = 8,
  TERRAIN_BORDERS    = 16,
  // One past the sum of the five flags, 31; the probe refuses a flags word that reaches it.
  PASS_FLAGS_LIMIT   = 32,
  // Bits 0, 1, 30 and 31. Taken modulo 32 they select block rows and columns 0, 1, 30 to 33, 62
  // and 63 of 64.
  TERRAIN_BORDER_MASK = 0xC0000003,
  HEADER_BYTES       = 12,
  RECORD_BYTES       = 8,
  MAX_RUN            = 18,
};

struct Layout {
  bool     first;  // a first half (words 0-1)
  bool     color;  // a colour half
  unsigned words;  // per block
  // Index of the colour half's first word, 2 where an alpha half precedes it. For DXTA it is not
  // read, since color is false.
  unsigned colorWord;
};

Layout LayoutOf(GrFormat format) {
  switch (format) {
    case GR_FORMAT_DXT1: return {false, true, 2, 0};
    case GR_FORMAT_DXTA: return {true, false, 2, 0};
    default: return {true, true, 4, 2};
  }
}

// The low three bytes spell DXT and the top byte is the last character. The digits are computed by
// distance from GR_FORMAT_DXT1, so DXT1 to DXT5 must stay consecutive in the enum.
inline uint32_t FourCC(GrFormat format) {
  return 0x00545844u | (uint32_t)(format == GR_FORMAT_DXTA ? 'A' : format == GR_FORMAT_DXTL ? 'L'
                                  : format == GR_FORMAT_DXTN ? 'N' : '1' + (format - GR_FORMAT_DXT1)) << 24;
}

// Searches with FourCC itself, so reader and writer cannot disagree on the codes; out stays unset
// when nothing matches.
bool FormatOf(uint32_t fourCC, GrFormat* out) {
  for (GrFormat f = GR_FORMAT_DXT1; f <= GR_FORMAT_DXTN; ++f)
    if (FourCC(f) == fourCC) {
      *out = f;
      return true;
    }
  return false;
}

inline uint32_t Load32(const uint8_t* p) { return ImgLoad32(p); }

// The border blocks of a 256x256 terrain level (64 x 64 blocks).
inline bool IsBorder(uint32_t n) { return (TERRAIN_BORDER_MASK >> (n % 32)) & 1; }
// Used by the writer. DecodeLevel knows neither magic nor level index and relies on the
// TERRAIN_BORDERS flag, with the same size and format tests.
inline bool HasTerrainBorders(uint32_t magic, unsigned level, const Coord2u& dims, GrFormat format) {
  return magic == IMG_ATTX_MAGIC && level == 0 && dims.x == 256 && dims.y == 256 &&
         (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3);
}

struct Masks {
  // One bit per block: a set bit means that half needs no raw words, because a pass or the border
  // rule covers it.
  uint32_t* alpha;
  uint32_t* color;
  uint32_t  words;

  explicit Masks(uint32_t maxBlocks) {
    words = (maxBlocks + 31) / 32;
    // One allocation serves both masks, four bytes per word each, so freeing alpha releases color
    // too.
    alpha = static_cast<uint32_t*>(ALLOC((size_t)words * 8));
    color = alpha + words;
  }
  ~Masks() { FREE(alpha); }
  // Must run before each level, as the masks are reused down the chain. blocks may not exceed the
  // constructor's maxBlocks.
  void Clear(uint32_t blocks) {
    size_t bytes = (size_t)((blocks + 31) / 32) * 4;
    memset(alpha, 0, bytes);
    memset(color, 0, bytes);
  }
  static bool Get(const uint32_t* m, uint32_t i) { return (m[i >> 5] >> (i & 31)) & 1; }
  static void Set(uint32_t* m, uint32_t i) { m[i >> 5] |= 1u << (i & 31); }
  // Needs masks of at least 4096 blocks, so callers first check that the level is 256x256.
  void SetBorders() {
    for (uint32_t i = 0; i < 64 * 64; ++i)
      if (IsBorder(i % 64) || IsBorder(i / 64)) {
        Set(alpha, i);
        Set(color, i);
      }
  }
};

// ---------------------------------------------------------------- block analysis

// The alpha of an explicit half whose 16 values are equal, else -1.
inline int UniformExplicit(const uint8_t* half) {
  uint32_t w0 = Load32(half), w1 = Load32(half + 4);
  // The multiplication repeats a nibble eight times: 9 becomes 0x99999999, and both words must
  // equal that. The result stays in 4-bit form, 0 to 15, as the pass header stores it.
  uint32_t v = w0 & 15;
  return w0 == v * 0x11111111u && w1 == w0 ? (int)v : -1;
}

// The alpha of an interpolated half whose 16 indices are equal, else -1.
inline int UniformInterpolated(const uint8_t* half) {
  uint64_t indices = ImgDxtAlphaIndices(half);
  uint64_t k = indices & 7;
  // The constant has a one at every third bit, 16 in all, so the product is index k repeated for
  // 16 texels.
  if (indices != k * 0x249249249249ull)
    return -1;
  uint8_t palette[8];
  ImgDxtAlphaPalette(palette, half[0], half[1]);
  // The comparison is by shown alpha, not by bytes: halves with different end values or indices
  // count as equal when they show the same alpha.
  return palette[k];
}

// The opaque colour (0xRRGGBB) that a colour half of equal indices shows,
// else -1. Halves with c0 <= c1 follow the three-colour rule.
inline int64_t UniformColor(const uint8_t* half) {
  uint32_t indices = Load32(half + 4);
  uint32_t k = indices & 3;
  if (indices != k * 0x55555555u)
    return -1;
  uint32_t palette[4];
  ImgDxtColorPalette(palette, half, true);
  // An entry that is not fully opaque is refused, so a half of transparent texels never passes for
  // a solid colour.
  return palette[k] >> 24 == 255 ? (int64_t)(palette[k] & 0xFFFFFF) : -1;
}

// ---------------------------------------------------------------- writing

class BitWriter {
 public:
  // Fills each 32-bit word from its top bit down. It checks no bound, so the caller must provide
  // the room.
  explicit BitWriter(uint8_t* at) : m_at(at) {}
  // Sends the highest of the requested bits first: Put(12, 6) appends 001100.
  void Put(uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      m_word |= ((value >> i) & 1) << (31 - m_used);
      if (++m_used == 32)
        Flush();
    }
  }
  // Put calls this for each full word. The last call pads a partial word with zeros, and at a word
  // boundary it adds nothing.
  void Flush() {
    if (!m_used)
      return;
    ImgStore32(m_at, m_word);
    m_at += 4;
    m_word = 0;
    m_used = 0;
  }
  // Counts flushed words only, so Flush must come first.
  uint8_t* End() const { return m_at; }

 private:
  uint8_t* m_at;
  uint32_t m_word = 0;
  unsigned m_used = 0;
};

// Must agree with PutRun, because RunPass prices a pass with these sizes before writing it.
inline unsigned RunCodeBits(unsigned length) { return length == 1 ? 1 : length == MAX_RUN ? 2 : 6; }

// Length 1 is coded 1 and length 18 is 01. Lengths 2 to 17 are 00 and then 17 - length in four
// bits: length 5 gives 001100.
inline void PutRun(BitWriter* w, unsigned length) {
  if (length == 1)
    w->Put(1, 1);
  else if (length == MAX_RUN)
    w->Put(1, 2);
  else
    w->Put(17 - length, 6);
}

// Kind of each examined block (0 = not marked) under one pass.
struct Pass {
  uint32_t  flag;
  unsigned  headerBits;
  uint32_t  header;
  // Blocks set here get no code at all. The mark callback may set bits in this same mask while the
  // pass is being written.
  uint32_t* examined;  // mask
  bool      twoKinds;  // passes 2 and 4
};

inline unsigned KindBits(const Pass& p, unsigned kind) { return p.twoKinds ? (kind ? 2 : 1) : 1; }

// With two kinds the codes are 0 for unmarked, 10 for kind 1 and 11 for kind 2; otherwise a single
// bit.
inline void PutKind(BitWriter* w, const Pass& p, unsigned kind) {
  if (p.twoKinds)
    w->Put(kind ? (kind == 1 ? 2 : 3) : 0, kind ? 2 : 1);
  else
    w->Put(kind, 1);
}

// Measures a pass and, when it saves bits, writes it and sets the masks of
// its marked blocks (setBoth: both masks). classify(block) gives the kind.
template <class Classify, class Mark>
bool RunPass(BitWriter* w, const Pass& p, uint32_t blocks, Classify classify, Mark mark) {
  // The first walk only adds up bits and changes nothing, so a rejected pass leaves writer and
  // masks as they were.
  uint64_t cost = p.headerBits, marked = 0;
  unsigned runKind = 0, runLength = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    if (Masks::Get(p.examined, i))
      continue;
    unsigned kind = classify(i);
    marked += kind != 0;
    // Examined blocks were skipped above and do not break a run; only a change of kind or the
    // length limit does.
    if (runLength && (kind != runKind || runLength == MAX_RUN)) {
      cost += RunCodeBits(runLength) + KindBits(p, runKind);
      runLength = 0;
    }
    runKind = kind;
    ++runLength;
  }
  if (runLength)
    cost += RunCodeBits(runLength) + KindBits(p, runKind);
  // Each marked block saves a 64-bit half. For 18 transparent DXT1 blocks the cost is 2 + 1 = 3
  // bits against 1152. Word padding is left out, but as savings are whole 64-bit units it can at
  // worst make a level break even.
  if (!marked || cost >= 64 * marked)
    return false;
  w->Put(p.header, p.headerBits);
  // The second walk must split runs exactly as the first did, or the cost above would not describe
  // what is written.
  runLength = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    if (Masks::Get(p.examined, i))
      continue;
    unsigned kind = classify(i);
    if (runLength && (kind != runKind || runLength == MAX_RUN)) {
      PutRun(w, runLength);
      PutKind(w, p, runKind);
      runLength = 0;
    }
    runKind = kind;
    ++runLength;
    // Marks only after the examined test and classification of block i; set earlier, the bit would
    // make the walk skip the block.
    if (kind)
      mark(i);
  }
  if (runLength) {
    PutRun(w, runLength);
    PutKind(w, p, runKind);
  }
  return true;
}

// The common value of passes 2 and 4: the non-zero value of the most
// qualifying halves, the first to reach that count on a tie.
template <class Value>
uint32_t CommonAlpha(uint32_t blocks, const uint32_t* examined, Value value) {
  uint32_t counts[256] = {}, best = 0, bestCount = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    if (Masks::Get(examined, i))
      continue;
    int v = value(i);
    // Skips -1 and also 0, which has a kind of its own and needs no header value. If no other
    // value turns up, the result is 0.
    if (v > 0 && ++counts[v] > bestCount) {
      best = (uint32_t)v;
      bestCount = counts[v];
    }
  }
  return best;
}

// The colour a solid block built for rgb shows (the reader's block).
inline void SolidHalf(uint8_t half[8], uint32_t rgb, GrFormat format) {
  // The writer tests this block and the reader stores it, so both must build it here.
  uint32_t words[2];
  ImgDxtSolidColorBlock(words, rgb, format == GR_FORMAT_DXT1);
  ImgStore32(half, words[0]);
  ImgStore32(half + 4, words[1]);
}

// The most frequent qualifying colour, the smallest on a tie; -1 for none.
int64_t CommonColor(const uint8_t* level, const Layout& layout, uint32_t blocks, const uint32_t* examined) {
  uint32_t* colors = static_cast<uint32_t*>(ALLOC((size_t)blocks * 4 + 4));
  uint32_t n = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    if (Masks::Get(examined, i))
      continue;
    int64_t c = UniformColor(level + (size_t)i * layout.words * 4 + layout.colorWord * 4);
    if (c >= 0)
      colors[n++] = (uint32_t)c;
  }
  // Sorting puts equal colours side by side in rising order. With the strict comparison below, 5,
  // 5, 9, 9 yields 5.
  std::sort(colors, colors + n);
  int64_t best = -1;
  uint32_t bestCount = 0;
  for (uint32_t i = 0; i < n;) {
    uint32_t j = i;
    while (j < n && colors[j] == colors[i])
      ++j;
    if (j - i > bestCount) {
      bestCount = j - i;
      best = colors[i];
    }
    i = j;
  }
  FREE(colors);
  return best;
}

// Sides round up to whole blocks: a 1x1 DXT1 level takes 8 bytes, a 5x4 one 16.
size_t LevelBytes(const Layout& layout, const Coord2u& d) {
  return (size_t)((d.x + 3) / 4) * ((d.y + 3) / 4) * layout.words * 4;
}

// One level record at rec; returns its end.
uint8_t* EncodeLevel(uint8_t* rec, const uint8_t* level, GrFormat format, const Coord2u& d, unsigned index,
                     uint32_t magic, Masks* masks) {
  const Layout layout = LayoutOf(format);
  const uint32_t blocks = ((d.x + 3) / 4) * ((d.y + 3) / 4);
  const size_t unit = layout.words * 4;
  masks->Clear(blocks);
  uint32_t flags = 0;
  // Borders are marked before any pass, so those blocks get neither run codes nor raw words.
  if (HasTerrainBorders(magic, index, d, format)) {
    flags |= TERRAIN_BORDERS;
    masks->SetBorders();
  }
  // Starts behind the record header, which is filled in last, once length and flags are known.
  BitWriter w(rec + RECORD_BYTES);
  auto block = [&](uint32_t i) { return level + (size_t)i * unit; };

  if (format == GR_FORMAT_DXT1) {
    Pass p = {PASS_TRANSPARENT, 0, 0, masks->color, false};
    auto classify = [&](uint32_t i) -> unsigned {
      const uint8_t* b = block(i);
      // With c0 <= c1 a DXT1 block is in three-colour mode, where index 3 is transparent; all
      // index bits set means 16 such texels.
      return Load32(b + 4) == 0xFFFFFFFFu && ImgLoad16(b) <= ImgLoad16(b + 2);
    };
    if (RunPass(&w, p, blocks, classify, [&](uint32_t i) {
          Masks::Set(masks->alpha, i);
          Masks::Set(masks->color, i);
        }))
      flags |= PASS_TRANSPARENT;
  }
  if (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3 || format == GR_FORMAT_DXT4 || format == GR_FORMAT_DXT5 ||
      format == GR_FORMAT_DXTA || format == GR_FORMAT_DXTL) {
    bool four = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
    auto value = [&](uint32_t i) { return four ? UniformExplicit(block(i)) : UniformInterpolated(block(i)); };
    uint32_t common = CommonAlpha(blocks, masks->alpha, value);
    Pass p = {four ? PASS_ALPHA4 : PASS_ALPHA8, four ? 4u : 8u, common, masks->alpha, true};
    auto classify = [&](uint32_t i) -> unsigned {
      int v = value(i);
      // Zero is tested first, so a common value of 0 never produces kind 2.
      return v == 0 ? 1 : v > 0 && (uint32_t)v == common ? 2 : 0;
    };
    if (RunPass(&w, p, blocks, classify, [&](uint32_t i) { Masks::Set(masks->alpha, i); }))
      flags |= p.flag;
  }
  if (layout.color) {
    // Runs after the transparent pass, whose blocks are already in the colour mask and take no
    // part in the count.
    int64_t common = CommonColor(level, layout, blocks, masks->color);
    // The reader rebuilds marked halves from the header colour: use the pass
    // only when the rebuilt block shows exactly that colour.
    bool rebuilds = false;
    if (common >= 0) {
      uint8_t half[8];
      SolidHalf(half, (uint32_t)common, format);
      rebuilds = UniformColor(half) == common;
    }
    if (rebuilds) {
      Pass p = {PASS_SOLID_COLOR, 24, (uint32_t)common, masks->color, false};
      auto classify = [&](uint32_t i) -> unsigned {
        return UniformColor(block(i) + layout.colorWord * 4) == common;
      };
      if (RunPass(&w, p, blocks, classify, [&](uint32_t i) { Masks::Set(masks->color, i); }))
        flags |= PASS_SOLID_COLOR;
    }
  }
  // Raw words begin on a word boundary, which the reader finds through WordsUsed.
  w.Flush();
  uint8_t* out = w.End();
  if (layout.first)
    for (uint32_t i = 0; i < blocks; ++i)
      if (!Masks::Get(masks->alpha, i)) {
        memcpy(out, block(i), 8);
        out += 8;
      }
  // Colour halves are split into two planes, all end colours and then all indices. Two raw DXT5
  // blocks come out as alpha 0, alpha 1, ends 0, ends 1, indices 0, indices 1.
  if (layout.color)
    for (unsigned word = 0; word < 2; ++word)
      for (uint32_t i = 0; i < blocks; ++i)
        if (!Masks::Get(masks->color, i)) {
          memcpy(out, block(i) + (layout.colorWord + word) * 4, 4);
          out += 4;
        }
  // The length includes these eight header bytes, so adding it to the record's start gives the
  // next record.
  ImgStore32(rec, (uint32_t)(out - rec));
  ImgStore32(rec + 4, flags);
  return out;
}

// ---------------------------------------------------------------- reading

class BitReader {
 public:
  BitReader(const uint8_t* words, size_t bytes) : m_words(words), m_count(bytes / 4) {}
  uint32_t Get(unsigned bits) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bits; ++i, ++m_pos) {
      size_t word = m_pos / 32;
      uint32_t w = word < m_count ? Load32(m_words + word * 4) : 0;  // past the record: zero bits
      v = v << 1 | ((w >> (31 - m_pos % 32)) & 1);
    }
    return v;
  }
  // Rounds up as the writer's Flush does: 33 bits read means raw data starts at word 2. May exceed
  // the word count if reading ran past the record.
  size_t WordsUsed() const { return (m_pos + 31) / 32; }

 private:
  const uint8_t* m_words;
  size_t         m_count;
  size_t         m_pos = 0;
};

inline unsigned GetRun(BitReader* r) {
  if (r->Get(1))
    return 1;
  if (r->Get(1))
    return MAX_RUN;
  // Four bits give 17 down to 2, never 0, so each run moves ReadPass forward.
  return 17 - r->Get(4);
}

// Reads one pass's runs and applies each marked kind to its blocks.
template <class Apply>
void ReadPass(BitReader* r, bool twoKinds, const uint32_t* examined, uint32_t blocks, Apply apply) {
  uint32_t i = 0;
  for (;;) {
    // Skipping before reading matters at the end: when only examined blocks remain, the writer has
    // stored no further run.
    while (i < blocks && Masks::Get(examined, i))
      ++i;
    if (i >= blocks)
      return;
    // Past the end of the record, zero bits decode as runs of 17 unmarked blocks, so a short
    // record still ends the loop.
    unsigned length = GetRun(r);
    unsigned kind = r->Get(1);
    if (twoKinds && kind)
      kind = 1 + r->Get(1);
    // A run never reaches past the last block.
    for (; length && i < blocks; ++i) {
      // Examined blocks inside a run do not use up its length, just as RunPass does not count
      // them.
      if (Masks::Get(examined, i))
        continue;
      if (kind)
        apply(i, kind);
      --length;
    }
  }
}

// For example, the row 0x1234 becomes 0x4321.
inline uint32_t MirrorNibbles(uint32_t w) {  // each 16-bit row of four nibbles reversed
  uint32_t out = 0;
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned n = 0; n < 4; ++n)
      out |= ((w >> (16 * row + 4 * n)) & 15) << (16 * row + 4 * (3 - n));
  return out;
}

// One byte is a row of four texels: 0xE4, indices 0 1 2 3, becomes 0x1B, indices 3 2 1 0.
inline uint32_t MirrorPairs(uint32_t w) {  // each byte's four 2-bit indices reversed
  uint32_t out = 0;
  for (unsigned b = 0; b < 4; ++b)
    for (unsigned n = 0; n < 4; ++n)
      out |= ((w >> (8 * b + 2 * n)) & 3) << (8 * b + 2 * (3 - n));
  return out;
}

inline uint32_t Rotate16(uint32_t w) { return w >> 16 | w << 16; }

inline uint32_t ByteSwap(uint32_t w) {
  return w >> 24 | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | w << 24;
}

// Rebuilds the border blocks of a 256x256 DXT2/DXT3 level from the mirror
// images of the blocks inside them.
void RebuildBorders(uint8_t* level) {
  for (uint32_t row = 0; row < 64; ++row)
    for (uint32_t col = 0; col < 64; ++col) {
      bool bx = IsBorder(col), by = IsBorder(row);
      if (!bx && !by)
        continue;
      // XOR with 3 maps 0 to 3, 1 to 2, 30 to 29, 31 to 28, and likewise in the other half. No
      // source is itself a border block, so the loop order is free, but all inner blocks must be
      // decoded already.
      const uint8_t* s = level + (size_t)((by ? row ^ 3 : row) * 64 + (bx ? col ^ 3 : col)) * 16;
      uint32_t a0 = Load32(s), a1 = Load32(s + 4), ends = Load32(s + 8), indices = Load32(s + 12);
      if (bx) {
        a0 = MirrorNibbles(a0);
        a1 = MirrorNibbles(a1);
        indices = MirrorPairs(indices);
      }
      if (by) {
        // A vertical flip reverses four rows. Explicit alpha has two rows per word, so words and
        // their halves swap; indices have one row per byte, so a byte swap does it.
        uint32_t t = a0;
        a0 = Rotate16(a1);
        a1 = Rotate16(t);
        indices = ByteSwap(indices);
      }
      uint8_t* d = level + (size_t)(row * 64 + col) * 16;
      ImgStore32(d, a0);
      ImgStore32(d + 4, a1);
      ImgStore32(d + 8, ends);
      ImgStore32(d + 12, indices);
    }
}

void DecodeLevel(const uint8_t* rec, uint32_t recordBytes, uint8_t* level, GrFormat format, const Coord2u& d,
                 Masks* masks) {
  const Layout layout = LayoutOf(format);
  const uint32_t blocks = ((d.x + 3) / 4) * ((d.y + 3) / 4);
  const size_t unit = layout.words * 4;
  const uint8_t* payload = rec + RECORD_BYTES;
  // recordBytes must be greater than 8 or this wraps; ImgAtexDecode checks it before calling.
  const size_t payloadBytes = recordBytes - RECORD_BYTES;
  const uint32_t flags = Load32(rec + 4);
  masks->Clear(blocks);
  auto block = [&](uint32_t i) { return level + (size_t)i * unit; };

  // The flag comes from the file, so size and format are tested too: SetBorders on a smaller level
  // would write beyond the masks.
  bool borders = (flags & TERRAIN_BORDERS) && d.x == 256 && d.y == 256 &&
                 (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3);
  if (borders)
    masks->SetBorders();
  BitReader r(payload, payloadBytes);
  if ((flags & PASS_TRANSPARENT) && format == GR_FORMAT_DXT1)
    ReadPass(&r, false, masks->color, blocks, [&](uint32_t i, unsigned) {
      // Ends 0xFFFE and 0xFFFF keep c0 below c1, so index 3 shows as transparent. The original end
      // colours are not restored.
      ImgStore32(block(i), 0xFFFFFFFEu);
      ImgStore32(block(i) + 4, 0xFFFFFFFFu);
      Masks::Set(masks->alpha, i);
      Masks::Set(masks->color, i);
    });
  bool four = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
  bool eight = format == GR_FORMAT_DXT4 || format == GR_FORMAT_DXT5 || format == GR_FORMAT_DXTA ||
               format == GR_FORMAT_DXTL;
  // A flag that does not fit the format is ignored and no bits are consumed for it.
  if (((flags & PASS_ALPHA4) && four) || ((flags & PASS_ALPHA8) && eight)) {
    uint32_t common = r.Get(four ? 4 : 8);
    // An interpolated half gets both ends equal and all indices 0: alpha 200 gives 0xC8C8 and 0,
    // which shows 200 everywhere.
    uint32_t w0 = four ? common * 0x11111111u : common | common << 8, w1 = four ? w0 : 0;
    ReadPass(&r, true, masks->alpha, blocks, [&](uint32_t i, unsigned kind) {
      ImgStore32(block(i), kind == 1 ? 0 : w0);
      ImgStore32(block(i) + 4, kind == 1 ? 0 : w1);
      Masks::Set(masks->alpha, i);
    });
  }
  if ((flags & PASS_SOLID_COLOR) && layout.color) {
    uint8_t half[8];
    // The 24-bit header must be read before the runs, in the order RunPass writes them.
    SolidHalf(half, r.Get(24), format);
    ReadPass(&r, false, masks->color, blocks, [&](uint32_t i, unsigned) {
      memcpy(block(i) + layout.colorWord * 4, half, 8);
      Masks::Set(masks->color, i);
    });
  }
  size_t word = r.WordsUsed();
  const size_t words = payloadBytes / 4;
  // Beyond the record this yields zeros, so a short record still fills every unmarked half.
  auto next = [&]() { return word < words ? Load32(payload + 4 * word++) : (++word, 0u); };
  if (layout.first)
    for (uint32_t i = 0; i < blocks; ++i)
      if (!Masks::Get(masks->alpha, i)) {
        uint32_t a = next(), b = next();
        ImgStore32(block(i), a);
        ImgStore32(block(i) + 4, b);
      }
  if (layout.color)
    for (unsigned half = 0; half < 2; ++half)
      for (uint32_t i = 0; i < blocks; ++i)
        if (!Masks::Get(masks->color, i))
          ImgStore32(block(i) + (layout.colorWord + half) * 4, next());
  // Must come last, since it copies from blocks that the raw words above have just completed.
  if (borders)
    RebuildBorders(level);
}

}  // namespace

bool ImgAtexProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // 20 bytes are the file header plus one record header, which also keeps the first subtraction in
  // the walk from wrapping.
  if (!p || byteCount < 20)
    return false;
  uint32_t magic = Load32(p);
  if (magic != IMG_ATEX_MAGIC && magic != IMG_ATTX_MAGIC)
    return false;
  GrFormat format;
  if (!FormatOf(Load32(p + 4), &format)) {
    LOG_AT(2, "Texture container: unknown block format 0x%08x", Load32(p + 4));
    return false;
  }
  Coord2u dims = {ImgLoad16(p + 8), ImgLoad16(p + 10)};
  if (!dims.x || !dims.y || dims.x > IMG_MAX_SIDE || dims.y > IMG_MAX_SIDE) {
    LOG_AT(2, "Texture container: size %ux%u refused", dims.x, dims.y);
    return false;
  }
  // Fewer records than the full chain are accepted, and bytes after a full chain are ignored.
  unsigned chain = ImgCalcLevelCount(dims), levels = 0;
  size_t at = HEADER_BYTES;
  // A tail too short for a record header ends the walk.
  while (levels < chain && byteCount - at >= RECORD_BYTES) {
    uint32_t recordBytes = Load32(p + at), flags = Load32(p + at + 4);
    // Comparing with the bytes left, rather than adding to at, keeps a length such as 0xFFFFFFF8
    // from wrapping.
    if (recordBytes <= RECORD_BYTES || recordBytes > byteCount - at || flags >= PASS_FLAGS_LIMIT) {
      LOG_AT(2, "Texture container: level record %u malformed", levels);
      return false;
    }
    at += recordBytes;
    ++levels;
  }
  if (!levels) {
    LOG_AT(2, "Texture container: no level records");
    return false;
  }
  *outFormat = format;
  *outDims = dims;
  *outLevels = levels;
  return true;
}

unsigned ImgAtexDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                       void* const* levelBits, const uint32_t* palette) {
  ASSERT(!palette);
  ASSERT(format >= GR_FORMAT_DXT1 && format <= GR_FORMAT_DXTN);
  ASSERT(dims.x && dims.y && dims.x <= IMG_MAX_SIDE && dims.y <= IMG_MAX_SIDE);
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  unsigned chain = ImgCalcLevelCount(dims);
  levels = levels < chain ? levels : chain;
  // Sized for level 0, the largest, and reused for the rest.
  Masks masks(((dims.x + 3) / 4) * ((dims.y + 3) / 4));
  Coord2u d = dims;
  size_t at = HEADER_BYTES;
  // Every record is checked again: the level count is the caller's.
  for (unsigned level = 0; level < levels && byteCount >= at && byteCount - at >= RECORD_BYTES; ++level) {
    uint32_t recordBytes = Load32(p + at);
    // Stopping leaves the buffers of this and later levels untouched; the return value is 0 either
    // way.
    if (recordBytes <= RECORD_BYTES || recordBytes > byteCount - at)
      break;
    ASSERT(levelBits[level]);
    DecodeLevel(p + at, recordBytes, static_cast<uint8_t*>(levelBits[level]), format, d, &masks);
    at += recordBytes;
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  }
  return 0;
}

bool ImgAtexEncode(const void* const* levelBits, GrFormat format, const Coord2u& dims, unsigned levels,
                   uint32_t magic, CArray<uint8_t>* out) {
  ASSERT(out);
  // Refusals come before out is touched, so its contents survive a false return.
  if (format >= GR_FORMATS || !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) || !dims.x || !dims.y ||
      dims.x > IMG_MAX_SIDE || dims.y > IMG_MAX_SIDE || !levels)
    return false;
  unsigned chain = ImgCalcLevelCount(dims);
  levels = levels < chain ? levels : chain;
  const Layout layout = LayoutOf(format);
  size_t reserve = HEADER_BYTES;
  Coord2u d = dims;
  for (unsigned level = 0; level < levels; ++level) {
    // Raw size is enough room: RunPass accepts a pass only if its codes take fewer bits than the
    // halves it removes.
    reserve += RECORD_BYTES + LevelBytes(layout, d);
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  }
  out->SetCount((uint32_t)reserve);
  // Fetched after SetCount, since resizing may move the storage.
  uint8_t* base = out->Ptr();
  ImgStore32(base, magic);
  ImgStore32(base + 4, FourCC(format));
  ImgStore16(base + 8, (uint16_t)dims.x);
  ImgStore16(base + 10, (uint16_t)dims.y);
  uint8_t* at = base + HEADER_BYTES;
  Masks masks(((dims.x + 3) / 4) * ((dims.y + 3) / 4));
  d = dims;
  for (unsigned level = 0; level < levels; ++level) {
    ASSERT(levelBits[level]);
    at = EncodeLevel(at, static_cast<const uint8_t*>(levelBits[level]), format, d, level, magic, &masks);
    ASSERT(at <= base + reserve);
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  }
  // Trims the reserve to the bytes written.
  out->SetCount((uint32_t)(at - base));
  return true;
}

// The unnamed palette argument is ignored.
bool ImgAtexWrite(const void* const* levelBits, const uint32_t*, GrFormat format, const Coord2u& dims,
                  unsigned levels, CArray<uint8_t>* out) {
  return ImgAtexEncode(levelBits, format, dims, levels, IMG_ATEX_MAGIC, out);
}

// Differs from ImgAtexWrite in the magic alone, which lets level 0 of a 256x256 DXT2 or DXT3 image
// drop its borders.
bool ImgAttxWrite(const void* const* levelBits, const uint32_t*, GrFormat format, const Coord2u& dims,
                  unsigned levels, CArray<uint8_t>* out) {
  return ImgAtexEncode(levelBits, format, dims, levels, IMG_ATTX_MAGIC, out);
}
