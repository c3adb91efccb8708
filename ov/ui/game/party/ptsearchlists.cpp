// The pages of the party search window: the advertised parties by
// category under their column captions (PtSearchPartyListProc,
// PtSearchColumnsProc), the player's heroes (PtSearchHeroListProc) and the
// outpost's henchmen (PtSearchHenchmanListProc). Each keeps its entries in
// step with the clients and reports its selection (7 {id}) and double
// clicks (6) to the window. The server's messages may name entries these
// lists do not hold: skipped, logged.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charstat.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// These are child codes. CColumns has its own numbering underneath, with 0 for the separator and 1
// to 4 for the captions.
enum : int32_t { kColumns = 0, kView = 1 };
enum : uint32_t { kHeroesMax = 256 };
// Indexed in step with kCaptionStyles: caption i takes its text and its style from slot i, so both
// arrays must keep four entries in the same order.
constexpr uint32_t kCaptions[4] = {47766, 47767, 47768, 47769};
constexpr uint32_t kCaptionStyles[4] = {0x82000, 0x84000, 0x84000, 0x82000};

// Steps from the page frame through its view child to the list inside it. The callers test the
// result for 0 before they use it as the parent of the entries.
FrameId PageOf(FrameId frame) { return ptform::ViewPage(FrameGetChild(frame, kView)); }

// Creates the view child that hosts the given list proc and borders it. The parameter block is a
// local whose address goes in as the create parameter, so it can be read only while FrameCreate
// runs and must not be kept.
void MakeView(FrameId frame, uint32_t styles, FrameProc list) {
  const CtlViewChildParam page = {styles, list, 0};
  if (FrameId view =
          FrameCreate(frame, 0x20000, kView, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr))
    FrameSubclass(view, UiCtlPanelBorderProc, 0);
}

// ---- the column captions ----
class CColumns : public CUiCtlInstance {
 public:
  // The separator takes child code 0 and caption i takes code i + 1. OnArrange finds them by these
  // codes, so both places have to change together.
  void OnCreate(FrameCreateRecord*) override {
    FrameSetTextStyle(m_frame, 3);
    FrameCreate(m_frame, 0, 0, UiCtlSeparatorProc, 0, nullptr);
    for (int32_t i = 0; i < 4; ++i)
      if (FrameId t = FrameCreate(m_frame, kCaptionStyles[i], i + 1, CtlTextProc, 0, nullptr))
        CtlTextSetCodedText(t, TextEncode(kCaptions[i]));
  }
  // Captions start at x 38 with a gap of 2, which gives 38, 240, 292 and 354.
  // CSearchParty::OnArrange reaches the same offsets for leader, counts, district and description,
  // so a width changed here must change there too. The fourth caption takes what is left, or 0
  // when the frame is narrower than 354.
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId sep = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(sep, FramePoint{0, 0}, FramePoint{a->clientWidth, ptform::MeasureOf(sep, a->clientWidth, 0).y});
    const float widths[3] = {200, 50, 60};
    float       x         = 38;
    for (int32_t i = 0; i < 4; ++i) {
      const FrameId t = FrameGetChild(m_frame, i + 1);
      const float   w = i < 3 ? widths[i] : (a->clientWidth - x > 0 ? a->clientWidth - x : 0);
      if (t)
        FrameSetRectOrigin(t, FramePoint{x, 3}, FramePoint{w, a->clientHeight > 6 ? a->clientHeight - 6 : 0});
      x += w + 2;
    }
  }
  // Asks for one text line plus 6, matching the margins of 3 below and above that OnArrange leaves
  // round the captions.
  void OnMeasure(FrameMeasureRecord* m) override {
    if (m->size) {
      m->size[0] = m->availWidth;
      m->size[1] = FrameGetFontHeight(m_frame) + 6;
    }
  }
};

