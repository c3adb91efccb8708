// The auto-complete edit: an edit with known strings that drop down in a
// list under it while the player types. The first string starting with the
// typed text is completed inline with its tail selected; Up and Down step
// through the shown strings; a click takes one.
#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"

namespace {

// Runs on top of the plain edit control and keeps a hash table of candidate strings, each with a
// code that also names its item in the list child. A text change opens or refilters the list, may
// complete the text inline, and then records what was typed. Stepping and clicking write
// candidates into the edit without a change notification, so the recorded text survives until the
// next real edit. A new candidate block is merged into the table, and into the list if it is open.
// The state lives from the create message to the destroy message, and messages outside that span
// go straight to the next proc.
enum : int32_t { CHILD_CANDIDATE_LIST = 0 };
enum : uint32_t { KEY_DOWN = 28, KEY_UP = 31, ITEM_STYLE = 0xE001, LIST_STYLE = 0x20128 };

// Owned by the control's table, which links it through its own link field, so it has to leave the
// table before it is deleted. The code stays the same for as long as the string stays in the set.
struct Candidate {
  CArray<wchar_t> text{128};
  bool            generation = false;
  int32_t         code = 0;
  CHashLink       link;
};

struct CtlEditAutoComplete {
  explicit CtlEditAutoComplete(FrameId id) : frame(id) {
    // The array holds its terminator from the start, so Count() - 1 is the typed length and cannot
    // wrap below zero before the first change.
    typed.Add(0);
    candidates.SetSlotCount(8);
  }
  ~CtlEditAutoComplete() {
    while (Candidate* candidate = candidates.Head()) {
      candidates.Remove(candidate);
      delete candidate;
    }
  }
  FrameId                      frame;
  CArray<wchar_t>              typed{128};
  int32_t                      nextCode = 0;
  HASH_DECLARE(Candidate, link) candidates;
  // Between calls of SetCandidates every candidate carries this same value; a new block flips it
  // to tell kept strings from dropped ones.
  bool                         generation = false;
};

CtlEditAutoComplete* Instance(const FrameMsgHdr* hdr) {
  // Null both when the frame has no slot and when the slot is still or again zero, before create
  // and after destroy.
  return hdr->param ? reinterpret_cast<CtlEditAutoComplete*>(*hdr->param) : nullptr;
}

CtlEditListLayout Layout(FrameId frameId) {
  CtlEditListLayout layout = {CtlTextSelectableProc, CtlViewProc, 0, 0, 0, 0, 100};
  // The defaults above stand unless whoever handles the message overwrites them.
  FrameSendMessage(frameId, CTL_EDIT_MSG_LIST_LAYOUT, nullptr, &layout);
  return layout;
}

FrameId List(const CtlEditAutoComplete* ac) { return FrameGetChild(ac->frame, CHILD_CANDIDATE_LIST); }

// The selectable frame list inside the list's view.
FrameId Page(FrameId list) {
  FrameId page = 0;
  // Returns 0 for a closed list, so callers use Page(List(ac)) to test for an open list as well.
  if (list)
    FrameSendMessage(list, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

Candidate* Find(const CtlEditAutoComplete* ac, const wchar_t* text) {
  // Strings that differ only in case must hash alike for this to work; otherwise the case-blind
  // compare would never meet them and repeats would be added.
  for (Candidate* c = ac->candidates.FindFirst(StrHash(text)); c; c = ac->candidates.FindNext(c))
    if (!StrCmpI(c->text.Ptr(), text))
      return c;
  return nullptr;
}

void CreateItem(FrameId page, const CtlEditListLayout& layout, const Candidate* candidate) {
  // The list sorts an item as it comes: it takes its text first.
  FrameId item = CtlFrameListCreateItem(page, ITEM_STYLE, candidate->code, layout.itemProc, 0);
  if (!item)
    return;
  FrameSendMessage(item, CTL_TEXTSEL_MSG_SET_TEXT, const_cast<wchar_t*>(candidate->text.Ptr()), nullptr);
  // The cast through uint32_t keeps the code from being sign-extended into the wider message
  // value.
  CtlSendValue(page, CTL_FRAMELIST_MSG_SORT_ITEM, (uintptr_t)(uint32_t)candidate->code);
}

void Filter(FrameId page, FrameId item, const wchar_t* typed);
void EditText(FrameId frameId, CArray<wchar_t>* text);

// Opens the list with an item per candidate, those starting with the
// edit's text shown.
void Open(CtlEditAutoComplete* ac) {
  ASSERTMSG(!FrameGetChild(ac->frame, CHILD_CANDIDATE_LIST), "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
  CtlEditListLayout layout = Layout(ac->frame);
  CtlViewChildParam pageParam = {0, CtlFrameListSelProc, 0};
  FrameId list = FrameCreate(ac->frame, LIST_STYLE, CHILD_CANDIDATE_LIST, layout.listProc, (uintptr_t)&pageParam,
                             nullptr);
  FrameSetLayer(list, -1);
  FrameId page = Page(list);
  if (!page)
    return;
  // Set before any item exists, because CreateItem asks for each item to be sorted as soon as it
  // has its text.
  FrameSendMessage(page, CTL_FRAMELIST_MSG_SET_SORT_FUNC, (void*)CtlTextSelectableSortHandler, nullptr);
  for (Candidate* c = ac->candidates.Head(); c; c = ac->candidates.Next(c))
    CreateItem(page, layout, c);
  CArray<wchar_t> text;
  EditText(ac->frame, &text);
  for (FrameId item = FrameGetRelative(page, FRAME_REL_CHILD_FIRST, 0); item;
       item = FrameGetRelative(page, FRAME_REL_CHILD_NEXT, item))
    Filter(page, item, text.Ptr());
}

// Count() is the length plus one afterwards, so an empty edit still yields a valid empty string.
void EditText(FrameId frameId, CArray<wchar_t>* text) {
  uint32_t length = CtlEditGetTextLength(frameId);
  text->SetCount(length + 1);
  CtlEditGetText(frameId, length + 1, text->Ptr());
  (*text)[length] = 0;
}

// The item's text and its length.
uint32_t ItemText(FrameId item, CArray<wchar_t>* text) {
  CtlTextSelectableGetText(item, text);
  // An item without text gets a bare terminator; its length of 0 then makes Filter hide it.
  if (!text->Count())
    text->Add(0);
  return StrLen(text->Ptr());
}

// Shown when its text starts with the typed text, ignoring ASCII case.
void Filter(FrameId page, FrameId item, const wchar_t* typed) {
  CArray<wchar_t>  text;
  uint32_t         length = ItemText(item, &text);
  // Only as many characters as were typed are compared: "al" keeps "Alpha" and "alpine" but not
  // "Beta", and an empty text keeps every item that has text.
  CtlFrameListShow show = {FrameGetChildCode(item), length && !StrCmpI(text.Ptr(), typed, StrLen(typed))};
  FrameSendMessage(page, CTL_FRAMELIST_MSG_SHOW_ITEM, &show, nullptr);
}

// Puts a string into the edit without a change notification.
void SetEditText(FrameId frameId, const wchar_t* text) {
  FrameSendMessage(frameId, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
}

void SetCandidates(CtlEditAutoComplete* ac, const CtlEditCandidates* block) {
  // Mark and sweep with one bit: strings in the block take the flipped value, and the second loop
  // removes those still holding the old one. A null block marks nothing and so empties the set.
  bool     generation = !ac->generation;
  FrameId  page = Page(List(ac));
  CtlEditListLayout layout = {};
  if (page)
    layout = Layout(ac->frame);
  // The block's length bounds every string: one running past it is cut.
  const wchar_t* at = block ? block->strings : nullptr;
  uint32_t       left = at ? block->length : 0;
  CArray<wchar_t> text;
  while (left) {
    text.SetCount(0);
    // With "delta", a terminator and "epsilon" in a block of length 9, the first string uses 6
    // characters and the second is cut to "eps".
    while (left && *at) {
      text.Add(*at++);
      --left;
    }
    if (left) {
      ++at;
      --left;
    }
    if (!text.Count())
      continue;
    text.Add(0);
    // Also catches a repeat within the block: "ALPHA" after "Alpha" keeps the first spelling and
    // uses up no code.
    if (Candidate* known = Find(ac, text.Ptr())) {
      known->generation = generation;
      continue;
    }
    Candidate* candidate = new Candidate;
    candidate->text.Add(text.Count(), text.Ptr());
    candidate->generation = generation;
    candidate->code = ac->nextCode++;
    ac->candidates.Add(candidate, StrHash(candidate->text.Ptr()));
    if (page)
      CreateItem(page, layout, candidate);
  }
  for (Candidate* c = ac->candidates.Head(); c;) {
    // Fetched first, since c may be deleted below.
    Candidate* next = ac->candidates.Next(c);
    if (c->generation != generation) {
      if (page)
        CtlSendValue(page, CTL_FRAMELIST_MSG_DESTROY_ITEM, (uintptr_t)(uint32_t)c->code);
      ac->candidates.Remove(c);
      delete c;
    }
    c = next;
  }
  ac->generation = generation;
}

void OnChanged(CtlEditAutoComplete* ac) {
  FrameId         frameId = ac->frame;
  CArray<wchar_t> text;
  EditText(frameId, &text);
  uint32_t length = text.Count() - 1;
  bool     showList = FrameTestStyles(frameId, CTL_EDIT_STYLE_SHOW_LIST) != 0;
  if ((length || showList) && FrameGetFocus() == frameId) {
    FrameId page = Page(List(ac));
    if (!page)
      Open(ac);
    // Runs only for a list that was already open; Open filters the items it creates, and page is
    // still 0 in that case.
    for (FrameId item = page ? FrameGetRelative(page, FRAME_REL_CHILD_FIRST, 0) : 0; item;
         item = FrameGetRelative(page, FRAME_REL_CHILD_NEXT, item))
      Filter(page, item, text.Ptr());
    page = Page(List(ac));
    // Deleting must not complete again. After "al" became "Alpha", Backspace removes the selected
    // tail and leaves "Al", 2 characters against 2 typed, so the text stays as it is.
    if (page && length > ac->typed.Count() - 1) {
      // Characters were added: complete with the first shown string.
      FrameId              first = 0;
      CtlFrameListRelative query = {CTL_FRAMELIST_FIRST, 0, &first, nullptr};
      FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &query, nullptr);
      CArray<wchar_t> itemText;
      uint32_t        end = first ? ItemText(first, &itemText) : 0;
      if (first && end >= length) {
        SetEditText(frameId, itemText.Ptr());
        // The cursor goes to the end and the anchor to the typed length: "a" completed to "Alpha"
        // gives 5 and 1, so the next character typed replaces "lpha".
        CtlEditSetSelection(frameId, end, length);
      }
    } else if (page) {
      FrameSendMessage(page, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
    }
  } else if (!length && !showList) {
    if (FrameId list = List(ac))
      FrameDestroy(list);
  }
  // Stores the text as read before completion, which is what Step puts back and what the next
  // change is measured against.
  ac->typed.SetCount(0);
  ac->typed.Add(length + 1, text.Ptr());
}

// Down and Up: the next or previous shown string goes into the edit; past
// the ends the typed text comes back.
void Step(CtlEditAutoComplete* ac, bool down) {
  FrameId list = List(ac), page = Page(list);
  if (!page)
    return;
  int32_t selected = 0;
  FrameId item = 0;
  bool    had = CtlFrameListGetSelection(page, &selected);
  // Without a selection, Down starts at the first shown item and Up at the last. With "Al" typed
  // over "Alpha", "album" and "alpine", four Downs give those three and then "Al"; Up then gives
  // "alpine".
  CtlFrameListRelative query = {had ? (down ? CTL_FRAMELIST_AFTER : CTL_FRAMELIST_BEFORE)
                                    : (down ? CTL_FRAMELIST_FIRST : CTL_FRAMELIST_LAST),
                                selected, &item, nullptr};
  FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &query, nullptr);
  if (!item) {
    if (had) {
      // With the selection gone, the next key enters the list again from an end.
      FrameSendMessage(page, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
      SetEditText(ac->frame, ac->typed.Ptr());
    }
    return;
  }
  int32_t code = FrameGetChildCode(item);
  CtlFrameListSelectItem(page, code);
  CArray<wchar_t> text;
  ItemText(item, &text);
  SetEditText(ac->frame, text.Ptr());
  // The messages sent above run other frame procs, so the list is checked again before it is
  // scrolled.
  if (!FrameIsValid(list))
    return;
  MathRect rect = {0, 0, 0, 0};
  FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM_RECT, (void*)(uintptr_t)(uint32_t)code, &rect);
  if (MathRectIsValid(rect))
    FrameSendMessage(list, CTL_VIEW_MSG_ENSURE_VISIBLE, &rect, nullptr);
}

// The list's item notifications. False when the edit is gone.
bool OnListNotify(CtlEditAutoComplete* ac, const CtlFrameListNotify* note) {
  // Copied because ac is deleted along with its frame, while the check at the end still needs the
  // id.
  FrameId frameId = ac->frame;
  if (note->notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATE) {
    CArray<wchar_t> text;
    // The text is copied out before the list is destroyed, since the item goes with it.
    ItemText(note->item, &text);
    SetEditText(frameId, text.Ptr());
    CtlEditSetSelection(frameId, CtlEditGetTextLength(frameId), 0);
    if (FrameId list = List(ac))
      FrameDestroy(list);
  } else if (note->notifyId == CTL_TEXTSEL_NOTIFY_DECODED && note->value == 0) {
    FrameId page = Page(List(ac));
    if (page && FrameIsValid(note->item)) {
      // Sort position and visibility both depend on the item's text, so both are worked out again
      // here.
      CtlSendValue(page, CTL_FRAMELIST_MSG_SORT_ITEM, (uintptr_t)(uint32_t)note->childCode);
      CArray<wchar_t> text;
      EditText(frameId, &text);
      Filter(page, note->item, text.Ptr());
    }
  }
  return FrameIsValid(frameId);
}

// Below the edit, or above it when it would leave the screen at the bottom.
void Place(CtlEditAutoComplete* ac, const FrameArrangeRecord* arrange) {
  FrameId list = List(ac);
  if (!list)
    return;
  CtlEditListLayout layout = Layout(ac->frame);
  const MathRect&   edit = arrange->rect;
  // The offset is taken off the width, so the right edge stays on the edit's: 200 wide with an
  // offset of 10 and no extra gives 190.
  float             width = edit.x1 - edit.x0 - layout.xOffset + layout.extraWidth;
  FramePoint        size;
  FrameMeasure(&size, list, FramePoint{width > 0 ? width : 0, layout.maxHeight});
  // Only the height comes from the measurement; the width follows the edit and is never negative.
  size.x = width > 0 ? width : 0;
  if (size.y > layout.maxHeight)
    size.y = layout.maxHeight;
  FramePoint origin = {edit.x0 + layout.xOffset, edit.y0 - layout.gapBelow - size.y}, root;
  FrameMapPoint(&root, ac->frame, origin, 0);
  // The y axis points up, so below the edit means smaller y. A list 60 high with no gap, under an
  // edit whose bottom is at 40 on the screen, would start at -20 and moves above.
  if (root.y < 0)
    origin.y = edit.y1 + layout.gapAbove;
  FrameSetRectOrigin(list, origin, size);
}

}  // namespace

int CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId              frameId = hdr->frameId;
  CtlEditAutoComplete* ac = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlEditProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      *hdr->param = reinterpret_cast<uintptr_t>(new CtlEditAutoComplete(frameId));
      return 0;
    case FRAME_MSG_DESTROY:
      delete ac;
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  if (!ac)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN: {
      uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      if (key == KEY_DOWN || key == KEY_UP) {
        Step(ac, key == KEY_DOWN);
        // Up and Down are consumed even with no list open, so the base edit does not get them.
        return 1;
      }
      break;
    }
    case FRAME_MSG_FOCUS:
      // A value of 1 is focus gained. Without the show-list style the list then waits for typing;
      // losing focus closes it in either case.
      if ((uint32_t)reinterpret_cast<uintptr_t>(data) == 1) {
        if (FrameTestStyles(frameId, CTL_EDIT_STYLE_SHOW_LIST) && !List(ac))
          Open(ac);
      } else if (FrameId list = List(ac)) {
        FrameDestroy(list);
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode == CHILD_CANDIDATE_LIST && note->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && note->data &&
          !OnListNotify(ac, static_cast<const CtlFrameListNotify*>(note->data)))
        return 1;
      break;
    }
    case FRAME_MSG_NOTIFY_SELF:
      if (static_cast<const FrameNotifyRecord*>(data)->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        // Runs before the next proc, which therefore finds any completion already in the edit.
        OnChanged(ac);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      Place(ac, static_cast<const FrameArrangeRecord*>(data));
      break;
    case CTL_EDIT_MSG_SET_CANDIDATES:
      SetCandidates(ac, static_cast<const CtlEditCandidates*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
