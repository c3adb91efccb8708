// The attributes window's faction standing and title pages: one row per
// faction with its available points against the cap, and one row per title
// the player holds with its tier, progress and the check box that displays
// it. Both lists are the character client's; the rows follow its UI
// messages.
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attribint.h"
#include "ov/ui/game/attributes/attribrules.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// Both kinds of row share ROW_BAR and ROW_NAME, but codes 0 and 1 differ: a faction row has its
// separator at 0 and its icon at 1, a title row its check box at 0 and its separator at 1. That is
// why the shared helpers take the separator's code as a parameter.
enum : int32_t { ROW_SEPARATOR = 0, ROW_ICON = 1, ROW_BAR = 2, ROW_NAME = 3, TITLE_CHECK = 0, TITLE_SEPARATOR = 1 };
enum : uint32_t {
  UI_STAT        = CHAR_UI_STAT,
  UI_TITLE       = CHAR_UI_TITLE,
  UI_FACTION_CAP = CHAR_UI_FACTION0,  // .. + 3
  BAR_SKIN       = 6,
  NAME_COLOR     = 0xFFFFEAB8,
  TEXT_NUMBER    = 4,
  TEXT_FACTION_BAR = 31262,
  TEXT_TITLE_NAME  = 30909,
  TEXT_TITLE_TOP   = 27531,
  TEXT_TITLE_POINTS = 32924,
  TEXT_TITLE_FIRST  = 32619,
  TEXT_LINE_BREAK   = 2,
  BTN_CHECK_STYLE   = 0x8000,
  BTN_MSG_CLICK     = 70,
  BTN_MSG_SET_CHECKED = 71,
};
constexpr float kRowGap = 6, kIcon = 32, kIconGap = 4;

// The available statistic fills the bar and the total goes into the tooltip, so the row and its
// tip wait for different statistics.
struct FactionRow {
  uint32_t availStat, totalStat, tipText, iconFile;
};
// Indexed by faction number. The totals of factions 0, 1 and 3 are statistics 2, 4 and 6, which
// CFactionPage names directly, so a change here has to be made there too.
const FactionRow kFactions[ATTRIB_FACTIONS] = {
    {1, 2, 695, 191406},
    {3, 4, 696, 191408},
    {11, 12, 27708, 191412},
    {5, 6, 95124, 369945},
};
// Loaded at class init and shared by the rows. An entry may be null, and the row then leaves its
// icon without an image.
HFrameImageList s_factionIcons[ATTRIB_FACTIONS];

FrameId ListOf(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// The maximum is sent before the value, so that the new value is not set against the previous
// update's range. Without a bar nothing is sent.
void SetBar(FrameId bar, uint32_t maximum, uint32_t value, const wchar_t* coded) {
  if (!bar)
    return;
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, reinterpret_cast<void*>((uintptr_t)maximum), nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, reinterpret_cast<void*>((uintptr_t)value), nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, const_cast<wchar_t*>(coded), nullptr);
}

FrameId CreateBar(FrameId parent) {
  FrameId bar = FrameCreate(parent, 0, ROW_BAR, UiCtlProgressStatProc, 0, nullptr);
  if (bar)
    FrameSendMessage(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, reinterpret_cast<void*>((uintptr_t)BAR_SKIN), nullptr);
  return bar;
}

// A row's separator follows its last flag; any change lays it out again.
void ApplyRowFlags(FrameId row, int32_t sepCode, uint32_t* flags, uint32_t next) {
  // The old flags are needed for both comparisons below, so they are saved before being
  // overwritten. Rows start with flags 0 and a separator already created, which is the state these
  // comparisons assume.
  const uint32_t old = *flags;
  *flags             = next;
  // The exclusive or leaves the last bit set only when it changed. A row that merely becomes the
  // first keeps its separator and is just laid out again.
  if ((old ^ next) & ATTRIB_ROW_LAST) {
    FrameId sep = FrameGetChild(row, sepCode);
    if (next & ATTRIB_ROW_LAST) {
      if (sep)
        FrameDestroy(sep);
    } else if (!sep) {
      FrameCreate(row, 0, sepCode, UiCtlSeparatorProc, 0, nullptr);
    }
  }
  if (old != next)
    FrameInvalidateLayout(row);
}

// A name's line: the text's font height and a little room.
float NameHeight(FrameId name) { return FrameGetFontHeight(name) + 2; }

