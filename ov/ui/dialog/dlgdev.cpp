// Two developer tool windows of the game view: the sound fall-off dialog
// tunes the 3-D distance model and the category levels live, the text-style
// viewer shows every text style and named text colour. Neither writes
// preferences. Their texts are literals shown through string 8.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptions.h"

namespace {

// Plain ASCII formatted narrow, widened into the caller's buffer.
void Widen(const char* text, wchar_t* out, size_t chars) {
  // Without room for even the terminator, nothing may be written.
  if (!chars)
    return;
  size_t i = 0;
  // Stops one short to keep room for the terminator: "abcd" into four characters becomes "abc".
  // Longer text is cut silently.
  for (; text[i] && i + 1 < chars; ++i)
    out[i] = (wchar_t)(unsigned char)text[i];
  out[i] = 0;
}

const wchar_t* Literal(const wchar_t* text) { return TextEncodeF(8, TEXT_PARAM_STR1, text, 0); }

// ---------------------------------------------------------------------------
// Sound fall-off dialog.

struct Setting {
  int32_t        control;  // the slider; the value text follows it
  const wchar_t* caption;  // caption id = control + 2
  // Both ends are allowed values; they set the slider's range and also clamp what the slider
  // reports.
  int32_t        min, max;
  // Changed in place by the slider, so it outlives the dialog and shows again at the next opening.
  int32_t        value;
};
// Values are whole numbers because the sliders are: fall-off is in hundredths (100 is 1.00), the
// minimum and maximum are percentages of the default distance. The first entry has no caption
// because the heading row names it.
Setting s_settings[] = {
    {DLG_DEV_SOUND_FALLOFF, nullptr, 0, 1000, 100},
    {DLG_DEV_SOUND_MIN, L"MinDist", 0, 100, 30},
    {DLG_DEV_SOUND_MAX, L"MaxDist", 1, 10000, 1200},
    {DLG_DEV_SOUND_DEFAULT, L"DefDist", 1, 500, 90},
};

struct Category {
  const wchar_t* name;
  // Zero means not worked out yet; SoundInit fills it from the name once.
  uint32_t       hash;
  // Only a copy of the sound system's level, read again at each opening.
  int32_t        level;
};
Category s_categories[DLG_DEV_SOUND_CATEGORIES] = {
    {L"default", 0, 0}, {L"fires", 0, 0},   {L"watfall", 0, 0}, {L"shrine", 0, 0},  {L"skillb", 0, 0},
    {L"skills", 0, 0},  {L"skillw", 0, 0},  {L"axehit", 0, 0},  {L"hamhit", 0, 0},  {L"swohit", 0, 0},
    {L"arrhit", 0, 0},  {L"maghit", 0, 0},  {L"woosh", 0, 0},   {L"plyvoc", 0, 0},  {L"monvoc", 0, 0},
    {L"ambloop", 0, 0}, {L"ambone", 0, 0},  {L"feet", 0, 0},    {L"chamhit", 0, 0}, {L"caxehit", 0, 0},
    {L"cmaghit", 0, 0}, {L"carrhit", 0, 0}, {L"speech", 0, 0},
};
constexpr int32_t kCategoryLevelMin = -4000;
// Counts open dialogs for the assertions in DlgDevSoundProc.
int32_t           s_soundInstance;

// Null for an id outside the table, which SoundSliderChanged uses to ignore other controls.
Setting* FindSetting(int32_t control) {
  for (Setting& s : s_settings)
    if (s.control == control)
      return &s;
  return nullptr;
}

// Takes only ids from s_settings, since the lookup result is used without a test.
int32_t SettingValue(int32_t control) { return FindSetting(control)->value; }

void SetText(FrameId dialog, int32_t control, const wchar_t* text) {
  if (FrameId frame = FrameGetChild(dialog, control))
    CtlTextSetCodedText(frame, Literal(text));
}

// Relies on the value text having the id right after its slider, which holds for settings and
// categories alike. A change to one of the three distance settings also refreshes the two derived
// lines, as each is a percentage of the default: 30 % of 90 gives 27.00 and 1200 % gives 1080.00.
void ShowValue(FrameId dialog, int32_t control, int32_t value) {
  wchar_t text[64];
  DlgDevSoundFormatValue(control, value, text, 64);
  SetText(dialog, control + 1, text);
  if (control != DLG_DEV_SOUND_MIN && control != DLG_DEV_SOUND_MAX && control != DLG_DEV_SOUND_DEFAULT)
    return;
  // Held as a double so the division by 100 keeps its fraction; 33 % of 90 is 29.70.
  const double def = SettingValue(DLG_DEV_SOUND_DEFAULT);
  char         narrow[64];
  snprintf(narrow, sizeof(narrow), "DefMinDist: %.2f'", SettingValue(DLG_DEV_SOUND_MIN) * def / 100);
  Widen(narrow, text, 64);
  SetText(dialog, DLG_DEV_SOUND_MIN_DIST, text);
  snprintf(narrow, sizeof(narrow), "DefMaxDist: %.2f'", SettingValue(DLG_DEV_SOUND_MAX) * def / 100);
  Widen(narrow, text, 64);
  SetText(dialog, DLG_DEV_SOUND_MAX_DIST, text);
}

void SetSlider(FrameId dialog, int32_t control, int32_t min, int32_t max, int32_t value) {
  FrameId        slider = FrameGetChild(dialog, control);
  CtlSliderRange range = {min, max};
  // The range goes first, so the value is set against its new limits.
  FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, &range, nullptr);
  // Widened through a signed type, so a negative level keeps its sign on the way into the message
  // value.
  CtlSendValue(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)value);
}

