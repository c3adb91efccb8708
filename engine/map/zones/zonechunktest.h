/*
 * Builds the bytes of an expanded zone chunk from plain records that a caller can alter first.
 * Sound() fills a Chunk, and Bytes() runs it through a Writer as tagged fields 1 to 4 followed by
 * tag 255. No value is checked on the way, so a record that contradicts itself gives a chunk that
 * contradicts itself in the same place. Numbers are copied from memory, in the byte order of the
 * machine that runs the code.
 */
#pragma once
// Expanded zone chunks written field by field from the format's table, for
// the chunk tests and the fuzz target: a sound chunk and its dependency
// list, and the records to change before writing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/map/zones/zonesint.h"

namespace zonetest {

struct Writer {
  std::vector<uint8_t> b;
  void   U8(uint32_t v) { b.push_back((uint8_t)v); }
  void   U32(uint32_t v) { Put(&v, 4); }
  void   F32(float v) { Put(&v, 4); }
  void   Put(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
  // Writes the tag and a zero length, and returns the offset of the first payload byte, which
  // Patch() needs to find the length again.
  size_t Field(uint32_t tag) {
    U8(tag);
    U32(0);
    return b.size();
  }
  // The length covers the payload only, not the tag or the length itself. Field 2 of Sound() comes
  // to 1 + 4 x 4 + 2 = 19.
  void Patch(size_t at) {
    uint32_t n = (uint32_t)(b.size() - at);
    memcpy(&b[at - 4], &n, 4);
  }
};

struct DefRec {
  uint32_t              id;
  std::vector<float>    spacings;  // one layer each
  std::vector<uint32_t> models;    // per layer
  uint8_t               pattern = 0;
  float                 scale   = 0.25f;
  int32_t               declared = -1;  // B as written; -1: the sum
};
struct ZoneRec {
  uint32_t                          def;
  uint32_t                          seed;
  float                             altitude;
  std::vector<std::pair<float, float>> vertices;
  uint32_t                          offset;
  int32_t                           rect[4];
};
struct Chunk {
  std::vector<DefRec>   defs;
  std::vector<uint32_t> listIndices;
  std::vector<uint8_t>  listCodes;
  std::vector<ZoneRec>  zones;
  std::vector<uint8_t>  coverage;
  uint32_t              magic = IZones::ZONE_CHUNK_MAGIC, version = IZones::ZONE_CHUNK_VERSION;

  std::vector<uint8_t> Bytes() const {
    Writer w;
    w.U32(magic);
    w.U32(version);
    size_t at = w.Field(1);
    w.U32((uint32_t)defs.size());
    for (const DefRec& d : defs) {
      uint32_t t = (uint32_t)d.spacings.size(), sum = 0;
      for (uint32_t m : d.models)
        sum += m;
      w.U32(d.id);
      w.U32(t);
      // Only the written count follows `declared`. The arrays below keep the real sum, so
      // declaring 3 over layers that sum to 2 makes the count disagree with the data.
      w.U32(d.declared < 0 ? sum : (uint32_t)d.declared);
      for (uint32_t i = 0; i < t; ++i) w.U32(1);
      for (float s : d.spacings) w.F32(s);
      for (float s : d.spacings) w.F32(s / 2);
      for (uint32_t i = 0; i < t; ++i) w.F32(0.5f);
      for (uint32_t i = 0; i < t; ++i) w.F32(d.scale);
      for (uint32_t i = 0; i < t; ++i) w.U8(d.pattern);
      for (uint32_t m : d.models) w.U32(m);
      // Rises over the whole definition, not per layer: a sum of 3 gives 1/3, 2/3, 1. A sum of 0
      // skips the loop and so the division.
      for (uint32_t i = 0; i < sum; ++i) w.F32((float)(i + 1) / (float)sum);
      for (uint32_t i = 0; i < sum; ++i) w.U32(0x4);
    }
    w.Patch(at);
    at = w.Field(2);
    // One byte: 256 entries would be written with a count of 0.
    w.U8((uint32_t)listIndices.size());
    for (uint32_t i : listIndices) w.U32(i);
    w.Put(listCodes.data(), listCodes.size());
    w.Patch(at);
    at = w.Field(3);
    w.U32((uint32_t)zones.size());
    w.Patch(at);  // the count only
    for (const ZoneRec& z : zones) {
      w.U32(z.def);
      // Only the low byte of the seed is kept, so 255 is the largest that survives.
      w.U8(z.seed);
      w.F32(z.altitude);
      w.U32((uint32_t)z.vertices.size());
      for (auto [x, y] : z.vertices) {
        w.F32(x);
        w.F32(y);
      }
      w.U32(z.offset);
      for (int32_t r : z.rect) w.U32((uint32_t)r);
    }
    at = w.Field(4);
    w.Put(coverage.data(), coverage.size());
    w.Patch(at);
    w.Field(255);
    return w.b;
  }
};

// The first point lies at (cx + 300, cy) and is not repeated at the end.
inline std::vector<std::pair<float, float>> Ring(int n, float cx = 1000, float cy = 1000) {
  std::vector<std::pair<float, float>> v;
  for (int i = 0; i < n; ++i)
    v.push_back({cx + 300 * std::cos(6.2831853f * i / n), cy + 300 * std::sin(6.2831853f * i / n)});
  return v;
}

// Two definitions (two layers and one), five names; a model list naming
// names 4, 0, 4 (repeated), 2; zones of 100, 101 and 3 vertices.
inline Chunk Sound() {
  Chunk c;
  c.defs = {{5, {4.0f, 100.0f}, {2, 1}}, {9, {20.0f}, {2}}};
  c.listIndices = {4, 0, 4, 2};
  c.listCodes   = {0x20, 0xF7};  // codes 0, 2, 7, 15
  c.zones       = {{5, 17, 99.5f, Ring(100), 0, {3, 3, 7, 7}},
                   {9, 1, 0, Ring(101), 0, {3, 3, 7, 7}},
                   {9, 255, -42.4f, Ring(3), 4, {4, 4, 8, 5}}};
  c.coverage.assign(5, 0xFF);
  return c;
}
// The last explicit zero ends the fifth name and the literal's own terminator ends the list.
inline const wchar_t kDeps[] = L"a.mdl\0b.mdl\0c.mdl\0D.mdl\0e.mdl\0";

}  // namespace zonetest
