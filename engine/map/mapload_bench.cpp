// Loading and converting the 63 x 63-chunk world beside a plain walk of the
// same chunk container (open, lock and unlock every chunk): the container's
// own work should stay within twice the walk's.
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

void Row(const char* name, double seconds, double reference) {
  printf("%-34s %10.3f ms   walk %8.3f ms   ratio %5.2f\n", name, seconds * 1e3, reference * 1e3,
         seconds / reference);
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
  Row("MapDataLoad (expanded)", load, walkBloat);
  Row("MapDataConvert (stripped)", convert, walkStrip);
  return 0;
}
