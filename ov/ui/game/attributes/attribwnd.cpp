// The attributes window: the controlled character's doll, name and
// professions, the stats panel (experience bar between two character
// statistics) and the tabbed pages (account, faction standing, titles). The
// window remembers the page selected when it closed.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attribint.h"
#include "ov/ui/game/attributes/attribrules.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// Child codes are looked up within one parent, so the same number can serve in several frames:
// WND_STATS, STATS_BAR and STAT_CONTROL are all 0.
enum : int32_t { WND_STATS = 0, WND_DOLL = 1, WND_PAGES = 2, WND_NAME = 3, WND_PROFESSIONS = 4 };
enum : int32_t { STATS_BAR = 0, STATS_LEFT = 1, STATS_RIGHT = 2, STAT_CONTROL = 0 };
enum : int32_t { PAGE_ACCOUNT = 0, PAGE_FACTIONS = 1, PAGE_TITLES = 2 };
enum : uint32_t {
  UI_STAT = CHAR_UI_STAT,
  TEXT_PROFESSIONS = 767,
  TEXT_EXPERIENCE  = 776,
  TEXT_EXP_TIP     = 774,
  TEXT_EXP_TIP_HIGH = 775,
  TEXT_FACTIONS    = 27539,
  TEXT_TITLES      = 27540,
  TEXT_ACCOUNT     = 61659,
  PAGES_MSG_GET_CURRENT = 73,
  PAGES_MSG_SELECT      = 77,
  BAR_SKIN         = 4,
  STAT_LEFT_ID     = 9,
  STAT_RIGHT_ID    = 13,
  STAT_RIGHT_MAX   = 14,
  TEXT_NONE_STAT   = 3,
};
constexpr float kDoll = 52;

// One value shared by every window instance. Remember() writes it, and only with a code from
// PAGE_ACCOUNT to PAGE_TITLES, so OnCreate can select it without a check.
int32_t s_rememberedPage = PAGE_ACCOUNT;

// ---------------------------------------------------------------------------
// The character-stat control.

class StatTip : public CUiTipSource {
 public:
  explicit StatTip(uint32_t stat) : m_stat(stat) {}
  // The statistics are read on each call, so the text holds the numbers of that moment and the
  // object keeps only the statistic's index.
  const wchar_t* GetText() override {
    if (m_stat == STAT_LEFT_ID)
      return TextEncode(769);
    if (m_stat == STAT_RIGHT_ID) {
      // With 12 of 40 the parameters are 28, what is left up to the maximum, and 40.
      const int32_t have = CharCliGetStat(STAT_RIGHT_ID), most = CharCliGetStat(STAT_RIGHT_MAX);
      return TextEncodeF(773, TEXT_PARAM_NUM1, (uint32_t)(most - have), TEXT_PARAM_NUM1 + 1, (uint32_t)most, 0);
    }
    return TextEncode(TEXT_NONE_STAT);
  }
  // Only the right statistic's tip contains numbers, so only it can go stale. It depends on two
  // statistics, and a change of either one must refresh it.
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    const uint32_t changed = AttribWord(data);
    return m_stat == STAT_RIGHT_ID && hdr->msgId == UI_STAT && (changed == STAT_RIGHT_ID || changed == STAT_RIGHT_MAX);
  }
  // IsAffectedBy tests for this same message; a tip that depends on another message needs it in
  // both places.
  void GetMessages(CArray<uint32_t>* ids) override { *ids->New() = UI_STAT; }

 private:
  uint32_t m_stat;
};
// The base leads, so one block serves as the UiTipSourceParam that UiTipSourceProc is given and as
// the StatTipParam that MakeStatTip casts back to. The caller passes the size of the whole struct,
// or the statistic would be cut off.
struct StatTipParam {
  UiTipSourceParam base;
  uint32_t         stat;
};
CUiTipSource* MakeStatTip(const void* p) { return new StatTip(static_cast<const StatTipParam*>(p)->stat); }

