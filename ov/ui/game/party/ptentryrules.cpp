// The roster entries' rules (ptrules.h): hero slots, pet numbers, the
// assist button, the add-hero list, the ready menu and the party entry.
#include "base/rtl/log.h"
#include "ov/ui/game/party/ptrules.h"

namespace {
constexpr uint32_t kMapOutpost     = 0;
constexpr uint32_t kProfessionLast = 10;
}  // namespace

// Agent 0 marks a free slot, so the loop refuses it; otherwise a search for 0 would return the
// first free slot as if a hero stood there.
int32_t PtHeroSlotsFind(const PtHeroSlots& slots, uint32_t agent) {
  for (uint32_t i = 0; agent && i < PT_HERO_SLOTS; ++i)
    if (slots.agent[i] == agent)
      return (int32_t)i;
  return -1;
}

// Returns the slot taken, or -1 with the slots unchanged for agent 0, an id at or past
// PT_HERO_AGENT_LIMIT, a hero already listed, or a full table.
int32_t PtHeroSlotsAdd(PtHeroSlots* slots, uint32_t agent) {
  if (!agent || agent >= PT_HERO_AGENT_LIMIT || PtHeroSlotsFind(*slots, agent) >= 0) {
    LogMsg(1, "Party: hero agent %u not added", agent);
    return -1;
  }
  // Takes the first free slot. PtHeroSlotsRemove closes its gaps, so that slot comes after the
  // heroes already there and slot order stays join order.
  for (uint32_t i = 0; i < PT_HERO_SLOTS; ++i)
    if (!slots->agent[i]) {
      slots->agent[i] = agent;
      return (int32_t)i;
    }
  LogMsg(1, "Party: an eighth hero (agent %u) of one player ignored", agent);
  return -1;
}

int32_t PtHeroSlotsRemove(PtHeroSlots* slots, uint32_t agent) {
  const int32_t at = PtHeroSlotsFind(*slots, agent);
  if (at < 0) {
    LogMsg(1, "Party: hero agent %u has no entry", agent);
    return -1;
  }
  // Closes the gap so that used slots stay together at the front: removing 6 from {5, 6, 7, 8}
  // leaves {5, 7, 8} and returns 1, the slot held before the shift.
  for (uint32_t i = (uint32_t)at; i + 1 < PT_HERO_SLOTS; ++i)
    slots->agent[i] = slots->agent[i + 1];
  slots->agent[PT_HERO_SLOTS - 1] = 0;
  return at;
}

// Pets are numbered from 1 after the active heroes: with pets {40, 41} and 3 heroes, pet 41 gets 1
// + 1 + 3 = 5. A pet not in the list is logged and still gets the number after the last pet, here
// 6.
uint32_t PtPetNumberOf(const uint32_t* pets, uint32_t petCount, uint32_t agent, uint32_t activeHeroes) {
  uint32_t place = 0;
  while (place < petCount && pets[place] != agent)
    ++place;
  if (place == petCount)
    LogMsg(1, "Party: pet %u is not among the player's pets", agent);
  return place + 1 + activeHeroes;
}

void PtAssistStart(PtAssist* assist, uint32_t player, uint32_t calledTarget, uint32_t latestCaller) {
  *assist = PtAssist{};
  if (!calledTarget)
    return;
  assist->target      = calledTarget;
  assist->shown       = true;
  assist->highlighted = latestCaller == player;
}

// The ended call is handled before the new one, so a message that names the player as both leaves
// the new target standing. A call by someone else drops the highlight but keeps the player's
// target and visibility.
void PtAssistOnCall(PtAssist* assist, uint32_t player, uint32_t caller, uint32_t target, uint32_t ended) {
  if (ended == player) {
    assist->target = 0;
    assist->shown  = false;
  }
  if (caller == player) {
    assist->target      = target;
    assist->shown       = target != 0;
    assist->highlighted = true;
  } else if (caller) {
    assist->highlighted = false;
  }
}

// True when the centre lies in the left half or exactly on the middle: with a root 800 wide, 400
// gives true and 401 false.
bool PtAssistIsRightOf(float centreX, float rootWidth) { return centreX <= rootWidth * 0.5f; }

uint32_t PtAssistImageOf(bool highlighted, bool isRight) { return 2 * (uint32_t)highlighted + (uint32_t)isRight; }

bool PtAssistShowsCaption(bool highlighted, uint32_t captionChars) {
  return highlighted && captionChars >= 1 && captionChars <= 2;
}

PtAssistCaption PtAssistCaptionOf(bool isRight) {
  return isRight ? PtAssistCaption{12.0f, 32.0f, 13.0f} : PtAssistCaption{0.0f, 18.0f, 13.0f};
}

