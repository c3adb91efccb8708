// The general options page: interface, mouse, targeting, chat, inventory and
// camera options and the text and speech languages, each written into the
// preferences as soon as its control reports it.
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/lang/lang.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptpage.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uilang.h"

namespace {

// The array sizes, list lengths, preference numbers and string ids used below. NATIVE_NAMES sizes
// both the name array and the bit mask of arrivals, so it has to stay below 32 for the shifts in
// SetNativeName.
enum : uint32_t {
  NATIVE_NAMES         = 11,  // languages 0..10
  // Item data of the first speech row. It must stay outside the language numbers, because
  // SpeechLanguageChanged tells the two apart by this value alone.
  FOLLOW_TEXT          = 0xFFFF,
  LABEL_LIMIT          = 28,
  TEXT_STYLE_HEADER    = 8,
  FLAG_MATCH_TEXT      = 19,
  VALUE_FLOATER_SCALE  = 7,
  VALUE_CAMERA_FOV     = 36,
  VALUE_CAMERA_ROTATE  = 37,
  VALUE_CLOCK_MODE     = 40,
  CLOCK_MODES          = 3,
  FILTER_LEVELS        = 3,
  STRING_FOLLOW_TEXT   = 56291,
  STRING_NATIVE_NAME   = 71289,
  STRING_REFUSED_HOME  = 1382,
  STRING_REFUSED_STORE = 40930,
  LABEL_STYLE          = CTLTEXT_STYLE_LAYOUT_4,
};
// The error box after a refused language change, beside the options dialog.
enum : int32_t { CHILD_LANGUAGE_ERROR = 10 };

// Check boxes: child code, string, flag, whether the box shows the flag
// inverted (the flag records that the feature is off).
struct CheckRow {
  int32_t        code;
  uint32_t       stringId, flag;
  bool           inverted;
  const wchar_t* name;
};
// Create makes the boxes in this order, but kCheckOrder decides where they stand: a new row needs
// its code there too, or the box is created and not laid out. An inverted row works both ways:
// with flag 23 set, box 7 shows unchecked, and checking it clears flag 23.
const CheckRow kChecks[] = {
    {7, 1393, 23, true, L"CheckMouseDisableWalk"},
    {8, 1394, 22, false, L"CheckMouseInvertVertical"},
    {23, 1415, 66, false, L"CheckWalkDoubleTap"},
    {5, 78871, 92, false, L"CheckCompassLock"},
    {6, 1392, 21, true, L"CheckMouseDisableAction"},
    {19, 73529, 57, false, L"CheckTargetEnableAutoForCombat"},
    {20, 73530, 58, false, L"CheckTargetEnableAutoForNonCombat"},
    {21, 1405, 59, false, L"CheckTargetHighlight"},
    {24, 55111, 69, false, L"CheckWindowDisableClose"},
    {14, 55110, 52, false, L"CheckSkillHotkeyDisableTip"},
    {10, 76863, 50, false, L"CheckSkillDescriptionUseConciseText"},
    {11, 100269, 85, false, L"CheckIgnoreNonFriendWhispers"},
    {12, 100271, 86, false, L"CheckChatTimestamps"},
    {15, 100286, 87, false, L"CheckInventoryCollapseBags"},
    {16, 100287, 88, false, L"CheckInventoryShowRarity"},
    {17, 1476, 89, false, L"CheckNameplatesShowOther"},
    {18, 1478, 90, false, L"CheckNameplatesShowTargets"},
    {22, 78225, 60, true, L"CheckTargetTagDistanceFadeEnable"},
    {13, 55297, 51, false, L"CheckSkillEffectDisableTip"},
    {25, 56289, 17, false, L"CheckFloaterSkillShowText"},
};
// Kept out of kChecks because Create makes this box for home territory 1 only. FindCheck still
// knows it, so Notify treats it like the others.
const CheckRow kKoreanRatings = {9, 73953, 18, false, L"CheckShowKoreanRatings"};

// Returns a pointer into the constant tables, so it stays valid. Null tells Notify that the code
// belongs to a list or a slider instead.
const CheckRow* FindCheck(int32_t code) {
  for (const CheckRow& row : kChecks)
    if (row.code == code)
      return &row;
  return code == kKoreanRatings.code ? &kKoreanRatings : nullptr;
}

// The range serves twice: Create gives it to the control and Notify clamps the reported value to
// it before storing. The value field is the number of a preference, not a setting.
struct SliderRow {
  int32_t        code;
  int32_t        min, max;
  uint32_t       value;
  const wchar_t* name;
};
// Create addresses these rows by position, beside labels 26, 27 and 28, so their order matters
// there; Notify searches them by code.
const SliderRow kSliders[] = {
    {DLG_OPT_GEN_CHILD_FLOATER_SCALE, 0, 100, VALUE_FLOATER_SCALE, L"FloaterScaleSlider"},
    {DLG_OPT_GEN_CHILD_CAMERA_FOV, 50, 100, VALUE_CAMERA_FOV, L"CameraFovSlider"},
    {DLG_OPT_GEN_CHILD_CAMERA_ROTATE, 25, 175, VALUE_CAMERA_ROTATE, L"CameraRotateSlider"},
};

// Each row's data equals its position. Create selects by position and Notify stores the position
// it is told, so reordering the rows would change what a stored clock mode means.
const DlgOptListRow kClockRows[] = {{78874, 0}, {78875, 1}, {78876, 2}};
const DlgOptListRow kFilterRows[] = {{1379, 0}, {1380, 1}, {1381, 2}};

// Labels and the controls beside them, in layout order.
const int32_t kLabels[] = {0, 1, 2, 3, 26, 27, 28};
// Parallel to kLabels: BuildLayout pairs the two by index and takes the loop count from kLabels,
// so both need the same length.
const int32_t kLabelled[] = {30, 31, 32, 4, 33, 34, 35};
const int32_t kCheckOrder[] = {5, 7, 8, 23, 6, 21, 24, 14, 13, 25, 19, 20, 22, 10, 11, 12, 15, 16, 17, 18, 9};

// Create builds the controls from the preferences and asks for eleven native language names, which
// come back through Message to SetNativeName. Until the last one is there both language lists stay
// disabled; then they are enabled and refilled. Player changes arrive in Notify, where boxes,
// sliders and short lists go straight to the preferences, while the language lists go through
// UiLanguageTrySet and fall back to the old row when refused.
class CDlgOptGeneral : public CDlgOptPage {
 public:
  explicit CDlgOptGeneral(FrameId frameId) : CDlgOptPage(frameId, LABEL_LIMIT) {}

