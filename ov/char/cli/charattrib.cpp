// Professions and attributes of agents (messages 54 to 59, 181, 182) and
// the attribute window's raise and lower requests.
#include "ov/char/cli/charattrib.h"

#include <algorithm>
#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charcliint.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {
// One entry per agent. The flags field is only ever 0 or 1, while secondaryBits comes from a
// message of its own and keeps its value when the professions change.
struct Profession {
  uint32_t agent, primary, secondary, secondaryBits, flags;
};
// One raise or lower the server has not acknowledged yet. A raise that costs 3 is baseDelta 1 and
// pointsDelta -3; a lower that returns 3 is -1 and 3. The deltas may be cut down when applied, so
// they hold what really went in and can be taken out again exactly.
struct AttribMod {
  uint32_t sequence, attrib;
  int32_t  baseDelta, pointsDelta;
};
// The records are indexed by attribute id and already include the pending changes, as does
// pointsAvail. The list holds the ids that CharCliAttribEnum walks; a record can be read by id
// even when it is not listed.
struct AttribState {
  uint32_t              agent;
  CharCliAttribRecord   attrib[CHAR_ATTRIBS];
  std::vector<AttribMod> mods;      // oldest first
  std::vector<uint32_t> freeSequences;  // a stack
  uint32_t              nextSequence;
  std::vector<uint32_t> list;       // sorted, unique
  int32_t               pointsAvail;
  uint32_t              pointsTotal;
};
}  // namespace

// Both vectors are searched by bisection, so entries must go in at their sorted place. Inserting
// or erasing moves entries, so a pointer from Find or FindProfession must not be kept across a
// creation or removal.
struct CharCliAttribState {
  std::vector<Profession>  professions;  // sorted by agent
  std::vector<AttribState> states;       // sorted by agent
};

namespace {
// Readers pass false and get null when nothing was stored yet. The messages that add an agent pass
// true, which builds the state on first use; the result is then null only without a context.
CharCliAttribState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->attribs && create)
    context->attribs = new CharCliAttribState;
  return context->attribs;
}

// Gives the first entry whose agent is not below the one asked for. That is either the agent's own
// entry or the place to insert it, so callers must compare the agent before using it.
template <typename T>
typename std::vector<T>::iterator LowerBound(std::vector<T>& v, uint32_t agent) {
  return std::lower_bound(v.begin(), v.end(), agent, [](const T& e, uint32_t a) { return e.agent < a; });
}
template <typename T>
T* FindIn(std::vector<T>& v, uint32_t agent) {
  auto it = LowerBound(v, agent);
  return it != v.end() && it->agent == agent ? &*it : nullptr;
}

Profession* FindProfession(uint32_t agent) {
  CharCliAttribState* s = State(false);
  return s ? FindIn(s->professions, agent) : nullptr;
}
AttribState* Find(uint32_t agent) {
  CharCliAttribState* s = State(false);
  return s ? FindIn(s->states, agent) : nullptr;
}

// The message lives on the stack, so a receiver that needs it after the broadcast must copy it.
void Pair(uint32_t id, uint32_t agent, uint32_t value) {
  const CharCliAttribPairMsg msg = {agent, value};
  FrameBroadcastMessage(id, const_cast<CharCliAttribPairMsg*>(&msg), nullptr);
}
// The message points at the live record, not at a copy, so a receiver sees the values as they are
// during the broadcast.
void Changed(const AttribState* s, uint32_t attrib) {
  const CharCliAttribMsg msg = {s->agent, &s->attrib[attrib]};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, const_cast<CharCliAttribMsg*>(&msg), nullptr);
}

// Chapter 2 gives 4, for example. Profession 11 and above give 0, which fails even against a mask
// with all bits set, so an unknown profession adds no attributes. The & 31 keeps the shift within
// 32 bits.
uint32_t ProfessionChapterBit(uint32_t profession) {
  return profession < CHAR_PROFESSION_UNKNOWN ? 1u << (ConstCharGetProfessionChapter(profession) & 31) : 0;
}

