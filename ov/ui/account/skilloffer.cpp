// The concise skill text offer: one skill's description in both forms side by
// side, and the player's choice kept in the preferences. Either answer ends
// the pending offer.
#include <initializer_list>

#include "base/rtl/err.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmskill.h"

namespace {

enum : uint32_t {
  // Preference flag that holds the answer: 1 for concise descriptions, 0 for full ones.
  FLAG_CONCISE_SKILLS = 50,
  FLAG_OFFER_PENDING  = 37,
  CLASS_STYLES        = 0x30,
  BUTTON_STYLES       = 0x20300,
  TEXT_STYLES         = 0x300,
  EXAMPLE_SKILL       = 345,
  TEXT_CONCISE        = 81865,
  TEXT_FULL           = 81866,
  TEXT_EXPLAIN        = 81867,
  TEXT_CONCISE_SAMPLE = 81868,
  TEXT_FULL_SAMPLE    = 81869,
  MIN_TEXT_WIDTH      = 400,
};
// These codes also index sizes[5] in Measure, so they must stay within 0 to 4 without gaps or
// duplicates.
enum : int32_t { CHILD_CONCISE = 0, CHILD_FULL = 1, CHILD_EXPLAIN = 2, CHILD_CONCISE_SAMPLE = 3, CHILD_FULL_SAMPLE = 4 };
// The first two go out to the parent and BUTTON_PRESSED comes in from a child button.
// NOTIFY_CONCISE and BUTTON_PRESSED share the value 6 but travel in opposite directions.
enum : uint32_t { NOTIFY_CONCISE = 6, NOTIFY_FULL = 7, BUTTON_PRESSED = 6 };

struct Offer {
  FrameId frame;
};

// Fills the given text with the example skill's name and its description in the requested form, so
// both samples differ only in wording for the same skill.
const wchar_t* Sample(uint32_t textId, bool concise) {
  const wchar_t* name = TextEncode(ConstSkillGet(EXAMPLE_SKILL)->name);
  return TextEncodeF(textId, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1,
                     GmSkillGetDescription(EXAMPLE_SKILL, concise), 0);
}

// Stores a new Offer in the frame's param slot, which must still be empty; the FRAME_MSG_DESTROY
// case deletes it and zeroes the slot. The children get the codes by which Arrange, Measure and
// the notify case find them.
void Create(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  Offer* offer = new Offer{hdr->frameId};
  *hdr->param  = (uintptr_t)offer;
  FrameId f    = hdr->frameId;
  FrameCreate(f, BUTTON_STYLES, CHILD_CONCISE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CONCISE), nullptr);
  FrameCreate(f, BUTTON_STYLES, CHILD_FULL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_FULL), nullptr);
  FrameCreate(f, TEXT_STYLES, CHILD_EXPLAIN, CtlTextMlProc, (uintptr_t)TextEncode(TEXT_EXPLAIN), nullptr);
  FrameCreate(f, TEXT_STYLES, CHILD_CONCISE_SAMPLE, CtlTextMlProc, (uintptr_t)Sample(TEXT_CONCISE_SAMPLE, true),
              nullptr);
  FrameCreate(f, TEXT_STYLES, CHILD_FULL_SAMPLE, CtlTextMlProc, (uintptr_t)Sample(TEXT_FULL_SAMPLE, false), nullptr);
}

// Both preferences are written before the parent is told, so a handler that reads them sees the
// new choice and no pending offer.
void Choose(FrameId frame, bool concise) {
  PrefSetFlag(FLAG_CONCISE_SKILLS, concise ? 1 : 0);
  PrefSetFlag(FLAG_OFFER_PENDING, 0);
  FrameNotify(frame, concise ? NOTIFY_CONCISE : NOTIFY_FULL, 0, nullptr);
  // The parent may already have destroyed the dialog while handling the notification, so the frame
  // is checked before it is destroyed here.
  if (FrameIsValid(frame) && !FrameIsDestroying(frame))
    FrameDestroy(frame);
}

// From the top down: explanation, full sample, "keep full", concise sample,
// "choose concise"; l is the line height.
const struct Step {
  int32_t child;
  float   gapBefore;  // in lines
  bool    text;
} kSteps[] = {
    {CHILD_EXPLAIN, 0, true},      {CHILD_FULL_SAMPLE, 2, true}, {CHILD_FULL, 1, false},
    {CHILD_CONCISE_SAMPLE, 2, true}, {CHILD_CONCISE, 1, false},
};

// Places the children in kSteps order. Each placement takes its height off the top of m, so the
// next child lands below it; texts fill the width and buttons keep to the left.
void Arrange(FrameId frame, const FrameArrangeRecord* a) {
  const float l = FrameGetFontHeight(frame);
  MathRect    m = {0, 0, a->clientWidth, a->clientHeight};
  for (const Step& s : kSteps) {
    // The explanation has a gap of 0 and starts at the very top.
    if (s.gapBefore)
      FrameMarginsInset(s.gapBefore * l, TOP, &m);
    FrameMarginsParams p = {};
    FrameMarginsPlace(FrameGetChild(frame, s.child), MARGINS_CONSUME_V | TOP | (s.text ? FILL_H : LEFT), &m, &p);
  }
}

// Buttons are measured first because the wider one can raise the width at which the texts wrap.
// With 100 available and buttons 120 and 450 wide, the texts are measured at 450; with both under
// 400 they get 400, even though that exceeds the space offered.
void Measure(FrameId frame, const FrameMeasureRecord* r) {
  const float l     = FrameGetFontHeight(frame);
  FramePoint  avail = {r->availWidth, r->availHeight};
  FramePoint  sizes[5];
  float       w = MIN_TEXT_WIDTH;
  for (int32_t button : {CHILD_CONCISE, CHILD_FULL}) {
    FrameMeasure(&sizes[button], FrameGetChild(frame, button), avail);
    if (sizes[button].x > w)
      w = sizes[button].x;
  }
  for (int32_t text : {CHILD_EXPLAIN, CHILD_CONCISE_SAMPLE, CHILD_FULL_SAMPLE})
    FrameMeasure(&sizes[text], FrameGetChild(frame, text), FramePoint{w, r->availHeight});
  // The 6 lines are the sum of the gaps in kSteps, 0 + 2 + 1 + 2 + 1. A changed gap there needs
  // the same change here, or the measured height no longer fits the arrangement.
  float width = 0, height = 6 * l;
  for (const FramePoint& s : sizes) {
    if (s.x > width)
      width = s.x;
    height += s.y;
  }
  r->size[0] = width;
  r->size[1] = height;
}

}  // namespace

int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= CLASS_STYLES;
      return 1;
    case FRAME_MSG_CREATE:
      Create(hdr);
      return 0;
    case FRAME_MSG_CREATED:
      FrameSubclass(hdr->frameId, UiCtlDlgProc, 0);
      break;
    case FRAME_MSG_DESTROY:
      ASSERTMSG(*hdr->param, "ptr");
      delete reinterpret_cast<Offer*>(*hdr->param);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
      // Other children and other notifications fall through to the next procedure.
      if (rec->notifyId == BUTTON_PRESSED && (rec->childCode == CHILD_CONCISE || rec->childCode == CHILD_FULL)) {
        // Choose can destroy this frame, so the case returns at once without touching it again.
        Choose(hdr->frameId, rec->childCode == CHILD_CONCISE);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(hdr->frameId, static_cast<const FrameMeasureRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
