// The props chunk's expansion: stripped records (angle bytes, a scale code,
// outline offsets) become records with forward and up vectors, a scale, a
// cull radius and absolute outline points; the collision pass adds the
// map's collision points, plane owners and portal points.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"
#include "engine/map/props/propsint.h"

namespace {

// Returns false so a refusal can be a single return statement. Bytes already appended to the
// output buffer stay there.
bool Fail(const char* what) {
  LogMsg(2, "Props: the stripped props chunk is refused: %s", what);
  return false;
}

// Low byte first, whatever the host's byte order; PutF below copies the float's bytes as they lie
// in memory.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
}
void PutF(std::vector<uint8_t>* out, float v) {
  uint8_t b[4];
  memcpy(b, &v, 4);
  out->insert(out->end(), b, b + 4);
}

float GetF(const uint8_t* p) { return MapGetFloat(p); }

// A stripped field: its tag byte.
bool Field(MapChunkReader* r, uint32_t tag) { return MsChunkRead(MAP_STAGE_STRIP, &r->at, r->end, tag, nullptr); }

}  // namespace

// Builds two perpendicular unit vectors from angles in radians. All zero gives forward (0, 1, 0)
// and up (0, 0, -1); from there a tilts about x, b rolls about y and c turns about z. A quarter
// turn of c alone gives forward (1, 0, 0).
void PropsAnglesToBasis(float a, float b, float c, GrPoint3* forward, GrPoint3* up) {
  const double sa = sin((double)a), ca = cos((double)a), sb = sin((double)b), cb = cos((double)b);
  const double sc = sin((double)c), cc = cos((double)c);
  *forward = {(float)(sc * cb - cc * sa * sb), (float)(cc * ca), (float)(-sc * sb - cc * sa * cb)};
  *up      = {(float)(-sb * ca), (float)(-sa), (float)(-ca * cb)};
}

