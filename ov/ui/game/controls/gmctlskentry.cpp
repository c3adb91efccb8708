// The skill list entry: one skill of a skill list group as a large icon, a
// small icon or a detail row (icon, name and cost figures), with hover and
// selection, dragging the skill and the skill tooltip.
#include <cmath>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Turns one skill id into a frame whose children depend on the view mode. Creation only stores the
// parameters and asks for the name to be decoded; the entry measures 0 by 0 until a view message
// makes SetViewMode build the children. The decoded name arrives in a message of its own, is kept
// in the record and is copied to the name child if there is one, so name and view may come in
// either order. A change of view destroys the children and builds them again from the record. The
// two cost functions also serve the skill card.
enum : uint32_t {
  kTagTextA      = 903,
  kTagTextB      = 904,
  kNameWithTag   = 31485,
  kNameStyles    = 0x80100,
  kTagStyles     = 0x88100,
  kColorSpecial  = 0xFFB932E6,
  kColorElite    = 0xFFE6B932,
  kFlagSpecial   = 0x2000000,
  kExtraFlag     = 0x1,
  kTipSidesLeft  = 3,
  kTipSidesRight = 12,
};
constexpr float kLargeSide = 84, kSmallSide = 44, kRowHeight = 26, kStatWidth = 35, kDragSide = 56;

// A skill of 0 gets no children, no tooltip, no drag and no size. The flags are fixed at creation,
// and the name stays empty until it has been decoded.
struct EntryRecord {
  FrameId      frame;
  uint32_t     skill;  // 0: refused
  uint32_t     flags;
  uint32_t     user;
  uint32_t     viewMode;
  std::wstring name;
  bool         selected;  // kept across view modes, whose children are rebuilt
};

EntryRecord* Rec(const FrameMsgHdr* hdr) {
  EntryRecord* rec = reinterpret_cast<EntryRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}

bool Tagged(uint32_t flags) { return (flags & (GM_SK_ENTRY_TAG_A | GM_SK_ENTRY_TAG_B)) != 0; }
// Answers B for anything without tag A, so ask Tagged first.
uint32_t TagText(uint32_t flags) { return (flags & GM_SK_ENTRY_TAG_A) ? kTagTextA : kTagTextB; }

// The tooltip's parameters include the user, so this has to run again when the user changes.
void SetTip(const EntryRecord* rec) {
  const TipSkillMsgCreate tip = {rec->skill, 0, rec->user ? 0u : 1u, rec->user, 0};
  FrameSetTip(rec->frame, 0, GmTipSkillProc, &tip, sizeof(tip));
}

// Serves both the entry's icon and the image being dragged, so both show the same disallowed and
// unavailable state.
void SetupIcon(FrameId icon, const EntryRecord* rec) {
  FrameSetMouseFlags(icon, 0, ~0u);
  FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_DISALLOWED, GmSkillImageFlag(!GmSkIsAllowed(rec->skill)), nullptr);
  FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_DESATURATED, GmSkillImageFlag(rec->flags & GM_SK_ENTRY_UNAVAILABLE),
                   nullptr);
  FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_SKILL, reinterpret_cast<void*>(uintptr_t(rec->skill)), nullptr);
}

// Does nothing without a name child, which only the detail view has; the name then waits in the
// record.
void UpdateName(const EntryRecord* rec) {
  FrameId text = FrameGetChild(rec->frame, GM_SK_ENTRY_NAME);
  if (!text)
    return;
  // An unavailable entry shows its tag in a child of its own, so the tag is joined to the name
  // only when the entry is available.
  if (Tagged(rec->flags) && !(rec->flags & GM_SK_ENTRY_UNAVAILABLE)) {
    // The name fills %str1% and the tag %str2%: a nested segment k fills
    // %strk%, so the tag must not be segment 1, where the name is.
    CtlTextSetCodedText(text, TextEncodeF(kNameWithTag, TEXT_PARAM_STR1, rec->name.c_str(), TEXT_PARAM_SEG1 + 1,
                                          TextEncode(TagText(rec->flags)), 0));
  } else {
    // The stored name is already decoded and goes in as plain text, unlike the coded text above.
    CtlTextSetText(text, rec->name.c_str());
  }
}

void AddStat(FrameId frame, int32_t code, uint32_t skill, uint32_t kind) {
  const GmSkillStatParam p = {skill, kind};
  FrameCreate(frame, 0, code, GmCtlSkillStatProc, reinterpret_cast<uintptr_t>(&p), nullptr);
}

