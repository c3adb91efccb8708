// The location tag: a frame with the location's image stack (child 0) and
// its name (child 1), placed by the world map screen on the location. The
// image control pulses while a mission waits to be played, highlights while
// hovered, and reports clicks to the tag, which passes them to the screen.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/map/gmmaptagint.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/uitip.h"

namespace {
enum : uint32_t {
  UI_MSG_FACTION_CHANGED  = 0x100000CB,
  UI_MSG_PARTY_MODE       = 0x10000118,
  UI_MSG_QUEST_CLEARED    = 0x1000014B,
  UI_MSG_QUEST_REMOVED    = 0x1000014D,
  UI_MSG_QUEST_CHANGED    = 0x1000014E,
  UI_MSG_MISSION_A        = 0x10000152,
  UI_MSG_MISSION_B        = 0x10000153,
  NOTIFY_CLICK            = 6,
  NOTIFY_DOUBLE           = 7,
  QUEST_COLOR             = 0xFF00FF00,
  STYLES                  = 768,
  TIMER_UP                = 0,
  TIMER_DOWN              = 1,
};

const ConstMission* Row(uint32_t mission) { return ConstMissionFind(mission); }

// ---- the image control -------------------------------------------------------

struct TagImage {
  FrameId                 frame   = 0;
  uint32_t                mission = MISSIONS;
  // Token i is drawn by the child with code GM_MAP_TAG_IMAGE_FIRST + i. Setup, fading and
  // arranging rely on that pairing, so list and children must change together.
  CArray<GmMapImageToken> tokens{16};
  // The last value sent with GM_MAP_TAG_MSG_STYLE. The value 1 alters both the token set and the
  // hit test.
  uint32_t                state = 0;
};

// Gives null once destruction has cleared the frame's parameter, and the proc then skips its own
// handling.
TagImage* ImageOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<TagImage*>(*hdr->param) : nullptr; }

// Pushes token i to its child: material, texture rectangle, size and layer transforms. The token
// must already be in the list, and without a child nothing happens.
void SetupImageChild(TagImage* t, uint32_t i) {
  const FrameId child = FrameGetChild(t->frame, (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i));
  if (!child)
    return;
  const GmMapImageToken& token = t->tokens[i];
  GmMapTokenImage        image;
  GmMapTagResolveTexture(token, t->mission, &image);
  CtlImgDescription desc{image.material, image.uv[0], image.uv[1], image.uv[2], image.uv[3],
                         (uint32_t)image.geometry.width, (uint32_t)image.geometry.height};
  FrameSendMessage(child, CTL_IMG_MSG_SET_IMAGE, &desc, nullptr);
  // The reference obtained with the resolved image is dropped only after the child has handled the
  // message that carries it.
  if (image.material)
    HandleRelease(image.material);
  CtlImgTransforms transforms{image.layerCount, image.layers};
  FrameSendMessage(child, CTL_IMG_MSG_SET_TRANSFORMS, &transforms, nullptr);
  // A pulsing image starts at 0.2, the low end of the timer's cycle. The other branch brings a
  // child back to full opacity, which matters when its slot held a pulsing token before.
  if (token.flags & GM_MAP_TOKEN_PULSES)
    FrameSetOpacity(child, 0.2f);
  else
    FrameFadeOpacity(child, 1, 1, 0, 4);
}

bool AnyPulses(const CArray<GmMapImageToken>& tokens) {
  for (const GmMapImageToken& t : tokens)
    if (t.flags & GM_MAP_TOKEN_PULSES)
      return true;
  return false;
}

