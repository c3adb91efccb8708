// Anchored children: layout items that place children by edges, centres and
// siblings, and report the room they need.

#include <cmath>
#include <initializer_list>

#include "base/rtl/err.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

// The working state of one pass over a frame's layout items. codes, rects and anchorFlags are
// parallel arrays that gain one entry per placed item, so an index found in one holds for the
// others. slots keeps the bounds of what was placed in nine areas: rows run from bottom to top,
// since y grows upward, and columns run centre, left, right.
struct LayoutState {
  CArray<uint32_t> anchorFlags;
  MathRect         slots[9];
  float            W, H;
  CArray<uint32_t> codes;
  CArray<MathRect> rects;

  // Each slot starts as a point on its own edge or centre line, and placing children only grows it
  // from there. For W 400 and H 300, slot 2 starts at (400, 0) and slot 3 at (200, 150).
  LayoutState(float width, float height) : W(width), H(height) {
    for (int k = 0; k < 9; ++k) {
      int   col = k % 3, row = k / 3;
      float x   = col == 0 ? W / 2 : col == 1 ? 0 : W;
      float y   = row == 0 ? 0 : row == 1 ? H / 2 : H;
      slots[k]  = MathRect{x, y, x, y};
    }
  }
  // A centre slot has to stay centred, so its wider half counts twice: with W 400 and x from 190
  // to 230 the result is 2 * max(30, 10) = 60, not 40.
  float SlotWidth(int k) const {
    const MathRect& s = slots[k];
    return k % 3 == 0 ? 2 * fmaxf(s.x1 - W / 2, W / 2 - s.x0) : s.x1 - s.x0;
  }
  float SlotHeight(int k) const {
    const MathRect& s = slots[k];
    return k / 3 == 1 ? 2 * fmaxf(s.y1 - H / 2, H / 2 - s.y0) : s.y1 - s.y0;
  }
  bool SlotEmpty(int k) const { return !(SlotWidth(k) > 0 && SlotHeight(k) > 0); }
};

// BOTTOM wins over TOP and LEFT over RIGHT when both are set; with neither, the centre is taken.
// BOTTOM | RIGHT gives 3 * 0 + 2 = 2, and flags of 0 give slot 3, the middle.
int SlotOf(uint32_t flags) {
  int row = (flags & FRAME_ANCHOR_BOTTOM) ? 0 : (flags & FRAME_ANCHOR_TOP) ? 2 : 1;
  int col = (flags & FRAME_ANCHOR_LEFT) ? 1 : (flags & FRAME_ANCHOR_RIGHT) ? 2 : 0;
  return 3 * row + col;
}

bool Beside(uint32_t f) { return f & (FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_LEFT_OF); }
bool AboveBelow(uint32_t f) { return f & (FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_BELOW); }

}  // namespace

namespace IFrame {

// Arrange runs for each item in list order; a measuring pass then calls Measure on each with the
// same state. The destructor is virtual because DeleteLayoutItems deletes through this base.
struct LayoutItem {
  virtual ~LayoutItem() {}
  virtual void Measure(LayoutState*, FramePoint*) {}
  virtual void Arrange(LayoutState*, Frame*, bool) {}
  virtual bool RefersTo(uint32_t) { return false; }
};

}  // namespace IFrame

namespace {

struct Anchor : LayoutItem {
  uint32_t   childCode;
  uint32_t   flags;
  uint32_t   siblingCode;
  // The flags decide what v1 means: the offset with OFFSET, the least size with MIN_SIZE, the
  // largest size with MAX_SIZE alone, and a fixed size with none of these. v2 is read only when
  // MAX_SIZE and MIN_SIZE are both set, as the largest size.
  FramePoint v1, v2;
  // Index of this item's entry in the state of the latest pass, or -1 if that pass did not place
  // it. It means nothing with another LayoutState.
  int32_t    placedIndex = -1;

