// MP3 stream handling: input, header search and check, frame sizes.
#include "engine/sound/mp3/mp3int.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"

#include <cstring>

bool s_mp3Started;

namespace {

// kbit/s by [MPEG-1][index].
const uint16_t kBitrates[2][15] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
// Hz by [0 MPEG-2.5, 1 MPEG-2, 2 MPEG-1][index].
const uint32_t kRates[3][3] = {
    {11025, 12000, 8000},
    {22050, 24000, 16000},
    {44100, 48000, 32000},
};

// The search fails when it moves more than this past its start.
const uint32_t kMaxSearch = 4096;

uint32_t ReadBytes(Mp3Stream* mp, void* dst, uint32_t bytes) {
  uint32_t avail = mp->readPos < mp->dataSize ? mp->dataSize - mp->readPos : 0;
  if (bytes > avail)
    bytes = avail;
  if (!bytes)
    return 0;
  memcpy(dst, mp->data + mp->readPos, bytes);
  mp->readPos += bytes;
  return bytes;
}

// Unpacks the 32 header bits; false for no Layer III header.
bool Unpack(const uint8_t* b, Mp3Header* h) {
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
    return false;
  h->mpeg25 = !((b[1] >> 4) & 1);
  h->id = (b[1] >> 3) & 1;
  h->layer = (b[1] >> 1) & 3;
  h->protection = b[1] & 1;
  h->bitrateIndex = b[2] >> 4;
  h->rateIndex = (b[2] >> 2) & 3;
  h->padding = (b[2] >> 1) & 1;
  h->privateBit = b[2] & 1;
  h->mode = b[3] >> 6;
  h->modeExt = (b[3] >> 4) & 3;
  h->copyright = (b[3] >> 3) & 1;
  h->original = (b[3] >> 2) & 1;
  h->emphasis = b[3] & 3;
  // The reserved version code (MPEG-2.5 flag with ID 1) is no header.
  if (h->mpeg25 && h->id)
    return false;
  return h->bitrateIndex != 15 && h->rateIndex != 3 && h->layer == 1;
}

bool SameStream(const Mp3Header& a, const Mp3Header& b) {
  return a.id == b.id && a.mpeg25 == b.mpeg25 && a.rateIndex == b.rateIndex;
}

uint32_t FrameLength(const Mp3Header& h) {
  uint32_t bitrate = kBitrates[h.id][h.bitrateIndex] * 1000u;
  uint32_t rate = kRates[h.id ? 2 : h.mpeg25 ? 0 : 1][h.rateIndex];
  return bitrate * (h.id ? 144u : 72u) / rate + h.padding;
}

// A first header counts only when another header of the same stream follows
// at its frame length or the data ends there: a false sync inside leading
// junk must not become the reference.
bool FollowedByFrame(const Mp3Stream* mp, uint32_t pos, const Mp3Header& h) {
  uint32_t len = FrameLength(h);
  if (len == 0)  // free format: its length is unknown
    return true;
  uint64_t next = (uint64_t)pos + len;
  if (next + 4 > mp->dataSize)
    return true;
  Mp3Header n;
  return Unpack(mp->data + next, &n) && SameStream(h, n);
}

// Finds and accepts the next header from the start position and reads its
// side information.
bool SetupFrame(Mp3Stream* mp, uint32_t start) {
  mp->readPos = start;
  uint8_t win[4] = {};
  uint32_t have = 0;
  for (;;) {
    uint8_t byte;
    if (ReadBytes(mp, &byte, 1) != 1)
      return false;
    win[0] = win[1];
    win[1] = win[2];
    win[2] = win[3];
    win[3] = byte;
    ++have;
    uint32_t pos = mp->readPos - 4;
    if (have >= 4) {
      if (pos - start > kMaxSearch)
        return false;
      Mp3Header h;
      if (Unpack(win, &h)) {
        if (mp->hasRef ? SameStream(h, mp->ref) : FollowedByFrame(mp, pos, h)) {
          if (!mp->hasRef) {
            mp->ref = h;
            mp->hasRef = 1;
            mp->firstFrame = pos;
          }
          mp->hdr = h;
          mp->frameOffset = pos;
          memcpy(mp->headerBuf, win, 4);
          break;
        }
      }
    }
  }
  const Mp3Header& h = mp->hdr;
  mp->headerLength = 4;
  if (!h.protection) {
    // The CRC is skipped, not checked.
    if (ReadBytes(mp, mp->headerBuf + 4, 2) != 2)
      return false;
    mp->headerLength = 6;
  }
  mp->channels = h.mode == 3 ? 1 : 2;
  mp->granules = h.id ? 2 : 1;
  mp->bitrate = kBitrates[h.id][h.bitrateIndex] * 1000u;
  mp->sampleRate = kRates[h.id ? 2 : h.mpeg25 ? 0 : 1][h.rateIndex];
  mp->sideInfoLength = h.id ? (mp->channels == 1 ? 17 : 32) : (mp->channels == 1 ? 9 : 17);
  if (ReadBytes(mp, mp->headerBuf + mp->headerLength, mp->sideInfoLength) != mp->sideInfoLength)
    return false;
  mp->frameLength = FrameLength(h);
  int32_t main = (int32_t)mp->frameLength - (int32_t)mp->sideInfoLength - (int32_t)mp->headerLength;
  mp->mainDataLength = main > 0 ? (uint32_t)main : 0;
  Mp3L3ParseSideInfo(mp);
  return true;
}

}  // namespace

