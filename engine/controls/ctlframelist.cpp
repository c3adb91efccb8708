// The frame list: child frames of any kind stacked top to bottom in the
// order a sort handler gives, with notifications of the items passed to the
// parent in one envelope; and its selectable variant. The selection holds a
// child code: it moves or goes whenever its item goes, however the item
// was destroyed, and stops as soon as the parent destroys the list.
#include <algorithm>
#include <vector>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"

namespace {

// State of one plain list, allocated on FRAME_MSG_CREATE and freed on FRAME_MSG_DESTROY. Any frame
// call that runs item or parent code can destroy the list and free this record, so code that goes
// on using it after such a call tests FrameIsValid(list) first.
struct CtlFrameList {
  FrameId                 frameId = 0;
  // Null in any of the three handlers means default behaviour: built-in stacking, built-in
  // measuring, and no sorting at all.
  CtlFrameListArrangeFunc arrange = nullptr;
  CtlFrameListMeasureFunc measure = nullptr;
  CtlFrameListSortFunc    m_sortHandler = nullptr;
};

// State of the selectable variant. Child code 0 is a legal item code, so hasSelection decides
// whether selected means anything; selected goes back to 0 when the selection is cleared.
struct CtlFrameListSel {
  FrameId frameId = 0;
  bool    hasSelection = false;
  int32_t selected = 0;
};

// The selectable record sits after the base's in the class parameters; the
// base keeps its own.
CtlFrameList* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlFrameList*>(*hdr->param); }

// Messages that need a single number carry it in the data pointer itself. Only the low 32 bits are
// kept, so a negative child code survives the trip: -1 is sent as 0xFFFFFFFF and the caller's cast
// to int32_t turns it back into -1.
uint32_t Value(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

FrameId ItemOf(FrameId list, int32_t code) { return FrameGetChild(list, code); }

// For messages where a missing item is a caller error; ItemOf is the variant that lets the caller
// deal with 0.
FrameId MustItem(FrameId list, int32_t code) {
  FrameId item = ItemOf(list, code);
  ASSERTMSG(item, "itemFrameId");
  return item;
}

// Takes a snapshot of the children in list order, so callers can reorder or measure items without
// walking a chain that changes under them. Hidden items are left out unless all is set or the list
// keeps space for them; sorting needs all, layout does not.
std::vector<FrameId> Collect(FrameId list, bool all) {
  std::vector<FrameId> items;
  items.reserve(50);
  bool            keep = all || FrameTestStyles(list, CTL_FRAMELIST_STYLE_HIDDEN_KEEP_SPACE);
  for (FrameId item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    if (keep || FrameIsShown(item))
      items.push_back(item);
  return items;
}

// Both are invalidated because a change of items can alter the list's own size as well as the
// places of the items inside it.
void Remeasure(FrameId list) {
  FrameInvalidateSize(list);
  FrameInvalidateLayout(list);
}

// Finds the starting item, then keeps stepping in the same direction past hidden ones: AFTER and
// FIRST walk forward, BEFORE and LAST walk back. The sibling is used by AFTER and BEFORE only.
// Returns 0 when the walk runs off the end.
FrameId Relative(FrameId list, uint32_t relation, FrameId sibling, bool shownOnly) {
  FrameId item = 0;
  unsigned step = 0;
  switch (relation) {
    case CTL_FRAMELIST_AFTER:
      item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, sibling);
      step = FRAME_REL_CHILD_NEXT;
      break;
    case CTL_FRAMELIST_BEFORE:
      item = FrameGetRelative(list, FRAME_REL_CHILD_PREV, sibling);
      step = FRAME_REL_CHILD_PREV;
      break;
    case CTL_FRAMELIST_FIRST:
      item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0);
      step = FRAME_REL_CHILD_NEXT;
      break;
    case CTL_FRAMELIST_LAST:
      item = FrameGetRelative(list, FRAME_REL_CHILD_LAST, 0);
      step = FRAME_REL_CHILD_PREV;
      break;
    default:
      ErrAssert("No valid case for switch variable 'msg.relation'", __FILE__, __LINE__);
  }
  while (shownOnly && item && !FrameIsShown(item))
    item = FrameGetRelative(list, step, item);
  return item;
}

