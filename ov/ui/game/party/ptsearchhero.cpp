// The hero and henchman entries of the party search (PtSearchHeroProc,
// PtSearchHenchmanProc): a name line with professions and level, and text
// 57760 while the hero or henchman is in the own party. A hero the player's
// hero data does not hold shows text 3 (logged).
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptutil.h"

namespace {

enum : int32_t { kName = 0, kInParty = 1, kSel = 2 };
enum : uint32_t { kTextLine = 1222, kTextInParty = 57760 };
constexpr float kHeight = 24;

class CSearchMember : public CUiCtlInstance {
 public:
  explicit CSearchMember(bool hero) : m_hero(hero) {}
  void OnCreate(FrameCreateRecord* c) override {
    // The create parameter is the id of the hero or henchman this entry stands for; Line looks
    // everything else up from it.
    m_id            = c ? (uint32_t)c->createParam : 0;
    const FrameId f = m_frame;
    const FrameId name = FrameCreate(f, 0x80000, kName, CtlTextProc, 0, nullptr);
    if (FrameId in = FrameCreate(f, 0x80000, kInParty, CtlTextProc, 0, nullptr)) {
      CtlTextSetCodedText(in, TextEncode(kTextInParty));
      // Hidden until PT_SEARCH_MEMBER_MSG_IN_PARTY sets flag 1.
      FrameShow(in, false);
    }
    // The lower layer puts the selection frame behind the texts.
    if (FrameId sel = FrameCreate(f, 0, kSel, GmCtlSelectionProc, 0, nullptr))
      FrameSetLayer(sel, -1);
    // The children give up the mouse entirely, so that presses and hovering reach the entry and
    // not the text under the pointer.
    for (int32_t code : {kName, kInParty, kSel})
      if (FrameId c = FrameGetChild(f, code))
        FrameSetMouseFlags(c, 0, ~0u);
    FrameSetMouseFlags(f, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
    if (name)
      CtlTextSetCodedText(name, Line());
    Colours();
  }

  const wchar_t* Line() const {
    // A henchman's name is already coded text and goes in as a segment; without a name the unknown
    // text takes its place.
    if (!m_hero)
      return TextEncodeF(kTextLine, TEXT_PARAM_SEG1, GmAgentProfessionText(m_id, true), TEXT_PARAM_SEG1 + 1,
                         CharCliGetCharacterName(m_id) ? CharCliGetCharacterName(m_id) : TextEncode(PT_SEARCH_TEXT_UNKNOWN),
                         0);
    const CharCliHeroData* data = CharCliGetHeroData(m_id);
    const CharCliPoolHero* pool = nullptr;
    // A hero's line has two sources: the pool gives the professions, the hero data the name and
    // level. A hero missing from the pool is still shown, with professions 0.
    uint32_t               cursor = 0;
    while (const CharCliPoolHero* h = CharCliHeroEnumPool(&cursor))
      if (h->hero == m_id) {
        pool = h;
        break;
      }
    if (!data) {
      LogMsg(1, "Party search: hero %u has no hero data", m_id);
      return TextEncode(PT_SEARCH_TEXT_UNKNOWN);
    }
    const wchar_t* prof = GmProfessionText(pool ? pool->primary : 0, pool ? pool->secondary : 0, (int32_t)data->level);
    wchar_t        name[CHAR_HERO_NAME_CHARS + 1];
    uint32_t       n = 0;
    // The stored name may fill all its characters without a terminator, so the copy is bounded.
    for (; n < CHAR_HERO_NAME_CHARS && data->name[n]; ++n)
      name[n] = data->name[n];
    name[n] = 0;
    // Unlike a henchman's, this name is plain characters and goes in as a string parameter.
    return TextEncodeF(kTextLine, TEXT_PARAM_SEG1, prof, TEXT_PARAM_STR1 + 1, name, 0);
  }

  void Colours() {
    // Being in the party greys the name and being selected brightens it. With both flags (3) the
    // name and the in-party text are both 0xFFB4B4B4; with neither, the name is 0xFFF0F0F0.
    const bool in  = m_flags & 1, sel = (m_flags & 2) != 0;
    uint32_t   c   = sel ? (in ? 0xFFB4B4B4u : 0xFFFFEAB8u) : (in ? 0xFFA0A0A0u : 0xFFF0F0F0u);
    uint32_t   c2  = sel ? 0xFFB4B4B4u : 0xFFA0A0A0u;
    if (FrameId s = FrameGetChild(m_frame, kSel))
      FrameSendMessage(s, 71, ptform::Word(sel), nullptr);
    if (FrameId n = FrameGetChild(m_frame, kName))
      CtlTextSetColor(n, &c);
    if (FrameId t = FrameGetChild(m_frame, kInParty))
      CtlTextSetColor(t, &c2);
  }
  void SetFlag(uint32_t bit, bool on) {
    // Changes one flag and leaves the other: clearing 2 in flags 3 leaves 1, so a deselected
    // member is still marked as in the party.
    m_flags = on ? m_flags | bit : m_flags & ~bit;
    if (bit == 1)
      if (FrameId t = FrameGetChild(m_frame, kInParty))
        FrameShow(t, on);
    Colours();
    // The in-party text is placed only while shown: the entry is arranged
    // again (invalidating its layout alone would leave the text at the
    // entry's origin, over the name).
    FrameInvalidateSize(m_frame);
  }
  bool InParty() const { return m_flags & 1; }

  void OnMouseDown(FrameMouseMsg* m) override { PtSearchItemPressed(m_frame, m); }
  void OnMouseHover(uint32_t entered) override { PtSearchItemHover(m_frame, kSel, entered); }
  void OnPlaced(FrameMovedRecord* m) override {
    if (m_hero && m)
      PtSearchTipSide(m_frame, *m);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId sel = FrameGetChild(m_frame, kSel))
      FrameSetRectOrigin(sel, FramePoint{0, 2}, FramePoint{a->clientWidth, a->clientHeight > 4 ? a->clientHeight - 4 : 0});
    // With the entry's height of 24, h is 16, and a text 12 high stands at y = 4 + 2 = 6.
    const float h     = a->clientHeight - 8 > 0 ? a->clientHeight - 8 : 0;
    float       right = a->clientWidth - 4;
    const FrameId in  = FrameGetChild(m_frame, kInParty);
    if (ptform::Shown(in)) {
      const FramePoint s = ptform::MeasureOf(in, 0, 0);
      FrameSetRectOrigin(in, FramePoint{right - s.x, 4 + (h - s.y) / 2}, s);
      // The name ends where the in-party text begins. In a width of 200 with that text 50 wide,
      // the text starts at 146 and the name runs from 4 for 142, so a long name cannot cover it.
      right -= s.x;
    }
    if (FrameId name = FrameGetChild(m_frame, kName)) {
      const float      w = right - 4 > 0 ? right - 4 : 0;
      const FramePoint s = ptform::MeasureOf(name, w, 0);
      FrameSetRectOrigin(name, FramePoint{4, 4 + (h - s.y) / 2}, FramePoint{w, s.y});
    }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    if (m->size) {
      m->size[0] = m->availWidth;
      m->size[1] = kHeight;
    }
  }