void Mp3Init() {
  if (s_mp3Started)
    return;
  Mp3L3InitTables();
  s_mp3Started = true;
}

void Mp3Shutdown() {
  if (!s_mp3Started)
    return;
  Mp3L3FreeTables();
  s_mp3Started = false;
}

int Mp3Open(Mp3Stream* mp, const void* data, uint32_t size, Mp3WaveFormat* fmt) {
  ASSERT(s_mp3Started);
  ASSERT(mp);
  memset(mp, 0, sizeof(*mp));
  mp->data = (const uint8_t*)data;
  mp->dataSize = data ? size : 0;
  if (!SetupFrame(mp, 0)) {
    LogMsg(2, "Mp3: no Layer III frame header in the first %u bytes", kMaxSearch);
    return 0;
  }
  // The first decode starts again at the first frame (not at offset 0, where
  // junk could hold a false sync that matches the reference).
  mp->restart = (int32_t)mp->firstFrame;
  if (fmt) {
    fmt->formatTag = 1;
    fmt->channels = (uint16_t)mp->channels;
    fmt->samplesPerSec = mp->sampleRate;
    fmt->avgBytesPerSec = mp->channels * mp->sampleRate * 2;
    fmt->blockAlign = (uint16_t)(mp->channels * 2);
    fmt->bitsPerSample = 16;
    fmt->cbSize = 0;
  }
  return 1;
}

int Mp3Decode(Mp3Stream* mp, uint8_t** dstPtr, uint32_t* dstBytes) {
  ASSERT(s_mp3Started);
  ASSERT(mp);
  ASSERT(dstPtr);
  ASSERT(dstBytes);
  mp->pcmWrite = 0;
  mp->pcmRead = 0;
  // A frame that produces no PCM (its reservoir reference points before the
  // held data, as after a cut) is passed over: 0 means the end of the stream.
  // Every pass consumes at least a header, so the loop ends.
  do {
    uint32_t start = mp->restart >= 0 ? (uint32_t)mp->restart : mp->readPos;
    mp->restart = -1;
    if (!SetupFrame(mp, start))
      return 0;
    if (!Mp3L3DecodeFrame(mp))
      return 0;
    if (mp->pcmWrite == mp->pcmRead)
      ++mp->framesNoPcm;
  } while (mp->pcmWrite == mp->pcmRead);
  uint32_t bytes = mp->pcmWrite - mp->pcmRead;
  if (bytes > *dstBytes)
    return -2;
  memcpy(*dstPtr, (const uint8_t*)mp->pcm + mp->pcmRead, bytes);
  *dstPtr += bytes;
  *dstBytes -= bytes;
  return 1;
}

uint32_t Mp3FrameBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
  ASSERT(channels == 1 || channels == 2);
  ASSERT(bytesPerSample == 2);
  return (sampleRate < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}
