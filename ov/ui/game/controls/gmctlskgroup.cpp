// The skill list group: a header with the group's title and entry count
// over a selectable frame list of skill list entries, shown while the group
// is open. A skill may be held several times; copy k of skill s has the
// entry code s + k x 65,536.
#include <cmath>
#include <map>
#include <string>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"

namespace {

// kCopiesMax bounds both halves of an entry code: Add keeps copy numbers below it, and
// GM_SK_GROUP_MSG_SELECT_SKILL turns away a skill number that reaches it, since such a number
// would name a later copy of another skill.
enum : uint32_t { kHeaderText = 59833, kHeaderStyles = 0x300, kEntriesStyles = 0x8300, kCopiesMax = 1u << 16 };

// The group's state, owned through the frame's param from FRAME_MSG_CREATE to FRAME_MSG_DESTROY.
// The entries themselves are child frames of the list, so entryCount and copies are a second
// account of them, which Add and Remove must keep in step.
struct GroupRecord {
  FrameId                      frame;
  uint32_t                     user;
  std::wstring                 title;
  // Counts copies one by one, so a skill held three times adds 3. It equals the sum of the values
  // in copies.
  uint32_t                     entryCount;
  bool                         open;
  // Stored at creation and handed back by GM_SK_GROUP_MSG_GET_ORDER_KEY; the group itself does not
  // sort by it.
  int32_t                      orderKey;
  // Kept so that Add can give a later entry the view the earlier ones were sent.
  uint32_t                     viewMode;
  std::map<uint32_t, uint32_t> copies;  // skill -> copies held
};

// Needs a record, so it is for messages between creation and destruction. FRAME_MSG_DESTROY reads
// the param directly instead.
GroupRecord* Rec(const FrameMsgHdr* hdr) {
  GroupRecord* rec = reinterpret_cast<GroupRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}

FrameId Entries(FrameId group) { return FrameGetChild(group, GM_SK_GROUP_ENTRIES); }

// With skill 12 and copy 2 the code is 12 + 2 x 65,536 = 131,084, and copy 0 has the skill number
// itself. Copy numbers from 32,768 up reach the sign bit and give negative codes, which are still
// distinct.
int32_t Code(uint32_t skill, uint32_t copy) { return (int32_t)(skill + (copy << GM_SK_COPY_SHIFT)); }

void UpdateHeader(const GroupRecord* rec) {
  // A group created without a title has no header, and then there is nothing to update. The
  // header's text is encoded anew from title and count, so this must run after entryCount changes.
  if (FrameId header = FrameGetChild(rec->frame, GM_SK_GROUP_HEADER))
    FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME,
                     const_cast<wchar_t*>(TextEncodeF(kHeaderText, TEXT_PARAM_SEG1, rec->title.c_str(),
                                                      TEXT_PARAM_NUM1, rec->entryCount, 0)),
                     nullptr);
}

// The entries in list order.
template <typename F>
void ForEachEntry(FrameId list, F f) {
  if (!list)
    return;
  FrameId item = 0;
  int32_t code = 0;
  // The list answers through the two pointers. If it has no first entry, item stays 0 and the loop
  // is not entered.
  CtlFrameListRelative first = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &first, nullptr);
  while (item) {
    // f runs before the next entry is looked up by this one's code, so f must leave the entry in
    // the list.
    f(item, code);
    FrameId next = 0;
    // The old code is copied into the request as the place to search from, and the same variable
    // then receives the next entry's code. next starts at 0 on each pass, so the walk ends when
    // the list finds no successor.
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
}

// The first entry stands for the rest: the grid gives one cell size to them all. An empty list
// gives 0 by 0.
FramePoint ItemSize(const FrameId* items, uint32_t count) {
  FramePoint size = {0, 0};
  if (count)
    FrameMeasureUnbounded(&size, items[0]);
  return size;
}

void GridMeasure(const FrameId* items, uint32_t count, FrameMeasureRecord* m) {
  // With no entries the size in the record is left as it came.
  if (!count)
    return;
  const FramePoint item = ItemSize(items, count);
  // GridArrange calls the same fit, so the rows measured here are the rows placed there as long as
  // both see the same width.
  const GmSkGrid   g    = GmSkGridFit(count, item.x, m->availWidth);
  m->size[0]            = item.x * (float)g.perRow;
  m->size[1]            = item.y * (float)g.rows;
}

