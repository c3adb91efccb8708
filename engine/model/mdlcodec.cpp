// The delta codecs and packed values of stored model files.
#include "engine/model/mdlcodec.h"

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"

// The first byte holds a continue bit (0x80), a subtract bit (0x40) and six magnitude bits; later
// bytes add higher bits. With previous 100, bytes 0xC5 0x01 give magnitude 5 + 64 = 69, subtracted
// to 31. On failure *out is untouched, but *cursor stays after the bytes already read.
bool ExpandSignedDeltaVLEToWord(const uint8_t** cursor, const uint8_t* end, uint16_t* out, uint32_t previous) {
  const uint8_t* p     = *cursor;
  int            level = 0;
  if (p >= end)
    goto fail;
  {
    uint32_t b0 = *p++, magnitude = b0 & 0x3F;
    if (b0 & 0x80) {
      level = 1;
      if (p >= end)
        goto fail;
      uint32_t b1 = *p++;
      magnitude |= (b1 & 0x7F) << 6;
      if (b1 & 0x80) {
        level = 2;
        if (p >= end)
          goto fail;
        uint32_t b2 = *p++;
        // The third byte supplies only bits 13 to 15, so a larger value would push the magnitude
        // past 16 bits.
        if (b2 > 7) {
          level = 3;
          goto fail;
        }
        magnitude |= b2 << 13;
      }
    }
    *out    = (uint16_t)((b0 & 0x40) ? previous - magnitude : previous + magnitude);
    *cursor = p;
    return true;
  }
fail:
  *cursor = p;
  LogMsg(2, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", level);
  return false;
}

// Each value is predicted by repeating the last step, then corrected by the stored magnitude. Here
// 0x40 means add, the reverse of the word codec. Bytes 0x4A, 0x00, 0x05 decode to 10, 20 and 25.
// On failure *write does not move, though earlier values are already in the buffer.
bool ExpandUnsignedDeltaDeltaVLEToDword(uint32_t** write, const uint8_t** cursor, const uint8_t* end,
                                        uint32_t count) {
  const uint8_t* p    = *cursor;
  uint32_t*      w    = *write;
  uint32_t       last = 0, beforeLast = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (p >= end) {
      *cursor = p;
      return false;
    }
    uint32_t b = *p++, magnitude = b & 0x3F;
    bool     add  = (b & 0x40) != 0;
    int      byte = 1;
    while (b & 0x80) {
      if (p >= end) {
        *cursor = p;
        LogMsg(2, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", byte - 1);
        return false;
      }
      b = *p++;
      if (byte == 4) {
        if (b >= 32) {
          *cursor = p;
          LogMsg(2, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 4);
          return false;
        }
        magnitude |= b << 27;
        break;
      }
      // Bytes 1 to 3 land at shifts 6, 13 and 20, leaving five bits at shift 27 for the last one.
      magnitude |= (b & 0x7F) << (6 + 7 * (byte - 1));
      ++byte;
    }
    uint32_t base  = last + (last - beforeLast);
    uint32_t value = add ? base + magnitude : base - magnitude;
    // A correction may shorten the step but not reverse it: after 10 and 20 the prediction is 30,
    // so subtracting 15 gives 15 and is refused.
    if (value < last) {
      *cursor = p;
      LogMsg(2, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", value, last, beforeLast, magnitude);
      LogMsg(2, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 5);
      return false;
    }
    *w++       = value;
    beforeLast = last;
    last       = value;
  }
  *cursor = p;
  *write  = w;
  return true;
}

// No code gives exactly zero; 32767 and 32768 fall about 0.00005 either side of it.
float MdlAngleFromCode(uint16_t code) { return (float)code * 0.000095875264f - 3.1415927f; }

void MdlQuaternionFromAngles(float a, float b, float c, float q[4]) {
  float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
  // Rx x Ry, then x Rz, each in the row-vector form [[1,0,0],[0,c,s],[0,-s,c]],
  // [[c,0,-s],[0,1,0],[s,0,c]], [[c,s,0],[-s,c,0],[0,0,1]].
  float xy[3][3] = {{cb, 0, -sb}, {sa * sb, ca, sa * cb}, {ca * sb, -sa, ca * cb}};
  float m[3][3];
  for (int r = 0; r < 3; ++r) {
    m[r][0] = xy[r][0] * cc - xy[r][1] * sc;
    m[r][1] = xy[r][0] * sc + xy[r][1] * cc;
    m[r][2] = xy[r][2];
  }
  float trace = m[0][0] + m[1][1] + m[2][2];
  // The trace equals 4w² - 1, so this branch has a w large enough to divide by.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f);
    q[3]    = 0.5f * s;
    s       = 0.5f / s;
    q[0]    = (m[1][2] - m[2][1]) * s;
    q[1]    = (m[2][0] - m[0][2]) * s;
    q[2]    = (m[0][1] - m[1][0]) * s;
    return;
  }
  // Otherwise build from the largest diagonal element, which keeps the divisor away from zero. A
  // half turn about x has diagonal 1, -1, -1, so s is 2 and q[0] becomes 1.
  int i = 0;
  if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    i = 0;
  else if (m[1][1] > m[2][2])
    i = 1;
  else
    i = 2;
  int   j = (i + 1) % 3, k = (i + 2) % 3;
  float s = std::sqrt(1.0f + 2.0f * m[i][i] - trace);
  q[i]    = 0.5f * s;
  s       = 0.5f / s;
  q[3]    = (m[j][k] - m[k][j]) * s;
  q[j]    = (m[i][j] + m[j][i]) * s;
  q[k]    = (m[i][k] + m[k][i]) * s;
}

// The stream holds all times first, then three angle deltas per key. *write moves only on full
// success, while *cursor may already have advanced.
bool MdlExpandRotationKeys(uint32_t** write, const uint8_t** cursor, const uint8_t* end, uint32_t count) {
  uint32_t* times = *write;
  uint32_t* w     = times;
  if (!ExpandUnsignedDeltaDeltaVLEToDword(&w, cursor, end, count))
    return false;
  // Each angle keeps its own running code across keys, starting from 0.
  uint16_t prev[3] = {0, 0, 0};
  float    last[4] = {0, 0, 0, 0};
  for (uint32_t key = 0; key < count; ++key) {
    uint16_t code[3];
    for (int a = 0; a < 3; ++a) {
      if (!ExpandSignedDeltaVLEToWord(cursor, end, &code[a], prev[a]))
        return false;
      prev[a] = code[a];
    }
    float q[4];
    MdlQuaternionFromAngles(MdlAngleFromCode(code[0]), MdlAngleFromCode(code[1]), MdlAngleFromCode(code[2]), q);
    float len = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Written as a negated test so that a NaN length fails too.
    if (!(std::fabs(len - 1.0f) <= 0.1f)) {
      LogMsg(2, "MdlExpandRotationKeys() quaternion length %f", (double)len);
      return false;
    }
    // q and -q are the same rotation. The first key takes w >= 0; later keys take the sign closer
    // to the key stored before, so neighbours don't jump between signs.
    bool negate = key == 0 ? q[3] < 0 : q[0] * last[0] + q[1] * last[1] + q[2] * last[2] + q[3] * last[3] < 0;
    for (int c = 0; c < 4; ++c)
      last[c] = negate ? -q[c] : q[c];
    memcpy(w + (size_t)key * 4, last, 16);
  }
  *write = w + (size_t)count * 4;
  return true;
}

bool MdlUnpackUnitVectors(uint32_t count, const uint8_t* packed, float* out) {
  for (uint32_t i = 0; i < count; ++i, packed += 4, out += 3) {
    uint16_t a, b;
    memcpy(&a, packed, 2);
    memcpy(&b, packed + 2, 2);
    float x   = (float)a * 0.000030518044f - 1.0f;
    // Bit 15 of b is the sign of z, leaving 15 bits for y.
    float y   = (float)(b & 0x7FFF) * 0.00006103702f - 1.0f;
    float xy  = x * x + y * y;
    // The clamp keeps the root real when x and y alone exceed unit length; z is then 0.
    float z   = std::sqrt(1.0f - (xy < 1.0f ? xy : 1.0f));
    out[0]    = x;
    out[1]    = y;
    out[2]    = (b & 0x8000) ? -z : z;
    float len = xy + z * z;
    // Because z completes the length, this in effect refuses x² + y² above 1.14, such as x = y =
    // 1.
    if (!(std::fabs(len - 1.0f) <= 0.14f)) {
      LogMsg(2, "MdlUnpackUnitVectors() vector %u has squared length %f", i, (double)len);
      return false;
    }
  }
  return true;
}

bool MdlExpandRuns(uint32_t count, uint32_t runCount, const uint8_t* lengths, const uint8_t* values, int16_t* out) {
  uint64_t at = 0;
  for (uint32_t r = 0; r < runCount; ++r) {
    uint16_t len;
    int16_t  value;
    memcpy(&len, lengths + (size_t)r * 2, 2);
    memcpy(&value, values + (size_t)r * 2, 2);
    // Checked before writing, with a 64-bit sum that cannot wrap, so out is never written past
    // count. For count 5, lengths 3 and 2 with values 7 and -1 give 7 7 7 -1 -1.
    if (at + len > count) {
      LogMsg(2, "MdlExpandRuns() runs pass %u values", count);
      return false;
    }
    for (uint32_t i = 0; i < len; ++i)
      out[at + i] = value;
    at += len;
  }
  if (at != count) {
    LogMsg(2, "MdlExpandRuns() runs cover %u of %u values", (unsigned)at, count);
    return false;
  }
  return true;
}
