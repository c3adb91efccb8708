// The party roster's lists, counts and selection under any order of the
// party server's messages for several parties (adds, removals, duplicates,
// members never listed, invitations withdrawn with kinds 0 to 5, team
// agents turning into pets, items asking to be selected) agree with a
// model: the lists, the counts, the selection, the owner's notifications 6
// and 7 and the records delivered to listed items only.
#include <cstdint>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/party/ptrules.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
};

struct Model {
  uint32_t              party;
  bool                  has[PT_LISTS];
  std::vector<uint32_t> items[PT_LISTS];
  PartySelection        sel;
  std::vector<std::pair<uint32_t, uint32_t>> delivered;  // {list, code}
  int32_t               countNote;
  bool                  selNote;

  int Find(uint32_t list, uint32_t code) const {
    for (size_t i = 0; i < items[list].size(); ++i)
      if (items[list][i] == code)
        return (int)i;
    return -1;
  }
  uint32_t Counted() const {
    return (uint32_t)(items[PT_LIST_PLAYERS].size() + items[PT_LIST_HENCHMEN].size() +
                      items[PT_LIST_INVITES_IN].size() + items[PT_LIST_INVITES_OUT].size());
  }
  static uint32_t ListOf(uint32_t type) {
    switch (type) {
      case MEMBER_TYPE_HENCHMAN: return PT_LIST_HENCHMEN;
      case MEMBER_TYPE_HERO:
      case MEMBER_TYPE_PLAYER: return PT_LIST_PLAYERS;
      case MEMBER_TYPE_INVITE_IN: return PT_LIST_INVITES_IN;
      case MEMBER_TYPE_INVITE_OUT: return PT_LIST_INVITES_OUT;
      default: return PT_LISTS;
    }
  }
  void Deliver(const PartySelection& s) {
    const uint32_t list = ListOf(s.memberType);
    const uint32_t code = s.memberType == MEMBER_TYPE_HERO ? s.id >> 16 : s.id;
    if (list < PT_LISTS && has[list] && Find(list, code) >= 0)
      delivered.push_back({list, code});
  }
  bool Select(PartySelection req) {
    if (ListOf(req.memberType) == PT_LISTS)
      return false;
    if (!req.selected && (req.memberType != sel.memberType || req.id != sel.id))
      return false;
    if (sel.selected)
      Deliver(PartySelection{sel.memberType, 0, sel.id});
    sel = req.selected ? PartySelection{req.memberType, 1, req.id} : PartySelection{};
    if (req.selected)
      Deliver(sel);
    selNote = true;
    return true;
  }
  void ClearIf(uint32_t type, uint32_t id) {
    if (!sel.selected || sel.memberType != type || sel.id != id)
      return;
    if (type == MEMBER_TYPE_INVITE_IN) {
      const auto& in = items[PT_LIST_INVITES_IN];
      const int   at = Find(PT_LIST_INVITES_IN, id);
      if (at >= 0 && at + 1 < (int)in.size()) {
        Select({MEMBER_TYPE_INVITE_IN, 1, in[(size_t)at + 1]});
        return;
      }
      if (at > 0) {
        Select({MEMBER_TYPE_INVITE_IN, 1, in[(size_t)at - 1]});
        return;
      }
    }
    sel     = PartySelection{};
    selNote = true;
  }
  static uint32_t TypeOf(uint32_t list) {
    switch (list) {
      case PT_LIST_PLAYERS: return MEMBER_TYPE_PLAYER;
      case PT_LIST_HENCHMEN: return MEMBER_TYPE_HENCHMAN;
      case PT_LIST_INVITES_IN: return MEMBER_TYPE_INVITE_IN;
      case PT_LIST_INVITES_OUT: return MEMBER_TYPE_INVITE_OUT;
      default: return 0;
    }
  }
  bool Add(uint32_t list, uint32_t code) {
    if (!has[list] || Find(list, code) >= 0)
      return false;
    const uint32_t before = Counted();
    items[list].push_back(code);
    if (TypeOf(list) && !before)
      countNote = 1;
    if (list == PT_LIST_INVITES_IN && items[list].size() == 1 && !sel.selected)
      Select({MEMBER_TYPE_INVITE_IN, 1, code});
    return true;
  }
  bool Remove(uint32_t list, uint32_t code) {
    const int at = Find(list, code);
    if (at < 0)
      return false;
    if (TypeOf(list))
      ClearIf(TypeOf(list), code);
    items[list].erase(items[list].begin() + Find(list, code));
    if (TypeOf(list) && !Counted())
      countNote = 0;
    return true;
  }
};