  // Code -1 means the item placed last. Other codes are searched from the end, so the latest
  // placement wins if a child was placed twice. Returns -1 if the sibling has not been placed yet,
  // which is why the order of the anchors matters.
  int32_t FindSibling(const LayoutState& s, uint32_t code) const {
    if (!s.codes.Count())
      return -1;
    if (code == (uint32_t)-1)
      return (int32_t)s.codes.Count() - 1;
    for (uint32_t i = s.codes.Count(); i--;)
      if (s.codes[i] == code)
        return (int32_t)i;
    return -1;
  }

  bool RefersTo(uint32_t code) override { return code == childCode; }

  // Places one child: finds the sibling's rectangle, works out the room left, settles the size,
  // then the position, and records the result for later items. With arranging false it does the
  // same sums but leaves the child's position and size alone.
  void Arrange(LayoutState* S, Frame* P, bool arranging) override {
    placedIndex     = -1;
    uint32_t f      = flags;
    FrameId  kid    = FrameGetChild(P->msg.frameId, (int32_t)childCode);
    Frame*   K      = kid ? Get(kid) : nullptr;
    bool     topLvl = K && (K->styles & FRAME_STYLE_TOP_LEVEL_MASK);
    // Top level children add nothing to the parent's measured size. Nothing is recorded, so
    // placedIndex stays -1 and Measure skips this item.
    if (!arranging && topLvl)
      return;
    float    W = S->W, H = S->H;
    float    ox = 0, oy = 0;
    if (f & FRAME_ANCHOR_OFFSET) {
      ox = v1.x;
      oy = v1.y;
    }
    float    g      = (f & FRAME_ANCHOR_SPACED) ? TextStyle0LineHeight() : 0;
    int32_t  sib    = FindSibling(*S, siblingCode);
    MathRect sr     = {0, 0, 0, 0};
    if (sib >= 0) {
      ASSERTMSG((uint32_t)sib < S->anchorFlags.Count(), "siblingIndex < state.anchorFlags.Count()");
      sr = S->rects[sib];
      // With GROUP the child clears everything in the sibling's column or row, not just the
      // sibling. If the left column holds children that end at x 50 and 80, RIGHT_OF starts from
      // 80 whichever of them is the sibling.
      if (f & FRAME_ANCHOR_GROUP) {
        int bs = SlotOf(S->anchorFlags[sib]), col = bs % 3, row = bs / 3;
        float cx0 = 0, cx1 = 0, ry0 = 0, ry1 = 0;
        if (col == 1) {
          cx0 = 0;
          cx1 = fmaxf(fmaxf(S->slots[1].x1, S->slots[4].x1), S->slots[7].x1);
        } else if (col == 2) {
          cx0 = fminf(fminf(S->slots[2].x0, S->slots[5].x0), S->slots[8].x0);
          cx1 = W;
        } else {
          cx0 = fminf(fminf(S->slots[0].x0, S->slots[3].x0), S->slots[6].x0);
          cx1 = fmaxf(fmaxf(S->slots[0].x1, S->slots[3].x1), S->slots[6].x1);
        }
        if (row == 0) {
          ry0 = 0;
          ry1 = fmaxf(fmaxf(S->slots[0].y1, S->slots[1].y1), S->slots[2].y1);
        } else if (row == 2) {
          ry0 = fminf(fminf(S->slots[6].y0, S->slots[7].y0), S->slots[8].y0);
          ry1 = H;
        } else {
          ry0 = fminf(fminf(S->slots[3].y0, S->slots[4].y0), S->slots[5].y0);
          ry1 = fmaxf(fmaxf(S->slots[3].y1, S->slots[4].y1), S->slots[5].y1);
        }
        if (f & FRAME_ANCHOR_RIGHT_OF)
          sr.x1 = cx1;
        if (f & FRAME_ANCHOR_LEFT_OF)
          sr.x0 = cx0;
        if (f & FRAME_ANCHOR_ABOVE)
          sr.y1 = ry1;
        if (f & FRAME_ANCHOR_BELOW)
          sr.y0 = ry0;
      }
    }
    float w = 0, h = 0;
    // A missing child, or a hidden one with SKIP_HIDDEN, keeps a size of 0 but is still recorded
    // below, so that later items can name it as their sibling.
    bool  sized = K && !((f & FRAME_ANCHOR_SKIP_HIDDEN) && !FrameIsVisible(kid));
    if (sized) {
      if (!(f & (FRAME_ANCHOR_MAX_SIZE | FRAME_ANCHOR_MIN_SIZE | FRAME_ANCHOR_OFFSET))) {
        w = v1.x;
        h = v1.y;
      }
      float aw, ah;
      if (topLvl) {
        aw = ah = 1;
      } else if (f & FRAME_ANCHOR_PARENT) {
        aw = W;
        ah = H;
      } else {
        if (f & FRAME_ANCHOR_RIGHT_OF)
          aw = W - sr.x1 - ox - g;
        else if (f & FRAME_ANCHOR_LEFT_OF)
          aw = ox + sr.x0 - g;
        else if (f & FRAME_ANCHOR_LEFT)
          aw = W - sr.x0 - ox;
        else if (f & FRAME_ANCHOR_CENTRE) {
          float c = (sr.x0 + sr.x1) / 2;
          // Room that stays symmetrical about the centre: with c 100, no offset and W 400 it is 2
          // * min(100, 300) = 200.
          aw      = 2 * fminf(c + ox, W - c - ox);
        } else if (f & FRAME_ANCHOR_RIGHT)
          aw = ox + sr.x1;
        else
          aw = W;
        if (f & FRAME_ANCHOR_ABOVE)
          ah = H - sr.y1 - oy - g;
        else if (f & FRAME_ANCHOR_BELOW)
          ah = oy + sr.y0 - g;
        else if (f & FRAME_ANCHOR_BOTTOM)
          ah = H - sr.y0 - oy;
        else if (f & FRAME_ANCHOR_CENTRE) {
          float c = (sr.y0 + sr.y1) / 2;
          ah      = 2 * fminf(c + oy, H - c - oy);
        } else if (f & FRAME_ANCHOR_TOP)
          ah = oy + sr.y1;
        else
          ah = H;
      }
      aw = fminf(aw, W);
      ah = fminf(ah, H);
      // Filling applies only when arranging. In a measuring pass it would report all the room
      // offered instead of what the child needs.
      if (arranging && (f & FRAME_ANCHOR_FILL_WIDTH))
        w = aw;
      if (arranging && (f & FRAME_ANCHOR_FILL_HEIGHT))
        h = ah;
      // The limits here narrow only aw and ah, the room offered to FrameMeasure. A side already
      // fixed or filled is not cut by them, and a limit of 0 means none.
      if (f & FRAME_ANCHOR_MAX_SIZE) {
        const FramePoint& m = (f & FRAME_ANCHOR_MIN_SIZE) ? v2 : v1;
        if (m.x)
          aw = fminf(aw, m.x);
        if (m.y)
          ah = fminf(ah, m.y);
      }
      if (f & FRAME_ANCHOR_LIMIT_TO_SIBLING) {
        if (Beside(f))
          ah = fminf(ah, sr.y1 - sr.y0);
        else if (AboveBelow(f))
          aw = fminf(aw, sr.x1 - sr.x0);
      }
      if (f & FRAME_ANCHOR_MIN_SIZE) {
        aw = fmaxf(aw, v1.x);
        ah = fmaxf(ah, v1.y);
      }
      if (f & FRAME_ANCHOR_AT_LEAST_SIBLING) {
        if (Beside(f))
          ah = fmaxf(ah, sr.y1 - sr.y0);
        else if (AboveBelow(f))
          aw = fmaxf(aw, sr.x1 - sr.x0);
      }
      // Only the side across the direction of placement is copied: the height when beside the
      // sibling, the width when above or below it.
      if (f & FRAME_ANCHOR_SIBLING_SIZE) {
        if (Beside(f))
          h = sr.y1 - sr.y0;
        else if (AboveBelow(f))
          w = sr.x1 - sr.x0;
      }
      // A side of 0 is still unknown and is taken from the child's own measure; a known side is
      // passed as the bound, so the other can be measured to suit it.
      if (w == 0 || h == 0) {
        FramePoint m;
        FrameMeasure(&m, kid, FramePoint{w ? w : aw, h ? h : ah});
        // Measuring can end the child's life, and K must not be touched after that. The item then
        // leaves no entry in the state.
        if (!FrameIsValid(kid))
          return;
        if (w == 0)
          w = m.x;
        if (h == 0)
          h = m.y;
        // True if either bit is missing. The parent's layout now depends on the child's measured
        // size, so both are set.
        if (~K->styles & (FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT)) {
          K->styles |= FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT;
          ++s_hitSerial;  // the hit test keeps a copy of the styles
        }
      }
      if (f & FRAME_ANCHOR_MIN_SIZE) {
        w = fmaxf(w, v1.x);
        h = fmaxf(h, v1.y);
      }
      if (f & FRAME_ANCHOR_AT_LEAST_SIBLING) {
        if (Beside(f))
          h = fmaxf(h, sr.y1 - sr.y0);
        else if (AboveBelow(f))
          w = fmaxf(w, sr.x1 - sr.x0);
      }
      if (!arranging && (f & FRAME_ANCHOR_IGNORE_WIDTH))
        w = 0;
      if (!arranging && (f & FRAME_ANCHOR_IGNORE_HEIGHT))
        h = 0;
      w = fmaxf(w, 0);
      h = fmaxf(h, 0);
    }
    // The flags that choose the slot: the item's own when anchored to the parent, otherwise the
    // sibling's, so chained children share one slot. Without a sibling, 0 selects the middle.
    uint32_t s = (f & FRAME_ANCHOR_PARENT) ? f : sib >= 0 ? S->anchorFlags[sib] : 0;
    float    x, y;
    if (f & FRAME_ANCHOR_PARENT) {
      x = (f & FRAME_ANCHOR_LEFT) ? 0 : (f & FRAME_ANCHOR_RIGHT) ? W - w : (W - w) / 2;
      y = (f & FRAME_ANCHOR_BOTTOM) ? 0 : (f & FRAME_ANCHOR_TOP) ? H - h : (H - h) / 2;
    } else {
      if (f & FRAME_ANCHOR_RIGHT_OF)
        x = sr.x1 + g;
      else if (f & FRAME_ANCHOR_LEFT_OF)
        x = sr.x0 - w - g;
      else if (f & FRAME_ANCHOR_LEFT)
        x = sr.x0;
      else if (f & FRAME_ANCHOR_CENTRE)
        x = (sr.x0 + sr.x1) / 2 - w / 2;
      else if (f & FRAME_ANCHOR_RIGHT)
        x = sr.x1 - w;
      else
        x = (s & FRAME_ANCHOR_LEFT) ? 0 : (s & FRAME_ANCHOR_RIGHT) ? W - w : (W - w) / 2;
      if (f & FRAME_ANCHOR_ABOVE)
        y = sr.y1 + g;
      else if (f & FRAME_ANCHOR_BELOW)
        y = sr.y0 - h - g;
      else if (f & FRAME_ANCHOR_BOTTOM)
        y = sr.y0;
      else if (f & FRAME_ANCHOR_CENTRE)
        y = (sr.y0 + sr.y1) / 2 - h / 2;
      else if (f & FRAME_ANCHOR_TOP)
        y = sr.y1 - h;
      else
        y = (s & FRAME_ANCHOR_BOTTOM) ? 0 : (s & FRAME_ANCHOR_TOP) ? H - h : (H - h) / 2;
    }
    x += ox;
    y += oy;
    // The inner fminf comes first, so a child larger than the parent starts at 0 and sticks out on
    // the far side. Popups may lie outside.
    if (!K || !(K->styles & FRAME_STYLE_POPUP)) {
      x = fmaxf(0, fminf(x, W - w));
      y = fmaxf(0, fminf(y, H - h));
    }
    MathRect& slot = S->slots[SlotOf(s)];
    slot.x0        = fminf(slot.x0, x);
    slot.y0        = fminf(slot.y0, y);
    slot.x1        = fmaxf(slot.x1, x + w);
    slot.y1        = fmaxf(slot.y1, y + h);
    // Taken before the three Add calls, which must stay together to keep the arrays in step.
    placedIndex    = (int32_t)S->codes.Count();
    S->codes.Add(childCode);
    S->rects.Add(MathRect{x, y, x + w, y + h});
    S->anchorFlags.Add(s);
    if (arranging && K) {
      FrameSetPosition(kid, FramePoint{x, y});
      // Setting the position can destroy the child, so it is checked again before the size is set.
      if (FrameIsValid(kid))
        FrameSetSize(kid, FramePoint{w, h});
    }
  }

