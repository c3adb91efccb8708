// The visibility grid's developer view: a picture of the window's ground and
// what the grid lets through, shown in a corner of the screen, and boxes of
// the blocks around the camera coloured by their sight bits.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

// Turns the current visibility window into a 16-bit picture and a set of coloured boxes, both kept
// in file-level state between calls. One render call samples the terrain into the image, darkens
// the pixels whose sight bits are clear, puts the image on a reused quad through a new texture,
// then refills the box vertices and indices. Painting must come before darkening, because the
// darkening reads the pixels back. The add functions append the models the builds left behind.
// Shutdown releases the graphics handles, and a later render call creates them again.
constexpr uint32_t DEBUG_CX        = MAP_VIS_DEBUG_CX;
constexpr uint32_t DEBUG_CY        = MAP_VIS_DEBUG_CY;
constexpr uint16_t BACKGROUND      = 0x5555;  // no sample, or a tile without a colour
constexpr uint16_t UNDER_WATER     = 0x3391;  // ground at or below the reflection height
// The square of 33 x 33 blocks gives at most 1,089 boxes and 8,712 vertices, which the 16-bit
// indices can address. A range above 44 (89 x 89 x 8 = 63,368 vertices) could overflow them.
constexpr uint32_t BOX_RANGE       = 16;      // blocks around the camera block
constexpr uint32_t BOX_SEEN        = 0xFF00FF00;
constexpr uint32_t BOX_HIDDEN      = 0xFFFF0000;
constexpr uint32_t BOX_CAMERA      = 0xFF0000FF;
constexpr float    BLOCK_SIZE      = 192.0f;
constexpr uint32_t BOX_FVF         = GR_FVF_POSITION | GR_FVF_DIFFUSE;
// Both sides drawn, no fog; the picture neither tests nor writes depth and
// sorts after the world's opaque models.
constexpr uint32_t BOX_MATERIAL    = 0x180;
constexpr unsigned BOX_SORT        = 2;
constexpr uint32_t STAGE_DIFFUSE   = 0x30;  // colour and alpha from the vertices
constexpr uint32_t QUAD_MATERIAL   = 0x1E0;
constexpr unsigned QUAD_SORT       = 14;
constexpr uint32_t QUAD_LAYER      = 0x180;
constexpr float    QUAD_PIXELS     = 256.0f;  // on screen, with a margin of
constexpr float    QUAD_MARGIN     = 8.0f;

struct BoxVertex {
  float    x, y, z;
  uint32_t color;
};

uint16_t    s_image[DEBUG_CX * DEBUG_CY];
uint16_t    s_darker[65536];
bool        s_darkerBuilt;
HGrModel    s_quad;
HGrDynaset  s_boxSet;
HGrModel    s_boxModel;
uint32_t    s_boxCount;

// The darkened twin of every RGB565 colour.
void BuildDarker() {
  for (uint32_t c = 0; c < 65536; ++c) {
    const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    // Each channel mixes in the other two, so hidden ground turns greyish as well as dark. The
    // largest sums are 249 >> 4 = 15 and 250 >> 3 = 31, so no channel spills into its neighbour:
    // white 0xFFFF becomes 0x7BEF and pure red 0xF800 becomes 0x38E3.
    const uint32_t r2 = (g + 4 * r + 2 * b) >> 4, g2 = (2 * (g + r + b)) >> 3, b2 = (g + 2 * r + 4 * b) >> 4;
    s_darker[c] = (uint16_t)(r2 << 11 | g2 << 5 | b2);
  }
  s_darkerBuilt = true;
}

uint16_t SampleColor(float height, uint32_t tile, float reflection, const uint16_t* colors, uint32_t count) {
  // Heights grow downwards, so a smaller height is higher ground. The negated test sends an equal
  // height, and a NaN, to the water colour.
  if (!(reflection > height))
    return UNDER_WATER;
  return tile < count ? colors[tile] : BACKGROUND;
}

void SetPixel(const MapVisWindowState& w, int32_t x, int32_t y, uint16_t color) {
  // Two samples per pixel along each axis: the four samples of a 2 x 2 square land on one pixel
  // and the last one written stays. With the origin at 100, x = 105 gives px = 2. A sample before
  // the origin wraps to a huge unsigned value, which the assertions catch.
  const uint32_t px = (uint32_t)(x - w.origin[0]) / 2, py = (uint32_t)(y - w.origin[1]) / 2;
  ASSERTMSG(px < DEBUG_CX, "xImage < DEBUG_CX");
  ASSERTMSG(py < DEBUG_CY, "yImage < DEBUG_CY");
  s_image[py * DEBUG_CX + px] = color;
}

