// The layout builder. Nodes are kept in pre-order: a column or row is
// followed by its children and a null entry that closes it. Edges of the
// remaining room never pass the opposite edge, so frames given less room
// than their content (a 0 x 0 arrange, a large UI scale, fixed dims above
// the room) overflow instead of inverting the rectangle.
#include "engine/controls/ctllayout.h"

#include "base/rtl/err.h"

using Ui::CLayout;
using SizeNode = CLayout::SizeNode;

namespace {

// The size used where a room or a maximum has no limit. Being finite, it goes through the same
// margin and child subtractions as a real size.
constexpr float kUnbounded = 100000.0f;
constexpr uint32_t kConsume = MARGINS_CONSUME_H | MARGINS_CONSUME_V;

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

// Centring has one flag for both axes, so a centred axis is recognised by lacking its edge and
// fill flags: left with a vertical centre gives LEFT | MARGINS_CENTER, centred vertically only. A
// centred axis gets no consume flag, even if consume is set.
uint32_t PlaceFlags(unsigned hPlace, unsigned vPlace, bool consume) {
  uint32_t flags = 0;
  switch (hPlace) {
    case 0: flags |= LEFT; break;
    case 1: flags |= MARGINS_CENTER; break;
    case 2: flags |= RIGHT; break;
    case 3: flags |= FILL_H; break;
    default: ASSERT_NO_DEFAULT(hPlace);
  }
  switch (vPlace) {
    case 0: flags |= TOP; break;
    case 1: flags |= MARGINS_CENTER; break;
    case 2: flags |= BOTTOM; break;
    case 3: flags |= FILL_V; break;
    default: ASSERT_NO_DEFAULT(hPlace);
  }
  if (consume) {
    if (hPlace != 1)
      flags |= MARGINS_CONSUME_H;
    if (vPlace != 1)
      flags |= MARGINS_CONSUME_V;
  }
  return flags;
}

// Each axis needs a placement, and an edge excludes both the opposite edge and fill.
// MARGINS_CENTER is in both masks, so by itself it satisfies the first two checks.
void CheckFlags(const CLayout* layout, uint32_t flags) {
  if (!layout->m_nodes.Count() && !flags)
    return;
  ASSERTMSG(flags & CLayout::HORIZONTAL_MASK, "marginFlags & HORIZONTAL_MASK");
  ASSERTMSG(flags & CLayout::VERTICAL_MASK, "marginFlags & VERTICAL_MASK");
  ASSERTMSG(!((flags & LEFT) && (flags & RIGHT)), "!(((marginFlags) & (LEFT)) && ((marginFlags) & (RIGHT)))");
  ASSERTMSG(!((flags & BOTTOM) && (flags & TOP)), "!(((marginFlags) & (BOTTOM)) && ((marginFlags) & (TOP)))");
  ASSERTMSG(!((flags & FILL_H) && (flags & (LEFT | RIGHT))),
            "!(((marginFlags) & (FILL_H)) && ((marginFlags) & (LEFT | RIGHT)))");
  ASSERTMSG(!((flags & FILL_V) && (flags & (BOTTOM | TOP))),
            "!(((marginFlags) & (FILL_V)) && ((marginFlags) & (BOTTOM | TOP)))");
}

SizeNode* Append(CLayout* layout, uint32_t type, uint32_t flags) {
  SizeNode* node = new SizeNode;
  node->value = 0;
  node->size = 0;
  // An unbounded maximum is the neutral start: the DIMS_MAX branches then leave ordinary rooms
  // unchanged until SetDims is called.
  node->dims[0] = node->dims[1] = kUnbounded;
  node->flags = CLayout::DIMS_MAX;
  node->margins[0] = node->margins[1] = node->margins[2] = node->margins[3] = 0;
  node->m_marginFlags = flags;
  node->m_nodeType = type;
  layout->m_nodes.Add(node);
  return node;
}

bool IsGroup(const SizeNode* node) {
  return node->m_nodeType == CLayout::CODE_COLUMN || node->m_nodeType == CLayout::CODE_ROW;
}

// Walks the flat list recursively with the index passed by reference. Each call must leave i just
// past its node, including a group's children and closing null, even if the node is hidden or its
// size already known. Otherwise the next sibling would be read from the wrong entry.
struct Walker {
  const CLayout* layout;