// Works out what the next lower returns and the next raise costs, so it must run after each change
// of baseValue. The base is clamped to 0 to 12 before the table lookups.
void Costs(AttribState* s, CharCliAttribRecord* r) {
  const uint32_t base = (uint32_t)std::clamp(r->baseValue, 0, (int32_t)CHAR_ATTRIB_MAX_BASE);
  r->pointsRefund     = CharDataGetAttribPoints(base);
  r->pointsCost       = CharDataGetAttribCost(base);
  const uint32_t prof = ConstAttribGetProfession(r->attrib);
  const uint32_t primary = CharCliGetPrimaryProfession(s->agent), secondary = CharCliGetSecondaryProfession(s->agent);
  // Bit 0 of the kind marks an attribute that only the primary profession can raise. Otherwise the
  // cost becomes -1, but the refund stays, so points left in a lost profession can still be taken
  // out.
  const bool     mine    = prof != 0 && (prof == primary || (prof == secondary && !(ConstAttribGetKind(r->attrib) & 1)));
  if (!mine)
    r->pointsCost = -1;
}

// Puts a change into the record and the points. Where it would take either below 0, the delta
// itself is cut and stored back: with 3 points left, -5 becomes -3, and Undo later returns 3, not
// 5. The caller still has to refresh the costs.
void Apply(AttribState* s, AttribMod* m) {
  CharCliAttribRecord& r = s->attrib[m->attrib];
  if (m->baseDelta < 0 && r.baseValue + m->baseDelta < 0)
    m->baseDelta = -r.baseValue;
  if (m->pointsDelta < 0 && s->pointsAvail + m->pointsDelta < 0)
    m->pointsDelta = -s->pointsAvail;
  r.baseValue += m->baseDelta;
  r.value += m->baseDelta;
  s->pointsAvail += m->pointsDelta;
  Pair(CHAR_UI_ATTRIB_POINTS, s->agent, (uint32_t)s->pointsAvail);
}

// Takes an applied change back out, with 0 as the floor. With 8 points and a raise that cost 1,
// the result is 8 - (-1) = 9. Removing the change from the pending list is left to the caller.
void Undo(AttribState* s, const AttribMod& m) {
  CharCliAttribRecord& r = s->attrib[m.attrib];
  r.baseValue            = std::max(r.baseValue - m.baseDelta, 0);
  r.value                = std::max(r.value - m.baseDelta, 0);
  s->pointsAvail         = std::max(s->pointsAvail - m.pointsDelta, 0);
  Costs(s, &r);
  Pair(CHAR_UI_ATTRIB_POINTS, s->agent, (uint32_t)s->pointsAvail);
}

// Stores the server's values and then replays the pending changes of this attribute, oldest first,
// so the player's clicks stay visible. Server values of base 1 and value 3 with one pending raise
// become 2 and 4. The points are left alone, as they already contain these changes.
void SetRecord(AttribState* s, uint32_t attrib, int32_t base, int32_t value) {
  CharCliAttribRecord& r = s->attrib[attrib];
  r.attrib               = attrib;
  r.baseValue            = base;
  r.value                = value;
  for (AttribMod& m : s->mods) {
    if (m.attrib != attrib)
      continue;
    // A pending lower on a base the server now gives as 0 shrinks to 0, so its acknowledgement
    // won't add a level.
    if (m.baseDelta < 0 && r.baseValue + m.baseDelta < 0)
      m.baseDelta = -r.baseValue;
    r.baseValue += m.baseDelta;
    r.value += m.baseDelta;
  }
  Costs(s, &r);
}

// Returns true only for an id that was not listed. Recompute relies on this to set up new
// attributes without resetting the ones that are there.
bool ListInsert(AttribState* s, uint32_t attrib) {
  auto it = std::lower_bound(s->list.begin(), s->list.end(), attrib);
  if (it != s->list.end() && *it == attrib)
    return false;
  s->list.insert(it, attrib);
  return true;
}