void GridArrange(const FrameId* items, uint32_t count, FrameArrangeRecord* a) {
  if (!count)
    return;
  const FramePoint item = ItemSize(items, count);
  const GmSkGrid   g    = GmSkGridFit(count, item.x, a->clientWidth);
  // Rows are filled from the top edge down, with y growing upward: the first row hangs from
  // clientHeight and each later one an entry's height lower.
  float            top  = a->clientHeight;
  for (uint32_t i = 0; i < count; i += g.perRow) {
    // Equal padding on both sides centres a full row. With width 200 and entries 56 wide, three
    // fit, the padding is 16 and the entries start at x 16, 72 and 128.
    MathRect row = {g.padding, 0, a->clientWidth - g.padding, top};
    for (uint32_t j = i; j < count && j < i + g.perRow; ++j) {
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
      p.width              = item.x;
      p.height             = item.y;
      // MARGINS_CONSUME_H takes the placed width off the row, which moves the next entry to the
      // right. A short last row therefore stays at the left instead of being centred.
      FrameMarginsPlace(items[j], MARGINS_CONSUME_H | TOP | LEFT, &row, &p);
    }
    top -= item.y;
  }
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  ASSERTMSG(!*hdr->param, "!obj");
  ASSERTMSG(create->createParam, "msg.createParam");
  const GmSkGroupParam* p = reinterpret_cast<const GmSkGroupParam*>(create->createParam);
  // The title is copied and a null one becomes empty. The record goes into the param before the
  // children are made, so that a message reaching the group meanwhile finds it. The group starts
  // closed.
  GroupRecord* rec = new GroupRecord{hdr->frameId, 0, p->title ? p->title : L"", 0, false, p->orderKey,
                                     GM_SK_VIEW_NONE, {}};
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  // An empty title means no header at all, and Arrange and Measure then drop the indent too.
  if (!rec->title.empty()) {
    FrameId header = FrameCreate(hdr->frameId, kHeaderStyles, GM_SK_GROUP_HEADER, UiCtlGroupHeaderProc, 0, nullptr);
    if (header) {
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, GmSkillImageFlag(rec->open), nullptr);
      UpdateHeader(rec);
    }
  }
  FrameId list = FrameCreate(hdr->frameId, kEntriesStyles, GM_SK_GROUP_ENTRIES, CtlFrameListSelProc, 0, nullptr);
  if (list) {
    // Set while the list is still empty, so that the entries are sorted from the first one on.
    if (p->compare)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(p->compare), nullptr);
    // The list stays hidden until GM_SK_GROUP_MSG_SET_OPEN opens the group.
    FrameShow(list, rec->open);
  }
}

void Add(GroupRecord* rec, const GmSkEntryParam* e) {
  if (!e || !ConstSkillFind(e->skill)) {
    LogMsg(1, "Skill list group: skill %u is not in the skill table; not added", e ? e->skill : 0u);
    return;
  }
  // Indexing creates a zero count for a new skill, and that zero remains if the entry can't be
  // made below. Remove and GM_SK_GROUP_MSG_COPY_COUNT treat it like a skill that is not held.
  uint32_t& copies = rec->copies[e->skill];
  if (copies + 1 >= kCopiesMax) {
    LogMsg(1, "Skill list group: skill %u is held %u times already; not added", e->skill, copies);
    return;
  }
  FrameId list = Entries(rec->frame);
  if (!list)
    return;
  // The group's own 0x1000 style bit is handed on to the entries.
  const uint32_t styles = FrameTestStyles(rec->frame, 0x1000) ? 0x1000u : 0u;
  // The present count is the new copy's number: with two held, the copies are 0 and 1 and the new
  // one is 2.
  FrameId entry = CtlFrameListCreateItem(list, styles, Code(e->skill, copies), GmCtlSkEntryProc,
                                         reinterpret_cast<uintptr_t>(e));
  if (!entry)
    return;
  // Counted only once the entry exists, so a failed creation leaves the number free for the next
  // try.
  ++copies;
  // The messages for user and view reach only entries present at the time, so a new one is brought
  // up to date here.
  FrameSendMessage(entry, GM_SK_ENTRY_MSG_SET_USER, reinterpret_cast<void*>(uintptr_t(rec->user)), nullptr);
  FrameSendMessage(entry, GM_SK_ENTRY_MSG_SET_VIEW, reinterpret_cast<void*>(uintptr_t(rec->viewMode)), nullptr);
  ++rec->entryCount;
  UpdateHeader(rec);
}

