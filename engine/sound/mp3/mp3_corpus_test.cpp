// The decoder over the generated corpus: stream handling cases and the
// comparison with libmpg123 (frame counts).
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/mp3/mp3tables.h"

#include <gtest/gtest.h>
#ifndef MP3_REF_DIR
#include <mpg123.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(std::string(MP3_CORPUS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct Decoded {
  int opened = 0;
  Mp3WaveFormat fmt{};
  int frames = 0;
  int framesNoPcm = 0;
  bool endsInFrame = false;  // the data ends inside the last frame
  std::vector<int16_t> pcm;
  int tableUse[32] = {};  // granule regions coded with each big-value table
};

Decoded DecodeAll(const std::vector<uint8_t>& data) {
  Mp3Init();
  static Mp3Stream mp;
  Decoded d;
  d.opened = Mp3Open(&mp, data.data(), (uint32_t)data.size(), &d.fmt);
  if (!d.opened)
    return d;
  uint8_t buf[4608];
  for (;;) {
    uint8_t* p = buf;
    uint32_t left = sizeof(buf);
    int r = Mp3Decode(&mp, &p, &left);
    if (r == 0)
      break;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sizeof(buf) - left, Mp3FrameBytes(d.fmt.samplesPerSec, d.fmt.channels, 2));
    ++d.frames;
    for (uint32_t gr = 0; gr < mp.granules; ++gr)
      for (uint32_t ch = 0; ch < d.fmt.channels; ++ch)
        for (uint8_t t : mp.si.gr[gr][ch].tableSelect)
          ++d.tableUse[t & 31];
    d.pcm.insert(d.pcm.end(), (int16_t*)buf, (int16_t*)p);
    if (d.frames > 100000)
      break;
  }
  d.framesNoPcm = (int)mp.framesNoPcm;
  d.endsInFrame = mp.readPos == data.size() && mp.readPos < mp.frameOffset + mp.frameLength;
  return d;
}

struct Oracle {
  int frames = 0;
  long rate = 0;
  int channels = 0;
  std::vector<float> pcm;
};

#ifdef MP3_REF_DIR
// libmpg123's output for the stream, written at build time on the host.
Oracle DecodeOracle(const std::string& name, const std::vector<uint8_t>&) {
  Oracle o;
  std::ifstream f(std::string(MP3_REF_DIR) + "/" + name + ".ref", std::ios::binary);
  int32_t head[4] = {};
  f.read((char*)head, sizeof(head));
  EXPECT_TRUE(f.good()) << name;
  o.frames = head[0];
  o.rate = head[1];
  o.channels = head[2];
  o.pcm.resize(f.good() && head[3] > 0 ? (size_t)head[3] : 0);
  f.read((char*)o.pcm.data(), (std::streamsize)(o.pcm.size() * sizeof(float)));
  EXPECT_TRUE(f.good()) << name;
  return o;
}
#else
Oracle DecodeOracle(const std::string&, const std::vector<uint8_t>& data) {
  Oracle o;
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  EXPECT_TRUE(h);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
  mpg123_open_feed(h);
  mpg123_feed(h, data.data(), data.size());
  for (;;) {
    off_t num;
    unsigned char* audio;
    size_t bytes;
    int r = mpg123_decode_frame(h, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) {
      int enc;
      mpg123_getformat(h, &o.rate, &o.channels, &enc);
      continue;
    }
    if (r != MPG123_OK)
      break;
    if (bytes) {
      ++o.frames;
      o.pcm.insert(o.pcm.end(), (float*)audio, (float*)(audio + bytes));
    }
  }
  mpg123_delete(h);
  return o;
}
#endif

std::vector<std::string> CorpusNames() {
  std::ifstream f(std::string(MP3_CORPUS_DIR) + "/corpus.txt");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(f, line))
    if (!line.empty())
      names.push_back(line);
  return names;
}

}  // namespace

