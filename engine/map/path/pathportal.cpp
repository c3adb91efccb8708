// Path map portals: portal trapezoids trimmed to the extent the other path
// map registered, each portal's trapezoids gathered on its two sides, portals
// with walkable area on both sides of one path map split in two, each side
// kept as one vertical chain, and the extents registered for the path maps
// built later.
#include <algorithm>
#include <unordered_map>

#include "base/rtl/log.h"
#include "engine/map/path/pathbuilder.h"
#include "engine/map/path/pathint.h"

// Finishes the portals of one path map while it is being built. BuildPortals first splits
// trapezoids so that a side keeps its portal only within the extent recorded for the partner
// portal, then gathers the live trapezoids into two lists per portal, and last has FinishSide
// write each list as one run of b->references. FinishSide also records the extent of a portal that
// leads to another map. The table is therefore shared between builders, and the order of the path
// maps matters: a map is trimmed only against extents recorded before it.
struct PathPortalExtent {
  double topX, topY, bottomX, bottomY;
};
struct PathPortalExtentTable {
  // The key has the path map number above bit 16 and the portal id in the low 16 bits: portal 5 of
  // map 2 is 0x20005.
  std::unordered_map<uint32_t, PathPortalExtent> records;
};

PathPortalExtentTable* PathPortalExtentTableCreate() { return new PathPortalExtentTable; }
void PathPortalExtentTableDestroy(PathPortalExtentTable* table) { delete table; }

