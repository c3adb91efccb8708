// The path map builder: the trapezoidal decomposition of one walkable plane
// from its outline segments (inserted in their given order, each cut first
// against the earlier ones), its point-location graph, the clean-up of
// zero-height trapezoids and of regions no seed reaches, and the writing of
// the path map's ten sub-fields. Every rule here changes written bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathbuilder.h"
#include "engine/map/path/pathint.h"

namespace IPath {
namespace IBuild {

size_t VertexKeyHash::operator()(const VertexKey& k) const {
  uint8_t bytes[16];
  memcpy(bytes, &k.x, 8);
  memcpy(bytes + 8, &k.y, 8);
  return HashBytes(bytes, 16);
}

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

double CutKey(double v) { return std::trunc(v / 0.01) * 0.01; }

bool SamePoint(double ax, double ay, double bx, double by) { return ax == bx && ay == by; }
// Point order of the decomposition: by y, equal y by x.
bool LexBelow(double px, double py, double qx, double qy) { return py < qy || (py == qy && px < qx); }
}  // namespace

VertexKey KeyOf(double x, double y) { return {CutKey(x), CutKey(y)}; }

void AddVertex(Builder* b, double x, double y) {
  const VertexKey key = KeyOf(x, y);
  if (b->vertexIndex.count(key))
    return;
  b->vertexIndex.emplace(key, (uint32_t)b->vertices.size());
  b->vertices.push_back({x, y});
}

Node* NewNode(Builder* b, uint8_t kind) {
  b->nodeStore.push_back(Node{});
  Node* n = &b->nodeStore.back();
  n->kind = kind;
  n->id   = ++b->nodeCounter;
  return n;
}

Trapezoid* NewTrapezoid(Builder* b) {
  b->trapezoidStore.push_back(Trapezoid{});
  Trapezoid* t   = &b->trapezoidStore.back();
  t->id          = b->trapezoidIds++;
  t->portalLeft  = PATH_NO_PORTAL;
  t->portalRight = PATH_NO_PORTAL;
  t->live        = true;
  t->sink        = NewNode(b, NODE_SINK);
  t->sink->trapezoid = t;
  b->list.push_back(t);
  return t;
}

void FreeTrapezoid(Builder*, Trapezoid* t) { t->live = false; }

double PieceXAt(const Piece& p, double y) {
  if (y == p.ay)
    return p.ax;
  if (y == p.by)
    return p.bx;
  if (p.vy == 0.0)
    return p.ax;
  return p.ax + (y - p.ay) / p.vy * p.vx;
}

double SideX(const Piece* p, double y, bool left) {
  if (!p)
    return left ? -kInf : kInf;
  return PieceXAt(*p, y);
}

// A side's x where a trapezoid is split at the point (x, y). A horizontal
// side bounds only zero-height trapezoids, which stand between points of its
// line in the order of the sweep (y, then x): there the side lies at the
// point itself, not at one of its ends; an end taken instead gave the part
// beyond the point an edge along the wall, linked across it.
double SideXAtPoint(const Piece* p, double x, double y, bool left) {
  if (p && p->vy == 0.0 && y == p->ay)
    return std::clamp(x, std::min(p->ax, p->bx), std::max(p->ax, p->bx));
  return SideX(p, y, left);
}

// On or left of a piece: (P.y - A.y) dx - (P.x - A.x) dy <= 0.
static bool OnOrLeft(const Piece& p, double x, double y) { return (y - p.ay) * p.vx - (x - p.ax) * p.vy <= 0.0; }

Trapezoid* Locate(Builder* b, double x, double y) {
  Node* n = b->root;
  for (uint32_t steps = 0; n && steps < (1u << 24); ++steps) {
    switch (n->kind) {
      case NODE_SINK:
        return n->trapezoid;
      case NODE_Y:
        n = (y > n->y || (y == n->y && x >= n->x)) ? n->child[0] : n->child[1];
        break;
      default:
        n = OnOrLeft(*n->piece, x, y) ? n->child[0] : n->child[1];
        break;
    }
  }
  return nullptr;
}

void ReplaceLink(Trapezoid** links, Trapezoid* from, Trapezoid* to) {
  for (int i = 0; i < 2; ++i)
    if (links[i] == from)
      links[i] = to;
  if (!links[0] && links[1]) {
    links[0] = links[1];
    links[1] = nullptr;
  }
}

Trapezoid* SplitAtPoint(Builder* b, Trapezoid* t, double x, double y, Trapezoid** upperOut) {
  Trapezoid* u = NewTrapezoid(b);
  Trapezoid* d = NewTrapezoid(b);
  for (Trapezoid* p : {u, d}) {
    p->left         = t->left;
    p->right        = t->right;
    p->portalCut[0] = t->portalCut[0];
    p->portalCut[1] = t->portalCut[1];
  }
  const double lx = SideXAtPoint(t->left, x, y, true), rx = SideXAtPoint(t->right, x, y, false);
  u->topX = t->topX, u->topY = t->topY, u->topLeftX = t->topLeftX, u->topRightX = t->topRightX;
  u->bottomX = x, u->bottomY = y, u->bottomLeftX = lx, u->bottomRightX = rx;
  d->topX = x, d->topY = y, d->topLeftX = lx, d->topRightX = rx;
  d->bottomX = t->bottomX, d->bottomY = t->bottomY, d->bottomLeftX = t->bottomLeftX,
  d->bottomRightX = t->bottomRightX;
  u->above[0] = t->above[0], u->above[1] = t->above[1];
  for (Trapezoid* n : t->above)
    if (n)
      ReplaceLink(n->below, t, u);
  u->below[0] = d;
  d->above[0] = u;
  d->below[0] = t->below[0], d->below[1] = t->below[1];
  for (Trapezoid* n : t->below)
    if (n)
      ReplaceLink(n->above, t, d);
  Node* node     = t->sink;
  node->kind     = NODE_Y;
  node->trapezoid = nullptr;
  node->x        = x;
  node->y        = y;
  node->child[0] = u->sink;
  node->child[1] = d->sink;
  FreeTrapezoid(b, t);
  if (upperOut)
    *upperOut = u;
  return d;
}

namespace {

// The neighbour above (below) that the piece runs into: with two, the one on
// the piece's side of the vertex that divides them, by the same side test
// the query graph's X nodes make (a horizontal piece by its x there).
bool PassesRightOf(const Piece& p, double vx, double vy, double xAtVertex) {
  if (p.vy == 0.0)
    return xAtVertex >= vx;
  return OnOrLeft(p, vx, vy);
}
Trapezoid* NextAbove(const Trapezoid* t, const Piece& p) {
  if (!t->above[1])
    return t->above[0];
  return PassesRightOf(p, t->topX, t->topY, PieceXAt(p, t->topY)) ? t->above[1] : t->above[0];
}
Trapezoid* NextBelow(const Trapezoid* t, const Piece& p) {
  if (!t->below[1])
    return t->below[0];
  // Near the lower end: a horizontal piece is at B.x there.
  const double x = t->bottomY == p.by ? p.bx : PieceXAt(p, t->bottomY);
  return PassesRightOf(p, t->bottomX, t->bottomY, x) ? t->below[1] : t->below[0];
}

double TopWidth(const Trapezoid* t) { return t->topRightX - t->topLeftX; }
double BottomWidth(const Trapezoid* t) { return t->bottomRightX - t->bottomLeftX; }

// Hands the old trapezoid's neighbours on one side (above or below) to its
// left and right parts at an end of the crossed chain.
void LinkEnd(Trapezoid* o, Trapezoid* l, Trapezoid* r, bool above) {
  Trapezoid** nb = above ? o->above : o->below;
  Trapezoid*  n0 = nb[0];
  Trapezoid*  n1 = nb[1];
  auto side = [above](Trapezoid* t) { return above ? t->above : t->below; };
  auto back = [above](Trapezoid* t) { return above ? t->below : t->above; };
  const double wl = above ? TopWidth(l) : BottomWidth(l);
  const double wr = above ? TopWidth(r) : BottomWidth(r);
  const bool   lw = !(wl <= kEqual), rw = !(wr <= kEqual);
  if (lw && rw) {
    if (n1) {
      side(l)[0] = n0;
      side(r)[0] = n1;
      ReplaceLink(back(n0), o, l);
      ReplaceLink(back(n1), o, r);
    } else if (n0) {
      Trapezoid** bk = back(n0);
      side(l)[0]     = n0;
      if (bk[0] == o && !bk[1]) {
        bk[0]      = l;
        bk[1]      = r;
        side(r)[0] = n0;
      } else {
        ReplaceLink(bk, o, l);
      }
    }
    return;
  }
  Trapezoid* keep = lw ? l : rw ? r : nullptr;
  if (keep) {
    side(keep)[0] = n0;
    side(keep)[1] = n1;
  }
  for (Trapezoid* n : {n0, n1})
    if (n)
      ReplaceLink(back(n), o, keep);
}

}  // namespace

}  // namespace IBuild
}  // namespace IPath

