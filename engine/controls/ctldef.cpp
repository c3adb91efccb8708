// Default control procedures: focus on click, Tab navigation inside dialogs,
// and dialogs handing the focus and their enabled state to their controls.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlint.h"
#include "engine/gr/gr.h"

namespace {

// Messages with one value carry it as the data word.
uint32_t Value(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

bool IsCandidate(FrameId frameId) {
  return FrameHasClass(frameId, CtlDefProc) && FrameIsEnabledRecursive(frameId) && FrameIsVisible(frameId);
}

// Depth-first search for the next tab stop, in either direction. A result of 0 alone only means
// that this subtree had no taker; with stopped set it means the search met its start again and
// must end.
struct TabSearch {
  FrameId         start;
  bool            backward;
  CtlTabPredicate predicate;
  void*           user;
  bool            stopped = false;  // went round to the start

  FrameId First(FrameId parent) const { return FrameGetRelative(parent, backward ? 3 : 1, 0); }
  FrameId Next(FrameId frameId) const {
    FrameId parent = FrameGetParent(frameId);
    return parent ? FrameGetRelative(parent, backward ? 6 : 5, frameId) : 0;
  }
  bool Offer(FrameId frameId) const { return IsCandidate(frameId) && predicate(frameId, user); }

  // A frame's children, each with its subtree.
  FrameId Children(FrameId parent) {
    for (FrameId child = First(parent); child && !stopped; child = Next(child))
      if (FrameId hit = Subtree(child))
        return hit;
    return 0;
  }
  // Descendants first, then the frame itself.
  FrameId Subtree(FrameId frameId) {
    if (frameId == start) {
      stopped = true;
      return 0;
    }
    if (FrameId hit = Children(frameId))
      return hit;
    // The start lies below this frame, so the round is over and the containers around it are not
    // offered on the way up.
    if (stopped)
      return 0;
    return Offer(frameId) ? frameId : 0;
  }
};

FrameId DialogOf(FrameId frameId) {
  for (FrameId parent = FrameGetParent(frameId); parent; parent = FrameGetParent(parent))
    if (FrameHasClass(parent, CtlDefDlgProc))
      return parent;
  return 0;
}

// Focuses the dialog's first tab stop when the focus lies outside it.
void FocusFirst(FrameId dialog, bool evenInside) {
  FrameId focus = FrameGetFocus();
  // Focus on the dialog itself counts as outside, so it still moves on to a child.
  bool inside = focus && focus != dialog && FrameIsAncestorOf(dialog, focus);
  if (inside && !evenInside)
    return;
  // A dialog without children has nothing to focus.
  FrameId first = FrameGetRelative(dialog, 1, 0);
  if (first)
    CtlDefTabSearch(first, 0, CtlDefTakeFocus, nullptr);
}

// Hands the enabled state down the whole subtree. A child with the keep-enabled style is skipped
// together with everything below it. Enabling runs handlers that may destroy frames, hence a
// validity check before each child and another before descending.
void PassEnable(FrameId parent, bool enable) {
  // The children as they are now: handlers may change the tree.
  CArray<FrameId> children;
  for (FrameId child = FrameGetRelative(parent, 1, 0); child; child = FrameGetRelative(parent, 5, child))
    children.Add(child);
  for (FrameId child : children) {
    if (!FrameIsValid(child) || FrameTestStyles(child, CTL_STYLE_KEEP_ENABLED))
      continue;
    FrameEnable(child, enable);
    if (FrameIsValid(child))
      PassEnable(child, enable);
  }
}

}  // namespace

// Predicate for the tab search that also acts: accepting a frame moves the focus to it, so the
// search ends with the focus already set.
bool CtlDefTakeFocus(FrameId frameId, void*) {
  if (!FrameTestStyles(frameId, CTL_STYLE_TAB_STOP))
    return false;
  FrameSetFocus(frameId);
  return true;
}

// Looks in the start's subtree and at the start itself unless told to skip them, then goes through
// the siblings, climbing out of plain containers and wrapping round inside the nearest dialog.
// With children A, B, C and a forward search from B that skips the start, C is offered, then A,
// and meeting B again returns 0.
FrameId CtlDefTabSearch(FrameId start, uint32_t flags, CtlTabPredicate predicate, void* user) {
  TabSearch search{start, (flags & CTL_TAB_BACKWARD) != 0, predicate, user};
  if (!(flags & CTL_TAB_SKIP_START)) {
    if (FrameId hit = search.Children(start))
      return hit;
    if (search.Offer(start))
      return start;
  }
  FrameId current = start;
  for (;;) {
    FrameId sibling = search.Next(current);
    while (!sibling) {
      FrameId parent = FrameGetParent(current);
      if (!parent)
        return 0;
      // A plain container is left through its own siblings; a dialog is the border where the
      // search wraps to the first child, or to the last when going backward. Without any dialog
      // above, the climb ends at the root with 0.
      if (!FrameHasClass(parent, CtlDefDlgProc)) {
        // Forward, a container follows its children.
        if (!search.backward && parent != start && search.Offer(parent))
          return parent;
        current = parent;
        sibling = search.Next(current);
        continue;
      }
      sibling = search.First(parent);
      ASSERTMSG(sibling, "frameId");
    }
    if (sibling == start)
      return 0;
    search.stopped = false;
    if (FrameId hit = search.Children(sibling))
      return hit;
    // Happens when the start sits inside a container: after climbing out and wrapping round, the
    // search enters that container again, tries the children before the start, and stops at the
    // start.
    if (search.stopped)
      return 0;
    if (search.Offer(sibling))
      return sibling;
    current = sibling;
  }
}

int CtlDefProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT:
      // Controls draw no background of the frame system's unless forced.
      if (!static_cast<const FrameAddRectRecord*>(data)->force)
        return 1;
      break;
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = FrameDefProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(FrameHasClass(frameId, CtlDefProc), "FrameHasClass(frameId, CtlDefProc)");
      return 0;
    case FRAME_MSG_DESTROY:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_KEY_DOWN: {
      const FrameKeyRecord* key = static_cast<const FrameKeyRecord*>(data);
      // Tab moves the focus only inside a dialog, and modifiers other than a lone Shift leave it
      // where it is. The key still goes on to the next procedure unless the focus change destroyed
      // this frame.
      if (key->key == CTL_KEY_TAB && DialogOf(frameId)) {
        if (key->modifiers == 0)
          CtlDefTabSearch(frameId, CTL_TAB_SKIP_START, CtlDefTakeFocus, nullptr);
        else if (key->modifiers == CTL_MOD_SHIFT)
          CtlDefTabSearch(frameId, CTL_TAB_BACKWARD | CTL_TAB_SKIP_START, CtlDefTakeFocus, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_DOWN:
      if (!static_cast<const FrameMouseMsg*>(data)->button && FrameTestStyles(frameId, CTL_STYLE_TAB_STOP)) {
        FrameSetFocus(frameId);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int CtlDefDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(FrameHasClass(frameId, CtlDefDlgProc), "FrameHasClass(frameId, CtlDefDlgProc)");
      return 0;
    case FRAME_MSG_DESTROY:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_ACTIVATE:
      if (Value(data) == 1)
        FocusFirst(frameId, false);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      FocusFirst(frameId, false);
      break;
    case FRAME_MSG_ENABLE:
      PassEnable(frameId, Value(data) != 0);
      break;
    case FRAME_MSG_FOCUS:
      // A dialog does not keep the focus for itself: the first tab stop gets it, and if none takes
      // it the focus is cleared.
      if (Value(data) == 1) {
        FocusFirst(frameId, false);
        if (FrameIsValid(frameId) && FrameGetFocus() == frameId)
          FrameSetFocus(0);
      }
      break;
    default:
      break;
  }
  // The cases above set focus or enable frames, which runs other handlers; if one destroyed the
  // dialog, the message must not travel further.
  if (!FrameIsValid(frameId))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

int CtlSendValue(FrameId frameId, uint32_t msgId, uintptr_t value) {
  return FrameSendMessage(frameId, msgId, reinterpret_cast<void*>(value), nullptr);
}

void CtlAddSolid(FrameId frameId, const MathRect& rect, uint32_t argb, uint32_t layer, HGrModel* outModel) {
  HGrMaterial sprite = GrBuildSpriteColored(&argb, 0x3E0, 0);
  FrameAddMaterial(frameId, rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, layer, outModel);
  HandleClose(sprite);
}

// Splits a block of zero-terminated 16-bit strings into the caller's arrays, which must number at
// least most, and returns how many were filled. The units a, b, 0, c give "ab" and "c" and return
// 2: a missing last terminator is tolerated. A null block gives 0, and an odd last byte is
// ignored.
uint32_t CtlImeStrings(const void* block, uint32_t bytes, uint32_t most, CArray<wchar_t>* strings) {
  const uint8_t* at = static_cast<const uint8_t*>(block);
  uint32_t       units = block ? bytes / 2 : 0, i = 0, n = 0;
  for (; n < most && i < units; ++n) {
    strings[n].SetCount(0);
    for (; i < units; ++i) {
      uint16_t unit;
      // Copied bytewise because the block may be unaligned and wchar_t can be wider than two
      // bytes.
      memcpy(&unit, at + 2 * i, 2);
      if (!unit)
        break;
      strings[n].Add((wchar_t)unit);
    }
    ++i;  // the terminator, or the block's end
    strings[n].Add(0);
  }
  return n;
}
