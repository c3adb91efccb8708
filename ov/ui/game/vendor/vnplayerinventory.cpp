// The player's inventory pane: the equipped items and the items of the five
// basic bags in groups a bag selection shows or hides, one selection kept
// across every change of the inventory.
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"

namespace {

// Shows items as a page list holding a header and a nested list for each group, with the item id
// as the child code of its entry. Inventory messages and bag notifications end in AddItem,
// RemoveItem, Changed or ShowGroup, which refresh the header and keep one selection in m_group and
// m_item. When the selected entry is about to go or be hidden, Reselect walks the shown entries
// for a replacement, and Select or SelectNone reports the result to the parent. A negative m_group
// means nothing is selected.
enum : int32_t { CHILD_BAGS = 0, CHILD_GOLD = 1, CHILD_LIST = 2, CHILD_GOLD_LABEL = 3 };
enum : uint32_t {
  TEXT_GOLD        = 1043,
  TEXT_EQUIPPED    = 1042,
  TEXT_EMPTY       = 1041,
  GOLD_LABEL_COLOR = 0xFFFFEAB8,
  HEADER_STYLES    = 0xA4000,
  BAG_NAME_FLAGS   = 2,
  HIDDEN_TYPE      = 6,
  EQUIP_SLOTS      = 9,
  BASIC_BAGS       = 5,
};

// Headers and lists are children of the same page, so their codes must not overlap. Equipped takes
// 0 and 7, bags 0 to 4 take 1 to 5 and 8 to 12; bag 2 has header 3 and list 10. A bag index of 6
// would give header 7, the code of the equipped list.
int32_t HeaderCode(int32_t group) { return group == VENDOR_GROUP_EQUIPPED ? 0 : group + 1; }
int32_t ListCode(int32_t group) { return group == VENDOR_GROUP_EQUIPPED ? 7 : group + 8; }
// Reverses ListCode: 10 gives bag 2. A header or unknown code gives -2, which is kept apart from
// the -1 of no selection.
int32_t GroupOfList(int32_t code) { return code == 7 ? VENDOR_GROUP_EQUIPPED : code >= 8 && code < 13 ? code - 8 : -2; }

class CVnPlayerInventory : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VnPlayerInventoryParam* param = create ? (const VnPlayerInventoryParam*)create->createParam : nullptr;
    ASSERTMSG(param && param->entryProc, "createParam");
    // Registered before the return for a missing page, so the calls in OnDestroy match on that
    // path too.
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_ADDED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_EQUIPPED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_REMOVED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_UNEQUIPPED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
    // Stored before the first AddItem, which creates entries with m_entryProc and hides them by
    // the filter.
    m_filter     = param->filter;
    m_filterData = param->filterData;
    m_entryProc  = param->entryProc;

