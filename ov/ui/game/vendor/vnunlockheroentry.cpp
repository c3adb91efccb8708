// The hero unlock list's entry: the hero's name with its profession and its
// price, coloured by the selection, by the player's reward points and by
// whether the hero is unlocked already.
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"

namespace {

// Shows one hero as a row with name, profession and price. OnCreate() copies what it needs from
// the record into m_def, and later calls work from that copy. Selection changes go through
// Select(), which colours the name and sets the highlight; unlocking and point changes go through
// RefreshPrice(). Clicks are reported to the parent as notifications, and the row does not select
// itself but waits for the select message.
enum : int32_t { ENTRY_NAME = 0, ENTRY_PRICE = 2, ENTRY_HIGHLIGHT = 3 };
enum : uint32_t { TEXT_NAME = 56262, TEXT_EFFECTS = 64, STAT_REWARD_POINTS = 11 };

// Clamped because a negative stat would turn into a huge amount: -5 would become 4294967291.
uint32_t Points() {
  const int32_t v = CharCliGetStat(STAT_REWARD_POINTS);
  return v > 0 ? (uint32_t)v : 0;
}

class CVnUnlockHeroEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VnHeroRecord* record = create ? (const VnHeroRecord*)create->createParam : nullptr;
    // Without a record m_def stays all zero.
    if (record) {
      const ConstHero* row = VnUnlockHeroListed(record->words[0]) ? ConstHeroGetClientData(record->words[0]) : nullptr;
      // The braces fill VnHeroDef in its member order, so a change there has to be followed here.
      // A hero without a row gets price 0.
      m_def = {record->words[0], VnUnlockHeroProfession(record->words[3]), record->words[6], record->words[5],
               row ? row->price : 0, record->words[8]};
    }
    FrameId name  = FrameCreate(m_frame, 0x20300, ENTRY_NAME, CtlTextProc, 0, L"TxtName");
    FrameId price = FrameCreate(m_frame, 0x80300, ENTRY_PRICE, CtlTextProc, 0, L"TxtPrice");
    for (FrameId text : {name, price})
      if (text)
        CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, TEXT_EFFECTS);
    if (FrameId highlight = FrameCreate(m_frame, 0, ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr))
      FrameSetLayer(highlight, -1);
    // The lookup is made when there is a name frame to fill and the id is a listed one; otherwise
    // the name stays empty.
    if (const ConstHero* row = name && VnUnlockHeroListed(m_def.hero) ? ConstHeroGetClientData(m_def.hero) : nullptr) {
      // A hero without a profession shows its name alone.
      CArray<wchar_t> first;
      // The coded hero name gets a buffer of its own, because the profession's name is encoded as
      // well before both are joined.
      TextAppendCodedTo(&first, TextEncode(row->name));
      if (m_def.profession < VN_PROFESSION_NONE)
        CtlTextSetCodedText(name, TextEncodeF(TEXT_NAME, TEXT_PARAM_SEG1, first.Ptr(), TEXT_PARAM_SEG1 + 1,
                                              TextEncode(ConstCharGetProfessionName(m_def.profession)), 0));
      else
        CtlTextSetCodedText(name, first.Ptr());
    }
    // Needs the children from above. RefreshPrice() then writes the price text for the first time,
    // as m_priceSet is still false.
    Select(false);
    RefreshPrice();
    FrameRegisterMessage(m_frame, CHAR_UI_STAT);
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, CHAR_UI_STAT); }

  // Two text lines and 6 units of margin: a font height of 14 gives 34. OnArrange() takes the 6
  // off again, 3 below and 3 above the name.
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    m->size[1] = 2 * FrameGetFontHeight(FrameGetChild(m_frame, ENTRY_NAME)) + 6;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    const float w = a->clientWidth > 0 ? a->clientWidth : 0, h = a->clientHeight > 0 ? a->clientHeight : 0;
    if (FrameId f = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      FrameSetRect(f, FramePoint{0, 0}, FramePoint{w, h}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    // The price at the right, the name in the rest.
    FramePoint price = {0, 0};
    // Measured first because the name's width depends on it; without a price frame its size stays
    // 0 and the name gets that room.
    if (FrameId f = FrameGetChild(m_frame, ENTRY_PRICE)) {
      FrameMeasureUnbounded(&price, f);
      // With a width of 200 and a price 50 wide, the price starts at 146 and the name, from 4 with
      // width 138, ends at 142, which leaves 4 units between them.
      const float x = w - price.x - 4 > 0 ? w - price.x - 4 : 0;
      FrameSetRect(f, FramePoint{x, (h - price.y) / 2}, price, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    if (FrameId f = FrameGetChild(m_frame, ENTRY_NAME)) {
      const float nw = w - price.x - 12;
      FrameSetRect(f, FramePoint{4, 3}, FramePoint{nw > 0 ? nw : 0, h > 6 ? h - 6 : 0},
                   FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (!mouse || mouse->button != 0)
      return;
    // The frame id is copied because the parent's answer to the first notification may destroy
    // this row. After it the code uses the local and asks FrameIsValid() before notifying again.
    const FrameId frame = m_frame;
    FrameNotify(frame, VN_HERO_ENTRY_NOTIFY_SELECT, 0, nullptr);
    if ((mouse->doubleClick & 1) && FrameIsValid(frame))
      FrameNotify(frame, VN_HERO_ENTRY_NOTIFY_ACTIVATE, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    if (FrameId hl = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      FrameSendMessage(hl, GM_SELECTION_MSG_HOVER, (void*)(uintptr_t)entered, nullptr);
  }

  // Returns whether the message was handled; on false the procedure passes it on to the instance
  // base.
  bool OnMessage(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case VN_HERO_ENTRY_MSG_DESELECT:
      case VN_HERO_ENTRY_MSG_SELECT: Select(msgId == VN_HERO_ENTRY_MSG_SELECT); return true;
      case VN_HERO_ENTRY_MSG_GET_DEF:
        if (result)
          *static_cast<VnHeroDef*>(result) = m_def;
        return true;
      case VN_HERO_ENTRY_MSG_UNLOCKED:
        // Changes the flag in the row's own copy, so a later GET_DEF reports the hero as unlocked
        // too.
        m_def.flags |= VN_HERO_FLAG_UNLOCKED;
        RefreshPrice();
        return true;
      case CHAR_UI_STAT:
        // The changed stat's id comes as the pointer value, not behind it.
        if ((uint32_t)(uintptr_t)data == STAT_REWARD_POINTS)
          RefreshPrice();
        return true;
      default: return false;
    }
  }

 private:
  bool Unlocked() const { return (m_def.flags & VN_HERO_FLAG_UNLOCKED) != 0; }

  void Select(bool on) {
    const uint32_t colour = VnUnlockHeroNameColour(on);
    if (FrameId name = FrameGetChild(m_frame, ENTRY_NAME))
      CtlTextSetColor(name, &colour);
    if (FrameId hl = FrameGetChild(m_frame, ENTRY_HIGHLIGHT))
      CtlSendValue(hl, GM_SELECTION_MSG_SET, on ? 1 : 0);
  }

  // The text is written and a new layout asked for on the first call and when the hero turns
  // unlocked. A mere change of points ends in the colour lines at the bottom, so it costs no
  // layout.
  void RefreshPrice() {
    FrameId price = FrameGetChild(m_frame, ENTRY_PRICE);
    if (!price)
      return;
    const bool unlocked = Unlocked();
    if (unlocked != m_shownUnlocked || !m_priceSet) {
      CtlTextSetCodedText(price, unlocked ? TextEncode(VN_TEXT_HERO_UNLOCKED)
                                          : TextEncodeF(VN_TEXT_HERO_COST, TEXT_PARAM_NUM1, m_def.cost, 0));
      m_shownUnlocked = unlocked;
      m_priceSet      = true;
      FrameInvalidateLayout(m_frame);
    }
    const uint32_t colour = VnUnlockHeroPriceColour(unlocked, Points(), m_def.cost);
    CtlTextSetColor(price, &colour);
  }

  VnHeroDef m_def           = {};
  // The state the price text was last written for.
  bool      m_shownUnlocked = false;
  // Tells the first call apart: a locked hero has the same false as m_shownUnlocked at the start,
  // so without this flag its price text would not be written.
  bool      m_priceSet      = false;
};

}  // namespace

// Messages from FRAME_MSG_EX up are offered to the row first; those it does not know, and all that
// come before the instance exists, go to the base procedure.
int VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param && hdr->msgId >= FRAME_MSG_EX &&
      static_cast<CVnUnlockHeroEntry*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnUnlockHeroEntry>);
}