// Turns the current images into the given set by comparing slot by slot. Going from {A, B, C} to
// {A, D} leaves slot 0 alone, updates slot 1 in place and destroys the child of slot 2.
void ApplyImageSet(TagImage* t, const GmMapImageToken* set, uint32_t n) {
  ASSERTMSG(n <= GM_MAP_TAG_IMAGE_TERM - GM_MAP_TAG_IMAGE_FIRST, "imageSet.Count() <= CHILD_IMAGE_TERM - CHILD_IMAGE_FIRST");
  const bool     pulsed = AnyPulses(t->tokens);
  // Taken before the tokens change, so that the end of the function can tell whether the tag's
  // size moved.
  const GmMapPoint before = GmMapTagMeasure(t->tokens.Ptr(), t->tokens.Count());
  const uint32_t common = n < t->tokens.Count() ? n : t->tokens.Count();
  for (uint32_t i = 0; i < common; ++i)
    if (t->tokens[i] != set[i]) {
      t->tokens[i] = set[i];
      SetupImageChild(t, i);
    }
  for (uint32_t i = common; i < n; ++i) {
    const int32_t code = (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i);
    ASSERTMSG(!FrameGetChild(t->frame, code), "!FrameGetChild(m_frameId, CHILD_IMAGE_FIRST + i)");
    if (FrameId child = FrameCreate(t->frame, STYLES, code, CtlImgProc, 0, nullptr))
      FrameSetLayer(child, (int32_t)i);
    // The token goes in before the setup call, which reads it from the list. It is added even if
    // the child could not be created, so the indices stay aligned.
    t->tokens.Add(set[i]);
    SetupImageChild(t, i);
  }
  // The old count bounds this loop, so the list may be cut only afterwards.
  for (uint32_t i = n; i < t->tokens.Count(); ++i)
    if (FrameId child = FrameGetChild(t->frame, (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i)))
      FrameDestroy(child);
  t->tokens.SetCount(n);
  const bool pulses = AnyPulses(t->tokens);
  // Timers are touched only when pulsing starts or stops. A set that pulses before and after keeps
  // its running cycle.
  if (pulsed && !pulses) {
    FrameKillTimer(t->frame, TIMER_UP);
    FrameKillTimer(t->frame, TIMER_DOWN);
  } else if (!pulsed && pulses) {
    FrameKillTimer(t->frame, TIMER_UP);
    // 1.3 seconds is one full cycle, 0.2 up plus 1.1 down. The random share of it keeps tags
    // created together from pulsing in step.
    FrameSetTimer(t->frame, TIMER_UP, RandGetFloat() * 1.3f);
  }
  const GmMapPoint after = GmMapTagMeasure(t->tokens.Ptr(), t->tokens.Count());
  // The tolerance stops rounding differences from causing a new layout.
  if (std::fabs(after.x - before.x) > 0.01f || std::fabs(after.y - before.y) > 0.01f)
    FrameInvalidateLayout(t->frame);
}

// Works out the token set from the mission, the mouse position and the style state, then applies
// the difference. Calling it with nothing changed leaves the children as they are.
void Refresh(TagImage* t) {
  GmMapImageToken set[GM_MAP_TAG_TOKEN_MAX];
  const uint32_t  n = GmMapTagTokens(GmMapTagGatherState(t->mission, FrameIsMouseOver(t->frame), t->state == 1), set);
  ApplyImageSet(t, set, n);
}

// Fades just the children whose token pulses, so the steady images in the same stack keep their
// opacity.
void FadePulses(TagImage* t, float from, float to, float seconds) {
  for (uint32_t i = 0; i < t->tokens.Count(); ++i)
    if (t->tokens[i].flags & GM_MAP_TOKEN_PULSES)
      if (FrameId child = FrameGetChild(t->frame, (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i)))
        FrameFadeOpacity(child, from, to, seconds, 0);
}

// Registered when the image control is created. A new game message handled in ImageMessage needs
// an entry here as well.
const uint32_t kImageMessages[] = {UI_MSG_FACTION_CHANGED, UI_MSG_PARTY_MODE, UI_MSG_QUEST_REMOVED, UI_MSG_MISSION_A,
                                   UI_MSG_MISSION_B};

