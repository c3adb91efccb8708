// The party search window "PartySearch" (GmPartySearchProc): three tabs
// (parties, heroes, henchmen), the advertising row of the leader
// (PtSearchDescriptionProc: description and search type), the territory
// filter and the row of buttons acting on the selected entry. The buttons'
// states come from ptsearchrules.cpp. A selected advertisement the server
// removed counts as no selection; a double click presses only an enabled
// action; a leader's name (20 units from the server, not terminated) goes
// to the whisper and the vote bounded.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// Each button's child code is its index from 0, and CSearch::OnChildNotify takes every code below
// PT_SEARCH_BUTTONS for a button. These codes must stay above that range, or their notifications
// would not reach the switch there.
enum : int32_t { kFilter = 10, kAdvertise = 11, kDescription = 12, kTabs = 13, kTitle = 14 };
enum : uint32_t {
  kMsgOpened       = 0x100001A7,
  kMsgClosed       = 0x100001A5,
  kMsgIsOpen       = 0x100001A6,
  kMsgWhisper      = 0x10000090,
  kMsgVote         = 0x1000006D,
  kTextFilter      = 57829,
  kTextAdvertise   = 53637,
  kTextHint        = 57316,
  // The description control's messages and notifications.
  kDescMsgText     = 70,  // {max chars, out buffer}
  kDescMsgLength   = 71,
  kDescMsgType     = 72,
  kDescMsgReset    = 73,  // {reset}
  // Sent by CDescription to its parent. kDescNotifyType carries the chosen type as its value, but
  // CSearch reads the type again through kDescMsgType when it advertises.
  kDescNotifyEnter = 6,
  kDescNotifyType  = 7,
};
constexpr float    kMinButtonWidth = 100;
constexpr float    kDescWidth      = 400;
// Indexed by button code, so the order must stay that of the PT_SEARCH_BTN_ values.
constexpr uint32_t kButtonText[PT_SEARCH_BUTTONS] = {1219, 57768, 57765, 1220, 40, 1210, 1209, 1211, 39926, 77606};
constexpr uint32_t kPageText[PT_SEARCH_LISTS]     = {52140, 52139, 52138};
constexpr FrameProc kPageProc[PT_SEARCH_LISTS]    = {PtSearchPartyListProc, PtSearchHeroListProc,
                                                     PtSearchHenchmanListProc};
// Bottom buttons from the right, then those from the left.
constexpr int32_t kRightButtons[8] = {4, 6, 2, 1, 5, 7, 3, 0};
// OnArrange places just the codes found in these two arrays. A new button must be added to one of
// them, or it would be created and shown without being given a place.
constexpr int32_t kLeftButtons[2]  = {8, 9};

// Handed out by address with kMsgVote. The name points into a local buffer of Press, so a receiver
// that wants to keep it has to copy it.
struct VoteRecord {
  uint32_t       agent;
  const wchar_t* name;
};

// The entry is looked up rather than the id tested, so an id whose entry is gone counts as not
// advertising.
bool OwnAdvertises() { return PartyCliSearchGetEntry(PartyCliSearchGetOwnId()) != nullptr; }

// Kind 4, a size limit of 1 or word 9 equal to 1 leave no party search.
bool PartiesPossible() {
  const ConstMission* row = ConstMissionFind(MissionCliGetMissionId());
  return PtSearchPartiesPossibleOf(MissionCliGetMissionKind(), PtGetMissionPartySize(), row ? row->maxPartySizeAlt : 0);
}

