// The party roster (PtRosterProc): one party's players (each with the
// heroes it brought), henchmen, pets, other team agents and, in outposts,
// the party's invitations, with the one selection the party buttons act on
// and a dirty flag its owner polls. The lists, counts and selection follow
// the rules of ptrosterrules.cpp; this file keeps the frames in step.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// The lists use their own PT_LIST_ numbers as child codes, so these codes must stay outside 0 to
// PT_LISTS - 1. FRAME_MSG_CHILD_NOTIFY tells lists and headers apart by that.
enum : int32_t { kChildAgentsHeader = 7, kChildPetsHeader = 8, kChildName = 9 };
enum : uint32_t {
  kMouseFlags      = 17,
  kTextPets        = 51862,
  kTextAgents      = 56559,
  kCodeLimit       = 0x80000000u,  // item codes are child codes
  kInviteKindsLast = 3,
};

// One roster's state, allocated in OnCreate and deleted on FRAME_MSG_DESTROY. The rules hold
// items, selection and dirty flag, while the frames mirror them. The styles are read once at
// creation, so later style changes have no effect here.
struct Roster {
  FrameId  frame;
  uint32_t styles;
  PtRoster rules;
};
Roster* RosterOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Roster*>(*hdr->param) : nullptr; }
void*   Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// Meant for the two lists with headers only; any list other than pets yields the agents header.
int32_t HeaderOf(uint32_t list) { return list == PT_LIST_PETS ? kChildPetsHeader : kChildAgentsHeader; }

// What the rules decided: records to the items, notifications to the owner.
// False when the owner destroyed the roster meanwhile.
bool Apply(Roster* r, const PtRosterEvents& ev) {
  // Each message below can lead the owner to destroy the roster, which frees r. The frame id is
  // copied first so that validity can be tested without touching r.
  const FrameId frame = r->frame;
  for (uint32_t i = 0; i < ev.deliverCount; ++i) {
    const PtRosterDelivery& d    = ev.deliver[i];
    const FrameId           list = FrameGetChild(frame, (int32_t)d.list);
    const FrameId           item = list ? FrameGetChild(list, (int32_t)d.code) : 0;
    // An item without a frame is logged and skipped; the remaining deliveries still go out.
    if (!item) {
      LogMsg(1, "Party roster %u: no frame for item %u of list %u", r->rules.party, d.code, d.list);
      continue;
    }
    PartySelection record = d.record;
    FrameSendMessage(item, PT_MSG_SELECTION, &record, nullptr);
    if (!FrameIsValid(frame))
      return false;
  }
  // A count of 0 is a real value to report, so a negative number stands for no change.
  if (ev.countChange >= 0) {
    FrameNotify(frame, PT_ROSTER_NOTIFY_COUNT, (uint32_t)ev.countChange, nullptr);
    if (!FrameIsValid(frame))
      return false;
  }
  // The owner is told after the items, so by then they have received their records. The selection
  // is copied into a local that lasts for the call.
  if (ev.selectionChanged) {
    PartySelection sel = r->rules.selection;
    FrameNotify(frame, PT_NOTIFY_SELECT, 0, &sel);
    if (!FrameIsValid(frame))
      return false;
  }
  FrameInvalidateLayout(frame);
  return true;
}

// The starting value for every rules call: no deliveries, no new selection, and -1 for an
// unchanged count.
PtRosterEvents NoEvents() { return PtRosterEvents{{}, 0, false, -1}; }