// The row layout shared by both pages: top margin unless first; the left
// part (icon or check box) and, beside it, the name over the bar; the
// separator below unless last.
void ArrangeRow(FrameId row, int32_t sepCode, uint32_t flags, FrameId left, float leftWidth,
                const FrameArrangeRecord* a) {
  // In a middle row 60 high with a separator of 2, top is 6 and bottom becomes 60 - 2 - 6 = 52. A
  // name of 18 then puts the bar at 24 with 28 left for it.
  float top = (flags & ATTRIB_ROW_FIRST) ? 0 : kRowGap;
  float bottom = a->clientHeight;
  if (FrameId sep = FrameGetChild(row, sepCode)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, sep, FramePoint{a->clientWidth, 0});
    PlaceTop(sep, 0, bottom - s.y, a->clientWidth, s.y, a->clientHeight);
    bottom -= s.y + kRowGap;
  }
  // The left part is square: its width is used as its height too.
  if (left)
    PlaceTop(left, 0, top, leftWidth, leftWidth, a->clientHeight);
  // In a row narrower than the left part and the gap the width stops at 0 and does not go
  // negative.
  const float x = leftWidth + kIconGap, w = a->clientWidth - x > 0 ? a->clientWidth - x : 0;
  float       y = top;
  if (FrameId name = FrameGetChild(row, ROW_NAME)) {
    const float h = NameHeight(name);
    PlaceTop(name, x, y, w, h, a->clientHeight);
    y += h;
  }
  if (FrameId bar = FrameGetChild(row, ROW_BAR)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, bar, FramePoint{w, 0});
    // The bar takes what is left above the separator, but no less than it measures and no less
    // than 16. In a row that is too low it therefore runs past the bottom instead of shrinking.
    const float h = bottom - y > s.y ? bottom - y : s.y;
    PlaceTop(bar, x, y, w, h < 16 ? 16 : h, a->clientHeight);
  }
}

// Counts the same margins and minimums that ArrangeRow uses, so the two must change together. With
// an icon of 32, a name of 18 and a bar of 16 the content is 34; a middle row adds 6 on top and 6
// + 2 for a separator of 2, which makes 48.
void MeasureRow(FrameId row, int32_t sepCode, uint32_t flags, float leftWidth, FrameMeasureRecord* m) {
  const float w = m->availWidth - leftWidth - kIconGap > 0 ? m->availWidth - leftWidth - kIconGap : 0;
  float       h = 0;
  if (FrameId name = FrameGetChild(row, ROW_NAME))
    h += NameHeight(name);
  if (FrameId bar = FrameGetChild(row, ROW_BAR)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, bar, FramePoint{w, 0});
    h += s.y < 16 ? 16 : s.y;
  }
  // A short name and bar still leave room for the whole icon or check box.
  if (h < leftWidth)
    h = leftWidth;
  if (!(flags & ATTRIB_ROW_FIRST))
    h += kRowGap;
  if (FrameId sep = FrameGetChild(row, sepCode)) {
    FramePoint s = {0, 0};
    FrameMeasure(&s, sep, FramePoint{m->availWidth, 0});
    h += kRowGap + s.y;
  }
  m->size[0] = m->availWidth;
  m->size[1] = h;
}

// ---------------------------------------------------------------------------
// Faction rows.

class FactionTip : public CUiTipSource {
 public:
  // The faction is used as an index without a test. CFactionRow makes this tip only after its own
  // range check.
  explicit FactionTip(uint32_t faction) : m_faction(faction) {}
  const wchar_t* GetText() override {
    const FactionRow& f = kFactions[m_faction];
    return TextEncodeF(f.tipText, TEXT_PARAM_NUM1, (uint32_t)CharCliGetStat(f.totalStat), 0);
  }
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    // Follows the total, which the tip shows, and not the available points that the bar shows.
    return hdr->msgId == UI_STAT && AttribWord(data) == kFactions[m_faction].totalStat;
  }
  void GetMessages(CArray<uint32_t>* ids) override { *ids->New() = UI_STAT; }

 private:
  uint32_t m_faction;
};
struct FactionTipParam {
  UiTipSourceParam base;
  uint32_t         faction;
};
CUiTipSource* MakeFactionTip(const void* p) { return new FactionTip(static_cast<const FactionTipParam*>(p)->faction); }

