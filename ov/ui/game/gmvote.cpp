// The vote dialog (gmtrade.h): a reason for voting on a party member.
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/charrequest.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmtrade.h"
#include "ov/ui/uitip.h"

namespace {

enum : uint32_t {
  TEXT_CANCEL = 24,
  TEXT_VOTE   = 77606,
  TEXT_NAME   = 77607,
  TEXT_LEECH_TIP = 77612,
  ART_VOTE    = 144535,
  REASON_STYLES = 0x40300,
  EXPLAIN_MIN_HEIGHT = 80,
  WIDTH_MIN   = 450,
  IMAGE_SIZE  = 56,
  NAME_CHARS_MAX = 64,
};

// Child n: its caption, reason and explanation.
struct ReasonRow {
  uint32_t text, reason, explanation;
};
// The row index is both the child code and the place from top to bottom; it is not the reason
// number. Child 0 stands for reason 2 and child 3 for reason 0. Each reason from 0 to 5 has one
// row, which ChildOf relies on.
constexpr ReasonRow kReasons[VOTE_REASONS] = {{77613, 2, 77614}, {77610, 1, 77611}, {77617, 4, 77618},
                                              {77608, 0, 77609}, {83740, 5, 83741}, {77615, 3, 77616}};

// Shared by all vote dialogs: made at class init and closed at class shutdown. It may be null, and
// then the image child stays empty.
HFrameImageList s_images;

// Inverse of kReasons: reason 5 gives child 4. An unknown reason gives child 0.
int32_t ChildOf(uint32_t reason) {
  for (int32_t i = 0; i < (int32_t)VOTE_REASONS; ++i)
    if (kReasons[i].reason == reason)
      return i;
  return 0;
}

// Allocated in OnCreate, reached through the frame's param word and deleted on FRAME_MSG_DESTROY.
struct Vote {
  FrameId         frame;
  CArray<wchar_t> name;
  uint32_t        shown;  // the reason shown, and cast
};

Vote* VoteOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Vote*>(*hdr->param); }

