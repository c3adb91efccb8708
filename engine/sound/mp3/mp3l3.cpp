// Layer III frame decoding: side information, bit reservoir, shared tables.
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3huff.h"
#include "engine/sound/mp3/mp3tables.h"

#include "base/rtl/log.h"

#include <cmath>
#include <cstring>

// Turns the main data of a Layer III frame into interleaved 16-bit PCM. Mp3L3DecodeFrame appends
// the frame's bytes to the reservoir and runs DecodeGranule, which for each channel reads scale
// factors, Huffman values and requantized lines, then applies stereo to both channels together
// before antialiasing, IMDCT and polyphase synthesis. Mp3L3InitTables must have run first, since
// decoding uses these tables, the Huffman trees and the chosen kernels. Mp3L3ParseSideInfo must
// fill the side information before each frame. The reservoir, the IMDCT overlap and the synthesis
// history live in the stream and carry over between frames.
Mp3Tables g_mp3Tables;

namespace {

// MSB-first reader over a byte buffer; bits at or past `end` read as zero.
struct BitReader {
  const uint8_t* buf;
  uint32_t pos;
  uint32_t end;
  // Advances `pos` by n even past `end`, so damaged or truncated data gives zero bits instead of
  // reads outside the buffer. With n = 0 it returns 0 and consumes nothing.
  uint32_t Get(uint32_t n) {
    // Whole bytes when every bit lies before `end` (up to 4 bytes hold n).
    if (n && n <= 25 && pos + n <= end) {
      // 25 is the limit because up to 7 bits may precede the field in its first byte, and 7 + 25
      // fills 32 bits. For pos = 6, n = 5 the last bit is 10, so bytes 0 and 1 are joined, shifted
      // right by 5 and masked with 31.
      uint32_t last = pos + n - 1;
      uint32_t v = 0;
      for (uint32_t b = pos >> 3; b <= last >> 3; ++b)
        v = v << 8 | buf[b];
      v = (v >> (7 - (last & 7))) & ((1u << n) - 1);
      pos += n;
      return v;
    }
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i, ++pos) {
      uint32_t bit = pos < end ? (buf[pos >> 3] >> (7 - (pos & 7))) & 1 : 0;
      v = v << 1 | bit;
    }
    return v;
  }
};

}  // namespace

