// The template summary pane: a heading, then a skill template's professions,
// skills and attribute points or an equipment template's items and
// upgrades, with what keeps it from being applied in the warning colour;
// the error line of a stored template that cannot be read; the code button.
#include "ov/ui/game/templates/templatessummary.h"

#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templatesapply.h"

namespace {

// SKILL_MSG_TARGET and SKILL_MSG_RECORD serve both sub-panes in spite of their name, so Refresh
// can send them without asking which one is there. TYPE_NONE is one past the last real type, which
// is why "type < TYPE_NONE" means that a sub-pane belongs to it.
enum : uint32_t {
  TYPE_NONE = ACCOUNT_TEMPLATE_TYPES,
  TEXT_CODE_BUTTON = 59953,
  TEXT_ERROR_INVALID = 47349,
  TEXT_ERROR_OTHER = 47350,
  TEXT_ERROR_FILE = 47351,
  TEXT_ATTRIB_LINE = 47348,
  TEXT_LINE_SEPARATOR = 9,
  TEXT_TWO_PROFESSIONS = 767,
  TEXT_NO_PROFESSION = 3,
  TEXT_LITERAL = 8,
  HEADING_STYLE = 7,
  HEADING_COLOR = 0xFFFFEAB8,
  CHILD_STYLE = 0x300,
  BUTTON_STYLE = 0x20300,
  SUB_TIP_STYLE = 0x1000,
  MOUSE_ALL = 0x3F,
  SKILL_MSG_TARGET = 70,
  SKILL_MSG_RECORD = 71,
  SKILLS_CHILD_ATTRIBS = 9,
  SKILLS_CHILD_PROFESSIONS = 10,
  EQUIP_CHILD_PROFESSION = 0,
  EQUIP_ENTRIES = 7,
  ITEM_IMAGE_PVP_ITEM = 1,
  ITEM_IMAGE_PVP_UNLOCK = 2,
  CODE_NOTIFY_CLICK = 6,
};
// The natural row of 424 makes eight cells of 53. kEquipStep is smaller than kEquipRow, so
// neighbouring upgrade images overlap by 6.75.
constexpr float kSkillCellTip = 32.0f, kSkillRowNatural = 424.0f, kEquipRow = 36.0f, kEquipStep = 29.25f, kTipEquipWidth = 400.0f,
                kHeadingGap = 2.0f;

// ---- helpers

const wchar_t* Literal(const wchar_t* text) { return TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, TextCleanLiteral(text), 0); }

// A missing frame is passed over, and a null text is shown as an empty one.
void SetMlText(FrameId frame, const wchar_t* coded) {
  if (frame)
    CtlTextMlSetCodedText(frame, coded ? coded : Literal(L""));
}

// The height a child needs at the given width. A missing or hidden child needs none, and then
// outWidth is left as it was, so callers must give it a value beforehand.
float Measured(FrameId frame, float width, float* outWidth = nullptr) {
  if (!frame || !FrameIsShown(frame))
    return 0;
  FramePoint s = {};
  // The height offered is so large that the width alone decides how the text wraps.
  FrameMeasure(&s, frame, FramePoint{width, 1e6f});
  if (outWidth)
    *outWidth = s.x;
  return s.y;
}

// Places a child at the top of the remaining room (y grows upward).
float PlaceRow(FrameId frame, float x, float top, float width, float height) {
  // The origin is the lower edge: with top 100 and height 36 the child starts at y 64.
  if (frame && FrameIsShown(frame))
    FrameSetRectOrigin(frame, FramePoint{x, top - height}, FramePoint{width, height});
  return height;
}

// ---- skills sub-pane

struct SkillsPane {
  FrameId frame;
  // Starts zeroed. A new record is compared with it byte for byte to spot that nothing changed.
  AccountTemplateDataSkill record;
  // 0 means no agent, and then nothing is marked with the warning colour.
  uint32_t target;
};

SkillsPane* SkillsOf(const FrameMsgHdr* hdr) { return reinterpret_cast<SkillsPane*>(*hdr->param); }
bool IsTip(FrameId frame) { return FrameTestStyles(frame, SUB_TIP_STYLE) != 0; }

// A profession out of range takes the name of profession 0, so a bad record cannot reach past the
// names.
const wchar_t* ProfessionName(uint32_t profession) {
  return TextEncode(ConstCharGetProfessionName(profession < CHAR_PROFESSIONS ? profession : 0));
}

