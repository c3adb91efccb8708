#pragma once
// MP3 decoder: MPEG-1, MPEG-2 and MPEG-2.5 audio, Layer III only, to 16-bit
// PCM. A stream decodes MP3 data held in the caller's memory frame by frame;
// there is no seek: opening the same data again restarts it.

#include <cstdint>

// The 18-byte PCM format record filled by Mp3Open (the layout of Windows'
// WAVEFORMATEX).
#pragma pack(push, 1)
struct Mp3WaveFormat {
  uint16_t formatTag;  // 1: PCM
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(Mp3WaveFormat) == 18, "WAVEFORMATEX layout");

// One frame header as unpacked after the 11 sync bits.
struct Mp3Header {
  uint8_t mpeg25;  // 1 for MPEG-2.5
  uint8_t id;  // 1: MPEG-1, 0: MPEG-2 or 2.5
  uint8_t layer;  // the two layer bits (1 = Layer III)
  uint8_t protection;  // 0: a CRC follows the header
  uint8_t bitrateIndex;
  uint8_t rateIndex;
  uint8_t padding;
  uint8_t privateBit;
  uint8_t mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  uint8_t modeExt;
  uint8_t copyright;
  uint8_t original;
  uint8_t emphasis;
};

struct Mp3GranuleInfo {
  uint16_t part23Length;
  uint16_t bigValues;
  uint16_t globalGain;
  uint16_t scalefacCompress;
  uint8_t windowSwitching;
  uint8_t blockType;
  uint8_t mixedBlock;
  uint8_t tableSelect[3];
  uint8_t subblockGain[3];
  uint8_t region0Count;
  uint8_t region1Count;
  uint8_t preflag;
  uint8_t scalefacScale;
  uint8_t count1Table;
};

struct Mp3SideInfo {
  uint16_t mainDataBegin;
  uint8_t privateBits;
  uint8_t scfsi[2];  // per channel, the 4 band groups, MPEG-1 only
  Mp3GranuleInfo gr[2][2];  // [granule][channel]
};

struct Mp3Stream {
  // Input.
  const uint8_t* data;
  uint32_t dataSize;
  uint32_t readPos;

  // The 4 header bytes, the 2 CRC bytes when present, the side information.
  uint8_t headerBuf[4 + 2 + 32];

  // Reference header: the first accepted one.
  Mp3Header ref;
  uint8_t hasRef;
  uint32_t firstFrame;  // offset of the first accepted header

  // Current frame.
  Mp3Header hdr;
  uint32_t frameOffset;  // of its header
  uint32_t channels;
  uint32_t granules;
  uint32_t bitrate;
  uint32_t sampleRate;
  uint32_t frameLength;
  uint32_t mainDataLength;
  uint32_t headerLength;
  uint32_t sideInfoLength;
  Mp3SideInfo si;

  // Scale factors of the granule being decoded, [granule][channel]: long
  // bands (22) and short bands (13 x 3 windows).
  uint8_t scalefacL[2][2][22];
  uint8_t scalefacS[2][2][13][3];

  // Bit reservoir.
  alignas(16) uint8_t reservoir[8192];
  uint32_t resFill;  // bytes held
  uint32_t resBitPos;  // read position in bits
  uint32_t resBitEnd;  // bits past this read as zero

  // Spectrum of the granule, per channel (576 lines plus spare).
  alignas(16) float xr[2][576 + 2];
  uint32_t nonzero[2];  // lines decoded per channel

  // Filterbank state.
  alignas(16) float overlap[2][32][18];
  // [channel][slot parity][value h][ring of 16 slots kept twice]
  alignas(16) float synth[2][2][17][32];
  uint32_t synthSlot[2];

  // Output: the PCM of the last decoded frame.
  alignas(16) int16_t pcm[1152 * 2];
  uint32_t pcmWrite;  // bytes
  uint32_t pcmRead;

  // Frames passed over because they produced no PCM.
  uint32_t framesNoPcm;

  // Where the next header search starts; -1 goes on from the read position.
  int32_t restart;
};

// Builds the shared tables on the first call; later calls do nothing.
void Mp3Init();
// Frees the shared tables (at process exit).
void Mp3Shutdown();

// Clears the state and opens a stream on the data (kept by the caller for the
// life of the stream): finds the first frame header. 1, or 0 when no frame is
// found. Fills *fmt when given.
int Mp3Open(Mp3Stream* mp, const void* data, uint32_t size, Mp3WaveFormat* fmt);

// Decodes the next frame and appends its PCM at *dstPtr, advancing it and
// reducing *dstBytes. 1 when PCM was produced, 0 at the end of the stream,
// -2 when the frame's PCM does not fit (it is dropped). Frames that produce no
// PCM (before the bit reservoir holds their data) are passed over.
int Mp3Decode(Mp3Stream* mp, uint8_t** dstPtr, uint32_t* dstBytes);

// The PCM size of one frame in bytes.
uint32_t Mp3FrameBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample);