// ---- the parties ----
class CPartyList : public CUiCtlInstance {
 public:
  // Builds in a fixed order: captions, view, hidden categories, entries, first selection, message
  // registration. The frame id is copied to a local because a message sent below can end with the
  // frame destroyed, and after that m_frame may no longer be read.
  void OnCreate(FrameCreateRecord*) override {
    const FrameId frame = m_frame;
    FrameCreate(frame, 0x300, kColumns, PtSearchColumnsProc, 0, nullptr);
    MakeView(frame, 0x4000, CtlFrameListProc);
    const FrameId list = PageOf(frame);
    if (!list)
      return;
    // Categories are created in display order, but the child code is the type and not the index.
    // That lets Category find one by type alone. They start hidden, and Refresh shows those that
    // report something to show.
    for (uint32_t i = 0; i < PT_SEARCH_TYPES; ++i) {
      const uint32_t type = PtSearchTypeAtIndex(i);
      if (FrameId c = CtlFrameListCreateItem(list, 0x300, (int32_t)type, PtSearchPartyCategoryProc, type))
        FrameShow(c, false);
    }
    // The enumerator moves the cursor and ends with null. Entries whose value1 maps to no category
    // are passed over. FILLED goes out once per category after the whole loop, so a category can
    // tell the initial fill from a later ADD.
    uint32_t index = 0;
    while (const PartySearchEntry* e = PartyCliSearchEnumEntries(&index)) {
      const uint32_t type = PtSearchCategoryOfType(e->value1);
      if (type == PT_SEARCH_NO_CATEGORY)
        continue;
      Send(type, PT_SEARCH_CAT_MSG_FILL, e->entryId);
      // Sending can run handlers that destroy this frame, and the object with it, so validity is
      // tested before Refresh touches a member.
      if (!FrameIsValid(frame))
        return;
      Refresh(type);
    }
    for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t)
      Send(t, PT_SEARCH_CAT_MSG_FILLED, 0);
    // Picks the initial selection by ascending type, not by display order: the first shown
    // category that answers FIRST with a non-zero id wins, and the m_party test ends the loop. The
    // fields are set directly, so no SELECT message or notification goes out; the owner can ask
    // with PT_SEARCH_LIST_MSG_SELECTION.
    for (uint32_t t = 0; t < PT_SEARCH_TYPES && !m_party; ++t) {
      const FrameId c = Category(t);
      if (!c || !FrameIsShown(c))
        continue;
      if (const uint32_t id = Send(t, PT_SEARCH_CAT_MSG_FIRST, 0)) {
        m_party    = id;
        m_category = t;
      }
    }
    // Registered last, once the categories exist and hold their entries. PtSearchPartyListProc has
    // a case for each of these messages.
    for (uint32_t msg : std::initializer_list<uint32_t>{UI_MSG_PARTY_SEARCH_ADD, UI_MSG_PARTY_SEARCH_RESET, UI_MSG_PARTY_SEARCH_REMOVE,
                         UI_MSG_PARTY_SEARCH_CHANGE, UI_MSG_PARTY_SEARCH_PAIRED2, UI_MSG_PARTY_SEARCH_UNPAIRED,
                         UI_MSG_PARTY_SEARCH_PAIRED1})
      FrameRegisterMessage(frame, msg);
  }

  // Gives 0 for a type outside the range or when the list is gone, which turns Send and Refresh
  // into harmless calls for such types.
  FrameId Category(uint32_t type) const {
    const FrameId list = PageOf(m_frame);
    return list && type < PT_SEARCH_TYPES ? FrameGetChild(list, (int32_t)type) : 0;
  }
  // The word travels by address, and so does the reply. The reply starts at 0, so a missing
  // category reads the same as one that answered no; Remove and the first selection rely on that.
  uint32_t Send(uint32_t type, uint32_t msg, uint32_t word) {
    uint32_t out = 0;
    if (FrameId c = Category(type))
      FrameSendMessage(c, msg, &word, &out);
    return out;
  }
  // A category is visible exactly while it answers SHOWN with non-zero. Call this after whatever
  // may change its entries, or an emptied category would keep its place in the list.
  void Refresh(uint32_t type) {
    if (FrameId c = Category(type))
      FrameShow(c, Send(type, PT_SEARCH_CAT_MSG_SHOWN, 0) != 0);
    FrameInvalidateLayout(m_frame);
  }

  // A null entry is turned into "no category" before any field is read, so the message data can be
  // passed straight in.
  void Add(const PartySearchEntry* e) {
    const uint32_t type = e ? PtSearchCategoryOfType(e->value1) : PT_SEARCH_NO_CATEGORY;
    if (type == PT_SEARCH_NO_CATEGORY)
      return;
    Send(type, PT_SEARCH_CAT_MSG_ADD, e->entryId);
    Refresh(type);
  }
  // The message carries just an id, and the entry's type may have changed since it was listed, so
  // the categories are asked in turn until one reports that it removed it. Losing the selected
  // party clears the selection and notifies the owner with 0. Returns the type that held the
  // entry.
  uint32_t Remove(uint32_t id) {
    for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t)
      if (Send(t, PT_SEARCH_CAT_MSG_REMOVE, id)) {
        Refresh(t);
        if (m_party == id)
          Selected(PT_SEARCH_NO_CATEGORY, 0);
        return t;
      }
    return PT_SEARCH_NO_CATEGORY;
  }
  // Offers the change to the category of the entry's present type. If that category does not hold
  // it, the entry has moved: with a party going from type 1 to type 2, category 2 answers 0,
  // Remove finds it in category 1 and Add puts it into 2. For the player's own entry, bit 4 forces
  // the same reinsertion even when it was held, and bit 2 sends MODE to the categories.
  // Reinserting a selected party drops its selection, because Remove clears it.
  void Changed(const PartyMsgSearchChange* m) {
    const PartySearchEntry* e = m ? m->entry : nullptr;
    if (!e)
      return;
    const bool     own  = e->entryId == PartyCliSearchGetOwnId();
    const bool     t    = own && (m->change & 4);
    const bool     u    = own && (m->change & 2);
    const uint32_t type = PtSearchCategoryOfType(e->value1);
    uint32_t       w[2] = {e->entryId, m->change};
    uint32_t       held = 0;
    if (FrameId c = Category(type))
      FrameSendMessage(c, PT_SEARCH_CAT_MSG_CHANGED, w, &held);
    if (t || !held) {
      Remove(e->entryId);
      Add(e);
    }
    if (u)
      for (uint32_t i = 0; i < PT_SEARCH_TYPES; ++i)
        Send(i, PT_SEARCH_CAT_MSG_MODE, 2);
  }
  // Changes the marks of a listed party: the bits in set are added and those in clear taken away.
  // The category comes from the client's entry, so an id the client does not hold is logged and
  // dropped.
  void Request(uint32_t id, uint32_t set, uint32_t clear) {
    const PartySearchEntry* e    = PartyCliSearchGetEntry(id);
    const uint32_t          type = e ? PtSearchCategoryOfType(e->value1) : PT_SEARCH_NO_CATEGORY;
    if (type == PT_SEARCH_NO_CATEGORY) {
      LogMsg(1, "Party search: request with entry %u, not listed, ignored", id);
      return;
    }
    uint32_t w[3] = {id, set, clear};
    if (FrameId c = Category(type))
      FrameSendMessage(c, PT_SEARCH_CAT_MSG_MARK, w, nullptr);
    Refresh(type);
  }
  // Filtering can empty a category or bring one back, so its visibility is worked out again right
  // after its own refilter.
  void Refilter() {
    for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t) {
      Send(t, PT_SEARCH_CAT_MSG_REFILTER, 0);
      Refresh(t);
    }
  }

  // Keeps one selection across the categories. With party 12 chosen in category 1 and 40 now
  // picked in category 3, SELECT 40 goes to 3, SELECT 0 goes to 1, and the fields become 40 and 3.
  // Within one category no SELECT 0 is sent, since SELECT with the new id goes to that same
  // category. The notification comes last, so an owner that asks for the selection in reply gets
  // the new one.
  void Selected(uint32_t category, uint32_t id) {
    if (category != PT_SEARCH_NO_CATEGORY && id)
      Send(category, PT_SEARCH_CAT_MSG_SELECT, id);
    if (m_category != PT_SEARCH_NO_CATEGORY && m_category != category)
      Send(m_category, PT_SEARCH_CAT_MSG_SELECT, 0);
    m_category = id ? category : (uint32_t)PT_SEARCH_NO_CATEGORY;
    m_party    = id;
    FrameNotify(m_frame, PT_SEARCH_NOTIFY_SELECT, id, nullptr);
  }

  // Notifications arrive nested: the view reports an item event, and its data names the category
  // by child code along with that category's own code and value. A zero selection counts only from
  // the category that holds the current one, so category 2 reporting 0 while 1 is current changes
  // nothing.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != kView || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
    const uint32_t category = (uint32_t)item->childCode;
    if (item->notifyId == PT_SEARCH_NOTIFY_SELECT) {
      if (item->value || m_category == category)
        Selected(category, item->value);
    } else if (item->notifyId == PT_SEARCH_NOTIFY_DOUBLE) {  // a category's
      FrameNotify(m_frame, PT_SEARCH_NOTIFY_DOUBLE, item->value, nullptr);
    }
  }

  // y grows upward, so the captions sit at the top edge and the view fills the space from 0 up to
  // them. At height 300 with captions 20 high, the captions start at 280 and the view is 280 high.
  void OnArrange(FrameArrangeRecord* a) override {
    const FrameId    cols = FrameGetChild(m_frame, kColumns);
    const FramePoint s    = ptform::MeasureOf(cols, a->clientWidth, 0);
    if (cols)
      FrameSetRectOrigin(cols, FramePoint{0, a->clientHeight - s.y}, FramePoint{a->clientWidth, s.y});
    if (FrameId view = FrameGetChild(m_frame, kView))
      FrameSetRectOrigin(view, FramePoint{0, 0},
                         FramePoint{a->clientWidth, a->clientHeight > s.y ? a->clientHeight - s.y : 0});
  }

  // The two move together: m_party is 0 exactly when m_category is PT_SEARCH_NO_CATEGORY.
  uint32_t m_party = 0, m_category = PT_SEARCH_NO_CATEGORY;
};

