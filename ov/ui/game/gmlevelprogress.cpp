// The level progress bar ("LevelProgress"): the player's experience within
// the current step of the experience curve, the level in its text, and
// after a level gain a hint button on the side facing the screen's centre
// until the player dismisses it or spends the attribute points (flag
// preference 49 remembers it).
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmhudpanes.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// kNotifyHintClick serves twice: it is the notification taken from the hint button and the one
// sent on to this frame's parent.
enum : uint32_t {
  kChildHint       = 0,
  kChildBar        = 1,
  kBarStyles       = 0x10080,
  kBarMouseFlags   = 17,
  kBarSkin         = 4,
  kMsgBarSkin      = UI_CTL_PROGRESS_STAT_MSG_STATUS_0 + 4,
  kHintStyles      = 0x20120,
  kTextHint        = 822,
  kTextLevel       = 821,
  kStatExperience  = 0,
  kStatLevel       = 9,
  kMsgMoved        = FRAME_MSG_MOVED,
  kNotifyHintClick = 6,
  kAnnounceLevel   = 2,
};

// Allocated on create, kept in the frame's param word and freed on destroy. The bits start at 0
// and change only when a move reports a different value.
struct Level {
  FrameId  frame;
  uint32_t bits;  // GM_LEVEL_*
};

Level* Obj(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Level*>(*hdr->param) : nullptr; }

// Turns the total experience into a maximum and a value within the current step, using the step's
// bounds. An experience change leaves the level text alone; creation and a level change rewrite
// it. The Level is read only to find the bar, and the bar is checked again between messages in
// case handling one of them removed it.
void Refresh(const Level* l, bool withLevelText) {
  const FrameId bar = FrameGetChild(l->frame, kChildBar);
  if (!bar)
    return;
  // The stat's word is the experience, unsigned.
  const uint32_t experience = (uint32_t)CharCliGetStat(kStatExperience);
  uint32_t       start = 0, end = 0, maximum = 0, value = 0;
  CharDataGetSkillExperienceBounds(experience, &start, &end);
  GmLevelProgressFill(experience, start, end, &maximum, &value);
  CtlSendValue(bar, CTL_PROGRESS_MSG_SET_MAX, maximum);
  if (FrameIsValid(bar))
    CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, value);
  if (withLevelText && FrameIsValid(bar))
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED,
                     const_cast<wchar_t*>(TextEncodeF(kTextLevel, TEXT_PARAM_NUM1, CharCliGetStat(kStatLevel), 0)),
                     nullptr);
}

// Safe to repeat: showing a hint that exists or hiding one that doesn't changes nothing, so the
// flag may be set again on a second level gain without making a second button.
void ShowHint(const Level* l, bool shown) {
  const FrameId hint = FrameGetChild(l->frame, kChildHint);
  if (shown && !hint)
    FrameCreate(l->frame, kHintStyles, kChildHint, UiCtlTipBtnProc, reinterpret_cast<uintptr_t>(TextEncode(kTextHint)),
                nullptr);
  else if (!shown && hint)
    FrameDestroy(hint);
}

void Arrange(const Level* l, const FrameArrangeRecord* a) {
  const float w = a->clientWidth, h = a->clientHeight;
  if (FrameId bar = FrameGetChild(l->frame, kChildBar))
    FrameSetRectOrigin(bar, FramePoint{0, 0}, FramePoint{w, h});
  const FrameId hint = FrameGetChild(l->frame, kChildHint);
  if (!hint)
    return;
  // The hint is measured at its natural size first. GmLevelHintPlace then picks the position and
  // may give another width, while the measured height is kept.
  FramePoint size = {0, 0};
  FrameMeasureUnbounded(&size, hint);
  float x, y, width;
  GmLevelHintPlace(l->bits, w, h, size.x, size.y, &x, &y, &width);
  FrameSetRectOrigin(hint, FramePoint{x, y}, FramePoint{width, size.y});
}

}  // namespace

int GmLevelProgressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Level* l = Obj(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!l, "!obj");
      // Stored before the children are created, so a notification they send meanwhile finds the
      // object.
      l           = new Level{hdr->frameId, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(l);
      FrameSetMouseFlags(l->frame, 0, ~0u);
      if (FrameId bar = FrameCreate(l->frame, kBarStyles, kChildBar, UiCtlProgressStatProc, 0, nullptr)) {
        FrameSetMouseFlags(bar, kBarMouseFlags, 0);
        CtlSendValue(bar, kMsgBarSkin, kBarSkin);
      }
      // The preference outlives the frame, so a hint that was not dismissed comes back when the
      // bar is created again.
      if (PrefGetFlag(GM_LEVEL_PREF_HINT))
        ShowHint(l, true);
      // No stat message has been heard yet, so the first values and the level text are fetched
      // here.
      Refresh(l, true);
      FrameRegisterMessage(l->frame, CHAR_UI_ATTRIB_POINTS);
      FrameRegisterMessage(l->frame, CHAR_UI_STAT);
      FrameRegisterMessage(l->frame, PREF_MSG_FLAG);
      break;
    }
    case FRAME_MSG_DESTROY:
      // Clearing the word makes Obj return null for later messages, which is why the other cases
      // test l.
      delete l;
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!l || !n)
        break;
      if (n->childCode == kChildBar && n->notifyId == FRAME_NOTIFY_CLICK && n->value == 0) {
        const uint32_t agent = CharCliAgentGetControlled();
        // The controlled agent's id alone isn't enough: it must also be valid in the agent view
        // before it is targeted. The announcement is sent only while its key is held.
        if (agent && AvValidate(agent)) {
          AvSelectTarget(agent);
          if (GmChatIsAnnounceKeyHeld())
            CharCliAnnounce(kAnnounceLevel, agent);
        }
      } else if (n->childCode == kChildHint && n->notifyId == kNotifyHintClick) {
        // The parent may destroy this bar while it handles the click, and l with it. The copied id
        // allows the check afterwards, and returning 1 keeps the message from going on to the next
        // procedure.
        const FrameId frame = l->frame;
        FrameNotify(frame, kNotifyHintClick, 0, nullptr);
        if (FrameIsValid(frame))
          PrefSetFlag(GM_LEVEL_PREF_HINT, 0);
        return 1;
      }
      break;
    }
    case kMsgMoved: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      if (!l || !m)
        break;
      const uint32_t bits = GmLevelProgressBits(m->x, m->y, m->width, m->height, m->parentWidth, m->parentHeight);
      // The bits choose the hint's side, so a move that leaves them unchanged needs no new size or
      // layout.
      if (bits != l->bits) {
        l->bits = bits;
        FrameInvalidateSize(l->frame);
        FrameInvalidateLayout(l->frame);
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (l && data)
        Arrange(l, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_MEASURE:
      if (l && data) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        GmLevelProgressMeasure(m->availWidth, m->availHeight, &m->size[0], &m->size[1]);
        return 1;
      }
      break;
    case CHAR_UI_ATTRIB_POINTS: {
      const auto* w = static_cast<const uint32_t*>(data);
      // Spending some of the points isn't enough: a second word of 3 keeps the hint, and 0 clears
      // it.
      if (l && w && w[1] == 0)
        PrefSetFlag(GM_LEVEL_PREF_HINT, 0);
      break;
    }
    case CHAR_UI_STAT: {
      if (!l)
        break;
      // The data is the stat's number itself, not a pointer. Experience is number 0 and so arrives
      // as null data; a null check here would drop its updates.
      const uint32_t stat = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (stat == kStatExperience) {
        Refresh(l, false);
      } else if (stat == kStatLevel) {
        Refresh(l, true);
        // Checked through hdr, since l may be gone after Refresh. The button isn't made here but
        // in the PREF_MSG_FLAG case, when the flag's change is reported.
        if (FrameIsValid(hdr->frameId))
          PrefSetFlag(GM_LEVEL_PREF_HINT, 1);
      }
      break;
    }
    case PREF_MSG_FLAG: {
      const auto* m = static_cast<const PrefFlagMsg*>(data);
      if (l && m && m->id == GM_LEVEL_PREF_HINT) {
        ShowHint(l, m->value != 0);
        // A new button has no position until Arrange runs, so the layout is requested after the
        // hint is shown or removed.
        if (FrameIsValid(hdr->frameId))
          FrameInvalidateLayout(hdr->frameId);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