void Mp3L3InitTables() {
  Mp3Tables& t = g_mp3Tables;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 36; ++i) {
    // Windows indexed by block type: 0 is the full sine, 1 a long rise with a short fall, 2 the
    // 12-point short window, 3 a short rise with a long fall. The flat and zero stretches let a
    // long block overlap correctly with neighbouring short ones.
    t.imdctWin[0][i] = (float)sin((i + 0.5) * pi / 36);
    t.imdctWin[1][i] = i < 18 ? (float)sin((i + 0.5) * pi / 36)
                     : i < 24 ? 1.0f
                     : i < 30 ? (float)sin((i - 18 + 0.5) * pi / 12)
                              : 0.0f;
    t.imdctWin[2][i] = i < 12 ? (float)sin((i + 0.5) * pi / 12) : 0.0f;
    t.imdctWin[3][i] = i < 6 ? 0.0f
                     : i < 12 ? (float)sin((i - 6 + 0.5) * pi / 12)
                     : i < 18 ? 1.0f
                              : (float)sin((i + 0.5) * pi / 36);
  }
  for (int i = 0; i < MP3_POW_ENTRIES; ++i)
    t.pow43[i] = (float)pow((double)i, 4.0 / 3.0);
  for (int i = 0; i < 256; ++i) {
    t.halfStepGain[i] = (float)pow(2.0, -i / 2.0);
    t.subblockGain[i] = (float)pow(2.0, -2.0 * i);
  }
  // The window D: its second half mirrors the first with the sign turned
  // (but at multiples of 64), laid out as the windowing walks it.
  auto d = [](int i) {
    // For example d(300) is minus entry 212 of the half table, while d(320), a multiple of 64, is
    // plus entry 192.
    return (i <= 256 || i % 64 == 0 ? g_mp3WindowHalf[i <= 256 ? i : 512 - i] : -g_mp3WindowHalf[512 - i]) / 65536.0;
  };
  // The matrix below carries a factor of 2 in its cosines; the division by 2 here cancels it, so
  // full scale ends up at 32767.
  const double scale = 32767.0 / 2;
  memset(t.synthWin, 0, sizeof(t.synthWin));
  for (int h = 0; h < MP3_SYNTH_ROWS; ++h)
    for (int i = 0; i < 8; ++i) {
      t.synthWin[h][2 * i] = (float)(d(64 * i + h) * scale);
      t.synthWin[h][2 * i + 1] = (float)(d(64 * i + 32 + h) * scale);
      // Columns 16 to 31 hold the coefficients of the mirrored output 32 - h, so one row serves
      // two samples. Rows 0 and 16 have no separate partner. For h = 5, i = 1 the row uses d(69)
      // and d(101), and for the mirror d(91) and d(123).
      if (h > 0 && h < 16) {
        t.synthWin[h][16 + 2 * i] = (float)(-d(64 * i + 32 - h) * scale);
        t.synthWin[h][16 + 2 * i + 1] = (float)(d(64 * i + 64 - h) * scale);
      }
    }
  memset(t.synthMatrix, 0, sizeof(t.synthMatrix));
  for (int k = 0; k < 32; ++k)
    for (int h = 0; h < 17; ++h) {
      // Only outputs 0 to 16 and 32 to 48 of the 64-point matrixing are kept. The others follow
      // from V[32 - h] = -V[h] and V[64 - h] = V[32 + h], which is why one of the two mirrored
      // window columns above is negated and the other is not.
      t.synthMatrix[k][h] = (float)(2 * cos((16 + h) * (2 * k + 1) * pi / 64));
      t.synthMatrix[k][17 + h] = (float)(2 * cos((48 + h) * (2 * k + 1) * pi / 64));
    }
  for (int i = 0; i < 36; ++i)
    for (int k = 0; k < 18; ++k)
      t.imdctLong[i][k] = (float)cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 6; ++k)
      t.imdctShort[i][k] = (float)cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1));
  // The cosine and the window are multiplied in double precision and rounded once, giving the
  // transform and windowing in a single table.
  for (int b = 0; b < 4; ++b)
    for (int k = 0; k < 18; ++k)
      for (int i = 0; i < 36; ++i)
        t.imdctLongWin[b][k][i] = (float)(cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1)) * t.imdctWin[b][i]);
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 12; ++i)
      t.imdctShortWin[k][i] = (float)(cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)) * t.imdctWin[2][i]);
  const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // Each pair satisfies cs * cs + ca * ca = 1, so the butterflies in Antialias are rotations
    // that keep the energy. For c = -0.6 the pair is about 0.857 and -0.514.
    t.aliasCs[i] = (float)(1 / sqrt(1 + c[i] * c[i]));
    t.aliasCa[i] = (float)(c[i] / sqrt(1 + c[i] * c[i]));
  }
  Mp3HuffBuild();
  // Synth and DecodeGranule call through g_mp3Kernels, so this has to happen before the first
  // frame is decoded.
  Mp3ChooseKernels();
}

void Mp3L3FreeTables() {
  Mp3HuffFree();
}