    if (FrameId label = FrameCreate(m_frame, 0x10000, CHILD_GOLD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_GOLD),
                                    L"TxtGold")) {
      const uint32_t color = GOLD_LABEL_COLOR;
      CtlTextSetColor(label, &color);
    }
    FrameCreate(m_frame, 0xC000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
    FrameCreate(m_frame, param->bagSelectStyles, CHILD_BAGS, VnBagSelectProc, 0, L"BagSelect");
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameId view = FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListItems");
    // The view makes the page list from the parameter above; its frame is fetched here because the
    // groups are created in the page, not in the view.
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &m_page);
    if (!m_page)
      return;
    // Each header is created just before its list. All groups are made before the next loop,
    // because Reselect may walk groups other than the one being handled.
    for (int32_t group : VENDOR_GROUP_ORDER) {
      CtlFrameListCreateItem(m_page, HEADER_STYLES, HeaderCode(group), CtlTextProc, 0);
      CtlFrameListCreateItem(m_page, 0, ListCode(group), CtlFrameListProc, 0);
    }
    for (int32_t group : VENDOR_GROUP_ORDER) {
      // The initial visibility comes from the bag selection created above. The group lists are
      // still empty here, so the first selection comes from AddItem further down.
      const bool shown = Checked(group);
      ShowGroup(group, shown);
      if (shown)
        UpdateHeader(group);
      if ((shown && m_group < 0) || (!shown && group == m_group))
        Reselect();
    }
    const uint32_t agent = ItemCliGetInventoryAgent();
    // An inventory agent of 0 ends the loop at once. Since AddItem selects the first shown item
    // while there is no selection, adding equipped items before bags affects which item starts
    // selected.
    for (uint32_t slot = 0; slot < EQUIP_SLOTS && agent; ++slot) {
      uint32_t visible = 0;
      if (const uint32_t item = ItemCliGetEquippedItem(agent, slot, &visible))
        AddItem(VENDOR_GROUP_EQUIPPED, item);
    }
    for (int32_t bag = 0; bag < (int32_t)BASIC_BAGS; ++bag) {
      CArray<uint32_t> items;
      ItemCliGetBagItems(bag, &items);
      for (uint32_t i = 0; i < items.Count(); ++i)
        if (items[i])
          AddItem(bag, items[i]);
    }
    FrameApplyForm(m_frame, L"VnPlayerInventory");
  }

  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_ADDED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_EQUIPPED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_REMOVED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_UNEQUIPPED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == CHILD_BAGS) {
      const int32_t group = (int32_t)n->value;
      if (n->notifyId == VN_BAG_SELECT_NOTIFY_SHOWN) {
        // The group is shown or hidden first and the selection settled after. Reselect asks the
        // bag selection for its checks again, so that control must already report the new state
        // when it notifies.
        ShowGroup(group, true);
        UpdateHeader(group);
        if (m_group < 0)
          Reselect();
      } else if (n->notifyId == VN_BAG_SELECT_NOTIFY_HIDDEN) {
        ShowGroup(group, false);
        if (group == m_group)
          Reselect();
      }
      return;
    }
    if (n->childCode != CHILD_LIST || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    // A sub-list's item notification, nested in the page list's.
    const CtlFrameListNotify* outer = static_cast<const CtlFrameListNotify*>(n->data);
    // The outer notification names the group list and the inner one the entry: codes 9 and 321
    // mean item 321 in bag 1.
    const int32_t             group = GroupOfList(outer->childCode);
    if (group == -2 || outer->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !outer->data)
      return;
    const CtlFrameListNotify* inner = static_cast<const CtlFrameListNotify*>(outer->data);
    // Activation is passed on to the parent without touching the selection.
    if (inner->notifyId == VN_ITEM_NOTIFY_SELECT)
      Select(group, (uint32_t)inner->childCode);
    else if (inner->notifyId == VN_ITEM_NOTIFY_ACTIVATE)
      FrameNotify(m_frame, VN_INVENTORY_NOTIFY_ACTIVATE, (uint32_t)inner->childCode, nullptr);
  }

  // The messages differ in layout. A change carries the item in w[0]; the others carry the agent
  // in w[0], the item in w[1] and, for bags, the bag index in w[2]. The change must therefore be
  // handled before w[0] is compared with the agent.
  void OnItemMessage(uint32_t msgId, const uint32_t* w) {
    if (!w)
      return;
    if (msgId == UI_MSG_ITEM_CHANGED) {
      Changed(w[0]);
      return;
    }
    if (w[0] != ItemCliGetInventoryAgent())
      return;
    switch (msgId) {
      case UI_MSG_ITEM_ADDED:
        // Bags with an index of 5 or more have no group here, so their items are ignored.
        if (w[2] < BASIC_BAGS)
          AddItem((int32_t)w[2], w[1]);
        break;
      case UI_MSG_ITEM_EQUIPPED: AddItem(VENDOR_GROUP_EQUIPPED, w[1]); break;
      case UI_MSG_ITEM_REMOVED:
        if (w[2] < BASIC_BAGS)
          RemoveItem((int32_t)w[2], w[1]);
        break;
      case UI_MSG_ITEM_UNEQUIPPED: RemoveItem(VENDOR_GROUP_EQUIPPED, w[1]); break;
      default: break;
    }
  }

  // The entry of an item of a basic bag; 0 for an equipped item or none.
  FrameId BagEntry(uint32_t item, int32_t* groupOut = nullptr) const {
    // Child codes are signed 32-bit, so a larger id would turn negative. AddItem refuses such ids,
    // and no entry can exist for them.
    if (!item || item > 0x7FFFFFFFu)
      return 0;
    for (int32_t bag = 0; bag < (int32_t)BASIC_BAGS; ++bag)
      if (FrameId entry = FrameGetChild(Sub(bag), (int32_t)item)) {
        if (groupOut)
          *groupOut = bag;
        return entry;
      }
    return 0;
  }
  // Gives false for equipped items, since BagEntry looks in the bags alone.
  bool EntryShown(uint32_t item) const {
    int32_t group = -1;
    if (!BagEntry(item, &group))
      return false;
    return Shown(group, item);
  }

 private:
  FrameId Sub(int32_t group) const { return m_page ? FrameGetChild(m_page, ListCode(group)) : 0; }

  bool Checked(int32_t group) const {
    uint32_t checked = 0;
    FrameSendMessage(FrameGetChild(m_frame, CHILD_BAGS), VN_BAG_SELECT_MSG_IS_CHECKED, (void*)(intptr_t)group,
                     &checked);
    return checked != 0;
  }

  // Asks the group's own list about the entry, which is separate from whether the group is
  // checked. AddItem tests both before selecting.
  bool Shown(int32_t group, uint32_t item) const {
    uint32_t shown = 0;
    if (FrameId sub = Sub(group))
      if (FrameGetChild(sub, (int32_t)item))
        FrameSendMessage(sub, CTL_FRAMELIST_MSG_IS_SHOWN, (void*)(intptr_t)item, &shown);
    return shown != 0;
  }

  // Hides the header and the list together. The entries stay in place, so showing the group again
  // needs no rebuilding.
  void ShowGroup(int32_t group, bool show) {
    if (!m_page)
      return;
    for (int32_t code : {HeaderCode(group), ListCode(group)}) {
      CtlFrameListShow s = {code, show ? 1u : 0u};
      FrameSendMessage(m_page, CTL_FRAMELIST_MSG_SHOW_ITEM, &s, nullptr);
    }
  }

  void ShowEntry(int32_t group, uint32_t item, bool show) {
    CtlFrameListShow s = {(int32_t)item, show ? 1u : 0u};
    FrameSendMessage(Sub(group), CTL_FRAMELIST_MSG_SHOW_ITEM, &s, nullptr);
  }

  // Finds a neighbouring shown entry and returns its item id. 0 can stand for none because AddItem
  // does not list item 0.
  uint32_t Relative(int32_t group, uint32_t relation, uint32_t item) const {
    FrameId sub = Sub(group);
    if (!sub)
      return 0;
    FrameId              found = 0;
    int32_t              code  = 0;
    CtlFrameListRelative rel   = {relation, (int32_t)item, &found, &code};
    FrameSendMessage(sub, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &rel, nullptr);
    return found ? (uint32_t)code : 0;
  }

  void UpdateHeader(int32_t group) {
    FrameId header = m_page ? FrameGetChild(m_page, HeaderCode(group)) : 0;
    if (!header)
      return;
    const wchar_t* name = nullptr;
    if (group == VENDOR_GROUP_EQUIPPED) {
      name = TextEncode(TEXT_EQUIPPED);
    } else {
      const uint32_t bag = ItemCliGetBagId(group);
      if (!bag)
        return;  // no bag in the slot: the header stays as it is
      name = ItemCliComposeName(bag, BAG_NAME_FLAGS, 0);
    }
    if (!name)
      return;
    // Empty means no shown entry, so a bag whose items are all filtered out gets the empty text
    // too. This is why callers update the header after adding, removing or hiding an entry.
    const bool empty = Relative(group, CTL_FRAMELIST_FIRST, 0) == 0;
    CtlTextSetCodedText(header, empty ? TextEncodeF(TEXT_EMPTY, TEXT_PARAM_SEG1, name, 0) : name);
  }

  // Lists an item, replacing an entry it already has in the group, then applies the filter, the
  // header and the selection in that order. The parent is told of the new entry even if the filter
  // hid it.
  void AddItem(int32_t group, uint32_t item) {
    FrameId sub = Sub(group);
    if (!sub || !item)
      return;
    const ItemCliData* data = ItemCliGetData(item);
    if (!data || data->type == HIDDEN_TYPE)
      return;
    if (item > 0x7FFFFFFFu) {
      LogMsg(2, "Vendor inventory: item %u not listed", item);
      return;
    }
    if (FrameGetChild(sub, (int32_t)item)) {
      // The selection moves away while the old entry still exists, so the walk has a place to
      // start from.
      if (group == m_group && item == m_item)
        Reselect();
      CtlSendValue(sub, CTL_FRAMELIST_MSG_DESTROY_ITEM, (uintptr_t)(int32_t)item);
    }
    // The entry receives the address of this local, so m_entryProc must take the id during
    // creation and not keep the pointer.
    const uint32_t id = item;
    CtlFrameListCreateItem(sub, 0, (int32_t)item, m_entryProc, (uintptr_t)&id);
    // A filter result of true hides the item. It is applied before the header and selection tests,
    // which both look at shown entries.
    if (m_filter && m_filter(item, m_filterData))
      ShowEntry(group, item, false);
    UpdateHeader(group);
    if (m_group < 0 && Checked(group) && Shown(group, item))
      Select(group, item);
    FrameNotify(m_frame, VN_INVENTORY_NOTIFY_ADDED, item, nullptr);
  }

  void RemoveItem(int32_t group, uint32_t item) {
    FrameId sub = Sub(group);
    if (!sub || !item || item > 0x7FFFFFFFu || !FrameGetChild(sub, (int32_t)item))
      return;
    // As in AddItem, reselecting comes before destruction: the neighbours are found relative to
    // this entry, and Select still has to deselect it.
    if (group == m_group && item == m_item)
      Reselect();
    CtlSendValue(sub, CTL_FRAMELIST_MSG_DESTROY_ITEM, (uintptr_t)(int32_t)item);
    UpdateHeader(group);
  }

  // Runs the filter again after an item changes. If the selected item is to be hidden, the
  // selection moves first, while its place among the shown entries can still be asked for.
  void Changed(uint32_t item) {
    int32_t group = -1;
    if (!BagEntry(item, &group))
      return;  // equipped items are not filtered again
    const bool hide = m_filter && m_filter(item, m_filterData);
    if (hide && group == m_group && item == m_item)
      Reselect();
    ShowEntry(group, item, !hide);
    UpdateHeader(group);
  }

  void Select(int32_t group, uint32_t item) {
    // Choosing the current item again sends no notification.
    if (group == m_group && item == m_item)
      return;
    if (m_group >= 0)
      if (FrameId old = FrameGetChild(Sub(m_group), (int32_t)m_item))
        FrameSendMessage(old, VN_ITEM_MSG_DESELECT, nullptr, nullptr);
    FrameId entry = FrameGetChild(Sub(group), (int32_t)item);
    // Without an entry there is nothing to select. SelectNone then clears the old selection and
    // tells the parent.
    if (!entry) {
      SelectNone();
      return;
    }
    FrameSendMessage(entry, VN_ITEM_MSG_SELECT, nullptr, nullptr);
    m_group = group;
    // Read back from the entry rather than taken from the argument. Other methods compare m_item
    // with item ids and use it as a child code, so the entry must report the id it was created
    // with.
    m_item  = VnItemGetItemInfo(entry);
    FrameNotify(m_frame, VN_INVENTORY_NOTIFY_SELECTION, 0, &m_item);
  }

  void SelectNone() {
    // Does nothing when there is no selection already, so the parent is not told twice. A null
    // pointer in the notification means none, where Select passes the item.
    if (m_group < 0)
      return;
    if (FrameId old = FrameGetChild(Sub(m_group), (int32_t)m_item))
      FrameSendMessage(old, VN_ITEM_MSG_DESELECT, nullptr, nullptr);
    m_group = -1;
    m_item  = 0;
    FrameNotify(m_frame, VN_INVENTORY_NOTIFY_SELECTION, 0, nullptr);
  }

  // These three static functions let VendorReselect walk the pane through a plain context pointer.
  // Item 0 means start at the end of the group: WalkNext with 0 gives the first shown item, with
  // 57 the one after 57, and 0 when there are no more.
  static bool WalkChecked(void* ctx, int32_t group) { return static_cast<CVnPlayerInventory*>(ctx)->Checked(group); }
  static uint32_t WalkNext(void* ctx, int32_t group, uint32_t item) {
    return static_cast<CVnPlayerInventory*>(ctx)->Relative(group, item ? CTL_FRAMELIST_AFTER : CTL_FRAMELIST_FIRST,
                                                            item);
  }
  static uint32_t WalkPrev(void* ctx, int32_t group, uint32_t item) {
    return static_cast<CVnPlayerInventory*>(ctx)->Relative(group, item ? CTL_FRAMELIST_BEFORE : CTL_FRAMELIST_LAST,
                                                            item);
  }

  // Passes the current position to VendorReselect and applies its answer. Callers run it before
  // the current entry is destroyed or individually hidden.
  void Reselect() {
    const VendorWalk      walk = {this, WalkChecked, WalkNext, WalkPrev};
    const VendorSelection next = VendorReselect(walk, {m_group, m_item});
    if (next.group < 0)
      SelectNone();
    else
      Select(next.group, next.item);
  }

  // Returns true for items to hide; null leaves them shown.
  VnInventoryFilter m_filter     = nullptr;
  uint32_t          m_filterData = 0;
  FrameProc         m_entryProc  = nullptr;
  FrameId           m_page       = 0;
  int32_t           m_group      = -1;
  uint32_t          m_item       = 0;
};

}  // namespace

int VnPlayerInventoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CVnPlayerInventory* pane = static_cast<CVnPlayerInventory*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case VN_INVENTORY_MSG_GET_ENTRY:
        // The item id arrives as the pointer value itself. The answer is 0 for an equipped item,
        // as BagEntry searches the bags.
        if (result)
          *static_cast<FrameId*>(result) = pane->BagEntry((uint32_t)(uintptr_t)data);
        return 1;
      case VN_INVENTORY_MSG_IS_SHOWN:
        if (result)
          *static_cast<uint32_t*>(result) = pane->EntryShown((uint32_t)(uintptr_t)data) ? 1 : 0;
        return 1;
      case UI_MSG_ITEM_ADDED:
      case UI_MSG_ITEM_EQUIPPED:
      case UI_MSG_ITEM_REMOVED:
      case UI_MSG_ITEM_UNEQUIPPED:
      case UI_MSG_ITEM_CHANGED:
        pane->OnItemMessage(hdr->msgId, static_cast<const uint32_t*>(data));
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnPlayerInventory>);
}
