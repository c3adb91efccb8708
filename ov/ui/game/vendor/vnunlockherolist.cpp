// The hero unlock list: the heroes in a scrolling list and the selected
// hero's detail above it (the hero's figure, name, profession and
// description), the detail hidden when it would take more than half.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"

namespace {

// Shows the heroes as a selectable list with a detail of the selected one above it. Each row is
// created with the hero id as its child code, so the id alone is enough to find, query or update
// it. When a row is selected, the list asks it for its definition, gives that to the detail and
// then tells the pane the id; a cleared selection hides the detail's content and reports id 0. The
// two classes talk through frame messages only, handled in their procedures at the end.
enum : int32_t {
  LIST_DETAIL = 0, LIST_VIEW = 1,
  DETAIL_DOLL = 0, DETAIL_NAME = 1, DETAIL_PROFESSION = 2, DETAIL_DESC = 3,
};
enum : uint32_t { DETAIL_HEIGHT = 150, NAME_STYLE = 8, PROFESSION_STYLE = 7 };

// Negative sizes become 0, since the subtractions in the callers can go below it in a small
// window; the position is passed on as it is.
void Put(FrameId f, float x, float y, float w, float h) {
  FrameSetRect(f, FramePoint{x, y}, FramePoint{w > 0 ? w : 0, h > 0 ? h : 0}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

class CVnUnlockHeroDetail : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    if (FrameId doll = FrameCreate(m_frame, 0x4000, DETAIL_DOLL, GmDollProc, 0, L"Doll")) {
      const uint32_t controls[3] = {1, 1, 4};
      FrameSendMessage(doll, DOLL_MSG_SET_CONTROLS, (void*)controls, nullptr);
    }
    if (FrameId name = FrameCreate(m_frame, 0x24100, DETAIL_NAME, CtlTextProc, 0, L"TxtName"))
      FrameSetTextStyle(name, NAME_STYLE);
    if (FrameId profession = FrameCreate(m_frame, 0x24100, DETAIL_PROFESSION, CtlTextProc, 0, L"TxtProfession"))
      FrameSetTextStyle(profession, PROFESSION_STYLE);
    // The view makes the text page itself from this description, so Show() has to ask the view for
    // the page to set the text.
    const CtlViewChildParam page = {0, CtlTextMlProc, 0};
    FrameCreate(m_frame, 0x20000, DETAIL_DESC, UiCtlViewProc, (uintptr_t)&page, L"TxtDesc");
    // The children start hidden and appear with the first Show() for a hero that has a row.
    Hide();
  }
  // Takes all the width and DETAIL_HEIGHT, or the height on offer if that is less.
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    m->size[1] = m->availHeight < (float)DETAIL_HEIGHT ? m->availHeight : (float)DETAIL_HEIGHT;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    // y grows upward: the figure at the left, name and profession at the top
    // right, the description under them.
    const float w = a->clientWidth, h = a->clientHeight, line = FrameGetFontHeight(m_frame);
    // The figure is as wide as the frame is high, but at most a third of the width: 300 by 150
    // gives 100.
    const float doll = h < w / 3 ? h : w / 3;
    Put(FrameGetChild(m_frame, DETAIL_DOLL), 0, 0, doll, h);
    // With a height of 150 and a line of 12, the name takes 132 to 150, the profession 120 to 132
    // and the description 0 to 116, leaving 4 between the last two.
    Put(FrameGetChild(m_frame, DETAIL_NAME), doll + 4, h - 1.5f * line, w - doll - 4, 1.5f * line);
    Put(FrameGetChild(m_frame, DETAIL_PROFESSION), doll + 4, h - 2.5f * line, w - doll - 4, line);
    Put(FrameGetChild(m_frame, DETAIL_DESC), doll + 4, 0, w - doll - 4, h - 2.5f * line - 4);
  }

