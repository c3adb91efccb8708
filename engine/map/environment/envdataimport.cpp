// The environment chunk: tables of settings blocks (each distinct value
// once), the global environment and the zones as row indices into them,
// tags and zone polygons. Names are indices into the name list the map
// loader hands over beside the chunk. Every index, count and float is
// checked: a chunk that breaks any rule is refused whole (logged).
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envchunk.h"
#include "engine/map/mapchunk.h"

// Defined in envapi.cpp; EnvReadChunk uses it to drop a partly read environment.
void EnvFree(Environment* env);

namespace {

constexpr float kTwoPi  = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Built byte by byte, so the little-endian fields may lie at any address and read the same on any
// host.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
// Copies the bits instead of casting the pointer, which would break the alignment and aliasing
// rules.
float    GetFloat(const uint8_t* p) {
  uint32_t u = Get32(p);
  float    f;
  memcpy(&f, &u, 4);
  return f;
}
// Divides by 256, so 128 gives 0.5 and 255 gives about 0.996; 1 is not reachable.
float Frac(uint8_t b) { return (float)b / 256.0f; }

// The rows point into the chunk itself, so its bytes must stay in place until reading ends.
struct Table {
  const uint8_t* rows  = nullptr;
  uint32_t       count = 0;
};

// The state of one read. The cursor moves past a count or a run of rows only after it is known to
// fit before end, and the names are borrowed from the caller's list until they are interned.
struct Reader {
  const uint8_t*               cursor;
  const uint8_t*               end;
  CArray<const wchar_t*>       names;
  // Must be settled from the header before the sky table is read, because RowBytes uses it to step
  // through that table.
  uint32_t                     skyRow = ENV_ROW_SKY;
  Table                        tables[ENV_TABLES];
  Environment*                 env;
  const char*                  fault = nullptr;