class CCharStat : public CAttribPanel {
 public:
  // The inner control must exist before Update(), which finds it by its child code. Update() fills
  // in the first number; later ones arrive through the registered message.
  void OnCreate(FrameCreateRecord* create) override {
    // The statistic is the caller's; an unknown one is logged and shown as
    // text 3 rather than read past the statistics.
    m_stat = (uint32_t)create->createParam;
    ASSERTMSG(m_stat < CHAR_STATS, "m_charStat < CHAR_STATS");
    FrameId control = FrameCreate(m_frame, 0, STAT_CONTROL, UiCtlStatProc, 0, nullptr);
    uint32_t label  = TEXT_NONE_STAT;
    if (m_stat == STAT_LEFT_ID)
      label = 768;
    else if (m_stat == STAT_RIGHT_ID)
      label = 772;
    else
      LogMsg(2, "GmCharStat has no name for stat %u.", m_stat);
    if (control)
      FrameSendMessage(control, UI_STAT_MSG_SET_NAME, const_cast<wchar_t*>(TextEncode(label)), nullptr);
    Update();
    const StatTipParam tip = {{MakeStatTip}, m_stat};
    FrameSetTip(m_frame, 0, UiTipSourceProc, &tip, sizeof(tip));
    FrameRegisterMessage(m_frame, UI_STAT);
  }
  // The message is sent for every statistic, with the changed one in its first word, so the others
  // are passed over here.
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (msg == UI_STAT && AttribWord(data) == m_stat)
      Update();
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId c = FrameGetChild(m_frame, STAT_CONTROL))
      FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  // The control takes the size of its inner control, or 0 by 0 if that could not be created.
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint s = {0, 0};
    if (FrameId c = FrameGetChild(m_frame, STAT_CONTROL))
      FrameMeasure(&s, c, FramePoint{m->availWidth, m->availHeight});
    m->size[0] = s.x;
    m->size[1] = s.y;
  }

 private:
  // The number travels inside the message's pointer argument. The cast goes through the signed
  // intptr_t, so a negative statistic keeps its sign.
  void Update() {
    if (FrameId c = FrameGetChild(m_frame, STAT_CONTROL))
      FrameSendMessage(c, UI_STAT_MSG_SET_NUMBER, reinterpret_cast<void*>((intptr_t)CharCliGetStat(m_stat)), nullptr);
  }
  uint32_t m_stat = 0;
};

// ---------------------------------------------------------------------------
// The stats panel.

struct Step {
  uint32_t e, start, term;
};
// The bar and its tip both start from here, so they work from the same experience and bounds.
// Nothing is cached: each call asks for the bounds of the experience it has just read.
Step CurrentStep() {
  Step s = {(uint32_t)CharCliGetStat(ATTRIB_STAT_EXPERIENCE), 0, 0};
  CharDataGetSkillExperienceBounds(s.e, &s.start, &s.term);
  return s;
}

class ExpTip : public CUiTipSource {
 public:
  // The number shown is what is missing to the end of the step: experience 2500 in 2000..5000
  // gives 3000 - 500 = 2500. An open step gives 1 - 1 = 0. The subtraction cannot wrap, because
  // the value is held within the maximum.
  const wchar_t* GetText() override {
    const Step     s    = CurrentStep();
    const AttribBar bar = AttribExperienceBar(s.e, s.start, s.term);
    // The other text starts at 20; at 19 the normal one is still used.
    const uint32_t text = CharCliGetStat(STAT_LEFT_ID) > 19 ? TEXT_EXP_TIP_HIGH : TEXT_EXP_TIP;
    return TextEncodeF(text, TEXT_PARAM_NUM1, bar.maximum - bar.value, 0);
  }
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    return hdr->msgId == UI_STAT && AttribWord(data) == ATTRIB_STAT_EXPERIENCE;
  }
  void GetMessages(CArray<uint32_t>* ids) override { *ids->New() = UI_STAT; }
};
CUiTipSource* MakeExpTip(const void*) { return new ExpTip; }

