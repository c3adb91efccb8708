// The gadget client's context, gadget types, the records of gadget agents
// and the filler of team-coloured prop textures.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "ov/gadget/cli/gdcliint.h"
#include "ov/mission/missioncli.h"

namespace {

// Registering the definitions here means that gadget agents can be created as soon as the context
// exists.
void* ContextCreate() {
  GadgetCliRegisterAgents();
  return new GadgetContext();
}
void ContextDestroy(void* value) { delete static_cast<GadgetContext*>(value); }

// The value is unused; its initializer runs for the side effect of registering both hooks, which
// has to happen before a property context is created.
const bool s_hooks = [] {
  PropRegisterCreateHook(PROP_SLOT_GADGET, ContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_GADGET, ContextDestroy);
  return true;
}();

// Owns the end of a record's life. The hidden bit is fixed when the record is made, so a view is
// removed exactly when one was created.
void OnGadgetNotify(const AgentNotification& n) {
  GadgetRecord* r = static_cast<GadgetRecord*>(n.owner);
  if (!r)
    return;
  if (n.code == NOTIFY_CREATE) {
    if (!(r->hidden & 1))
      AvCreateGadgetView(r->agent, r->type);
  } else if (n.code == NOTIFY_DESTROY) {
    if (!(r->hidden & 1))
      AvRemoveAgentView(r->agent);
    // Comes last because the view call still reads the record. Pointers from GadgetCliRecord, and
    // an own name from GadgetCliGetName, end here.
    delete r;
  }
}

void OnPassiveNotify(const AgentNotification&) {}

// A gadget of an unknown type gets no owner, so later messages for it find no record, even if its
// type is announced afterwards.
AgentOwner OnGadgetCreate(uint32_t agent, uint32_t type) {
  GadgetContext* c = GadgetContextGet();
  if (!c || type >= c->types.size()) {
    LogMsg(2, "GadgetCli: gadget %u of unknown type %u, no view", agent, type);
    return AgentOwner{nullptr, OnPassiveNotify};
  }
  // typeB is copied, not looked up again, so a later message 262 or 263 affects only gadgets
  // created after it.
  GadgetRecord* r = new GadgetRecord{agent, c->types[type].typeB, type, 0, {}};
  return AgentOwner{r, OnGadgetNotify};
}

AgentOwner OnPassiveCreate(uint32_t, uint32_t) { return AgentOwner{nullptr, OnPassiveNotify}; }

}  // namespace

GadgetContext* GadgetContextGet() {
  (void)s_hooks;
  return static_cast<GadgetContext*>(PropGet(PROP_SLOT_GADGET));
}

void GadgetCliRegisterAgents() {
  AgentSetDefinition(OV_AGENTDEF_GADGET, OnGadgetCreate);
  AgentSetDefinition(OV_AGENTDEF_GADGET_PASSIVE, OnPassiveCreate);
}

GadgetRecord* GadgetCliRecord(uint32_t agent) {
  uint32_t kind  = 0;
  void*    owner = nullptr;
  // The kind is checked before the cast, because only agents of this definition have a
  // GadgetRecord as owner.
  if (!AgentGetInfo(agent, &kind, &owner) || kind != OV_AGENTDEF_GADGET)
    return nullptr;
  return static_cast<GadgetRecord*>(owner);
}

const GadgetCliType* GadgetCliGetData(uint32_t typeId) {
  static GadgetCliType s_entry;
  GadgetContext*       c = GadgetContextGet();
  if (!c || typeId >= c->types.size()) {
    LogMsg(2, "GadgetCli: type %u not announced", typeId);
    return nullptr;
  }
  const GadgetTypeEntry& t = c->types[typeId];
  // One static entry serves all calls, so the next call overwrites the result. The name still
  // points into the context.
  s_entry = GadgetCliType{t.typeA, t.typeB, t.typeC, t.name.empty() ? nullptr : t.name.data()};
  return &s_entry;
}

// The returned pointer refers to the stored name itself, so it must not be kept across a renaming
// or the removal of its holder.
const wchar_t* GadgetCliGetName(uint32_t agent) {
  GadgetRecord* r = GadgetCliRecord(agent);
  if (!r)
    return nullptr;
  if (!r->ownName.empty())
    return r->ownName.data();
  GadgetContext* c = GadgetContextGet();
  if (!c || r->type >= c->types.size() || c->types[r->type].name.empty())
    return nullptr;
  return c->types[r->type].name.data();
}

uint32_t GadgetCliGetState(uint32_t agent) {
  GadgetRecord* r = GadgetCliRecord(agent);
  return r ? r->state : 0;
}

void GadgetCliFillTexture(HGrTexture texture, uint32_t teamToken, uint32_t flag) {
  if (!MissionCliValidateTeam(teamToken)) {
    LogMsg(2, "GadgetCli: prop texture of unknown team %08X, not filled", teamToken);
    return;
  }
  const uint32_t  party  = MissionCliTeamGetParty(teamToken, 0);
  const uint32_t  color  = MissionCliPartyGetColor(party);
  const uint32_t* tabard = flag ? MissionCliPartyGetTabard(party) : nullptr;
  // Tested before the colour, so a team with a tabard is drawn even if its colour is 0.
  if (tabard) {
    CompositeDrawTabard(texture, 0, tabard, color);
    return;
  }
  if (!color) {
    LogMsg(2, "GadgetCli: prop texture of team %08X without a colour, not filled", teamToken);
    return;
  }
  CompositeDrawTabard(texture, 0, nullptr, color);
}
