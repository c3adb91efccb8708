// An advertised party in the party search (PtSearchPartyProc): its mark
// icon, leader line, member counts, district line and description, and,
// with style 0x1000, the same as its own tool tip with the request line.
// The texts come from ptsearchrules.cpp; an entry the party client no
// longer holds shows text 3 (logged).
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/chat/chatcli.h"
#include "ov/lang/lang.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

// Child codes. A row uses all but kMarks, while a tip has neither the icon kMark nor the highlight
// kSel, so lookups of these can return 0.
enum : int32_t { kMark = 0, kLeader = 1, kMarks = 2, kCounts = 3, kDistrict = 4, kDesc = 5, kSel = 6 };
enum : uint32_t {
  kArtMarks      = 265576,
  kTextLeader    = 1222,  // {10: professions, 8: name}
  kTextTipCounts = 57778,
  kTextTipDist   = 57776,
  kTipStyle      = 0x1000,
  kMsgRedecode   = 0x1000013D,
};
constexpr float kHeight = 24;

// The mark images are shared by the rows and counted in s_markUsers. The first row loads them and
// the last one releases them. Tips take no part in the count.
HFrameImageList s_marks;
uint32_t        s_markUsers;

// The selection is tested first, so a selected own party gets its own selected shade and not the
// plain own one: 0xFFB4B4B4 instead of 0xFFA0A0A0.
uint32_t Colour(bool own, bool selected) {
  if (selected)
    return own ? 0xFFB4B4B4u : 0xFFFFEAB8u;
  return own ? 0xFFA0A0A0u : 0xFFF0F0F0u;
}

