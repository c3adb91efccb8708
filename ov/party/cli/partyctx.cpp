// The party client's context and model: parties by id, their players,
// henchmen, heroes and minions, the member list and its indexes, the own
// party, the linked-party lists, the membership lock and the agent order.
// Server messages that name missing records are logged and ignored.
#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/party/cli/partyint.h"

namespace {

// The constructor runs during static initialization, so both hooks are registered without any
// function having to call for it.
struct Registrar {
  Registrar() {
    PropRegisterCreateHook(PROP_SLOT_PARTY, PartyCliContextCreate);
    PropRegisterDestroyHook(PROP_SLOT_PARTY, PartyCliContextDestroy);
  }
} s_registrar;

// Many payloads are locals of the calling function, so a receiver must copy what it wants to keep
// after the broadcast.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
// Receivers get the address of the word, not the word itself; it points at this call's parameter.
void BroadcastWord(uint32_t id, uint32_t word) { Broadcast(id, &word); }
void BroadcastIds(uint32_t id, uint32_t a, uint32_t b) {
  PartyMsgIds m = {a, b};
  Broadcast(id, &m);
}

// The party a message about `party` fills: the one being built when its id
// matches, else the party by reference.
Party* Target(uint32_t party) {
  PartyContext* c = PartyCliContextGet();
  // The party being built wins over a stored one with the same id, so while party 7 is rebuilt its
  // messages change the new lists and the stored party 7 stays as it was until PartyCliOnBuildEnd.
  // Reference 0 never matches here, because PartyCliOnBuildStart refuses id 0.
  if (c->building && c->building->partyId == party)
    return c->building;
  return PartyCliFind(party);
}

// Appends to a member list unless it holds the most a party may have.
template <typename T>
T* AddBounded(Party* p, CArray<T>* list, const char* what) {
  // The limit applies to each list by itself, not to the party's total.
  if (list->Count() >= PARTY_MEMBERS_MAX) {
    LogMsg(2, "PartyCli: party %u: more than %u %s, dropped", p->partyId, (uint32_t)PARTY_MEMBERS_MAX, what);
    return nullptr;
  }
  // Marks the member list stale before the caller has filled the entry; that is enough because
  // Rebuild runs only at the next member query.
  p->dirty = 1;
  return list->NewZero();
}

// Takes the party out of the list its linked field names and resets the field; a party in neither
// list is left alone.
void Unlink(PartyContext* c, Party* p) {
  CArray<Party*>* list = p->linked == 1 ? &c->linked1 : p->linked == 2 ? &c->linked2 : nullptr;
  p->linked            = 0;
  if (!list)
    return;
  for (uint32_t i = 0; i < list->Count(); ++i)
    if ((*list)[i] == p) {
      // One removal is enough, since PartyCliOnLink refuses a party that is already linked.
      list->Remove(i);
      return;
    }
}

void Destroy(PartyContext* c, Party* p) {
  if (!p)
    return;
  // Must come before the delete, or a linked list would keep a pointer to freed memory.
  Unlink(c, p);
  delete p;
}

// Frees the parties by id, then the one being built, then linked ones that are left. Used both for
// a reset and before the context is deleted.
void ClearParties(PartyContext* c) {
  for (Party* p : c->parties)
    Destroy(c, p);
  c->parties.Clear();
  // The party being built is not in the id list until PartyCliOnBuildEnd puts it there, so it is
  // freed separately.
  Destroy(c, c->building);
  c->building = nullptr;
  // Linked parties that the list did not hold.
  while (c->linked1.Count())
    Destroy(c, c->linked1[0]);
  // The loop ends because Destroy calls Unlink, which removes the first entry on each pass; this
  // relies on each party here having linked set to 2.
  while (c->linked2.Count())
    Destroy(c, c->linked2[0]);
  c->linked1.Clear();
  c->linked2.Clear();
  // The own party is an alias of an entry in the id list, already freed above, so the pointer is
  // only reset.
  c->own = nullptr;
}

// Derives the flat member list and its two indexes from the four source lists, and only when one
// of them has changed. With players A and B, hero h of A and henchman n, the members become A, h,
// B, n; the agent index maps h to 1 and n to 3, the player index A to 0 and B to 2.
void Rebuild(Party* p) {
  if (!p->dirty)
    return;
  // An upper bound for the reservations: heroes whose owner is not among the players get no member
  // entry.
  const uint32_t total = p->players.Count() + p->henchmen.Count() + p->heroes.Count() + p->minions.Count();
  p->members.SetCount(0);
  p->agentIndex.SetCount(0);
  p->playerIndex.SetCount(0);
  p->members.Reserve(total, 0);
  p->agentIndex.Reserve(total, 0);
  p->playerIndex.Reserve(total, 0);
  // Kind 0 is a player, keyed by player id; kind 1 is anything keyed by agent id. Two indexes keep
  // the two sorts of id apart, so equal numbers cannot be confused.
  auto add = [p](uint32_t kind, uint32_t id) {
    // Taken before the Add, so it is the position the new member will have; sorting the indexes
    // later does not disturb it.
    const uint32_t index = p->members.Count();
    p->members.Add(PartyMember{index, kind, id});
    (kind ? p->agentIndex : p->playerIndex).Add(PartyIndexPair{id, index});
  };
  for (const PartyPlayer& player : p->players) {
    add(0, player.playerId);
    // Scanning all heroes for each player puts a hero right behind its owner, whatever order the
    // heroes arrived in.
    for (const PartyHero& hero : p->heroes)
      if (hero.ownerId == player.playerId)
        add(1, hero.agentId);
  }
  for (const PartyHenchman& h : p->henchmen)
    add(1, h.agentId);
  for (uint32_t agent : p->minions)
    add(1, agent);
  auto less = [](const PartyIndexPair& a, const PartyIndexPair& b) { return a.key < b.key; };
  // Lookup does a binary search, so both indexes must be sorted by key before the party is marked
  // up to date.
  std::sort(p->agentIndex.begin(), p->agentIndex.end(), less);
  std::sort(p->playerIndex.begin(), p->playerIndex.end(), less);
  p->dirty = 0;
}

// Needs indexes that Rebuild has just brought up to date. The result points into the member list,
// so it does not outlast the next rebuild.
const PartyMember* Lookup(Party* p, const CArray<PartyIndexPair>& index, uint32_t key) {
  const PartyIndexPair* at = std::lower_bound(index.begin(), index.end(), key,
                                              [](const PartyIndexPair& a, uint32_t k) { return a.key < k; });
  // The search yields the first key not below the wanted one, so with keys 3 and 8 a search for 5
  // lands on 8 and must be rejected here.
  if (at == index.end() || at->key != key)
    return nullptr;
  return &p->members[at->member];
}

// Accepts a null party, which lets callers pass a failed PartyCliFind straight in. The index is
// written only when the player is found.
PartyPlayer* FindPlayer(Party* p, uint32_t playerId, uint32_t* index = nullptr) {
  for (uint32_t i = 0; p && i < p->players.Count(); ++i)
    if (p->players[i].playerId == playerId) {
      if (index)
        *index = i;
      return &p->players[i];
    }
  return nullptr;
}

// Drops a player from the agent order; whether it was the last one.
bool OrderRemove(PartyContext* c, uint32_t playerId) {
  for (uint32_t i = 0; i < c->agentOrder.Count(); ++i)
    if (c->agentOrder[i] == playerId) {
      // Decided before the removal changes the count: with the order 5, 9, removing 9 gives true
      // and removing 5 gives false.
      const bool last = i + 1 == c->agentOrder.Count();
      c->agentOrder.Remove(i);
      return last;
    }
  return false;
}

}  // namespace