class CStatsPanel : public CAttribPanel {
 public:
  // The two side controls receive their statistic as the create parameter, and CCharStat then
  // keeps itself up to date. This panel follows only the experience, for the bar.
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0, STATS_LEFT, GmCharStatProc, STAT_LEFT_ID, nullptr);
    FrameCreate(m_frame, 0, STATS_RIGHT, GmCharStatProc, STAT_RIGHT_ID, nullptr);
    if (FrameId bar = FrameCreate(m_frame, 0, STATS_BAR, UiCtlProgressStatProc, 0, nullptr)) {
      FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, reinterpret_cast<void*>((uintptr_t)BAR_SKIN), nullptr);
      FrameSetMouseFlags(bar, ~0u, 0);
      const UiTipSourceParam tip = {MakeExpTip};
      FrameSetTip(bar, 0, UiTipSourceProc, &tip, sizeof(tip));
    }
    Update();
    FrameRegisterMessage(m_frame, UI_STAT);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (msg == UI_STAT && AttribWord(data) == ATTRIB_STAT_EXPERIENCE)
      Update();
    return false;
  }
  // The controls' row: a line of the panel's font, each control a third of
  // the width (their texts decode later: sizes from them would move them).
  float ControlsHeight() const { return FrameGetFontHeight(m_frame) + 4; }
  // At a width of 300 the left control covers 0 to 100 and the right one 200 to 300, with the
  // middle third left empty. The bar takes the full width and all the height below that row.
  void OnArrange(FrameArrangeRecord* a) override {
    FrameId     left = FrameGetChild(m_frame, STATS_LEFT), right = FrameGetChild(m_frame, STATS_RIGHT);
    const float controls = ControlsHeight(), w = a->clientWidth / 3;
    if (left)
      PlaceTop(left, 0, 0, w, controls, a->clientHeight);
    if (right)
      PlaceTop(right, a->clientWidth - w, 0, w, controls, a->clientHeight);
    if (FrameId bar = FrameGetChild(m_frame, STATS_BAR))
      PlaceTop(bar, 0, controls, a->clientWidth, a->clientHeight - controls, a->clientHeight);
  }
  // The panel claims all the width offered. Its height is the controls' row plus the bar, which
  // counts as at least 16 even when it measures less or is absent.
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint b = {0, 0};
    if (FrameId c = FrameGetChild(m_frame, STATS_BAR))
      FrameMeasure(&b, c, FramePoint{m->availWidth, 0});
    m->size[0] = m->availWidth;
    m->size[1] = ControlsHeight() + (b.y < 16 ? 16 : b.y);
  }

 private:
  void Update() {
    FrameId bar = FrameGetChild(m_frame, STATS_BAR);
    if (!bar)
      return;
    const Step      s = CurrentStep();
    const AttribBar v = AttribExperienceBar(s.e, s.start, s.term);
    // The bar hides bad values by clamping, so they are logged here from the raw numbers. A step
    // turned round is always reported, as any experience is then below start or above term. An
    // open step has no end to exceed and is left out.
    if (s.term != 0xFFFFFFFF && (s.e < s.start || s.e > s.term))
      LogMsg(2, "Attributes: experience %u outside its step %u..%u", s.e, s.start, s.term);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, reinterpret_cast<void*>((uintptr_t)v.maximum), nullptr);
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, reinterpret_cast<void*>((uintptr_t)v.value), nullptr);
    // The caption shows the experience as received, not the clamped value, so it can differ from
    // the bar when the step does not fit.
    FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED,
                     const_cast<wchar_t*>(TextEncodeF(TEXT_EXPERIENCE, TEXT_PARAM_NUM1, s.e, 0)), nullptr);
  }
};

int AttribStatsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CStatsPanel>(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The account page.

const CharCliAccountName* Account() { return CharCliGetAccountNameData(); }

// Update() reads values[word - 1], so word 5 means values[4]. It does not test for 0, so each
// entry of the table needs a word of at least 1.
struct StatRowKind {
  uint32_t label, tip, word;  // word: 1-based statistic word of the record; 0 none
};
// The index is the row kind that CStatGroup passes as create parameter, so reordering the entries
// changes which rows the groups show. Kind 3 also has its own text for zero in CStatRow::Update().
const StatRowKind kStatRows[6] = {
    {68595, 68596, 5}, {61663, 63127, 2}, {68598, 68599, 6}, {59949, 63129, 4}, {59950, 63130, 3}, {61664, 63131, 1},
};
enum : uint32_t { TEXT_NONE = 100298, TEXT_ROW3_EMPTY = 63456 };

class CStatRow : public CAttribPanel {
 public:
  // A kind outside the table still makes a row, but with the TEXT_NONE label, no tip and no value.
  void OnCreate(FrameCreateRecord* create) override {
    m_kind           = (uint32_t)create->createParam;
    FrameId control  = FrameCreate(m_frame, 0, 0, UiCtlStatProc, 0, nullptr);
    const uint32_t label = m_kind < 6 ? kStatRows[m_kind].label : (uint32_t)TEXT_NONE;
    if (control)
      FrameSendMessage(control, UI_STAT_MSG_SET_NAME, const_cast<wchar_t*>(TextEncode(label)), nullptr);
    if (m_kind < 6) {
      // The encoded text is copied into a string to learn its length. The size passed is in bytes
      // and includes the terminator: 10 characters count as 11 times sizeof(wchar_t).
      const std::wstring tip = TextEncode(kStatRows[m_kind].tip);
      FrameSetTip(m_frame, 0, UiTipTextProc, tip.c_str(), (uint32_t)((tip.size() + 1) * sizeof(wchar_t)));
    }
    Update();
    FrameRegisterMessage(m_frame, CHAR_UI_ACCOUNT_NAME);
    FrameRegisterMessage(m_frame, CHAR_UI_ACCOUNT_VALUES);
  }
  // The name and the values are in one record, so either message calls for a fresh read.
  bool OnMessage(uint32_t msg, void*, void*) override {
    if (msg == CHAR_UI_ACCOUNT_NAME || msg == CHAR_UI_ACCOUNT_VALUES)
      Update();
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId c = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint s = {0, 0};
    if (FrameId c = FrameGetChild(m_frame, 0))
      FrameMeasure(&s, c, FramePoint{m->availWidth, 0});
    m->size[0] = s.x;
    m->size[1] = s.y;
  }

 private:
  // Does nothing while there is no account record; the row then keeps its label and is filled when
  // one of the registered messages arrives. An unknown kind stops here too, before it can index
  // the table.
  void Update() {
    FrameId control = FrameGetChild(m_frame, 0);
    const CharCliAccountName* a = Account();
    if (!control || m_kind >= 6 || !a)
      return;
    const uint32_t v = a->values[kStatRows[m_kind].word - 1];
    if (v) {
      FrameSendMessage(control, UI_STAT_MSG_SET_NUMBER, reinterpret_cast<void*>((intptr_t)v), nullptr);
    } else if (m_kind == 3) {
      FrameSendMessage(control, UI_STAT_MSG_SET_VALUE, const_cast<wchar_t*>(TextEncode(TEXT_ROW3_EMPTY)), nullptr);
    } else {
      // The null argument is the number 0 in the pointer's place, so the row shows a zero and does
      // not keep an earlier value.
      FrameSendMessage(control, UI_STAT_MSG_SET_NUMBER, nullptr, nullptr);
    }
  }
  uint32_t m_kind = 0;
};
int AttribStatRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CStatRow>(hdr, data, result);
}

class CStatGroup : public CAttribPanel {
 public:
  // Kind 0 lists rows 3, 4, 5 and 1 and kind 1 only row 2. Any other kind gets the TEXT_NONE
  // heading above an empty list.
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t kind = (uint32_t)create->createParam;
    const uint32_t heading = kind == 0 ? 68597 : kind == 1 ? 68600 : (uint32_t)TEXT_NONE;
    if (FrameId h = FrameCreate(m_frame, 0, 0, CtlTextProc, 0, nullptr)) {
      FrameSetTextStyle(h, 8);
      CtlTextSetCodedText(h, TextEncode(heading));
    }
    FrameId list = FrameCreate(m_frame, 0, 1, CtlFrameListProc, 0, nullptr);
    if (!list)
      return;
    // These are indices into kStatRows in the order shown. Each one serves twice below, as the
    // item's child code and as the create parameter that tells CStatRow its kind.
    static const uint32_t kRows0[] = {3, 4, 5, 1};
    if (kind == 0)
      for (uint32_t r : kRows0)
        CtlFrameListCreateItem(list, 0, (int32_t)r, AttribStatRowProc, r);
    else if (kind == 1)
      CtlFrameListCreateItem(list, 0, 2, AttribStatRowProc, 2);
  }
  // Stacks heading and list from the top, each at the full width and its own measured height.
  // OnMeasure adds up the same heights, so a gap added here must be added there as well.
  void OnArrange(FrameArrangeRecord* a) override {
    float y = 0;
    for (int32_t code : {0, 1})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, c, FramePoint{a->clientWidth, 0});
        PlaceTop(c, 0, y, a->clientWidth, s.y, a->clientHeight);
        y += s.y;
      }
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    float w = 0, h = 0;
    for (int32_t code : {0, 1})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint s = {0, 0};
        FrameMeasure(&s, c, FramePoint{m->availWidth, 0});
        w = s.x > w ? s.x : w;
        h += s.y;
      }
    m->size[0] = w;
    m->size[1] = h;
  }
};
int AttribStatGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CStatGroup>(hdr, data, result);
}