// The ground of the window's first 512 x 512 samples, row by row: a sample
// the terrain does not hold is flat ground at the zero level without a tile.
void PaintGround(const MapVisWindowState& w) {
  for (uint16_t& p : s_image)
    p = BACKGROUND;
  const int32_t x0 = w.intersection[0], y0 = w.intersection[1];
  const int32_t x1 = std::min(w.intersection[2], w.origin[0] + 2 * (int32_t)DEBUG_CX);
  const int32_t y1 = std::min(w.intersection[3], w.origin[1] + 2 * (int32_t)DEBUG_CY);
  if (x0 >= x1 || y0 >= y1)
    return;
  const MapData*  map     = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  TrnTerrain*     terrain = map ? map->terrain : nullptr;
  uint32_t        count   = 0;
  const uint16_t* colors  = terrain ? TerrainGetTileColors(terrain, &count) : nullptr;
  if (!colors)
    count = 0;
  const float   reflection = w.reflectionHeight;
  // Without a terrain the held rectangle is empty, so the loop below fills the whole area as flat
  // ground and the iterators are never set up.
  const int32_t tx1 = terrain ? std::min(x1, (int32_t)terrain->dims.x) : x0;
  const int32_t ty1 = terrain ? std::min(y1, (int32_t)terrain->dims.y) : y0;
  const uint16_t flat = SampleColor(0.0f, ~0u, reflection, colors, 0);
  if (tx1 < x1 || ty1 < y1)
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (x >= tx1 || y >= ty1)
          SetPixel(w, x, y, flat);
  if (x0 >= tx1 || y0 >= ty1)
    return;
  const uint32_t rect[4] = {(uint32_t)x0, (uint32_t)y0, (uint32_t)tx1, (uint32_t)ty1};
  TrnMapIter     heights;
  TrnMapTileIter tiles;
  TrnMapInitRectIter(&heights, terrain, rect);
  TrnMapInitTileIter(&tiles, terrain, rect);
  // Both iterators cover the same rectangle and step once per sample, together with x and y; a
  // missed step would shift the samples after it.
  for (int32_t y = y0; y < ty1; ++y)
    for (int32_t x = x0; x < tx1; ++x) {
      SetPixel(w, x, y, SampleColor(*heights.value, *tiles.value, reflection, colors, count));
      TrnMapIterNext(&heights);
      Tiled2dCursorNext(&tiles);
    }
}

// Works in place through the table, so a pixel covered twice is darkened twice: white goes to
// 0x7BEF, then to 0x39E7.
void DarkenSquare(uint32_t x, uint32_t y, uint32_t side) {
  for (uint32_t r = y; r < y + side; ++r)
    for (uint32_t c = x; c < x + side; ++c)
      s_image[r * DEBUG_CX + c] = s_darker[s_image[r * DEBUG_CX + c]];
}

// Blocks not visible at level 0, and 16 x 16 squares not visible at level 4,
// of normal sight.
void DarkenHidden() {
  if (!s_darkerBuilt)
    BuildDarker();
  // With level 4 as the coarsest, the mask is 15 and a coarse square is 16 pixels on a side. The
  // height must divide evenly, or the last rows would get no coarse pass.
  const uint32_t  levelMask = (1u << (MAP_VIS_MIP_LEVELS - 1)) - 1;
  ASSERTMSG(!(DEBUG_CY & levelMask), "!(DEBUG_CY & levelMask)");
  const uint32_t* level0 = MapGetVisBits(0, 0);
  for (uint32_t y = 0; y < DEBUG_CY; ++y)
    for (uint32_t x = 0; x < DEBUG_CX; ++x)
      if (!(level0[y * MAP_CX_DWORDS + x / 32] >> (x % 32) & 1))
        DarkenSquare(x, y, 1);
  const uint32_t  side   = levelMask + 1;
  const uint32_t* level4 = MapGetVisBits(0, MAP_VIS_MIP_LEVELS - 1);
  const uint32_t  words  = ((MAP_CX >> (MAP_VIS_MIP_LEVELS - 1)) + 31) >> 5;
  for (uint32_t y = 0; y < DEBUG_CY / side; ++y)
    for (uint32_t x = 0; x < DEBUG_CX / side; ++x)
      if (!(level4[y * words + x / 32] >> (x % 32) & 1))
        DarkenSquare(x * side, y * side, side);
}

