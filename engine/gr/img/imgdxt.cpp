// DXT block codec.
//
// The colour encoder measures differences in a scaled BT.709 luma/chroma
// space with luma counted twice, fits the endpoints along the channel of
// widest spread by least squares, then refines them by a greedy search of
// single-step endpoint moves. Everything but the fit is integer arithmetic,
// so every build gives the same blocks.
#include "engine/gr/img/imgdxt.h"

#include "base/rtl/err.h"
#include "engine/gr/img/imgprec.h"

namespace {

// A shift of 24 gives alpha, 16 red, 8 green and 0 blue.
inline unsigned Ch(uint32_t argb, unsigned shift) { return (argb >> shift) & 0xFF; }
// Nothing is masked, so each argument must already be within 0 to 255.
inline uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// Working space of the colour encoder.
struct Ycc {
  // EncodeColor indexes the members as channels 0, 1 and 2 starting from y, so their order and
  // type matter.
  uint32_t y, cb, cr;
};

// The luma weights add up to 65793, so white gives 16777215, just under 2^24. The negative chroma
// weights add up to 32896, and 32896 * 255 = 8388480 is the offset that keeps both chroma values
// at 0 or above. The unsigned subtraction may wrap on the way, but the offset brings it back.
inline Ycc ToYcc(unsigned r, unsigned g, unsigned b) {
  return {13992 * r + 47053 * g + 4748 * b, 32897 * b - 7540 * r - 25356 * g + 8388480,
          32897 * r - 29881 * g - 3015 * b + 8388480};
}

inline uint32_t AbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

inline unsigned Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : (unsigned)v; }

inline unsigned Quantise565(unsigned r, unsigned g, unsigned b) {
  return ImgDn5From8(r) << 11 | ImgDn6From8(g) << 5 | ImgDn5From8(b);
}

// A pair of endpoints with what Evaluate found for it. The sums tell EncodeColor in which
// direction to move an endpoint: above 0, the texels are brighter than their palette entries in
// that channel.
struct Candidate {
  uint16_t c0, c1;
  uint32_t indices;
  uint32_t error;
  int32_t  sums[3];  // blue, green, red: texel minus palette
};

// The texels of a block laid out for Evaluate:
// working-space channels as signed words (all below 2^25) and the sums of
// the blue, green and red of the texels that take part.
struct Block16 {
  int32_t y[16], cb[16], cr[16];
  int32_t channelSums[3];
};

