// The delta codecs and packed values against the edge cases of the stored
// format and the vectors of tools/worldgen/models/stored.py (its own
// encoder; quaternions from scipy's Rotation.from_matrix).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/model/mdlcodec.h"

namespace {

#include "codec.inc"

// Gathers the log lines of one check in a static list, because the sink is a plain function with
// no object to reach. The constructor empties that list, so two instances must not live at once:
// the second would drop what the first had caught.
struct CodecLog {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  CodecLog() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  // Left registered, the sink would go on adding lines after the check that wanted them.
  ~CodecLog() { LogSinkUnregister(Sink); }
  bool Has(const std::wstring& part) const {
    for (const std::wstring& l : lines)
      if (l.find(part) != std::wstring::npos)
        return true;
    return false;
  }
};

// The first byte holds six magnitude bits, the sign in bit 6 and a continuation mark in bit 7; the
// second byte adds seven bits and the third adds three. So 0xBF 0x7F is 0x3F + (0x7F << 6) =
// 0x1FFF, while 0x08 as third byte would need a 17th bit and fails at level 3. For an empty or cut
// stream the level is the number of bytes it had.
TEST(ModelCodec, SignedDeltaWords) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t             previous;
    int                  value;  // -1: fails
    int                  level;  // the logged level when it fails
  } cases[] = {
      {{0x45}, 100, 95, 0},                 // sign set: subtract 5
      {{0x05}, 100, 105, 0},
      {{0x80, 0x80, 0x07}, 0, 0xE000, 0},   // magnitude bits 13-15
      {{0x80, 0x80, 0x08}, 0, -1, 3},
      {{}, 0, -1, 0},
      {{0x80}, 0, -1, 1},
      {{0x81, 0x80}, 0, -1, 2},
      {{0x41}, 0, 0xFFFF, 0},               // modulo 65536
      {{0x7F}, 0x10020, 0xFFE1, 0},         // only the low 16 bits of previous
      {{0xBF, 0x7F}, 0, 0x1FFF, 0},
      {{0xC0, 0x80, 0x04}, 0x8000, 0, 0},   // subtract 0x8000
  };
  for (const Case& c : cases) {
    CodecLog log;
    std::vector<uint8_t> heap(c.bytes);  // exactly sized, so reading past shows
    const uint8_t* p   = heap.data();
    uint16_t       out = 0;
    bool           ok  = ExpandSignedDeltaVLEToWord(&p, heap.data() + heap.size(), &out, c.previous);
    EXPECT_EQ(c.value >= 0, ok) << c.bytes.size();
    if (c.value >= 0) {
      EXPECT_EQ(c.value, out);
      // The decoder must stop right after its last byte, since the next word of a longer stream
      // starts there.
      EXPECT_EQ(heap.data() + heap.size(), p);
    } else {
      EXPECT_TRUE(log.Has(L"ExpandSignedDeltaVLEToWord() parse error lvl(" + std::to_wstring(c.level) + L")"));
    }
  }
}