void ShowImage() {
  const void* levels[1] = {s_image};
  // A failure here or at the material leaves the quad with its earlier picture, or still null if
  // none was ever built.
  HGrTexture  texture   = GrTextureCreate(levels, GR_FORMAT_RGB_565, GrDims{DEBUG_CX, DEBUG_CY}, 1,
                                          GR_TEXTURE_NO_MIPS);
  if (!texture)
    return;
  const unsigned op       = 0;
  const uint32_t layer    = QUAD_LAYER;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, QUAD_MATERIAL, QUAD_SORT);
  HandleRelease(texture);
  if (!material)
    return;
  if (!s_quad)
    s_quad = GrBuildQuad(MathRect{0, 0, 1, 1}, 0.5f, 1, material);
  else
    GrModelSetAllMaterials(s_quad, material);
  HandleRelease(material);
}

bool Drawable(const MapVisBlock& b) {
  // -FLT_MAX is itself finite, so it needs its own test; a block holding it in top or bottom gets
  // no box.
  return std::isfinite(b.top) && std::isfinite(b.bottom) && b.top > -FLT_MAX && b.bottom > -FLT_MAX;
}

// The boxes of the blocks around the camera block that lie on the map.
void BuildBoxes(const MapVisWindowState& w) {
  if (!s_boxSet) {
    s_boxSet = GrDynasetCreate(BOX_FVF, 0);
    if (!s_boxSet)
      return;
  }
  if (!s_boxModel) {
    // One stage of the vertex colours, no texture.
    const unsigned   bufferOp = 0, stages = 1, colorOp = 0, alphaOp = 0;
    const uint32_t   args = STAGE_DIFFUSE, texFlags = 0;
    const int32_t    texArray = 0, transform = -1;
    const HGrTexture none     = nullptr;
    HGrMaterial material = GrMaterialCreatePasses(1, &bufferOp, &stages, 1, &none, &args, &colorOp, &alphaOp,
                                                  &texFlags, &texArray, &transform, BOX_MATERIAL, BOX_SORT);
    if (!material)
      return;
    s_boxModel = GrModelCreateSimple(1, &s_boxSet, &material, nullptr, nullptr);
    HandleRelease(material);
    if (!s_boxModel)
      return;
    // The vertices are written in world coordinates, so the model is set up under an identity
    // world matrix; the push and pop leave the caller's matrix as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(s_boxModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
  const MapVisBlock* grid = MapVisGetGrid();
  const uint32_t*    raw  = MapVisGetRawBits(0);
  const uint32_t     cx = w.cameraBlock[0], cy = w.cameraBlock[1];
  // Subtracting only when the camera block exceeds the range avoids an unsigned wrap at the map's
  // edge. The ends are inclusive: cx = 5 gives columns 0 to 21.
  const uint32_t     j0 = cx > BOX_RANGE ? cx - BOX_RANGE : 0, j1 = std::min(cx + BOX_RANGE, MAP_CX - 1);
  const uint32_t     i0 = cy > BOX_RANGE ? cy - BOX_RANGE : 0, i1 = std::min(cy + BOX_RANGE, MAP_CY - 1);
  uint32_t           count = 0;
  // This pass sizes the locks, so it must accept exactly the blocks that the filling loop accepts,
  // or the writes would run past the 8 * count vertices.
  for (uint32_t i = i0; i <= i1; ++i)
    for (uint32_t j = j0; j <= j1; ++j)
      count += Drawable(grid[i * MAP_VIS_ROW_BLOCKS + j]);
  // Cleared before the locks, so a failed one leaves no stale boxes to draw.
  s_boxCount = 0;
  if (!count)
    return;
  BoxVertex* v = static_cast<BoxVertex*>(GrDynasetLockVertices(s_boxSet, 8 * count));
  if (!v) {
    GrDynasetUnlockVertices(s_boxSet, GrPoint3{0, 0, 0}, GrPoint3{0, 0, 0});
    return;
  }
  // The bounds of what is drawn: boxes far out on a large map still pass
  // the view's culling.
  GrPoint3 lo = {FLT_MAX, FLT_MAX, FLT_MAX}, hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (uint32_t i = i0; i <= i1; ++i)
    for (uint32_t j = j0; j <= j1; ++j) {
      const MapVisBlock& b = grid[i * MAP_VIS_ROW_BLOCKS + j];
      if (!Drawable(b))
        continue;
      const float    x0 = w.originWorld[0] + BLOCK_SIZE * (float)j, x1 = x0 + BLOCK_SIZE;
      // World y falls as the row number grows: with an origin of 1000, row 2 spans 616 down to
      // 424.
      const float    y1 = w.originWorld[1] - BLOCK_SIZE * (float)i, y0 = y1 - BLOCK_SIZE;
      const uint32_t color = i == cy && j == cx                              ? BOX_CAMERA
                             : raw[i * MAP_CX_DWORDS + j / 32] >> (j % 32) & 1 ? BOX_SEEN
                                                                               : BOX_HIDDEN;
      // Corner k: x from bit 0, y from bit 1, top (0) or bottom (1) from bit 2.
      for (uint32_t k = 0; k < 8; ++k)
        *v++ = {k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? b.bottom : b.top, color};
      lo = {std::fmin(lo.x, x0), std::fmin(lo.y, y0), std::fmin(lo.z, b.top)};
      hi = {std::fmax(hi.x, x1), std::fmax(hi.y, y1), std::fmax(hi.z, b.bottom)};
    }
  GrDynasetUnlockVertices(s_boxSet, lo, hi);
  static const uint16_t kFaces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  uint16_t* index = GrDynasetLockIndices(s_boxSet, 36 * count);
  if (index) {
    // Box n owns vertices 8n to 8n + 7, so corner 7 of box 2 is index 23. The count is set after
    // the indices are written.
    for (uint32_t n = 0; n < count; ++n)
      for (uint32_t k = 0; k < 36; ++k)
        *index++ = (uint16_t)(8 * n + kFaces[k]);
    s_boxCount = count;
  }
  GrDynasetUnlock(s_boxSet);
}

}  // namespace