// Brings the list in line with the professions: first it drops empty attributes that no longer
// belong, then it adds the missing ones at 0. Call it after a change of profession or of the
// server's values.
void Recompute(AttribState* s) {
  const uint32_t primary = CharCliGetPrimaryProfession(s->agent), secondary = CharCliGetSecondaryProfession(s->agent);
  uint32_t       mask    = 0xFFFFFFFF;
  // Only the controlled agent is held to its open chapters; other agents keep the full mask. Bit 0
  // of the profession flags selects the PvP mask.
  if (s->agent == CharCliAgentGetControlled())
    mask = (CharCliGetProfessionFlags(s->agent) & 1) ? MissionCliGetPvpChapterMask() : MissionCliGetChapterMask();
  // Walks backwards because erasing moves the later entries down, which would make a forward walk
  // skip one.
  for (size_t i = s->list.size(); i-- > 0;) {
    const uint32_t             attrib = s->list[i];
    const CharCliAttribRecord& r      = s->attrib[attrib];
    // An attribute that still has a level stays listed even if its profession is gone.
    if (r.baseValue || r.value)
      continue;
    const uint32_t prof = ConstAttribGetProfession(attrib);
    if (prof == 0 || (prof != primary && prof != secondary) || ((ConstAttribGetKind(attrib) & 1) && prof != primary) ||
        !(ProfessionChapterBit(prof) & mask)) {
      s->list.erase(s->list.begin() + (ptrdiff_t)i);
      Pair(CHAR_UI_ATTRIB_LEFT, s->agent, attrib);
    }
  }
  for (uint32_t pass = 0; pass < 2; ++pass) {
    const uint32_t prof = pass ? secondary : primary;
    if (!prof || !(ProfessionChapterBit(prof) & mask))
      continue;
    uint32_t position = 0;
    // The position is the enumerator's cursor and must start at 0 for each profession. An id of
    // CHAR_ATTRIBS or more ends the walk.
    for (uint32_t attrib; (attrib = ConstAttribEnumProfession(prof, &position)) < CHAR_ATTRIBS;) {
      if (pass && (ConstAttribGetKind(attrib) & 1))
        continue;
      if (!ListInsert(s, attrib))
        continue;
      SetRecord(s, attrib, 0, 0);
      Changed(s, attrib);
    }
  }
}

// The number freed last is used first, and the counter grows only when none is free. After 0 and
// then 1 were freed, the next three are 1, 0 and 2.
uint32_t TakeSequence(AttribState* s) {
  if (s->freeSequences.empty())
    return s->nextSequence++;
  const uint32_t sequence = s->freeSequences.back();
  s->freeSequences.pop_back();
  return sequence;
}

// The id indexes a fixed array and the base indexes the cost tables, so both are checked before a
// server value is stored. Base 12 passes, 13 is dropped.
bool ValidRecord(uint32_t message, uint32_t attrib, uint32_t base) {
  if (attrib < CHAR_ATTRIBS && base <= CHAR_ATTRIB_MAX_BASE)
    return true;
  LogMsg(2, "CharCli: message %u with attribute %u base %u dropped", message, attrib, base);
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Professions.

uint32_t CharCliGetPrimaryProfession(uint32_t agent) {
  const Profession* p = FindProfession(agent);
  return p ? p->primary : CHAR_PROFESSION_UNKNOWN;
}
uint32_t CharCliGetSecondaryProfession(uint32_t agent) {
  const Profession* p = FindProfession(agent);
  return p ? p->secondary : CHAR_PROFESSION_UNKNOWN;
}
uint32_t CharCliGetChapter() {
  const uint32_t primary = CharCliGetPrimaryProfession(CharCliAgentGetControlled());
  // Profession 0 and the unknown 11 both give chapter 0, without a table lookup.
  return primary >= 1 && primary < CHAR_PROFESSION_UNKNOWN ? ConstCharGetProfessionChapter(primary) : 0;
}
void CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level) {
  *secondaryProfession = *level = 0;
  const uint32_t agent = CharCliAgentGetControlled();
  if (!agent)
    return;
  *secondaryProfession = CharCliGetSecondaryProfession(agent);
  *level               = CharCliGetAgentShownValue(agent);
}
uint32_t CharCliGetSecondaryBits(uint32_t agent) {
  const Profession* p = FindProfession(agent);
  return p ? p->secondaryBits : 0;
}
uint32_t CharCliGetProfessionFlags(uint32_t agent) {
  const Profession* p = FindProfession(agent);
  return p ? p->flags : 0;
}
// An agent without an entry has no profession at all here: asking for 11 gives false, although the
// two getters return 11 for it.
bool CharCliHasProfession(uint32_t agent, uint32_t profession) {
  const Profession* p = FindProfession(agent);
  return p && (p->primary == profession || p->secondary == profession);
}

// Creates the entry on first use and otherwise keeps its secondaryBits. The attribute list is
// updated before the broadcast, so receivers already find the new one.
void CharCliOnProfessions(uint32_t agent, uint32_t primary, uint32_t secondary, uint32_t flag) {
  CharCliAttribState* s = State(true);
  auto                it = LowerBound(s->professions, agent);
  if (it == s->professions.end() || it->agent != agent)
    it = s->professions.insert(it, Profession{agent, 0, 0, 0, 0});
  it->primary   = primary;
  it->secondary = secondary;
  it->flags     = flag ? 1 : 0;
  if (AttribState* a = Find(agent))
    Recompute(a);
  const AgentProfessions msg = {agent, primary, secondary};
  FrameBroadcastMessage(UI_MSG_AGENT_PROFESSIONS, const_cast<AgentProfessions*>(&msg), nullptr);
}