  void Create(uintptr_t createParam) override;
  void Notify(const FrameNotifyRecord& notify) override;
  void Refresh() override { FillLanguages(); }
  bool Message(const FrameMsgHdr* hdr, void* data, void* result, bool* passOn) override;
  void BuildLayout(Ui::CLayout* layout) override;

 private:
  void           FillLanguages();
  const wchar_t* LanguageName(uint32_t language, CArray<wchar_t>* buffer);
  void           SetNativeName(uint32_t slot, const wchar_t* text);
  void           TextLanguageChanged(uint32_t index);
  void           SpeechLanguageChanged(uint32_t index);
  FrameId        Child(int32_t code) const { return FrameGetChild(m_frameId, code); }

  // An entry is empty until its name arrives and holds at least the terminator afterwards, so a
  // count of 1 means a name that decoded to nothing usable.
  CArray<wchar_t> m_decodedNativeLanguageNames[NATIVE_NAMES];
  uint32_t        m_arrived = 0;  // bit n: the native name of language n came
};

void LanguageError(uint32_t reason, uint32_t language) {
  uint32_t stringId = reason == UI_LANGUAGE_HOME_ONLY      ? (uint32_t)STRING_REFUSED_HOME
                      : reason == UI_LANGUAGE_NOT_IN_STORE ? (uint32_t)STRING_REFUSED_STORE
                                                           : 0u;
  // Any other reason, UI_LANGUAGE_OK included, has no text, and the refusal shows no box.
  if (!stringId)
    return;
  CArray<wchar_t> name, text;
  // The language name is coded first because the refusal string takes it as a coded segment; name
  // has to live until text is built.
  TextEncodeTo(&name, LangGetNameText(language));
  TextEncodeToF(&text, stringId, TEXT_PARAM_SEG1, name.Ptr(), 0);
  UiErrorCreateText(0, CHILD_LANGUAGE_ERROR, text.Ptr(), false, false);
}

// Tries the language for the use; the reason of a refusal in *reason.
bool TrySetLanguage(uint32_t language, uint32_t use, uint32_t* reason) {
  *reason = UI_LANGUAGE_OK;
  if (!UiLanguageIsAllowed(language, use, reason))
    return false;
  // This call is not given the reason, so a failure here adds none and LanguageError may have
  // nothing to show.
  return UiLanguageTrySet(language, use);
}

void CDlgOptGeneral::Create(uintptr_t createParam) {
  FrameId page = m_frameId;
  m_relayoutPending = 0;
  // The home territory decides two things below: 1 adds the ratings box, while 5 and 6 lock the
  // chat filter.
  uint32_t home = GcApiGetHomeTerritory();

  FrameId header = DlgOptText(page, 29, 0, 38702, L"HeaderText");
  FrameSetTextStyle(header, TEXT_STYLE_HEADER);
  if (home == 1)
    DlgOptCheck(page, kKoreanRatings.code, 0, kKoreanRatings.stringId, PrefGetFlag(kKoreanRatings.flag) != 0,
                kKoreanRatings.name);
  DlgOptText(page, 0, LABEL_STYLE, 1377, L"LanguagesText");
  // Both language lists start disabled. SetNativeName enables them once every native name has
  // arrived.
  FrameEnable(DlgOptDropList(page, DLG_OPT_GEN_CHILD_LANGUAGES, L"LanguagesDropList"), false);
  DlgOptText(page, 1, LABEL_STYLE, 56290, L"LanguagesAudioText");
  FrameEnable(DlgOptDropList(page, DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO, L"LanguagesAudioDropList"), false);
  DlgOptText(page, 2, LABEL_STYLE, 1378, L"FilterText");
  FrameId filter = DlgOptDropList(page, DLG_OPT_GEN_CHILD_FILTER, L"FilterDropList");
  DlgOptText(page, 3, LABEL_STYLE, 78873, L"ClockText");
  FrameId clock = DlgOptDropList(page, DLG_OPT_GEN_CHILD_CLOCK, L"ClockDropList");
  for (const CheckRow& row : kChecks) {
    bool flag = PrefGetFlag(row.flag) != 0;
    DlgOptCheck(page, row.code, 0, row.stringId, row.inverted ? !flag : flag, row.name);
  }
  DlgOptText(page, 26, 0, 31686, L"FloaterScaleLabel");
  DlgOptSlider(page, kSliders[0].code, 0, kSliders[0].min, kSliders[0].max, PrefGetValue(kSliders[0].value),
               kSliders[0].name);
  DlgOptText(page, 27, 0, 100272, L"CameraFovLabel");
  DlgOptSlider(page, kSliders[1].code, 0, kSliders[1].min, kSliders[1].max, PrefGetValue(kSliders[1].value),
               kSliders[1].name);
  DlgOptText(page, 28, 0, 100273, L"CameraRotateLabel");
  DlgOptSlider(page, kSliders[2].code, 0, kSliders[2].min, kSliders[2].max, PrefGetValue(kSliders[2].value),
               kSliders[2].name);

  // The native names: each language's name decoded in that language.
  uint32_t current = TextGetLanguage();
  // The text language is switched before each request so that name n is encoded and requested
  // under language n. The slot passed along is the language number again, and Message gets it back
  // to file the answer.
  for (int32_t n = NATIVE_NAMES - 1; n >= 0; --n) {
    TextSetLanguage((uint32_t)n);
    FrameDecodeText(page, TextEncode(LangGetNameText((uint32_t)n)), (uint32_t)n);
  }
  // The text language is shared state and the loop leaves it at 0, so it must be restored before
  // any further text is made for the page.
  TextSetLanguage(current);

  DlgOptFillDropList(clock, CLOCK_MODES, kClockRows);
  uint32_t mode = PrefGetValue(VALUE_CLOCK_MODE);
  // A stored mode beyond the list shows the last row: 7 becomes position 2. The preference itself
  // is not rewritten.
  CtlDropListSetSelection(clock, mode < CLOCK_MODES ? mode : CLOCK_MODES - 1);
  DlgOptFillDropList(filter, FILTER_LEVELS, kFilterRows);
  uint32_t level = PrefGetChatFilterLevel();
  CtlDropListSetSelection(filter, level < FILTER_LEVELS ? level : FILTER_LEVELS - 1);
  // A nonzero create parameter locks the filter as well; the list still shows the level in force.
  if (createParam || home == 5 || home == 6)
    FrameEnable(filter, false);
  // This first fill does not wait for the native names. LanguageName uses the coded name for each
  // one that is still absent.
  FillLanguages();
  FrameRegisterMessage(page, FRAME_MSG_SCALE_CHANGED);
}

// Takes only the answers to the requests made in Create; false reports every other message as not
// handled here.
bool CDlgOptGeneral::Message(const FrameMsgHdr* hdr, void* data, void*, bool*) {
  if (hdr->msgId != FRAME_MSG_DECODED_TEXT)
    return false;
  const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
  SetNativeName(decoded->slot, decoded->text);
  return true;
}

void CDlgOptGeneral::SetNativeName(uint32_t slot, const wchar_t* text) {
  // The slot is used both as an array index and as a shift count, so it must be below 11.
  ASSERTMSG(slot < NATIVE_NAMES, "language < arrsize(m_decodedNativeLanguageNames)");
  // The name goes back into coded text as a literal: units that coded text
  // reserves (below STRING_CHAR_FIRST) are dropped.
  CArray<wchar_t>& name = m_decodedNativeLanguageNames[slot];
  name.Clear();
  for (const wchar_t* c = text ? text : L""; *c; ++c)
    if ((uint32_t)*c >= STRING_CHAR_FIRST && (uint32_t)*c <= 0xFFFF)
      name.Add(*c);
  // The terminator is added even when nothing was kept, which is what lets LanguageName ask for a
  // count of 2 or more.
  name.Add(L'\0');
  // Read before the new bit is set, to tell the completing arrival from a repeat. With eleven
  // languages the full mask is 2047; the call that reaches it enables and refills the lists, and a
  // later repeat only replaces the stored name.
  bool wasComplete = m_arrived == (1u << NATIVE_NAMES) - 1;
  m_arrived |= 1u << slot;
  // A language without string files decodes empty: its arrival counts all
  // the same, and its display falls back to the coded name.
  if (wasComplete || m_arrived != (1u << NATIVE_NAMES) - 1)
    return;
  FrameEnable(Child(DLG_OPT_GEN_CHILD_LANGUAGES), true);
  FrameEnable(Child(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO), true);
  FillLanguages();
}

// Builds the row text for a language: the coded name joined with its native form, or the coded
// name alone. The fallback returns a pointer into the buffer, so the caller has to use it before
// the next call refills that buffer.
const wchar_t* CDlgOptGeneral::LanguageName(uint32_t language, CArray<wchar_t>* buffer) {
  CArray<wchar_t> coded;
  TextEncodeTo(&coded, LangGetNameText(language));
  // The current language needs no second form. The range check comes before the array access,
  // since only languages 0 to 10 have a slot.
  if (language != TextGetLanguage() && language < NATIVE_NAMES &&
      m_decodedNativeLanguageNames[language].Count() >= 2)
    return TextEncodeToF(buffer, STRING_NATIVE_NAME, TEXT_PARAM_SEG1, coded.Ptr(), TEXT_PARAM_STR1,
                         m_decodedNativeLanguageNames[language].Ptr(), 0);
  // Copied into the caller's buffer because coded is destroyed on return.
  buffer->Clear();
  buffer->Add(coded.Count(), coded.Ptr());
  return buffer->Ptr();
}

// Rebuilds both lists from scratch and selects what is in force now, so it can be called at any
// time after Create has made them. Rows carry the language number as data, because filtering makes
// positions differ from language numbers.
void CDlgOptGeneral::FillLanguages() {
  FrameId         text = Child(DLG_OPT_GEN_CHILD_LANGUAGES);
  FrameId         speech = Child(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO);
  CArray<wchar_t> name;
  uint32_t        reason = 0;

  FrameSendMessage(text, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i) {
    uint32_t language = LangEnumLookup(i);
    if (LangIsTextValid(language) && UiLanguageIsAllowed(language, UI_LANGUAGE_TEXT, &reason))
      CtlDropListAddItem(text, LanguageName(language, &name), language);
  }
  DlgOptSelectByData(text, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));