// ---- heroes and henchmen ----
class CMemberList : public CUiCtlInstance {
 public:
  explicit CMemberList(bool heroes) : m_heroes(heroes) {}
  // Fills the list from the client, registers for updates and then marks the members already in
  // the party. Marks comes last because it needs the entries to exist.
  void OnCreate(FrameCreateRecord*) override {
    const FrameId frame = m_frame;
    MakeView(frame, 0x1C000, CtlFrameListSelProc);
    const FrameId list = PageOf(frame);
    if (!list)
      return;
    if (m_heroes) {
      // The pool is copied out completely before the first item is created, since the order
      // depends on all heroes together. Heroes past kHeroesMax are still enumerated but not
      // listed.
      PtSearchPoolHero pool[kHeroesMax];
      uint32_t         n = 0, cursor = 0;
      while (const CharCliPoolHero* h = CharCliHeroEnumPool(&cursor))
        if (n < kHeroesMax)
          pool[n++] = {h->hero, h->primary};
      // The order array holds hero ids, not positions in the pool, so its values go straight to
      // AddItem.
      uint32_t order[kHeroesMax];
      const uint32_t count = PtSearchHeroOrderOf(pool, n, order, kHeroesMax);
      for (uint32_t i = 0; i < count && FrameIsValid(frame); ++i)
        AddItem(order[i]);
      for (uint32_t msg : std::initializer_list<uint32_t>{(uint32_t)CHAR_UI_HERO_ACTIVATED, (uint32_t)CHAR_UI_HERO_DEACTIVATED,
                           (uint32_t)CHAR_UI_HERO_ADDED, UI_MSG_PARTY_OWN})
        FrameRegisterMessage(frame, msg);
    } else {
      // An agent id of 0 ends the enumeration. Henchmen keep the order the client gives; there is
      // no sorting step as there is for heroes.
      uint32_t index = 0;
      while (const uint32_t agent = CharCliEnumHenchmen(&index)) {
        AddItem(agent);
        if (!FrameIsValid(frame))
          return;
      }
      for (uint32_t msg : std::initializer_list<uint32_t>{(uint32_t)CHAR_UI_HENCHMAN_ADDED, (uint32_t)CHAR_UI_HENCHMAN_REMOVED, UI_MSG_PARTY_OWN,
                           UI_MSG_PARTY_HENCHMAN_ADD, UI_MSG_PARTY_HENCHMAN_REMOVE, UI_MSG_PARTY_HENCHMEN_CLEAR})
        FrameRegisterMessage(frame, msg);
    }
    if (FrameIsValid(frame))
      Marks();
  }