  // Covers items tied to the parent's edge that also name a side of a sibling. Their position
  // ignores the sibling, so the room for both slots and a gap is worked out here. Needs the state
  // that Arrange has just filled, and only ever enlarges size.
  void Measure(LayoutState* S, FramePoint* size) override {
    if (!(flags & FRAME_ANCHOR_PARENT) ||
        !(flags & (FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_LEFT_OF | FRAME_ANCHOR_BELOW)))
      return;
    if (placedIndex < 0)
      return;
    // The sibling as it stood when this anchor was placed.
    int32_t sib = -1;
    if (siblingCode == (uint32_t)-1) {
      // The first placed item has no predecessor: 0 - 1 gives -1, and the check below leaves.
      sib = placedIndex - 1;
    } else {
      for (int32_t i = placedIndex; i--;)
        if (S->codes[(uint32_t)i] == siblingCode) {
          sib = i;
          break;
        }
    }
    if (sib < 0)
      return;
    int   b = SlotOf(S->anchorFlags[(uint32_t)sib]), o = SlotOf(S->anchorFlags[(uint32_t)placedIndex]);
    float gap = TextStyle0LineHeight();
    if (Beside(flags)) {
      float wb = S->SlotWidth(b), wo = S->SlotWidth(o), total;
      // If one of the two slots is centred, the other needs the same room on both sides. With wb
      // 40, wo 60 and a gap of 12, a centred own slot needs 2 * (40 + 12) + 60 = 164; with neither
      // centred 112 is enough.
      if (o % 3 == 0)
        total = 2 * (wb + gap) + wo;
      else if (b % 3 == 0)
        total = 2 * (wo + gap) + wb;
      else
        total = gap + wo + wb;
      size->x = fmaxf(size->x, total);
    } else {
      float hb = S->SlotHeight(b), ho = S->SlotHeight(o), total;
      if (o / 3 == 1)
        total = 2 * (hb + gap) + ho;
      else if (b / 3 == 1)
        total = 2 * (ho + gap) + hb;
      else
        total = gap + ho + hb;
      size->y = fmaxf(size->y, total);
    }
  }
};

// Total of one row (or column) of slots: side, centre, side.
float LineTotal(const LayoutState& S, int side0, int centre, int side1, bool widths) {
  auto  value = [&](int k) { return widths ? S.SlotWidth(k) : S.SlotHeight(k); };
  int   n     = 0;
  float sides = 0, maxSide = 0;
  for (int k : {side0, side1})
    if (!S.SlotEmpty(k)) {
      ++n;
      sides += value(k);
      maxSide = fmaxf(maxSide, value(k));
    }
  float total;
  if (S.SlotEmpty(centre)) {
    if (!n)
      return 0;
    total = sides;
  } else {
    // The wider side counts twice to keep the centre in the middle. Sides of 40 and 60 around a
    // centre of 30 with a gap of 12 give 30 + 120 + 24 = 174; with an empty centre they give 100 +
    // 12 = 112.
    total = value(centre) + 2 * maxSide;
    ++n;
  }
  return total + (float)(n - 1) * TextStyle0LineHeight();
}

}  // namespace