// One pass over the pool for each profession from 1 to kProfessionLast keeps pool order within a
// profession. Heroes with a profession outside that range are left out, and the result counts the
// entries written, at most max.
uint32_t PtAddHeroOrder(const PtPoolHero* pool, uint32_t count, uint32_t* heroes, uint32_t max) {
  uint32_t n = 0;
  for (uint32_t profession = 1; profession <= kProfessionLast; ++profession)
    for (uint32_t i = 0; i < count; ++i)
      if (!pool[i].active && pool[i].primary == profession && n < max)
        heroes[n++] = pool[i].hero;
  return n;
}

// Both comparisons are strict, because there must be room for one more member and one more hero. A
// maxActive above PT_HEROES_ACTIVE_MAX is cut to it.
bool PtAddHeroVisibleOf(uint32_t partySize, uint32_t missionLimit, uint32_t activeHeroes, uint32_t maxActive) {
  const uint32_t limit = maxActive < PT_HEROES_ACTIVE_MAX ? maxActive : PT_HEROES_ACTIVE_MAX;
  return partySize < missionLimit && activeHeroes < limit;
}

bool PtAddHeroPresentOf(bool localPlayer, uint32_t mapKind, uint32_t missionFlags, uint32_t poolCount) {
  return localPlayer && mapKind == kMapOutpost && !(missionFlags & PT_MISSION_FLAG_NO_HEROES) && poolCount >= 1;
}

// Writes *send only when it returns true. Picking the state the player already has returns false
// without a log line; an unknown value is logged.
bool PtReadyRequestOf(uint32_t value, bool isReady, uint32_t* send) {
  if (value == PT_READY_ITEM_READY && !isReady) {
    *send = 1;
    return true;
  }
  if (value == PT_READY_ITEM_NOT_READY && isReady) {
    *send = 0;
    return true;
  }
  if (value != PT_READY_ITEM_READY && value != PT_READY_ITEM_NOT_READY)
    LogMsg(1, "Party: ready menu value %u refused", value);
  return false;
}

PtPartyEntryCount PtPartyEntryCountOf(uint32_t partySize) {
  if (partySize < 2)
    return PtPartyEntryCount{false, L"PartyEntry-NoCount", 0};
  return PtPartyEntryCount{true, L"PartyEntry", PT_TEXT_PARTY_COUNT};
}

PartySelection PtPartyEntryRequestOf(uint32_t entryStyles, uint32_t party) {
  return PartySelection{entryStyles & PT_PARTY_ENTRY_INCOMING ? MEMBER_TYPE_INVITE_IN : MEMBER_TYPE_INVITE_OUT, 1,
                        party};
}

// The member type is compared as well as the id, so an outgoing invitation to party 7 does not
// match the incoming entry of party 7.
bool PtPartyEntryNamedBy(uint32_t entryStyles, uint32_t party, const PartySelection& sel) {
  return sel.id == party && sel.memberType == PtPartyEntryRequestOf(entryStyles, party).memberType;
}

uint32_t PtPartyEntryClickFlags(uint32_t clickWord) { return clickWord & 1 ? 3 : 6; }

void PtPartyEntryTipSide(float centreX, float rootWidth, uint32_t* a, uint32_t* b) {
  const bool right = centreX > rootWidth * 0.5f;
  *a               = right ? 10 : 12;
  *b               = right ? 12 : 10;
}

// Each player is followed by the heroes he owns, and the henchmen come last: two players, the
// first with two heroes, and one henchman give 5 lines. Heroes whose owner is not in players get
// no line.
uint32_t PtPartyEntryTipLines(const uint32_t* players, uint32_t playerCount, const uint32_t* heroOwners,
                              uint32_t heroCount, uint32_t henchmen, PtTipLine* lines, uint32_t max) {
  uint32_t n   = 0;
  auto     put = [&](uint32_t text, uint32_t kind, uint32_t index) {
    if (n < max)
      lines[n] = PtTipLine{text, kind, index};
    // Counts past max too, so the result is the number of lines needed and may exceed the number
    // written.
    ++n;
  };
  for (uint32_t p = 0; p < playerCount; ++p) {
    put(PT_TEXT_MEMBER_LINE, 0, p);
    for (uint32_t h = 0; h < heroCount; ++h)
      if (heroOwners[h] == players[p])
        put(PT_TEXT_HERO_LINE, 1, h);
  }
  for (uint32_t h = 0; h < henchmen; ++h)
    put(PT_TEXT_MEMBER_LINE, 2, h);
  return n;
}