// Rebuilds the profession line from the record and from what the target lacks. Called for a new
// target as well as for a new record, since either can change the colouring.
void RefreshSkillProfessions(SkillsPane* p) {
  uint32_t flags = 0;
  // Without a target the flags stay 0 and both names keep their normal colour.
  if (p->target)
    TemplatesSkillsCanApply(p->target, p->record, &flags);
  std::wstring primary;
  if (p->record.profPrimary) {
    primary = ProfessionName(p->record.profPrimary);
    if (flags & TEMPLATES_ERROR_PROFESSION)
      primary = TemplatesWarningText(primary.c_str());
  }
  std::wstring line;
  // The two-part text is used only if the record makes use of a secondary profession. If it has no
  // primary one, the name of profession 0 fills the first place, so that the text gets both its
  // parts.
  if (AcctTemplateSkillsUsesSecondary(p->record)) {
    std::wstring secondary = ProfessionName(p->record.profSecondary);
    if (flags & (TEMPLATES_ERROR_SECONDARY_LOCKED | TEMPLATES_ERROR_CHAPTER_ROLEPLAY | TEMPLATES_ERROR_CHAPTER_PVP))
      secondary = TemplatesWarningText(secondary.c_str());
    line = TextEncodeF(TEXT_TWO_PROFESSIONS, TEXT_PARAM_SEG1,
                       primary.empty() ? ProfessionName(0) : primary.c_str(), TEXT_PARAM_SEG1 + 1, secondary.c_str(),
                       0);
  } else {
    line = primary.empty() ? TextEncode(TEXT_NO_PROFESSION) : primary;
  }
  SetMlText(FrameGetChild(p->frame, SKILLS_CHILD_PROFESSIONS), line.c_str());
  FrameInvalidateSize(p->frame);
}

// Brings the children in line with a new record: professions, the eight skill images with their
// tips, then the attribute lines. The same record again changes nothing.
void SetSkillRecord(SkillsPane* p, const AccountTemplateDataSkill& record) {
  if (!memcmp(&p->record, &record, sizeof(record)))
    return;
  p->record = record;
  RefreshSkillProfessions(p);
  const bool variants = TemplatesMapShowsVariants();
  const bool sealed = variants && TemplatesMapIsSealedDeck();
  const bool tip = IsTip(p->frame);
  for (int32_t n = 7; n >= 0; --n) {
    const FrameId image = FrameGetChild(p->frame, n);
    if (!image)
      continue;
    // The map decides which form of a skill is shown, and both the image and its tip use that
    // form, not the id stored in the template.
    const uint32_t skill = TemplatesSkillShownForm(p->record.skill[n], variants, sealed);
    FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(skill)), nullptr);
    // A summary that is itself a tip gives its images no tips of their own.
    if (tip)
      continue;
    if (!skill) {
      // An empty slot must lose the tip of the skill the previous record had there.
      FrameClearTip(image);
      continue;
    }
    // The tip shows the skill at the points the template gives to its attribute. The points stay 0
    // when the skill has no attribute in range or the template does not list it.
    int32_t points = 0;
    const ConstSkill* row = ConstSkillFind(skill);
    if (row && row->attribute < CHAR_ATTRIBS) {
      // The limit of 12 holds even if attribCount claims more.
      for (uint32_t a = 0; a < p->record.attribCount && a < 12; ++a)
        if (p->record.attrib[a] == row->attribute)
          points = (int32_t)p->record.attribValue[a];
    }
    const TipSkillMsgCreate create = {skill, 0, TIP_SKILL_POWER_GIVEN, 0, points};
    FrameSetTip(image, 0, GmTipSkillProc, &create, sizeof(create));
  }
  // Attribute lines: written from the lowest points up.
  uint32_t order[12];
  const uint32_t count = TemplatesAttribLineOrder(p->record, order);
  std::wstring text;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t attrib = p->record.attrib[order[i]];
    if (attrib >= CHAR_ATTRIBS)
      continue;
    const std::wstring line = TextEncodeF(TEXT_ATTRIB_LINE, TEXT_PARAM_NUM1, p->record.attribValue[order[i]],
                                          TEXT_PARAM_SEG1, TextEncode(ConstAttribGetName(attrib)), 0);
    // The separator goes only between two lines, so an attribute skipped above leaves no blank
    // line behind.
    if (text.empty()) {
      text = line;
    } else {
      text = TextConcat(text.c_str(), TEXT_LINE_SEPARATOR);
      text = TextConcatCoded(text.c_str(), line.c_str());
    }
  }
  if (const FrameId lines = FrameGetChild(p->frame, SKILLS_CHILD_ATTRIBS)) {
    // Without lines the old text stays in the control but is hidden, and a hidden child takes no
    // height in SkillsLayout.
    if (!text.empty())
      SetMlText(lines, text.c_str());
    FrameShow(lines, !text.empty());
  }
  FrameInvalidateSize(p->frame);
}