namespace IFrame {

// Items are placed in the order they were added, each seeing those before it through the shared
// state.
void AnchorsArrange(Frame* frame, float width, float height) {
  if (!frame->layoutItems.Count())
    return;
  FrameId     id = frame->msg.frameId;
  LayoutState state(width, height);
  for (uint32_t i = 0; i < frame->layoutItems.Count(); ++i) {
    frame->layoutItems[i]->Arrange(&state, frame, true);
    // Placing a child can destroy the parent too. The id was saved beforehand because frame may no
    // longer be read here.
    if (Find(id) != frame)
      return;
  }
}

// A trial run of the placement that moves no child. If the frame goes away during it, out stays at
// 0 by 0.
void AnchorsMeasure(Frame* frame, float width, float height, FramePoint* out) {
  *out = FramePoint{0, 0};
  if (!frame->layoutItems.Count())
    return;
  FrameId     id = frame->msg.frameId;
  LayoutState state(width, height);
  for (uint32_t i = 0; i < frame->layoutItems.Count(); ++i) {
    frame->layoutItems[i]->Arrange(&state, frame, false);
    if (Find(id) != frame)
      return;
  }
  // Slot numbers as side, centre, side for LineTotal: rows go left, centre, right and columns go
  // bottom, middle, top.
  static const int rows[3][3] = {{1, 0, 2}, {4, 3, 5}, {7, 6, 8}};
  static const int cols[3][3] = {{1, 4, 7}, {0, 3, 6}, {2, 5, 8}};
  for (int r = 0; r < 3; ++r)
    out->x = fmaxf(out->x, LineTotal(state, rows[r][0], rows[r][1], rows[r][2], true));
  for (int c = 0; c < 3; ++c)
    out->y = fmaxf(out->y, LineTotal(state, cols[c][0], cols[c][1], cols[c][2], false));
  for (uint32_t i = 0; i < frame->layoutItems.Count(); ++i)
    frame->layoutItems[i]->Measure(&state, out);
}

// The frame owns its items, which FrameSetAnchorEx creates with new.
void DeleteLayoutItems(Frame* frame) {
  for (uint32_t i = frame->layoutItems.Count(); i--;)
    delete frame->layoutItems[i];
  frame->layoutItems.Clear();
}

}  // namespace IFrame

