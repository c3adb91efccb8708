// The skill list: the host's skills in collapsible groups by the sort
// method, in the view mode, with the selection shown in the skill card and
// the menu buttons that set both account preferences.
#include <cmath>
#include <cwchar>
#include <string>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"


namespace {

enum : uint32_t { kUiProfessions = 0x1000004E };  // {agent, primary, secondary}
enum : uint32_t { kViewStyles = 0x20000, kCaptionStyles = 0x80100, kLineStep = 64, kCardStyles = 0 };

// One record exists per list frame: OnCreate allocates it and stores its address in the frame's
// parameter word, the handlers reach it through LRec, and FRAME_MSG_DESTROY deletes it.
struct ListRecord {
  FrameId  frame;
  uint32_t user;
  uint32_t filter;
  // OnCreate starts each of these at its bound, one past the valid values for the sort method and
  // the view mode. The first value set afterwards therefore differs from the stored one and is
  // applied.
  uint32_t prefType, sortMethod, viewMode;
  uint32_t primary, secondary;  // the user's professions, as last told
};

// Reads the record from the frame's parameter word. It asserts on null, so it may be called only
// after OnCreate has stored the record and before the destroy message clears it.
ListRecord* LRec(const FrameMsgHdr* hdr) {
  ListRecord* rec = reinterpret_cast<ListRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}

// The groups list is not a direct child of the skill list: it is the page inside the scrolling
// view, so it is asked for at each use. The result is 0 when the view or its page does not exist,
// and callers test for that.
FrameId GroupsList(FrameId list) {
  FrameId view = FrameGetChild(list, GM_SK_LIST_GROUPS);
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Carries a 32-bit value in a message's pointer argument. It is a number in a pointer's clothes
// and must never be dereferenced; receivers cast it back through uintptr_t.
void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// Entries by decoded name, ascending.
bool EntryAfter(FrameId a, FrameId b) {
  // The names start as empty strings and a null answer is read as empty too, so wcscmp never gets
  // a null pointer. Equal names give false both ways, which is what two copies of one skill
  // compare as.
  const wchar_t *na = L"", *nb = L"";
  FrameSendMessage(a, GM_SK_ENTRY_MSG_GET_NAME, nullptr, &na);
  FrameSendMessage(b, GM_SK_ENTRY_MSG_GET_NAME, nullptr, &nb);
  return wcscmp(na ? na : L"", nb ? nb : L"") > 0;
}
// Groups by order key, then by title.
bool GroupAfter(FrameId a, FrameId b) {
  int32_t oa = 0, ob = 0;
  FrameSendMessage(a, GM_SK_GROUP_MSG_GET_ORDER_KEY, nullptr, &oa);
  FrameSendMessage(b, GM_SK_GROUP_MSG_GET_ORDER_KEY, nullptr, &ob);
  // The keys arrive as signed values but are compared unsigned, so a key with the top bit set goes
  // last: 0xFFFFFFFF comes after 5, where a signed comparison would put it first as -1.
  if (oa != ob)
    return (uint32_t)oa > (uint32_t)ob;
  // Titles are fetched only when the order keys tie. An array left empty has no text to point at,
  // so an empty string stands in for it.
  CArray<wchar_t> ta, tb;
  FrameSendMessage(a, GM_SK_GROUP_MSG_GET_TITLE, nullptr, &ta);
  FrameSendMessage(b, GM_SK_GROUP_MSG_GET_TITLE, nullptr, &tb);
  const wchar_t* sa = ta.Count() ? ta.Ptr() : L"";
  const wchar_t* sb = tb.Count() ? tb.Ptr() : L"";
  return wcscmp(sa, sb) > 0;
}

// The professions are passed on only together with a user. With user 0 the grouping sees {0, 0,
// 0}, whatever professions the record still holds.
GmSkListUser UserOf(const ListRecord* rec) {
  return GmSkListUser{rec->user, rec->user ? rec->primary : 0, rec->user ? rec->secondary : 0};
}

// Add creates every group with its grouping key as the child code, so the key alone finds it. The
// result is 0 when there is no groups list or no group has that key.
FrameId GroupOf(FrameId groups, uint32_t key) {
  FrameId g = 0;
  if (groups)
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_GET_ITEM, Word(key), &g);
  return g;
}

// An entry of {0, 0} empties the card. Lists created with style 0x1000 have no card, and for them
// this does nothing. The mask lets the three low flag bits through and drops the rest.
void ShowInCard(FrameId list, const GmSkEntryParam& e) {
  if (FrameId card = FrameGetChild(list, GM_SK_LIST_CARD)) {
    FrameSendMessage(card, GM_SK_CARD_MSG_SET_SKILL, Word(e.skill), nullptr);
    FrameSendMessage(card, GM_SK_CARD_MSG_SET_FLAGS, Word(e.flags & 7), nullptr);
  }
}

// The selection has two levels: the groups list knows which group is selected, and that group
// knows which entry. If either level has no answer, the result stays {0, 0}, which callers read as
// no selection.
GmSkEntryParam Selected(FrameId list) {
  GmSkEntryParam out    = {0, 0};
  FrameId        groups = GroupsList(list);
  int32_t        code   = 0;
  if (groups && CtlFrameListGetSelection(groups, &code))
    if (FrameId g = GroupOf(groups, (uint32_t)code))
      FrameSendMessage(g, GM_SK_GROUP_MSG_GET_SELECTION, nullptr, &out);
  return out;
}

// Finds the entry's group from the sort method and the user, makes the group if this is its first
// entry, then hands the entry over. Remove and Select compute the same key again, so those inputs
// may change only together with a Regroup.
void Add(ListRecord* rec, const GmSkEntryParam& e) {
  GmSkGrouping g = {};
  if (!e.skill || !GmSkGroupingOf(rec->sortMethod, e.skill, UserOf(rec), &g)) {
    LogMsg(1, "Skill list: entry of skill %u is refused", e.skill);
    return;
  }
  FrameId groups = GroupsList(rec->frame);
  if (!groups)
    return;
  FrameId group = GroupOf(groups, g.key);
  if (!group) {
    // Emptiness has to be read before the new group is created, because afterwards the list is
    // never empty.
    uint32_t wasEmpty = 1;
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &wasEmpty);
    const std::wstring   title = GmSkGroupingTitle(g, e.skill);
    // The parameters point into title's buffer, so the string has to stay alive through the create
    // call below. It lives until the end of this block.
    const GmSkGroupParam p     = {(int32_t)g.order, title.c_str(), EntryAfter};
    const bool open  = SkillListContext::GetGroupExpanded(rec->user, rec->prefType, rec->sortMethod, g.key);
    const uint32_t styles = FrameTestStyles(rec->frame, 0x1000) ? 0x1000u : 0u;
    group = CtlFrameListCreateItem(groups, styles, (int32_t)g.key, GmCtlSkGroupProc, reinterpret_cast<uintptr_t>(&p));
    if (!group)
      return;
    // User, view mode and open state are sent before the first entry is added, so the group
    // already knows them when it builds that entry.
    FrameSendMessage(group, GM_SK_GROUP_MSG_SET_USER, Word(rec->user), nullptr);
    FrameSendMessage(group, GM_SK_GROUP_MSG_SET_VIEW, Word(rec->viewMode), nullptr);
    FrameSendMessage(group, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(open), nullptr);
    // The first group in an empty list becomes the selected one, so that Selected has a group to
    // ask.
    if (wasEmpty)
      CtlFrameListSelectItem(groups, (int32_t)g.key);
  }
  FrameSendMessage(group, GM_SK_GROUP_MSG_ADD, const_cast<GmSkEntryParam*>(&e), nullptr);
}