// Evaluate a candidate in a form the compiler vectorises: every texel
// measured against the palette's first N entries (the first nearest entry
// chosen), then the error and sums (the texels' sums less the chosen
// entries'). N = 4: a block of four colours with every texel in. N = 3: a
// block of three colours where `in` marks the texels taking part; the others
// get index 3 and are left out of the error and the sums (`b.channelSums`
// holds the sums of those taking part).
template <unsigned N>
void Evaluate(Candidate* cand, const Block16& b, const int32_t* in) {
  uint8_t colorHalf[8] = {};
  ImgStore16(colorHalf, cand->c0);
  ImgStore16(colorHalf + 2, cand->c1);
  uint32_t palette[4];
  // The order of c0 and c1 decides which palette comes out, so the pair must have gone through
  // Order for the same number of colours.
  ImgDxtColorPalette(palette, colorHalf, false);
  int32_t py[N], pcb[N], pcr[N];
  for (unsigned i = 0; i < N; ++i) {
    const Ycc p = ToYcc(Ch(palette[i], 16), Ch(palette[i], 8), Ch(palette[i], 0));
    py[i] = (int32_t)p.y, pcb[i] = (int32_t)p.cb, pcr[i] = (int32_t)p.cr;
  }
  int32_t bestDist[16], best[16];
  for (unsigned t = 0; t < 16; ++t) {
    int32_t dy = b.y[t] - py[0], db = b.cb[t] - pcb[0], dr = b.cr[t] - pcr[0];
    // Luma counts twice. A distance stays below 2^26 and sixteen of them below 2^30, so neither
    // the signed words nor the error sum overflow.
    bestDist[t] = 2 * (dy < 0 ? -dy : dy) + (db < 0 ? -db : db) + (dr < 0 ? -dr : dr);
    best[t] = 0;
  }
  for (int32_t i = 1; i < (int32_t)N; ++i)
    for (unsigned t = 0; t < 16; ++t) {
      int32_t dy = b.y[t] - py[i], db = b.cb[t] - pcb[i], dr = b.cr[t] - pcr[i];
      int32_t d = 2 * (dy < 0 ? -dy : dy) + (db < 0 ? -db : db) + (dr < 0 ? -dr : dr);
      // Strictly nearer, so a tie keeps the lower index. With equal endpoints all entries are the
      // same and every texel taking part gets index 0.
      const bool nearer = d < bestDist[t];
      bestDist[t] = nearer ? d : bestDist[t];
      best[t] = nearer ? i : best[t];
    }
  uint32_t indices = 0, error = 0, counts[N] = {};
  for (unsigned t = 0; t < 16; ++t) {
    if constexpr (N == 3) {
      if (!in[t]) {
        indices |= 3u << (2 * t);
        continue;
      }
    }
    indices |= (uint32_t)best[t] << (2 * t);
    error += (uint32_t)bestDist[t];
    ++counts[best[t]];
  }
  cand->indices = indices;
  cand->error = error;
  for (unsigned c = 0; c < 3; ++c) {
    int32_t chosen = 0;
    // Counting the uses of each entry gives the chosen total without going over the texels again.
    // Channel 0 is blue, as in channelSums.
    for (unsigned i = 0; i < N; ++i)
      chosen += (int32_t)counts[i] * (int32_t)Ch(palette[i], 8 * c);
    cand->sums[c] = b.channelSums[c] - chosen;
  }
}

// Colour 0 the larger for four colours, the smaller for three.
inline void Order(Candidate* cand, bool four) {
  if ((cand->c0 < cand->c1) == four) {
    uint16_t t = cand->c0;
    cand->c0 = cand->c1;
    cand->c1 = t;
  }
}

