// The map window's flags, agent dots and mission image tiles. See
// gmmapwindow.h.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/log.h"
#include "engine/gr/img/img.h"
#include "ov/ui/game/map/gmmapwindow.h"

// Turns flag, agent and mission image data into vertices, hit results and tile blocks, without
// drawing anything itself. A flag's row comes from its distance to the markers and then picks the
// lower or upper half of the texture for its quad. Agent dots are written as quads in one pass
// that also gathers their bounds and the focused dot's ring, and the hover test uses the same
// radius as the quads. An image must first pass the tiling check, since the tile copy reads the
// source by its width and height without a byte count.
const GmMapAgentGroup kGmMapAgentGroups[GM_MAP_AGENT_GROUPS] = {
    {0xFC0008, GM_MAP_AGENT_HALF_COLOR}, {0x140900, GM_MAP_AGENT_HALF_COLOR}, {0x40001, GM_MAP_AGENT_HALF_COLOR},
    {0x1F8D0, GM_MAP_AGENT_RIGHT_HALF},  {0x1F808, 0},                        {0x5F900, 0},
    {0x801, 0},
};

bool GmMapFlagShown(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Picks texture row 1 as soon as one marker is near enough, else row 0. Squared distances avoid a
// root, and a marker exactly at the limit does not count as near.
uint32_t GmMapFlagRow(float x, float y, const GmMapPoint* markers, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const float dx = markers[i].x - x, dy = markers[i].y - y;
    if (dx * dx + dy * dy < GM_MAP_FLAG_NEAR_SQ)
      return 1;
  }
  return 0;
}

// The texture is four columns by two rows, so slot must be 0 to 3 and row 0 or 1: slot 2, row 1
// starts at u 0.5, v 0.5. The quad is 32 units wide around the origin and knows neither position
// nor zoom.
void GmMapFlagQuad(uint32_t slot, uint32_t row, GmMapQuadVertex v[4]) {
  const float u0 = (float)slot * 0.25f, v0 = (float)row * 0.5f;
  v[0]           = {-16, 16, 0, 0xFFFFFFFF, u0, v0};
  v[1]           = {16, 16, 0, 0xFFFFFFFF, u0 + 0.25f, v0};
  v[2]           = {-16, -16, 0, 0xFFFFFFFF, u0, v0 + 0.5f};
  v[3]           = {16, -16, 0, 0xFFFFFFFF, u0 + 0.25f, v0 + 0.5f};
}

uint32_t GmMapAgentColor(uint32_t argb, uint32_t groupFlags) {
  if (!(groupFlags & GM_MAP_AGENT_HALF_COLOR))
    return argb;
  // Halves the three colour channels at once and keeps alpha. The mask drops the bit that the
  // shift carries from one channel into the next: 0xFF804020 becomes 0xFF402010.
  return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu);
}

// The buffers must hold four vertices and six indices for each dot drawn, and zoom must not be
// zero.
GmMapAgentFill GmMapAgentFillQuads(const GmMapAgentDot* dots, uint32_t count, float zoom, uint32_t focus,
                                   GmMapQuadVertex* vertices, uint16_t* indices) {
  const float    inf = std::numeric_limits<float>::infinity();
  GmMapAgentFill out{};
  // Inverted bounds let the first dot replace every side. With no dots they stay inverted, so
  // check quads before using them.
  out.bounds = {inf, inf, -inf, -inf};
  if (count > GM_MAP_AGENT_MAX) {
    LogMsg(1, "Map: %u agents, the first %u drawn", count, (uint32_t)GM_MAP_AGENT_MAX);
    count = GM_MAP_AGENT_MAX;
  }
  // Dividing by the zoom keeps a dot's size on screen constant while the map scales.
  const float m = GM_MAP_AGENT_HOVER / zoom;
  for (uint32_t i = 0; i < count; ++i) {
    const GmMapAgentDot& d     = dots[i];
    const uint32_t       color = GmMapAgentColor(d.color, d.groupFlags);
    const float          u0    = (d.groupFlags & GM_MAP_AGENT_RIGHT_HALF) ? 0.5f : 0.0f;
    GmMapQuadVertex*     v     = vertices + i * 4;
    v[0]                       = {d.x - m, d.y + m, 0, color, u0, 0};
    v[1]                       = {d.x + m, d.y + m, 0, color, u0 + 0.5f, 0};
    v[2]                       = {d.x - m, d.y - m, 0, color, u0, 0.484375f};
    v[3]                       = {d.x + m, d.y - m, 0, color, u0 + 0.5f, 0.484375f};
    out.bounds.x0              = std::fmin(out.bounds.x0, d.x - m);
    out.bounds.y0              = std::fmin(out.bounds.y0, d.y - m);
    out.bounds.x1              = std::fmax(out.bounds.x1, d.x + m);
    out.bounds.y1              = std::fmax(out.bounds.y1, d.y + m);
    // Four vertices a dot: dot 2 starts at 8 and gets the indices 8, 9, 10, 10, 9, 11. The 16-bit
    // indices limit how far GM_MAP_AGENT_MAX can be raised.
    const uint16_t base        = (uint16_t)(i * 4);
    const uint16_t quad[6]     = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k)
      indices[i * 6 + k] = (uint16_t)(base + quad[k]);
    // A focus of 0 means no ring. If several dots carry the agent, the last one sets it.
    if (focus && d.agent == focus) {
      out.focus     = true;
      out.ringX     = d.x;
      out.ringY     = d.y;
      out.ringScale = 3 * m;
      out.ringU     = u0;
    }
  }
  out.quads = count;
  return out;
}

