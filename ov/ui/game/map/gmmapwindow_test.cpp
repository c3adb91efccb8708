// The map window's device-free rules against the answers of
// testdata/gen_mapwindow.py (numpy, single precision), and the limits that
// keep server data from growing the window without bound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ov/ui/game/map/gmmapwindow.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct NormCase {
  float fw, fh, zoom, cx, cy, nx, ny, x, y;
};
struct MapToWorldCase {
  GmMapRect origin;
  MathRect  rect;
  float     x, y, wx, wy;
};
struct ClampCase {
  GmMapRect clamp;
  float     w, h, x, y, cx, cy;
};
struct FitCase {
  float    w, h, cx, cy;
  MathRect client;
  float    w2, h2, cx2, cy2;
};
struct WheelCase {
  float   zoom;
  int32_t delta;
  float   want;
};
struct DragZoomCase {
  float zoom, dy, want;
};
struct ImageRectCase {
  MathRect  rect;
  GmMapRect want;
};
struct ContinentRectCase {
  GmMapRect mission;
  uint32_t  px, py;
  GmMapRect continent, origin, clamp;
};
struct FollowStep {
  float    tx, ty, t;
  bool     dragging, observer;
  MathRect view;
  bool     recentre;
  float    hold;
};
struct PressCase {
  bool     privileged;
  uint32_t modifiers, layers;
  bool     answers[3];
  uint32_t want;
};
struct CalloutCase {
  MathRect content;
  float    ax, ay;
  float    xy[4][2];
  uint32_t count;
  uint16_t indices[6];
};
struct LayerCase {
  GmMapLayerInputs in;
  bool             image;
  uint32_t         layers;
};
struct ArrowCase {
  GmMapPoint last;
  float      x, y;
  GmMapPoint want;
};
struct MarkerOp {
  uint32_t          id;
  bool              present, visible;
  GmMapMarkerChange want;
};
struct HoverMarker {
  uint32_t id;
  float    x, y;
  bool     visible;
};
struct HoverQuery {
  float    x, y, zoom;
  uint32_t want;
};
struct MarkerQuadCase {
  GmMapPoint p;
  float      zoom;
  uint32_t   cell;
  bool       visible;
  uint32_t   color;
  float      v[4][4];
};
struct FlagRowCase {
  float      x, y;
  uint32_t   count;
  GmMapPoint markers[2];
  uint32_t   row;
};
struct ColorCase {
  uint32_t argb, flags, want;
};
struct DotCase {
  uint32_t agent;
  float    x, y;
  uint32_t color, flags;
};
struct DotVertex {
  float    x, y;
  uint32_t color;
  float    u, v;
};
struct AgentQuery {
  float    x, y, zoom;
  uint32_t invalid, want;
};
struct TileCase {
  uint32_t format, w, h;
  uint64_t bytes;
  bool     ok;
  uint32_t cols, rows, hashCount;
  uint32_t hashes[32];
};

#include "mapwindow_cases.inc"

TEST(GmMapWindow, Conversions) {
  for (const NormCase& c : kNorm) {
    const GmMapPoint p = GmMapWinNormToMap(c.fw, c.fh, c.zoom, c.cx, c.cy, c.nx, c.ny);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.nx << "," << c.ny << " zoom " << c.zoom;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.nx << "," << c.ny << " zoom " << c.zoom;
  }
  for (const MapToWorldCase& c : kMapToWorld) {
    const GmMapPoint p = GmMapWinMapToWorld(c.origin, c.rect, c.x, c.y);
    EXPECT_FLOAT_EQ(p.x, c.wx) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.y, c.wy) << c.x << "," << c.y;
  }
}

TEST(GmMapWindow, ClampAndFit) {
  for (const ClampCase& c : kClamp) {
    const GmMapPoint p = GmMapWinClampCenter(c.clamp, c.w, c.h, c.x, c.y);
    EXPECT_FLOAT_EQ(p.x, c.cx) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.y, c.cy) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
  for (const FitCase& c : kFit) {
    const GmMapFit f = GmMapWinFitToClient(c.w, c.h, c.cx, c.cy, c.client);
    const char*    n = "client";
    EXPECT_FLOAT_EQ(f.w, c.w2) << n << c.client.x0 << "," << c.client.y0;
    EXPECT_FLOAT_EQ(f.h, c.h2) << n << c.client.x0 << "," << c.client.y0;
    EXPECT_FLOAT_EQ(f.cx, c.cx2) << n << c.client.x0 << "," << c.client.y0 << " to " << c.client.x1;
    EXPECT_FLOAT_EQ(f.cy, c.cy2) << n << c.client.x0 << "," << c.client.y0 << " to " << c.client.y1;
  }
}