void* PartyCliContextCreate() { return new PartyContext(); }

void PartyCliContextDestroy(void* context) {
  PartyContext* c = static_cast<PartyContext*>(context);
  if (!c)
    return;
  ClearParties(c);
  PartyCliBattlesClear(c);
  PartyCliSearchFree(&c->search, true);
  // The slot is emptied only if it still holds this context, so another one stored there in the
  // meantime stays in place.
  if (PropGet(PROP_SLOT_PARTY) == c)
    PropSet(PROP_SLOT_PARTY, nullptr);
  delete c;
}

// Creates and stores the context on first use, so callers need no null check.
PartyContext* PartyCliContextGet() {
  PartyContext* c = static_cast<PartyContext*>(PropGet(PROP_SLOT_PARTY));
  if (!c) {
    c = static_cast<PartyContext*>(PartyCliContextCreate());
    PropSet(PROP_SLOT_PARTY, c);
  }
  return c;
}

Party* PartyCliFind(uint32_t party) {
  PartyContext* c = PartyCliContextGet();
  // The id list is indexed directly by party id and has null gaps, so null can mean an id past the
  // end, an unused id or, for reference 0, no own party yet.
  if (!party)
    return c->own;
  return party < c->parties.Count() ? c->parties[party] : nullptr;
}