void ImageMessage(TagImage* t, const FrameMsgHdr* hdr, void* data, void* result) {
  const ConstMission* row = Row(t->mission);
  switch (hdr->msgId) {
    case FRAME_MSG_HIT_TEST_CLIENT: {
      const FrameHitTestMsg* m    = static_cast<const FrameHitTestMsg*>(data);
      // The control counts as missed for label kind 2, and in state 1 unless the row has the
      // special or ports flag. An unknown mission has no row and so is not turned into a miss
      // here.
      const bool             miss = (row && GmMissionGetLabelKind(t->mission) == 2) ||
                        (t->state == 1 && row && !(row->flags & (GM_MAP_ROW_SPECIAL | GM_MAP_ROW_PORTS)));
      if (miss && m && m->code)
        *m->code = 0;
      break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Button 0 alone is reported. The low bit of doubleClick picks which of the two
      // notifications the tag receives.
      if (m && m->button == 0)
        FrameNotify(t->frame, (m->doubleClick & 1) ? NOTIFY_DOUBLE : NOTIFY_CLICK, 0, nullptr);
      break;
    }
    // Hovering is part of the gathered state, so the highlight comes and goes through the normal
    // token comparison.
    case FRAME_MSG_MOUSE_HOVER: Refresh(t); break;
    case FRAME_MSG_ARRANGE:
      if (const FrameArrangeRecord* r = static_cast<const FrameArrangeRecord*>(data))
        for (uint32_t i = t->tokens.Count(); i-- > 0;) {
          GmMapTokenGeometry g;
          if (!GmMapTokenResolve(t->tokens[i], &g))
            continue;
          // Puts each image's anchor on the centre of the client area: with a width of 100 and an
          // anchorX of 20 the image starts at 30. Images of different sizes thus line up on one
          // point.
          if (FrameId child = FrameGetChild(t->frame, (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i)))
            FrameSetRectOrigin(child, FramePoint{r->clientWidth / 2 - g.anchorX, r->clientHeight / 2 - g.anchorY},
                               FramePoint{g.width, g.height});
        }
      break;
    case FRAME_MSG_MEASURE:
      if (const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data)) {
        const GmMapPoint size = GmMapTagMeasure(t->tokens.Ptr(), t->tokens.Count());
        m->size[0] = size.x;
        m->size[1] = size.y;
      }
      break;
    case FRAME_MSG_TIMER:
      if (const FrameTimerMsg* tm = static_cast<const FrameTimerMsg*>(data)) {
        // The two timers take turns: up fades 0.2 to 0.5 in 0.2 seconds and arms down, which fades
        // back in 1.1 seconds and arms up. Killing the other one first leaves a single chain
        // running.
        FrameKillTimer(t->frame, tm->timerId == TIMER_UP ? TIMER_DOWN : TIMER_UP);
        if (tm->timerId == TIMER_UP) {
          FadePulses(t, 0.2f, 0.5f, 0.2f);
          FrameSetTimer(t->frame, TIMER_DOWN, 0.2f);
        } else if (tm->timerId == TIMER_DOWN) {
          FadePulses(t, 0.5f, 0.2f, 1.1f);
          FrameSetTimer(t->frame, TIMER_UP, 1.1f);
        }
      }
      break;
    case GM_MAP_TAG_MSG_MISSION:
      if (result)
        *static_cast<uint32_t*>(result) = t->mission;
      break;
    case GM_MAP_TAG_MSG_STYLE: {
      const uint32_t state = data ? *static_cast<const uint32_t*>(data) : 0;
      if (state != t->state) {
        t->state = state;
        // The tokens must be renewed before the size is invalidated, because measuring reads them.
        Refresh(t);
        FrameInvalidateSize(t->frame);
      }
      break;
    }
    case UI_MSG_FACTION_CHANGED:
      // Rows with a threshold are rebuilt from nothing. Comparing tokens would skip any that came
      // out equal, and their textures would not be resolved again.
      if (row && row->threshold) {
        for (uint32_t i = 0; i < t->tokens.Count(); ++i)
          if (FrameId child = FrameGetChild(t->frame, (int32_t)(GM_MAP_TAG_IMAGE_FIRST + i)))
            FrameDestroy(child);
        // With the list empty, ApplyImageSet sees no earlier pulsing and would not stop old
        // timers, so both are killed here. The children had to go first, since it asserts that new
        // slots have none.
        t->tokens.SetCount(0);
        FrameKillTimer(t->frame, TIMER_UP);
        FrameKillTimer(t->frame, TIMER_DOWN);
        Refresh(t);
      }
      break;
    case UI_MSG_PARTY_MODE: Refresh(t); break;
    case UI_MSG_QUEST_REMOVED:
      // The message carries a bit number. The images are renewed only if it is this mission's
      // unlock bit and that bit is now set.
      if (row && data && *static_cast<const uint32_t*>(data) == row->unlockBit &&
          CharCliGetMissionsUnlocked().Get(row->unlockBit))
        Refresh(t);
      break;
    case UI_MSG_MISSION_A:
    case UI_MSG_MISSION_B:
      // These messages matter only to the tag of the mission the client is in.
      if (MissionCliGetMissionId() == t->mission)
        Refresh(t);
      break;
    default: break;
  }
}

// ---- the tag ------------------------------------------------------------------

struct Tag {
  FrameId  frame   = 0;
  uint32_t mission = MISSIONS;
};

Tag* TagOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Tag*>(*hdr->param) : nullptr; }

