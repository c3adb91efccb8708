// Surf strip geometry: a ribbon of quads along a chain's points inside one
// chunk, the inner edge on the chain and the outer edge pushed sideways by
// the strip's width (112 surf texels per 96 units).
#include <cmath>

#include "base/rtl/err.h"
#include "engine/map/shore/shore.h"

namespace {

// Turns a chain into geosets for one cell in three steps: ShoreBuildStripData lays out vertices
// and 32-bit indices, ShoreSplitQuads finds where the strip must be cut, and ShoreBuildStrip makes
// a geoset from each range. Quads that follow one another share a pair of vertices, outer then
// inner, so the quad starting at vertex b uses b to b + 3. The splitting relies on that layout.
// The clear colour is white with zero alpha, so blending towards it fades the strip without
// tinting it.
constexpr uint32_t kClear = 0x00FFFFFF;

// Half-open, so a point on the border between two cells belongs to one of them and its segment is
// not built twice.
bool Inside(const MathRect& r, const ShorePoint& p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

// The remainder keeps the sign of its left side: -1 % 5 is -1, which the correction turns into 4.
uint32_t Wrap(int64_t i, uint32_t n) {
  int64_t m = i % (int64_t)n;
  return (uint32_t)(m < 0 ? m + n : m);
}

}  // namespace

// Adds up the left-hand normals of the segments around a point, two on either side, and normalises
// the sum, which smooths the outer edge at corners. A chain running along +x gives (0, 1). Open
// chains leave out segments beyond their ends.
ShorePoint ShoreOffsetDirection(uint32_t n, const ShorePoint* p, bool loop, uint32_t index) {
  ASSERTMSG(p, "points");
  ASSERTMSG(loop || index < n, "loop || index < pointCount");
  const int64_t k = loop ? index % n : index;
  // A closed chain of fewer than 8 points looks one segment each way, as a wider reach would span
  // much of the loop.
  const int64_t w = loop && n < 8 ? 1 : 2;
  float         sx = 0, sy = 0;
  for (int64_t c = k - w; c < k + w; ++c) {
    uint32_t c0, c1;
    if (loop) {
      c0 = Wrap(c, n);
      c1 = Wrap(c + 1, n);
    } else {
      if (c < 0 || c + 1 >= (int64_t)n)
        continue;
      c0 = (uint32_t)c;
      c1 = (uint32_t)c + 1;
    }
    sx += -(p[c1].y - p[c0].y);
    sy += p[c1].x - p[c0].x;
  }
  const float len = std::sqrt(sx * sx + sy * sy);
  if (!(len > 0))
    return {0, 0};  // coincident points: no offset, a degenerate quad
  return {sx / len, sy / len};
}

bool ShoreBuildStripData(const MathRect& cell, uint32_t n, const ShorePoint* p, float depth, bool loop,
                         uint32_t texWidth, uint32_t texHeight, float opacity, ShoreStrip* out) {
  ASSERTMSG(p, "points");
  ASSERTMSG(n >= 2, "pointCount >= 2");
  ASSERT(texWidth);
  out->vertices.clear();
  out->indices.clear();
  const float    a        = depth - 1.0f;
  // The strip's width in units: a texture 128 high gives about 109.7.
  const float    k        = (float)texHeight * 96.0f / 112.0f;
  // Opacity must be within 0..1, as the chain reader ensures, for the shifted byte to fit: 0.5
  // gives alpha 127.
  const uint32_t inner    = (uint32_t)std::floor(opacity * 255.0f) << 24 | 0xFFFFFF;
  const uint32_t segments = loop ? n : n - 1;
  float          u        = 0;
  auto           edge     = [&](const ShorePoint& at, const ShorePoint& dir, uint32_t innerColor) {
    out->vertices.push_back({at.x + k * dir.x, at.y + k * dir.y, a / 2, kClear, u, 1});
    out->vertices.push_back({at.x, at.y, a, innerColor, u, 0});
  };
  for (uint32_t i = 0; i < segments; ++i) {
    const ShorePoint& P = p[i];
    // The cell that holds a segment's first point builds the whole segment, even where it runs
    // past the border.
    if (!Inside(cell, P))
      continue;
    const uint32_t    qi = loop ? (i + 1) % n : i + 1;
    const ShorePoint& Q  = p[qi];
    const uint32_t    b  = (uint32_t)out->vertices.size();
    // The inner corner at either end of an open chain is clear, so the surf fades out there; a
    // closed chain has no ends.
    edge(P, ShoreOffsetDirection(n, p, loop, i), !loop && i == 0 ? kClear : inner);
    const float dx = Q.x - P.x, dy = Q.y - P.y;
    // Length is turned into texture repeats: a 96-unit segment on a texture 128 wide adds 0.875.
    u += std::sqrt(dx * dx + dy * dy) * 112.0f / 96.0f / (float)texWidth;
    for (uint32_t d : {0u, 3u, 1u, 0u, 2u, 3u})
      out->indices.push_back(b + d);
    const bool last = i == segments - 1;
    // Normally the next segment adds the vertices at Q. They are added here when no such segment
    // follows in this cell, and at the end of a loop, where Q is the first point again but needs
    // the final u instead of 0.
    if (last || !Inside(cell, Q))
      edge(Q, ShoreOffsetDirection(n, p, loop, loop ? qi : i + 1), !loop && last ? kClear : inner);
  }
  // Facing: every quad's second triangle turns the same way up; where it
  // does not, its first two corners trade their whole records.
  for (size_t q = 0; q + 6 <= out->indices.size(); q += 6) {
    ShoreVertex& A  = out->vertices[out->indices[q + 3]];
    ShoreVertex& B  = out->vertices[out->indices[q + 4]];
    ShoreVertex& C  = out->vertices[out->indices[q + 5]];
    const float  cx = C.x - B.x, cy = C.y - B.y, ax = A.x - B.x, ay = A.y - B.y;
    if (!(cx * ay - cy * ax < 0)) {
      ShoreVertex t = A;
      A             = B;
      B             = t;
    }
  }
  return !out->vertices.empty();
}

// Returns the first quad of each range. With a limit of 6 and quads at vertices 0, 2 and 4, the
// third would need 8, so the starts are 0 and 2. The limit must be at least 4, the size of one
// quad.
std::vector<uint32_t> ShoreSplitQuads(const ShoreStrip& strip, uint32_t maxVertices) {
  std::vector<uint32_t> starts;
  const uint32_t        quads = (uint32_t)(strip.indices.size() / 6);
  uint32_t              first = 0;  // first vertex of the current range
  for (uint32_t q = 0; q < quads; ++q) {
    const uint32_t b = strip.indices[6 * q];
    if (starts.empty() || b + 4 - first > maxVertices) {
      starts.push_back(q);
      first = b;
    }
  }
  return starts;
}

unsigned ShoreBuildStrip(const MathRect& cell, uint32_t n, const ShorePoint* p, float depth, bool loop,
                         uint32_t texWidth, uint32_t texHeight, float opacity, std::vector<HGrGeoset>* geosets) {
  ShoreStrip strip;
  if (!ShoreBuildStripData(cell, n, p, depth, loop, texWidth, texHeight, opacity, &strip))
    return 0;
  const std::vector<uint32_t> starts = ShoreSplitQuads(strip, SHORE_MAX_VERTICES);
  const uint32_t              quads  = (uint32_t)(strip.indices.size() / 6);
  unsigned                    made   = 0;
  std::vector<uint16_t>       indices;
  for (size_t r = 0; r < starts.size(); ++r) {
    const uint32_t q0    = starts[r];
    const uint32_t q1    = r + 1 < starts.size() ? starts[r + 1] : quads;
    const uint32_t first = strip.indices[6 * q0];
    const uint32_t last  = strip.indices[6 * (q1 - 1)] + 3;
    indices.clear();
    // Indices are counted from the range's first vertex to fit in 16 bits. A vertex pair shared
    // across a cut goes into both geosets.
    for (uint32_t i = 6 * q0; i < 6 * q1; ++i)
      indices.push_back((uint16_t)(strip.indices[i] - first));
    HGrGeoset g = GrGeosetCreate(last - first + 1, SHORE_VERTEX_FORMAT, &strip.vertices[first],
                                 (unsigned)indices.size(), indices.data(), 0);
    // A geoset that could not be created is left out of the list and the count; the caller
    // releases the others.
    if (g) {
      geosets->push_back(g);
      ++made;
    }
  }
  return made;
}