void CharCliOnSecondaryBits(uint32_t agent, uint32_t bits) {
  // The entry must have been made by CharCliOnProfessions; bits that arrive earlier are logged and
  // dropped.
  Profession* p = FindProfession(agent);
  if (!p) {
    LogMsg(2, "OnProfessionSecondaryBits (agent %d, secondaryBits %d): Agent not found in sort array", (int)agent,
           (int)bits);
    return;
  }
  p->secondaryBits = bits;
  Pair(CHAR_UI_SECONDARY_BITS, agent, bits);
}

// ---------------------------------------------------------------------------
// Attributes.

const CharCliAttribRecord* CharCliAttribGet(uint32_t agent, uint32_t attrib) {
  const AttribState* s = attrib < CHAR_ATTRIBS ? Find(agent) : nullptr;
  return s ? &s->attrib[attrib] : nullptr;
}

// The index is a place in the list, not an attribute id. Start it at 0, and don't change the list
// during the walk, or entries may be skipped or repeated.
const CharCliAttribRecord* CharCliAttribEnum(uint32_t agent, uint32_t* index) {
  const AttribState* s = Find(agent);
  if (!s || *index >= s->list.size())
    return nullptr;
  return &s->attrib[s->list[(*index)++]];
}

int32_t CharCliAttribGetPointsAvail(uint32_t agent) {
  const AttribState* s = Find(agent);
  return s ? s->pointsAvail : 0;
}
uint32_t CharCliAttribGetPointsTotal(uint32_t agent) {
  const AttribState* s = Find(agent);
  return s ? s->pointsTotal : 0;
}

// Shows the raise at once and tells the server afterwards. With 10 points and base 0, the cost of
// 1 leaves 9 points and base 1, and the next raise costs 2. The change stays pending until
// CharCliOnAttribAck.
void CharCliAttribRaise(uint32_t agent, uint32_t attrib) {
  AttribState* s = attrib < CHAR_ATTRIBS ? Find(agent) : nullptr;
  if (!s)
    return;
  CharCliAttribRecord& r = s->attrib[attrib];
  // The cost -1 needs its own test: as an unsigned number it would be huge, and the check against
  // the points compares unsigned values.
  if (r.pointsCost == 0 || r.pointsCost == -1 || (uint32_t)r.pointsCost > (uint32_t)s->pointsAvail)
    return;
  const uint32_t sequence = TakeSequence(s);
  s->mods.push_back(AttribMod{sequence, attrib, 1, -r.pointsCost});
  // Apply must get the stored change, not a copy, so that a cut delta is the one undone later.
  // Costs comes after it, since the change was built from the old cost.
  Apply(s, &s->mods.back());
  Costs(s, &r);
  Changed(s, attrib);
  CharMsgSend13(agent, sequence, attrib);
}

// Needs only a base above 0, not a matching profession. From base 12 with 1000 points, the refund
// of 20 gives 1020 points and base 11.
void CharCliAttribLower(uint32_t agent, uint32_t attrib) {
  AttribState* s = attrib < CHAR_ATTRIBS ? Find(agent) : nullptr;
  if (!s)
    return;
  CharCliAttribRecord& r = s->attrib[attrib];
  if (!r.baseValue)
    return;
  const uint32_t sequence = TakeSequence(s);
  s->mods.push_back(AttribMod{sequence, attrib, -1, r.pointsRefund});
  Apply(s, &s->mods.back());
  Costs(s, &r);
  Changed(s, attrib);
  CharMsgSend12(agent, sequence, attrib);
}

void CharCliAttribSendSet(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values) {
  CharMsgSend14(agent, count, attribs, values);
}

// The server's new values arrive in messages of their own, so an acknowledgement only removes the
// local change. Changes must be acknowledged in the order they were sent; any other number is
// logged and changes nothing.
void CharCliOnAttribAck(uint32_t agent, uint32_t sequence) {
  AttribState* s = Find(agent);
  if (!s)
    return;
  if (s->mods.empty() || s->mods.front().sequence != sequence) {
    LogMsg(2, "CharCli: acknowledgement %u of agent %u is not the oldest pending change", sequence, agent);
    return;
  }
  // Copied because the erase on the next line destroys the entry that Undo still needs.
  const AttribMod m = s->mods.front();
  s->mods.erase(s->mods.begin());
  s->freeSequences.push_back(m.sequence);
  Undo(s, m);
}

