/*
 * Answers the composite code's client queries from plain globals that a test fills in beforehand,
 * ignoring the agent or class asked for; Reset restores the defaults between tests.
 */
#include "ov/composite/testing/compositedoubles.h"

#include "engine/map/map.h"
#include "ov/mission/missioncli.h"

namespace compositedouble {
CharCliClassRecord              g_class;
bool                            g_noClass;
uint32_t                        g_classValue;
std::vector<uint32_t>           g_geometry;
std::map<uint32_t, ItemCliData> g_items;
uint32_t                        g_costumeRefreshFix = 1;
void Reset() {
  g_class      = {};
  g_noClass    = false;
  g_classValue = 0;
  g_geometry.clear();
  g_items.clear();
  g_costumeRefreshFix = 1;
}
}  // namespace compositedouble

using namespace compositedouble;

const CharCliClassRecord* CharCliGetClassRecordById(uint32_t) { return g_noClass ? nullptr : &g_class; }
const CharCliClassRecord* CharCliGetClassRecord(uint32_t) { return g_noClass ? nullptr : &g_class; }
uint32_t                  CharCliGetAgentClassValue(uint32_t) { return g_classValue; }
// Each call hands out one id and advances the caller's index, which must start at 0 to list them
// all; at the end fileId is left untouched.
bool CharCliCharacterEnumCompositeData(uint32_t, uint32_t* index, uint32_t* fileId) {
  if (*index >= g_geometry.size())
    return false;
  *fileId = g_geometry[(*index)++];
  return true;
}
uint32_t MissionCliGetMap() { return MISSION_MAP_OUTPOST; }
uint32_t MissionCliGetNamedValue(const wchar_t*, uint32_t) { return g_costumeRefreshFix; }
// An unknown item id inserts a value-initialised entry, so the result is never null; the pointer
// holds until that entry is erased, as Reset does.
const ItemCliData* ItemCliGetData(uint32_t item) { return &g_items[item]; }
// No map is open: player models take the standard cube map file.
HGrTextureCube MapGetCubeMap(uint32_t) { return nullptr; }
