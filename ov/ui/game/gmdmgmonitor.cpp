// The damage monitor (GmDmgMonitorProc): the skills that just hurt the
// player's character, one row (GmDmgMonitorEntryProc) per skill in a frame
// list. A row shows the skill's icon, which pops in whenever the row is set,
// its name and from the second hit on a repeat count; it fades out about five
// seconds after its last hit and is then reused. The pane takes no mouse
// input; only a row's icon reacts to the mouse (the skill's tip, and no
// fading while the mouse rests on it).
#include <cstdint>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avcharaction.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmdmgmonitor.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiicon.h"

namespace {

// Turns the character view's damage broadcast into messages to list rows. The pane asks each row
// for its record and age, lets GmDmgChooseRow pick a place, then sends reset, show or repeat, or
// creates a row. A row keeps its own state, so the pane stores little beyond its last real size,
// which both the choice and the trimming depend on. Rows age themselves on the render message they
// register for, and a row whose record has skill 0 is the free slot that a later hit fills.
constexpr uint32_t kTextColour  = 0xFFFF8080;
constexpr uint32_t kTextStyle   = 7;
constexpr uint32_t kTextEffects = 16;
constexpr float    kIconSize    = 32;
constexpr float    kCountWidth  = 25;
constexpr float    kNameWidth   = 100;

struct Pane {
  FrameId frame;
  float   width, height;
  // Only ever grows, so a trimmed row's code is not given out again: after codes 0 to 4 the next
  // row gets 5, even if 3 and 4 are gone.
  int32_t nextCode;
};

struct Row {
  FrameId         frame;
  // Can name a frame that no longer exists, since the floater ends by itself; check FrameIsValid
  // before using the frame.
  FrameId         icon;  // child 0, the icon's floater
  float           age;
  // Starts at 1 and stops at INT32_MAX; its text stays hidden until the first repeat.
  int32_t         count;
  uint32_t        image;
  // Owned by the row and released when its frame is destroyed.
  HFrameImageList imageList;
  GmDmgRecord     record;
};

// The frame's slot holds 0 before create and after destroy, which comes out as null here; the
// message handlers test for that.
template <typename T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

// The icon's pop: from 8 to 48 units in 0.05 s, settled at 32 at 0.15 s; it
// stays centred in its 32 x 32 box until the floater ends at 2.25 s.
const GmTrackKey      kAlphaKeys[] = {{0, GM_TRACK_STEP, 1.0f}};
// Key times are lengths since the previous key, not absolute times: 0.05 + 0.10 + ... + 0.45 =
// 2.25 s. The point never moves, so this track only holds the centre and sets how long the floater
// lives.
const GmTrackPointKey kPositionKeys[] = {
    {0.00f, GM_TRACK_EASE_IN, 16, 16}, {0.05f, GM_TRACK_EASE_IN, 16, 16}, {0.10f, GM_TRACK_EASE_IN, 16, 16},
    {0.15f, GM_TRACK_EASE_IN, 16, 16}, {0.20f, GM_TRACK_EASE_IN, 16, 16}, {0.25f, GM_TRACK_EASE_IN, 16, 16},
    {0.30f, GM_TRACK_EASE_IN, 16, 16}, {0.35f, GM_TRACK_EASE_IN, 16, 16}, {0.40f, GM_TRACK_EASE_IN, 16, 16},
    {0.45f, GM_TRACK_EASE_IN, 16, 16}};
// Also lengths: the 32 is reached at 0.05 + 0.10 = 0.15 s.
const GmTrackKey kScaleKeys[] = {{0, GM_TRACK_STEP, 8.0f}, {0.05f, GM_TRACK_EASE_IN, 48.0f},
                                 {0.10f, GM_TRACK_EASE_IN, 32.0f}};

float RowHeight(FrameId frame) { return GmDmgRowHeight(FrameGetFontHeight(frame)); }

// The row's right edge beyond 0.75 of the screen: mirrored.
bool OnRight(FrameId row, float width) {
  FramePoint origin = {0, 0}, screen = {0, 0};
  // Takes the left edge from the parent list and the screen width from frame 0. On a screen 1600
  // wide, a 300 wide row is mirrored once the list starts beyond 1200 - 300 = 900; at exactly 900
  // it is not.
  FrameMapPoint(&origin, FrameGetParent(row), FramePoint{0, 0}, 0);
  FrameGetMetrics(0, nullptr, &screen, nullptr, nullptr);
  return GmDmgOnRight(width, origin.x, screen.x);
}

// Accepts 1 to SKILLS - 1. It guards the rows themselves, as a create or show message can carry an
// id that did not pass through GmDmgChooseRow.
bool ValidSkill(int32_t skill) {
  if (skill > 0 && skill < (int32_t)SKILLS)
    return true;
  LogMsg(1, "Damage monitor: skill %d beyond the skill table; not shown", skill);
  return false;
}

// Writes the number only; the repeat and reset messages decide whether it is visible.
void SetCountText(Row* r) {
  if (FrameId count = FrameGetChild(r->frame, GM_DMG_ROW_COUNT))
    CtlTextSetCodedText(count, TextEncodeF(GM_DMG_TEXT_COUNT, TEXT_PARAM_NUM1, (uint32_t)r->count, 0));
}

// Makes the icon's floater anew: the skill's icon as a flat quad, popping in.
FrameId CreateIcon(Row* r, int32_t skill) {
  // The old icon is remembered and r->icon cleared first, so every early return leaves the row
  // without an icon instead of with the previous skill's.
  const FrameId old = r->icon && FrameIsValid(r->icon) ? r->icon : 0;
  r->icon           = 0;
  // Composed anew on every hit: an icon whose file came in since shows.
  UiIconSetSkillImage(r->imageList, r->image, (uint32_t)skill, 0);
  FramePoint  texDims = {0, 0}, texPos = {0, 0};
  HGrMaterial material = FrameImageListGetImage(r->imageList, r->image, &texDims, &texPos);
  if (!material) {
    if (old)
      FrameDestroy(old);
    return 0;
  }
  // A unit quad, so the scale track's values are directly the icon's size; position and dimensions
  // pick the image's part of the texture page.
  HGrModel model = Controls::SkillImage::BuildQuadModel(MathRect{0, 0, 1, 1}, material, GrPoint2{texPos.x, texPos.y},
                                                        GrPoint2{texDims.x, texDims.y});
  // Released before the model is checked, so the failure path drops it too.
  HandleRelease(material);
  if (!model) {
    if (old)
      FrameDestroy(old);
    return 0;
  }
  // The icon list's pages read their texture coordinates through the
  // model's first texture transform: the identity.
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrModelSetTextureTransform(model, 0);
  // The counts 1, 10 and 3 are the lengths of the key arrays and must change with them, here and
  // in GmDmgIconTracks.
  const GmEffectFloaterCreate c = {model, 0, 0, 1, 1, 1, 1,
                                   kAlphaKeys, 1, kPositionKeys, 10, kScaleKeys, 3};
  // For a moment two children carry GM_DMG_ROW_ICON, so go by r->icon here, not by a lookup of the
  // code.
  const FrameId icon = FrameCreate(r->frame, 0x100, GM_DMG_ROW_ICON, GmEffectFloaterProc,
                                   reinterpret_cast<uintptr_t>(&c), nullptr);
  r->icon            = icon;
  HandleRelease(reinterpret_cast<HandleRec*>(model));
  // The old icon goes once the new one is made.
  if (old && FrameIsValid(old))
    FrameDestroy(old);
  // A row already laid out places its new icon at its next layout.
  FrameInvalidateLayout(r->frame);
  return icon;
}

// Sets the row to a hit: full opacity, age 0, new record, icon, name and tip. A refused skill
// returns before anything changes, so the row keeps what it showed. The count is left to the reset
// and repeat messages.
void Show(Row* r, const GmDmgRecord& record) {
  if (!ValidSkill(record.skill))
    return;
  // Brings back a row that is fading or has faded; left below 0.05 opacity, it would be emptied
  // again by its next Age.
  FrameFadeOpacity(r->frame, 1, 1, 0.25f, 4);
  r->age    = 0;
  r->record = record;
  const ConstSkill* skill = ConstSkillGet((uint32_t)record.skill);
  const FrameId     icon  = CreateIcon(r, record.skill);
  if (FrameId name = FrameGetChild(r->frame, GM_DMG_ROW_NAME))
    CtlTextSetCodedText(name, TextEncode(skill ? skill->name : 0));
  // Show also runs during the row's creation, before any arrange has given it a width, so the side
  // for the icon's tip comes from a measurement.
  FramePoint size = {0, 0};
  FrameMeasureUnbounded(&size, r->frame);
  const bool right = OnRight(r->frame, size.x);
  if (icon) {
    // The tip and mouse flags belong to the icon's frame, which is new on each hit, so they are
    // set again each time.
    const TipSkillMsgCreate tip = {(uint32_t)record.skill, 0, TIP_SKILL_POWER_SHORT, 0, 0};
    FrameSetTip(icon, 0, GmTipSkillProc, &tip, sizeof(tip));
    FrameSetTipParams(icon, right ? 10 : 12, right ? 12 : 10, FramePoint{0, 0});
    // Hover alone is enabled; Age relies on it to find the icon under the mouse.
    FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, ~(uint32_t)FRAME_MOUSE_HOVER);
  }
  SetCountText(r);
}