// Texels with alpha below the threshold are left out of the fit and become transparent. A
// threshold of 0 takes in all sixteen, which guarantees a four-colour block.
void EncodeColor(uint32_t out[2], const uint32_t texels[16], unsigned threshold) {
  bool in[16];
  unsigned n = 0;
  for (unsigned t = 0; t < 16; ++t) {
    in[t] = (texels[t] >> 24) >= threshold;
    n += in[t];
  }
  // With no texel taking part, each one gets index 3, and the endpoints only need c0 < c1 so that
  // index 3 means transparent. The first texel's colour is kept as c1, with c0 one below; for
  // colour 0 the pair is 0 and 1.
  if (!n) {
    unsigned c = Quantise565(Ch(texels[0], 16), Ch(texels[0], 8), Ch(texels[0], 0));
    out[0] = c ? (c - 1) | c << 16 : 0 | 1u << 16;
    out[1] = 0xFFFFFFFFu;
    return;
  }

  Ycc ycc[16];
  uint32_t lo[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, hi[3] = {0, 0, 0};
  for (unsigned t = 0; t < 16; ++t) {
    if (!in[t])
      continue;
    // From the values computed, not read back from the array (a read of
    // words just stored waits for the stores).
    const Ycc      c = ToYcc(Ch(texels[t], 16), Ch(texels[t], 8), Ch(texels[t], 0));
    const uint32_t v[3] = {c.y, c.cb, c.cr};
    ycc[t].y = v[0];
    ycc[t].cb = v[1];
    ycc[t].cr = v[2];
    for (unsigned c = 0; c < 3; ++c) {
      lo[c] = v[c] < lo[c] ? v[c] : lo[c];
      hi[c] = v[c] > hi[c] ? v[c] : hi[c];
    }
  }

  // Initial fit along the channel of widest spread (luma counted twice).
  uint32_t spread[3] = {2 * (hi[0] - lo[0]), hi[1] - lo[1], hi[2] - lo[2]};
  unsigned k = 0;
  if (spread[1] > spread[0])
    k = 1;
  if (spread[2] > (spread[0] > spread[1] ? spread[0] : spread[1]))
    k = 2;
  uint32_t endA[3], endB[3];
  endA[k] = lo[k];
  endB[k] = hi[k];
  uint64_t sumK = 0;
  for (unsigned t = 0; t < 16; ++t)
    if (in[t])
      sumK += (&ycc[t].y)[k];
  double meanK = (double)sumK / n;
  for (unsigned j = 0; j < 3; ++j) {
    if (j == k)
      continue;
    uint64_t sumJ = 0;
    double sxx = 0, sxy = 0;
    for (unsigned t = 0; t < 16; ++t) {
      if (!in[t])
        continue;
      double dk = (double)(&ycc[t].y)[k] - meanK;
      sxx += dk * dk;
      sxy += dk * (double)(&ycc[t].y)[j];
      sumJ += (&ycc[t].y)[j];
    }
    // A slope of 0 puts both ends of channel j at its mean. That covers a block of one colour,
    // where sxx is 0 and cannot be divided by, and slopes beyond 100 either way.
    double slope = 0;
    if (sxx >= 1) {
      double s = sxy / sxx;
      if (s <= 100 && s >= -100)
        slope = s;
    }
    // The line passes through the means of both channels; its ends are then read off at the lowest
    // and highest value of channel k.
    double offset = ((double)sumJ - slope * (double)sumK) / n;
    double a = slope * (double)lo[k] + offset, b = slope * (double)hi[k] + offset;
    // Limited before the conversion, because converting a double outside the range of uint32_t is
    // undefined.
    endA[j] = a <= 0 ? 0 : a >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)a;
    endB[j] = b <= 0 ? 0 : b >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)b;
  }

  // Back to RGB, then quantised: A downwards, B upwards.
  auto toRgb = [](const uint32_t e[3], unsigned rgb[3]) {
    int64_t y = (int64_t)e[0] << 16, cb = e[1], cr = e[2];
    rgb[0] = Clamp255((y + 103197 * cr - 0xC98E600000ll) >> 32);
    rgb[1] = Clamp255((y - 12272 * cb - 30688 * cr + 0x53E8400000ll) >> 32);
    rgb[2] = Clamp255((y + 121613 * cb - 0xED86500000ll) >> 32);
  };
  unsigned ra[3], rb[3];
  toRgb(endA, ra);
  toRgb(endB, rb);
  // Rounding apart widens the span: a red of 100 at both ends becomes 12 in A and 13 in B.
  unsigned a = (ra[0] * 31 / 255) << 11 | (ra[1] * 63 / 255) << 5 | (ra[2] * 31 / 255);
  unsigned b = ((rb[0] * 31 + 254) / 255) << 11 | ((rb[1] * 63 + 254) / 255) << 5 | ((rb[2] * 31 + 254) / 255);
  // Four colours need two different endpoints, so blue is moved by one step. When blue is already
  // 31, A goes down instead, since adding 1 to B would carry into green.
  if (a == b) {
    if ((b & 0x1F) == 31)
      a = a - 1;
    else
      b = b + 1;
  }
  // One left-out texel is enough to need three colours, because index 3 is transparent only in
  // that mode.
  bool four = n == 16;
  Candidate cand{(uint16_t)a, (uint16_t)b, 0, 0, {0, 0, 0}};
  Order(&cand, four);

  // Greedy refinement by single-step endpoint moves.
  static const uint16_t s_step[3] = {1, 32, 2048}, s_mask[3] = {0x001F, 0x07E0, 0xF800};
  // The texels in the evaluators' layout; those left out measured as 0.
  Block16 block16;
  int32_t inWord[16];
  block16.channelSums[0] = block16.channelSums[1] = block16.channelSums[2] = 0;
  for (unsigned t = 0; t < 16; ++t) {
    inWord[t] = in[t];
    // Evaluate measures all sixteen texels before it looks at the mask, so those left out need a
    // defined value.
    block16.y[t] = in[t] ? (int32_t)ycc[t].y : 0;
    block16.cb[t] = in[t] ? (int32_t)ycc[t].cb : 0;
    block16.cr[t] = in[t] ? (int32_t)ycc[t].cr : 0;
    for (unsigned c = 0; c < 3; ++c)
      block16.channelSums[c] += in[t] ? (int32_t)Ch(texels[t], 8 * c) : 0;
  }
  Candidate best{};
  best.error = 0xFFFFFFFFu;
  // The position in the search: v / 2 is the channel and v % 2 the endpoint, which makes six
  // moves, with 6 as the end.
  unsigned v = 0;
  // The endpoint pairs evaluated so far. A pair met again (a move that
  // lands where an earlier candidate stood) has the error it had then,
  // which is not below the best's: it is passed over without evaluating.
  uint32_t tried[64];
  unsigned triedCount = 0;
  for (;;) {
    const uint32_t pair = cand.c0 | (uint32_t)cand.c1 << 16;
    bool           again = false;
    for (unsigned i = 0; i < triedCount; ++i)
      again |= tried[i] == pair;
    if (!again) {
      // Once the list is full, further pairs are simply not remembered. Meeting one again costs an
      // evaluation but cannot change the best.
      if (triedCount < 64)
        tried[triedCount++] = pair;
      if (four)
        Evaluate<4>(&cand, block16, nullptr);
      else
        Evaluate<3>(&cand, block16, inWord);
    }
    if (!again && cand.error < best.error) {
      best = cand;
      // Good enough once the mean error per texel is below 2^19. A grey level of difference costs
      // about 2 * 65793 = 131586, so this is just under four levels.
      if (cand.error < (n << 19))
        break;
      // v has already moved past the position that gave this candidate, so stepping back tries the
      // same position again for as long as it helps.
      if (v)
        --v;
    }
    if (v / 2 == 3)
      break;
    unsigned field = v / 2;
    uint16_t e = v % 2 ? best.c1 : best.c0;
    // The endpoint moves towards the remaining difference. The mask confines the step to its
    // field, so blue 31 plus 1 wraps to 0 instead of carrying into green; such a candidate stays
    // only if its error is lower.
    unsigned moved = best.sums[field] > 0 ? e + s_step[field] : e - s_step[field];
    e = (uint16_t)((moved & s_mask[field]) + (e & ~s_mask[field]));
    cand = best;
    (v % 2 ? cand.c1 : cand.c0) = e;
    // A move can reverse the order of the endpoints, which would switch the block's mode. Evaluate
    // fills in new indices afterwards, so swapping costs nothing.
    Order(&cand, four);
    ++v;
  }
  out[0] = best.c0 | (uint32_t)best.c1 << 16;
  out[1] = best.indices;
}

