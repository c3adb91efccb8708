// The observer's heads-up panels: "ObserveAuto" (the automatic observer
// camera and the timed hiding of the interface) and "ObservedPartiesHud"
// (the rosters of the watched parties side by side, kept in the corner of
// the screen nearest the panel). Team reports come from the character
// client; none changes the panel under the mouse.
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charscore.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// AUTO_CAMERA and HUD_PANEL share 0 without a clash, being children of different frames.
enum : int32_t { AUTO_CAMERA = 0, AUTO_HIDE_UI = 1, HUD_PANEL = 0 };
enum : uint32_t {
  TEXT_CAMERA = 828, AUTO_WIDTH = 130, ROSTER_STYLE = 0x17300, ROSTER_HIDE = 1, BORDER_AUTO = 4, BORDER_PANEL = 36,
};

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// ---- "ObserveAuto"

class CObserveAuto : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameSubclass(m_frame, UiCtlPanelBorderProc, BORDER_AUTO);
    // The box starts checked only when the camera mode and the preference are both on; the
    // preference alone does not switch the camera on here.
    if (FrameId camera = FrameCreate(m_frame, 0x8300, AUTO_CAMERA, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CAMERA),
                                     nullptr))
      if (GmCamGetMode(GM_CAM_MODE_OBSERVER_AUTO) && PrefGetFlag(OB_PREF_AUTO_CAMERA))
        FrameSendMessage(camera, CTL_BTN_MSG_SET_CHECKED, Ptr(1), nullptr);
    if (FrameId hide = FrameCreate(m_frame, 0x300, AUTO_HIDE_UI, UiCtlHideUiProc, 0, nullptr))
      if (PrefGetFlag(OB_PREF_HIDE_UI))
        FrameSendMessage(hide, CTL_BTN_MSG_SET_CHECKED, Ptr(1), nullptr);
  }
  // Other notices of the two buttons are dropped; v is 1 for checked and 0 for unchecked. The
  // camera box drives the observer request, the camera mode and the preference together, while for
  // the hide box this handler stores the preference alone.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED))
      return;
    const uint32_t v = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
    if (n->childCode == AUTO_CAMERA) {
      CharCliSelectObserverGame(v);
      GmCamSetMode(GM_CAM_MODE_OBSERVER_AUTO, v != 0);
      PrefSetFlag(OB_PREF_AUTO_CAMERA, v);
    } else if (n->childCode == AUTO_HIDE_UI) {
      PrefSetFlag(OB_PREF_HIDE_UI, v);
    }
  }
};

// ---- the parties panel

