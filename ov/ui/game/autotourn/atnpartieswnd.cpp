// The tournament window's parties pane: the detail, the status line, the
// instance and order choices, and the party list of the chosen instance in
// its categories, paired or in the server's order. Party lists are the
// mission client's: read from index 0 to the first missing entry.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/autotourn/atnwnd.h"
#include "ov/ui/uitip.h"

namespace {

// Frame procedures for the parties pane, from one row up to the whole pane. The pane stores the
// chosen tournament and instance and passes them to the list with the order; the list reads the
// entries on a refresh, asks AtnPartyRows for a plan, makes categories as rows need them and sends
// each row to its category. User choices travel the other way: the pane notifies its parent and
// changes nothing until the matching message comes back. Procedures with state keep a heap record
// in the frame's param from create to destroy, and unhandled messages go to FrameCallNextProc.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return reinterpret_cast<T*>(*hdr->param);
}
// The frame's param owns the copy from here until FreeRec.
template <typename T>
T* NewRec(const FrameMsgHdr* hdr, T value) {
  T* rec      = new T(value);
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  return rec;
}
// T must be the type given to NewRec, since delete runs its destructor; PartyListRec, for one,
// holds a vector.
template <typename T>
void FreeRec(const FrameMsgHdr* hdr) {
  delete Rec<T>(hdr);
  *hdr->param = 0;
}
// Plain numbers travel inside the message's data pointer, and Value takes back the low 32 bits.
void*    Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
uint32_t Value(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

void SetTextTip(FrameId frame, uint32_t textId) {
  const wchar_t* tip = TextEncode(textId);
  uint32_t       n   = 0;
  while (tip[n])
    ++n;
  // The size is in bytes and counts the terminator: 3 characters give 4 * sizeof(wchar_t).
  FrameSetTip(frame, 0, UiTipTextProc, tip, (n + 1) * (uint32_t)sizeof(wchar_t));
  FrameSetTipParams(frame, 10, 3, FramePoint{0, 0});
}

}  // namespace

// ---------------------------------------------------------------------------
// A party row: name and four columns.

namespace {

// The mode is kept because drawing and insets need it long after the row message is gone.
struct PartyRowRec {
  uint32_t mode;
};

// A null text keeps the old one while the colour and visibility still change.
void SetColumn(FrameId row, int32_t code, const wchar_t* coded, uint32_t colour, bool shown) {
  FrameId c = FrameGetChild(row, code);
  if (!c)
    return;
  CtlTextSetColor(c, &colour);
  if (coded)
    CtlTextSetCodedText(c, coded);
  FrameShow(c, shown);
}

void PartyRowSet(FrameId row, PartyRowRec* rec, const AtnRowMsg& m) {
  rec->mode = m.mode;
  FrameInvalidate(row);
  // A message without a party changes the mode and leaves the texts alone.
  if (!m.party)
    return;
  const AtnPartyRowText t = AtnPartyRowTexts(*m.party, m.category, m.state);
  // Names and tags are the server's: literal parameters, cleaned.
  CArray<wchar_t> name;
  if (t.nameText == 2654) {
    // The cleaned tag is copied first, so the second TextCleanLiteral call in the same expression
    // cannot affect it.
    const std::wstring cleanTag = TextCleanLiteral(t.tag.c_str());
    TextEncodeToF(&name, 2654, TEXT_PARAM_STR1, TextCleanLiteral(t.name.c_str()), TEXT_PARAM_STR1 + 1,
                  cleanTag.c_str(), 0);
  } else {
    TextEncodeToF(&name, 8, TEXT_PARAM_STR1, TextCleanLiteral(t.name.c_str()), 0);
  }
  // A wrapText of 0 leaves the bare name; the two wraps below take the finished name as a segment,
  // so it must be encoded first.
  const wchar_t* column0 = name.Ptr();
  if (t.wrapText == 61757)
    column0 = TextEncodeF(61757, TEXT_PARAM_SEG1, name.Ptr(), TEXT_PARAM_NUM1, m.party->rankValue, 0);
  else if (t.wrapText == 64873)
    column0 = TextEncodeF(64873, TEXT_PARAM_SEG1, name.Ptr(), 0);
  SetColumn(row, 0, column0, t.colour, true);
  // Columns 1 to 4 are filled even when hidden; t.columns decides whether they show.
  SetColumn(row, 1,
            t.col1Text == 4 ? TextEncodeF(4, TEXT_PARAM_NUM1, m.party->columnValue, 0) : TextEncode(t.col1Text),
            t.colour, t.columns);
  SetColumn(row, 2,
            TextEncodeF(59857, TEXT_PARAM_NUM1, t.col2[0], TEXT_PARAM_NUM1 + 1, t.col2[1], TEXT_PARAM_NUM1 + 2,
                        t.col2[2], 0),
            t.colour, t.columns);
  wchar_t digits[16];
  // Widened through unsigned char so that no byte is sign-extended. All 16 characters are copied,
  // terminator included, so col3Text must hold that many.
  for (int i = 0; i < 16; ++i)
    digits[i] = (wchar_t)(unsigned char)t.col3Text[i];
  SetColumn(row, 3, TextEncodeF(59855, TEXT_PARAM_NUM1, t.col3Value, TEXT_PARAM_STR1, digits, 0), t.colour,
            t.columns);
  SetColumn(row, 4, TextEncode(t.col4Text), t.colour, t.columns);
  FrameInvalidateLayout(row);
}

// Relies on the four pair modes being numbered below ATN_ROW_SINGLE.
bool Paired(uint32_t mode) { return mode < ATN_ROW_SINGLE; }
bool FirstOfPair(uint32_t mode) { return mode == ATN_ROW_PAIR_A1 || mode == ATN_ROW_PAIR_B1; }

// The first row of a pair draws the pair's shade across both rows (the
// second lies below, beyond its y0 edge: frame coordinates run up) on the
// content layer and the bracket on layer 2.
constexpr uint32_t kBracketArt = 294240;
// The second row draws nothing, because the first already covers it.
void DrawPair(FrameId row, uint32_t mode, const FrameBuildRecord* b) {
  if (!FirstOfPair(mode))
    return;
  const float w = b->clientWidth, h = b->clientHeight;
  // The layers mask has one bit a layer: bit 0 is the content layer and bit 2, tested further
  // down, is layer 2.
  if (b->layers & 1u) {
    HGrTexture     texture = GrTextureCreateSolidColor(mode == ATN_ROW_PAIR_A1 ? 0x40FFFFFFu : 0x20FFFFFFu, 0);
    // Blended by its alpha.
    const unsigned op      = 7;
    const uint32_t flags   = 18;
    HGrMaterial    material =
        texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, 0) : nullptr;
    // This handle is released whether or not a material was made from it.
    if (texture)
      HandleRelease(texture);
    if (material) {
      // With h at 32 the shade runs from -32 to 32, over both rows. The right edge never falls
      // left of 4, so a very narrow row gets an empty rectangle, not a reversed one.
      FrameAddMaterial(row, MathRect{4, -h, std::fmax(w - 4, 4.0f), h}, material, FramePoint{1, 1},
                       FramePoint{0, 0}, 0, nullptr);
      HandleRelease(material);
    }
  }
  if (b->layers & 4u) {
    wchar_t name[3];
    FileIdToName(kBracketArt, name);
    // With h at 32 the bracket runs from -32 to 29, three units short of the top.
    FrameAddArt(row, MathRect{0, -h, 48, std::fmax(h - 3, -h)}, name, FramePoint{64, 64}, FramePoint{0, 0},
                FramePoint{48, 64}, 7, 18, 2, nullptr);
  }
}

}  // namespace

int AtnPartyRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      NewRec(hdr, PartyRowRec{ATN_ROW_SINGLE});
      // The child code is the column number, and SetColumn and the arranging rely on that.
      for (int32_t code = 0; code < 5; ++code)
        if (FrameId c = FrameCreate(hdr->frameId, code ? 0xa4000 : 0xa0000, code, CtlTextProc, 0, nullptr))
          FrameSetMouseFlags(c, 0, ~0u);
      break;
    case FRAME_MSG_DESTROY:
      FreeRec<PartyRowRec>(hdr);
      break;
    case ATN_PROW_MSG_SET:
      if (data)
        PartyRowSet(hdr->frameId, Rec<PartyRowRec>(hdr), *static_cast<const AtnRowMsg*>(data));
      return 1;
    // Breaks instead of returning, so the next procedure sees the message too.
    case FRAME_MSG_BUILD_CONTENT:
      if (data)
        DrawPair(hdr->frameId, Rec<PartyRowRec>(hdr)->mode, static_cast<const FrameBuildRecord*>(data));
      break;
    case ATN_PROW_MSG_GET_MODE:
      ASSERTMSG(result, "mode");
      *static_cast<uint32_t*>(result) = Rec<PartyRowRec>(hdr)->mode;
      return 1;
    case FRAME_MSG_GET_INSETS:
      if (MathRect* r = static_cast<MathRect*>(result)) {
        const uint32_t mode = Rec<PartyRowRec>(hdr)->mode;
        *r                  = {0, 0, 0, 0};
        // Both rows of a pair move in by 11 to leave room for the bracket. The gap of 4 goes on
        // the pair's outer edges, above the first row and below the second, so the two rows touch.
        if (Paired(mode)) {
          r->x0 = 11;
          if (FirstOfPair(mode))
            r->y1 = 4;
          else
            r->y0 = 4;
        }
      }
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      // A fixed height, whatever the texts; DrawPair counts on the two rows of a pair being
      // equally high.
      m->size[1]            = 32;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // Name 40 (relative), column 4 100, columns 2 and 3 80, column 1 the
      // rest; 2-unit gaps, insets 4 at the sides and 2 at the ends.
      const float width = std::fmax(a->clientWidth - 8, 0.0f), height = std::fmax(a->clientHeight - 4, 0.0f);
      // The three fixed columns and four gaps take 268. A client width of 476 leaves 468 inside
      // the insets and 200 to share: name and column 1 get 100 each, and the columns start at 4,
      // 106, 208, 290 and 372.
      const float fixed = 100 + 80 + 80 + 4 * 2;
      const float rest  = std::fmax(width - fixed, 0.0f);
      // Column 1 answers for all four, as PartyRowSet shows or hides them together. When they are
      // hidden the name takes the full width.
      const bool  cols  = FrameIsShown(FrameGetChild(hdr->frameId, 1));
      const float name  = cols ? rest * 0.5f : width;
      const float w[5]  = {name, cols ? rest - name : 0, 80, 80, 100};
      float       x     = 4;
      for (int32_t code = 0; code < 5; ++code) {
        if (FrameId c = FrameGetChild(hdr->frameId, code))
          FrameSetRectOrigin(c, FramePoint{x, 2}, FramePoint{w[code], height});
        // Moves on even when a column is missing, so the others keep their places.
        x += w[code] + 2;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// A category: a collapsible group header and its rows.

namespace {

enum : int32_t { CAT_HEADER = 0, CAT_ROWS = 1 };

// The rows field is the code for the next row, not a handle.
struct CategoryRec {
  uint32_t category, rows;
};

// The preference stores collapsed, so a set flag means closed. A category without a preference is
// open.
bool Expanded(uint32_t category) {
  const int32_t flag = AtnCategoryPrefFlag(category);
  return flag < 0 || !PrefGetFlag((uint32_t)flag);
}

// Category 0 has no header, and with nothing to click its rows are shown regardless of any
// preference.
void CategorySet(FrameId frame, CategoryRec* rec, const AtnCategorySet& s) {
  rec->category  = s.category;
  FrameId header = FrameGetChild(frame, CAT_HEADER);
  FrameId rows   = FrameGetChild(frame, CAT_ROWS);
  if (s.category) {
    const bool open = Expanded(s.category);
    if (header) {
      FrameShow(header, true);
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME,
                       const_cast<wchar_t*>(TextEncode(AtnPartyCategoryText(s.state, s.category))), nullptr);
      // The header is told the stored state here, and the rows are shown to match it below.
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open), nullptr);
    }
    if (rows)
      FrameShow(rows, open);
  } else {
    if (header)
      FrameShow(header, false);
    if (rows)
      FrameShow(rows, true);
  }
  // Opening or closing changes the height, so the parent must measure again as well as this frame
  // arrange again.
  FrameInvalidateSize(frame);
  FrameInvalidateLayout(frame);
}

}  // namespace

int AtnPartyCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // Category 3 is outside the 0 to 2 that rows use and marks a frame not yet set.
      NewRec(hdr, CategoryRec{3, 0});
      FrameCreate(hdr->frameId, 0x300, CAT_HEADER, UiCtlGroupHeaderProc, 0, nullptr);
      if (FrameId rows = FrameCreate(hdr->frameId, 0x4200, CAT_ROWS, CtlFrameListProc, 0, nullptr))
        FrameSetMouseFlags(rows, 0, ~0u);
      break;
    case FRAME_MSG_DESTROY:
      FreeRec<CategoryRec>(hdr);
      break;
    case ATN_CATEGORY_MSG_SET:
      if (data)
        CategorySet(hdr->frameId, Rec<CategoryRec>(hdr), *static_cast<const AtnCategorySet*>(data));
      return 1;
    // Message 70 is handled exactly like ATN_CATEGORY_MSG_ROW, so its data must also be an
    // AtnRowMsg.
    case 70:
    case ATN_CATEGORY_MSG_ROW: {
      CategoryRec* rec  = Rec<CategoryRec>(hdr);
      FrameId      rows = FrameGetChild(hdr->frameId, CAT_ROWS);
      if (!rows || !data)
        return 1;
      // Rows keep the order they come in.
      FrameId row = CtlFrameListCreateItem(rows, 0, (int32_t)rec->rows++, AtnPartyRowProc, 0);
      if (row)
        FrameSendMessage(row, ATN_PROW_MSG_SET, data, nullptr);
      FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    case ATN_CATEGORY_MSG_CLEAR:
      if (FrameId rows = FrameGetChild(hdr->frameId, CAT_ROWS))
        FrameSendMessage(rows, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      // Reset along with the rows, so that codes start from 0 again.
      Rec<CategoryRec>(hdr)->rows = 0;
      FrameInvalidateSize(hdr->frameId);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == CAT_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
        // A click is stored as a preference, and Expanded reads it back when the next refresh
        // creates this category anew.
        const int32_t flag = AtnCategoryPrefFlag(Rec<CategoryRec>(hdr)->category);
        if (flag >= 0)
          PrefSetFlag((uint32_t)flag, n->value ? 0 : 1);
        // The rows are hidden, not destroyed, so opening again needs no refresh.
        if (FrameId rows = FrameGetChild(hdr->frameId, CAT_ROWS))
          FrameShow(rows, n->value != 0);
        FrameInvalidateSize(hdr->frameId);
        FrameInvalidateLayout(hdr->frameId);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      float               h = 0;
      // Hidden children add nothing, so a collapsed category is as high as its header.
      for (int32_t code : {CAT_HEADER, CAT_ROWS}) {
        FrameId c = FrameGetChild(hdr->frameId, code);
        if (!c || !FrameIsShown(c))
          continue;
        FramePoint s = {0, 0};
        FrameMeasure(&s, c, FramePoint{m->availWidth, m->availHeight});
        h += s.y;
      }
      m->size[0] = m->availWidth;
      m->size[1] = h;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      FrameId                   header = FrameGetChild(hdr->frameId, CAT_HEADER);
      // The header takes its height from the top of m, and the rows below fill what is left.
      if (header && FrameIsShown(header))
        FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      // Keeps the rectangle from turning inside out when the header is higher than the frame.
      AtnClampRect(&m);
      if (FrameId rows = FrameGetChild(hdr->frameId, CAT_ROWS))
        FrameMarginsPlace(rows, TOP | FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The column header.

int AtnPartyHeaderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Each pair is a heading and its tip, for child codes 1 to 5. The rows number the same columns 0
  // to 4.
  static const uint32_t kTexts[5][2] = {{59851, 61752}, {59850, 61750}, {59853, 61751}, {59852, 61753}, {61754, 61755}};
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSetTextStyle(hdr->frameId, 3);
      for (int32_t code = 1; code <= 5; ++code)
        if (FrameId c = FrameCreate(hdr->frameId, 0x300, code, CtlTextProc, 0, nullptr)) {
          CtlTextSetCodedText(c, TextEncode(kTexts[code - 1][0]));
          SetTextTip(c, kTexts[code - 1][1]);
        }
      FrameCreate(hdr->frameId, 0, 6, UiCtlSeparatorProc, 0, nullptr);
      break;
    case ATN_HEADER_MSG_TYPE:
      if (FrameId c = FrameGetChild(hdr->frameId, 2)) {
        // Type 1 has its own second heading; any other type puts back the one set at creation.
        const bool one = Value(data) == 1;
        CtlTextSetCodedText(c, TextEncode(one ? 59849 : 59850));
        SetTextTip(c, one ? 61749 : 61750);
      }
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      // The text height plus 6, of which the lowest 2 hold the separator.
      m->size[1]            = FrameGetFontHeight(hdr->frameId) + 6;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // Column 1 40 (relative), column 2 the rest, 3 and 4 80, 5 100.
      const float width = std::fmax(a->clientWidth - 8, 0.0f);
      // The same sums as in AtnPartyRowProc. Change both together, or the headings no longer stand
      // over their columns.
      const float rest  = std::fmax(width - (80 + 80 + 100 + 4 * 2), 0.0f);
      const float w[5]  = {rest * 0.5f, rest * 0.5f, 80, 80, 100};
      float       x     = 4;
      for (int32_t code = 1; code <= 5; ++code) {
        if (FrameId c = FrameGetChild(hdr->frameId, code))
          FrameSetRectOrigin(c, FramePoint{x, 2}, FramePoint{w[code - 1], std::fmax(a->clientHeight - 2, 0.0f)});
        x += w[code - 1] + 2;
      }
      if (FrameId sep = FrameGetChild(hdr->frameId, 6))
        FrameSetRectOrigin(sep, FramePoint{0, 0}, FramePoint{a->clientWidth, 2});
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The party list: categories of rows, or the message of an empty list.

namespace {

enum : int32_t { PLIST_VIEW = 0, PLIST_MESSAGE = 1 };

// The order and instance are stored by their own messages and take effect at the next refresh.
struct PartyListRec {
  uint32_t              instance, state, order, tournamentId;
  std::vector<AtnParty> parties;  // the rows' records, kept while they show
};

// Returns 0 for a missing view, so callers can pass FrameGetChild's result unchecked.
FrameId Page(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

void PartyListRefresh(FrameId list, PartyListRec* rec) {
  FrameId view       = FrameGetChild(list, PLIST_VIEW);
  FrameId categories = Page(view);
  // Old rows go first, so nothing stale is left showing when the tournament turns out to be gone.
  if (categories)
    FrameSendMessage(categories, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  AtnTourn t;
  if (!AtnGetTournament(rec->tournamentId, &t)) {
    LogMsg(2, "Tournament parties: tournament %u is gone; no parties listed", rec->tournamentId);
    return;
  }
  // Must come before the rows are planned, since the plan and each category's texts depend on it.
  rec->state = AtnTournamentListState(t);
  // Entries from index 0 to the first missing one, at most a table's worth.
  rec->parties.clear();
  const uint32_t n = MissionCliTournGetEntryCount(rec->tournamentId, rec->instance);
  // Three limits apply: the reported count, the table's size and the first missing entry, because
  // the count can exceed what is there.
  for (uint32_t i = 0; i < n && i < MISSION_TOURN_PARTIES; ++i) {
    const MissionCliTournEntry* e = MissionCliTournGetEntry(rec->tournamentId, rec->instance, i);
    if (!e)
      break;
    rec->parties.push_back(AtnPartyFromMission(*e));
  }
  // Pointers are taken once the vector is complete; a push_back could move the records and leave
  // earlier pointers dangling.
  std::vector<const AtnParty*> listed;
  for (const AtnParty& p : rec->parties)
    listed.push_back(&p);
  const bool any = !listed.empty();
  // In state 0 the rows show the name alone, so column headings would have nothing below them.
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_SHOW_HEADER, Ptr(any && rec->state != 0), nullptr);
  // A category is made when its first row arrives. One without rows never appears, and the
  // categories stand in the plan's order.
  for (const AtnRow& r : AtnPartyRows(listed, rec->state, rec->order)) {
    if (!categories)
      break;
    FrameId category = 0;
    FrameSendMessage(categories, CTL_FRAMELIST_MSG_GET_ITEM, Ptr(r.category), &category);
    if (!category) {
      category = CtlFrameListCreateItem(categories, 0, (int32_t)r.category, AtnPartyCategoryProc, 0);
      if (!category)
        continue;
      AtnCategorySet s = {r.category, rec->state};
      // Sent before any row, so the header and its open state are in place first.
      FrameSendMessage(category, ATN_CATEGORY_MSG_SET, &s, nullptr);
    }
    AtnRowMsg m = {r.category, rec->state, r.mode, listed[r.index]};
    FrameSendMessage(category, ATN_CATEGORY_MSG_ROW, &m, nullptr);
  }
  if (view)
    FrameShow(view, any);
  // The view and the message take turns: exactly one is shown after a full refresh.
  if (FrameId message = FrameGetChild(list, PLIST_MESSAGE)) {
    FrameShow(message, !any);
    if (FrameId text = Page(message))
      CtlTextSetCodedText(text, TextEncode(AtnNoPartiesText(rec->state)));
  }
  FrameInvalidateLayout(list);
}

}  // namespace

int AtnPartyListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // State 4 is one that AtnTournamentListState never returns, and order 2 counts as unpaired
      // until an order is sent.
      NewRec(hdr, PartyListRec{0, 4, 2, 0, {}});
      const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListProc, 0};
      if (FrameId view = FrameCreate(hdr->frameId, 0x20000, PLIST_VIEW, UiCtlViewProc,
                                     reinterpret_cast<uintptr_t>(&page), nullptr)) {
        const CtlViewChildParam header = {0, AtnPartyHeaderProc, 0};
        FrameSendMessage(view, CTL_VIEW_MSG_CREATE_HEADER, const_cast<CtlViewChildParam*>(&header), nullptr);
        // Hidden until a refresh finds parties in a state that has columns.
        FrameSendMessage(view, CTL_VIEW_MSG_SHOW_HEADER, Ptr(0), nullptr);
      }
      const CtlViewChildParam text = {0x300, CtlTextProc, 0};
      if (FrameId message = FrameCreate(hdr->frameId, 0, PLIST_MESSAGE, UiCtlViewProc,
                                        reinterpret_cast<uintptr_t>(&text), nullptr))
        FrameShow(message, false);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<PartyListRec>(hdr);
      break;
    case ATN_PLIST_MSG_REFRESH:
      PartyListRefresh(hdr->frameId, Rec<PartyListRec>(hdr));
      return 1;
    // Stores the choice and empties the list at once, so the previous instance's rows do not
    // linger. No entries are read here; that takes ATN_PLIST_MSG_REFRESH.
    case ATN_PLIST_MSG_SET: {
      const AtnPartyListSet* s   = static_cast<const AtnPartyListSet*>(data);
      PartyListRec*          rec = Rec<PartyListRec>(hdr);
      if (!s)
        return 1;
      rec->tournamentId = s->tournamentId;
      rec->instance     = s->instance;
      FrameId view      = FrameGetChild(hdr->frameId, PLIST_VIEW);
      if (FrameId categories = Page(view))
        FrameSendMessage(categories, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      // Zeroed first, so that a failed lookup does not leave the type uninitialised.
      AtnTourn t = {};
      AtnGetTournament(rec->tournamentId, &t);
      FrameId header = 0;
      if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_HEADER, nullptr, &header);
      if (header)
        FrameSendMessage(header, ATN_HEADER_MSG_TYPE, Ptr(t.type), nullptr);
      return 1;
    }
    case ATN_PLIST_MSG_ORDER:
      Rec<PartyListRec>(hdr)->order = Value(data);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // Each child gets a fresh rectangle, since both fill the same area.
      for (int32_t code : {PLIST_VIEW, PLIST_MESSAGE}) {
        MathRect m = {0, 0, a->clientWidth, a->clientHeight};
        if (FrameId c = FrameGetChild(hdr->frameId, code))
          FrameMarginsPlace(c, FILL_H | FILL_V, &m, nullptr);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The order menu's face: the background, highlight and order icons.

namespace {

// Shared by every order menu, from class init to class shutdown.
HFrameImageList s_iconImages, s_backgroundImages, s_highlightImages;

HFrameImageList Art(uint32_t file, uint32_t side, GrDims art, uint32_t count, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(file, name);
  return FrameImageListCreateFromArt(19, 7, flags, GrDims{side, side}, art, name, count);
}

// An image list that could not be made draws nothing.
void AddImage(FrameId frame, const FrameAddRectRecord* r, HFrameImageList list, uint32_t image) {
  if (list)
    FrameAddImageListImage(frame, r->rect, list, image, r->layer, r->outModel);
}

}  // namespace

int AtnOrderMenuItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // The drop menu button is the base, so only the drawing and the size are changed here.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      // A second init without a shutdown between would lose the handles already held.
      ASSERTMSG(!s_iconImages, "!s_iconImageList");
      s_iconImages       = Art(293024, 24, GrDims{128, 32}, 4, 18);
      s_backgroundImages = Art(293022, 24, GrDims{64, 64}, 3, 18);
      s_highlightImages  = Art(152636, 32, GrDims{32, 32}, 1, 0x100000);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      // Cleared as well as released, so the assertion above holds if the class starts again.
      for (HFrameImageList* l : {&s_iconImages, &s_backgroundImages, &s_highlightImages}) {
        if (*l)
          HandleRelease(*l);
        *l = nullptr;
      }
      break;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* r = static_cast<const FrameAddRectRecord*>(data);
      switch (r->force) {
        case UI_DROPMENU_RECT_OPEN: AddImage(hdr->frameId, r, s_backgroundImages, 2); return 1;
        case UI_DROPMENU_RECT_CLOSED: AddImage(hdr->frameId, r, s_backgroundImages, 1); return 1;
        case UI_DROPMENU_RECT_HOT: AddImage(hdr->frameId, r, s_highlightImages, 0); return 1;
        // Two images an order, closed before open: order 0 uses 2 closed and 3 open, order 1 uses
        // 0 and 1.
        case UI_DROPMENU_RECT_ICON_OPEN:
        case UI_DROPMENU_RECT_ICON_CLOSED:
          // Orders 0 and 1 have icons; other values draw none.
          if (r->word <= 1)
            AddImage(hdr->frameId, r, s_iconImages,
                     (r->word == 0 ? 2 : 0) + (r->force == UI_DROPMENU_RECT_ICON_OPEN ? 1 : 0));
          return 1;
        default:
          break;
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = m->size[1] = 24;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The parties pane.

namespace {

enum : int32_t {
  PANE_DETAIL = 0, PANE_BACK = 1, PANE_CLOSE = 2, PANE_STATUS = 3, PANE_INSTANCES = 4, PANE_ORDER = 5, PANE_LIST = 6,
};

// The count and state are copies of the last ones seen; PaneState compares against them to tell
// whether the drop list must be rebuilt.
struct PartiesRec {
  uint32_t instanceCount, instance, state, tournamentId;
};

void RebuildInstances(FrameId pane, const PartiesRec* rec) {
  FrameId list = FrameGetChild(pane, PANE_INSTANCES);
  if (!list)
    return;
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  FrameShow(list, rec->instanceCount != 0);
  // The value is matched against instance numbers, and the entry equal to it gets the own text. In
  // state 0 all entries share one text.
  const uint32_t own = MissionCliTournGetPartyValue(rec->tournamentId);
  // Instance ids travel as 16 bits: no more entries than that.
  const uint32_t count = rec->instanceCount < MISSION_TOURN_INSTANCES ? rec->instanceCount : MISSION_TOURN_INSTANCES - 1;
  // Instances count from 1 and list positions from 0, so instance 3 stands at position 2.
  for (uint32_t i = 1; i <= count; ++i)
    CtlDropListAddItem(list, TextEncodeF(AtnInstanceEntryText(rec->state, i == own), TEXT_PARAM_NUM1, i, 0), i);
  // Clearing dropped the selection, so it is put back. Nothing is selected while the instance is 0
  // or beyond the list.
  if (rec->instance && rec->instance <= count)
    CtlDropListSetSelection(list, rec->instance - 1);
}

// The menu shares a row with the drop list and the status, so showing or hiding it moves them.
void UpdateOrderMenu(FrameId pane, const PartiesRec* rec) {
  if (FrameId menu = FrameGetChild(pane, PANE_ORDER))
    FrameShow(menu, AtnOrderMenuShown(rec->state, rec->instanceCount));
  FrameInvalidateLayout(pane);
}

// The tournament is gone: back to the list, or closed when there is none.
void Vanished(FrameId pane) {
  FrameId back = FrameGetChild(pane, PANE_BACK);
  FrameNotify(pane, back && FrameIsShown(back) ? ATN_PARTIES_NOTIFY_BACK : ATN_PARTIES_NOTIFY_CLOSE, 0, nullptr);
}

// A message to a child that does not exist is dropped.
void Send(FrameId pane, int32_t child, uint32_t msg, void* data) {
  if (FrameId c = FrameGetChild(pane, child))
    FrameSendMessage(c, msg, data, nullptr);
}

// Does nothing until both a tournament and an instance have been set, so the order of those two
// messages does not matter here.
void PaneRefresh(FrameId pane, PartiesRec* rec) {
  if (!rec->tournamentId || !rec->instance)
    return;
  AtnTourn t;
  if (!AtnGetTournament(rec->tournamentId, &t)) {
    Vanished(pane);
    // Leaves at once, as the parent may already have acted on the notice.
    return;
  }
  Send(pane, PANE_LIST, ATN_PLIST_MSG_REFRESH, nullptr);
  Send(pane, PANE_DETAIL, ATN_DETAIL_MSG_REFRESH, nullptr);
  if (FrameId status = FrameGetChild(pane, PANE_STATUS)) {
    const uint32_t id = AtnPartiesStatusText(t.period);
    // 73505 takes the status text as a segment, which is why it alone goes through TextEncodeF.
    CtlTextSetCodedText(status, id == 73505 ? TextEncodeF(id, TEXT_PARAM_SEG1,
                                                          ConstTournamentStatusText(t.phase, t.countTotal, t.countDone), 0)
                                            : TextEncode(id));
  }
  FrameInvalidateLayout(pane);
}

// Lighter than PaneRefresh: the party list is not reloaded, and the instances are rebuilt only
// when the count or state has changed.
void PaneState(FrameId pane, PartiesRec* rec) {
  AtnTourn t;
  if (!AtnGetTournament(rec->tournamentId, &t)) {
    Vanished(pane);
    return;
  }
  Send(pane, PANE_DETAIL, ATN_DETAIL_MSG_REFRESH, nullptr);
  const uint32_t state   = AtnTournamentListState(t);
  bool           changed = false;
  // The count is stored before the state is compared, because UpdateOrderMenu reads both.
  if (t.instanceCount != rec->instanceCount) {
    rec->instanceCount = t.instanceCount;
    changed            = true;
  }
  if (state != rec->state) {
    rec->state = state;
    UpdateOrderMenu(pane, rec);
    changed = true;
  }
  if (changed)
    RebuildInstances(pane, rec);
}

void ChoiceButton(FrameId pane, int32_t code, uint32_t textId) {
  if (FrameId b = FrameCreate(pane, 0x20100, code, UiCtlBtnProc, 0, nullptr))
    CtlBtnSetCodedText(b, TextEncode(textId));
}

// Turns the children's notices into the pane's own. Nothing is stored here; the parent decides and
// answers with messages.
void OnPaneNotify(FrameId pane, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case PANE_BACK:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(pane, ATN_PARTIES_NOTIFY_BACK, 0, nullptr);
      return;
    case PANE_CLOSE:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(pane, ATN_PARTIES_NOTIFY_CLOSE, 0, nullptr);
      return;
    case PANE_INSTANCES:
      // List positions start at 0, so position 2 is reported as instance 3.
      if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
        FrameNotify(pane, ATN_PARTIES_NOTIFY_INSTANCE, n->value + 1, nullptr);
      return;
    case PANE_ORDER:
      if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED) {
        // The menu's list is made afresh each time it opens.
        const uint32_t entries[2][2] = {{1, 64053}, {0, 64051}};
        for (const auto& e : entries) {
          CArray<wchar_t> text;
          TextEncodeTo(&text, e[1]);
          // The entry points into text's buffer, so it must be sent before text is destroyed at
          // the end of this pass.
          UiDropMenuEntry entry = {e[0], {nullptr, nullptr, 0, text.Ptr()}};
          FrameSendMessage(n->childId, UI_DROPMENU_MSG_ADD, &entry, nullptr);
        }
      } else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
        FrameNotify(pane, ATN_PARTIES_NOTIFY_ORDER, n->value, nullptr);
      }
      return;
    default:
      return;
  }
}

// Works inward: the detail from the top, the choice row under it, the buttons from the bottom, and
// the list in what remains.
void ArrangePane(FrameId pane, float W, float H) {
  const float L = FrameGetFontHeight(pane);
  MathRect    m = {0, 0, W, H};
  if (FrameId detail = FrameGetChild(pane, PANE_DETAIL)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, detail, FramePoint{W, H});
    // Frame coordinates run up: the top edge is at H.
    FrameSetRectOrigin(detail, FramePoint{0, H - s.y}, FramePoint{W, s.y});
    // With H at 400, a detail of 100 and a line of 16, the next row's top edge is at 284.
    m.y1 -= s.y + L;
    AtnClampRect(&m);
  }
  // The row of the order menu, the drop list and the status text.
  float row = 0;
  {
    // A copy, because placing from left to right uses up width that the list below still needs.
    MathRect r = m;
    for (int32_t code : {PANE_ORDER, PANE_INSTANCES}) {
      FrameId c = FrameGetChild(pane, code);
      if (!c || !FrameIsShown(c))
        continue;
      FrameMarginsParams p = {};
      if (code == PANE_INSTANCES) {
        p.inputMask = FrameMarginsParams::INPUT_WIDTH;
        p.width     = 160;
      }
      FrameMarginsPlace(c, TOP | LEFT | MARGINS_CONSUME_H, &r, &p);
      // The row is as high as its highest member, so the list starts below all of them.
      row = std::fmax(row, p.outHeight);
      r.x0 += 4;
      AtnClampRect(&r);
    }
    if (FrameId status = FrameGetChild(pane, PANE_STATUS)) {
      FrameMarginsParams p = {};
      FrameMarginsPlace(status, TOP | FILL_H, &r, &p);
      row = std::fmax(row, p.outHeight);
    }
  }
  m.y1 -= row;
  AtnClampRect(&m);
  float   buttons = 0;
  FrameId back = FrameGetChild(pane, PANE_BACK), close = FrameGetChild(pane, PANE_CLOSE);
  // Neither button consumes space, so both sit on the same bottom line at opposite sides.
  for (FrameId b : {close, back}) {
    if (!b || !FrameIsShown(b))
      continue;
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
    p.width              = 120;
    FrameMarginsPlace(b, BOTTOM | (b == close ? RIGHT : LEFT), &m, &p);
    buttons = std::fmax(buttons, p.outHeight);
  }
  // One line of space stays free above the buttons, and is taken even when neither is shown.
  m.y0 += buttons + L;
  AtnClampRect(&m);
  if (FrameId list = FrameGetChild(pane, PANE_LIST))
    FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
}

}  // namespace

int AtnViewPartiesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId pane = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // State 4 matches no real state, so the first ATN_PARTIES_MSG_STATE for an existing
      // tournament counts as a change and builds the menu and instances.
      NewRec(hdr, PartiesRec{0, 0, 4, 0});
      if (FrameId status = FrameCreate(pane, 0x80100, PANE_STATUS, CtlTextProc, 0, nullptr))
        FrameSetTextStyle(status, 8);
      FrameCreate(pane, 0x300, PANE_INSTANCES, UiCtlDropListProc, 0, nullptr);
      const UiDropMenuParam order = {AtnOrderMenuItemProc, 2};
      FrameCreate(pane, 0x300, PANE_ORDER, UiCtlDropMenuProc, reinterpret_cast<uintptr_t>(&order), nullptr);
      ChoiceButton(pane, PANE_BACK, 27);
      ChoiceButton(pane, PANE_CLOSE, 40);
      FrameCreate(pane, 0x300, PANE_LIST, AtnPartyListProc, 0, nullptr);
      FrameCreate(pane, 0x300, PANE_DETAIL, AtnTournamentDetailProc, 0, nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<PartiesRec>(hdr);
      break;
    // Also decides where a vanished tournament leads: back to the list while the button is shown,
    // otherwise to closing.
    case ATN_PARTIES_MSG_BACK_SHOWN:
      if (FrameId back = FrameGetChild(pane, PANE_BACK))
        FrameShow(back, data != nullptr);
      FrameInvalidateLayout(pane);
      return 1;
    case ATN_PARTIES_MSG_REFRESH:
      PaneRefresh(pane, Rec<PartiesRec>(hdr));
      return 1;
    // Needs the tournament set beforehand, since its id is sent on with the instance. The entries
    // appear after the next refresh.
    case ATN_PARTIES_MSG_INSTANCE: {
      PartiesRec*    rec      = Rec<PartiesRec>(hdr);
      const uint32_t instance = Value(data);
      if (!instance) {
        LogMsg(2, "Tournament parties: instance 0 asked for; ignored");
        return 1;
      }
      rec->instance = instance;
      if (FrameId list = FrameGetChild(pane, PANE_INSTANCES)) {
        uint32_t count = 0;
        FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
        // An instance beyond the list is still kept and passed on; just the selection is left
        // alone.
        if (instance <= count)
          CtlDropListSetSelection(list, instance - 1);
      }
      AtnPartyListSet s = {rec->tournamentId, instance};
      Send(pane, PANE_LIST, ATN_PLIST_MSG_SET, &s);
      return 1;
    }
    // Saves the order as a preference and passes it to the menu, its tip and the list. Rows
    // already shown keep their old order until a refresh.
    case ATN_PARTIES_MSG_ORDER: {
      const uint32_t v = Value(data);
      PrefSetValue(ATN_PREF_PARTY_SORT, v);
      if (FrameId menu = FrameGetChild(pane, PANE_ORDER)) {
        FrameSendMessage(menu, UI_DROPMENU_MSG_SET_VALUE, Ptr(v), nullptr);
        FrameId button = 0;
        FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
        if (button)
          SetTextTip(button, AtnOrderTip(v));
      }
      Send(pane, PANE_LIST, ATN_PLIST_MSG_ORDER, Ptr(v));
      return 1;
    }
    case ATN_PARTIES_MSG_STATE:
      PaneState(pane, Rec<PartiesRec>(hdr));
      return 1;
    // Sets the tournament for the detail and the instance list. The stored state is not worked out
    // here; that is left to ATN_PARTIES_MSG_STATE.
    case ATN_PARTIES_MSG_TOURNAMENT: {
      PartiesRec* rec   = Rec<PartiesRec>(hdr);
      rec->tournamentId = Value(data);
      Send(pane, PANE_DETAIL, ATN_DETAIL_MSG_SET, data);
      // Starts at zero, so that a failed lookup does not put an undefined count into the record.
      AtnTourn t = {};
      AtnGetTournament(rec->tournamentId, &t);
      rec->instanceCount = t.instanceCount;
      RebuildInstances(pane, rec);
      UpdateOrderMenu(pane, rec);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnPaneNotify(pane, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      ArrangePane(pane, a->clientWidth, a->clientHeight);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