// ---- the description and search type ----
class CDescription : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // The edit is child 0 and the drop list child 1. All other methods and PtSearchDescriptionProc
    // find them by these numbers.
    if (FrameId edit = FrameCreate(m_frame, 0x20000, 0, GmCtlEditProc, 0, nullptr)) {
      // One more than the description's characters, the same size as the buffers on the reading
      // side and the max + 1 that Text passes.
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, ptform::Word(PT_SEARCH_DESC_CHARS + 1), nullptr);
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, const_cast<wchar_t*>(TextEncode(kTextHint)), nullptr);
    }
    if (FrameId list = FrameCreate(m_frame, 0x2300, 1, UiCtlDropListProc, 0, nullptr))
      for (uint32_t i = 0; i < PT_SEARCH_TYPES; ++i) {
        // The types are added in index order, because SelectType and Type convert between list
        // position and type with the matching index functions. Another order here would make the
        // list select one type and report another.
        const uint32_t       type = PtSearchTypeAtIndex(i);
        CtlDropListItemParam item = {TextEncode(PtSearchTypeGetName(type)), type};
        FrameSendMessage(list, CTL_DROPLIST_MSG_ADD_ITEM, &item, nullptr);
      }
    // Runs after both children exist, since it finds them by code. Nothing is selected in the new
    // list yet, so without an own advertisement the type becomes 1.
    Reset(false, true);
  }
  void SelectType(uint32_t type) {
    // A type that is not in the list gives a negative index, and the current selection stays.
    const int32_t index = PtSearchTypeGetIndex(type);
    if (FrameId list = FrameGetChild(m_frame, 1))
      if (index >= 0)
        FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, ptform::Word((uint32_t)index), nullptr);
  }
  int32_t Selection() const {
    // Stays -1 when there is no list; Type then falls back to 1 and Reset selects type 1.
    int32_t sel = -1;
    if (FrameId list = FrameGetChild(m_frame, 1))
      FrameSendMessage(list, CTL_DROPLIST_MSG_GET_SELECTION, nullptr, &sel);
    return sel;
  }
  uint32_t Type() const {
    const int32_t sel = Selection();
    return sel >= 0 ? PtSearchTypeAtIndex((uint32_t)sel) : 1;
  }
  void SetText(const wchar_t* text) {
    if (FrameId edit = FrameGetChild(m_frame, 0))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
  }
  // The own advertisement read again: reset 1 empties the text.
  void Reset(bool reset, bool creating = false) {
    // With an own advertisement the type follows it whatever reset says. Without one, reset 0
    // keeps what the player has typed and chosen, and type 1 is selected just where nothing was
    // selected.
    const PartySearchEntry* own = PartyCliSearchGetEntry(PartyCliSearchGetOwnId());
    if (own) {
      SelectType(own->value1);
      wchar_t text[PT_SEARCH_DESC_CHARS + 1];
      uint32_t n = 0;
      // The stored description has no terminator when it fills all PT_SEARCH_DESC_CHARS
      // characters, so the copy stops at the limit and adds its own.
      for (; n < PT_SEARCH_DESC_CHARS && own->description[n]; ++n)
        text[n] = own->description[n];
      text[n] = 0;
      SetText(reset && !creating ? L"" : text);
      return;
    }
    if (reset)
      SetText(L"");
    if (reset || Selection() < 0)
      SelectType(1);
  }
  // The buffer must hold max + 1 characters. It is emptied first, so a missing edit yields an
  // empty string instead of leftover data.
  void Text(uint32_t max, wchar_t* out) const {
    out[0] = 0;
    if (FrameId edit = FrameGetChild(m_frame, 0))
      FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, ptform::Word(max + 1), out);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == 0 && n->notifyId == CTL_EDIT_NOTIFY_ENTER)
      FrameNotify(m_frame, kDescNotifyEnter, 0, nullptr);
    else if (n->childCode == 1 && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
      FrameNotify(m_frame, kDescNotifyType, Type(), nullptr);
  }
  // The list stands at the left in its measured width and the edit takes the rest, both centred
  // vertically. With a client width of 400 and a list 120 wide, the edit starts at 120 and is 280
  // wide; the width is held at 0 when the list leaves no room.
  void OnArrange(FrameArrangeRecord* a) override {
    float         x    = 0;
    const FrameId list = FrameGetChild(m_frame, 1), edit = FrameGetChild(m_frame, 0);
    if (list) {
      const FramePoint s = ptform::MeasureOf(list, a->clientWidth, 0);
      FrameSetRectOrigin(list, FramePoint{0, (a->clientHeight - s.y) / 2}, s);
      x = s.x;
    }
    if (edit) {
      const float      w = a->clientWidth - x > 0 ? a->clientWidth - x : 0;
      const FramePoint s = ptform::MeasureOf(edit, w, 0);
      FrameSetRectOrigin(edit, FramePoint{x, (a->clientHeight - s.y) / 2}, FramePoint{w, s.y});
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    const FramePoint a = ptform::MeasureOf(FrameGetChild(m_frame, 1), m->availWidth, 0);
    const FramePoint b = ptform::MeasureOf(FrameGetChild(m_frame, 0), m->availWidth, 0);
    m->size[0]         = m->availWidth;
    m->size[1]         = a.y > b.y ? a.y : b.y;
  }
};