class CPartiesPanel : public CUiCtlInstance {
 public:
  // Hidden until a report brings parties. The recompute is asked for last, after the
  // registrations, so that a report it sets off finds the panel listening.
  void OnCreate(FrameCreateRecord*) override {
    FrameShow(m_frame, false);
    FrameRegisterMessage(m_frame, FRAME_MSG_HOVER_CHANGED);
    FrameRegisterMessage(m_frame, CHAR_UI_OBSERVER_RANK);
    CharCliObserverRecompute();
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, FRAME_MSG_HOVER_CHANGED);
    FrameUnregisterMessage(m_frame, CHAR_UI_OBSERVER_RANK);
  }
  void Hover(const FrameHoverChangedMsg* msg) {
    // The panel counts as hovered for itself and for the frames inside it, the rosters included; a
    // newHover of 0 clears the flag.
    m_hovered = msg && msg->newHover && (msg->newHover == m_frame || FrameIsAncestorOf(m_frame, msg->newHover));
  }
  // Turns team tokens into parties and lets ObPartiesReport weigh them against the hover flag and
  // the present list. An ignored report changes neither visibility nor list.
  void Teams(const CharCliObserverRankMsg* msg) {
    // A count of 0 may come with null tokens, since the loop then does not read them.
    ASSERTMSG(msg && (!msg->count || msg->tokens), "msg.teamToken");
    std::vector<uint32_t> found;
    // Tokens for which no party is found give 0 and are left out, so found can be shorter than
    // count: 3 tokens with one unknown leave 2 parties in their order.
    for (uint32_t i = 0; i < msg->count; ++i)
      if (const uint32_t party = MissionCliTeamGetParty(msg->tokens[i], 0))
        found.push_back(party);
    const ObPartiesChange change = ObPartiesReport(m_hovered, m_parties, found);
    if (change == OB_PARTIES_IGNORED)
      return;
    FrameShow(m_frame, !found.empty());
    if (change == OB_PARTIES_EMPTY) {
      m_parties.clear();
      FrameInvalidateSize(m_frame);
    } else if (change == OB_PARTIES_REPLACED) {
      m_parties = found;
      FrameInvalidateSize(m_frame);
      FrameInvalidateLayout(m_frame);
    }
  }
  // The width follows the number of parties, the height the tallest shown roster: 80 and 120 give
  // 120. Rosters are made in Arrange, so before the first one exists the height is 0.
  void Measure(FrameMeasureRecord* m) {
    float h = 0;
    for (FrameId r : ObChildren(m_frame))
      if (FrameIsShown(r)) {
        FramePoint size = {0, 0};
        FrameMeasure(&size, r, FramePoint{(float)OB_ROSTER_WIDTH, m->availHeight});
        h = size.y > h ? size.y : h;
      }
    m->size[0] = ObPartiesMeasureWidth((uint32_t)m_parties.size(), m->availWidth);
    m->size[1] = h;
  }
  // First gathers the rosters that exist, then lets ObPartiesArrange plan order and visibility,
  // then makes, orders and shows the frames, and places the shown ones last, when their number is
  // known. Rosters the plan does not show are hidden, not destroyed.
  void Arrange(float width, float height) {
    const uint32_t n = ObPartiesShown(width, (uint32_t)m_parties.size());
    std::vector<ObRosterChild> children;
    for (FrameId r : ObChildren(m_frame)) {
      const int32_t code = FrameGetChildCode(r);
      // A roster's code is its party plus OB_ROSTER_CODE_BASE; lower codes belong to other
      // children and would wrap around in the unsigned subtraction.
      if (code < (int32_t)OB_ROSTER_CODE_BASE)
        continue;
      children.push_back({(uint32_t)code - OB_ROSTER_CODE_BASE, FrameIsShown(r), false});
    }
    const ObRosterPlan plan = ObPartiesArrange(children, m_parties, n);
    // Rosters in the planned order (each moved to the end in turn), the new
    // ones made, each marked by its user data word.
    std::vector<FrameId> shown;
    for (const ObRosterChild& c : plan.children) {
      const int32_t code  = (int32_t)(c.party + OB_ROSTER_CODE_BASE);
      FrameId       frame = FrameGetChild(m_frame, code);
      if (!frame)
        frame = FrameCreate(m_frame, ROSTER_STYLE, code, PtRosterProc, c.party, nullptr);
      if (!frame)
        continue;
      FrameSetRelation(frame, 1, 0);
      FrameSetUserData(frame, c.shown ? 0u : (uint32_t)ROSTER_HIDE);
      FrameShow(frame, c.shown);
      if (c.shown)
        shown.push_back(frame);
    }
    // The spans are worked out for the frames really at hand, shown.size(), and not for n, so a
    // roster that could not be made is not counted.
    for (uint32_t i = 0; i < shown.size(); ++i) {
      float x0, x1;
      ObRosterSpan(i, (uint32_t)shown.size(), width, &x0, &x1);
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
      p.width              = x1 - x0;
      MathRect m           = {x0, 0, width, height};
      FrameMarginsPlace(shown[i], LEFT | TOP | FILL_V, &m, &p);
    }
  }

 private:
  std::vector<uint32_t> m_parties;
  bool                  m_hovered = false;
};

// ---- "ObservedPartiesHud"

