// The observer game list: a scrolling list of categories sorted by number
// and name, each holding the games of its kind, and the card of the
// selected game under it. The browser adds and removes games by key and
// asks for keys by the categories' state.
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"

namespace {

enum : int32_t { LIST_VIEW = 0, LIST_CARD = 1 };

// Carries a number in the pointer-sized data of a message; the receivers cast it back and do not
// follow it.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// The categories are children of the view's page, not of the view itself. A zero view, or a
// message left unanswered, gives 0.
FrameId Page(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Names come from the headers through OB_CAT_NAME, and an empty array is compared as L"" in place
// of its pointer. A header can report on its name later; OB_CAT_NOTIFY_RESORT then sorts that
// category again.
bool CategoryAfter(FrameId a, FrameId b) {
  CArray<wchar_t> x, y;
  FrameSendMessage(a, OB_CAT_NAME, nullptr, &x);
  FrameSendMessage(b, OB_CAT_NAME, nullptr, &y);
  const int compare = StrCmp(x.Count() ? x.Ptr() : L"", y.Count() ? y.Ptr() : L"");
  return ObCategorySortsAfter((uint32_t)FrameGetChildCode(a), (uint32_t)FrameGetChildCode(b), compare);
}

class CObGameList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const CtlViewChildParam page = {0, CtlFrameListSelProc, 0};
    if (FrameId view = FrameCreate(m_frame, 0x20000, LIST_VIEW, UiCtlViewProc, (uintptr_t)&page, nullptr)) {
      if (FrameId list = Page(view))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(CategoryAfter), nullptr);
      FrameSubclass(view, UiCtlPanelBorderProc, 0);
    }
    FrameCreate(m_frame, 0x300, LIST_CARD, ObGameCardProc, 0, nullptr);
  }
  // Category notices reach this through the view, wrapped as list items: item->childCode is the
  // category number and item->value what the category sent.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->childCode != LIST_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
    switch (item->notifyId) {
      case OB_CAT_NOTIFY_OPEN:
        FrameInvalidateSize(Categories());
        // The value is the one CObGameCategory::Toggle sent, 1 for opened and 0 for collapsed.
        FrameNotify(m_frame, OB_LIST_NOTIFY_COLLAPSE, item->value, nullptr);
        break;
      case OB_CAT_NOTIFY_DOUBLE:
        FrameNotify(m_frame, OB_LIST_NOTIFY_DOUBLE, 0, nullptr);
        break;
      case OB_CAT_NOTIFY_RESORT:
        FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr((uint32_t)item->childCode), nullptr);
        break;
      case OB_CAT_NOTIFY_KEY:
        // Muted during SelectDefault, which would otherwise report the default game to the parent
        // like a selection made by hand.
        if (!m_quiet)
          Select(item->childCode, item->value, true);
        break;
      default:
        break;
    }
  }
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case OB_LIST_ADD: Add(static_cast<const MissionCliObserveRecord*>(data)); return true;
      case OB_LIST_CLEAR:
        if (FrameId list = Categories())
          FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
        return true;
      case OB_LIST_KEYS: {
        ObKeysMsg* keys = static_cast<ObKeysMsg*>(data);
        ASSERTMSG(keys && keys->keys, "gameKeys");
        // The categories append to one vector in turn, so the caller gets their keys in the order
        // of ObChildren.
        for (FrameId cat : ObChildren(Categories()))
          FrameSendMessage(cat, OB_CAT_KEYS, keys, nullptr);
        return true;
      }
      case OB_LIST_REMOVE: Remove((uint32_t)(uintptr_t)data); return true;
      case OB_LIST_SELECT_DEFAULT: {
        const uint32_t key = SelectDefault();
        if (result)
          *static_cast<uint32_t*>(result) = key;
        return true;
      }
      default: return false;
    }
  }
  // The card at the bottom unless it takes more than half the height; the
  // categories fill the rest.
  void Arrange(float width, float height) {
    MathRect m    = {0, 0, width, height};
    FrameId  card = FrameGetChild(m_frame, LIST_CARD);
    if (card) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, card, FramePoint{width, height});
      // In a height of 400 a card of 100 fits, as 100 <= 200; in 180 it does not, as 100 > 90, and
      // the hidden card leaves the whole height to the view. This is decided anew at each arrange,
      // so the card returns when there is room.
      const bool fits = size.y <= height / 2;
      FrameShow(card, fits);
      if (fits) {
        FrameMarginsParams p = {};
        p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
        p.height             = size.y;
        FrameMarginsPlace(card, BOTTOM | FILL_H | MARGINS_CONSUME_V, &m, &p);
      }
    }
    if (FrameId view = FrameGetChild(m_frame, LIST_VIEW))
      FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
  }

 private:
  FrameId Categories() const { return Page(FrameGetChild(m_frame, LIST_VIEW)); }
  FrameId Category(uint32_t category) const {
    FrameId item = 0;
    if (FrameId list = Categories())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(category), &item);
    return item;
  }
  // Key 0 is refused because it stands for no game in Select and Remove. The category is made on
  // the first game that needs it, with its number as child code, and Category finds it by that
  // number later.
  void Add(const MissionCliObserveRecord* game) {
    if (!game || !game->gameKey)
      return;
    const uint32_t category = ObGameGetCategory(game->values[0], game->values[1]);
    FrameId        item     = Category(category);
    if (!item) {
      const ObCategoryCreate create = {category, ObCategoryCodedName(category, *game)};
      item = CtlFrameListCreateItem(Categories(), 0, (int32_t)category, ObGameCategoryProc, (uintptr_t)&create);
    }
    if (item)
      FrameSendMessage(item, OB_CAT_ADD, const_cast<MissionCliObserveRecord*>(game), nullptr);
  }
  void Remove(uint32_t key) {
    FrameId list = Categories();
    // The table may no longer hold the game, so its category is not worked out; each one is asked
    // instead, and one left empty is destroyed. The children are gathered once, before the loop.
    for (FrameId cat : ObChildren(list)) {
      FrameSendMessage(cat, OB_CAT_REMOVE, Ptr(key), nullptr);
      uint32_t empty = 0;
      FrameSendMessage(cat, OB_CAT_IS_EMPTY, nullptr, &empty);
      if (empty)
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr((uint32_t)FrameGetChildCode(cat)), nullptr);
    }
    // The test of key keeps Remove(0) from matching m_selected, which is 0 when nothing is
    // selected.
    if (key && key == m_selected) {
      if (FrameIsValid(list))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
      // Key 0 hides the card and tells the parent that the selection is gone.
      Select(0, 0, true);
    }
  }
  uint32_t SelectDefault() {
    uint32_t key = 0;
    for (FrameId cat : ObChildren(Categories())) {
      if (!FrameIsShown(cat))
        continue;
      // OB_CAT_SELECT_FIRST selects in the inner list, which can come back as OB_CAT_NOTIFY_KEY
      // during the send; the flag covers that call alone.
      m_quiet = true;
      FrameSendMessage(cat, OB_CAT_SELECT_FIRST, nullptr, &key);
      m_quiet = false;
      CtlFrameListSelectItem(Categories(), FrameGetChildCode(cat));
      break;
    }
    // The card still follows, without a notice to the parent; the key reaches the caller as the
    // return value. With no shown category it is 0 and the card hides.
    Select(0, key, false);
    return key;
  }
  void Select(int32_t, uint32_t key, bool notify) {
    m_selected = key;
    if (FrameId card = FrameGetChild(m_frame, LIST_CARD)) {
      FrameSendMessage(card, OB_CARD_SHOW, Ptr(key), nullptr);
      FrameInvalidateLayout(m_frame);
    }
    if (notify)
      FrameNotify(m_frame, OB_LIST_NOTIFY_SELECTED, key, nullptr);
  }

  // Key of the game last handed to the card, 0 for none; Remove compares against it.
  uint32_t m_selected = 0;
  bool     m_quiet    = false;  // selecting the default game reports nothing
};

}  // namespace

int ObGameListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CObGameList* list = static_cast<CObGameList*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        list->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        m->size[1]            = m->availHeight;
        return 1;
      }
      default:
        if (list->OnMessage(hdr->msgId, data, result))
          return 1;
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObGameList>);
}