void MapVisRenderDebug() {
  MapVisWindowState w;
  if (!MapVisGetWindowState(&w))
    return;
  PaintGround(w);
  DarkenHidden();
  ShowImage();
  BuildBoxes(w);
}

void MapVisAddDebugBoxes(CArray<HGrModel>* models) {
  if (s_boxModel && s_boxCount)
    models->Add(s_boxModel);
}

void MapVisAddDebugQuad(CArray<HGrModel>* models) {
  if (!s_quad)
    return;
  // The screen's top-right corner: 256 pixels square when the device tells
  // its size, else the top-right quarter.
  const float width  = (float)GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
  const float height = (float)GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
  MathRect    r      = {0, 0, 1, 1};
  // The projection below makes the screen 2 units wide and high, so a pixel is 2 / width: at 1024
  // wide the quad runs from 0.484375 to 0.984375 in x. The test asks for 272 pixels each way,
  // which also keeps a zero metric out of the divisions.
  if (width >= QUAD_PIXELS + 2 * QUAD_MARGIN && height >= QUAD_PIXELS + 2 * QUAD_MARGIN) {
    r.x1 = 1 - 2 * QUAD_MARGIN / width, r.x0 = r.x1 - 2 * QUAD_PIXELS / width;
    r.y1 = 1 - 2 * QUAD_MARGIN / height, r.y0 = r.y1 - 2 * QUAD_PIXELS / height;
  }
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformScaleTranslate(GR_TRANSFORM_WORLD, GrPoint3{r.x1 - r.x0, r.y1 - r.y0, 1}, GrPoint3{r.x0, r.y0, 0});
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 1);
  GrModelSetTransform(s_quad, 0);
  // Captured while the identity view and the -1 to 1 projection are still on the stacks; after the
  // pops the caller's matrices are back.
  GrModelCaptureTransforms(s_quad);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  models->Add(s_quad);
}

// Null until a quad exists; the pointer then leads to the live image, which the next
// MapVisRenderDebug overwrites.
const uint16_t* MapVisGetDebugImage() { return s_quad ? s_image : nullptr; }

HGrDynaset MapVisGetDebugBoxes(uint32_t* boxCount) {
  *boxCount = s_boxCount;
  return s_boxSet;
}

void MapVisShutdown() {
  HandleRelease(s_quad);
  HandleRelease(s_boxModel);
  HandleRelease(s_boxSet);
  s_quad = s_boxModel = nullptr;
  s_boxSet   = nullptr;
  s_boxCount = 0;
  MapVisReset();
}