void Check(const PtRoster& r, const Model& m, const PtRosterEvents& ev) {
  for (uint32_t l = 0; l < PT_LISTS; ++l) {
    ASSERT(r.items[l].Count() == m.items[l].size());
    for (uint32_t i = 0; i < r.items[l].Count(); ++i)
      ASSERT(r.items[l][i] == m.items[l][i]);
  }
  ASSERT(r.count[MEMBER_TYPE_PLAYER] == m.items[PT_LIST_PLAYERS].size());
  ASSERT(r.count[MEMBER_TYPE_HENCHMAN] == m.items[PT_LIST_HENCHMEN].size());
  ASSERT(r.count[MEMBER_TYPE_INVITE_IN] == m.items[PT_LIST_INVITES_IN].size());
  ASSERT(r.count[MEMBER_TYPE_INVITE_OUT] == m.items[PT_LIST_INVITES_OUT].size());
  ASSERT(r.total == m.Counted());
  ASSERT(r.selection.memberType == m.sel.memberType && r.selection.selected == m.sel.selected &&
         r.selection.id == m.sel.id);
  ASSERT(ev.countChange == m.countNote);
  ASSERT(ev.selectionChanged == m.selNote);
  ASSERT(ev.deliverCount == m.delivered.size());
  for (uint32_t i = 0; i < ev.deliverCount; ++i)
    ASSERT(ev.deliver[i].list == m.delivered[i].first && ev.deliver[i].code == m.delivered[i].second);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader         rd{data, size};
  // Parties 0 (own) and 1 to 3; each roster follows the messages of its
  // party only, as the frame filters them.
  const uint8_t  head   = rd.Byte();
  const uint32_t styles = (head & 1 ? (uint32_t)ROSTER_STYLE_INCOMING_INVITES_ONLY : 0u) |
                          (head & 2 ? (uint32_t)ROSTER_STYLE_FLAGGED_AGENTS : 0u);
  const uint32_t mapKind = head >> 2 & 1;
  const uint32_t party   = head >> 3 & 3;
  const PtRosterShape shape = PtRosterShapeOf(styles, mapKind);
  PtRoster       r;
  PtRosterInit(&r, party, shape);
  Model m{};
  m.party = party;
  for (uint32_t l = 0; l < PT_LISTS; ++l)
    m.has[l] = shape.list[l];
  bool pet[16] = {};  // the team agents' pet state, as the character client says
  while (rd.n) {
    const uint8_t  op      = rd.Byte() % 10;
    const uint32_t msgParty = rd.Byte() % 4;
    const uint32_t code    = 1 + rd.Byte() % 8;
    PtRosterEvents ev      = {{}, 0, false, -1};
    m.delivered.clear();
    m.countNote = -1;
    m.selNote   = false;
    if (msgParty != party && op < 8)
      continue;  // another party's message
    switch (op) {
      case 0:  // player added (as often as the server likes)
        ASSERT(PtRosterAdd(&r, PT_LIST_PLAYERS, code, &ev) == m.Add(PT_LIST_PLAYERS, code));
        break;
      case 1:
        ASSERT(PtRosterAdd(&r, PT_LIST_HENCHMEN, code, &ev) == m.Add(PT_LIST_HENCHMEN, code));
        break;
      case 2: {  // a removal of a player or a henchman, listed or not
        const uint32_t list = rd.Byte() & 1 ? PT_LIST_PLAYERS : PT_LIST_HENCHMEN;
        ASSERT(PtRosterRemove(&r, list, code, &ev) == m.Remove(list, code));
        break;
      }
      case 3: {  // all henchmen
        const uint32_t n = (uint32_t)m.items[PT_LIST_HENCHMEN].size();
        if (m.sel.selected && m.sel.memberType == MEMBER_TYPE_HENCHMAN) {
          m.sel     = PartySelection{};
          m.selNote = true;
        }
        m.items[PT_LIST_HENCHMEN].clear();
        if (n && !m.Counted())
          m.countNote = 0;
        ASSERT(PtRosterRemoveAll(&r, PT_LIST_HENCHMEN, &ev) == n);
        break;
      }
      case 4: {  // an invitation, incoming or outgoing as the roster follows
        const uint32_t list = styles & ROSTER_STYLE_INCOMING_INVITES_ONLY ? PT_LIST_INVITES_IN : PT_LIST_INVITES_OUT;
        if (!shape.list[list])
          continue;
        ASSERT(PtRosterAdd(&r, list, code, &ev) == m.Add(list, code));
        break;
      }
      case 5: {  // an invitation withdrawn, kinds 0 to 5
        const uint32_t kind = rd.Byte() % 6;
        if (kind > 3)
          continue;
        const uint32_t list = kind & 1 ? PT_LIST_INVITES_OUT : PT_LIST_INVITES_IN;
        if (!shape.list[list])
          continue;
        ASSERT(PtRosterRemove(&r, list, code, &ev) == m.Remove(list, code));
        break;
      }
      case 6: {  // a team agent added (pet or not, flags from the byte)
        const uint8_t  f     = rd.Byte();
        const uint32_t flags = (f & 1 ? 0x400u : 0) | (f & 2 ? 0x4000u : 0) | (f & 4 ? 0x100u : 0);
        const uint32_t list  = PtTeamAgentListOf(styles, flags, pet[code]);
        if (list == PT_LIST_NONE || !shape.list[list])
          continue;
        const bool elsewhere = m.Find(list == PT_LIST_PETS ? PT_LIST_AGENTS : PT_LIST_PETS, code) >= 0;
        if (elsewhere)
          continue;  // one row per agent: the frame looks in both lists first
        ASSERT(PtRosterAdd(&r, list, code, &ev) == m.Add(list, code));
        break;
      }
      case 7: {  // a team agent removed: list 4, else list 3
        const uint32_t list = PtRosterFindTeamAgent(r, code);
        const uint32_t want = m.Find(PT_LIST_AGENTS, code) >= 0 ? PT_LIST_AGENTS
                              : m.Find(PT_LIST_PETS, code) >= 0 ? PT_LIST_PETS
                                                                : PT_LIST_NONE;
        ASSERT(list == want);
        if (list != PT_LIST_NONE)
          ASSERT(PtRosterRemove(&r, list, code, &ev) && m.Remove(list, code));
        break;
      }
      case 8: {  // an agent becomes a pet: its row is filed again
        pet[code] = true;
        if (PtRosterFindTeamAgent(r, code) == PT_LIST_AGENTS && shape.list[PT_LIST_PETS]) {
          ASSERT(PtRosterRemove(&r, PT_LIST_AGENTS, code, &ev) && m.Remove(PT_LIST_AGENTS, code));
          ASSERT(PtRosterAdd(&r, PT_LIST_PETS, code, &ev) && m.Add(PT_LIST_PETS, code));
        }
        break;
      }
      default: {  // an item asks to be selected or deselected (any type, any id)
        const uint32_t       types[] = {0, 1, 2, 3, 4, 5, 7, 9};
        const uint8_t        t       = rd.Byte();
        const uint32_t       type    = types[t & 7];
        uint32_t             id      = code;
        if (type == MEMBER_TYPE_HERO)
          id = (1 + (t >> 3) % 8) << 16 | code;
        const PartySelection req{type, (uint32_t)(t >> 6 & 1), id};
        ASSERT(PtRosterSelect(&r, req, &ev) == m.Select(req));
        break;
      }
    }
    Check(r, m, ev);
  }
  return 0;
}
