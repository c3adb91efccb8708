// A category of the party search (PtSearchPartyCategoryProc): the
// advertisements of one search type under a collapsible header, filtered
// and ordered by the rules of ptsearchrules.cpp (PtSearchCategory), whose
// order and filter the list's frames follow. An entry the server never
// listed here is skipped (logged).
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// These are child codes of this frame; OnArrange and OnMeasure visit them in this order, which
// puts the header on top.
enum : int32_t { kHeader = 0, kList = 1 };

// Read afresh at each use. Items keep the hidden flag worked out from the filter of their last
// placement, so a changed preference or language shows on the items already held only after
// Refilter.
PtSearchFilter Filter() {
  return {PtIsTerritory2(), PrefGetFlag(PT_SEARCH_FLAG_ALL_DISTRICTS) != 0, MissionCliGetDistrictLanguage()};
}

// The closing false is a placeholder for hidden, which Place computes. value5 becomes the order
// value that ranks entries with equal marks.
PtSearchItem ItemOf(const PartySearchEntry* e, uint32_t marks) {
  return {e->entryId, marks, e->value5, e->language, false};
}

// m_cat holds the truth and the list's child frames mirror it. A change goes into m_cat first,
// then Sync moves and shows the frames and Header rewrites the counts. Child frames use the entry
// id as their child code, so an id leads straight to its frame.
class CCategory : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* c) override {
    const uint32_t type = c ? (uint32_t)c->createParam : PT_SEARCH_NO_CATEGORY;
    PtSearchCategoryInit(&m_cat, type);
    const uint32_t pref      = PtSearchCategoryPrefOf(type);
    // The stored flag means collapsed, the opposite of the header's open state. A pref of 0 stands
    // for a type without a stored state, which starts open.
    const bool     collapsed = pref && PrefGetFlag(pref);
    if (FrameId h = FrameCreate(m_frame, 0x300, kHeader, UiCtlGroupHeaderProc,
                                reinterpret_cast<uintptr_t>(TextEncode(PtSearchTypeGetName(type))), nullptr))
      FrameSendMessage(h, UI_GROUP_HEADER_MSG_SET_OPEN, ptform::Word(!collapsed), nullptr);
    if (FrameId l = FrameCreate(m_frame, 0x4200, kList, CtlFrameListSelProc, 0, nullptr))
      FrameShow(l, !collapsed);
    Header();
  }

  FrameId List() const { return FrameGetChild(m_frame, kList); }
  // Gives 0 for id 0 or a missing list, so callers can test the result before they send anything.
  FrameId Entry(uint32_t id) const { return List() && id ? FrameGetChild(List(), (int32_t)id) : 0; }

  // The frames follow the rules' order and filter.
  void Sync() {
    const FrameId list = List();
    if (!list)
      return;
    int32_t previous = 0;
    // Each frame is placed behind the one before it, the first at the head: items 7, 3, 9 give 7
    // first, 3 after 7, 9 after 3. Hidden items are moved too, so they are already in place when a
    // filter change shows them. An item without a frame must not become previous, as there would
    // be nothing to anchor to.
    for (const PtSearchItem& item : m_cat.items) {
      if (!Entry(item.id))
        continue;
      CtlFrameListMove move = {(int32_t)item.id, previous ? (uint32_t)CTL_FRAMELIST_AFTER : (uint32_t)CTL_FRAMELIST_FIRST,
                               previous};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr);
      CtlFrameListShow show = {(int32_t)item.id, !item.hidden};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, &show, nullptr);
      previous = (int32_t)item.id;
    }
  }

  void Header() {
    if (FrameId h = FrameGetChild(m_frame, kHeader)) {
      const wchar_t* name = TextEncode(PtSearchTypeGetName(m_cat.type));
      const uint32_t text = PtSearchHeaderTextOf(m_cat.countShown, m_cat.countTotal);
      // The parameters must match the text chosen: 57885 (3 shown of 5) takes both counts, the
      // other text (5 of 5) only the total.
      const wchar_t* coded =
          text == 57885 ? TextEncodeF(text, TEXT_PARAM_SEG1, name, TEXT_PARAM_NUM1, m_cat.countShown,
                                      TEXT_PARAM_NUM1 + 1, m_cat.countTotal, 0)
                        : TextEncodeF(text, TEXT_PARAM_SEG1, name, TEXT_PARAM_NUM1, m_cat.countTotal, 0);
      FrameSendMessage(h, UI_GROUP_HEADER_MSG_SET_NAME, const_cast<wchar_t*>(coded), nullptr);
    }
  }

  void Add(uint32_t id, bool refreshHeader) {
    const PartySearchEntry* e = PartyCliSearchGetEntry(id);
    // The id doubles as a signed child code. 0 means no entry throughout, and values from
    // 0x80000000 up would turn negative.
    if (!e || !id || id >= 0x80000000u) {
      LogMsg(1, "Party search category %u: entry %u not held, skipped", m_cat.type, id);
      return;
    }
    const uint32_t marks =
        (PartyCliSearchInSet2(id) ? PT_SEARCH_MARK_FROM : 0u) | (PartyCliSearchInSet1(id) ? PT_SEARCH_MARK_TO : 0u);
    // A duplicate is refused here, before a second frame with the same child code could be
    // created.
    if (!PtSearchCategoryAdd(&m_cat, ItemOf(e, marks), Filter()))
      return;
    // Kept in a local because creating the item may end with this frame gone. In that case the
    // function leaves without touching a member again.
    const FrameId frame = m_frame;
    CtlFrameListCreateItem(List(), 0, (int32_t)id, PtSearchPartyProc, id);
    if (!FrameIsValid(frame))
      return;
    Sync();
    // A bulk fill passes false and has the header written once, by the closing
    // PT_SEARCH_CAT_MSG_FILLED.
    if (refreshHeader)
      Header();
  }

  bool Remove(uint32_t id) {
    const bool held = PtSearchCategoryRemove(&m_cat, id);
    // Looked up apart from the rules' answer, so a frame is destroyed even when m_cat did not hold
    // the id.
    if (Entry(id))
      FrameSendMessage(List(), CTL_FRAMELIST_MSG_DESTROY_ITEM, ptform::Word(id), nullptr);
    if (held)
      Header();
    return held;
  }

  // Runs two passes over the entries: all frames lose their marks before the first one refreshes,
  // so no refresh happens while another entry still shows old marks. The rules have re-sorted the
  // items by then, hence the Sync.
  void Choose(uint32_t id) {
    PtSearchCategoryChoose(&m_cat, id, Filter());
    for (const PtSearchItem& item : m_cat.items)
      if (FrameId f = Entry(item.id)) {
        // Same layout as in Mark: id, 0, bits to set, bits to clear. Here nothing is set and
        // everything is cleared.
        const uint32_t clear[4] = {item.id, 0, 0, ~0u};
        FrameSendMessage(f, PT_SEARCH_ENTRY_MSG_MARKS, const_cast<uint32_t*>(clear), nullptr);
      }
    for (const PtSearchItem& item : m_cat.items)
      if (FrameId f = Entry(item.id))
        FrameSendMessage(f, PT_SEARCH_ENTRY_MSG_REFRESH, nullptr, nullptr);
    Sync();
    Header();
  }

  // m points to three words: entry id, mark bits to set, mark bits to clear. A mark can change
  // both rank and visibility, so order and header are redone.
  void Mark(const uint32_t* m) {
    const uint32_t id = m[0];
    if (!PtSearchCategoryMark(&m_cat, id, m[1], m[2], Filter()))
      return;
    if (FrameId f = Entry(id)) {
      const uint32_t marks[4] = {id, 0, m[1], m[2]};
      FrameSendMessage(f, PT_SEARCH_ENTRY_MSG_MARKS, const_cast<uint32_t*>(marks), nullptr);
    }
    Sync();
    Header();
  }

  void Refilter() {
    PtSearchCategoryRefilter(&m_cat, Filter());
    Sync();
    Header();
  }

  void ToEntries(uint32_t msg, uint32_t word) {
    for (const PtSearchItem& item : m_cat.items)
      if (FrameId f = Entry(item.id)) {
        // A fresh copy for each entry, so that one writing through the pointer cannot alter what
        // the next receives.
        uint32_t w = word;
        FrameSendMessage(f, msg, &w, nullptr);
      }
  }

  uint32_t SelectFirst() {
    const uint32_t id = PtSearchCategoryFirstShown(m_cat);
    if (id && List())
      CtlFrameListSelectItem(List(), (int32_t)id);
    return id;
  }

  // An id without a frame here is treated like 0 and clears the selection.
  void Select(uint32_t id) {
    const FrameId list = List();
    if (!list)
      return;
    if (id && Entry(id))
      CtlFrameListSelectItem(list, (int32_t)id);
    else
      FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == kHeader && n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
      // The header reports open as nonzero while the preference stores collapsed, hence the
      // inversion. OnCreate reads it back the same way.
      if (const uint32_t pref = PtSearchCategoryPrefOf(m_cat.type))
        PrefSetFlag(pref, n->value ? 0 : 1);
      if (FrameId l = List())
        FrameShow(l, n->value != 0);
      // Showing or hiding the list changes the height OnMeasure returns.
      FrameInvalidateLayout(m_frame);
    } else if (n->childCode == kList) {
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId == PT_SEARCH_ITEM_NOTIFY_DOUBLE)
          FrameNotify(m_frame, PT_SEARCH_NOTIFY_DOUBLE, (uint32_t)item->childCode, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        FrameNotify(m_frame, PT_SEARCH_NOTIFY_SELECT, n->value, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED) {
        // A cleared selection goes to the parent as the select notification with id 0.
        FrameNotify(m_frame, PT_SEARCH_NOTIFY_SELECT, 0, nullptr);
      }
    }
  }

  void OnArrange(FrameArrangeRecord* a) override {
    // Heights are taken off from the top edge downwards, with y growing upwards. In a client
    // height of 200, a header of 20 sits at y 180 and a list of 100 at y 80. A hidden child takes
    // no room.
    float top = a->clientHeight;
    for (int32_t code : {kHeader, kList}) {
      const FrameId f = FrameGetChild(m_frame, code);
      if (!ptform::Shown(f))
        continue;
      const FramePoint s = ptform::MeasureOf(f, a->clientWidth, 0);
      FrameSetRectOrigin(f, FramePoint{0, top - s.y}, FramePoint{a->clientWidth, s.y});
      top -= s.y;
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    float h = 0;
    // Must count the same children as OnArrange, or the frame's height and its content disagree.
    for (int32_t code : {kHeader, kList})
      if (ptform::Shown(FrameGetChild(m_frame, code)))
        h += ptform::MeasureOf(FrameGetChild(m_frame, code), m->availWidth, 0).y;
    m->size[0] = m->availWidth;
    m->size[1] = h;
  }

  PtSearchCategory m_cat;
};

}  // namespace

int PtSearchPartyCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Messages are handled here only once an instance exists. The range test needs ADD to stay the
  // lowest and CHANGED the highest of the category messages.
  if (hdr->param && *hdr->param && hdr->msgId >= PT_SEARCH_CAT_MSG_ADD && hdr->msgId <= PT_SEARCH_CAT_MSG_CHANGED) {
    auto*          c    = static_cast<CCategory*>(UiCtlInstanceGet(hdr));
    // Null data reads as 0, which Add rejects and Select takes as a request to clear.
    const uint32_t word = data ? *static_cast<const uint32_t*>(data) : 0;
    uint32_t       out  = 0;
    switch (hdr->msgId) {
      case PT_SEARCH_CAT_MSG_ADD: c->Add(word, true); break;
      case PT_SEARCH_CAT_MSG_FILL: c->Add(word, false); break;
      case PT_SEARCH_CAT_MSG_CHOOSE: c->Choose(word); break;
      case PT_SEARCH_CAT_MSG_OWN_SIZE: c->ToEntries(PT_SEARCH_ENTRY_MSG_COUNTS, word); break;
      case PT_SEARCH_CAT_MSG_FILLED: c->Sync(); c->Header(); break;
      case PT_SEARCH_CAT_MSG_SHOWN: out = c->m_cat.countShown; break;
      case PT_SEARCH_CAT_MSG_REMOVE: out = c->Remove(word); break;
      case PT_SEARCH_CAT_MSG_FIRST: out = c->SelectFirst(); break;
      case PT_SEARCH_CAT_MSG_MARK:
        if (data)
          c->Mark(static_cast<const uint32_t*>(data));
        break;
      case PT_SEARCH_CAT_MSG_SELECT: c->Select(word); break;
      case PT_SEARCH_CAT_MSG_MODE: c->ToEntries(PT_SEARCH_ENTRY_MSG_CHANGED, word); break;
      case PT_SEARCH_CAT_MSG_REFILTER: c->Refilter(); break;
      case PT_SEARCH_CAT_MSG_CHANGED: {
        const uint32_t* w = static_cast<const uint32_t*>(data);
        // The result 1 tells the sender that this category has a frame for the entry; otherwise it
        // stays 0.
        if (FrameId f = w ? c->Entry(w[0]) : 0) {
          uint32_t bits = w[1];
          FrameSendMessage(f, PT_SEARCH_ENTRY_MSG_CHANGED, &bits, nullptr);
          out = 1;
        }
        break;
      }
      default: break;
    }
    if (result)
      *static_cast<uint32_t*>(result) = out;
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCategory>);
}