// Rounds to 4 bits per texel, texel 0 lowest: alpha 128 becomes (128 * 15 + 128) / 255 = 8.
void EncodeExplicitAlpha(uint32_t out[2], const uint32_t texels[16]) {
  uint64_t bits = 0;
  for (unsigned t = 0; t < 16; ++t)
    bits |= (uint64_t)(((texels[t] >> 24) * 15 + 128) / 255) << (4 * t);
  out[0] = (uint32_t)bits;
  out[1] = (uint32_t)(bits >> 32);
}

// Multiplying by 17 maps 0 to 0 and 15 to 255, so both ends survive a round trip; the 8 stored for
// alpha 128 reads back as 136.
void DecodeExplicitAlpha(uint8_t alphas[16], const void* half) {
  uint64_t bits = (uint64_t)ImgLoad32(half) | (uint64_t)ImgLoad32(static_cast<const uint8_t*>(half) + 4) << 32;
  for (unsigned t = 0; t < 16; ++t)
    alphas[t] = (uint8_t)(((bits >> (4 * t)) & 15) * 17);
}

void DecodeInterpolatedAlpha(uint8_t alphas[16], const void* half) {
  const uint8_t* p = static_cast<const uint8_t*>(half);
  uint8_t palette[8];
  ImgDxtAlphaPalette(palette, p[0], p[1]);
  uint64_t indices = ImgDxtAlphaIndices(half);
  for (unsigned t = 0; t < 16; ++t)
    alphas[t] = palette[(indices >> (3 * t)) & 7];
}

}  // namespace

