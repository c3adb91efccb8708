// Layer III frame decoding: side information, bit reservoir, shared tables.
#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3tables.h"

#include "base/rtl/log.h"

#include <cmath>
#include <cstring>

Mp3Tables g_mp3Tables;

namespace {

// MSB-first reader over a byte buffer; bits at or past `end` read as zero.
struct BitReader {
  const uint8_t* buf;
  uint32_t pos;
  uint32_t end;
  uint32_t Get(uint32_t n) {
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
}

void Mp3L3FreeTables() {}

void Mp3L3ParseSideInfo(Mp3Stream* mp) {
  BitReader br{mp->headerBuf + mp->headerLength, 0, mp->sideInfoLength * 8};
  Mp3SideInfo& si = mp->si;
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

bool Mp3L3DecodeFrame(Mp3Stream* mp) {
  // Make room: the upper half moves down when this frame would not fit.
  if (mp->resFill + mp->mainDataLength >= 8188) {
    uint32_t drop = mp->resFill < 4096 ? mp->resFill : 4096;
    memmove(mp->reservoir, mp->reservoir + drop, mp->resFill - drop);
    mp->resFill -= drop;
  }
  if (mp->resFill + mp->mainDataLength > sizeof(mp->reservoir))
    return false;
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
  mp->resFill += mp->mainDataLength;

  // The frame's data starts main_data_begin bytes before the previous end;
  // before the held data (a stream opened mid-file) it produces no PCM.
  if (mp->si.mainDataBegin > prevFill)
    return true;
  mp->resBitPos = (prevFill - mp->si.mainDataBegin) * 8;
  mp->resBitEnd = mp->resFill * 8;

  // Layer III sample decoding is not built yet: each granule yields silence.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Mp3: Layer III sample decoding is not built; frames decode to silence");
  }
  for (uint32_t gr = 0; gr < mp->granules; ++gr)
    for (uint32_t ch = 0; ch < mp->channels; ++ch)
      mp->resBitPos += mp->si.gr[gr][ch].part23Length;
  uint32_t samples = mp->granules * 576 * mp->channels;
  memset(mp->pcm, 0, samples * 2);
  mp->pcmWrite = samples * 2;
  return true;
}
