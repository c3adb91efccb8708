// The hint panel (GmHintProc, the panels of the game view's queue "Hint"):
// a short tutorial text with a picture or the skill of one of the player's
// skill bar slots; it fades in, stays its display time, fades out, and while
// shown the windows it speaks of (the skill bar's slot) are told. A panel
// faded out is destroyed: hints of ever new ids do not pile up.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charentry.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/uiplace.h"

namespace {

// Shows one tutorial hint per panel and destroys the panel after its fade. OnCreate builds either
// a picture or a skill image beside the text and notes the display time, which may stay open until
// the text control reports its text decoded. Showing therefore needs two things in either order,
// the queue's kMsgShow and a known time, and whichever comes last calls Show. The timer or
// kMsgHide then starts a fade that ends in the frame's destruction, which frees the Hint record.
// MEASURE and ARRANGE share Picture to learn which image there is and how much room it takes.
enum : int32_t { kChildText = 0, kChildPicture = 1, kChildSkill = 2 };
enum : uint32_t {
  kTimerShown = 0,
  kMsgShow = 70,
  kMsgHide = 71,
  kTextOp = 7,
  kTextureFlags = 18,
  kMaterialFlags = 0x3E0,
};

// One for each panel, reached through hdr->param from OnCreate until FRAME_MSG_DESTROY deletes it.
struct Hint {
  FrameId  frame;
  // 0 means not known yet, and Show is held back while it is.
  float    seconds;
  uint32_t number;
  bool     left;  // the picture on the left
};

Hint* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Hint*>(*hdr->param) : nullptr; }

// The picture child and its side (0: none).
FrameId Picture(FrameId frame, float* side) {
  // OnCreate makes at most one of the two images, so the order of the tests decides nothing.
  if (FrameId p = FrameGetChild(frame, kChildPicture)) {
    *side = GM_HINT_PICTURE;
    return p;
  }
  if (FrameId s = FrameGetChild(frame, kChildSkill)) {
    *side = GM_HINT_SKILL;
    return s;
  }
  *side = 0;
  return 0;
}

void Show(Hint* h) {
  // Drops a timer still running from an earlier Show, so the display time counts from this one.
  FrameKillTimer(h->frame, kTimerShown);
  FrameFadeOpacity(h->frame, 0, 1, GM_POPUP_FADE_SECONDS, 0);
  FrameSetTimer(h->frame, kTimerShown, GmHintTimerSeconds(h->seconds));
  // A local copy, because the broadcast hands its receivers a pointer.
  uint32_t number = h->number;
  FrameBroadcastMessage(GM_HINT_SHOWN_MSG, &number, nullptr);
  if (FrameIsValid(h->frame))
    FrameBringToFront(h->frame);
}

// The picture of a file: none (logged) when the file gives no texture.
void CreatePicture(Hint* h, uint32_t fileId) {
  // The id is checked before it is turned into a name and a texture is asked for.
  if (!GmPopupFileIdIsValid(fileId)) {
    LogMsg(2, "Hint: picture file %u refused", fileId);
    return;
  }
  wchar_t name[3];
  FileIdToName(fileId, name);
  HGrTexture texture = GrTextureLoad(name, 0);
  if (!texture) {
    LogMsg(2, "Hint: no picture of file %u", fileId);
    return;
  }
  const unsigned op       = kTextOp;
  const uint32_t flags    = kTextureFlags;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, kMaterialFlags, 0);
  // Released before the material is checked, so the failing path does not leak the texture either.
  HandleRelease(texture);
  if (!material) {
    LogMsg(2, "Hint: no material of file %u", fileId);
    return;
  }
  // If the frame cannot be made the hint goes on without a picture, and the material is still
  // released below.
  if (FrameId img = FrameCreate(h->frame, 0x8000, kChildPicture, CtlImgProc, 0, nullptr)) {
    FrameSetMouseFlags(img, 0, ~0u);
    CtlImgDescription desc = {material, 1, 1, 0, 0, (uint32_t)GM_HINT_PICTURE, (uint32_t)GM_HINT_PICTURE};
    FrameSendMessage(img, CTL_IMG_MSG_SET_IMAGE, &desc, nullptr);
  }
  HandleRelease(material);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  ASSERTMSG(c && c->createParam, "msg.createParam");
  const auto* msg = reinterpret_cast<const CharCliHintMsg*>(c->createParam);
  // The given time may come out as 0, which leaves it to the decoded text. The side starts as left
  // and holds until a FRAME_MSG_MOVED tells otherwise.
  Hint*       h   = new Hint{hdr->frameId, GmHintSecondsFromMs(msg->ms), msg->c, true};
  *hdr->param     = reinterpret_cast<uintptr_t>(h);
  FrameSetTextStyle(h->frame, 7);
  uint32_t slot = 0;
  // A hint number that stands for a skill bar slot shows that slot's skill; the message's picture
  // file is used only for the other numbers.
  if (!GmHintSkillSlot(h->number, &slot)) {
    if (msg->b)
      CreatePicture(h, msg->b);
  } else if (const uint32_t agent = CharCliAgentGetControlled()) {
    // Without a controlled agent there is no skill bar to read: text only.
    uint32_t skill = 0, copy = 0;
    // skill stays 0 for an empty slot, and the hint then has no image.
    CharCliGetHotKeySkill(agent, slot, &skill, &copy);
    if (skill)
      if (FrameId image = FrameCreate(h->frame, 0, kChildSkill, GmCtlSkillImageProc, 0, nullptr)) {
        FrameSetMouseFlags(image, 0, ~0u);
        FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, (void*)(uintptr_t)skill, nullptr);
      }
  }
  FrameId text = 0;
  if (msg->text && *msg->text) {
    // An unsound text costs the hint only its text: the panel and its picture are still made.
    if (TextValidateCoded(msg->text)) {
      if ((text = FrameCreate(h->frame, 0x300, kChildText, CtlTextMlProc, (uintptr_t)msg->text, nullptr)))
        FrameSetMouseFlags(text, 0, ~0u);
    } else {
      LogMsg(2, "Hint: an unsound text left out");
    }
  }
  // Without a text no decoded text gives the time: that of an empty text,
  // rather than holding every queue.
  if (!text && h->seconds == 0)
    h->seconds = GmTextDisplaySeconds(L"");
  // Invisible until Show, which may have to wait for the decoded text.
  FrameSetOpacity(h->frame, 0);
}

}  // namespace

int GmHintProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = UiCtlHintProc;
      return 1;
    }
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      Hint*       h = Rec(hdr);
      // Only the text child's decoding matters, and only while the time is open. A time given with
      // the hint is kept, and a second decoding does not change the first one's result.
      if (!n || !h || n->childCode != kChildText || n->notifyId != CTL_TEXTML_NOTIFY_DECODED || h->seconds != 0)
        break;
      CArray<wchar_t> decoded;
      FrameSendMessage(n->childId, CTL_TEXTML_MSG_GET_DECODED_TEXT, nullptr, &decoded);
      // An array without elements is replaced by an empty string, so the time is always worked out
      // from a valid text.
      h->seconds = GmTextDisplaySeconds(decoded.Count() ? decoded.Ptr() : L"");
      // A kMsgShow that came before the decoding was passed over for want of a time; if the queue
      // already holds this panel active, the showing is made up for here.
      uint32_t active = 0;
      FrameNotify(h->frame, UI_QUEUE_NOTIFY_IS_ACTIVE, 0, &active);
      if (active)
        Show(h);
      return 1;
    }
    case kMsgShow:
      // With the time still 0 nothing starts here; the decoded notification will call Show.
      if (Hint* h = Rec(hdr))
        if (h->seconds != 0)
          Show(h);
      return 1;
    case kMsgHide:
      if (result)
        *static_cast<uint32_t*>(result) = 0;
      if (Hint* h = Rec(hdr)) {
        // Without this the timer could fire during the fade, start a second one and dequeue the
        // panel.
        FrameKillTimer(h->frame, kTimerShown);
        FrameFadeOpacity(h->frame, 1, 0, GM_POPUP_FADE_SECONDS, FRAME_FADE_DESTROY);
      }
      return 1;
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      Hint*       h = Rec(hdr);
      if (t && h && t->timerId == kTimerShown) {
        FrameKillTimer(h->frame, kTimerShown);
        // The frame goes only when the fade ends, so the record can still be used for the
        // notification below.
        FrameFadeOpacity(h->frame, 1, 0, GM_POPUP_FADE_SECONDS, FRAME_FADE_DESTROY);
        FrameNotify(h->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MOVED: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      Hint*       h = Rec(hdr);
      if (m && h) {
        // The side is chosen by the panel's centre: at x 100 and width 200 that is 200, compared
        // with the parent's width.
        const bool left = GmHintPictureOnLeft(m->x + m->width * 0.5f, m->parentWidth);
        // Layout is redone only when the side changes, not on every move.
        if (left != h->left) {
          h->left = left;
          FrameInvalidateSize(h->frame);
          FrameInvalidateLayout(h->frame);
        }
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Hint*       h = Rec(hdr);
      if (!a || !h)
        return 1;
      const float w = a->clientWidth > 0 ? a->clientWidth : 0, height = a->clientHeight > 0 ? a->clientHeight : 0;
      float       side = 0;
      float       x = 0, textWidth = w;
      if (FrameId pic = Picture(h->frame, &side)) {
        // Example with a width of 300, a side of 64 and a gap of 8: used is 72 and the text gets
        // 228. On the left the picture is at 0 and the text at 72; on the right the picture is at
        // 236 and the text at 0. At a width of 40 the picture shrinks to 40 and the text gets 0,
        // never a negative width.
        const float s = side < w ? side : w;
        FrameSetRectOrigin(pic, FramePoint{h->left ? 0 : w - s, height - s}, FramePoint{s, s});
        const float used = s + GM_HINT_GAP < w ? s + GM_HINT_GAP : w;
        x                = h->left ? used : 0;
        textWidth        = w - used;
      }
      if (FrameId text = FrameGetChild(h->frame, kChildText))
        FrameSetRectOrigin(text, FramePoint{x, 0}, FramePoint{textWidth, height});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      Hint*       h = Rec(hdr);
      if (!m || !m->size || !h)
        return 1;
      float side = 0;
      // Called for side alone, which is 0 without an image; the gap then falls away too.
      Picture(h->frame, &side);
      const float room = m->availWidth - (side > 0 ? side + GM_HINT_GAP : 0);
      FramePoint  text = {0, 0};
      // The text is measured at the width left beside the image, with a height limit large enough
      // not to bind.
      if (FrameId t = FrameGetChild(h->frame, kChildText))
        FrameMeasure(&text, t, FramePoint{room > 0 ? room : 0, 10000.0f});
      // Joins the image's side and the text's extent into the panel's size.
      GmHintMeasure(side, text.x, text.y, m->size);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