  FrameSendMessage(speech, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // This row must come first: the code that selects "follow the text" uses position 0 without
  // searching.
  CtlDropListAddItem(speech, TextEncode(STRING_FOLLOW_TEXT), FOLLOW_TEXT);
  for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i) {
    uint32_t language = LangEnumLookup(i);
    // Speech asks for more than text does: the language must also pass LangIsValid and be allowed
    // for audio.
    if (LangIsTextValid(language) && LangIsValid(language) &&
        UiLanguageIsAllowed(language, UI_LANGUAGE_AUDIO, &reason))
      CtlDropListAddItem(speech, LanguageName(language, &name), language);
  }
  if (PrefGetFlag(FLAG_MATCH_TEXT))
    CtlDropListSetSelection(speech, 0);
  else
    DlgOptSelectByData(speech, UiLanguageGetPrimary(UI_LANGUAGE_AUDIO));
}

// Handles a pick in the text list. The list has already moved to the new row, so a refusal has to
// put the old row back before the error is shown.
void CDlgOptGeneral::TextLanguageChanged(uint32_t index) {
  FrameId list = Child(DLG_OPT_GEN_CHILD_LANGUAGES);
  if (index >= DlgOptItemCount(list))
    return;
  uint32_t old = UiLanguageGetPrimary(UI_LANGUAGE_TEXT);
  uint32_t chosen = CtlDropListGetItemData(list, index);
  if (chosen == old)
    return;
  uint32_t reason = 0;
  if (TrySetLanguage(chosen, UI_LANGUAGE_TEXT, &reason)) {
    // While speech follows the text it is moved along. The outcome is not examined, so the text
    // change stands even if speech is refused.
    if (PrefGetFlag(FLAG_MATCH_TEXT))
      TrySetLanguage(chosen, UI_LANGUAGE_AUDIO, &reason);
    return;
  }
  int32_t k = DlgOptIndexOfData(list, old);
  if (k < 0)
    return;
  CtlDropListSetSelection(list, (uint32_t)k);
  LanguageError(reason, chosen);
}

