// Names over agents (AtFollowerProc) and party markers over other players
// in outposts (AtPartyTagProc).
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kNameTextStyle = 0x300;
// Top bit of the character flags; the name frame mirrors it as AT_FLAG_SUBCLASS, which makes Build
// draw the marker art.
constexpr uint32_t kCharFlagMarker = 0x80000000u;

class AtName : public AtAvoidText {};

// Reads the object from the frame's param slot, the one OnCreate hands to Register. Null when
// there is no slot or the slot is empty, so AtFollowerProc tests it before use.
AtName* Name(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<AtName*>(*hdr->param) : nullptr; }

void ApplyFade(AtName* n) {
  GrPoint3 eye, target;
  float    fov;
  GmCamGetView(&eye, &target, &fov);
  float p[3];
  // Stays 0 when the agent has no position, which gives full opacity.
  float distSq = 0;
  if (AvGetPosition(p, n->base.agent)) {
    const float x = p[0] - eye.x, y = p[1] - eye.y, z = p[2] - eye.z;
    distSq = x * x + y * y + z * z;
  }
  FrameSetOpacity(n->base.frame, AtNameFadeOpacity(distSq));
}

// The per-frame message is registered only while fading is on. Turning it on applies the fade at
// once instead of waiting for the next tick; turning it off must put the opacity back to 1, as no
// later tick would.
void SetFade(AtName* n, bool fade) {
  if (fade) {
    FrameRegisterMessage(n->base.frame, FRAME_MSG_TIME_ELAPSED);
    ApplyFade(n);
  } else {
    FrameUnregisterMessage(n->base.frame, FRAME_MSG_TIME_ELAPSED);
    FrameSetOpacity(n->base.frame, 1);
  }
}

void SetLine(FrameId line, const wchar_t* coded, uint32_t colour, uint32_t style, uint32_t textFlags) {
  // An empty coded text has nothing to decode: the line stays empty.
  if (coded[0])
    CtlTextMlSetCodedText(line, coded);
  // When the colour does not apply, none is sent and the line keeps the one it has.
  if (AtColourApplies(colour))
    FrameSendMessage(line, CTL_TEXTML_MSG_SET_TEXT_COLOR, &colour, nullptr);
  FrameSendMessage(line, CTL_TEXTML_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)textFlags), nullptr);
  FrameSetTextStyle(line, style);
}

// Used both at creation and for each name update, so it sets everything the payload carries. Both
// child lines must exist before it is called.
void ApplyPayload(AtName* n, const UiMsgAtName& msg) {
  const FrameId frame = n->base.frame;
  const FrameId name = FrameGetChild(frame, AT_CHILD_NAME);
  const FrameId desc = FrameGetChild(frame, AT_CHILD_DESC);
  // AtNameText turns a null name into an empty string, which SetLine needs because it reads the
  // first character unchecked.
  SetLine(name, AtNameText(msg.name, n->base.agent), msg.nameColor, msg.nameStyle, msg.nameTextFlags | 0x10);
  const bool hasDesc = AtNameHasDescription(msg.description);
  if (hasDesc)
    SetLine(desc, msg.description, msg.descColor, msg.descStyle, 0x10);
  // Measure, Arrange and Build test whether the description is shown, so hiding it also gives up
  // its space and selects the plain background.
  FrameShow(desc, hasDesc);
  FrameSetLayer(frame, msg.layer);
  // Only the background and clickable bits are replaced; the marker and above-head bits survive an
  // update. A layer of -2 sets AT_FLAG_BACKGROUND1, a layer of -3 clears it.
  n->base.flags = AtNamePayloadFlags(n->base.flags, msg.background, msg.clickable, msg.layer);
}

FrameId MakeLine(FrameId frame, int32_t code) {
  const FrameId line = FrameCreate(frame, kNameTextStyle, code, CtlTextMlProc, 0, nullptr);
  // Clicks go through to the name frame.
  FrameSetMouseFlags(line, 0, 0xFFFFFFFFu);
  return line;
}