// Places icon, count and name from the row's side inwards, each step narrowing m. With a font
// height of 16, h is 8: on a left row 300 wide the icon takes 0 to 32, the count 40 to 65, and the
// name starts at 65 + 16 = 81.
void ArrangeRow(Row* r, float width, float height) {
  const bool     right = OnRight(r->frame, width);
  const uint32_t side  = right ? RIGHT : LEFT;
  const float    h     = FrameGetFontHeight(r->frame) * 0.5f;
  if (right)
    FrameSetTipParams(r->frame, 12, 12, FramePoint{-kIconSize, 0});
  else
    FrameSetTipParams(r->frame, 10, 10, FramePoint{kIconSize, 0});
  MathRect m = {0, 0, width, height};
  FrameMarginsInset(h, BOTTOM, &m);
  if (FrameId icon = r->icon && FrameIsValid(r->icon) ? r->icon : 0) {
    FrameMarginsParams p = {};
    p.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
    p.width = p.height = kIconSize;
    FrameMarginsPlace(icon, side | TOP, &m, &p);
  }
  // Done even without an icon, so the texts do not shift when the floater ends.
  FrameMarginsInset(h + kIconSize, side, &m);
  if (FrameId count = FrameGetChild(r->frame, GM_DMG_ROW_COUNT)) {
    FrameMarginsParams p = {};
    // 25 is a minimum width, so small counts line up from row to row and a longer one may take
    // more.
    p.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
    p.width     = kCountWidth;
    FrameMarginsPlace(count, side | MARGINS_CENTER | MARGINS_CONSUME_H, &m, &p);
  }
  FrameMarginsInset(2 * h, side, &m);
  if (FrameId name = FrameGetChild(r->frame, GM_DMG_ROW_NAME)) {
    // Below 100 units the name is hidden rather than squeezed. This is decided at every arrange,
    // so it returns when the pane widens.
    const bool room = m.x1 - m.x0 >= kNameWidth;
    FrameShow(name, room);
    if (room)
      FrameMarginsPlace(name, side | MARGINS_CENTER, &m, nullptr);
  }
}