  // The entry's id doubles as its child code. Codes are signed, so ids from 0x80000000 up would
  // turn negative and are refused, as is 0.
  FrameId Item(uint32_t id) const {
    const FrameId list = PageOf(m_frame);
    return list && id && id < 0x80000000u ? FrameGetChild(list, (int32_t)id) : 0;
  }
  // Refuses what Item could not find again, and duplicates, since two children with one code could
  // not be told apart. The id is passed twice: as the child code and as the create parameter of
  // the item.
  void AddItem(uint32_t id) {
    const FrameId list = PageOf(m_frame);
    if (!list || !id || id >= 0x80000000u || Item(id)) {
      LogMsg(1, "Party search: entry %u not added", id);
      return;
    }
    CtlFrameListCreateItem(list, 0, (int32_t)id, m_heroes ? PtSearchHeroProc : PtSearchHenchmanProc, id);
  }
  // Goes through the list's own destroy message instead of destroying the child directly, so the
  // list takes part in the removal.
  void RemoveItem(uint32_t id) {
    if (!Item(id)) {
      LogMsg(1, "Party search: henchman %u leaving is not listed, ignored", id);
      return;
    }
    FrameSendMessage(PageOf(m_frame), CTL_FRAMELIST_MSG_DESTROY_ITEM, ptform::Word(id), nullptr);
  }
  // A missing entry is logged only when a member joins. For one that leaves there is no mark to
  // take off, so nothing is said.
  void Mark(uint32_t id, bool in) {
    if (FrameId item = Item(id)) {
      uint32_t flag = in;
      FrameSendMessage(item, PT_SEARCH_MEMBER_MSG_IN_PARTY, &flag, nullptr);
    } else if (in) {
      LogMsg(1, "Party search: member %u has no entry, skipped", id);
    }
  }
  // Every entry out of the party, then those in it marked.
  void Marks() {
    // Clearing first makes this usable at any time, not just on creation: members who left since
    // the last call lose their mark without being tracked.
    const FrameId list = PageOf(m_frame);
    for (FrameId c = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; c;
         c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c)) {
      uint32_t flag = 0;
      FrameSendMessage(c, PT_SEARCH_MEMBER_MSG_IN_PARTY, &flag, nullptr);
    }
    if (m_heroes) {
      uint32_t index = 0;
      while (const CharCliActiveHero* h = CharCliEnumActiveHeroes(&index))
        Mark(h->hero, true);
    } else {
      // Party 0 is also the one that MemberListProc accepts in the henchman add, remove and clear
      // messages.
      for (uint32_t i = 0, n = PartyCliGetHenchmanCount(0); i < n; ++i)
        if (const PartyHenchman* h = PartyCliGetHenchmanEntry(0, i))
          Mark(h->agentId, true);
    }
  }

  // Translates the list's own notifications into the window's. Selection changes carry the id, or
  // 0 when cleared. A double click comes from an item, one level deeper, and is passed on with
  // value 0, so the receiver has to ask for the selection to learn who was meant.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != kView)
      return;
    if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
      FrameNotify(m_frame, PT_SEARCH_NOTIFY_SELECT, n->value, nullptr);
    else if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED)
      FrameNotify(m_frame, PT_SEARCH_NOTIFY_SELECT, 0, nullptr);
    else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data &&
             static_cast<const CtlFrameListNotify*>(n->data)->notifyId == PT_SEARCH_ITEM_NOTIFY_DOUBLE)
      FrameNotify(m_frame, PT_SEARCH_NOTIFY_DOUBLE, 0, nullptr);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId view = FrameGetChild(m_frame, kView))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }

  // Fixed at construction. It decides which client enumerators, messages and item proc the
  // instance uses.
  bool m_heroes;
};