// The stored reason, or reason 2 for one out of range or not offered.
void Refresh(Vote* v) {
  // The fallback changes only what is shown; the stored preference stays as it was. A stored 9 is
  // logged and shown as the default.
  uint32_t reason = PrefGetValue(VOTE_PREF_REASON);
  if (reason >= VOTE_REASONS) {
    LogMsg(1, "Vote: stored reason %u shown as %u", reason, (uint32_t)VOTE_REASON_DEFAULT);
    reason = VOTE_REASON_DEFAULT;
  }
  // A disabled button counts as not offered, as the leech reason is when the dialog opens without
  // its flag.
  if (FrameId button = FrameGetChild(v->frame, ChildOf(reason)); !button || !FrameIsEnabled(button))
    reason = VOTE_REASON_DEFAULT;
  v->shown             = reason;
  const int32_t chosen = ChildOf(reason);
  // Every button is set, not just the chosen one, so the previous mark is cleared and one reason
  // stays checked.
  for (int32_t i = 0; i < (int32_t)VOTE_REASONS; ++i)
    if (FrameId button = FrameGetChild(v->frame, i))
      CtlSendValue(button, CTL_BTN_MSG_SET_CHECKED, i == chosen ? 1 : 0);
  if (FrameId explain = FrameGetChild(v->frame, VOTE_CHILD_EXPLAIN))
    CtlTextMlSetCodedText(explain, TextEncode(kReasons[chosen].explanation));
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const GmVoteParam* param = create ? reinterpret_cast<const GmVoteParam*>(create->createParam) : nullptr;
  // Stored in the param word before any child is created, so messages arriving during creation
  // find the state.
  Vote* v     = new Vote{hdr->frameId, {}, VOTE_REASON_DEFAULT};
  *hdr->param = reinterpret_cast<uintptr_t>(v);
  const wchar_t* name = param && param->name ? param->name : L"";
  if (!param || !param->name)
    LogMsg(1, "Vote: opened without a name");
  // A name from the servers: at most a player name's length is kept.
  uint32_t length = StrLen(name);
  // A name of 80 characters keeps its first 64; the terminator added below comes on top of that.
  if (length > NAME_CHARS_MAX) {
    LogMsg(1, "Vote: name of %u characters cut", length);
    length = NAME_CHARS_MAX;
  }
  // Only the characters are copied here, so the terminator is added separately. A missing name
  // becomes an empty string, and Ptr() can still be read as text.
  v->name.Add(length, name);
  v->name.Add(L'\0');
  const FrameId frame = hdr->frameId;
  if (FrameId image = FrameCreate(frame, 0, VOTE_CHILD_IMAGE, CtlImageListProc, 0, nullptr))
    if (s_images)
      CtlImageListSetImage(image, s_images, 1);
  FrameCreate(frame, 0x300, VOTE_CHILD_NAME, CtlTextMlProc, 0, nullptr);
  // The name is passed through TextCleanLiteral for display only; the vote itself is cast with the
  // name as kept.
  if (FrameId text = FrameGetChild(frame, VOTE_CHILD_NAME))
    CtlTextMlSetCodedText(text, TextEncodeF(TEXT_NAME, TEXT_PARAM_STR1, TextCleanLiteral(v->name.Ptr()), 0));
  // Without a param the leech reason is not offered. Its button is still created, disabled and
  // with a tip, so the rows keep their places.
  const bool leech = param && param->flag;
  for (int32_t i = 0; i < (int32_t)VOTE_REASONS; ++i) {
    FrameId button = FrameCreate(frame, REASON_STYLES, i, UiCtlBtnProc, (uintptr_t)TextEncode(kReasons[i].text), nullptr);
    if (button && kReasons[i].reason == VOTE_REASON_LEECH && !leech) {
      FrameEnable(button, false);
      const wchar_t* tip = TextEncode(TEXT_LEECH_TIP);
      FrameSetTip(button, 0, UiTipTextProc, tip, (uint32_t)((TextCodedLength(tip)) * sizeof(wchar_t)));
      FrameSetTipParams(button, 10, 5, FramePoint{0, 0});
    }
  }
  FrameCreate(frame, 0x300, VOTE_CHILD_EXPLAIN, CtlTextMlProc, 0, nullptr);
  FrameCreate(frame, 0x22300, VOTE_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
  FrameCreate(frame, 0x20300, VOTE_CHILD_VOTE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_VOTE), nullptr);
  // Must come last: it reads which buttons are enabled, checks one of them and fills the
  // explanation child.
  Refresh(v);
}

void OnNotify(Vote* v, const FrameNotifyRecord* n) {
  if (n->notifyId != CTL_BTN_NOTIFY_CLICK)
    return;
  // The choice goes through the preference and Refresh reads it back. A click on child 4 stores
  // reason 5 and shows text 83741.
  if (n->childCode >= 0 && n->childCode < (int32_t)VOTE_REASONS) {
    PrefSetValue(VOTE_PREF_REASON, kReasons[n->childCode].reason);
    Refresh(v);
  } else if (n->childCode == (int32_t)VOTE_CHILD_VOTE) {
    // Cast with the reason the player sees.
    CharCliVote(v->name.Ptr(), v->shown);
    // Destroying the frame deletes v through FRAME_MSG_DESTROY, so the vote is cast first and v is
    // not touched afterwards.
    FrameDestroy(v->frame);
  } else if (n->childCode == (int32_t)VOTE_CHILD_CANCEL) {
    FrameDestroy(v->frame);
  }
}

