// The skill card: one skill in detail (icon, name, tag line, description at
// the user's level, cost figures), laid out by one of two forms as the tag
// line shows or not; the skill can be dragged from it.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Keeps the state of a card in a heap record that hangs on the frame's parameter from create to
// destroy. Messages to GmCtlSkCardProc change its skill, user or flags, and RefreshTexts then
// rebuilds the three texts and picks the form that fits. SetSkill also passes the skill to the
// icon and replaces the cost figures. Broadcasts about attributes and titles refresh the texts
// when they concern the shown skill, and one about a preference when it carries the watched id. A
// drag starts only after the owner has agreed.
enum : uint32_t {
  kTextNone      = 1,
  kTagTextA      = 903,
  kTagTextB      = 904,
  kConcisePref   = 50,
  kDescStyles    = 0x20000,
  kNameStyles    = 0x80000,
  kTagStyles     = 0x88000,
};
constexpr float kDragSide = 56;

// The strings own the coded texts that GmSkCardGetTexts hands out as pointers. A user of 0 means
// nobody's level applies, and the short description is shown.
struct CardRecord {
  FrameId      frame;
  uint32_t     skill;  // 0: none
  uint32_t     flags;
  uint32_t     user;
  std::wstring description, name, tag;
  bool         tagShown;
};

CardRecord* Rec(const FrameMsgHdr* hdr) {
  CardRecord* rec = reinterpret_cast<CardRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}
// A data word of a UI message: small values come as the pointer itself.
uint32_t DataWord(const void* data) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(data);
  // Values below 0x10000 are taken as the number itself and larger ones as the address of a word,
  // so 40 reads as 40 and null as 0.
  return v < 0x10000 ? (uint32_t)v : *static_cast<const uint32_t*>(data);
}

// The text is not a child of the card but the page inside the scrolling view. The result stays 0
// if the view is missing or has no page.
FrameId DescText(FrameId card) {
  FrameId view = FrameGetChild(card, GM_SK_CARD_DESC);
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Stores each text in the record before handing it to a child, so the record is complete even when
// a child is missing.
void RefreshTexts(CardRecord* rec) {
  const ConstSkill* row = rec->skill ? ConstSkillFind(rec->skill) : nullptr;
  if (!row)
    rec->description = TextEncode(kTextNone);
  else if (rec->user)
    rec->description = GmSkDescribeFull(rec->skill, GmSkGetAgentLevel(rec->skill, rec->user));
  else
    rec->description = GmSkDescribeShort(rec->skill);
  if (FrameId text = DescText(rec->frame))
    CtlTextMlSetCodedText(text, rec->description.c_str());
  rec->name = TextEncode(row ? row->name : kTextNone);
  if (FrameId name = FrameGetChild(rec->frame, GM_SK_CARD_NAME))
    CtlTextSetCodedText(name, rec->name.c_str());
  const bool tag = (rec->flags & (GM_SK_ENTRY_TAG_A | GM_SK_ENTRY_TAG_B)) != 0;
  rec->tagShown  = tag;
  // Tag A wins when both flags are set.
  rec->tag       = tag ? TextEncode((rec->flags & GM_SK_ENTRY_TAG_A) ? kTagTextA : kTagTextB) : L"";
  if (FrameId t = FrameGetChild(rec->frame, GM_SK_CARD_TAG)) {
    if (tag)
      CtlTextSetCodedText(t, rec->tag.c_str());
    FrameShow(t, tag);
  }
  // The form depends on the tag, so it is applied again with each refresh, after the tag's
  // visibility is settled.
  FrameApplyForm(rec->frame, tag ? GM_SK_CARD_FORM_TAG : GM_SK_CARD_FORM_NO_TAG);
}

// The parameter lives on this stack frame, so the figure must read it during its creation.
void AddStat(FrameId card, int32_t code, const wchar_t* name, uint32_t skill, uint32_t kind) {
  const GmSkillStatParam p = {skill, kind};
  FrameCreate(card, 0, code, GmCtlSkillStatProc, reinterpret_cast<uintptr_t>(&p), name);
}

// An id missing from the table empties the card just as 0 does, so the later steps meet either a
// known skill or none.
void SetSkill(CardRecord* rec, uint32_t skill) {
  if (skill && !ConstSkillFind(skill)) {
    LogMsg(1, "Skill card: skill %u is not in the skill table; none shown", skill);
    skill = 0;
  }
  // Comes after the fallback to 0, so an unknown id on an empty card changes nothing. For the same
  // skill it also spares the figures and the scroll position.
  if (skill == rec->skill)
    return;
  rec->skill = skill;
  if (FrameId icon = FrameGetChild(rec->frame, GM_SK_CARD_ICON)) {
    FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(skill)), nullptr);
    FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_DISALLOWED, GmSkillImageFlag(skill && !GmSkIsAllowed(skill)), nullptr);
  }
  // Removes the old figures first, since the new skill may lack some of them. The loop needs the
  // codes from COST to EXTRA to be consecutive.
  for (int32_t code = GM_SK_CARD_EXTRA; code >= GM_SK_CARD_COST; --code)
    if (FrameId c = FrameGetChild(rec->frame, code))
      FrameDestroy(c);
  // Skill 0 means none whatever the table holds for it, so the id is tested as well as the row.
  if (const ConstSkill* row = ConstSkillFind(skill); row && skill) {
    // The kind functions return GM_SKILL_STAT_KINDS, one past the valid kinds, when there is
    // nothing to show.
    const uint32_t cost = GmSkEntryCostKind(*row);
    if (cost < GM_SKILL_STAT_KINDS)
      AddStat(rec->frame, GM_SK_CARD_COST, L"SkillStat2", skill, cost);
    if (row->activation != 0)
      AddStat(rec->frame, GM_SK_CARD_ACTIVATION, L"SkillStat3", skill, 5);
    // Both 0 and 0x7FFFFFFF mean that no recharge figure is created.
    if (row->recharge != 0 && row->recharge != 0x7FFFFFFF)
      AddStat(rec->frame, GM_SK_CARD_RECHARGE, L"SkillStat4", skill, 6);
    const uint32_t extra = GmSkEntryExtraKind(*row);
    if (extra < GM_SKILL_STAT_KINDS)
      AddStat(rec->frame, GM_SK_CARD_EXTRA, L"SkillStat1", skill, extra);
  }
  RefreshTexts(rec);
  // The null data is scroll position 0, so a new description starts at its top and not where the
  // old one was left.
  if (FrameId view = FrameGetChild(rec->frame, GM_SK_CARD_DESC))
    FrameSendMessage(view, CTL_VIEW_MSG_SET_VSCROLL_POS, nullptr, nullptr);
}