class CFactionRow : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter is the faction number itself, not a pointer to it.
    m_faction = (uint32_t)create->createParam;
    if (m_faction >= ATTRIB_FACTIONS) {
      LogMsg(2, "Attributes: faction row %u ignored (below %u)", m_faction, (uint32_t)ATTRIB_FACTIONS);
      // ATTRIB_FACTIONS marks the row as unusable. OnMessage tests for it before it indexes the
      // table, and Update is not reached.
      m_faction = ATTRIB_FACTIONS;
      return;
    }
    FrameId name = FrameCreate(m_frame, 0, ROW_NAME, CtlTextProc, 0, nullptr);
    if (name) {
      CtlTextSetCodedText(name, TextEncode(ConstCharGetFactionName(m_faction)));
      const uint32_t color = NAME_COLOR;
      CtlTextSetColor(name, &color);
    }
    if (FrameId bar = CreateBar(m_frame))
      FrameSetMouseFlags(bar, ~0u, 0);
    if (FrameId icon = FrameCreate(m_frame, 0, ROW_ICON, CtlImageListProc, 0, nullptr))
      if (s_factionIcons[m_faction])
        CtlImageListSetImage(icon, s_factionIcons[m_faction], 0);
    // Created without asking whether the row is last. The page sends the flags later, and
    // ApplyRowFlags removes the separator from the last row.
    FrameCreate(m_frame, 0, ROW_SEPARATOR, UiCtlSeparatorProc, 0, nullptr);
    Update();
    const FactionTipParam tip = {{MakeFactionTip}, m_faction};
    FrameSetTip(m_frame, 0, UiTipSourceProc, &tip, sizeof(tip));
    FrameSetTipParams(m_frame, 10, 3, FramePoint{0, 0});
    FrameRegisterMessage(m_frame, UI_STAT);
    // There is one cap message per faction, numbered from the first, so each row registers only
    // its own.
    FrameRegisterMessage(m_frame, UI_FACTION_CAP + m_faction);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (m_faction >= ATTRIB_FACTIONS)
      return false;
    if (msg == ATTRIB_ROW_MSG_SET_FLAGS) {
      ApplyRowFlags(m_frame, ROW_SEPARATOR, &m_flags, (uint32_t)(uintptr_t)data);
      return true;
    }
    // Either number can change alone: the available points through the statistic, the cap through
    // the faction's own message. The bar needs both, so either one runs the full Update.
    if ((msg == UI_STAT && AttribWord(data) == kFactions[m_faction].availStat) || msg == UI_FACTION_CAP + m_faction)
      Update();
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    ArrangeRow(m_frame, ROW_SEPARATOR, m_flags, FrameGetChild(m_frame, ROW_ICON), kIcon, a);
  }
  void OnMeasure(FrameMeasureRecord* m) override { MeasureRow(m_frame, ROW_SEPARATOR, m_flags, kIcon, m); }

 private:
  void Update() {
    const uint32_t cap   = CharCliGetFactionValue(m_faction);
    const uint32_t avail = (uint32_t)CharCliGetStat(kFactions[m_faction].availStat);
    // The fill stops at the cap but the text keeps the real number: 12000 points against a cap of
    // 10000 draw a full bar, while the text is given 12000 and 10000.
    SetBar(FrameGetChild(m_frame, ROW_BAR), cap, avail < cap ? avail : cap,
           TextEncodeF(TEXT_FACTION_BAR, TEXT_PARAM_NUM1, avail, TEXT_PARAM_NUM1 + 1, cap, 0));
  }

  uint32_t m_faction = 0, m_flags = 0;
};

int AttribFactionRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The two class messages are answered here and do not reach the row object. The images thus live
  // as long as the class, not as long as a single row.
  if (hdr->msgId == FRAME_MSG_CLASS_INIT) {
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) {
      wchar_t name[3];
      FileIdToName(kFactions[f].iconFile, name);
      s_factionIcons[f] = FrameImageListCreateFromArt(2, 7, 0, GrDims{32, 32}, GrDims{32, 32}, name, 1);
    }
    return 0;
  }
  if (hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN) {
    // The loop variable is a reference, so the null is written into the array itself and no closed
    // handle stays behind.
    for (HFrameImageList& list : s_factionIcons) {
      if (list)
        HandleClose(list);
      list = nullptr;
    }
    return 0;
  }
  return AttribPanelProc<CFactionRow>(hdr, data, result);
}