  // A null inside the list is a valid result, since it ends a group's loop. A group that was never
  // closed runs past the last entry and stops at this assert.
  const SizeNode* At(uint32_t i) const {
    ASSERTMSG(i < layout->m_nodes.Count(), "node == NULL");
    return layout->m_nodes[i];
  }

  // The child is looked up by its code on each walk, so no frame id is kept in the node.
  FrameId Child(const SizeNode* node) const {
    return FrameGetChild(layout->m_frameId, (int32_t)node->value);
  }

  // A frame node that doesn't count takes no room and loses its margins too. Groups and spaces
  // count even when the children around them are hidden.
  bool Counted(const SizeNode* node) const {
    if (node->m_nodeType != CLayout::CODE_FRAME)
      return true;
    FrameId child = Child(node);
    return child && (FrameIsShown(child) || (node->flags & CLayout::KEEP_SPACE));
  }

  // Measures node i and moves i past it.
  FramePoint Measure(uint32_t& i, float w, float h, uint32_t parentMask) const {
    const SizeNode* node = At(i);
    ASSERTMSG(node, "node");
    ++i;
    // A maximum includes the margins, as it caps the room before they come off. Minimum and fixed
    // dims exclude them: the margins are added on top at the end.
    if (node->flags & CLayout::DIMS_MAX) {
      w = Min(w, node->dims[0]);
      h = Min(h, node->dims[1]);
    }
    bool fixedBoth = false;
    if (node->flags & CLayout::DIMS_FIXED) {
      // With both dims fixed the content can't change the result, so the child isn't asked. With
      // one fixed, that dim replaces the room on its axis: a 50 x 50 box without margins and with
      // its height fixed at 20 is offered a height of 20 and reports 50 x 20.
      fixedBoth = node->dims[0] != 0 && node->dims[1] != 0;
      if (!fixedBoth) {
        if (node->dims[0] != 0)
          w = node->dims[0];
        if (node->dims[1] != 0)
          h = node->dims[1];
      }
    }
    const float* m = node->margins;
    float        iw = Max(w - (m[0] + m[2]), 0), ih = Max(h - (m[1] + m[3]), 0);
    FramePoint   out = {0, 0};
    bool         counted = Counted(node);
    if (IsGroup(node)) {
      bool     row = node->m_nodeType == CLayout::CODE_ROW;
      uint32_t mask = row ? MARGINS_CONSUME_H : MARGINS_CONSUME_V;
      while (const SizeNode* child = At(i)) {
        uint32_t   cf = child->m_marginFlags;
        FramePoint cs = Measure(i, iw, ih, mask);
        // Clamping to what is left keeps iw and ih from dropping below zero, which the asserts
        // below depend on.
        cs.x = Min(cs.x, iw);
        cs.y = Min(cs.y, ih);
        if (fixedBoth)
          continue;
        if (row) {
          ASSERTMSG(cf & CLayout::HORIZONTAL_MASK, "marginFlags & HORIZONTAL_MASK");
          if (cf & kConsume) {
            out.x += cs.x;
            iw -= cs.x;
            ASSERTMSG(iw >= 0.0f, "localMaxDims.x >= 0.0f");
          }
          out.y = Max(out.y, cs.y);
        } else {
          ASSERTMSG(cf & CLayout::VERTICAL_MASK, "marginFlags & VERTICAL_MASK");
          out.x = Max(out.x, cs.x);
          if (cf & kConsume) {
            out.y += cs.y;
            ih -= cs.y;
            ASSERTMSG(ih >= 0.0f, "localMaxDims.y >= 0.0f");
          }
        }
      }
      ++i;  // the closing null
    } else if (node->m_nodeType == CLayout::CODE_FRAME) {
      if (counted && !fixedBoth)
        FrameMeasure(&out, Child(node), FramePoint{iw, ih});
    } else {
      ASSERTMSG(!fixedBoth, "!skipQuery");
      // A space may carry consume flags for both axes. The parent's mask picks one and the filter
      // drops the placement on the other, so a space of 3 placed left and top gives y = 3 in a
      // column and x = 3 in a row.
      uint32_t flags = layout->FilterSpaceFlags((node->m_marginFlags & ~kConsume) | (node->m_marginFlags & parentMask));
      if (flags & (LEFT | RIGHT))
        out.x = node->size;
      else if (flags & (BOTTOM | TOP))
        out.y = node->size;
    }
    if (!counted)
      return out;
    for (int d = 0; d < 2; ++d) {
      float dim = node->dims[d];
      float& o = d ? out.y : out.x;
      if ((node->flags & CLayout::DIMS_FIXED) && dim != 0)
        o = dim;
      if ((node->flags & CLayout::DIMS_MIN) && dim != 0)
        o = Max(o, dim);
    }
    out.x += m[0] + m[2];
    out.y += m[1] + m[3];
    // With no inner room left, the node reports the whole room offered. This also limits margins
    // wider than the room: for w = 5 and side margins of 4 and 4, iw is 0 and the answer is 5, not
    // 8.
    if (iw == 0)
      out.x = w;
    if (ih == 0)
      out.y = h;
    return out;
  }