// The second argument of FrameSetRelation picks the side: 0 puts the item behind the sibling, 1 in
// front of it. With sibling 0 the same values mean the start and the end of the whole list.
void Move(FrameId item, uint32_t relation, FrameId sibling) {
  switch (relation) {
    case CTL_FRAMELIST_AFTER: FrameSetRelation(item, 0, sibling); break;
    case CTL_FRAMELIST_BEFORE: FrameSetRelation(item, 1, sibling); break;
    case CTL_FRAMELIST_FIRST: FrameSetRelation(item, 0, 0); break;
    case CTL_FRAMELIST_LAST: FrameSetRelation(item, 1, 0); break;
    default: ErrAssert("No valid case for switch variable 'msg.relation'", __FILE__, __LINE__);
  }
}

// True when a belongs behind b. The handler must return false for equal items, because
// std::stable_sort needs a strict order and the walks in SortOne stop at the first item that
// compares equal.
bool After(const CtlFrameList* ctl, FrameId a, FrameId b) { return ctl->m_sortHandler(a, b); }

// Moves one item whose key changed, assuming the other items are already in order. It looks
// forward first and, only if the item need not go that way, backward. With keys 6, 2, 2, 3 and the
// first item out of place, the walk passes 2, 2 and 3 and puts the 6 behind the 3.
void SortOne(FrameId list, const CtlFrameList* ctl, FrameId item) {
  ASSERTMSG(ctl->m_sortHandler, "m_sortHandler");
  FrameId next = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item);
  if (next && After(ctl, item, next)) {
    FrameId last = next;
    for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, next); f && After(ctl, item, f);
         f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, f))
      last = f;
    // One move behind the last item passed, rather than a swap at each step. An item already in
    // place causes no move and no remeasure.
    FrameSetRelation(item, 0, last);
    Remeasure(list);
    return;
  }
  FrameId prev = FrameGetRelative(list, FRAME_REL_CHILD_PREV, item);
  if (prev && After(ctl, prev, item)) {
    FrameId last = prev;
    for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_PREV, prev); f && After(ctl, f, item);
         f = FrameGetRelative(list, FRAME_REL_CHILD_PREV, f))
      last = f;
    FrameSetRelation(item, 1, last);
    Remeasure(list);
  }
}

// Sorts a copy of the child order and then rebuilds the real order from it. Hidden items take
// part, so they appear in the right place when shown again.
void SortAll(FrameId list, const CtlFrameList* ctl) {
  ASSERTMSG(ctl->m_sortHandler, "m_sortHandler");
  std::vector<FrameId> items = Collect(list, true);
  std::vector<FrameId> sorted(items.begin(), items.end());
  // Stable: items with equal keys keep their order.
  std::stable_sort(sorted.begin(), sorted.end(), [ctl](FrameId a, FrameId b) { return After(ctl, b, a); });
  // Skips the moves and the layout work when the order is already right.
  if (std::equal(sorted.begin(), sorted.end(), items.begin()))
    return;
  // Sending each item to the end in sorted order leaves the whole list sorted: for A, B, C the
  // children finish as A, B, C whatever order they started in.
  for (FrameId item : sorted)
    FrameSetRelation(item, 1, 0);
  Remeasure(list);
}

// Places a new item in a list that is otherwise sorted, trying both ends before the walk in
// SortOne. An item equal to the first goes in front of it; one that is not less than the last goes
// behind it.
void PlaceNew(FrameId list, const CtlFrameList* ctl, FrameId item) {
  FrameId first = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0);
  // The new item is itself a child already, so it must not be compared with itself. If it is the
  // only child, first becomes 0 and no move is needed.
  if (first == item)
    first = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item);
  if (!first || !After(ctl, item, first)) {
    if (first)
      FrameSetRelation(item, 1, first);
    Remeasure(list);
    return;
  }
  FrameId last = FrameGetRelative(list, FRAME_REL_CHILD_LAST, 0);
  // At least one other item exists here, since the test on first returned otherwise, so last
  // cannot become 0.
  if (last == item)
    last = FrameGetRelative(list, FRAME_REL_CHILD_PREV, item);
  if (!After(ctl, last, item)) {
    FrameSetRelation(item, 0, last);
    Remeasure(list);
    return;
  }
  SortOne(list, ctl, item);
}

