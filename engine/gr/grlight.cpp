// Lights and light zones. A draw takes the lights that reach its bound from
// up to three zones and gives each one of 32 device slots, least recently
// used first; a light is sent to the back end only when it lost its slot.
// Ranged point lights live in their zone's spatial partition, so a draw
// looks only at the lights of the chunks its bound covers.

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grint.h"
#include "engine/map/partition.h"

class CIGrLight;
class CIGrLightZone;

namespace {

constexpr uint32_t KEY_LIGHT = HandleKey("grlt"), KEY_ZONE = HandleKey("grlz");
// Infinity stands for no attenuation: Reaches accepts any bound when near is not finite, and
// UpdateZone keeps an omni light in the zone's list when far is not finite.
constexpr float    UNATTENUATING_NEAR_DIST = INFINITY;
enum { BIT_COUNT = 32 };

// QueryLights casts the partition's entries to this type to get at the light, so a zone's
// partition may hold nothing else.
struct LightEntry : IPartitionEntry {
  CIGrLight* light;
};


}  // namespace

// An ordinary light holds a reference on its zone, so the zone outlives it, while the zone's list
// and partition point back without one. An enabled light is in the list or the partition, a
// disabled one in neither.
class CIGrLight : public CHandleObject {
 public:
  explicit CIGrLight(CIGrLightZone* zone, bool ownedByZone);
  ~CIGrLight() override;
  bool  IsOmni() const { return m_type == GR_LIGHT_OMNI; }
  float GetFarDist() const { return m_far; }

  CIGrLightZone* m_zone;
  uint32_t       m_type = GR_LIGHT_DIRECTIONAL;
  // A directional light keeps its unit direction in m_position, or zeros while it has none.
  float          m_color[3]{}, m_ambient[3]{}, m_position[3]{};
  float          m_near = UNATTENUATING_NEAR_DIST, m_far = UNATTENUATING_NEAR_DIST;
  // m_slot is a hint: the light holds that slot only while the slot's owner is this light. It
  // outlasts a release so that the light can go back to the same slot.
  uint32_t       m_enabled = 1, m_slot = 0;
  CListLink      m_zoneLink;
  LightEntry     m_entry;
  // A copy made by a zone clone: the zone holds it, and it holds no
  // reference on the zone.
  bool           m_ownedByZone;
};

class CIGrLightZone : public CHandleObject {
 public:
  ~CIGrLightZone() override;

  LIST_DECLARE(CIGrLight, m_zoneLink) m_lights;  // directional at the head, omni at the tail
  uint32_t          m_flags     = 0;
  uint32_t          m_chunkSize = 0;
  IPartition*       m_partition = nullptr;
  MathRect          m_rect{};
  CArray<CIGrLight*> m_owned;
};