  // Arranges node i inside *room and moves i past it.
  void Arrange(uint32_t& i, MathRect* room, uint32_t parentMask) const {
    const SizeNode* node = At(i);
    ASSERTMSG(node, "node");
    const MathRect R = *room;
    ASSERTMSG(MathRectIsValid(R), "MathRectIsValid(rect)");
    // L begins as the whole room, is narrowed to place the node, and ends as what the next sibling
    // gets. y grows upwards, so TOP works on y1 and BOTTOM on y0.
    MathRect L = R;
    float    w = L.x1 - L.x0, h = L.y1 - L.y0;
    if (node->flags & CLayout::DIMS_MAX) {
      w = Min(w, node->dims[0]);
      h = Min(h, node->dims[1]);
    }
    // Just the consume flag of the parent's direction survives, so a column's child uses up height
    // but not width. A node centred both ways consumes nothing.
    uint32_t flags = node->m_marginFlags & ~kConsume;
    if (flags != MARGINS_CENTER)
      flags |= node->m_marginFlags & parentMask;
    const float* m = node->margins;
    bool         counted = Counted(node);
    bool centreH = (flags & MARGINS_CENTER) && !(flags & (LEFT | RIGHT | FILL_H));
    bool centreV = (flags & MARGINS_CENTER) && !(flags & (BOTTOM | TOP | FILL_V));
    if (counted) {
      if ((flags & LEFT) || centreH || (flags & FILL_H))
        FrameMarginsInset(m[0], LEFT, &L);
      if ((flags & RIGHT) || centreH || (flags & FILL_H))
        FrameMarginsInset(m[2], RIGHT, &L);
      if ((flags & BOTTOM) || centreV || (flags & FILL_V))
        FrameMarginsInset(m[1], BOTTOM, &L);
      if ((flags & TOP) || centreV || (flags & FILL_V))
        FrameMarginsInset(m[3], TOP, &L);
    }
    if (IsGroup(node)) {
      // Measuring runs on a copy of the index because the children still have to be arranged from
      // i. Measure takes and returns sizes with margins, while L is already inset, so they are
      // subtracted again for sw and sh.
      uint32_t   j = i;
      FramePoint size = Measure(j, w, h, parentMask);
      float      sw = Max(size.x - (m[0] + m[2]), 0), sh = Max(size.y - (m[1] + m[3]), 0);
      MathRect   G = L;
      // On a filling axis no branch applies and G keeps the extent of L. On the others G takes the
      // measured size, and may reach outside L when the group's own fixed or minimum dims exceed
      // the room.
      if (flags & BOTTOM)
        G.y1 = G.y0 + sh;
      else if (flags & TOP)
        G.y0 = G.y1 - sh;
      else if ((flags & VERTICAL_MASK_BITS) == MARGINS_CENTER) {
        float mid = (L.y0 + L.y1) / 2;
        G.y0 = mid - sh / 2;
        G.y1 = G.y0 + sh;
      }
      if (flags & LEFT)
        G.x1 = G.x0 + sw;
      else if (flags & RIGHT)
        G.x0 = G.x1 - sw;
      else if (centreH) {
        float mid = (L.x0 + L.x1) / 2;
        G.x0 = mid - sw / 2;
        G.x1 = G.x0 + sw;
      }
      ASSERTMSG(MathRectIsValid(G), "MathRectIsValid(fixedRect)");
      uint32_t mask = node->m_nodeType == CLayout::CODE_ROW ? MARGINS_CONSUME_H : MARGINS_CONSUME_V;
      ++i;
      // Each child takes its part of G and leaves the remainder to the next. L is untouched until
      // the group's own size comes off it below.
      while (At(i))
        Arrange(i, &G, mask);
      ++i;
      if (flags & MARGINS_CONSUME_V) {
        if (flags & (BOTTOM | TOP))
          FrameMarginsInset(sh, flags & (BOTTOM | TOP), &L);
      } else if (flags & MARGINS_CONSUME_H) {
        if (flags & (LEFT | RIGHT))
          FrameMarginsInset(sw, flags & (LEFT | RIGHT), &L);
      }
    } else if (node->m_nodeType == CLayout::CODE_FRAME) {
      ++i;
      if (counted) {
        FrameMarginsParams params = {};
        // A dim of 0 gives no input for its axis, and a fixed dim on a filling axis is passed as a
        // maximum. With side margins of 5, a maximum width of 40 limits the frame to 30, while a
        // minimum of 40 is passed on as 40.
        if (node->dims[0] != 0) {
          if ((node->flags & CLayout::DIMS_FIXED) && !(flags & FILL_H)) {
            params.inputMask |= FrameMarginsParams::INPUT_WIDTH;
            params.width = node->dims[0];
          } else if (node->flags & CLayout::DIMS_MIN) {
            params.inputMask |= FrameMarginsParams::INPUT_MIN_WIDTH;
            params.width = node->dims[0];
          } else {
            params.inputMask |= FrameMarginsParams::INPUT_MAX_WIDTH;
            params.width = Max(node->dims[0] - m[0] - m[2], 0);
          }
        }
        if (node->dims[1] != 0) {
          if ((node->flags & CLayout::DIMS_FIXED) && !(flags & FILL_V)) {
            params.inputMask |= FrameMarginsParams::INPUT_HEIGHT;
            params.height = node->dims[1];
          } else if (node->flags & CLayout::DIMS_MIN) {
            params.inputMask |= FrameMarginsParams::INPUT_MIN_HEIGHT;
            params.height = node->dims[1];
          } else {
            params.inputMask |= FrameMarginsParams::INPUT_MAX_HEIGHT;
            params.height = Max(node->dims[1] - m[1] - m[3], 0);
          }
        }
        // L is passed by pointer because the child's own extent comes off it in this call; the
        // code below handles just the margins.
        FrameMarginsPlace(Child(node), flags, &L, &params);
      }
    } else {
      ++i;
      uint32_t edges = layout->FilterSpaceFlags(flags) & EDGE_FLAGS;
      if (edges)
        FrameMarginsInset(node->size, edges, &L);
    }
    if (counted) {
      // The margin on the far side comes off after the node. In a column whose top is 100, a child
      // 20 high with margins of 5 spans 75 to 95, and its bottom margin puts the next top at 70.
      // On the axis not consumed, the margins applied to this node alone, so the edges return to R
      // and the next sibling isn't indented.
      if (flags & MARGINS_CONSUME_H) {
        if (flags & LEFT)
          FrameMarginsInset(m[2], LEFT, &L);
        if (flags & RIGHT)
          FrameMarginsInset(m[0], RIGHT, &L);
      } else if (m[0] != 0 || m[2] != 0) {
        L.x0 = R.x0;
        L.x1 = R.x1;
      }
      if (flags & MARGINS_CONSUME_V) {
        if (flags & BOTTOM)
          FrameMarginsInset(m[3], BOTTOM, &L);
        if (flags & TOP)
          FrameMarginsInset(m[1], TOP, &L);
      } else if (m[1] != 0 || m[3] != 0) {
        L.y0 = R.y0;
        L.y1 = R.y1;
      }
    }
    ASSERTMSG(MathRectIsValid(L), "MathRectIsValid(rect)");
    *room = L;
  }