// The group is computed from the current sort method and user, not searched for. A skill added
// under other inputs would not be found here, which is why a change of sort method runs Regroup.
void Remove(ListRecord* rec, uint32_t skill) {
  GmSkGrouping g = {};
  if (!GmSkGroupingOf(rec->sortMethod, skill, UserOf(rec), &g))
    return;
  FrameId groups = GroupsList(rec->frame);
  FrameId group  = GroupOf(groups, g.key);
  if (!group) {
    LogMsg(1, "Skill list: skill %u is not listed; nothing removed", skill);
    return;
  }
  FrameSendMessage(group, GM_SK_GROUP_MSG_REMOVE, Word(skill), nullptr);
  uint32_t empty = 0;
  // Asked after the removal, so the last copy of the last skill takes its group with it. An
  // unanswered question leaves 0 and keeps the group.
  FrameSendMessage(group, GM_SK_GROUP_MSG_IS_EMPTY, nullptr, &empty);
  if (empty)
    FrameSendMessage(groups, CTL_FRAMELIST_MSG_DESTROY_ITEM, Word(g.key), nullptr);
}

// Selects the group first and the skill within it second. The card is refreshed even when the
// skill was not found, and then shows whatever is selected at that moment.
void Select(ListRecord* rec, uint32_t skill) {
  GmSkGrouping g = {};
  FrameId      groups = GroupsList(rec->frame);
  if (groups && GmSkGroupingOf(rec->sortMethod, skill, UserOf(rec), &g))
    if (FrameId group = GroupOf(groups, g.key)) {
      CtlFrameListSelectItem(groups, (int32_t)g.key);
      FrameSendMessage(group, GM_SK_GROUP_MSG_SELECT_SKILL, Word(skill), nullptr);
    }
  ShowInCard(rec->frame, Selected(rec->frame));
}