namespace {

struct Slot {
  uint32_t   index;
  CIGrLight* owner;
  CListLink  lru;
};

// Slot 0 at the tail of the list (taken first), slot 31 at the head.
struct SlotTable {
  Slot                  slots[BIT_COUNT];
  // Owned slots form a block at the head and free ones follow, because taking a slot links it at
  // the head and releasing it links it at the tail. GrLightReleaseAllSlots depends on this.
  LIST_DECLARE(Slot, lru) lru;
  uint32_t              globalAmbient = 0;
  SlotTable() {
    for (uint32_t i = 0; i < BIT_COUNT; ++i) {
      slots[i].index = i;
      slots[i].owner = nullptr;
      lru.LinkHead(&slots[i]);
    }
  }
};
SlotTable& Slots() {
  static SlotTable s_table;
  return s_table;
}

CIGrLightZone* s_defaultZone;
// Holds no reference; when the current zone dies, its destructor puts the default zone here.
CIGrLightZone* s_currentZone;
uint32_t       s_frameMaxLights;

CIGrLight* GetLight(HGrLight h) {
  CIGrLight* ptr = HandleGet<CIGrLight>(h, KEY_LIGHT);
  ASSERTMSG(ptr, "ptr");
  return ptr;
}
CIGrLightZone* GetZone(HGrLightZone h) {
  CIGrLightZone* ptr = HandleGet<CIGrLightZone>(h, KEY_ZONE);
  ASSERTMSG(ptr, "ptr");
  return ptr;
}

bool Finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

CIGrLightZone* NewZone(uint32_t flags) {
  CIGrLightZone* zone = new CIGrLightZone;
  zone->m_flags       = flags;
  return zone;
}

CIGrLightZone* DefaultZone() {
  if (!s_defaultZone) {
    s_defaultZone = NewZone(0);
    IGrAddRef(s_defaultZone);  // the module's
    if (!s_currentZone)
      s_currentZone = s_defaultZone;
  }
  return s_defaultZone;
}

// Without an owner the device's copy counts as stale, and the next AcquireSlot for the light sends
// it again. A slot that has since gone to another light is left alone.
void ReleaseSlot(CIGrLight* light) {
  ASSERTMSG(light->m_slot < BIT_COUNT, "bit < BIT_COUNT");
  Slot& slot = Slots().slots[light->m_slot];
  if (slot.owner == light) {
    slot.owner = nullptr;
    Slots().lru.LinkTail(&slot);
  }
}

// The square of the circle centre +- far, clamped so that it stays within
// reach of the partition's rectangle whatever the map data said.
void PlaceInPartition(CIGrLightZone* zone, CIGrLight* light) {
  const MathRect& r    = zone->m_rect;
  float           side = fmaxf(r.x1 - r.x0, r.y1 - r.y0);
  // Clamping hides no light from a bound inside the rectangle: with x0 = 0, a light at x = -50
  // with far 100 covers -150 to 50 but is filed as -100 to 100. Reaches tests the true position
  // afterwards.
  float           x = fminf(fmaxf(light->m_position[0], r.x0), r.x1);
  float           y = fminf(fmaxf(light->m_position[1], r.y0), r.y1);
  PartitionUpdateCircle(zone->m_partition, &light->m_entry, x, y, fminf(light->m_far, side));
}

// Zone membership after a change of enabled, range or position.
void UpdateZone(CIGrLight* light) {
  CIGrLightZone* zone = light->m_zone;
  // A light must be in one place at most, or one ZoneSelect would meet it twice, so entering the
  // partition leaves the list and the reverse.
  if (light->m_enabled) {
    if (light->IsOmni() && zone->m_partition && std::isfinite(light->m_far)) {
      PlaceInPartition(zone, light);
      if (zone->m_lights.IsLinked(light))
        zone->m_lights.Unlink(light);
      return;
    }
    if (light->IsOmni() && zone->m_partition)
      PartitionRemove(zone->m_partition, &light->m_entry);
    // Directional lights at the head are met first and so get their slots before omni lights when
    // slots are short.
    if (light->IsOmni())
      zone->m_lights.LinkTail(light);
    else
      zone->m_lights.LinkHead(light);
  } else {
    if (zone->m_lights.IsLinked(light))
      zone->m_lights.Unlink(light);
    if (light->IsOmni() && zone->m_partition)
      PartitionRemove(zone->m_partition, &light->m_entry);
  }
}

// Appends the lights a partition query of the range finds, each once.
void QueryLights(IPartition* partition, const IPartitionRange& range, CArray<CIGrLight*>* out) {
  // A light can turn up in the results of several chunks. The first sight writes this query's
  // stamp into its entry and later ones are skipped.
  uint32_t stamp = PartitionNextQuery(partition);
  PartitionQueryRect(partition, range);
  for (unsigned i = 0, n = PartitionResultCount(partition); i < n; ++i) {
    IPartitionEntry* const* entries;
    unsigned                count = PartitionResultEntries(partition, i, &entries);
    for (unsigned k = 0; k < count; ++k) {
      if (entries[k]->stamp == stamp)
        continue;
      entries[k]->stamp = stamp;
      out->Add(static_cast<LightEntry*>(entries[k])->light);
    }
  }
}

void AllPartitionLights(CIGrLightZone* zone, CArray<CIGrLight*>* out) {
  if (zone->m_partition)
    QueryLights(zone->m_partition, PartitionRectToChunks(zone->m_partition, zone->m_rect), out);
}

void MakePartition(CIGrLightZone* zone, const MathRect& rect, uint32_t chunkTiles) {
  zone->m_rect      = rect;
  zone->m_chunkSize = chunkTiles;
  zone->m_partition = PartitionInit();
  if (zone->m_partition)
    PartitionCreate(zone->m_partition, rect, chunkTiles);
}

struct DdiCmdLight {
  uint32_t size, code, slot, type;
  float    color[3], ambient[3], position[3], nearDist, farDist;
};
static_assert(sizeof(DdiCmdLight) == 60, "60-byte record");

// The light's slot index, or BIT_COUNT when every free slot is in use.
uint32_t AcquireSlot(CIGrLight* light, uint32_t deviceId, uint32_t usedMask) {
  SlotTable& table = Slots();
  Slot*      slot  = &table.slots[light->m_slot];
  // The device's copy is current here, because the setters call ReleaseSlot on a change. Nothing
  // is sent; the slot just moves to the head as recently used.
  if (slot->owner == light) {
    table.lru.LinkHead(slot);
    return slot->index;
  }
  // A light returns to its old slot if that is free and unused in this draw. Otherwise the search
  // runs from the tail past the slots in usedMask: on a fresh table with usedMask 3 it passes 0
  // and 1 and takes 2. A light whose slot is taken over finds another owner there at its next draw
  // and is sent again.
  if (slot->owner || (usedMask >> slot->index & 1)) {
    slot = table.lru.Tail();
    while (slot && (usedMask >> slot->index & 1))
      slot = table.lru.Prev(slot);
    if (!slot)
      return BIT_COUNT;
  }
  slot->owner = light;
  table.lru.LinkHead(slot);
  light->m_slot = slot->index;
  DdiCmdLight cmd{sizeof(cmd), DDI_CMD_LIGHTS, slot->index, light->m_type, {}, {}, {}, light->m_near, light->m_far};
  memcpy(cmd.color, light->m_color, sizeof(cmd.color));
  memcpy(cmd.ambient, light->m_ambient, sizeof(cmd.ambient));
  memcpy(cmd.position, light->m_position, sizeof(cmd.position));
  memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(cmd)), &cmd, sizeof(cmd));
  return slot->index;
}