class CSearchParty : public CUiCtlInstance {
 public:
  // One class serves as list row and as tool tip, told apart by kTipStyle. The create parameter is
  // the entry id, and the texts are looked up by it afresh on each update, so no entry pointer is
  // kept that could go stale.
  void OnCreate(FrameCreateRecord* c) override {
    m_id  = c ? (uint32_t)c->createParam : 0;
    m_tip = FrameTestStyles(m_frame, kTipStyle) != 0;
    // The starting marks come from the party client, so a row or tip created late still shows a
    // request made earlier. After that SetMarks alone changes them.
    m_marks = (PartyCliSearchInSet2(m_id) ? PT_SEARCH_MARK_FROM : 0u) | (PartyCliSearchInSet1(m_id) ? PT_SEARCH_MARK_TO : 0u);
    const FrameId f = m_frame;
    if (!m_tip) {
      // The old count is tested, so just the step from 0 to 1 loads the images. OnDestroy has to
      // use the same m_tip condition or the count would drift.
      if (!s_markUsers++)
        s_marks = PtLoadArt(kArtMarks, 2, 7, 0, GrDims{32, 16}, GrDims{128, 16}, 3);
      if (FrameId mark = FrameCreate(f, 0x300, kMark, CtlImageListProc, 0, nullptr))
        FrameShow(mark, false);
    }
    if (FrameId leader = FrameCreate(f, 0x80300, kLeader, CtlTextProc, 0, nullptr))
      if (m_tip)
        FrameSetTextStyle(leader, 8);
    if (m_tip)
      FrameCreate(f, 0x300, kMarks, CtlTextProc, 0, nullptr);
    for (int32_t code : {kCounts, kDistrict, kDesc})
      if (FrameId t = FrameCreate(f, code == kDesc && m_tip ? 0x300 : 0x2300, code, CtlTextMlProc, 0, nullptr)) {
        // Takes the mouse flags off the texts so that presses and hovering reach the row, which
        // gets its own flags below.
        FrameSetMouseFlags(t, 0, ~0u);
        if (code == kDesc)
          FrameSendMessage(t, CTL_TEXTML_MSG_SET_FILTER, ptform::Word(1), nullptr);
      }
    if (!m_tip) {
      if (FrameId sel = FrameCreate(f, 0, kSel, GmCtlSelectionProc, 0, nullptr))
        FrameSetLayer(sel, -1);
      for (int32_t code : {kMark, kLeader, kSel})
        if (FrameId c = FrameGetChild(f, code))
          FrameSetMouseFlags(c, 0, ~0u);
      FrameSetMouseFlags(f, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
    }
    // Handled by rebuilding the description, where the chat filter level is read anew.
    FrameRegisterMessage(f, kMsgRedecode);
    Refresh(true);
  }
  // With three rows alive the count goes 3, 2, 1, 0 and the images are released at the last step.
  // The test for non-zero keeps the count from wrapping below 0.
  void OnDestroy() override {
    if (!m_tip && s_markUsers && !--s_markUsers)
      PtReleaseArt(&s_marks);
  }
  void OnMouseDown(FrameMouseMsg* m) override {
    if (!m_tip)
      PtSearchItemPressed(m_frame, m);
  }
  // A tip has no kSel child, so for it the call finds nothing and does nothing.
  void OnMouseHover(uint32_t entered) override { PtSearchItemHover(m_frame, kSel, entered); }
  // The side the tip opens on depends on where the row lies on the screen, so it is worked out
  // again whenever the row is placed.
  void OnPlaced(FrameMovedRecord* m) override {
    if (!m_tip && m)
      PtSearchTipSide(m_frame, *m);
  }

  void Select(bool on) {
    m_selected = on;
    Colours();
  }
  // Clears the mask bits first and then adds value, so a bit in both ends up set. From marks 1,
  // value 2 with mask 0 gives 3; value 0 with a full mask then gives 0. The final & 3 keeps stray
  // bits out, and an unchanged result returns before the icon and tip are set again.
  void SetMarks(uint32_t value, uint32_t mask) {
    const uint32_t marks = ((m_marks & ~mask) | value) & 3;
    if (marks == m_marks)
      return;
    m_marks = marks;
    Mark();
    Tip();
  }
  uint32_t Marks() const { return m_marks; }

  // The own colour needs a held entry as well as a matching id, so a stale or missing entry is
  // drawn in the ordinary colour. Tips keep their default colours.
  void Colours() {
    if (m_tip)
      return;
    const PartySearchEntry* e   = PartyCliSearchGetEntry(m_id);
    const bool              own = e && m_id == PartyCliSearchGetOwnId();
    uint32_t                c   = Colour(own, m_selected);
    if (FrameId sel = FrameGetChild(m_frame, kSel))
      FrameSendMessage(sel, 71, ptform::Word(m_selected), nullptr);
    if (FrameId leader = FrameGetChild(m_frame, kLeader))
      CtlTextSetColor(leader, &c);
    for (int32_t code : {kCounts, kDistrict, kDesc})
      if (FrameId t = FrameGetChild(m_frame, code))
        FrameSendMessage(t, CTL_TEXTML_MSG_SET_TEXT_COLOR, &c, nullptr);
  }

  // The wording is chosen by PtSearchCountTextOf, while the numbers always go in the same slots:
  // value3 first, the mission's party size second, value4 third. A row shows that text as it is; a
  // tip wraps it as a segment of kTextTipCounts.
  void Counts() {
    const FrameId t = FrameGetChild(m_frame, kCounts);
    const PartySearchEntry* e = PartyCliSearchGetEntry(m_id);
    if (!t)
      return;
    if (!e) {
      CtlTextMlSetCodedText(t, TextEncode(PT_SEARCH_TEXT_UNKNOWN));
      return;
    }
    const uint32_t limit = PtGetMissionPartySize();
    const uint32_t text  = PtSearchCountTextOf(m_id == PartyCliSearchGetOwnId(), PtGetPartySizeNoHenchmen(0), limit,
                                               e->value3, e->value4, m_tip);
    const wchar_t* coded = TextEncodeF(text, TEXT_PARAM_NUM1, e->value3, TEXT_PARAM_NUM1 + 1, limit,
                                       TEXT_PARAM_NUM1 + 2, e->value4, 0);
    if (m_tip)
      coded = TextEncodeF(kTextTipCounts, TEXT_PARAM_SEG1, coded, 0);
    CtlTextMlSetCodedText(t, coded);
  }

  // Builds the text in two layers: the player's words go into an inner text, and that into an
  // outer one chosen from ownership, value2 and the mission mode. Without a description the outer
  // text stands alone, and whether it is shown then depends on value2.
  void Description() {
    const FrameId           t = FrameGetChild(m_frame, kDesc);
    const PartySearchEntry* e = PartyCliSearchGetEntry(m_id);
    if (!t)
      return;
    if (!e) {
      FrameShow(t, false);
      return;
    }
    // A local copy, so that the chat filter alters this and not the client's entry. The copy stops
    // at PT_SEARCH_DESC_CHARS even if no terminator was met, and the extra element holds the one
    // added after the loop.
    wchar_t  desc[PT_SEARCH_DESC_CHARS + 1];
    uint32_t n = 0;
    for (; n < PT_SEARCH_DESC_CHARS && e->description[n]; ++n)
      desc[n] = e->description[n];
    desc[n] = 0;
    ChatFilterApply(desc, PrefGetChatFilterLevel());
    const bool own = m_id == PartyCliSearchGetOwnId();
    FrameShow(t, PtSearchDescriptionShownOf(n != 0, e->value2));
    const uint32_t outer = PtSearchDescriptionOuterOf(own, e->value2, PartyCliGetMissionMode() ? 1 : 0);
    if (n) {
      const wchar_t* inner = TextEncodeF(PtSearchDescriptionInnerOf(m_tip), TEXT_PARAM_STR1, desc, 0);
      CtlTextMlSetCodedText(t, TextEncodeF(outer, TEXT_PARAM_SEG1, inner, 0));
    } else {
      CtlTextMlSetCodedText(t, TextEncode(outer));
    }
  }

  // Without an entry the line keeps its previous text; the unknown-entry text is left to Leader
  // and Counts.
  void District() {
    const FrameId           t = FrameGetChild(m_frame, kDistrict);
    const PartySearchEntry* e = PartyCliSearchGetEntry(m_id);
    if (!t || !e)
      return;
    // The district number and the language are both compared with the player's own, since the same
    // number can occur under different languages.
    const bool same = PtSearchSameDistrictOf(m_id == PartyCliSearchGetOwnId(), e->district, e->language,
                                             MissionCliGetDistrictValue(), MissionCliGetDistrictLanguage());
    const uint32_t lang  = m_tip ? LangGetNameText(e->language) : LangGetAltNameText(e->language);
    const wchar_t* coded = TextEncodeF(PtSearchDistrictTextOf(same, GcApiGetTerritory()), TEXT_PARAM_SEG1,
                                       TextEncode(lang), TEXT_PARAM_NUM1, e->district, 0);
    if (m_tip)
      coded = TextEncodeF(kTextTipDist, TEXT_PARAM_SEG1, coded, 0);
    CtlTextMlSetCodedText(t, coded);
  }

  // Serves both forms: a row has the icon and a tip has the line, so one of the two blocks runs. A
  // negative image index means no icon for these marks, and a text of 0 means no line. In either
  // case the child is hidden, and a hidden line takes no room in the tip.
  void Mark() {
    if (FrameId mark = FrameGetChild(m_frame, kMark)) {
      const int32_t image = PtSearchMarkImageOf(m_marks);
      if (image >= 0) {
        CtlImageListImage img = {s_marks, (uint32_t)image};
        FrameSendMessage(mark, CTL_IMAGELIST_MSG_SET_IMAGE, &img, nullptr);
      }
      FrameShow(mark, image >= 0);
    }
    if (FrameId line = FrameGetChild(m_frame, kMarks)) {
      const uint32_t          text = PtSearchMarksTextOf(m_marks);
      const PartySearchEntry* e    = PartyCliSearchGetEntry(m_id);
      // Zeroed so that a missing entry leaves an empty name instead of uninitialised characters.
      wchar_t                 name[PT_SEARCH_LEADER_CHARS + 1] = {0};
      if (e)
        PtSearchBoundName(e->leaderName, PT_SEARCH_LEADER_CHARS, name);
      if (text)
        CtlTextSetCodedText(line, TextEncodeF(text, TEXT_PARAM_STR1, name, 0));
      FrameShow(line, text != 0);
    }
  }

  // The missing entry is logged here and not in Counts or Description, so one Refresh reports it
  // once.
  void Leader() {
    const FrameId           t = FrameGetChild(m_frame, kLeader);
    const PartySearchEntry* e = PartyCliSearchGetEntry(m_id);
    if (!t)
      return;
    if (!e) {
      LogMsg(1, "Party search: entry %u is not held by the party client", m_id);
      CtlTextSetCodedText(t, TextEncode(PT_SEARCH_TEXT_UNKNOWN));
      return;
    }
    // PtSearchBoundName is given the limit without the terminator, hence the extra element.
    wchar_t name[PT_SEARCH_LEADER_CHARS + 1];
    PtSearchBoundName(e->leaderName, PT_SEARCH_LEADER_CHARS, name);
    CtlTextSetCodedText(t, TextEncodeF(kTextLeader, TEXT_PARAM_SEG1,
                                       GmProfessionText(e->attr1, e->attr2, (int32_t)e->attr3), TEXT_PARAM_STR1 + 1,
                                       name, 0));
  }

  // The tip is this same proc with kTipStyle and the same id, so it builds itself from the
  // client's current data. The m_tip test stops a tip from getting a tip of its own.
  void Tip() {
    if (!m_tip)
      FrameSetTip(m_frame, kTipStyle, PtSearchPartyProc, reinterpret_cast<const void*>(uintptr_t(m_id)), 0);
  }

  // Ends by invalidating the layout, because new texts can change the measured heights and the
  // description or marks line may have been shown or hidden.
  void Refresh(bool all) {
    Colours();
    Counts();
    District();
    Description();
    Mark();
    Leader();
    if (all)
      Tip();
    FrameInvalidateLayout(m_frame);
  }

  // Bit 1 stands for the counts and bit 2 for the description, so 3 updates both. A value of 0
  // means the change is unspecified and everything is rebuilt.
  void Changed(uint32_t bits) {
    if (!bits) {
      Refresh(true);
      return;
    }
    if (bits & 1)
      Counts();
    if (bits & 2)
      Description();
    Tip();
  }

  // A tip stacks its lines downward from the top edge, with y growing upward. At height 100, with
  // a leader 20 high, no marks line and a font height of 12, the leader starts at 80, the gap
  // brings the top to 68, and counts 14 high start at 54.
  void OnArrange(FrameArrangeRecord* a) override {
    if (m_tip) {
      float top = a->clientHeight;
      // The -1 is no child code but a blank line of one font height, placed after the marks line
      // whether or not that is shown. OnMeasure starts its height with the same amount, so the two
      // must stay in step.
      for (int32_t code : std::initializer_list<int32_t>{kLeader, kMarks, -1, kCounts, kDistrict, kDesc}) {
        if (code < 0) {
          top -= FrameGetFontHeight(m_frame);
          continue;
        }
        const FrameId f = FrameGetChild(m_frame, code);
        if (!ptform::Shown(f))
          continue;
        const FramePoint s = ptform::MeasureOf(f, a->clientWidth, 0);
        FrameSetRectOrigin(f, FramePoint{0, top - s.y}, FramePoint{a->clientWidth, s.y});
        top -= s.y;
      }
      return;
    }
    if (FrameId sel = FrameGetChild(m_frame, kSel))
      FrameSetRectOrigin(sel, FramePoint{0, 2}, FramePoint{a->clientWidth, a->clientHeight > 4 ? a->clientHeight - 4 : 0});
    // Leaves 4 free at the bottom and top. In a row 24 high h is 16, and a text 12 high lands at 4
    // + (16 - 12) / 2 = 6, centred. The lambda takes x by reference, so x has to be advanced
    // between the calls.
    const float h = a->clientHeight - 8 > 0 ? a->clientHeight - 8 : 0;
    float       x = 4;
    auto        place = [&](int32_t code, float w) {
      const FrameId f = FrameGetChild(m_frame, code);
      if (!f)
        return;
      const FramePoint s = ptform::MeasureOf(f, w, 0);
      FrameSetRectOrigin(f, FramePoint{x, 4 + (h - s.y) / 2}, FramePoint{w, s.y});
    };
    place(kMark, 32);
    x += 32 + 2;
    place(kLeader, 200);
    x += 200 + 2;
    place(kCounts, 50);
    x += 52;
    place(kDistrict, 60);
    x += 62;
    // By now x is 354. In a row 500 wide the description gets 142, which leaves 4 free at the
    // right edge; a row too narrow gives 0 and not a negative width.
    place(kDesc, a->clientWidth - 4 - x > 0 ? a->clientWidth - 4 - x : 0);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    if (!m_tip) {
      m->size[0] = m->availWidth;
      m->size[1] = kHeight;
      return;
    }
    // A tip is at most 400 wide: 300 available gives 300, while 0 or 900 gives 400. The lines are
    // measured at this final width, because wrapped texts grow taller as it shrinks.
    const float w = m->availWidth > 0 && m->availWidth < 400 ? m->availWidth : 400;
    float       h = FrameGetFontHeight(m_frame);
    for (int32_t code : {kLeader, kMarks, kCounts, kDistrict, kDesc})
      if (ptform::Shown(FrameGetChild(m_frame, code)))
        h += ptform::MeasureOf(FrameGetChild(m_frame, code), w, 0).y;
    m->size[0] = w;
    m->size[1] = h;
  }

  uint32_t m_id = 0, m_marks = 0;
  bool     m_tip = false, m_selected = false;
};

CSearchParty* PartyOf(const FrameMsgHdr* hdr) { return static_cast<CSearchParty*>(UiCtlInstanceGet(hdr)); }

}  // namespace