// The inverse of PartyCliFind: a reference taken from a message can be handed back to it. The
// party must not be null.
uint32_t PartyCliRef(const Party* party) { return party == PartyCliContextGet()->own ? 0 : party->partyId; }

// The flag may be a mask of several bits: clearing PARTY_FLAG_IN_FLIGHT (0x007) turns 0x085 into
// 0x080.
void PartyCliSetFlag(uint32_t flag, bool on) {
  PartyContext* c = PartyCliContextGet();
  c->clientFlags  = on ? c->clientFlags | flag : c->clientFlags & ~flag;
}

void PartyCliLockTake() {
  PartyContext* c = PartyCliContextGet();
  // The lock nests; the UI hears only the first take and the last release, not the ones in
  // between.
  if (++c->lockCount == 1)
    BroadcastWord(UI_MSG_PARTY_LOCK, 1);
}

void PartyCliLockRelease() {
  PartyContext* c = PartyCliContextGet();
  // Without this check the unsigned count would wrap from 0 to its maximum and the lock would
  // appear held.
  if (!c->lockCount) {
    LogMsg(2, "PartyCli: membership lock released without being taken, ignored");
    return;
  }
  if (--c->lockCount == 0)
    BroadcastWord(UI_MSG_PARTY_LOCK, 0);
}

// ---------------------------------------------------------------------------
// Accessors

uint32_t PartyCliGetOwnPartyId() {
  const Party* own = PartyCliContextGet()->own;
  // Gives the real id, not the reference 0 used in messages; 0 here means there is no own party.
  return own ? own->partyId : 0;
}
bool PartyCliIsLeader() { return PartyCliContextGet()->clientFlags & PARTY_FLAG_LEADER; }
bool PartyCliIsEnteringMission() { return PartyCliContextGet()->clientFlags & PARTY_FLAG_ENTERING; }
bool PartyCliGetMissionMode() { return PartyCliContextGet()->clientFlags & PARTY_FLAG_MISSION_MODE; }
bool PartyCliIsObserving() { return PartyCliContextGet()->clientFlags & PARTY_FLAG_OBSERVING; }
bool PartyCliIsEnterLocked() { return PartyCliContextGet()->lockCount != 0; }
bool PartyCliIsWaiting() { return PartyCliContextGet()->waitState != 0; }
bool PartyCliIsTournamentWait() {
  const PartyContext* c = PartyCliContextGet();
  // Either condition is enough, and only the lowest bit of the value counts: 5 qualifies, 4 does
  // not.
  return c->waitState == 3 || (c->tournamentValue & 1);
}

uint32_t PartyCliGetPlayerCount(uint32_t party) {
  const Party* p = PartyCliFind(party);
  return p ? p->players.Count() : 0;
}
// Like the other entry getters, returns a pointer into the party's own array, to be used before
// that list next changes; an unknown party or an index past the end gives null.
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t party, uint32_t index) {
  Party* p = PartyCliFind(party);
  return p && index < p->players.Count() ? &p->players[index] : nullptr;
}
uint32_t PartyCliGetHenchmanCount(uint32_t party) {
  const Party* p = PartyCliFind(party);
  return p ? p->henchmen.Count() : 0;
}
const PartyHenchman* PartyCliGetHenchmanEntry(uint32_t party, uint32_t index) {
  Party* p = PartyCliFind(party);
  return p && index < p->henchmen.Count() ? &p->henchmen[index] : nullptr;
}
uint32_t PartyCliGetHeroCount(uint32_t party) {
  const Party* p = PartyCliFind(party);
  return p ? p->heroes.Count() : 0;
}
const PartyHero* PartyCliGetHeroEntry(uint32_t party, uint32_t index) {
  Party* p = PartyCliFind(party);
  return p && index < p->heroes.Count() ? &p->heroes[index] : nullptr;
}
uint32_t PartyCliGetMinionCount(uint32_t party) {
  const Party* p = PartyCliFind(party);
  return p ? p->minions.Count() : 0;
}
const uint32_t* PartyCliGetMinionEntry(uint32_t party, uint32_t index) {
  Party* p = PartyCliFind(party);
  return p && index < p->minions.Count() ? &p->minions[index] : nullptr;
}
uint32_t PartyCliGetBattleValue(uint32_t party) {
  const Party* p = PartyCliFind(party);
  return p ? p->battleValue : 0;
}

