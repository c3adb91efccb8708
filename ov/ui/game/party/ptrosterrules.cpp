// The party roster's lists, counts and selection (ptrules.h). The party
// server orders its messages as it likes: a member added twice, a removal
// of one never listed, a selection of an item gone are logged and skipped,
// and a count falls only when an item went.
#include "base/rtl/log.h"
#include "ov/ui/game/party/ptrules.h"

namespace {
// Keeps each list's item codes, the member counts taken from them and the one selection, and notes
// in PtRosterEvents what a change asks of the frames. A style and a map kind give a shape,
// PtRosterInit copies its lists into the roster, and adding, removing and selecting then work on
// those. A new selection runs through PtRosterSelect, which has Deliver address the old and the
// new item. Event fields are written only when something changes, so the caller sets countChange
// to -1 and the rest to zero beforehand.
constexpr uint32_t kMapOutpost = 0;
// The members' add and removal messages a roster with members follows.
constexpr uint32_t kMemberMsgs[] = {0x10000119, 0x1000011A, 0x1000011B, 0x10000121, 0x10000126, 0x10000139, 0x1000013A};

// The member type a list's items count as; MEMBER_TYPE_NONE: not counted.
uint32_t CountedType(uint32_t list) {
  switch (list) {
    case PT_LIST_PLAYERS: return MEMBER_TYPE_PLAYER;
    case PT_LIST_HENCHMEN: return MEMBER_TYPE_HENCHMAN;
    case PT_LIST_INVITES_IN: return MEMBER_TYPE_INVITE_IN;
    case PT_LIST_INVITES_OUT: return MEMBER_TYPE_INVITE_OUT;
    default: return MEMBER_TYPE_NONE;
  }
}

// A linear scan. PtRosterAdd refuses a code already in the list, so the first match is the only
// one; the same number may still stand in another list. PT_LIST_NONE equals PT_LISTS and ends at
// the bound check.
int32_t Find(const PtRoster& r, uint32_t list, uint32_t code) {
  if (list >= PT_LISTS)
    return -1;
  for (uint32_t i = 0; i < r.items[list].Count(); ++i)
    if (r.items[list][i] == code)
      return (int32_t)i;
  return -1;
}

// A record without a listed item is logged and dropped here, while the caller's change of the
// selection goes on.
void Deliver(const PtRoster& r, const PartySelection& record, PtRosterEvents* ev) {
  uint32_t list = 0, code = 0;
  if (!PtSelectionLocate(record, &list, &code) || !r.list[list] || Find(r, list, code) < 0) {
    LogMsg(1, "Party roster %u: no item for selection %u/%u", r.party, record.memberType, record.id);
    return;
  }
  if (ev->deliverCount < sizeof(ev->deliver) / sizeof(ev->deliver[0]))
    ev->deliver[ev->deliverCount++] = PtRosterDelivery{list, code, record};
}

// Clears a selection of the item: an incoming invitation's neighbour (the
// next, else the previous) is selected instead when there is one.
void ClearSelectionOf(PtRoster* r, uint32_t memberType, uint32_t id, PtRosterEvents* ev) {
  const PartySelection s = r->selection;
  if (!s.selected || s.memberType != memberType || s.id != id)
    return;
  if (memberType == MEMBER_TYPE_INVITE_IN && r->list[PT_LIST_INVITES_IN]) {
    const CArray<uint32_t>& in = r->items[PT_LIST_INVITES_IN];
    const int32_t           at = Find(*r, PT_LIST_INVITES_IN, id);
    if (at >= 0 && ((uint32_t)at + 1 < in.Count() || at > 0)) {
      // With 10, 11, 12 listed and 11 going, at is 1 and 2 < 3 picks 12. With 10, 12 and 12 going,
      // 2 < 2 fails and 10 is picked.
      const uint32_t next = (uint32_t)at + 1 < in.Count() ? in[(uint32_t)at + 1] : in[(uint32_t)at - 1];
      PtRosterSelect(r, PartySelection{MEMBER_TYPE_INVITE_IN, 1, next}, ev);
      return;
    }
  }
  // No record goes to the item itself, as it is about to leave its list; only the owner is told.
  r->selection         = PartySelection{};
  ev->selectionChanged = true;
}

void Lower(PtRoster* r, uint32_t type, uint32_t amount, PtRosterEvents* ev) {
  if (type == MEMBER_TYPE_NONE || !amount)
    return;
  // The counts are unsigned, so amount must be the number of items that really left the list.
  r->count[type] -= amount;
  r->total -= amount;
  if (!r->total)
    ev->countChange = 0;
}
}  // namespace