// Measures and places by the same walk from the top down, so the height asked for matches the rows
// put down. Returns the height used.
float SkillsLayout(SkillsPane* p, float width, float height, bool place, float* outWidth) {
  const bool tip = IsTip(p->frame);
  // Measured, the row asks for no more than the code window's row of buttons
  // (a wide window would otherwise make huge cells); placed, it fills its width.
  const float natural = width < kSkillRowNatural ? width : kSkillRowNatural;
  // At width 800, measuring takes cells of 53 and asks for a row of 424, while placing makes cells
  // of 100. At width 400 both give 50. In a tip the cell is 32 in both cases.
  const float cell = tip ? kSkillCellTip : (place ? width : natural) / 8;
  const float rowWidth = cell * 8;
  float top = height, used = 0;
  // The running top and the height used move on in both passes; only the placing pass touches the
  // child.
  auto row = [&](FrameId child, float w, float h) {
    if (place)
      PlaceRow(child, 0, top, w, h);
    top -= h;
    used += h;
  };
  const FrameId professions = FrameGetChild(p->frame, SKILLS_CHILD_PROFESSIONS);
  row(professions, rowWidth, Measured(professions, rowWidth));
  // The cells stand side by side, so the top moves down once for all eight, after the loop. An
  // empty slot keeps its cell.
  for (int32_t n = 0; n < 8; ++n) {
    if (const FrameId image = FrameGetChild(p->frame, n); image && place)
      FrameSetRectOrigin(image, FramePoint{cell * (float)n, top - cell}, FramePoint{cell, cell});
  }
  top -= cell;
  used += cell;
  const FrameId lines = FrameGetChild(p->frame, SKILLS_CHILD_ATTRIBS);
  row(lines, rowWidth, Measured(lines, rowWidth));
  if (outWidth)
    *outWidth = rowWidth;
  return used;
}

// ---- equipment sub-pane

struct EquipPane {
  FrameId frame;
  AccountTemplateDataEquip record;
  // Unlike in the skills pane, 0 here makes RefreshEquipProfession judge for the controlled agent.
  uint32_t target;
};

EquipPane* EquipOf(const FrameMsgHdr* hdr) { return reinterpret_cast<EquipPane*>(*hdr->param); }

bool LaidOut(const AccountTemplateEquipItem& e) { return e.slot != 7 && e.slot != 8; }

// The line names the profession the equipment calls for, in the warning colour if the target does
// not have it. Equipment that suits any profession hides the line.
void RefreshEquipProfession(EquipPane* p) {
  const FrameId line = FrameGetChild(p->frame, EQUIP_CHILD_PROFESSION);
  if (!line)
    return;
  const uint32_t target = p->target ? p->target : CharCliAgentGetControlled();
  uint32_t flags = 0, profession = TEMPLATES_PROFESSION_ANY;
  TemplatesEquipmentCanApply(target, p->record, &flags, &profession);
  if (profession >= TEMPLATES_PROFESSION_ANY) {
    FrameShow(line, false);
  } else {
    std::wstring name = ProfessionName(profession);
    if (flags & TEMPLATES_ERROR_PROFESSION)
      name = TemplatesWarningText(name.c_str());
    SetMlText(line, name.c_str());
    FrameShow(line, true);
  }
  FrameInvalidateSize(p->frame);
}