FrameId CreateText(FrameId dialog, uint32_t style, int32_t code, const wchar_t* literal) {
  return FrameCreate(dialog, style, code, CtlTextProc, literal ? (uintptr_t)Literal(literal) : 0, nullptr);
}

// One placement row per 24 units: caption, slider and value columns.
void AddRow(FrameFormControl* form, uint32_t* count, int32_t code, uint32_t x, uint32_t row, uint32_t width) {
  // Rows are 20 high with a gap of 4: row 3 starts at 8 + 72 = 80. The array isn't checked here,
  // so the caller must have room for one more entry.
  form[(*count)++] = {(uint32_t)code, x, 8 + row * 24, width, 20, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0};
}

void SoundCreateControls(FrameId dialog) {
  // One heading, two controls for fall-off, three for each of the other three settings, two
  // derived lines and three for each of 23 categories: 1 + 2 + 9 + 2 + 69 = 83. Adding a setting
  // or category means changing this size and the assertion below.
  FrameFormControl form[83];
  uint32_t         count = 0;
  CreateText(dialog, 0xA0000, 0, L"FallOff");
  AddRow(form, &count, 0, 8, 0, 388);
  uint32_t row = 1;
  for (const Setting& s : s_settings) {
    FrameCreate(dialog, 0, s.control, UiCtlSliderProc, 0, nullptr);
    CreateText(dialog, 0, s.control + 1, nullptr);
    if (s.caption) {
      CreateText(dialog, 0, s.control + 2, s.caption);
      AddRow(form, &count, s.control + 2, 8, row, 100);
    }
    AddRow(form, &count, s.control, 112, row, 200);
    AddRow(form, &count, s.control + 1, 316, row, 80);
    ++row;
  }
  for (int32_t code : {DLG_DEV_SOUND_MIN_DIST, DLG_DEV_SOUND_MAX_DIST}) {
    CreateText(dialog, 0, code, nullptr);
    AddRow(form, &count, code, 8, row++, 388);
  }
  for (uint32_t k = 0; k < DLG_DEV_SOUND_CATEGORIES; ++k, ++row) {
    // Each category takes three ids in the order name, slider, value, whereas a setting's order is
    // slider, value, caption.
    const int32_t first = DLG_DEV_SOUND_FIRST_CATEGORY + 3 * (int32_t)k;
    CreateText(dialog, 0, first, s_categories[k].name);
    FrameCreate(dialog, 0, first + 1, UiCtlSliderProc, 0, nullptr);
    CreateText(dialog, 0, first + 2, nullptr);
    AddRow(form, &count, first, 8, row, 100);
    AddRow(form, &count, first + 1, 112, row, 200);
    AddRow(form, &count, first + 2, 316, row, 80);
  }
  ASSERTMSG(count == 83, "controls");
  // The width is the right edge of the value column, 316 + 80, plus a margin of 8. After 30 rows
  // the height is 16 + 720 = 736.
  const uint32_t design[2] = {404, 16 + row * 24};
  FrameDefineForm(dialog, L"GmView-DlgDevSound", design, count, form);
}

