// The game view's split dialog of an item move (gmwindows.h): how many of a
// stack go to the bag slot the drag ended on. The view hears the count
// (child GM_CHILD_SPLIT_MOVE) and moves that many.
#include "engine/text/text.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmwindows.h"

namespace {
enum : uint32_t { TEXT_SPLIT_OK = 32942, TEXT_SPLIT_PROMPT = 32945, SPLIT_STYLES = 0x30 };
}  // namespace

void GmViewSplitItem(FrameId frame, uint32_t item, uint32_t bag, uint32_t slot) {
  // A newer move replaces a dialog still open.
  if (const FrameId open = FrameGetChild(frame, GM_CHILD_SPLIT_MOVE))
    FrameDestroy(open);
  const GmItemSplitParam param = {item, TextEncode(TEXT_SPLIT_OK), TextEncode(TEXT_SPLIT_PROMPT)};
  const FrameId dlg = FrameCreate(frame, SPLIT_STYLES, GM_CHILD_SPLIT_MOVE, GmItemSplitProc, (uintptr_t)&param, nullptr);
  if (!dlg)
    return;
  const GmItemSplitTarget target = {bag, slot};
  FrameSendMessage(dlg, ITEM_SPLIT_MSG_SET_TARGET, (void*)&target, nullptr);
}