// Adds an item's frame and then its place in the rules.
void AddItem(Roster* r, uint32_t list, uint32_t code, uint32_t styles, FrameProc proc, uintptr_t param) {
  // Code 0 is refused, and so is anything from 0x80000000 up, which would turn negative when cast
  // to the int32_t child code.
  if (code >= kCodeLimit || !code) {
    LogMsg(1, "Party roster %u: item %u refused", r->rules.party, code);
    return;
  }
  const FrameId listFrame = FrameGetChild(r->frame, (int32_t)list);
  // Refuses a list this roster's shape does not have, and a code already listed, so each code has
  // at most one frame in a list.
  if (!listFrame || PtRosterHas(r->rules, list, code)) {
    LogMsg(1, "Party roster %u: item %u of list %u not added", r->rules.party, code, list);
    return;
  }
  // The item's procedure runs inside this call and may already ask for selection, which changes
  // the rules before the item is in them. The block after Apply catches up on that.
  const FrameId item = CtlFrameListCreateItem(listFrame, styles, (int32_t)code, proc, param);
  if (!FrameIsValid(r->frame))
    return;
  if (!item) {
    LogMsg(1, "Party roster %u: no frame for item %u", r->rules.party, code);
    return;
  }
  // Enable reaches only the items that exist when it runs, so a new one copies the roster's
  // present state.
  FrameEnable(item, FrameIsEnabled(r->frame));
  PtRosterEvents ev = NoEvents();
  // The rules learn of the item only once its frame exists. A failed creation thus leaves no entry
  // behind, and Apply can find the frame to deliver to.
  PtRosterAdd(&r->rules, list, code, &ev);
  if (!Apply(r, ev))
    return;
  // An item that asked for the selection while it was being made (a party
  // entry of the current target's party) is shown selected now.
  uint32_t             selList = 0, selCode = 0;
  const PartySelection sel     = r->rules.selection;
  if (sel.selected && PtSelectionLocate(sel, &selList, &selCode) && selList == list && selCode == code &&
      FrameIsValid(item)) {
    PartySelection record = sel;
    FrameSendMessage(item, PT_MSG_SELECTION, &record, nullptr);
  }
}

// Removes an item: a selection of it is cleared first (its item told while
// it is still there), then its frame goes.
bool RemoveItem(Roster* r, uint32_t list, uint32_t code) {
  // The result tells whether the roster still exists, not whether something was removed; an
  // unknown code changes nothing and returns true.
  PtRosterEvents ev = NoEvents();
  if (!PtRosterRemove(&r->rules, list, code, &ev))
    return true;
  if (!Apply(r, ev))
    return false;
  // The frame goes last, because Apply finds the item through it to deliver the cleared selection.
  if (FrameId listFrame = FrameGetChild(r->frame, (int32_t)list))
    FrameSendMessage(listFrame, CTL_FRAMELIST_MSG_DESTROY_ITEM, Word(code), nullptr);
  return FrameIsValid(r->frame);
}

// Picks pets or agents from the agent's state at this moment. An agent already in either list is
// refused, and one that fits neither under the roster's styles is dropped without a log entry.
void AddTeamAgent(Roster* r, const PartyMsgMinion* msg) {
  const uint32_t agent = msg && msg->agentId ? *msg->agentId : 0;
  if (PtRosterFindTeamAgent(r->rules, agent) != PT_LIST_NONE) {
    LogMsg(1, "Party roster %u: team agent %u listed already", r->rules.party, agent);
    return;
  }
  const CharCliClassRecord* rec   = CharCliGetClassRecord(agent);
  CharCliPetInfo            info  = {};
  const bool                isPet = CharCliGetPetInfo(agent, &info);
  const uint32_t            list  = PtTeamAgentListOf(r->styles, rec ? rec->flags : 0, isPet);
  if (list == PT_LIST_NONE)
    return;
  // Headers are created hidden; adding to a list shows its header, and RemoveTeamAgent hides it
  // again when the list empties.
  if (FrameId header = FrameGetChild(r->frame, HeaderOf(list)))
    FrameShow(header, true);
  // The item receives a pointer to the message, which is a local in Refile and OnCreate, so it may
  // be read only while the item is being created.
  AddItem(r, list, agent, r->styles & ROSTER_ENTRY_STYLES, PtTeamAgentProc, reinterpret_cast<uintptr_t>(msg));
}

// The message does not say which list holds the agent, so the rules are searched for it. An agent
// in neither list is ignored.
void RemoveTeamAgent(Roster* r, uint32_t agent) {
  const uint32_t list = PtRosterFindTeamAgent(r->rules, agent);
  if (list == PT_LIST_NONE)
    return;
  if (!RemoveItem(r, list, agent))
    return;
  if (r->rules.items[list].IsEmpty())
    if (FrameId header = FrameGetChild(r->frame, HeaderOf(list)))
      FrameShow(header, false);
}

