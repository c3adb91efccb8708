// Zone definitions and their layers, the level geometry, the detail factor
// and the model facts ground cover reads from collision data.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "base/rtl/log.h"
#include "engine/map/zones/zonesint.h"

namespace {

uint32_t s_detail = 1;

constexpr uint32_t kViewDistance[ZONE_LEVEL_COUNT] = {1920, 4416, 7296, 12288, 15360};
constexpr uint32_t kCellsPerStep[ZONE_LEVEL_COUNT] = {96, 192, 384, 768, 1536};
constexpr uint32_t kExtraCells[ZONE_LEVEL_COUNT]   = {4, 1, 1, 1, 1};

// Range 1 and any value not listed share the default of 1,000.
uint32_t FadeLength(uint32_t range) {
  switch (range) {
    case 0:
      return 500;
    case 2:
      return 2000;
    default:
      return 1000;
  }
}

std::wstring Lower(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    c = (wchar_t)std::towlower(c);
  return out;
}

}  // namespace

// Definitions already made keep their fade starts, because Make works those out once from the
// factor of that moment.
void ZonesSetDetail(uint32_t factor) { s_detail = std::clamp(factor, 1u, 2u); }

namespace IZones {

uint32_t Detail() { return s_detail; }

// Level 0 grows twice as fast: detail 2 gives 2 x 2 x 1,920 = 7,680, while level 1 only doubles to
// 8,832.
uint32_t ViewDistance(uint32_t level, uint32_t detail) {
  if (level == 0 && detail >= 2)
    return 2 * detail * kViewDistance[0];
  return detail * kViewDistance[level];
}

// Measured in cells from the centre to the edge: level 0 at detail 1 gives 1,920 / 96 + 4 = 24.
uint32_t HalfWindow(uint32_t level, uint32_t detail) {
  return ViewDistance(level, detail) / kCellsPerStep[level] + kExtraCells[level];
}

// One cell short of the half window: 96 x (24 - 1) = 2,208 at level 0. On the other levels the
// single extra cell cancels out and the radius equals the view distance.
float DrawRadius(uint32_t level, uint32_t detail) {
  return (float)((96u << level) * (HalfWindow(level, detail) - 1));
}

// A level takes spacings below a tenth of its cell width, so the limits are 9.6, 19.2, 38.4 and
// 76.8. A spacing equal to a limit goes to the next level, and so does NaN at each step until it
// reaches the last.
uint32_t LevelOfSpacing(float spacing) {
  for (uint32_t l = 0; l + 1 < ZONE_LEVEL_COUNT; ++l)
    if (spacing < (float)(96u << l) * 0.1f)
      return l;
  return ZONE_LEVEL_COUNT - 1;
}

// Slot 0 is never filled, which leaves id 0 free to mean "choose one" in Make.
DefTable::DefTable() : m_defs(1, nullptr) {}

// Deletes definitions whatever their reference count, so pointers from Make or Find must not
// outlive the table.
DefTable::~DefTable() {
  for (ZoneDef* d : m_defs)
    delete d;
}

ZoneDef* DefTable::Make(uint32_t id, const wchar_t* name, const DefArrays& a) {
  // File data: each rule a layer relies on is checked before anything is made.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < a.layerCount; ++i) {
    const float s = a.scales[i];
    const char* fault = nullptr;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s >= 0 && s <= 0.5f))
      fault = "a scale variation outside 0..0.5";
    else if (a.patterns[i] > 4)
      fault = "a pattern above 4";
    else if (a.modelCounts[i] > MAX_LAYER_MODELS)
      fault = "a layer of more than 255 models";
    if (fault) {
      LogMsg(2, "Zones: zone id #%u refused: %s", id, fault);
      return nullptr;
    }
    sum += a.modelCounts[i];
  }
  // The layers' runs index the arrays of a.modelCount entries, so the totals must agree. The sum
  // is 64 bits wide and can't wrap round to a matching value.
  if (sum != a.modelCount) {
    LogMsg(2, "Zones: zone id #%u refused: its layers' models (%llu) are not its %u", id, (unsigned long long)sum,
           a.modelCount);
    return nullptr;
  }
  // An id of 0 takes the id freed last, or else the table's length.
  if (!id && !m_freeIds.empty()) {
    id = m_freeIds.back();
    m_freeIds.pop_back();
  } else if (!id) {
    id = (uint32_t)m_defs.size();
  }
  // Comes before the resize below, so an id such as 0xFFFFFFFF can't make the table grow.
  if (id > MAX_DEF_ID || (id < m_defs.size() && m_defs[id])) {
    LogMsg(2, "Zones: zone id #%u refused: %s", id, id > MAX_DEF_ID ? "above 65,535" : "given twice");
    return nullptr;
  }
  if (!a.modelCount) {
    if (name && *name)
      LogMsgW(1, L"Zones: Zone definition %s has zero models", name);
    else
      LogMsg(1, "Zones: Zone id #%d has zero models", (int)id);
  }
  ZoneDef* d = new ZoneDef;
  d->name    = name ? name : L"";
  d->id      = id;
  d->thresholds.assign(a.thresholds, a.thresholds + a.modelCount);
  d->flags.assign(a.flags, a.flags + a.modelCount);
  d->names.assign(a.names, a.names + a.modelCount);
  d->records.assign(a.modelCount, nullptr);
  d->modelFades.assign(a.modelCount, 0.0f);
  const uint32_t detail = Detail();
  uint32_t       first  = 0;
  for (uint32_t i = 0; i < a.layerCount; ++i) {
    ZoneLayer l{};
    l.level           = LevelOfSpacing(a.spacings[i]);
    l.fadeRange       = a.fadeRanges[i];
    const int64_t r   = ViewDistance(l.level, detail);
    // Signed 64-bit arithmetic, because the fade can be longer than the view. At 1,920 with a fade
    // of 2,000 the difference is -80, and the start becomes half the view, 960.
    l.fadeStart       = (float)std::max<int64_t>(r - FadeLength(l.fadeRange), r / 2);
    l.spacing         = a.spacings[i];
    l.clearance       = a.clearances[i];
    l.density         = a.densities[i];
    l.scale           = a.scales[i];
    l.pattern         = a.patterns[i];
    l.modelCount      = a.modelCounts[i];
    // Layers own consecutive runs of the model arrays: counts 2, 1, 3 start at 0, 2, 3.
    l.firstModel      = first;
    first += l.modelCount;
    d->layers.push_back(l);
  }
  if (m_defs.size() <= id)
    m_defs.resize((size_t)id + 1, nullptr);
  m_defs[id] = d;
  if (!d->name.empty())
    m_byName[Lower(d->name)] = d;
  return d;
}

