// The minion roster window "PartyMinions" (GmPartyMinionsProc) and its
// roster (PtMinionRosterProc): the party's team agents in two groups under
// collapsible headers, one team agent row each. The groups follow the
// rules of ptsearchrules.cpp: an agent reported twice is listed once, and
// a removal finds the agent in whichever group holds it (its monster flags
// may have changed since, or be gone).
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/game/party/ptsearchwnd.h"

namespace {

enum : uint32_t {
  kTextFirst      = 88052,
  kTextSecond     = 94075,
  kMouseFlags     = 17,
  // A roster style bit: OnCreate then stops after setting up the state, without lists, headers or
  // message registrations.
  kNoChildren     = 0x8000,
  // The bits below kNoChildren, which is thereby kept off the rows: roster styles 0x8003 give row
  // styles 3.
  kRowStyles      = 0x7FFF,
  kNotifyQuery    = 6,
  // Agent ids serve as child codes, which are signed 32-bit; ids from 2^31 up would turn negative
  // and are refused.
  kCodeLimit      = 0x80000000u,
};
// Child codes indexed by group. Lists and headers use different numbers, so a notify's child code
// alone tells which kind and which group it came from.
constexpr int32_t kListOf[PT_MINION_GROUPS]   = {1, 2};
constexpr int32_t kHeaderOf[PT_MINION_GROUPS] = {4, 5};
constexpr float   kLift                       = 5;

// State of one roster frame. OnCreate allocates it and stores it in the frame word;
// FRAME_MSG_DESTROY deletes it, so any call that may destroy the frame can leave a pointer to it
// dangling.
struct Minions {
  FrameId        frame;
  uint32_t       party, styles;
  // Set when rows, headers or open groups change; PT_MINIONS_MSG_CHANGED reads and clears it.
  bool           changed;
  // Id 0 with selected 0 means no selection.
  PartySelection selection;
  // The record of which agent sits in which group, kept apart from the row frames. Removal and
  // enabling go by it, not by the agents' present flags.
  PtMinionRoster rows;
};
Minions* MinionsOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Minions*>(*hdr->param) : nullptr; }

// An agent without a class record counts as having no flags, so it can still be put to the
// grouping rule.
uint32_t FlagsOf(uint32_t agent) {
  const CharCliClassRecord* rec = CharCliGetClassRecord(agent);
  return rec ? rec->flags : 0;
}

void Add(Minions* r, const PartyMsgMinion* msg) {
  const uint32_t agent = msg && msg->agentId ? *msg->agentId : 0;
  // Covers a null message and a null id pointer too, since both leave agent at 0.
  if (!agent || agent >= kCodeLimit) {
    LogMsg(1, "Minion roster: team agent %u refused", agent);
    return;
  }
  const uint32_t group = PtMinionGroupOf(FlagsOf(agent), r->styles);
  // Stops when the agent belongs to no group under the roster's styles, or when the roster did not
  // take it, as with a repeated report. No second row is made then.
  if (group == PT_MINION_GROUP_NONE || !PtMinionAdd(&r->rows, agent, group))
    return;
  // Copied because creating the row may end in this frame's destruction, which deletes r. The
  // check after the creation must not read r.
  const FrameId frame = r->frame;
  const FrameId list  = FrameGetChild(frame, kListOf[group]);
  if (!list)
    return;
  // The create parameter is the address of the message. During the initial fill that is a local of
  // the loop, so it holds for the creation call and must not be kept by the row.
  const FrameId row = CtlFrameListCreateItem(list, r->styles & kRowStyles, (int32_t)agent, PtTeamAgentProc,
                                             reinterpret_cast<uintptr_t>(msg));
  if (!FrameIsValid(frame))
    return;
  // Enable reaches just the rows that exist at that moment, so a new one has to take over the
  // roster's state here.
  if (row)
    FrameEnable(row, FrameIsEnabled(frame));
  // Headers are created hidden; the first row of a group brings its header into view.
  if (FrameId header = FrameGetChild(frame, kHeaderOf[group]))
    FrameShow(header, true);
  r->changed = true;
  FrameInvalidateLayout(frame);
}