bool PartyCliFindPlayer(uint32_t party, uint32_t playerId, uint32_t* index) {
  uint32_t at = 0;
  const bool found = FindPlayer(PartyCliFind(party), playerId, &at) != nullptr;
  // A miss also writes 0, which is a valid index too, so callers must go by the return value.
  if (index)
    *index = found ? at : 0;
  return found;
}
bool PartyCliFindHenchman(uint32_t party, uint32_t agentId, uint32_t* index) {
  Party* p = PartyCliFind(party);
  for (uint32_t i = 0; p && i < p->henchmen.Count(); ++i)
    if (p->henchmen[i].agentId == agentId) {
      if (index)
        *index = i;
      return true;
    }
  if (index)
    *index = 0;
  return false;
}
// Unlike the player and henchman searches, a miss leaves the output untouched.
bool PartyCliFindHero(uint32_t party, uint32_t agentId, uint32_t* owner) {
  Party* p = PartyCliFind(party);
  for (uint32_t i = 0; p && i < p->heroes.Count(); ++i)
    if (p->heroes[i].agentId == agentId) {
      if (owner)
        *owner = p->heroes[i].ownerId;
      return true;
    }
  return false;
}

bool PartyCliIsPlayerOfLinkedParty2(uint32_t playerId) {
  for (Party* p : PartyCliContextGet()->linked2)
    if (FindPlayer(p, playerId))
      return true;
  return false;
}

namespace {
void LinkedIds(const CArray<Party*>& list, CArray<uint32_t>* out) {
  // The ids are appended, so whatever the caller's array already holds is kept. They are real
  // party ids, even for the own party.
  const uint32_t at = out->Count();
  out->SetCount(at + list.Count());
  for (uint32_t i = 0; i < list.Count(); ++i)
    (*out)[at + i] = list[i]->partyId;
}
}  // namespace
void PartyCliGetLinkedParties1(CArray<uint32_t>* out) { LinkedIds(PartyCliContextGet()->linked1, out); }
void PartyCliGetLinkedParties2(CArray<uint32_t>* out) { LinkedIds(PartyCliContextGet()->linked2, out); }

bool PartyCliIsPlayerReady(uint32_t party, uint32_t playerId) {
  Party* p = PartyCliFind(party);
  // An unknown party counts as ready, while an unknown player in a known party does not.
  if (!p)
    return true;
  const PartyPlayer* player = FindPlayer(p, playerId);
  if (!player) {
    LogMsg(2, "PartyCli: ready state of player %u, not in party %u", playerId, p->partyId);
    return false;
  }
  return player->flags & 2;
}

const PartyMember* PartyCliGetMemberEntry(uint32_t party, uint32_t index) {
  Party* p = PartyCliFind(party);
  if (!p)
    return nullptr;
  // A rebuild can move members, so an index or pointer from an earlier query is good only until
  // the party next changes.
  Rebuild(p);
  return index < p->members.Count() ? &p->members[index] : nullptr;
}
// Finds heroes, henchmen and minions only; players are indexed by player id, so a player's agent
// is not found here.
const PartyMember* PartyCliFindMemberByAgent(uint32_t party, uint32_t agentId) {
  Party* p = PartyCliFind(party);
  if (!p)
    return nullptr;
  Rebuild(p);
  return Lookup(p, p->agentIndex, agentId);
}
const PartyMember* PartyCliFindMemberByPlayer(uint32_t party, uint32_t playerId) {
  Party* p = PartyCliFind(party);
  if (!p)
    return nullptr;
  Rebuild(p);
  return Lookup(p, p->playerIndex, playerId);
}

