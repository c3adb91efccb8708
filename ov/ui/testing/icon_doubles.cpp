/*
 * Gives the icon caches made-up items, textures and icon ids, and logs the load requests as text
 * lines. Tests steer the answers through the sets of unknown items and iconless skills and the
 * null-texture switch, all of which Reset clears.
 */
#include "ov/ui/testing/icon_doubles.h"

#include <cstdio>

#include "engine/agent/agent.h"
#include "engine/frame/testing/doubles.h"
#include "ov/item/itemcli.h"
#include "ov/ui/ui.h"

namespace {
std::vector<std::string> s_calls;
std::set<uint32_t>       s_unknown, s_noIcon;
bool                     s_null;
ItemCliData              s_item;
}  // namespace

namespace IconDoubles {
void Reset() {
  s_calls.clear();
  s_unknown.clear();
  s_noIcon.clear();
  s_null = false;
}
std::vector<std::string>& Calls() { return s_calls; }
std::set<uint32_t>&       UnknownItems() { return s_unknown; }
std::set<uint32_t>&       NoIconSkills() { return s_noIcon; }
bool&                     NullTextures() { return s_null; }
}  // namespace IconDoubles

// Item id 0 is invalid whatever the set holds.
bool ItemCliValidate(uint32_t itemId) { return itemId && !s_unknown.count(itemId); }

const ItemCliData* ItemCliGetData(uint32_t itemId) {
  // Every call overwrites the same record, so a returned pointer shows the latest item asked for.
  // Item 300 gets model file 7300, colour byte 44 (300 & 0xFF) and packed colour 300.
  s_item = {itemId + 7000, 0, (uint8_t)(itemId & 0xFF), (uint16_t)(itemId & 0xFFFF), 0, 0x100, 0};
  return &s_item;
}

HGrTexture LoadUiTexture(uint32_t modelFileId, uint32_t itemFlags, uint32_t packedColor, uint32_t colorByte) {
  char line[96];
  std::snprintf(line, sizeof(line), "ui %u %x %x %u", modelFileId, itemFlags, packedColor, colorByte);
  s_calls.push_back(line);
  return s_null ? nullptr : GrDouble::MakeTexture(64, 64);
}

uint32_t UiGetSkillIconFileId(uint32_t skill) {
  s_calls.push_back("skill " + std::to_string(skill));
  return s_noIcon.count(skill) ? 0 : skill + 50000;
}