// An unknown mission yields the encoding of text 0 instead of a null row being read.
const wchar_t* NameText(uint32_t mission) {
  const ConstMission* row = Row(mission);
  return row ? TextEncode(row->name) : TextEncode(0);
}

// Creates or destroys the image child to match the current flags, so it can be called repeatedly.
// Besides GM_MAP_SHOWN1, a type 2 row with the mode flag gets an image while the party's mission
// mode is on.
void UpdateImageChild(Tag* t) {
  const uint32_t      flags = GmMapGetTravelFlags(t->mission);
  const ConstMission* row   = Row(t->mission);
  const bool          need  = (flags & GM_MAP_SHOWN1) ||
                    (row && row->type == 2 && (row->flags & GM_MAP_ROW_MODE) && PartyCliGetMissionMode());
  const FrameId image = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_IMAGE);
  if (need && !image) {
    const FrameId child =
        FrameCreate(t->frame, STYLES, GM_MAP_TAG_CHILD_IMAGE, GmMapLocationTagImageProc, t->mission, nullptr);
    if (!child)
      return;
    FrameSetLayer(child, 0);
    // The tip shows the name only where GM_MAP_SHOWN2 is absent, since with that flag TagCreate
    // makes a visible name child.
    if ((flags & (GM_MAP_SHOWN1 | GM_MAP_SHOWN2)) == GM_MAP_SHOWN1) {
      const wchar_t* tip = NameText(t->mission);
      FrameSetTip(child, 0, UiTipTextProc, tip, (uint32_t)(TextCodedLength(tip) * sizeof(wchar_t)));
    }
  } else if (!need && image) {
    FrameDestroy(image);
  }
}

void ColorName(Tag* t) {
  const FrameId name = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_NAME);
  if (!name)
    return;
  const uint32_t quest = GmMapGetActiveQuestMission();
  // The name turns green when its mission is the active quest's target; mission 17 also does so
  // for quest mission 837. Other cases pass 0, which replaces an earlier green.
  const uint32_t color = quest == t->mission || (t->mission == 17 && quest == 837) ? QUEST_COLOR : 0;
  CtlTextSetColor(name, &color);
}

const uint32_t kTagMessages[] = {UI_MSG_PARTY_MODE, UI_MSG_QUEST_CHANGED, UI_MSG_QUEST_CLEARED};

// Stores the new tag in the frame's parameter before making children, so a message that arrives
// meanwhile can find it. The destroy message frees it.
void TagCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  Tag* t      = new Tag;
  t->frame    = hdr->frameId;
  t->mission  = create ? (uint32_t)create->createParam : MISSIONS;
  *hdr->param = reinterpret_cast<uintptr_t>(t);
  FrameSetMouseFlags(t->frame, 0, 0xFFFFFFFF);
  // The frame survives as an empty tag: no children and no registered messages, but its Tag is
  // still deleted on destroy.
  if (!Row(t->mission)) {
    LogMsg(2, "World map: tag of unknown mission %u", t->mission);
    return;
  }
  const uint32_t flags = GmMapGetTravelFlags(t->mission);
  if (flags & GM_MAP_SHOWN2) {
    if (FrameId name = FrameCreate(t->frame, STYLES, GM_MAP_TAG_CHILD_NAME, CtlTextProc,
                                   (uintptr_t)NameText(t->mission), nullptr)) {
      FrameSetLayer(name, 1);
      // Style 8 is for a name that shares the tag with an image, style 7 for a name alone.
      FrameSetTextStyle(name, (flags & GM_MAP_SHOWN1) ? 8 : 7);
    }
  }
  UpdateImageChild(t);
  // Needs the name child, so it must come after the block that creates it.
  ColorName(t);
  for (uint32_t id : kTagMessages)
    FrameRegisterMessage(t->frame, id);
}

