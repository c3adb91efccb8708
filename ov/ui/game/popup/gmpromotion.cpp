// The promotion notice (GmPromotionProc, the game view's child 270): an
// account promotion the server announces, plain in the middle of the screen
// or with a date and a countdown in the lower left corner. Its text's link
// opens the retailer's pages of the account's feature or the root frame's
// dialog. A promotion the client has no row for gives no panel.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/ui.h"

namespace {

enum : int32_t { kChildText = 0 };
enum : uint32_t {
  kTimerCount = 0,
  kTimerGone  = 1,  // destroyed after a link's notification, or unusable data
  kTextStyles = 0x280,
};
constexpr float kTextWidth = 400.0f;

struct Promotion {
  FrameId      frame;
  GmPromoState state;
  bool         gone;
};

Promotion* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Promotion*>(*hdr->param) : nullptr; }

bool Holds(uint32_t feature, void*) { return GcApiGetAccountFeatureCount((uint16_t)feature) != 0; }

// A text parameter of the plan as coded text.
const wchar_t* Arg(const GmPromoArg& a, std::wstring* keep) {
  switch (a.kind) {
    case GM_PROMO_ARG_TEXT: *keep = TextEncode(a.value); break;
    case GM_PROMO_ARG_DATE: *keep = ConstTimeFormatDate(TimeSecondsToFileTime(a.value)); break;
    case GM_PROMO_ARG_HOURS: {
      const std::wstring h = TextEncodeF(GM_PROMO_TEXT_HOURS_UNIT, TEXT_PARAM_NUM1, a.value / 3600, 0);
      const std::wstring m = TextEncodeF(GM_PROMO_TEXT_MINUTES_UNIT, TEXT_PARAM_NUM1, a.value % 3600 / 60, 0);
      *keep = TextEncodeF(GM_PROMO_TEXT_HOURS, TEXT_PARAM_SEG1, h.c_str(), TEXT_PARAM_SEG1 + 1, m.c_str(), 0);
      break;
    }
    default:
      *keep = TextEncodeF(GM_PROMO_TEXT_SECONDS, TEXT_PARAM_NUM1, a.value, TEXT_PARAM_SEG1,
                          TextEncode(GM_PROMO_TEXT_SECONDS_UNIT), 0);
      break;
  }
  return keep->c_str();
}

// One part of the plan: its text id with up to four parameters, numbers as
// they are and the others as nested coded texts, each passed with the type
// the encoder reads.
template <class... A>
const wchar_t* Encode(const GmPromoPart& p, std::wstring* keep, uint32_t i, A... a) {
  if constexpr (sizeof...(A) >= 8) {
    return TextEncodeF(p.text, a..., 0);
  } else {
    if (i >= p.argCount || i >= 4)
      return TextEncodeF(p.text, a..., 0);
    const GmPromoArg& g = p.args[i];
    if (g.kind == GM_PROMO_ARG_NUMBER)
      return Encode(p, keep, i + 1, a..., (unsigned)g.param, (unsigned)g.value);
    return Encode(p, keep, i + 1, a..., (unsigned)g.param, Arg(g, &keep[i]));
  }
}

std::wstring EncodePart(const GmPromoPart& p) {
  std::wstring keep[4];
  return Encode(p, keep, 0);
}

void BuildText(Promotion* p, float elapsed) {
  p->state.seconds = GmPromotionStep(p->state.seconds, elapsed);
  GmPromoPlan plan;
  GmPromotionPlan(p->state, &plan);
  std::wstring text;
  for (uint32_t i = 0; i < plan.partCount; ++i) {
    const std::wstring part = EncodePart(plan.parts[i]);
    text                    = i ? std::wstring(TextConcatCoded(text.c_str(), part.c_str())) : part;
  }
  if (FrameId child = FrameGetChild(p->frame, kChildText))
    FrameSendMessage(child, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(text.c_str()), nullptr);
  FrameKillTimer(p->frame, kTimerCount);
  if (GmPromotionCounts(p->state.type, p->state.seconds))
    FrameSetTimer(p->frame, kTimerCount, 1.0f);
}

// Unusable data: hidden, and gone once the current message is over.
void Refuse(Promotion* p) {
  p->gone = true;
  FrameShow(p->frame, false);
  FrameSetTimer(p->frame, kTimerGone, 0);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  ASSERTMSG(c && c->createParam, "msg.createParam");
  const auto* create = reinterpret_cast<const GmPromotionCreate*>(c->createParam);
  Promotion*  p      = new Promotion{hdr->frameId, {GM_PROMO_TYPES, GM_PROMO_FEATURE_NONE, GM_PROMO_ROWS, 0, 0, 0}, false};
  *hdr->param        = reinterpret_cast<uintptr_t>(p);
  const uint32_t* w  = static_cast<const uint32_t*>(create->payload);
  if (!w || create->type >= GM_PROMO_TYPES) {
    LogMsg(2, "Promotion notice: announcement of kind %u refused", create->type);
    Refuse(p);
    return;
  }
  GmPromoState& s = p->state;
  s.type          = create->type;
  s.feature       = GmPromotionPickFeature(Holds, nullptr);
  s.promotion     = w[0];
  if (s.type == GM_PROMO_TYPE_TIMED) {
    s.startTime = w[3];
    s.seconds   = (float)w[1];
  } else if (s.type == GM_PROMO_TYPE_COUNTDOWN) {
    s.seconds = (float)w[1];
    s.flag    = w[2];
    if (s.flag) {
      const uint32_t first = AccountCliPromotionGetCurrent();
      if (first != ACCOUNT_PROMOTIONS)
        s.promotion = first;
    }
  }
  if (!GmPromotionGetRow(s.promotion)) {
    LogMsg(2, "Promotion notice: promotion %u refused", s.promotion);
    Refuse(p);
    return;
  }
  FrameCreate(p->frame, kTextStyles, kChildText, CtlTextMlProc, (uintptr_t)TextEncode(1), nullptr);
  BuildText(p, 0);
}

void OnLink(Promotion* p) {
  const uint32_t count = GmPromotionLinkAddresses(p->state.feature);
  if (count) {
    for (uint32_t i = 0; i < count; ++i)
      UiOpenUrl(GmPromotionLinkAddress(p->state.feature, i));
    return;
  }
  uint32_t one = 1;
  FrameBroadcastMessage(GM_PROMO_ROOT_DIALOG_MSG, &one, nullptr);
  // The text control is still inside its notification: the panel goes once
  // it has returned.
  if (FrameIsValid(p->frame) && !p->gone) {
    p->gone = true;
    FrameSetTimer(p->frame, kTimerGone, 0);
  }
}

}  // namespace

int GmPromotionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      Promotion*  p = Rec(hdr);
      if (!t || !p)
        return 1;
      if (t->timerId == kTimerGone) {
        FrameDestroy(p->frame);
      } else if (t->timerId == kTimerCount && !p->gone) {
        BuildText(p, t->elapsed);
      }
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      Promotion*  p = Rec(hdr);
      if (n && p && !p->gone && n->childCode == kChildText && n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK) {
        OnLink(p);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText); a && text)
        FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const int   rc = FrameCallNextProc(hdr, data, result);
      const auto* m  = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return rc;
      FramePoint size = {0, 0};
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
        FrameMeasure(&size, text, FramePoint{kTextWidth, 100000.0f});
      m->size[0] = size.x;
      m->size[1] = size.y;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
