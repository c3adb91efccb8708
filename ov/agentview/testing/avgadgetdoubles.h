#pragma once
// Doubles of the gadget, item, mission, composite and download services
// that the gadget, item and mannequin views use, each recording its calls.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ov/item/itemcli.h"

namespace avgdouble {

struct Gadget {
  uint32_t     model, flags, scale;
  std::wstring name;  // empty: no name
};
extern std::map<uint32_t, Gadget>      g_gadgets;       // by gadget type
extern std::map<uint32_t, std::wstring> g_gadgetNames;  // by agent
extern std::map<uint32_t, ItemCliData> g_items;         // by item id
extern std::set<uint32_t>              g_undetailed;    // known items without their details
extern std::map<uint32_t, uint32_t>    g_agentKinds;    // AgentGetInfo's definition
// Teams: their first party; parties: colour and tabard.
extern std::map<uint32_t, uint32_t>    g_teamParties;
extern std::map<uint32_t, uint32_t>    g_partyColors;
extern std::map<uint32_t, std::vector<uint32_t>> g_partyTabards;
// The blit ids every model made has (ModelGetBlitTexture).
extern std::set<uint32_t>              g_blitIds;
// Calls as text, in order.
std::vector<std::string>& Calls();
// The call a blit texture's fill with these parameters records.
std::string FillCall(const float params[5]);
bool Called(const std::string& call);
void Reset();

}  // namespace avgdouble
