// The skill stat: one fixed figure of a skill (energy, adrenaline, times and
// others) as a small icon with its value beside it and a tooltip that
// explains it; the edit box that lets the focus go when its text is done;
// and the selection highlight of list rows.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uitip.h"

namespace {

enum : int32_t { kIconCode = 0, kTextCode = 1 };
enum : uint32_t {
  kTextNone       = 3,
  kTextNumber     = 4,
  kTextUpkeep     = 5,
  kTextSacrifice  = 858,
  kIconStyles     = 0x300,
  kTextStyles     = 0x88300,
  kStatArt        = 9131,
  kMarginFlags    = 0x8A,
};
constexpr float kTopInset = 4;

// One image list serves every stat frame. It is null outside the span from class init to class
// shutdown, so OnCreate tests it before use.
HFrameImageList s_iconImageList;

// Made in OnCreate and kept as a pointer in the frame's param word until FRAME_MSG_DESTROY deletes
// it.
struct StatRecord {
  FrameId  frame;
  uint32_t skill, kind;
};

const wchar_t* Number(uint32_t n) { return TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, n, 0); }

// The tooltip's source: the kind's tip text around the value text.
class StatTip : public CUiTipSource {
 public:
  StatTip(uint32_t skill, uint32_t kind) : m_skill(skill), m_kind(kind) {}
  const wchar_t* GetText() override {
    // The texts are worked out again on each call from the two stored numbers, by the same
    // function that fills the face, so tip and face follow the same rules.
    const GmSkillStatTexts t = GmSkillStatDescribe(m_skill, m_kind);
    return TextEncodeF(t.tipText, TEXT_PARAM_SEG1, t.value, 0);
  }
  bool IsAffectedBy(const FrameMsgHdr*, const void*, const void*) override { return false; }
  void GetMessages(CArray<uint32_t>*) override {}

 private:
  uint32_t m_skill, m_kind;
};
// The block handed to FrameSetTip. MakeStatTip casts it back to this type to reach skill and kind,
// so both places must agree on the layout.
struct StatTipParam {
  UiTipSourceParam base;
  uint32_t         skill, kind;
};
CUiTipSource* MakeStatTip(const void* param) {
  const StatTipParam* p = static_cast<const StatTipParam*>(param);
  return new StatTip(p->skill, p->kind);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  ASSERTMSG(create->createParam, "msg.createParam");
  const GmSkillStatParam* p = reinterpret_cast<const GmSkillStatParam*>(create->createParam);
  // Storing a new record over a param word already in use would lose the old one.
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  StatRecord* rec = new StatRecord{hdr->frameId, p->skill, p->kind};
  *hdr->param     = reinterpret_cast<uintptr_t>(rec);
  const GmSkillStatTexts t = GmSkillStatDescribe(p->skill, p->kind);
  FrameId icon = FrameCreate(hdr->frameId, kIconStyles, kIconCode, CtlImageListProc, 0, nullptr);
  // Without the child or the image list the picture is left out, but the text and the tip are
  // still set up.
  if (icon && FrameIsValid(icon) && s_iconImageList)
    CtlImageListSetImage(icon, s_iconImageList, t.icon);
  FrameId text = FrameCreate(hdr->frameId, kTextStyles, kTextCode, CtlTextMlProc, 0, nullptr);
  if (text && FrameIsValid(text)) {
    FrameSetTextStyle(text, 1);
    CtlTextMlSetCodedText(text, t.value);
  }
  const StatTipParam tip = {{MakeStatTip}, p->skill, p->kind};
  FrameSetTip(hdr->frameId, 0, UiTipSourceProc, &tip, sizeof(tip));
}

void Arrange(FrameId frame, const FrameArrangeRecord* a) {
  // Both children are placed with the same box, its height cut by the inset: a client area of 60
  // by 24 gives 60 by 20.
  MathRect margins = {0, 0, a->clientWidth, a->clientHeight - kTopInset};
  if (FrameId icon = FrameGetChild(frame, kIconCode))
    FrameMarginsPlace(icon, kMarginFlags, &margins, nullptr);
  if (FrameId text = FrameGetChild(frame, kTextCode))
    FrameMarginsPlace(text, kMarginFlags, &margins, nullptr);
}

// Widths add up and the larger height wins: an icon of 16 by 16 and a text of 20 by 12 give 36 by
// 16. A missing child counts as zero.
void Measure(FrameId frame, const FrameMeasureRecord* m) {
  FramePoint icon = {0, 0}, text = {0, 0};
  if (FrameId c = FrameGetChild(frame, kIconCode))
    FrameMeasureUnbounded(&icon, c);
  if (FrameId c = FrameGetChild(frame, kTextCode))
    FrameMeasureUnbounded(&text, c);
  m->size[0] = icon.x + text.x;
  m->size[1] = icon.y > text.y ? icon.y : text.y;
}

}  // namespace