// Every stream of the corpus opens with libmpg123's format, yields as many
// frames of PCM and the same samples within 1 LSB; beyond full scale (the
// sine encoded at twice full scale) the samples saturate instead of wrapping.
// libmpg123 gives PCM for frames whose reservoir data is missing (after a
// cut), where this decoder gives none; and it drops a frame that the data
// ends in, which this decoder completes with zeros.
// Each kernel set that the processor runs is compared in turn (only the plain
// one with OV_CPU=portable).
TEST(Mp3Corpus, MatchesLibmpg123) {
  std::vector<std::string> names = CorpusNames();
  ASSERT_GT(names.size(), 30u);
  std::vector<Oracle> oracles;
  for (const std::string& name : names)
    oracles.push_back(DecodeOracle(name, ReadFile(name)));
  Mp3Init();
  Mp3Kernels sets[MP3_KERNEL_SETS];
  uint32_t setCount = Mp3KernelSets(sets);
  Mp3Kernels chosen = g_mp3Kernels;
  for (uint32_t ks = 0; ks < setCount; ++ks) {
    g_mp3Kernels = sets[ks];
    printf("kernels: %s\n", sets[ks].name);
    int use24 = 0;
    for (size_t ni = 0; ni < names.size(); ++ni) {
      const std::string& name = names[ni];
      SCOPED_TRACE(name + " on " + sets[ks].name);
      std::vector<uint8_t> data = ReadFile(name);
      Decoded d = DecodeAll(data);
      const Oracle& o = oracles[ni];
      ASSERT_TRUE(d.opened);
      for (int t = 24; t < 32; ++t)
        use24 += d.tableUse[t];
      EXPECT_EQ(d.fmt.samplesPerSec, (uint32_t)o.rate);
      EXPECT_EQ(d.fmt.channels, o.channels);
      EXPECT_EQ(d.frames + d.framesNoPcm, o.frames + d.endsInFrame);
      ASSERT_GT(d.frames, 0);
      ASSERT_EQ(d.pcm.size() / d.frames, o.pcm.size() / o.frames);
      // Samples within 1 LSB of libmpg123's float output scaled, rounded and
      // clamped to 16 bits, after the frames that libmpg123 alone produced.
      size_t per = d.pcm.size() / d.frames;
      size_t skip = per * d.framesNoPcm;
      size_t n = std::min(d.pcm.size(), o.pcm.size() - skip);
      EXPECT_GE(n + per, d.pcm.size());
      size_t bad = 0, firstBad = 0, clipped = 0;
      for (size_t i = 0; i < n; ++i) {
        double ref = std::nearbyint(o.pcm[skip + i] * 32767.0);
        if (ref > 32767 || ref < -32768) {
          ++clipped;
          ref = std::clamp(ref, -32768.0, 32767.0);
        }
        if (std::abs(d.pcm[i] - ref) > 1 && !bad++)
          firstBad = i;
      }
      if (name.rfind("overscale", 0) == 0) {
        EXPECT_GT(clipped, n / 10);
      }
      EXPECT_EQ(bad, 0u) << name << " first at sample " << firstBad << " of " << n << " (frame " << firstBad / per << ")";
    }
    // The second code set with linbits (tables 24-31) is well covered.
    printf("regions coded with tables 24-31: %d\n", use24);
    EXPECT_GT(use24, 1000);
  }
  g_mp3Kernels = chosen;
}

// Up to 4,096 leading bytes of junk the first frame is found; 4,097 no more.
// A false sync inside the junk does not become the reference.
TEST(Mp3Stream, LeadingJunk) {
  int base = DecodeAll(ReadFile("r44100_joint_cbr.mp3")).frames;
  ASSERT_GT(base, 10);
  EXPECT_EQ(DecodeAll(ReadFile("junk4096.mp3")).frames, base);
  EXPECT_EQ(DecodeAll(ReadFile("junk4097.mp3")).opened, 0);
  EXPECT_EQ(DecodeAll(ReadFile("falsesync.mp3")).frames, base);
}

// A header that differs in rate is no header: the 48 kHz frames after the
// 44.1 kHz ones end the stream.
TEST(Mp3Stream, RateSwitchEndsStream) {
  int base = DecodeAll(ReadFile("r44100_joint_cbr.mp3")).frames;
  Decoded d = DecodeAll(ReadFile("rateswitch.mp3"));
  EXPECT_EQ(d.fmt.samplesPerSec, 44100u);
  EXPECT_EQ(d.frames, base);
}