// A team agent row whose agent became a pet lands in the list its state now selects.
void Refile(Roster* r, uint32_t agent) {
  // Acts only on an agent in the agents list and not yet among the pets, so a repeated request
  // does nothing.
  if (!PtRosterHas(r->rules, PT_LIST_AGENTS, agent) || PtRosterHas(r->rules, PT_LIST_PETS, agent))
    return;
  // The row is destroyed and built anew, since its frame belongs to the old list. A selected row
  // loses its selection on the way, because RemoveItem clears it.
  RemoveTeamAgent(r, agent);
  if (!FrameIsValid(r->frame))
    return;
  const PartyMsgMinion msg = {r->rules.party, &agent};
  AddTeamAgent(r, &msg);
}

// The party id serves as both item code and creation parameter. The style must match the list,
// because the entry uses it to say which direction it means when it asks for selection.
void AddInvite(Roster* r, uint32_t list, uint32_t party) {
  AddItem(r, list, party, list == PT_LIST_INVITES_IN ? (uint32_t)PT_PARTY_ENTRY_INCOMING : 0u, PtPartyEntryProc, party);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  Roster* r   = new Roster;
  r->frame    = hdr->frameId;
  // A mask with all bits set returns the complete style word.
  r->styles   = FrameTestStyles(hdr->frameId, 0xFFFFFFFF);
  *hdr->param = reinterpret_cast<uintptr_t>(r);
  // Styles and current map decide which lists, headers, name line and messages this roster gets.
  // The rules take the same shape, so code that checks rules.list agrees with the frames made
  // below.
  const PtRosterShape shape = PtRosterShapeOf(r->styles, MissionCliGetMap());
  PtRosterInit(&r->rules, c ? (uint32_t)c->createParam : 0, shape);
  const FrameId frame = hdr->frameId;
  for (uint32_t list : {(uint32_t)PT_LIST_PLAYERS, (uint32_t)PT_LIST_HENCHMEN})
    if (shape.list[list])
      FrameCreate(frame, 0x300, (int32_t)list, CtlFrameListProc, 0, nullptr);
  // The pets and agents lists exist only together with their headers. Each header starts open but
  // hidden, as its list is still empty.
  if (shape.headers) {
    for (uint32_t list : {(uint32_t)PT_LIST_PETS, (uint32_t)PT_LIST_AGENTS}) {
      const uint32_t text = list == PT_LIST_PETS ? kTextPets : kTextAgents;
      FrameCreate(frame, 0x300, (int32_t)list, CtlFrameListProc, 0, nullptr);
      if (FrameId h = FrameCreate(frame, 0x2300, HeaderOf(list), UiCtlGroupHeaderProc,
                                  reinterpret_cast<uintptr_t>(TextEncode(text)), nullptr)) {
        FrameSendMessage(h, UI_GROUP_HEADER_MSG_SET_OPEN, Word(1), nullptr);
        FrameShow(h, false);
      }
    }
  }
  if (shape.nameLine)
    if (FrameId name = FrameCreate(frame, 0x2300, kChildName, CtlTextMlProc, 0, nullptr)) {
      CtlTextMlSetCodedText(name, PtGetTeamPartyName(r->rules.party));
      if (shape.nameOpacity < 1.0f)
        FrameSetOpacity(name, shape.nameOpacity);
    }
  for (uint32_t list : {(uint32_t)PT_LIST_INVITES_IN, (uint32_t)PT_LIST_INVITES_OUT}) {
    if (!shape.list[list])
      continue;
    FrameCreate(frame, 0x300, (int32_t)list, CtlFrameListProc, 0, nullptr);
    CArray<uint32_t> parties;
    // The same pairing as in the messages: set 1 and UI_MSG_PARTY_LINKED1 fill the incoming list,
    // set 2 and UI_MSG_PARTY_LINKED2 the outgoing one.
    if (list == PT_LIST_INVITES_IN)
      PartyCliGetLinkedParties1(&parties);
    else
      PartyCliGetLinkedParties2(&parties);
    for (uint32_t party : parties) {
      AddInvite(r, list, party);
      if (!FrameIsValid(frame))
        return;
    }
  }
  // Placed ahead of the early return below, so a roster showing only invitations gets its messages
  // too.
  for (uint32_t i = 0; i < shape.msgCount; ++i)
    FrameRegisterMessage(frame, shape.msgs[i]);
  // Such a roster starts with its first invitation selected and never loads members.
  if (r->styles & ROSTER_STYLE_INCOMING_INVITES_ONLY) {
    PtRosterEvents ev = NoEvents();
    PtRosterSelectFirstInvite(&r->rules, &ev);
    Apply(r, ev);
    return;
  }
  const uint32_t party = r->rules.party;
  // Adding an item notifies the owner, which may destroy the roster, so the frame is tested before
  // each step. The party id is a local for the same reason: the loop condition does not need r.
  for (uint32_t i = 0, n = PartyCliGetPlayerCount(party); i < n && FrameIsValid(frame); ++i)
    if (const PartyPlayer* p = PartyCliGetPlayerEntry(party, i)) {
      const PartyMsgPlayer msg = {party, p};
      AddItem(r, PT_LIST_PLAYERS, p->playerId, r->styles & ROSTER_ENTRY_STYLES, PtPlayerProc,
              reinterpret_cast<uintptr_t>(&msg));
    }
  // Henchmen are filed under their agent id, players under their player id. The remove messages
  // must carry the same kind of id to find them.
  for (uint32_t i = 0, n = PartyCliGetHenchmanCount(party); i < n && FrameIsValid(frame); ++i)
    if (const PartyHenchman* h = PartyCliGetHenchmanEntry(party, i)) {
      const PartyMsgHenchman msg = {party, h};
      AddItem(r, PT_LIST_HENCHMEN, h->agentId, r->styles & ROSTER_ENTRY_STYLES, PtHenchmanProc,
              reinterpret_cast<uintptr_t>(&msg));
    }
  // Minions go through AddTeamAgent, which sorts them into pets or agents and shows the header.
  for (uint32_t i = 0, n = PartyCliGetMinionCount(party); i < n && FrameIsValid(frame); ++i)
    if (const uint32_t* agent = PartyCliGetMinionEntry(party, i)) {
      const PartyMsgMinion msg = {party, agent};
      AddTeamAgent(r, &msg);
    }
}

