// Map files from the archive or the network: loading and converting any
// bytes must refuse damage without a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/rtl/exe/file.h"
#include "engine/map/mapdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  // Maps name archive files (the props' models): the client converts them
  // with its archive open, an empty one here.
  static const bool s_archive = [] {
    std::remove("mapdata_fuzz.dat");
    FileSetDefaultArchive(ArchiveFileOpen(L"mapdata_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr));
    return true;
  }();
  (void)s_archive;
  const uint32_t bytes = (uint32_t)size;
  if (MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"fuzz.map", bytes, size ? data : nullptr, nullptr))
    MapDataDestroy(map);
  CArray<uint8_t> out;
  if (MapDataConvert(L"fuzz.map", bytes, size ? data : nullptr, MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr, &out)) {
    // What a conversion writes loads back.
    if (MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"fuzz.map", out.Count(), out.Ptr(), nullptr))
      MapDataDestroy(map);
  }
  out.Clear();
  MapDataConvert(L"fuzz.map", bytes, size ? data : nullptr, MAP_TYPE_CLIENT, MAP_STAGE_STRIP, nullptr, &out);
  return 0;
}