  // Hides the children and not the frame itself, whose visibility belongs to the list's
  // OnArrange(); the next arrange could otherwise bring an empty detail back.
  void Hide() {
    for (int32_t code : {DETAIL_DOLL, DETAIL_NAME, DETAIL_PROFESSION, DETAIL_DESC})
      if (FrameId f = FrameGetChild(m_frame, code))
        FrameShow(f, false);
  }

  // Fills the children before showing them. A hero without a row, as from a zeroed definition when
  // the list found no entry, ends in Hide() if the table has nothing for the id.
  void Show(const VnHeroDef& def) {
    const ConstHero* row = ConstHeroGetClientData(def.hero);
    if (!row) {
      Hide();
      return;
    }
    if (FrameId doll = FrameGetChild(m_frame, DETAIL_DOLL)) {
      const HandleRec* none = nullptr;
      // The message takes the address of a handle, so a null handle is sent here and not a null
      // pointer.
      FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &none, nullptr);
      FrameSendMessage(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)def.look5, nullptr);
    }
    if (FrameId name = FrameGetChild(m_frame, DETAIL_NAME))
      CtlTextSetCodedText(name, TextEncode(row->name));
    if (FrameId profession = FrameGetChild(m_frame, DETAIL_PROFESSION)) {
      // The other branch empties the text, or the profession of the hero shown before would stay.
      if (def.profession < VN_PROFESSION_NONE)
        CtlTextSetCodedText(profession, TextEncode(ConstCharGetProfessionName(def.profession)));
      else
        CtlTextSetText(profession, L"");
    }
    FrameId page = 0;
    if (FrameId view = FrameGetChild(m_frame, DETAIL_DESC))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    if (page)
      CtlTextMlSetCodedText(page, TextEncode(row->text1));
    for (int32_t code : {DETAIL_DOLL, DETAIL_NAME, DETAIL_PROFESSION, DETAIL_DESC})
      if (FrameId f = FrameGetChild(m_frame, code))
        FrameShow(f, true);
    FrameInvalidateLayout(m_frame);
  }
};