// Rebuilds all groups from their own entries. The selection and the entries must be copied out
// first, because both live in the group frames that DESTROY_ALL removes.
void Regroup(ListRecord* rec) {
  FrameId groups = GroupsList(rec->frame);
  if (!groups)
    return;
  const GmSkEntryParam   kept = Selected(rec->frame);
  CArray<GmSkEntryParam> all;
  for (FrameId g = FrameGetRelative(groups, FRAME_REL_CHILD_FIRST, 0); g;
       g = FrameGetRelative(groups, FRAME_REL_CHILD_NEXT, g))
    FrameSendMessage(g, GM_SK_GROUP_MSG_GET_ENTRIES, nullptr, &all);
  FrameSendMessage(groups, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  // Going through Add sorts each entry by the new rule and selects the first group made. The kept
  // skill is selected afterwards and so overrides that; without one, the first group stays
  // selected.
  for (const GmSkEntryParam& e : all)
    Add(rec, e);
  if (kept.skill)
    Select(rec, kept.skill);
}

// Preferences come from the account on the server: values beyond the
// lists' take the first sort method and the detail rows, logged.
void SetSortMethod(ListRecord* rec, uint32_t method) {
  if (method >= SKILL_LIST_SORT_METHODS) {
    LogMsg(1, "Skill list: sort method %u is beyond the %u methods; 0 used", method, (uint32_t)SKILL_LIST_SORT_METHODS);
    method = 0;
  }
  if (method == rec->sortMethod)
    return;
  // The record changes before Regroup runs, since Add reads the sort method from it. The early
  // return above keeps a repeated value from rebuilding every group for nothing.
  rec->sortMethod = method;
  if (FrameId button = FrameGetChild(rec->frame, GM_SK_LIST_MENU_SORT))
    FrameSendMessage(button, GM_SK_MENU_MSG_SET_SORT, Word(method), nullptr);
  Regroup(rec);
}

// Unlike a sort method, a view mode does not move entries between groups, so the group frames stay
// and are told the new mode one by one.
void SetViewMode(ListRecord* rec, uint32_t mode) {
  if (mode >= SKILL_LIST_VIEW_MODES) {
    LogMsg(1, "Skill list: view mode %u is beyond the %u modes; 2 used", mode, (uint32_t)SKILL_LIST_VIEW_MODES);
    mode = 2;
  }
  if (mode == rec->viewMode)
    return;
  rec->viewMode = mode;
  if (FrameId button = FrameGetChild(rec->frame, GM_SK_LIST_MENU_VIEW))
    FrameSendMessage(button, GM_SK_MENU_MSG_SET_VIEW, Word(mode), nullptr);
  FrameId groups = GroupsList(rec->frame);
  for (FrameId g = groups ? FrameGetRelative(groups, FRAME_REL_CHILD_FIRST, 0) : 0; g;
       g = FrameGetRelative(groups, FRAME_REL_CHILD_NEXT, g))
    FrameSendMessage(g, GM_SK_GROUP_MSG_SET_VIEW, Word(mode), nullptr);
}

// A group's child code is its key, so the remembered state can be looked up again without
// regrouping. This is needed whenever the user or the preference type changes, as both are part of
// the lookup.
void ReadOpenStates(ListRecord* rec) {
  FrameId groups = GroupsList(rec->frame);
  for (FrameId g = groups ? FrameGetRelative(groups, FRAME_REL_CHILD_FIRST, 0) : 0; g;
       g = FrameGetRelative(groups, FRAME_REL_CHILD_NEXT, g)) {
    const uint32_t key = (uint32_t)FrameGetChildCode(g);
    const bool open = SkillListContext::GetGroupExpanded(rec->user, rec->prefType, rec->sortMethod, key);
    FrameSendMessage(g, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(open), nullptr);
  }
}

void OnCreate(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!obj");
  // The sort method and view mode start one past their valid ranges. SetSortMethod and SetViewMode
  // reduce what they get to a valid value, so it cannot equal the start value and even a
  // preference of 0 reaches the buttons.
  ListRecord* rec = new ListRecord{hdr->frameId, 0, ~0u, GM_CTL_SKILL_LIST_PREF_TYPES, SKILL_LIST_SORT_METHODS,
                                   SKILL_LIST_VIEW_MODES, 0, 0};
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  const FrameId list = hdr->frameId;
  if (FrameId view = FrameCreate(list, kViewStyles, GM_SK_LIST_GROUPS, UiCtlViewProc, 0, nullptr)) {
    CtlViewChildParam page = {0, CtlFrameListSelProc, 0};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
    FrameSendMessage(view, CTL_VIEW_MSG_SET_LINE_STEP, Word(kLineStep), nullptr);
    // The sort function is installed while the list is still empty, so it is in place for the
    // first group.
    if (FrameId groups = GroupsList(list))
      FrameSendMessage(groups, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(GroupAfter), nullptr);
  }
  if (ConstSealedDeckIsMission(MissionCliGetMissionId()))
    if (FrameId deck = FrameCreate(list, 0x100, GM_SK_LIST_MENU_DECK, GmCtlSkMenuProc, 0, nullptr))
      FrameSendMessage(deck, GM_SK_MENU_MSG_SET_DECK, Word(0), nullptr);
  FrameCreate(list, 0x100, GM_SK_LIST_MENU_SORT, GmCtlSkMenuProc, 0, nullptr);
  FrameCreate(list, 0x100, GM_SK_LIST_MENU_VIEW, GmCtlSkMenuProc, 0, nullptr);
  if (!FrameTestStyles(list, 0x1000))
    FrameCreate(list, kCardStyles, GM_SK_LIST_CARD, GmCtlSkCardProc, 0, nullptr);
  FrameCreate(list, kCaptionStyles, GM_SK_LIST_CAPTION, CtlTextProc, 0, nullptr);
  // The menu buttons and the groups list must exist by now, because these two calls send the
  // values on to them.
  SetSortMethod(rec, PrefGetValue(GM_SK_PREF_SORT_METHOD));
  SetViewMode(rec, PrefGetValue(GM_SK_PREF_VIEW_MODE));
  FrameRegisterMessage(list, PREF_MSG_VALUE);
  FrameRegisterMessage(list, GM_SK_UI_GROUP_EXPANDED);
  FrameRegisterMessage(list, kUiProfessions);
}

// Translates what a group reports into what the list reports to its own parent. The notifying
// child's code is the group's key.
void OnGroupNotify(ListRecord* rec, const CtlFrameListNotify* n) {
  const FrameId list = rec->frame;
  switch (n->notifyId) {
    case GM_SK_GROUP_NOTIFY_CLEARED: {
      const GmSkEntryParam none = {0, 0};
      ShowInCard(list, none);
      FrameNotify(list, GM_SK_LIST_NOTIFY_SELECTION, 0, const_cast<GmSkEntryParam*>(&none));
      return;
    }
    // The data pointer is passed on unchanged, so an answer the parent writes through it lands
    // with the asker. The same holds for the drag permission below.
    case GM_SK_GROUP_NOTIFY_DRAG_SIZE:
      FrameNotify(list, GM_SK_LIST_NOTIFY_DRAG_SIZE, n->value, n->data);
      return;
    case GM_SK_GROUP_NOTIFY_MAY_DRAG:
      FrameNotify(list, GM_SK_LIST_NOTIFY_MAY_DRAG, n->value, n->data);
      return;
    // Only the remembered state changes here. The group itself opens or closes when
    // GM_SK_UI_GROUP_EXPANDED comes back, so all lists showing the same user, type and method
    // follow together.
    case GM_SK_GROUP_NOTIFY_HEADER_CLICK:
      SkillListContext::ToggleGroupExpanded(rec->user, rec->prefType, rec->sortMethod, (uint32_t)n->childCode);
      return;
    case GM_SK_GROUP_NOTIFY_HEADER_NAMED:
      if (FrameId groups = GroupsList(list))
        FrameSendMessage(groups, CTL_FRAMELIST_MSG_SORT_ITEM, Word((uint32_t)n->childCode), nullptr);
      return;
    // The group is selected before the parent is told, so a parent that asks for the selection in
    // answer gets this entry. A report without a skill is dropped.
    case GM_SK_GROUP_NOTIFY_SELECTION: {
      const GmSkEntryParam* e = static_cast<const GmSkEntryParam*>(n->data);
      if (!e || !e->skill)
        return;
      if (FrameId groups = GroupsList(list))
        CtlFrameListSelectItem(groups, n->childCode);
      ShowInCard(list, *e);
      FrameNotify(list, GM_SK_LIST_NOTIFY_SELECTION, 0, const_cast<GmSkEntryParam*>(e));
      return;
    }
    default:
      return;
  }
}

void Arrange(const ListRecord* rec, const FrameArrangeRecord* a) {
  if (a->clientWidth <= 0 || a->clientHeight <= 0)
    return;
  const FrameId list = rec->frame;
  // The fields run x0, y0, x1, y1 with y growing upwards, so the top of the area is taken away by
  // lowering y1.
  MathRect      m    = {0, 0, a->clientWidth, a->clientHeight};
  float         bar  = 0;
  // Each button consumes width from the right, so from right to left they stand as view, sort and
  // deck. The tallest one sets the height of the bar.
  for (int32_t code : {GM_SK_LIST_MENU_VIEW, GM_SK_LIST_MENU_SORT, GM_SK_LIST_MENU_DECK})
    if (FrameId b = FrameGetChild(list, code)) {
      FramePoint size;
      FrameMeasureUnbounded(&size, b);
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
      p.width              = size.x;
      p.height             = size.y;
      FrameMarginsPlace(b, MARGINS_CONSUME_H | TOP | RIGHT, &m, &p);
      bar = std::fmax(bar, size.y);
    }
  m.y1 -= 4;
  if (FrameId caption = FrameGetChild(list, GM_SK_LIST_CAPTION))
    FrameMarginsPlace(caption, TOP | LEFT, GmCtlValidMargins(&m), nullptr);
  // The buttons used up width only in their own row, so the area starts again at full width below
  // the bar. A height of 250 with a bar of 23 leaves y1 at 225.
  m = {0, 0, a->clientWidth, a->clientHeight};
  m.y1 -= bar + 2;
  if (FrameId card = FrameGetChild(list, GM_SK_LIST_CARD)) {
    // The area is kept in case the card does not fit. With a card 145 high and a minimum of 60, a
    // y1 of 225 leaves 225 - 145 - 3 = 77 and the card shows; 175 would leave 27, so the card
    // hides and the groups get the whole area back.
    const MathRect before = m;
    FrameMarginsParams p  = {};
    p.inputMask           = FrameMarginsParams::INPUT_HEIGHT;
    p.height              = GM_SK_CARD_HEIGHT;
    FrameMarginsPlace(card, MARGINS_CONSUME_V | FILL_H | BOTTOM, GmCtlValidMargins(&m), &p);
    m.y0 += 3;
    const bool room = m.y1 - m.y0 >= GM_SK_CARD_MIN_ROOM;
    if (!room)
      m = before;
    FrameShow(card, room);
  }
  if (FrameId view = FrameGetChild(list, GM_SK_LIST_GROUPS))
    FrameMarginsPlace(view, FILL_H | FILL_V, GmCtlValidMargins(&m), nullptr);
}

}  // namespace

