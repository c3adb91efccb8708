// The zone chunk's stripped form expanded: names dropped from the
// definitions, altitudes from their 16-bit codes, coverage grids computed.
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/map/zones/zonesint.h"

namespace IZones {
namespace {

// Rewrites a stripped zone chunk in the expanded layout, a Cursor reading the input front to back
// while Out appends to the caller's buffer. Definitions lose their names and the model list is
// copied as it is. Zones are all read and held first, because each record carries the offset of
// its coverage grid and the grids go out together in a later field. A refusal returns false at
// once and leaves in the buffer whatever was appended before it.
struct Out {
  std::vector<uint8_t>* b;
  void                  Put(const void* p, size_t n) { b->insert(b->end(), (const uint8_t*)p, (const uint8_t*)p + n); }
  void                  U8(uint32_t v) { b->push_back((uint8_t)v); }
  void                  U32(uint32_t v) { Put(&v, 4); }
  void                  F32(float v) { Put(&v, 4); }
  // Returns the offset just past a zero length, for Patch to fill once the content is written.
  // With 8 bytes in the buffer the tag lands at 8, the length at 9 to 12, and 13 is returned. An
  // offset survives the reallocations that would break a pointer.
  size_t                Field(uint32_t tag) {
    U8(tag);
    U32(0);
    return b->size();
  }
  void Patch(size_t at) {
    uint32_t n = (uint32_t)(b->size() - at);
    memcpy(b->data() + at - 4, &n, 4);
  }
};

bool Fail(const char* what) {
  LogMsg(2, "Zones: the stripped zone chunk is refused: %s", what);
  return false;
}

// A field copied whole: its tag byte, its length and that many bytes.
bool Copy(Cursor* in, Out* out) {
  uint32_t tag, length;
  if (!in->U8(&tag) || !in->U32(&length) || in->Left() < length)
    return false;
  out->U8(tag);
  out->U32(length);
  out->Put(in->at, length);
  in->at += length;
  return true;
}

// The zero offset and rectangle are what a zone without a usable polygon is written with, so it
// has an empty grid.
struct StrippedZone {
  uint32_t           def, seed, v;
  float              altitude;
  std::vector<float> xy;
  uint32_t           offset = 0;
  int32_t            rect[4] = {};
};

}  // namespace

bool BloatChunk(const float mapRect[4], uint32_t length, const uint8_t* bytes, std::vector<uint8_t>* buffer) {
  Cursor   in{bytes, bytes + (bytes ? length : 0)};
  Out      out{buffer};
  uint32_t magic, version, tag, ignored, count;
  if (!in.U32(&magic) || !in.U8(&version) || magic != ZONE_CHUNK_MAGIC || version != ZONE_CHUNK_VERSION)
    return Fail("not a zone chunk of version 10");
  out.U32(magic);
  out.U32(version);
  // Definitions: the names dropped.
  if (!in.U8(&tag) || tag != 1 || !in.U32(&ignored) || !in.U32(&count))
    return Fail("no definitions field");
  size_t at = out.Field(1);
  out.U32(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id, t, b;
    if (!in.U32(&id))
      return Fail("a short definition");
    for (;;) {  // the zero-terminated UTF-16 name
      uint16_t c;
      if (!in.Take(&c, 2))
        return Fail("a definition name without its end");
      if (!c)
        break;
    }
    if (!in.U32(&t) || !in.U32(&b))
      return Fail("a short definition");
    // A layer takes six 4-byte values and a pattern byte, 25 in all; a model takes a threshold and
    // flags, 8. One layer with two models gives 41. The 64-bit sum keeps large counts from
    // wrapping past the check below.
    const uint64_t arrays = (uint64_t)t * 25 + (uint64_t)b * 8;
    if (arrays >= in.Left())  // the arrays end before the data does
      return Fail("a definition's arrays past the chunk");
    out.U32(id);
    out.U32(t);
    out.U32(b);
    out.Put(in.at, (size_t)arrays);
    in.at += arrays;
  }
  out.Patch(at);
  if (!Copy(&in, &out))
    return Fail("no model list field");
  // Zones: read them all, then their grids, then the records.
  if (!in.U8(&tag) || tag != 3 || !in.U32(&ignored) || !in.U32(&count))
    return Fail("no zones field");
  std::vector<StrippedZone> zones;
  std::vector<BspNode>      nodes;
  std::vector<uint8_t>      coverage;
  for (uint32_t i = 0; i < count; ++i) {
    StrippedZone z;
    uint16_t     code;
    if (!in.U32(&z.def) || !in.U8(&z.seed) || !in.Take(&code, 2) || !in.U32(&z.v))
      return Fail("a short zone");
    if ((uint64_t)z.v * 8 > in.Left())
      return Fail("a zone's vertices past the chunk");
    // The factor is 50,000 / 65,536, so code 0 gives -25,000 and code 32,768 gives 0.
    z.altitude = (float)code * 0.762939453125f - 25000.0f;
    z.xy.resize((size_t)z.v * 2);
    in.Take(z.xy.data(), z.xy.size() * 4);
    // An unusable zone is still written, keeping the count and the order true; it only goes
    // without a tree and a grid.
    bool usable = z.v >= 3 && z.v <= ZONE_MAX_VERTICES;
    for (float c : z.xy)
      usable = usable && std::isfinite(c);
    if (usable) {
      nodes.clear();
      uint32_t root = BspBuild(&nodes, z.xy.data(), z.v);
      z.offset      = CoverageCompute(nodes, root, z.xy.data(), z.v, mapRect, &coverage, z.rect);
    }
    zones.push_back(std::move(z));
  }
  at = out.Field(3);
  out.U32(count);
  // Patching before the records are appended fixes the length at 4, which ReadZones counts on when
  // it steps to the first record.
  out.Patch(at);  // the count only
  for (const StrippedZone& z : zones) {
    out.U32(z.def);
    out.U8(z.seed);
    out.F32(z.altitude);
    out.U32(z.v);
    out.Put(z.xy.data(), z.xy.size() * 4);
    out.U32(z.offset);
    for (int32_t r : z.rect)
      out.U32((uint32_t)r);
  }
  at = out.Field(4);
  out.Put(coverage.data(), coverage.size());
  out.Patch(at);
  if (!Copy(&in, &out))
    return Fail("no end field");
  return true;
}

}  // namespace IZones