// Handles a pick in the speech list, which changes up to two things: the flag for following the
// text and the speech language itself. The flag is written first and taken back if the language is
// refused.
void CDlgOptGeneral::SpeechLanguageChanged(uint32_t index) {
  FrameId list = Child(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO);
  if (index >= DlgOptItemCount(list))
    return;
  uint32_t oldSpeech = UiLanguageGetPrimary(UI_LANGUAGE_AUDIO);
  uint32_t data = CtlDropListGetItemData(list, index);
  bool     match = data == FOLLOW_TEXT;
  bool     wasMatching = PrefGetFlag(FLAG_MATCH_TEXT) != 0;
  if (wasMatching && match)
    return;
  PrefSetFlag(FLAG_MATCH_TEXT, match ? 1 : 0);
  uint32_t chosen = match ? UiLanguageGetPrimary(UI_LANGUAGE_TEXT) : data;
  // The flag may have changed although the language does not. If text and speech are both language
  // 2 and the player picks the first row, only the flag is set.
  if (chosen == oldSpeech)
    return;
  uint32_t reason = 0;
  if (TrySetLanguage(chosen, UI_LANGUAGE_AUDIO, &reason))
    return;
  // Refused: speech stays, and so does the choice to follow the text.
  PrefSetFlag(FLAG_MATCH_TEXT, wasMatching ? 1 : 0);
  // The row to return to depends on the old state: position 0 if speech followed the text, else
  // the row of the old speech language.
  int32_t k = wasMatching ? 0 : DlgOptIndexOfData(list, oldSpeech);
  if (k < 0)
    return;
  CtlDropListSetSelection(list, (uint32_t)k);
  LanguageError(reason, chosen);
}