// A frame's seconds: the row ages; it fades out once old, and is emptied for
// reuse once faded, unless the player is dead or the mouse rests on its icon.
void Age(Row* r, float seconds) {
  const uint32_t controlled = CharCliAgentGetControlled();
  AvCharStat     health     = {};
  // Without a controlled character or a health record, known is false and flags are passed as 0,
  // which counts as alive; rows then still fade.
  const bool     known      = controlled && AvGetHealth(controlled, &health);
  const bool     dead       = GmDmgPlayerDead(MissionCliIsObserver(), known, known ? health.flags : 0);
  const FrameId  icon       = r->icon;
  const bool     hovered    = icon && FrameGetMouseOver() == icon;
  const GmDmgAgeing a       = GmDmgAge(r->age, seconds, dead, hovered, FrameGetOpacity(r->frame));
  // Stored before the early return, so age runs on while fading is held back: a row 6 s old starts
  // to fade on the first frame after the mouse leaves its icon.
  r->age = a.age;
  if (dead || hovered)
    return;
  if (a.fade)
    FrameFadeOpacity(r->frame, 1, 0, 0.25f, 0);
  // The frame stays in the list and keeps its place; only the skill is cleared, which offers the
  // row for reuse.
  if (FrameGetOpacity(r->frame) < 0.05f)
    r->record.skill = 0;
  FrameInvalidate(r->frame);
}

FrameId List(const Pane* p) { return FrameGetChild(p->frame, GM_DMG_CHILD_LIST); }

