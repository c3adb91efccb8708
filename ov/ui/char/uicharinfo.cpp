// The info panel of character select: one character's name, kind, chapter,
// level, place and professions, read from its summary. The character's
// record and summary come from the servers: a record that went away or was
// renamed counts as an invalid summary, a map the tables do not know gives
// no place, and texts a character does not have are cleared, so nothing of
// the character shown before stays.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/char/uicharpanel.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// FrameGetChild finds a row by these codes, and uicharpanel_test.cpp uses the bare numbers 0 to 6,
// so a changed value must change there too.
enum : int32_t {
  CHILD_CHAPTER = 0,
  CHILD_LEVEL = 1,
  CHILD_PLACE = 2,
  CHILD_NAME = 3,
  CHILD_PROFESSIONS = 4,
  CHILD_INVALID = 5,
  CHILD_KIND = 6,
};
// Creation, arrange and measure order.
const int32_t kChildren[] = {CHILD_NAME, CHILD_PROFESSIONS, CHILD_KIND, CHILD_CHAPTER,
                             CHILD_LEVEL, CHILD_PLACE, CHILD_INVALID};

constexpr uint32_t FLAG_PVP = 1;
constexpr uint32_t FLAG_VALID = 2;
constexpr uint32_t FLAG_STATS_VISIBLE = 4;
// Unrelated numberings share this enum, so equal values mean nothing: 11 is both PROFESSION_NONE
// and TEXT_MARKER_FEMALE, 8 both a text and a text style.
enum : uint32_t {
  PROFESSION_NONE = 11,
  APPEARANCE_PROFESSION = 3,
  APPEARANCE_SEX = 6,
  TEXT_NAME = 8,
  TEXT_MARKER_MALE = 10,
  TEXT_MARKER_FEMALE = 11,
  TEXT_NO_PROFESSION = 3,
  TEXT_PLACE = 455,
  TEXT_ROLEPLAYING = 456,
  TEXT_PVP = 457,
  TEXT_LEVEL = 458,
  TEXT_INVALID = 460,
  TEXT_GUILD_HALL = 511,
  TEXT_PROFESSIONS = 767,
  TEXT_STYLE_NAME = 8,
  CHAPTER_LAST = 5,
  MARGINS_ROW = 0x114,
};
constexpr float kLeftInset = 15;
constexpr float kMinWidth = 256;
constexpr float kMinHeight = 140;

// An extent of 0 or less counts as unlimited: 0 becomes 1e6, while 300 stays 300.
float Bounded(float available) { return available > 0 ? available : 1e6f; }