// MemberListProc takes a factory without arguments, so the hero or henchman choice is bound here,
// one function for each.
CUiCtlInstance* NewHeroList() { return new CMemberList(true); }
CUiCtlInstance* NewHenchmanList() { return new CMemberList(false); }

// The list's selection code is the entry id. Using 0 for "nothing selected" is unambiguous because
// AddItem refuses id 0.
uint32_t SelectionOf(FrameId page) {
  int32_t code = 0;
  return page && CtlFrameListGetSelection(page, &code) ? (uint32_t)code : 0;
}

}  // namespace

int PtSearchColumnsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CColumns>);
}

// Handles the list's messages once an instance is attached and answers 1 for them. Before that,
// and for other messages, UiCtlInstanceProc takes over, which is given the CPartyList factory.
int PtSearchPartyListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    auto* l = static_cast<CPartyList*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case PT_SEARCH_LIST_MSG_SELECTION:
        if (result)
          *static_cast<uint32_t*>(result) = l->m_party;
        return 1;
      // Relayed to the categories without being stored here. Null data counts as 0.
      case PT_SEARCH_LIST_MSG_OWN_SIZE:
        for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t)
          l->Send(t, PT_SEARCH_CAT_MSG_OWN_SIZE, data ? *static_cast<const uint32_t*>(data) : 0);
        return 1;
      case PT_SEARCH_LIST_MSG_REFILTER: l->Refilter(); return 1;
      case UI_MSG_PARTY_SEARCH_ADD: l->Add(static_cast<const PartySearchEntry*>(data)); return 1;
      // The chosen value must reach the categories before Refilter runs, so that the filtering and
      // the visibility worked out from it use the new choice.
      case UI_MSG_PARTY_SEARCH_RESET:
        for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t)
          l->Send(t, PT_SEARCH_CAT_MSG_CHOOSE, data ? *static_cast<const uint32_t*>(data) : 0);
        l->Refilter();
        return 1;
      case UI_MSG_PARTY_SEARCH_REMOVE:
        if (data)
          l->Remove(*static_cast<const uint32_t*>(data));
        return 1;
      case UI_MSG_PARTY_SEARCH_CHANGE: l->Changed(static_cast<const PartyMsgSearchChange*>(data)); return 1;
      // PAIRED2 gives the FROM mark and PAIRED1 the TO mark, the same pairing
      // CSearchParty::OnCreate uses when it reads sets 2 and 1.
      case UI_MSG_PARTY_SEARCH_PAIRED2:
        if (data)
          l->Request(*static_cast<const uint32_t*>(data), PT_SEARCH_MARK_FROM, 0);
        return 1;
      // Clears with all bits set, so whichever marks the party had are removed together.
      case UI_MSG_PARTY_SEARCH_UNPAIRED:
        if (data)
          l->Request(*static_cast<const uint32_t*>(data), 0, ~0u);
        return 1;
      case UI_MSG_PARTY_SEARCH_PAIRED1:
        if (data)
          l->Request(*static_cast<const uint32_t*>(data), PT_SEARCH_MARK_TO, 0);
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CPartyList>);
}