uint32_t ImgDxt565ToArgb(unsigned c) {
  return Argb(255, ImgUp8From5(c >> 11), ImgUp8From6((c >> 5) & 63), ImgUp8From5(c & 31));
}

// The packed values are compared as plain integers to choose the mode. Transparency affects only
// the last entry of the three-colour palette, which keeps its colour and gets alpha 0.
void ImgDxtColorPalette(uint32_t out[4], const void* colorHalf, bool transparent) {
  unsigned c0 = ImgLoad16(colorHalf), c1 = ImgLoad16(static_cast<const uint8_t*>(colorHalf) + 2);
  out[0] = ImgDxt565ToArgb(c0);
  out[1] = ImgDxt565ToArgb(c1);
  unsigned r0 = Ch(out[0], 16), g0 = Ch(out[0], 8), b0 = Ch(out[0], 0);
  unsigned r1 = Ch(out[1], 16), g1 = Ch(out[1], 8), b1 = Ch(out[1], 0);
  if (c0 > c1) {
    // Adding 1 rounds the thirds to nearest: between 255 and 0 the entries are 170 and 85.
    out[2] = Argb(255, (2 * r0 + r1 + 1) / 3, (2 * g0 + g1 + 1) / 3, (2 * b0 + b1 + 1) / 3);
    out[3] = Argb(255, (r0 + 2 * r1 + 1) / 3, (g0 + 2 * g1 + 1) / 3, (b0 + 2 * b1 + 1) / 3);
  } else {
    out[2] = Argb(255, (r0 + r1 + 1) / 2, (g0 + g1 + 1) / 2, (b0 + b1 + 1) / 2);
    out[3] = transparent ? out[2] & 0x00FFFFFF : out[2];
  }
}

// With a0 > a1 six values lie in between: for 255 and 0, entry 2 is (6 * 255 + 3) / 7 = 219.
// Otherwise there are four, and the last two entries are fixed at 0 and 255.
void ImgDxtAlphaPalette(uint8_t out[8], unsigned a0, unsigned a1) {
  out[0] = (uint8_t)a0;
  out[1] = (uint8_t)a1;
  if (a0 > a1) {
    for (unsigned i = 2; i < 8; ++i)
      out[i] = (uint8_t)(((8 - i) * a0 + (i - 1) * a1 + 3) / 7);
  } else {
    for (unsigned i = 2; i < 6; ++i)
      out[i] = (uint8_t)(((6 - i) * a0 + (i - 1) * a1 + 2) / 5);
    out[6] = 0;
    out[7] = 255;
  }
}

// Joins the six bytes after the two endpoints, lowest first, so texel t has its 3 bits at 3 * t.
uint64_t ImgDxtAlphaIndices(const void* half) {
  const uint8_t* p = static_cast<const uint8_t*>(half) + 2;
  uint64_t v = 0;
  for (unsigned i = 0; i < 6; ++i)
    v |= (uint64_t)p[i] << (8 * i);
  return v;
}

void ImgDxtDecodeAlpha(uint32_t texels[16], const void* half) {
  uint8_t alphas[16];
  DecodeInterpolatedAlpha(alphas, half);
  for (unsigned t = 0; t < 16; ++t)
    texels[t] = (texels[t] & 0x00FFFFFF) | (uint32_t)alphas[t] << 24;
}

