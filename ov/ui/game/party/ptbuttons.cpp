// The formation panel's small controls: the party buttons acting on the
// roster selection or the party (PtButtonProc), the mission mode selector
// and its two image buttons (PtModeSelectorProc, PtModeButtonProc) and the
// image button that sends an invitation (PtInviteButtonProc). Requests go
// out through the party and character clients; a button keeps no party
// state beyond a copy of the roster selection.
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// Implements the controls as frame procedures that answer the messages they know and hand the rest
// on. A party button keeps a heap record in its frame's parameter, and ButtonRefresh works out its
// look again from the party client when a party message or a new selection arrives. Activation, by
// click or by message, notifies the owner first and then sends the request. The image buttons keep
// just a number in that parameter and share counted image lists, which creation takes and
// destruction drops. The mode selector holds no state and lays out its two buttons and a text.
enum : uint32_t {
  kArtMode       = 293027,  // six 22 x 22 images on 128 x 64
  kArtInvite     = 301079,  // 21 images of 22 x 22 on 256 x 64
  kArtHighlight  = 152636,  // one 32 x 32 image
  kMsgRedraw1    = 0x100001A5,
  kMsgRedraw2    = 0x100001A7,
  kMsgNotify     = 0x1000019F,
  kMsgSearch     = 0x100001A8,
  kTextInviteTip = 68602,
  kLayerHighlight = 5,
};

// Image lists shared by the frames of one class: loaded with the first,
// released with the last.
struct ArtSet {
  HFrameImageList buttons, highlight;
  uint32_t        users;
};
ArtSet s_modeArt, s_inviteArt;

// Only the first user loads; for later ones the arguments are ignored, so all users of one set
// must pass the same file and sizes. The selector's two buttons take the count to 2, and the lists
// go when it is back at 0.
void ArtTake(ArtSet* set, uint32_t fileId, GrDims sheet, uint32_t count) {
  if (set->users++)
    return;
  set->buttons   = PtLoadArt(fileId, 2, 7, 18, GrDims{22, 22}, sheet, count);
  set->highlight = PtLoadArt(kArtHighlight, 21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, 1);
}
void ArtDrop(ArtSet* set) {
  // Without this test the unsigned count would wrap below zero, and the next ArtTake would believe
  // the lists were loaded.
  if (!set->users) {
    LogMsg(1, "Party: an image list released twice");
    return;
  }
  if (--set->users)
    return;
  PtReleaseArt(&set->buttons);
  PtReleaseArt(&set->highlight);
}

void SetTip(FrameId frame, uint32_t text) { ptform::SetTipText(frame, TextEncode(text)); }

// Stores a fixed size in a measure record; a missing record or one without a size to fill is
// passed over.
void Measure(void* data, float w, float h) {
  auto* m = static_cast<FrameMeasureRecord*>(data);
  if (m && m->size) {
    m->size[0] = w;
    m->size[1] = h;
  }
}

// ---- party buttons ----
struct Button {
  FrameId        frame;
  uint32_t       type;
  PartySelection sel;
  // The text last set as the tip, so that a refresh which changes nothing does not set it again.
  // It starts as PT_TEXT_NO_NAME.
  uint32_t       tip;
};
// Null until creation has stored the record and again after destruction has cleared it, so the
// callers test it.
Button* ButtonOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Button*>(*hdr->param) : nullptr; }

void ButtonSetTip(Button* b, uint32_t tip) {
  if (b->tip == tip)
    return;
  b->tip = tip;
  SetTip(b->frame, tip);
}

// Tells the owner about the visibility as well, so that it can lay out its buttons anew. The
// notification goes out at each refresh, also when nothing has changed.
void ButtonShow(Button* b, bool shown) {
  FrameShow(b->frame, shown);
  FrameNotify(b->frame, PT_BUTTON_NOTIFY_VISIBILITY, shown ? 1 : 0, nullptr);
}