void CDlgOptGeneral::Notify(const FrameNotifyRecord& notify) {
  int32_t  code = notify.childCode;
  uint32_t id = notify.notifyId;
  if (const CheckRow* row = FindCheck(code)) {
    if (id != CTL_BTN_NOTIFY_CHECKED && id != CTL_BTN_NOTIFY_UNCHECKED)
      return;
    bool checked = id == CTL_BTN_NOTIFY_CHECKED;
    // The inverse of the rule in Create, so a box shows the same state when the page is opened
    // again.
    PrefSetFlag(row->flag, (row->inverted ? !checked : checked) ? 1 : 0);
    return;
  }
  switch (code) {
    case DLG_OPT_GEN_CHILD_CLOCK:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED && notify.value < CLOCK_MODES)
        PrefSetValue(VALUE_CLOCK_MODE, notify.value);
      break;
    case DLG_OPT_GEN_CHILD_LANGUAGES:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED)
        TextLanguageChanged(notify.value);
      break;
    case DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED)
        SpeechLanguageChanged(notify.value);
      break;
    case DLG_OPT_GEN_CHILD_FILTER:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED && notify.value < FILTER_LEVELS) {
        uint32_t level = notify.value;
        PrefSetChatFilterLevel(level);
        // The level is passed by address of a local variable, so a receiver must read it during
        // the broadcast and not keep the pointer.
        FrameBroadcastMessage(DLG_OPT_MSG_CHAT_FILTER, &level, nullptr);
      }
      break;
    default:
      for (const SliderRow& row : kSliders) {
        // Sliders are stored on release, so dragging writes no preference on the way.
        if (row.code != code || id != CTL_SLIDER_NOTIFY_RELEASED)
          continue;
        int32_t value = (int32_t)notify.value;
        // For the field of view, 30 becomes 50 and 120 becomes 100. The value is made signed
        // first, so a negative one ends at the minimum instead of the maximum.
        value = value < row.min ? row.min : value > row.max ? row.max : value;
        PrefSetValue(row.value, (uint32_t)value);
        // The two camera sliders also act on the running camera. Rotation is stored as a
        // percentage and passed as a factor, so 25 to 175 becomes 0.25 to 1.75.
        if (code == DLG_OPT_GEN_CHILD_CAMERA_FOV)
          GmCamSetFovDegrees((float)value);
        else if (code == DLG_OPT_GEN_CHILD_CAMERA_ROTATE)
          GmCamSetSensitivity((float)value / 100.0f);
      }
      break;
  }
}