  // Keeps the first fault only, so the log names the original cause. The false result lets callers
  // fail and return in one statement.
  bool Fail(const char* what) {
    if (!fault)
      fault = what;
    return false;
  }
  bool Tag(uint32_t tag) {
    return MsChunkRead(MAP_STAGE_STRIP, &cursor, end, tag, nullptr) || Fail("a field is missing or out of order");
  }
  bool Count(uint32_t* n) {
    if (end - cursor < 2)
      return Fail("a count runs past the end");
    *n = Get16(cursor);
    cursor += 2;
    return true;
  }
  // Compares in 64 bits before the cursor moves. Zero rows succeed and consume nothing.
  bool Rows(uint32_t n, uint32_t rowBytes, const uint8_t** rows) {
    if ((uint64_t)(end - cursor) < (uint64_t)n * rowBytes)
      return Fail("rows run past the end");
    *rows = cursor;
    cursor += (size_t)n * rowBytes;
    return true;
  }
  // 0xFFFF stands for no name. Any other index must lie in the list, and the pointer handed out
  // still belongs to that list.
  bool Name(const uint8_t* p, EnvName* out) {
    const uint16_t i = Get16(p);
    if (i == 0xFFFF) {
      *out = nullptr;
      return true;
    }
    if (i >= names.Count())
      return Fail("a name index is out of range");
    *out = names[i];
    return true;
  }
};

// Table 5 is the sky, whose row length depends on the sub-version, so its entry in kRows is not
// used.
uint32_t RowBytes(const Reader& r, uint32_t table) {
  static const uint32_t kRows[ENV_TABLES] = {ENV_ROW_CLOUD, ENV_ROW_SCREEN, ENV_ROW_HAZE,  ENV_ROW_LIGHTS,
                                             ENV_ROW_EXTRA, ENV_ROW_SKY,    ENV_ROW_WATER, ENV_ROW_WIND};
  return table == 5 ? r.skyRow : kRows[table];
}

// The chain stops at the first failure. The count is stored only after the rows are known to fit,
// so Fill can rely on it as a bound.
bool ReadTable(Reader* r, uint32_t table) {
  uint32_t n;
  return r->Tag(table) && r->Count(&n) && r->Rows(n, RowBytes(*r, table), &r->tables[table].rows) &&
         (r->tables[table].count = n, true);
}

// Fills the settings from an environment definition (eight row indices);
// names point into the name list (not interned yet).
bool Fill(Reader* r, const uint8_t* def, EnvSettings* s, uint32_t* overrides) {
  // The bits stand in table order, because bit t is set from the row index of table t.
  static const uint32_t kBits[ENV_TABLES] = {ENV_OVERRIDE_CLOUD,  ENV_OVERRIDE_SCREEN, ENV_OVERRIDE_HAZE,
                                             ENV_OVERRIDE_LIGHTS, ENV_OVERRIDE_EXTRA,  ENV_OVERRIDE_SKY,
                                             ENV_OVERRIDE_WATER,  ENV_OVERRIDE_WIND};
  const uint8_t* row[ENV_TABLES];
  *overrides = 0;
  // All eight rows are located before any is read. Row 0 means the group is not overridden, yet it
  // must still exist, so an empty table makes any definition fail.
  for (uint32_t t = 0; t < ENV_TABLES; ++t) {
    const uint32_t i = Get16(def + 2 * t);
    if (i >= r->tables[t].count)
      return r->Fail("a row index is out of range");
    row[t] = r->tables[t].rows + (size_t)i * RowBytes(*r, t);
    if (i)
      *overrides |= kBits[t];
  }
  const uint8_t* p = row[0];
  s->cloudOpacity     = Frac(p[0]);
  s->cloudTerrainFade = Frac(p[1]);
  s->cloudAltitude    = (float)Get32(p + 2);
  // Maps the byte to 1 up to just under 16: 0 gives 1, 128 gives 8.5.
  s->cloudTexScale    = (float)p[6] * 15.0f / 256.0f + 1.0f;
  s->cloudWindScroll  = Frac(p[7]);
  if (!r->Name(p + 8, &s->cloudTexture))
    return false;
  p             = row[1];
  s->bloom      = Frac(p[0]);
  s->saturation = Frac(p[1]);
  s->tintAmount = Frac(p[2]);
  memcpy(s->tintColor, p + 3, 3);
  p = row[2];
  memcpy(s->hazeColor, p, 3);
  s->hazeNear   = (float)Get32(p + 3);
  s->hazeFar    = (float)Get32(p + 7);
  // Signed, unlike the haze distances above: the range may be negative, as in the defaults.
  s->rangeStart = (float)(int32_t)Get32(p + 11);
  s->rangeEnd   = (float)(int32_t)Get32(p + 15);
  p             = row[3];
  memcpy(s->ambientColor, p, 3);
  s->ambientIntensity = Frac(p[3]);
  memcpy(s->sunColor, p + 4, 3);
  s->sunIntensity = Frac(p[7]);
  if (!r->Name(row[4], &s->extraName))
    return false;
  p       = row[5];
  s->skyA = Frac(p[0]);
  if (!r->Name(p + 1, &s->skyRamp) || !r->Name(p + 3, &s->skyCloud1) || !r->Name(p + 5, &s->skyCloud2) ||
      !r->Name(p + 7, &s->sunTexture))
    return false;
  s->skyC       = Frac(p[9]);
  // An unsigned word centred on 32768: 0 gives -1, 32768 gives 0 and 65535 just under 1.
  s->skyScroll1 = (float)Get16(p + 10) / 32768.0f - 1.0f;
  s->skyScroll2 = (float)Get16(p + 12) / 32768.0f - 1.0f;
  s->sunSize    = Frac(p[14]);
  // Byte 15 exists only in the long row; reading it in a short one would take the next row's first
  // byte.
  s->skyB       = r->skyRow == ENV_ROW_SKY_LONG ? Frac(p[15]) : 0.0f;
  p             = row[6];
  if (p[0] > 3)
    return r->Fail("a water kind is above 3");
  s->waterKind   = p[0];
  // Only the low three bits are kept, and bytes 2 to 4 of the row are not read. The height starts
  // at 5, the nine values at 9, the colours at 45 and 49 and the names at 53 and 55, which fills
  // the 57 bytes.
  s->waterFlags  = p[1] & 7u;
  s->waterHeight = GetFloat(p + 5);
  for (int i = 0; i < 9; ++i)
    s->waterValues[i] = GetFloat(p + 9 + 4 * i);
  memcpy(s->waterColor1, p + 45, 4);
  memcpy(s->waterColor2, p + 49, 4);
  if (!r->Name(p + 53, &s->waterPattern) || !r->Name(p + 55, &s->waterPerturbation))
    return false;
  p              = row[7];
  s->windHeading = (float)p[0] * kTwoPi / 256.0f;
  s->windPitch   = (float)p[1] * kTwoPi / 256.0f;
  // Angles past a quarter turn are taken as negative: byte 240 is 5.89 and becomes -0.39.
  if (s->windPitch > kHalfPi)
    s->windPitch -= kTwoPi;
  s->windGust  = Frac(p[2]);
  s->windSpeed = (float)p[3] * 1000.0f / 256.0f;
  return true;
}

bool ReadGlobal(Reader* r) {
  const uint8_t* def;
  if (!r->Tag(8) || !r->Rows(1, ENV_GLOBAL_BYTES, &def))
    return false;
  // Works on a copy: if Fill fails, its names are not interned yet, and EnvFree must not find them
  // in the environment and release them.
  EnvSettings s = r->env->envGlobal.settings;
  s.sunAngle    = (float)def[16] * kTwoPi / 256.0f;
  uint32_t overrides;
  if (!Fill(r, def, &s, &overrides))
    return false;
  // The new names are interned before the old are released, so a name in both keeps a reference
  // throughout.
  EnvInternNames(&s);
  EnvReleaseNames(&r->env->envGlobal.settings);
  s.flags                     = 0xFFFFFFFF;
  r->env->envGlobal.settings = s;
  return true;
}

// Must follow ReadGlobal: each zone starts as a copy of the global settings, which supplies what a
// zone row does not hold, such as the sun angle.
bool ReadZones(Reader* r) {
  uint32_t       n;
  const uint8_t* rows;
  if (!r->Tag(9) || !r->Count(&n) || !r->Rows(n, ENV_ZONE_BYTES, &rows))
    return false;
  r->env->envArray.Reserve(r->env->envArray.Count() + n, r->env->envArray.Count());
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* row = rows + (size_t)i * ENV_ZONE_BYTES;
    EnvSettings    s   = r->env->envGlobal.settings;
    uint32_t       overrides;
    if (!Fill(r, row, &s, &overrides))
      return false;
    // After the 16 bytes of row indices come x, y and the two radii. The radii are stored squared,
    // as EnvZoneWeight compares them, so 1000 becomes 1000000.
    const float inner = (float)Get32(row + 24), outer = (float)Get32(row + 28);
    s.x       = (float)(int32_t)Get32(row + 16);
    s.y       = (float)(int32_t)Get32(row + 20);
    s.innerSq = inner * inner;
    s.outerSq = outer * outer;
    s.flags   = overrides;
    // Interned only after the last check that can fail, so a refused row leaves no references
    // behind.
    EnvInternNames(&s);
    EnvRecord* zone = new EnvRecord;
    zone->settings  = s;
    zone->stamp     = ~0u;
    r->env->envArray.Add(zone);
  }
  return true;
}