void OnCreate(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!obj");
  // The record is attached before the children are made, because a message reaching the card
  // meanwhile would fail the check in Rec.
  CardRecord* rec = new CardRecord{hdr->frameId, 0, 0, 0, {}, {}, {}, false};
  *hdr->param     = reinterpret_cast<uintptr_t>(rec);
  const FrameId card = hdr->frameId;
  if (FrameId icon = FrameCreate(card, 0, GM_SK_CARD_ICON, GmCtlSkillImageProc, 0, L"ImgIcon"))
    FrameSetMouseFlags(icon, 0, ~0u);
  if (FrameId view = FrameCreate(card, kDescStyles, GM_SK_CARD_DESC, UiCtlViewProc, 0, L"TxtDesc")) {
    CtlViewChildParam page = {0, CtlTextMlProc, 0};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
  }
  if (FrameId name = FrameCreate(card, kNameStyles, GM_SK_CARD_NAME, CtlTextProc, 0, L"TxtName"))
    FrameSetTextStyle(name, 8);
  if (FrameId tag = FrameCreate(card, kTagStyles, GM_SK_CARD_TAG, CtlTextProc, 0, L"TxtTag")) {
    FrameSetTextStyle(tag, 2);
    FrameShow(tag, false);
  }
  FrameApplyForm(card, GM_SK_CARD_FORM_NO_TAG);
  FrameRegisterMessage(card, CHAR_UI_ATTRIB_CHANGED);
  FrameRegisterMessage(card, CHAR_UI_TITLE);
  FrameRegisterMessage(card, PREF_MSG_FLAG);
  // With no skill yet this fills in the empty text 1 and keeps the form without a tag.
  RefreshTexts(rec);
}

