// Stand-ins for the spatial partition until it lands: no partition is made.
#include "base/rtl/log.h"
#include "engine/map/partition.h"

namespace {
void Pending() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map partition: not built");
  }
}
}  // namespace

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
  // No result groups, so a loop over them, such as the one in FindZones, makes no pass and the
  // global settings alone apply.
  return 0;
}
unsigned PartitionResultEntries(const IPartition*, unsigned, IPartitionEntry* const** outEntries) {
  Pending();
  *outEntries = nullptr;
  // The list is set to null along with the zero count, so the caller never holds an unset pointer.
  return 0;
}
uint32_t PartitionNextQuery(IPartition*) {
  Pending();
  return 0;
}