// The remove button follows the lock, the leadership and the selection; the leave button follows
// the member counts and the lock. Other types get their tip and are neither hidden nor disabled
// here.
void ButtonRefresh(Button* b) {
  const bool locked = PartyCliIsEnterLocked();
  if (b->type == PARTY_BUTTON_REMOVE) {
    const PtRemoveButton r = PtRemoveButtonOf(locked, PartyCliIsLeader(), b->sel, MissionCliGetPlayerId());
    ButtonShow(b, r.shown);
    if (!FrameIsValid(b->frame))
      return;
    FrameEnable(b->frame, r.enabled);
    ButtonSetTip(b, r.tip);
  } else if (b->type == PARTY_BUTTON_LEAVE) {
    ButtonShow(b, PtLeaveShownOf(PartyCliGetPlayerCount(0), PartyCliGetHenchmanCount(0), PartyCliGetHeroCount(0),
                                 locked));
    if (!FrameIsValid(b->frame))
      return;
    ButtonSetTip(b, PtButtonTipOf(b->type));
  } else {
    ButtonSetTip(b, PtButtonTipOf(b->type));
  }
}

// What the selection's id means depends on the member type: for a hero it is a key made of owner
// and agent, for the other types it goes to the party client as it is.
void RemoveSelected(const PartySelection& sel) {
  switch (sel.memberType) {
    case MEMBER_TYPE_HENCHMAN:
      PartyCliKickHenchman(sel.id);
      break;
    case MEMBER_TYPE_HERO: {
      // The server may have dismissed the hero since it was selected.
      uint32_t owner = 0, agent = 0;
      PtSplitHeroKey(sel.id, &owner, &agent);
      // The hero is looked up again among the player's own active heroes, so a hero of another
      // player gives null and is refused. The request needs the hero's number, which the key does
      // not hold.
      const CharCliActiveHero* hero = owner == MissionCliGetPlayerId() ? CharCliGetActiveHero(agent) : nullptr;
      // HEROES itself has to be refused too, because the leave button passes that value to the
      // same call with another purpose.
      if (!hero || !hero->hero || hero->hero >= HEROES) {
        LogMsg(1, "Party: hero agent %u of player %u is not an active hero of the player: not removed", agent, owner);
        return;
      }
      CharCliKickHero(hero->hero);
      break;
    }
    case MEMBER_TYPE_INVITE_OUT:
      PartyCliLinkedParty2Action(sel.id);
      break;
    case MEMBER_TYPE_PLAYER:
      PartyCliKickPlayer(sel.id);
      break;
    default:
      LogMsg(1, "Party: a selection of member type %u cannot be removed", sel.memberType);
      break;
  }
}

void ButtonActivate(Button* b) {
  // Copied before the notification, because the owner may destroy the button in answer to it and
  // destruction deletes the record. The record may be used again only after the check below.
  const FrameId frame = b->frame;
  FrameNotify(frame, PT_BUTTON_NOTIFY_ACTIVATE, 0, nullptr);
  if (!FrameIsValid(frame))
    return;
  switch (b->type) {
    case PARTY_BUTTON_REMOVE:
      // Without a selection nothing is requested, though the owner has been notified by then.
      if (!b->sel.selected)
        return;
      RemoveSelected(b->sel);
      // The selection is dropped after the request, so that a second press cannot ask for the same
      // removal again.
      b->sel = PartySelection{0, 0, 0};
      ButtonRefresh(b);
      break;
    case PARTY_BUTTON_LEAVE:
      PartyCliLeaveParty();
      CharCliKickHero(HEROES);
      break;
    case PARTY_BUTTON_NOTIFY:
      FrameBroadcastMessage(kMsgNotify, nullptr, nullptr);
      break;
    case PARTY_BUTTON_SEARCH:
      FrameBroadcastMessage(kMsgSearch, nullptr, nullptr);
      break;
    // Types without a case here rely on the owner, which acts on the notification sent above.
    default:
      break;
  }
}

