// The segment cutting tree: each new segment of a path map is cut where it
// crosses, touches or runs along the segments inserted before it, then
// stored below every node whose half-planes it reaches. All tests are exact.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "engine/map/path/pathbuildint.h"

struct PathBspNode {
  double       ax, ay, bx, by, vx, vy;
  uint32_t     flag;  // 1: the segment carries a portal
  PathBspNode* child[2];  // [0] right of the segment, [1] left
};

struct PathBspRange {
  double t0, t1;
};

struct PathBsp {
  std::vector<PathBspNode**> slots;
  std::vector<PathBspRange>  ranges;  // sorted by t0, disjoint
  uint32_t                   map = 0;
  PathBspNode*               root = nullptr;
  std::vector<PathBspNode*>  nodes;  // every node, freed with the tree
  struct Visit {
    PathBspNode* node;
    bool         store;  // the segment is stored in this subtree
  };
  std::vector<Visit>         stack;
  std::vector<PathCut>       work;
};

PathBsp* PathBspCreate(uint32_t mapIndex) {
  PathBsp* tree = new PathBsp;
  tree->map     = mapIndex;
  return tree;
}

void PathBspDestroy(PathBsp* tree) {
  if (!tree)
    return;
  for (PathBspNode* n : tree->nodes)
    delete n;
  delete tree;
}

namespace {

// Merges [t0, t1] into the sorted range list.
void AddRange(std::vector<PathBspRange>* ranges, double t0, double t1) {
  auto it = ranges->begin();
  while (it != ranges->end() && it->t1 < t0)
    ++it;
  // Overlapping ranges from here on are merged into one.
  auto last = it;
  while (last != ranges->end() && last->t0 <= t1) {
    t0 = std::min(t0, last->t0);
    t1 = std::max(t1, last->t1);
    ++last;
  }
  it = ranges->erase(it, last);
  ranges->insert(it, PathBspRange{t0, t1});
}

void SetFlag(std::vector<PathCut>* work, double t) {
  for (PathCut& c : *work)
    if (c.t == t)
      c.flag = 0;
}

}  // namespace