TEST(GmMapWindow, Zoom) {
  for (const WheelCase& c : kWheel)
    EXPECT_FLOAT_EQ(GmMapWinWheelZoom(c.zoom, c.delta), c.want) << c.zoom << " + " << c.delta;
  for (const DragZoomCase& c : kDragZoom)
    EXPECT_FLOAT_EQ(GmMapWinDragZoom(c.zoom, c.dy), c.want) << c.zoom << " + " << c.dy;
  // A zoom that is not a number (a preference, the context) becomes 1.
  EXPECT_EQ(GmMapWinClampZoom(kNaN), 1.0f);
  EXPECT_EQ(GmMapWinClampZoom(kInf), 3.5f);
}

TEST(GmMapWindow, StartRects) {
  for (const ImageRectCase& c : kImageRects) {
    const GmMapViewRects r = GmMapWinImageRects(c.rect);
    const GmMapRect*     both[2] = {&r.origin, &r.clamp};
    for (const GmMapRect* g : both) {
      EXPECT_EQ(g->x0, c.want.x0);
      EXPECT_EQ(g->y0, c.want.y0);
      EXPECT_EQ(g->x1, c.want.x1) << c.rect.x0 << ".." << c.rect.x1;
      EXPECT_EQ(g->y1, c.want.y1) << c.rect.y0 << ".." << c.rect.y1;
    }
  }
  for (const ContinentRectCase& c : kContinentRects) {
    const GmMapViewRects r = GmMapWinContinentRects(c.mission, c.px, c.py, c.continent);
    const uint32_t got[8]  = {r.origin.x0, r.origin.y0, r.origin.x1, r.origin.y1,
                              r.clamp.x0,  r.clamp.y0,  r.clamp.x1,  r.clamp.y1};
    const uint32_t want[8] = {c.origin.x0, c.origin.y0, c.origin.x1, c.origin.y1,
                              c.clamp.x0,  c.clamp.y0,  c.clamp.x1,  c.clamp.y1};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(got[i], want[i]) << "mission " << c.mission.x0 << "," << c.mission.y0 << " word " << i;
  }
}

TEST(GmMapWindow, FollowAndHold) {
  for (uint32_t s = 0; s < sizeof(kFollowLen) / sizeof(kFollowLen[0]); ++s) {
    GmMapFollow f{{0, 0}, 0};
    for (uint32_t i = 0; i < kFollowLen[s]; ++i) {
      const FollowStep& c = kFollow[s][i];
      EXPECT_EQ(GmMapWinFollowStep(&f, {c.tx, c.ty}, c.t, c.dragging, c.observer, c.view), c.recentre)
          << "sequence " << s << " step " << i;
      EXPECT_FLOAT_EQ(f.hold, c.hold) << "sequence " << s << " step " << i;
    }
  }
}

struct PressCtx {
  const bool*           answers;
  std::vector<uint32_t> offered;
};
bool Offer(void* ctx, uint32_t layer) {
  PressCtx* p = (PressCtx*)ctx;
  p->offered.push_back(layer);
  return p->answers[layer];
}

TEST(GmMapWindow, PressOrder) {
  for (const PressCase& c : kPress) {
    PressCtx ctx{c.answers, {}};
    EXPECT_EQ(GmMapWinPress(c.privileged, c.modifiers, c.layers, Offer, &ctx), c.want)
        << c.privileged << " " << c.modifiers << " " << c.layers;
    // Offered from the last layer down to the one that took it.
    for (uint32_t k = 0; k < ctx.offered.size(); ++k)
      EXPECT_EQ(ctx.offered[k], c.layers - 1 - k);
  }
  // UI messages: 0x10000000 to 0x10000166 reach the layers.
  EXPECT_TRUE(GmMapWinForwards(0x10000000));
  EXPECT_TRUE(GmMapWinForwards(0x10000166));
  EXPECT_FALSE(GmMapWinForwards(0x10000167));
  EXPECT_FALSE(GmMapWinForwards(67));
}

