#pragma once
// Result blocks of the requests, written field by field (32- and 64-bit
// values little-endian, texts as 16-bit units at their full width), and
// texts read from unpacked messages. Windows-free.

#include <cstdint>
#include <cstring>

template <uint32_t N>
struct GcBlock {
  uint8_t  b[N] = {};
  uint32_t n = 0;
  GcBlock& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[n++] = (uint8_t)(v >> 8 * i);
    return *this;
  }
  GcBlock& U64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
      b[n++] = (uint8_t)(v >> 8 * i);
    return *this;
  }
  GcBlock& F32(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    return U32(v);
  }
  // chars units; the text is cut one short of them so it always ends.
  GcBlock& Text(const wchar_t* text, uint32_t chars) {
    bool ended = !text;
    for (uint32_t i = 0; i < chars; ++i) {
      uint32_t u = (ended || i == chars - 1) ? 0 : (uint32_t)text[i] & 0xFFFF;
      if (!u)
        ended = true;
      b[n++] = (uint8_t)u;
      b[n++] = (uint8_t)(u >> 8);
    }
    return *this;
  }
  GcBlock& Raw(const void* p, uint32_t bytes) {
    if (bytes)
      memcpy(b + n, p, bytes);
    n += bytes;
    return *this;
  }
  GcBlock& Zero(uint32_t bytes) {
    memset(b + n, 0, bytes);
    n += bytes;
    return *this;
  }
};

// Bounded copy that always ends with a terminator (none copies empty).
inline void GcCopyText(wchar_t* to, uint32_t chars, const wchar_t* from) {
  uint32_t i = 0;
  for (; from && i + 1 < chars && from[i]; ++i)
    to[i] = from[i];
  for (uint32_t k = i; k < chars; ++k)
    to[k] = 0;
}
template <uint32_t N>
inline void GcCopyText(wchar_t (&to)[N], const wchar_t* from) {
  GcCopyText(to, N, from);
}

// A text field of an unpacked message (UTF-16 units at offset, units wide)
// into a buffer of chars; cut to fit and always ended.
inline void GcMsgText(const void* msg, uint32_t offset, uint32_t units, wchar_t* to, uint32_t chars) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  uint32_t i = 0;
  for (; i < units && i + 1 < chars; ++i) {
    uint32_t u = p[2 * i] | p[2 * i + 1] << 8;
    if (!u)
      break;
    to[i] = (wchar_t)u;
  }
  for (uint32_t k = i; k < chars; ++k)
    to[k] = 0;
}

inline uint32_t GcMsg32(const void* msg, uint32_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint64_t GcMsg64(const void* msg, uint32_t offset) {
  return GcMsg32(msg, offset) | (uint64_t)GcMsg32(msg, offset + 4) << 32;
}
