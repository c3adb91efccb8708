// The posse roster's frame: the dolls of the player and his heroes and
// the placeholders, on the rules of gmposserosterrules.cpp.
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// PARTY_HEROES_MAX both sizes the buffer in Build and bounds the loop in OwnHeroes, so the two
// must go on sharing it.
enum : uint32_t {
  DOLL_STYLES        = 0x7300,
  PLACEHOLDER_STYLES = 0x3300,
  DOLL_FRAMING_NONE  = 14,
  PARTY_HEROES_MAX   = POSSE_AGENTS_MAX,
};

// No doll frames are stored: they are found from the agent through the child code, which leaves
// agents as the only list to keep in step.
struct Roster {
  FrameId             frame;
  GmPosseRosterAgents agents;
};

Roster* RosterOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Roster*>(*hdr->param); }

// Returns 0 for agent 0, for ids from POSSE_AGENT_TERM up and for an agent whose doll does not
// exist, so callers test the result.
FrameId Doll(const Roster* r, uint32_t agent) {
  return agent && agent < POSSE_AGENT_TERM ? FrameGetChild(r->frame, (int32_t)(POSSE_CHILD_DOLL_FIRST + agent)) : 0;
}

void Background(FrameId doll, uint32_t color, uint32_t flag) {
  const uint32_t words[2] = {color, flag};
  FrameSendMessage(doll, AGENT_DOLL_MSG_BACKGROUND, (void*)words, nullptr);
}

// Accepts 0, so the result of Doll can be passed straight in. Colour and selected state are
// separate messages, sent together here so that they agree.
void Highlight(FrameId doll, bool selected) {
  if (!doll)
    return;
  Background(doll, selected ? POSSE_COLOR_SELECTED : POSSE_COLOR_NORMAL, 0);
  FrameSendMessage(doll, AGENT_DOLL_MSG_SELECTED, (void*)(uintptr_t)(selected ? 1 : 0), nullptr);
}

// If the frame cannot be made, the agent stays in the list without a doll and Places leaves it
// out. The highlight comes last because the normal background would overwrite its colour.
void CreateDoll(const Roster* r, uint32_t agent) {
  const FrameId doll =
      FrameCreate(r->frame, DOLL_STYLES, (int32_t)(POSSE_CHILD_DOLL_FIRST + agent), GmAgentDollProc, 0, nullptr);
  if (!doll)
    return;
  const uint32_t controls[3] = {0, 0, DOLL_FRAMING_NONE};
  const uint32_t framing[2]  = {3, 1};
  FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
  FrameSendMessage(doll, AGENT_DOLL_MSG_CONTROLS, (void*)controls, nullptr);
  FrameSendMessage(doll, AGENT_DOLL_MSG_FRAMING, (void*)framing, nullptr);
  Background(doll, POSSE_COLOR_NORMAL, 1);
  if (agent == r->agents.selected)
    Highlight(doll, true);
}

// Placeholders pad the dolls to eight places.
void FillPlaceholders(const Roster* r) {
  const uint32_t wanted = GmPosseRosterPlaceholders(r->agents.count);
  // Works from whatever stands now: with 5 wanted, children 0 to 4 are kept or made and the later
  // ones destroyed, so a repeated call changes no frame.
  for (uint32_t i = 0; i < POSSE_PLACES; ++i) {
    FrameId place = FrameGetChild(r->frame, (int32_t)i);
    if (i >= wanted) {
      if (place)
        FrameDestroy(place);
      continue;
    }
    if (place)
      continue;
    place = FrameCreate(r->frame, PLACEHOLDER_STYLES, (int32_t)i, GmAgentDollProc, 0, nullptr);
    if (!place)
      continue;
    const uint32_t controls[3] = {0, 0, DOLL_FRAMING_NONE};
    FrameSendMessage(place, AGENT_DOLL_MSG_CONTROLS, (void*)controls, nullptr);
    Background(place, POSSE_COLOR_PLACEHOLDER, 1);
  }
  // The size depends on dolls and placeholders together, so this is also what makes a doll added
  // or removed by the caller count in the layout.
  FrameInvalidateSize(r->frame);
}

// The player's own heroes in the party.
uint32_t OwnHeroes(uint32_t player, uint32_t* heroes) {
  const uint32_t party = PartyCliGetOwnPartyId();
  const uint32_t count = party ? PartyCliGetHeroCount(party) : 0;
  uint32_t       n     = 0;
  // Null entries and other players' heroes are skipped, so n can be lower than count; without a
  // party it is 0.
  for (uint32_t i = 0; i < count && n < PARTY_HEROES_MAX; ++i) {
    const PartyHero* hero = PartyCliGetHeroEntry(party, i);
    if (hero && hero->ownerId == player)
      heroes[n++] = hero->agentId;
  }
  return n;
}

