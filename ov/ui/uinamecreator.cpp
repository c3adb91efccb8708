// The name creator and its rule-check lines.
#include "ov/ui/uinamecreator.h"

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"

namespace {

// Runs a name entry form made of child frames: a mode list, an edit box, a hint, a status text and
// one line per naming check. A mode change makes RebuildRules choose the lines and UpdateHint the
// hint; then, as after an edit, CheckName validates the text, marks characters and sets each line
// to passed or failed. RebuildRules must come before CheckName, which asserts that the lines
// exist. Creator and rule line each keep a heap record in their frame's *hdr->param from create to
// destroy.
enum : uint32_t {
  CHILD_STYLES     = 0x300,
  EDIT_STYLES_NAME = 0x92E300,
  EDIT_STYLES_TAG  = 0x922300,
  LINE_TEXT_STYLES = 0x20300,
  TEXT_LABEL       = 1165,
  TEXT_TOO_LONG    = 1173,
  TEXT_LEFT        = 1171,
  TEXT_NONE_LEFT   = 1172,
  TEXT_NO_MODE     = 3,
  TEXT_EMPTY       = 1,
  MARKS_FILE       = 157942,
  EDIT_WIDTH       = 250,
  MARK_HIGHLIGHT   = 1,
};

// By mode: the drop list's text and the hint (1: none).
const uint32_t kModeText[NAME_MODES] = {1166, 1167, 1168, 1169, 1170};
// Mode 0 has the empty text, which makes UpdateHint hide the hint frame.
const uint32_t kModeHint[NAME_MODES] = {TEXT_EMPTY, 1175, 1176, 1177, 1178};

// The rule flags grouped into checks, searched in this order.
struct CheckRow {
  uint32_t flags;
  uint32_t check;
};
// The last row joins two flags in one check: a mask with either or both yields a single line, and
// that line fails when either rule does.
const CheckRow kCheckRows[RULE_CHECKS] = {
    {NAME_RULE_FLAG_MAXIMUM_CHARS, NAME_CHECK_MAXIMUM},
    {NAME_RULE_FLAG_MINIMUM_CHARS, NAME_CHECK_MINIMUM},
    {NAME_RULE_FLAG_SCRIPT_CHAR, NAME_CHECK_NATIVE},
    {NAME_RULE_FLAG_TWO_WORDS, NAME_CHECK_TWO_WORDS},
    {NAME_RULE_FLAG_NO_SPACES, NAME_CHECK_NO_SPACES},
    {NAME_RULE_FLAG_NO_FOREIGN_CHARS | NAME_RULE_FLAG_NO_DIGITS, NAME_CHECK_ALLOWED},
};

// Made in Create and deleted on FRAME_MSG_DESTROY. nameIsValid is the outcome of the last
// CheckName, which UI_NAME_MSG_IS_VALID returns without validating again.
struct Creator {
  FrameId  frame;
  uint32_t creatorType;
  uint32_t nameIsValid;
};

// State behind one rule line. Its text depends on all of the fields but its mark on passed alone,
// so a mode change redraws only the text.
struct RuleLine {
  FrameId  frame;
  uint32_t creatorType;
  uint32_t check;
  uint32_t passed;
  uint32_t nameMode;
};

// Shared by the rule lines: made on class init, closed on class shutdown.
HFrameImageList sm_imageList;

// Reads the record from the frame's slot. The slot is zero before create and after destroy, and
// the assertion stops a message that arrives then.
template <typename T>
T* Record(const FrameMsgHdr* hdr) {
  T* rec = reinterpret_cast<T*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}

// The list index is not the mode: with modes 2 and 4 on offer, index 1 means mode 4. Hence two
// queries, one for the selection and one for the mode that Create stored with that entry.
uint32_t CurrentMode(FrameId creator) {
  FrameId list  = FrameGetChild(creator, NAME_CREATOR_CHILD_MODES);
  int32_t index = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_SELECTION, nullptr, &index);
  // Starts out as NAME_MODES, so an entry whose data is never filled in trips the assertion below.
  CtlDropListData item = {(uint32_t)index, NAME_MODES};
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_DATA, &item, nullptr);
  ASSERTMSG(item.data < NAME_MODES, "nameMode < NAME_MODES");
  return item.data;
}