class CPartiesHud : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameSetMouseFlags(m_frame, 0, ~0u);
    FrameRegisterMessage(m_frame, UI_MSG_PARTY_OBSERVING);
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, UI_MSG_PARTY_OBSERVING); }
  // The message can come again, and an existing panel is then kept. The panel's own OnCreate asks
  // for the recompute, so it is not done here.
  void PartiesReady() {
    if (FrameGetChild(m_frame, HUD_PANEL))
      return;
    if (FrameId panel = FrameCreate(m_frame, 0x300, HUD_PANEL, ObservedPartiesPanelProc, 0, nullptr))
      FrameSubclass(panel, UiCtlPanelBorderProc, BORDER_PANEL);
  }
  void OnPlaced(FrameMovedRecord* r) override {
    if (!r)
      return;
    const ObCorner c = ObHudCorner(r->x, r->y, r->width, r->height, r->parentWidth, r->parentHeight);
    // Moves within the same corner change nothing; the layout is redone only when lower or left
    // flips.
    if (c.lower != m_corner.lower || c.left != m_corner.left) {
      m_corner = c;
      FrameInvalidateSize(m_frame);
      FrameInvalidateLayout(m_frame);
    }
  }
  void Arrange(float width, float height) {
    FrameId panel = FrameGetChild(m_frame, HUD_PANEL);
    if (!panel)
      return;
    // The panel gets its measured size; the corner decides just where in the frame it goes.
    FramePoint size = {0, 0};
    FrameMeasure(&size, panel, FramePoint{width, height});
    float x = 0, y = 0;
    ObHudPlace(m_corner, width, height, size.x, size.y, &x, &y);
    MathRect           m = {x, y, width, height};
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
    p.width              = size.x;
    p.height             = size.y;
    FrameMarginsPlace(panel, LEFT | BOTTOM, &m, &p);
  }

 private:
  // Starts as neither lower nor left, so a first placement in that same corner invalidates
  // nothing.
  ObCorner m_corner = {false, false};
};

}  // namespace

int ObAutoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    switch (hdr->msgId) {
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
        // The boxes stack from the top, camera first: MARGINS_CONSUME_V takes each one's height
        // off m before the next is placed.
        for (int32_t code : {AUTO_CAMERA, AUTO_HIDE_UI})
          if (FrameId c = FrameGetChild(hdr->frameId, code)) {
            FramePoint size = {0, 0};
            FrameMeasureUnbounded(&size, c);
            FrameMarginsParams p = {};
            p.inputMask          = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
            p.width              = size.x;
            p.height             = size.y;
            FrameMarginsPlace(c, TOP | LEFT | MARGINS_CONSUME_V, &m, &p);
          }
        return 1;
      }
      // Measures the same boxes in the same unbounded way as the arrange case, so the sum fits
      // what is placed there: two boxes of 20 give 40. The width is fixed at AUTO_WIDTH.
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        float               h = 0;
        for (int32_t code : {AUTO_CAMERA, AUTO_HIDE_UI})
          if (FrameId c = FrameGetChild(hdr->frameId, code)) {
            FramePoint size = {0, 0};
            FrameMeasureUnbounded(&size, c);
            h += size.y;
          }
        m->size[0] = AUTO_WIDTH;
        m->size[1] = h;
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObserveAuto>);
}

// The hover and rank messages arrive here because the panel's OnCreate registered for them. Hover
// accepts null data and takes it as not hovered, whereas Teams asserts that its message is there.
int ObservedPartiesPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CPartiesPanel* panel = static_cast<CPartiesPanel*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case FRAME_MSG_HOVER_CHANGED:
        panel->Hover(static_cast<const FrameHoverChangedMsg*>(data));
        return 1;
      case CHAR_UI_OBSERVER_RANK:
        panel->Teams(static_cast<const CharCliObserverRankMsg*>(data));
        return 1;
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        panel->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      case FRAME_MSG_MEASURE:
        panel->Measure(static_cast<FrameMeasureRecord*>(data));
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CPartiesPanel>);
}

int ObPartiesHudProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CPartiesHud* hud = static_cast<CPartiesHud*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case UI_MSG_PARTY_OBSERVING:
        hud->PartiesReady();
        return 1;
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        hud->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CPartiesHud>);
}