// A protected stream decodes (it is in the corpus compared above), and a
// wrong CRC changes nothing.
TEST(Mp3Stream, CrcIgnored) {
  std::vector<uint8_t> data = ReadFile("crc_44100.mp3");
  ASSERT_EQ(data[1] & 1, 0);
  Decoded crc = DecodeAll(data);
  ASSERT_GT(crc.frames, 10);
  data[4] ^= 0xFF;  // the first frame's CRC
  data[5] ^= 0x5A;
  Decoded wrong = DecodeAll(data);
  EXPECT_EQ(wrong.frames, crc.frames);
  EXPECT_EQ(wrong.pcm, crc.pcm);
}

TEST(Mp3Stream, MonoFormat) {
  Decoded d = DecodeAll(ReadFile("r22050_mono_cbr.mp3"));
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.fmt.formatTag, 1);
  EXPECT_EQ(d.fmt.channels, 1);
  EXPECT_EQ(d.fmt.samplesPerSec, 22050u);
  EXPECT_EQ(d.fmt.avgBytesPerSec, 44100u);
  EXPECT_EQ(d.fmt.blockAlign, 2);
  EXPECT_EQ(d.fmt.bitsPerSample, 16);
  EXPECT_EQ(d.fmt.cbSize, 0);
}

// Layer I and II headers are never accepted, nor the reserved version code.
TEST(Mp3Stream, OnlyLayerThree) {
  std::vector<uint8_t> data = ReadFile("r44100_joint_cbr.mp3");
  ASSERT_TRUE(DecodeAll(data).opened);
  struct Case {
    uint8_t mask, bits;
  } cases[] = {{0x06, 0x04}, {0x06, 0x06}, {0x06, 0x00}, {0x18, 0x08}};
  for (const Case& c : cases) {
    std::vector<uint8_t> d = data;
    for (size_t i = 0; i + 1 < d.size(); ++i)
      if (d[i] == 0xFF && (d[i + 1] & 0xE0) == 0xE0)
        d[i + 1] = (uint8_t)((d[i + 1] & ~c.mask) | c.bits);
    EXPECT_EQ(DecodeAll(d).frames, 0) << (int)c.bits;
  }
}

// Free format: headers with bitrate index 0 are accepted; the frames bring no
// main data.
TEST(Mp3Stream, FreeFormat) {
  std::vector<uint8_t> data = ReadFile("freeformat_44100.mp3");
  ASSERT_EQ(data[2] >> 4, 0);
  Mp3Init();
  static Mp3Stream mp;
  ASSERT_EQ(Mp3Open(&mp, data.data(), (uint32_t)data.size(), nullptr), 1);
  EXPECT_EQ(mp.bitrate, 0u);
  EXPECT_EQ(mp.mainDataLength, 0u);
  Decoded d = DecodeAll(data);
  EXPECT_LE(d.frames, 1);
}

// The first frame of a stream cut from the middle produces no PCM; the
// decoder goes on with the next one.
TEST(Mp3Stream, CutMidStream) {
  Decoded d = DecodeAll(ReadFile("cut_mid.mp3"));
  ASSERT_TRUE(d.opened);
  EXPECT_GT(d.frames, 10);
  EXPECT_GE(d.framesNoPcm, 1);
}

// A destination too small for a frame: -2, nothing copied.
TEST(Mp3Stream, DestinationTooSmall) {
  std::vector<uint8_t> data = ReadFile("r44100_joint_cbr.mp3");
  Mp3Init();
  static Mp3Stream mp;
  ASSERT_EQ(Mp3Open(&mp, data.data(), (uint32_t)data.size(), nullptr), 1);
  uint8_t buf[4607];
  uint8_t* p = buf;
  uint32_t left = sizeof(buf);
  EXPECT_EQ(Mp3Decode(&mp, &p, &left), -2);
  EXPECT_EQ(p, buf);
  EXPECT_EQ(left, sizeof(buf));
}

