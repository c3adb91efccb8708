/*
 * An item's type selects a row of letters, each letter maps to an action id, and the first id for
 * which the model has sequences gives the stance. A slot change first resolves the item ids, then
 * updates the composite, and for slots 0 and 1 goes on to choose the stance. The lights are
 * separate: one static zone with two lights, counted per user, so acquire must come before apply
 * and each acquire needs one release.
 */
#include "ov/ui/uicharmodel.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "ov/item/itemcli.h"

namespace {

struct StanceRow {
  uint8_t types[4];  // 0 ends the list
  // Seven letters fill the front; the remaining zeros match no letter and so yield
  // UI_CHAR_STANCE_NONE.
  char    letters[UI_CHAR_STANCE_ENTRIES];
};

const StanceRow kStances[] = {
    {{1, 2, 12, 27}, "wstuhcr"}, {{5}, "bswuhcr"},  {{6}, "phbuscr"},  {{15}, "hbwsucr"},
    {{22}, "rswcubh"},           {{24}, "stuhbcr"}, {{26}, "crswuhb"}, {{28}, "tsrcubh"},
    {{32}, "dswtuhc"},           {{35}, "yhcwsur"}, {{36}, "atrswch"},
};
const char kDefaultStance[UI_CHAR_STANCE_ENTRIES] = "usthbcr";

// Offsets of the stance letters' action ids from UI_CHAR_STANCE_BASE.
struct StanceLetter {
  char     letter;
  uint8_t  offset;
};
// A table is needed because the offsets are not alphabet positions: 'p' is 14, not 15, and 'y' is
// 22, not 24.
const StanceLetter kLetters[] = {{'a', 0},  {'b', 1},  {'c', 2},  {'d', 3},  {'h', 7},  {'p', 14},
                                 {'r', 16}, {'s', 17}, {'t', 18}, {'u', 19}, {'w', 20}, {'y', 22}};

struct LightRow {
  uint8_t  color[3];
  float    intensity;
  GrPoint3 direction;
  uint8_t  second[3];
};
const LightRow kLights[2] = {
    {{134, 164, 209}, 0.347f, {0.219465f, -0.845841f, 0.484308f}, {112, 98, 98}},
    {{255, 205, 125}, 0.323232f, {0.0f, -1.0f, 0.0f}, {0, 0, 0}},
};

uint32_t     s_charLightRefCount;
bool         s_dim;
HGrLightZone s_zone;
HGrLight     s_lights[2];

// An id that fails validation is treated like an empty slot.
uint32_t ValidOrNone(uint32_t itemId) { return itemId && ItemCliValidate(itemId) ? itemId : 0; }

}  // namespace

const char* UiCharModelStanceList(uint32_t itemType) {
  for (const StanceRow& row : kStances)
    for (uint8_t type : row.types)
      if (type && type == itemType)
        return row.letters;
  return kDefaultStance;
}

uint32_t UiCharModelStanceAction(char letter) {
  for (const StanceLetter& l : kLetters)
    if (l.letter == letter)
      return UI_CHAR_STANCE_BASE + l.offset;
  return UI_CHAR_STANCE_NONE;
}

void UiCharModelSetStance(HModel model, uint32_t itemId, bool alternate) {
  ASSERTMSG(model, "model");
  // The item data is read unchecked, so a nonzero id must already be valid. Type 46 is in no row
  // and gets the default list.
  uint32_t    type = itemId ? ItemCliGetData(itemId)->type : UI_CHAR_NO_ITEM_TYPE;
  const char* list = UiCharModelStanceList(type);
  uint32_t    sequence = 0;
  // List order is priority: type 5 tries 'b' (base + 1), then 's' (base + 17), and so on. If no
  // entry has a sequence, index 0 is played.
  for (uint32_t i = 0; i < UI_CHAR_STANCE_ENTRIES; ++i) {
    uint32_t count = 0, first = 0;
    ModelGetActionSequences(model, UiCharModelStanceAction(list[i]), &count, &first);
    if (count) {
      sequence = first;
      break;
    }
  }
  ModelPlaySequenceByIndex(model, sequence, alternate ? 18 : 16);
}

void UiCharModelSetSlot(HCompositePlayer composite, HModel model, const uint32_t* itemIds, const uint32_t* colors,
                        uint32_t slot, uint32_t flags) {
  if ((slot == 4 && (flags & UI_CHAR_HIDE_HEAD)) || (slot == 7 && (flags & UI_CHAR_HIDE_SLOT7)) ||
      (slot == 8 && (flags & UI_CHAR_HIDE_SLOT8))) {
    CompositeSetSlotItem(composite, slot, 0, 0);
    return;
  }
  auto color = [colors](uint32_t s) { return colors ? colors[s] : 0u; };
  if (slot != 0 && slot != 1) {
    CompositeSetSlotItem(composite, slot, ValidOrNone(itemIds[slot]), color(slot));
    return;
  }
  bool     alternate = (flags & UI_CHAR_STANCE_ALT) != 0;
  uint32_t weapon = ValidOrNone(itemIds[0]);
  uint32_t offHand = ValidOrNone(itemIds[1]);
  // A two-handed weapon empties slot 1 whatever itemIds[1] holds, even when slot 1 is the one that
  // changed.
  if (weapon && (ItemCliGetData(weapon)->flags & ITEM_FLAG_TWO_HANDED)) {
    CompositeSetSlotItem(composite, 1, 0, 0);
    CompositeSetSlotItem(composite, 0, weapon, color(0));
    UiCharModelSetStance(model, weapon, alternate);
    return;
  }
  CompositeSetSlotItem(composite, 1, offHand, color(1));
  CompositeSetSlotItem(composite, 0, weapon, color(0));
  UiCharModelSetStance(model, slot == 0 ? weapon : offHand, alternate);
  // The weapon's stance is set last, so the off-hand item decides only when slot 0 is empty.
  if (slot == 1 && weapon)
    UiCharModelSetStance(model, weapon, alternate);
}

void UiCharLightsAcquire() {
  s_dim = ModelGetTexCacheFlag();
  // Only the step from 0 to 1 builds the rig, so the brightness scale is fixed by the first user.
  if (s_charLightRefCount++)
    return;
  float scale = s_dim ? 0.5f : 1.0f;
  s_zone = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
  for (uint32_t i = 0; i < 2; ++i) {
    const LightRow& row = kLights[i];
    s_lights[i] = GrLightCreateInZone(s_zone, GR_LIGHT_DIRECTIONAL, row.color, row.intensity * scale);
    GrLightSetAmbient(s_lights[i], row.second, scale);
    GrLightSetDirection(s_lights[i], row.direction, false);
  }
}

void UiCharLightsApply(uint32_t count, const HGrModel* models) {
  ASSERTMSG(s_charLightRefCount, "s_charLightRefCount");
  ASSERTMSG(count && models, "count && models");
  GrModelLightZoneSet(count, models, s_zone);
}

void UiCharLightsRelease() {
  ASSERTMSG(s_charLightRefCount, "s_charLightRefCount");
  // Handles are cleared after the last release, so the next acquire builds anew.
  if (--s_charLightRefCount)
    return;
  for (HGrLight& light : s_lights) {
    HandleRelease(light);
    light = nullptr;
  }
  HandleRelease(s_zone);
  s_zone = nullptr;
}

uint32_t UiCharLightsGetRefCount() { return s_charLightRefCount; }