ZoneDef* DefTable::Find(uint32_t id) const { return id < m_defs.size() ? m_defs[id] : nullptr; }

ZoneDef* DefTable::FindByName(const wchar_t* name) const {
  auto it = m_byName.find(Lower(name));
  return it == m_byName.end() ? nullptr : it->second;
}

// Pointers to definitions with no references are invalid after this. Ids are freed in ascending
// order, so the highest of them is reused first.
void DefTable::ReleaseUnused() {
  for (size_t id = 1; id < m_defs.size(); ++id) {
    ZoneDef* d = m_defs[id];
    if (!d || d->refCount)
      continue;
    if (!d->name.empty())
      m_byName.erase(Lower(d->name));
    delete d;
    m_defs[id] = nullptr;
    m_freeIds.push_back((uint32_t)id);
  }
}

void ZoneModelInfoFromRecords(uint32_t flagWord, const ModelCollisionRecord* records, uint32_t count,
                              ZoneModelInfo* info) {
  info->noOcclusion = (flagWord & 0x40) != 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ModelCollisionRecord& r = records[i];
    // Kind 1 sets the height outright while kind 0 only fills in a missing one, so a kind 1 record
    // wins in either order.
    if (r.kind == 1) {
      info->radius = r.radius;
      info->height = r.height;
    } else if (r.kind == 0) {
      if (info->height == 0)
        info->height = r.height;
      // Radius 250 and height 300 give size 500 and a fade of about 3,394. Sizes below about 442
      // end at the lower limit of 3,000.
      const float size = std::max(r.height, 2 * r.radius);
      // Not finite (file data) keeps the default.
      const float fade = size * 5.2083335f / 0.767327f;
      // Tested before the clamp, which would turn infinity into 16,000.
      if (std::isfinite(fade))
        info->fadeDistance = std::clamp(fade, 3000.0f, 16000.0f);
    }
  }
}

}  // namespace IZones