void Relayout(FrameId frame) {
  FrameInvalidateSize(frame);
  FrameInvalidateLayout(frame);
}

// Lines are hidden rather than destroyed, so switching back to a mode finds them again. A line's
// child code is its check plus NAME_CREATOR_CHILD_RULES, which is also how CheckName looks it up.
void RebuildRules(const Creator* c) {
  for (int32_t code = NAME_CREATOR_CHILD_RULES; code < CHILD_RULES_CHECK_TERM; ++code)
    if (FrameId line = FrameGetChild(c->frame, code))
      FrameShow(line, false);
  const uint32_t mode = CurrentMode(c->frame);
  uint32_t       checks[RULE_CHECKS], flags[RULE_CHECKS];
  uint32_t       count = UiNameRuleChecks(UiNameRuleMask(c->creatorType, mode), checks, flags);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t code = (int32_t)checks[i] + NAME_CREATOR_CHILD_RULES;
    FrameId line = FrameGetChild(c->frame, code);
    if (line) {
      FrameShow(line, true);
      FrameSetRelation(line, 1, 0);
    } else {
      // param is gone after this iteration, so the line's create handler has to copy both fields,
      // not keep the pointer.
      UiNameRuleCheckParam param = {checks[i], c->creatorType};
      line = FrameCreate(c->frame, CHILD_STYLES, code, UiNameRuleCheckProc, (uintptr_t)&param, nullptr);
    }
    // Sent to new and reused lines alike: a new one starts with NAME_MODE_NONE, a reused one may
    // still hold the mode it was last shown for.
    FrameSendMessage(line, UI_NAME_RULE_MSG_SET_MODE, (void*)(uintptr_t)mode, nullptr);
  }
  Relayout(c->frame);
}

void UpdateHint(const Creator* c) {
  FrameId hint     = FrameGetChild(c->frame, NAME_CREATOR_CHILD_HINT);
  bool    wasShown = FrameIsShown(hint);
  bool    show     = false;
  // A guild tag shows no hint in any mode.
  if (c->creatorType != NAME_CREATOR_GUILD_TAG) {
    uint32_t id = UiNameModeHintId(CurrentMode(c->frame));
    CtlTextSetCodedText(hint, TextEncode(id));
    show = id != TEXT_EMPTY;
  }
  FrameShow(hint, show);
  if (show != wasShown)
    Relayout(c->frame);
}

void CheckName(Creator* c) {
  FrameId  edit = FrameGetChild(c->frame, NAME_CREATOR_CHILD_EDIT);
  wchar_t  text[NAME_CREATOR_CHARS] = {};
  CtlEditGetText(edit, NAME_CREATOR_CHARS, text);
  const uint32_t mode = CurrentMode(c->frame);
  wchar_t        checked[NAME_CREATOR_CHARS];
  int32_t        vacant = 0;
  uint32_t       failed = UiNameValidate(c->creatorType, mode, text, checked, &vacant);

  // The edit box may hold more than the 32 characters checked: all marked.
  uint32_t  length = CtlEditGetTextLength(edit);
  CArray<uint32_t> marks;
  marks.SetCount(length);
  UiNameMarks(length, checked, marks.Ptr());
  // Borrows the memory of marks, which must therefore outlive the message.
  CtlEditHighlights highlights = {length, marks.Ptr()};
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HIGHLIGHTS, &highlights, nullptr);

  int32_t  param    = -1;
  // param stays -1 when the status text takes no number, and that picks the plain encoding below.
  uint32_t statusId = UiNameStatusTextId(failed, vacant, &param);
  const wchar_t* status =
      param >= 0 ? TextEncodeF(statusId, TEXT_PARAM_NUM1, (uint32_t)param, 0) : TextEncode(statusId);
  CtlTextMlSetCodedText(FrameGetChild(c->frame, NAME_CREATOR_CHILD_STATUS), status);

  uint32_t checks[RULE_CHECKS], flags[RULE_CHECKS];
  // Uses the same mask as RebuildRules, so each check found here has a line; a mode change that
  // skipped RebuildRules would hit the assertion.
  uint32_t count = UiNameRuleChecks(UiNameRuleMask(c->creatorType, mode), checks, flags);
  for (uint32_t i = 0; i < count; ++i) {
    FrameId line = FrameGetChild(c->frame, (int32_t)checks[i] + NAME_CREATOR_CHILD_RULES);
    ASSERTMSG(line, "childFrameId");
    // A line passes when none of its flags failed. If only NAME_RULE_FLAG_NO_DIGITS failed, the
    // NAME_CHECK_ALLOWED line fails, since its flags include that one, and the others pass.
    FrameSendMessage(line, UI_NAME_RULE_MSG_SET_PASSED, (void*)(uintptr_t)!(failed & flags[i]), nullptr);
  }
  c->nameIsValid = failed == 0;
}