// Each code changes the step, then the step is added to the value; bit 6 set raises the step,
// clear lowers it. 0x41 0x00 0x01 makes the steps 1, 1, 0 and so the values 1, 2, 2.
TEST(ModelCodec, DeltaOfDeltaEdgeCases) {
  struct Case {
    std::vector<uint8_t>  bytes;
    std::vector<uint32_t> values;  // empty with count: fails
    uint32_t              count;
    // A stream cut inside a code logs its level, one less than the bytes read; one that ends
    // between codes fails silently. Four bytes carry 6 + 3 * 7 = 27 bits, so the fifth may hold
    // five more: 0x1F passes and 0x20 fails at level 4. Level 5 is a value below the one before
    // it.
    int                   level;   // -1: fails without a message
  } cases[] = {
      {{0x41, 0x40, 0x40}, {1, 2, 3}, 3, 0},
      {{0x41, 0x00, 0x01}, {1, 2, 2}, 3, 0},
      {{0x4A, 0x40, 0x0F}, {}, 3, 5},       // 10, 20, 15: below 20
      {{0x01}, {0xFFFFFFFF}, 1, 0},         // 0 - 1 wraps and is accepted
      {{}, {}, 1, -1},
      {{0x80}, {}, 1, 0},
      {{0x80, 0x80}, {}, 1, 1},
      {{0x80, 0x80, 0x80}, {}, 1, 2},
      {{0x80, 0x80, 0x80, 0x80}, {}, 1, 3},
      {{0x80, 0x80, 0x80, 0x80, 0x20}, {}, 1, 4},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, {0xFFFFFFFF}, 1, 0},
      {{0x41, 0x40}, {}, 3, -1},            // the third value is missing
      {{}, {}, 0, 0},                       // nothing to decode
  };
  for (const Case& c : cases) {
    CodecLog             log;
    std::vector<uint8_t> heap(c.bytes);
    const uint8_t*       p = heap.data();
    // The extra word past the last value is a guard: it must still hold its fill pattern after
    // decoding.
    std::vector<uint32_t> out(c.count + 1, 0xAAAAAAAA);
    uint32_t*            w  = out.data();
    bool                 ok = ExpandUnsignedDeltaDeltaVLEToDword(&w, &p, heap.data() + heap.size(), c.count);
    // Comparing sizes, rather than testing for an empty list, lets the case with count 0 expect
    // success.
    bool                 expectOk = c.values.size() == c.count;
    EXPECT_EQ(expectOk, ok) << c.bytes.size() << " bytes, count " << c.count;
    if (expectOk) {
      EXPECT_EQ(c.values, std::vector<uint32_t>(out.begin(), out.begin() + c.count));
      EXPECT_EQ(out.data() + c.count, w);
      EXPECT_EQ(heap.data() + heap.size(), p);
      EXPECT_EQ(0xAAAAAAAAu, out[c.count]);
    } else if (c.level < 0) {
      EXPECT_FALSE(log.Has(L"parse error"));
    } else {
      EXPECT_TRUE(log.Has(L"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(" + std::to_wstring(c.level) + L")"));
    }
  }
  CodecLog             log;
  std::vector<uint8_t> bytes = {0x4A, 0x40, 0x0F};
  const uint8_t*       p     = bytes.data();
  uint32_t             out[3];
  uint32_t*            w = out;
  EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(&w, &p, bytes.data() + 3, 3));
  // The step 10 less 15 becomes -5, so 20 would fall to 15; the message carries these numbers.
  EXPECT_TRUE(log.Has(L"ExpandUnsignedDeltaDeltaVLEToDword() decomp error 15 20 10 15"));
}

TEST(ModelCodec, DeltaOfDeltaStreams) {
  for (const DdStream& s : kDdStreams) {
    std::vector<uint8_t>  heap(s.data, s.data + s.size);
    std::vector<uint32_t> out(s.count);
    const uint8_t*        p = heap.data();
    uint32_t*             w = out.data();
    ASSERT_TRUE(ExpandUnsignedDeltaDeltaVLEToDword(&w, &p, heap.data() + heap.size(), s.count));
    EXPECT_EQ(std::vector<uint32_t>(s.values, s.values + s.count), out);
    EXPECT_EQ(heap.data() + heap.size(), p);
    // Every cut of the stream fails inside it.
    for (uint32_t cut = 0; cut < s.size; ++cut) {
      std::vector<uint8_t> part(s.data, s.data + cut);
      const uint8_t*       q = part.data();
      uint32_t*            v = out.data();
      EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(&v, &q, part.data() + part.size(), s.count));
    }
  }
}

// A quaternion and its negative are the same rotation. Where the reference's sign is not settled,
// the sign of the dot product brings both to the same side before the components are compared.
void ExpectQuat(const float* expect, const float* got, bool ambiguous, const char* what) {
  float sign = 1;
  if (ambiguous) {
    float dot = 0;
    for (int c = 0; c < 4; ++c)
      dot += expect[c] * got[c];
    sign = dot < 0 ? -1.0f : 1.0f;
  }
  for (int c = 0; c < 4; ++c)
    EXPECT_NEAR(expect[c], sign * got[c], 3e-5f) << what << " component " << c;
}

TEST(ModelCodec, RotationAngles) {
  EXPECT_FLOAT_EQ(-3.1415927f, MdlAngleFromCode(0));
  EXPECT_NEAR(3.1415927f, MdlAngleFromCode(65535), 1e-6f);
  // The codes span 65535 steps from -pi to pi, so no code is exactly zero: 32768 lands half a step
  // above it, pi / 65535 = 0.0000479.
  EXPECT_NEAR(0.0000479f, MdlAngleFromCode(32768), 1e-6f);
  for (const RotationKey& k : kRotationKeys) {
    float q[4];
    MdlQuaternionFromAngles(MdlAngleFromCode(k.codes[0]), MdlAngleFromCode(k.codes[1]), MdlAngleFromCode(k.codes[2]),
                            q);
    // The step itself may return either sign, so w is made non-negative to match the reference.
    if (q[3] < 0)
      for (float& c : q)
        c = -c;
    std::string what = std::to_string(k.codes[0]) + " " + std::to_string(k.codes[1]) + " " +
                       std::to_string(k.codes[2]);
    // With w this close to zero, rounding can flip its sign and so the whole quaternion; the sign
    // is then left open.
    ExpectQuat(k.quat, q, std::fabs(k.quat[3]) < 1e-3f, what.c_str());
  }
}