// One walk serves both measuring and arranging: with place false nothing moves and only the needed
// height is returned. Keeping them together makes the two agree.
float Layout(const Vote* v, float width, float height, bool place) {
  const FrameId frame = v->frame;
  const float   line  = FrameGetFontHeight(frame), half = line * 0.5f;
  const float   left  = IMAGE_SIZE + line;
  // With a line of 16 the column starts at 72, so a width of 450 leaves 378. It never goes below
  // zero.
  const float   column = width - left > 0 ? width - left : 0;
  float         used  = 0;
  // Stacks a child under the previous ones. The y axis points up, so with height 400, 30 used and
  // a child 20 high, its origin is at 350. An absent child takes no room.
  auto stack = [&](int32_t code, float minHeight) {
    FrameId child = FrameGetChild(frame, code);
    if (!child)
      return;
    FramePoint s = {};
    FrameMeasure(&s, child, FramePoint{column, height});
    const float h = s.y < minHeight ? minHeight : s.y;
    if (place)
      FrameSetRectOrigin(child, FramePoint{left, height - used - h}, FramePoint{column, h});
    used += h;
  };
  if (FrameId image = FrameGetChild(frame, VOTE_CHILD_IMAGE); image && place)
    FrameSetRectOrigin(image, FramePoint{0, height - IMAGE_SIZE}, FramePoint{IMAGE_SIZE, IMAGE_SIZE});
  stack(VOTE_CHILD_NAME, 0);
  used += half;
  for (int32_t i = 0; i < (int32_t)VOTE_REASONS; ++i) {
    // Each reason has half a line above it; with the half added after the name, the first one
    // stands a full line below.
    used += half;
    stack(i, 0);
  }
  used += half;
  stack(VOTE_CHILD_EXPLAIN, EXPLAIN_MIN_HEIGHT);
  used += half;
  // The buttons sit on the bottom edge and are placed from the right, so Cancel takes the corner
  // and Vote stands to its left.
  float right = width, buttons = 0;
  for (int32_t code : {(int32_t)VOTE_CHILD_CANCEL, (int32_t)VOTE_CHILD_VOTE}) {
    FrameId child = FrameGetChild(frame, code);
    if (!child)
      continue;
    FramePoint s = {};
    FrameMeasureUnbounded(&s, child);
    if (place)
      FrameSetRectOrigin(child, FramePoint{right - s.x, 0}, s);
    right -= s.x + half;
    // Both share one row, so only the taller one adds to the height.
    buttons = s.y > buttons ? s.y : buttons;
  }
  return used + buttons + half;
}

}  // namespace

int GmVoteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_VOTE, name);
      s_images = FrameImageListCreateFromArt(0, 7, 0, GrDims{64, 64}, GrDims{256, 64}, name, 3);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_images)
        HandleClose(s_images);
      s_images = nullptr;
      break;
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      delete VoteOf(hdr);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_CHILD_NOTIFY:
      // The param word is zeroed on destroy, so a late notification finds no state and is dropped.
      if (Vote* v = hdr->param ? VoteOf(hdr) : nullptr)
        OnNotify(v, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      if (Vote* v = hdr->param ? VoteOf(hdr) : nullptr) {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        Layout(v, a->clientWidth, a->clientHeight, true);
      }
      return 1;
    case FRAME_MSG_MEASURE:
      if (Vote* v = hdr->param ? VoteOf(hdr) : nullptr) {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        // The next proc runs first, because the sizes written below must replace whatever it set.
        FrameCallNextProc(hdr, data, result);
        const float line = FrameGetFontHeight(v->frame);
        float       width = WIDTH_MIN;
        for (int32_t i = 0; i < (int32_t)VOTE_REASONS; ++i)
          if (FrameId b = FrameGetChild(v->frame, i)) {
            FramePoint s = {};
            FrameMeasureUnbounded(&s, b);
            // The widest caption decides, with 450 as the floor. For a line of 16 and a caption of
            // 430 this gives 462; the final width is 526, and Layout's column of 454 still holds
            // the caption.
            width = s.x + 2 * line > width ? s.x + 2 * line : width;
          }
        m->size[0] = width + line * 0.5f + IMAGE_SIZE;
        // Measured at the width just chosen, since the column width decides how the texts wrap.
        m->size[1] = Layout(v, m->size[0], m->availHeight, false) + line;
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