// Leaves the list empty for a new agent: the attributes appear when professions or attribute
// values arrive afterwards. A repeated creation keeps records and pending changes.
void CharCliOnAttribCreate(uint32_t agent, uint32_t pointsAvail, uint32_t pointsTotal) {
  CharCliAttribState* st = State(true);
  auto                it = LowerBound(st->states, agent);
  if (it == st->states.end() || it->agent != agent) {
    it        = st->states.insert(it, AttribState{});
    it->agent = agent;
  }
  // A second creation replaces the points.
  it->pointsAvail = (int32_t)pointsAvail;
  it->pointsTotal = pointsTotal;
}

void CharCliOnAttribPointsAvail(uint32_t agent, uint32_t points) {
  AttribState* s = Find(agent);
  if (!s)
    return;
  // Capped so the signed field can't turn negative. The loop below then applies the pending
  // changes again: 9 received with a pending raise of cost 1 shows 8.
  s->pointsAvail = (int32_t)std::min(points, 0x7FFFFFFFu);
  Pair(CHAR_UI_ATTRIB_POINTS, agent, points);
  for (AttribMod& m : s->mods) {
    if (m.pointsDelta < 0 && s->pointsAvail + m.pointsDelta < 0)
      m.pointsDelta = -s->pointsAvail;
    s->pointsAvail += m.pointsDelta;
    Pair(CHAR_UI_ATTRIB_POINTS, agent, (uint32_t)s->pointsAvail);
  }
}

void CharCliOnAttribPointsTotal(uint32_t agent, uint32_t total) {
  AttribState* s = Find(agent);
  if (!s)
    return;
  s->pointsTotal = total;
  Pair(CHAR_UI_ATTRIB_TOTAL, agent, total);
}

void CharCliOnAttribSetAll(uint32_t agent, uint32_t n, const uint32_t* attribs, const uint32_t* bases,
                           const uint32_t* values) {
  AttribState* s = Find(agent);
  if (!s)
    return;
  // Checks the whole message before touching anything, so one bad entry leaves the old state and
  // the pending changes as they were.
  for (uint32_t i = 0; i < n; ++i)
    if (!ValidRecord(58, attribs[i], bases[i]))
      return;
  // The pending changes are given up, not replayed. Undoing them returns their points and frees
  // their numbers; it has to happen before the records are wiped. An acknowledgement that still
  // arrives for one finds no match and is only logged.
  for (const AttribMod& m : s->mods) {
    s->freeSequences.push_back(m.sequence);
    Undo(s, m);
  }
  s->mods.clear();
  for (uint32_t i = 0; i < CHAR_ATTRIBS; ++i)
    s->attrib[i] = CharCliAttribRecord{};
  s->list.clear();
  for (uint32_t i = 0; i < n; ++i) {
    ListInsert(s, attribs[i]);
    SetRecord(s, attribs[i], (int32_t)bases[i], (int32_t)std::min(values[i], 0x7FFFFFFFu));
    Changed(s, attribs[i]);
  }
  // Adds the profession attributes the message did not name, at 0, and removes named ones that are
  // empty and don't belong.
  Recompute(s);
}

// Unlike CharCliOnAttribSetAll, this keeps the pending changes and lays them over the new values.
// An attribute set to 0 that doesn't belong to the agent's professions leaves the list again in
// Recompute, but its record can still be read.
void CharCliOnAttribSetOne(uint32_t agent, uint32_t attrib, uint32_t base, uint32_t value) {
  AttribState* s = Find(agent);
  if (!s || !ValidRecord(59, attrib, base))
    return;
  ListInsert(s, attrib);
  SetRecord(s, attrib, (int32_t)base, (int32_t)std::min(value, 0x7FFFFFFFu));
  Changed(s, attrib);
  Recompute(s);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliAttribRemoveAgent(CharCliContext* context, uint32_t agent) {
  // Works on the context it is given, not the current one, and sends no UI message. The two
  // entries are independent, as an agent may have professions without attributes.
  if (!context || !context->attribs)
    return;
  auto& states = context->attribs->states;
  if (auto it = LowerBound(states, agent); it != states.end() && it->agent == agent)
    states.erase(it);
  auto& professions = context->attribs->professions;
  if (auto it = LowerBound(professions, agent); it != professions.end() && it->agent == agent)
    professions.erase(it);
}

void CharCliAttribReset(CharCliContext* context) {
  if (!context)
    return;
  delete context->attribs;
  // Cleared so that State builds a fresh one on next use and a second reset does no harm.
  context->attribs = nullptr;
}
