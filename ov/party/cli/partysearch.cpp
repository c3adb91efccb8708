// Party battles, the formation lists and the party search: the entries the
// battle guide, the formation window and the search window read.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"
#include "ov/party/cli/partyint.h"

namespace {

// Keeps the lists behind the battle, formation and search windows. Server messages fill lists of
// owned pointers indexed directly by id, where a null slot means no entry, and each accepted
// change that windows should see is broadcast after the list is updated. Readers look up by id or
// walk a list with a cursor that skips null slots. Pairings with the player's own search entry are
// kept apart from the entries, as two bit sets indexed by entry id.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
void BroadcastWord(uint32_t id, uint32_t word) { Broadcast(id, &word); }
void BroadcastIds(uint32_t id, uint32_t a, uint32_t b) {
  PartyMsgIds m = {a, b};
  Broadcast(id, &m);
}

// Grows a list of pointers to hold `index`, new slots null.
template <typename T>
void GrowTo(CArray<T*>* list, uint32_t index) {
  // The list never shrinks here. It grows to index + 1 slots, so callers bound the index first,
  // with PARTY_BATTLES or PARTY_IDS.
  if (list->Count() > index)
    return;
  const uint32_t from = list->Count();
  list->SetCount(index + 1);
  // Readers take null for an empty slot, so the new slots are nulled before anyone can look at
  // them.
  for (uint32_t i = from; i <= index; ++i)
    (*list)[i] = nullptr;
}

bool BitGet(const CArray<uint32_t>& set, uint32_t bit) {
  // Id 70 is bit 6 of word 2. An id beyond the stored words reads as not set.
  return bit / 32 < set.Count() && (set[bit / 32] >> (bit % 32) & 1);
}
void BitSet(CArray<uint32_t>* set, uint32_t bit, bool on) {
  if (bit / 32 >= set->Count()) {
    // Clearing a bit beyond the end needs no growth, since it already reads as false.
    if (!on)
      return;
    const uint32_t from = set->Count();
    set->SetCount(bit / 32 + 1);
    // New words start at zero, or ids nobody set would read as paired.
    for (uint32_t i = from; i < set->Count(); ++i)
      (*set)[i] = 0;
  }
  if (on)
    (*set)[bit / 32] |= 1u << (bit % 32);
  else
    (*set)[bit / 32] &= ~(1u << (bit % 32));
}

PartySearchEntry* Entry(uint32_t id) {
  PartySearch* s = &PartyCliContextGet()->search;
  // Null covers both an id past the end and an entry that was removed.
  return id < s->entries.Count() ? s->entries[id] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Battles

void PartyCliBattleStore(uint32_t index, uint32_t type, const wchar_t* name, uint32_t value, uint32_t value2,
                         uint32_t tournamentId) {
  PartyContext* c = PartyCliContextGet();
  if (index >= PARTY_BATTLES) {
    LogMsg(2, "PartyCli: battle index %u out of range, ignored", index);
    return;
  }
  GrowTo(&c->battles, index);
  PartyBattle* b = c->battles[index];
  // An existing battle is overwritten in place, so its address stays the same over updates.
  if (!b)
    b = c->battles[index] = new PartyBattle();
  b->index = index;
  b->type  = type;
  PartyCliCopyText(b->name, 32, name);
  b->value        = value;
  b->value2       = value2;
  b->tournamentId = tournamentId;
}

void PartyCliBattleRemove(uint32_t index) {
  PartyContext* c = PartyCliContextGet();
  if (index >= c->battles.Count()) {
    LogMsg(2, "PartyCli: battle %u removed beyond the list of %u, ignored", index, c->battles.Count());
    return;
  }
  // Deleting null is harmless, so an emptied slot can be removed again. The slot stays in the
  // list, as the other battles are known by their index.
  delete c->battles[index];
  c->battles[index] = nullptr;
}

void PartyCliBattlesClear(PartyContext* c) {
  // The list holds plain pointers, so the battles have to be freed before the slots go.
  for (PartyBattle* b : c->battles)
    delete b;
  c->battles.Clear();
}

bool PartyCliBattlePasses(const PartyBattle* b) {
  if (!b)
    return false;
  // A tournament id of 0 leaves `known` false, which fails types 6, 7 and 8 and lets the others
  // pass. A nonzero id that is not found fails for any type.
  const bool known = b->tournamentId && MissionCliGetTournament(b->tournamentId);
  if (b->tournamentId && !known)
    return false;
  switch (b->type) {
    // With a party value of 5, type 6 is filtered out while 7 and 8 pass; with 0 it is the
    // reverse.
    case 6: return known && MissionCliTournGetPartyValue(b->tournamentId) == 0;
    case 7:
    case 8: return known && MissionCliTournGetPartyValue(b->tournamentId) != 0;
    default: return true;
  }
}

// Applies no filter, unlike the enumeration, so it can return a battle that PartyCliBattlePasses
// rejects.
const PartyBattle* PartyCliGetBattle(uint32_t index) {
  PartyContext* c = PartyCliContextGet();
  return index < c->battles.Count() ? c->battles[index] : nullptr;
}

const PartyBattle* PartyCliEnumBattles(uint32_t* index) {
  PartyContext* c = PartyCliContextGet();
  while (*index < c->battles.Count()) {
    // The cursor moves on before the test, so it already points behind the battle returned.
    // Callers start at 0 and pass the same variable until null comes back.
    const PartyBattle* b = c->battles[(*index)++];
    if (PartyCliBattlePasses(b))
      return b;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Formation lists

// 470: {count at 4, 16 ids of 16 bits at 8, struct count at 40, triples at 44}.
void PartyCliOnFormation(const void* msg) {
  PartyContext*  c      = PartyCliContextGet();
  const uint8_t* m      = static_cast<const uint8_t*>(msg);
  uint32_t       count  = MsgReadU32(msg, 4);
  uint32_t       triples = MsgReadU32(msg, 40);
  // Both counts are tested before either list changes, so a refused message leaves the previous
  // lists whole.
  if (count > PARTY_FORMATION_MAX || triples > PARTY_FORMATION_MAX) {
    LogMsg(2, "PartyCli: formation lists of %u and %u entries, ignored", count, triples);
    return;
  }
  // Marks the lists as received even when both are empty, so PartyCliRequestFormation need not ask
  // again.
  c->flags |= PARTY_CONTEXT_FORMATION;
  c->formationIds.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    c->formationIds[i] = (uint32_t)(m[8 + 2 * i] | m[9 + 2 * i] << 8);
  c->formationTriples.SetCount(triples);
  // A triple takes 12 bytes, so the last word of triple 1 is at 44 + 12 + 8 = 64.
  for (uint32_t i = 0; i < triples; ++i)
    for (uint32_t k = 0; k < 3; ++k)
      c->formationTriples[i].v[k] = MsgReadU32(msg, 44 + 12 * i + 4 * k);
  Broadcast(UI_MSG_PARTY_FORMATION, &c->formationIds);
}

void PartyCliRequestFormation() {
  PartyContext* c = PartyCliContextGet();
  // Lists already received are broadcast again at once; otherwise 152 goes out and
  // PartyCliOnFormation makes the same broadcast when 470 arrives. Callers listen for one message
  // in both cases.
  if (c->flags & PARTY_CONTEXT_FORMATION) {
    Broadcast(UI_MSG_PARTY_FORMATION, &c->formationIds);
    return;
  }
  const uint32_t id = 152;
  PartyCliSend(4, &id);
}

// ---------------------------------------------------------------------------
// Party search

uint32_t                PartyCliSearchGetOwnId() { return PartyCliContextGet()->search.ownId; }
const PartySearchEntry* PartyCliSearchGetEntry(uint32_t entryId) { return Entry(entryId); }
const PartySearchEntry* PartyCliSearchEnumEntries(uint32_t* index) {
  PartySearch* s = &PartyCliContextGet()->search;
  while (*index < s->entries.Count()) {
    const PartySearchEntry* e = s->entries[(*index)++];
    if (e)
      return e;
  }
  return nullptr;
}
bool PartyCliSearchInSet1(uint32_t entryId) { return BitGet(PartyCliContextGet()->search.pairs1, entryId); }
bool PartyCliSearchInSet2(uint32_t entryId) { return BitGet(PartyCliContextGet()->search.pairs2, entryId); }

void PartyCliSearchAction1(uint32_t entryId) {
  // The id must still be listed; a window holding an old one sends nothing.
  if (!Entry(entryId))
    return;
  const uint32_t m[2] = {170, entryId};
  PartyCliSend(8, m);
}
void PartyCliSearchAction2(uint32_t entryId) {
  if (!Entry(entryId))
    return;
  const uint32_t m[2] = {171, entryId};
  PartyCliSend(8, m);
}
void PartyCliSearchSetValue(uint32_t value) {
  // An own id of 0 stands for no entry of one's own, so there is nothing to set a value on.
  if (!PartyCliContextGet()->search.ownId)
    return;
  const uint32_t m[2] = {172, value & 0xFF};
  PartyCliSend(8, m);
}

// 476: {id 4, district 8, language 12, value3 16, value4 20, value1 24,
// value2 28, description 32 (32 units), leader 96 (20 units), attrs 136,
// 140, 144, value5 148}.
void PartyCliOnSearchStore(const void* msg) {
  PartySearch*   s  = &PartyCliContextGet()->search;
  const uint32_t id = MsgReadU32(msg, 4);
  if (id >= PARTY_IDS)
    return;
  GrowTo(&s->entries, id);
  PartySearchEntry* e     = s->entries[id];
  // Remembered before the entry is created, because it decides at the end between an add and a
  // change broadcast.
  const bool        fresh = !e;
  if (fresh)
    e = s->entries[id] = new PartySearchEntry();
  e->entryId  = id;
  e->district = MsgReadU32(msg, 8);
  e->language = MsgReadU32(msg, 12);
  e->value3   = MsgReadU32(msg, 16);
  e->value4   = MsgReadU32(msg, 20);
  e->value1   = MsgReadU32(msg, 24);
  e->value2   = MsgReadU32(msg, 28);
  // The text fields join without gaps: 32 + 64 = 96 for the leader's name, and 96 + 40 = 136 for
  // the first attribute.
  MsgReadText(msg, 32, 32, e->description, 32);
  MsgReadText(msg, 96, 20, e->leaderName, 20);
  e->attr1  = MsgReadU32(msg, 136);
  e->attr2  = MsgReadU32(msg, 140);
  e->attr3  = MsgReadU32(msg, 144);
  e->value5 = MsgReadU32(msg, 148);
  if (fresh) {
    Broadcast(UI_MSG_PARTY_SEARCH_ADD, e);
  } else {
    // A full overwrite reports change 0, a value that PartyCliOnSearchUpdate never broadcasts.
    PartyMsgSearchChange m = {e, 0};
    Broadcast(UI_MSG_PARTY_SEARCH_CHANGE, &m);
  }
}

void PartyCliOnSearchUpdate(uint32_t entryId, uint32_t a, uint32_t b, bool values34) {
  PartySearchEntry* e = Entry(entryId);
  if (!e)
    return;
  PartyMsgSearchChange m = {e, 1};
  if (values34) {
    e->value3 = a;
    e->value4 = b;
  } else {
    // Has to be worked out before the values are overwritten. A new value1 gives 4, a new value2
    // gives 2, both give 6, and 0 ends without a broadcast. The other branch reports 1 even when
    // its values are the same.
    m.change = (e->value1 != a ? 4u : 0u) | (e->value2 != b ? 2u : 0u);
    e->value1 = a;
    e->value2 = b;
    if (!m.change)
      return;
  }
  Broadcast(UI_MSG_PARTY_SEARCH_CHANGE, &m);
}

void PartyCliOnSearchPair(uint32_t id1, uint32_t id2, bool pair) {
  PartySearch* s = &PartyCliContextGet()->search;
  if (!Entry(id1) || !Entry(id2))
    return;
  // The side on which the own id stands picks the set. With own id 5, the pair (5, 9) marks bit 9
  // in pairs1 and (9, 5) marks it in pairs2; a pair without 5 is ignored.
  if (id1 == s->ownId) {
    BitSet(&s->pairs1, id2, pair);
    if (pair)
      BroadcastIds(UI_MSG_PARTY_SEARCH_PAIRED1, id2, id2);
    else
      BroadcastWord(UI_MSG_PARTY_SEARCH_UNPAIRED, id2);
  } else if (id2 == s->ownId) {
    BitSet(&s->pairs2, id1, pair);
    if (pair)
      BroadcastIds(UI_MSG_PARTY_SEARCH_PAIRED2, id1, id2);
    else
      BroadcastWord(UI_MSG_PARTY_SEARCH_UNPAIRED, id1);
  }
}

void PartyCliOnSearchRemove(uint32_t entryId) {
  PartySearch* s = &PartyCliContextGet()->search;
  // Pairings go first, while the entry can still be looked up by receivers. Left in place, the
  // bits would make a later entry with the same id look paired.
  if (BitGet(s->pairs1, entryId) || BitGet(s->pairs2, entryId)) {
    BitSet(&s->pairs1, entryId, false);
    BitSet(&s->pairs2, entryId, false);
    BroadcastWord(UI_MSG_PARTY_SEARCH_UNPAIRED, entryId);
  }
  PartySearchEntry* e = Entry(entryId);
  if (!e) {
    LogMsg(2, "PartyCli: search entry %u removed, not listed, ignored", entryId);
    return;
  }
  delete e;
  // Nulled before the broadcast, so a lookup from a receiver finds null and not the freed entry.
  s->entries[entryId] = nullptr;
  BroadcastWord(UI_MSG_PARTY_SEARCH_REMOVE, entryId);
}

void PartyCliOnSearchReset(uint32_t ownId) {
  PartySearch* s = &PartyCliContextGet()->search;
  // Both sets describe pairings with the own entry, so a new own id empties them; the entries
  // themselves stay.
  s->ownId       = ownId;
  s->pairs1.Clear();
  s->pairs2.Clear();
  BroadcastWord(UI_MSG_PARTY_SEARCH_RESET, ownId);
}

void PartyCliSearchFree(PartySearch* s, bool all) {
  for (PartySearchEntry* e : s->entries)
    delete e;
  s->entries.Clear();
  // Without `all` the pairings survive the entries; the own id is kept in both cases.
  if (all) {
    s->pairs1.Clear();
    s->pairs2.Clear();
  }
}