// A ranged light reaches the bound when the bound's box overlaps the cube of
// half size far about it.
bool Reaches(const CIGrLight* light, const GrBound& bound) {
  // Directional lights pass here: GrLightSetRange asserts against them, so their near stays
  // infinite.
  if (!std::isfinite(light->m_near))
    return true;
  const float* p = light->m_position;
  float        f = light->m_far;
  // The test is a cube and not a sphere: for a light at the origin with far 100, a small bound at
  // (90, 90, 90) passes although it is about 156 units away.
  return GrBoundOverlapsBox(bound, GrPoint3{p[0] - f, p[1] - f, p[2] - f}, GrPoint3{p[0] + f, p[1] + f, p[2] + f});
}

// False means that the slots ran out; a light that is skipped gives true. outMask collects the
// lights of the draw, while usedMask can also hold bits that the caller set beforehand.
bool Take(CIGrLight* light, uint32_t deviceId, const GrBound& bound, bool omni, uint32_t* outMask,
          uint32_t* usedMask, uint32_t* count) {
  if (!Reaches(light, bound) || (light->IsOmni() && !omni))
    return true;
  uint32_t index = AcquireSlot(light, deviceId, *usedMask);
  if (index == BIT_COUNT)
    return false;
  *outMask |= 1u << index;
  *usedMask |= 1u << index;
  ++*count;
  return true;
}

bool ZoneSelect(CIGrLightZone* zone, uint32_t deviceId, const GrBound& bound, bool omni, uint32_t* outMask,
                uint32_t* usedMask) {
  uint32_t count = 0;
  for (CIGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) {
    if (zone->m_partition)
      ASSERTMSG(!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST,
                "!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST");
    if (!Take(light, deviceId, bound, omni, outMask, usedMask, &count))
      return false;
  }
  const GrPoint3& c = bound.center;
  float           r = bound.m_sphereRadius;
  if (zone->m_partition && omni && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(r)) {
    static CArray<CIGrLight*> s_found(64);
    s_found.SetCount(0);
    QueryLights(zone->m_partition, PartitionRectToChunks(zone->m_partition, MathRect{c.x - r, c.y - r, c.x + r, c.y + r}),
                &s_found);
    for (CIGrLight* light : s_found)
      if (!Take(light, deviceId, bound, omni, outMask, usedMask, &count))
        return false;
  }
  if (count > s_frameMaxLights)
    s_frameMaxLights = count;
  return true;
}