// Expects the old children to be gone, and reads the view mode from the record, so both must be
// settled before the call.
void BuildChildren(EntryRecord* rec) {
  const ConstSkill* row = ConstSkillFind(rec->skill);
  if (!row || rec->viewMode == GM_SK_VIEW_NONE)
    return;
  FrameId icon = FrameCreate(rec->frame, 0, GM_SK_ENTRY_ICON, GmCtlSkillImageProc, 0, nullptr);
  if (icon)
    SetupIcon(icon, rec);
  if (rec->viewMode != GM_SK_VIEW_DETAIL)
    return;
  FrameId highlight = FrameCreate(rec->frame, 0, GM_SK_ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr);
  if (highlight)
    FrameSetLayer(highlight, -1);
  FrameId name = FrameCreate(rec->frame, kNameStyles, GM_SK_ENTRY_NAME, CtlTextProc, 0, nullptr);
  if (name) {
    FrameSetTextStyle(name, 0);
    // The special colour wins when a skill carries both flags.
    if (row->flags & kFlagSpecial) {
      const uint32_t color = kColorSpecial;
      CtlTextSetColor(name, &color);
    } else if (row->flags & SKILLFLAG_ELITE) {
      const uint32_t color = kColorElite;
      CtlTextSetColor(name, &color);
    }
    // After a change of view the name is usually known already and no new decoded text will come,
    // so it is filled in here.
    UpdateName(rec);
  }
  // The tag takes the place of the figures: an unavailable entry with a tag returns before any of
  // them is created.
  if (Tagged(rec->flags) && (rec->flags & GM_SK_ENTRY_UNAVAILABLE)) {
    FrameId tag = FrameCreate(rec->frame, kTagStyles, GM_SK_ENTRY_TAG, CtlTextProc, 0, nullptr);
    if (tag) {
      FrameSetTextStyle(tag, 2);
      CtlTextSetCodedText(tag, TextEncode(TagText(rec->flags)));
    }
    return;
  }
  const uint32_t cost = GmSkEntryCostKind(*row);
  if (cost < GM_SKILL_STAT_KINDS)
    AddStat(rec->frame, GM_SK_ENTRY_ENERGY, rec->skill, cost);
  if (row->activation != 0)
    AddStat(rec->frame, GM_SK_ENTRY_ACTIVATION, rec->skill, 5);
  if (row->recharge != 0 && row->recharge != 0x7FFFFFFF)
    AddStat(rec->frame, GM_SK_ENTRY_RECHARGE, rec->skill, 6);
  const uint32_t extra = GmSkEntryExtraKind(*row);
  if (extra < GM_SKILL_STAT_KINDS)
    AddStat(rec->frame, GM_SK_ENTRY_EXTRA, rec->skill, extra);
}