void Remove(Minions* r, uint32_t agent) {
  // The entry leaves the roster before its row frame is destroyed. The returned group names the
  // list to search; an unknown agent ends the call here.
  const uint32_t group = PtMinionRemove(&r->rows, agent);
  if (group == PT_MINION_GROUP_NONE)
    return;
  const FrameId frame = r->frame;
  // Dropped together with the agent, so that no later deselect is aimed at a row that is gone.
  if (r->selection.id == agent && r->selection.selected)
    r->selection = {0, 0, 0};
  if (FrameId list = FrameGetChild(frame, kListOf[group]))
    if (FrameGetChild(list, (int32_t)agent))
      FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, ptform::Word(agent), nullptr);
  if (!FrameIsValid(frame))
    return;
  // The last row of a group takes the header away with it, the reverse of what Add does.
  if (r->rows.rows[group].IsEmpty())
    if (FrameId header = FrameGetChild(frame, kHeaderOf[group]))
      FrameShow(header, false);
  r->changed = true;
  FrameInvalidateLayout(frame);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  // The state goes into the frame word before any child is created, so that notifies arriving
  // during creation already find it.
  Minions* r   = new Minions;
  r->frame     = hdr->frameId;
  r->party     = c ? (uint32_t)c->createParam : 0;
  // Testing against all bits returns the whole style word.
  r->styles    = FrameTestStyles(hdr->frameId, 0xFFFFFFFF);
  r->changed   = false;
  r->selection = {0, 0, 0};
  *hdr->param = reinterpret_cast<uintptr_t>(r);
  if (r->styles & kNoChildren)
    return;
  const FrameId frame = hdr->frameId;
  for (uint32_t g = 0; g < PT_MINION_GROUPS; ++g) {
    FrameCreate(frame, 0x300, kListOf[g], CtlFrameListProc, 0, nullptr);
    const uint32_t text = g ? kTextSecond : kTextFirst;
    if (FrameId h = FrameCreate(frame, 0x2300, kHeaderOf[g], UiCtlGroupHeaderProc,
                                reinterpret_cast<uintptr_t>(TextEncode(text)), nullptr)) {
      // The group starts open, but its header stays hidden until Add puts a row below it.
      FrameSendMessage(h, UI_GROUP_HEADER_MSG_SET_OPEN, ptform::Word(1), nullptr);
      FrameShow(h, false);
    }
  }
  // The validity test comes before each use of r in the loop, because the previous Add may have
  // destroyed the frame and r with it.
  for (uint32_t i = 0, n = PartyCliGetMinionCount(r->party); i < n && FrameIsValid(frame); ++i)
    if (const uint32_t* agent = PartyCliGetMinionEntry(r->party, i)) {
      // Shaped like the message sent for a later arrival, so both take the same path through Add.
      const PartyMsgMinion msg = {r->party, agent};
      Add(r, &msg);
    }
  if (!FrameIsValid(frame))
    return;
  // Registered once the present agents are in. An agent reported again afterwards is turned away
  // by PtMinionAdd.
  FrameRegisterMessage(frame, UI_MSG_PARTY_MINION_ADD);
  FrameRegisterMessage(frame, UI_MSG_PARTY_MINION_REMOVE);
}

void Enable(Minions* r, bool on) {
  // The second argument sets flags and the third clears them: on gives 17 and 0, off gives 0 and
  // all bits.
  FrameSetMouseFlags(r->frame, on ? (uint32_t)kMouseFlags : 0u, on ? 0u : ~0u);
  for (uint32_t g = 0; g < PT_MINION_GROUPS; ++g) {
    const FrameId list = FrameGetChild(r->frame, kListOf[g]);
    if (!list)
      continue;
    FrameSetMouseFlags(list, on ? (uint32_t)kMouseFlags : 0u, on ? 0u : ~0u);
    // The ids double as child codes of the rows; an id whose row was not created is skipped.
    for (uint32_t agent : r->rows.rows[g])
      if (FrameId row = FrameGetChild(list, (int32_t)agent))
        FrameEnable(row, on);
  }
}

// Visits the shown children from top to bottom: first header, first list, second header, second
// list, which are codes 4, 1, 5, 2. A closed list or the header of an empty group is hidden and so
// takes no space. Arranging and measuring both go through here, so they agree on what counts.
template <typename F>
void Stack(const Minions* r, F place) {
  for (uint32_t g = 0; g < PT_MINION_GROUPS; ++g)
    for (int32_t code : {kHeaderOf[g], kListOf[g]})
      if (FrameId f = FrameGetChild(r->frame, code))
        if (FrameIsShown(f))
          place(f);
}

}  // namespace

int PtMinionRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Minions* r = MinionsOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      // Deleting null is harmless if creation never stored a state. The word is cleared so that
      // messages arriving later in the teardown find none.
      delete r;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ENABLE:
      if (r)
        Enable(r, data != nullptr);
      break;
    case PT_MINIONS_MSG_SELECTION:
      if (r && result)
        *static_cast<PartySelection*>(result) = r->selection;
      return 1;
    // Reading clears the mark: a second question gets 0 until something changes again.
    case PT_MINIONS_MSG_CHANGED:
      if (r && result)
        *static_cast<uint32_t*>(result) = r->changed;
      if (r)
        r->changed = false;
      return 1;
    case UI_MSG_PARTY_MINION_ADD: {
      const auto* m = static_cast<const PartyMsgMinion*>(data);
      // The message goes to every registered roster, so those of other parties are filtered out
      // here.
      if (r && m && m->party == r->party)
        Add(r, m);
      return 1;
    }
    case UI_MSG_PARTY_MINION_REMOVE: {
      const auto* m = static_cast<const PartyMsgIds*>(data);
      // In this message a is the party and b the agent.
      if (r && m && m->a == r->party)
        Remove(r, m->b);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!r || !n)
        return 1;
      if (n->childCode == kHeaderOf[0] || n->childCode == kHeaderOf[1]) {
        if (n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
          const int32_t list = n->childCode == kHeaderOf[0] ? kListOf[0] : kListOf[1];
          // Closing a group just hides its list. The rows stay, so agents can still be added or
          // removed and opening needs no rebuild.
          if (FrameId l = FrameGetChild(hdr->frameId, list))
            FrameShow(l, n->value != 0);
          r->changed = true;
          FrameInvalidateLayout(hdr->frameId);
        }
      } else if ((n->childCode == kListOf[0] || n->childCode == kListOf[1]) &&
                 n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        // Two layers: the list reports that an item notified, and the record inside holds the
        // row's own notify id and data.
        const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId != PT_NOTIFY_SELECT || !item->data)
          return 1;
        // Both selections are copied, since PtMinionSelectOf overwrites the stored one and the old
        // value is needed below.
        const PartySelection report   = *static_cast<const PartySelection*>(item->data);
        const PartySelection previous = r->selection;
        bool                 deselect = false;
        if (!PtMinionSelectOf(&r->selection, report, &deselect))
          return 1;
        // Tells the previously selected row to switch off, unless the report is that same row
        // saying it is selected. With 12 selected and a report for 15, row 12 gets a copy with
        // selected 0; with a report that 12 is selected, no message goes out.
        if (deselect && (previous.id != report.id || !report.selected)) {
          PartySelection off = previous;
          off.selected       = 0;
          // The selection does not record its group, so both lists are searched.
          for (int32_t list : kListOf)
            if (FrameId l = FrameGetChild(hdr->frameId, list))
              if (FrameId row = FrameGetChild(l, (int32_t)previous.id))
                FrameSendMessage(row, PT_MSG_SELECTION, &off, nullptr);
          // Messaging the row may have destroyed the roster, and r is read next.
          if (!FrameIsValid(hdr->frameId))
            return 1;
        }
        // The owner gets a copy, so nothing it writes there reaches the stored selection.
        PartySelection sel = r->selection;
        FrameNotify(hdr->frameId, PT_NOTIFY_SELECT, 0, &sel);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!r || !a)
        return 1;
      float top = a->clientHeight;
      // Heights count upward, so top starts at the client height and moves down. With height 100,
      // a header of 20 and a list of 45, the origins are 100 - 20 + 5 = 85 and 80 - 45 + 5 = 40.
      // The lift shifts every child alike and is not taken from top, so it does not widen the
      // gaps.
      Stack(r, [&](FrameId f) {
        const FramePoint s = ptform::MeasureOf(f, a->clientWidth, 0);
        FrameSetRectOrigin(f, FramePoint{0, top - s.y + kLift}, FramePoint{a->clientWidth, s.y});
        top -= s.y;
      });
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!r || !m || !m->size)
        return 1;
      float h = 0;
      // Sums the same heights without the lift, 65 for the example of 20 and 45.
      Stack(r, [&](FrameId f) { h += ptform::MeasureOf(f, m->availWidth, 0).y; });
      m->size[0] = m->availWidth;
      m->size[1] = h;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A shell around one scrolling view, child 0, whose page is the roster. It keeps no state and
// mainly decides when the window's size must be worked out again.
int GmPartyMinionsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const CtlViewChildParam page = {0x300, PtMinionRosterProc, 0};
      FrameCreate(frame, 0x20380, 0, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      PtRegisterPartyUiMsgs(frame);
      return 1;
    }
    case FRAME_MSG_QUERY_CLOSE:
      // The result pointer itself goes along as the notify's data, so the receiver can write the
      // answer to the close question.
      FrameNotify(frame, kNotifyQuery, 0, result);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == 0 && n->notifyId == CTL_VIEW_NOTIFY_RESIZE) {
        // Starts at 0, so a view without a page counts as unchanged. The size is updated just when
        // the roster reports a change; a resize with another cause ends here and does not set off
        // a further one.
        uint32_t changed = 0;
        if (FrameId roster = ptform::ViewPage(n->childId))
          FrameSendMessage(roster, PT_MINIONS_MSG_CHANGED, nullptr, &changed);
        if (changed)
          PtFrameUpdateSize(frame);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      FrameId child = 0;
      // The first child found among the three codes decides the size.
      for (int32_t code : {0, 1, 2})
        if (!child)
          child = FrameGetChild(frame, code);
      const FramePoint s = ptform::MeasureOf(child, m->availWidth, m->availHeight);
      m->size[0]         = s.x;
      m->size[1]         = s.y;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId child = FrameGetChild(frame, 0))
        FrameSetRectOrigin(child, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    default:
      if (PtIsPartyUiMsg(hdr->msgId)) {
        PtFrameUpdateSize(frame);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
