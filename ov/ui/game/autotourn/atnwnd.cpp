// The automated tournament window ("AutoTourn"): the list pane of the
// servers' tournaments with the chosen one's detail, the parties pane, the
// switching between them, the context of remembered instances, the 5-s
// request timer and the window's UI messages. Tournament records are the
// mission client's: every lookup is checked, a vanished record is no fault.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/autotourn/atnwnd.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Reads the frame's param slot as the record that NewRec stored there. The slot is untyped, so T
// must be the type given at creation, and the pointer is good only from FRAME_MSG_CREATE until
// FreeRec.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return reinterpret_cast<T*>(*hdr->param);
}
// Copies the value to the heap and parks its address in the frame's param slot. The frame then
// owns the record, and its FRAME_MSG_DESTROY case must release it with FreeRec.
template <typename T>
T* NewRec(const FrameMsgHdr* hdr, T value) {
  T* rec      = new T(value);
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  return rec;
}
// T must match the type passed to NewRec, since delete works through the cast pointer. Zeroing the
// slot makes a repeated call delete null, which does nothing.
template <typename T>
void FreeRec(const FrameMsgHdr* hdr) {
  delete Rec<T>(hdr);
  *hdr->param = 0;
}
// Carries ids, flags and codes in the pointer-sized data argument of a frame message. Such a value
// is cast back or tested by the receiver, not dereferenced.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

constexpr uint32_t kNormal = 0xFFF0F0F0, kSelected = 0xFFFFEAB8;

// The module's one context, kept with the game UI context.
AtnContext* s_context;
// Creates the context on first need, so callers always get an object. The reference must not be
// kept past AtnContextDestroy, which deletes what it refers to.
AtnContext& Context() {
  if (!s_context) {
    // The game UI context creates it first; a window without one still works.
    LogMsg(2, "Tournament window: no context; one is made");
    s_context = new AtnContext;
  }
  return *s_context;
}

}  // namespace

// Does nothing when a context exists, so one already made by Context() keeps its contents instead
// of being leaked.
void AtnContextCreate() {
  if (!s_context)
    s_context = new AtnContext;
}
void AtnContextDestroy() {
  // Deleting null is harmless, and clearing the pointer afterwards lets a later Context() or
  // AtnContextCreate() make a new object instead of using a freed one.
  delete s_context;
  s_context = nullptr;
}
// Unlike Context(), this does not create a context: where there is none, there is nothing to
// reset.
void AtnContextReset() {
  if (s_context)
    s_context->Reset();
}

// Hands out a converted copy, so the caller holds no pointer into the mission client's tables. Id
// 0 means no tournament and fails without a lookup. On failure *out is left untouched, so callers
// must test the result or initialise the record first.
bool AtnGetTournament(uint32_t tournamentId, AtnTourn* out) {
  const MissionCliTournament* r = tournamentId ? MissionCliGetTournament(tournamentId) : nullptr;
  if (!r)
    return false;
  *out = AtnTournFromMission(*r);
  return true;
}

// ---------------------------------------------------------------------------
// A tournament row: its name and start, the selection highlight and the
// marker while the player's party is entered.

namespace {

// Child codes within a row. ROW_MARKER exists only while the row is marked as entered, so its
// presence is itself the state and no flag is stored.
enum : int32_t { ROW_HIGHLIGHT = 0, ROW_TEXT = 1, ROW_MARKER = 2 };

// The row keeps its own tournament so that sorting can compare rows by message alone, without new
// lookups in the mission client.
struct TournRowRec {
  AtnTourn tourn;
};

// "name, start date" of a tournament.
const wchar_t* RowText(const AtnTourn& t) {
  // The name is encoded into a local array, which has to stay alive until TextEncodeF has read it
  // as a segment.
  CArray<wchar_t> name;
  TextEncodeTo(&name, t.nameText);
  const wchar_t* day = ConstTimeFormatDay(AtnFileTime(t.startTime), false);
  return TextEncodeF(61756, TEXT_PARAM_SEG1, name.Ptr(), TEXT_PARAM_SEG1 + 1, day, 0);
}

}  // namespace