// Needs the zones in place, since a tag names its zone by index, with 0xFFFF for the global
// record.
bool ReadTags(Reader* r) {
  uint32_t       n;
  const uint8_t* rows;
  if (!r->Tag(11) || !r->Count(&n) || !r->Rows(n, ENV_TAG_BYTES, &rows))
    return false;
  Environment* env = r->env;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* row   = rows + (size_t)i * ENV_TAG_BYTES;
    const uint16_t index = Get16(row + 2);
    EnvRecord*     named;
    if (index == 0xFFFF)
      named = &env->envGlobal;
    else if (index < env->envArray.Count())
      named = env->envArray[index];
    else
      return r->Fail("a tag names no zone");
    // Allocated after the index is checked, so the failure above leaks nothing.
    EnvTag* tag   = new EnvTag;
    tag->id       = Get16(row);
    tag->envIndex = index == 0xFFFF ? (uint32_t)ENV_INDEX_GLOBAL : index;
    tag->flags    = row[4] & ENV_TAG_INACTIVE;
    // The hash covers four bytes of the id, so a lookup has to hash it the same way.
    env->tags.Add(tag, HashBytes(&tag->id, 4));
    named->tag = tag;
  }
  return true;
}

bool ReadPolygons(Reader* r) {
  // Only looks at the tag byte; when it is not 12 the cursor stays put for the closing tag.
  if (r->cursor >= r->end || *r->cursor != 12)
    return true;  // optional
  uint32_t n;
  if (!r->Tag(12) || !r->Count(&n))
    return false;
  Environment* env = r->env;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* head;
    if (!r->Rows(1, 3, &head))
      return false;
    // The point count is one byte, so a row holds at most 255. Further rows for the same zone are
    // appended: 300 points can come as 255 and 45.
    const uint32_t points = head[0], index = Get16(head + 1);
    const uint8_t* data;
    if (!r->Rows(points, 8, &data))
      return false;
    if (!points)
      return r->Fail("a polygon row has no points");
    if (index >= env->envArray.Count())
      return r->Fail("a polygon names no zone");
    for (uint32_t k = 0; k < 2 * points; ++k)
      if (!std::isfinite(GetFloat(data + 4 * k)))
        return r->Fail("a polygon point is not finite");
    EnvRecord* zone  = env->envArray[index];
    // Holds the old points followed by the new, so the old block is freed only after it has been
    // copied.
    EnvPoint*  grown = static_cast<EnvPoint*>(ALLOC((size_t)(zone->polygonCount + points) * sizeof(EnvPoint)));
    if (zone->polygonCount)
      memcpy(grown, zone->polygon, zone->polygonCount * sizeof(EnvPoint));
    for (uint32_t k = 0; k < points; ++k)
      grown[zone->polygonCount + k] = {GetFloat(data + 8 * k), GetFloat(data + 8 * k + 4)};
    MemFree(zone->polygon);
    zone->polygon = grown;
    zone->polygonCount += points;
    // Centre: the vertex mean; outer: the farthest vertex.
    double sx = 0, sy = 0;
    for (uint32_t k = 0; k < zone->polygonCount; ++k)
      sx += zone->polygon[k].x, sy += zone->polygon[k].y;
    const float cx = (float)(sx / zone->polygonCount), cy = (float)(sy / zone->polygonCount);
    float       outer = 0;
    for (uint32_t k = 0; k < zone->polygonCount; ++k) {
      const float dx = zone->polygon[k].x - cx, dy = zone->polygon[k].y - cy;
      if (dx * dx + dy * dy > outer)
        outer = dx * dx + dy * dy;
    }
    // Finite points can still overflow when squared, as 1e30 does. The polygon already belongs to
    // the zone here, so EnvFree releases it.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(outer))
      return r->Fail("a polygon is too large");
    // Replaces the circle from the zone row, so that the partition's circle encloses every vertex;
    // innerSq keeps the row's value. A square from (0, 0) to (100, 100) gets centre (50, 50) and
    // outerSq 5000.
    zone->settings.x       = cx;
    zone->settings.y       = cy;
    zone->settings.outerSq = outer;
  }
  return true;
}

}  // namespace