// Empties the model but keeps the context object, so the property slot stays valid.
void PartyCliReset() {
  PartyContext* c = PartyCliContextGet();
  ClearParties(c);
  // Drops all nested holds at once without the unlock broadcast.
  c->lockCount   = 0;
  c->clientFlags = 0;
  c->waitState   = 0;
  PartyCliBattlesClear(c);
  c->agentOrder.Clear();
  PartyCliSearchFree(&c->search, false);
  c->formationIds.Clear();
  c->formationTriples.Clear();
  c->flags = 0;
}

// ---------------------------------------------------------------------------
// The character client's operations

void PartyCliSetPlayerAgent(uint32_t playerId, uint32_t agentId) {
  // Covers the own party only. The member list need not be rebuilt, because it identifies players
  // by player id and not by agent.
  PartyContext* c      = PartyCliContextGet();
  PartyPlayer*  player = FindPlayer(c->own, playerId);
  if (!player)
    return;
  const uint32_t old = player->agentId;
  player->agentId    = agentId;
  bool wasLast       = false;
  // A player who already had an agent is taken out first, so a new agent moves the player to the
  // end instead of listing the id twice.
  if (old)
    wasLast = OrderRemove(c, playerId);
  PartyMsgAgentOrder m = {playerId, agentId, 0};
  if (agentId) {
    c->agentOrder.Add(playerId);
  } else {
    // The third field names the player who lost the agent; the first two name the new last player,
    // but only if the last one changed. With the order 5, 9, clearing 9 sends 5, the agent of 5,
    // and 9; clearing 5 sends 0, 0, 5.
    m = {0, 0, playerId};
    if (wasLast && c->agentOrder.Count()) {
      const PartyPlayer* last = FindPlayer(c->own, *c->agentOrder.Top());
      m.playerId              = *c->agentOrder.Top();
      m.agentId               = last ? last->agentId : 0;
    }
  }
  Broadcast(UI_MSG_PARTY_AGENT_ORDER, &m);
}

void PartyCliAddMinion(uint32_t party, uint32_t agentId) {
  PartyContext* c = PartyCliContextGet();
  Party*        p = PartyCliFind(party);
  if (!p) {
    // Reference 0 gets this far only without an own party, and there is then no id to create a
    // record under.
    if (!party || party >= PARTY_IDS) {
      LogMsg(2, "PartyCli: minion %u of party %u: no such party", agentId, party);
      return;
    }
    // A minion may arrive before its party has been built, so a bare record is created for it;
    // PartyCliOnBuildEnd later fills in the other lists and keeps the minions.
    p          = new Party();
    p->partyId = party;
    if (c->parties.Count() <= party) {
      const uint32_t from = c->parties.Count();
      c->parties.SetCount(party + 1);
      // The new slots must be nulled, since PartyCliFind takes null as no party: growing from 3
      // entries for party 6 clears 3 to 6, and then 6 is filled.
      for (uint32_t i = from; i <= party; ++i)
        c->parties[i] = nullptr;
    }
    c->parties[party] = p;
  }
  for (uint32_t a : p->minions)
    if (a == agentId)
      return;
  uint32_t* stored = AddBounded(p, &p->minions, "minions");
  if (!stored)
    return;
  *stored          = agentId;
  // The message points at the stored element itself, so it is valid only while the list is
  // unchanged.
  PartyMsgMinion m = {PartyCliRef(p), stored};
  Broadcast(UI_MSG_PARTY_MINION_ADD, &m);
  AvRefreshAgentView(agentId);
}

void PartyCliRemoveMinion(uint32_t party, uint32_t agentId) {
  Party* p = PartyCliFind(party);
  if (!p)
    return;
  for (uint32_t i = 0; i < p->minions.Count(); ++i)
    if (p->minions[i] == agentId) {
      p->minions.Remove(i);
      p->dirty = 1;
      BroadcastIds(UI_MSG_PARTY_MINION_REMOVE, PartyCliRef(p), agentId);
      break;
    }
  // Reached even if the agent was not in the list, as long as the party exists.
  AvRefreshAgentView(agentId);
}

// ---------------------------------------------------------------------------
// The protocol's model changes