namespace {

// Writes `bits` of v MSB first at bit offset `pos` of p.
void PutBits(uint8_t* p, uint32_t pos, uint32_t bits, uint32_t v) {
  for (uint32_t i = 0; i < bits; ++i, ++pos) {
    uint8_t mask = (uint8_t)(0x80 >> (pos & 7));
    if (v >> (bits - 1 - i) & 1)
      p[pos >> 3] |= mask;
    else
      p[pos >> 3] &= (uint8_t)~mask;
  }
}

// Applies the edit to the side information of every frame (found by walking
// the frame lengths of the undamaged stream).
std::vector<uint8_t> EditFrames(const std::vector<uint8_t>& data, uint32_t bitPos, uint32_t bits, uint32_t v) {
  // [MPEG-1][index]: two-dimensional tables, because GCC's bounds sanitizer
  // checks `(c ? a : b)[i]` against a wrong index now and then.
  static const int kRate[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  static const int kBr[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                 {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  std::vector<uint8_t> out = data;
  size_t pos = 0;
  while (pos + 40 <= out.size() && out[pos] == 0xFF && (out[pos + 1] & 0xE6) == 0xE2 &&
         (out[pos + 2] >> 2 & 3) != 3 && (out[pos + 2] >> 4) != 15) {
    int mpeg1 = out[pos + 1] >> 3 & 1;
    int rate = kRate[mpeg1][out[pos + 2] >> 2 & 3];
    int br = kBr[mpeg1][out[pos + 2] >> 4] * 1000;
    size_t len = (size_t)(br * (mpeg1 ? 144 : 72) / rate + (out[pos + 2] >> 1 & 1));
    PutBits(out.data() + pos + 4 + ((out[pos + 1] & 1) ? 0 : 2), bitPos, bits, v);
    if (!len)
      break;
    pos += len;
  }
  return out;
}

}  // namespace

// Damaged side information decodes every frame to full PCM without reading
// past the reservoir or the band tables (the sanitizers watch): a
// part2_3_length past the held bits, region counts past the band table, huge
// big_values, MPEG-2 scalefac_compress at its largest, intensity stereo on
// streams whose right channel was not coded for it.
TEST(Mp3Damaged, SideInformation) {
  struct Case {
    const char* file;
    uint32_t bitPos, bits, value;
    const char* what;
  } cases[] = {
      {"r44100_mono_cbr.mp3", 18, 12, 4095, "part2_3_length 4095"},
      {"r44100_mono_cbr.mp3", 30, 9, 511, "big_values 511"},
      // window_switching 0, tables 1 1 1, region0_count 15, region1_count 7
      {"r44100_mono_cbr.mp3", 51, 1 + 15 + 7, (1u << 10 | 1u << 5 | 1u) << 7 | 0x7F, "regions 15 and 7"},
      {"r22050_mono_cbr.mp3", 9, 12, 4095, "MPEG-2 part2_3_length 4095"},
      {"r22050_mono_cbr.mp3", 38, 9, 511, "MPEG-2 scalefac_compress 511"},
      {"r22050_joint_cbr.mp3", 10 + 63 + 29, 9, 511, "MPEG-2 right scalefac_compress 511"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> data = ReadFile(c.file);
    Decoded base = DecodeAll(data);
    Decoded d = DecodeAll(EditFrames(data, c.bitPos, c.bits, c.value));
    EXPECT_TRUE(d.opened);
    EXPECT_EQ(d.frames, base.frames);
  }
  // Intensity stereo switched on in every joint frame (mode extension 1 or 3)
  // on streams at each version.
  for (const char* file : {"r44100_joint_cbr.mp3", "r22050_joint_cbr.mp3", "r8000_joint_cbr.mp3"}) {
    for (uint8_t ext : {0x10, 0x30}) {
      SCOPED_TRACE(testing::Message() << file << " mode extension " << (ext >> 4));
      std::vector<uint8_t> data = ReadFile(file);
      Decoded base = DecodeAll(data);
      for (size_t i = 0; i + 3 < data.size(); ++i)
        if (data[i] == 0xFF && (data[i + 1] & 0xE6) == 0xE2 && (data[i + 3] >> 6) == 1)
          data[i + 3] = (uint8_t)((data[i + 3] & 0xCF) | ext);
      Decoded d = DecodeAll(data);
      EXPECT_EQ(d.frames, base.frames);
    }
  }
}