void TagMessage(Tag* t, const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY:
      // Clicks are passed on with their id unchanged, and only from the image; notifications from
      // the name stop here.
      if (const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data))
        if (n->childCode == GM_MAP_TAG_CHILD_IMAGE && (n->notifyId == NOTIFY_CLICK || n->notifyId == NOTIFY_DOUBLE))
          FrameNotify(t->frame, n->notifyId, 0, nullptr);
      break;
    case FRAME_MSG_ARRANGE:
      if (const FrameArrangeRecord* r = static_cast<const FrameArrangeRecord*>(data))
        if (r->clientWidth != 0 && r->clientHeight != 0) {
          MathRect margins{0, 0, r->clientWidth, r->clientHeight};
          for (int32_t code : {(int32_t)GM_MAP_TAG_CHILD_NAME, (int32_t)GM_MAP_TAG_CHILD_IMAGE})
            if (FrameId c = FrameGetChild(t->frame, code))
              FrameMarginsPlace(c, 0x103, &margins, nullptr);
        }
      break;
    case FRAME_MSG_MEASURE:
      if (const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data)) {
        FramePoint     s0{0, 0}, s1{0, 0};
        const FrameId  image = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_IMAGE);
        const FrameId  name  = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_NAME);
        if (image)
          FrameMeasureUnbounded(&s0, image);
        if (name && FrameIsShown(name))
          FrameMeasureUnbounded(&s1, name);
        // With an image, the name's height counts twice: an image 40 high and a name 12 high give
        // 64. A hidden name measures as 0, leaving just the image's size.
        m->size[0] = image ? std::fmax(s0.x, s1.x) : s1.x;
        m->size[1] = image ? s0.y + 2 * s1.y : s1.y;
      }
      break;
    case GM_MAP_TAG_MSG_MISSION:
      if (result)
        *static_cast<uint32_t*>(result) = t->mission;
      break;
    // Any state but 0 hides the name, and missing data means 0. The image child receives the same
    // state and invalidates its own size if that is a change.
    case GM_MAP_TAG_MSG_STYLE: {
      uint32_t state = data ? *static_cast<const uint32_t*>(data) : 0;
      if (FrameId name = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_NAME))
        FrameShow(name, state == 0);
      if (FrameId image = FrameGetChild(t->frame, GM_MAP_TAG_CHILD_IMAGE))
        FrameSendMessage(image, GM_MAP_TAG_MSG_STYLE, &state, nullptr);
      break;
    }
    case UI_MSG_PARTY_MODE: UpdateImageChild(t); break;
    case UI_MSG_QUEST_CLEARED:
    case UI_MSG_QUEST_CHANGED: ColorName(t); break;
    default: break;
  }
}
}  // namespace

// Routes the frame's messages to the Tag it owns. Measure and mission queries are answered here
// and end with 1; the others, create and destroy included, go on to the next proc.
int GmMapLocationTagProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      TagCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete TagOf(hdr);
      *hdr->param = 0;
      break;
    default:
      if (Tag* t = TagOf(hdr)) {
        TagMessage(t, hdr, data, result);
        if (hdr->msgId == FRAME_MSG_MEASURE || hdr->msgId == GM_MAP_TAG_MSG_MISSION)
          return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmMapLocationTagImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // The image lists belong to the class, not to one control: they are created at class init and
    // released at class shutdown.
    case FRAME_MSG_CLASS_INIT: GmMapLocationImageListsCreate(); break;
    case FRAME_MSG_CLASS_SHUTDOWN: GmMapLocationImageListsRelease(); break;
    case FRAME_MSG_CREATE: {
      const FrameCreateRecord* create = static_cast<const FrameCreateRecord*>(data);
      TagImage*                t      = new TagImage;
      t->frame                        = hdr->frameId;
      t->mission                      = create ? (uint32_t)create->createParam : MISSIONS;
      *hdr->param                     = reinterpret_cast<uintptr_t>(t);
      // The travel cursor is decided once, at creation; later refreshes don't revisit it.
      if (GmMapGetTravelFlags(t->mission) & GM_MAP_TRAVEL) {
        wchar_t name[3];
        FileIdToName(GM_MAP_CURSOR_TRAVEL, name);
        FrameSetCursorArt(t->frame, name, FrameHotSpot{0, 0});
      }
      // The token list is still empty, so this first refresh creates every child and starts the
      // pulse if needed. Frame and mission must be set before it.
      Refresh(t);
      for (uint32_t id : kImageMessages)
        FrameRegisterMessage(t->frame, id);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete ImageOf(hdr);
      *hdr->param = 0;
      break;
    default:
      if (TagImage* t = ImageOf(hdr)) {
        ImageMessage(t, hdr, data, result);
        if (hdr->msgId == FRAME_MSG_MEASURE || hdr->msgId == GM_MAP_TAG_MSG_MISSION)
          return 1;
        // A hit code of 0 ends the message here, so the next proc can't turn the miss back into a
        // hit.
        if (hdr->msgId == FRAME_MSG_HIT_TEST_CLIENT && data && static_cast<const FrameHitTestMsg*>(data)->code &&
            *static_cast<const FrameHitTestMsg*>(data)->code == 0)
          return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