TEST(GmMapWindow, CalloutTail) {
  for (const CalloutCase& c : kCallout) {
    GmMapCallout out;
    ASSERT_EQ(GmMapCalloutTail(c.content, c.ax, c.ay, &out), c.count) << c.ax << "," << c.ay;
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(out.indices[i], c.indices[i]) << c.ax << "," << c.ay;
    for (int v = 0; v < 4 && c.count; ++v) {
      EXPECT_FLOAT_EQ(out.xy[v][0], c.xy[v][0]) << c.ax << "," << c.ay << " vertex " << v;
      EXPECT_FLOAT_EQ(out.xy[v][1], c.xy[v][1]) << c.ax << "," << c.ay << " vertex " << v;
    }
  }
}

TEST(GmMapWindow, LayersAndArrow) {
  for (const LayerCase& c : kLayers) {
    EXPECT_EQ(GmMapWinIsImageMap(c.in), c.image);
    EXPECT_EQ(GmMapWinChooseLayers(c.in), c.layers)
        << c.in.observer << " " << c.in.imageFileId << " " << c.in.missionFlags << " " << c.in.mapKind << " "
        << c.in.leaderWithHenchmen << " " << c.in.activeHeroes;
  }
  // A camera looking straight down (or not a number) keeps the last
  // direction: never NaN.
  for (const ArrowCase& c : kArrow) {
    const GmMapPoint d = GmMapWinArrowDirection(c.last, c.x, c.y);
    EXPECT_NEAR(d.x, c.want.x, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(d.y, c.want.y, 1e-6) << c.x << "," << c.y;
  }
}

TEST(GmMapMarkers, CellsAndPages) {
  CGmMapMarkerTable table;
  for (const MarkerOp& op : kMarkerOps) {
    const GmMapMarkerChange c = op.present ? table.Set(op.id, op.visible) : table.Remove(op.id);
    EXPECT_EQ(c.ok, op.want.ok) << std::hex << op.id;
    EXPECT_EQ(c.newEntry, op.want.newEntry) << std::hex << op.id;
    EXPECT_EQ(c.newPage, op.want.newPage) << std::hex << op.id;
    EXPECT_EQ(c.dirty, op.want.dirty) << std::hex << op.id;
    EXPECT_EQ(c.cell, op.want.cell) << std::hex << op.id;
  }
  EXPECT_EQ(table.Count(), kMarkerOpsCount);
  EXPECT_EQ(table.Pages(), kMarkerOpsPages);
  // Entries come back in id order; a huge id is one entry, not an array.
  CArray<GmMapMarkerEntry> sorted;
  table.Sorted(&sorted);
  ASSERT_EQ(sorted.Count(), kMarkerOpsCount);
  for (uint32_t i = 1; i < sorted.Count(); ++i)
    EXPECT_LT(sorted[i - 1].id, sorted[i].id);
  EXPECT_EQ(sorted[sorted.Count() - 1].id, 0xFFFFFFF0u);
}

TEST(GmMapMarkers, RefusedBeyondTheLimit) {
  CGmMapMarkerTable table;
  // Ids spread over the whole range (colliding in the table's hash).
  for (uint32_t i = 0; i < GM_MAP_MARKER_MAX; ++i)
    ASSERT_TRUE(table.Set(0xFFFFFFFFu - i * 8192u, true).ok) << i;
  EXPECT_EQ(table.Pages(), 256u);
  EXPECT_FALSE(table.Set(12345, true).ok);
  EXPECT_EQ(table.Find(12345), nullptr);
  // Known markers still change.
  const GmMapMarkerChange c = table.Set(0xFFFFFFFFu - 5 * 8192u, false);
  EXPECT_TRUE(c.ok);
  EXPECT_TRUE(c.dirty);
  EXPECT_EQ(c.cell, 5u);
  EXPECT_FALSE(table.Set(0, true).ok);
}

struct HoverCtx {
  const HoverMarker* markers;
  uint32_t           count;
};
bool HoverPosition(void* ctx, uint32_t id, GmMapPoint* p) {
  const HoverCtx* h = (const HoverCtx*)ctx;
  for (uint32_t i = 0; i < h->count; ++i)
    if (h->markers[i].id == id) {
      *p = {h->markers[i].x, h->markers[i].y};
      return true;
    }
  return false;
}

TEST(GmMapMarkers, Hover) {
  CGmMapMarkerTable table;
  for (const HoverMarker& m : kHoverMarkers)
    table.Set(m.id, m.visible);
  HoverCtx ctx{kHoverMarkers, sizeof(kHoverMarkers) / sizeof(kHoverMarkers[0])};
  for (const HoverQuery& q : kHoverQueries)
    EXPECT_EQ(GmMapMarkerHitTest(table, {q.x, q.y}, q.zoom, HoverPosition, &ctx), q.want)
        << q.x << "," << q.y << " zoom " << q.zoom;
  // A marker the client no longer holds is not hit.
  HoverCtx fewer{kHoverMarkers + 1, ctx.count - 1};
  EXPECT_EQ(GmMapMarkerHitTest(table, {100, 100}, 1, HoverPosition, &fewer), 4u);
}

TEST(GmMapMarkers, QuadsAndCells) {
  for (const MarkerQuadCase& c : kMarkerQuads) {
    GmMapQuadVertex v[4];
    GmMapMarkerQuad(c.p, c.zoom, c.cell, c.visible, v);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, c.v[i][0]) << c.cell << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].y, c.v[i][1]) << c.cell << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].u, c.v[i][2]) << c.cell << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].v, c.v[i][3]) << c.cell << " vertex " << i;
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].color, c.color);
    }
  }
  // A 64 x 64 marker image copies only its cell's 32 x 32.
  uint32_t w, h;
  GmMapMarkerCellCopySize(64, 64, &w, &h);
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 32u);
  GmMapMarkerCellCopySize(16, 40, &w, &h);
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 32u);
  EXPECT_TRUE(GmMapMarkerVisible(1, false, false));
  EXPECT_TRUE(GmMapMarkerVisible(0, true, false));
  EXPECT_TRUE(GmMapMarkerVisible(0, false, true));
  EXPECT_FALSE(GmMapMarkerVisible(2, false, false));
}