// Tracks two ranges: lo to hi leaves out 0 and 255, which the six-value palette holds for free,
// while mn to mx spans everything. lo stays 255 and hi stays 0 when no texel lies strictly
// between.
void ImgDxtEncodeAlpha(void* outHalf, const uint32_t texels[16]) {
  unsigned lo = 255, hi = 0, mn = 255, mx = 0;
  for (unsigned t = 0; t < 16; ++t) {
    unsigned a = texels[t] >> 24;
    if (a && a < lo)
      lo = a;
    if (a < 255 && a > hi)
      hi = a;
    mn = a < mn ? a : mn;
    mx = a > mx ? a : mx;
  }
  uint8_t* out = static_cast<uint8_t*>(outHalf);
  uint64_t indices = 0;
  // Takes eight values when their step, (mx - mn) / 7, is no larger than the other palette's, (hi
  // - lo) / 5. For 0, 100, 200 and 255 that is 700 against 1275, so the second branch is used. lo
  // < hi also means that range is not 0.
  if (lo < hi && 7 * (hi - lo) >= 5 * (mx - mn)) {
    static const uint8_t remapTable[8] = {1, 7, 6, 5, 4, 3, 2, 0};
    out[0] = (uint8_t)mx;
    out[1] = (uint8_t)mn;
    unsigned range = mx - mn;
    for (unsigned t = 0; t < 16; ++t) {
      // Counts sevenths upwards from mn with about half a step added for rounding, while the
      // palette runs down from mx; hence the table. In a range of 0 to 255, alpha 128 gives (18 +
      // 128) * 7 / 255 = 4, whose entry is 146.
      unsigned index = ((range / 14 + (texels[t] >> 24) - mn) * 7) / range;
      ASSERT(index < arrsize(remapTable));
      indices |= (uint64_t)remapTable[index] << (3 * t);
    }
  } else {
    static const uint8_t remapTable[6] = {0, 2, 3, 4, 5, 1};
    // f must be above e, both to select the six-value palette and to be divided by. A block of
    // nothing but 0 and 255 gets 254 and 255 here and uses only codes 6 and 7.
    unsigned e = lo < 254 ? lo : 254, f = e + 1 > hi ? e + 1 : hi;
    out[0] = (uint8_t)e;
    out[1] = (uint8_t)f;
    for (unsigned t = 0; t < 16; ++t) {
      unsigned a = texels[t] >> 24, code;
      if (a == 0) {
        code = 6;
      } else if (a == 255) {
        code = 7;
      } else {
        // Fifths upwards from e, again rounded: with e = 100 and f = 200, alpha 150 gives (10 +
        // 50) * 5 / 100 = 3, which is code 4 and reads back as 160.
        unsigned index = ((f - e) / 10 + a - e) * 5 / (f - e);
        ASSERT(index <= 5);
        code = remapTable[index];
      }
      indices |= (uint64_t)code << (3 * t);
    }
  }
  for (unsigned i = 0; i < 6; ++i)
    out[2 + i] = (uint8_t)(indices >> (8 * i));
}

// A block without an alpha half is 8 bytes with the colour first; the others are 16 with the
// colour at byte 8. For DXT_COLOR_NONE the colour half is not read and the texels get black under
// their alpha.
void ImgDxtDecodeBlock(uint32_t texels[16], const void* block, unsigned alphaEnc, unsigned colorMode) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  uint8_t alphas[16];
  const uint8_t* colorHalf = p + 8;
  switch (alphaEnc) {
    case DXT_ALPHA_NONE: colorHalf = p; break;
    case DXT_ALPHA_EXPLICIT: DecodeExplicitAlpha(alphas, p); break;
    case DXT_ALPHA_INTERPOLATED: DecodeInterpolatedAlpha(alphas, p); break;
    default: ASSERT_NO_DEFAULT(alphaEnc);
  }
  uint32_t palette[4] = {0, 0, 0, 0};
  uint32_t indices = 0;
  if (colorMode != DXT_COLOR_NONE) {
    ImgDxtColorPalette(palette, colorHalf, alphaEnc == DXT_ALPHA_NONE);
    indices = ImgLoad32(colorHalf + 4);
  }
  for (unsigned t = 0; t < 16; ++t) {
    uint32_t c = palette[(indices >> (2 * t)) & 3];
    texels[t] = alphaEnc == DXT_ALPHA_NONE ? c : (c & 0x00FFFFFF) | (uint32_t)alphas[t] << 24;
  }
  // Divides the alpha back out: 64 under alpha 128 gives (64 * 255 + 64) / 128 = 128. Texels with
  // alpha 0 keep their colour as stored, and rounding in the block can push a quotient above 255,
  // hence the limit.
  if (colorMode == DXT_COLOR_PREMULTIPLIED) {
    for (unsigned t = 0; t < 16; ++t) {
      unsigned a = texels[t] >> 24;
      if (!a)
        continue;
      unsigned ch[3];
      for (unsigned c = 0; c < 3; ++c) {
        unsigned v = (Ch(texels[t], 8 * c) * 255 + a / 2) / a;
        ch[c] = v > 255 ? 255 : v;
      }
      texels[t] = Argb(a, ch[2], ch[1], ch[0]);
    }
  } else if (colorMode == DXT_COLOR_LUMINANCE) {
    // Here alpha carries the texel's brightness: it is multiplied into the colour and replaced by
    // 255.
    for (unsigned t = 0; t < 16; ++t) {
      unsigned l = texels[t] >> 24;
      texels[t] = Argb(255, (Ch(texels[t], 16) * l + 128) / 255, (Ch(texels[t], 8) * l + 128) / 255,
                       (Ch(texels[t], 0) * l + 128) / 255);
    }
  }
}