// Finds the row for a hit and fills it. A refused hit changes nothing and does not reach the help
// guide.
void OnDamage(Pane* p, const GmDmgRecord& hit) {
  if (hit.skill == 0)
    return;
  const FrameId list = List(p);
  if (!list)
    return;
  // The three vectors run in step: choice.row indexes the same row in each.
  std::vector<FrameId>  frames;
  std::vector<GmDmgRow> rows;
  std::vector<int32_t>  amounts;
  for (FrameId row = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); row;
       row = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, row)) {
    // Zeroes stand for an empty row if the child does not answer the messages.
    GmDmgRecord record = {0, 0};
    float       age    = 0;
    FrameSendMessage(row, GM_DMG_ROW_MSG_RECORD, nullptr, &record);
    FrameSendMessage(row, GM_DMG_ROW_MSG_AGE, nullptr, &age);
    frames.push_back(row);
    rows.push_back(GmDmgRow{record.skill, age});
    amounts.push_back(record.amount);
  }
  const GmDmgChoice choice =
      GmDmgChooseRow(rows.data(), (uint32_t)rows.size(), hit.skill, p->height, RowHeight(p->frame));
  if (choice.place == GM_DMG_IGNORE)
    return;
  HelpGuideAddSkill((uint32_t)hit.skill);
  // Checked again because the guide call runs other code after the list was looked up.
  if (!FrameIsValid(list))
    return;
  switch (choice.place) {
    case GM_DMG_REPEAT: {
      // The record carries the running total, not the last hit: 10 then 7 gives 17, and the sum
      // stops at the largest int32_t.
      GmDmgRecord sum = {GmDmgAddAmount(amounts[choice.row], hit.amount), hit.skill};
      FrameSendMessage(frames[choice.row], GM_DMG_ROW_MSG_SHOW, &sum, nullptr);
      // Show has just written the old count; repeat raises it, rewrites the text and reveals it.
      // Handling a message may destroy the row, hence the check in between.
      if (FrameIsValid(frames[choice.row]))
        FrameSendMessage(frames[choice.row], GM_DMG_ROW_MSG_REPEAT, nullptr, nullptr);
      break;
    }
    case GM_DMG_REUSE:
    case GM_DMG_TAKEOVER: {
      GmDmgRecord record = hit;
      // Reset comes before show, so that show writes count 1 and not the previous skill's number.
      FrameSendMessage(frames[choice.row], GM_DMG_ROW_MSG_RESET, nullptr, nullptr);
      if (FrameIsValid(frames[choice.row]))
        FrameSendMessage(frames[choice.row], GM_DMG_ROW_MSG_SHOW, &record, nullptr);
      break;
    }
    case GM_DMG_CREATE: {
      GmDmgRecord record = hit;
      // The record is a local; the new row copies it while handling its create message.
      CtlFrameListCreateItem(list, 0, p->nextCode++, GmDmgMonitorEntryProc, reinterpret_cast<uintptr_t>(&record));
      break;
    }
    default:
      break;
  }
}

// At most height / rowHeight + 1 rows survive; the last ones go.
void Trim(Pane* p) {
  const FrameId list = List(p);
  if (!list)
    return;
  uint32_t count = 0;
  for (FrameId row = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); row;
       row = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, row))
    ++count;
  const uint32_t keep = GmDmgRowsKept(count, p->height, RowHeight(p->frame));
  // The count drops on each pass whether or not an item was destroyed, so the loop ends.
  for (; count > keep && FrameIsValid(list); --count) {
    const FrameId last = FrameGetRelative(list, FRAME_REL_CHILD_LAST, 0);
    if (!last)
      break;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, reinterpret_cast<void*>((uintptr_t)FrameGetChildCode(last)),
                     nullptr);
  }
}

}  // namespace

int GmDmgMonitorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Pane* p = Obj<Pane>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      p           = new Pane{hdr->frameId, 0, 0, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      // Without this registration the damage broadcast does not arrive here.
      FrameRegisterMessage(p->frame, AV_MSG_DAMAGE_NUMBER);
      const FrameId list = FrameCreate(p->frame, 0, GM_DMG_CHILD_LIST, CtlFrameListProc, 0, nullptr);
      FrameSetMouseFlags(p->frame, 0, ~0u);
      if (list)
        FrameSetMouseFlags(list, 0, ~0u);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete p;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      // A zero size is ignored: the last real size stays and a collapsed pane does not trim its
      // rows.
      if (p && a && a->clientWidth != 0 && a->clientHeight != 0) {
        p->width  = a->clientWidth;
        p->height = a->clientHeight;
        if (FrameId list = List(p)) {
          MathRect m = {0, 0, p->width, p->height};
          FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
        }
        // Must follow the height update, which it reads.
        Trim(p);
      }
      break;
    }
    case AV_MSG_DAMAGE_NUMBER:
      if (p && data) {
        // The payload is two words, the amount and then the skill, both read as signed.
        const auto* w = static_cast<const uint32_t*>(data);
        OnDamage(p, GmDmgRecord{(int32_t)w[0], (int32_t)w[1]});
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The game view's name for the pane.
int GmDamageMonitorProc(const FrameMsgHdr* hdr, void* data, void* result) { return GmDmgMonitorProc(hdr, data, result); }

int GmDmgMonitorEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Row* r = Obj<Row>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(c && c->createParam, "msg.createParam");
      // Copied at once, as the parameter points to the creator's local record.
      const GmDmgRecord record = *reinterpret_cast<const GmDmgRecord*>(c->createParam);
      // Starts as an empty row with count 1; if Show refuses the skill below, it stays empty and
      // free for reuse.
      r           = new Row{hdr->frameId, 0, 0, 1, 0, UiIconCreateImageList(0), {0, 0}};
      *hdr->param = reinterpret_cast<uintptr_t>(r);
      if (r->imageList)
        r->image = FrameImageListAllocImage(r->imageList);
      // The texts must exist before Show, which looks them up by code to fill them.
      for (int32_t code : {GM_DMG_ROW_COUNT, GM_DMG_ROW_NAME})
        if (FrameId text = FrameCreate(r->frame, code == GM_DMG_ROW_COUNT ? 0x8101 : 0x100, code, CtlTextProc, 0,
                                       nullptr)) {
          CtlTextSetColor(text, &kTextColour);
          FrameSetTextStyle(text, kTextStyle);
          FrameSendMessage(text, CTLTEXT_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)kTextEffects), nullptr);
          FrameSetMouseFlags(text, 0, ~0u);
          if (code == GM_DMG_ROW_COUNT)
            FrameShow(text, false);
        }
      Show(r, record);
      // Rendering drives the ageing; unregistered, the row would never fade or empty.
      FrameRegisterMessage(r->frame, FRAME_MSG_RENDER);
      FrameSetMouseFlags(r->frame, 0, ~0u);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (r) {
        if (r->imageList)
          HandleRelease(r->imageList);
        delete r;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (r && a && a->clientWidth != 0 && a->clientHeight != 0)
        ArrangeRow(r, a->clientWidth, a->clientHeight);
      break;
    }
    case FRAME_MSG_MEASURE: {
      const int ret = FrameCallNextProc(hdr, data, result);
      auto*     m   = static_cast<FrameMeasureRecord*>(data);
      if (m) {
        m->size[0] = -1;
        // The same height the pane uses to choose and trim rows; if the two differed, its idea of
        // how many rows fit would be wrong.
        m->size[1] = RowHeight(hdr->frameId);
      }
      return ret;
    }
    case FRAME_MSG_RENDER:
      if (r && data)
        Age(r, static_cast<const FrameRenderRecord*>(data)->elapsed);
      return 1;
    case GM_DMG_ROW_MSG_RESET:
      if (!r)
        break;
      // Age and record stay as they are; the show message that follows replaces them.
      r->count = 1;
      if (FrameId count = FrameGetChild(r->frame, GM_DMG_ROW_COUNT))
        FrameShow(count, false);
      return 1;
    case GM_DMG_ROW_MSG_AGE:
      if (!r)
        break;
      if (result)
        *static_cast<float*>(result) = r->age;
      return 1;
    case GM_DMG_ROW_MSG_RECORD:
      if (!r)
        break;
      if (result)
        *static_cast<GmDmgRecord*>(result) = r->record;
      return 1;
    case GM_DMG_ROW_MSG_REPEAT:
      if (!r)
        break;
      // Stops at the top instead of overflowing.
      if (r->count < INT32_MAX)
        ++r->count;
      SetCountText(r);
      if (FrameId count = FrameGetChild(r->frame, GM_DMG_ROW_COUNT))
        FrameShow(count, true);
      return 1;
    case GM_DMG_ROW_MSG_SHOW:
      if (!r)
        break;
      if (data)
        Show(r, *static_cast<const GmDmgRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Hands out the arrays CreateIcon uses, so a test checks the real keys; they are static and the
// caller frees nothing.
void GmDmgIconTracks(const GmTrackKey** alpha, uint32_t* alphaCount, const GmTrackPointKey** position,
                     uint32_t* positionCount, const GmTrackKey** scale, uint32_t* scaleCount) {
  *alpha         = kAlphaKeys;
  *alphaCount    = 1;
  *position      = kPositionKeys;
  *positionCount = 10;
  *scale         = kScaleKeys;
  *scaleCount    = 3;
}