TEST(GmMapFlags, RowsAndQuads) {
  for (const FlagRowCase& c : kFlagRows)
    EXPECT_EQ(GmMapFlagRow(c.x, c.y, c.markers, c.count), c.row) << c.x << "," << c.y << " " << c.markers[0].x;
  // Shown only when both coordinates are finite.
  EXPECT_TRUE(GmMapFlagShown(1, 2));
  EXPECT_FALSE(GmMapFlagShown(1, kInf));
  EXPECT_FALSE(GmMapFlagShown(kInf, 2));
  EXPECT_FALSE(GmMapFlagShown(kNaN, 2));
  for (uint32_t slot = 0; slot < GM_MAP_FLAG_SLOTS; ++slot)
    for (uint32_t row = 0; row < 2; ++row) {
      GmMapQuadVertex v[4];
      GmMapFlagQuad(slot, row, v);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, (i & 1) ? 16.0f : -16.0f);
        EXPECT_EQ(v[i].y, (i & 2) ? -16.0f : 16.0f);
        EXPECT_EQ(v[i].u, slot * 0.25f + ((i & 1) ? 0.25f : 0.0f));
        EXPECT_EQ(v[i].v, row * 0.5f + ((i & 2) ? 0.5f : 0.0f));
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
      }
    }
}

void CheckDots(float zoom, const DotVertex* want, const float bounds[4], const float ring[4]) {
  const uint32_t n = sizeof(kDots) / sizeof(kDots[0]);
  GmMapAgentDot  dots[n];
  for (uint32_t i = 0; i < n; ++i)
    dots[i] = {kDots[i].agent, kDots[i].x, kDots[i].y, kDots[i].color, kDots[i].flags};
  GmMapQuadVertex v[n * 4];
  uint16_t        idx[n * 6];
  const GmMapAgentFill f = GmMapAgentFillQuads(dots, n, zoom, 12, v, idx);
  ASSERT_EQ(f.quads, n);
  for (uint32_t i = 0; i < n * 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, want[i].x) << "zoom " << zoom << " vertex " << i;
    EXPECT_FLOAT_EQ(v[i].y, want[i].y) << "zoom " << zoom << " vertex " << i;
    EXPECT_EQ(v[i].color, want[i].color) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].u, want[i].u) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].v, want[i].v) << "vertex " << i;
  }
  for (uint32_t q = 0; q < n; ++q) {
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(idx[q * 6 + k], q * 4 + quad[k]);
  }
  EXPECT_FLOAT_EQ(f.bounds.x0, bounds[0]);
  EXPECT_FLOAT_EQ(f.bounds.y0, bounds[1]);
  EXPECT_FLOAT_EQ(f.bounds.x1, bounds[2]);
  EXPECT_FLOAT_EQ(f.bounds.y1, bounds[3]);
  ASSERT_TRUE(f.focus);
  EXPECT_FLOAT_EQ(f.ringX, ring[0]);
  EXPECT_FLOAT_EQ(f.ringY, ring[1]);
  EXPECT_FLOAT_EQ(f.ringScale, ring[2]);
  EXPECT_FLOAT_EQ(f.ringU, ring[3]);
}