// Fills the item images and up to three upgrade images for each entry, then has the pane measured
// again.
void SetEquipRecord(EquipPane* p, const AccountTemplateDataEquip& record) {
  if (!memcmp(&p->record, &record, sizeof(record)))
    return;
  p->record = record;
  RefreshEquipProfession(p);
  const uint32_t count = p->record.itemCount < EQUIP_ENTRIES ? p->record.itemCount : EQUIP_ENTRIES;
  // Goes through all seven entries, not just the count, so that images left over from a longer
  // record are hidden.
  for (uint32_t e = 0; e < EQUIP_ENTRIES; ++e) {
    const AccountTemplateEquipItem& it = p->record.item[e];
    const FrameId image = FrameGetChild(p->frame, (int32_t)e + 1);
    FrameId upgrades[3];
    // Codes are laid out in tens: entry 2 has its item at child 3 and its upgrades at children 13,
    // 23 and 33. The create case of TemplatesSummaryEquipProc must use the same scheme.
    for (uint32_t j = 0; j < 3; ++j)
      upgrades[j] = FrameGetChild(p->frame, (int32_t)(e + 11 + 10 * j));
    if (e < count && !LaidOut(it))
      continue;  // slots 7 and 8 are not shown
    const bool shown = e < count && it.pvpItemIndex;
    if (image) {
      if (shown) {
        // Three words: dye colour, id, and which kind of id it is. Upgrades send no dye and the
        // unlock kind.
        const uint32_t show[3] = {it.dyeColor, it.pvpItemIndex, ITEM_IMAGE_PVP_ITEM};
        FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
      }
      FrameShow(image, shown);
    }
    for (uint32_t j = 0; j < 3; ++j) {
      if (!upgrades[j])
        continue;
      // An upgrade shows only along with its item.
      const bool up = shown && j < it.unlockCount;
      if (up) {
        const uint32_t show[3] = {0, it.unlockId[j], ITEM_IMAGE_PVP_UNLOCK};
        FrameSendMessage(upgrades[j], GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
      }
      FrameShow(upgrades[j], up);
    }
  }
  FrameInvalidateSize(p->frame);
}

// One row for the profession line, then one for each entry that is shown, used both for measuring
// and for placing. Returns the height used.
float EquipLayout(EquipPane* p, float width, float height, bool place, float* outWidth) {
  float top = height, used = 0, widest = 0;
  const FrameId line = FrameGetChild(p->frame, EQUIP_CHILD_PROFESSION);
  const float lineHeight = Measured(line, width);
  if (place)
    PlaceRow(line, 0, top, width, lineHeight);
  top -= lineHeight;
  used += lineHeight;
  const uint32_t count = p->record.itemCount < EQUIP_ENTRIES ? p->record.itemCount : EQUIP_ENTRIES;
  for (uint32_t e = 0; e < count; ++e) {
    const AccountTemplateEquipItem& it = p->record.item[e];
    // Entries passed over here take no room, so the rows below move up with no gap.
    if (!it.pvpItemIndex || !LaidOut(it))
      continue;
    const uint32_t upgrades = it.unlockCount < 3 ? it.unlockCount : 3;
    // An item with two upgrades asks for a width of 108. Its images are placed at x 0, 29.25 and
    // 58.5.
    const float rowWidth = (float)(upgrades + 1) * kEquipRow;
    widest = rowWidth > widest ? rowWidth : widest;
    if (place) {
      PlaceRow(FrameGetChild(p->frame, (int32_t)e + 1), 0, top, kEquipRow, kEquipRow);
      for (uint32_t j = 0; j < upgrades; ++j)
        PlaceRow(FrameGetChild(p->frame, (int32_t)(e + 11 + 10 * j)), kEquipStep * (float)(j + 1), top, kEquipRow,
                 kEquipRow);
    }
    top -= kEquipRow;
    used += kEquipRow;
  }
  if (outWidth)
    *outWidth = widest;
  return used;
}

// ---- summary

struct Summary {
  FrameId frame;
  uint32_t target = 0;
  // Also tells which sub-pane exists: its child code is type + 1. Only SetType may change it, or
  // the sub-pane and this field would no longer agree.
  uint32_t type = TYPE_NONE;
  AccountTemplateDataEquip equip = {};
  AccountTemplateDataSkill skill = {};
  // 0 means that the record was handed in directly and is not read from the store.
  uint32_t templateId = 0;
  // Takes the place of the stored template's own name in the heading.
  std::wstring name;   // plain
  // Takes the place of both names in the heading. It is already coded, so it must not go through
  // Literal.
  std::wstring title;  // coded
};

Summary* SummaryOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Summary*>(*hdr->param); }

