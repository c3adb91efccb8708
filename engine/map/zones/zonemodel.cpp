// The model facts of ground cover from a model's collision data (a file of
// its own: the chunk reader and its fuzz target need no model files).
#include "base/rtl/exe/file.h"
#include "engine/map/zones/zonesint.h"

namespace IZones {

void ZoneModelInfoRead(const wchar_t* name, ZoneModelInfo* info) {
  info->name = name;
  HFile file = ModelOpenCollisionFile(name, nullptr);
  if (!file)
    return;
  uint32_t                     flagWord = 0;
  CArray<ModelCollisionRecord> records;
  ModelReadCollisionInfo(file, nullptr, &flagWord, nullptr, &records);
  FileClose(file);
  ZoneModelInfoFromRecords(flagWord, records.Ptr(), records.Count(), info);
}

}  // namespace IZones
