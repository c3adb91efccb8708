/*
 * Replaces the engine, map, UI and mission functions behind the gadget client, so that tests can
 * drive it alone and compare what it called, in order. View, map and broadcast calls end up as
 * text in one shared state, while agents live in a map beside the creation hooks registered for
 * their definitions. Creating an agent runs its hook, stores the owner it returns and sends the
 * creation notice; destroying it sends the removal notice, on which the client frees its record.
 * State is reset before the property context is created, because that creation registers the hooks
 * again.
 */
#include "ov/gadget/cli/testing/gadget_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/const/const.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/mission/missioncli.h"

namespace gadgetdoubles {
namespace {
State s_state;
// The owner's pointer belongs to the client: it is only passed back in notices and by
// AgentGetInfo, never freed here.
struct Agent {
  uint32_t   kind;
  AgentOwner owner;
};
std::map<uint32_t, Agent>           s_agents;
std::map<uint32_t, AgentCreateHook> s_hooks;
// Lines are cut at 511 characters, so a long page text cannot be checked in full through the
// recorded calls.
void Call(const char* format, ...) {
  char    text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  s_state.calls.push_back(text);
}
}  // namespace
// Only whether the pointer is null gets recorded, so these values do not show in any expected
// line.
const uint32_t kTabard[7] = {1, 2, 3, 4, 5, 6, 7};

State& S() { return s_state; }
// Agents are dropped without a removal notice, so DestroyAll has to run first or the client's
// records are never freed.
void   Reset() {
  s_state = State();
  s_agents.clear();
  s_hooks.clear();
}
std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : s_state.calls)
    if (c.compare(0, prefix.size(), prefix) == 0)
      out.push_back(c);
  return out;
}
// Gives plain text for comparisons: null becomes "(null)", which tells a missing text from an
// empty one, and units from 0x80 up become '?'.
std::string Narrow(const wchar_t* text) {
  if (!text)
    return "(null)";
  std::string out;
  for (const wchar_t* p = text; *p; ++p)
    out += *p < 0x80 ? (char)*p : '?';
  return out;
}
// Fails only when no hook is registered for the kind. A type the client does not know still yields
// an agent, with a null owner.
bool Create(uint32_t agent, uint32_t kind, uint32_t classId) {
  auto hook = s_hooks.find(kind);
  if (hook == s_hooks.end())
    return false;
  const AgentOwner owner = hook->second(agent, classId);
  // Stored before the notice goes out, so AgentGetInfo already finds the agent while the client
  // handles it.
  s_agents[agent]        = Agent{kind, owner};
  owner.notify(AgentNotification{NOTIFY_CREATE, 0, owner.owner, classId, agent});
  return true;
}
void Destroy(uint32_t agent) {
  auto it = s_agents.find(agent);
  if (it == s_agents.end())
    return;
  // Copied because the erase ends the map entry. During the removal notice the agent can no longer
  // be looked up.
  const AgentOwner owner = it->second.owner;
  s_agents.erase(it);
  owner.notify(AgentNotification{NOTIFY_DESTROY, 0, owner.owner, 0, agent});
}
void DestroyAll() {
  // Destroy erases the entry, so the loop takes the first one afresh each time, in ascending order
  // of id.
  while (!s_agents.empty())
    Destroy(s_agents.begin()->first);
}
}  // namespace gadgetdoubles

using namespace gadgetdoubles;

// The payload has no type of its own, so the id selects the struct. It is turned into text at
// once, since its pointers do not outlive the caller.
void FrameBroadcastMessage(uint32_t id, void* data, void*) {
  switch (id) {
    case UI_MSG_GADGET_NOTICE: {
      const GadgetMsgNotice* m = static_cast<const GadgetMsgNotice*>(data);
      Call("broadcast A1 %u %s %u %u", m->kind, Narrow(m->text).c_str(), m->value, m->value2);
      return;
    }
    case UI_MSG_GADGET_TEXT: {
      const GadgetMsgText* m = static_cast<const GadgetMsgText*>(data);
      Call("broadcast A2 %u %s", m->id, Narrow(m->text).c_str());
      return;
    }
    case UI_MSG_GADGET_PAGES: {
      const GadgetMsgPages* m = static_cast<const GadgetMsgPages*>(data);
      Call("broadcast A4 %u %u %s", m->zero, m->id, Narrow(m->text).c_str());
      return;
    }
    default: Call("broadcast %08X", id); return;
  }
}