void PartyCliOnOwnParty(uint32_t partyId, uint32_t leader) {
  PartyContext* c   = PartyCliContextGet();
  // Id 0 keeps the current own party and just renews its leader state.
  Party*        own = partyId ? (partyId < c->parties.Count() ? c->parties[partyId] : nullptr) : c->own;
  if (!own) {
    LogMsg(2, "PartyCli: own party %u without its record, ignored", partyId);
    return;
  }
  // Clears all three pending request bits, but only once the party is known; an ignored message
  // leaves them set.
  PartyCliSetFlag(PARTY_FLAG_IN_FLIGHT, false);
  // The agent order lists players of the previous own party, so it must not carry over to another
  // one.
  if (own != c->own)
    c->agentOrder.SetCount(0);
  c->own = own;
  // Set before the broadcasts, so a receiver that asks PartyCliIsLeader gets the new answer.
  PartyCliSetFlag(PARTY_FLAG_LEADER, leader != 0);
  PartyMsgOwn m = {own->partyId, leader ? 1u : 0u};
  Broadcast(UI_MSG_PARTY_OWN, &m);
  if (leader)
    Broadcast(UI_MSG_PARTY_LEADER, nullptr);
  AvRefreshAllCharViews();
}

void PartyCliOnHenchmanAdd(uint32_t party, uint32_t agent, const wchar_t* name, uint32_t v1, uint32_t v2) {
  Party* p = Target(party);
  if (!p)
    return;
  // A repeated agent is ignored: the first entry keeps its name and values.
  for (const PartyHenchman& h : p->henchmen)
    if (h.agentId == agent)
      return;
  PartyHenchman* h = AddBounded(p, &p->henchmen, "henchmen");
  if (!h)
    return;
  h->agentId = agent;
  // The 20 units include the terminator, so a longer name is cut to 19 characters.
  PartyCliCopyText(h->name, 20, name);
  h->value1 = v1;
  h->value2 = v2;
  // Changes to a party being built stay silent; PartyCliOnBuildEnd refreshes the views once for
  // all of them.
  if (p == PartyCliContextGet()->building)
    return;
  PartyMsgHenchman m = {PartyCliRef(p), h};
  Broadcast(UI_MSG_PARTY_HENCHMAN_ADD, &m);
  AvRefreshAgentView(agent);
}

void PartyCliOnHenchmanRemove(uint32_t party, uint32_t agent) {
  Party* p = Target(party);
  if (!p)
    return;
  for (uint32_t i = 0; i < p->henchmen.Count(); ++i)
    if (p->henchmen[i].agentId == agent) {
      p->henchmen.Remove(i);
      p->dirty = 1;
      if (p == PartyCliContextGet()->building)
        return;
      BroadcastIds(UI_MSG_PARTY_HENCHMAN_REMOVE, PartyCliRef(p), agent);
      AvRefreshAgentView(agent);
      return;
    }
}

void PartyCliOnHenchmenClear(uint32_t party) {
  // Looks only at stored parties, so unlike adding and removing a henchman this does not touch one
  // being built.
  Party* p = PartyCliFind(party);
  if (!p)
    return;
  p->henchmen.SetCount(0);
  p->dirty = 1;
  BroadcastWord(UI_MSG_PARTY_HENCHMEN_CLEAR, PartyCliRef(p));
  AvRefreshAllCharViews();
}

// The owner is not checked against the players. A hero whose owner is missing is stored, but
// appears in the member list only once that player is there.
void PartyCliOnHeroAdd(uint32_t party, uint32_t owner, uint32_t agent, uint32_t heroId, uint32_t value) {
  Party* p = Target(party);
  if (!p)
    return;
  for (const PartyHero& h : p->heroes)
    if (h.agentId == agent)
      return;
  PartyHero* h = AddBounded(p, &p->heroes, "heroes");
  if (!h)
    return;
  *h = PartyHero{agent, owner, heroId, {0, 0}, value};
  if (p == PartyCliContextGet()->building)
    return;
  PartyMsgHero m = {PartyCliRef(p), h};
  Broadcast(UI_MSG_PARTY_HERO_ADD, &m);
  AvRefreshAgentView(agent);
}

