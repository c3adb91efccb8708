// The line-of-sight build. Each placement's bounds on the map come from its
// model's solid corners in its world transform; the placements go into a
// two-dimensional tree whose nodes split in the middle, alternately on x and
// y, once they hold five or more and a new one covers at most a quarter of
// the node. The three buffers are written in one depth-first order: models
// and placements on first use, nodes before their children.
#include "engine/map/sight/sightbuild.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/mapchunk.h"
#include "engine/map/sight/sightint.h"

namespace {

// Builder sorts the placements into the tree in its constructor; Info and Write then only read
// that tree. Add turns a placement into an entry, and Insert, Split and Pass move entry numbers
// down the nodes, so one that straddles a split is listed in several nodes. Write must run its
// passes in order, models, placements, nodes and links, since the later ones store offsets or
// indices the earlier ones assigned. NONE marks what is not yet written and keeps shared models
// and entries from being written twice.
constexpr uint32_t NONE = 0xFFFFFFFFu;

// Filled at a model's first placement, so the corner search and its log lines run once however
// many placements share the model. The points of all kept solids are pooled, since only their
// common bounds matter.
struct Corners {
  bool                  made = false;
  bool                  any  = false;  // every kept solid has a corner
  std::vector<GrPoint3> points;
  std::vector<uint32_t> solids;  // the solids written (of at most 128 planes)
};

struct Entry {
  uint32_t placement;
  MathRect bounds;
  float    rows[3][4];  // world to model
};

// Nodes refer to each other by index, as the vector holding them moves when it grows. Both
// children are set or neither, and the axis follows from the depth: x at even depths, y at odd
// ones.
struct Node {
  MathRect              rect;
  float                 split;
  uint32_t              axis, depth;
  int32_t               child[2] = {-1, -1};
  std::vector<uint32_t> entries;
};

float Area(const MathRect& r) {
  ASSERTMSG(MathRectIsValid(r), "MathRectIsValid(rect)");
  return (r.x1 - r.x0) * (r.y1 - r.y0);
}

bool Finite(const std::vector<ModelCollisionPlane>& planes) {
  for (const ModelCollisionPlane& p : planes)
    if (!(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d)))
      return false;
  return true;
}

// The corners of every three planes of a solid that lie on or inside all of
// its planes.
void SolidCorners(const std::vector<ModelCollisionPlane>& p, std::vector<GrPoint3>* out) {
  // A cube of half size 10 has 20 triples; the 12 with two opposite faces have determinant 0 and
  // are skipped, the other 8 give its corners. Its faces x, y and z = 10 have d = -10 each, so the
  // right-hand sides are 10 and the corner is (10, 10, 10). Repeated points do no harm to the
  // bounds.
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t k = j + 1; k < n; ++k) {
        const double a[3][3] = {{p[i].a, p[i].b, p[i].c}, {p[j].a, p[j].b, p[j].c}, {p[k].a, p[k].b, p[k].c}};
        const double d[3]    = {-(double)p[i].d, -(double)p[j].d, -(double)p[k].d};
        double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        if (std::fabs(det) <= 0.01)
          continue;
        // Cramer's rule.
        double x = (d[0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (d[1] * a[2][2] - a[1][2] * d[2]) +
                    a[0][2] * (d[1] * a[2][1] - a[1][1] * d[2])) / det;
        double y = (a[0][0] * (d[1] * a[2][2] - a[1][2] * d[2]) - d[0] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * d[2] - d[1] * a[2][0])) / det;
        double z = (a[0][0] * (a[1][1] * d[2] - d[1] * a[2][1]) - a[0][1] * (a[1][0] * d[2] - d[1] * a[2][0]) +
                    d[0] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) / det;
        bool inside = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
        // A corner lies on its own three planes only up to rounding, so the test against all
        // planes allows 0.01 instead of 0.
        for (size_t m = 0; inside && m < n; ++m)
          inside = p[m].a * x + p[m].b * y + p[m].c * z + p[m].d <= 0.01;
        if (inside)
          out->push_back({(float)x, (float)y, (float)z});
      }
}