// Needs the controls to exist, as it finds them by id. It fills the dialog from the stored
// settings and from the live category levels, and calls no setter of the sound system itself.
void SoundInit(FrameId dialog) {
  for (const Setting& s : s_settings) {
    SetSlider(dialog, s.control, s.min, s.max, s.value);
    ShowValue(dialog, s.control, s.value);
  }
  for (uint32_t k = 0; k < DLG_DEV_SOUND_CATEGORIES; ++k) {
    Category& c = s_categories[k];
    if (!c.hash)
      c.hash = StrHash(c.name);
    // A level outside the slider's range is shown at the nearer end: -9000 appears as -4000.
    c.level = std::clamp(SndCategoryGetLevel(c.hash), kCategoryLevelMin, 0);
    const int32_t slider = DLG_DEV_SOUND_FIRST_CATEGORY + 3 * (int32_t)k + 1;
    SetSlider(dialog, slider, kCategoryLevelMin, 0, c.level);
    ShowValue(dialog, slider, c.level);
  }
}

void SoundSliderChanged(FrameId dialog, int32_t control, int32_t value) {
  if (control >= DLG_DEV_SOUND_FIRST_CATEGORY) {
    const int32_t k = (control - DLG_DEV_SOUND_FIRST_CATEGORY) / 3;
    // Only the middle id of each three is a slider. Offset 4 gives k = 1 and remainder 1, the
    // slider of "fires"; offset 3 is its name and is ignored.
    if ((control - DLG_DEV_SOUND_FIRST_CATEGORY) % 3 != 1 || k >= (int32_t)DLG_DEV_SOUND_CATEGORIES)
      return;
    Category& c = s_categories[k];
    // Stored, sent and displayed values all come from the clamped level, so they can't disagree.
    c.level = std::clamp(value, kCategoryLevelMin, 0);
    SndCategorySetLevel(c.hash, c.level);
    ShowValue(dialog, control, c.level);
    return;
  }
  Setting* s = FindSetting(control);
  if (!s)
    return;
  s->value = std::clamp(value, s->min, s->max);
  ShowValue(dialog, control, s->value);
  const float def = (float)SettingValue(DLG_DEV_SOUND_DEFAULT);
  // The sound system takes the whole model at once, so one moved slider sends all four values. The
  // starting settings give 1.0, 0.3, 12.0 and 90 * 12 = 1080.
  SndSetRolloff((float)SettingValue(DLG_DEV_SOUND_FALLOFF) / 100, (float)SettingValue(DLG_DEV_SOUND_MIN) / 100,
                  (float)SettingValue(DLG_DEV_SOUND_MAX) / 100, def * 12);
}

// ---------------------------------------------------------------------------
// Text-style viewer.

const char* const kStyleNames[] = {"BODY",    "BODY_EMPHASIS", "BODY_DEEMPHASIS", "CONTROL",
                                   "CONTROL_DISABLED", "CONTROL_HIGHLIGHT", "TITLEBAR", "HEADER_1",
                                   "HEADER_2", "BANNER_SUB", "BANNER", "CINECAPTION"};