// Writes the alpha half, if there is one, and then the colour half; outCount gets the number of
// words written, at most 4. The texels are working storage and may be changed, so a caller that
// still needs them must keep a copy.
void ImgDxtEncodeBlock(uint32_t* outWords, unsigned* outCount, uint32_t texels[16], unsigned alphaEnc,
                       unsigned colorMode) {
  // The largest channel becomes the alpha, replacing what was there, so that the colour can be
  // stored scaled up.
  if (colorMode == DXT_COLOR_LUMINANCE)
    for (unsigned t = 0; t < 16; ++t) {
      unsigned r = Ch(texels[t], 16), g = Ch(texels[t], 8), b = Ch(texels[t], 0);
      unsigned m = r > g ? r : g;
      m = m > b ? m : b;
      texels[t] = (texels[t] & 0x00FFFFFF) | m << 24;
    }
  unsigned count = 0;
  switch (alphaEnc) {
    case DXT_ALPHA_NONE: break;
    case DXT_ALPHA_EXPLICIT: EncodeExplicitAlpha(outWords, texels); count = 2; break;
    case DXT_ALPHA_INTERPOLATED: {
      uint8_t half[8];
      ImgDxtEncodeAlpha(half, texels);
      outWords[0] = ImgLoad32(half);
      outWords[1] = ImgLoad32(half + 4);
      count = 2;
      break;
    }
    default: ASSERT_NO_DEFAULT(alphaEnc);
  }
  if (colorMode == DXT_COLOR_NONE) {
    *outCount = count;
    return;
  }
  // Colour is scaled by the alpha a decoder will read back, not the one asked for, so the loss in
  // alpha is made up in colour. In luminance mode with explicit alpha, a maximum of 200 reads back
  // as 204, a channel of 100 is stored as 125, and decoding gives (125 * 204 + 128) / 255 = 100.
  if (count && (colorMode == DXT_COLOR_PREMULTIPLIED || colorMode == DXT_COLOR_LUMINANCE)) {
    uint8_t half[8], alphas[16];
    ImgStore32(half, outWords[0]);
    ImgStore32(half + 4, outWords[1]);
    if (alphaEnc == DXT_ALPHA_EXPLICIT)
      DecodeExplicitAlpha(alphas, half);
    else
      DecodeInterpolatedAlpha(alphas, half);
    for (unsigned t = 0; t < 16; ++t) {
      unsigned a = alphas[t], ch[3];
      for (unsigned c = 0; c < 3; ++c) {
        unsigned v = Ch(texels[t], 8 * c);
        if (colorMode == DXT_COLOR_PREMULTIPLIED) {
          ch[c] = (v * a + 128) / 255;
        } else {
          unsigned q = a ? (v * 255 + a / 2) / a : 0;
          ch[c] = q > 255 ? 255 : q;
        }
      }
      texels[t] = Argb(a, ch[2], ch[1], ch[0]);
    }
  }
  // Only a block without an alpha half can mark texels as transparent through the colour, so only
  // there do texels below 128 drop out.
  EncodeColor(outWords + count, texels, alphaEnc == DXT_ALPHA_NONE ? 128 : 0);
  *outCount = count + 2;
}

