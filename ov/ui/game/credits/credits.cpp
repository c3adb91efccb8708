// The credits categories: the credits control's list shows one chapter's
// rows of the credits table, each a CreditsCategory entry with its title,
// subtitle, full-width lines and names in two columns. The lines and names
// are decoded texts split at ";".
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/credits/credits.h"
#include "ov/ui/game/credits/creditsrules.h"

namespace {

// Fills the credits list with one entry per row of a chapter and lays out each entry's texts.
// CreditsShowChapter empties the list and passes every row to a new CCreditsCategory as its
// creation parameter. The entry creates its title and subtitle at once, while lines and names are
// first decoded and arrive through OnText, which creates, refills or destroys child texts. Place
// then serves both measuring and arranging. Child codes tie it together: they select a text's
// insets, its place in the stack and its column.
enum : int32_t { CREDITS_LIST = 0, CREDITS_CHAPTERS = 1 };
enum : uint32_t {
  TEXT_STYLE_TITLE = 9, TEXT_STYLE_SUBTITLE = 8, TEXT_STYLE_LINE = 0, TEXT_EFFECTS = 64,
  // A decode slot is also the first child code of its block, which OnText relies on when a text
  // yields no tokens.
  SLOT_LINES = CREDITS_CODE_LINES, SLOT_NAMES = CREDITS_CODE_NAMES,
};

// The entry's texts: the title, subtitle, lines and names as text controls
// with their insets.
int CreditsTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Names the standard text control as the base, so what is not handled here is left to it.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_GET_INSETS && result) {
    const int32_t code = FrameGetChildCode(hdr->frameId);
    MathRect*     r    = static_cast<MathRect*>(result);
    if (code == CREDITS_CODE_TITLE)
      *r = MathRect{0, 16, 0, 64};
    else if (code == CREDITS_CODE_SUBTITLE)
      *r = MathRect{0, 8, 0, 32};
    else
      *r = MathRect{4, 4, 4, 4};
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Frames are placed from the top down; the frame system's y runs up from
// the parent's bottom edge.
void PlaceTop(FrameId frame, float x, float yTop, float w, float h, float parentHeight) {
  // With a parent 200 high, a frame 20 high placed 30 from the top gets y = 200 - 30 - 20 = 150.
  FrameSetRectOrigin(frame, FramePoint{x, parentHeight - yTop - h}, FramePoint{w, h});
}

FrameId CreateText(FrameId parent, int32_t code, uint32_t style) {
  FrameId text = FrameCreate(parent, 0, code, CreditsTextProc, 0, nullptr);
  if (text) {
    FrameSetTextStyle(text, style);
    // The effects number travels in the data pointer itself, not behind it.
    FrameSendMessage(text, CTLTEXT_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)TEXT_EFFECTS), nullptr);
  }
  return text;
}