void PathBspCut(PathBsp* tree, const PathSegment& s, PathSegment* clipped, std::vector<PathCut>* cuts) {
  ASSERTMSG(s.vectorX != 0.0 || s.vectorY != 0.0, "segment->vector.x || segment->vector.y");
  cuts->clear();
  tree->slots.clear();
  tree->ranges.clear();
  tree->work.clear();
  tree->work.push_back({0.0, 1, true, s.startX, s.startY});
  tree->work.push_back({1.0, 1, true, s.endX, s.endY});
  const double dx = s.vectorX, dy = s.vectorY;
  if (!tree->root) {
    tree->slots.push_back(&tree->root);
  } else {
    // The segment is stored (its insertion slots recorded) only in the
    // subtrees of the half-planes it has points in: one lying on a node's
    // line, or touching it from one side, goes to one child. Copies in both
    // children add nothing that a later segment would not find on its way
    // (any segment that touches the line searches both), yet a run of
    // collinear segments would double the tree with each one.
    tree->stack.clear();
    tree->stack.push_back({tree->root, true});
    while (!tree->stack.empty()) {
      PathBspNode* n     = tree->stack.back().node;
      bool         store = tree->stack.back().store;
      tree->stack.pop_back();
      while (n) {
        const double ex = n->vx, ey = n->vy;
        const double k  = dx * ey - dy * ex;
        bool         both = false;
        if (k != 0.0) {
          const double wx = n->ax - s.startX, wy = n->ay - s.startY;
          const double u  = (wx * ey - wy * ex) / k;
          const double v  = (wx * dy - wy * dx) / k;
          const bool   vEnd = v == 0.0 || v == 1.0;
          if (u == 0.0 && vEnd)
            SetFlag(&tree->work, 0.0);
          else if (u == 1.0 && vEnd)
            SetFlag(&tree->work, 1.0);
          if (u > 0.0 && u < 1.0) {
            if (vEnd) {
              tree->work.push_back({u, 0, true, v == 0.0 ? n->ax : n->bx, v == 0.0 ? n->ay : n->by});
            } else if (v > 0.0 && v < 1.0) {
              PathCut c{u, 1, false, s.startX + u * dx, s.startY + u * dy};
              if (ey == 0.0)
                c.y = n->ay, c.exact = true;
              if (ex == 0.0)
                c.x = n->ax, c.exact = true;
              tree->work.push_back(c);
            }
            both = true;
          }
        } else if ((n->ax - s.startX) * dy == (n->ay - s.startY) * dx) {
          if ((s.startX == n->ax && s.startY == n->ay) || (s.startX == n->bx && s.startY == n->by))
            SetFlag(&tree->work, 0.0);
          if ((s.endX == n->ax && s.endY == n->ay) || (s.endX == n->bx && s.endY == n->by))
            SetFlag(&tree->work, 1.0);
          double t0, t1;
          if (std::fabs(dy) >= std::fabs(dx)) {
            t0 = (n->ay - s.startY) / dy;
            t1 = (n->by - s.startY) / dy;
          } else {
            t0 = (n->ax - s.startX) / dx;
            t1 = (n->bx - s.startX) / dx;
          }
          // The ends of N in the order along S.
          double p0x = n->ax, p0y = n->ay, p1x = n->bx, p1y = n->by;
          if (t0 > t1) {
            std::swap(t0, t1);
            std::swap(p0x, p1x);
            std::swap(p0y, p1y);
          }
          if (t0 > 0.0 && t0 < 1.0)
            tree->work.push_back({t0, 0, true, p0x, p0y});
          if (t1 > 0.0) {
            if (t1 < 1.0)
              tree->work.push_back({t1, 0, true, p1x, p1y});
            if (t0 < 1.0)
              AddRange(&tree->ranges, t0, t1);
          }
        }
        // Which children the segment is stored in.
        bool storeIn[2] = {store, store};
        if (!both) {
          const double sa = ey * (s.startX - n->ax) - ex * (s.startY - n->ay);
          const double sb = ey * (s.endX - n->ax) - ex * (s.endY - n->ay);
          if (sa < 0.0 && sb < 0.0) {
            if (!n->child[0] && store)
              tree->slots.push_back(&n->child[0]);
            n = n->child[0];
            continue;
          }
          if (sa > 0.0 && sb > 0.0) {
            if (!n->child[1] && store)
              tree->slots.push_back(&n->child[1]);
            n = n->child[1];
            continue;
          }
          if (sa <= 0.0 && sb <= 0.0)
            storeIn[1] = false;  // on the line, or touching it from the right
          else if (sa >= 0.0 && sb >= 0.0)
            storeIn[0] = false;
        }
        // Into both children: the first is pushed, the second followed.
        if (n->child[0])
          tree->stack.push_back({n->child[0], storeIn[0]});
        else if (storeIn[0])
          tree->slots.push_back(&n->child[0]);
        if (!n->child[1] && storeIn[1])
          tree->slots.push_back(&n->child[1]);
        store = storeIn[1];
        n     = n->child[1];
      }
    }
    // Wholly on earlier segments: nothing to insert.
    for (const PathBspRange& r : tree->ranges) {
      if (r.t1 < 0.0)
        continue;
      if (r.t0 <= 0.0 && r.t1 >= 1.0)
        return;
      break;
    }
  }
  std::sort(tree->work.begin(), tree->work.end(), [](const PathCut& a, const PathCut& b) { return a.t < b.t; });
  for (const PathCut& c : tree->work) {
    bool inside = false;
    for (const PathBspRange& r : tree->ranges) {
      if (r.t1 > c.t) {
        inside = c.t > r.t0;
        break;
      }
    }
    if (inside)
      continue;
    if (!cuts->empty() && cuts->back().t == c.t) {
      PathCut& last = cuts->back();
      last.flag &= c.flag;
      if (!last.exact && c.exact)
        last.exact = true, last.x = c.x, last.y = c.y;
    } else {
      cuts->push_back(c);
    }
  }
  // A single point is nothing to insert.
  if (cuts->size() < 2) {
    cuts->clear();
    return;
  }
  const double tFirst = cuts->front().t, tLast = cuts->back().t;
  *clipped          = s;
  const PathCut& f = cuts->front();
  const PathCut& l = cuts->back();
  *clipped          = s;
  clipped->startX   = f.exact ? f.x : s.startX + tFirst * dx;
  clipped->startY   = f.exact ? f.y : s.startY + tFirst * dy;
  clipped->endX     = l.exact ? l.x : s.startX + tLast * dx;
  clipped->endY     = l.exact ? l.y : s.startY + tLast * dy;
  clipped->vectorX  = clipped->endX - clipped->startX;
  clipped->vectorY  = clipped->endY - clipped->startY;
  for (PathBspNode** slot : tree->slots) {
    PathBspNode* n = new PathBspNode{clipped->startX, clipped->startY, clipped->endX, clipped->endY,
                                     clipped->vectorX, clipped->vectorY, s.portal >= 0 ? 1u : 0u, {nullptr, nullptr}};
    tree->nodes.push_back(n);
    *slot = n;
  }
}

bool PathOrderSegment(double px, double py, double qx, double qy, PathSegment* out) {
  const bool swapped = qy > py || (qy == py && qx >= px);
  out->startX  = swapped ? qx : px;
  out->startY  = swapped ? qy : py;
  out->endX    = swapped ? px : qx;
  out->endY    = swapped ? py : qy;
  out->vectorX = out->endX - out->startX;
  out->vectorY = out->endY - out->startY;
  out->map     = 0;
  out->portal  = -1;
  return swapped;
}

bool PathBspCovered(const PathBsp* tree, double t) {
  for (const PathBspRange& r : tree->ranges)
    if (r.t0 < t && t < r.t1)
      return true;
  return false;
}
