// The text's object on the frame system: projection through the game
// view's camera transforms, its box, and the base procedure.
#include "base/rtl/err.h"
#include "ov/agentview/avapi.h"
#include "ov/ui/game/agenttext/atcontext.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmview.h"

// Turns an agent's world position into a place for its text frame and handles that frame's
// messages. AtBaseUpdate projects the agent to an anchor, measures the frame and derives box and
// position; AtBaseApplyPosition hands the position to the frame. For texts that avoid each other,
// AvoidUpdate copies the updated values into the node's own fields, and AvoidApply writes the
// adjusted ones back before moving the frame. AT_FLAG_HIDDEN mirrors the frame's visibility, so
// hide and show change both together.
void AtBaseHide(AtBase* t) {
  t->flags |= AT_FLAG_HIDDEN;
  FrameShow(t->frame, false);
}

void AtBaseShow(AtBase* t) {
  t->flags &= ~AT_FLAG_HIDDEN;
  FrameShow(t->frame, true);
}

void AtBaseApplyPosition(const AtBase* t) { FrameSetPosition(t->frame, FramePoint{t->posX, t->posY}); }

bool AtBaseProject(AtBase* t) {
  // An agent the view no longer knows only hides its text, which keeps its
  // last place until its sender destroys it.
  float p[3];
  if (!AvValidate(t->agent) || !AvGetPosition(p, t->agent)) {
    AtBaseHide(t);
    return false;
  }
  GrPoint3 point{p[0], p[1], AtAnchorZ(t->flags, p[2], AvGetHeight(t->agent))};
  // Both transforms rewrite the same point, so the view step must come before the projection step.
  GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &point);
  GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &point);
  float vx, vy;
  if (!AtClipToView(point.x, point.y, point.z, &vx, &vy)) {
    // The flag test spares a FrameShow call on each update while the text stays out of view.
    if (!(t->flags & AT_FLAG_HIDDEN))
      AtBaseHide(t);
    return false;
  }
  if (t->flags & AT_FLAG_HIDDEN)
    AtBaseShow(t);
  FramePoint anchor;
  // The anchor is kept in the parent frame's coordinates, the same space as posX and posY.
  FrameMapNormalizedPoint(&anchor, FrameGetParent(t->frame), FramePoint{vx, vy});
  t->anchorX = anchor.x;
  t->anchorY = anchor.y;
  return true;
}

void AtBaseSetSize(AtBase* t, float w, float h) {
  t->box = AtBoxAround(t->anchorX, t->anchorY, t->dx, t->dy, w, h, GmViewGetSize().x);
  t->posX = t->box.x0;
  t->posY = t->box.y0;
}

void AtBaseUpdate(AtBase* t) {
  if (!AtBaseProject(t))
    return;
  const FramePoint unlimited{0, 0};
  const FrameId    child = FrameGetChild(t->frame, AT_CHILD_NAME);
  FramePoint       size;
  FrameMeasure(&size, child ? child : t->frame, unlimited);
  const float h = size.y + 3;
  AtBaseSetSize(t, size.x + 3, h);
  if (child) {
    // Child 0 sits on the anchor; the rest of the frame hangs below it.
    FramePoint whole;
    FrameMeasure(&whole, t->frame, unlimited);
    // With a name 20 high and a whole frame 50 high, h is 23 and posY drops by 30. The box keeps
    // covering the name line alone.
    t->posY -= whole.y + 3 - h;
  }
}

namespace {
bool HitTest(const AtBase* t, const FrameHitTestMsg* hit) {
  if (!(t->flags & AT_FLAG_CLICKABLE))
    return false;
  const FrameId desc = FrameGetChild(t->frame, AT_CHILD_DESC);
  if (!desc || !FrameIsShown(desc))
    return true;
  // With a second line only the first line's corner takes clicks.
  FramePoint first{0, 0};
  // A name measuring 80 by 16 in a frame 60 high takes clicks where x < 90 and y > 34, since y
  // grows upwards.
  if (const FrameId name = FrameGetChild(t->frame, AT_CHILD_NAME))
    FrameMeasure(&first, name, FramePoint{0, 0});
  return hit->point.x < first.x + 10 && hit->point.y > hit->size.y - (first.y + 10);
}
}  // namespace

int AtBaseProc(AtBase* t, const FrameMsgHdr* hdr, void* data, void* result) {
  if (t) {
    switch (hdr->msgId) {
      case FRAME_MSG_BUILD_CONTENT: {
        const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
        if ((t->flags & AT_FLAG_BACKGROUND) && (b->layers & 1)) {
          if (HGrMaterial m = AtGetBackgroundSprite((t->flags & AT_FLAG_BACKGROUND1) ? 1 : 0))
            FrameAddMaterial(hdr->frameId, b->clientRect, m, FramePoint{1, 1}, FramePoint{0, 0}, 0, nullptr);
        }
        break;
      }
      case FRAME_MSG_HIT_TEST_CLIENT: {
        const FrameHitTestMsg* hit = static_cast<const FrameHitTestMsg*>(data);
        *hit->code = HitTest(t, hit) ? 1 : 0;
        // The answer travels in hit->code, so a miss also returns 1 and skips the next procedure.
        return 1;
      }
      case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
        if ((t->flags & AT_FLAG_CLICKABLE) && AvValidate(t->agent) && m->button == 0 && m->inside) {
          UiMsgGameSelect select{UiMsgGameSelect::FLAG_DUE_TO_CLICK, t->agent};
          if (m->doubleClick & 1)
            select.flags |= UiMsgGameSelect::FLAG_DBL_CLICK;
          FrameBroadcastMessage(UI_MSG_GAME_SELECT, &select, nullptr);
          return 1;
        }
        break;
      }
      case FRAME_MSG_MOUSE_HOVER:
        if ((t->flags & AT_FLAG_CLICKABLE) && AvValidate(t->agent)) {
          // Null data broadcasts agent 0, meaning no agent is hovered.
          uint32_t agent = data ? t->agent : 0;
          FrameBroadcastMessage(AT_UI_MSG_HOVER_AGENT, &agent, nullptr);
        }
        break;
      default:
        break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// base.frame must be set first, because it is the key the registry files this text under.
void AtAvoidText::Register(uintptr_t* frameSlot) {
  m_frameSlot = frameSlot;
  *frameSlot = reinterpret_cast<uintptr_t>(this);
  if (AtAvoidRegistry* r = AtGetRegistry())
    r->Add(this, base.frame);
}

void AtAvoidText::Unregister() {
  // Register adds the node only when a registry exists, so the link tells whether there is
  // anything to remove.
  if (m_hashLink.m_linkToFull.IsLinked())
    AtGetRegistry()->Remove(this);
  // Clearing the slot makes later messages find no object.
  if (m_frameSlot)
    *m_frameSlot = 0;
  m_frameSlot = nullptr;
}

void AtAvoidText::AvoidUpdate() {
  Update();
  m_box = base.box;
  m_posX = base.posX;
  m_posY = base.posY;
  m_hidden = (base.flags & AT_FLAG_HIDDEN) != 0;
}

// posX is not copied back, so avoidance moves the frame vertically only.
void AtAvoidText::AvoidApply() {
  base.box = m_box;
  base.posY = m_posY;
  AtBaseApplyPosition(&base);
}