namespace {
// Shared by the hero and henchman pages, which differ in the factory passed in. Both message sets
// are handled here, but an instance registers only for its own kind.
int MemberListProc(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*make)()) {
  if (hdr->param && *hdr->param) {
    auto* l    = static_cast<CMemberList*>(UiCtlInstanceGet(hdr));
    auto  word = [data]() { return data ? *static_cast<const uint32_t*>(data) : 0u; };
    switch (hdr->msgId) {
      // Read from the list control at the time of asking; CMemberList keeps no copy of the
      // selection that could fall out of step.
      case PT_SEARCH_LIST_MSG_SELECTION:
        if (result)
          *static_cast<uint32_t*>(result) = SelectionOf(PageOf(hdr->frameId));
        return 1;
      // Accepted without effect, so the window can send the same messages to whichever page it
      // has.
      case PT_SEARCH_LIST_MSG_OWN_SIZE:
      case PT_SEARCH_LIST_MSG_REFILTER: return 1;
      case UI_MSG_PARTY_OWN: l->Marks(); return 1;
      case CHAR_UI_HERO_ACTIVATED:
        if (data)
          l->Mark(static_cast<const CharCliActiveHero*>(data)->hero, true);
        return 1;
      case CHAR_UI_HERO_DEACTIVATED:
        if (data)
          l->Mark(static_cast<const CharCliActiveHero*>(data)->hero, false);
        return 1;
      // The Item test keeps a repeated announcement quiet, where AddItem would log it. The hero
      // order is not worked out again for a late arrival.
      case CHAR_UI_HERO_ADDED:
        if (data && !l->Item(static_cast<const CharCliHeroData*>(data)->hero))
          l->AddItem(static_cast<const CharCliHeroData*>(data)->hero);
        return 1;
      case CHAR_UI_HENCHMAN_ADDED: l->AddItem((uint32_t)(uintptr_t)data); return 1;  // the agent as the data word
      // The id is the pointer value itself here, unlike the hero messages above, so data must not
      // be dereferenced.
      case CHAR_UI_HENCHMAN_REMOVED: l->RemoveItem((uint32_t)(uintptr_t)data); return 1;
      // Henchmen joining a party other than 0 do not concern this page and are ignored.
      case UI_MSG_PARTY_HENCHMAN_ADD: {
        const auto* m = static_cast<const PartyMsgHenchman*>(data);
        if (m && !m->party && m->henchman)
          l->Mark(m->henchman->agentId, true);
        return 1;
      }
      // Here a is the party and b the agent. Only the mark goes; the henchman stays listed and
      // leaves the list through CHAR_UI_HENCHMAN_REMOVED.
      case UI_MSG_PARTY_HENCHMAN_REMOVE: {
        const auto* m = static_cast<const PartyMsgIds*>(data);
        if (m && !m->a)
          l->Mark(m->b, false);
        return 1;
      }
      // Null data reads as party 0 and so clears as well. The marks are taken off the children
      // directly, without asking the client again as Marks would.
      case UI_MSG_PARTY_HENCHMEN_CLEAR:
        if (!word()) {
          const FrameId list = PageOf(hdr->frameId);
          for (FrameId c = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; c;
               c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c)) {
            uint32_t flag = 0;
            FrameSendMessage(c, PT_SEARCH_MEMBER_MSG_IN_PARTY, &flag, nullptr);
          }
        }
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, make);
}
}  // namespace

int PtSearchHeroListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return MemberListProc(hdr, data, result, NewHeroList);
}
int PtSearchHenchmanListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return MemberListProc(hdr, data, result, NewHenchmanList);
}
