/*
 * Stands in for the gadget, item, mission, composite, download and blit texture services with
 * lookups in global tables and a text log. A test fills the tables, runs the views, then compares
 * the lines in Calls() with what it expects. Lookups answer from the tables and leave no line,
 * while calls that would draw, compose or download append one. Tables and log are shared by the
 * whole process, so Reset() has to run between tests to keep one from seeing another's entries.
 */
#include "ov/agentview/testing/avgadgetdoubles.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/mission/missioncli.h"

namespace avgdouble {
std::map<uint32_t, Gadget>               g_gadgets;
std::map<uint32_t, std::wstring>         g_gadgetNames;
std::map<uint32_t, ItemCliData>          g_items;
std::set<uint32_t>                       g_undetailed;
std::map<uint32_t, uint32_t>             g_agentKinds;
std::map<uint32_t, uint32_t>             g_teamParties;
std::map<uint32_t, uint32_t>             g_partyColors;
std::map<uint32_t, std::vector<uint32_t>> g_partyTabards;
std::set<uint32_t>                       g_blitIds;
// The list is a local static, so it is constructed on first use, whatever order the files' globals
// are initialised in.
std::vector<std::string>& Calls() {
  static std::vector<std::string> s;
  return s;
}
// Matches a whole line, not a part of it: "blit 3" does not find "blit clear 3".
bool Called(const std::string& call) { return std::find(Calls().begin(), Calls().end(), call) != Calls().end(); }
void Reset() {
  g_gadgets.clear();
  g_gadgetNames.clear();
  g_items.clear();
  g_undetailed.clear();
  g_agentKinds.clear();
  g_teamParties.clear();
  g_partyColors.clear();
  g_partyTabards.clear();
  g_blitIds.clear();
  Calls().clear();
}
// GrTextureFill records through this same function, so a test's expected text gets identical
// rounding (%g keeps six significant digits). Parameters 0, 1, 0.5, 1, 1 give "fill 0 1 0.5 1 1".
std::string FillCall(const float params[5]) {
  char line[128];
  std::snprintf(line, sizeof(line), "fill %g %g %g %g %g", (double)params[0], (double)params[1], (double)params[2],
                (double)params[3], (double)params[4]);
  return line;
}
}  // namespace avgdouble

using namespace avgdouble;

namespace {
// A format may use fewer than three values, as printf ignores surplus arguments. Lines are cut at
// 127 characters.
void Log(const char* format, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  char line[128];
  std::snprintf(line, sizeof(line), format, a, b, c);
  Calls().push_back(line);
}
// Texts live until the next reset, as the text layer's scratch texts do.
std::deque<std::wstring>& Texts() {
  // A deque, because push_back leaves its existing elements in place: the c_str() pointers already
  // handed out stay valid as more texts are added.
  static std::deque<std::wstring> s;
  return s;
}
}  // namespace

// ---- gadget client ----
const GadgetCliType* GadgetCliGetData(uint32_t typeId) {
  // One record serves all calls, so the next successful lookup overwrites what an earlier pointer
  // shows. Its name points into the g_gadgets entry and lasts only as long as that string is
  // unchanged.
  static GadgetCliType s_type;
  auto                 it = g_gadgets.find(typeId);
  if (it == g_gadgets.end())
    return nullptr;
  s_type = {it->second.model, it->second.flags, it->second.scale,
            it->second.name.empty() ? nullptr : it->second.name.c_str()};
  return &s_type;
}
const wchar_t* GadgetCliGetName(uint32_t agent) {
  auto it = g_gadgetNames.find(agent);
  return it == g_gadgetNames.end() ? nullptr : it->second.c_str();
}

// ---- item client and texts ----
bool ItemCliIsDetailed(uint32_t item) { return ItemCliValidate(item) && !g_undetailed.count(item); }
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t) {
  Texts().push_back(L"item " + std::to_wstring(item) + L" form " + std::to_wstring(flags));
  return Texts().back().c_str();
}
const wchar_t* TextConcatCoded(const wchar_t* existing, const wchar_t* coded) {
  Texts().push_back(std::wstring(existing ? existing : L"") + L" + " + (coded ? coded : L""));
  return Texts().back().c_str();
}
bool AgentGetInfo(uint32_t agent, uint32_t* kind, void** owner) {
  auto it = g_agentKinds.find(agent);
  if (owner)
    *owner = nullptr;
  // An unlisted agent leaves *kind untouched, though *owner has already been nulled.
  if (it == g_agentKinds.end())
    return false;
  *kind = it->second;
  return true;
}

// ---- mission client ----
uint32_t MissionCliTeamGetParty(uint32_t teamToken, uint32_t n) {
  auto it = g_teamParties.find(teamToken);
  // Only index 0 has a party; a later n answers 0, which ends a walk over the team's parties.
  return it == g_teamParties.end() || n ? 0 : it->second;
}
uint32_t MissionCliPartyGetColor(uint32_t partyId) {
  auto it = g_partyColors.find(partyId);
  return it == g_partyColors.end() ? 0 : it->second;
}
const uint32_t* MissionCliPartyGetTabard(uint32_t partyId) {
  auto it = g_partyTabards.find(partyId);
  return it == g_partyTabards.end() ? nullptr : it->second.data();
}

// ---- colours ----
// The colour table is the real one; the fill of a blit texture is recorded.
void GrTextureFill(HGrTexture, const float params[5]) { Calls().push_back(avgdouble::FillCall(params)); }
bool ConstItemColorIsIdentity(uint32_t packed, uint32_t) { return packed == 0; }
void ConstItemColorGetShift(uint32_t packed, uint32_t, unsigned material, ConstColorShift* shift) {
  Log("item colour %u %u", packed, material);
  *shift = {0, 1, 0, 1, 1};
}

// ---- composites and downloads ----
void CompositeDrawTabard(HGrTexture, uint32_t, const uint32_t* tabard, uint32_t teamColorId) {
  // Only the tabard's first word is recorded, with 0 for a null tabard.
  Log("tabard %u colour %u", tabard ? tabard[0] : 0, teamColorId);
}
HModel CompositeCreateItemModel(uint32_t itemId, const GrPoint3& position) {
  Log("composite item %u", itemId);
  return ModelCreate(L"compositeitem", position, 0, nullptr);
}
void CompositeSetItem(HandleRec*, uint32_t compositeId, uint32_t color, uint32_t colorByte) {
  Log("composite set %u %u %u", compositeId, color, colorByte);
}
uint32_t CompositeManifest(const uint32_t* ids, uint32_t count, uint32_t* fileIds, uint32_t capacity) {
  // Two files an item.
  uint32_t n = 0;
  // Counts past the capacity but stores only what fits: ids 7 and 8 with capacity 3 store 70, 71,
  // 80 and return 4.
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t k = 0; k < 2; ++k, ++n)
      if (n < capacity)
        fileIds[n] = ids[i] * 10 + k;
  return n;
}
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  // The first id is read only when count is not zero, so an empty request may pass null.
  Log("download %u first %u flags %u", count, count ? ids[0] : 0, flags);
  return 1;
}

// ---- blit textures of models ----
HGrTexture ModelGetBlitTexture(HModel, uint32_t id) {
  // An id not listed in g_blitIds answers null and leaves no line in the log.
  if (!g_blitIds.count(id))
    return nullptr;
  Log("blit %u", id);
  return GrTextureCreateSolidColor(0xFF808080, GR_TEXTURE_ENABLE_MODIFICATION);  // as models' blit textures
}
void ModelClearBlitTexture(HModel, uint32_t id) { Log("blit clear %u", id); }
