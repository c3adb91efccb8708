// Map parameters (world rect, flags, GUID) and the mission's start points.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/mapdata.h"
#include "engine/model/model.h"

// Turns raw chunk bytes into map parameters and mission start points, and fills both with defaults
// for a new map. MapParamsLoad reads into a local and copies it out last, so a refused chunk
// leaves the caller's parameters alone. MapMissionLoad clears its lists once the header is
// accepted, then keeps the lists that fit. Both check the size before reading a field. The
// parameters also drive the model code's global texture cache switch.
static_assert(MAP_PARAMS_BYTES == 5 + 16 + 4 + 16);

namespace {

constexpr float kPi = 3.1415927f;

// A rect the other modules can work in: finite, not empty, whole chunks and
// at most MAP_CHUNKS_MAX chunks a side.
bool RectIsSound(const MathRect& r) {
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
    return false;
  if (!(r.x1 > r.x0) || !(r.y1 > r.y0))
    return false;
  // Worked out in double, so that the difference of two large floats is not rounded before the
  // comparison.
  const double limit = (double)MAP_CHUNKS_MAX * MAP_CHUNK_DIMS;
  const double w = (double)r.x1 - r.x0, h = (double)r.y1 - r.y0;
  if (w > limit || h > limit)
    return false;
  // fmod of a negative multiple is -0, which compares equal to 0, so rects around the origin pass.
  for (double v : {(double)r.x0, (double)r.y0, (double)r.x1, (double)r.y1})
    if (std::fmod(v, (double)MAP_CHUNK_DIMS) != 0)
      return false;
  return true;
}

}  // namespace

uint32_t MapGuidMask(const wchar_t* name) {
  // An empty name would make name + 1 point past its terminator.
  ASSERTMSG(name && name[0], "filename[0]");
  return (StrHash(name + 1) * 2) ^ StrHash(name);
}

void MapParamsInit(MapParams* params, float width, float height) {
  const int32_t nx = (int32_t)std::lround(width / MAP_CHUNK_DIMS);
  const int32_t ny = (int32_t)std::lround(height / MAP_CHUNK_DIMS);
  ASSERTMSG((float)nx * MAP_CHUNK_DIMS == width, "chunkDims.x * CHUNK_DIMS == dims.x");
  ASSERTMSG((float)ny * MAP_CHUNK_DIMS == height, "chunkDims.y * CHUNK_DIMS == dims.y");
  // Integer halves put the extra chunk of an odd count on the positive side: 5 chunks run from -2
  // to 3.
  params->rect  = MathRect{-(float)(nx / 2) * MAP_CHUNK_DIMS, -(float)(ny / 2) * MAP_CHUNK_DIMS,
                          (float)(nx - nx / 2) * MAP_CHUNK_DIMS, (float)(ny - ny / 2) * MAP_CHUNK_DIMS};
  params->flags = 0x03000000 | MAP_FLAG_TEX_CACHE;
  memset(params->guid, 0, sizeof(params->guid));
  ModelSetTexCacheFlag(1);
}