// Indexed by font number, whose order differs from the styles: 2 is TITLEBAR here but
// BODY_DEEMPHASIS there.
const char* const kFontNames[] = {"BODY",     "BODY_EMPHASIS", "TITLEBAR",   "HEADER_1",
                                  "HEADER_2", "CINECAPTION",   "BANNER_SUB", "BANNER"};
// The index is the bit number in the effects mask, so 0x11, bits 0 and 4, reads "Bold, Shadow".
// Reordering the names would mislabel the effects.
const char* const kEffectNames[] = {"Bold",   "Hotkey",         "Inverse",     "Outline",  "Shadow",
                                    "Shadow Inverse", "Shadow Soft", "Strikeout", "Underline"};
const wchar_t* const kColorNames[] = {
    L"@CinName",   L"@ItemCommon", L"@ItemEnhance", L"@ItemUncommon", L"@ItemRare",
    L"@ItemUnique", L"@ItemDull",  L"@ItemBasic",   L"@ItemBonus",    L"@ItemAssign",
    L"@ItemCustom", L"@ItemRestrict", L"@Label",    L"@Quest",        L"@Warning",
};
constexpr uint32_t kDescribeColor = 0xFFC7F0FE;

// The array size is deduced, so the bound follows the table when names are added; an index past
// the end gives "?".
template <size_t N>
const char* Name(const char* const (&names)[N], uint32_t index) {
  return index < N ? names[index] : "?";
}

// The list is the page inside the view with child code 0. The result is 0 when the view is
// missing.
FrameId TextList(FrameId dialog) {
  FrameId list = 0;
  if (FrameId view = FrameGetChild(dialog, 0))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list;
}

// Fills the list with a sample and a description per style, then one line per colour. Codes run on
// without gaps, so style i has codes 2i and 2i + 1 and the colours start after the last style.
void TextCreate(FrameId dialog) {
  FrameId           view = FrameCreate(dialog, 0x20380, 0, UiCtlViewProc, 0, nullptr);
  CtlViewChildParam param = {0, CtlFrameListProc, 0};
  FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &param, nullptr);
  FrameId list = TextList(dialog);
  int32_t code = 0;
  for (uint32_t i = 0; i < DLG_DEV_TEXT_STYLES; ++i) {
    // Every sample shows the same string, so only the style makes them differ.
    FrameId sample = CtlFrameListCreateItem(list, 0, code++, CtlTextProc, (uintptr_t)TextEncode(41));
    FrameSetTextStyle(sample, i);
    wchar_t text[512];
    DlgDevTextDescribe(i, text, 512);
    FrameId description = CtlFrameListCreateItem(list, 0, code++, CtlTextProc, (uintptr_t)Literal(text));
    CtlTextSetColor(description, &kDescribeColor);
  }
  for (const wchar_t* color : kColorNames) {
    // The colour name serves as both tag and text: L"<c=@Quest>@Quest</c>" shows the name in its
    // own colour.
    const std::wstring text = std::wstring(L"<c=") + color + L">" + color + L"</c>";
    FrameId            item = CtlFrameListCreateItem(list, 0, code++, CtlTextMlProc, 0);
    FrameSendMessage(item, CTL_TEXTML_MSG_SET_CODED, (void*)Literal(text.substr(0, 127).c_str()), nullptr);
    FrameSetTextStyle(item, 9);
  }
  FrameSetTitle(dialog, Literal(L"DlgDevText"));
  FrameSubclass(dialog, UiCtlDlgProc, 89);
}

}  // namespace

void DlgDevSoundFormatValue(int32_t control, int32_t value, wchar_t* out, size_t chars) {
  char text[64];
  switch (control) {
    case DLG_DEV_SOUND_FALLOFF:
      snprintf(text, sizeof(text), "%.2f", value / 100.0);
      break;
    case DLG_DEV_SOUND_MIN:
    case DLG_DEV_SOUND_MAX:
      // The unsigned format fits because the ranges of these settings start at 0 or 1; category
      // levels, which can be negative, take the default branch.
      snprintf(text, sizeof(text), "%u%%", (unsigned)value);
      break;
    case DLG_DEV_SOUND_DEFAULT:
      snprintf(text, sizeof(text), "%u'", (unsigned)value);
      break;
    default:
      snprintf(text, sizeof(text), "%d", value);
      break;
  }
  Widen(text, out, chars);
}

