// The skill tool tip: the skill's name, its stat icons right-aligned on the
// name's row, and its description at the level that applies (the agent's,
// the short form or a given level), with an optional hint about enabling or
// disabling a hero's use of the skill. Over the game UI's tip frame.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmtipskill.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : int32_t {
  CHILD_NAME        = 12,
  CHILD_DESCRIPTION = 11,
};
enum : uint32_t {
  kChildStyles   = 0x300,
  kTextNone      = 1,
  kTextUnbound   = 165,  // the key map's word for a command without a key
  kFlagsPlace    = 0x94,  // top, left, consume across
  kStatPlace     = 0x98,  // top, right, consume across
  kDescPlace     = 0x14,  // top, left
  kTimerShowAgain = 1,
};

// The stat children in creation order, with the stat kind each shows.
const uint32_t kStatCreateOrder[] = {1, 3, 4, 9, 6, 5, 7};
// Placed from the right in this order, so they read 7, 4, 9, 3, 1, 5, 6.
const uint32_t kStatPlaceOrder[] = {6, 5, 1, 3, 9, 4, 7};

struct TipObject {
  FrameId           frame;
  TipSkillMsgCreate create;
  std::wstring      description;
  bool              made;  // created and measured: later decodes change its size
};

TipObject* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<TipObject*>(*hdr->param) : nullptr; }

bool StatShown(const ConstSkill& row, uint32_t kind) {
  switch (kind) {
    case 1:
      return row.adrenaline != 0;
    case 3:
      return row.energy < SKILL_ENERGY_ENTRIES && *ConstSkillGetEnergy(row.energy) != 0;
    case 4:
      return row.healthSacrifice != 0;
    case 9:
      return row.extraStat != 0 && (row.flags & 1);
    case 6:
      return row.recharge != 0 && row.recharge != 0x7FFFFFFF;
    case 5:
      return row.activation != 0;
    case 7:
      return row.scale3Min == SKILL_UPKEEP;
    default:
      return false;
  }
}

// The key name of the first key bound to the hint's command; a command
// without a key reads "unbound" (its own code is no key of the 117).
const wchar_t* HintKeyName() {
  uint32_t index = 0, osKey = 0;
  if (FrameEnumKeyMappings(GM_TIP_SKILL_HINT_KEY_COMMAND, &index, &osKey) && ConstKeyIsValid(osKey))
    return ConstKeyGetInfo(osKey);
  return TextEncode(kTextUnbound);
}

void BuildDescription(TipObject* t) {
  const TipSkillMsgCreate& c = t->create;
  const wchar_t* text = nullptr;
  switch (c.powerType) {
    case TIP_SKILL_POWER_AGENT:
      text = GmSkDescribeFull(c.skill, GmSkGetAgentLevel(c.skill, c.agent));
      break;
    case TIP_SKILL_POWER_SHORT:
      text = GmSkDescribeShort(c.skill);
      break;
    case TIP_SKILL_POWER_GIVEN:
      text = GmSkDescribeFull(c.skill, uint32_t(c.power < 0 ? 0 : c.power));
      break;
    default:
      FATAL("No valid case for switch variable 'm_powerType'");
  }
  if (c.flags & (TIP_SKILL_FLAG_SHOW_DISABLE_AI_HINT | TIP_SKILL_FLAG_SHOW_ENABLE_AI_HINT)) {
    const uint32_t hint =
        (c.flags & TIP_SKILL_FLAG_SHOW_ENABLE_AI_HINT) ? GM_TIP_SKILL_TEXT_ENABLE_AI : GM_TIP_SKILL_TEXT_DISABLE_AI;
    const std::wstring key = HintKeyName();
    text = TextConcat(text, GM_TIP_SKILL_TEXT_SEPARATOR);
    text = TextConcatF(text, hint, TEXT_PARAM_SEG1, key.c_str(), 0);
  }
  t->description = text ? text : L"";
  if (FrameId child = FrameGetChild(t->frame, CHILD_DESCRIPTION))
    CtlTextMlSetCodedText(child, t->description.c_str());
}

