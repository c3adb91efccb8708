// Loading and converting the 63 x 63-chunk world beside a plain walk of the
// same chunk container (open, lock and unlock every chunk; and the same
// walk reading every byte): the container's own work should stay within
// twice the walk's. The chunk kinds' own parsing (30,000 locations, 2,000
// collision shapes) comes on top.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "base/services/riff.h"
#include "engine/map/mapdata.h"

namespace {

std::vector<uint8_t> ReadWorld(const char* file) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/maps/" + file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

volatile size_t s_sink;

// Opens the container and locks every chunk once.
void Walk(const std::vector<uint8_t>& file) {
  HRiff  riff = RiffOpen(RIFF_CREATE_BORROW, file.size(), file.data());
  size_t sum  = 0;
  for (size_t at = RIFF_HEADER_BYTES; at + 8 <= file.size();) {
    uint32_t id   = MapGet32(&file[at]);
    uint32_t size = MapGet32(&file[at + 4]);
    size_t   bytes;
    if (const uint8_t* p = RiffChunkLock(riff, id, &bytes)) {
      sum += p[0] + bytes;
      RiffChunkUnlock(riff, id);
    }
    at += 8 + (size_t)size;
  }
  HandleClose(riff);
  s_sink = sum;
}

// The same walk reading every byte of every chunk: what any reader of the
// chunks' contents pays at least.
void WalkBytes(const std::vector<uint8_t>& file) {
  HRiff  riff = RiffOpen(RIFF_CREATE_BORROW, file.size(), file.data());
  size_t sum  = 0;
  for (size_t at = RIFF_HEADER_BYTES; at + 8 <= file.size();) {
    uint32_t id   = MapGet32(&file[at]);
    uint32_t size = MapGet32(&file[at + 4]);
    size_t   bytes;
    if (const uint8_t* p = RiffChunkLock(riff, id, &bytes)) {
      for (size_t i = 0; i < bytes; ++i)
        sum += p[i];
      RiffChunkUnlock(riff, id);
    }
    at += 8 + (size_t)size;
  }
  HandleClose(riff);
  s_sink = sum;
}

void Row(const char* name, double seconds, double walk, double walkBytes) {
  printf("%-28s %9.3f ms   walk %7.3f ms (x %7.1f)   walk reading every byte %7.3f ms (x %5.1f)\n", name,
         seconds * 1e3, walk * 1e3, seconds / walk, walkBytes * 1e3, seconds / walkBytes);
}

}  // namespace

int main() {
  std::vector<uint8_t> strip = ReadWorld("wide.strip"), bloat = ReadWorld("wide.bloat");
  if (strip.empty() || bloat.empty()) {
    fprintf(stderr, "mapload_bench: no world test data in %s\n", OV_WORLDGEN_DIR);
    return 1;
  }
  printf("63 x 63-chunk world: stripped %zu bytes, expanded %zu bytes\n", strip.size(), bloat.size());
  const double walkBloat = BenchTime([&] { Walk(bloat); });
  const double walkStrip = BenchTime([&] { Walk(strip); });
  const double bytesBloat = BenchTime([&] { WalkBytes(bloat); });
  const double bytesStrip = BenchTime([&] { WalkBytes(strip); });
  const double load      = BenchTime([&] {
    MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"wide.map", (uint32_t)bloat.size(), bloat.data(), nullptr);
    s_sink       = map != nullptr;
    if (map)
      MapDataDestroy(map);
  });
  const double convert = BenchTime([&] {
    CArray<uint8_t> out;
    s_sink = MapDataConvert(L"wide.map", (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                            nullptr, &out);
  });
  Row("MapDataLoad (expanded)", load, walkBloat, bytesBloat);
  Row("MapDataConvert (stripped)", convert, walkStrip, bytesStrip);
  return 0;
}