// Not clamped to 1: a byte of 255 at intensity 2 gives 2.0, and 128 gives about 1.004.
void ScaledColor(float out[3], const uint8_t color[3], float intensity) {
  for (int i = 0; i < 3; ++i)
    out[i] = color[i] * intensity / 255;
}

HGrLight CreateIn(CIGrLightZone* zone, unsigned type, const uint8_t color[3], float intensity) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  CIGrLight* light = new CIGrLight(zone, false);
  // Set before UpdateZone, which picks the end of the list by type. The light lands in the list
  // even if the zone has a partition, because its far is still infinite.
  light->m_type    = type;
  ScaledColor(light->m_color, color, intensity);
  UpdateZone(light);
  return HandleCreate(light, "HGrLight", KEY_LIGHT);
}

}  // namespace

CIGrLight::CIGrLight(CIGrLightZone* zone, bool ownedByZone) : m_zone(zone), m_ownedByZone(ownedByZone) {
  m_entry.light = this;
  // A zone's own copy takes no reference, as the two would then keep each other alive.
  if (!ownedByZone)
    IGrAddRef(zone);
}

CIGrLight::~CIGrLight() {
  // A slot naming a dead light would let a new light at its address pass as
  // uploaded.
  ReleaseSlot(this);
  if (m_zone->m_lights.IsLinked(this))
    m_zone->m_lights.Unlink(this);
  if (m_zone->m_partition)
    PartitionRemove(m_zone->m_partition, &m_entry);
  // Comes last because it may destroy the zone that the lines above use.
  if (!m_ownedByZone)
    IGrRelease(m_zone);
}

CIGrLightZone::~CIGrLightZone() {
  // Cleared before the test below, so that a zone that is both default and current leaves no
  // current zone instead of a pointer to itself.
  if (s_defaultZone == this)
    s_defaultZone = nullptr;
  if (s_currentZone == this)
    s_currentZone = s_defaultZone;
  // The partition is freed after this loop because both UpdateZone and the destructors of the
  // copies still use it.
  for (CIGrLight* light : m_owned) {
    light->m_enabled = 0;
    UpdateZone(light);
    IGrRelease(light);
  }
  if (m_partition)
    PartitionFree(m_partition);
  m_partition = nullptr;
  m_lights.UnlinkAll();
}

HGrLight GrLightCreate(unsigned type, const uint8_t color[3], float intensity) {
  ASSERTMSG(type < GR_LIGHTTYPES, "type < GR_LIGHTTYPES");
  if (type >= GR_LIGHTTYPES)
    return nullptr;
  return CreateIn(DefaultZone(), type, color, intensity);
}

HGrLight GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint8_t color[3], float intensity) {
  ASSERTMSG(type < GR_LIGHTTYPES, "type < GR_LIGHTTYPES");
  CIGrLightZone* zonePtr = HandleGet<CIGrLightZone>(zone, KEY_ZONE);
  ASSERTMSG(zonePtr, "zonePtr");
  if (type >= GR_LIGHTTYPES || !zonePtr)
    return nullptr;
  return CreateIn(zonePtr, type, color, intensity);
}

static void SetEnabled(HGrLight h, uint32_t enabled) {
  CIGrLight* light = GetLight(h);
  if (light->m_enabled == enabled)
    return;
  light->m_enabled = enabled;
  UpdateZone(light);
  ReleaseSlot(light);
}
void GrLightEnable(HGrLight light) { SetEnabled(light, 1); }
void GrLightDisable(HGrLight light) { SetEnabled(light, 0); }

void GrLightSetColor(HGrLight h, const uint8_t color[3], float intensity) {
  CIGrLight* light = GetLight(h);
  ScaledColor(light->m_color, color, intensity);
  ReleaseSlot(light);
}

void GrLightSetAmbient(HGrLight h, const uint8_t color[3], float intensity) {
  CIGrLight* light = GetLight(h);
  ScaledColor(light->m_ambient, color, intensity);
  ReleaseSlot(light);
}