// Creation and destruction go on to the next procedure after the list's own work. Messages the
// list answers return 1 and stop here.
int GmCtlSkListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<ListRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        return 1;
      if (n->childCode == GM_SK_LIST_CARD &&
          (n->notifyId == GM_SK_CARD_NOTIFY_DRAG_SIZE || n->notifyId == GM_SK_CARD_NOTIFY_MAY_DRAG)) {
        FrameNotify(hdr->frameId, n->notifyId, n->value, n->data);
        return 1;
      }
      // The deck and view buttons send the same notification, so the child code decides which of
      // them was used.
      if (n->notifyId == GM_SK_MENU_NOTIFY_VIEW && n->childCode == GM_SK_LIST_MENU_DECK) {
        // The sealed decks' choice goes to whoever answers it, with the
        // preferences it concerns.
        GmSkDeckChoice m = {PrefGetValue(34), {}, PrefGetValue(35), n->value};
        // Flag preferences 73 to 77 fill flags[0] to flags[4]; preference 75, for example, lands
        // in flags[2].
        for (uint32_t i = 0; i < 5; ++i)
          m.flags[i] = PrefGetFlag(73 + i);
        FrameBroadcastMessage(GM_SK_UI_DECK_CHOICE, &m, nullptr);
        return 1;
      }
      if (n->notifyId == GM_SK_MENU_NOTIFY_SORT && n->childCode == GM_SK_LIST_MENU_SORT) {
        // The list does not touch its own record here. It changes when the preference comes back
        // as PREF_MSG_VALUE, the path that also updates every other list registered for it.
        PrefSetValue(GM_SK_PREF_SORT_METHOD, n->value);
        return 1;
      }
      if (n->notifyId == GM_SK_MENU_NOTIFY_VIEW && n->childCode == GM_SK_LIST_MENU_VIEW) {
        PrefSetValue(GM_SK_PREF_VIEW_MODE, n->value);
        return 1;
      }
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data)
        OnGroupNotify(LRec(hdr), static_cast<const CtlFrameListNotify*>(n->data));
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(LRec(hdr), static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      m->size[1]            = m->availHeight;
      return 1;
    }
    case GM_SK_LIST_MSG_CLEAR:
      if (FrameId groups = GroupsList(hdr->frameId))
        FrameSendMessage(groups, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      return 1;
    case GM_SK_LIST_MSG_ADD:
      if (data)
        Add(LRec(hdr), *static_cast<const GmSkEntryParam*>(data));
      return 1;
    case GM_SK_LIST_MSG_REMOVE:
      Remove(LRec(hdr), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      return 1;
    case GM_SK_LIST_MSG_IS_EMPTY: {
      ASSERTMSG(result, "isEmpty");
      // A list without a groups page counts as empty. Otherwise having no groups means having no
      // entries, since Remove destroys a group with its last entry.
      uint32_t empty = 1;
      if (FrameId groups = GroupsList(hdr->frameId))
        FrameSendMessage(groups, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
      *static_cast<uint32_t*>(result) = empty;
      return 1;
    }
    case GM_SK_LIST_MSG_SELECTION:
      ASSERTMSG(result, "selection");
      *static_cast<GmSkEntryParam*>(result) = Selected(hdr->frameId);
      return 1;
    case GM_SK_LIST_MSG_COPY_COUNT: {
      ASSERTMSG(result, "copyCount");
      // A null entry, a skill without a grouping and a group that does not exist all answer 0
      // copies.
      uint32_t n = 0;
      ListRecord* rec = LRec(hdr);
      const GmSkEntryParam* e = static_cast<const GmSkEntryParam*>(data);
      GmSkGrouping g = {};
      if (e && GmSkGroupingOf(rec->sortMethod, e->skill, UserOf(rec), &g))
        if (FrameId group = GroupOf(GroupsList(hdr->frameId), g.key))
          FrameSendMessage(group, GM_SK_GROUP_MSG_COPY_COUNT, Word(e->skill), &n);
      *static_cast<uint32_t*>(result) = n;
      return 1;
    }
    case GM_SK_LIST_MSG_SELECT:
      if (data)
        Select(LRec(hdr), static_cast<const GmSkEntryParam*>(data)->skill);
      return 1;
    case GM_SK_LIST_MSG_SET_USER: {
      ListRecord*    rec  = LRec(hdr);
      const uint32_t user = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      if (user == rec->user)
        return 1;
      // The new user is stored first because Regroup and ReadOpenStates read it from the record.
      // Entries are regrouped only under sort method 4; the open states are read again under every
      // method, as they are kept per user.
      rec->user = user;
      if (FrameId card = FrameGetChild(hdr->frameId, GM_SK_LIST_CARD))
        FrameSendMessage(card, GM_SK_CARD_MSG_SET_USER, Word(user), nullptr);
      FrameId groups = GroupsList(hdr->frameId);
      for (FrameId g = groups ? FrameGetRelative(groups, FRAME_REL_CHILD_FIRST, 0) : 0; g;
           g = FrameGetRelative(groups, FRAME_REL_CHILD_NEXT, g))
        FrameSendMessage(g, GM_SK_GROUP_MSG_SET_USER, Word(user), nullptr);
      if (rec->sortMethod == 4)
        Regroup(rec);
      ReadOpenStates(rec);
      return 1;
    }
    case GM_SK_LIST_MSG_SET_FILTER:
      LRec(hdr)->filter = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      return 1;
    case GM_SK_LIST_MSG_SET_PREF_TYPE: {
      ListRecord*    rec  = LRec(hdr);
      const uint32_t type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      // The bound itself is accepted, as it is also the value OnCreate starts with; larger values
      // are logged and leave the type alone.
      if (type > GM_CTL_SKILL_LIST_PREF_TYPES) {
        LogMsg(1, "Skill list: preference type %u is beyond the types; ignored", type);
        return 1;
      }
      rec->prefType = type;
      ReadOpenStates(rec);
      return 1;
    }
    case GM_SK_LIST_MSG_SET_CAPTION:
      if (FrameId caption = FrameGetChild(hdr->frameId, GM_SK_LIST_CAPTION))
        CtlTextSetCodedText(caption, data ? static_cast<const wchar_t*>(data) : L"");
      return 1;
    case PREF_MSG_VALUE: {
      const PrefValueMsg* m = static_cast<const PrefValueMsg*>(data);
      if (m && m->id == GM_SK_PREF_SORT_METHOD)
        SetSortMethod(LRec(hdr), m->value);
      else if (m && m->id == GM_SK_PREF_VIEW_MODE)
        SetViewMode(LRec(hdr), m->value);
      return 1;
    }
    case kUiProfessions: {
      ListRecord* rec = LRec(hdr);
      // A value below 0x10000 is taken for a plain number, not an address, and is dropped before
      // anything is read through it.
      if (!data || reinterpret_cast<uintptr_t>(data) < 0x10000)
        return 1;
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // Professions of other agents are ignored, and a list without a user takes none.
      if (w[0] != rec->user || !rec->user)
        return 1;
      rec->primary   = w[1];
      rec->secondary = w[2];
      if (rec->sortMethod == 4)
        Regroup(rec);
      return 1;
    }
    case GM_SK_UI_GROUP_EXPANDED: {
      const ListRecord*        rec = LRec(hdr);
      const GmSkGroupExpanded* m   = static_cast<const GmSkGroupExpanded*>(data);
      // All three parts of the key must match this list, since the same group value means another
      // group under another method and another state under another type.
      if (m && m->agent == rec->user && m->prefType == rec->prefType && m->sortMethod == rec->sortMethod)
        if (FrameId g = GroupOf(GroupsList(hdr->frameId), m->groupValue))
          FrameSendMessage(g, GM_SK_GROUP_MSG_SET_OPEN, GmSkillImageFlag(m->expanded != 0), nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