GmSkillStatTexts GmSkillStatDescribe(uint32_t skill, uint32_t kind) {
  const ConstSkill* row = ConstSkillFind(skill);
  // Must come before the switch, whose cases read through row. An unknown skill gets the same
  // blank result as the default case, but with a log line.
  if (!row || kind >= GM_SKILL_STAT_KINDS) {
    LogMsg(1, "Skill stat: skill %u kind %u is beyond the tables; none shown", skill, kind);
    return {8, TextEncode(kTextNone), kTextNone};
  }
  switch (kind) {
    case 1:
      // Adding 24 before the division by 25 rounds up: 75 gives 3, 80 gives 4, 101 gives 5, and 0
      // stays 0.
      return {4, Number((row->adrenaline + 24u) / 25u), 905};
    case 2:
      // The number is a fixed 5 for every skill of this kind; kind 4 takes its number from the
      // skill's row instead.
      return {5, TextEncodeF(kTextSacrifice, TEXT_PARAM_SEG1, Number(5), 0), 906};
    case 3: {
      // The row holds an index into the energy table, not the energy itself. An index past the
      // table's end shows 0 rather than reading beyond it.
      const uint32_t energy =
          row->energy < SKILL_ENERGY_ENTRIES ? (uint32_t)*ConstSkillGetEnergy(row->energy) : 0;
      return {1, Number(energy), 907};
    }
    case 4:
      return {7, TextEncodeF(kTextSacrifice, TEXT_PARAM_SEG1, Number(row->healthSacrifice), 0), 73188};
    case 5:
      return {2, GmSkFormatFraction(row->activation), 910};
    case 6:
      return {3, Number(row->recharge), 908};
    case 7:
      return {0, TextEncodeF(kTextUpkeep, TEXT_PARAM_NUM1, 1u, 0), 909};
    case 9:
      return {10, Number(row->extraStat), kTextNone};
    case 8:
      return {6, TextEncode(kTextNone), kTextNone};
    default:
      return {8, TextEncode(kTextNone), kTextNone};
  }
}

int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Arrange and measure are answered here and go no further; the other messages still reach the
  // next proc after their case has run.
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_iconImageList, "!s_iconImageList");
      wchar_t name[3];
      FileIdToName(kStatArt, name);
      // Eleven images of 16 by 16, which covers the icon indexes 0 to 10 that GmSkillStatDescribe
      // gives out.
      s_iconImageList = FrameImageListCreateFromArt(19, 7, 18, GrDims{16, 16}, GrDims{128, 32}, name, 11);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ASSERTMSG(s_iconImageList, "s_iconImageList");
      HandleRelease(s_iconImageList);
      // The null lets the assert pass if the class is set up again.
      s_iconImageList = nullptr;
      break;
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY: {
      StatRecord* rec = reinterpret_cast<StatRecord*>(*hdr->param);
      ASSERTMSG(rec, "ptr");
      delete rec;
      *hdr->param = 0;
      break;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(hdr->frameId, static_cast<const FrameMeasureRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- focus-dropping edit box ----
// Layered over the game edit box: the focus goes at once, before the box
// below hears the notification, unless the class flags keep it; then the
// box below must not drop it either.
int GmCtlFocusDropEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmCtlEditProc;
      return 1;
    case FRAME_MSG_NOTIFY_SELF: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Notifications without a keep bit have no say over the focus and go straight to the box
      // below.
      if (!n || !GmCtlEditFocusKeepBit(n->notifyId))
        break;
      if (GmCtlEditDropsFocus(n->notifyId, hdr->classFlags)) {
        FrameSetFocus(0);
        break;
      }
      // The box below handles the notification first, so that GmCtlEditKeepFocus comes after
      // whatever it did with the focus. Its result is held over that call and returned.
      const int rc = FrameCallNextProc(hdr, data, result);
      GmCtlEditKeepFocus(hdr->frameId);
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- selection highlight ----
namespace {
// The two state bits are independent, so a row that is both hovered and selected has state 3.
struct SelectionRecord {
  FrameId  frame;
  uint32_t state;  // 1 hovered, 2 selected
};
// Changes one bit and leaves the other: from state 1, setting bit 2 gives 3, and clearing bit 1
// then gives 2. The record must exist, so this works only between create and destroy.
void SetBit(const FrameMsgHdr* hdr, uint32_t bit, bool on) {
  SelectionRecord* rec = reinterpret_cast<SelectionRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  const uint32_t state = on ? (rec->state | bit) : (rec->state & ~bit);
  // Repeated messages with the same setting cause no redraw.
  if (state != rec->state) {
    rec->state = state;
    FrameInvalidate(hdr->frameId);
  }
}
}  // namespace

int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      *hdr->param = reinterpret_cast<uintptr_t>(new SelectionRecord{hdr->frameId, 0});
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<SelectionRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const SelectionRecord*  rec   = reinterpret_cast<const SelectionRecord*>(*hdr->param);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // Draws only when layer bit 1 is asked for; selected goes in before hovered.
      if (rec && (build->layers & 1))
        UiArtDrawHighlight(hdr->frameId, build->clientRect, 0, (rec->state & 2) != 0, (rec->state & 1) != 0,
                           nullptr);
      break;
    }
    case GM_SELECTION_MSG_HOVER:
      // The data pointer serves as a plain yes or no: null clears the bit, anything else sets it.
      SetBit(hdr, 1, data != nullptr);
      break;
    case GM_SELECTION_MSG_SET:
      SetBit(hdr, 2, data != nullptr);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
