// The zone chunk's expanded form: header, definitions (tag 1), model list
// (2), zones (3), coverage (4) and end (255), each a tag byte and a 32-bit
// length. Every count is checked against the data before it is used.
#include <cmath>
#include <cstring>
#include <cwctype>

#include "base/rtl/log.h"
#include "engine/map/zones/zonesint.h"

namespace IZones {
namespace {

// Parses an expanded chunk into a ZoneData, each reader advancing the same cursor. The order
// matters: definitions supply the names that the model list indexes and the definitions that zones
// refer to, and the coverage bitmap comes after the zones, so their grids can be checked only at
// the end. Structural damage refuses the whole chunk and may leave the ZoneData partly filled,
// while a zone that is bad by itself is logged and dropped.
bool Fail(const char* what) {
  LogMsg(2, "Zones: the zone chunk is refused: %s", what);
  return false;
}

// Makes the key of modelByName. Both the insertion and FindModel go through it, so model names
// match whatever their case.
std::wstring Lower(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    c = (wchar_t)std::towlower(c);
  return out;
}

bool ReadDefinitions(Cursor* c, ZoneData* d, const wchar_t** deps) {
  uint32_t length, count;
  if (!c->Field(1, &length))
    return Fail("no definitions field");
  // The field gets its own cursor, so a bad count cannot read into the next field, and the main
  // cursor is already at the next tag whatever this one leaves unread.
  Cursor f{c->at, c->at + length};
  c->at += length;
  if (!f.U32(&count))
    return Fail("a short definitions field");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id, t, b;
    if (!f.U32(&id) || !f.U32(&t) || !f.U32(&b))
      return Fail("a short definition");
    // 25 t + 8 B in 64 bits against what is left.
    if ((uint64_t)t * 25 + (uint64_t)b * 8 > f.Left())
      return Fail("a definition's arrays past the field");
    std::vector<uint32_t> fades(t), counts(t), flags(b);
    std::vector<float>    spacings(t), clearances(t), densities(t), scales(t), thresholds(b);
    std::vector<uint8_t>  patterns(t);
    // The size check above covers all nine arrays, so these results need no test. The data is
    // stored array by array, not layer by layer, and the order of the calls is the format.
    f.Take(fades.data(), 4 * (size_t)t);
    f.Take(spacings.data(), 4 * (size_t)t);
    f.Take(clearances.data(), 4 * (size_t)t);
    f.Take(densities.data(), 4 * (size_t)t);
    f.Take(scales.data(), 4 * (size_t)t);
    f.Take(patterns.data(), t);
    f.Take(counts.data(), 4 * (size_t)t);
    f.Take(thresholds.data(), 4 * (size_t)b);
    f.Take(flags.data(), 4 * (size_t)b);
    // Its model names are the next B names of the dependency list.
    std::vector<std::wstring> names;
    names.reserve(b);
    for (uint32_t k = 0; k < b; ++k) {
      // The list is a run of zero-terminated names closed by an empty one. The caller's pointer
      // moves along it, so a first definition with three models takes names 1 to 3 and the next
      // starts at name 4.
      if (!*deps || !**deps)
        return Fail("the dependency list is shorter than the definitions' models");
      names.emplace_back(*deps);
      *deps += names.back().size() + 1;
    }
    DefArrays a;
    a.layerCount = t, a.modelCount = b;
    a.fadeRanges = fades.data(), a.spacings = spacings.data(), a.clearances = clearances.data();
    a.densities = densities.data(), a.scales = scales.data(), a.patterns = patterns.data();
    a.modelCounts = counts.data(), a.thresholds = thresholds.data(), a.flags = flags.data();
    a.names = names.data();
    // Id 0 would take a freed or new id, which no zone of the chunk names.
    if (!id || !d->defs.Make(id, nullptr, a))
      return Fail("a definition that cannot be made (logged)");
    // Names of all definitions are joined in chunk order, repeats included, because the model
    // list's indices count through this joined list.
    d->nameList.insert(d->nameList.end(), names.begin(), names.end());
  }
  return true;
}

bool ReadModelList(Cursor* c, ZoneData* d) {
  uint32_t length, n;
  if (!c->Field(2, &length))
    return Fail("no model list field");
  Cursor f{c->at, c->at + length};
  c->at += length;
  if (!f.U8(&n))
    return Fail("a short model list");
  if (!n)
    return true;
  std::vector<uint32_t> indices(n);
  // Size codes are 4 bits each, two to a byte with the low half first; an odd count leaves the
  // last high half unused.
  std::vector<uint8_t>  codes((n + 1) / 2);
  if (!f.Take(indices.data(), 4 * (size_t)n) || !f.Take(codes.data(), codes.size()))
    return Fail("a short model list");
  d->models.clear();
  d->modelByName.clear();
  for (uint32_t i = 0; i < n; ++i) {
    if (indices[i] >= d->nameList.size())
      return Fail("a model list index past the names");
    const std::wstring& name = d->nameList[indices[i]];
    std::wstring        key  = Lower(name);
    if (d->modelByName.count(key))
      continue;  // a repeated name keeps its first index and size
    // Width and height grow in turn, so an odd code is twice as wide as high: code 2 gives 16 x
    // 16, code 3 gives 32 x 16 and code 15 gives 2048 x 1024.
    const uint32_t k = (codes[i / 2] >> (4 * (i & 1))) & 0xF;
    ZoneModel      m;
    m.name   = name;
    // Counts from 1, whereas modelByName holds the position from 0.
    m.index  = (uint32_t)d->models.size() + 1;
    m.width  = 8u << ((k + 1) >> 1);
    m.height = 8u << (k >> 1);
    d->modelByName[key] = d->models.size();
    d->models.push_back(m);
  }
  return true;
}

bool ReadZones(Cursor* c, ZoneData* d) {
  uint32_t length, count;
  if (!c->Field(3, &length) || length < 4)
    return Fail("no zones field");
  if (!c->U32(&count))
    return Fail("a short zones field");
  c->at += length - 4;  // the length counts the zone count only
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t defId, seed, v;
    float    altitude;
    if (!c->U32(&defId) || !c->U8(&seed) || !c->F32(&altitude) || !c->U32(&v))
      return Fail("a short zone");
    // The 20 bytes are the coverage offset and the four rectangle values after the vertices, so
    // the three reads below cannot run short.
    if ((uint64_t)v * 8 + 20 > c->Left())
      return Fail("a zone's vertices past the chunk");
    std::vector<float> xy((size_t)v * 2);
    Zone               z;
    c->Take(xy.data(), xy.size() * 4);
    c->U32(&z.coverageOffset);
    c->Take(z.rect, 16);
    // The whole record has been consumed by now, so a skipped zone leaves the cursor at the next
    // one.
    if (v > ZONE_MAX_VERTICES) {
      LogMsg(2, "Zone vertex count exceeded 100");
      continue;
    }
    bool finite = std::isfinite(altitude);
    for (float x : xy)
      finite = finite && std::isfinite(x);
    ZoneDef* def = d->defs.Find(defId);
    if (v < 3 || !finite || !def) {
      LogMsg(2, "Zones: zone %u skipped: %s", i,
             v < 3 ? "fewer than 3 vertices" : !finite ? "a value that is not finite" : "no such definition");
      continue;
    }
    z.def         = def;
    z.seed        = seed;
    z.altitude    = std::nearbyint(altitude);
    z.vertexCount = v;
    // Counted in vertices, not floats, and taken before this zone's own are appended: after one
    // zone of 100 vertices it is 100.
    z.firstVertex = (uint32_t)(d->vertices.size() / 2);
    z.bspRoot     = BspBuild(&d->nodes, xy.data(), v);
    // Counted only for zones that are kept; CheckCoverage takes it back for those it drops.
    ++def->refCount;
    d->vertices.insert(d->vertices.end(), xy.begin(), xy.end());
    d->zones.push_back(z);
  }
  d->zones.shrink_to_fit();
  d->vertices.shrink_to_fit();
  return true;
}