void Build(Roster* r) {
  // The old dolls must go first: they are found through the old list, which GmPosseRosterBuild is
  // about to refill.
  for (uint32_t i = 0; i < r->agents.count; ++i)
    if (const FrameId doll = Doll(r, r->agents.agent[i]))
      FrameDestroy(doll);
  const uint32_t player = MissionCliGetPlayerId();
  uint32_t       heroes[PARTY_HEROES_MAX];
  const uint32_t n   = OwnHeroes(player, heroes);
  // Kept to see afterwards whether the rebuild moved the selection.
  const uint32_t old = r->agents.selected;
  GmPosseRosterBuild(&r->agents, CharCliGetPlayerAgent(player), heroes, n);
  for (uint32_t i = 0; i < r->agents.count; ++i)
    CreateDoll(r, r->agents.agent[i]);
  FillPlaceholders(r);
  // A selection without a doll became the player's: told as a selection.
  const uint32_t now = r->agents.selected;
  if (now && now != old && GmPosseSharedSet(now)) {
    uint32_t word = now;
    FrameBroadcastMessage(UI_MSG_POSSE_SELECTED, &word, nullptr);
  }
  // With no earlier selection the parent is not notified, though the broadcast above may still go
  // out.
  if (old && now && now != old)
    FrameNotify(r->frame, POSSE_NOTIFY_SELECTED, now, nullptr);
}

// Returns false when the roster went while its parent heard.
bool Select(Roster* r, uint32_t agent) {
  if (agent == r->agents.selected)
    return true;
  if (!Doll(r, agent)) {
    LogMsg(1, "Posse roster: agent %u has no doll to select", agent);
    return true;
  }
  const uint32_t old   = r->agents.selected;
  // The parent may destroy this roster while it is notified, which deletes r. The frame id is
  // copied so that validity can be tested without touching r.
  const FrameId  frame = r->frame;
  if (GmPosseRosterSelect(&r->agents, agent)) {
    FrameNotify(frame, POSSE_NOTIFY_SELECTED, agent, nullptr);
    if (!FrameIsValid(frame))
      return false;
    Highlight(Doll(r, old), false);
  }
  Highlight(Doll(r, agent), true);
  // Other rosters follow through this broadcast; it is sent only when GmPosseSharedSet returns
  // true.
  if (GmPosseSharedSet(agent)) {
    uint32_t word = agent;
    FrameBroadcastMessage(UI_MSG_POSSE_SELECTED, &word, nullptr);
  }
  return FrameIsValid(frame);
}

// A hero of the own party (reported as party 0) that the player owns.
bool FromPlayer(uint32_t party, uint32_t owner) { return party == 0 && owner == MissionCliGetPlayerId(); }

void OnHeroJoined(Roster* r, const PartyMsgHero* m) {
  if (!m || !m->hero || !FromPlayer(m->party, m->hero->ownerId))
    return;
  // An agent the list refuses gets no doll, and one that already has a doll gets no second under
  // the same child code.
  if (!GmPosseRosterAdd(&r->agents, m->hero->agentId) || Doll(r, m->hero->agentId))
    return;
  CreateDoll(r, m->hero->agentId);
  FillPlaceholders(r);
}

void OnHeroLeft(Roster* r, const PartyMsgHeroRemoved* m) {
  if (!m || !FromPlayer(m->party, m->owner))
    return;
  // Both are read before the removal, which can replace the selection that the comparison needs.
  const bool    selected = m->agentId && m->agentId == r->agents.selected;
  const FrameId doll     = Doll(r, m->agentId);
  // The selection falls back to the controlled agent (none while it has no
  // doll); a hero without a doll is logged and ignored.
  if (!GmPosseRosterRemove(&r->agents, m->agentId, CharCliAgentGetControlled()))
    return;
  if (doll)
    FrameDestroy(doll);
  const uint32_t fallback = r->agents.selected;
  if (selected && fallback) {
    // As in Select, the copy outlives r if the parent destroys the roster.
    const FrameId frame = r->frame;
    FrameNotify(frame, POSSE_NOTIFY_SELECTED, fallback, nullptr);
    if (!FrameIsValid(frame))
      return;
    Highlight(Doll(r, fallback), true);
    if (GmPosseSharedSet(fallback)) {
      uint32_t word = fallback;
      FrameBroadcastMessage(UI_MSG_POSSE_SELECTED, &word, nullptr);
    }
  }
  FillPlaceholders(r);
}

// The agent dolls in roster order, then the placeholders.
uint32_t Places(const Roster* r, FrameId* out) {
  // The order of out is the order on screen from left to right. The array must hold
  // POSSE_AGENTS_MAX + POSSE_PLACES frames; agents without a doll take no slot.
  uint32_t n = 0;
  for (uint32_t i = 0; i < r->agents.count; ++i)
    if (const FrameId doll = Doll(r, r->agents.agent[i]))
      out[n++] = doll;
  for (uint32_t i = 0; i < POSSE_PLACES; ++i)
    if (const FrameId place = FrameGetChild(r->frame, (int32_t)i))
      out[n++] = place;
  return n;
}