void StartDrag(const FrameMsgHdr* hdr, const FrameMouseMsg* mouse) {
  const FrameId card = hdr->frameId;
  if (!Rec(hdr)->skill)
    return;
  // Refusal is the default: an owner that does not answer leaves 0 and no drag starts.
  uint32_t allowed = 0;
  FrameNotify(card, GM_SK_CARD_NOTIFY_MAY_DRAG, 0, &allowed);
  // The owner runs its own code in the notify and may destroy the card, so the frame is checked
  // before it is used again.
  if (!allowed || !FrameIsValid(card))
    return;
  FramePoint size = {kDragSide, kDragSide};
  FrameNotify(card, GM_SK_CARD_NOTIFY_DRAG_SIZE, 0, &size);
  if (!FrameIsValid(card))
    return;
  // Fetched anew, since the owner may have set another skill, or none, while it was being asked.
  const CardRecord* rec = Rec(hdr);
  if (!rec->skill)
    return;
  // The pointer holds the image at its middle: 28, 28 for the default side of 56.
  if (FrameId drag = FrameDragCreate(0, GmCtlSkillImageProc, 0, FramePoint{size.x / 2, size.y / 2}, size))
    FrameSendMessage(drag, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(rec->skill)), nullptr);
  const GmSkDragData d = {rec->skill, rec->user, GM_SK_DRAG_SKILL};
  FrameDragBegin(card, mouse->button, 0, GM_SK_DRAG_SKILL, &d, sizeof(d));
}

}  // namespace

enum : uint32_t { kMsgGetTexts = 73 };  // result: GmSkCardTexts*

// The pointers belong to the card's record and last until its next text refresh or its end, so
// copy what must live longer. An invalid card gives three nulls, and the tag is null while it is
// not shown.
GmSkCardTexts GmSkCardGetTexts(FrameId card) {
  GmSkCardTexts out = {nullptr, nullptr, nullptr};
  if (card && FrameIsValid(card))
    FrameSendMessage(card, kMsgGetTexts, nullptr, &out);
  return out;
}

int GmCtlSkCardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<CardRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // A press of button 0 is used up here even when no drag follows; other buttons go on to the
      // next procedure.
      if (m && m->button == 0) {
        StartDrag(hdr, m);
        return 1;
      }
      break;
    }
    case FRAME_MSG_DRAG_END:
      FrameDragDestroy();
      break;
    case GM_SK_CARD_MSG_SET_USER: {
      CardRecord*    rec  = Rec(hdr);
      const uint32_t user = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      if (user != rec->user) {
        rec->user = user;
        RefreshTexts(rec);
      }
      return 1;
    }
    case GM_SK_CARD_MSG_SET_FLAGS: {
      CardRecord*    rec     = Rec(hdr);
      const uint32_t flags   = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      // The exclusive or leaves just the bits that differ. Adding UNAVAILABLE to an entry with tag
      // A changes one bit, so the icon is updated and the texts are left alone.
      const uint32_t changed = flags ^ rec->flags;
      rec->flags             = flags;
      if ((changed & GM_SK_ENTRY_UNAVAILABLE))
        if (FrameId icon = FrameGetChild(hdr->frameId, GM_SK_CARD_ICON))
          FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_DESATURATED, GmSkillImageFlag(flags & GM_SK_ENTRY_UNAVAILABLE),
                           nullptr);
      if (changed & (GM_SK_ENTRY_TAG_A | GM_SK_ENTRY_TAG_B))
        RefreshTexts(rec);
      return 1;
    }
    case kMsgGetTexts: {
      const CardRecord* rec = Rec(hdr);
      if (result)
        *static_cast<GmSkCardTexts*>(result) = {rec->description.c_str(), rec->name.c_str(),
                                                rec->tagShown ? rec->tag.c_str() : nullptr};
      return 1;
    }
    case GM_SK_CARD_MSG_SET_SKILL:
      SetSkill(Rec(hdr), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      return 1;
    case CHAR_UI_ATTRIB_CHANGED: {
      CardRecord*             rec = Rec(hdr);
      const CharCliAttribMsg* m   = static_cast<const CharCliAttribMsg*>(data);
      const ConstSkill*       row = ConstSkillFind(rec->skill);
      // Small data values are not addresses, so they are ruled out before the record is read. A
      // refresh follows only for this card's user and the attribute its skill depends on.
      if (row && m && reinterpret_cast<uintptr_t>(data) >= 0x10000 && m->record && m->agent == rec->user &&
          m->record->attrib == row->attribute)
        RefreshTexts(rec);
      return 1;
    }
    case CHAR_UI_TITLE: {
      CardRecord*       rec = Rec(hdr);
      const ConstSkill* row = ConstSkillFind(rec->skill);
      if (row && data && DataWord(data) == row->title)
        RefreshTexts(rec);
      return 1;
    }
    case PREF_MSG_FLAG: {
      const PrefFlagMsg* m = static_cast<const PrefFlagMsg*>(data);
      if (m && m->id == kConcisePref)
        RefreshTexts(Rec(hdr));
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