bool ValidExcept(void* ctx, uint32_t agent) { return agent != *(const uint32_t*)ctx; }

TEST(GmMapAgents, GroupsColoursAndDots) {
  for (uint32_t g = 0; g < GM_MAP_AGENT_GROUPS; ++g) {
    EXPECT_EQ(kGmMapAgentGroups[g].kindMask, kGroups[g][0]) << g;
    EXPECT_EQ(kGmMapAgentGroups[g].flags, kGroups[g][1]) << g;
  }
  for (const ColorCase& c : kColors)
    EXPECT_EQ(GmMapAgentColor(c.argb, c.flags), c.want) << std::hex << c.argb << " " << c.flags;
  CheckDots(kDotZoomZ1, kDotVertsZ1, kDotBoundsZ1, kDotRingZ1);
  CheckDots(kDotZoomZ25, kDotVertsZ25, kDotBoundsZ25, kDotRingZ25);
  // No agents: nothing written, the bounds stay infinite, no ring.
  const GmMapAgentFill none = GmMapAgentFillQuads(nullptr, 0, 1, 12, nullptr, nullptr);
  EXPECT_EQ(none.quads, 0u);
  EXPECT_FALSE(none.focus);
  EXPECT_EQ(none.bounds.x0, kInf);
  EXPECT_EQ(none.bounds.x1, -kInf);
}

TEST(GmMapAgents, HitTest) {
  const uint32_t n = sizeof(kDots) / sizeof(kDots[0]);
  GmMapAgentDot  dots[n];
  for (uint32_t i = 0; i < n; ++i)
    dots[i] = {kDots[i].agent, kDots[i].x, kDots[i].y, kDots[i].color, kDots[i].flags};
  for (const AgentQuery& q : kAgentQueries) {
    uint32_t invalid = q.invalid;
    EXPECT_EQ(GmMapAgentHitTest(dots, n, {q.x, q.y}, q.zoom, ValidExcept, &invalid), q.want)
        << q.x << "," << q.y << " zoom " << q.zoom;
  }
}

TEST(GmMapAgents, SixteenThousandDotsAtMost) {
  // 16,384 quads use every 16-bit index; more are not drawn.
  std::vector<GmMapAgentDot>   dots(GM_MAP_AGENT_MAX + 100, GmMapAgentDot{1, 0, 0, 0xFFFFFFFF, 0});
  std::vector<GmMapQuadVertex> v(GM_MAP_AGENT_MAX * 4);
  std::vector<uint16_t>        idx(GM_MAP_AGENT_MAX * 6);
  dots.back().agent = 99;  // beyond the limit: no ring
  const GmMapAgentFill f = GmMapAgentFillQuads(dots.data(), (uint32_t)dots.size(), 1, 99, v.data(), idx.data());
  EXPECT_EQ(f.quads, (uint32_t)GM_MAP_AGENT_MAX);
  EXPECT_FALSE(f.focus);
  EXPECT_EQ(idx[GM_MAP_AGENT_MAX * 6 - 1], 65535);
  EXPECT_EQ(idx[GM_MAP_AGENT_MAX * 6 - 6], 65532);
}

uint8_t SourceByte(uint64_t i) { return (uint8_t)((i * 2654435761ull) >> 13); }
uint32_t Fnv(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i)
    h = (h ^ p[i]) * 16777619u;
  return h;
}

TEST(GmMapImage, Tiles) {
  for (const TileCase& c : kTiles) {
    GmMapImageTiles t;
    ASSERT_EQ(GmMapImageTiling(c.format, c.w, c.h, c.bytes, &t), c.ok) << c.w << "x" << c.h << " format " << c.format;
    EXPECT_EQ(t.cols, c.cols);
    EXPECT_EQ(t.rows, c.rows);
    if (!c.hashCount)
      continue;
    std::vector<uint8_t> src(c.bytes);
    for (size_t i = 0; i < src.size(); ++i)
      src[i] = SourceByte(i);
    std::vector<uint8_t> tile(GM_MAP_TILE_BYTES);
    ASSERT_EQ(t.cols * t.rows, c.hashCount);
    for (uint32_t r = 0; r < t.rows; ++r)
      for (uint32_t col = 0; col < t.cols; ++col) {
        GmMapImageCopyTile(src.data(), c.w, c.h, col, r, tile.data());
        EXPECT_EQ(Fnv(tile.data(), tile.size()), c.hashes[r * t.cols + col]) << c.w << "x" << c.h << " tile " << col
                                                                              << "," << r;
      }
  }
}