class CFactionPage : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord*) override {
    m_list = AttribCreateListView(m_frame, true);
    if (!m_list)
      return;
    // The faction number is both the item code, by which Apply shows and moves the rows, and the
    // create parameter that the row reads.
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f)
      CtlFrameListCreateItem(m_list, 0, (int32_t)f, AttribFactionRowProc, f);
    Apply();
    FrameRegisterMessage(m_frame, UI_STAT);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    // Statistic 6 shows faction 3's total: it decides the rows as 2 and 4 do.
    if (msg == UI_STAT) {
      const uint32_t stat = AttribWord(data);
      // These are the statistics Apply reads. One that Apply starts to read has to be added here,
      // or the rows would not follow its changes.
      if (stat == 2 || stat == 4 || stat == 6)
        Apply();
    }
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId view = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }

 private:
  // Rows are created once and then only shown or hidden. The move comes after that and the flags
  // come last, because first and last depend on the final order and on which rows are shown.
  void Apply() {
    const ConstMission* row    = ConstMissionGetClientData(MissionCliGetMissionId());
    // A mission without client data counts as not being in world 2, and the three totals are still
    // passed on.
    const bool          others = AttribFactionOthersShown(row && row->world == 2, CharCliGetStat(2), CharCliGetStat(4),
                                                          CharCliGetStat(6));
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) {
      // The row of ATTRIB_FACTION_ALWAYS stays visible whatever the rule decides; the others share
      // one answer.
      CtlFrameListShow show = {(int32_t)f, f == ATTRIB_FACTION_ALWAYS || others};
      FrameSendMessage(m_list, CTL_FRAMELIST_MSG_SHOW_ITEM, &show, nullptr);
    }
    CtlFrameListMove move = {(int32_t)ATTRIB_FACTION_ALWAYS, 2, 0};
    FrameSendMessage(m_list, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr);
    AttribSendRowFlags(m_list);
  }

  FrameId m_list = 0;
};

// ---------------------------------------------------------------------------
// Titles.

AttribTitle TitleOf(uint32_t id) {
  // The title is an array of words. As used here, word 0 holds format flags, 1 the points, 2 the
  // current tier, 4 the next tier, 5 the points the next tier needs or ATTRIB_TITLE_TOP, and 7 the
  // first tier that can be displayed.
  const uint32_t*  w = CharCliGetTitle(id);
  CharCliTitleTier tier;
  CharCliGetTitleTier(w[2], &tier);
  return {w[0], w[1], w[3], w[5], tier.value != 0, tier.value};
}

// The tier's name in the player's form with its number appended, or the
// title's constant text in text 30909.
std::wstring TierName(uint32_t title) {
  const uint32_t*  w = CharCliGetTitle(title);
  CharCliTitleTier tier;
  CharCliGetTitleTier(w[2], &tier);
  // A tier with a value has a name of its own and its number is added to it. At value 0 the
  // title's constant name is used.
  if (tier.value) {
    // A tier name is used only if it is well formed coded text; a missing or malformed one is
    // replaced by text 1.
    const std::wstring name  = tier.name && TextValidateCoded(tier.name) ? tier.name : TextEncode(1);
    const std::wstring value = CharCliFormatTierValue(tier.flags, tier.value);
    return TextEncodeF(CHAR_TIER_VALUE_TEXT, TEXT_PARAM_SEG1, name.c_str(), TEXT_PARAM_SEG1 + 1, value.c_str(), 0);
  }
  const ConstTitle* row = ConstTitleGetClientData(title);
  const std::wstring constant = TextEncode(row ? row->name : 1);
  return TextEncodeF(TEXT_TITLE_NAME, TEXT_PARAM_SEG1, constant.c_str(), 0);
}

