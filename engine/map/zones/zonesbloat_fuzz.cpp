// Fuzz target: stripped zone chunks expanded, then read. An input whose
// first byte is odd is the stripped chunk itself; otherwise its 3-byte
// groups overwrite bytes of a sound one (position low, high, value). An
// expansion that succeeds must read back with every zone's grid inside the
// bitmap.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/map/zones/zonesint.h"

namespace {
std::vector<uint8_t> Sound() {
  std::vector<uint8_t> b;
  auto put = [&](const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto f32 = [&](float v) { put(&v, 4); };
  u32(IZones::ZONE_CHUNK_MAGIC);
  b.push_back(10);
  b.push_back(1), u32(0), u32(1);                // definitions: one
  u32(2), b.push_back('N'), b.push_back(0), b.push_back(0), b.push_back(0);  // id 2, name "N"
  u32(1), u32(1);                                // one layer, one model
  u32(0), f32(20), f32(5), f32(0.5f), f32(0.1f);
  b.push_back(1);
  u32(1), f32(1), u32(0);
  b.push_back(2), u32(6), b.push_back(1), u32(0), b.push_back(5);  // model list
  b.push_back(3), u32(0), u32(2);                                  // two zones
  const float tri[] = {0, 0, 0, 700, 900, 300}, quad[] = {-400, -400, -400, 100, 100, 100, 100, -400};
  u32(2), b.push_back(7), b.push_back(0x34), b.push_back(0x12), u32(3), put(tri, sizeof(tri));
  u32(2), b.push_back(8), b.push_back(0), b.push_back(0x80), u32(4), put(quad, sizeof(quad));
  b.push_back(255), u32(0);
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  std::vector<uint8_t> chunk;
  if (size && (data[0] & 1)) {
    chunk.assign(data + 1, data + size);
  } else {
    chunk = Sound();
    for (size_t i = 1; i + 3 <= size; i += 3)
      chunk[(data[i] | data[i + 1] << 8) % chunk.size()] = data[i + 2];
  }
  const float          map[4] = {-6144, -6144, 6144, 6144};
  std::vector<uint8_t> out;
  // The sound chunk itself (an empty input: the seed testdata/zonesbloat_fuzz/sound_chunk)
  // must expand and read with both zones.
  const bool       sound = size == 0;
  IZones::ZoneData d;
  if (!IZones::BloatChunk(map, (uint32_t)chunk.size(), chunk.empty() ? nullptr : chunk.data(), &out) ||
      !IZones::ReadExpandedChunk(&d, (uint32_t)out.size(), out.data(), L"a.mdl\0")) {
    if (sound)
      abort();
    return 0;
  }
  if (sound && d.zones.size() != 2)
    abort();
  for (const IZones::Zone& z : d.zones) {
    const int64_t w = (int64_t)z.rect[2] - z.rect[0], h = (int64_t)z.rect[3] - z.rect[1];
    if (w < 0 || h < 0 || w % 4 || (uint64_t)z.coverageOffset + (uint64_t)(w / 4 * h) > d.coverage.size())
      abort();
    // A grid lies over the map (64 cells a side each way).
    if (w && (z.rect[0] < -32 || z.rect[2] > 36 || z.rect[1] < -32 || z.rect[3] > 32))
      abort();
  }
  return 0;
}