// Gives all texels one index, so a single position between the endpoints has to suit all three
// channels. Each channel chooses which endpoint gets its lower value so that its target lies in
// the half nearer the first one; the positions are then averaged.
void ImgDxtSolidColorBlock(uint32_t out[2], uint32_t rgb, bool threeColorAllowed) {
  // Per channel (red, green, blue): the largest field value not above the
  // target and the target's place between it and the next, in twelfths.
  static const unsigned s_bits[3] = {5, 6, 5};
  unsigned first[3], second[3], w = 0, sum = 0;
  for (unsigned c = 0; c < 3; ++c) {
    unsigned target = (rgb >> (16 - 8 * c)) & 0xFF, bits = s_bits[c], top = (1u << bits) - 1;
    // For a target of 100 in 5 bits this is (100 - 3) >> 3 = 12.
    unsigned base = (target - (target >> bits)) >> (8 - bits);
    auto widen = [bits](unsigned v) { return bits == 5 ? ImgUp8From5(v) : ImgUp8From6(v); };
    // A base at the top of its field has no next value: the target is it.
    unsigned f = base < top ? (target - widen(base)) * 12 / (widen(base + 1) - widen(base)) : 0;
    // The palette offers 0, 4, 8 and 12 twelfths, and each target goes to the nearest. Above 5 the
    // ends are exchanged, so a channel at 8 counts as 4 from its first end and agrees with another
    // channel at 4.
    if (f <= 1) {
      first[c] = second[c] = base;
    } else if (f <= 5) {
      first[c] = base;
      second[c] = base + 1;
    } else if (f <= 9) {
      first[c] = base + 1;
      second[c] = base;
    } else {
      first[c] = second[c] = base + 1;
    }
    // A channel with equal ends is the same at every position and has no say in the average.
    if (first[c] != second[c]) {
      ++w;
      sum += first[c] == base ? f : 12 - f;
    }
  }
  unsigned v = w ? (sum + w / 2) / w : 0;
  unsigned u = first[0] << 11 | first[1] << 5 | first[2];
  unsigned t = second[0] << 11 | second[1] << 5 | second[2];
  // At 5 or 6 twelfths the middle entry of the three-colour palette is nearer than a third. Equal
  // endpoints suit that mode too, as their middle is the colour itself.
  bool three = threeColorAllowed && (v == 5 || v == 6 || w == 0);
  // Four colours need different endpoints, so one of them moves by 1 and v points at the other.
  // The moved one is never shown, so a carry into another field does no harm.
  if (w == 0 && !three) {
    if (t == 0xFFFF) {
      u = u - 1;
      v = 12;
    } else {
      t = t + 1;
      v = 0;
    }
  }
  unsigned c0, c1, index;
  if (three) {
    c0 = u < t ? u : t;
    c1 = u < t ? t : u;
    index = 2;
  } else {
    c0 = u > t ? u : t;
    c1 = u > t ? t : u;
    // v counts from u; when ordering has put t first, the position is counted from the other end.
    unsigned p = c0 == u ? v : 12 - v;
    index = p <= 1 ? 0 : p <= 5 ? 2 : p <= 9 ? 3 : 1;
  }
  out[0] = c0 | c1 << 16;
  // The factor repeats the 2-bit index for all sixteen texels: index 2 gives 0xAAAAAAAA.
  out[1] = index * 0x55555555u;
}

// Both endpoints hold the value and all indices are 0, so every texel reads entry 0, which is
// alpha itself.
void ImgDxtSolidAlphaBlock(uint32_t out[2], unsigned alpha) {
  ASSERT(alpha <= 0xff);
  out[0] = alpha | alpha << 8;
  out[1] = 0;
}