  static constexpr uint32_t VERTICAL_MASK_BITS = CLayout::VERTICAL_MASK;
};

}  // namespace

// Replaces the previous kind of dims but keeps KEEP_SPACE, which shares the field. For minimum and
// fixed dims a 0 is stored as it is and leaves that axis unconstrained.
void SizeNode::SetDims(float width, float height, uint32_t dimsType) {
  switch (dimsType) {
    case CLayout::DIMS_TYPE_MAX:
      flags = (flags & CLayout::KEEP_SPACE) | CLayout::DIMS_MAX;
      dims[0] = width == 0 ? kUnbounded : width;
      dims[1] = height == 0 ? kUnbounded : height;
      break;
    case CLayout::DIMS_TYPE_MIN:
      flags = (flags & CLayout::KEEP_SPACE) | CLayout::DIMS_MIN;
      dims[0] = width;
      dims[1] = height;
      break;
    case CLayout::DIMS_TYPE_FIXED:
      flags = (flags & CLayout::KEEP_SPACE) | CLayout::DIMS_FIXED;
      dims[0] = width;
      dims[1] = height;
      break;
    default:
      ASSERT_NO_DEFAULT(dimsType);
  }
}

void SizeNode::SetMargins(float left, float bottom, float right, float top) {
  margins[0] = left;
  margins[1] = bottom;
  margins[2] = right;
  margins[3] = top;
}

