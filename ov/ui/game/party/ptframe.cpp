// The party window (PtFrameProc) and the redirect dialog (PtRedirectProc).
// The window holds one content by where the player is: the formation panel
// in an outpost, the own roster in a game, the observer panel while
// observing; it tints itself with the shown party's team colour, titles
// itself with the party's name or size and keeps its size fitting.
#include <initializer_list>

#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

// The window is never sized narrower than kMinWidth by PtFrameUpdateSize. The smaller pair applies
// only at the end of creation, in an outpost whose mission lets no party form.
constexpr float kMinWidth = 200, kSmallWidth = 150, kSmallHeight = 50;
// The kNotify values are what this window sends to its own parent, not what its children send to
// it. The kRedirect values are text ids used by the redirect dialog alone.
enum : uint32_t {
  kMsgRandomTint    = 0x100001A9,
  kKeyPartyWindow   = 191,
  kRedirectLeader   = 1224,
  kRedirectOther    = 1225,
  kRedirectButton   = 1226,
  kNotifyQueryClose = 6,
  kNotifyList       = 8,
  kNotifyAll        = 7,
};

FrameId Child(FrameId frame, int32_t code) { return FrameGetChild(frame, code); }

// Party 0 means no party is known: the mission client is then not asked for a colour and 0 goes in
// instead. The dialog procedure subclassed in FRAME_MSG_CREATED has to be in place before this
// message is sent.
void Tint(FrameId frame, uint32_t party) {
  uint32_t argb = PtFrameTintOf(party, party ? ConstColorGetArgb(MissionCliPartyGetColor(party)) : 0);
  FrameSendMessage(frame, UI_DLG_MSG_SET_HIGHLIGHT, &argb, nullptr);
}

// Reads the observed party from the user data of the observer panel, so callers must store a new
// choice there first.
void Retitle(FrameId frame) {
  const FrameId observe = Child(frame, PT_FRAME_CHILD_OBSERVE);
  const uint32_t party  = observe ? FrameGetUserData(observe) : 0;
  const uint32_t title  = PtFrameTitleOf(observe != 0, party != 0, Child(frame, PT_FRAME_CHILD_FORMATION) != 0,
                                         PtCanFormParty());
  // An observed party's name wins over the title PtFrameTitleOf picked. The size title counts the
  // own party, asked for as party 0: one player where eight are allowed gives the numbers 1 and 8,
  // and the last 0 ends the parameter list.
  if (observe && party)
    FrameSetTitle(frame, PtGetTeamPartyName(party));
  else if (title == PT_TEXT_PARTY_SIZE)
    FrameSetTitle(frame, TextEncodeF(title, TEXT_PARAM_NUM1, PtGetPartySize(0), TEXT_PARAM_NUM1 + 1,
                                     PtGetMissionPartySize(), 0));
  else
    FrameSetTitle(frame, TextEncode(PT_TEXT_PARTY));
  // Only the first key mapped to the party window is shown; with no mapping the hotkey is left as
  // it was.
  if (MissionCliGetMap() == MISSION_MAP_GAME) {
    uint32_t index = 0, osKey = 0;
    if (FrameEnumKeyMappings(kKeyPartyWindow, &index, &osKey))
      FrameSetHotkey(frame, ConstKeyGetInfoChecked(osKey));
  }
}

}  // namespace

// The minimum size from the content, and the size for the current width.
void PtFrameUpdateSize(FrameId frame) {
  const FrameId formation = Child(frame, PT_FRAME_CHILD_FORMATION);
  const FrameId observe   = Child(frame, PT_FRAME_CHILD_OBSERVE);
  // In a game neither panel exists, so part stays 0 and PtFrameMinHeightOf is told there is no
  // panel.
  const FrameId panel     = formation ? formation : observe;
  float         part      = 0;
  if (panel)
    FrameSendMessage(panel, formation ? PT_FORM_MSG_ROSTER_PART : PT_OBSERVE_MSG_ROSTER_PART, nullptr, &part);
  const float m = PtFrameMinHeightOf(panel != 0, ptform::MeasureOf(panel, 0, 0).y, part);
  FrameSetMinSize(frame, (int32_t)kMinWidth, (int32_t)m);
  MathRect r = {};
  FrameGetRect(&r, frame);
  const float w = r.x1 - r.x0;
  // A window without a width yet gets only its minimum size, as there is nothing to measure
  // against. Otherwise each side is the larger of measure and minimum: measured 180 by 260 with m
  // at 300 gives 200 by 300.
  if (w > 0) {
    const FramePoint s = ptform::MeasureOf(frame, w, 0);
    FrameSetSize(frame, FramePoint{s.x > kMinWidth ? s.x : kMinWidth, s.y > m ? s.y : m});
  }
}