void PartyCliOnHeroRemove(uint32_t party, uint32_t owner, uint32_t agent) {
  Party* p = Target(party);
  if (!p)
    return;
  const bool building = p == PartyCliContextGet()->building;
  // The match is by agent alone; the owner is only passed on to the UI.
  for (uint32_t i = 0; i < p->heroes.Count(); ++i)
    if (p->heroes[i].agentId == agent) {
      // Read before the removal, which takes the entry away.
      const uint32_t heroId = p->heroes[i].heroId;
      p->heroes.Remove(i);
      p->dirty = 1;
      // A hero with id 0 is removed without a UI message, though the view is still refreshed
      // below.
      if (heroId && !building) {
        PartyMsgHeroRemoved m = {PartyCliRef(p), agent, owner, heroId};
        Broadcast(UI_MSG_PARTY_HERO_REMOVE, &m);
      }
      break;
    }
  if (!building)
    AvRefreshAgentView(agent);
}

void PartyCliOnLink(uint32_t party, uint32_t list) {
  PartyContext* c = PartyCliContextGet();
  Party*        p = PartyCliFind(party);
  if (!p)
    return;
  // Keeps a party in at most one list, which Unlink depends on. The list number must be 1 or 2,
  // the values Unlink can map back to a list.
  if (p->linked) {
    LogMsg(2, "PartyCli: party %u linked again, ignored", p->partyId);
    return;
  }
  (list == 1 ? c->linked1 : c->linked2).Add(p);
  p->linked = list;
  BroadcastWord(list == 1 ? UI_MSG_PARTY_LINKED1 : UI_MSG_PARTY_LINKED2, PartyCliRef(p));
}

void PartyCliOnUnlink(uint32_t party, uint32_t list, uint32_t reason) {
  PartyContext* c = PartyCliContextGet();
  Party*        p = PartyCliFind(party);
  if (!p)
    return;
  // The message must name the list the party is really in; otherwise nothing changes and no UI
  // message goes out.
  if (p->linked != list) {
    LogMsg(2, "PartyCli: party %u is not in linked list %u, ignored", p->partyId, list);
    return;
  }
  Unlink(c, p);
  BroadcastIds(UI_MSG_PARTY_UNLINKED, PartyCliRef(p), reason);
}

void PartyCliOnPlayerAdd(uint32_t party, uint32_t player, uint32_t flags) {
  Party* p = Target(party);
  if (!p) {
    LogMsg(2, "PartyCli: player %u added to party %u, which does not exist, ignored", player, party);
    return;
  }
  // A repeated player is ignored, so the flags and agent already stored survive. A new entry
  // starts with agent 0 and keeps only the two lowest flag bits: 6 is stored as 2.
  if (FindPlayer(p, player))
    return;
  PartyPlayer* entry = AddBounded(p, &p->players, "players");
  if (!entry)
    return;
  *entry = PartyPlayer{player, 0, flags & 3};
  if (p == PartyCliContextGet()->building)
    return;
  PartyMsgPlayer m = {PartyCliRef(p), entry};
  Broadcast(UI_MSG_PARTY_PLAYER_ADD, &m);
}

void PartyCliOnPlayerFlag(uint32_t msgId, uint32_t party, uint32_t player, uint32_t ready) {
  Party* p = PartyCliFind(party);
  if (!p)
    return;
  PartyPlayer* entry = FindPlayer(p, player);
  if (!entry) {
    LogMsg(2, "PartyCli: message %u for player %u, not in party %u, ignored", msgId, player, p->partyId);
    return;
  }
  uint32_t ui = 0;
  // Messages 459 to 462 set or clear one fixed bit and ignore the ready argument; any other id
  // sets bit 1 from it. Flags 1 become 3 with ready set, and 460 then makes them 7. The member
  // list holds no flags and stays valid.
  switch (msgId) {
    case 459: entry->flags &= ~4u; ui = UI_MSG_PARTY_PLAYER_BIT2_CLR; break;
    case 460: entry->flags |= 4u; ui = UI_MSG_PARTY_PLAYER_BIT2_SET; break;
    case 461: entry->flags |= 1u; ui = UI_MSG_PARTY_PLAYER_BIT0_SET; break;
    case 462: entry->flags &= ~1u; ui = UI_MSG_PARTY_PLAYER_BIT0_CLR; break;
    default:
      entry->flags = ready ? entry->flags | 2u : entry->flags & ~2u;
      ui           = UI_MSG_PARTY_PLAYER_READY;
      break;
  }
  PartyMsgPlayer m = {PartyCliRef(p), entry};
  Broadcast(ui, &m);
}

