// The hero commander slots: a slot per hero of the player in the party, the
// hero's roster index, the windows reopened when the party's list changes.
// The heroes come from the server's party list: past seven they get no
// slot, and a hero the list lacks has no roster index; both logged.
#include "ov/ui/game/gmherocommander.h"

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmwindows.h"

namespace {

constexpr uint32_t kSlots = GM_CONTEXT_COMMANDER_SLOTS;

// The lower bound of the hero id in the sorted records.
uint32_t LowerBound(const GmContext* context, uint32_t hero) {
  // The answer stays within lo..hi, and hi may be Count() when every id is smaller. With ids 2, 5,
  // 9, hero 5 gives 1, hero 6 gives 2 and hero 10 gives 3, which is also where a new record
  // belongs.
  uint32_t lo = 0, hi = context->heroCommanders.Count();
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (context->heroCommanders[mid].hero < hero)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The player's heroes in the own party's list, in order; past kSlots are
// counted but not kept.
uint32_t ActiveHeroes(uint32_t heroes[kSlots]) {
  const uint32_t player = MissionCliGetPlayerId();
  uint32_t       count  = 0;
  for (uint32_t i = 0, n = PartyCliGetHeroCount(0); i < n; ++i) {
    const PartyHero* entry = PartyCliGetHeroEntry(0, i);
    if (!entry || entry->ownerId != player)
      continue;
    // Only the first kSlots entries are written, yet the count goes on. Callers must limit it
    // before reading the array, and entries past the count stay uninitialised.
    if (count < kSlots)
      heroes[count] = entry->heroId;
    ++count;
  }
  return count;
}

// Frees the slot and drops the record together, as the slot table and the sorted records must
// agree. The index must be valid; roster indexes of the other records are left to the caller.
void RemoveAt(GmContext* context, uint32_t index) {
  const uint32_t slot = context->heroCommanders[index].slotIndex;
  if (slot < kSlots)
    context->heroCommanderSlot[slot] = 0;
  context->heroCommanders.Remove(index);
}

}  // namespace

// The preferences form two runs: slot 2 gives 51 + 2 = 53, and slot 3 gives 91 + 3 = 94.
uint32_t GmHeroCommanderSlotPref(uint32_t slot) { return slot < 3 ? 51 + slot : 91 + slot; }

GmHeroCommander* GmHeroCommanderFind(uint32_t hero) {
  GmContext*     context = GmContextGet();
  const uint32_t index   = LowerBound(context, hero);
  // The lower bound may be past the end or at another hero, so both are checked. The pointer
  // returned goes into the sorted array: do not keep it across an insertion or removal.
  if (index < context->heroCommanders.Count() && context->heroCommanders[index].hero == hero)
    return &context->heroCommanders[index];
  return nullptr;
}

GmHeroCommander* GmHeroCommanderGetBySlot(uint32_t slot) {
  if (slot >= kSlots)
    return nullptr;
  // Hero id 0 marks a free slot.
  const uint32_t hero = GmContextGet()->heroCommanderSlot[slot];
  return hero ? GmHeroCommanderFind(hero) : nullptr;
}

GmHeroCommander* GmHeroCommanderEnum(uint32_t* cursor) {
  while (*cursor < kSlots) {
    // The cursor moves on before the record is checked, so free slots are skipped and the next
    // call resumes after the slot returned.
    GmHeroCommander* record = GmHeroCommanderGetBySlot((*cursor)++);
    if (record)
      return record;
  }
  return nullptr;
}

GmHeroCommander* GmHeroCommanderGetSlot(uint32_t hero) {
  // An existing record keeps its slot and roster index. A new one starts without a roster index,
  // which GmHeroCommanderAdd and GmHeroCommanderSync then fill in.
  if (GmHeroCommander* record = GmHeroCommanderFind(hero))
    return record;
  GmContext* context = GmContextGet();
  uint32_t   slot    = 0;
  while (slot < kSlots && context->heroCommanderSlot[slot])
    ++slot;
  if (slot == kSlots) {
    LogMsg(2, "HeroCommander: no free slot for hero %u", hero);
    return nullptr;
  }
  context->heroCommanderSlot[slot] = hero;
  const uint32_t index             = LowerBound(context, hero);
  context->heroCommanders.Insert(index, GmHeroCommander{hero, GM_ROSTER_INDEX_NONE, slot});
  return &context->heroCommanders[index];
}

GmHeroCommander* GmHeroCommanderAdd(uint32_t hero) {
  const uint32_t player = MissionCliGetPlayerId();
  uint32_t       index  = GM_ROSTER_INDEX_NONE;
  // Counts just the player's own heroes: in a list of another player's hero, then the player's A
  // and B, hero B gets index 1, not 2.
  for (uint32_t i = 0, n = PartyCliGetHeroCount(0), mine = 0; i < n; ++i) {
    const PartyHero* entry = PartyCliGetHeroEntry(0, i);
    if (!entry || entry->ownerId != player)
      continue;
    if (entry->heroId == hero) {
      index = mine;
      break;
    }
    ++mine;
  }
  // Refused before any slot is taken. A record the hero already has is left as it was, although
  // null is returned.
  if (index != GM_ROSTER_INDEX_NONE && index >= kSlots) {
    LogMsg(2, "HeroCommander: hero %u is the player's hero %u in the party: no slot past %u", hero, index + 1, kSlots);
    return nullptr;
  }
  if (index == GM_ROSTER_INDEX_NONE)
    LogMsg(2, "HeroCommander: hero %u is not in the party's list: no roster index", hero);
  GmHeroCommander* record = GmHeroCommanderGetSlot(hero);
  if (record)
    record->rosterIndex = index;
  return record;
}

// Works in two passes: heroes that left are dropped first, so their slots are free for the
// newcomers. Heroes that stay keep their slots, and only their roster indexes are renewed.
void GmHeroCommanderSync() {
  uint32_t       heroes[kSlots];
  const uint32_t count = ActiveHeroes(heroes);
  if (count > kSlots)
    LogMsg(2, "HeroCommander: %u heroes of the player in the party; those past %u get no slot", count, kSlots);
  const uint32_t kept    = count < kSlots ? count : kSlots;
  GmContext*     context = GmContextGet();
  // Runs backwards, because a removal shifts the later records down and a forward loop would skip
  // one.
  for (uint32_t i = context->heroCommanders.Count(); i-- > 0;) {
    const uint32_t hero   = context->heroCommanders[i].hero;
    bool           active = false;
    for (uint32_t k = 0; k < kept; ++k)
      active = active || heroes[k] == hero;
    if (!active)
      RemoveAt(context, i);
  }
  for (uint32_t k = 0; k < kept; ++k) {
    GmHeroCommander* record = GmHeroCommanderGetSlot(heroes[k]);
    if (!record)
      continue;
    // Set before the broadcast, so a window opened by it already reads the new index.
    record->rosterIndex = k;
    uint32_t hero       = heroes[k];
    // The broadcast may open windows that read the records: no pointer is
    // kept across it.
    if (PrefGetWindowShown(GmHeroCommanderSlotPref(record->slotIndex)))
      FrameBroadcastMessage(UI_MSG_HERO_COMMANDER_OPEN, &hero, nullptr);
  }
}

void GmHeroCommanderRemove(uint32_t hero) {
  GmContext*     context = GmContextGet();
  const uint32_t index   = LowerBound(context, hero);
  if (index >= context->heroCommanders.Count() || context->heroCommanders[index].hero != hero)
    return;
  // Read before RemoveAt, which takes the record away.
  const uint32_t removed = context->heroCommanders[index].rosterIndex;
  RemoveAt(context, index);
  // A hero without a roster place leaves no gap, so nobody moves up.
  if (removed == GM_ROSTER_INDEX_NONE)
    return;
  // Collect first: the broadcasts may change the records.
  uint32_t moved[kSlots], count = 0;
  // Closes the gap in the roster indexes: with index 1 removed, 0, 2 and 3 become 0, 1 and 2.
  // Records without an index are passed over, as decrementing that marker would turn it into a
  // false index.
  for (GmHeroCommander& record : context->heroCommanders) {
    if (record.rosterIndex == GM_ROSTER_INDEX_NONE || record.rosterIndex <= removed)
      continue;
    --record.rosterIndex;
    if (count < kSlots)
      moved[count++] = record.hero;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const CharCliHeroData* data = CharCliGetHeroData(moved[i]);
    // The index has already changed by now; only the announcement is skipped, since it needs the
    // agent id from the hero's data.
    if (!data) {
      LogMsg(2, "HeroCommander: hero %u has no data: its new roster index is not announced", moved[i]);
      continue;
    }
    uint32_t agent = data->agent;
    FrameBroadcastMessage(UI_MSG_HERO_ROSTER_INDEX, &agent, nullptr);
  }
}

// The game view's names.
void GmHeroCommanderRebuild() { GmHeroCommanderSync(); }
void GmHeroCommanderRefresh(uint32_t hero) { GmHeroCommanderAdd(hero); }
void GmHeroCommanderForget(uint32_t hero) { GmHeroCommanderRemove(hero); }