  bool     m_hero;
  // Flag 1 means in the party, flag 2 means selected.
  uint32_t m_id = 0, m_flags = 0;
};

CUiCtlInstance* NewHero() { return new CSearchMember(true); }
CUiCtlInstance* NewHenchman() { return new CSearchMember(false); }

// Shared by both kinds of entry. The owning list sets the flags through these messages and can ask
// for the party state back; make decides which kind is created.
int MemberProc(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*make)()) {
  if (hdr->param && *hdr->param) {
    auto* m = static_cast<CSearchMember*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case PT_SEARCH_ITEM_MSG_DESELECT: m->SetFlag(2, false); return 1;
      case PT_SEARCH_ITEM_MSG_SELECT: m->SetFlag(2, true); return 1;
      case PT_SEARCH_MEMBER_MSG_IN_PARTY: m->SetFlag(1, data && *static_cast<const uint32_t*>(data)); return 1;
      case PT_SEARCH_MEMBER_MSG_GET_IN_PARTY:
        if (result)
          *static_cast<uint32_t*>(result) = m->InParty();
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, make);
}

}  // namespace

// Differs from the henchman procedure in the creating function alone, which sets m_hero and with
// it the source of the name line and the tip placement.
int PtSearchHeroProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return MemberProc(hdr, data, result, NewHero);
}
int PtSearchHenchmanProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return MemberProc(hdr, data, result, NewHenchman);
}