// Sets up the record, the children and the mode list, then runs the same three steps as a mode
// change, so the form starts out consistent with an empty name.
void Create(const FrameMsgHdr* hdr, uintptr_t createParam) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  Creator* c     = new Creator;
  c->frame       = hdr->frameId;
  c->creatorType = (uint32_t)createParam;
  c->nameIsValid = 0;
  ASSERTMSG(c->creatorType < NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
  *hdr->param = (uintptr_t)c;

  const bool tag  = c->creatorType == NAME_CREATOR_GUILD_TAG;
  FrameId    list = FrameCreate(c->frame, CHILD_STYLES, NAME_CREATOR_CHILD_MODES, UiCtlDropListProc, 0, nullptr);
  FrameCreate(c->frame, tag ? EDIT_STYLES_TAG : EDIT_STYLES_NAME, NAME_CREATOR_CHILD_EDIT, UiCtlEditProc, 0, nullptr);
  FrameCreate(c->frame, CHILD_STYLES, NAME_CREATOR_CHILD_HINT, CtlTextProc, 0, nullptr);
  FrameId label = FrameCreate(c->frame, CHILD_STYLES, NAME_CREATOR_CHILD_LABEL, CtlTextProc,
                              (uintptr_t)TextEncode(TEXT_LABEL), nullptr);
  FrameCreate(c->frame, CHILD_STYLES, NAME_CREATOR_CHILD_STATUS, CtlTextMlProc, 0, nullptr);

  uint32_t        count = 0;
  const uint32_t* modes = UiNameModes(c->creatorType, GcApiGetHomeTerritory(), &count);
  ASSERTMSG(modes, "nameModes");
  ASSERTMSG(count, "nameModeCount");
  for (uint32_t i = 0; i < count; ++i) {
    CtlDropListItemParam item = {TextEncode(UiNameModeTextId(modes[i])), modes[i]};
    FrameSendMessage(list, CTL_DROPLIST_MSG_ADD_ITEM, &item, nullptr);
    // Ties the mode to the list index, for CurrentMode to read back.
    CtlDropListData data = {i, modes[i]};
    FrameSendMessage(list, CTL_DROPLIST_MSG_SET_DATA, &data, nullptr);
  }
  // A selection must exist before RebuildRules, which asks CurrentMode for it.
  FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)0, nullptr);
  // With one mode there is nothing to choose. The list is only hidden, not removed, because
  // CurrentMode still reads its selection.
  if (count == 1) {
    FrameShow(list, false);
    FrameShow(label, false);
  }
  RebuildRules(c);
  UpdateHint(c);
  CheckName(c);
}