TEST(GmMapImage, RightTileOf300By200) {
  // 75 blocks a row: the right tile holds 11 blocks (44 pixels) of image,
  // zeros beyond them and below the 50 block rows.
  std::vector<uint8_t> src(75 * 50 * 8);
  for (size_t i = 0; i < src.size(); ++i)
    src[i] = SourceByte(i) | 1;
  std::vector<uint8_t> tile(GM_MAP_TILE_BYTES, 0xCC);
  GmMapImageCopyTile(src.data(), 300, 200, 1, 0, tile.data());
  for (uint32_t r = 0; r < 64; ++r)
    for (uint32_t b = 0; b < 64; ++b)
      for (uint32_t k = 0; k < 8; ++k) {
        const uint8_t got  = tile[(r * 64 + b) * 8 + k];
        const uint8_t want = (r < 50 && b < 11) ? src[(r * 75 + 64 + b) * 8 + k] : 0;
        ASSERT_EQ(got, want) << "block " << b << " row " << r;
      }
}
}  // namespace

namespace {
bool PagePosition(void*, uint32_t id, GmMapPoint* p) {
  if (id == 19)
    return false;  // removed by the server
  *p = {id * 1.5f, id * -2.0f + 7};
  return true;
}

void CheckPage(const CArray<GmMapQuadVertex>& v, const CArray<uint16_t>& idx, const DotVertex* want, uint32_t n) {
  ASSERT_EQ(v.Count(), n);
  ASSERT_EQ(idx.Count(), n / 4 * 6);
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, want[i].x) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].y, want[i].y) << "vertex " << i;
    EXPECT_EQ(v[i].color, want[i].color) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].u, want[i].u) << "vertex " << i;
    EXPECT_FLOAT_EQ(v[i].v, want[i].v) << "vertex " << i;
  }
  const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
  for (uint32_t i = 0; i < idx.Count(); ++i)
    EXPECT_EQ(idx[i], i / 6 * 4 + quad[i % 6]);
}

TEST(GmMapMarkers, PagesAndHighlight) {
  CGmMapMarkerTable table;
  for (uint32_t i = 0; i < sizeof(kPageIds) / sizeof(kPageIds[0]); ++i)
    table.Set(kPageIds[i], i % 3 != 0);
  table.Remove(19);
  ASSERT_EQ(table.Pages(), 2u);  // the 17th marker started page 2
  CArray<GmMapQuadVertex>  v;
  CArray<uint16_t>         idx;
  CArray<GmMapMarkerEntry> sorted;
  table.Sorted(&sorted);
  EXPECT_EQ(GmMapMarkerPageQuads(sorted, 0, kPageZoom, PagePosition, nullptr, &v, &idx), 16u);
  CheckPage(v, idx, kPage0, sizeof(kPage0) / sizeof(kPage0[0]));
  EXPECT_EQ(GmMapMarkerPageQuads(sorted, 1, kPageZoom, PagePosition, nullptr, &v, &idx), 2u);
  CheckPage(v, idx, kPage1, sizeof(kPage1) / sizeof(kPage1[0]));
  // The ring over a followed marker: 32 pixels; none for a marker gone,
  // never seen, or no marker followed.
  float x = 0, y = 0, s = 0;
  ASSERT_TRUE(GmMapMarkerHighlight(table, 40, 2, PagePosition, nullptr, &x, &y, &s));
  EXPECT_EQ(x, 60.0f);
  EXPECT_EQ(y, 73.0f);
  EXPECT_EQ(s, 16.0f);
  EXPECT_FALSE(GmMapMarkerHighlight(table, 19, 2, PagePosition, nullptr, &x, &y, &s));
  EXPECT_FALSE(GmMapMarkerHighlight(table, 41, 2, PagePosition, nullptr, &x, &y, &s));
  EXPECT_FALSE(GmMapMarkerHighlight(table, 0, 2, PagePosition, nullptr, &x, &y, &s));
}
}  // namespace