// ---- the window ----
class CSearch : public CUiCtlInstance {
 public:
  // The order matters: children first, then the pages, then Activate, whose Buttons and Title look
  // the children up. The messages are registered last, so they are not delivered to a half-built
  // window.
  void OnCreate(FrameCreateRecord*) override {
    const FrameId f = m_frame;
    if (FrameId t = FrameCreate(f, 0x100, kTitle, CtlTextProc, 0, nullptr))
      CtlTextSetCodedText(t, TextEncode(52135));
    Check(kFilter, kTextFilter);
    Check(kAdvertise, kTextAdvertise);
    FrameCreate(f, 0x100, kDescription, PtSearchDescriptionProc, 0, nullptr);
    for (uint32_t b = 0; b < PT_SEARCH_BUTTONS; ++b)
      if (FrameId btn = FrameCreate(f, 0x20100, (int32_t)b, UiCtlBtnProc,
                                    reinterpret_cast<uintptr_t>(TextEncode(kButtonText[b])), nullptr))
        FrameSetClassFlags(btn, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
    const FrameId tabs = FrameCreate(f, 0, kTabs, UiCtlPageProc, 0, nullptr);
    // Creating the tabs can run other code, so the window itself is checked as well before its
    // members are used further.
    if (!tabs || !FrameIsValid(f))
      return;
    const bool parties = PartiesPossible();
    m_ownSize          = PtGetPartySizeNoHenchmen(0);  // the buttons read it from the first activation on
    // The parties page is added even when it gets no procedure, which keeps the page codes equal
    // to the PT_SEARCH_LIST_ values that index m_selection. Its tab is then disabled.
    for (uint32_t p = 0; p < PT_SEARCH_LISTS; ++p)
      CtlPageAddPage(tabs, TextEncode(kPageText[p]), 0x300, (int32_t)p,
                     p == PT_SEARCH_LIST_PARTIES && !parties ? nullptr : kPageProc[p], 0);
    if (!parties)
      FrameSendMessage(tabs, CTL_PAGE_MSG_DISABLE_PAGE, ptform::Word(PT_SEARCH_LIST_PARTIES), nullptr);
    // m_active still has its initial value, the parties list, so neither call can switch pages
    // here; the first page is chosen below.
    PageEnabling(PT_SEARCH_LIST_HEROES);
    PageEnabling(PT_SEARCH_LIST_HENCHMEN);
    GmContext*     ctx     = GmContextGet();
    // Activate stores the tab in the context, so the window reopens where the player left it. A
    // stored value outside the lists counts as 0.
    const uint32_t start   = ctx && ctx->partySearchTab < PT_SEARCH_LISTS ? ctx->partySearchTab : 0;
    bool           enabled[PT_SEARCH_LISTS];
    for (uint32_t p = 0; p < PT_SEARCH_LISTS; ++p)
      enabled[p] = CtlPageIsPageEnabled(tabs, (int32_t)p);
    const uint32_t page = PtSearchFirstPageOf(start, enabled);
    if (page < PT_SEARCH_LISTS) {
      FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, ptform::Word(page), nullptr);
      // Called directly instead of relying on the page control's notification. Activate reads
      // everything anew, so a second run for the same page gives the same selection.
      Activate(page);
    }
    OwnSize();
    Territory();
    PtRegisterPartyUiMsgs(f);
    // Each message registered here has its case in GmPartySearchProc. The party messages of the
    // line above are recognised there by PtIsPartyUiMsg instead.
    for (uint32_t msg : std::initializer_list<uint32_t>{(uint32_t)CHAR_UI_HENCHMAN_ADDED, (uint32_t)CHAR_UI_HENCHMAN_REMOVED,
                         (uint32_t)CHAR_UI_HERO_ADDED, UI_MSG_PARTY_OWN, UI_MSG_PARTY_NOTICE, UI_MSG_PARTY_LEADER,
                         UI_MSG_PARTY_SEARCH_RESET, UI_MSG_PARTY_SEARCH_CHANGE, UI_MSG_PARTY_SEARCH_PAIRED2,
                         UI_MSG_PARTY_SEARCH_UNPAIRED, UI_MSG_PARTY_SEARCH_PAIRED1, (uint32_t)PREF_MSG_FLAG,
                         kMsgIsOpen})
      FrameRegisterMessage(f, msg);
    FrameBroadcastMessage(kMsgOpened, nullptr, nullptr);
  }
  void OnDestroy() override { FrameBroadcastMessage(kMsgClosed, nullptr, nullptr); }

  void Check(int32_t code, uint32_t text) {
    FrameCreate(m_frame, 0x8100, code, UiCtlBtnProc, reinterpret_cast<uintptr_t>(TextEncode(text)), nullptr);
  }
  FrameId Tabs() const { return FrameGetChild(m_frame, kTabs); }
  // The window's own rows (buttons, advertising row, filter) are placed by
  // its arrange, which invalidating its layout alone does not run again: a
  // button shown with nothing else changing would keep the place it was
  // made at, under the whisper button.
  void Rearrange() { FrameInvalidateSize(m_frame); }
  FrameId Page(uint32_t p) const { return Tabs() ? CtlPageGetPageFrame(Tabs(), (int32_t)p) : 0; }