// Places (or measures into `size`) the children from the top down.
void Lay(FrameId frame, float width, float height, FramePoint* size) {
  const float h      = FrameGetFontHeight(frame);
  MathRect    m      = {0, 0, width, height};
  FramePoint  used   = {0, 0};
  // gap and child each branch on size, so that measuring and placing walk the very same sequence
  // and the measured height fits what is placed.
  auto        gap    = [&](float d) {
    if (size)
      FrameMarginsMeasureInset(d, TOP, &m, &used);
    else
      FrameMarginsInset(d, TOP, &m);
  };
  auto child = [&](int32_t code, float fixedWidth) {
    FrameId            f = FrameGetChild(frame, code);
    FrameMarginsParams p = {};
    // Zero leaves the parameters empty, so no width is imposed on the child.
    if (fixedWidth) {
      p.inputMask = FrameMarginsParams::INPUT_WIDTH;
      p.width     = fixedWidth;
    }
    const uint32_t flags = MARGINS_CONSUME_V | TOP | LEFT;
    if (size)
      FrameMarginsMeasure(f, flags, &m, &used, &p);
    else
      FrameMarginsPlace(f, flags, &m, &p);
  };
  // The label answers for the mode list too, since Create hides both together.
  if (FrameIsShown(FrameGetChild(frame, NAME_CREATOR_CHILD_LABEL))) {
    child(NAME_CREATOR_CHILD_LABEL, 0);
    child(NAME_CREATOR_CHILD_MODES, 0);
    gap(h * 0.25f);
  }
  child(NAME_CREATOR_CHILD_EDIT, EDIT_WIDTH);
  gap(h * 0.5f);
  child(NAME_CREATOR_CHILD_STATUS, 0);
  if (FrameIsShown(FrameGetChild(frame, NAME_CREATOR_CHILD_HINT))) {
    gap(h);
    child(NAME_CREATOR_CHILD_HINT, 0);
  }
  for (FrameId f = FrameGetRelative(frame, FRAME_REL_CHILD_FIRST, 0); f;
       f = FrameGetRelative(frame, FRAME_REL_CHILD_NEXT, f)) {
    int32_t code = FrameGetChildCode(f);
    // The fixed children are placed already, so only codes in the rule range count here; hidden
    // lines take neither room nor gap.
    if (code < NAME_CREATOR_CHILD_RULES || code >= CHILD_RULES_CHECK_TERM || !FrameIsShown(f))
      continue;
    gap(h * 0.5f);
    child(code, 0);
  }
  if (size)
    *size = used;
}

void SetLineText(const RuleLine* line) {
  const wchar_t* text;
  // Without a mode there are no limits to quote, so a fixed text stands in until
  // UI_NAME_RULE_MSG_SET_MODE arrives.
  if (line->nameMode == NAME_MODE_NONE) {
    text = TextEncode(TEXT_NO_MODE);
  } else {
    int32_t  param = -1;
    uint32_t id    = UiNameRuleTextId(line->check, line->creatorType, line->nameMode, line->passed, &param);
    text           = TextEncodeF(id, TEXT_PARAM_NUM1, (uint32_t)param, 0);
  }
  CtlTextSetCodedText(FrameGetChild(line->frame, 1), text);
}

void ShowMark(const RuleLine* line) {
  CtlImageListSetImage(FrameGetChild(line->frame, 0), sm_imageList,
                       line->passed ? UI_NAME_MARK_PASSED : UI_NAME_MARK_FAILED);
}

}  // namespace

uint32_t UiNameModeTextId(uint32_t mode) {
  ASSERTMSG(mode < NAME_MODES, "TEXTSTRS != nameModeTextStr");
  return kModeText[mode];
}

uint32_t UiNameModeHintId(uint32_t mode) {
  ASSERTMSG(mode < NAME_MODES, "nameMode < NAME_MODES");
  return kModeHint[mode];
}

const uint32_t* UiNameModes(uint32_t creatorType, uint32_t territory, uint32_t* count) {
  return creatorType == NAME_CREATOR_GUILD_TAG ? GmNameGetModesSingle(territory, count)
                                               : GmNameGetModes(territory, count);
}

// Character and guild names share one rule set per mode; a tag's rules do not depend on the mode.
uint32_t UiNameRuleMask(uint32_t creatorType, uint32_t mode) {
  switch (creatorType) {
    case NAME_CREATOR_CHARACTER:
    case NAME_CREATOR_GUILD_NAME: return GmNameGetRules(mode);
    case NAME_CREATOR_GUILD_TAG: return GmNameGetTagRules();
    default: ASSERT_NO_DEFAULT(m_creatorType);
  }
}

// Unlike the rules, the length limits come from a separate source for each creator type, so a
// guild name can differ from a character name here.
void UiNameLimits(uint32_t creatorType, uint32_t mode, uint32_t* cchMin, uint32_t* cchMax) {
  switch (creatorType) {
    case NAME_CREATOR_CHARACTER: GmNameGetLimits(mode, cchMin, cchMax); break;
    case NAME_CREATOR_GUILD_NAME: GmNameGetLimits1(mode, cchMin, cchMax); break;
    case NAME_CREATOR_GUILD_TAG: GmNameGetLimits2(mode, cchMin, cchMax); break;
    default: ASSERT_NO_DEFAULT(m_creatorType);
  }
}