class Builder {
public:
  // Placements enter in input order, and the tree's shape depends on that order. The input vectors
  // are held by reference and must outlive the builder.
  Builder(const MathRect& rect, const std::vector<SightBuildModel>& models,
          const std::vector<SightBuildPlacement>& placements, SightBuildStats* stats)
      : models_(models), placements_(placements), corners_(models.size()), stats_(stats) {
    Node root;
    root.rect  = rect;
    root.axis  = 0;
    root.depth = 0;
    root.split = (rect.x0 + rect.x1) / 2;
    nodes_.push_back(root);
    for (uint32_t i = 0; i < placements.size(); ++i)
      Add(i);
  }

  // Nodes come out in order of creation, so low and high are positions in this list, while the
  // chunk is written depth first.
  void Info(std::vector<SightBuildNodeInfo>* out) const {
    out->clear();
    for (const Node& n : nodes_) {
      SightBuildNodeInfo info{n.depth, n.rect, n.split, n.child[0], n.child[1], {}};
      for (uint32_t e : n.entries)
        info.placements.push_back(entries_[e].placement);
      out->push_back(info);
    }
  }

  void Write(CArray<uint8_t>* out) {
    modelOffset_.assign(models_.size(), NONE);
    entryIndex_.assign(entries_.size(), NONE);
    std::vector<uint8_t> models, placements, nodes;
    WriteModels(0, &models);
    WritePlacements(0, &placements);
    nodeOffset_.assign(nodes_.size(), NONE);
    WriteNodes(0, &nodes);
    LinkNodes(0, &nodes);
    MapPut32(out, SIGHT_MAGIC);
    MapPut32(out, SIGHT_VERSION);
    Field(out, 0, nodes);
    Field(out, 1, placements);
    Field(out, 2, models);
    Field(out, 255, {});
  }

private:
  const Corners& ModelCorners(uint32_t model) {
    Corners& c = corners_[model];
    if (c.made)
      return c;
    c.made = true;
    c.any  = true;
    const auto& solids = models_[model].solids;
    for (uint32_t s = 0; s < solids.size(); ++s) {
      if (solids[s].planes.size() > SIGHT_BUILD_MAX_PLANES) {
        LogMsg(2, "Sight build: a solid of %u planes left out (model %u)", (unsigned)solids[s].planes.size(),
               model);
        if (stats_)
          ++stats_->bigSolids;
        continue;
      }
      if (!Finite(solids[s].planes)) {
        LogMsg(2, "Sight build: a solid with a plane not finite left out (model %u)", model);
        if (stats_)
          ++stats_->badPlanes;
        continue;
      }
      size_t before = c.points.size();
      SolidCorners(solids[s].planes, &c.points);
      // One kept solid without a corner, such as a single plane, rules out the whole model, not
      // just itself. Solids without planes are caught here too, which WriteModels relies on.
      if (c.points.size() == before)
        c.any = false;
      c.solids.push_back(s);
    }
    if (c.solids.empty())
      c.any = false;
    return c;
  }