namespace IPath {
namespace IBuild {
namespace {

// Trims trapezoid t on one of its sides (0 left, 1 right) to the extent the
// portal's other path map registered; the part that keeps the portal.
Trapezoid* TrimPortal(Builder* b, uint32_t portal, int side, Trapezoid* t) {
  const PortalEntry& e   = b->portals[portal];
  // The partner is found by the target map and this portal's own id, so the two ends of a portal
  // must carry the same id. Without a record the trapezoid stays whole.
  auto               it  = b->extents->records.find((uint32_t)e.targetMap << 16 | e.id);
  if (it == b->extents->records.end())
    return t;
  const PathPortalExtent& r = it->second;
  const double top = std::min(t->topY, r.topY), bottom = std::max(t->bottomY, r.bottomY);
  // No common height with the partner: the whole side loses its portal and becomes a plain border.
  if (top < bottom) {
    t->portalCut[side] = true;
    return t;
  }
  // Cuts off what sticks out above. With t from y 100 down to 40 and an extent of 80 to 50, the
  // part from 100 to 80 loses the portal here, the next step cuts off 50 to 40, and the part from
  // 80 to 50 is returned.
  if (top != t->topY) {
    AddVertex(b, r.topX, r.topY);
    Trapezoid* upper = nullptr;
    t                = SplitAtPoint(b, t, r.topX, r.topY, &upper);
    upper->portalCut[side] = true;
  }
  if (t->bottomY != bottom) {
    AddVertex(b, r.bottomX, r.bottomY);
    Trapezoid* upper = nullptr;
    Trapezoid* lower = SplitAtPoint(b, t, r.bottomX, r.bottomY, &upper);
    lower->portalCut[side] = true;
    t                      = upper;
  }
  return t;
}

int32_t SidePortal(const Trapezoid* t, int side) {
  const Piece* p = side ? t->right : t->left;
  // A cut side reports -1 although its piece still names the portal, which is how the trimming
  // takes effect in the lists below.
  return p && p->portal >= 0 && !t->portalCut[side] ? p->portal : -1;
}

// The list of that side must not be empty: the run starts with one kept trapezoid and its first
// and last entries are read.
void FinishSide(Builder* b, uint32_t index, int side) {
  PortalEntry&   e     = b->portals[index];
  const size_t   start = b->references.size();
  b->references.insert(b->references.end(), e.list[side].begin(), e.list[side].end());
  std::stable_sort(b->references.begin() + start, b->references.end(), [](const Trapezoid* a, const Trapezoid* c) {
    return a->topY > c->topY || (a->topY == c->topY && a->topX > c->topX);
  });
  size_t kept = 1;
  // Keeps the run from the top down to the first gap. Spans 90 to 60, 60 to 30 and 20 to 10 keep
  // the first two, and the resize drops the third.
  while (start + kept < b->references.size() &&
         std::fabs(b->references[start + kept]->topY - b->references[start + kept - 1]->bottomY) <= kEqual)
    ++kept;
  b->references.resize(start + kept);
  if (kept >= PATH_PORTAL_MAX_TRAPEZOIDS || start > 0xFFFF) {
    LogMsg(2, "Path map %u: portal %u has %u trapezoids from reference %u; a portal holds fewer than %u from the "
              "first 65,536",
           b->map, index, (uint32_t)kept, (uint32_t)start, PATH_PORTAL_MAX_TRAPEZOIDS);
    b->error = true;
    return;
  }
  e.count = (uint32_t)kept;
  e.first = (uint32_t)start;
  if (e.targetMap != b->map) {
    const Trapezoid* first = b->references[start];
    const Trapezoid* last  = b->references[start + kept - 1];
    PathPortalExtent r;
    // Trapezoids right of the portal touch it with their left edge, and those on its left with
    // their right edge.
    r.topX    = side == SIDE_RIGHT ? first->topLeftX : first->topRightX;
    r.topY    = first->topY;
    r.bottomX = side == SIDE_RIGHT ? last->bottomLeftX : last->bottomRightX;
    r.bottomY = last->bottomY;
    // emplace leaves an existing record alone, so the first extent recorded under a key stays.
    b->extents->records.emplace(b->map << 16 | e.id, r);
  }
}

}  // namespace

void BuildPortals(Builder* b) {
  if (b->map != 0) {
    // Walks a copy, since the splits may change b->list during the loop. The right side is then
    // tested on the part that the left trim returned.
    const std::vector<Trapezoid*> snapshot = b->list;
    for (Trapezoid* t : snapshot) {
      if (!t->live)
        continue;
      int32_t p = SidePortal(t, 0);
      if (p >= 0)
        t = TrimPortal(b, (uint32_t)p, 0, t);
      p = SidePortal(t, 1);
      if (p >= 0)
        TrimPortal(b, (uint32_t)p, 1, t);
    }
  }
  for (Trapezoid* t : b->list) {
    if (!t->live)
      continue;
    // The sides swap here: a portal on the trapezoid's left has the trapezoid on its own right,
    // and the other way round.
    const int32_t l = SidePortal(t, 0), r = SidePortal(t, 1);
    t->portalLeft  = l >= 0 ? (uint16_t)l : PATH_NO_PORTAL;
    t->portalRight = r >= 0 ? (uint16_t)r : PATH_NO_PORTAL;
    if (l >= 0)
      b->portals[l].list[SIDE_RIGHT].insert(b->portals[l].list[SIDE_RIGHT].begin(), t);
    if (r >= 0)
      b->portals[r].list[SIDE_LEFT].insert(b->portals[r].list[SIDE_LEFT].begin(), t);
  }
  // The size is read anew on each pass, so a portal appended by a split below is reached later and
  // gets its right side finished then.
  for (size_t i = 0; i < b->portals.size(); ++i) {
    PortalEntry* e = &b->portals[i];
    if (b->error) {
      e->list[0].clear();
      e->list[1].clear();
      continue;
    }
    const bool left = !e->list[SIDE_LEFT].empty(), right = !e->list[SIDE_RIGHT].empty();
    if (left && right) {
      // Only a portal within one map may have trapezoids on both sides. The error also makes the
      // remaining passes just empty their lists.
      if (e->targetMap != b->map) {
        const Trapezoid* t = e->list[SIDE_RIGHT].front();
        LogMsg(2, "Failure: Dual-sided portal singleton at (%f, %f)", t->topLeftX, t->topY);
        b->error = true;
        continue;
      }
      // The new index must stay below PATH_NO_PORTAL, which marks a side without a portal.
      if (b->portals.size() >= PATH_NO_PORTAL) {
        LogMsg(2, "Path map %u: too many portals", b->map);
        b->error = true;
        continue;
      }
      PortalEntry copy;
      copy.targetMap         = e->targetMap;
      copy.id                = e->id;
      copy.flags             = e->flags;
      copy.list[SIDE_RIGHT]  = std::move(e->list[SIDE_RIGHT]);
      e->list[SIDE_RIGHT].clear();
      // The copy will stand at this index, so its trapezoids are pointed at it before the push.
      const uint16_t index = (uint16_t)b->portals.size();
      for (Trapezoid* t : copy.list[SIDE_RIGHT])
        t->portalLeft = index;
      // The low two bits pick the half that the search may not pass: 1 closes the copy, which
      // holds the right side, and 2 the original with the left side. With other values both halves
      // keep the flags.
      const uint8_t closing = e->flags & 3;
      if (closing == 1)
        copy.flags = PATH_PORTAL_SEARCH_CLOSED;
      else if (closing == 2)
        e->flags = PATH_PORTAL_SEARCH_CLOSED;
      b->portals.push_back(std::move(copy));
      // push_back may have moved the array, which leaves the old pointer dangling.
      e = &b->portals[i];
      FinishSide(b, (uint32_t)i, SIDE_LEFT);
    } else if (left || right) {
      FinishSide(b, (uint32_t)i, left ? SIDE_LEFT : SIDE_RIGHT);
    }
  }
}

}  // namespace IBuild
}  // namespace IPath