  // A cursor of 0 starts an enumeration, and its first result alone tells whether the list has
  // anything to show. Heroes are also ruled out by mission flag 0x4000000.
  bool PageWanted(uint32_t p) const {
    uint32_t cursor = 0;
    if (p == PT_SEARCH_LIST_HEROES)
      return !(MissionCliGetMissionFlags() & 0x4000000) && CharCliHeroEnumPool(&cursor) != nullptr;
    if (p == PT_SEARCH_LIST_HENCHMEN)
      return CharCliEnumHenchmen(&cursor) != 0;
    return PartiesPossible();
  }
  void PageEnabling(uint32_t p) {
    const FrameId tabs = Tabs();
    if (!tabs)
      return;
    const bool on = PageWanted(p);
    FrameSendMessage(tabs, on ? CTL_PAGE_MSG_ENABLE_PAGE : CTL_PAGE_MSG_DISABLE_PAGE, ptform::Word(p), nullptr);
    // Switching pages is needed just when the page on show has been disabled.
    if (on || m_active != p)
      return;
    // The active page went: the next enabled one.
    bool enabled[PT_SEARCH_LISTS];
    for (uint32_t i = 0; i < PT_SEARCH_LISTS; ++i)
      enabled[i] = CtlPageIsPageEnabled(tabs, (int32_t)i);
    // The search starts at the tab after the lost one: from heroes (1) at henchmen (2), from
    // henchmen at (2 + 1) % 3 = 0, the parties. If no page is enabled, m_active stays as it was.
    const uint32_t next = PtSearchFirstPageOf((p + 1) % PT_SEARCH_LISTS, enabled);
    if (next < PT_SEARCH_LISTS) {
      FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, ptform::Word(next), nullptr);
      Activate(next);
    }
  }

  // The page is asked for its selection, and a missing page counts as nothing selected.
  // m_selection and m_active must be set before Buttons and Title, which work from them.
  void Activate(uint32_t p) {
    uint32_t sel = 0;
    if (FrameId page = Page(p))
      FrameSendMessage(page, PT_SEARCH_LIST_MSG_SELECTION, nullptr, &sel);
    m_selection[p] = sel;
    m_active       = p;
    if (GmContext* ctx = GmContextGet())
      ctx->partySearchTab = p;
    Buttons();
    Title();
  }

  void OwnSize() {
    // Masks uses this cached size, and the lists receive the same value. The buttons are not
    // refreshed here, so a caller reacting to a party change has to call Buttons afterwards.
    m_ownSize = PtGetPartySizeNoHenchmen(0);
    for (uint32_t p = 0; p < PT_SEARCH_LISTS; ++p)
      if (FrameId page = Page(p)) {
        uint32_t size = m_ownSize;
        FrameSendMessage(page, PT_SEARCH_LIST_MSG_OWN_SIZE, &size, nullptr);
      }
  }

  void Territory() {
    // The check box follows the stored preference, not the click: OnChildNotify just stores the
    // flag, and this runs when PREF_MSG_FLAG reports it. The parties list is then filtered again,
    // whichever tab is active.
    const bool t2 = PtIsTerritory2();
    if (FrameId filter = FrameGetChild(m_frame, kFilter)) {
      FrameShow(filter, t2);
      FrameSendMessage(filter, CTL_BTN_MSG_SET_CHECKED, ptform::Word(PrefGetFlag(PT_SEARCH_FLAG_ALL_DISTRICTS) != 0),
                       nullptr);
    }
    if (FrameId page = Page(PT_SEARCH_LIST_PARTIES))
      FrameSendMessage(page, PT_SEARCH_LIST_MSG_REFILTER, nullptr, nullptr);
    Rearrange();
  }

  // Buttons, Press and the double click all take their states from here, computed anew each time,
  // so what is shown and what may be pressed follow one set of rules.
  PtSearchMasks Masks() const {
    const uint32_t sel = m_selection[m_active];
    switch (m_active) {
      case PT_SEARCH_LIST_PARTIES: {
        // The selected id can outlive its advertisement. In that case the state stays all zero
        // with exists false, and the rules see no selection.
        const PartySearchEntry* e = sel ? PartyCliSearchGetEntry(sel) : nullptr;
        if (sel && !e)
          LogMsg(1, "Party search: the selected advertisement %u is gone", sel);
        PtSearchPartyState s = {};
        s.exists             = e != nullptr;
        if (e) {
          s.own          = sel == PartyCliSearchGetOwnId();
          s.leader       = PartyCliIsLeader();
          s.to           = PartyCliSearchInSet1(sel);
          s.from         = PartyCliSearchInSet2(sel);
          s.sameDistrict = e->district == MissionCliGetDistrictValue();
          s.limit        = PtGetMissionPartySize();
          s.ownSize      = m_ownSize;
          s.entrySize    = e->value3;
        }
        return PtSearchPartyMasksOf(s);
      }
      case PT_SEARCH_LIST_HEROES: {
        const CharCliHeroData* h = sel ? CharCliGetHeroData(sel) : nullptr;
        if (sel && !h)
          LogMsg(1, "Party search: hero %u has no hero data", sel);
        return PtSearchHeroMasksOf(sel != 0, h != nullptr, h && h->agent);
      }
      default: {
        uint32_t index = 0;
        // The lookup is skipped for selection 0; index is just the place the lookup writes to and
        // is not used.
        return PtSearchHenchmanMasksOf(PartyCliIsLeader(), sel, sel && PartyCliFindHenchman(0, sel, &index));
      }
    }
  }

  void Buttons() {
    const PtSearchMasks m = Masks();
    for (uint32_t b = 0; b < PT_SEARCH_BUTTONS; ++b) {
      // Close keeps the state it was created with, so the window can be closed whatever is
      // selected. Press exempts it from the enabled check for the same reason.
      if (b == PT_SEARCH_BTN_CLOSE)
        continue;
      if (FrameId btn = FrameGetChild(m_frame, (int32_t)b)) {
        FrameShow(btn, PtSearchButtonShown(m, b));
        FrameEnable(btn, PtSearchButtonEnabled(m, b));
      }
    }
    Rearrange();
  }

  // Also keeps the leader's advertising row in step, since the title and the row depend on the
  // same two facts: who leads and whether the party advertises.
  void Title() {
    const bool              leader = PartyCliIsLeader();
    const PartySearchEntry* own    = PartyCliSearchGetEntry(PartyCliSearchGetOwnId());
    wchar_t                 desc[PT_SEARCH_DESC_CHARS + 1] = {0};
    uint32_t                n = 0;
    // Without an own entry the loop does not run, n stays 0 and the title rule is told that there
    // is no description.
    for (; own && n < PT_SEARCH_DESC_CHARS && own->description[n]; ++n)
      desc[n] = own->description[n];
    desc[n] = 0;
    const PtSearchTitle t = PtSearchTitleOf(m_active, leader, own != nullptr, n == 0);
    const wchar_t*      coded;
    // The rule names the parameters its text takes: the leader's name, the name and the
    // description, or none. The coded name goes in as a segment, the typed description as a plain
    // string.
    if (t.params == PT_SEARCH_TITLE_LEADER)
      coded = TextEncodeF(t.text, TEXT_PARAM_SEG1, PtGetLeaderName(0), 0);
    else if (t.params == PT_SEARCH_TITLE_LEADER_DESC)
      coded = TextEncodeF(t.text, TEXT_PARAM_SEG1, PtGetLeaderName(0), TEXT_PARAM_STR1, desc, 0);
    else
      coded = TextEncode(t.text);
    if (FrameId title = FrameGetChild(m_frame, kTitle))
      CtlTextSetCodedText(title, coded);
    const bool row = PartiesPossible() && leader;
    if (FrameId adv = FrameGetChild(m_frame, kAdvertise)) {
      // Set from the entry that really exists, so a click that led to no advertisement is undone
      // here.
      FrameSendMessage(adv, CTL_BTN_MSG_SET_CHECKED, ptform::Word(own != nullptr), nullptr);
      FrameShow(adv, row);
    }
    if (FrameId d = FrameGetChild(m_frame, kDescription)) {
      // Has to be read before FrameShow changes it. A row that was hidden and comes back gets
      // reset 1 and starts with an empty text; a row that was already shown gets reset 0, so
      // without an own advertisement a half-typed text survives.
      const bool was = FrameIsShown(d);
      FrameShow(d, row);
      if (row) {
        uint32_t reset = !was;
        FrameSendMessage(d, kDescMsgReset, &reset, nullptr);
      }
    }
    Rearrange();
  }

  // The leader's name of the selected advertisement, bounded.
  bool Leader(wchar_t out[PT_SEARCH_LEADER_CHARS + 1]) const {
    // Leaders exist in the parties list alone; on the other tabs the selection is a hero or
    // henchman. When this returns false, whisper and vote send nothing.
    const PartySearchEntry* e = m_active == PT_SEARCH_LIST_PARTIES ? PartyCliSearchGetEntry(m_selection[0]) : nullptr;
    if (!e)
      return false;
    PtSearchBoundName(e->leaderName, PT_SEARCH_LEADER_CHARS, out);
    return true;
  }

  // Reads the description control and lets PtSearchAdvertiseOf compare it with the own
  // advertisement. The parameter is the advertisement to ask for a merge, or 0 to advertise
  // without asking anyone.
  void Advertise(uint32_t ask) {
    const FrameId d = FrameGetChild(m_frame, kDescription);
    if (!d)
      return;
    wchar_t text[PT_SEARCH_DESC_CHARS + 1] = {0};
    uint32_t w[2]  = {PT_SEARCH_DESC_CHARS, 0};
    uint32_t type  = 1;
    FrameSendMessage(d, kDescMsgText, w, text);
    FrameSendMessage(d, kDescMsgType, nullptr, &type);
    const PartySearchEntry* own = PartyCliSearchGetEntry(PartyCliSearchGetOwnId());
    // Holds exactly the description's characters, so a full description leaves it without a
    // terminator.
    wchar_t ownDesc[PT_SEARCH_DESC_CHARS] = {0};
    if (own)
      for (uint32_t i = 0; i < PT_SEARCH_DESC_CHARS; ++i)
        ownDesc[i] = own->description[i];
    switch (PtSearchAdvertiseOf(own != nullptr, ownDesc, own ? own->value1 : 0, text, type)) {
      case PT_ADVERTISE_SET_TYPE: PartyCliSearchSetValue(type); break;
      // The entry to ask is looked up again at the moment of sending; if it has gone, the party
      // advertises with 0 instead of a dead id.
      case PT_ADVERTISE_SEND: PartyCliAdvertise(type, text, PartyCliSearchGetEntry(ask) ? ask : 0); break;
      default: break;
    }
  }

  void Press(uint32_t b) {
    const FrameId  f   = m_frame;
    const uint32_t sel = m_selection[m_active];
    // The states are worked out again rather than read from the button, as the selection's entry
    // may have changed since Buttons last ran. Double clicks pass through the same check.
    if (b != PT_SEARCH_BTN_CLOSE && !PtSearchButtonEnabled(Masks(), b)) {
      LogMsg(1, "Party search: button %u pressed while not enabled", b);
      return;
    }
    switch (b) {
      case PT_SEARCH_BTN_ACCEPT: PartyCliSearchAction1(sel); break;
      case PT_SEARCH_BTN_MERGE:
        // A party that already advertises acts on the selected entry directly. One that does not
        // has to publish its own advertisement first, and passes the selected entry along as the
        // one to ask.
        if (OwnAdvertises())
          PartyCliSearchAction1(sel);
        else
          Advertise(sel);
        break;
      // Declining and withdrawing are one and the same call on the selected entry; just the label
      // and the state that shows the button differ.
      case PT_SEARCH_BTN_DECLINE:
      case PT_SEARCH_BTN_WITHDRAW: PartyCliSearchAction2(sel); break;
      case PT_SEARCH_BTN_HERO_ADD: CharCliAddHero(sel); break;
      case PT_SEARCH_BTN_HENCH_ADD: PartyCliAddHenchman(sel); break;
      case PT_SEARCH_BTN_REMOVE:
        // The active tab decides whether the selected id is a hero's or a henchman's.
        if (m_active == PT_SEARCH_LIST_HEROES)
          CharCliKickHero(sel);
        else
          PartyCliKickHenchman(sel);
        break;
      case PT_SEARCH_BTN_WHISPER: {
        wchar_t name[PT_SEARCH_LEADER_CHARS + 1];
        if (Leader(name))
          FrameBroadcastMessage(kMsgWhisper, name, nullptr);
        break;
      }
      case PT_SEARCH_BTN_VOTE: {
        wchar_t name[PT_SEARCH_LEADER_CHARS + 1];
        if (Leader(name)) {
          // The vote is sent by name; the agent field stays 0.
          VoteRecord vote = {0, name};
          FrameBroadcastMessage(kMsgVote, &vote, nullptr);
        }
        break;
      }
      // Returns at once, because closing can destroy this instance and its members must not be
      // touched afterwards.
      case PT_SEARCH_BTN_CLOSE: FrameClose(f); return;
      default: break;
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode >= 0 && n->childCode < (int32_t)PT_SEARCH_BUTTONS) {
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        Press((uint32_t)n->childCode);
      return;
    }
    switch (n->childCode) {
      case kFilter:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
          PrefSetFlag(PT_SEARCH_FLAG_ALL_DISTRICTS, n->notifyId == CTL_BTN_NOTIFY_CHECKED);
        break;
      case kAdvertise:
        // Advertises with what the description control holds and asks nobody. The unchecked case
        // withdraws just when there is an own advertisement, so clearing the box without one sends
        // nothing.
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
          Advertise(0);
        else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED && OwnAdvertises())
          PartyCliWithdrawAdvert();
        break;
      case kDescription:
        if (n->notifyId == kDescNotifyEnter) {
          // Enter in the text advertises as a click on the check box would, so the box is checked
          // along with it.
          if (FrameId adv = FrameGetChild(m_frame, kAdvertise))
            FrameSendMessage(adv, CTL_BTN_MSG_SET_CHECKED, ptform::Word(1), nullptr);
          Advertise(0);
        } else if (n->notifyId == kDescNotifyType) {
          // Choosing a type updates an existing advertisement or publishes a text already typed.
          // With neither, the choice is merely kept in the list, so browsing the types does not
          // advertise an empty text.
          uint32_t len = 0;
          FrameSendMessage(n->childId, kDescMsgLength, nullptr, &len);
          if (OwnAdvertises() || len)
            Advertise(0);
        }
        break;
      case kTabs:
        if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED && n->value < PT_SEARCH_LISTS) {
          Activate(n->value);
        } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->data) {
          // A list's notification arrives wrapped by the page control: the page code and the
          // list's own notification are in the data, the selected entry is in the value.
          const auto* page = static_cast<const CtlPageNotify*>(n->data);
          const uint32_t p = (uint32_t)page->pageCode;
          if (p >= PT_SEARCH_LISTS)
            break;
          if (page->notifyId == PT_SEARCH_NOTIFY_SELECT) {
            // Selections of inactive pages are stored too, but the buttons change just for the
            // active one.
            if (m_selection[p] != n->value) {
              m_selection[p] = n->value;
              if (p == m_active)
                Buttons();
            }
          } else if (page->notifyId == PT_SEARCH_NOTIFY_DOUBLE && p == m_active) {
            // A negative result means that the double click has no enabled action.
            const int32_t b = PtSearchDoubleClickOf(m_active, Masks());
            if (b >= 0)
              Press((uint32_t)b);
          }
        }
        break;
      default: break;
    }
  }

  // y grows upwards. The rows are taken from the top down by lowering top, the buttons stand at y
  // 0, and the tabs fill what is left between. With a height of 600, a title 20 high and a font
  // height of 16, the title stands at 580 and top becomes 564.
  void OnArrange(FrameArrangeRecord* a) override {
    const float font = FrameGetFontHeight(m_frame);
    float       top  = a->clientHeight;
    // Centres a child in a row given by its top edge: rowTop 564, rowH 30 and a child 20 high give
    // y = 564 - 30 + 5 = 539.
    auto        put  = [&](FrameId c, float x, float w, float rowTop, float rowH) {
      const FramePoint s = ptform::MeasureOf(c, w, 0);
      FrameSetRectOrigin(c, FramePoint{x, rowTop - rowH + (rowH - s.y) / 2}, FramePoint{w, s.y});
    };
    if (FrameId t = FrameGetChild(m_frame, kTitle)) {
      const FramePoint s = ptform::MeasureOf(t, a->clientWidth, 0);
      FrameSetRectOrigin(t, FramePoint{0, top - s.y}, FramePoint{a->clientWidth, s.y});
      top -= s.y + font;
    }
    const FrameId adv = FrameGetChild(m_frame, kAdvertise), desc = FrameGetChild(m_frame, kDescription);
    if (ptform::Shown(adv)) {
      const FramePoint as = ptform::MeasureOf(adv, a->clientWidth, 0);
      const FramePoint ds = ptform::MeasureOf(desc, kDescWidth, 0);
      // The taller of the two sets the row height. The description keeps its fixed width at the
      // right edge: in a client width of 700 it starts at 300.
      const float      h  = as.y > ds.y ? as.y : ds.y;
      put(adv, 0, as.x, top, h);
      if (ptform::Shown(desc))
        put(desc, a->clientWidth - kDescWidth, kDescWidth, top, h);
      top -= h;
    }
    if (FrameId filter = FrameGetChild(m_frame, kFilter); ptform::Shown(filter)) {
      const FramePoint s = ptform::MeasureOf(filter, a->clientWidth, 0);
      FrameSetRectOrigin(filter, FramePoint{0, top - s.y}, s);
      top -= s.y + font;
    }
    float bottom = 0, left = 0, right = a->clientWidth;
    // Hidden buttons are skipped and take no room, so the shown ones close up. The tallest button
    // on either side sets where the tabs begin.
    for (int32_t code : kLeftButtons) {
      const FrameId b = FrameGetChild(m_frame, code);
      if (!ptform::Shown(b))
        continue;
      FramePoint s = ptform::MeasureOf(b, 0, 0);
      s.x          = s.x < kMinButtonWidth ? kMinButtonWidth : s.x;
      FrameSetRectOrigin(b, FramePoint{left, 0}, s);
      left += s.x;
      bottom = s.y > bottom ? s.y : bottom;
    }
    // Works inwards from the right edge: in a width of 700 with buttons 100 wide, code 4 stands at
    // 600 and the next shown one at 500.
    for (int32_t code : kRightButtons) {
      const FrameId b = FrameGetChild(m_frame, code);
      if (!ptform::Shown(b))
        continue;
      FramePoint s = ptform::MeasureOf(b, 0, 0);
      s.x          = s.x < kMinButtonWidth ? kMinButtonWidth : s.x;
      FrameSetRectOrigin(b, FramePoint{right - s.x, 0}, s);
      right -= s.x;
      bottom = s.y > bottom ? s.y : bottom;
    }
    if (FrameId tabs = Tabs())
      FrameSetRectOrigin(tabs, FramePoint{0, bottom}, FramePoint{a->clientWidth, top > bottom ? top - bottom : 0});
  }

  // One selected id for each list, 0 for none, kept while another tab is active.
  uint32_t m_selection[PT_SEARCH_LISTS] = {0, 0, 0};
  uint32_t m_active = PT_SEARCH_LIST_PARTIES, m_ownSize = 0;
};

}  // namespace