  void Add(uint32_t index) {
    const SightBuildPlacement& p = placements_[index];
    if (p.model >= models_.size() || models_[p.model].solids.empty())
      return;
    const Corners& c = ModelCorners(p.model);
    if (!c.any) {
      if (stats_)
        ++stats_->noCorners;
      return;
    }
    Entry e;
    e.placement = index;
    float m[3][4];
    ModelComputePlacementRows(p.position, p.forward, p.up, p.scale, m[0], m[1], m[2]);
    // The ends start inverted so that the first corner sets both. fmin and fmax pass over NaN, so
    // coordinates that are all NaN leave these infinities standing and the finite test below
    // catches them too.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const GrPoint3& q : c.points) {
      float x = m[0][0] * q.x + m[0][1] * q.y + m[0][2] * q.z + m[0][3];
      float y = m[1][0] * q.x + m[1][1] * q.y + m[1][2] * q.z + m[1][3];
      x0 = std::fmin(x0, x), x1 = std::fmax(x1, x), y0 = std::fmin(y0, y), y1 = std::fmax(y1, y);
    }
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) {
      LogMsg(2, "Sight build: placement %u's bounds are not finite; left out", index);
      if (stats_)
        ++stats_->notFinite;
      return;
    }
    if (!Invert(m, e.rows)) {
      LogMsg(2, "Sight build: placement %u's transform cannot be inverted; left out", index);
      if (stats_)
        ++stats_->singular;
      return;
    }
    e.bounds = {x0, y0, x1, y1};
    entries_.push_back(e);
    if (stats_)
      ++stats_->inTree;
    Insert(0, (uint32_t)entries_.size() - 1);
  }

  // World to model by the adjugate; false when |det| <= 1e-8 (either sign).
  static bool Invert(const float m[3][4], float r[3][4]) {
    double a[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        a[i][j] = m[i][j];
    double adj[3][3] = {{a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
                         a[0][1] * a[1][2] - a[0][2] * a[1][1]},
                        {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
                         a[0][2] * a[1][0] - a[0][0] * a[1][2]},
                        {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
                         a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
    double det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
    // The negated comparison refuses a NaN determinant as well. A uniform scale of 0.002 gives
    // 8e-9 and fails; 0.003 gives 2.7e-8 and passes.
    if (!(std::fabs(det) > 1e-8))
      return false;
    for (int i = 0; i < 3; ++i) {
      // The inverse's offset is minus the inverted 3x3 part times the translation. With scale 2
      // and an offset of 10 on x, v is 4 / 8 = 0.5 and t is -5, so world x 10 maps to model x 0.
      double t = 0;
      for (int j = 0; j < 3; ++j) {
        double v = adj[i][j] / det;
        r[i][j]  = (float)v;
        t -= v * m[j][3];
      }
      r[i][3] = (float)t;
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j)
        if (!std::isfinite(r[i][j]))
          return false;
    return true;
  }

  void Insert(uint32_t node, uint32_t entry) {
    Node&    n        = nodes_[node];
    bool     children = n.child[0] >= 0;
    bool     small    = Area(entries_[entry].bounds) <= Area(n.rect) / 4;
    // An entry over a quarter of the node's area stays here, with or without children, and causes
    // no split; on a 6144 by 6144 root the limit is 3072 by 3072. Five small entries stay in a
    // leaf and a sixth splits it. Without the depth limit, six point-sized entries at one spot
    // would go to the same child each time and split without end.
    if ((children || n.entries.size() >= 5) && small && (children || n.depth < SIGHT_BUILD_MAX_DEPTH)) {
      // Split grows nodes_ and can leave n dangling, so from here on the node is reached by its
      // index.
      if (!children)
        Split(node);
      Pass(node, entry);
    } else {
      n.entries.push_back(entry);
    }
  }

  void Split(uint32_t node) {
    // A copy, since push_back below can move the nodes. A root from -3072 to 3072 splits x at 0;
    // its low child covers x -3072..0 and splits y at 0, and that child's own children split x at
    // -1536.
    const Node parent = nodes_[node];
    const uint32_t axis = parent.axis, other = 1 - axis;
    for (uint32_t side = 0; side < 2; ++side) {
      Node c;
      c.rect = parent.rect;
      float& lo = axis == 0 ? c.rect.x0 : c.rect.y0;
      float& hi = axis == 0 ? c.rect.x1 : c.rect.y1;
      // A split outside the rectangle (it cannot be, but keep the rectangle valid).
      float s = std::fmin(std::fmax(parent.split, lo), hi);
      (side ? lo : hi) = s;
      c.axis  = other;
      c.depth = parent.depth + 1;
      c.split = other == 0 ? (c.rect.x0 + c.rect.x1) / 2 : (c.rect.y0 + c.rect.y1) / 2;
      nodes_.push_back(c);
      nodes_[node].child[side] = (int32_t)nodes_.size() - 1;
      if (stats_ && c.depth > stats_->maxDepth)
        stats_->maxDepth = c.depth;
    }
    // All held entries go down, large ones too, so an inner node keeps only large entries that
    // arrive after its split. The list is taken out first so that no entry stays both here and in
    // a child.
    std::vector<uint32_t> held;
    held.swap(nodes_[node].entries);
    for (uint32_t e : held)
      Pass(node, e);
  }

  void Pass(uint32_t node, uint32_t entry) {
    const MathRect& b    = entries_[entry].bounds;
    const uint32_t  axis = nodes_[node].axis;
    const float     s    = nodes_[node].split;
    const float     lo = axis == 0 ? b.x0 : b.y0, hi = axis == 0 ? b.x1 : b.y1;
    const int32_t   low = nodes_[node].child[0], high = nodes_[node].child[1];
    // Touching the split counts for one side only: with a split at 0, bounds 0..20 go high, -20..0
    // low and -5..5 both. Bounds outside the node's rectangle still find a side, so no entry is
    // lost.
    if (s <= lo) {
      Insert((uint32_t)high, entry);
      return;
    }
    Insert((uint32_t)low, entry);
    if (s < hi)
      Insert((uint32_t)high, entry);
  }

  static void Field(CArray<uint8_t>* out, uint32_t tag, const std::vector<uint8_t>& bytes) {
    uint32_t at;
    MsChunkBegin(MAP_STAGE_BLOAT, tag, (uint32_t)bytes.size(), &at, out);
    out->Add((uint32_t)bytes.size(), bytes.data());
    MsChunkEnd(MAP_STAGE_BLOAT, at, out);
  }
  static void Put32(std::vector<uint8_t>* v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
      v->push_back((uint8_t)(x >> 8 * i));
  }
  static void PutF(std::vector<uint8_t>* v, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    Put32(v, u);
  }
  static void Set32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
      (*v)[at + i] = (uint8_t)(x >> 8 * i);
  }

  void WriteModels(uint32_t node, std::vector<uint8_t>* out) {
    for (uint32_t e : nodes_[node].entries) {
      uint32_t model = placements_[entries_[e].placement].model;
      if (modelOffset_[model] != NONE)
        continue;
      // Offsets count from the start of this buffer. A first model of one cube takes 4 bytes of
      // count, 4 of offset list and a solid of 8 + 6 * 16 = 104, so its solid is at 8 and the next
      // model at 112.
      modelOffset_[model]          = (uint32_t)out->size();
      const Corners&       c       = corners_[model];
      const auto&          solids  = models_[model].solids;
      ASSERTMSG(!c.solids.empty(), "model.solids.Count()");
      Put32(out, (uint32_t)c.solids.size());
      size_t list = out->size();
      out->resize(out->size() + 4 * c.solids.size());
      for (size_t i = 0; i < c.solids.size(); ++i) {
        const SightBuildSolid& s = solids[c.solids[i]];
        ASSERTMSG(!s.planes.empty(), "solid.planes.Count()");
        Set32(out, list + 4 * i, (uint32_t)out->size());
        Put32(out, s.flags & 0xF);
        Put32(out, (uint32_t)s.planes.size());
        for (const ModelCollisionPlane& p : s.planes) {
          PutF(out, p.a);
          PutF(out, p.b);
          PutF(out, p.c);
          PutF(out, p.d);
        }
      }
    }
    for (int32_t child : nodes_[node].child)
      if (child >= 0)
        WriteModels((uint32_t)child, out);
  }

  void WritePlacements(uint32_t node, std::vector<uint8_t>* out) {
    for (uint32_t e : nodes_[node].entries) {
      if (entryIndex_[e] != NONE)
        continue;
      ASSERTMSG(out->size() % SIGHT_PLACEMENT_SIZE == 0, "buffer->Count() % sizeof(StPlacement) == 0");
      uint32_t model = placements_[entries_[e].placement].model;
      ASSERTMSG(modelOffset_[model] != NONE, "placement.model->byteOffset != (unsigned)-1");
      // A record is a model offset, twelve floats and a key, 4 + 48 + 4 = 56 bytes. The index is
      // the record's place in this walk, not in the input.
      entryIndex_[e] = (uint32_t)(out->size() / SIGHT_PLACEMENT_SIZE);
      Put32(out, modelOffset_[model]);
      for (const auto& row : entries_[e].rows)
        for (float f : row)
          PutF(out, f);
      Put32(out, placements_[entries_[e].placement].key);
    }
    for (int32_t child : nodes_[node].child)
      if (child >= 0)
        WritePlacements((uint32_t)child, out);
  }

  void WriteNodes(uint32_t node, std::vector<uint8_t>* out) {
    const Node& n = nodes_[node];
    ASSERTMSG(nodeOffset_[node] == NONE, "node->byteOffset == (unsigned)-1");
    ASSERTMSG((n.child[0] >= 0) == (n.child[1] >= 0), "m_ptr->children[1]");
    nodeOffset_[node] = (uint32_t)out->size();
    // Both child offsets stay 0 until LinkNodes runs. Zero can stand for no child because the root
    // alone is at offset 0. The axis is not stored, as it follows from the depth.
    Put32(out, 0);
    Put32(out, 0);
    PutF(out, n.split);
    Put32(out, (uint32_t)n.entries.size());
    for (uint32_t e : n.entries) {
      ASSERTMSG(entryIndex_[e] != NONE, "node.models[i]->index != (unsigned)-1");
      Put32(out, entryIndex_[e]);
    }
    for (int32_t child : n.child)
      if (child >= 0)
        WriteNodes((uint32_t)child, out);
  }

  // This needs a pass of its own, because a high child's offset is known only once the whole low
  // subtree is written. Under a root without entries the low child is at 16; as a leaf with one
  // entry it takes 20 bytes, which puts the high child at 36.
  void LinkNodes(uint32_t node, std::vector<uint8_t>* out) {
    const Node& n = nodes_[node];
    ASSERTMSG(nodeOffset_[node] != NONE, "node->byteOffset != (unsigned)-1");
    for (uint32_t side = 0; side < 2; ++side)
      if (n.child[side] >= 0) {
        Set32(out, nodeOffset_[node] + 4 * side, nodeOffset_[(uint32_t)n.child[side]]);
        LinkNodes((uint32_t)n.child[side], out);
      }
  }

  const std::vector<SightBuildModel>&     models_;
  const std::vector<SightBuildPlacement>& placements_;
  std::vector<Corners>                    corners_;
  SightBuildStats*                        stats_;
  std::vector<Entry>                      entries_;
  std::vector<Node>                       nodes_;
  std::vector<uint32_t>                   modelOffset_, entryIndex_, nodeOffset_;
};

}  // namespace

void SightBuildChunk(const MathRect& mapRect, const std::vector<SightBuildModel>& models,
                     const std::vector<SightBuildPlacement>& placements, CArray<uint8_t>* out,
                     SightBuildStats* stats) {
  ASSERT(out);
  // The counters in stats are only raised, never cleared, so figures for one build need a fresh
  // object. The nodes count is left alone here; SightBuildTree sets it.
  Builder b(mapRect, models, placements, stats);
  b.Write(out);
}

void SightBuildTree(const MathRect& mapRect, const std::vector<SightBuildModel>& models,
                    const std::vector<SightBuildPlacement>& placements, std::vector<SightBuildNodeInfo>* nodes,
                    SightBuildStats* stats) {
  Builder b(mapRect, models, placements, stats);
  b.Info(nodes);
  if (stats)
    stats->nodes = (uint32_t)nodes->size();
}