enum : int32_t { ACCOUNT_NAME = 1, ACCOUNT_NOTE = 2, ACCOUNT_GROUP = 4 };
enum : uint32_t { TEXT_NOTE = 59946, TEXT_NAME_LINE = 59947 };

class CAccountPage : public CAttribPanel {
 public:
  // The texts are set after all three children exist, because SetNote() and SetName() find theirs
  // by code. The group is created with kind 1, so the page shows the list with row 2.
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0, ACCOUNT_NOTE, CtlTextMlProc, 0, nullptr);
    FrameCreate(m_frame, 0, ACCOUNT_NAME, CtlTextMlProc, 0, nullptr);
    FrameCreate(m_frame, 0, ACCOUNT_GROUP, AttribStatGroupProc, 1, nullptr);
    SetNote();
    SetName();
    for (uint32_t id : {(uint32_t)CHAR_UI_ACCOUNT_NAME, (uint32_t)CHAR_UI_ACCOUNT_RENAMED, 0x10000039u, 0x100000C5u,
                        0x100000C0u})
      FrameRegisterMessage(m_frame, id);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    // The name and the note refresh separately. Message 0x100000C0 matters only when its first
    // word is 549; with another value it is ignored.
    if (msg == CHAR_UI_ACCOUNT_NAME || msg == CHAR_UI_ACCOUNT_RENAMED)
      SetName();
    else if (msg == 0x10000039u || msg == 0x100000C5u || (msg == 0x100000C0u && AttribWord(data) == 549))
      SetNote();
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override { Place(a->clientWidth, a->clientHeight, true); }
  void OnMeasure(FrameMeasureRecord* m) override {
    const FramePoint s = Place(m->availWidth, 0, false);
    m->size[0]         = s.x;
    m->size[1]         = s.y;
  }

 private:
  // Measuring and arranging share this walk, so the measured size always matches the layout; set
  // decides whether the children are moved. With a line of 12, a note of 30, the name hidden and a
  // group of 80, the group starts at 42 and the height is 134, as a line also follows the last
  // block.
  FramePoint Place(float width, float height, bool set) {
    const float line = FrameGetFontHeight(m_frame);
    float       y = 0, w = 0;
    for (int32_t code : {ACCOUNT_NOTE, ACCOUNT_NAME}) {
      FrameId c = FrameGetChild(m_frame, code);
      // A hidden text takes neither height nor gap, so what SetNote() and SetName() show or hide
      // decides where the rest goes.
      if (!c || !FrameIsVisible(c))
        continue;
      FramePoint s = {0, 0};
      FrameMeasure(&s, c, FramePoint{width, 0});
      if (set)
        PlaceTop(c, 0, y, width, s.y, height);
      y += s.y + line;
      w = s.x > w ? s.x : w;
    }
    if (FrameId g = FrameGetChild(m_frame, ACCOUNT_GROUP)) {
      FramePoint s = {0, 0};
      // The group is measured and placed at a fixed width of 120 whatever the page offers, and the
      // page reports at least that width.
      FrameMeasure(&s, g, FramePoint{120, 0});
      if (set)
        PlaceTop(g, 0, y, 120, s.y, height);
      y += s.y + line;
      w = 120 > w ? 120 : w;
    }
    return FramePoint{w, y};
  }
  // The note appears only if its encoded text passes validation; otherwise the frame is hidden and
  // keeps whatever text it had.
  void SetNote() {
    if (FrameId c = FrameGetChild(m_frame, ACCOUNT_NOTE)) {
      const wchar_t* text = TextEncode(TEXT_NOTE);
      const bool     has  = TextValidateCoded(text);
      FrameShow(c, has);
      if (has)
        CtlTextMlSetCodedText(c, text);
    }
  }
  // A missing record, a null name and an empty name all hide the line. The name is free text, so
  // it goes through TextCleanLiteral before it becomes a parameter of the coded text.
  void SetName() {
    FrameId c = FrameGetChild(m_frame, ACCOUNT_NAME);
    if (!c)
      return;
    const CharCliAccountName* a = Account();
    const bool has = a && a->displayName && a->displayName[0];
    FrameShow(c, has);
    if (has)
      CtlTextMlSetCodedText(c, TextEncodeF(TEXT_NAME_LINE, TEXT_PARAM_STR1, TextCleanLiteral(a->displayName), 0));
  }
};

