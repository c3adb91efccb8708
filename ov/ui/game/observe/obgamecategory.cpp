// A category of the observer game list: a group header with the category's
// name over a selectable list of game entries, collapsible, its collapsed
// state kept in a flag preference (categories 0 to 8).
#include <initializer_list>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"

namespace {

enum : int32_t { CAT_HEADER = 0, CAT_LIST = 1 };

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// The most recently started game first; a game the table no longer holds
// goes last (the table changes between the list's refreshes).
bool GameAfter(FrameId a, FrameId b) {
  // The child code is the game key given in OB_CAT_ADD, so the record is looked up afresh for each
  // comparison and no pointer into the replaced table is kept.
  const MissionCliObserveRecord* x = MissionCliObserveGetByKey((uint32_t)FrameGetChildCode(a));
  const MissionCliObserveRecord* y = MissionCliObserveGetByKey((uint32_t)FrameGetChildCode(b));
  // Passing pointers keeps a missing game (null) apart from one that has run 0 minutes.
  return ObGameSortsAfter(x ? &x->minutes : nullptr, y ? &y->minutes : nullptr);
}

class CObGameCategory : public CUiCtlInstance {
 public:
  // The create record sits on the stack of CObGameList::Add, so the category number is copied and
  // the name goes to the header here; this class does not keep the pointer.
  void OnCreate(FrameCreateRecord* create) override {
    const ObCategoryCreate* c = create ? reinterpret_cast<const ObCategoryCreate*>(create->createParam) : nullptr;
    ASSERTMSG(c, "msg.createParam");
    m_category = c->category;
    FrameCreate(m_frame, 0x300, CAT_HEADER, UiCtlGroupHeaderProc, (uintptr_t)c->codedName, nullptr);
    if (FrameId list = FrameCreate(m_frame, 0x300, CAT_LIST, CtlFrameListSelProc, 0, nullptr)) {
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(GameAfter), nullptr);
      FrameSetMouseFlags(list, 0, ~0u);
    }
    FrameSetMouseFlags(m_frame, 0, ~0u);
    // The preference stores collapsed, not open: an unset flag opens the category, and so does a
    // category for which ObCategoryPrefFlag gives 0. The state is applied directly and not through
    // Toggle, so creation writes no preference and sends no OB_CAT_NOTIFY_OPEN.
    const uint32_t pref = ObCategoryPrefFlag(m_category);
    const bool     open = !(pref && PrefGetFlag(pref));
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open), nullptr);
    if (FrameId list = List())
      FrameShow(list, open);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == CAT_HEADER) {
      // The outer list sorts by the name it reads from this header, so a decode notice with value
      // 0 asks it to sort this category again.
      if (n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN)
        Toggle(n->value != 0);
      else if (n->notifyId == UI_GROUP_HEADER_NOTIFY_DECODED && n->value == 0)
        FrameNotify(m_frame, OB_CAT_NOTIFY_RESORT, 0, nullptr);
      return;
    }
    if (n->childCode != CAT_LIST)
      return;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
      const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
      if (item->notifyId == OB_ENTRY_NOTIFY_DOUBLE)
        FrameNotify(m_frame, OB_CAT_NOTIFY_DOUBLE, 0, nullptr);
    } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
      // The outer list selects this category first (and clears the others).
      FrameNotify(m_frame, OB_CAT_NOTIFY_SELECT, 0, nullptr);
      // The parent's handlers ran during the notice above; the key follows only if this frame is
      // still there.
      if (FrameIsValid(m_frame))
        FrameNotify(m_frame, OB_CAT_NOTIFY_KEY, n->value, nullptr);
    }
  }
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case OB_CAT_DESELECTED:
        if (FrameId list = List())
          FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
        return true;
      case OB_CAT_ADD: {
        const MissionCliObserveRecord* game = static_cast<const MissionCliObserveRecord*>(data);
        // The key becomes the child code through int32_t and is cast back when read: 0x80000001 is
        // held as -2147483647 and returns unchanged. The record itself is just handed to the
        // entry's creation.
        if (game && List())
          CtlFrameListCreateItem(List(), 0, (int32_t)game->gameKey, ObGameEntryProc, (uintptr_t)game);
        FrameInvalidateSize(m_frame);
        return true;
      }
      case OB_CAT_KEYS: {
        const ObKeysMsg* keys = static_cast<const ObKeysMsg*>(data);
        ASSERTMSG(keys && keys->keys, "gameKeys");
        // A shown list is what expanded means here. Keys are appended to the caller's vector, so
        // categories asked in turn add up; a collapsed one adds nothing for OB_KEYS_EXPANDED.
        const bool shown = List() && FrameIsShown(List());
        if (keys->kind == OB_KEYS_ALL || (keys->kind == OB_KEYS_COLLAPSED && !shown) ||
            (keys->kind == OB_KEYS_EXPANDED && shown))
          for (FrameId entry : ObChildren(List()))
            keys->keys->push_back((uint32_t)FrameGetChildCode(entry));
        return true;
      }
      case OB_CAT_IS_EMPTY:
        ASSERTMSG(result, "isEmpty");
        *static_cast<uint32_t*>(result) = ObChildren(List()).empty();
        return true;
      case OB_CAT_NAME: {
        ASSERTMSG(result, "name");
        if (FrameId header = FrameGetChild(m_frame, CAT_HEADER))
          FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_NAME, nullptr, result);
        return true;
      }
      // 0 stands for no selection, which cannot clash with a game because CObGameList::Add refuses
      // key 0.
      case OB_CAT_SELECTED_KEY: {
        ASSERTMSG(result, "selectedGameKey");
        int32_t code = 0;
        *static_cast<uint32_t*>(result) = List() && CtlFrameListGetSelection(List(), &code) ? (uint32_t)code : 0;
        return true;
      }
      case OB_CAT_REMOVE: {
        const int32_t code = (int32_t)(uint32_t)(uintptr_t)data;
        FrameId       item = 0;
        // CObGameList::Remove asks each category in turn, so a key that is not in this list is a
        // normal case and leaves item 0.
        if (List())
          FrameSendMessage(List(), CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &item);
        if (item) {
          FrameSendMessage(List(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr((uint32_t)code), nullptr);
          FrameInvalidateSize(m_frame);
        }
        return true;
      }
      // The key is also written to result, 0 for an empty category, because CObGameList ignores
      // OB_CAT_NOTIFY_KEY while it makes this call.
      case OB_CAT_SELECT_FIRST: {
        const std::vector<FrameId> entries = ObChildren(List());
        uint32_t                   key     = 0;
        if (!entries.empty()) {
          key = (uint32_t)FrameGetChildCode(entries[0]);
          CtlFrameListSelectItem(List(), (int32_t)key);
        }
        if (result)
          *static_cast<uint32_t*>(result) = key;
        return true;
      }
      default:
        return false;
    }
  }
  float Measure(float width) { return ObStackMeasure(Stack(), width); }
  void  Arrange(float width, float height) { ObStackPlace(Stack(), width, height); }

 private:
  FrameId              List() const { return FrameGetChild(m_frame, CAT_LIST); }
  // Measure and Arrange share this list, so the height asked for and the frames placed agree. A
  // collapsed list is left out and takes no room.
  std::vector<FrameId> Stack() const {
    std::vector<FrameId> out;
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER))
      out.push_back(header);
    if (FrameId list = List())
      if (FrameIsShown(list))
        out.push_back(list);
    return out;
  }
  void Toggle(bool open) {
    // Setting the header's state reports nothing new; the guard keeps it so.
    if (m_toggling)
      return;
    m_toggling = true;
    // Stored inverted: opening writes false and collapsing writes true, as OnCreate reads it.
    if (const uint32_t pref = ObCategoryPrefFlag(m_category))
      PrefSetFlag(pref, !open);
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open), nullptr);
    if (FrameId list = List())
      FrameShow(list, open);
    FrameInvalidateSize(m_frame);
    FrameInvalidateLayout(m_frame);
    m_toggling = false;
    // Sent last, with the guard down and the frames updated, because the outer list invalidates
    // its own size on this notice.
    FrameNotify(m_frame, OB_CAT_NOTIFY_OPEN, open, nullptr);
  }

  uint32_t m_category = 0;
  bool     m_toggling = false;
};

}  // namespace

int ObGameCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CObGameCategory* cat = static_cast<CObGameCategory*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        cat->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        m->size[1]            = cat->Measure(m->availWidth);
        return 1;
      }
      default:
        if (cat->OnMessage(hdr->msgId, data, result))
          return 1;
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObGameCategory>);
}

// The kind decides what name.value is: an event for ConstObserveGetEventName, a number put into
// OB_TEXT_EVENT_NUMBER, a type for ConstObserveGetCategoryName, or by default a text id. A value
// of 5 is thus text 5 in the default case but event 5 under OB_NAME_EVENT.
const wchar_t* ObCategoryCodedName(uint32_t category, const MissionCliObserveRecord& game) {
  const ObCategoryName name = ObCategoryGetName(category, game.values[0], game.values[1]);
  switch (name.kind) {
    case OB_NAME_EVENT: return TextEncode(ConstObserveGetEventName(name.value));
    case OB_NAME_EVENT_NUMBER: return TextEncodeF(OB_TEXT_EVENT_NUMBER, TEXT_PARAM_NUM1, name.value, 0);
    case OB_NAME_TYPE: return TextEncode(ConstObserveGetCategoryName(name.value));
    default: return TextEncode(name.value);
  }
}

// Null and empty names quietly become OB_TEXT_NONE; a name that fails validation does too, but is
// logged. A good name is returned as the same pointer, so it lasts no longer than the caller's
// record.
const wchar_t* ObTeamName(const wchar_t* coded) {
  if (coded && coded[0] && TextValidateCoded(coded))
    return coded;
  if (coded && coded[0])
    LogMsg(2, "Observer: a team name that is no coded text, shown as none");
  return TextEncode(OB_TEXT_NONE);
}