// Turns a rule mask into checks, each with the flags it stands for. Each round takes the first row
// sharing a flag with the mask and clears all of that row's flags, so no check comes out twice and
// the arrays cannot overflow. The mask NAME_RULE_FLAG_MAXIMUM_CHARS | NAME_RULE_FLAG_NO_DIGITS
// gives two checks, NAME_CHECK_MAXIMUM and NAME_CHECK_ALLOWED; an empty mask gives none.
uint32_t UiNameRuleChecks(uint32_t mask, uint32_t checks[RULE_CHECKS], uint32_t flags[RULE_CHECKS]) {
  uint32_t count = 0;
  while (mask) {
    uint32_t row = 0;
    while (row < RULE_CHECKS && !(kCheckRows[row].flags & mask))
      ++row;
    // A flag found in no row would never be cleared and the loop would not end; the assertion
    // stops that.
    ASSERTMSG(row < RULE_CHECKS, "rulesCheck < RULE_CHECKS");
    checks[count] = kCheckRows[row].check;
    flags[count]  = kCheckRows[row].flags;
    ++count;
    mask &= ~kCheckRows[row].flags;
  }
  return count;
}

// Texts come in pairs: the base id for a failed check and the next id for a passed one. A passed
// minimum check gives 1182 with cchMin in param; checks without a limit leave param at -1.
uint32_t UiNameRuleTextId(uint32_t check, uint32_t creatorType, uint32_t mode, bool passed, int32_t* param) {
  const uint32_t p = passed ? 1 : 0;
  uint32_t       cchMin = 0, cchMax = 0;
  if (mode < NAME_MODES)
    UiNameLimits(creatorType, mode, &cchMin, &cchMax);
  *param = -1;
  switch (check) {
    case NAME_CHECK_MAXIMUM:
      *param = (int32_t)cchMax;
      return 1179 + p;
    case NAME_CHECK_MINIMUM:
      *param = (int32_t)cchMin;
      return 1181 + p;
    case NAME_CHECK_ALLOWED:
      switch (mode) {
        case 0: return 1193 + p;
        case 1: return 1195 + p;
        case 2: return 1197 + p;
        case 3: return 1199 + p;
        // Only in mode 4 does a guild tag have a wording of its own.
        case 4: return (creatorType == NAME_CREATOR_GUILD_TAG ? 1203 : 1201) + p;
        default: ASSERT_NO_DEFAULT(m_nameMode);
      }
    case NAME_CHECK_NATIVE:
      // Mode 2 has no text here, so its rules must not include NAME_RULE_FLAG_SCRIPT_CHAR.
      switch (mode) {
        case 0: return 18430 + p;
        case 1: return 1185 + p;
        case 3: return 1187 + p;
        case 4: return 1189 + p;
        default: ASSERT_NO_DEFAULT(m_nameMode);
      }
    case NAME_CHECK_TWO_WORDS: return 1191 + p;
    case NAME_CHECK_NO_SPACES: return 1205 + p;
    default: ASSERT_NO_DEFAULT(m_rulesCheck);
  }
}

// A name that is too long is reported before any count of free characters. Otherwise a vacant
// count of 5 gives TEXT_LEFT with param 5, and 0 gives TEXT_NONE_LEFT with param -1.
uint32_t UiNameStatusTextId(uint32_t failedRuleFlags, int32_t vacantEnglishCount, int32_t* param) {
  *param = -1;
  if (failedRuleFlags & NAME_RULE_FLAG_MAXIMUM_CHARS)
    return TEXT_TOO_LONG;
  if (vacantEnglishCount) {
    *param = vacantEnglishCount;
    return TEXT_LEFT;
  }
  return TEXT_NONE_LEFT;
}