void AgentSetDefinition(uint32_t kind, AgentCreateHook hook) { s_hooks[kind] = hook; }
bool AgentGetInfo(uint32_t agent, uint32_t* kind, void** owner) {
  auto it = s_agents.find(agent);
  if (it == s_agents.end())
    return false;
  *kind  = it->second.kind;
  *owner = it->second.owner.owner;
  return true;
}
void AvCreateGadgetView(uint32_t agent, uint32_t type) { Call("AvCreateGadgetView %u %u", agent, type); }
void AvRemoveAgentView(uint32_t agent) { Call("AvRemoveAgentView %u", agent); }
void AvGadgetSetActive(uint32_t agent, uint32_t flags) { Call("AvGadgetSetActive %u %X", agent, flags); }
void AvGadgetSetIdle(uint32_t agent, uint32_t flags) { Call("AvGadgetSetIdle %u %X", agent, flags); }
void AvGadgetSetHidden(uint32_t agent, bool hidden) { Call("AvGadgetSetHidden %u %d", agent, hidden ? 1 : 0); }
void AvGadgetSetTeam(uint32_t agent, uint32_t token) { Call("AvGadgetSetTeam %u %08X", agent, token); }
void AvGadgetSetValue(uint32_t agent, uint32_t value) { Call("AvGadgetSetValue %u %u", agent, value); }
void AvGadgetActivate(uint32_t agent) { Call("AvGadgetActivate %u", agent); }
// The texture is not recorded, which lets tests call the filler with a null one.
void CompositeDrawTabard(HGrTexture, uint32_t resolution, const uint32_t* tabard, uint32_t color) {
  Call("CompositeDrawTabard %u %s %u", resolution, tabard ? "tabard" : "none", color);
}

void MapPropSetAnim(uint32_t prop, uint32_t hash, uint32_t mode) { Call("MapPropSetAnim %u %08X %u", prop, hash, mode); }
void MapPropSetState(uint32_t prop, uint32_t state) { Call("MapPropSetState %u %u", prop, state); }
void MapPropSetColor(uint32_t prop, const float s[5]) {
  Call("MapPropSetColor %u %g %g %g %g %g", prop, s[0], s[1], s[2], s[3], s[4]);
}
void MapPropSetVisible(uint32_t prop, uint32_t flag, MapPropTextureFiller filler) {
  Call("MapPropSetVisible %u %u %s", prop, flag, filler ? "filler" : "none");
  // The last call wins, also with null, so a test takes the filler right after showing a prop and
  // calls it itself.
  s_state.filler = filler;
}
void MapPropSetBlocking(uint32_t prop, uint32_t layer, bool block) {
  Call("MapPropSetBlocking %u %u %d", prop, layer, block ? 1 : 0);
}
void MapSightSetFlags(uint32_t prop, uint32_t flags) { Call("MapSightSetFlags %u %u", prop, flags); }

// Team colour c: brightness c, the rest 0.5.
void ConstColorGetFillParams(uint32_t c, ConstColorShift* s) { *s = ConstColorShift{(float)c, 0.5f, 0.5f, 0.5f, 0.5f}; }

bool MissionCliValidateTeam(uint32_t token) { return token == 0x54454D31 || token == 0x54454D32; }
// Each known team has a single party, at index 0; any other index or token gives party 0, which
// has neither colour nor tabard.
uint32_t MissionCliTeamGetParty(uint32_t token, uint32_t n) {
  if (n)
    return 0;
  return token == 0x54454D31 ? 4 : token == 0x54454D32 ? 5 : 0;
}
uint32_t MissionCliPartyGetColor(uint32_t party) { return party == 4 ? 3 : party == 5 ? 2 : 0; }
const uint32_t* MissionCliPartyGetTabard(uint32_t party) { return party == 4 ? gadgetdoubles::kTabard : nullptr; }