bool HasCodeButton(const Summary* s) { return FrameTestStyles(s->frame, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON) != 0; }
bool IsTipForm(const Summary* s) { return FrameTestStyles(s->frame, TEMPLATES_SUMMARY_STYLE_TIP) != 0; }

// Exchanges the sub-pane for the one of the new type and keeps the code button only while there is
// a type. It sends no record; the new sub-pane stays blank until Refresh fills it.
void SetType(Summary* s, uint32_t type) {
  ASSERTMSG(type <= ACCOUNT_TEMPLATE_TYPES, "templateType <= ACCOUNT_TEMPLATE_TYPES");
  if (type == s->type)
    return;
  // s->type still holds the old type here and is replaced only at the end, since it gives the
  // child code of the sub-pane to remove.
  if (s->type < TYPE_NONE)
    if (const FrameId sub = FrameGetChild(s->frame, (int32_t)s->type + 1))
      FrameDestroy(sub);
  if (type < TYPE_NONE) {
    // The tip form is handed down as a style, because the sub-panes decide by their own styles
    // whether they are a tip.
    const uint32_t style = CHILD_STYLE | (IsTipForm(s) ? (uint32_t)SUB_TIP_STYLE : 0u);
    const FrameId sub = FrameCreate(s->frame, style, (int32_t)type + 1,
                                    type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TemplatesSummarySkillsProc
                                                                       : TemplatesSummaryEquipProc,
                                    0, nullptr);
    if (sub && IsTipForm(s))
      FrameSetMouseFlags(sub, 0, MOUSE_ALL);
  }
  if (HasCodeButton(s)) {
    const FrameId button = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON);
    if (type == TYPE_NONE && button)
      FrameDestroy(button);
    else if (type < TYPE_NONE && !button)
      FrameCreate(s->frame, BUTTON_STYLE, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON, UiCtlBtnProc,
                  (uintptr_t)TextEncode(TEXT_CODE_BUTTON), nullptr);
  }
  s->type = type;
  FrameInvalidateSize(s->frame);
}

// A text child created when there is a text and destroyed when not.
void SetLine(Summary* s, int32_t code, const wchar_t* coded, bool heading) {
  FrameId line = FrameGetChild(s->frame, code);
  // Destroying the child takes its row out of the layout, along with the gap before it.
  if (!coded) {
    if (line)
      FrameDestroy(line);
    return;
  }
  if (!line) {
    // The heading is a plain text control, and OnCodeButton reads its decoded text back as the
    // template's name. The error line is a markup control.
    line = FrameCreate(s->frame, CHILD_STYLE, code, heading ? CtlTextProc : CtlTextMlProc, 0, nullptr);
    if (line && heading) {
      FrameSetTextStyle(line, HEADING_STYLE);
      const uint32_t color = HEADING_COLOR;
      CtlTextSetColor(line, &color);
    }
    if (line && IsTipForm(s))
      FrameSetMouseFlags(line, 0, MOUSE_ALL);
  }
  if (!line)
    return;
  if (heading)
    CtlTextSetCodedText(line, coded);
  else
    CtlTextMlSetCodedText(line, coded);
}