// Picks the tooltip's sides by where a detail row lies on the screen; icons use one fixed choice.
void PlaceTip(const EntryRecord* rec) {
  if (rec->viewMode != GM_SK_VIEW_DETAIL) {
    FrameSetTipParams(rec->frame, kTipSidesRight, kTipSidesLeft, FramePoint{0, 0});
    return;
  }
  MathRect r;
  FrameGetRect(&r, rec->frame);
  FramePoint centre;
  // The rectangle supplies only the size. Half of it is the centre in the frame's own coordinates,
  // which must be mapped before it can be compared with the screen's width.
  FrameMapPoint(&centre, rec->frame, FramePoint{(r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2}, 0);
  FramePoint screen;
  FrameGetScreenSize(&screen);
  // On a screen 1920 wide a centre at 500 is below 960 and takes the first choice; a centre at
  // exactly 960 takes the second.
  if (centre.x < screen.x / 2)
    FrameSetTipParams(rec->frame, kTipSidesRight, kTipSidesLeft, FramePoint{0, 0});
  else
    FrameSetTipParams(rec->frame, 5, 10, FramePoint{0, 0});
}

// A detail row shows the selection on its highlight, an icon view on the icon itself. Without a
// view neither child exists and nothing is sent.
void ShowSelected(const EntryRecord* rec, bool on) {
  if (rec->viewMode == GM_SK_VIEW_DETAIL) {
    if (FrameId c = FrameGetChild(rec->frame, GM_SK_ENTRY_HIGHLIGHT))
      FrameSendMessage(c, GM_SELECTION_MSG_SET, GmSkillImageFlag(on), nullptr);
  } else if (FrameId c = FrameGetChild(rec->frame, GM_SK_ENTRY_ICON)) {
    FrameSendMessage(c, GM_SKILL_IMAGE_MSG_SELECTED, GmSkillImageFlag(on), nullptr);
  }
}

void SetViewMode(EntryRecord* rec, uint32_t mode) {
  if (mode >= GM_SK_VIEW_MODES) {
    LogMsg(1, "Skill list entry: view mode %u is none of the three; ignored", mode);
    return;
  }
  if (mode == rec->viewMode)
    return;
  // Set before the rebuild, since BuildChildren and ShowSelected both go by the mode in the
  // record.
  rec->viewMode = mode;
  FrameDestroyChildren(rec->frame);
  BuildChildren(rec);
  // The new children know nothing of the selection, so it is sent to them again.
  if (rec->selected)
    ShowSelected(rec, true);
  PlaceTip(rec);
  FrameInvalidateLayout(rec->frame);
  // The mode changes the entry's own size as well as the places of its children, so both are
  // marked stale.
  FrameInvalidateSize(rec->frame);
}

// A negative height leaves the height out of the inputs, as the figures use it; only the width is
// then prescribed.
FrameMarginsParams Sized(float width, float height) {
  FrameMarginsParams p = {};
  p.inputMask          = FrameMarginsParams::INPUT_WIDTH | (height >= 0 ? FrameMarginsParams::INPUT_HEIGHT : 0u);
  p.width              = width;
  p.height             = height >= 0 ? height : 0;
  return p;
}

// Works inwards by shrinking m, so the order of the steps is the order of the columns. At width
// 300 the right edge goes to 298, three columns of 35 leave 193, and without an extra figure the
// name ends at 188.
void ArrangeDetail(FrameId frame, float w, float h) {
  MathRect m = {0, 0, w, h};
  m.y0 += 1;
  if (FrameId c = FrameGetChild(frame, GM_SK_ENTRY_HIGHLIGHT)) {
    // The highlight gets a copy, so m is still whole for the children that follow.
    MathRect all = m;
    FrameMarginsPlace(c, FILL_H | FILL_V, GmCtlValidMargins(&all), nullptr);
  }
  m.x0 += 1;
  // A row of 26 gives an icon of 23; a row lower than 3 gives 0 and not a negative side.
  const float side = std::fmax(h - 3, 0.0f);
  if (FrameId c = FrameGetChild(frame, GM_SK_ENTRY_ICON)) {
    FrameMarginsParams p = Sized(side, side);
    FrameMarginsPlace(c, MARGINS_CONSUME_H | LEFT | MARGINS_CENTER, GmCtlValidMargins(&m), &p);
  }
  m.x1 -= 2;
  if (FrameId tag = FrameGetChild(frame, GM_SK_ENTRY_TAG)) {
    const float top = m.y1;
    m.y1 -= 8;
    FrameMarginsPlace(tag, MARGINS_CONSUME_H | TOP | RIGHT, GmCtlValidMargins(&m), nullptr);
    // The lowered top was for the tag alone. The name lowers it again below, and without this line
    // it would sit 16 down instead of 8.
    m.y1 = top;
  } else {
    // A missing column still keeps its place, so the columns line up.
    const int32_t columns[] = {GM_SK_ENTRY_RECHARGE, GM_SK_ENTRY_ACTIVATION, GM_SK_ENTRY_ENERGY};
    // Runs from the right edge inwards: recharge outermost, then activation, then energy.
    for (int32_t code : columns) {
      if (FrameId c = FrameGetChild(frame, code)) {
        FrameMarginsParams p = Sized(kStatWidth, -1);
        FrameMarginsPlace(c, MARGINS_CONSUME_H | RIGHT | MARGINS_CENTER, GmCtlValidMargins(&m), &p);
      } else {
        m.x1 -= kStatWidth;
      }
    }
    if (FrameId c = FrameGetChild(frame, GM_SK_ENTRY_EXTRA))
      FrameMarginsPlace(c, MARGINS_CONSUME_H | RIGHT | MARGINS_CENTER, GmCtlValidMargins(&m), nullptr);
  }
  m.x0 += 3;
  m.x1 -= 5;
  m.y1 -= 8;
  if (FrameId c = FrameGetChild(frame, GM_SK_ENTRY_NAME))
    FrameMarginsPlace(c, MARGINS_CONSUME_H | TOP | LEFT, GmCtlValidMargins(&m), nullptr);
}

void StartDrag(const FrameMsgHdr* hdr, const FrameMouseMsg* mouse) {
  const FrameId frame = hdr->frameId;
  // Sent for a press on any entry, even one without a skill, before the question of a drag comes
  // up.
  FrameNotify(frame, GM_SK_ENTRY_NOTIFY_MOUSE_DOWN, 0, nullptr);
  if (!FrameIsValid(frame))
    return;
  EntryRecord* rec = Rec(hdr);
  if (!rec->skill)
    return;
  uint32_t allowed = 0;
  // An owner that does not answer leaves 0, which refuses the drag. As after the other notes, the
  // entry may be gone by the time the call returns.
  FrameNotify(frame, GM_SK_ENTRY_NOTIFY_MAY_DRAG, 0, &allowed);
  if (!allowed || !FrameIsValid(frame))
    return;
  FramePoint size = {kDragSide, kDragSide};
  FrameNotify(frame, GM_SK_ENTRY_NOTIFY_DRAG_SIZE, 0, &size);
  if (!FrameIsValid(frame))
    return;
  // Reads the record again after the owner's code has run, so nothing from before the notes is
  // relied on.
  rec = Rec(hdr);
  FrameId drag = FrameDragCreate(0, GmCtlSkillImageProc, 0, FramePoint{size.x / 2, size.y / 2}, size);
  if (drag)
    SetupIcon(drag, rec);
  const GmSkDragData d = {rec->skill, rec->user, GM_SK_DRAG_SKILL};
  FrameDragBegin(frame, mouse->button, 0, GM_SK_DRAG_SKILL, &d, sizeof(d));
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  ASSERTMSG(!*hdr->param, "!obj");
  ASSERTMSG(create->createParam, "msg.createParam");
  const GmSkEntryParam* p = reinterpret_cast<const GmSkEntryParam*>(create->createParam);
  // Starts with no view, so the first view message always differs from it and builds the children.
  EntryRecord* rec = new EntryRecord{hdr->frameId, p->skill, p->flags, 0, GM_SK_VIEW_NONE, {}, false};
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  const ConstSkill* row = ConstSkillFind(p->skill);
  if (!row || !p->skill) {
    // The servers' ids: an unknown one shows nothing rather than reach the table.
    LogMsg(1, "Skill list entry: skill %u is not in the skill table; the entry stays empty", p->skill);
    // The record stays, so later messages still find one, but its skill of 0 keeps them from
    // showing anything.
    rec->skill = 0;
    return;
  }
  // The text comes back as FRAME_MSG_DECODED_TEXT with slot 0, the slot that makes the entry tell
  // its owner it has a name.
  FrameDecodeText(hdr->frameId, TextEncode(row->name), 0);
  SetTip(rec);
  FrameRegisterMessage(hdr->frameId, FRAME_MSG_SCALE_CHANGED);
}

}  // namespace