bool MapParamsLoad(MapParams* params, const wchar_t* name, uint32_t bytes, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || bytes == 16 || bytes < MAP_PARAMS_BYTES || MapGet32(p) != MAP_PARAMS_SIGNATURE ||
      p[4] != MAP_PARAMS_VERSION)
    return false;
  MapParams read;
  read.rect = MathRect{MapGetFloat(p + 5), MapGetFloat(p + 9), MapGetFloat(p + 13), MapGetFloat(p + 17)};
  if (!RectIsSound(read.rect)) {
    LogMsg(2, "Map parameters: rect (%g, %g, %g, %g) is not whole chunks of a usable map", (double)read.rect.x0,
           (double)read.rect.y0, (double)read.rect.x1, (double)read.rect.y1);
    return false;
  }
  read.flags = MapGet32(p + 21);
  for (int i = 0; i < 4; ++i)
    read.guid[i] = MapGet32(p + 25 + 4 * i);
  // A top byte of 0 is raised to 1 and switches the texture cache off: 0x00000005 becomes
  // 0x01000005. Other values leave the model code's switch as it is.
  if (read.flags < 0x01000000) {
    read.flags |= 0x01000000;
    ModelSetTexCacheFlag(0);
  }
  // From a top byte of 3 on, the flag is forced on, as MapParamsInit has it; for 1 and 2 the
  // stored bit stands.
  if ((read.flags >> 24) > 2)
    read.flags |= MAP_FLAG_TEX_CACHE;
  // The stored GUID words are XORed with the name's mask, so the result depends on the name passed
  // in.
  const uint32_t mask = MapGuidMask(name);
  for (uint32_t& word : read.guid)
    word ^= mask;
  *params = read;
  return true;
}

void MapMissionClear(MapMission* mission) {
  for (CArray<MapMissionStart>& list : mission->starts)
    list.Clear();
}

void MapMissionInit(MapMission* mission) {
  // Without this a second call would add another start to each list.
  MapMissionClear(mission);
  for (CArray<MapMissionStart>& list : mission->starts)
    list.Add(MapMissionStart{0, 0, 0, 0});
  const float position[3] = {0, 0, -7000}, facing[3] = {0, 1, 0};
  memcpy(mission->position, position, sizeof(position));
  memcpy(mission->facing, facing, sizeof(facing));
}

bool MapMissionLoad(MapMission* mission, uint32_t bytes, const void* data) {
  const uint8_t* p   = static_cast<const uint8_t*>(data);
  // 29 bytes are the signature and version (5), the position (12) and the facing (12).
  if (!p || bytes < 29 || MapGet32(p) != MAP_MISSION_SIGNATURE || p[4] != MAP_MISSION_VERSION)
    return false;
  const uint8_t* end = p + bytes;
  MapMissionClear(mission);
  for (int i = 0; i < 3; ++i) {
    mission->position[i] = MapGetFloat(p + 5 + 4 * i);
    mission->facing[i]   = MapGetFloat(p + 17 + 4 * i);
  }
  const uint8_t* cursor = p + 29;
  for (uint32_t type = 0; type < 2; ++type) {
    if (end - cursor < 2)
      break;
    const uint32_t count = MapGet16(cursor);
    // Compares sizes and not pointers, so a large count cannot form an address beyond the data.
    if ((size_t)(end - cursor - 2) < (size_t)count * MAP_MISSION_RECORD) {
      // A list that does not fit is skipped.
      cursor = end;
      break;
    }
    cursor += 2;
    for (uint32_t i = 0; i < count; ++i, cursor += MAP_MISSION_RECORD) {
      MapMissionStart s;
      // Read as signed whole numbers, so that negative coordinates survive the conversion.
      s.x     = (float)(int32_t)MapGet32(cursor);
      s.y     = (float)(int32_t)MapGet32(cursor + 4);
      // The signed byte maps 127 to pi and -127 to -pi; 64 gives about 1.58.
      s.angle = (float)(int8_t)cursor[8] * kPi / 127.0f;
      s.value = MapGet32(cursor + 9);
      mission->starts[type].Add(s);
    }
  }
  // The third list holds float positions alone, so angle and value are 0. If it does not fit it
  // stays empty and the load still succeeds.
  if (end - cursor >= 2) {
    const uint32_t count = MapGet16(cursor);
    if ((size_t)(end - cursor - 2) >= (size_t)count * MAP_MISSION_RECORD_XY) {
      cursor += 2;
      for (uint32_t i = 0; i < count; ++i, cursor += MAP_MISSION_RECORD_XY)
        mission->starts[2].Add(MapMissionStart{MapGetFloat(cursor), MapGetFloat(cursor + 4), 0, 0});
    }
  }
  return true;
}