// Works everything out again from the fields: reads the stored template if there is an id, sends
// target and record to the sub-pane, then sets the error line and heading. For the heading the
// last one wins: stored name, then name, then title.
void Refresh(Summary* s) {
  std::wstring heading;
  uint32_t errorText = 0;
  if (s->templateId) {
    if (const wchar_t* name = AccountCliTemplateGetName(s->templateId))
      heading = Literal(name);
    const uint32_t type = AccountCliTemplateGetType(s->templateId);
    // Holds if a failing read sets no error of its own. A stored template of neither type ends
    // with ACCOUNT_TEMPLATE_ERROR_NONE and so gets TEXT_ERROR_OTHER.
    uint32_t error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    bool ok = false;
    if (type == ACCOUNT_TEMPLATE_TYPE_SKILL)
      ok = AccountCliTemplateGetSkills(s->templateId, &s->skill, &error);
    else if (type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
      ok = AccountCliTemplateGetEquip(s->templateId, &s->equip, &error);
    else
      error = ACCOUNT_TEMPLATE_ERROR_NONE;
    if (!ok) {
      errorText = error == ACCOUNT_TEMPLATE_ERROR_INVALID_DATA ? TEXT_ERROR_INVALID
                  : error == ACCOUNT_TEMPLATE_ERROR_FILE       ? TEXT_ERROR_FILE
                                                               : TEXT_ERROR_OTHER;
      // A template that cannot be read loses its sub-pane and code button, so the record shown
      // before does not stay up beside the error line.
      SetType(s, TYPE_NONE);
    } else {
      SetType(s, type);
    }
  }
  if (!s->name.empty())
    heading = Literal(s->name.c_str());
  if (s->type < TYPE_NONE) {
    if (const FrameId sub = FrameGetChild(s->frame, (int32_t)s->type + 1)) {
      // The target goes first, so that the record is judged for the right agent straight away.
      // Sending unchanged values is cheap, as the sub-panes compare before they do any work.
      FrameSendMessage(sub, SKILL_MSG_TARGET, reinterpret_cast<void*>(uintptr_t(s->target)), nullptr);
      FrameSendMessage(sub, SKILL_MSG_RECORD,
                       s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (void*)&s->skill : (void*)&s->equip, nullptr);
    }
  }
  if (!s->title.empty())
    heading = s->title;
  SetLine(s, TEMPLATES_SUMMARY_CHILD_ERROR, errorText ? TextEncode(errorText) : nullptr, false);
  SetLine(s, TEMPLATES_SUMMARY_CHILD_HEADING, heading.empty() ? nullptr : heading.c_str(), true);
  FrameInvalidateSize(s->frame);
}

// Turns the record shown into a code and broadcasts it with the heading as its name. The record is
// used, not the stored file, so this also works for builds handed in directly.
void OnCodeButton(Summary* s) {
  if (s->type >= TYPE_NONE) {
    LogMsg(2, "Templates: the code button of an empty summary");
    return;
  }
  CArray<wchar_t> code;
  const bool ok = s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? AcctTemplateSkillsToCode(s->skill, &code)
                                                          : AcctTemplateEquipToCode(s->equip, &code);
  if (!ok || !code.Count()) {
    LogMsg(1, "Templates: the shown template makes no code");
    return;
  }
  CArray<wchar_t> name;
  if (const FrameId heading = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_HEADING))
    CtlTextGetDecodedText(heading, &name);
  // Adds the terminator if the array is empty or does not end with one, so that the pointer below
  // is always a proper string.
  if (!name.Count() || name[name.Count() - 1])
    name.Add(L'\0');
  // code and name are local arrays, so their pointers hold only during the broadcast; a receiver
  // must copy what it wants to keep.
  UiMsgTemplateCode msg = {0, s->type, code.Ptr(), name.Ptr()};
  FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &msg, nullptr);
}

// Stacks heading, sub-pane, error line and code button from the top down, for measuring as for
// placing. Returns the height used and reports the widest row.
float SummaryLayout(Summary* s, float width, float height, bool place, float* outWidth) {
  float top = height, used = 0, widest = 0;
  const float lineGap = FrameGetFontHeight(s->frame) / 2;
  auto row = [&](int32_t code, float gapBefore) {
    const FrameId child = FrameGetChild(s->frame, code);
    if (!child || !FrameIsShown(child))
      return;
    float w = width, h = 0;
    // The button keeps the size it asks for, cut to the width there is; the other rows are
    // measured at the full width.
    if (code == TEMPLATES_SUMMARY_CHILD_CODE_BUTTON) {
      FramePoint m = {};
      FrameMeasureUnbounded(&m, child);
      w = m.x < width ? m.x : width;
      h = m.y;
    } else {
      h = Measured(child, width, &w);
    }
    // A gap comes only after something already placed: without a heading, the sub-pane starts
    // right at the top.
    if (used > 0)
      top -= gapBefore, used += gapBefore;
    // Text and sub-panes get the full width even if they measured narrower; only the button keeps
    // its own.
    if (place)
      PlaceRow(child, 0, top, code == TEMPLATES_SUMMARY_CHILD_CODE_BUTTON ? w : width, h);
    widest = w > widest ? w : widest;
    top -= h;
    used += h;
  };
  row(TEMPLATES_SUMMARY_CHILD_HEADING, 0);
  if (s->type < TYPE_NONE) {
    row((int32_t)s->type + 1, kHeadingGap);
  }
  row(TEMPLATES_SUMMARY_CHILD_ERROR, lineGap);
  row(TEMPLATES_SUMMARY_CHILD_CODE_BUTTON, lineGap);
  // An equipment tip is at least 400 wide, or as wide as the room allows: with 300 available the
  // least is 300. A wider row still counts.
  if (IsTipForm(s) && s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
    const float least = kTipEquipWidth < width ? kTipEquipWidth : width;
    widest = widest > least ? widest : least;
  }
  if (outWidth)
    *outWidth = widest;
  return used;
}