void DlgDevTextDescribeValues(uint32_t style, uint32_t font, uint32_t effects, uint8_t red, uint8_t green,
                              uint8_t blue, float height, wchar_t* out, size_t chars) {
  std::string text;
  char        line[160];
  snprintf(line, sizeof(line), "    * Style: %s (%d)\n    * Font: %s (%d)\n", Name(kStyleNames, style), (int)style,
           Name(kFontNames, font), (int)font);
  text += line;
  // The # flag adds 0x only to nonzero values, so an empty mask prints as a plain 0 and gets no
  // bracketed list.
  snprintf(line, sizeof(line), "    * Effects: %#x", effects);
  text += line;
  if (effects) {
    text += " (";
    bool first = true;
    for (uint32_t bit = 0; bit < std::size(kEffectNames); ++bit) {
      if (!(effects & (1u << bit)))
        continue;
      if (!first)
        text += ", ";
      text += kEffectNames[bit];
      first = false;
    }
    // Bits beyond the nine names are reported together as one question mark: 0x201 gives "Bold, ?"
    // and 0x200 gives "?".
    if (effects >> std::size(kEffectNames))
      text += first ? "?" : ", ?";
    text += ")";
  }
  text += "\n";
  // Two digits a channel: (1, 0x23, 4) and (0x12, 3, 4) must not read alike.
  snprintf(line, sizeof(line), "    * Color (RGB): 0x%02X%02X%02X (%u, %u, %u)\n", red, green, blue, red, green, blue);
  text += line;
  snprintf(line, sizeof(line), "    * Height: %.1f\n\n", height);
  text += line;
  Widen(text.c_str(), out, chars);
}

// Looks up the style's constants and leaves the wording to DlgDevTextDescribeValues, which needs
// no table and can be tested with made-up values. The style must be one that ConstTxtStyleGet
// knows, because its result is read directly.
void DlgDevTextDescribe(uint32_t style, wchar_t* out, size_t chars) {
  const ConstTextStyle* s = ConstTxtStyleGet(style);
  DlgDevTextDescribeValues(style, s->font, s->flags, s->red, s->green, s->blue,
                           FrameGetTextStyleFontHeight((int32_t)style), out, chars);
}

int DlgDevSoundProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId dialog = hdr->frameId;
  // A message without a frame asks about the dialog type itself. The base query is answered with
  // the procedure to build on and one added style bit; anything else is declined.
  if (!dialog) {
    if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = UiCtlTipProc;
      *query->styles |= 0x20;
      return 1;
    }
    return 0;
  }
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // One dialog at a time: two would edit the same static settings without seeing each other's
      // changes.
      ASSERTMSG(!s_soundInstance++, "!s_instance++");
      FrameSetTitle(dialog, Literal(L"DlgDevSound"));
      SoundCreateControls(dialog);
      SoundInit(dialog);
      break;
    case FRAME_MSG_DESTROY:
      ASSERTMSG(!--s_soundInstance, "!--s_instance");
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->notifyId == CTL_SLIDER_NOTIFY_CHANGED) {
        // The cast back to a signed type restores negative category levels.
        SoundSliderChanged(dialog, note->childCode, (int32_t)note->value);
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int DlgDevTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId dialog = hdr->frameId;
  if (!dialog)
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      TextCreate(dialog);
      break;
    // The dialog is as large as its view wants to be within the space offered, and asks for
    // nothing if the view is missing.
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      FramePoint          size = {0, 0};
      if (FrameId view = FrameGetChild(dialog, 0))
        FrameMeasure(&size, view, FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0] = size.x;
      measure->size[1] = size.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
