#pragma once
// A bounds-checked reader of a map chunk's little-endian fields: each read
// fails, taking nothing, when the bytes left are too few.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct MapChunkReader {
  const uint8_t* at;
  const uint8_t* end;
  size_t         Left() const { return (size_t)(end - at); }
  bool           Bytes(void* out, size_t n) {
    if (Left() < n)
      return false;
    memcpy(out, at, n);
    at += n;
    return true;
  }
  bool U8(uint8_t* v) { return Bytes(v, 1); }
  bool U16(uint16_t* v) {
    uint8_t b[2];
    if (!Bytes(b, 2))
      return false;
    *v = (uint16_t)(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4))
      return false;
    *v = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
  }
  bool F32(float* v) {
    uint32_t u;
    if (!U32(&u))
      return false;
    memcpy(v, &u, 4);
    return true;
  }
  // The header of a chunk of one field (signature, version, field tag 0,
  // record count): null when it is this chunk's, else why not.
  const char* Header(uint32_t signature, uint32_t version, uint16_t* count) {
    uint32_t sig, ver;
    uint8_t  tag;
    if (!U32(&sig) || !U32(&ver) || !U8(&tag) || !U16(count))
      return "the header runs past the data";
    if (sig != signature)
      return "wrong signature";
    if (ver != version)
      return "wrong version";
    if (tag != 0)
      return "wrong field tag";
    return nullptr;
  }
  // The field list's end tag (255): null when it is there, else why not.
  const char* EndTag() {
    uint8_t tag;
    if (!U8(&tag))
      return "the end tag runs past the data";
    return tag == 255 ? nullptr : "wrong end tag";
  }
};