void SizeNode::SetKeepSpaceWhenHidden(bool keep) {
  if (keep)
    flags |= CLayout::KEEP_SPACE;
  else
    flags &= ~CLayout::KEEP_SPACE;
}

CLayout::~CLayout() { CLayoutClear(this); }

// MARGINS_CENTER belongs to both masks, so it goes as soon as one axis doesn't consume.
uint32_t CLayout::FilterSpaceFlags(uint32_t flags) const {
  if (!(flags & MARGINS_CONSUME_H))
    flags &= ~HORIZONTAL_MASK;
  if (!(flags & MARGINS_CONSUME_V))
    flags &= ~VERTICAL_MASK;
  return flags;
}

// Node pointers returned by the Begin and Add functions dangle after this. The frame id stays, so
// the layout can be rebuilt at once.
void CLayoutClear(CLayout* layout) {
  for (SizeNode* node : layout->m_nodes)
    delete node;
  layout->m_nodes.SetCount(0);
}

void CLayoutSetFrame(CLayout* layout, FrameId frameId) { layout->m_frameId = frameId; }

SizeNode* CLayoutBeginColumn(CLayout* layout, unsigned hPlace, unsigned vPlace, bool consume) {
  uint32_t flags = PlaceFlags(hPlace, vPlace, consume);
  CheckFlags(layout, flags);
  return Append(layout, CLayout::CODE_COLUMN, flags);
}

SizeNode* CLayoutBeginRow(CLayout* layout, unsigned hPlace, unsigned vPlace, bool consume) {
  uint32_t flags = PlaceFlags(hPlace, vPlace, consume);
  CheckFlags(layout, flags);
  return Append(layout, CLayout::CODE_ROW, flags);
}

SizeNode* CLayoutAddFrame(CLayout* layout, int32_t childCode, unsigned hPlace, unsigned vPlace, bool consume) {
  // The root has to be a group, because both walks expect the list to finish with the null that
  // closes it.
  ASSERTMSG(layout->m_nodes.Count() != 0, "m_nodes.Count() != 0");
  uint32_t flags = PlaceFlags(hPlace, vPlace, consume);
  CheckFlags(layout, flags);
  SizeNode* node = Append(layout, CLayout::CODE_FRAME, flags);
  node->value = (uintptr_t)(uint32_t)childCode;
  return node;
}