// Keeps a pointer to its table row rather than a copy and reads it again on every scale change, so
// the row must outlive the entry.
class CCreditsCategory : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create->createParam, "msg.createParam");
    m_row = reinterpret_cast<const ConstCredit*>(create->createParam);
    // An absent text creates no child, and Place skips it without leaving a gap.
    if (m_row->text[0] != CONST_TEXT_NONE)
      if (FrameId t = CreateText(m_frame, CREDITS_CODE_TITLE, TEXT_STYLE_TITLE))
        CtlTextSetCodedText(t, TextEncode(m_row->text[0]));
    if (m_row->text[1] != CONST_TEXT_NONE)
      if (FrameId t = CreateText(m_frame, CREDITS_CODE_SUBTITLE, TEXT_STYLE_SUBTITLE))
        CtlTextSetCodedText(t, TextEncode(m_row->text[1]));
    FrameSetMouseFlags(m_frame, 0, ~0u);
    // Comes after m_row is set, since both Decode and OnText read the row.
    Decode();
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
  }
  // Decodes the lines and names afresh. OnText refills the children that exist, so repeating this
  // makes no duplicates.
  void OnScaleChanged(FrameScaleChangedRecord*) override { Decode(); }
  void OnText(FrameDecodedText* text) override {
    if (text->slot != SLOT_LINES && text->slot != SLOT_NAMES) {
      LogMsg(2, "Credits: a decoded text for slot %u ignored", text->slot);
      return;
    }
    std::vector<CreditsToken> tokens;
    // The split gives each token its child code and answers the code at which the block ends.
    const uint32_t term = CreditsSplit(text->text, text->slot, m_row->text[2] != CONST_TEXT_NONE, &tokens);
    // With no tokens, clearing starts at the block's first code, so an empty text removes all that
    // an earlier one left.
    uint32_t       code = tokens.empty() ? text->slot : tokens.front().code;
    for (const CreditsToken& t : tokens) {
      FrameId child = FrameGetChild(m_frame, (int32_t)t.code);
      if (!child)
        child = CreateText(m_frame, (int32_t)t.code, TEXT_STYLE_LINE);
      if (child)
        CtlTextSetText(child, t.text.c_str());
      code = t.code + 1;
    }
    // Children left from a longer earlier text.
    for (; code < term; ++code) {
      FrameId child = FrameGetChild(m_frame, (int32_t)code);
      // The first missing code ends the search. If five lines shrink to three with consecutive
      // codes, the fourth and fifth are destroyed and the loop stops at the sixth.
      if (!child)
        break;
      FrameDestroy(child);
    }
    // A different number of texts changes both the children's positions and the entry's own
    // height, so both are invalidated.
    FrameInvalidateLayout(m_frame);
    FrameInvalidateSize(m_frame);
  }
  void OnArrange(FrameArrangeRecord* a) override { Place(a->clientWidth, a->clientHeight, true); }
  void OnMeasure(FrameMeasureRecord* m) override {
    // Nothing is placed while measuring, so the height of 0 is never used.
    const FramePoint s = Place(m->availWidth, 0, false);
    m->size[0]         = s.x;
    m->size[1]         = s.y;
  }

 private:
  // The slot passed here comes back in OnText and tells the lines from the names, in whichever
  // order they arrive.
  void Decode() {
    if (m_row->text[2] != CONST_TEXT_NONE)
      FrameDecodeText(m_frame, TextEncode(m_row->text[2]), SLOT_LINES);
    if (m_row->text[3] != CONST_TEXT_NONE)
      FrameDecodeText(m_frame, TextEncode(m_row->text[3]), SLOT_NAMES);
  }
  // Stacks the title, subtitle and lines across the width, then the names
  // in two columns split at half the width; answers the occupied size.
  FramePoint Place(float width, float height, bool set) {
    float y = 0, w = 0;
    auto  stack = [&](FrameId c) {
      FramePoint s = {0, 0};
      // Only the width is limited; the height answered for that width moves y down for the next
      // text.
      FrameMeasure(&s, c, FramePoint{width, 0});
      if (set)
        PlaceTop(c, 0, y, width, s.y, height);
      y += s.y;
      w = s.x > w ? s.x : w;
    };
    for (int32_t code : {CREDITS_CODE_TITLE, CREDITS_CODE_SUBTITLE})
      if (FrameId c = FrameGetChild(m_frame, code))
        stack(c);
    for (uint32_t code = CREDITS_CODE_LINES; code < CREDITS_CODE_LINES_TERM; ++code) {
      FrameId c = FrameGetChild(m_frame, (int32_t)code);
      // Children are taken as numbered without gaps: one after a missing code would be neither
      // measured nor placed.
      if (!c)
        break;
      stack(c);
    }
    const float half = width / 2;
    float       col[2] = {0, 0}, colWidth[2] = {0, 0};
    for (uint32_t code = CREDITS_CODE_NAMES; code < CREDITS_CODE_NAMES_TERM; ++code) {
      FrameId c = FrameGetChild(m_frame, (int32_t)code);
      if (!c)
        break;
      const int  side = CreditsNameIsLeft(code) ? 0 : 1;
      FramePoint s    = {0, 0};
      FrameMeasure(&s, c, FramePoint{half, 0});
      // Each column keeps its own height below the stack, so a tall name on one side does not push
      // the other side down.
      if (set)
        PlaceTop(c, side ? half : 0, y + col[side], half, s.y, height);
      col[side] += s.y;
      colWidth[side] = s.x > colWidth[side] ? s.x : colWidth[side];
    }
    const float names = colWidth[0] + colWidth[1];
    // With a stack 120 wide and 40 high and columns of 80 by 60 and 70 by 45, the answer is 150
    // wide and 40 + 60 = 100 high.
    return FramePoint{names > w ? names : w, y + (col[0] > col[1] ? col[0] : col[1])};
  }

  const ConstCredit* m_row = nullptr;
};

// The credits control's list: the frame list itself or the page of its view.
FrameId ListOf(FrameId credits) {
  FrameId child = FrameGetChild(credits, CREDITS_LIST);
  if (!child || FrameHasClass(child, CtlFrameListProc))
    return child;
  // Stays 0 if the view has no page to give, which CreditsShowChapter takes as no list.
  FrameId page = 0;
  FrameSendMessage(child, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

}  // namespace

int CreditsCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCreditsCategory>);
}

void CreditsShowChapter(FrameId credits, uint32_t chapter) {
  if (!FrameIsValid(credits))
    return;
  if (FrameId chapters = FrameGetChild(credits, CREDITS_CHAPTERS))
    if (chapter >= 1)
      CtlDropListSetSelection(chapters, chapter - 1);
  FrameId list = ListOf(credits);
  if (!list)
    return;
  // Entries of the previous chapter go first, or the new rows would be added to them.
  FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  // The enumeration keeps its place in this variable, and its value after each row also serves as
  // the new item's code.
  uint32_t position = 0;
  for (const ConstCredit* row = ConstCreditsEnum(chapter, &position); row; row = ConstCreditsEnum(chapter, &position))
    CtlFrameListCreateItem(list, 0, (int32_t)position, CreditsCategoryProc, reinterpret_cast<uintptr_t>(row));
}