// Handles requests from the items. For a selection the rules decide first, and Apply then informs
// items and owner; if PtRosterSelect returns false, nobody is told. A refile request carries the
// agent in value.
void ItemNotify(Roster* r, const CtlFrameListNotify* n) {
  if (n->notifyId == PT_NOTIFY_SELECT && n->data) {
    PtRosterEvents ev = NoEvents();
    if (PtRosterSelect(&r->rules, *static_cast<const PartySelection*>(n->data), &ev))
      Apply(r, ev);
  } else if (n->notifyId == PT_NOTIFY_REFILE) {
    Refile(r, n->value);
  }
}

void Enable(Roster* r, bool on) {
  // The flag pair means set and clear: enabling sets kMouseFlags and clears none, disabling sets
  // none and clears all. The lists get the same treatment.
  FrameSetMouseFlags(r->frame, on ? (uint32_t)kMouseFlags : 0u, on ? 0u : ~0u);
  for (uint32_t list = 0; list < PT_LISTS; ++list) {
    const FrameId listFrame = FrameGetChild(r->frame, (int32_t)list);
    if (!listFrame)
      continue;
    FrameSetMouseFlags(listFrame, on ? (uint32_t)kMouseFlags : 0u, on ? 0u : ~0u);
    // Item frames are found through the codes in the rules, so only listed items are reached.
    for (uint32_t code : r->rules.items[list])
      if (FrameId item = FrameGetChild(listFrame, (int32_t)code))
        FrameEnable(item, on);
  }
  if (FrameId name = FrameGetChild(r->frame, kChildName))
    FrameEnable(name, on);
}