class TitleTip : public CUiTipSource {
 public:
  explicit TitleTip(uint32_t title) : m_title(title) {}
  // There are two forms: the top text with the current tier's name, or the server's own text
  // filled with the next tier's name and points. A title below its first displayable tier gets one
  // more line.
  const wchar_t* GetText() override {
    const uint32_t*   w   = CharCliGetTitle(m_title);
    const ConstTitle* row = ConstTitleGetClientData(m_title);
    const std::wstring constant = TextEncode(row ? row->name : 1);
    CharCliTitleTier   current, next;
    CharCliGetTitleTier(w[2], &current);
    // The next tier is the server's index: without one the top tier's text
    // stands in.
    if (w[5] == ATTRIB_TITLE_TOP || !CharCliGetTitleTier(w[4], &next)) {
      // Reached for a top title and for a failed lookup of the next tier; only the second is
      // logged. The code after this block may read next because the lookup has succeeded by then.
      if (w[5] != ATTRIB_TITLE_TOP)
        LogMsg(2, "Attributes: title %u names no next tier %u", m_title, w[4]);
      const std::wstring name = current.name && TextValidateCoded(current.name) ? current.name : TextEncode(1);
      m_text = TextEncodeF(TEXT_TITLE_TOP, TEXT_PARAM_SEG1, name.c_str(), TEXT_PARAM_SEG1 + 1, constant.c_str(), 0);
      return m_text.c_str();
    }
    const std::wstring nextName = next.name && TextValidateCoded(next.name) ? next.name : TextEncode(1);
    // Word 5 is the goal, not the points held, and it is formatted with the title's own flags.
    const std::wstring points   = CharCliFormatTierValue(w[0], w[5]);
    const std::wstring second   = CharCliGetTitleText2(m_title);
    m_text = Params(second, nextName, points);
    // Tier below word 7 is the opposite of the displayable test in CTitleRow::Update, so this line
    // appears for titles whose check box is hidden, provided word 3 is not 0.
    if (w[3] != 0 && w[2] < w[7]) {
      CharCliTitleTier first;
      CharCliGetTitleTier(w[7], &first);
      const std::wstring firstName = first.name && TextValidateCoded(first.name) ? first.name : TextEncode(1);
      std::wstring       tail      = TextEncode(TEXT_LINE_BREAK);
      tail += TextEncodeF(TEXT_TITLE_FIRST, TEXT_PARAM_SEG1, firstName.c_str(), 0);
      m_text = TextConcatCoded(m_text.c_str(), tail.c_str());
    }
    return m_text.c_str();
  }
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void*) override {
    return hdr->msgId == UI_TITLE && AttribWord(data) == m_title;
  }
  void GetMessages(CArray<uint32_t>* ids) override { *ids->New() = UI_TITLE; }

 private:
  // The server's second coded text with the next tier's name as parameter
  // 10 and its points as 11.
  static std::wstring Params(const std::wstring& coded, const std::wstring& name, const std::wstring& points) {
    // The server's text: one that is not well formed is refused.
    if (coded.empty() || !TextValidateCoded(coded.c_str()))
      return TextEncode(1);
    // The points go in as coded text that is already formatted, not as a number, so the flags'
    // format survives in the server's sentence.
    return TextEncodeFromCodedF(coded.c_str(), TEXT_PARAM_SEG1, name.c_str(), TEXT_PARAM_SEG1 + 1, points.c_str(), 0);
  }

  uint32_t     m_title;
  std::wstring m_text;
};
struct TitleTipParam {
  UiTipSourceParam base;
  uint32_t         title;
};
CUiTipSource* MakeTitleTip(const void* p) { return new TitleTip(static_cast<const TitleTipParam*>(p)->title); }