void CDlgOptGeneral::BuildLayout(Ui::CLayout* layout) {
  using L = Ui::CLayout;
  // The widest label plus 10 becomes the minimum width of every label, which lines up the controls
  // in the second column.
  float labelWidth = DlgOptWidest(m_frameId, kLabels, sizeof(kLabels) / sizeof(kLabels[0])) + 10;
  CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, 29, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
  for (uint32_t i = 0; i < sizeof(kLabels) / sizeof(kLabels[0]); ++i) {
    CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_START, true);
    CLayoutAddFrame(layout, kLabels[i], L::PLACE_START, L::PLACE_START, true)
        ->SetDims(labelWidth, 0, L::DIMS_TYPE_MIN);
    CLayoutAddFrame(layout, kLabelled[i], L::PLACE_FILL, L::PLACE_START, true);
    CLayoutEnd(layout);
  }
  for (int32_t code : kCheckOrder) {
    // Skips a box that was not created, which is how code 9 drops out for other home territories
    // without leaving a gap.
    if (!Child(code))
      continue;
    CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
    CLayoutAddFrame(layout, code, L::PLACE_START, L::PLACE_START, true);
  }
  CLayoutEnd(layout);
}

}  // namespace

int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return DlgOptPageProc(hdr, data, result, DlgOptPageNew<CDlgOptGeneral>);
}