// After construction only Show writes the fields; Query answers from them without reading the
// record again, so the answers stay those of the last Show.
class CCharInfo : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    for (int32_t code : kChildren) {
      FrameId child = FrameCreate(m_frame, code == CHILD_INVALID ? 0 : 0x300, code, CtlTextProc, 0, nullptr);
      if (child && code == CHILD_NAME)
        FrameSetTextStyle(child, TEXT_STYLE_NAME);
    }
    Show(reinterpret_cast<const wchar_t*>(create->createParam));
  }

  void OnArrange(FrameArrangeRecord* a) override {
    if (a->clientWidth == 0 || a->clientHeight == 0)
      return;
    const float half = FrameGetFontHeight(m_frame) / 2;
    MathRect m = {0, 0, a->clientWidth, a->clientHeight};
    FrameMarginsInset(kLeftInset, LEFT, &m);
    for (int32_t code : kChildren) {
      FrameId child = FrameGetChild(m_frame, code);
      // A hidden row takes neither gap nor height, so the rows below a PvP character's hidden
      // chapter close up; a cleared row is still shown and keeps its gap.
      if (!child || !FrameIsShown(child))
        continue;
      FrameMarginsInset(half, TOP, &m);
      FrameMarginsPlace(child, MARGINS_ROW, &m, nullptr);
    }
  }

  // Walks the same rows with the same gaps as OnArrange; a change to one needs the same change in
  // the other, or the measured size no longer fits the rows.
  void OnMeasure(FrameMeasureRecord* r) override {
    const float half = FrameGetFontHeight(m_frame) / 2;
    MathRect   m = {0, 0, Bounded(r->availWidth), Bounded(r->availHeight)};
    FramePoint used = {0, 0};
    FrameMarginsInset(kLeftInset, LEFT, &m);
    for (int32_t code : kChildren) {
      FrameId child = FrameGetChild(m_frame, code);
      if (!child || !FrameIsShown(child))
        continue;
      FrameMarginsMeasureInset(half, TOP, &m, &used);
      FrameMarginsMeasure(child, MARGINS_ROW, &m, &used, nullptr);
    }
    used.y += half;
    // The width gets kLeftInset on top of the rows' extent: used.x of 200 gives 215 and so the
    // minimum 256, while 260 gives 275.
    r->size[0] = used.x + kLeftInset > kMinWidth ? used.x + kLeftInset : kMinWidth;
    r->size[1] = used.y > kMinHeight ? used.y : kMinHeight;
  }

  // Messages 70 to 74.
  int32_t Query(uint32_t msgId) const {
    // GET_SUMMARY_VALID lands in default, which is exact only because UiCharInfoProc passes on
    // just its five queries; a new query needs its own case here.
    switch (msgId) {
      case UI_CHAR_INFO_MSG_GET_CHAPTER: return m_chapter;
      case UI_CHAR_INFO_MSG_GET_PVP: return (m_flags & FLAG_PVP) ? 1 : 0;
      case UI_CHAR_INFO_MSG_GET_PRIMARY: return (int32_t)m_primary;
      case UI_CHAR_INFO_MSG_GET_SECONDARY: return (int32_t)m_secondary;
      default: return (m_flags & FLAG_VALID) ? 1 : 0;
    }
  }

  // Rebuilds the whole panel for one name. A null or empty name ends as an invalid summary. A
  // caller that reuses a laid-out panel must invalidate its size afterwards, as UiCharInfoProc
  // does.
  void Show(const wchar_t* name) {
    StrCopy(m_name, name ? name : L"", CHAR_NAME_CHARS + 1);
    m_name[CHAR_NAME_CHARS] = 0;
    CharacterInfo info;
    // The lookup's outcome is judged by the name in the record. An empty name is refused first,
    // since a blank record name would compare equal to it.
    GcApiGetCharacterInfo(m_name, &info);
    // The record may have been removed or renamed by the server meanwhile.
    const bool found = m_name[0] && !StrCmp(m_name, info.characterName, CHAR_NAME_CHARS);
    if (!found)
      LogMsg(2, "UiCharInfo: no record of the character shown, its summary counts as invalid");
    CharSummary summary;
    CharSummaryInit(&summary);
    bool stale = false;
    // The order matters: decoding runs only on a found record, and stale is read only after the
    // decode could set it.
    const bool valid = found && CharSummaryDecode(&summary, info.summaryBytes, info.summary, &stale) && !stale;
    // Must be set before the first Marked call, which the invalid text below makes too.
    m_marker = CharCliAppearanceUnpack(APPEARANCE_SEX, valid ? summary.appearance : 0) ? TEXT_MARKER_MALE
                                                                                         : TEXT_MARKER_FEMALE;

    SetCoded(CHILD_NAME, TextEncodeF(TEXT_NAME, TEXT_PARAM_STR1, m_name, 0));
    // Brings back rows that an earlier invalid or PvP character hid; the PvP branch then hides the
    // chapter again.
    for (int32_t code : {CHILD_CHAPTER, CHILD_LEVEL, CHILD_PLACE, CHILD_PROFESSIONS, CHILD_KIND})
      Reveal(code, valid);
    Reveal(CHILD_INVALID, !valid);
    if (!valid) {
      m_chapter = -1;
      m_primary = m_secondary = PROFESSION_NONE;
      m_flags = 0;
      SetCoded(CHILD_INVALID, Marked(TextEncode(TEXT_INVALID)));
      return;
    }
    m_chapter = (int32_t)summary.chapter;
    m_primary = CharSummaryGetProfession(&summary);
    m_secondary = summary.secondaryProfession;
    m_flags = FLAG_VALID | (summary.pvp ? FLAG_PVP : 0) | (summary.statsVisibility ? FLAG_STATS_VISIBLE : 0);

    uint32_t place = 0;
    // A guild hall wins over the map id. Id 0 and ids from MISSIONS up never reach the table and
    // leave place 0, which clears the row.
    if (CharSummaryHasLocationKey(&summary))
      place = TEXT_GUILD_HALL;
    else if (summary.mapId != 0 && summary.mapId < MISSIONS)
      place = ConstMissionGetClientData(summary.mapId)->name;
    if (place)
      SetCoded(CHILD_PLACE, Marked(TextEncodeF(TEXT_PLACE, TEXT_PARAM_SEG1, TextEncode(place), 0)));
    else
      Clear(CHILD_PLACE);

    // Only the row is hidden; m_chapter keeps the summary's chapter for GET_CHAPTER.
    if (summary.pvp) {
      SetCoded(CHILD_KIND, Marked(TextEncode(TEXT_PVP)));
      Reveal(CHILD_CHAPTER, false);
    } else {
      SetCoded(CHILD_KIND, Marked(TextEncode(TEXT_ROLEPLAYING)));
      if (summary.chapter >= 1 && summary.chapter <= CHAPTER_LAST)
        SetCoded(CHILD_CHAPTER, Marked(TextEncode(ConstChapterGetCharText(summary.chapter))));
      else
        Clear(CHILD_CHAPTER);
    }
    SetCoded(CHILD_LEVEL, Marked(TextEncodeF(TEXT_LEVEL, TEXT_PARAM_NUM1, summary.level, 0)));

    // Only the shown text folds numbers from 11 up to 0; the queries still return the raw ones.
    // Primary 1 with secondary 11 thus shows a single name, and primary 11 with secondary 11 shows
    // TEXT_NO_PROFESSION.
    const uint32_t primary = m_primary < PROFESSION_NONE ? m_primary : 0;
    const uint32_t secondary = m_secondary < PROFESSION_NONE ? m_secondary : 0;
    const wchar_t* professions;
    if (secondary)
      professions = TextEncodeF(TEXT_PROFESSIONS, TEXT_PARAM_SEG1, TextEncode(ConstCharGetProfessionName(primary)),
                                TEXT_PARAM_SEG1 + 1, TextEncode(ConstCharGetProfessionName(secondary)), 0);
    else
      professions = TextEncode(primary ? ConstCharGetProfessionName(primary) : TEXT_NO_PROFESSION);
    SetCoded(CHILD_PROFESSIONS, Marked(professions));
  }

 private:
  // Languages with gendered forms agree with the character through the
  // marker appended to each text.
  const wchar_t* Marked(const wchar_t* coded) const { return TextConcat(coded, m_marker); }
  void SetCoded(int32_t code, const wchar_t* coded) {
    if (FrameId child = FrameGetChild(m_frame, code))
      CtlTextSetCodedText(child, coded);
  }
  void Clear(int32_t code) {
    if (FrameId child = FrameGetChild(m_frame, code))
      CtlTextSetText(child, L"");
  }
  void Reveal(int32_t code, bool shown) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameShow(child, shown);
  }

  wchar_t  m_name[CHAR_NAME_CHARS + 1] = {};
  int32_t  m_chapter = -1;
  uint32_t m_flags = 0;
  uint32_t m_primary = PROFESSION_NONE;
  uint32_t m_secondary = PROFESSION_NONE;
  uint32_t m_marker = TEXT_MARKER_FEMALE;
};

}  // namespace

// Messages 70 to 75 need an instance. While hdr->param holds none, they go on to UiCtlInstanceProc
// like other messages.
int UiCharInfoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CCharInfo* panel = static_cast<CCharInfo*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case UI_CHAR_INFO_MSG_GET_CHAPTER:
      case UI_CHAR_INFO_MSG_GET_PVP:
      case UI_CHAR_INFO_MSG_GET_PRIMARY:
      case UI_CHAR_INFO_MSG_GET_SECONDARY:
      case UI_CHAR_INFO_MSG_GET_SUMMARY_VALID:
        ASSERTMSG(result, "result");
        *static_cast<int32_t*>(result) = panel->Query(hdr->msgId);
        return 1;
      case UI_CHAR_INFO_MSG_SHOW:
        panel->Show(static_cast<const wchar_t*>(data));
        FrameInvalidateSize(hdr->frameId);
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCharInfo>);
}