PtRosterShape PtRosterShapeOf(uint32_t styles, uint32_t mapKind) {
  PtRosterShape  s            = {};
  const bool     incomingOnly = styles & ROSTER_STYLE_INCOMING_INVITES_ONLY;
  const bool     outpost      = mapKind == kMapOutpost;
  auto           msg          = [&s](uint32_t m) { s.msgs[s.msgCount++] = m; };
  if (!incomingOnly) {
    s.list[PT_LIST_PLAYERS] = s.list[PT_LIST_HENCHMEN] = s.list[PT_LIST_PETS] = s.list[PT_LIST_AGENTS] = true;
    s.headers                                                                  = true;
  }
  s.nameLine    = styles & ROSTER_STYLE_PARTY_NAME;
  // The fade needs the name line: ROSTER_STYLE_NAME_FADED alone leaves the opacity at 1.
  s.nameOpacity = s.nameLine && (styles & ROSTER_STYLE_NAME_FADED) ? 0.7f : 1.0f;
  if (outpost) {
    s.list[incomingOnly ? PT_LIST_INVITES_IN : PT_LIST_INVITES_OUT] = true;
    msg(incomingOnly ? 0x1000011E : 0x1000011F);
    msg(0x1000012F);
  }
  // The fullest shape is an outpost roster with members: 2 invitation messages and 7 member
  // messages make 9, within PT_ROSTER_MSGS_MAX.
  if (!incomingOnly)
    for (uint32_t m : kMemberMsgs)
      msg(m);
  return s;
}

uint32_t PtTeamAgentListOf(uint32_t rosterStyles, uint32_t monsterFlags, bool isPet) {
  // This comes before the pet test, so under the flagged style a pet without the flag is left out
  // too.
  if ((rosterStyles & ROSTER_STYLE_FLAGGED_AGENTS) && !(monsterFlags & PT_MONSTER_FLAG_LISTED))
    return PT_LIST_NONE;
  if (isPet)
    return PT_LIST_PETS;
  // Either bit of the mask hides an agent: flags 0x4400 pass the check above, yet give no list
  // unless it is a pet.
  return monsterFlags & PT_MONSTER_FLAGS_HIDDEN ? PT_LIST_NONE : PT_LIST_AGENTS;
}

bool PtSelectionLocate(const PartySelection& sel, uint32_t* list, uint32_t* code) {
  switch (sel.memberType) {
    case MEMBER_TYPE_HENCHMAN: *list = PT_LIST_HENCHMEN; *code = sel.id; return true;
    // A hero has no item of its own; the upper 16 bits of its id are the owner's, so 0x00050000
    // leads to player 5.
    case MEMBER_TYPE_HERO: *list = PT_LIST_PLAYERS; *code = sel.id >> 16; return true;
    case MEMBER_TYPE_INVITE_IN: *list = PT_LIST_INVITES_IN; *code = sel.id; return true;
    case MEMBER_TYPE_INVITE_OUT: *list = PT_LIST_INVITES_OUT; *code = sel.id; return true;
    case MEMBER_TYPE_PLAYER: *list = PT_LIST_PLAYERS; *code = sel.id; return true;
    default: return false;
  }
}

void PtRosterInit(PtRoster* roster, uint32_t party, const PtRosterShape& shape) {
  roster->party = party;
  for (uint32_t l = 0; l < PT_LISTS; ++l) {
    roster->list[l] = shape.list[l];
    roster->items[l].Clear();
  }
  roster->selection = PartySelection{};
  for (uint32_t& c : roster->count)
    c = 0;
  roster->total = 0;
  roster->dirty = false;
}

bool PtRosterHas(const PtRoster& roster, uint32_t list, uint32_t code) { return Find(roster, list, code) >= 0; }