uint32_t GmMapAgentHitTest(const GmMapAgentDot* dots, uint32_t count, GmMapPoint point, float zoom,
                           bool (*valid)(void* ctx, uint32_t agent), void* ctx) {
  const float r    = GM_MAP_AGENT_HOVER / zoom;
  float       best = r * r;
  uint32_t    hit  = 0;
  // Dots are stored with y already negated, so the map point is flipped to match.
  const float px = point.x, py = -point.y;
  for (uint32_t i = 0; i < count; ++i) {
    const float dx = dots[i].x - px, dy = dots[i].y - py, d = dx * dx + dy * dy;
    // The distance is tested first, so valid is asked just about dots that would win. A tie keeps
    // the earlier dot.
    if (d < best && valid(ctx, dots[i].agent)) {
      best = d;
      hit  = dots[i].agent;
    }
  }
  return hit;
}

bool GmMapImageTiling(uint32_t format, uint32_t width, uint32_t height, uint64_t byteCount, GmMapImageTiles* out) {
  *out = {0, 0};
  if (format != GR_FORMAT_DXT1) {
    LogMsg(1, "Map: mission image of format %u, not DXT1: no picture", format);
    return false;
  }
  if (!width || !height || width > GM_MAP_IMAGE_MAX_SIDE || height > GM_MAP_IMAGE_MAX_SIDE) {
    LogMsg(1, "Map: mission image of %u x %u refused (1 to %u a side)", width, height,
           (uint32_t)GM_MAP_IMAGE_MAX_SIDE);
    return false;
  }
  // DXT1 stores each 4 x 4 block in 8 bytes, and partial blocks count as whole: 130 x 64 needs 33
  // * 16 * 8 = 4224 bytes.
  const uint64_t need = (uint64_t)((width + 3) / 4) * ((height + 3) / 4) * 8;
  if (byteCount < need) {
    LogMsg(1, "Map: mission image of %u x %u holds %llu bytes of %llu", width, height, (unsigned long long)byteCount,
           (unsigned long long)need);
    return false;
  }
  out->cols = (width + GM_MAP_TILE_SIDE - 1) / GM_MAP_TILE_SIDE;
  out->rows = (height + GM_MAP_TILE_SIDE - 1) / GM_MAP_TILE_SIDE;
  return true;
}

void GmMapImageCopyTile(const uint8_t* source, uint32_t width, uint32_t height, uint32_t col, uint32_t row,
                        uint8_t tile[GM_MAP_TILE_BYTES]) {
  // Blocks of the source: a side not a multiple of 4 ends in a partial block.
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  const uint32_t x0 = col * GM_MAP_TILE_BLOCKS, y0 = row * GM_MAP_TILE_BLOCKS;
  // Testing x0 against bw first keeps the unsigned subtraction from wrapping. With bw 33 and x0
  // 32, one block is copied.
  const uint32_t n  = x0 < bw ? (bw - x0 < GM_MAP_TILE_BLOCKS ? bw - x0 : GM_MAP_TILE_BLOCKS) : 0;
  for (uint32_t r = 0; r < GM_MAP_TILE_BLOCKS; ++r) {
    uint8_t* dst = tile + r * GM_MAP_TILE_BLOCKS * 8;
    uint32_t copied = 0;
    if (y0 + r < bh && n) {
      memcpy(dst, source + ((size_t)(y0 + r) * bw + x0) * 8, (size_t)n * 8);
      copied = n;
    }
    // Clears what the source did not fill, a whole row when it lies below the image, so no old
    // bytes stay in the tile.
    memset(dst + copied * 8, 0, (size_t)(GM_MAP_TILE_BLOCKS - copied) * 8);
  }
}