void PartyCliOnPlayerRemove(uint32_t party, uint32_t player) {
  PartyContext* c = PartyCliContextGet();
  Party*        p = Target(party);
  if (!p)
    return;
  uint32_t index = 0;
  if (!FindPlayer(p, player, &index)) {
    LogMsg(2, "PartyCli: player %u removed from party %u, not in it, ignored", player, p->partyId);
    return;
  }
  // Saved because the entry is gone by the time the view is refreshed.
  const uint32_t agent = p->players[index].agentId;
  p->players.Remove(index);
  // The player's heroes stay in their list, but the next rebuild leaves them out of the members
  // because their owner is missing.
  p->dirty = 1;
  if (p == c->building)
    return;
  if (p == c->own)
    OrderRemove(c, player);
  BroadcastIds(UI_MSG_PARTY_PLAYER_REMOVE, PartyCliRef(p), player);
  if (agent)
    AvRefreshAgentView(agent);
}

void PartyCliOnBuildStart(uint32_t party) {
  PartyContext* c = PartyCliContextGet();
  if (c->building) {
    LogMsg(2, "PartyCli: party %u started while party %u is being built, ignored", party, c->building->partyId);
    return;
  }
  // Id 0 stands for the own party in references, so a party stored under it could not be
  // addressed.
  if (!party) {
    LogMsg(2, "PartyCli: party 0 cannot be built, ignored");
    return;
  }
  // Until PartyCliOnBuildEnd the new party is reachable through Target only; PartyCliFind does not
  // see it.
  c->building          = new Party();
  c->building->partyId = party;
}

void PartyCliOnBuildEnd(uint32_t party) {
  PartyContext* c = PartyCliContextGet();
  if (!c->building || c->building->partyId != party) {
    LogMsg(2, "PartyCli: party %u finished while %s, ignored", party,
           c->building ? "another is being built" : "none is being built");
    return;
  }
  Party* built = c->building;
  c->building  = nullptr;
  Party* existing = party < c->parties.Count() ? c->parties[party] : nullptr;
  if (existing) {
    // The built lists replace the existing ones; the party keeps its
    // minions, link and the agents its players already have.
    for (PartyPlayer& player : built->players) {
      // Built players start with agent 0, so without this step a rebuild would lose the agents set
      // by PartyCliSetPlayerAgent.
      const PartyPlayer* before = FindPlayer(existing, player.playerId);
      if (before)
        player.agentId = before->agentId;
    }
    // Swapping keeps the existing object alive, so the own pointer and the linked lists stay
    // valid; the old lists move into the built party and are freed with it.
    existing->players.Swap(&built->players);
    existing->henchmen.Swap(&built->henchmen);
    existing->heroes.Swap(&built->heroes);
    existing->dirty = 1;
    delete built;
    if (existing == c->own) {
      // The index advances only when an entry is kept, because a removal brings the next entry to
      // the same position.
      for (uint32_t i = 0; i < c->agentOrder.Count();) {
        if (FindPlayer(existing, c->agentOrder[i]))
          ++i;
        else
          c->agentOrder.Remove(i);
      }
    }
  } else {
    if (c->parties.Count() <= party) {
      const uint32_t from = c->parties.Count();
      c->parties.SetCount(party + 1);
      for (uint32_t i = from; i <= party; ++i)
        c->parties[i] = nullptr;
    }
    // The id list now owns the built party, which becomes visible to PartyCliFind.
    c->parties[party] = built;
  }
  AvRefreshAllCharViews();
}

void PartyCliOnBattleValue(uint32_t party, uint32_t value) {
  // Goes to the stored party even while the same id is being rebuilt; the value survives, since
  // the end of the build swaps only players, henchmen and heroes.
  Party* p = PartyCliFind(party);
  if (!p)
    return;
  p->battleValue = value;
  BroadcastIds(UI_MSG_PARTY_BATTLE_VALUE, PartyCliRef(p), value);
}