// The order matters: the agent is stored before anything looks it up, and the two lines are made
// before ApplyPayload fills them. The payload itself is read only during this call and the object
// keeps no pointer to it.
void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* rec) {
  const UiMsgAtName* msg = reinterpret_cast<const UiMsgAtName*>(rec->createParam);
  ASSERTMSG(msg, "msg.createParam");
  AtName* n = new AtName;
  n->base.frame = hdr->frameId;
  n->base.agent = msg->agent;
  n->Register(hdr->param);
  MakeLine(hdr->frameId, AT_CHILD_NAME);
  MakeLine(hdr->frameId, AT_CHILD_DESC);
  ApplyPayload(n, *msg);
  // Read once here; later changes arrive through AT_UI_MSG_CHAR_FLAGS.
  if (AvGetCharFlags(n->base.agent) & kCharFlagMarker)
    n->base.flags |= AT_FLAG_SUBCLASS;
  // Over the agent's head, as a player reads a name (not at its feet).
  n->base.flags |= AT_FLAG_ABOVE_HEAD;
  AtBaseHide(&n->base);
  SetFade(n, !PrefGetFlag(AT_PREF_NO_NAME_FADE));
  FrameRegisterMessage(hdr->frameId, AT_UI_MSG_NAME_UPDATE);
  FrameRegisterMessage(hdr->frameId, AT_UI_MSG_PREF_CHANGED);
  FrameRegisterMessage(hdr->frameId, AT_UI_MSG_CHAR_FLAGS);
}

void Measure(AtName* n, FrameMeasureRecord* m) {
  // Lines are at most 400 units wide. A narrower positive width is taken as it is (250 stays 250),
  // while zero or a negative width means no limit from the parent and gives 400.
  const float limit = m->availWidth > 0 && m->availWidth < 400 ? m->availWidth : 400;
  FramePoint  name{0, 0}, desc{0, 0};
  FrameMeasure(&name, FrameGetChild(n->base.frame, AT_CHILD_NAME), FramePoint{limit, 0});
  const FrameId d = FrameGetChild(n->base.frame, AT_CHILD_DESC);
  if (d && FrameIsShown(d))
    FrameMeasure(&desc, d, FramePoint{limit, 0});
  // The wider line plus one unit on each side, matching the x of 1 in Arrange.
  m->size[0] = (name.x > desc.x ? name.x : desc.x) + 2;
  // A name 12 high with a description 10 high gives 12 + 10 + 5 + 1 = 28; without a description
  // there is no gap and the result is 13.
  m->size[1] = name.y + desc.y + (desc.y != 0 ? 5 : 0) + 1;
}

void Arrange(AtName* n, const FrameArrangeRecord* a) {
  const float   w = a->clientWidth, h = a->clientHeight;
  const FrameId name = FrameGetChild(n->base.frame, AT_CHILD_NAME);
  FramePoint    s;
  FrameMeasure(&s, name, FramePoint{w - 2 < 400 ? w - 2 : 400, h - 1});
  // The y axis runs up, so this puts the name one unit below the top edge: with a height of 28 and
  // a name 12 high it starts at 15 and ends at 27.
  FrameSetRectOrigin(name, FramePoint{1, h - s.y - 1}, s);
  const FrameId d = FrameGetChild(n->base.frame, AT_CHILD_DESC);
  if (d && FrameIsShown(d)) {
    // The description gets what is left under the name, 28 - 12 - 1 - 5 = 10 in the same example,
    // and sits one unit above the bottom. A frame too short for both gives it zero height, not a
    // negative one.
    const float dh = h - s.y - 1 - 5;
    FrameSetRectOrigin(d, FramePoint{1, 1}, FramePoint{w - 2, dh > 0 ? dh : 0});
  }
}