// Reports a press of button 0 as a selection, followed by the double click if it was one. Handling
// the selection may destroy the frame, so it is checked before the second notification. No id is
// passed; the receiver tells the item by the child it came from.
void PtSearchItemPressed(FrameId frame, const FrameMouseMsg* press) {
  if (!press || press->button != 0)
    return;
  FrameNotify(frame, PT_SEARCH_NOTIFY_SELECT, 0, nullptr);
  if (press->doubleClick && FrameIsValid(frame))
    FrameNotify(frame, PT_SEARCH_ITEM_NOTIFY_DOUBLE, 0, nullptr);
}

void PtSearchItemHover(FrameId frame, int32_t highlight, uint32_t entered) {
  if (FrameId sel = FrameGetChild(frame, highlight))
    FrameSendMessage(sel, GM_SELECTION_MSG_HOVER, ptform::Word(entered), nullptr);
}

// Maps the middle of the frame to screen coordinates and lets PtSearchTipSideOf choose the tip's
// two placement values from its x against the screen width. The vertical position plays no part.
void PtSearchTipSide(FrameId frame, const FrameMovedRecord& placed) {
  FramePoint centre = {0, 0}, screen = {0, 0};
  FrameMapPoint(&centre, frame, FramePoint{placed.width / 2, placed.height / 2}, 0);
  FrameGetScreenSize(&screen);
  uint32_t a = 0, b = 0;
  PtSearchTipSideOf(centre.x, screen.x, &a, &b);
  FrameSetTipParams(frame, a, b, FramePoint{0, 0});
}

int PtSearchPartyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CSearchParty* p = PartyOf(hdr);
    switch (hdr->msgId) {
      case PT_SEARCH_ITEM_MSG_DESELECT: p->Select(false); return 1;
      case PT_SEARCH_ITEM_MSG_SELECT: p->Select(true); return 1;
      case PT_SEARCH_ENTRY_MSG_COUNTS: p->Counts(); return 1;
      case PT_SEARCH_ENTRY_MSG_REFRESH: p->Refresh(true); return 1;
      // The second word is not read here. Value and mask go to SetMarks, which ignores a change
      // that leaves the marks as they were.
      case PT_SEARCH_ENTRY_MSG_MARKS:
        if (data) {
          const uint32_t* w = static_cast<const uint32_t*>(data);  // {id, ·, value, mask}
          p->SetMarks(w[2], w[3]);
        }
        return 1;
      // Null data becomes 0, which Changed takes as a request to rebuild everything.
      case PT_SEARCH_ENTRY_MSG_CHANGED: p->Changed(data ? *static_cast<const uint32_t*>(data) : 0); return 1;
      case PT_SEARCH_ENTRY_MSG_GET_MARKS:
        if (result)
          *static_cast<uint32_t*>(result) = p->Marks();
        return 1;
      case kMsgRedecode: p->Description(); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CSearchParty>);
}