class CTitleRow : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The title id itself is the create parameter; the page uses the same number as the item code.
    m_title = (uint32_t)create->createParam;
    FrameCreate(m_frame, BTN_CHECK_STYLE, TITLE_CHECK, UiCtlBtnProc, 0, nullptr);
    CreateBar(m_frame);
    FrameCreate(m_frame, 0, ROW_NAME, CtlTextProc, 0, nullptr);
    const TitleTipParam tip = {{MakeTitleTip}, m_title};
    FrameSetTip(m_frame, 0, UiTipSourceProc, &tip, sizeof(tip));
    FrameSetTipParams(m_frame, 10, 3, FramePoint{32, 0});
    FrameCreate(m_frame, 0, TITLE_SEPARATOR, UiCtlSeparatorProc, 0, nullptr);
    FrameRegisterMessage(m_frame, ATTRIB_UI_TITLE_SHOWN);
    FrameRegisterMessage(m_frame, UI_TITLE);
    // Comes last because it fills the check box, bar and name created above.
    Update();
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    switch (msg) {
      case ATTRIB_ROW_MSG_SET_FLAGS:
        ApplyRowFlags(m_frame, TITLE_SEPARATOR, &m_flags, (uint32_t)(uintptr_t)data);
        return true;
      case ATTRIB_UI_TITLE_SHOWN:
        // This message carries a player id, not a title id. Each title row updates on it, so the
        // row of the title shown before also loses its check mark.
        if (AttribWord(data) == MissionCliGetPlayerId())
          Update();
        return false;
      case UI_TITLE:
        if (AttribWord(data) == m_title)
          Update();
        return false;
      default:
        return false;
    }
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    // Setting and clearing are told apart by reading the box's state: checked requests this title,
    // unchecked calls CharCliTitleRequestAll without one.
    if (n->childCode != TITLE_CHECK || n->notifyId != FRAME_NOTIFY_EX)
      return;
    FrameId  check   = FrameGetChild(m_frame, TITLE_CHECK);
    uint32_t checked = 0;
    if (check)
      FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    if (checked)
      CharCliTitleRequest(m_title);
    else
      CharCliTitleRequestAll();
  }
  // A press on the row itself is passed on as a click of the check box, which then notifies the
  // row as usual. A hidden or disabled box is left alone, so titles that cannot be displayed do
  // not react.
  void OnMouseDown(FrameMouseMsg*) override {
    FrameId check = FrameGetChild(m_frame, TITLE_CHECK);
    if (check && FrameIsVisible(check) && FrameIsEnabled(check))
      FrameSendMessage(check, BTN_MSG_CLICK, nullptr, nullptr);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    ArrangeRow(m_frame, TITLE_SEPARATOR, m_flags, FrameGetChild(m_frame, TITLE_CHECK), CheckSide(), a);
  }
  void OnMeasure(FrameMeasureRecord* m) override { MeasureRow(m_frame, TITLE_SEPARATOR, m_flags, CheckSide(), m); }

 private:
  // The box's larger side is used as the square left part of the layout. Without a check box it is
  // 0 and the name starts after the gap alone.
  float CheckSide() const {
    FrameId    check = FrameGetChild(m_frame, TITLE_CHECK);
    FramePoint s     = {0, 0};
    if (check)
      FrameMeasureUnbounded(&s, check);
    return s.x > s.y ? s.x : s.y;
  }
  void Update() {
    const uint32_t* w = CharCliGetTitle(m_title);
    if (FrameId check = FrameGetChild(m_frame, TITLE_CHECK)) {
      // The player's value is compared with the title's current tier, not with the title id. After
      // a title moves to another tier the box is checked only if the player's value has followed.
      const bool shown = CharCliGetPlayerValue(MissionCliGetPlayerId()) == w[2];
      FrameSendMessage(check, BTN_MSG_SET_CHECKED, reinterpret_cast<void*>((uintptr_t)shown), nullptr);
      // A title at tier 3 whose word 7 is 5 hides its box; from tier 5 on the box is shown and
      // enabled.
      const bool displayable = w[2] >= w[7];
      FrameShow(check, displayable);
      FrameEnable(check, displayable);
    }
    const AttribTitle t   = TitleOf(m_title);
    const AttribBar   bar = AttribTitleBar(t);
    std::wstring      value;
    // With the low two bits equal to 2 the text gets two numbers, the points and a goal: 150
    // points with a word 5 of 200 give 150 and 200. At the top there is no next goal and word 3
    // takes its place. Other formats show the points alone.
    if ((w[0] & 3) == 2) {
      const uint32_t next = AttribTitleIsTop(t) ? w[3] : w[5];
      value = TextEncodeF(TEXT_TITLE_POINTS, TEXT_PARAM_NUM1, w[1], TEXT_PARAM_NUM1 + 1, next, 0);
    } else {
      value = CharCliFormatTierValue(w[0], w[1]);
    }
    const std::wstring first = CharCliGetTitleText1(m_title);
    // The value becomes a parameter of the server's text. If that text is empty or not well
    // formed, the value stands by itself.
    const std::wstring text  = first.empty() || !TextValidateCoded(first.c_str())
                                   ? value
                                   : std::wstring(TextEncodeFromCodedF(first.c_str(), TEXT_PARAM_SEG1, value.c_str(), 0));
    SetBar(FrameGetChild(m_frame, ROW_BAR), bar.maximum, bar.value, text.c_str());
    if (FrameId name = FrameGetChild(m_frame, ROW_NAME))
      CtlTextSetCodedText(name, TierName(m_title).c_str());
  }

  uint32_t m_title = 0, m_flags = 0;
};

int AttribTitleRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CTitleRow>(hdr, data, result);
}

