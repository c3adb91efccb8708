// The player composite's choice of assets and its height scale.
#include "ov/composite/compositeassets.h"

#include <initializer_list>

#include "base/rtl/log.h"
#include "ov/composite/compositedata.h"
#include "ov/const/const.h"

namespace {

// Decides whether a race, sex and profession can be shown as a player, finds a replacement when
// they cannot, and turns a height into a model scale. CompositeAssetsMissing asks the catalogue
// and the colour tables in turn and names the first gap; CompositeFindAssets repeats that check
// over other combinations until one has no gap. The catalogue must be parsed beforehand, or the
// search fails. This table holds each profession's base scale.
const float s_scaleBase[COMPOSITE_PROFESSIONS] = {1.0f,  1.05f, 1.0f, 0.95f, 1.03f, 1.05f,
                                                  1.05f, 1.0f,  1.03f, 1.0f, 1.0f};

// The first composite of the list has geometry for the sex (file slot 5 for
// sex 1, 0 for sex 0).
bool FirstHasGeometry(const uint16_t* ids, uint32_t count, uint32_t sex) {
  if (!ids || !count)
    return false;
  // Only the first id is looked up, so later entries of the list cannot make up for a first one
  // without geometry.
  const CompositeRecord* rec = CompositeDataFindRecord(ids[0]);
  return rec && rec->file[sex ? 5 : 0];
}

void LogCombination(const char* what, uint32_t race, uint32_t sex, uint32_t profession) {
  LogMsg(1, "Composite: %s [race %u, sex %u, profession %u]", what, race, sex, profession);
}

}  // namespace

const char* CompositeAssetsMissing(uint32_t race, uint32_t sex, uint32_t profession, uint32_t createFlags) {
  if (profession >= COMPOSITE_PROFESSIONS || sex > 1)
    return "Missing skeleton";
  uint32_t        count = 0;
  const uint16_t* ids   = CompositeDataGetList(createFlags & COMPOSITE_CREATE_ALT_SKEL ? 2 : 1, race, profession, &count);
  if (!FirstHasGeometry(ids, count, sex))
    return "Missing skeleton";
  if (!CompositeDataGetList(sex ? 10 : 11, race, profession, &count) || !count)
    return "Missing face";
  if (!CompositeDataGetList(sex ? 12 : 13, race, profession, &count) || !count)
    return "Missing hair";
  unsigned colours = 0;
  // The race test comes first so that the colour table is asked for races 0 to 2 only.
  if (race >= COMPOSITE_RACES || !ConstColorSkinGetInfo(race, sex, profession, &colours) || !colours)
    return "Missing skin color";
  colours = 0;
  if (!ConstColorHairGetInfo(race, sex, profession, &colours) || !colours)
    return "Missing hair color";
  for (uint32_t type : {3u, 4u, 5u, 6u}) {
    ids = CompositeDataGetList(type, race, profession, &count);
    if (!ids || !count)
      return "Missing base composite";
    if (!FirstHasGeometry(ids, count, sex))
      return "Missing base geometry";
  }
  return nullptr;
}

bool CompositeFindAssets(uint32_t createFlags, uint32_t* race, uint32_t* sex, uint32_t* profession) {
  // The caller's values are replaced only on success; a failed search leaves all three as they
  // were.
  const uint32_t r0 = *race, s0 = *sex & 1, p0 = *profession < COMPOSITE_PROFESSIONS ? *profession : 0;
  if (const char* missing = CompositeAssetsMissing(r0, s0, p0, createFlags))
    LogCombination(missing, r0, s0, p0);
  else {
    *sex        = s0;
    *profession = p0;
    return true;
  }
  for (uint32_t pi = 0; pi < COMPOSITE_PROFESSIONS; ++pi)
    for (uint32_t si = 0; si < 2; ++si)
      for (uint32_t ri = 0; ri < COMPOSITE_RACES; ++ri) {
        // Race turns fastest. From race 2, sex 0, profession 9 the order is races 0 and 1, then
        // sex 1 with races 2, 0 and 1, then profession 10.
        const uint32_t r = (r0 + ri) % COMPOSITE_RACES, s = s0 ^ si, p = (p0 + pi) % COMPOSITE_PROFESSIONS;
        if (!pi && !si && r == r0)
          continue;  // the given combination, tried above (a race past 2 is not one of the three)
        if (CompositeAssetsMissing(r, s, p, createFlags))
          continue;
        LogCombination("Substituting", r, s, p);
        *race       = r;
        *sex        = s;
        *profession = p;
        return true;
      }
  LogMsg(2, "Composite: no composite assets at all [race %u, sex %u, profession %u]", r0, s0, p0);
  return false;
}

float CompositeHeightScale(uint32_t profession, uint32_t sex, int32_t height) {
  const float base = s_scaleBase[profession < COMPOSITE_PROFESSIONS ? profession : 0];
  float       lo = base - 0.08f, hi = base + 0.08f;
  if (sex == 1) {
    lo -= 0.06f;
    hi -= 0.06f;
  }
  height = height < -8 ? -8 : height > 7 ? 7 : height;
  // Sixteen heights make fifteen steps. Profession 3 with sex 1 spans 0.81 to 0.97, so height 0
  // gives 0.81 + 8 * 0.16 / 15, about 0.895.
  return lo + float(height + 8) * (hi - lo) / 15.0f;
}
