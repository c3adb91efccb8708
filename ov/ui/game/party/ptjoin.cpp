// The join panel (PtJoinProc): the invitations other parties sent, with
// the buttons that accept or decline the selected one (the leader's).
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

enum : uint32_t { kTextAccept = 1219, kTextDecline = 1220 };
constexpr float kButtonWidth = 100;

// Keeps no copy of the selection or of the leader state. Refresh and each click ask the roster and
// PartyCliIsLeader afresh, so there is nothing here that could fall out of step with them.
class CJoin : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // page lives on the stack and is handed over by address, so the view has to take what it needs
    // while FrameCreate runs; the address is dead once OnCreate returns.
    const CtlViewChildParam page = {0x300 | ROSTER_STYLE_INCOMING_INVITES_ONLY, PtRosterProc, 0};
    FrameCreate(m_frame, 0x20200, PT_JOIN_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
    for (uint32_t code : {(uint32_t)PT_JOIN_CHILD_ACCEPT, (uint32_t)PT_JOIN_CHILD_DECLINE}) {
      const uint32_t text = code == PT_JOIN_CHILD_ACCEPT ? kTextAccept : kTextDecline;
      if (FrameId b = FrameCreate(m_frame, 0x20300, (int32_t)code, UiCtlBtnProc,
                                  reinterpret_cast<uintptr_t>(TextEncode(text)), nullptr)) {
        FrameSetClassFlags(b, UiCtlBtnProc, UI_BTN_COMPACT, 0);
        // Both start disabled; Refresh decides once the roster can be asked for its selection.
        FrameEnable(b, false);
      }
    }
    // Without this registration PtJoinProc would not be told that the leader changed, and the
    // buttons would keep their old state until the next selection.
    FrameRegisterMessage(m_frame, UI_MSG_PARTY_LEADER);
    // Comes last because it looks up the view and both buttons as children of this frame.
    Refresh();
  }

  // The roster's count is passed on to the parent, its selection change leads to Refresh, and a
  // click on either button answers the selected invitation. Other notifications are dropped.
  void OnChildNotify(FrameNotifyRecord* n) override {
    // Copied because answering may end with this panel destroyed. m_frame could then no longer be
    // read, while the local id can still be tested below.
    const FrameId frame = m_frame;
    if (n->childCode == PT_JOIN_CHILD_VIEW) {
      if (n->notifyId == PT_ROSTER_NOTIFY_COUNT)
        FrameNotify(frame, PT_JOIN_NOTIFY_COUNT, n->value, nullptr);
      else if (n->notifyId == PT_NOTIFY_SELECT)
        Refresh();
      return;
    }
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK ||
        (n->childCode != PT_JOIN_CHILD_ACCEPT && n->childCode != PT_JOIN_CHILD_DECLINE))
      return;
    // Read again at the moment of the click, since the selection or the leader may have changed
    // after the button was last enabled.
    const PartySelection sel = Selection();
    if (!PtJoinButtonsOf(PartyCliIsLeader(), sel).enabled) {
      LogMsg(1, "Party: no invitation selected to answer");
      return;
    }
    if (n->childCode == PT_JOIN_CHILD_ACCEPT)
      PartyCliLinkedParty1Answer1(sel.id);
    else
      PartyCliLinkedParty1Answer2(sel.id);
    if (!FrameIsValid(frame))
      return;
    // Both go dead after an answer so that a second click cannot answer the same invitation again.
    // The next Refresh sets them according to the selection of that time.
    for (int32_t code : {(int32_t)PT_JOIN_CHILD_ACCEPT, (int32_t)PT_JOIN_CHILD_DECLINE})
      if (FrameId b = FrameGetChild(frame, code))
        FrameEnable(b, false);
  }

  // The decline button at the bottom, accept above it, each centred and at
  // least 100 wide; the roster fills the rest (coordinates grow upward).
  void OnArrange(FrameArrangeRecord* a) override {
    // For example, in a client area of 300 x 200 with decline measuring 80 x 20 and accept 120 x
    // 20: decline is widened to 100 and put at (100, 0), accept at (90, 20), and the roster starts
    // at y 40 with a height of 160.
    float bottom = 0;
    for (int32_t code : {(int32_t)PT_JOIN_CHILD_DECLINE, (int32_t)PT_JOIN_CHILD_ACCEPT}) {
      const FrameId b = FrameGetChild(m_frame, code);
      if (!ptform::Shown(b))
        continue;
      FramePoint s = ptform::MeasureOf(b, a->clientWidth, 0);
      s.x          = s.x < kButtonWidth ? kButtonWidth : s.x;
      FrameSetRectOrigin(b, FramePoint{(a->clientWidth - s.x) / 2, bottom}, s);
      bottom += s.y;
    }
    if (FrameId view = FrameGetChild(m_frame, PT_JOIN_CHILD_VIEW))
      FrameSetRectOrigin(view, FramePoint{0, bottom},
                         FramePoint{a->clientWidth, a->clientHeight > bottom ? a->clientHeight - bottom : 0});
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    // Skips hidden buttons just as OnArrange does, so they take no room in either. Heights add up
    // because the parts are stacked; the width is that of the widest part.
    float h = 0, w = 0;
    for (int32_t code : {(int32_t)PT_JOIN_CHILD_DECLINE, (int32_t)PT_JOIN_CHILD_ACCEPT}) {
      const FrameId b = FrameGetChild(m_frame, code);
      if (!ptform::Shown(b))
        continue;
      const FramePoint s = ptform::MeasureOf(b, m->availWidth, 0);
      h += s.y;
      w = s.x > w ? s.x : w;
    }
    const FramePoint v = ptform::MeasureOf(FrameGetChild(m_frame, PT_JOIN_CHILD_VIEW), m->availWidth, 0);
    m->size[0]         = v.x > w ? v.x : w;
    m->size[1]         = h + v.y;
  }

  PartySelection Selection() const {
    // Stays {0, 0, 0} if the view has no page yet or the roster leaves the result untouched, which
    // callers treat as nothing selected.
    PartySelection sel = {0, 0, 0};
    if (FrameId roster = ptform::ViewPage(FrameGetChild(m_frame, PT_JOIN_CHILD_VIEW)))
      FrameSendMessage(roster, PT_ROSTER_MSG_SELECTION, nullptr, &sel);
    return sel;
  }

  // After the last invitation went the roster's selection is {0, 0, 0}:
  // both buttons are then disabled, not an error.
  void Refresh() {
    const PtJoinButtons j = PtJoinButtonsOf(PartyCliIsLeader(), Selection());
    for (int32_t code : {(int32_t)PT_JOIN_CHILD_ACCEPT, (int32_t)PT_JOIN_CHILD_DECLINE})
      if (FrameId b = FrameGetChild(m_frame, code)) {
        FrameShow(b, j.shown);
        FrameEnable(b, j.enabled);
      }
    // Showing or hiding a button changes the height left for the roster, so the layout has to be
    // redone.
    FrameInvalidateLayout(m_frame);
  }
};

// The cast is unchecked and holds only for frames whose instance was made by
// UiCtlInstanceNew<CJoin>, as in PtJoinProc.
CJoin* JoinOf(const FrameMsgHdr* hdr) { return static_cast<CJoin*>(UiCtlInstanceGet(hdr)); }

}  // namespace

// The leader message is handled here only while the frame has an instance; with an empty slot it
// goes to UiCtlInstanceProc like the remaining messages.
int PtJoinProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_PARTY_LEADER && hdr->param && *hdr->param) {
    JoinOf(hdr)->Refresh();
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CJoin>);
}