void Remove(GroupRecord* rec, uint32_t skill) {
  auto it = rec->copies.find(skill);
  if (it == rec->copies.end() || !it->second || !rec->entryCount) {
    LogMsg(1, "Skill list group: skill %u is not held; nothing removed", skill);
    return;
  }
  // The highest copy goes first, which keeps the numbers without a gap. Of three copies, number 2
  // is destroyed, 0 and 1 remain, and the next Add uses 2 again. The number is saved because the
  // erase below ends the iterator.
  const uint32_t last = --it->second;
  if (!it->second)
    rec->copies.erase(it);
  if (FrameId list = Entries(rec->frame))
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, reinterpret_cast<void*>(intptr_t(Code(skill, last))),
                     nullptr);
  --rec->entryCount;
  UpdateHeader(rec);
}

// Returns zeros when nothing is selected. The list knows only the selected code, so the code is
// turned into its frame and that entry is asked for its data.
GmSkEntryParam Selection(FrameId group) {
  GmSkEntryParam out  = {0, 0};
  int32_t        code = 0;
  FrameId        list = Entries(group);
  if (list && CtlFrameListGetSelection(list, &code)) {
    FrameId item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>(intptr_t(code)), &item);
    if (item)
      FrameSendMessage(item, GM_SK_ENTRY_MSG_GET_ENTRY, nullptr, &out);
  }
  return out;
}

void OnChildNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  const FrameId group = hdr->frameId;
  // A click on the header is only reported. The group does not open itself; the receiver has to
  // answer with GM_SK_GROUP_MSG_SET_OPEN.
  if (n->childCode == GM_SK_GROUP_HEADER) {
    if (n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN)
      FrameNotify(group, GM_SK_GROUP_NOTIFY_HEADER_CLICK, n->value, nullptr);
    else if (n->notifyId == UI_GROUP_HEADER_NOTIFY_DECODED && n->value == 0)
      FrameNotify(group, GM_SK_GROUP_NOTIFY_HEADER_NAMED, 0, nullptr);
    return;
  }
  if (n->childCode != GM_SK_GROUP_ENTRIES)
    return;
  switch (n->notifyId) {
    // The list wraps what an entry sent: the inner record has the entry's own notification and
    // code. The two drag questions are passed on with their data pointer, so the receiver can
    // reply through it.
    case CTL_FRAMELIST_NOTIFY_ITEM: {
      const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
      if (!item)
        return;
      if (item->notifyId == GM_SK_ENTRY_NOTIFY_DRAG_SIZE)
        FrameNotify(group, GM_SK_GROUP_NOTIFY_DRAG_SIZE, item->value, item->data);
      else if (item->notifyId == GM_SK_ENTRY_NOTIFY_MAY_DRAG)
        FrameNotify(group, GM_SK_GROUP_NOTIFY_MAY_DRAG, item->value, item->data);
      else if (item->notifyId == GM_SK_ENTRY_NOTIFY_NAMED)
        FrameSendMessage(n->childId, CTL_FRAMELIST_MSG_SORT_ITEM, reinterpret_cast<void*>(intptr_t(item->childCode)),
                         nullptr);
      return;
    }
    case CTL_FRAMELIST_NOTIFY_CLEARED:
      FrameNotify(group, GM_SK_GROUP_NOTIFY_CLEARED, n->value, nullptr);
      return;
    case CTL_FRAMELIST_NOTIFY_SELECTED: {
      FrameNotify(group, GM_SK_GROUP_NOTIFY_SELECTED, n->value, nullptr);
      // The receiver of the first notification may have destroyed the group, so it is checked
      // before the list is used again.
      if (!FrameIsValid(group))
        return;
      GmSkEntryParam sel = Selection(group);
      // sel is a local, so the receiver must copy what it wants to keep before it returns.
      FrameNotify(group, GM_SK_GROUP_NOTIFY_SELECTION, 0, &sel);
      return;
    }
    default:
      return;
  }
}

