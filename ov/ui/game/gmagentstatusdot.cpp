// The agent status dots (GmAgentStatusDotProc), child 5 of an agent's
// status bar: state dots for the character flags 0x80, 0x2, 0x800 and
// 0x8000 and the combo indicator, following the agent view's messages. The
// server's combo state beyond the three stages hides the indicator, logged.
#include "ov/ui/game/gmagentstatusdot.h"

#include <algorithm>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/agentview/avapi.h"

namespace {

// Keeps a row of small status images in step with one agent, four driven by character flag bits
// and one by the combo state. The proc takes the agent from the create parameter or from
// GM_DOT_MSG_AGENT, and SetAgent reads its current state once; after that the two registered UI
// messages carry the changes. A change shows or hides children and invalidates the layout, and
// measure and arrange then work from what is shown. The image lists are shared by the whole class,
// while each control owns a CAgentStatusDot through hdr->param.
constexpr uint32_t kKindChar     = 219;
constexpr int32_t  kChildCombo   = 0;
// Indexed by child code, with 0 for the combo child, which no flag drives. The four bits together
// make GM_DOT_FLAGS_WATCHED (0x8882), so a new bit here must be added there too, or its changes
// are filtered out.
constexpr uint32_t kDotFlags[GM_DOT_CHILDREN] = {0, 0x80, 0x2, 0x800, 0x8000};

HFrameImageList s_dotImageList, s_comboImageList;

// One per control, made on create and deleted on destroy. An agent of 0 means none is set, and
// flag messages are then ignored.
struct CAgentStatusDot {
  FrameId  frame;
  uint32_t agent;
};

CAgentStatusDot* Obj(const FrameMsgHdr* hdr) {
  ASSERTMSG(*hdr->param, "*hdr.param");
  return reinterpret_cast<CAgentStatusDot*>(*hdr->param);
}

HFrameImageList Art(uint32_t file, uint32_t format, uint32_t count) {
  wchar_t name[3];
  FileIdToName(file, name);
  return FrameImageListCreateFromArt(format, 7, 18, GrDims{16, 16}, GrDims{32, 32}, name, count);
}

// The size has to be invalidated as well as the layout, because the measured width depends on how
// many children are shown.
void Relayout(FrameId frame) {
  FrameInvalidateLayout(frame);
  FrameInvalidateSize(frame);
}

void SetFlags(const CAgentStatusDot* d, uint32_t flags) {
  bool shown[GM_DOT_CHILDREN];
  GmAgentStatusDotShown(flags, shown);
  for (int32_t code = 1; code < (int32_t)GM_DOT_CHILDREN; ++code)
    if (FrameId child = FrameGetChild(d->frame, code))
      FrameShow(child, shown[code]);
  Relayout(d->frame);
}

void HideCombo(const CAgentStatusDot* d) {
  if (FrameId combo = FrameGetChild(d->frame, kChildCombo))
    FrameShow(combo, false);
  Relayout(d->frame);
}

// State 0 hides the indicator and states 1 to 3 show images 0 to 2, so state 3 uses image 2. The
// range check comes first so that state - 1 cannot run past the three images.
void SetCombo(const CAgentStatusDot* d, uint32_t state) {
  if (state >= GM_DOT_COMBO_STATES) {
    LogMsg(1, "Agent status dots: combo state %u of agent %u is no stage; indicator hidden", state, d->agent);
    HideCombo(d);
    return;
  }
  // The combo child is absent when its image list failed to load at class init.
  const FrameId combo = FrameGetChild(d->frame, kChildCombo);
  if (!combo)
    return;
  FrameShow(combo, state != 0);
  if (state)
    CtlImageListSetImage(combo, s_comboImageList, state - 1);
  Relayout(d->frame);
}

void SetAgent(CAgentStatusDot* d, uint32_t agent) {
  d->agent = agent;
  // The order matters: the agent is validated before its kind, flags and combo state are read. An
  // agent that fails is still remembered in d->agent, so later messages about it are accepted.
  if (agent && AvValidate(agent) && AvGetKind(agent) == kKindChar) {
    SetFlags(d, AvGetCharFlags(agent));
    SetCombo(d, AvGetComboState(agent));
  } else {
    SetFlags(d, 0);
    HideCombo(d);
  }
}

void Arrange(FrameId frame, float width, float height) {
  bool     shown[GM_DOT_CHILDREN] = {};
  FrameId  child[GM_DOT_CHILDREN] = {};
  MathRect rects[GM_DOT_CHILDREN];
  for (int32_t code = 0; code < (int32_t)GM_DOT_CHILDREN; ++code) {
    child[code] = FrameGetChild(frame, code);
    // A child that was never created counts as hidden and takes no room in the row.
    shown[code] = child[code] && FrameIsShown(child[code]);
  }
  GmAgentStatusDotArrange(shown, width, height, rects);
  for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i)
    if (shown[i])
      FrameSetRectOrigin(child[i], FramePoint{rects[i].x0, rects[i].y0},
                         FramePoint{rects[i].x1 - rects[i].x0, rects[i].y1 - rects[i].y0});
}

}  // namespace