// The instance is used just when the slot behind hdr->param is filled; otherwise the message goes
// straight to UiCtlInstanceProc, which is also given the function that creates the instance.
int PtSearchDescriptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    auto* d = static_cast<CDescription*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case kDescMsgText:
        if (data && result) {
          const uint32_t max = *static_cast<const uint32_t*>(data);
          // A larger request is cut to the description's limit. The result buffer must hold that
          // many characters and the terminator.
          d->Text(max < PT_SEARCH_DESC_CHARS ? max : (uint32_t)PT_SEARCH_DESC_CHARS, static_cast<wchar_t*>(result));
        }
        return 1;
      case kDescMsgLength:
        if (result) {
          uint32_t len = 0;
          if (FrameId edit = FrameGetChild(hdr->frameId, 0))
            FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &len);
          *static_cast<uint32_t*>(result) = len;
        }
        return 1;
      case kDescMsgType:
        if (result)
          *static_cast<uint32_t*>(result) = d->Type();
        return 1;
      case kDescMsgReset: d->Reset(data && *static_cast<const uint32_t*>(data)); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CDescription>);
}

int GmPartySearchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    auto* s = static_cast<CSearch*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == kMsgIsOpen) {
      // The answer is written into data, not result, so the asker's variable keeps its own initial
      // value when no such window is open.
      if (data)
        *static_cast<uint32_t*>(data) = 1;
      return 1;
    }
    if (PtIsPartyUiMsg(hdr->msgId)) {
      // Only party 0, the own one, matters. OwnSize has to come before Buttons, whose masks use
      // the new size.
      if (data && *static_cast<const uint32_t*>(data) == 0) {
        s->OwnSize();
        s->Buttons();
      }
      return 1;
    }
    switch (hdr->msgId) {
      case CHAR_UI_HENCHMAN_ADDED:
      case CHAR_UI_HENCHMAN_REMOVED: s->PageEnabling(PT_SEARCH_LIST_HENCHMEN); return 1;
      case CHAR_UI_HERO_ADDED: s->PageEnabling(PT_SEARCH_LIST_HEROES); return 1;
      case UI_MSG_PARTY_OWN: s->Buttons(); return 1;
      case UI_MSG_PARTY_NOTICE: {
        const auto* n = static_cast<const PartyMsgNotice*>(data);
        if (n && (n->code == 62 || n->code == 72)) {
          // After these two notices the box and the description go back to what the own
          // advertisement says. Reset 0 leaves the typed text alone if there is none.
          if (FrameId adv = FrameGetChild(hdr->frameId, kAdvertise))
            FrameSendMessage(adv, CTL_BTN_MSG_SET_CHECKED, ptform::Word(OwnAdvertises()), nullptr);
          if (FrameId d = FrameGetChild(hdr->frameId, kDescription)) {
            uint32_t reset = 0;
            FrameSendMessage(d, kDescMsgReset, &reset, nullptr);
          }
        }
        return 1;
      }
      case UI_MSG_PARTY_LEADER:
      case UI_MSG_PARTY_SEARCH_RESET:
        s->Buttons();
        // Refreshing the buttons runs code of other frames, so the window is checked again before
        // Title uses it.
        if (FrameIsValid(hdr->frameId))
          s->Title();
        return 1;
      case UI_MSG_PARTY_SEARCH_CHANGE: {
        const auto* m = static_cast<const PartyMsgSearchChange*>(data);
        if (!m || !m->entry)
          return 1;
        // The two tests are independent: the own advertisement can also be the selected one, and
        // then both the buttons and the title are refreshed.
        if (s->m_active == PT_SEARCH_LIST_PARTIES && m->entry->entryId == s->m_selection[0])
          s->Buttons();
        if (m->entry->entryId == PartyCliSearchGetOwnId() && FrameIsValid(hdr->frameId))
          s->Title();
        return 1;
      }
      case UI_MSG_PARTY_SEARCH_PAIRED2:
      case UI_MSG_PARTY_SEARCH_UNPAIRED:
      case UI_MSG_PARTY_SEARCH_PAIRED1:
        // The data is the id of the entry concerned; a pairing of an entry that is not selected
        // cannot change the buttons.
        if (data && s->m_active == PT_SEARCH_LIST_PARTIES && *static_cast<const uint32_t*>(data) == s->m_selection[0])
          s->Buttons();
        return 1;
      case PREF_MSG_FLAG:
        if (data && static_cast<const PrefFlagMsg*>(data)->id == PT_SEARCH_FLAG_ALL_DISTRICTS)
          s->Territory();
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CSearch>);
}