// Reads the stripped fields in the fixed order 0, 4, optional 6, 255, and writes 0 to 4, 6 if
// present, and 255. On false the buffer may hold a partial chunk, so its contents must not be
// used.
bool PropsBloat(uint32_t dataLength, const void* stripData, const wchar_t* stringPack, CMsProgress* progress,
                CArray<uint8_t>* buffer) {
  ASSERTMSG(stripData && buffer, "stripData && buffer");
  MapChunkReader r{(const uint8_t*)stripData, (const uint8_t*)stripData + dataLength};
  uint32_t       magic;
  uint8_t        version;
  if (!r.U32(&magic) || !r.U8(&version) || magic != PROPS_MAGIC ||
      (version != PROPS_VERSION && version != PROPS_VERSION_ALT))
    return Fail("not a props chunk of version 17 or 18");
  // Both accepted input versions produce the same output version.
  MapPut32(buffer, PROPS_MAGIC);
  MapPut8(buffer, PROPS_VERSION);

  // Props.
  uint16_t count;
  if (!Field(&r, 0) || !r.U16(&count))
    return Fail("no props field");
  std::vector<uint8_t> records;
  // An angle byte counts 256ths of a full turn, so 64 is a quarter turn.
  const float          turn = 6.2831855f / 256.0f;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t rec[PROPS_STRIP_RECORD];
    if (!r.Bytes(rec, sizeof rec))
      return Fail("a short prop record");
    const float x = GetF(rec + 2), y = GetF(rec + 6), z = GetF(rec + 10);
    // The outline points are offsets from x and y, so a NaN or infinity here would spread into
    // them too.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
      return Fail("a prop position that is not finite");
    GrPoint3 forward, up;
    PropsAnglesToBasis(rec[14] * turn, rec[15] * turn, rec[16] * turn, &forward, &up);
    // Code 0 gives 1/128, never zero; code 128 gives about 1.004 and code 255 about 1.992.
    const float    scale = rec[17] * 1.9921875f / 256.0f + 1.0f / 128.0f;
    const uint32_t n     = rec[19];
    Put16(&records, MapGet16(rec));
    records.insert(records.end(), rec + 2, rec + 14);
    // Up goes before forward, the reverse of the basis call's argument order. The last float,
    // after the scale, starts as 0.
    for (float v : {up.x, up.y, up.z, forward.x, forward.y, forward.z, scale, 0.0f})
      PutF(&records, v);
    records.push_back(rec[18]);
    records.push_back((uint8_t)n);
    for (uint32_t k = 0; k < n; ++k) {
      uint16_t dx, dy;
      if (!r.U16(&dx) || !r.U16(&dy))
        return Fail("a prop's outline points past the chunk");
      // The offset is signed: with x = 100, a stored 0xFFF6 is -10 and gives 90.
      PutF(&records, x + (float)(int16_t)dx);
      PutF(&records, y + (float)(int16_t)dy);
    }
  }
  std::vector<PropCollisionPoint> points;
  std::vector<uint16_t>           owners;
  std::vector<GrPoint3>           ends;
  // With no props the pass is skipped and the three lists stay empty; fields 1 to 3 are still
  // written, with zero counts.
  if (count && !PropsCollisionPass(count, records.data(), (uint32_t)records.size(), stringPack, progress, &points,
                                   &owners, &ends))
    return false;  // logged
  // at carries the open field from its begin call to its end call. One variable serves all fields
  // because they never nest.
  uint32_t at;
  MsChunkBegin(MAP_STAGE_BLOAT, 0, 0, &at, buffer);
  MapPut16(buffer, count);
  if (!records.empty())
    buffer->Add((uint32_t)records.size(), records.data());
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);

  // Collision points, plane owners and portal points.
  MsChunkBegin(MAP_STAGE_BLOAT, 1, 0, &at, buffer);
  MapPut32(buffer, (uint32_t)points.size());
  for (const PropCollisionPoint& p : points) {
    MapPutFloat(buffer, p.x);
    MapPutFloat(buffer, p.y);
    MapPutFloat(buffer, p.z);
    MapPut32(buffer, p.plane);
    MapPut32(buffer, p.flags);
    MapPut16(buffer, p.portal);
    MapPut16(buffer, p.otherPlane);
  }
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);
  MsChunkBegin(MAP_STAGE_BLOAT, 2, 0, &at, buffer);
  MapPut32(buffer, (uint32_t)owners.size());
  for (uint16_t o : owners)
    MapPut16(buffer, o);
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);
  MsChunkBegin(MAP_STAGE_BLOAT, 3, 0, &at, buffer);
  MapPut32(buffer, (uint32_t)ends.size());
  // Only x and y are stored; z is dropped.
  for (const GrPoint3& e : ends) {
    MapPutFloat(buffer, e.x);
    MapPutFloat(buffer, e.y);
  }
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);

  // Ids.
  uint16_t ids;
  // The length test must precede the raw copy below, which reads straight from the input. At most
  // 4 * 65,535 bytes, so the product cannot overflow.
  if (!Field(&r, 4) || !r.U16(&ids) || r.Left() < 4u * ids)
    return Fail("no ids field, or its entries past the chunk");
  MsChunkBegin(MAP_STAGE_BLOAT, 4, 0, &at, buffer);
  MapPut16(buffer, ids);
  buffer->Add(4u * ids, r.at);
  r.at += 4u * ids;
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);

  // Texture names (optional).
  if (r.Left() && *r.at == 6) {
    uint8_t  zero;
    uint16_t names;
    if (!Field(&r, 6) || !r.U8(&zero) || zero != 0 || !r.U16(&names) || r.Left() < 4u * names)
      return Fail("a texture names field that does not start with 0 or runs past the chunk");
    MsChunkBegin(MAP_STAGE_BLOAT, 6, 0, &at, buffer);
    MapPut8(buffer, 0);
    MapPut16(buffer, names);
    buffer->Add(4u * names, r.at);
    r.at += 4u * names;
    MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);
  }

  if (!Field(&r, 255))
    return Fail("no end field");
  MsChunkBegin(MAP_STAGE_BLOAT, 255, 0, &at, buffer);
  MsChunkEnd(MAP_STAGE_BLOAT, at, buffer);
  return true;
}