// Once the bitmap is read: a zone whose grid is not a rectangle of whole
// bytes inside the bitmap is skipped, logged.
void CheckCoverage(ZoneData* d) {
  // Kept zones are moved down in place. Vertices and nodes of dropped zones stay, so the first
  // vertex and root of the others remain valid.
  size_t kept = 0;
  for (size_t i = 0; i < d->zones.size(); ++i) {
    Zone&         z = d->zones[i];
    // In 64 bits, since the difference of two 32-bit corners can overflow 32; the byte count below
    // then stays under 2^62.
    const int64_t w = (int64_t)z.rect[2] - z.rect[0], h = (int64_t)z.rect[3] - z.rect[1];
    // A byte covers four cells of a row, so a grid 8 wide and 3 high needs 6 bytes from its offset
    // on. An empty grid passes if its offset is within the bitmap or at its end.
    const bool ok = w >= 0 && h >= 0 && w % 4 == 0 && (uint64_t)z.coverageOffset + (uint64_t)(w / 4 * h) <= d->coverage.size();
    if (!ok) {
      LogMsg(2, "Zones: zone %u skipped: its coverage grid lies outside the bitmap", (unsigned)i);
      --z.def->refCount;
      continue;
    }
    d->zones[kept++] = z;
  }
  d->zones.resize(kept);
}

}  // namespace

// The pointer leads into the models vector, so it holds only until that vector changes.
const ZoneModel* ZoneData::FindModel(const wchar_t* name) const {
  auto it = modelByName.find(Lower(name));
  return it == modelByName.end() ? nullptr : &models[it->second];
}

bool ReadExpandedChunk(ZoneData* d, uint32_t length, const uint8_t* bytes, const wchar_t* deps) {
  // Null data becomes an empty range, whatever the length says, and is refused at the magic.
  Cursor   c{bytes, bytes + (bytes ? length : 0)};
  uint32_t magic, version, coverage, endLength;
  if (!c.U32(&magic) || !c.U32(&version) || magic != ZONE_CHUNK_MAGIC || version != ZONE_CHUNK_VERSION)
    return Fail("not a zone chunk of version 10");
  if (!deps)
    deps = L"";
  if (!ReadDefinitions(&c, d, &deps) || !ReadModelList(&c, d) || !ReadZones(&c, d))
    return false;
  if (!c.Field(4, &coverage))
    return Fail("no coverage field");
  d->coverage.assign(c.at, c.at + coverage);
  c.at += coverage;
  if (!c.Field(255, &endLength))
    return Fail("no end field");
  CheckCoverage(d);
  return true;
}

}  // namespace IZones