SizeNode* CLayoutAddSpace(CLayout* layout, float size, unsigned hPlace, unsigned vPlace) {
  uint32_t flags = PlaceFlags(hPlace, vPlace, false);
  // The space isn't told whether it sits in a row or a column, so each axis with an edge gets its
  // consume flag and the walk chooses later.
  if (flags & (LEFT | RIGHT))
    flags |= MARGINS_CONSUME_H;
  if (flags & (BOTTOM | TOP))
    flags |= MARGINS_CONSUME_V;
  ASSERTMSG(flags, "marginFlags");
  ASSERTMSG(!(flags & (FILL_H | FILL_V)), "!IS_TRUE(marginFlags & (FILL_H | FILL_V))");
  SizeNode* node = Append(layout, CLayout::CODE_SPACE, flags);
  node->size = size;
  return node;
}

// Nesting isn't checked here. A missing end shows when a walk runs off the list, and a surplus one
// when the walk stops short of the last entry.
void CLayoutEnd(CLayout* layout) {
  ASSERTMSG(layout->m_nodes.Count(), "m_nodes.Count()");
  layout->m_nodes.Add(nullptr);
}

void CLayoutMeasure(const CLayout* layout, FramePoint* out, const FramePoint& available) {
  *out = FramePoint{0, 0};
  if (!layout->m_nodes.Count())
    return;
  ASSERTMSG(layout->m_frameId, "m_frameId");
  Walker   walker{layout};
  uint32_t i = 0;
  *out = walker.Measure(i, available.x == 0 ? kUnbounded : available.x, available.y == 0 ? kUnbounded : available.y,
                        MARGINS_CONSUME_V);
  ASSERTMSG(i == layout->m_nodes.Count(), "index == m_nodes.Count() - 1");
  ASSERTMSG(*layout->m_nodes.Top() == nullptr, "*m_nodes.Top() == NULL");
}

void CLayoutArrange(const CLayout* layout, MathRect* rect) {
  if (!layout->m_nodes.Count())
    return;
  ASSERTMSG(layout->m_frameId, "m_frameId");
  Walker   walker{layout};
  uint32_t i = 0;
  walker.Arrange(i, rect, MARGINS_CONSUME_V);
  ASSERTMSG(i == layout->m_nodes.Count(), "index == m_nodes.Count() - 1");
  ASSERTMSG(*layout->m_nodes.Top() == nullptr, "*m_nodes.Top() == NULL");
}

// Usable once the control has stored its instance in the class parameter, and until that instance
// is deleted.
CCtlInstance* CtlInstanceGet(const FrameMsgHdr* hdr) {
  ASSERTMSG(hdr->param, "hdr.param");
  ASSERTMSG(*hdr->param, "*hdr.param");
  return reinterpret_cast<CCtlInstance*>(*hdr->param);
}

bool CtlInstanceLayoutMessage(const FrameMsgHdr* hdr, void* data, void* result, int* ret) {
  if (hdr->msgId == FRAME_MSG_ARRANGE) {
    const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
    // A negative client size would give an inverted rectangle, which Arrange asserts against, so
    // it becomes an empty room.
    MathRect rect = {0, 0, Max(arrange->clientWidth, 0), Max(arrange->clientHeight, 0)};
    CLayoutArrange(&CtlInstanceGet(hdr)->m_layout, &rect);
    *ret = 1;
    return true;
  }
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    FrameId frameId = hdr->frameId;
    // Both values are fetched before the next procedure runs, since that call may destroy the
    // frame and with it the instance. The pointer must not be used until FrameIsValid has
    // confirmed the frame.
    CCtlInstance* instance = CtlInstanceGet(hdr);
    *ret = FrameCallNextProc(hdr, data, result);
    if (!FrameIsValid(frameId))
      return true;
    FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
    FramePoint size;
    CLayoutMeasure(&instance->m_layout, &size, FramePoint{measure->availWidth, measure->availHeight});
    // An empty layout measures as 0 x 0, and then the size given by the next procedure stands.
    if (size.x != 0 || size.y != 0) {
      measure->size[0] = size.x;
      measure->size[1] = size.y;
    }
    *ret = 1;
    return true;
  }
  return false;
}