// Fields are read strictly in bitstream order, so moving a read shifts everything after it. An
// MPEG-1 stereo frame takes 9 + 3 + 8 bits plus four granule blocks of 59, which is 256 bits or 32
// bytes.
void Mp3L3ParseSideInfo(Mp3Stream* mp) {
  BitReader br{mp->headerBuf + mp->headerLength, 0, mp->sideInfoLength * 8};
  Mp3SideInfo& si = mp->si;
  // Fields that MPEG-2 does not transmit, scfsi and preflag, rely on this clearing to be zero.
  memset(&si, 0, sizeof(si));
  const bool mpeg1 = mp->hdr.id != 0;
  const uint32_t nch = mp->channels;
  si.mainDataBegin = (uint16_t)br.Get(mpeg1 ? 9 : 8);
  si.privateBits = (uint8_t)br.Get(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
  if (mpeg1)
    for (uint32_t ch = 0; ch < nch; ++ch)
      si.scfsi[ch] = (uint8_t)br.Get(4);
  for (uint32_t gr = 0; gr < mp->granules; ++gr) {
    for (uint32_t ch = 0; ch < nch; ++ch) {
      Mp3GranuleInfo& g = si.gr[gr][ch];
      g.part23Length = (uint16_t)br.Get(12);
      g.bigValues = (uint16_t)br.Get(9);
      g.globalGain = (uint16_t)br.Get(8);
      g.scalefacCompress = (uint16_t)br.Get(mpeg1 ? 4 : 9);
      g.windowSwitching = (uint8_t)br.Get(1);
      // Both branches consume 22 bits, so the fields after them sit at the same offset either way.
      if (g.windowSwitching) {
        g.blockType = (uint8_t)br.Get(2);
        g.mixedBlock = (uint8_t)br.Get(1);
        g.tableSelect[0] = (uint8_t)br.Get(5);
        g.tableSelect[1] = (uint8_t)br.Get(5);
        g.tableSelect[2] = 0;
        for (int w = 0; w < 3; ++w)
          g.subblockGain[w] = (uint8_t)br.Get(3);
        // The fixed first-region boundary of window-switching granules; the
        // second region runs to the end of the big values.
        g.region0Count = g.blockType == 2 && !g.mixedBlock ? 8 : 7;
        g.region1Count = 36;
      } else {
        for (int r = 0; r < 3; ++r)
          g.tableSelect[r] = (uint8_t)br.Get(5);
        g.region0Count = (uint8_t)br.Get(4);
        g.region1Count = (uint8_t)br.Get(3);
      }
      if (mpeg1)
        g.preflag = (uint8_t)br.Get(1);
      g.scalefacScale = (uint8_t)br.Get(1);
      g.count1Table = (uint8_t)br.Get(1);
    }
  }
}


namespace {

// Scale-factor band boundaries: [MPEG-1 44.1, 48, 32; MPEG-2 22.05, 24, 16;
// MPEG-2.5 8].
const uint16_t kSfbLong[7][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
};
// Boundaries count lines within one window; multiplied by 3 they become positions in the 576
// lines, as in 192 * 3 = 576.
const uint16_t kSfbShort[7][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};
// Extra amounts that Requantize adds to the long-band scale factors when preflag is set.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Bit lengths of MPEG-1 scale factors by scalefacCompress: row 0 for the lower bands, row 1 for
// the upper. A value of 7 gives 1 bit and 3 bits.
const uint8_t kSlen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};
// MPEG-2 scale factors per group: [table][long, short, mixed][group].
const uint8_t kNrSfb[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Band layout and intensity limits shared by the steps of one granule. The limits are filled only
// by ReadScalefacsMpeg2 and read by Stereo for channel 1; for MPEG-1 they stay zero and are
// ignored.
struct GranuleCtx {
  const uint16_t* sfbL;
  const uint16_t* sfbS;
  // MPEG-2 intensity: the largest position per band, which marks no intensity.
  uint8_t isMaxL[2][22];
  uint8_t isMaxS[2][13];
};

// Starts at the stream's current main-data position. Its end is the end of the reservoir data, not
// of the channel's part, so callers that need the latter limit must check it themselves.
BitReader Reader(Mp3Stream* mp) {
  return BitReader{mp->reservoir, mp->resBitPos, mp->resBitEnd};
}

// Reads 21 long bands, or 12 short bands of three windows each, or for mixed blocks 8 long bands
// followed by short bands from 3 on. Bands beyond these, long 21 and short 12, have no transmitted
// factor and are set to 0.
void ReadScalefacsMpeg1(Mp3Stream* mp, BitReader& br, uint32_t gr, uint32_t ch) {
  const Mp3GranuleInfo& g = mp->si.gr[gr][ch];
  uint32_t slen1 = kSlen[0][g.scalefacCompress & 15], slen2 = kSlen[1][g.scalefacCompress & 15];
  uint8_t* l = mp->scalefacL[gr][ch];
  uint8_t (*s)[3] = mp->scalefacS[gr][ch];
  if (g.windowSwitching && g.blockType == 2) {
    memset(l, 0, 22);
    memset(s, 0, 13 * 3);
    uint32_t sfb = 0;
    if (g.mixedBlock) {
      for (; sfb < 8; ++sfb)
        l[sfb] = (uint8_t)br.Get(slen1);
      sfb = 3;
    }
    for (; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w)
        s[sfb][w] = (uint8_t)br.Get(sfb < 6 ? slen1 : slen2);
    return;
  }
  static const uint8_t kGroup[5] = {0, 6, 11, 16, 21};
  for (int grp = 0; grp < 4; ++grp) {
    uint32_t len = grp < 2 ? slen1 : slen2;
    // A granule 1 group whose scfsi bit is set consumes no bits and reuses granule 0, which must
    // therefore be decoded first. The highest bit belongs to group 0: scfsi 1001 copies bands 0 to
    // 5 and 16 to 20.
    bool copy = gr == 1 && (mp->si.scfsi[ch] >> (3 - grp) & 1);
    for (int sfb = kGroup[grp]; sfb < kGroup[grp + 1]; ++sfb)
      l[sfb] = copy ? mp->scalefacL[0][ch][sfb] : (uint8_t)br.Get(len);
  }
  l[21] = 0;
}

// Splits scalefacCompress into four bit lengths and a row of kNrSfb, which says how many factors
// use each length. The right channel of an intensity-stereo frame has its own split, because its
// factors serve as intensity positions.
void ReadScalefacsMpeg2(Mp3Stream* mp, BitReader& br, uint32_t ch, GranuleCtx& ctx) {
  Mp3GranuleInfo& g = mp->si.gr[0][ch];
  uint32_t sfc = g.scalefacCompress;
  uint32_t slen[4] = {};
  uint32_t tbl;
  bool isRight = ch == 1 && mp->hdr.mode == 1 && (mp->hdr.modeExt & 1);
  if (!isRight) {
    // For sfc = 250 the upper part is 15, giving lengths 3 and 0, and the low four bits are 10,
    // giving 2 and 2. A long block then reads 6 * 3 + 5 * 0 + 5 * 2 + 5 * 2 = 38 bits.
    if (sfc < 400) {
      slen[0] = (sfc >> 4) / 5;
      slen[1] = (sfc >> 4) % 5;
      slen[2] = (sfc & 15) >> 2;
      slen[3] = sfc & 3;
      tbl = 0;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5;
      slen[1] = (sfc >> 2) % 5;
      slen[2] = sfc & 3;
      tbl = 1;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      // MPEG-2 has no preflag bit in the side information; this range of scalefacCompress implies
      // it. Requantize reads it later from the same granule info.
      g.preflag = 1;
      tbl = 2;
    }
  } else {
    // The low bit is not part of the lengths; Stereo uses it to choose the intensity step.
    uint32_t isc = sfc >> 1;
    if (isc < 180) {
      slen[0] = isc / 36;
      slen[1] = (isc % 36) / 6;
      slen[2] = isc % 6;
      tbl = 3;
    } else if (isc < 244) {
      isc -= 180;
      slen[0] = (isc & 63) >> 4;
      slen[1] = (isc & 15) >> 2;
      slen[2] = isc & 3;
      tbl = 4;
    } else {
      isc -= 244;
      slen[0] = isc / 3;
      slen[1] = isc % 3;
      tbl = 5;
    }
  }
  uint32_t kind = g.windowSwitching && g.blockType == 2 ? (g.mixedBlock ? 2 : 1) : 0;
  // Unpack into one list of values in band order, then distribute.
  uint8_t vals[40] = {};
  uint8_t maxv[40] = {};
  uint32_t n = 0;
  for (int grp = 0; grp < 4; ++grp) {
    for (uint32_t k = 0; k < kNrSfb[tbl][kind][grp] && n < 40; ++k, ++n) {
      vals[n] = (uint8_t)br.Get(slen[grp]);
      // The all-ones value of each length is remembered because Stereo treats it as "no intensity"
      // for the band.
      maxv[n] = (uint8_t)((1u << slen[grp]) - 1);
    }
  }
  uint8_t* l = mp->scalefacL[0][ch];
  uint8_t (*s)[3] = mp->scalefacS[0][ch];
  memset(l, 0, 22);
  memset(s, 0, 13 * 3);
  memset(ctx.isMaxL[ch], 0, sizeof(ctx.isMaxL[ch]));
  memset(ctx.isMaxS[ch], 0, sizeof(ctx.isMaxS[ch]));
  uint32_t i = 0;
  if (kind == 0) {
    for (uint32_t sfb = 0; sfb < 21 && i < n; ++sfb, ++i) {
      l[sfb] = vals[i];
      ctx.isMaxL[ch][sfb] = maxv[i];
    }
  } else {
    uint32_t sfb = 0;
    if (kind == 2) {
      for (; sfb < 6 && i < n; ++sfb, ++i) {
        l[sfb] = vals[i];
        ctx.isMaxL[ch][sfb] = maxv[i];
      }
      sfb = 3;
    }
    for (; sfb < 12 && i + 3 <= n; ++sfb) {
      for (int w = 0; w < 3; ++w, ++i)
        s[sfb][w] = vals[i];
      // Short group sizes keep the three windows of a band in one group, so the limit of the last
      // window holds for all three.
      ctx.isMaxS[ch][sfb] = maxv[i - 1];
    }
  }
  ctx.isMaxL[ch][21] = ctx.isMaxL[ch][20];
  ctx.isMaxS[ch][12] = ctx.isMaxS[ch][11];
}

// Decodes one code; false on an absent branch.
bool HuffDecode(const Mp3HuffTree* t, BitReader& br, uint32_t* value) {
  // The lookahead works on a copy, so `br` stays put until the code length is known. If the lookup
  // has no entry, the walk below starts again from the first bit.
  BitReader peek = br;
  uint32_t prefix = peek.Get(8);
  if (t->lookLen[prefix]) {
    br.pos += t->lookLen[prefix];
    *value = t->lookValue[prefix];
    return true;
  }
  uint32_t node = 0;
  while (!t->leaf[node]) {
    uint32_t next = t->child[node][br.Get(1)];
    if (!next)
      return false;
    node = next;
  }
  *value = t->value[node];
  return true;
}

// Huffman decoding of one granule and channel into integer values.
void HuffmanDecode(Mp3Stream* mp, BitReader& br, uint32_t end, const Mp3GranuleInfo& g, const GranuleCtx& ctx,
                   int32_t* is) {
  memset(is, 0, 576 * sizeof(int32_t));
  uint32_t bigEnd = g.bigValues * 2u;
  // bigValues has 9 bits and could ask for up to 1022 lines, so it is capped at the 576 that `is`
  // holds.
  if (bigEnd > 576)
    bigEnd = 576;
  uint32_t r1, r2;
  if (g.windowSwitching) {
    r1 = g.blockType == 2 ? ctx.sfbS[3] * 3u : ctx.sfbL[8];
    r2 = 576;
  } else {
    uint32_t a = g.region0Count + 1u, b = g.region0Count + g.region1Count + 2u;
    r1 = ctx.sfbL[a > 22 ? 22 : a];
    r2 = ctx.sfbL[b > 22 ? 22 : b];
  }
  uint32_t i = 0;
  for (int region = 0; region < 3 && i < bigEnd; ++region) {
    uint32_t regionEnd = region == 0 ? r1 : region == 1 ? r2 : 576;
    if (regionEnd > bigEnd)
      regionEnd = bigEnd;
    uint32_t tn = g.tableSelect[region];
    const Mp3HuffTree* t = g_mp3HuffTrees[tn];
    // A table without a tree codes an all-zero region: the lines stay 0 and no bits are consumed.
    if (!t) {
      i = regionEnd > i ? regionEnd : i;
      continue;
    }
    uint32_t linbits = g_mp3HuffSource[tn].linbits;
    for (; i < regionEnd; i += 2) {
      uint32_t v;
      if (!HuffDecode(t, br, &v)) {
        i = regionEnd;
        break;
      }
      int32_t x = (int32_t)(v >> 4), y = (int32_t)(v & 15);
      // 15 is the escape value in tables with linbits: 4 extra bits 1001 make 24. The order x
      // extra bits, x sign, y extra bits, y sign is fixed by the stream, and a zero has no sign
      // bit.
      if (linbits && x == 15)
        x += (int32_t)br.Get(linbits);
      if (x && br.Get(1))
        x = -x;
      if (linbits && y == 15)
        y += (int32_t)br.Get(linbits);
      if (y && br.Get(1))
        y = -y;
      is[i] = x;
      is[i + 1] = y;
    }
  }
  i = bigEnd;
  const Mp3HuffTree* t = g_mp3HuffTrees[32 + g.count1Table];
  // The number of quadruples is not transmitted; the run stops where the channel's part ends or
  // when fewer than four lines remain.
  while (br.pos < end && i + 4 <= 576) {
    uint32_t v;
    if (!HuffDecode(t, br, &v))
      break;
    for (int k = 0; k < 4; ++k) {
      // The highest bit belongs to the first line: v = 1010 sets lines i and i + 2, each followed
      // by its own sign bit.
      int32_t q = (int32_t)(v >> (3 - k) & 1);
      if (q && br.Get(1))
        q = -q;
      is[i + k] = q;
    }
    i += 4;
  }
  // The last quadruple counts even when its bits ran past the end.
  mp->nonzero[0] = i;  // overwritten by the caller per channel
}

// Lines at or above `count` (the values decoded) are zero.
void Requantize(Mp3Stream* mp, uint32_t gr, uint32_t ch, const int32_t* is, uint32_t count, const GranuleCtx& ctx) {
  const Mp3GranuleInfo& g = mp->si.gr[gr][ch];
  float* xr = mp->xr[ch];
  memset(xr, 0, 576 * sizeof(float));
  const float* pw = g_mp3Tables.pow43;
  // A gain of 210 is unity and every 4 steps double the amplitude, so 214 gives 2.
  double global = pow(2.0, 0.25 * ((int)g.globalGain - 210));
  // One scale-factor step is a factor of 2^-0.5, or 2^-1 when scalefacScale is set. A factor of 3
  // with the finer step scales by 2^-1.5, about 0.354.
  double mult = 0.5 * (1 + g.scalefacScale);
  const uint8_t* l = mp->scalefacL[gr][ch];
  const uint8_t (*s)[3] = mp->scalefacS[gr][ch];
  bool shortBlk = g.windowSwitching && g.blockType == 2;
  uint32_t longEnd = shortBlk ? (g.mixedBlock ? 36u : 0u) : 576u;
  auto val = [&](int32_t v) {
    uint32_t a = (uint32_t)(v < 0 ? -v : v);
    // Magnitudes with linbits can exceed the power table, so they are held at its last entry.
    if (a >= (uint32_t)MP3_POW_ENTRIES)
      a = MP3_POW_ENTRIES - 1;
    return v < 0 ? -pw[a] : pw[a];
  };
  for (uint32_t sfb = 0; sfb < 22; ++sfb) {
    uint32_t a = ctx.sfbL[sfb], b = ctx.sfbL[sfb + 1];
    if (a >= longEnd)
      break;
    if (b > longEnd)
      b = longEnd;
    double f = global * pow(2.0, -mult * (l[sfb] + (g.preflag ? kPretab[sfb] : 0)));
    for (uint32_t i = a; i < b && i < count; ++i)
      xr[i] = (float)(val(is[i]) * f);
  }
  if (!shortBlk)
    return;
  // Short bands, stored window by window, reordered to line*3 + window.
  float tmp[576];
  // Starting from a copy keeps the long lines of a mixed block, which the short loop does not
  // write.
  memcpy(tmp, xr, sizeof(tmp));
  uint32_t sfb0 = g.mixedBlock ? 3 : 0;
  for (uint32_t sfb = sfb0; sfb < 13; ++sfb) {
    uint32_t start = ctx.sfbS[sfb], width = ctx.sfbS[sfb + 1] - start;
    for (uint32_t w = 0; w < 3; ++w) {
      double f = global * pow(2.0, -2.0 * g.subblockGain[w]) * pow(2.0, -mult * s[sfb][w]);
      for (uint32_t j = 0; j < width; ++j) {
        uint32_t src = 3 * start + w * width + j;
        if (src < count)
          tmp[3 * (start + j) + w] = (float)(val(is[src]) * f);
      }
    }
  }
  memcpy(xr, tmp, sizeof(tmp));
}

// Stereo processing of a joint-stereo granule.
void Stereo(Mp3Stream* mp, uint32_t gr, const GranuleCtx& ctx) {
  const Mp3GranuleInfo& g = mp->si.gr[gr][1];
  bool ms = mp->hdr.modeExt & 2, intensity = mp->hdr.modeExt & 1;
  float* l = mp->xr[0];
  float* r = mp->xr[1];
  const float k = 0.70710677f;
  // Which lines take intensity stereo, and their position.
  int8_t pos[576];
  // -1 marks a line without intensity, since 0 is a valid position.
  memset(pos, -1, sizeof(pos));
  if (intensity) {
    bool mpeg1 = mp->hdr.id != 0;
    bool shortBlk = g.windowSwitching && g.blockType == 2;
    const uint8_t* sl = mp->scalefacL[gr][1];
    const uint8_t (*ss)[3] = mp->scalefacS[gr][1];
    // MPEG-1 positions 0..6 (7 and the values above it that 4-bit scale
    // factors can hold are no intensity); MPEG-2 below 2^slen - 1.
    auto legal = [&](uint32_t p, uint32_t max) { return mpeg1 ? p < 7 : p < max; };
    if (!shortBlk) {
      int last = 575;
      while (last >= 0 && r[last] == 0)
        --last;
      for (uint32_t sfb = 0; sfb < 22; ++sfb) {
        if ((int)ctx.sfbL[sfb] <= last)
          continue;
        // The top band has no factor of its own and takes the position of band 20.
        uint32_t p = sl[sfb < 21 ? sfb : 20];
        uint32_t max = ctx.isMaxL[1][sfb < 21 ? sfb : 20];
        if (!legal(p, max))
          continue;
        for (uint32_t i = ctx.sfbL[sfb]; i < ctx.sfbL[sfb + 1]; ++i)
          pos[i] = (int8_t)p;
      }
    } else {
      for (uint32_t w = 0; w < 3; ++w) {
        // Each window has its own last non-zero line, so the start of intensity can differ between
        // the three.
        int last = -1;
        for (int f = 191; f >= 0; --f)
          if (r[3 * f + w] != 0) {
            last = f;
            break;
          }
        uint32_t sfb0 = g.mixedBlock ? 3 : 0;
        if (g.mixedBlock && last < 12) {
          // The long part of a mixed block, when the short part is empty.
          int lastL = -1;
          for (int i = 35; i >= 0; --i)
            if (r[i] != 0) {
              lastL = i;
              break;
            }
          if (w == 0)
            for (uint32_t sfb = 0; ctx.sfbL[sfb] < 36; ++sfb) {
              if ((int)ctx.sfbL[sfb] <= lastL)
                continue;
              uint32_t p = sl[sfb];
              if (!legal(p, ctx.isMaxL[1][sfb]))
                continue;
              for (uint32_t i = ctx.sfbL[sfb]; i < ctx.sfbL[sfb + 1] && i < 36; ++i)
                pos[i] = (int8_t)p;
            }
        }
        for (uint32_t sfb = sfb0; sfb < 13; ++sfb) {
          if ((int)ctx.sfbS[sfb] <= last)
            continue;
          uint32_t p = ss[sfb < 12 ? sfb : 11][w];
          if (!legal(p, ctx.isMaxS[1][sfb < 12 ? sfb : 11]))
            continue;
          for (uint32_t f = ctx.sfbS[sfb]; f < ctx.sfbS[sfb + 1]; ++f)
            pos[3 * f + w] = (int8_t)p;
        }
      }
    }
  }
  bool mpeg1 = mp->hdr.id != 0;
  double io = (mp->si.gr[gr][1].scalefacCompress & 1) ? 0.70710677 : 0.8408964;
  for (uint32_t i = 0; i < 576; ++i) {
    if (pos[i] >= 0) {
      float x = l[i];
      if (mpeg1) {
        // Position 0 puts everything in the right channel and position 3, where the tangent is 1,
        // gives each half. Position 6 is the pole of the tangent, so it is set directly to left
        // only.
        double t = tan(pos[i] * 3.14159265358979323846 / 12);
        l[i] = (float)(x * (t / (1 + t)));
        r[i] = (float)(x * (1 / (1 + t)));
        if (pos[i] == 6) {
          l[i] = x;
          r[i] = 0;
        }
      } else if (pos[i] & 1) {
        l[i] = (float)(x * pow(io, (pos[i] + 1) / 2));
        r[i] = x;
      } else {
        l[i] = x;
        r[i] = (float)(x * pow(io, pos[i] / 2));
      }
    } else if (ms) {
      float m = l[i], s = r[i];
      l[i] = (m + s) * k;
      r[i] = (m - s) * k;
    }
  }
}

void Antialias(float* xr, const Mp3GranuleInfo& g) {
  uint32_t sbMax = 31;
  if (g.windowSwitching && g.blockType == 2)
    sbMax = g.mixedBlock ? 1 : 0;
  const Mp3Tables& t = g_mp3Tables;
  for (uint32_t sb = 1; sb <= sbMax; ++sb)
    for (int i = 0; i < 8; ++i) {
      float bu = xr[18 * sb - 1 - i], bd = xr[18 * sb + i];
      xr[18 * sb - 1 - i] = bu * t.aliasCs[i] - bd * t.aliasCa[i];
      xr[18 * sb + i] = bd * t.aliasCs[i] + bu * t.aliasCa[i];
    }
}

// Polyphase synthesis of one time slot of 32 subband samples into 32 PCM
// samples at `out` with step `step`.
void Synth(Mp3Stream* mp, uint32_t ch, const float* s, int16_t* out, uint32_t step) {
  const Mp3Kernels& k = g_mp3Kernels;
  // The slot steps backwards through 16, so the newest entry comes first and older ones follow at
  // rising indexes.
  uint32_t slot = mp->synthSlot[ch] = (mp->synthSlot[ch] + 15) & 15;
  float v[MP3_MATRIX_COLS];
  k.matrix(s, v);
  // Slot `slot` holds A in the history of its parity and B in the other.
  float (*same)[32] = mp->synth[ch][slot & 1];
  float (*other)[32] = mp->synth[ch][(slot & 1) ^ 1];
  for (int h = 0; h < 17; ++h) {
    // Each value is stored twice, 16 apart, so the window can read 16 consecutive entries from
    // `slot` without wrapping. As the parity flips on each call, `same` alternates A of this slot,
    // B of the previous one and so on, matching the column pairs in synthWin.
    same[h][slot] = same[h][slot + 16] = v[h];
    other[h][slot] = other[h][slot + 16] = v[17 + h];
  }
  float pcm[32];
  k.window(mp->synth[ch][slot & 1], slot, pcm);
  k.toPcm(pcm, out, step);
}

void DecodeGranule(Mp3Stream* mp, uint32_t gr) {
  GranuleCtx ctx;
  memset(&ctx, 0, sizeof(ctx));
  uint32_t ti = (mp->hdr.id ? 0 : 3) + mp->hdr.rateIndex;
  ctx.sfbL = kSfbLong[ti];
  ctx.sfbS = kSfbShort[ti];
  if (mp->hdr.mpeg25) {
    // MPEG-2.5 at 11.025 and 12 kHz: the 22.05 kHz long bands and the 16 kHz
    // short bands; 8 kHz has bands of its own.
    ctx.sfbL = kSfbLong[mp->hdr.rateIndex == 2 ? 6 : 3];
    ctx.sfbS = kSfbShort[mp->hdr.rateIndex == 2 ? 6 : 5];
  }
  int32_t is[576];
  uint32_t nch = mp->channels;
  for (uint32_t ch = 0; ch < nch; ++ch) {
    Mp3GranuleInfo& g = mp->si.gr[gr][ch];
    BitReader br = Reader(mp);
    uint32_t start = br.pos;
    // part23Length covers scale factors and Huffman data together, so the end is taken before
    // either is read.
    uint32_t end = start + g.part23Length;
    if (mp->hdr.id)
      ReadScalefacsMpeg1(mp, br, gr, ch);
    else
      ReadScalefacsMpeg2(mp, br, ch, ctx);
    HuffmanDecode(mp, br, end, g, ctx, is);
    uint32_t count = mp->nonzero[0];
    Requantize(mp, gr, ch, is, count, ctx);
    mp->nonzero[ch] = count;
    // The next channel starts at the declared end, whatever was consumed, so padding or a decoding
    // error does not shift it.
    mp->resBitPos = end;
  }
  // Needs both channels requantized, hence the separate loops before and after it.
  if (nch == 2 && mp->hdr.mode == 1 && mp->hdr.modeExt)
    Stereo(mp, gr, ctx);
  for (uint32_t ch = 0; ch < nch; ++ch) {
    const Mp3GranuleInfo& g = mp->si.gr[gr][ch];
    float* xr = mp->xr[ch];
    Antialias(xr, g);
    float out[32][18];
    bool shortBlk = g.windowSwitching && g.blockType == 2;
    uint32_t blockType = g.windowSwitching ? g.blockType : 0;
    // Subbands above the last non-zero line (the aliasing reduction
    // included) skip the IMDCT: their output is the overlap.
    int last = 575;
    while (last >= 0 && xr[last] == 0)
      --last;
    uint32_t active = last < 0 ? 0 : (uint32_t)last / 18 + 1;
    if (active < 2)
      active = 2;
    for (uint32_t sb = 0; sb < 32; ++sb) {
      float* o = out[sb];
      float* ov = mp->overlap[ch][sb];
      if (sb >= active) {
        memcpy(o, ov, sizeof(out[sb]));
        // Zero input would leave nothing to overlap, so the stored half is used once and then
        // cleared.
        memset(ov, 0, sizeof(mp->overlap[ch][sb]));
      } else if (shortBlk && !(g.mixedBlock && sb < 2)) {
        g_mp3Kernels.imdctShort(xr + 18 * sb, ov, o);
      } else {
        // The two lowest subbands of a mixed block use the normal window 0 although the block type
        // is 2.
        g_mp3Kernels.imdctLong(xr + 18 * sb, ov, o, shortBlk ? 0 : blockType);
      }
      // Odd subbands come out of the filter bank with their spectrum reversed; negating every
      // second sample turns it back before synthesis.
      if (sb & 1)
        for (int i = 1; i < 18; i += 2)
          o[i] = -o[i];
    }
    // Channels are interleaved: granule 1, channel 1 of a stereo frame starts at sample 1153, and
    // `nch` is the step between its samples.
    int16_t* pcm = mp->pcm + gr * 576 * nch + ch;
    for (uint32_t ts = 0; ts < 18; ++ts) {
      float s[32];
      for (uint32_t sb = 0; sb < 32; ++sb)
        s[sb] = out[sb][ts];
      Synth(mp, ch, s, pcm + ts * 32 * nch, nch);
    }
  }
}

}  // namespace

bool Mp3L3DecodeFrame(Mp3Stream* mp) {
  // Make room: the upper half moves down when this frame would not fit.
  if (mp->resFill + mp->mainDataLength >= 8188) {
    uint32_t drop = mp->resFill < 4096 ? mp->resFill : 4096;
    memmove(mp->reservoir, mp->reservoir + drop, mp->resFill - drop);
    mp->resFill -= drop;
  }
  if (mp->resFill + mp->mainDataLength > sizeof(mp->reservoir))
    return false;
  // Taken after the move above, so that it matches the new positions in the buffer.
  uint32_t prevFill = mp->resFill;
  uint8_t* dst = mp->reservoir + mp->resFill;
  uint32_t got = 0;
  {
    uint32_t avail = mp->readPos < mp->dataSize ? mp->dataSize - mp->readPos : 0;
    got = mp->mainDataLength < avail ? mp->mainDataLength : avail;
    if (got)
      memcpy(dst, mp->data + mp->readPos, got);
    mp->readPos += got;
  }
  // A short read is completed with zeros.
  memset(dst + got, 0, mp->mainDataLength - got);
  // Counted even if this frame gives no PCM, because later frames may point back into its bytes.
  mp->resFill += mp->mainDataLength;

  // The frame's data starts main_data_begin bytes before the previous end;
  // before the held data (a stream opened mid-file) it produces no PCM.
  if (mp->si.mainDataBegin > prevFill)
    return true;
  // With 1000 bytes held before this frame and mainDataBegin 200, decoding starts at byte 800, bit
  // 6400.
  mp->resBitPos = (prevFill - mp->si.mainDataBegin) * 8;
  mp->resBitEnd = mp->resFill * 8;
  for (uint32_t gr = 0; gr < mp->granules; ++gr)
    DecodeGranule(mp, gr);
  // In bytes: two granules of stereo make 2 * 576 * 2 * 2 = 4608.
  mp->pcmWrite = mp->granules * 576 * mp->channels * 2;
  return true;
}
