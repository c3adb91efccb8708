// Collision files on any bytes: the input is a collision file (a chunk
// container; the generator's files seed it) read by the info and plane
// readers, whose planes then go through the debug view's polygon clipping;
// then the input's bytes as plane records of one layer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "engine/model/mdldebug.h"
#include "engine/model/model.h"

namespace {

void Clip(const ModelCollisionPlane* planes, uint32_t count) {
  std::vector<GrPoint3> poly;
  for (uint32_t i = 0; i < count && i < 64; ++i)
    MdlDebugPlanePolygon(planes, count < 64 ? count : 64, i, &poly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* kPath = "mdlcollision_fuzz.col";
  if (FILE* f = fopen(kPath, "wb")) {
    if (size)
      fwrite(data, 1, size, f);
    fclose(f);
    HFile file = ModelOpenCollisionFile(L"mdlcollision_fuzz.col", nullptr);
    if (file) {
      uint32_t                     second = 0, flag = 0;
      CArray<ModelOutlineEntry>    outlines;
      CArray<ModelCollisionRecord> records;
      ModelReadCollisionInfo(file, &second, &flag, &outlines, &records);
      CArray<uint8_t>             flags;
      CArray<uint32_t>            counts;
      CArray<ModelCollisionPlane> planes;
      ModelReadCollisionPlanes(file, &flags, &counts, &planes);
      uint32_t first = 0;
      for (uint32_t r = 0; r < counts.Count(); ++r) {
        Clip(planes.Ptr() + first, counts[r]);
        first += counts[r];
      }
      FileClose(file);
    }
  }
  std::vector<ModelCollisionPlane> raw(size / sizeof(ModelCollisionPlane));
  if (!raw.empty()) {
    memcpy(raw.data(), data, raw.size() * sizeof(ModelCollisionPlane));
    Clip(raw.data(), (uint32_t)raw.size());
  }
  return 0;
}