// Creation makes a single content child by situation. Later messages don't work out the situation
// again but look for the child by its code, so those codes decide how the window behaves.
int PtFrameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const uint32_t situation = PtFrameSituationOf(MissionCliIsObserver(), MissionCliGetMap());
      if (situation == PT_FRAME_OBSERVE) {
        FrameCreate(frame, 0x380, PT_FRAME_CHILD_OBSERVE, PtObserveProc, 0, nullptr);
      } else if (situation == PT_FRAME_GAME) {
        // This record lives only to the end of the block, so the view must read it while
        // FrameCreate runs. The roster's own parameter 0 stands for the own party.
        const CtlViewChildParam page = {0x300, PtRosterProc, 0};
        FrameCreate(frame, 0x20380, PT_FRAME_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      } else {
        FrameCreate(frame, 0x380, PT_FRAME_CHILD_FORMATION, PtFormationProc, 0, nullptr);
      }
      FrameRegisterMessage(frame, kMsgRandomTint);
      // The default case below relies on this: it answers the party messages registered here.
      PtRegisterPartyUiMsgs(frame);
      return 1;
    }
    case FRAME_MSG_CREATED: {
      // The inherited handling runs first, and its return code is what this case hands back on
      // every path.
      const int      rc        = FrameCallNextProc(hdr, data, result);
      const uint32_t situation = PtFrameSituationOf(MissionCliIsObserver(), MissionCliGetMap());
      const bool     canForm   = PtCanFormParty();
      // Tint, title and size all come after the dialog procedure is attached. The frame may no
      // longer be valid afterwards, in which case nothing more may touch it.
      FrameSubclass(frame, UiCtlDlgProc, PtFrameDialogFlagsOf(situation, canForm));
      if (!FrameIsValid(frame))
        return rc;
      // No tint until the server names the own party.
      if (const FrameId observe = Child(frame, PT_FRAME_CHILD_OBSERVE))
        Tint(frame, FrameGetUserData(observe));
      else if (situation == PT_FRAME_GAME)
        Tint(frame, PartyCliGetOwnPartyId());
      Retitle(frame);
      // The width is fixed here and only the height follows the content: a measured height of 30
      // gives 150 by 50, one of 90 gives 150 by 90.
      if (situation == PT_FRAME_OUTPOST && !canForm) {
        FrameSetMinSize(frame, (int32_t)kSmallWidth, (int32_t)kSmallHeight);
        const FramePoint s = ptform::MeasureOf(frame, kSmallWidth, 0);
        FrameSetSize(frame, FramePoint{kSmallWidth, s.y > kSmallHeight ? s.y : kSmallHeight});
      } else {
        PtFrameUpdateSize(frame);
      }
      return rc;
    }
    case FRAME_MSG_QUERY_CLOSE:
      // The caller's result pointer is passed on, so the parent can give the answer.
      FrameNotify(frame, kNotifyQueryClose, 0, result);
      return 1;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      FrameId child = 0;
      for (int32_t code : {(int32_t)PT_FRAME_CHILD_VIEW, (int32_t)PT_FRAME_CHILD_FORMATION,
                           (int32_t)PT_FRAME_CHILD_OBSERVE})
        if (!child)
          child = Child(frame, code);
      // The content's size is reported as it is, with nothing added for a border.
      const FramePoint s = ptform::MeasureOf(child, m->availWidth, m->availHeight);
      m->size[0]         = s.x;
      m->size[1]         = s.y;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      for (int32_t code : {(int32_t)PT_FRAME_CHILD_VIEW, (int32_t)PT_FRAME_CHILD_FORMATION,
                           (int32_t)PT_FRAME_CHILD_OBSERVE})
        if (FrameId child = Child(frame, code))
          FrameSetRectOrigin(child, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    // Asks for a placement code. The formation panel gives its own, 2 where a party can form and 3
    // where not; observing gives 1 and the roster in a game 0.
    case 70:
      if (!result) {
        LogMsg(1, "Party window: placement asked without a place for it");
        return 1;
      }
      if (FrameId formation = Child(frame, PT_FRAME_CHILD_FORMATION))
        FrameSendMessage(formation, PT_FORM_MSG_PLACEMENT, data, result);
      else
        *static_cast<uint32_t*>(result) = Child(frame, PT_FRAME_CHILD_OBSERVE) ? 1 : 0;
      return 1;
    // Messages 71, 72 and 73 pass their data unchanged to the one panel that serves them, and are
    // swallowed when that panel doesn't exist. For 72 the data points to a party id.
    case 71:
      if (FrameId formation = Child(frame, PT_FRAME_CHILD_FORMATION))
        FrameSendMessage(formation, PT_FORM_MSG_ENTER, data, result);
      return 1;
    case 72:
      if (FrameId observe = Child(frame, PT_FRAME_CHILD_OBSERVE))
        FrameSendMessage(observe, PT_OBSERVE_MSG_CHOOSE, data, result);
      return 1;
    case 73:
      if (FrameId formation = Child(frame, PT_FRAME_CHILD_FORMATION))
        FrameSendMessage(formation, PT_FORM_MSG_WAITING, data, result);
      return 1;
    case kMsgRandomTint: {
      // Masking gives 0 to 7, so the colour is 1 to 8: a random 13 becomes 5, then colour 6. No
      // party is looked up.
      uint32_t argb = PtFrameTintOf(1, ConstColorGetArgb((RandGet() & 7) + 1));
      FrameSendMessage(frame, UI_DLG_MSG_SET_HIGHLIGHT, &argb, nullptr);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        return 1;
      if (n->childCode == PT_FRAME_CHILD_VIEW && n->notifyId == CTL_VIEW_NOTIFY_RESIZE) {
        // A resized view alone does not resize the window; the roster must also report itself
        // dirty. Without a roster the flag stays 0.
        uint32_t dirty = 0;
        if (FrameId roster = ptform::ViewPage(n->childId))
          FrameSendMessage(roster, PT_ROSTER_MSG_DIRTY, nullptr, &dirty);
        if (dirty)
          PtFrameUpdateSize(frame);
      } else if (n->childCode == PT_FRAME_CHILD_FORMATION) {
        if (n->notifyId == PT_FORM_NOTIFY_LIST)
          FrameNotify(frame, kNotifyList, n->value, n->data);
        else if (n->notifyId == PT_FORM_NOTIFY_JOIN || n->notifyId == PT_FORM_NOTIFY_RESIZE)
          PtFrameUpdateSize(frame);
      } else if (n->childCode == PT_FRAME_CHILD_OBSERVE) {
        if (n->notifyId == PT_OBSERVE_NOTIFY_PARTY) {
          // The choice must be stored before Retitle, which reads it back from the panel. Going
          // from party 31 to 32 in the other order would leave the title of 31.
          FrameSetUserData(n->childId, n->value);
          Tint(frame, n->value);
          Retitle(frame);
        } else if (n->notifyId == PT_OBSERVE_NOTIFY_ALL) {
          FrameNotify(frame, kNotifyAll, n->value, n->data);
        } else if (n->notifyId == PT_OBSERVE_NOTIFY_CHANGED) {
          PtFrameUpdateSize(frame);
        }
      }
      return 1;
    }
    default:
      if (PtIsPartyUiMsg(hdr->msgId)) {
        // A first word of 0 means the own party, the only one whose size the title shows. The
        // window's size is refreshed whichever party changed.
        if (data && *static_cast<const uint32_t*>(data) == 0)
          Retitle(frame);
        PtFrameUpdateSize(frame);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtRedirectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  // Children are looked up on each run and skipped if absent. Leadership picks the text and
  // whether the button shows, while the dialog itself is shown either way.
  auto update = [frame] {
    const bool leader = PartyCliIsLeader();
    if (FrameId text = Child(frame, 1))
      CtlTextSetCodedText(text, TextEncode(leader ? kRedirectLeader : kRedirectOther));
    if (FrameId button = Child(frame, 0))
      FrameShow(button, leader);
    FrameShow(frame, true);
  };
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameCreate(frame, 0x220000, 0, UiCtlBtnProc, reinterpret_cast<uintptr_t>(TextEncode(kRedirectButton)),
                  L"BtnRedirect");
      FrameCreate(frame, 0x24000, 1, CtlTextProc, 0, L"TxtRedirect");
      FrameApplyForm(frame, L"PtRedirect");
      FrameRegisterMessage(frame, UI_MSG_PARTY_LEADER);
      // Must follow the creation of both children and the form, or the dialog would have no text
      // until the next leader message.
      update();
      return 1;
    case UI_MSG_PARTY_LEADER:
      update();
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Only a click from child 0, the button, accepts the redirect; other notifications are
      // consumed without effect.
      if (n && n->childCode == 0 && n->notifyId == CTL_BTN_NOTIFY_CLICK)
        PartyCliAcceptRedirect();
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