using namespace IPath::IBuild;

namespace {

void InsertPiece(Builder* b, Piece* piece) {
  const Piece& p = *piece;
  // The trapezoid the piece leaves its upper end into. An end on the inside
  // of a horizontal wall (a cut where the piece meets it) has a trapezoid
  // under the wall's line with nothing above: that one holds the end.
  Trapezoid* t = Locate(b, p.ax + 0.1 * p.vx, p.ay + 0.1 * p.vy);
  for (uint32_t guard = 0; t && LexBelow(t->topX, t->topY, p.ax, p.ay); ++guard) {
    Trapezoid* next = guard < b->list.size() ? NextAbove(t, p) : nullptr;
    if (!next && t->topY == p.ay)
      break;
    t = next;
  }
  if (!t) {
    b->error = true;
    return;
  }
  if (!SamePoint(t->topX, t->topY, p.ax, p.ay) && !LexBelow(t->topX, t->topY, p.ax, p.ay))
    SplitAtPoint(b, t, p.ax, p.ay, nullptr);
  // The trapezoid it enters its lower end from.
  Trapezoid* lo = Locate(b, p.bx - 0.1 * p.vx, p.by - 0.1 * p.vy);
  for (uint32_t guard = 0; lo && LexBelow(p.bx, p.by, lo->bottomX, lo->bottomY); ++guard) {
    Trapezoid* next = guard < b->list.size() ? NextBelow(lo, p) : nullptr;
    if (!next && lo->bottomY == p.by)
      break;
    lo = next;
  }
  if (!lo) {
    b->error = true;
    return;
  }
  if (!SamePoint(lo->bottomX, lo->bottomY, p.bx, p.by) && !LexBelow(p.bx, p.by, lo->bottomX, lo->bottomY))
    SplitAtPoint(b, lo, p.bx, p.by, &lo);
  // The crossed trapezoids from B up to A.
  std::vector<Trapezoid*> chain{lo};
  auto reachesA = [&](const Trapezoid* q) {
    return SamePoint(q->topX, q->topY, p.ax, p.ay) ||
           (q->topY == p.ay && LexBelow(q->topX, q->topY, p.ax, p.ay) && !q->above[0]);
  };
  while (!reachesA(chain.back())) {
    Trapezoid* next = NextAbove(chain.back(), p);
    if (!next || chain.size() > b->list.size()) {
      b->error = true;
      return;
    }
    chain.push_back(next);
  }
  const size_t            n = chain.size();
  std::vector<Trapezoid*> L(n), R(n);
  for (size_t i = 0; i < n; ++i) {
    Trapezoid* o = chain[i];
    Trapezoid* l = NewTrapezoid(b);
    Trapezoid* r = NewTrapezoid(b);
    // The piece's x at the part's top and bottom: at the chain's ends its
    // own end points (a horizontal piece runs from A.x at the top of its
    // zero-height trapezoid to B.x at the bottom).
    const double ptx = i == n - 1 ? p.ax : PieceXAt(p, o->topY);
    const double pbx = i == 0 ? p.bx : PieceXAt(p, o->bottomY);
    for (Trapezoid* q : {l, r}) {
      q->topX = o->topX, q->topY = o->topY, q->bottomX = o->bottomX, q->bottomY = o->bottomY;
      q->portalCut[0] = q->portalCut[1] = false;
    }
    l->left = o->left, l->right = piece, l->portalCut[0] = o->portalCut[0];
    l->topLeftX = o->topLeftX, l->topRightX = ptx, l->bottomLeftX = o->bottomLeftX, l->bottomRightX = pbx;
    r->left = piece, r->right = o->right, r->portalCut[1] = o->portalCut[1];
    r->topLeftX = ptx, r->topRightX = o->topRightX, r->bottomLeftX = pbx, r->bottomRightX = o->bottomRightX;
    L[i] = l;
    R[i] = r;
  }
  LinkEnd(chain[0], L[0], R[0], false);
  LinkEnd(chain[n - 1], L[n - 1], R[n - 1], true);
  for (size_t i = 0; i + 1 < n; ++i) {
    Trapezoid* o = chain[i];
    Trapezoid* u = chain[i + 1];
    // The vertex on the line between them lies on one side of the piece: the
    // parts on the other side meet directly.
    const bool  vertexLeft = o->topX < PieceXAt(p, o->topY);
    auto&       direct     = vertexLeft ? R : L;
    auto&       other      = vertexLeft ? L : R;
    direct[i]->above[0]     = direct[i + 1];
    direct[i + 1]->below[0] = direct[i];
    for (int k = 0; k < 2; ++k) {
      Trapezoid* a = o->above[k];
      if (a == u)
        other[i]->above[k] = other[i + 1];
      else if ((other[i]->above[k] = a))
        ReplaceLink(a->below, o, other[i]);
      Trapezoid* d = u->below[k];
      if (d == o)
        other[i + 1]->below[k] = other[i];
      else if ((other[i + 1]->below[k] = d))
        ReplaceLink(d->above, u, other[i + 1]);
    }
  }
  // Edges 0.01 wide or less join nothing.
  for (auto* parts : {&L, &R}) {
    for (Trapezoid* q : *parts) {
      if (TopWidth(q) <= kEqual) {
        for (Trapezoid* a : q->above)
          if (a)
            ReplaceLink(a->below, q, nullptr);
        q->above[0] = q->above[1] = nullptr;
      }
      if (BottomWidth(q) <= kEqual) {
        for (Trapezoid* d : q->below)
          if (d)
            ReplaceLink(d->above, q, nullptr);
        q->below[0] = q->below[1] = nullptr;
      }
    }
  }
  // Parts with the same sides, one on the other, become one.
  for (auto* parts : {&L, &R}) {
    std::vector<Trapezoid*>& v   = *parts;
    Trapezoid*               cur = v[0];
    for (size_t i = 1; i < n; ++i) {
      Trapezoid* q = v[i];
      if (cur->left == q->left && cur->right == q->right && cur->above[0] == q && !cur->above[1] &&
          q->below[0] == cur && !q->below[1]) {
        cur->above[0] = q->above[0], cur->above[1] = q->above[1];
        for (Trapezoid* a : q->above)
          if (a)
            ReplaceLink(a->below, q, cur);
        cur->topX = q->topX, cur->topY = q->topY, cur->topLeftX = q->topLeftX, cur->topRightX = q->topRightX;
        q->sink->kind      = NODE_SINK;
        q->sink->trapezoid = nullptr;
        FreeTrapezoid(b, q);
        v[i] = cur;
      } else {
        cur = q;
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Node* node      = chain[i]->sink;
    node->kind      = NODE_X;
    node->trapezoid = nullptr;
    node->piece     = piece;
    node->child[0]  = L[i]->sink;
    node->child[1]  = R[i]->sink;
    FreeTrapezoid(b, chain[i]);
  }
}

void InsertSegment(Builder* b, PathBsp* bsp, const PathSegment& s, std::vector<PathCut>* cuts) {
  PathSegment clipped;
  PathBspCut(bsp, s, &clipped, cuts);
  if (cuts->empty())
    return;
  std::vector<std::pair<double, double>> points;
  for (const PathCut& c : *cuts) {
    // Where an earlier segment gives the point exactly (its end, its line's
    // y or x), the point is taken from it: A + t v can round off a wall's
    // line and leave the piece's end on its far side.
    const double x = c.exact ? c.x : s.startX + c.t * s.vectorX;
    const double y = c.exact ? c.y : s.startY + c.t * s.vectorY;
    if (c.flag == 1)
      AddVertex(b, x, y);
    points.push_back({x, y});
  }
  for (size_t i = 0; i + 1 < points.size() && !b->error; ++i) {
    if (PathBspCovered(bsp, ((*cuts)[i].t + (*cuts)[i + 1].t) / 2))
      continue;
    Piece piece;
    piece.ax = points[i].first, piece.ay = points[i].second;
    piece.bx = points[i + 1].first, piece.by = points[i + 1].second;
    piece.vx = piece.bx - piece.ax, piece.vy = piece.by - piece.ay;
    piece.portal = s.portal;
    if (piece.vx == 0.0 && piece.vy == 0.0)
      continue;
    b->pieces.push_back(piece);
    InsertPiece(b, &b->pieces.back());
  }
}

bool Degenerate(const Node* n) {
  if (!n || n->kind != NODE_SINK || !n->trapezoid)
    return false;
  const Trapezoid* t = n->trapezoid;
  return t->topY == t->bottomY && !t->above[1] && !t->below[1] && !(t->left && t->left->portal >= 0) &&
         !(t->right && t->right->portal >= 0);
}

// One pass of the removal of zero-height trapezoids; true when it removed any.
bool RemoveDegenerate(Builder* b) {
  std::vector<Trapezoid*> removed;
  std::vector<Node*>      stack;
  std::vector<Node*>      visited;
  if (b->root && b->root->kind != NODE_SINK)
    stack.push_back(b->root);
  auto firstKept = [](Trapezoid* t, bool down) {
    for (uint32_t guard = 0; t && guard < 1000000; ++guard) {
      if (!Degenerate(t->sink))
        return t->sink;
      t = down ? t->below[0] : t->above[0];
    }
    return (Node*)nullptr;
  };
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->marks & MARK_VISITED)
      continue;
    n->marks |= MARK_VISITED;
    visited.push_back(n);
    for (int k = 0; k < 2; ++k) {
      Node* c = n->child[k];
      if (Degenerate(c)) {
        Trapezoid* t = c->trapezoid;
        if (std::find(removed.begin(), removed.end(), t) == removed.end())
          removed.push_back(t);
        n->child[k] = n->kind == NODE_Y ? firstKept(k == 0 ? t->below[0] : t->above[0], k == 0) : nullptr;
        c = n->child[k];
      }
      if (c && c->kind != NODE_SINK)
        stack.push_back(c);
    }
  }
  for (Node* n : visited)
    n->marks &= (uint8_t)~MARK_VISITED;
  for (Trapezoid* t : removed) {
    Trapezoid* up   = t->above[0];
    Trapezoid* down = t->below[0];
    if (up)
      ReplaceLink(up->below, t, down);
    if (down)
      ReplaceLink(down->above, t, up);
    t->sink->trapezoid = nullptr;
    FreeTrapezoid(b, t);
  }
  return !removed.empty();
}

// Keeps the regions that hold a seed; false when none is left.
void PruneUnreached(Builder* b) {
  std::vector<Trapezoid*> queue;
  for (const PathBuildSeed& s : b->seeds) {
    Trapezoid* t = Locate(b, s.x, s.y);
    if (t && !t->reached) {
      t->reached = true;
      queue.push_back(t);
    }
  }
  while (!queue.empty()) {
    Trapezoid* t = queue.back();
    queue.pop_back();
    for (Trapezoid* n : {t->above[0], t->above[1], t->below[0], t->below[1]})
      if (n && !n->reached) {
        n->reached = true;
        queue.push_back(n);
      }
  }
  // Post-order over the graph: a node whose subtree reaches no kept sink dies.
  struct Frame {
    Node* node;
    int   stage;
  };
  std::vector<Frame> stack;
  std::vector<Node*> visited;
  auto               reachable = [](Node* n) {
    return n && (n->marks & MARK_REACHED);
  };
  if (b->root)
    stack.push_back({b->root, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    Node*  n = f.node;
    if (f.stage == 0) {
      if (n->marks & MARK_VISITED) {
        stack.pop_back();
        continue;
      }
      n->marks |= MARK_VISITED;
      visited.push_back(n);
      if (n->kind == NODE_SINK) {
        if (n->trapezoid && n->trapezoid->reached)
          n->marks |= MARK_REACHED;
        stack.pop_back();
        continue;
      }
      f.stage = 1;
      for (Node* c : n->child)
        if (c)
          stack.push_back({c, 0});
      continue;
    }
    for (Node*& c : n->child)
      if (c && !reachable(c))
        c = nullptr;
    if (n->child[0] || n->child[1])
      n->marks |= MARK_REACHED;
    stack.pop_back();
  }
  for (Node* n : visited)
    n->marks &= (uint8_t)~MARK_VISITED;
  if (b->root && !reachable(b->root))
    b->root = nullptr;
  for (Trapezoid* t : b->list)
    if (t->live && !t->reached)
      FreeTrapezoid(b, t);
}

void Put32(CArray<uint8_t>* out, uint32_t v) {
  const uint8_t bytes[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  out->Add(4, bytes);
}
void Put16(CArray<uint8_t>* out, uint32_t v) {
  const uint8_t bytes[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
  out->Add(2, bytes);
}
void PutFloat(CArray<uint8_t>* out, double v) {
  const float f = (float)v;
  uint32_t    u;
  memcpy(&u, &f, 4);
  Put32(out, u);
}
void BeginField(CArray<uint8_t>* out, uint8_t tag, uint32_t length) {
  out->Add(tag);
  Put32(out, length);
}

uint32_t NodeRef(const Node* n) { return n ? n->number : PATH_INDEX_NONE; }

bool VertexOf(const Builder& b, double x, double y, uint32_t* index) {
  auto it = b.vertexIndex.find(KeyOf(x, y));
  if (it == b.vertexIndex.end())
    return false;
  *index = it->second;
  return true;
}

bool Write(Builder* b, CArray<uint8_t>* out) {
  std::vector<Trapezoid*> traps;
  for (Trapezoid* t : b->list)
    if (t->live) {
      t->number = (uint32_t)traps.size();
      traps.push_back(t);
    }
  for (Trapezoid* t : traps) {
    if (!std::isfinite(t->topLeftX) || !std::isfinite(t->topRightX) || !std::isfinite(t->bottomLeftX) ||
        !std::isfinite(t->bottomRightX) || !std::isfinite(t->topY) || !std::isfinite(t->bottomY)) {
      LogMsg(2, "Failure: Infinite trapezoid bounds");
      b->error = true;
      return false;
    }
  }
  // Depth-first numbering: the child pushed last is visited first.
  std::vector<Node*> order[3];
  std::vector<Node*> stack;
  if (b->root)
    stack.push_back(b->root);
  const uint32_t firsts[3] = {FIRST_X_NODE_INDEX, FIRST_Y_NODE_INDEX, FIRST_SINK_NODE_INDEX};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->marks & MARK_NUMBERED)
      continue;
    n->marks |= MARK_NUMBERED;
    n->number = firsts[n->kind] + (uint32_t)order[n->kind].size();
    order[n->kind].push_back(n);
    if (n->kind != NODE_SINK)
      for (Node* c : n->child)
        if (c && !(c->marks & MARK_NUMBERED))
          stack.push_back(c);
  }
  for (const Node* n : order[NODE_SINK])
    if (!n->trapezoid || !n->trapezoid->live) {
      LogMsg(2, "Path map %u: a query node names a removed trapezoid", b->map);
      return false;
    }

  // Counts.
  BeginField(out, 0, 32);
  const uint32_t counts[8] = {(uint32_t)b->seeds.size(),         (uint32_t)b->vertices.size(),
                              (uint32_t)traps.size(),            (uint32_t)order[NODE_X].size(),
                              (uint32_t)order[NODE_Y].size(),    (uint32_t)order[NODE_SINK].size(),
                              (uint32_t)b->portals.size(),       (uint32_t)b->references.size()};
  for (uint32_t c : counts)
    Put32(out, c);
  BeginField(out, 11, 16 * counts[0]);
  for (const PathBuildSeed& s : b->seeds) {
    PutFloat(out, s.x);
    PutFloat(out, s.y);
  }
  BeginField(out, 1, 8 * counts[1]);
  for (const auto& v : b->vertices) {
    PutFloat(out, v.first);
    PutFloat(out, v.second);
  }
  BeginField(out, 2, PATH_TRAPEZOID_BYTES * counts[2]);
  for (const Trapezoid* t : traps) {
    for (const Trapezoid* n : {t->above[0], t->above[1], t->below[0], t->below[1]})
      Put32(out, n && n->live ? n->number : PATH_INDEX_NONE);
    Put16(out, t->portalLeft);
    Put16(out, t->portalRight);
    const double bottom = t->bottomY, top = std::max(t->topY, bottom);
    PutFloat(out, top);
    PutFloat(out, bottom);
    PutFloat(out, t->topLeftX);
    PutFloat(out, std::max(t->topRightX, t->topLeftX));
    PutFloat(out, t->bottomLeftX);
    PutFloat(out, std::max(t->bottomRightX, t->bottomLeftX));
  }
  BeginField(out, 3, 1);
  out->Add(b->root ? b->root->kind : (uint8_t)NODE_SINK);
  BeginField(out, 4, PATH_XNODE_BYTES * counts[3]);
  for (const Node* n : order[NODE_X]) {
    uint32_t a = 0, c = 0;
    if (!VertexOf(*b, n->piece->ax, n->piece->ay, &a) || !VertexOf(*b, n->piece->bx, n->piece->by, &c)) {
      LogMsg(2, "Path map %u: a segment's end has no vertex", b->map);
      return false;
    }
    Put32(out, a);
    Put32(out, c);
    Put32(out, NodeRef(n->child[0]));
    Put32(out, NodeRef(n->child[1]));
  }
  BeginField(out, 5, PATH_YNODE_BYTES * counts[4]);
  for (const Node* n : order[NODE_Y]) {
    uint32_t v = 0;
    if (!VertexOf(*b, n->x, n->y, &v)) {
      LogMsg(2, "Path map %u: a split point has no vertex", b->map);
      return false;
    }
    Put32(out, v);
    Put32(out, NodeRef(n->child[0]));
    Put32(out, NodeRef(n->child[1]));
  }
  BeginField(out, 6, PATH_SINK_BYTES * counts[5]);
  for (const Node* n : order[NODE_SINK])
    Put32(out, n->trapezoid->number);
  BeginField(out, 10, 4 * counts[7]);
  for (const Trapezoid* t : b->references)
    Put32(out, t->number);
  BeginField(out, 9, PATH_PORTAL_BYTES * counts[6]);
  for (const PortalEntry& e : b->portals) {
    Put16(out, e.count);
    Put16(out, e.first);
    Put16(out, e.targetMap);
    Put16(out, e.id);
    out->Add(e.flags);
  }
  return true;
}

}  // namespace

bool PathBuildMap(uint32_t, uint32_t mapIndex, uint32_t segmentCount, const PathSegment* segments,
                  uint32_t portalCount, const PathPortalDef* portals, uint32_t seedCount, const PathBuildSeed* seeds,
                  CMsProgress* progress, PathPortalExtentTable* extents, CArray<uint8_t>* out) {
  out->SetGrowStep(131072);
  Builder b;
  b.map     = mapIndex;
  b.extents = extents;
  // Decomposition.
  if (progress)
    MsProgressPushTask(progress, 0.8f);
  Trapezoid* all = NewTrapezoid(&b);
  all->topX = all->topY = kInf;
  all->bottomX = all->bottomY = -kInf;
  all->topLeftX = all->bottomLeftX = -kInf;
  all->topRightX = all->bottomRightX = kInf;
  b.root     = all->sink;
  PathBsp*             bsp = PathBspCreate(mapIndex);
  std::vector<PathCut> cuts;
  for (uint32_t i = 0; i < segmentCount && !b.error; ++i) {
    PathSegment s = segments[i];
    if (s.portal >= 0 && (uint32_t)s.portal >= portalCount) {
      LogMsg(2, "Path map %u: segment %u names portal %d of %u", mapIndex, i, s.portal, portalCount);
      b.error = true;
      break;
    }
    InsertSegment(&b, bsp, s, &cuts);
  }
  PathBspDestroy(bsp);
  if (progress)
    MsProgressPopTask(progress);
  if (b.error) {
    LogMsg(2, "Path map %u: the decomposition failed", mapIndex);
    return false;
  }
  // Seeds and clean-up.
  if (progress)
    MsProgressPushTask(progress, 0.1f);
  b.seeds.assign(seeds, seeds + seedCount);
  while (RemoveDegenerate(&b)) {
  }
  PruneUnreached(&b);
  if (progress)
    MsProgressPopTask(progress);
  // Portals.
  if (progress)
    MsProgressPushTask(progress, 0.1f);
  b.portals.resize(portalCount);
  for (uint32_t i = 0; i < portalCount; ++i) {
    b.portals[i].targetMap = portals[i].targetMap;
    b.portals[i].id        = portals[i].id;
    b.portals[i].flags     = portals[i].direction;
  }
  BuildPortals(&b);
  if (progress)
    MsProgressPopTask(progress);
  if (b.error)
    return false;
  // A path map with nothing kept has no root for the import to read.
  if (!b.root) {
    LogMsg(2, "Path map %u: no seed lies in a walkable region", mapIndex);
    return false;
  }
  const uint32_t start = out->Count();
  if (!Write(&b, out)) {
    out->SetCount(start);
    return false;
  }
  return true;
}