// ---------------------------------------------------------------------------
// The window.

class CAttributesWnd : public CAttribPanel {
 public:
  // Every child is used only if its creation succeeded, so a failed one leaves a gap and not a
  // broken window. The controlled agent is read once here for the doll.
  void OnCreate(FrameCreateRecord*) override {
    const uint32_t agent = CharCliAgentGetControlled();
    FrameCreate(m_frame, 0, WND_STATS, AttribStatsProc, 0, nullptr);
    if (FrameId doll = FrameCreate(m_frame, 0, WND_DOLL, GmAgentDollProc, 0, nullptr)) {
      FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, reinterpret_cast<void*>((uintptr_t)agent), nullptr);
      const uint32_t framing[2] = {0, 1};
      FrameSendMessage(doll, AGENT_DOLL_MSG_FRAMING, const_cast<uint32_t*>(framing), nullptr);
      const uint32_t controls[3] = {0, 0, 14};
      FrameSendMessage(doll, AGENT_DOLL_MSG_CONTROLS, const_cast<uint32_t*>(controls), nullptr);
    }
    if (FrameId pages = FrameCreate(m_frame, 0, WND_PAGES, UiCtlPageProc, 0, nullptr)) {
      // The order of these calls is not the order of the codes: the account page is added last but
      // has code 0. The remembered page is a code, not a position.
      CtlPageAddPage(pages, TextEncode(TEXT_FACTIONS), 0, PAGE_FACTIONS, AttribFactionPageProc, 0);
      CtlPageAddPage(pages, TextEncode(TEXT_TITLES), 0, PAGE_TITLES, AttribTitlesPageProc, 0);
      // Static because the page gets its address as create parameter, and the struct must outlive
      // this call.
      static const CtlViewChildParam account = {0, AttribAccountPageProc, 0};
      CtlPageAddPage(pages, TextEncode(TEXT_ACCOUNT), 0x20000, PAGE_ACCOUNT, UiCtlViewProc, (uintptr_t)&account);
      // Selected after all three pages are added, since the remembered one may be any of them.
      FrameSendMessage(pages, PAGES_MSG_SELECT, reinterpret_cast<void*>((intptr_t)s_rememberedPage), nullptr);
    }
    if (FrameId name = FrameCreate(m_frame, 0, WND_NAME, CtlTextProc, 0, nullptr)) {
      FrameSetTextStyle(name, 8);
      const wchar_t* coded = CharCliGetPlayerName(MissionCliGetPlayerId());
      if (coded && coded[0])
        CtlTextSetCodedText(name, coded);
    }
    if (FrameId prof = FrameCreate(m_frame, 0, WND_PROFESSIONS, CtlTextProc, 0, nullptr))
      FrameSetTextStyle(prof, 7);
    Professions();
    FrameRegisterMessage(m_frame, ATTRIB_UI_PROFESSIONS);
  }
  // Profession messages name an agent; only those for the character controlled at that moment
  // change the text.
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (msg == ATTRIB_UI_PROFESSIONS && AttribWord(data) == CharCliAgentGetControlled())
      Professions();
    return false;
  }
  // The pages can go before the window's own OnDestroy runs, and the selection could then no
  // longer be asked for. It is therefore saved at this notice too; the later call changes nothing
  // if the child is already gone.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == WND_PAGES && n->notifyId == FRAME_NOTIFY_DESTROYING)
      Remember();
  }
  void OnDestroy() override { Remember(); }
  // Lays out from the top: the doll at the left with name and professions beside it, then the
  // stats, then the pages. At a width of 400 the texts start at 62 and are 338 wide; a window
  // narrower than that offset gives them width 0.
  void OnArrange(FrameArrangeRecord* a) override {
    FrameId doll = FrameGetChild(m_frame, WND_DOLL);
    const float H = a->clientHeight;
    if (doll)
      PlaceTop(doll, 0, 0, kDoll, kDoll, H);
    const float x = kDoll + 10, w = a->clientWidth - x > 0 ? a->clientWidth - x : 0;
    float       y = 8;
    // One line each, of its text style's font (the texts decode later).
    for (int32_t code : {WND_NAME, WND_PROFESSIONS})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        const float h = FrameGetFontHeight(c) + 2;
        PlaceTop(c, x, y, w, h, H);
        y += h + 6;
      }
    // Drops the gap after the last line and stays below the doll. Two lines with a font height of
    // 14 end at 46, so the doll's 52 counts; with a height of 20 they end at 58, which wins.
    y = y - 6 > kDoll ? y - 6 : kDoll;
    if (FrameId stats = FrameGetChild(m_frame, WND_STATS)) {
      FramePoint s = {0, 0};
      FrameMeasure(&s, stats, FramePoint{a->clientWidth, 0});
      PlaceTop(stats, 0, y + 2, a->clientWidth, s.y, H);
      y += 2 + s.y;
    }
    y += 4;
    // The pages get the height that remains, held at 0 when the parts above already fill the
    // window.
    if (FrameId pages = FrameGetChild(m_frame, WND_PAGES))
      FrameSetRectOrigin(pages, FramePoint{0, 0}, FramePoint{a->clientWidth, H - y > 0 ? H - y : 0});
  }

 private:
  // Without a pages frame the earlier choice stays, and so it does when the answer is outside the
  // three known codes.
  void Remember() {
    if (FrameId pages = FrameGetChild(m_frame, WND_PAGES)) {
      int32_t page = 0;
      FrameSendMessage(pages, PAGES_MSG_GET_CURRENT, nullptr, &page);
      if (page >= PAGE_ACCOUNT && page <= PAGE_TITLES)
        s_rememberedPage = page;
    }
  }
  void Professions() {
    FrameId text = FrameGetChild(m_frame, WND_PROFESSIONS);
    if (!text)
      return;
    const uint32_t agent = CharCliAgentGetControlled();
    const uint32_t p1 = CharCliGetPrimaryProfession(agent), p2 = CharCliGetSecondaryProfession(agent);
    // Zero means no profession, and values from CHAR_PROFESSION_UNKNOWN up are not looked up, so
    // only known ones reach ConstCharGetProfessionName.
    const bool     has1 = p1 != 0 && p1 < CHAR_PROFESSION_UNKNOWN, has2 = p2 != 0 && p2 < CHAR_PROFESSION_UNKNOWN;
    if (has1 && has2) {
      // Each encoded name gets its own string, so both are at hand together when TextEncodeF
      // combines them.
      const std::wstring a = TextEncode(ConstCharGetProfessionName(p1));
      const std::wstring b = TextEncode(ConstCharGetProfessionName(p2));
      CtlTextSetCodedText(text, TextEncodeF(TEXT_PROFESSIONS, TEXT_PARAM_SEG1, a.c_str(), TEXT_PARAM_SEG1 + 1,
                                            b.c_str(), 0));
    } else if (has1) {
      CtlTextSetCodedText(text, TextEncode(ConstCharGetProfessionName(p1)));
    } else {
      // Also reached when only the secondary profession is known: it is not shown alone, and any
      // earlier text is cleared.
      CtlTextSetText(text, L"");
    }
  }
};

}  // namespace

// The procs from here on stand outside the unnamed namespace because other files create these
// frames by them; the classes themselves stay private to this one.
int GmCharStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CCharStat>(hdr, data, result);
}
int AttribAccountPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAccountPage>(hdr, data, result);
}
int GmAttributesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CAttributesWnd>(hdr, data, result);
}
// Answers the account page until a window has saved another choice. While a window is open this is
// still the older value, as a change of page is saved only when the window or its pages are
// destroyed.
int32_t AttribGetRememberedPage() { return s_rememberedPage; }