// Frame coordinates grow upward: from the top down, the name line, then
// the lists in child-code order, lists 3 and 4 under their headers.
template <typename F>
void Stack(const Roster* r, float w, F place) {
  // Measuring and arranging both walk the frames through here, so the measured height matches what
  // is placed. The name is 8 narrower than the roster, which leaves 4 on each side once it is
  // centred, and has a gap of 2 below it.
  if (FrameId name = FrameGetChild(r->frame, kChildName))
    place(name, w - 8 > 0 ? w - 8 : 0, 2.0f);
  for (uint32_t list = 0; list < PT_LISTS; ++list) {
    // Header and list are tested separately: a closed group hides its list but keeps its header,
    // and an empty one hides the header.
    if (list == PT_LIST_PETS || list == PT_LIST_AGENTS)
      if (FrameId header = FrameGetChild(r->frame, HeaderOf(list)))
        if (FrameIsShown(header))
          place(header, w, 0.0f);
    if (FrameId listFrame = FrameGetChild(r->frame, (int32_t)list))
      if (FrameIsShown(listFrame))
        place(listFrame, w, 0.0f);
  }
}

}  // namespace

// The first switch handles frame messages. Whatever falls through it goes on to the party messages
// below, provided there is state, a payload and a high enough message id.
int PtRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Roster* r = RosterOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      delete r;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      if (r)
        Enable(r, data != nullptr);
      break;
    // Copies the selection out, so the caller holds a snapshot that later changes do not touch.
    case PT_ROSTER_MSG_SELECTION:
      if (r && result)
        *static_cast<PartySelection*>(result) = r->rules.selection;
      return 1;
    // Reading resets the flag, so a change is reported to one poll only. It is cleared even when
    // the caller passes no result.
    case PT_ROSTER_MSG_DIRTY:
      if (r && result)
        *static_cast<uint32_t*>(result) = r->rules.dirty;
      if (r)
        r->rules.dirty = false;
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!r || !n)
        break;
      // A list wraps its item's notification in its own, so the item's id and data are one level
      // further in, which ItemNotify unpacks.
      if (n->childCode >= 0 && n->childCode < (int32_t)PT_LISTS && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM &&
          n->data) {
        ItemNotify(r, static_cast<const CtlFrameListNotify*>(n->data));
      } else if ((n->childCode == kChildPetsHeader || n->childCode == kChildAgentsHeader) &&
                 n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
        // Opening or closing a header shows or hides its list. Stack skips hidden lists, so the
        // layout has to be redone.
        const uint32_t list = n->childCode == kChildPetsHeader ? PT_LIST_PETS : PT_LIST_AGENTS;
        if (FrameId listFrame = FrameGetChild(hdr->frameId, (int32_t)list))
          FrameShow(listFrame, n->value != 0);
        FrameInvalidateLayout(hdr->frameId);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!r)
        return 1;
      // Works down from the top edge. At height 94, a name of 20 goes to y 74 and its gap leaves
      // the top at 72; a list of 48 then goes to y 24, and one of 24 to y 0.
      float top = a->clientHeight;
      Stack(r, a->clientWidth, [&](FrameId f, float w, float gap) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, f, FramePoint{w, 0});
        FrameSetRectOrigin(f, FramePoint{(a->clientWidth - w) / 2, top - s.y}, FramePoint{w, s.y});
        top -= s.y + gap;
      });
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!r || !m || !m->size)
        return 1;
      // Sums the heights and gaps of the shown frames: 20 + 2 + 48 + 24 gives 94. The width is
      // simply what was offered.
      float h = 0;
      Stack(r, m->availWidth, [&](FrameId f, float w, float gap) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, f, FramePoint{w, 0});
        h += s.y + gap;
      });
      m->size[0] = m->availWidth;
      m->size[1] = h;
      return 1;
    }
    default:
      break;
  }
  if (!r || !data || hdr->msgId < 0x10000000)
    return FrameCallNextProc(hdr, data, result);
  // The party's messages: the party id leads every payload; an
  // invitation's names the other party (the roster's own invitations).
  const uint32_t party = *static_cast<const uint32_t*>(data);
  const bool invitation = hdr->msgId == UI_MSG_PARTY_LINKED1 || hdr->msgId == UI_MSG_PARTY_LINKED2 ||
                          hdr->msgId == UI_MSG_PARTY_UNLINKED;
  if (!invitation && party != r->rules.party)
    return FrameCallNextProc(hdr, data, result);
  const uint32_t entryStyles = r->styles & ROSTER_ENTRY_STYLES;
  switch (hdr->msgId) {
    case UI_MSG_PARTY_PLAYER_ADD: {
      const auto* m = static_cast<const PartyMsgPlayer*>(data);
      // The message itself is the creation parameter, in the same form OnCreate builds for players
      // already present.
      if (m->player)
        AddItem(r, PT_LIST_PLAYERS, m->player->playerId, entryStyles, PtPlayerProc, reinterpret_cast<uintptr_t>(m));
      break;
    }
    case UI_MSG_PARTY_HENCHMAN_ADD: {
      const auto* m = static_cast<const PartyMsgHenchman*>(data);
      if (m->henchman)
        AddItem(r, PT_LIST_HENCHMEN, m->henchman->agentId, entryStyles, PtHenchmanProc,
                reinterpret_cast<uintptr_t>(m));
      break;
    }
    case UI_MSG_PARTY_LINKED1:
      // A roster without this list skips the message quietly, where AddItem would log a refusal.
      if (r->rules.list[PT_LIST_INVITES_IN])
        AddInvite(r, PT_LIST_INVITES_IN, party);
      break;
    case UI_MSG_PARTY_LINKED2:
      if (r->rules.list[PT_LIST_INVITES_OUT])
        AddInvite(r, PT_LIST_INVITES_OUT, party);
      break;
    case UI_MSG_PARTY_MINION_ADD:
      AddTeamAgent(r, static_cast<const PartyMsgMinion*>(data));
      break;
    case UI_MSG_PARTY_HENCHMAN_REMOVE:
      // For the remove messages, b is the item's code: agent id here, player id for players, agent
      // id for minions.
      RemoveItem(r, PT_LIST_HENCHMEN, static_cast<const PartyMsgIds*>(data)->b);
      break;
    case UI_MSG_PARTY_PLAYER_REMOVE:
      RemoveItem(r, PT_LIST_PLAYERS, static_cast<const PartyMsgIds*>(data)->b);
      break;
    case UI_MSG_PARTY_MINION_REMOVE:
      RemoveTeamAgent(r, static_cast<const PartyMsgIds*>(data)->b);
      break;
    // The rules drop the whole list in one call and the frames go together. Apply runs once
    // afterwards, so the owner gets at most one count notification instead of one for each
    // henchman.
    case UI_MSG_PARTY_HENCHMEN_CLEAR: {
      PtRosterEvents ev = NoEvents();
      PtRosterRemoveAll(&r->rules, PT_LIST_HENCHMEN, &ev);
      if (FrameId list = FrameGetChild(hdr->frameId, PT_LIST_HENCHMEN))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      if (FrameIsValid(hdr->frameId))
        Apply(r, ev);
      break;
    }
    case UI_MSG_PARTY_UNLINKED: {
      // The invitation's party leads; kinds 1 and 3 are outgoing ones,
      // 0 and 2 incoming; others are not the rosters'.
      const uint32_t kind = static_cast<const PartyMsgIds*>(data)->b;
      if (kind > kInviteKindsLast)
        break;
      // The lowest bit picks the direction: kind 3 has it set and goes to the outgoing list, kind
      // 2 does not and goes to the incoming one.
      const uint32_t list = kind & 1 ? PT_LIST_INVITES_OUT : PT_LIST_INVITES_IN;
      if (r->rules.list[list])
        RemoveItem(r, list, party);
      break;
    }
    default:
      break;
  }
  return 1;
}