// Draws on two separate layers: bit 0x20 holds the marker and bit 1 the background. Each is added
// only when the build asks for its layer, so one can be redrawn without the other.
void Build(AtName* n, const FrameMsgHdr* hdr, const FrameBuildRecord* b) {
  const MathRect& c = b->clientRect;
  if ((n->base.flags & AT_FLAG_SUBCLASS) && (b->layers & 0x20)) {
    wchar_t file[3];
    FileIdToName(AT_FILE_CHAR_MARKER, file);
    // The marker is a square 10 units taller than the client area, beginning 2 units inside its
    // right edge. For a height of 20 the side is 30, reaching 3 units below the area and 7 above
    // it.
    const float    side = (c.y1 - c.y0) + 10;
    const MathRect r{c.x1 - 2, c.y0 - 3, c.x1 - 2 + side, c.y0 - 3 + side};
    FrameAddArt(hdr->frameId, r, file, FramePoint{32, 32}, FramePoint{0, 0}, FramePoint{32, 32}, 7, 0, 5, nullptr);
  }
  if (!(n->base.flags & AT_FLAG_BACKGROUND) || !(b->layers & 1))
    return;
  const FrameId d = FrameGetChild(n->base.frame, AT_CHILD_DESC);
  // A name alone gets one sprite over the client area, picked by AT_FLAG_BACKGROUND1; if there is
  // no material, nothing is drawn.
  if (!d || !FrameIsShown(d)) {
    if (HGrMaterial m = AtGetBackgroundSprite((n->base.flags & AT_FLAG_BACKGROUND1) ? 1 : 0))
      FrameAddMaterial(hdr->frameId, c, m, FramePoint{1, 1}, FramePoint{0, 0}, 0, nullptr);
    return;
  }
  wchar_t file[3];
  FileIdToName(AT_FILE_NAME_GRID, file);
  // With a description the background is a grid that reaches past the client area, by 7 units at
  // the sides and 9 at top and bottom.
  FrameAddArtGrid(hdr->frameId, MathRect{c.x0 - 7, c.y0 - 9, c.x1 + 7, c.y1 + 9}, file, FramePoint{32, 32}, 7, 0, 0,
                  nullptr);
}
}  // namespace

// Works in two stages: creation and destruction are handled first because the object may not exist
// then, and the messages after the null test can rely on it. What is not answered here goes on to
// AtBaseProc, which serves both kinds of text.
int AtFollowerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  AtName* n = Name(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      // Nothing when the module stopped first and already deleted the text.
      if (n) {
        n->Unregister();
        delete n;
      }
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  if (!n)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case AT_UI_MSG_NAME_UPDATE: {
      const UiMsgAtName* msg = static_cast<const UiMsgAtName*>(data);
      ASSERTMSG(msg, "msg.createParam");
      ApplyPayload(n, *msg);
      // The marker is sized from the client area, so a name carrying one has its layer redrawn
      // along with the background.
      FrameInvalidateLayers(hdr->frameId, (n->base.flags & AT_FLAG_SUBCLASS) ? 0x21 : 1);
      return 1;
    }
    case AT_UI_MSG_CHAR_FLAGS: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // Word 0 is the agent and word 1 its new flags; changes to other agents are ignored.
      if (!w || w[0] != n->base.agent)
        return 1;
      n->base.flags = (w[1] & kCharFlagMarker) ? n->base.flags | AT_FLAG_SUBCLASS : n->base.flags & ~AT_FLAG_SUBCLASS;
      FrameInvalidateLayers(hdr->frameId, 0x20);
      return 1;
    }
    case AT_UI_MSG_PREF_CHANGED: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      if (w && w[0] == AT_PREF_NO_NAME_FADE)
        SetFade(n, !PrefGetFlag(AT_PREF_NO_NAME_FADE));
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      ApplyFade(n);
      return 1;
    case FRAME_MSG_MEASURE:
      Measure(n, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      Arrange(n, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      Build(n, hdr, static_cast<const FrameBuildRecord*>(data));
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* r = static_cast<const FrameNotifyRecord*>(data);
      // The lines live as long as the name: a child may go away only while the name frame itself
      // is being destroyed.
      if (r->notifyId == FRAME_NOTIFY_DESTROYING)
        ASSERTMSG(FrameIsDestroying(hdr->frameId), "FrameIsDestroying(hdr.frameId)");
      break;
    }
    default:
      break;
  }
  return AtBaseProc(&n->base, hdr, data, result);
}