void Create(const FrameMsgHdr* hdr, void* data) {
  ASSERTMSG(!*hdr->param, "!obj");
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const TipSkillMsgCreate*>(rec->createParam);
  ASSERTMSG(c->skill, "m_skillId");
  ASSERTMSG((c->flags & 3) != 3, "both AI hints");
  TipObject* t = new TipObject{hdr->frameId, *c, {}, false};
  *hdr->param = reinterpret_cast<uintptr_t>(t);
  const ConstSkill* row = ConstSkillFind(c->skill);
  if (!row)
    LogMsg(1, "Skill tip: skill %u is beyond the table; name and description only", c->skill);
  for (uint32_t kind : kStatCreateOrder) {
    if (!row || !StatShown(*row, kind))
      continue;
    const GmSkillStatParam p = {c->skill, kind};
    if (FrameId stat = FrameCreate(t->frame, kChildStyles, int32_t(kind), GmCtlSkillStatProc,
                                   reinterpret_cast<uintptr_t>(&p), nullptr))
      FrameSetMouseFlags(stat, 0, ~0u);
  }
  for (int32_t code : {CHILD_NAME, CHILD_DESCRIPTION})
    if (FrameId text = FrameCreate(t->frame, kChildStyles, code, CtlTextMlProc, 0, nullptr))
      FrameSetMouseFlags(text, 0, ~0u);
  if (!FrameIsValid(t->frame))
    return;
  if (FrameId name = FrameGetChild(t->frame, CHILD_NAME))
    CtlTextMlSetCodedText(name, TextEncode(row ? row->name : kTextNone));
  BuildDescription(t);
  if (c->powerType == TIP_SKILL_POWER_AGENT) {
    FrameRegisterMessage(t->frame, CHAR_UI_ATTRIB_CHANGED);
    FrameRegisterMessage(t->frame, CHAR_UI_TITLE);
  }
  FrameRegisterMessage(t->frame, PREF_MSG_FLAG);
  t->made = true;
}

// A text decoded after the tip was measured (its strings fetched from the
// file server since): on the next step the tip is shown again for the frame
// under the mouse, measured with its texts in place (by then they decode
// from the cache as it is made).
void TextDecoded(TipObject* t, const FrameNotifyRecord* n) {
  if (!t->made || n->notifyId != CTL_TEXTML_NOTIFY_DECODED ||
      (n->childCode != CHILD_NAME && n->childCode != CHILD_DESCRIPTION))
    return;
  FrameKillTimer(t->frame, kTimerShowAgain);
  FrameSetTimer(t->frame, kTimerShowAgain, 0);
}

// Shown again only when its texts now take another size.
void ShowAgain(TipObject* t) {
  const FrameId owner = FrameGetMouseOver();
  if (!owner || !FrameHasTip(owner))
    return;
  FramePoint need = {0, 0};
  FrameMeasureUnbounded(&need, t->frame);
  MathRect r = {0, 0, 0, 0};
  FrameGetRect(&r, t->frame);
  if (need.x == r.x1 - r.x0 && need.y == r.y1 - r.y0)
    return;
  FrameSetActiveTip(0);
  FrameSetActiveTip(owner);
}

FramePoint Measured(FrameId child, float w, float h) {
  FramePoint size = {0, 0};
  FrameMeasure(&size, child, FramePoint{w, h});
  return size;
}

void MeasureDescription(void* context, float width, float* w, float* h) {
  FramePoint size = {0, 0};
  if (FrameId desc = FrameGetChild(*static_cast<FrameId*>(context), CHILD_DESCRIPTION))
    size = Measured(desc, width, 1e6f);
  *w = size.x;
  *h = size.y;
}