// Returns an environment holding only what the chunk says; EnvLoad completes it through
// Initialise. On any fault the result is null and nothing is kept.
Environment* EnvReadChunk(uint32_t bytes, const void* data, const wchar_t* names) {
  Reader r;
  r.cursor = static_cast<const uint8_t*>(data);
  // Null data counts as zero bytes, which the header check refuses.
  r.end    = r.cursor + (data ? bytes : 0);
  // The list is a run of terminated strings closed by an empty one.
  if (names)
    for (const wchar_t* n = names; *n; n += StrLen(n) + 1)
      r.names.Add(n);
  r.env = new Environment;
  r.env->tags.SetSlotCount(8);
  bool ok = false;
  // The length is tested first, so neither word is read past the end. The second word holds the
  // version, 16, in its low half and the sub-version in its high half.
  if (r.end - r.cursor < 8 || Get32(r.cursor) != ENV_CHUNK_MAGIC || (Get32(r.cursor + 4) & 0xFFFF) != 16) {
    r.Fail("the header is short or wrong");
  } else {
    if (Get32(r.cursor + 4) >> 16)
      r.skyRow = ENV_ROW_SKY_LONG;
    r.cursor += 8;
    ok = true;
    for (uint32_t t = 0; ok && t < ENV_TABLES; ++t)
      ok = ReadTable(&r, t);
    // The order is fixed: global, zones, tags, optional polygons, then the closing tag 255. Each
    // step relies on what the earlier ones stored, and the first failure skips the rest.
    ok = ok && ReadGlobal(&r) && ReadZones(&r) && ReadTags(&r) && ReadPolygons(&r) && r.Tag(255);
  }
  if (ok)
    return r.env;
  LogMsg(2, "EnvReadChunk: the environment chunk is refused: %s", r.fault ? r.fault : "damaged");
  EnvFree(r.env);
  return nullptr;
}
