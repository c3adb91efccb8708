// Doubles of the visibility grid and the spatial partition, standing in
// for the whole of facade_pending.cpp (deleted with it when those land).
#include <cstdarg>
#include <cstdio>

#include "engine/map/mapfacadetest.h"
#include "engine/map/mapvis.h"
#include "engine/map/partition.h"

namespace {
using FacadeDoubles::Get;
// The other double file keeps its own recorder in an unnamed namespace, so this one needs a copy.
// Both append to the same list, which keeps visibility calls in sequence with the rest.
void Call(const char* format, ...) {
  char    text[200];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  Get().calls.push_back(text);
}
}  // namespace

// Visibility.
void MapVisReset() { Call("MapVisReset"); }
void MapVisShutdown() { Call("MapVisShutdown"); }
// Both flags are taken from State at each update, so a test must set them before MapUpdate.
// Neither output pointer may be null. Of the four numbers just the height is recorded; a water
// level of 25 shows up as -25.
void MapVisUpdate(float, float, float, float height, bool* changed, bool* reflectionVisible) {
  Call("MapVisUpdate %g", height);
  *changed           = Get().visChanged != 0;
  *reflectionVisible = Get().visReflection != 0;
}
void            MapVisSetAllVisible() { Call("MapVisSetAllVisible"); }
void            MapVisRenderDebug() { Call("MapVisRenderDebug"); }
void            MapVisAddDebugBoxes(CArray<HGrModel>*) { Call("MapVisAddDebugBoxes"); }
void            MapVisAddDebugQuad(CArray<HGrModel>*) { Call("MapVisAddDebugQuad"); }
void            MapResetVisibility() { Call("MapResetVisibility"); }
// Null for both start and end forms an empty range, so a loop over the bits runs zero times.
const uint32_t* MapGetVisBits(uint32_t, uint32_t, const uint32_t** end) {
  if (end)
    *end = nullptr;
  return nullptr;
}


// The partition is a null pointer, which works because none of the functions below reads through
// it.
IPartition*     PartitionInit() { return nullptr; }
void            PartitionFree(IPartition*) {}
void            PartitionCreate(IPartition*, const MathRect&, uint32_t) {}
void            PartitionClear(IPartition*) {}
void            PartitionUpdateCircle(IPartition*, IPartitionEntry*, float, float, float) {}
void            PartitionRemove(IPartition*, IPartitionEntry*) {}
IPartitionRange PartitionRectToChunks(const IPartition*, const MathRect&) { return IPartitionRange{0, 0, 0, 0}; }
void            PartitionQueryRect(IPartition*, const IPartitionRange&) {}
unsigned        PartitionResultCount(const IPartition*) { return 0; }
// The null array goes with a count of 0, so callers must loop by the count.
unsigned        PartitionResultEntries(const IPartition*, unsigned, IPartitionEntry* const** outEntries) {
  *outEntries = nullptr;
  return 0;
}
uint32_t PartitionNextQuery(IPartition*) { return 0; }