// Shared by the three panes: turns the arrange and measure messages into one layout call, with
// place telling them apart. Any message other than arrange is taken as measure, so callers must
// pass only these two.
template <typename Pane>
int MeasureOrArrange(const FrameMsgHdr* hdr, void* data, void* result, Pane* p,
                     float (*layout)(Pane*, float, float, bool, float*)) {
  if (hdr->msgId == FRAME_MSG_ARRANGE) {
    const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
    layout(p, a->clientWidth, a->clientHeight, true, nullptr);
    return 1;
  }
  // The base runs first, because the layout's size has to overwrite what it may have put into the
  // record.
  FrameCallNextProc(hdr, data, result);
  FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
  float w = 0;
  m->size[1] = layout(p, m->availWidth, m->availHeight, false, &w);
  m->size[0] = w;
  return 1;
}

}  // namespace

// Puts the coded text between an opening and a closing colour tag. Only the tags are encoded as
// literals; the inner text is joined as it is, since it is coded already. Null is treated as an
// empty text.
const wchar_t* TemplatesWarningText(const wchar_t* coded) {
  const wchar_t* open = TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"<c=@Warning>", 0);
  const wchar_t* inner = TextConcatCoded(open, coded ? coded : Literal(L""));
  return TextConcatF(inner, TEXT_LITERAL, TEXT_PARAM_STR1, L"</c>", 0);
}

int TemplatesSummarySkillsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      SkillsPane* p = new SkillsPane{hdr->frameId, {}, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      // Children 0 to 7 are the skill slots, so a slot number serves directly as the child code.
      for (int32_t n = 0; n < 8; ++n)
        FrameCreate(hdr->frameId, CHILD_STYLE, n, GmCtlSkillImageProc, 0, nullptr);
      if (const FrameId lines = FrameCreate(hdr->frameId, CHILD_STYLE, SKILLS_CHILD_ATTRIBS, CtlTextMlProc, 0, nullptr))
        FrameShow(lines, false);
      FrameCreate(hdr->frameId, CHILD_STYLE, SKILLS_CHILD_PROFESSIONS, CtlTextMlProc, 0, nullptr);
      // Needed here: SetSkillRecord drops a record equal to the zeroed one, so an empty build
      // would otherwise never get its profession line.
      RefreshSkillProfessions(p);
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_DESTROY:
      delete SkillsOf(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  // No pane exists before create or after destroy, and the message then goes to the next
  // procedure.
  SkillsPane* p = hdr->param ? SkillsOf(hdr) : nullptr;
  if (!p)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case SKILL_MSG_TARGET: {
      const uint32_t target = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // The profession line depends on the target; images and attribute lines do not, so they are
      // left alone.
      if (target != p->target) {
        p->target = target;
        RefreshSkillProfessions(p);
      }
      return 1;
    }
    case SKILL_MSG_RECORD:
      if (data)
        SetSkillRecord(p, *static_cast<const AccountTemplateDataSkill*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
    case FRAME_MSG_MEASURE:
      return MeasureOrArrange(hdr, data, result, p, SkillsLayout);
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int TemplatesSummaryEquipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      EquipPane* p = new EquipPane{hdr->frameId, {}, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      if (const FrameId line =
              FrameCreate(hdr->frameId, CHILD_STYLE, EQUIP_CHILD_PROFESSION, CtlTextMlProc, 0, nullptr))
        FrameShow(line, false);
      for (uint32_t e = 0; e < EQUIP_ENTRIES; ++e) {
        for (uint32_t k = 0; k < 4; ++k) {
          // The same codes SetEquipRecord looks up: entry 0 has children 1, 11, 21 and 31. With
          // seven entries the tens never run into each other. All start hidden until a record
          // shows them.
          const int32_t code = k == 0 ? (int32_t)e + 1 : (int32_t)(e + 1 + 10 * k);
          if (const FrameId image = FrameCreate(hdr->frameId, CHILD_STYLE, code, GmCtlItemImageProc, 0, nullptr))
            FrameShow(image, false);
        }
      }
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_DESTROY:
      delete EquipOf(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  EquipPane* p = hdr->param ? EquipOf(hdr) : nullptr;
  if (!p)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case SKILL_MSG_TARGET: {
      const uint32_t target = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (target != p->target) {
        p->target = target;
        RefreshEquipProfession(p);
      }
      return 1;
    }
    case SKILL_MSG_RECORD:
      if (data)
        SetEquipRecord(p, *static_cast<const AccountTemplateDataEquip*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
    case FRAME_MSG_MEASURE:
      return MeasureOrArrange(hdr, data, result, p, EquipLayout);
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Owns the Summary from create to destroy. The content comes in either as a record or as a
// template id; the two exclude each other, and the later one replaces the earlier.
int TemplatesSummaryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Summary* s = new Summary;
      s->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      // A tip cannot have the code button, so the two styles must not be set together.
      ASSERTMSG(!IsTipForm(s) || !HasCodeButton(s), "!FrameTestStyles(m_frameId, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON)");
      if (IsTipForm(s))
        FrameSetMouseFlags(s->frame, 0, MOUSE_ALL);
      // Must be matched by the unregistering at destroy. It lets the pane follow a stored template
      // whose content is replaced under the same id.
      FrameRegisterMessage(s->frame, UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN);
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN);
      delete SummaryOf(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  Summary* s = hdr->param ? SummaryOf(hdr) : nullptr;
  if (!s)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case TEMPLATES_SUMMARY_MSG_TITLE: {
      const wchar_t* title = static_cast<const wchar_t*>(data);
      if (title && s->title == title)
        return 1;
      s->title = title ? title : L"";
      Refresh(s);
      return 1;
    }
    // Only stored, without a refresh, so the name must be sent before the record or id it belongs
    // to.
    case TEMPLATES_SUMMARY_MSG_NAME:
      s->name = data ? static_cast<const wchar_t*>(data) : L"";
      return 1;
    case TEMPLATES_SUMMARY_MSG_TARGET: {
      const uint32_t target = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (target != s->target) {
        s->target = target;
        Refresh(s);
      }
      return 1;
    }
    case TEMPLATES_SUMMARY_MSG_EQUIP:
      if (data) {
        s->equip = *static_cast<const AccountTemplateDataEquip*>(data);
        // The id has to go, or Refresh would read the stored template again and replace the record
        // just handed in. SetType is needed as Refresh sets the type only for stored templates.
        s->templateId = 0;
        SetType(s, ACCOUNT_TEMPLATE_TYPE_EQUIP);
        Refresh(s);
      }
      return 1;
    case TEMPLATES_SUMMARY_MSG_SKILLS:
      if (data) {
        s->skill = *static_cast<const AccountTemplateDataSkill*>(data);
        s->templateId = 0;
        SetType(s, ACCOUNT_TEMPLATE_TYPE_SKILL);
        Refresh(s);
      }
      return 1;
    case TEMPLATES_SUMMARY_MSG_ID: {
      const uint32_t id = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // 0 also clears records handed in directly (a code that stopped being valid).
      if (id == s->templateId && (id || s->type == TYPE_NONE))
        return 1;
      s->templateId = id;
      // With id 0 Refresh does not touch the type, so the sub-pane of the old content is removed
      // here.
      if (!id)
        SetType(s, TYPE_NONE);
      Refresh(s);
      return 1;
    }
    case UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN: {
      // The store sends the id as the payload's value.
      const uint32_t id = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // TEMPLATES_SUMMARY_MSG_ID ignores an id that is already shown, so the new content is
      // fetched by a direct Refresh.
      if (id && id == s->templateId)
        Refresh(s);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->childCode == TEMPLATES_SUMMARY_CHILD_CODE_BUTTON && n->notifyId == CODE_NOTIFY_CLICK)
        OnCodeButton(s);
      return 1;
    }
    case FRAME_MSG_ARRANGE:
    case FRAME_MSG_MEASURE:
      return MeasureOrArrange(hdr, data, result, s, SummaryLayout);
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