// Returns the flags of the failed rules, 0 for a valid name. checked receives the validator's copy
// of the text, which UiNameMarks compares by position with the edit box.
uint32_t UiNameValidate(uint32_t creatorType, uint32_t mode, const wchar_t* text, wchar_t checked[NAME_CREATOR_CHARS],
                        int32_t* vacantEnglishCount) {
  wchar_t source[NAME_CREATOR_CHARS] = {};
  // Copies at most NAME_CREATOR_CHARS - 1 characters into a zeroed buffer, so source always ends
  // in a zero.
  for (uint32_t i = 0; i + 1 < NAME_CREATOR_CHARS && text[i]; ++i)
    source[i] = text[i];
  // Cleared first because UiNameMarks takes the first zero as the end of the accepted text.
  for (uint32_t i = 0; i < NAME_CREATOR_CHARS; ++i)
    checked[i] = 0;
  uint32_t failed = 0;
  switch (creatorType) {
    case NAME_CREATOR_CHARACTER:
      GmNameValidate(checked, source, NAME_CREATOR_CHARS, mode, &failed, vacantEnglishCount);
      break;
    case NAME_CREATOR_GUILD_NAME:
      GmNameValidate1(checked, source, NAME_CREATOR_CHARS, mode, &failed, vacantEnglishCount);
      break;
    case NAME_CREATOR_GUILD_TAG:
      GmNameValidate2(checked, source, NAME_CREATOR_CHARS, mode, &failed, vacantEnglishCount);
      break;
    default: ASSERT_NO_DEFAULT(m_creatorType);
  }
  return failed;
}

// Marks each L'#' in checked and everything from its end onward. Length 5 with checked "a#c" gives
// 0, 1, 0, 1, 1.
void UiNameMarks(uint32_t length, const wchar_t* checked, uint32_t* marks) {
  bool ended = false;
  for (uint32_t i = 0; i < length; ++i) {
    // The index test precedes the read of checked[i], so an edit text longer than the buffer never
    // reads past it; once set, ended stays set.
    ended    = ended || i + 1 >= NAME_CREATOR_CHARS || !checked[i];
    marks[i] = ended || checked[i] == L'#' ? 1 : 0;
  }
}

int UiNameCreatorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(hdr, static_cast<FrameCreateRecord*>(data)->createParam);
      return 1;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<Creator*>(*hdr->param);
      *hdr->param = 0;
      return 1;
    case FRAME_MSG_ENABLE:
      for (FrameId f = FrameGetRelative(hdr->frameId, FRAME_REL_CHILD_FIRST, 0); f;
           f = FrameGetRelative(hdr->frameId, FRAME_REL_CHILD_NEXT, f))
        FrameEnable(f, data != nullptr);
      return 1;
    case FRAME_MSG_FOCUS:
      // Only gaining the focus passes it on to the edit box; losing it needs nothing.
      if (data)
        FrameSetFocus(FrameGetChild(hdr->frameId, NAME_CREATOR_CHILD_EDIT));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
      Creator*                 c   = Record<Creator>(hdr);
      if (rec->notifyId != 6)
        return 1;
      // A mode change needs new lines and a new hint before the check; an edit goes straight to
      // CheckName. Other children are ignored.
      if (rec->childCode == NAME_CREATOR_CHILD_MODES) {
        RebuildRules(c);
        UpdateHint(c);
      } else if (rec->childCode != NAME_CREATOR_CHILD_EDIT) {
        return 1;
      }
      CheckName(c);
      // Sent after CheckName, so an owner that asks UI_NAME_MSG_IS_VALID in response gets the new
      // result.
      FrameNotify(hdr->frameId, UI_NAME_NOTIFY_CHANGED, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Lay(hdr->frameId, a->clientWidth, a->clientHeight, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      FramePoint                size;
      Lay(hdr->frameId, m->availWidth, m->availHeight, &size);
      m->size[0] = size.x;
      m->size[1] = size.y;
      return 1;
    }
    case UI_NAME_MSG_GET_TEXT:
      ASSERTMSG(result, "dest");
      // data is the capacity of result in characters, carried as a number in the pointer argument.
      CtlEditGetText(FrameGetChild(hdr->frameId, NAME_CREATOR_CHILD_EDIT), (uint32_t)(uintptr_t)data,
                     static_cast<wchar_t*>(result));
      return 1;
    case UI_NAME_MSG_GET_LENGTH:
      ASSERTMSG(result, "textLen");
      *static_cast<uint32_t*>(result) = CtlEditGetTextLength(FrameGetChild(hdr->frameId, NAME_CREATOR_CHILD_EDIT));
      return 1;
    case UI_NAME_MSG_IS_VALID:
      ASSERTMSG(result, "nameIsValid");
      *static_cast<uint32_t*>(result) = Record<Creator>(hdr)->nameIsValid;
      return 1;
    default:
      return 1;
  }
}