class CVnUnlockHeroList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x100, LIST_DETAIL, VnUnlockHeroDetailProc, 0, L"Detail");
    // The view creates the selectable frame list as its page; List() fetches it from there.
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20100, LIST_VIEW, UiCtlViewProc, (uintptr_t)&page, L"List");
  }
  void OnArrange(FrameArrangeRecord* a) override {
    const float w = a->clientWidth, h = a->clientHeight;
    float       top = h;
    if (FrameId detail = FrameGetChild(m_frame, LIST_DETAIL)) {
      FramePoint size = {0, 0};
      // With a height of 400 and a detail of 150, the half is 200, so the detail fits at y 250 and
      // the list gets 400 - 154 = 246. At 280 the half is 140, the detail is hidden and the list
      // takes all 280.
      FrameMeasure(&size, detail, FramePoint{w, h});
      // The list keeps at least half.
      const bool fits = size.y <= h / 2;
      // Decided again at each arrange, so a detail hidden in a small window returns when the
      // window grows.
      FrameShow(detail, fits);
      if (fits) {
        Put(detail, 0, h - size.y, w, size.y);
        top -= size.y + 4;
      }
    }
    Put(FrameGetChild(m_frame, LIST_VIEW), 0, 0, w, top);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != LIST_VIEW)
      return;
    const FrameId frame = m_frame;
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_SELECTED: {
        // Stays all zero when no entry answers for the id.
        VnHeroDef def = {};
        if (FrameId entry = Entry(n->value))
          FrameSendMessage(entry, VN_HERO_ENTRY_MSG_GET_DEF, nullptr, &def);
        if (FrameId detail = FrameGetChild(m_frame, LIST_DETAIL))
          FrameSendMessage(detail, VN_HERO_DETAIL_MSG_SHOW, &def, nullptr);
        // The detail is brought up to date before the pane hears of the selection, and n->value,
        // the row's child code, is the hero id.
        FrameNotify(frame, VN_HERO_LIST_NOTIFY_SELECT, n->value, nullptr);
        break;
      }
      case CTL_FRAMELIST_NOTIFY_CLEARED:
        if (FrameId detail = FrameGetChild(m_frame, LIST_DETAIL))
          FrameSendMessage(detail, VN_HERO_DETAIL_MSG_HIDE, nullptr, nullptr);
        FrameNotify(frame, VN_HERO_LIST_NOTIFY_SELECT, 0, nullptr);
        break;
      case CTL_FRAMELIST_NOTIFY_ITEM:
        // The frame list wraps a row's own notification in n->data. Only the activation is passed
        // up; the selection reaches the pane through the case above.
        if (n->data && static_cast<const CtlFrameListNotify*>(n->data)->notifyId == VN_HERO_ENTRY_NOTIFY_ACTIVATE)
          FrameNotify(frame, VN_HERO_LIST_NOTIFY_ACTIVATE, 0, nullptr);
        break;
      default: break;
    }
  }

  // Returns true for each message it knows, even if there was nothing to do, so that it does not
  // reach the base procedure.
  bool OnMessage(uint32_t msgId, void* data, void* result) {
    FrameId list = List();
    switch (msgId) {
      case VN_HERO_LIST_MSG_ADD: {
        const VnHeroRecord* record = static_cast<const VnHeroRecord*>(data);
        // Unlisted heroes and ids that already have a row are skipped: a second row would share
        // the child code, and lookups by id could not tell them apart. The record's address is
        // just a create parameter; the row copies the words it needs while being created.
        if (list && record && VnUnlockHeroListed(record->words[0]) && !FrameGetChild(list, (int32_t)record->words[0]))
          CtlFrameListCreateItem(list, 0, (int32_t)record->words[0], VnUnlockHeroEntryProc, (uintptr_t)record);
        return true;
      }
      case VN_HERO_LIST_MSG_GET_DEF:
        // For a hero without a row `result` is left untouched, so the caller should set it
        // beforehand.
        if (FrameId entry = Entry((uint32_t)(uintptr_t)data))
          FrameSendMessage(entry, VN_HERO_ENTRY_MSG_GET_DEF, nullptr, result);
        return true;
      case VN_HERO_LIST_MSG_UNLOCKED:
        if (FrameId entry = Entry((uint32_t)(uintptr_t)data))
          FrameSendMessage(entry, VN_HERO_ENTRY_MSG_UNLOCKED, nullptr, nullptr);
        return true;
      case VN_HERO_LIST_MSG_CLEAR:
        if (list)
          FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
        return true;
      default: return false;
    }
  }

 private:
  // The frame list inside the view, or 0 if the view is missing or gives no page.
  FrameId List() const {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, LIST_VIEW))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  // Ids of 0 or from VN_HEROES up are refused before they are used as a child code.
  FrameId Entry(uint32_t hero) const {
    FrameId list = List();
    return list && hero && hero < VN_HEROES ? FrameGetChild(list, (int32_t)hero) : 0;
  }
};

}  // namespace

// A show message without data acts as a hide.
int VnUnlockHeroDetailProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param && (hdr->msgId == VN_HERO_DETAIL_MSG_HIDE || hdr->msgId == VN_HERO_DETAIL_MSG_SHOW)) {
    CVnUnlockHeroDetail* detail = static_cast<CVnUnlockHeroDetail*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == VN_HERO_DETAIL_MSG_SHOW && data)
      detail->Show(*static_cast<const VnHeroDef*>(data));
    else
      detail->Hide();
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnUnlockHeroDetail>);
}

// Like the row's procedure: own messages first, and the base for whatever OnMessage() declines.
int VnUnlockHeroListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param && hdr->msgId >= FRAME_MSG_EX &&
      static_cast<CVnUnlockHeroList*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnUnlockHeroList>);
}