// The list sends ATN_ROW_MSG_RECORD first and sorts afterwards, because the sort reads the record
// back with ATN_ROW_MSG_GET_RECORD. A row does not highlight itself on a press: it notifies its
// parent, and its look changes when the frame list answers with SELECTED or DESELECTED.
int AtnTournamentRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRec(hdr, TournRowRec{});
      if (FrameId text = FrameCreate(hdr->frameId, 0x20300, ROW_TEXT, CtlTextProc, 0, nullptr)) {
        FrameSetTextStyle(text, 64);
        CtlTextSetColor(text, &kNormal);
        FrameSetMouseFlags(text, 0, ~0u);
      }
      // The highlight is created after the text, and its layer of -1 is what puts it behind.
      if (FrameId sel = FrameCreate(hdr->frameId, 0, ROW_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr))
        FrameSetLayer(sel, -1);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<TournRowRec>(hdr);
      break;
    case ATN_ROW_MSG_RECORD: {
      const AtnTourn* t = static_cast<const AtnTourn*>(data);
      // A null record is consumed without effect, and the row keeps the tournament and text it
      // had.
      if (!t)
        return 1;
      // The record has to be copied: Rebuild passes a pointer into a local vector that is gone
      // when it returns.
      Rec<TournRowRec>(hdr)->tourn = *t;
      if (FrameId text = FrameGetChild(hdr->frameId, ROW_TEXT))
        CtlTextSetCodedText(text, RowText(*t));
      return 1;
    }
    case ATN_ROW_MSG_GET_RECORD:
      ASSERTMSG(result, "tourn");
      *static_cast<AtnTourn*>(result) = Rec<TournRowRec>(hdr)->tourn;
      return 1;
    case ATN_ROW_MSG_ENTERED: {
      FrameId marker = FrameGetChild(hdr->frameId, ROW_MARKER);
      // Only a change of state does any work. Markers sends this to the rows again and again, and
      // a row whose marker already agrees with data is neither rebuilt nor laid out anew.
      if (data && !marker) {
        if ((marker = FrameCreate(hdr->frameId, 0x300, ROW_MARKER, CtlTextProc, 0, nullptr)) != 0) {
          FrameSetTextStyle(marker, 2);
          CtlTextSetCodedText(marker, TextEncode(65453));
          FrameSetMouseFlags(marker, 0, ~0u);
        }
        FrameInvalidateLayout(hdr->frameId);
      } else if (!data && marker) {
        FrameDestroy(marker);
        FrameInvalidateLayout(hdr->frameId);
      }
      return 1;
    }
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED: {
      const bool on = hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED;
      if (FrameId text = FrameGetChild(hdr->frameId, ROW_TEXT))
        CtlTextSetColor(text, on ? &kSelected : &kNormal);
      if (FrameId sel = FrameGetChild(hdr->frameId, ROW_HIGHLIGHT))
        FrameSendMessage(sel, GM_SELECTION_MSG_SET, Ptr(on), nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      if (FrameId sel = FrameGetChild(hdr->frameId, ROW_HIGHLIGHT))
        FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, data, nullptr);
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Presses with other buttons or outside the row are swallowed. A press flagged as a double
      // click reports DOUBLE instead of SELECT, not both.
      if (m && m->button == 0 && m->inside)
        FrameNotify(hdr->frameId, m->doubleClick ? ATN_ROW_NOTIFY_DOUBLE : ATN_ROW_NOTIFY_SELECT, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      // The fixed height leaves the text 24 units in FRAME_MSG_ARRANGE: 32 less 2 at each edge for
      // the highlight, less another 2 at each edge for the text.
      m->size[1]            = 32;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {2, 2, a->clientWidth - 2, a->clientHeight - 2};
      // A client width of 3 would give x0 = 2 and x1 = 1, so the rectangle is clamped after each
      // round of margins before anything is placed in it.
      AtnClampRect(&m);
      if (FrameId sel = FrameGetChild(hdr->frameId, ROW_HIGHLIGHT)) {
        // The highlight is placed in a copy, so that m stays whole for the marker and the text,
        // which lie over the same area.
        MathRect all = m;
        FrameMarginsPlace(sel, FILL_H | FILL_V, &all, nullptr);
      }
      m.x0 += 4;
      m.x1 -= 4;
      m.y0 += 2;
      m.y1 -= 2;
      AtnClampRect(&m);
      // The marker goes first and consumes its width from the right, and the text then fills what
      // remains. In the other order the text would take the whole row and run under the marker.
      if (FrameId marker = FrameGetChild(hdr->frameId, ROW_MARKER)) {
        FrameMarginsPlace(marker, RIGHT | MARGINS_CENTER | MARGINS_CONSUME_H, &m, nullptr);
        m.x1 -= 2;
        AtnClampRect(&m);
      }
      if (FrameId text = FrameGetChild(hdr->frameId, ROW_TEXT))
        FrameMarginsPlace(text, LEFT | MARGINS_CENTER | FILL_H, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The detail pane: name and start, description, time, size, extra value and
// entry cost of the stored tournament.

namespace {

enum : int32_t { DET_DESCRIPTION = 0, DET_EXTRA = 1, DET_COST = 2, DET_NAME = 3, DET_SIZE = 4, DET_TIME = 5 };

// Only the id is stored. Each refresh looks the tournament up again, so the pane shows current
// values and holds no pointer to a record that could vanish.
struct DetailRec {
  uint32_t tournamentId;
};

// The detail's texts keep 2 units above and below.
int DetailTextInsetsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_GET_INSETS && result) {
    *static_cast<MathRect*>(result) = MathRect{0, 2, 0, 2};
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Shows the line only when it is both wanted and has text. A hidden line keeps its old text, but
// it takes no room because DetailStack skips hidden children.
void SetMl(FrameId pane, int32_t child, const wchar_t* coded, bool shown) {
  FrameId text = FrameGetChild(pane, child);
  if (!text)
    return;
  if (shown && coded)
    CtlTextMlSetCodedText(text, coded);
  FrameShow(text, shown && coded);
}

// Rewrites the lines from a fresh lookup. With id 0, or when the record has gone, it returns
// before touching any child, so the pane never shows a mix of two tournaments.
void DetailRefresh(FrameId pane, const DetailRec* rec) {
  if (!rec->tournamentId)
    return;
  AtnTourn t;
  if (!AtnGetTournament(rec->tournamentId, &t)) {
    LogMsg(2, "Tournament detail: tournament %u is gone; left as it was", rec->tournamentId);
    return;
  }
  SetMl(pane, DET_EXTRA, TextEncodeF(63452, TEXT_PARAM_NUM1, t.extraValue, 0), t.extraValue != 0);
  {
    CArray<wchar_t> ticket;
    // The ticket name is encoded apart because it goes into the cost text as a segment. The block
    // keeps the array alive until SetMl has handed the finished text on.
    TextEncodeTo(&ticket, ConstTournamentGetTicketName(t.ticketType));
    SetMl(pane, DET_COST, TextEncodeF(69946, TEXT_PARAM_NUM1, t.ticketCount, TEXT_PARAM_SEG1, ticket.Ptr(), 0), true);
  }
  if (t.descriptionText == ATN_TEXT_NONE) {
    SetMl(pane, DET_DESCRIPTION, nullptr, false);
  } else {
    // The description is put together from three pieces chosen by tournament type and by the month
    // of the end time. They become segments SEG1 to SEG1 + 2 of the tournament's own description
    // text.
    const AtnDescription d = AtnTournamentDescription(t.type, AtnMonthOfServerTime(t.endTime));
    CArray<wchar_t> a, b, c;
    TextEncodeTo(&a, d.a);
    // For type 0 the middle piece is a plain text. For other types it is a pattern that needs
    // three encoded names as its segments.
    if (t.type == 0)
      TextEncodeTo(&b, d.b);
    else
      TextEncodeToF(&b, d.b, TEXT_PARAM_SEG1, TextEncode(d.bParams[0]), TEXT_PARAM_SEG1 + 1, TextEncode(d.bParams[1]),
                    TEXT_PARAM_SEG1 + 2, TextEncode(d.bParams[2]), 0);
    TextEncodeTo(&c, d.c);
    SetMl(pane, DET_DESCRIPTION,
          TextEncodeF(t.descriptionText, TEXT_PARAM_SEG1, a.Ptr(), TEXT_PARAM_SEG1 + 1, b.Ptr(), TEXT_PARAM_SEG1 + 2,
                      c.Ptr(), 0),
          true);
  }
  if (FrameId name = FrameGetChild(pane, DET_NAME))
    CtlTextSetCodedText(name, RowText(t));
  // Server types and periods beyond the known ones leave their line empty.
  const uint32_t size = AtnSizeLineText(t.type);
  SetMl(pane, DET_SIZE, size ? TextEncodeF(size, TEXT_PARAM_NUM1, t.typeValue1, TEXT_PARAM_NUM1 + 1, t.typeValue2, 0)
                             : nullptr,
        size != 0);
  const AtnTimeLine line = AtnTimeLineText(t.period);
  CArray<wchar_t>   time;
  switch (line.kind) {
    case ATN_TIME_START_END: {
      CArray<wchar_t> clock, day;
      // The start clock is copied into its own array because ConstTimeFormatClock runs again for
      // the end time before the line is composed. The start text then does not depend on what the
      // second call does to its result.
      TextAppendCodedTo(&clock, ConstTimeFormatClock(AtnFileTime(t.startTime), 2));
      TextAppendCodedTo(&day, ConstTimeFormatDay(AtnFileTime(t.startTime), true));
      TextEncodeToF(&time, line.textId, TEXT_PARAM_SEG1, clock.Ptr(), TEXT_PARAM_SEG1 + 1, day.Ptr(),
                    TEXT_PARAM_SEG1 + 2, ConstTimeFormatClock(AtnFileTime(t.endTime), 2), 0);
      break;
    }
    case ATN_TIME_NEXT: {
      CArray<wchar_t> clock;
      TextAppendCodedTo(&clock, ConstTimeFormatClock(AtnFileTime(t.nextTime), 2));
      TextEncodeToF(&time, line.textId, TEXT_PARAM_SEG1, clock.Ptr(), TEXT_PARAM_SEG1 + 1,
                    ConstTimeFormatDay(AtnFileTime(t.nextTime), true), 0);
      break;
    }
    case ATN_TIME_STATUS:
      TextEncodeToF(&time, line.textId, TEXT_PARAM_SEG1, ConstTournamentStatusText(t.phase, t.countTotal, t.countDone),
                    0);
      break;
    case ATN_TIME_PLAIN:
      TextEncodeTo(&time, line.textId);
      break;
    case ATN_TIME_NONE:
      break;
  }
  // An empty time text hides the line too, for instance when a status yields nothing. Otherwise
  // the wrapping text would appear around nothing.
  if (line.kind != ATN_TIME_NONE && time.Count())
    SetMl(pane, DET_TIME, TextEncodeF(ATN_TIME_WRAP_TEXT, TEXT_PARAM_SEG1, time.Ptr(), 0), true);
  else
    SetMl(pane, DET_TIME, nullptr, false);
  // New or hidden lines change the pane's height, so its size is invalidated as well as the
  // placing of its children.
  FrameInvalidateSize(pane);
  FrameInvalidateLayout(pane);
}

// The children from the top edge: name, description (a gap of the font
// height after it), time, size, extra value, cost.
// Frame coordinates run up: the top edge is at the client height.
float DetailStack(FrameId pane, float width, float height, bool place) {
  const int32_t order[] = {DET_NAME, DET_DESCRIPTION, DET_TIME, DET_SIZE, DET_EXTRA, DET_COST};
  // One function serves both measuring and arranging, so the reported height and the placed lines
  // cannot drift apart. y is the distance used so far, counted from the top edge downwards.
  float         y       = 0;
  for (int32_t code : order) {
    FrameId c = FrameGetChild(pane, code);
    if (!c || !FrameIsShown(c))
      continue;
    FramePoint s = {0, 0};
    // The height offered is practically unlimited, so a text reports the full height it needs at
    // this width.
    FrameMeasure(&s, c, FramePoint{width, 1e6f});
    // With height 300, a 20-unit name gets its origin at 300 - 0 - 20 = 280. A 40-unit description
    // after it starts at y = 20 and gets 300 - 20 - 40 = 240.
    if (place)
      FrameSetRectOrigin(c, FramePoint{0, height - y - s.y}, FramePoint{width, s.y});
    y += s.y;
    if (code == DET_DESCRIPTION)
      y += FrameGetFontHeight(pane);
  }
  return y;
}

}  // namespace

// Choosing and drawing are separate steps: ATN_DETAIL_MSG_SET only stores the id, and the texts
// change with the next ATN_DETAIL_MSG_REFRESH. That lets a rebuild refresh the pane without naming
// the tournament again.
int AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRec(hdr, DetailRec{0});
      for (int32_t code : {DET_DESCRIPTION, DET_EXTRA, DET_COST, DET_NAME, DET_SIZE, DET_TIME}) {
        FrameId c = FrameCreate(hdr->frameId, 0x300, code, code == DET_NAME ? CtlTextProc : CtlTextMlProc, 0, nullptr);
        if (!c)
          continue;
        FrameSubclass(c, DetailTextInsetsProc, 0);
        if (code == DET_NAME)
          FrameSetTextStyle(c, 8);
        FrameSetMouseFlags(c, 0, ~0u);
        // Before the first refresh the name, cost and size lines are shown, though still without
        // text. The others stay hidden until DetailRefresh finds something for them.
        FrameShow(c, code == DET_NAME || code == DET_COST || code == DET_SIZE);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<DetailRec>(hdr);
      break;
    case ATN_DETAIL_MSG_SET:
      Rec<DetailRec>(hdr)->tournamentId = (uint32_t)reinterpret_cast<uintptr_t>(data);
      return 1;
    case ATN_DETAIL_MSG_REFRESH:
      DetailRefresh(hdr->frameId, Rec<DetailRec>(hdr));
      return 1;
    case FRAME_MSG_GET_INSETS:
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      // The height is passed as 0 because it matters only when children are placed, and here place
      // is false.
      m->size[1]            = DetailStack(hdr->frameId, m->availWidth, 0, false);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      DetailStack(hdr->frameId, a->clientWidth, a->clientHeight, true);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The tournament list: rows by start, the detail pane below.

namespace {

enum : int32_t { TLIST_VIEW = 0, TLIST_DETAIL = 1 };

struct TournListRec {
  uint32_t selected;
};

// The rows live in a frame list that is the scrolling view's page, not a direct child of this
// list. The result is 0 when there is no view or it gives no page, and callers must test for that.
FrameId RowList(FrameId list) {
  FrameId view = FrameGetChild(list, TLIST_VIEW), page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Takes a snapshot of the row codes, which are tournament ids, in list order. Callers can then
// destroy, create or re-sort rows without disturbing a walk in progress.
std::vector<int32_t> RowCodes(FrameId rows) {
  std::vector<int32_t> out;
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    out.push_back(code);
    // next starts at 0 on each round, so a request past the last row leaves it 0 and ends the
    // loop. The current code is copied into the request before the answer overwrites it through
    // &code.
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  return out;
}

// The sort function registered with the frame list. Both records start zeroed, so a row that gives
// no answer still compares with defined values.
bool RowGoesAfter(FrameId a, FrameId b) {
  AtnTourn ta = {}, tb = {};
  FrameSendMessage(a, ATN_ROW_MSG_GET_RECORD, nullptr, &ta);
  FrameSendMessage(b, ATN_ROW_MSG_GET_RECORD, nullptr, &tb);
  return AtnTournamentCompare(ta, tb);
}

void Select(FrameId list, TournListRec* rec, uint32_t id) {
  AtnTourn t;
  // An id whose record has vanished counts as no selection. The detail pane then keeps the
  // tournament it last showed.
  rec->selected = id && AtnGetTournament(id, &t) ? id : 0;
  if (rec->selected)
    if (FrameId detail = FrameGetChild(list, TLIST_DETAIL)) {
      FrameSendMessage(detail, ATN_DETAIL_MSG_SET, Ptr(rec->selected), nullptr);
      FrameSendMessage(detail, ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
      FrameInvalidateLayout(list);
    }
  // Sent even when the selection has become 0, as the pane above enables or disables its view
  // button from this value.
  FrameNotify(list, ATN_TLIST_NOTIFY_SELECTION, rec->selected, nullptr);
}

// Brings the rows into line with the current tournaments in place, so that surviving rows keep
// their frames. With rows 5 and 7 and tournaments 7 and 12, row 7 is found and given its new
// record, while row 12 is created. Outdated rows are destroyed before that.
void Rebuild(FrameId list) {
  FrameId rows = RowList(list);
  if (!rows)
    return;
  const uint32_t n = MissionCliTournCount();
  if (!n) {
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    return;
  }
  // The count and the enumeration come from the server's tables and can
  // disagree: at most n records, missing ones and id 0 skipped.
  std::vector<AtnTourn>        records;
  std::vector<bool>            present;
  uint32_t                     index = 0;
  // The reserve is capped like the loop, so an absurd count from the server cannot cause a huge
  // allocation.
  records.reserve(std::min<uint32_t>(n, MISSION_TOURN_MAX));
  for (uint32_t i = 0; i < n && i < MISSION_TOURN_MAX; ++i) {
    const MissionCliTournament* r = MissionCliTournNext(&index);
    records.push_back(r ? AtnTournFromMission(*r) : AtnTourn{});
    present.push_back(r != nullptr);
  }
  // Pointers are taken in a second pass, once records has stopped growing, because a reallocation
  // would leave them dangling. records must then stay unchanged as long as collected is in use.
  std::vector<const AtnTourn*> enumerated;
  for (size_t i = 0; i < records.size(); ++i)
    enumerated.push_back(present[i] ? &records[i] : nullptr);
  const std::vector<const AtnTourn*> collected = AtnCollectTournaments(enumerated);
  // Taken before any row is removed or added: whether the list was empty beforehand is one of the
  // inputs of the selection choice below.
  const std::vector<int32_t>         before    = RowCodes(rows);
  std::vector<uint32_t>              codes(before.begin(), before.end());
  for (uint32_t code : AtnRowsToRemove(codes, collected))
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(code), nullptr);
  for (const AtnTourn* t : collected) {
    // Row codes are signed 32-bit numbers, so an id such as 0x80000000 would turn into a negative
    // code.
    if (t->tournamentId > 0x7FFFFFFFu) {
      LogMsg(2, "Tournament list: tournament id %u cannot be a row; skipped", t->tournamentId);
      continue;
    }
    FrameId row = 0;
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(t->tournamentId), &row);
    if (!row)
      row = CtlFrameListCreateItem(rows, 0, (int32_t)t->tournamentId, AtnTournamentRowProc, 0);
    if (!row)
      continue;
    // The record must come before the sort request, because RowGoesAfter reads it from the row.
    // Rows that already existed are sorted again too, as their start may have changed.
    FrameSendMessage(row, ATN_ROW_MSG_RECORD, const_cast<AtnTourn*>(t), nullptr);
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(t->tournamentId), nullptr);
  }
  // Only a row that exists is selected.
  const std::vector<int32_t> after = RowCodes(rows);
  const uint32_t             first =
      AtnRebuildSelection(before.empty(), std::vector<uint32_t>(after.begin(), after.end()));
  // A result of 0 leaves the selection as it stands.
  if (first)
    CtlFrameListSelectItem(rows, (int32_t)first);
  // The detail is refreshed even if the selection did not change, since the selected tournament's
  // values may have.
  if (FrameId detail = FrameGetChild(list, TLIST_DETAIL))
    FrameSendMessage(detail, ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
  FrameInvalidateLayout(list);
}

void Markers(FrameId list) {
  FrameId rows = RowList(list);
  if (!rows)
    return;
  // Each row is told its state on every call, entered or not, so markers that no longer apply are
  // removed by the same pass that adds new ones.
  for (int32_t code : RowCodes(rows)) {
    FrameId row = 0;
    FrameSendMessage(rows, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &row);
    if (row)
      FrameSendMessage(row, ATN_ROW_MSG_ENTERED, Ptr(MissionCliTournGetPartyValue((uint32_t)code) != 0), nullptr);
  }
}

}  // namespace

int AtnTournamentListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRec(hdr, TournListRec{0});
      // Rows take the view's width: its one scroll bar is vertical, at the
      // right (a bar at the bottom would scroll the page sideways, its rows
      // as wide as any measure).
      const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListSelProc, 0};
      // page is a local passed by address, so that pointer is good only while FrameCreate runs.
      FrameCreate(hdr->frameId, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, TLIST_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      // The sort function is set before any row exists, so the first rebuild already sorts with
      // it. The cast drops the type, so the function must keep the signature that the frame list
      // calls.
      if (FrameId rows = RowList(hdr->frameId))
          FrameSendMessage(rows, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(RowGoesAfter), nullptr);
      FrameCreate(hdr->frameId, 0x300, TLIST_DETAIL, AtnTournamentDetailProc, 0, nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<TournListRec>(hdr);
      break;
    case ATN_LIST_MSG_REBUILD:
      Rebuild(hdr->frameId);
      return 1;
    case ATN_LIST_MSG_MARKERS:
      Markers(hdr->frameId);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Notifications from the detail pane end here, and only those from the view are looked at.
      if (!n || n->childCode != TLIST_VIEW)
        return 1;
      TournListRec* rec = Rec<TournListRec>(hdr);
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
        Select(hdr->frameId, rec, n->value);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED) {
        rec->selected = 0;
        FrameNotify(hdr->frameId, ATN_TLIST_NOTIFY_SELECTION, 0, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
        // A row's own notification arrives wrapped, with its id inside the item record. A double
        // click is passed up without a tournament id, because the pane above already holds the
        // selection.
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item && item->notifyId == ATN_ROW_NOTIFY_DOUBLE)
          FrameNotify(hdr->frameId, ATN_TLIST_NOTIFY_ACTIVATED, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a      = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m      = {0, 0, a->clientWidth, a->clientHeight};
      FrameId                   detail = FrameGetChild(hdr->frameId, TLIST_DETAIL);
      if (detail) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, detail, FramePoint{a->clientWidth, a->clientHeight});
        // A detail taller than half the pane is hidden.
        const bool shown = s.y <= a->clientHeight / 2;
        // Decided anew at every arrange, so a hidden detail comes back once the pane is tall
        // enough. In a pane 400 high, a detail of 180 is shown and one of 220 is hidden, and the
        // view then gets the whole area.
        FrameShow(detail, shown);
        if (shown) {
          FrameMarginsParams p = {};
          p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
          p.height             = s.y;
          FrameMarginsPlace(detail, BOTTOM | FILL_H | MARGINS_CONSUME_V, &m, &p);
          // Leaves a gap of one font height between the detail at the bottom and the view above
          // it.
          m.y0 += FrameGetFontHeight(hdr->frameId);
        }
      }
      AtnClampRect(&m);
      if (FrameId view = FrameGetChild(hdr->frameId, TLIST_VIEW))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The list pane: heading, the list, the view and close buttons.

namespace {

enum : int32_t { LPANE_CLOSE = 0, LPANE_VIEW = 1, LPANE_HEADING = 2, LPANE_LIST = 3 };

// Mirrors the list's selection, kept current by ATN_TLIST_NOTIFY_SELECTION, so that the view
// button can send the id without asking the list. 0 means nothing is selected.
struct ListPaneRec {
  uint32_t selected;
};

FrameId Button(FrameId parent, int32_t code, uint32_t textId) {
  FrameId b = FrameCreate(parent, 0x20100, code, UiCtlBtnProc, 0, nullptr);
  if (b)
    CtlBtnSetCodedText(b, TextEncode(textId));
  return b;
}

// Two 120-unit buttons along the bottom edge (the left one may be absent);
// frame coordinates run up, so the bottom edge is y0.
void PlaceButtons(FrameId left, FrameId right, MathRect* m) {
  float row = 0;
  // Neither button consumes space, so both stand on the same bottom line. The taller one's height
  // is taken off once at the end: heights of 24 and 26 raise y0 by 26. With no button shown the
  // rectangle keeps its full height.
  for (FrameId b : {right, left}) {
    if (!b || !FrameIsShown(b))
      continue;
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
    p.width              = 120;
    FrameMarginsPlace(b, BOTTOM | (b == right ? RIGHT : LEFT), m, &p);
    row = std::fmax(row, p.outHeight);
  }
  m->y0 += row;
  AtnClampRect(m);
}

}  // namespace

int AtnListPaneProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      NewRec(hdr, ListPaneRec{0});
      // The button starts disabled because nothing is selected yet. The list's first selection
      // notice enables it.
      if (FrameId view = Button(hdr->frameId, LPANE_VIEW, 59774))
        FrameEnable(view, false);
      Button(hdr->frameId, LPANE_CLOSE, 40);
      if (FrameId heading = FrameCreate(hdr->frameId, 0x300, LPANE_HEADING, CtlTextProc, 0, nullptr))
        CtlTextSetCodedText(heading, TextEncode(59773));
      FrameCreate(hdr->frameId, 0x300, LPANE_LIST, AtnTournamentListProc, 0, nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<ListPaneRec>(hdr);
      break;
    case ATN_LIST_MSG_REBUILD:
    case ATN_LIST_MSG_MARKERS:
      // Rebuild and marker requests pass through under the same message id, so the window need not
      // know about the list inside this pane.
      if (FrameId list = FrameGetChild(hdr->frameId, LPANE_LIST))
        FrameSendMessage(list, hdr->msgId, data, result);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n   = static_cast<const FrameNotifyRecord*>(data);
      ListPaneRec*             rec = Rec<ListPaneRec>(hdr);
      if (!n)
        return 1;
      if (n->childCode == LPANE_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameNotify(hdr->frameId, ATN_LIST_NOTIFY_CLOSE, 0, nullptr);
      } else if (n->childCode == LPANE_VIEW && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        if (rec->selected)
          FrameNotify(hdr->frameId, ATN_LIST_NOTIFY_VIEW, rec->selected, nullptr);
      } else if (n->childCode == LPANE_LIST && n->notifyId == ATN_TLIST_NOTIFY_SELECTION) {
        rec->selected = n->value;
        if (FrameId view = FrameGetChild(hdr->frameId, LPANE_VIEW))
          FrameEnable(view, rec->selected != 0);
      } else if (n->childCode == LPANE_LIST && n->notifyId == ATN_TLIST_NOTIFY_ACTIVATED) {
        // A double click on a row is turned into a click on the view button. It thus takes the
        // same path as a real click and does nothing while the button is disabled.
        if (FrameId view = FrameGetChild(hdr->frameId, LPANE_VIEW))
          if (FrameIsEnabled(view))
            FrameSendMessage(view, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId heading = FrameGetChild(hdr->frameId, LPANE_HEADING))
        FrameMarginsPlace(heading, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      // Heading, then buttons, then list: the first two each cut their share from the rectangle,
      // and the list must come last because it fills the rest.
      m.y1 -= FrameGetFontHeight(hdr->frameId);
      AtnClampRect(&m);
      PlaceButtons(FrameGetChild(hdr->frameId, LPANE_VIEW), FrameGetChild(hdr->frameId, LPANE_CLOSE), &m);
      AtnClampRect(&m);
      if (FrameId list = FrameGetChild(hdr->frameId, LPANE_LIST))
        FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The window.

namespace {

enum : int32_t { WND_PARTIES = 0, WND_LIST = 1 };

// mode tells which pane is shown. Going back to the list changes only mode: the tournament and
// instance ids stay, so code that uses them for requests has to check mode as well.
struct WindowRec {
  uint32_t instance, tournamentId, mode;
};

// Killing the old timer first means the 5 seconds count from the latest call, so a recent update
// puts off the next request.
void RestartTimer(FrameId window) {
  FrameKillTimer(window, ATN_TIMER_REQUEST);
  FrameSetTimer(window, ATN_TIMER_REQUEST, 5.0f);
}

// Asks only while the parties pane is shown with both ids known. The timer is restarted in any
// case, so it keeps running behind the list and requests resume once a tournament is viewed.
void RequestParties(FrameId window, const WindowRec* rec) {
  if (rec->mode == ATN_MODE_PARTIES && rec->tournamentId && rec->instance)
    MissionCliTournRequestInstance(rec->tournamentId, rec->instance);
  RestartTimer(window);
}

void Send(FrameId window, int32_t child, uint32_t msg, uintptr_t value) {
  if (FrameId c = FrameGetChild(window, child))
    FrameSendMessage(c, msg, Ptr(value), nullptr);
}

// Rows are rebuilt before the markers are set, as a marker needs its row to exist. In the initial
// mode nothing happens. The party list itself is refreshed separately by the callers with
// ATN_PARTIES_MSG_REFRESH.
void RefreshPane(FrameId window, const WindowRec* rec) {
  if (rec->mode == ATN_MODE_PARTIES) {
    Send(window, WND_PARTIES, ATN_PARTIES_MSG_STATE, 0);
  } else if (rec->mode == ATN_MODE_LIST) {
    Send(window, WND_LIST, ATN_LIST_MSG_REBUILD, 0);
    Send(window, WND_LIST, ATN_LIST_MSG_MARKERS, 0);
  }
}

// Settles which instance to show and stores it, then gives it to the parties pane with the
// preferred sort order. A vanished tournament counts as having 0 instances. Callers with no
// particular instance in mind pass 0 as asked.
void SelectInstance(FrameId window, WindowRec* rec, uint32_t asked) {
  AtnTourn       t     = {};
  const bool     have  = AtnGetTournament(rec->tournamentId, &t);
  const uint32_t own   = MissionCliTournGetPartyValue(rec->tournamentId);
  rec->instance        = AtnSelectInstance(&Context(), rec->tournamentId, asked, have ? t.instanceCount : 0, own);
  Send(window, WND_PARTIES, ATN_PARTIES_MSG_INSTANCE, rec->instance);
  Send(window, WND_PARTIES, ATN_PARTIES_MSG_ORDER, PrefGetValue(ATN_PREF_PARTY_SORT));
}

// The single place where mode changes after creation. A nonzero id shows that tournament's
// parties, and 0 shows the list. The ids and mode are set first, because the request and the
// refresh that follow both act on them.
void ShowTournament(FrameId window, WindowRec* rec, uint32_t tournamentId, uint32_t instance) {
  if (tournamentId) {
    rec->tournamentId = tournamentId;
    Send(window, WND_PARTIES, ATN_PARTIES_MSG_TOURNAMENT, tournamentId);
    // Handling the message may have destroyed the window, and its destroy case frees rec. The
    // record must not be touched again before this check.
    if (!FrameIsValid(window))
      return;
    SelectInstance(window, rec, instance);
    rec->mode = ATN_MODE_PARTIES;
  } else {
    rec->mode = ATN_MODE_LIST;
  }
  if (FrameId c = FrameGetChild(window, WND_PARTIES))
    FrameShow(c, rec->mode == ATN_MODE_PARTIES);
  if (FrameId c = FrameGetChild(window, WND_LIST))
    FrameShow(c, rec->mode == ATN_MODE_LIST);
  RequestParties(window, rec);
  RefreshPane(window, rec);
  if (!FrameIsValid(window))
    return;
  if (rec->mode == ATN_MODE_PARTIES)
    Send(window, WND_PARTIES, ATN_PARTIES_MSG_REFRESH, 0);
  // The timer was already restarted by RequestParties. Doing it again gives a full 5 seconds from
  // the end of the refresh.
  if (FrameIsValid(window))
    RestartTimer(window);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const FrameId window = hdr->frameId;
  WindowRec*    rec    = NewRec(hdr, WindowRec{0, 0, ATN_MODE_INITIAL});
  // Both panes are created once and then only shown or hidden, so each keeps its contents while
  // the other is on view.
  FrameCreate(window, 0x300, WND_LIST, AtnListPaneProc, 0, nullptr);
  FrameCreate(window, 0x300, WND_PARTIES, AtnViewPartiesProc, 0, nullptr);
  // The create parameter, when given, points to words whose first is a character id. Without it,
  // or when no name is found, the title falls back to a fixed text.
  const uint32_t* words = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
  const wchar_t*  name  = words && words[0] ? CharCliGetCharacterName(words[0]) : nullptr;
  FrameSetTitle(window, name ? name : TextEncode(63120));
  for (uint32_t id : {ATN_UI_ENTRIES_CHANGED, ATN_UI_TOURNAMENTS_CHANGED, ATN_UI_PARTIES_ARRIVED, ATN_UI_QUERY_SHOWN})
    FrameRegisterMessage(window, id);
  uint32_t shown = 1;
  FrameBroadcastMessage(ATN_UI_SHOWN, &shown, nullptr);
  // The broadcast may have led to the window's destruction, which would leave rec freed.
  if (FrameIsValid(window))
    ShowTournament(window, rec, 0, 0);
}

void OnNotify(FrameId window, WindowRec* rec, const FrameNotifyRecord* n) {
  if (n->childCode == WND_PARTIES) {
    switch (n->notifyId) {
      case ATN_PARTIES_NOTIFY_BACK:
        ShowTournament(window, rec, 0, 0);
        return;
      case ATN_PARTIES_NOTIFY_CLOSE:
        FrameClose(window);
        return;
      case ATN_PARTIES_NOTIFY_INSTANCE:
        // Choosing another instance runs the full switch again for the same tournament, so the new
        // instance is also requested and the timer restarted.
        ShowTournament(window, rec, rec->tournamentId, n->value);
        return;
      case ATN_PARTIES_NOTIFY_ORDER:
        Send(window, WND_PARTIES, ATN_PARTIES_MSG_ORDER, n->value);
        if (rec->mode == ATN_MODE_PARTIES)
          Send(window, WND_PARTIES, ATN_PARTIES_MSG_REFRESH, 0);
        if (FrameIsValid(window))
          RestartTimer(window);
        return;
      default:
        return;
    }
  }
  if (n->childCode == WND_LIST) {
    // Viewing from the list names no instance, so it passes 0 and leaves the choice to
    // SelectInstance.
    if (n->notifyId == ATN_LIST_NOTIFY_CLOSE)
      FrameClose(window);
    else if (n->notifyId == ATN_LIST_NOTIFY_VIEW)
      ShowTournament(window, rec, n->value, 0);
  }
}

}  // namespace

// Incoming UI messages refresh just the pane on show. A pane that missed a change catches up when
// ShowTournament next brings it up, so a new message needs no handling for the hidden pane.
int GmAutoTournProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId window = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY: {
      // The record is freed last, so a message reaching the window during the broadcast still
      // finds it.
      FrameKillTimer(window, ATN_TIMER_REQUEST);
      uint32_t shown = 0;
      FrameBroadcastMessage(ATN_UI_SHOWN, &shown, nullptr);
      FreeRec<WindowRec>(hdr);
      break;
    }
    case ATN_WND_MSG_SHOW_TOURNAMENT: {
      // The game view hands the UI message's record on: {tournament id}.
      const uint32_t* record = static_cast<const uint32_t*>(data);
      if (!record) {
        LogMsg(2, "Tournament window: asked to show a tournament without a record; ignored");
        return 1;
      }
      ShowTournament(window, Rec<WindowRec>(hdr), record[0], 0);
      // A window opened on one tournament does not go back to the list.
      if (FrameIsValid(window))
        Send(window, WND_PARTIES, ATN_PARTIES_MSG_BACK_SHOWN, 0);
      return 1;
    }
    case ATN_UI_ENTRIES_CHANGED:
      // Skipped while the parties are shown: returning to the list rebuilds its rows and sets
      // their markers anyway.
      if (Rec<WindowRec>(hdr)->mode == ATN_MODE_LIST)
        Send(window, WND_LIST, ATN_LIST_MSG_MARKERS, 0);
      return 1;
    case ATN_UI_TOURNAMENTS_CHANGED: {
      WindowRec* rec = Rec<WindowRec>(hdr);
      RefreshPane(window, rec);
      // Validity is tested before rec->mode is read, because the refresh may have destroyed the
      // window and rec with it. The order of the two conditions matters.
      if (FrameIsValid(window) && rec->mode == ATN_MODE_PARTIES)
        Send(window, WND_PARTIES, ATN_PARTIES_MSG_REFRESH, 0);
      if (FrameIsValid(window))
        RestartTimer(window);
      return 1;
    }
    case ATN_UI_PARTIES_ARRIVED: {
      const uint32_t* p   = static_cast<const uint32_t*>(data);
      WindowRec*      rec = Rec<WindowRec>(hdr);
      // Replies for another tournament or instance are dropped and do not restart the timer. With
      // tournament 12 and instance 3 on view, a late reply for 12 and 2 changes nothing.
      if (!p || p[0] != rec->tournamentId || p[1] != rec->instance)
        return 1;
      if (rec->mode == ATN_MODE_PARTIES)
        Send(window, WND_PARTIES, ATN_PARTIES_MSG_REFRESH, 0);
      if (FrameIsValid(window))
        RestartTimer(window);
      return 1;
    }
    case ATN_UI_QUERY_SHOWN:
      // An open window answers by writing 1. With none open, nothing here writes the word, so
      // whoever asks must preset it to 0.
      if (!result) {
        LogMsg(2, "Tournament window: asked whether it is shown without a result word");
        return 1;
      }
      *static_cast<uint32_t*>(result) = 1;
      return 1;
    case FRAME_MSG_TIMER: {
      const FrameTimerMsg* t = static_cast<const FrameTimerMsg*>(data);
      // Other timers are left to the next procedure.
      if (t && t->timerId == ATN_TIMER_REQUEST) {
        RequestParties(window, Rec<WindowRec>(hdr));
        return 1;
      }
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnNotify(window, Rec<WindowRec>(hdr), static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The hidden pane is laid out as well, so it already has the right size when shown. Each
      // pane gets a fresh rectangle, as the placing call takes it by pointer.
      for (int32_t code : {WND_PARTIES, WND_LIST}) {
        MathRect m = {0, 0, a->clientWidth, a->clientHeight};
        if (FrameId c = FrameGetChild(window, code))
          FrameMarginsPlace(c, FILL_H | FILL_V, &m, nullptr);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