// Handles one rule line: child 0 is the mark, child 1 the text. The creator drives it by message
// only, first the mode and then the outcome of each check.
int UiNameRuleCheckProc(const FrameMsgHdr* hdr, void* data, void* result) {
  (void)result;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      // Init and shutdown must alternate: a second init would lose the handle of the first list.
      ASSERTMSG(!sm_imageList, "!sm_imageList");
      wchar_t name[3];
      FileIdToName(MARKS_FILE, name);
      sm_imageList = FrameImageListCreateFromArt(0, 7, 26, GrDims{32, 32}, GrDims{64, 64}, name, 4);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ASSERTMSG(sm_imageList, "sm_imageList");
      HandleClose(sm_imageList);
      sm_imageList = nullptr;
      return 1;
    case FRAME_MSG_CREATE: {
      uintptr_t param = static_cast<FrameCreateRecord*>(data)->createParam;
      ASSERTMSG(param, "msg.createParam");
      const UiNameRuleCheckParam* p = reinterpret_cast<const UiNameRuleCheckParam*>(param);
      ASSERTMSG(p->creatorType < NAME_CREATOR_TYPES, "m_creatorType < NAME_CREATOR_TYPES");
      ASSERTMSG(p->check < RULE_CHECKS, "m_rulesCheck < RULE_CHECKS");
      RuleLine* line    = new RuleLine;
      line->frame       = hdr->frameId;
      line->creatorType = p->creatorType;
      line->check       = p->check;
      // Starts as failed and without a mode. ShowMark and SetLineText below draw exactly this
      // state, so later messages need to redraw only on a change.
      line->passed      = 0;
      line->nameMode    = NAME_MODE_NONE;
      *hdr->param       = (uintptr_t)line;
      FrameCreate(hdr->frameId, CHILD_STYLES, 0, CtlImageListProc, 0, nullptr);
      FrameCreate(hdr->frameId, LINE_TEXT_STYLES, 1, CtlTextProc, 0, nullptr);
      ShowMark(line);
      SetLineText(line);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<RuleLine*>(*hdr->param);
      *hdr->param = 0;
      return 1;
    case FRAME_MSG_ARRANGE:
    // Both messages run the same loop, mark first and text to its right, so the measured size
    // matches the arrangement.
    case FRAME_MSG_MEASURE: {
      const bool measure = hdr->msgId == FRAME_MSG_MEASURE;
      MathRect   m       = {0, 0, 0, 0};
      if (measure) {
        const FrameMeasureRecord* r = static_cast<const FrameMeasureRecord*>(data);
        m.x1 = r->availWidth;
        m.y1 = r->availHeight;
      } else {
        const FrameArrangeRecord* r = static_cast<const FrameArrangeRecord*>(data);
        m.x1 = r->clientWidth;
        m.y1 = r->clientHeight;
      }
      FramePoint used = {0, 0};
      for (int32_t code = 0; code < 2; ++code) {
        FrameId            f = FrameGetChild(hdr->frameId, code);
        FrameMarginsParams p = {};
        if (measure)
          FrameMarginsMeasure(f, MARGINS_CONSUME_H | LEFT | MARGINS_CENTER, &m, &used, &p);
        else
          FrameMarginsPlace(f, MARGINS_CONSUME_H | LEFT | MARGINS_CENTER, &m, &p);
      }
      if (measure) {
        const FrameMeasureRecord* r = static_cast<const FrameMeasureRecord*>(data);
        r->size[0] = used.x;
        r->size[1] = used.y;
      }
      return 1;
    }
    case UI_NAME_RULE_MSG_SET_MODE: {
      uint32_t mode = (uint32_t)(uintptr_t)data;
      // The bound lets NAME_MODES itself through, one more than CurrentMode can return.
      ASSERTMSG(mode <= NAME_MODES, "nameMode <= NAME_MODES");
      RuleLine* line = Record<RuleLine>(hdr);
      if (mode != line->nameMode) {
        line->nameMode = mode;
        SetLineText(line);
      }
      return 1;
    }
    case UI_NAME_RULE_MSG_SET_PASSED: {
      // Reduces data to 0 or 1, so that the comparison below sees only real changes.
      uint32_t  passed = data ? 1 : 0;
      RuleLine* line   = Record<RuleLine>(hdr);
      if (passed != line->passed) {
        line->passed = passed;
        ShowMark(line);
        SetLineText(line);
      }
      return 1;
    }
    default:
      return 1;
  }
}