TEST(ModelCodec, RotationTracks) {
  for (const RotationTrack& t : kRotationTracks) {
    std::vector<uint8_t>  heap(t.data, t.data + t.size);
    // The output is all the times first, then four floats for each key, five words a key in total,
    // with one guard word behind them.
    std::vector<uint32_t> out(t.count * 5 + 1, 0xAAAAAAAA);
    const uint8_t*        p = heap.data();
    uint32_t*             w = out.data();
    ASSERT_TRUE(MdlExpandRotationKeys(&w, &p, heap.data() + heap.size(), t.count));
    EXPECT_EQ(out.data() + t.count * 5, w);
    EXPECT_EQ(heap.data() + heap.size(), p);
    EXPECT_EQ(0xAAAAAAAAu, out[t.count * 5]);
    EXPECT_EQ(std::vector<uint32_t>(t.times, t.times + t.count), std::vector<uint32_t>(out.begin(), out.begin() + t.count));
    for (uint32_t k = 0; k < t.count; ++k) {
      float q[4];
      memcpy(q, out.data() + t.count + k * 4, 16);
      // Unlike the single rotations, the sign is not normalized here: the decoder's choice from
      // key to key is itself under test, except for keys marked ambiguous.
      ExpectQuat(t.quats[k], q, t.ambiguous[k], ("key " + std::to_string(k)).c_str());
    }
    // Every cut of the stream fails.
    for (uint32_t cut = 0; cut < t.size; ++cut) {
      std::vector<uint8_t> part(t.data, t.data + cut);
      const uint8_t*       q = part.data();
      uint32_t*            v = out.data();
      EXPECT_FALSE(MdlExpandRotationKeys(&v, &q, part.data() + part.size(), t.count)) << cut;
    }
  }
}

TEST(ModelCodec, UnitVectors) {
  for (const UnitCase& c : kUnitCases) {
    uint8_t packed[4] = {(uint8_t)c.a, (uint8_t)(c.a >> 8), (uint8_t)c.b, (uint8_t)(c.b >> 8)};
    float   v[3];
    ASSERT_TRUE(MdlUnpackUnitVectors(1, packed, v));
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(c.v[i], v[i]) << c.a << " " << c.b << " " << i;
  }
  // a = 65535, b = 0x3FFF: (1, about 0, 0).
  uint8_t edge[4] = {0xFF, 0xFF, 0xFF, 0x3F};
  float   v[3];
  ASSERT_TRUE(MdlUnpackUnitVectors(1, edge, v));
  EXPECT_FLOAT_EQ(1.0f, v[0]);
  EXPECT_NEAR(0.0f, v[1], 1e-4f);
  EXPECT_FLOAT_EQ(0.0f, v[2]);
  // x = y = 1 has squared length 2: a damaged vector fails instead of stopping.
  CodecLog log;
  // The first vector is sound and the second is not, so the index in the message, counted from 0,
  // must be 1.
  uint8_t  bad[8] = {0x00, 0x80, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0x7F};
  float    w[6];
  EXPECT_FALSE(MdlUnpackUnitVectors(2, bad, w));
  EXPECT_TRUE(log.Has(L"MdlUnpackUnitVectors() vector 1"));
}

TEST(ModelCodec, TextureFractionsAndRuns) {
  EXPECT_FLOAT_EQ(0.0f, MdlTexFraction(0));
  EXPECT_FLOAT_EQ(1.0f, MdlTexFraction(65535));
  // 32768 / 65535 is 0.5000076, a little over one half.
  EXPECT_FLOAT_EQ(0.5f, MdlTexFraction(32768) - 0.0000076f);
  // The run of length 0 still uses up its value, so 9 is skipped and the third run takes 4.
  const uint8_t lengths[] = {2, 0, 0, 0, 3, 0};  // 2, 0, 3
  const uint8_t values[]  = {0xFF, 0xFF, 9, 0, 4, 0};  // -1, 9, 4
  int16_t       out[6];
  ASSERT_TRUE(MdlExpandRuns(5, 3, lengths, values, out));
  const int16_t expect[] = {-1, -1, 4, 4, 4};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(expect[i], out[i]);
  CodecLog log;
  // The lengths add up to 5, and the runs must fill the coordinates exactly: 4 and 6 both fail.
  EXPECT_FALSE(MdlExpandRuns(4, 3, lengths, values, out));  // past the coordinates
  EXPECT_FALSE(MdlExpandRuns(6, 3, lengths, values, out));  // short of them
  // No runs are right only for no coordinates.
  EXPECT_FALSE(MdlExpandRuns(1, 0, lengths, values, out));
  EXPECT_TRUE(MdlExpandRuns(0, 0, lengths, values, out));
}

}  // namespace