void GrLightSetRange(HGrLight h, float nearDist, float farDist) {
  CIGrLight* light = GetLight(h);
  ASSERTMSG(light->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
  // Ranges come from map files: a far that is not a finite distance leaves
  // the light unattenuated.
  if (!std::isfinite(farDist) || farDist < 0)
    farDist = UNATTENUATING_NEAR_DIST;
  if (std::isnan(nearDist))
    nearDist = UNATTENUATING_NEAR_DIST;
  if (nearDist == light->m_near && farDist == light->m_far)
    return;
  light->m_near = nearDist;
  light->m_far  = farDist;
  ReleaseSlot(light);
  UpdateZone(light);
}

void GrLightSetDirection(HGrLight h, const GrPoint3& direction, bool throughWorld) {
  CIGrLight* light = GetLight(h);
  ASSERTMSG(light->m_type == GR_LIGHT_DIRECTIONAL, "m_type == GR_LIGHT_DIRECTIONAL");
  float d[3] = {direction.x, direction.y, direction.z};
  if (throughWorld) {
    const GrMatrix& m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    for (int r = 0; r < 3; ++r)
      d[r] = m.m[r][0] * direction.x + m.m[r][1] * direction.y + m.m[r][2] * direction.z;
  }
  float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Finite input can fail as well: the square of 1e30 overflows a float, len turns infinite and
  // the old direction stays.
  if (!std::isfinite(len) || !Finite3(d)) {
    LogMsg(2, "GrLightSetDirection: direction %g %g %g refused", direction.x, direction.y, direction.z);
    return;
  }
  // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); a zero vector is stored as zeros below.
  for (int i = 0; i < 3 && len > 0; ++i)
    light->m_position[i] = d[i] / len;
  if (len == 0)
    memset(light->m_position, 0, sizeof(light->m_position));
  ReleaseSlot(light);
}

void GrLightSetPosition(HGrLight h, const GrPoint3& position, bool throughWorld) {
  CIGrLight* light = GetLight(h);
  ASSERTMSG(light->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
  float p[3] = {position.x, position.y, position.z};
  if (throughWorld) {
    const GrMatrix& m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    for (int r = 0; r < 3; ++r)
      p[r] = m.m[r][0] * position.x + m.m[r][1] * position.y + m.m[r][2] * position.z + m.m[r][3];
  }
  if (!Finite3(p)) {
    LogMsg(2, "GrLightSetPosition: position %g %g %g refused", position.x, position.y, position.z);
    return;
  }
  if (!memcmp(p, light->m_position, sizeof(p)))
    return;
  memcpy(light->m_position, p, sizeof(p));
  ReleaseSlot(light);
  UpdateZone(light);
}

HGrLightZone GrLightZoneCreate(uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return HandleCreate(NewZone(flags), "HGrLightZone", KEY_ZONE);
}

void GrLightZoneSetBounds(HGrLightZone h, const MathRect& rect, uint32_t chunkTiles) {
  // A null handle means the default zone, created if need be. The checks that follow return before
  // the zone's partition or lights are touched.
  CIGrLightZone* zone = h ? GetZone(h) : DefaultZone();
  if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) || !std::isfinite(rect.y1) ||
      !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0) || !MathIsPow2(chunkTiles) ||
      chunkTiles < PARTITION_CHUNK_TILES_MIN || chunkTiles > PARTITION_CHUNK_TILES_MAX) {
    LogMsg(2, "GrLightZoneSetBounds: rectangle %g %g %g %g with chunks of %u tiles refused", rect.x0, rect.y0,
           rect.x1, rect.y1, chunkTiles);
    return;
  }
  // The lights of the old partition go back to the list first, so that none
  // is lost with it.
  if (zone->m_partition) {
    CArray<CIGrLight*> placed;
    AllPartitionLights(zone, &placed);
    PartitionFree(zone->m_partition);
    zone->m_partition = nullptr;
    for (CIGrLight* light : placed)
      zone->m_lights.LinkTail(light);
  }
  MakePartition(zone, rect, chunkTiles);
  // UpdateZone relinks lights, so the walk needs a copy: an unlimited light moved to the tail
  // would come up again without end, and a light moved to the partition would lose its link to the
  // next one.
  CArray<CIGrLight*> lights;
  for (CIGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light))
    lights.Add(light);
  for (CIGrLight* light : lights)
    if (light->IsOmni())
      UpdateZone(light);
}

