// Stand-ins for the visibility grid and the spatial partition until they
// land: nothing is hidden (every block visible, no reflection), no
// partition is made.
#include "base/rtl/log.h"
#include "engine/map/mapvis.h"
#include "engine/map/partition.h"

namespace {
void Pending() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map visibility and partition: not built");
  }
}
}  // namespace

void MapVisReset() { Pending(); }
void MapVisShutdown() { Pending(); }
void MapVisUpdate(float, float, float, float, uint32_t* changed, uint32_t* reflectionVisible) {
  Pending();
  *changed           = 0;
  *reflectionVisible = 0;
}
void            MapVisSetAllVisible() { Pending(); }
void            MapVisRenderDebug() { Pending(); }
void            MapVisAddDebugBoxes(CArray<HGrModel>*) { Pending(); }
void            MapVisAddDebugQuad(CArray<HGrModel>*) { Pending(); }
void            MapResetVisibility() { Pending(); }
const uint32_t* MapGetVisBits(uint32_t, uint32_t, const uint32_t** end) {
  Pending();
  if (end)
    *end = nullptr;
  return nullptr;
}

IPartition* PartitionInit() {
  Pending();
  return nullptr;
}
void            PartitionFree(IPartition*) { Pending(); }
void            PartitionCreate(IPartition*, const MathRect&, uint32_t) { Pending(); }
void            PartitionClear(IPartition*) { Pending(); }
void            PartitionUpdateCircle(IPartition*, IPartitionEntry*, float, float, float) { Pending(); }
void            PartitionRemove(IPartition*, IPartitionEntry*) { Pending(); }
IPartitionRange PartitionRectToChunks(const IPartition*, const MathRect&) {
  Pending();
  return IPartitionRange{0, 0, 0, 0};
}
void     PartitionQueryRect(IPartition*, const IPartitionRange&) { Pending(); }
unsigned PartitionResultCount(const IPartition*) {
  Pending();
  return 0;
}
unsigned PartitionResultEntries(const IPartition*, unsigned, IPartitionEntry* const** outEntries) {
  Pending();
  *outEntries = nullptr;
  return 0;
}
uint32_t PartitionNextQuery(IPartition*) {
  Pending();
  return 0;
}