void OnCreate(const FrameMsgHdr* hdr) {
  Roster* r   = new Roster{hdr->frameId, {}};
  *hdr->param = reinterpret_cast<uintptr_t>(r);
  // Attached before the shared selection is read, and that selection is in place before Build,
  // which takes it as the old one.
  GmPosseSharedAttach(CharCliAgentGetControlled());
  r->agents.selected = GmPosseSharedGet();
  FrameRegisterMessage(hdr->frameId, UI_MSG_PARTY_OWN);
  FrameRegisterMessage(hdr->frameId, UI_MSG_PARTY_HERO_ADD);
  FrameRegisterMessage(hdr->frameId, UI_MSG_PARTY_HERO_REMOVE);
  FrameRegisterMessage(hdr->frameId, UI_MSG_POSSE_SELECTED);
  Build(r);
}

}  // namespace

// Create and destroy are handled ahead of the null test, since at creation the parameter holds no
// roster yet.
int GmPosseRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_PARTY_OWN);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_PARTY_HERO_ADD);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_PARTY_HERO_REMOVE);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_POSSE_SELECTED);
      // Pairs with the attach in OnCreate.
      GmPosseSharedDetach();
      delete RosterOf(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Roster* r = hdr->param ? RosterOf(hdr) : nullptr;
  if (!r)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      FrameId                   places[POSSE_AGENTS_MAX + POSSE_PLACES];
      const uint32_t            n     = Places(r, places);
      const float               width = (float)GmPosseRosterDollWidth((int32_t)a->clientWidth, n);
      // With width 40 and a client height of 100, place 2 stands at x 80 and y 40 and is 60 high,
      // so the row touches the top.
      for (uint32_t i = 0; i < n; ++i)
        FrameSetRectOrigin(places[i], FramePoint{width * (float)i, a->clientHeight - 1.5f * width},
                           FramePoint{width, 1.5f * width});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      FrameId             places[POSSE_AGENTS_MAX + POSSE_PLACES];
      // Uses the same places and width rule as the arrangement, so the two agree: 8 places of
      // width 40 ask for 320 by 60.
      const uint32_t      n     = Places(r, places);
      const float         width = (float)GmPosseRosterDollWidth((int32_t)m->availWidth, n);
      m->size[0]                = width * (float)n;
      m->size[1]                = 1.5f * width;
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n     = static_cast<const FrameNotifyRecord*>(data);
      // Placeholder codes lie below POSSE_CHILD_DOLL_FIRST and give agent 0, so a click on one
      // selects nothing.
      const uint32_t           agent = n->childCode >= (int32_t)POSSE_CHILD_DOLL_FIRST
                                           ? (uint32_t)n->childCode - POSSE_CHILD_DOLL_FIRST
                                           : 0;
      // A click carries the mouse record (its first word the button); hover
      // carries its on/off flag itself, no record: it goes back as it came.
      const uint32_t* words = static_cast<const uint32_t*>(n->data);
      // The notification id must be tested before words[0] is read, because for hover the data is
      // a flag and not an address.
      if (n->notifyId == AGENT_DOLL_NOTIFY_CLICK && agent && words && words[0] == 0)
        Select(r, agent);
      else if (n->notifyId == AGENT_DOLL_NOTIFY_HOVER)
        FrameSendMessage(n->childId, AGENT_DOLL_MSG_HOVER, n->data ? (void*)1 : nullptr, nullptr);
      return 1;
    }
    case POSSE_MSG_GET_SELECTED:
      if (result)
        *static_cast<uint32_t*>(result) = r->agents.selected;
      return 1;
    case POSSE_MSG_SELECT:
      // The agent id travels in the data pointer itself; one without a doll is logged and the
      // selection stays.
      Select(r, (uint32_t)(uintptr_t)data);
      return 1;
    case UI_MSG_PARTY_OWN:
      Build(r);
      return 1;
    case UI_MSG_PARTY_HERO_ADD:
      OnHeroJoined(r, static_cast<const PartyMsgHero*>(data));
      return 1;
    case UI_MSG_PARTY_HERO_REMOVE:
      OnHeroLeft(r, static_cast<const PartyMsgHeroRemoved*>(data));
      return 1;
    case UI_MSG_POSSE_SELECTED:
      // The shared value is read, not the word in the message. A roster that has just broadcast
      // its own selection finds the two equal and stops, which keeps Select and the broadcast from
      // calling each other endlessly. If the shared agent has no doll here, this roster keeps its
      // selection.
      if (const uint32_t shared = GmPosseSharedGet())
        if (shared != r->agents.selected && Doll(r, shared))
          Select(r, shared);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
