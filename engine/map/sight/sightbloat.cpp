// The sight chunk's expansion: the map's props (all but those of prop flag
// 0x80) and its ground cover (levels 1..4, no zero radii; upright, so
// forward (0, 1, 0)) become placements; each distinct model name (compared
// case-insensitively) has its collision file read once.
#include <cmath>
#include <cwctype>
#include <map>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/sight/sightbuild.h"
#include "engine/map/zones.h"

namespace {

// SightBloat checks the map's rectangle, gathers the placements through SightCollectPlacements and
// SightCollect, reads one collision model per gathered name and has SightBuildChunk append the
// chunk. A placement refers to its model by index into the name list, so the models must be read
// in that list's order with none skipped. A name without a collision file therefore still yields a
// model, one without solids, whose placements the build drops.
constexpr uint32_t PROP_FLAG_NO_SIGHT = 0x80;

// Makes the lookup key only; the spelling first met is what goes into names and later opens the
// file. Null folds to the same key as the empty name.
std::wstring Folded(const wchar_t* name) {
  std::wstring s = name ? name : L"";
  for (wchar_t& c : s)
    c = (wchar_t)std::towlower((wint_t)c);
  return s;
}

SightBuildModel ReadModel(const wchar_t* name) {
  SightBuildModel model;
  HFile           file = name ? ModelOpenCollisionFile(name, nullptr) : nullptr;
  if (!file)
    return model;
  CArray<uint8_t>             flags;
  CArray<uint32_t>            counts;
  CArray<ModelCollisionPlane> planes;
  ModelReadCollisionPlanes(file, &flags, &counts, &planes);
  FileClose(file);
  ASSERTMSG(flags.Count() == counts.Count(), "flags.Count() == planeCounts.Count()");
  // The planes of all solids lie in one flat list, so each solid starts where the one before
  // ended: counts of 6 and 5 give planes 0..5 and 6..10.
  uint32_t first = 0;
  for (uint32_t s = 0; s < flags.Count(); ++s) {
    SightBuildSolid solid;
    solid.flags = flags[s] & 0xF;
    ASSERT(first + counts[s] <= planes.Count());
    solid.planes.assign(planes.Ptr() + first, planes.Ptr() + first + counts[s]);
    first += counts[s];
    model.solids.push_back(std::move(solid));
  }
  return model;
}

}  // namespace

void SightCollect(const CArray<PropPlacement>& props, const CArray<ZonePlacement>& cover,
                  std::vector<std::wstring>* names, std::vector<SightBuildPlacement>* out) {
  // Names already in the list keep their indices, so placements collected earlier against it stay
  // valid.
  std::map<std::wstring, uint32_t> byName;
  for (uint32_t i = 0; i < (uint32_t)names->size(); ++i)
    byName.emplace(Folded((*names)[i].c_str()), i);
  auto model = [&](const wchar_t* name) {
    // The index offered is the list's length before the push, and emplace ignores it when the key
    // is known. With two names held, a new one gets 2 and becomes names[2].
    auto it = byName.emplace(Folded(name), (uint32_t)names->size());
    if (it.second)
      names->push_back(name ? name : L"");
    return it.first->second;
  };
  for (uint32_t i = 0; i < props.Count(); ++i) {
    const PropPlacement& p = props[i];
    if (p.flags & PROP_FLAG_NO_SIGHT)
      continue;
    out->push_back({model(p.fileName), p.position, p.forward, p.up, p.scale, p.id});
  }
  // Ground cover stands upright: its own turn about the vertical is left out.
  for (uint32_t i = 0; i < cover.Count(); ++i) {
    const ZonePlacement& p = cover[i];
    out->push_back({model(p.model), p.position, {0, 1, 0}, p.up, p.scale, 0xFFFFFFFFu});
  }
}

void SightCollectPlacements(Props* props, ZoneSet* zones, std::vector<std::wstring>* names,
                            std::vector<SightBuildPlacement>* out) {
  CArray<PropPlacement> propList;
  CArray<ZonePlacement> coverList;
  if (props)
    PropsGetPlacements(props, &propList);
  if (zones)
    ZonesGetPlacements(zones, 1, true, &coverList);
  SightCollect(propList, coverList, names, out);
}

bool SightBloat(const MapConvertState* state, uint32_t stripDataLength, const void* stripData,
                CArray<uint8_t>* buffer) {
  ASSERTMSG(!stripDataLength || stripData, "!stripDataLength || stripData");
  ASSERTMSG(buffer, "buffer");
  ASSERT(state);
  const MathRect& r = state->params.rect;
  // Refused before anything is collected, so the buffer stays untouched on failure.
  if (!(std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1)) ||
      !MathRectIsValid(r)) {
    LogMsg(2, "Sight build: the map's rectangle is not valid");
    return false;
  }
  std::vector<std::wstring>        names;
  std::vector<SightBuildPlacement> placements;
  SightCollectPlacements(state->props, state->zones, &names, &placements);
  std::vector<SightBuildModel> models;
  models.reserve(names.size());
  for (const std::wstring& name : names)
    models.push_back(ReadModel(name.c_str()));
  SightBuildChunk(r, models, placements, buffer);
  return true;
}