// Reports the total height of the items that take space. A measure handler replaces the built-in
// rule completely and writes the result itself.
void Measure(FrameId list, const CtlFrameList* ctl, FrameMeasureRecord* measure) {
  std::vector<FrameId> items = Collect(list, false);
  if (ctl->measure) {
    ctl->measure(items.data(), (uint32_t)items.size(), measure);
    return;
  }
  float w = 0, h = 0;
  for (FrameId item : items) {
    FramePoint size;
    // Each item is offered the full available width and a height of 0, the same way Arrange asks,
    // so both passes measure under the same terms when the widths agree.
    FrameMeasure(&size, item, FramePoint{measure->availWidth, 0});
    w = w > size.x ? w : size.x;
    h += size.y;
  }
  // Without the fit style the list claims all the width offered; with it, the width is that of the
  // widest item. An empty fitting list measures 0 by 0.
  if (!FrameTestStyles(list, CTL_FRAMELIST_STYLE_FIT_WIDTH))
    w = measure->availWidth;
  measure->size[0] = w;
  measure->size[1] = h;
}

// Gives each item the full client width and its own measured height. An arrange handler replaces
// this completely.
void Arrange(FrameId list, const CtlFrameList* ctl, FrameArrangeRecord* arrange) {
  std::vector<FrameId> items = Collect(list, false);
  if (ctl->arrange) {
    ctl->arrange(items.data(), (uint32_t)items.size(), arrange);
    return;
  }
  // The y axis points up, so stacking starts at the client height and works down. In a client 100
  // high, items of 20 and 30 get y 80 to 100 and 50 to 80.
  float w = arrange->clientWidth, y = arrange->clientHeight;
  for (FrameId item : items) {
    // Measuring runs item code, which may destroy a later item of the snapshot; such an item is
    // passed over and takes no space.
    if (!FrameIsValid(item))
      continue;
    FramePoint size;
    FrameMeasure(&size, item, FramePoint{w, 0});
    y -= size.y;
    FrameSetRectOrigin(item, FramePoint{0, y}, FramePoint{w, size.y});
  }
}

}  // namespace

int CtlFrameListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId list = hdr->frameId;
  // Creation, destruction and the class messages are dealt with before Instance is read, because
  // the record need not exist while they arrive.
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CtlFrameList* ctl = new CtlFrameList;
      ctl->frameId = list;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    default:
      break;
  }
  CtlFrameList* ctl = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Ids below FRAME_NOTIFY_EX are left unhandled. From there up, the notification is wrapped
      // so that the parent learns which child sent it while the list stays the sender.
      if (note->notifyId < FRAME_NOTIFY_EX)
        return 0;
      // The envelope lives on the stack, so a receiver must copy whatever it wants to keep after
      // the call.
      CtlFrameListNotify envelope = {note->childId, note->childCode, note->notifyId, note->data, note->value};
      FrameNotify(list, CTL_FRAMELIST_NOTIFY_ITEM, 0, &envelope);
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(list, ctl, static_cast<FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(list, ctl, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case CTL_FRAMELIST_MSG_DESTROY_ALL:
      FrameDestroyChildren(list);
      Remeasure(list);
      return 1;
    case CTL_FRAMELIST_MSG_CREATE_ITEM: {
      const CtlFrameListItemParam* param = static_cast<const CtlFrameListItemParam*>(data);
      // The two parent styles are added to whatever the caller asks for.
      FrameId item = FrameCreate(list, param->style | FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT,
                                 param->childCode, param->proc, param->createParam, nullptr);
      // Creating the item runs its code, which may destroy the list or the item. The list is
      // tested first because ctl is freed with it, so reading m_sortHandler is valid only after
      // that test.
      if (FrameIsValid(list) && FrameIsValid(item) && ctl->m_sortHandler)
        PlaceNew(list, ctl, item);
      if (FrameIsValid(list))
        Remeasure(list);
      if (result)
        *static_cast<FrameId*>(result) = item;
      return 1;
    }
    case CTL_FRAMELIST_MSG_DESTROY_ITEM:
      FrameDestroy(MustItem(list, (int32_t)Value(data)));
      if (FrameIsValid(list))
        Remeasure(list);
      return 1;
    case CTL_FRAMELIST_MSG_GET_RELATIVE:
    case CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN: {
      CtlFrameListRelative* query = static_cast<CtlFrameListRelative*>(data);
      FrameId               sibling = 0;
      // The sibling code counts for these two relations only; with FIRST and LAST it is ignored
      // and need not name an item.
      if (query->relation == CTL_FRAMELIST_AFTER || query->relation == CTL_FRAMELIST_BEFORE) {
        sibling = ItemOf(list, query->siblingCode);
        ASSERTMSG(sibling, "siblingFrameId");
      }
      FrameId item = Relative(list, query->relation, sibling, hdr->msgId == CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN);
      // Either output may be null. Code 0 stands both for no item and for an item whose code is 0,
      // so callers that use code 0 must look at the frame id to tell them apart.
      if (query->outFrameId)
        *query->outFrameId = item;
      if (query->outChildCode)
        *query->outChildCode = item ? FrameGetChildCode(item) : 0;
      return 1;
    }
    // A code without an item is a valid question here and gives 0; the rectangle, shown and move
    // messages assert instead.
    case CTL_FRAMELIST_MSG_GET_ITEM:
      ASSERTMSG(result, "itemFrameId");
      *static_cast<FrameId*>(result) = ItemOf(list, (int32_t)Value(data));
      return 1;
    case CTL_FRAMELIST_MSG_GET_ITEM_RECT: {
      ASSERTMSG(result, "itemRect");
      FramePlacement p;
      FrameGetPlacement(MustItem(list, (int32_t)Value(data)), &p);
      *static_cast<MathRect*>(result) = {p.x0, p.y0, p.x1, p.y1};
      return 1;
    }
    // Hidden items count too: a list with only hidden children is not empty.
    case CTL_FRAMELIST_MSG_IS_EMPTY:
      ASSERTMSG(result, "isEmpty");
      *static_cast<uint32_t*>(result) = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) ? 0 : 1;
      return 1;
    case CTL_FRAMELIST_MSG_IS_SHOWN:
      ASSERTMSG(result, "isShown");
      *static_cast<uint32_t*>(result) = FrameIsShown(MustItem(list, (int32_t)Value(data))) ? 1 : 0;
      return 1;
    case CTL_FRAMELIST_MSG_MOVE_ITEM: {
      const CtlFrameListMove* move = static_cast<const CtlFrameListMove*>(data);
      FrameId                 item = MustItem(list, move->childCode);
      FrameId                 sibling = 0;
      if (move->relation == CTL_FRAMELIST_AFTER || move->relation == CTL_FRAMELIST_BEFORE) {
        sibling = ItemOf(list, move->siblingCode);
        ASSERTMSG(sibling, "siblingFrameId");
      }
      Move(item, move->relation, sibling);
      Remeasure(list);
      return 1;
    }
    // Without a sort handler this does nothing; the test also keeps the assertion in SortAll from
    // firing.
    case CTL_FRAMELIST_MSG_RESORT:
      if (ctl->m_sortHandler)
        SortAll(list, ctl);
      return 1;
    case CTL_FRAMELIST_MSG_SORT_ITEM:
      if (ctl->m_sortHandler)
        SortOne(list, ctl, MustItem(list, (int32_t)Value(data)));
      return 1;
    // Null brings back the built-in stacking. Setting the handler already in use costs no new
    // layout.
    case CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC: {
      CtlFrameListArrangeFunc func = reinterpret_cast<CtlFrameListArrangeFunc>(data);
      if (func != ctl->arrange) {
        ctl->arrange = func;
        Remeasure(list);
      }
      return 1;
    }
    case CTL_FRAMELIST_MSG_SET_MEASURE_FUNC: {
      CtlFrameListMeasureFunc func = reinterpret_cast<CtlFrameListMeasureFunc>(data);
      if (func != ctl->measure) {
        ctl->measure = func;
        FrameInvalidateLayout(list);
      }
      return 1;
    }
    // A new handler sorts the existing items at once, which gives PlaceNew the sorted list it
    // relies on. Null stops sorting and leaves the order as it is.
    case CTL_FRAMELIST_MSG_SET_SORT_FUNC: {
      CtlFrameListSortFunc func = reinterpret_cast<CtlFrameListSortFunc>(data);
      if (func != ctl->m_sortHandler) {
        ctl->m_sortHandler = func;
        if (func)
          SortAll(list, ctl);
      }
      return 1;
    }
    case CTL_FRAMELIST_MSG_SHOW_ITEM: {
      const CtlFrameListShow* show = static_cast<const CtlFrameListShow*>(data);
      FrameId                 item = MustItem(list, show->childCode);
      // Read before FrameShow, so that only a real change of visibility leads to a remeasure. No
      // remeasure is needed when hidden items keep their space, because the stack stays the same.
      bool                    was = FrameIsShown(item);
      FrameShow(item, show->show != 0);
      if (FrameIsValid(list) && was != (show->show != 0) &&
          !FrameTestStyles(list, CTL_FRAMELIST_STYLE_HIDDEN_KEEP_SPACE))
        Remeasure(list);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

CtlFrameListSel* SelInstance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlFrameListSel*>(*hdr->param); }

// Clears the selection; false when the list is gone.
bool ClearSelection(FrameId list, CtlFrameListSel* sel) {
  // True with nothing selected, without any message. After false the caller must return at once,
  // because sel was freed together with the list.
  if (!sel->hasSelection)
    return true;
  // The state is cleared before anyone is told, so an item or parent that asks for the selection
  // from inside its handler already sees none.
  int32_t old = sel->selected;
  sel->hasSelection = false;
  sel->selected = 0;
  FrameId item = ItemOf(list, old);
  // An item on its way out gets no deselect message, but the parent is still told, with the old
  // code as the value.
  if (item && !FrameIsDestroying(item)) {
    FrameSendMessage(item, CTL_FRAMELIST_ITEM_MSG_DESELECTED, nullptr, nullptr);
    if (!FrameIsValid(list))
      return false;
  }
  FrameNotify(list, CTL_FRAMELIST_NOTIFY_CLEARED, (uint32_t)old, nullptr);
  return FrameIsValid(list);
}

// Selecting the current item again reports nothing. Otherwise the old selection is cleared first,
// so the parent gets CLEARED with the old code and then SELECTED with the new one. The item must
// exist and be shown.
void Select(FrameId list, CtlFrameListSel* sel, int32_t code) {
  if (sel->hasSelection && sel->selected == code)
    return;
  if (!ClearSelection(list, sel))
    return;
  FrameId item = MustItem(list, code);
  ASSERTMSG(FrameIsShown(item), "FrameIsShown(itemFrameId)");
  // Set before the messages, so handlers that query the list see the new selection.
  sel->hasSelection = true;
  sel->selected = code;
  FrameSendMessage(item, CTL_FRAMELIST_ITEM_MSG_SELECTED, nullptr, nullptr);
  if (!FrameIsValid(list))
    return;
  FrameNotify(list, CTL_FRAMELIST_NOTIFY_SELECTED, (uint32_t)code, nullptr);
}

// The shown test matches the assertion in Select, so a replacement picked through this filter
// meets it when chosen.
bool Selectable(FrameId item) { return item && FrameIsShown(item) && !FrameIsDestroying(item); }

// Called while the selected item still exists as a child, because its neighbours are found from
// its place. With the keep style the nearest selectable item after it is taken, then the nearest
// before it: when 3 goes from 1, 2, 3, the selection moves to 2. With no candidate, or without the
// style, it is cleared.
void SelectionGone(FrameId list, CtlFrameListSel* sel) {
  if (!sel->hasSelection)
    return;
  FrameId item = ItemOf(list, sel->selected);
  if (item && FrameTestStyles(list, CTL_FRAMELIST_STYLE_KEEP_SELECTION)) {
    FrameId next = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item);
    while (next && !Selectable(next))
      next = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, next);
    if (!next) {
      next = FrameGetRelative(list, FRAME_REL_CHILD_PREV, item);
      while (next && !Selectable(next))
        next = FrameGetRelative(list, FRAME_REL_CHILD_PREV, next);
    }
    if (next) {
      // Select does the clearing itself, so the parent gets both notifications in the usual order.
      Select(list, sel, FrameGetChildCode(next));
      return;
    }
  }
  ClearSelection(list, sel);
}

}  // namespace

int CtlFrameListSelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId list = hdr->frameId;
  switch (hdr->msgId) {
    // Names the plain list as the base class; messages passed to FrameCallNextProc get their list
    // behaviour there.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlFrameListProc;
      return 1;
    case FRAME_MSG_CREATE: {
      CtlFrameListSel* sel = new CtlFrameListSel;
      sel->frameId = list;
      *hdr->param = reinterpret_cast<uintptr_t>(sel);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete SelInstance(hdr);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    default:
      break;
  }
  CtlFrameListSel* sel = SelInstance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Compared by child code, since the notification names its sender that way and the selection
      // stores nothing else.
      bool selectedItem = sel->hasSelection && note->childCode == sel->selected;
      if (note->notifyId == FRAME_NOTIFY_DESTROYING) {
        // However the item goes, the selection must not outlive it; a list
        // being destroyed itself reports nothing.
        if (selectedItem && !FrameIsDestroying(list))
          SelectionGone(list, sel);
        return 1;
      }
      // Items do not select themselves; they ask with this notification and the list decides. It
      // ends here, so the parent sees only the list's own selection notifications.
      if (note->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_SELECT) {
        Select(list, sel, note->childCode);
        return 1;
      }
      // Ignored when it comes from an item that is not selected.
      if (note->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_GONE) {
        if (selectedItem)
          SelectionGone(list, sel);
        return 1;
      }
      break;
    }
    // Cleared while the items still exist, so the selected one can be told. The destroy
    // notifications that follow then find no selection; otherwise the keep rule would move it from
    // item to item as they go.
    case CTL_FRAMELIST_MSG_DESTROY_ALL:
      if (!ClearSelection(list, sel))
        return 1;
      break;
    case CTL_FRAMELIST_MSG_CREATE_ITEM: {
      // The base creates and sorts the item first, because the rule below looks at the finished
      // list.
      int ret = FrameCallNextProc(hdr, data, result);
      if (!FrameIsValid(list))
        return ret;
      if (FrameTestStyles(list, CTL_FRAMELIST_STYLE_SELECT_FIRST)) {
        FrameId first = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0);
        // True only when the list holds a single, shown item, so later items do not take the
        // selection away from the first.
        if (first && !FrameGetRelative(list, FRAME_REL_CHILD_NEXT, first) && FrameIsShown(first))
          Select(list, sel, FrameGetChildCode(first));
      }
      return ret;
    }
    case CTL_FRAMELIST_MSG_DESTROY_ITEM:
      // The selection moves before the base destroys the item, so the item is still able to
      // receive its deselect message. The destroy notification then no longer matches the selected
      // code and does not move it a second time.
      if (sel->hasSelection && sel->selected == (int32_t)Value(data)) {
        SelectionGone(list, sel);
        if (!FrameIsValid(list))
          return 1;
      }
      break;
    case CTL_FRAMELIST_MSG_SHOW_ITEM: {
      const CtlFrameListShow* show = static_cast<const CtlFrameListShow*>(data);
      if (!show->show && sel->hasSelection && sel->selected == show->childCode) {
        // The rule skips the item that is about to be hidden.
        FrameId item = MustItem(list, show->childCode);
        FrameShow(item, false);
        SelectionGone(list, sel);
        if (!FrameIsValid(list))
          return 1;
        // Shown again so that the base sees a change from shown to hidden and remeasures; left
        // hidden, it would find nothing changed and keep the old layout.
        if (FrameIsValid(item))
          FrameShow(item, true);
      }
      break;
    }
    case CTL_FRAMELIST_MSG_CLEAR_SELECTION:
      ClearSelection(list, sel);
      return 1;
    case CTL_FRAMELIST_MSG_GET_SELECTION:
      ASSERTMSG(result, "selection");
      *static_cast<CtlFrameListSelection*>(result) = {sel->hasSelection ? 1u : 0u, sel->selected};
      return 1;
    case CTL_FRAMELIST_MSG_SELECT_ITEM:
      Select(list, sel, (int32_t)Value(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The item id comes back through the message result; it stays 0 if nothing handles the message.
FrameId CtlFrameListCreateItem(FrameId list, uint32_t style, int32_t childCode, FrameProc proc,
                               uintptr_t createParam) {
  CtlFrameListItemParam param = {style, childCode, proc, createParam};
  FrameId               item = 0;
  FrameSendMessage(list, CTL_FRAMELIST_MSG_CREATE_ITEM, &param, &item);
  return item;
}

bool CtlFrameListGetSelection(FrameId list, int32_t* selectedCode) {
  ASSERTMSG(selectedCode, "selectedCode");
  // Zeroed first, because a plain list does not write a result for this message; it therefore
  // reads as having no selection.
  CtlFrameListSelection selection = {0, 0};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_SELECTION, nullptr, &selection);
  *selectedCode = selection.selected;
  return selection.hasSelection != 0;
}

void CtlFrameListSelectItem(FrameId list, int32_t childCode) {
  // The step through uint32_t stops a negative code from being sign-extended to 64 bits.
  CtlSendValue(list, CTL_FRAMELIST_MSG_SELECT_ITEM, (uintptr_t)(uint32_t)childCode);
}