void FrameSetAnchorEx(FrameId parentId, uint32_t childCode, uint32_t anchorFlags, uint32_t siblingCode,
                      const FramePoint& vector1, const FramePoint& vector2) {
  Frame* parent = Get(parentId);
  // The first item has no sibling to refer to, so it is always anchored to the parent.
  if (!parent->layoutItems.Count())
    anchorFlags |= FRAME_ANCHOR_PARENT;
  Anchor* anchor      = new Anchor;
  anchor->childCode   = childCode;
  anchor->flags       = anchorFlags;
  anchor->siblingCode = siblingCode;
  anchor->v1          = vector1;
  anchor->v2          = vector2;
  // Items are appended and never replaced: anchoring the same child again adds a second item, and
  // the later one sets its final place.
  parent->layoutItems.Add(anchor);
  FrameInvalidateLayout(parentId);
  // Looked up again, since the parent may be gone after the invalidation.
  if (Frame* p = Find(parentId))
    RectQueue(p, false);
}

// With both vectors 0 no fixed size is given, so the child's own measure supplies any side that
// the flags do not set.
void FrameSetAnchor(FrameId parentId, uint32_t childCode, uint32_t anchorFlags, uint32_t siblingCode) {
  FrameSetAnchorEx(parentId, childCode, anchorFlags, siblingCode, FramePoint{0, 0}, FramePoint{0, 0});
}