// The party messages that can change what PtRemoveButtonOf returns; the selection reaches the
// button by its own message. A new input to that rule needs its message here, or the button would
// show an old state.
const uint32_t kRemoveMsgs[] = {UI_MSG_PARTY_LEADER, UI_MSG_PARTY_LOCK};
// The same for the leave button: a change in any of the three member counts, or in the lock, can
// show or hide it.
const uint32_t kLeaveMsgs[]  = {UI_MSG_PARTY_HENCHMAN_ADD, UI_MSG_PARTY_HENCHMAN_REMOVE, UI_MSG_PARTY_HERO_ADD,
                                UI_MSG_PARTY_HERO_REMOVE,  UI_MSG_PARTY_PLAYER_ADD,      UI_MSG_PARTY_PLAYER_REMOVE,
                                UI_MSG_PARTY_LOCK};

// ---- mode buttons ----
struct ModeButton {
  uint32_t mode;
};

}  // namespace

int PtButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Button* b = ButtonOf(hdr);
  switch (hdr->msgId) {
    // Names the game button as the base, so that FrameCallNextProc below reaches it, and turns
    // this button's type into the caption the base expects.
    case FRAME_MSG_QUERY_BASE: {
      auto* q      = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = UiCtlBtnProc;
      *q->styles |= UI_BTN_STYLE_BACKGROUND;
      // The game button takes its caption as its create parameter.
      if (q->baseParam)
        *q->baseParam = reinterpret_cast<uintptr_t>(TextEncode(PtButtonCaptionOf((uint32_t)q->createParam)));
      return 1;
    }
    case FRAME_MSG_CREATE: {
      const auto*    c    = static_cast<const FrameCreateRecord*>(data);
      const uint32_t type = c ? (uint32_t)c->createParam : PARTY_BUTTON_TYPES;
      // A missing create record is given the type PARTY_BUTTON_TYPES above, so it is refused here
      // together with types out of range. No record is made in that case.
      if (type >= PARTY_BUTTON_TYPES) {
        LogMsg(1, "Party: party button of type %u refused", type);
        return 0;
      }
      // The base handles the creation first, so that the refresh at the end works on a finished
      // button.
      const int rc = FrameCallNextProc(hdr, data, result);
      b            = new Button{hdr->frameId, type, {0, 0, 0}, PT_TEXT_NO_NAME};
      *hdr->param  = reinterpret_cast<uintptr_t>(b);
      FrameRegisterMessage(hdr->frameId, kMsgRedraw1);
      FrameRegisterMessage(hdr->frameId, kMsgRedraw2);
      if (type == PARTY_BUTTON_REMOVE)
        for (uint32_t m : kRemoveMsgs)
          FrameRegisterMessage(hdr->frameId, m);
      if (type == PARTY_BUTTON_LEAVE)
        for (uint32_t m : kLeaveMsgs)
          FrameRegisterMessage(hdr->frameId, m);
      // Needs the record stored in the parameter, and gives the button its first visibility and
      // tip without waiting for a message.
      ButtonRefresh(b);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      // Deleting null is allowed, so a button whose creation was refused passes here too. The
      // parameter is cleared for messages that still arrive, and the base then gets its turn.
      delete b;
      *hdr->param = 0;
      break;
    case FRAME_MSG_NOTIFY_SELF: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (b && n && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        if (result)
          *static_cast<uint32_t*>(result) = 1;
        // May end with the frame destroyed and the record deleted, so nothing of either is used
        // afterwards.
        ButtonActivate(b);
        return 1;
      }
      break;
    }
    case PT_BUTTON_MSG_SELECTION:
      if (b && data) {
        // The selection is copied, so the sender's record need not outlive the message.
        b->sel = *static_cast<const PartySelection*>(data);
        ButtonRefresh(b);
      }
      return 1;
    // Lets the owner trigger the button without a click; it takes the same path.
    case PT_BUTTON_MSG_ACTIVATE:
      if (b)
        ButtonActivate(b);
      return 1;
    case kMsgRedraw1:
    case kMsgRedraw2:
      FrameInvalidate(hdr->frameId);
      return 1;
    default:
      // The range stands for the messages registered at creation. One added to the tables above
      // but numbered outside it would arrive without refreshing the button.
      if (b && hdr->msgId >= 0x10000000 && hdr->msgId <= UI_MSG_PARTY_INDEX_NOTICE) {
        ButtonRefresh(b);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtModeButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The parameter holds the mode itself, 0 or 1, so there is nothing to free. During creation this
  // copy is taken before the mode is stored, which is why the tip below reads the parameter again.
  const uint32_t mode = hdr->param ? (uint32_t)*hdr->param : 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      *hdr->param   = c && c->createParam ? 1 : 0;
      ArtTake(&s_modeArt, kArtMode, GrDims{128, 64}, 6);
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      FrameRegisterMessage(hdr->frameId, UI_MSG_PARTY_LOCK);
      FrameRegisterMessage(hdr->frameId, UI_MSG_PARTY_MISSION_MODE);
      SetTip(hdr->frameId, PtModeTextOf((uint32_t)*hdr->param));
      return 1;
    }
    case FRAME_MSG_DESTROY:
      ArtDrop(&s_modeArt);
      break;
    case FRAME_MSG_MEASURE:
      Measure(data, 24, 24);
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* build = static_cast<const FrameBuildRecord*>(data);
      if (!build)
        return 1;
      // The layers are a bit mask of what has to be built: bit 0 is the button's face and bit 5,
      // value 32, the highlight. Both bits can be set in one message. The face depends on this
      // button's mode, the current mode, the leadership and the lock.
      if ((build->layers & 1u) && s_modeArt.buttons)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_modeArt.buttons,
                               PtModeImageOf(mode, PartyCliGetMissionMode() ? 1 : 0, PartyCliIsLeader(),
                                             PartyCliIsEnterLocked()),
                               0, nullptr);
      if ((build->layers & (1u << kLayerHighlight)) && FrameIsMouseOver(hdr->frameId) && s_modeArt.highlight)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_modeArt.highlight, 0, kLayerHighlight, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (m && m->button == 0)
        PartyCliSetMissionMode(mode);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      // The highlight depends on the pointer being over the button, so entering and leaving both
      // need a redraw.
      FrameInvalidate(hdr->frameId);
      return 1;
    case UI_MSG_PARTY_LOCK:
    case UI_MSG_PARTY_MISSION_MODE:
      FrameInvalidate(hdr->frameId);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtModeSelectorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameCreate(hdr->frameId, 0, PT_MODE_CHILD_MODE1, PtModeButtonProc, 1, nullptr);
      FrameCreate(hdr->frameId, 0, PT_MODE_CHILD_MODE0, PtModeButtonProc, 0, nullptr);
      FrameCreate(hdr->frameId, 0x2000, PT_MODE_CHILD_TEXT, CtlTextProc, 0, nullptr);
      // Uses the refresh message for the first text too, after the children it works on have been
      // created.
      FrameSendMessage(hdr->frameId, PT_MODE_MSG_REFRESH, nullptr, nullptr);
      return 1;
    // The selector registers for no party messages: its buttons redraw themselves, but the text
    // changes only when this message is sent.
    case PT_MODE_MSG_REFRESH:
      if (FrameId text = FrameGetChild(hdr->frameId, PT_MODE_CHILD_TEXT))
        CtlTextSetCodedText(text, TextEncode(PtModeTextOf(PartyCliGetMissionMode() ? 1 : 0)));
      for (int32_t code : {(int32_t)PT_MODE_CHILD_MODE0, (int32_t)PT_MODE_CHILD_MODE1})
        if (FrameId button = FrameGetChild(hdr->frameId, code))
          FrameInvalidate(button);
      // The new text may have another width, and the selector's layout depends on it.
      FrameInvalidateLayout(hdr->frameId);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      float       x = 0;
      // Placed from left to right in this order, whatever the order of creation. Each child is
      // measured against the width still free, never less than 0, and centred in the height: after
      // two buttons 24 wide the text starts at 48, and with a height of 14 in 24 it sits at 5.
      for (int32_t code : {(int32_t)PT_MODE_CHILD_MODE0, (int32_t)PT_MODE_CHILD_MODE1, (int32_t)PT_MODE_CHILD_TEXT}) {
        const FrameId child = FrameGetChild(hdr->frameId, code);
        if (!child)
          continue;
        FramePoint s = {0, 0};
        FrameMeasure(&s, child, FramePoint{a->clientWidth > x ? a->clientWidth - x : 0, a->clientHeight});
        FrameSetRectOrigin(child, FramePoint{x, (a->clientHeight - s.y) / 2}, s);
        x += s.x;
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      // Adds up the widths and takes the greatest height, walking the children as the arrangement
      // does: two buttons of 24 by 24 and a text of 60 by 14 make 108 by 24.
      float w = 0, h = 0;
      for (int32_t code : {(int32_t)PT_MODE_CHILD_MODE0, (int32_t)PT_MODE_CHILD_MODE1, (int32_t)PT_MODE_CHILD_TEXT})
        if (FrameId child = FrameGetChild(hdr->frameId, code)) {
          FramePoint s = {0, 0};
          FrameMeasure(&s, child, FramePoint{m->availWidth > w ? m->availWidth - w : 0, m->availHeight});
          w += s.x;
          h = s.y > h ? s.y : h;
        }
      m->size[0] = w;
      m->size[1] = h;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PtInviteButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  uintptr_t  none    = 0;
  // The parameter is used directly as the pressed flag. Without one, the reference falls back to a
  // local that is lost on return, so the code below needs no test.
  uintptr_t& pressed = hdr->param ? *hdr->param : none;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      pressed = 0;
      ArtTake(&s_inviteArt, kArtInvite, GrDims{256, 64}, 21);
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      SetTip(hdr->frameId, kTextInviteTip);
      return 1;
    case FRAME_MSG_DESTROY:
      ArtDrop(&s_inviteArt);
      break;
    case FRAME_MSG_MEASURE:
      Measure(data, 22, 22);
      return 1;
    case FRAME_MSG_ENABLE:
      // The image shows the enabled state, so a change needs a redraw; the message is then passed
      // on.
      FrameInvalidate(hdr->frameId);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* build = static_cast<const FrameBuildRecord*>(data);
      if (!build)
        return 1;
      const bool enabled = FrameIsEnabled(hdr->frameId);
      // Disabled comes before pressed: image 8 is used even if the flag is still set, otherwise 7
      // while pressed and 6 at rest.
      if ((build->layers & 1u) && s_inviteArt.buttons)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_inviteArt.buttons, !enabled ? 8 : pressed ? 7 : 6,
                               0, nullptr);
      // Unlike the mode buttons, a disabled button gets no highlight under the pointer.
      if ((build->layers & (1u << kLayerHighlight)) && enabled && FrameIsMouseOver(hdr->frameId) &&
          s_inviteArt.highlight)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_inviteArt.highlight, 0, kLayerHighlight, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (m && m->button == 0) {
        pressed = 1;
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_UP: {
      // The release notifies wherever the pointer is then.
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // A release counts only after a press on this button. The flag is cleared and the redraw
      // asked for before the notification, since the owner may destroy the frame in answer to it.
      if (m && m->button == 0 && pressed) {
        pressed = 0;
        FrameInvalidate(hdr->frameId);
        FrameNotify(hdr->frameId, PT_BUTTON_NOTIFY_ACTIVATE, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      FrameInvalidate(hdr->frameId);
      return 1;
    case PT_BUTTON_MSG_ACTIVATE:
      // Sends the same notification as a finished click, without showing the pressed image.
      FrameNotify(hdr->frameId, PT_BUTTON_NOTIFY_ACTIVATE, 0, nullptr);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