// ---- party markers ----
namespace {
class AtParty : public AtAvoidText {};

AtParty* Party(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<AtParty*>(*hdr->param) : nullptr; }

// The count and the doll take the same place in the layout, and PartyCreate makes only one of
// them, so measuring and arranging can treat them alike.
FrameId PartyText(FrameId frame) {
  const FrameId text = FrameGetChild(frame, AT_CHILD_PARTY_COUNT);
  return text ? text : FrameGetChild(frame, AT_CHILD_PARTY_DOLL);
}

void PartyCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* rec) {
  const AtPartyTagCreate* tag = reinterpret_cast<const AtPartyTagCreate*>(rec->createParam);
  ASSERTMSG(tag, "msg.createParam");
  AtParty* p = new AtParty;
  p->base.frame = hdr->frameId;
  p->base.agent = CharCliGetPlayerAgent(tag->player);
  p->Register(hdr->param);
  // A party of one shows the doll of its player; from two members on, an icon and the count are
  // shown instead.
  if (tag->size < 2) {
    const FrameId doll = FrameCreate(hdr->frameId, 0, AT_CHILD_PARTY_DOLL, GmAgentDollProc, 0, nullptr);
    FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, reinterpret_cast<void*>((uintptr_t)p->base.agent), nullptr);
  } else {
    const FrameId icon = FrameCreate(hdr->frameId, 0, AT_CHILD_PARTY_ICON, CtlImageListProc, 0, nullptr);
    CtlImageListSetImage(icon, AtGetPartyIconList(), 0);
    const FrameId text = FrameCreate(hdr->frameId, 0, AT_CHILD_PARTY_COUNT, CtlTextProc, 0, nullptr);
    CtlTextSetCodedText(text, TextEncodeF(4, 1, tag->size, 0));
    CtlTextSetColor(text, &tag->color);
    FrameSendMessage(text, CTLTEXT_MSG_SET_EFFECTS, reinterpret_cast<void*>((uintptr_t)16), nullptr);
  }
  FrameSetTextStyle(hdr->frameId, 0);
  AtBaseHide(&p->base);
  p->base.flags |= AT_FLAG_BACKGROUND | AT_FLAG_CLICKABLE | AT_FLAG_ABOVE_HEAD;
}
}  // namespace

int AtPartyTagProc(const FrameMsgHdr* hdr, void* data, void* result) {
  AtParty* p = Party(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PartyCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      if (p) {
        p->Unregister();
        delete p;
      }
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      const FrameId             text = PartyText(hdr->frameId);
      FramePoint                s{0, 0};
      if (text) {
        FrameMeasure(&s, text, FramePoint{0, 0});
        FrameSetRectOrigin(text, FramePoint{2, (a->clientHeight - s.y) / 2}, s);
      }
      // The icon follows the text after a gap of 1: a text 10 wide starts at 2, so the icon starts
      // at 13. Without a text it takes the left margin.
      if (const FrameId icon = FrameGetChild(hdr->frameId, AT_CHILD_PARTY_ICON))
        FrameSetRectOrigin(icon, FramePoint{text ? s.x + 1 + 2 : 2, (a->clientHeight - 16) / 2}, FramePoint{16, 16});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      FramePoint          s{0, 0};
      if (const FrameId text = PartyText(hdr->frameId))
        FrameMeasure(&s, text, FramePoint{0, 0});
      if (FrameGetChild(hdr->frameId, AT_CHILD_PARTY_ICON)) {
        // The icon's 16 units plus the gap of 1. With a text 10 wide the total is 10 + 17 + 4 =
        // 31, which is where Arrange ends the icon, plus a margin of 2.
        s.x += 17;
        if (s.y < 16)
          s.y = 16;
      }
      m->size[0] = s.x + 4;
      m->size[1] = s.y + 4;
      return 1;
    }
    default:
      break;
  }
  return AtBaseProc(p ? &p->base : nullptr, hdr, data, result);
}

// Markers keep no state between game views: each lives with its frame.
void AtPartyTagReset() {}