void Measure(TipObject* t, const FrameMeasureRecord* m) {
  FramePoint name = {0, 0};
  if (FrameId child = FrameGetChild(t->frame, CHILD_NAME))
    FrameMeasureUnbounded(&name, child);
  float    widths[10], heights[10];
  uint32_t count = 0;
  for (int32_t code = 0; code <= 9; ++code)
    if (FrameId stat = FrameGetChild(t->frame, code)) {
      FramePoint s = {0, 0};
      FrameMeasureUnbounded(&s, stat);
      widths[count] = s.x;
      heights[count++] = s.y;
    }
  GmTipSkillMeasure(name.x, name.y, count, widths, heights, MeasureDescription, &t->frame, &m->size[0],
                    &m->size[1]);
}

void Arrange(TipObject* t, const FrameArrangeRecord* a) {
  const float w = a->clientWidth > 0 ? a->clientWidth : 0, h = a->clientHeight > 0 ? a->clientHeight : 0;
  MathRect margins = {0, 0, w, h};
  float nameHeight = 0;
  if (FrameId name = FrameGetChild(t->frame, CHILD_NAME)) {
    FrameMarginsParams p = {};
    FrameMarginsPlace(name, kFlagsPlace, &margins, &p);
    if (p.outHeight >= 0)
      nameHeight = p.outHeight;
  }
  margins.y1 += 4;
  float statHeight = 0;
  for (uint32_t code : kStatPlaceOrder)
    if (FrameId stat = FrameGetChild(t->frame, int32_t(code))) {
      FrameMarginsParams p = {};
      p.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
      p.width = float(GM_TIP_SKILL_STAT_WIDTH);
      FrameMarginsPlace(stat, kStatPlace, &margins, &p);
      statHeight = p.outHeight > statHeight ? p.outHeight : statHeight;
    }
  statHeight = statHeight - 4 > 0 ? statHeight - 4 : 0;
  const float row = nameHeight > statHeight ? nameHeight : statHeight;
  margins = {0, 0, w, h};
  FrameMarginsInset(row, TOP, &margins);
  FrameMarginsInset(5, TOP, &margins);
  if (FrameId desc = FrameGetChild(t->frame, CHILD_DESCRIPTION)) {
    FrameMarginsParams p = {};
    FrameMarginsPlace(desc, kDescPlace, &margins, &p);
  }
}

// A data word of a UI message: small values come as the pointer itself.
uint32_t DataWord(const void* data) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(data);
  return v < 0x10000 ? uint32_t(v) : *static_cast<const uint32_t*>(data);
}

}  // namespace

int GmTipSkillProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      break;
    case FRAME_MSG_CREATE:
      Create(hdr, data);
      break;
    case FRAME_MSG_DESTROY:
      if (TipObject* t = Get(hdr)) {
        delete t;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (TipObject* t = Get(hdr))
        Arrange(t, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (TipObject* t = Get(hdr); t && data)
        TextDecoded(t, static_cast<const FrameNotifyRecord*>(data));
      break;
    case FRAME_MSG_TIMER:
      // The tip is gone after it.
      if (TipObject* t = Get(hdr); t && data && static_cast<const FrameTimerMsg*>(data)->timerId == kTimerShowAgain) {
        ShowAgain(t);
        return 1;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (TipObject* t = Get(hdr)) {
        const int rc = FrameCallNextProc(hdr, data, result);
        Measure(t, static_cast<const FrameMeasureRecord*>(data));
        return rc;
      }
      break;
    case CHAR_UI_ATTRIB_CHANGED:
      if (TipObject* t = Get(hdr); t && data) {
        const auto* msg = static_cast<const CharCliAttribMsg*>(data);
        const ConstSkill* row = ConstSkillFind(t->create.skill);
        if (row && msg->agent == t->create.agent && msg->record && msg->record->attrib == row->attribute)
          BuildDescription(t);
      }
      break;
    case CHAR_UI_TITLE:
      if (TipObject* t = Get(hdr); t && data) {
        const ConstSkill* row = ConstSkillFind(t->create.skill);
        if (row && DataWord(data) == row->title)
          BuildDescription(t);
      }
      break;
    case PREF_MSG_FLAG:
      if (TipObject* t = Get(hdr); t && data && static_cast<const PrefFlagMsg*>(data)->id == GM_SK_PREF_CONCISE)
        BuildDescription(t);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
