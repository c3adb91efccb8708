// The score summary (the game view's child 100): one line of text, or two
// sides in their team colours over it, with a highlight flashing on a side
// whose text changed.
#include <cwchar>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/score/scorebox.h"

namespace {

// State of one summary frame, made on create and freed on destroy. The texts are copies from the
// last payload, kept so that the next one can be compared with them; hasA and hasB tell a null
// text from an empty one.
struct Summary {
  FrameId      frame = 0;
  std::wstring textA, textB;
  bool         hasA = false, hasB = false;
};

// Finds the text child or makes it, so repeated builds reuse it and the effects are set just once.
// The result is null if the child cannot be made.
FrameId SideText(FrameId frame, int32_t code, uint32_t styles) {
  FrameId child = FrameGetChild(frame, code);
  if (!child) {
    child = FrameCreate(frame, styles, code, CtlTextProc, 0, nullptr);
    if (child)
      CtlSendValue(child, CTLTEXT_MSG_SET_EFFECTS, 8);
  }
  return child;
}

// A null or empty text clears the frame, so the coded call gets only non-empty strings.
void SetText(FrameId text, const wchar_t* coded) {
  if (coded && *coded)
    CtlTextSetCodedText(text, coded);
  else
    CtlTextSetText(text, L"");
}

// Either colour being nonzero picks the form with two sides. With both zero the sides are
// destroyed and textA alone is shown in white; textB is not used then.
void Build(Summary* s, const ScoreSummaryMsg& m) {
  if (m.colorA || m.colorB) {
    const struct {
      int32_t        code;
      uint32_t       styles, colorId;
      const wchar_t* text;
    } sides[2] = {{SCORE_SUMMARY_CHILD_A, 0xA2300, m.colorA, m.textA}, {SCORE_SUMMARY_CHILD_B, 0xA8300, m.colorB, m.textB}};
    for (const auto& side : sides)
      if (FrameId text = SideText(s->frame, side.code, side.styles)) {
        SetText(text, side.text);
        // A zero id for one side leaves that text's colour as it is.
        if (side.colorId) {
          const uint32_t argb = ConstColorGetArgb(side.colorId);
          CtlTextSetColor(text, &argb);
        }
        FrameSetTextStyle(text, 10);
      }
  } else {
    for (int32_t code : {(int32_t)SCORE_SUMMARY_CHILD_A, (int32_t)SCORE_SUMMARY_CHILD_B})
      if (FrameId side = FrameGetChild(s->frame, code))
        FrameDestroy(side);
    if (FrameId line = SideText(s->frame, SCORE_SUMMARY_CHILD_LINE, 0xA4300)) {
      SetText(line, m.textA);
      const uint32_t white = 0xFFFFFFFF;
      CtlTextSetColor(line, &white);
      FrameSetTextStyle(line, 8);
    }
  }
}

void Flash(Summary* s, uint32_t side) {
  const FrameId text = FrameGetChild(s->frame, side ? SCORE_SUMMARY_CHILD_B : SCORE_SUMMARY_CHILD_A);
  if (!text)
    return;
  MathRect rect, own;
  FrameGetRect(&rect, text);
  FrameGetClientRect(&own, s->frame);
  // Moves the rect to the frame's own origin: a left edge at 110 in a client area that starts at
  // 100 becomes 10.
  rect.x0 -= own.x0;
  rect.x1 -= own.x0;
  rect.y0 -= own.y0;
  rect.y1 -= own.y0;
  float x, y, size;
  GmScoreFlashPlace(side, rect, &x, &y, &size);
  const int32_t code = side ? SCORE_SUMMARY_CHILD_FLASH_B : SCORE_SUMMARY_CHILD_FLASH_A;
  // An effect still there from an earlier change is removed first, so the highlight starts anew
  // under the same child code.
  if (FrameId old = FrameGetChild(s->frame, code))
    FrameDestroy(old);
  if (FrameId effect =
          FrameCreate(s->frame, 0x20, code, CompassQuestEffectProc, CompassQuestEffectSide(size), nullptr))
    FrameSetRectOrigin(effect, FramePoint{x - 0.5f, y - 0.5f}, FramePoint{1, 1});
}

void Store(Summary* s, const ScoreSummaryMsg& m) {
  s->hasA  = m.textA != nullptr;
  s->hasB  = m.textB != nullptr;
  s->textA = m.textA ? m.textA : L"";
  s->textB = m.textB ? m.textB : L"";
}

// An absent child gives a zero size, so the callers need no case of their own for it.
FramePoint MeasureChild(FrameId frame, int32_t code, float w, float h) {
  FramePoint size = {};
  if (FrameId child = FrameGetChild(frame, code))
    FrameMeasure(&size, child, FramePoint{w, h});
  return size;
}

}  // namespace

int GmScoreSummaryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Summary* s = hdr->param ? reinterpret_cast<Summary*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      s           = new Summary;
      s->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      // The first payload is built without a flash, as there is no earlier text to compare it
      // with.
      if (c && c->createParam) {
        const auto& m = *reinterpret_cast<const ScoreSummaryMsg*>(c->createParam);
        Store(s, m);
        Build(s, m);
      } else {
        LogMsg(1, "Score summary: created without a payload");
      }
      FrameSetMouseFlags(s->frame, 0, ~0u);
      return 1;
    }
    // Once the stored pointer is zero, a later message finds s null and is passed on.
    case FRAME_MSG_DESTROY:
      delete s;
      *hdr->param = 0;
      break;
    case FRAME_MSG_EX:
      if (s) {
        if (!data) {
          LogMsg(1, "Score summary: a payload missing");
          return 1;
        }
        const auto& m = *static_cast<const ScoreSummaryMsg*>(data);
        // Build comes first because Flash measures the text frames, and Store comes last because
        // it replaces the texts compared here. A side flashes only if it had a text before, has
        // one now and the two differ; if A's text changes while B's stays the same, A flashes
        // alone.
        Build(s, m);
        if (m.colorA || m.colorB) {
          if (s->hasA && m.textA && wcscmp(s->textA.c_str(), m.textA) != 0)
            Flash(s, 0);
          if (s->hasB && m.textB && wcscmp(s->textB.c_str(), m.textB) != 0)
            Flash(s, 1);
        }
        Store(s, m);
        FrameInvalidateLayout(s->frame);
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (s) {
        const auto*      a  = static_cast<const FrameArrangeRecord*>(data);
        const float      w = a->clientWidth, h = a->clientHeight;
        const FramePoint a4 = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_LINE, w, h);
        // Each side is measured at half the width, so a text that wraps there reports the height
        // it needs beside the other.
        const FramePoint sa = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_A, w / 2, h);
        const FramePoint sb = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_B, w / 2, h);
        MathRect         r[3];
        GmScoreSummaryArrange(w, a4.y, sa.y, sb.y, r);
        const int32_t codes[3] = {SCORE_SUMMARY_CHILD_A, SCORE_SUMMARY_CHILD_B, SCORE_SUMMARY_CHILD_LINE};
        for (int i = 0; i < 3; ++i)
          if (FrameId child = FrameGetChild(s->frame, codes[i]))
            FrameSetRectOrigin(child, FramePoint{r[i].x0, r[i].y0}, FramePoint{r[i].x1, r[i].y1});
        return 1;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (s) {
        const auto*      m  = static_cast<const FrameMeasureRecord*>(data);
        const FramePoint a4 = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_LINE, m->availWidth, m->availHeight);
        const FramePoint sa = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_A, m->availWidth / 2, m->availHeight);
        const FramePoint sb = MeasureChild(s->frame, SCORE_SUMMARY_CHILD_B, m->availWidth / 2, m->availHeight);
        m->size[0]          = m->availWidth;
        // The line's height plus that of the taller side: 20 with sides of 14 and 16 gives 36.
        m->size[1]          = a4.y + (sa.y > sb.y ? sa.y : sb.y);
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