// The item codes are title ids, so each comparison reads the current title data and the rows need
// to keep nothing for sorting.
bool TitleRowAfter(FrameId a, FrameId b) {
  return AttribTitleAfter(TitleOf((uint32_t)FrameGetChildCode(a)), TitleOf((uint32_t)FrameGetChildCode(b)));
}

class CTitlesPage : public CAttribPanel {
 public:
  void OnCreate(FrameCreateRecord*) override {
    m_list = AttribCreateListView(m_frame, true);
    if (!m_list)
      return;
    // Set before the first row is added, so the order is known to the list from the start.
    CtlFrameListSortFunc sort = TitleRowAfter;
    FrameSendMessage(m_list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(sort), nullptr);
    uint32_t index = 0;
    // The end is marked by 0xFFFFFFFF, since 0 can be a title id.
    for (uint32_t id = CharCliEnumTitles(&index); id != 0xFFFFFFFF; id = CharCliEnumTitles(&index))
      Add(id);
    AttribSendRowFlags(m_list);
    FrameRegisterMessage(m_frame, UI_TITLE);
  }
  bool OnMessage(uint32_t msg, void* data, void*) override {
    if (msg != UI_TITLE || !m_list)
      return false;
    const uint32_t id = AttribWord(data);
    // The id comes from the message and is used as an index into the titles below, so it is
    // limited first.
    if (id >= CHAR_MAX_TITLES)
      return false;
    FrameId row = 0;
    FrameSendMessage(m_list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((intptr_t)id), &row);
    if (!row) {
      // A title without a row gets one only once it has points.
      if (CharCliGetTitle(id)[1])
        Add(id);
    } else {
      // The row renews its own text on the same message. The page only has to place it again, as
      // its sort key may have changed.
      FrameSendMessage(m_list, CTL_FRAMELIST_MSG_SORT_ITEM, reinterpret_cast<void*>((intptr_t)id), nullptr);
    }
    // Adding or sorting can change which row is first or last, so the flags are sent out again in
    // both cases.
    AttribSendRowFlags(m_list);
    return false;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId view = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }

 private:
  void Add(uint32_t id) { CtlFrameListCreateItem(m_list, 0, (int32_t)id, AttribTitleRowProc, id); }

  FrameId m_list = 0;
};

}  // namespace

// The view is created with child code 0, and the pages and the attribute list fetch it by that
// code in OnArrange. The caller gets the list inside the view, or 0 if there is no view or no
// page.
FrameId AttribCreateListView(FrameId parent, bool border) {
  const CtlViewChildParam page = {0, CtlFrameListProc, 0};
  FrameId view = FrameCreate(parent, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 0, UiCtlViewProc, (uintptr_t)&page, nullptr);
  if (!view)
    return 0;
  // The border goes on the view, so it stays around the visible area and does not scroll with the
  // list.
  if (border)
    FrameSubclass(view, UiCtlPanelBorderProc, 0);
  return ListOf(view);
}

// Tells each shown row its place. The rows are collected first because the last one is known only
// when the count is, and because rows react by creating or destroying separators, which is better
// kept out of the walk.
void AttribSendRowFlags(FrameId list) {
  std::vector<FrameId> shown;
  FrameId              item = 0;
  int32_t              code = 0;
  // The first request asks for the starting row, the later ones for the row after the given code.
  // With no row shown, item stays 0 and nothing is sent.
  CtlFrameListRelative rel  = {2, 0, &item, &code};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &rel, nullptr);
  while (item) {
    shown.push_back(item);
    FrameId next = 0;
    int32_t nextCode = 0;
    CtlFrameListRelative r = {0, code, &next, &nextCode};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &r, nullptr);
    item = next;
    code = nextCode;
  }
  // With three rows shown, AttribRowFlags is asked for places 0, 1 and 2 of 3. Hidden rows are not
  // counted, so the last visible row is the one that loses its separator.
  for (size_t i = 0; i < shown.size(); ++i)
    FrameSendMessage(shown[i], ATTRIB_ROW_MSG_SET_FLAGS,
                     reinterpret_cast<void*>((uintptr_t)AttribRowFlags((uint32_t)i, (uint32_t)shown.size())), nullptr);
}

int AttribFactionPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CFactionPage>(hdr, data, result);
}
int AttribTitlesPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return AttribPanelProc<CTitlesPage>(hdr, data, result);
}