void GrLightZoneSetCurrent(HGrLightZone zone) { s_currentZone = GetZone(zone); }
void GrLightZoneResetCurrent() { s_currentZone = s_defaultZone; }

HGrLightZone GrLightZoneGetCurrent() {
  return s_currentZone ? HandleCreate(s_currentZone, "HGrLightZone", KEY_ZONE) : nullptr;
}

// Disabled lights get no copy, as they are in neither the list nor the partition. The copies have
// no handles and go with the clone.
HGrLightZone GrLightZoneClone(HGrLightZone h) {
  CIGrLightZone* source = GetZone(h);
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  CIGrLightZone* zone = NewZone(source->m_flags);
  zone->m_chunkSize   = source->m_chunkSize;
  zone->m_rect        = source->m_rect;
  if (source->m_partition)
    MakePartition(zone, source->m_rect, source->m_chunkSize);
  CArray<CIGrLight*> lights;
  for (CIGrLight* light = source->m_lights.Head(); light; light = source->m_lights.Next(light))
    lights.Add(light);
  AllPartitionLights(source, &lights);
  for (CIGrLight* from : lights) {
    CIGrLight* light = new CIGrLight(zone, true);
    IGrAddRef(light);
    zone->m_owned.Add(light);
    light->m_type = from->m_type;
    memcpy(light->m_color, from->m_color, sizeof(light->m_color));
    memcpy(light->m_ambient, from->m_ambient, sizeof(light->m_ambient));
    memcpy(light->m_position, from->m_position, sizeof(light->m_position));
    light->m_near    = from->m_near;
    light->m_far     = from->m_far;
    light->m_enabled = from->m_enabled;
    // A hint and no claim: the owner is not this copy, so its first use sends a record, into this
    // slot if it is free by then.
    light->m_slot    = from->m_slot;
    UpdateZone(light);
  }
  return HandleCreate(zone, "HGrLightZone", KEY_ZONE);
}

uint32_t GrLightGetGlobalAmbient() { return Slots().globalAmbient; }

bool GrLightSelect(uint32_t deviceId, HGrLightZone a, HGrLightZone b, const GrBound& bound, bool omniAllowed,
                   uint32_t* outSlotMask, uint32_t* usedSlotMask) {
  *outSlotMask         = 0;
  CIGrLightZone* zoneA = a ? GetZone(a) : nullptr;
  CIGrLightZone* zoneB = b ? GetZone(b) : nullptr;
  // Zone b has first claim on the slots. The caller sets the start value of *usedSlotMask, which
  // is not cleared here, and after a false both masks keep the lights that did get slots.
  if (zoneB && !ZoneSelect(zoneB, deviceId, bound, omniAllowed, outSlotMask, usedSlotMask))
    return false;
  CIGrLightZone* used = zoneA ? zoneA : s_currentZone;
  if (!used)
    return true;
  if (!ZoneSelect(used, deviceId, bound, omniAllowed, outSlotMask, usedSlotMask))
    return false;
  // The flag of the zone used counts, not that of b. A plain zone and a default zone with one
  // light each give two lights; an exclusive zone leaves the default's out.
  if (used != s_defaultZone && !(used->m_flags & LIGHT_ZONE_EXCLUSIVE) && s_defaultZone)
    return ZoneSelect(s_defaultZone, deviceId, bound, omniAllowed, outSlotMask, usedSlotMask);
  return true;
}

void GrLightReleaseAllSlots() {
  SlotTable& table = Slots();
  // Stops at the first free slot, since owned ones lead the list. Order and m_slot stay as they
  // were, so a light can take its former slot again.
  for (Slot* slot = table.lru.Head(); slot && slot->owner; slot = table.lru.Next(slot))
    slot->owner = nullptr;
}

void GrLightPerfFlush() {
  IGrPerfAdd(GR_COUNTER_LIGHTS, s_frameMaxLights);
  s_frameMaxLights = 0;
}