void GmAgentStatusDotShown(uint32_t flags, bool shown[GM_DOT_CHILDREN]) {
  shown[0] = false;
  for (uint32_t i = 1; i < GM_DOT_CHILDREN; ++i)
    shown[i] = (flags & kDotFlags[i]) != 0;
}

// x starts at the right edge and moves left by one side for each shown child. With width 100,
// height 20 and children 0 and 2 shown, side is 16 and y is 2; child 0 spans 84 to 100, child 2
// spans 68 to 84, and 32 is returned.
float GmAgentStatusDotArrange(const bool shown[GM_DOT_CHILDREN], float width, float height,
                              MathRect out[GM_DOT_CHILDREN]) {
  const float side = std::min(height, (float)GM_DOT_SIDE_MAX);
  const float y    = (height - side) / 2;
  float       x    = width;
  for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) {
    out[i] = MathRect{0, 0, 0, 0};
    if (!shown[i])
      continue;
    x -= side;
    out[i] = MathRect{x, y, x + side, y + side};
  }
  return width - x;
}

int GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ASSERTMSG(!s_dotImageList, "!s_dotImageList");
      ASSERTMSG(!s_comboImageList, "!s_comboImageList");
      s_dotImageList   = Art(143004, 2, 4);
      s_comboImageList = Art(164481, 15, 3);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      // Clearing each handle after its release lets the asserts in class init hold if the class is
      // set up again.
      for (HFrameImageList* l : {&s_dotImageList, &s_comboImageList}) {
        if (*l)
          HandleRelease(*l);
        *l = nullptr;
      }
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      auto* d     = new CAgentStatusDot{hdr->frameId, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(d);
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      for (int32_t code = 0; code < (int32_t)GM_DOT_CHILDREN; ++code) {
        // Without its image list the combo child is left out, and the code that looks it up copes
        // with a null child.
        if (code == kChildCombo && !s_comboImageList)
          continue;
        if (FrameId child = FrameCreate(hdr->frameId, 0, code, CtlImageListProc, 0, nullptr)) {
          FrameShow(child, false);
          if (code != kChildCombo)
            CtlImageListSetImage(child, s_dotImageList, (uint32_t)code - 1);
        }
      }
      // This must follow the loop above, since SetAgent works on the children. Without a create
      // parameter they stay hidden until an agent is sent.
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      if (c && c->createParam)
        SetAgent(d, (uint32_t)c->createParam);
      FrameRegisterMessage(hdr->frameId, UI_MSG_AGENT_CHAR_FLAGS);
      FrameRegisterMessage(hdr->frameId, UI_MSG_AGENT_COMBO_STATE);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete Obj(hdr);
      *hdr->param = 0;
      break;
    case GM_DOT_MSG_AGENT:
      // The agent id travels in the data pointer's own value; it is not pointed to.
      SetAgent(Obj(hdr), (uint32_t)reinterpret_cast<uintptr_t>(data));
      return 1;
    case UI_MSG_AGENT_CHAR_FLAGS: {
      const auto*      w = static_cast<const uint32_t*>(data);
      CAgentStatusDot* d = Obj(hdr);
      // w[2] only decides whether a watched bit changed; w[1] holds the full flags, so all four
      // dots are set again from it.
      if (w && d->agent && w[0] == d->agent && (w[2] & GM_DOT_FLAGS_WATCHED))
        SetFlags(d, w[1]);
      break;
    }
    case UI_MSG_AGENT_COMBO_STATE: {
      const auto*      w = static_cast<const uint32_t*>(data);
      CAgentStatusDot* d = Obj(hdr);
      if (!w)
        break;
      // Unlike the flags message, one that names another agent is not ignored: it hides the
      // indicator here.
      if (d->agent && w[0] == d->agent)
        SetCombo(d, w[1]);
      else
        HideCombo(d);
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto*       m    = static_cast<FrameMeasureRecord*>(data);
      // The same side as in GmAgentStatusDotArrange, so the measured width matches the row: two
      // shown children at an available height of 12 measure 24 by 12.
      const float side = std::min(m->availHeight, (float)GM_DOT_SIDE_MAX);
      float       w    = 0;
      for (int32_t code = 0; code < (int32_t)GM_DOT_CHILDREN; ++code)
        if (FrameId child = FrameGetChild(hdr->frameId, code))
          if (FrameIsShown(child))
            w += side;
      m->size[0] = w;
      m->size[1] = side;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