void SetViewMode(GroupRecord* rec, uint32_t mode) {
  if (mode >= GM_SK_VIEW_MODES) {
    LogMsg(1, "Skill list group: view mode %u is none of the three; ignored", mode);
    return;
  }
  // Stored even when there is no list.
  rec->viewMode = mode;
  FrameId list  = Entries(rec->frame);
  if (!list)
    return;
  ForEachEntry(list, [&](FrameId item, int32_t) {
    FrameSendMessage(item, GM_SK_ENTRY_MSG_SET_VIEW, reinterpret_cast<void*>(uintptr_t(mode)), nullptr);
  });
  // Every accepted mode but GM_SK_VIEW_DETAIL uses the grid. Measure and arrange functions are
  // switched as a pair, since a height measured for one layout would not fit the other.
  const bool grid = mode != GM_SK_VIEW_DETAIL;
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC,
                   reinterpret_cast<void*>(grid ? GridArrange : CtlFrameListArrangeFunc(nullptr)), nullptr);
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC,
                   reinterpret_cast<void*>(grid ? GridMeasure : CtlFrameListMeasureFunc(nullptr)), nullptr);
}

void Arrange(const GroupRecord* rec, const FrameArrangeRecord* a) {
  MathRect m      = {0, 0, a->clientWidth, a->clientHeight};
  FrameId  header = FrameGetChild(rec->frame, GM_SK_GROUP_HEADER);
  if (header)
    FrameMarginsPlace(header, MARGINS_CONSUME_V | TOP | FILL_H, &m, nullptr);
  FrameId list = Entries(rec->frame);
  // The header has already been taken off the rectangle, so the list gets what is left. A closed
  // group leaves its hidden list unplaced.
  if (list && rec->open) {
    if (header)
      m.x0 += GM_SK_GROUP_INDENT;
    FrameMarginsPlace(list, FILL_H | FILL_V, GmCtlValidMargins(&m), nullptr);
  }
}

void Measure(const GroupRecord* rec, FrameMeasureRecord* m) {
  m->size[0]     = m->availWidth;
  float   height = 0;
  FrameId header = FrameGetChild(rec->frame, GM_SK_GROUP_HEADER);
  if (header) {
    FramePoint s;
    FrameMeasureUnbounded(&s, header);
    height += s.y;
  }
  FrameId list = Entries(rec->frame);
  if (list && rec->open) {
    // Takes off the same indent as Arrange, because the width decides how many entries fit in a
    // row and so the height. A group narrower than the indent measures its list at width 0.
    float width = m->availWidth - (header ? (float)GM_SK_GROUP_INDENT : 0.f);
    if (width < 0)
      width = 0;
    FramePoint size = {0, 0};
    FrameMeasure(&size, list, FramePoint{width, m->availHeight});
    height += size.y;
  }
  m->size[1] = height;
}

}  // namespace

GmSkGrid GmSkGridFit(uint32_t count, float itemWidth, float width) {
  // One entry per row is the least, which also keeps the division for rows from dividing by zero.
  GmSkGrid g = {1, 0, 0};
  if (itemWidth > 0 && width > itemWidth) {
    const float n = std::floor(width / itemWidth);
    // Capped before the conversion, since a float beyond the integer's range, such as an unbounded
    // width, has no defined result.
    g.perRow      = n > 1 ? (uint32_t)std::fmin(n, 65536.f) : 1u;
  }
  // Rounds up: 7 entries at 3 per row give (7 + 2) / 3 = 3 rows, and no entries give 0.
  g.rows    = (count + g.perRow - 1) / g.perRow;
  // Negative when one entry is wider than the space: 40 wide with a 56 wide entry gives -8, so it
  // sticks out equally on both sides.
  g.padding = (width - (float)g.perRow * itemWidth) / 2;
  return g;
}

int GmCtlSkGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      // The param is cleared after the delete, so that a late message fails in Rec instead of
      // reading freed memory.
      delete reinterpret_cast<GroupRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnChildNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      Arrange(Rec(hdr), static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(Rec(hdr), static_cast<FrameMeasureRecord*>(data));
      return 1;
    case GM_SK_GROUP_MSG_CLEAR_SELECTION:
      if (FrameId list = Entries(hdr->frameId))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
      return 1;
    case GM_SK_GROUP_MSG_SELECT_FIRST: {
      FrameId list = Entries(hdr->frameId);
      int32_t code = 0;
      // An existing selection is kept; only a list without one gets its first entry selected.
      if (!list || CtlFrameListGetSelection(list, &code))
        return 1;
      FrameId first = 0;
      CtlFrameListRelative r = {CTL_FRAMELIST_FIRST, 0, &first, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
      if (first)
        CtlFrameListSelectItem(list, code);
      return 1;
    }
    case GM_SK_GROUP_MSG_ADD:
      Add(Rec(hdr), static_cast<const GmSkEntryParam*>(data));
      return 1;
    case GM_SK_GROUP_MSG_REMOVE:
      Remove(Rec(hdr), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      return 1;
    case GM_SK_GROUP_MSG_IS_EMPTY: {
      ASSERTMSG(result, "isEmpty");
      // The answer stays 1 when there is no list to ask.
      uint32_t empty = 1;
      if (FrameId list = Entries(hdr->frameId))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
      *static_cast<uint32_t*>(result) = empty;
      return 1;
    }
    case GM_SK_GROUP_MSG_GET_TITLE:
      ASSERTMSG(result, "decodedText");
      // The answer is the header's name, not the record's title. Without a header, result is left
      // untouched.
      if (FrameId header = FrameGetChild(hdr->frameId, GM_SK_GROUP_HEADER))
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_NAME, nullptr, result);
      return 1;
    case GM_SK_GROUP_MSG_GET_SELECTION:
      ASSERTMSG(result, "selection");
      *static_cast<GmSkEntryParam*>(result) = Selection(hdr->frameId);
      return 1;
    case GM_SK_GROUP_MSG_COPY_COUNT: {
      ASSERTMSG(result, "copyCount");
      const GroupRecord* rec = Rec(hdr);
      // Looks up with find, because indexing would add a zero count for the skill asked about.
      auto it = rec->copies.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      *static_cast<uint32_t*>(result) = it == rec->copies.end() ? 0 : it->second;
      return 1;
    }
    case GM_SK_GROUP_MSG_GET_ENTRIES: {
      ASSERTMSG(result, "skillEntries");
      CArray<GmSkEntryParam>* out = static_cast<CArray<GmSkEntryParam>*>(result);
      // Appends in list order and does not clear the caller's array first.
      ForEachEntry(Entries(hdr->frameId), [&](FrameId item, int32_t) {
        GmSkEntryParam e = {0, 0};
        FrameSendMessage(item, GM_SK_ENTRY_MSG_GET_ENTRY, nullptr, &e);
        *out->New() = e;
      });
      return 1;
    }
    case GM_SK_GROUP_MSG_GET_ORDER_KEY:
      ASSERTMSG(result, "sortCode");
      *static_cast<int32_t*>(result) = Rec(hdr)->orderKey;
      return 1;
    case GM_SK_GROUP_MSG_SELECT_SKILL: {
      const uint32_t skill = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      FrameId        list  = Entries(hdr->frameId);
      // Selects copy 0, whose code is the skill number.
      if (skill >= kCopiesMax || !list)
        return 1;
      FrameId item = 0;
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>(intptr_t(skill)), &item);
      if (item) {
        CtlFrameListSelectItem(list, (int32_t)skill);
        // Selecting can set off notifications whose receiver destroys the group, hence the check
        // before this one is sent.
        if (FrameIsValid(hdr->frameId))
          FrameNotify(hdr->frameId, GM_SK_GROUP_NOTIFY_SELECTED, skill, nullptr);
      }
      return 1;
    }
    case GM_SK_GROUP_MSG_SET_USER: {
      GroupRecord* rec = Rec(hdr);
      // Remembered for entries added later; the present ones are told below.
      rec->user        = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      ForEachEntry(Entries(hdr->frameId), [&](FrameId item, int32_t) {
        FrameSendMessage(item, GM_SK_ENTRY_MSG_SET_USER, data, nullptr);
      });
      return 1;
    }
    case GM_SK_GROUP_MSG_SET_VIEW:
      SetViewMode(Rec(hdr), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      return 1;
    case GM_SK_GROUP_MSG_SET_OPEN: {
      GroupRecord* rec = Rec(hdr);
      // A non-null pointer is the flag for open.
      rec->open        = data != nullptr;
      if (FrameId header = FrameGetChild(hdr->frameId, GM_SK_GROUP_HEADER))
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, GmSkillImageFlag(rec->open), nullptr);
      if (FrameId list = Entries(hdr->frameId))
        FrameShow(list, rec->open);
      // Opening changes the height Measure reports as well as the placing, so both are marked for
      // renewal.
      FrameInvalidateSize(hdr->frameId);
      FrameInvalidateLayout(hdr->frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