bool PtRosterAdd(PtRoster* roster, uint32_t list, uint32_t code, PtRosterEvents* ev) {
  if (list >= PT_LISTS || !roster->list[list] || Find(*roster, list, code) >= 0) {
    LogMsg(1, "Party roster %u: item %u not added to list %u", roster->party, code, list);
    return false;
  }
  // The code goes in before any selection below, since Deliver looks the item up in this list.
  roster->items[list].Add(code);
  roster->dirty       = true;
  const uint32_t type = CountedType(list);
  if (type != MEMBER_TYPE_NONE) {
    ++roster->count[type];
    // The old total is tested, then raised, so only the step from 0 to 1 reports a first item.
    // Pets and agents never get here.
    if (!roster->total++)
      ev->countChange = 1;
    if (type == MEMBER_TYPE_INVITE_IN && roster->count[type] == 1)
      PtRosterSelectFirstInvite(roster, ev);
  }
  return true;
}

bool PtRosterRemove(PtRoster* roster, uint32_t list, uint32_t code, PtRosterEvents* ev) {
  const int32_t at = Find(*roster, list, code);
  if (at < 0) {
    LogMsg(1, "Party roster %u: item %u of list %u is not listed", roster->party, code, list);
    return false;
  }
  const uint32_t type = CountedType(list);
  // This runs while the item is still listed: its neighbour is found from its place, and its
  // deselection record can still be delivered.
  if (type != MEMBER_TYPE_NONE)
    ClearSelectionOf(roster, type, code, ev);
  roster->items[list].Remove((uint32_t)at);
  roster->dirty = true;
  Lower(roster, type, 1, ev);
  return true;
}

uint32_t PtRosterRemoveAll(PtRoster* roster, uint32_t list, PtRosterEvents* ev) {
  if (list >= PT_LISTS)
    return 0;
  const uint32_t n    = roster->items[list].Count();
  const uint32_t type = CountedType(list);
  // Only the type is compared, since every item of the list goes. No neighbour is chosen, unlike
  // in PtRosterRemove, and no record is delivered.
  if (type != MEMBER_TYPE_NONE && roster->selection.selected && roster->selection.memberType == type) {
    roster->selection    = PartySelection{};
    ev->selectionChanged = true;
  }
  roster->items[list].Clear();
  roster->dirty = true;
  Lower(roster, type, n, ev);
  return n;
}

bool PtRosterSelect(PtRoster* roster, const PartySelection& request, PtRosterEvents* ev) {
  uint32_t list = 0, code = 0;
  if (!PtSelectionLocate(request, &list, &code)) {
    LogMsg(1, "Party roster %u: selection of member type %u refused", roster->party, request.memberType);
    return false;
  }
  PartySelection& s = roster->selection;
  // A late deselection from an item that has already lost the selection must not clear its
  // successor.
  if (!request.selected && (request.memberType != s.memberType || request.id != s.id))
    return false;
  // The old item is told before s, a reference to the roster's selection, is overwritten.
  // Selecting the same item again sends it both records, off and then on.
  if (s.selected)
    Deliver(*roster, PartySelection{s.memberType, 0, s.id}, ev);
  if (request.selected) {
    s = PartySelection{request.memberType, 1, request.id};
    Deliver(*roster, s, ev);
  } else {
    s = PartySelection{};
  }
  ev->selectionChanged = true;
  return true;
}

void PtRosterSelectFirstInvite(PtRoster* roster, PtRosterEvents* ev) {
  if (roster->selection.selected || !roster->list[PT_LIST_INVITES_IN] || roster->items[PT_LIST_INVITES_IN].IsEmpty())
    return;
  PtRosterSelect(roster, PartySelection{MEMBER_TYPE_INVITE_IN, 1, roster->items[PT_LIST_INVITES_IN][0]}, ev);
}

uint32_t PtRosterFindTeamAgent(const PtRoster& roster, uint32_t agent) {
  if (Find(roster, PT_LIST_AGENTS, agent) >= 0)
    return PT_LIST_AGENTS;
  return Find(roster, PT_LIST_PETS, agent) >= 0 ? PT_LIST_PETS : PT_LIST_NONE;
}