// Energy goes before adrenaline, so a skill with both shows energy. With neither the result lies
// outside the valid kinds, which callers test for.
uint32_t GmSkEntryCostKind(const ConstSkill& row) {
  // The energy field is an index into a table, so its range is checked before the lookup.
  if (row.energy < SKILL_ENERGY_ENTRIES && *ConstSkillGetEnergy(row.energy) != 0)
    return 3;
  if (row.adrenaline)
    return 1;
  return GM_SKILL_STAT_KINDS;
}

// A skill gets at most one extra figure, and the first match wins: upkeep, then health sacrifice,
// then the extra stat, which also needs flag bit 1.
uint32_t GmSkEntryExtraKind(const ConstSkill& row) {
  if (row.scale3Min == SKILL_UPKEEP)
    return 7;
  if (row.healthSacrifice)
    return 4;
  if (row.extraStat && (row.flags & 1))
    return 9;
  return GM_SKILL_STAT_KINDS;
}

int GmCtlSkEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<EntryRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (m && m->button == 0) {
        StartDrag(hdr, m);
        return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_HOVER: {
      const EntryRecord* rec = Rec(hdr);
      // Non-null data means the mouse came in, null that it left.
      const bool on = data != nullptr;
      if (rec->viewMode == GM_SK_VIEW_DETAIL) {
        if (FrameId c = FrameGetChild(hdr->frameId, GM_SK_ENTRY_HIGHLIGHT))
          FrameSendMessage(c, GM_SELECTION_MSG_HOVER, GmSkillImageFlag(on), nullptr);
      } else if (FrameId c = FrameGetChild(hdr->frameId, GM_SK_ENTRY_ICON)) {
        FrameSendMessage(c, GM_SKILL_IMAGE_MSG_HOVER, GmSkillImageFlag(on), nullptr);
      }
      break;
    }
    case FRAME_MSG_DRAG_END:
      FrameDragDestroy();
      break;
    case FRAME_MSG_MOVED:
      // A moved row may have crossed the middle of the screen, which changes the side for the
      // tooltip.
      PlaceTip(Rec(hdr));
      break;
    case FRAME_MSG_ARRANGE: {
      const EntryRecord*        rec = Rec(hdr);
      const FrameArrangeRecord* a   = static_cast<const FrameArrangeRecord*>(data);
      if (rec->viewMode == GM_SK_VIEW_DETAIL) {
        ArrangeDetail(hdr->frameId, a->clientWidth, a->clientHeight);
      } else if (FrameId c = FrameGetChild(hdr->frameId, GM_SK_ENTRY_ICON)) {
        // A margin of 2 all round leaves an icon of 80 in the large view and 40 in the small one.
        MathRect m = {2, 2, a->clientWidth - 2, a->clientHeight - 2};
        FrameMarginsPlace(c, FILL_H | FILL_V, GmCtlValidMargins(&m), nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const EntryRecord*  rec = Rec(hdr);
      FrameMeasureRecord* m   = static_cast<FrameMeasureRecord*>(data);
      // A refused skill is measured as having no view, so it takes no room whatever mode the list
      // sets.
      switch (rec->skill ? rec->viewMode : GM_SK_VIEW_NONE) {
        case GM_SK_VIEW_LARGE:
          m->size[0] = m->size[1] = kLargeSide;
          break;
        case GM_SK_VIEW_SMALL:
          m->size[0] = m->size[1] = kSmallSide;
          break;
        case GM_SK_VIEW_DETAIL:
          // A detail row takes all the width on offer and fixes only its height.
          m->size[0] = m->availWidth;
          m->size[1] = kRowHeight;
          break;
        default:
          m->size[0] = m->size[1] = 0;
          break;
      }
      return 1;
    }
    case FRAME_MSG_DECODED_TEXT: {
      EntryRecord*            rec = Rec(hdr);
      const FrameDecodedText* t   = static_cast<const FrameDecodedText*>(data);
      if (!t || !t->text)
        break;
      rec->name = t->text;
      UpdateName(rec);
      // Sent after the name is stored, so an owner that asks for the name in its handler gets the
      // new one.
      if (t->slot == 0)
        FrameNotify(hdr->frameId, GM_SK_ENTRY_NOTIFY_NAMED, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_SCALE_CHANGED: {
      const EntryRecord* rec = Rec(hdr);
      if (const ConstSkill* row = ConstSkillFind(rec->skill))
        FrameDecodeText(hdr->frameId, TextEncode(row->name), 0);
      break;
    }
    case GM_SK_ENTRY_MSG_DESELECT:
    case GM_SK_ENTRY_MSG_SELECT: {
      const bool on = hdr->msgId == GM_SK_ENTRY_MSG_SELECT;
      // The style blocks only selecting; a deselect still goes through.
      if (on && FrameTestStyles(hdr->frameId, 0x1000))
        return 1;
      EntryRecord* rec = Rec(hdr);
      // Recorded even if no child can show it yet, so a view set later picks it up.
      rec->selected    = on;
      ShowSelected(rec, on);
      return 1;
    }
    // The pointer leads into the record and holds until the next decoded name or the entry's end.
    // Before the first decode it is an empty string.
    case GM_SK_ENTRY_MSG_GET_NAME:
      ASSERTMSG(result, "decodedText");
      *static_cast<const wchar_t**>(result) = Rec(hdr)->name.c_str();
      return 1;
    case GM_SK_ENTRY_MSG_GET_ENTRY: {
      ASSERTMSG(result, "entry");
      // A refused entry reports skill 0 here, not the id it was created with.
      const EntryRecord* rec = Rec(hdr);
      *static_cast<GmSkEntryParam*>(result) = GmSkEntryParam{rec->skill, rec->flags};
      return 1;
    }
    case GM_SK_ENTRY_MSG_SET_USER: {
      EntryRecord* rec = Rec(hdr);
      rec->user        = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      // A refused entry was given no tooltip at creation, and a new user must not add one.
      if (rec->skill)
        SetTip(rec);
      return 1;
    }
    case GM_SK_ENTRY_MSG_SET_VIEW:
      SetViewMode(Rec(hdr), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
