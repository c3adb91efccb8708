// The parts of the world map core not built yet: no partition is ever made,
// so light zones keep every light in their plain lists; no map is opened.
#include "engine/map/map.h"
#include "engine/map/partition.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "World map core: not built");
  }
}
}  // namespace

IPartition* PartitionInit() {
  NotBuilt();
  return nullptr;
}
void            PartitionFree(IPartition*) { NotBuilt(); }
void            PartitionCreate(IPartition*, const MathRect&, uint32_t) { NotBuilt(); }
void            PartitionClear(IPartition*) { NotBuilt(); }
void            PartitionUpdateCircle(IPartition*, IPartitionEntry*, float, float, float) { NotBuilt(); }
void            PartitionRemove(IPartition*, IPartitionEntry*) { NotBuilt(); }
IPartitionRange PartitionRectToChunks(const IPartition*, const MathRect&) {
  NotBuilt();
  return IPartitionRange{0, 0, 0, 0};
}
void     PartitionQueryRect(IPartition*, const IPartitionRange&) { NotBuilt(); }
unsigned PartitionResultCount(const IPartition*) {
  NotBuilt();
  return 0;
}
unsigned PartitionResultEntries(const IPartition*, unsigned, IPartitionEntry* const** outEntries) {
  NotBuilt();
  *outEntries = nullptr;
  return 0;
}
uint32_t PartitionNextQuery(IPartition*) {
  NotBuilt();
  return 0;
}

bool MapConvertTexture(uint32_t, const void*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void MapSetPref(uint32_t, uint32_t) { NotBuilt(); }
void MapApplyTerrainPrefs() { NotBuilt(); }
void MapRenderToTarget(const GrPoint3&, const GrPoint3&, const GrPoint3&, HGrTexture) { NotBuilt(); }

// Post-processing: no effects and no render targets; the scene is not
// drawn through it.
void       PostProcResetEffects() { NotBuilt(); }
void       PostProcSetBloom(float, bool) { NotBuilt(); }
void       PostProcUpdate(float) { NotBuilt(); }
HGrTexture PostProcGetRenderTarget(uint32_t) {
  NotBuilt();
  return nullptr;
}
void PostProcRender(const HGrModel*, uint32_t, const HGrModel*, uint32_t, uint32_t, uint32_t) { NotBuilt(); }

void MapClose() { NotBuilt(); }
uint32_t MapGetPref(uint32_t) {
  NotBuilt();
  return 0;
}
bool MapIsCreated() {
  NotBuilt();
  return false;
}
uint32_t MapOpen(uint32_t) {
  NotBuilt();
  return 0;
}
void MapRender() { NotBuilt(); }
void MapRenderReflection() { NotBuilt(); }
void MapSetDebugFlag(uint32_t) { NotBuilt(); }
void MapUpdate(const GrPoint3& eye, const GrPoint3&, const GrPoint3&, GrPoint3* out) {
  NotBuilt();
  *out = eye;
}
