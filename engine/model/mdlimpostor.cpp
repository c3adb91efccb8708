// Impostors: far away, a model whose skeleton allows it is drawn as one
// textured quad showing a picture of the model rendered from the nearest of
// eight directions around it; crossing the model's impostor distance
// cross-fades between model and quad over 1.5 s. Pictures are shared by
// every model of one geometry, skeleton, facing class and flag (a target
// set of eight angles) and are rendered on first need into cells of 14
// render-target sheets of 256 x 256, made at the UI's start-up when the
// device can render into a texture with alpha (metric 19, bit 0x100000).
// Every half second, after a cell was taken, sheets move between the free
// and full lists and, when no sheet has room, cells go from the angles used
// least to those used most. A device reset renders every picture again.
#include "engine/model/mdlimpostor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/gr/ddi.h"
#include "engine/model/mdlbuiltin.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"

namespace {

constexpr uint32_t METRIC_CAPS       = 19;
constexpr uint32_t CAP_IMPOSTORS     = 0x100000;
constexpr uint32_t CAP_SECOND_PASS   = 0x8000;
constexpr uint32_t SHEET_COUNT       = 14;
constexpr uint32_t SHEET_SIZE        = 256;
constexpr uint32_t STATUS_NONE       = 0;
constexpr uint32_t STATUS_PICTURE    = 1;
constexpr int32_t  UPKEEP_TICKS      = 50000;
// This is also the length of the vectors in kCameraDirs: sqrt(0.892399² + 0.369644²) is about
// 0.9659. Frame and BuildQuad use it for the horizontal camera distance, so it and the table must
// change together.
constexpr float    CAMERA_SCALE      = 0.9659258f;  // cos 15
// In sheet units: 0.006 of 256 texels is about 1.5 texels, cut from each side of a cell so that
// filtering at the quad's edge does not pick up a neighbouring cell.
constexpr float    INSET             = 0.006f;
constexpr uint32_t PICTURE_SEQUENCE  = 0x8985FC36;

// Camera directions per angle: unit vectors at -22.5 - 45 i degrees scaled
// by cos 15.
constexpr float kCameraDirs[8][2] = {{0.892399f, -0.369644f},  {0.369644f, -0.892399f}, {-0.369644f, -0.892399f},
                                     {-0.892399f, -0.369644f}, {-0.892399f, 0.369644f}, {-0.369644f, 0.892399f},
                                     {0.369644f, 0.892399f},   {0.892399f, 0.369644f}};

// One of a set's eight directions. status, cell and pictures in Module move together: TakeCell
// sets the cell and STATUS_PICTURE, ReleasePicture undoes both. mtl comes later, from Render, so
// an angle counts as ready only when it has both the status and a material.
struct Angle {
  GrPoint3    camera{};
  int32_t     lastUse = 0;
  // Uses within the single clock value held in lastUse, not a running total. Reassign treats it as
  // 0 when lastUse is not the current clock.
  uint32_t    useCount = 0;
  uint32_t    cellWidth = 0, cellHeight = 0;
  HGrMaterial mtl = nullptr;
  HGrTexture  cell = nullptr;
  uint32_t    status = STATUS_NONE;
  float       rect[4] = {};  // left, top, right, bottom (sheet units)
  int32_t     highestFade = 0;
  // Stays set until the set's slot is made anew; Decide and Reassign check it so that a refused
  // angle does not take a cell and render again every frame.
  bool        refused = false;  // the device refused its material: drawn in full
};

// count is the number of impostors sharing the set; geom and skel become null when it falls to 0.
// window and depth describe the picture projection and are needed twice: Render draws with them
// and BuildQuad sizes the quad from them.
struct TargetSet {
  uint32_t     hash = 0;
  MdlGeometry* geom = nullptr;
  MdlSkeleton* skel = nullptr;
  uint32_t     facing = 0, flag = 0, singlePass = 0, count = 0, index = 0, numAngles = 0;
  GrPoint3     centre{}, forward{};
  float        window[4] = {};
  float        depth = 1;
  Angle        angles[MODEL_IMPOSTOR_ANGLES];
};

// index equals the record's own id while it is in use and 0 once destroyed, which is how loops
// over the table skip free slots. fade is -1 until the first decision, then stays within 0 (model
// only) and MDL_IMPOSTOR_FADE_TICKS (quad only). current is the angle material on the quad, null
// while the quad shows the placeholder.
struct Impostor {
  HGrModel    quad = nullptr;
  HGrMaterial current = nullptr;
  uint32_t    numAngles = 0, target = 0;
  GrPoint3    position{};
  int32_t     lastTime = -1, fade = -1;
  float       tilt[2][4] = {};
  uint32_t    index = 0;
  uint8_t     alpha = 0;
  GrPoint3    forward{}, up{};
};

// Both tables start with one unused element, so id 0 and target 0 can mean none. A sheet is in
// exactly one of the two lists, and TakeCell searches freeSheets alone, so MoveSheets has to run
// before room in a formerly full sheet can be used.
struct Module {
  std::vector<HGrTextureSheet>              freeSheets, fullSheets;
  uint32_t                                  width = 0, height = 0;
  bool                                      enabled = false, dirty = false;
  std::vector<Impostor>                     impostors{1};
  std::vector<TargetSet>                    sets{1};
  std::unordered_multimap<uint32_t, uint32_t> table;
  std::vector<uint32_t>                     freeImpostors, freeSets;
  uint32_t                                  resetCount = 0;
  uint32_t                                  lastUpkeep = 0;
  uint32_t                                  pictures = 0, rendered = 0, renders = 0;
  HGrMaterial                               dummy = nullptr;
};
Module s_mod;

// A slot of a table with a free list: the last freed, else a new one at the
// end (its contents are the caller's to reset).
template <class T>
uint32_t TakeSlot(std::vector<T>* items, std::vector<uint32_t>* freed) {
  // The emplace_back may move the whole table: references into it taken before this call must not
  // be used after it.
  if (freed->empty()) {
    items->emplace_back();
    return (uint32_t)items->size() - 1;
  }
  uint32_t index = freed->back();
  freed->pop_back();
  return index;
}
CArray<HGrModel> s_modelArray;
HGrMaterial (*s_materialProbe)(HGrTexture) = nullptr;

// The key hash's table: any fixed random words.
struct HashTable {
  uint32_t t[256];
  HashTable() {
    // The xorshift steps turn 0 into 0 for good, so the starting word must not be 0.
    uint32_t x = 0x9E3779B9u;
    for (uint32_t& v : t) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      v = x;
    }
  }
};
const HashTable s_hashTable;

// Mixes the low 32 bits of both addresses, byte by byte. Different keys may share a hash, which is
// harmless because FindOrCreateSet compares the full key; the value holds for this run of the
// program only.
uint32_t KeyHash(const void* geom, const void* skel) {
  uint32_t h = 0x325D1EAE;
  for (const void* p : {geom, skel}) {
    uint32_t v = (uint32_t)(uintptr_t)p;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = (uint8_t)(v >> (8 * i));
      h       = h + (s_hashTable.t[h >> 24] ^ s_hashTable.t[b] ^ (h >> 6));
    }
  }
  return h;
}

Impostor& Rec(uint32_t id) {
  ASSERTMSG(id, "impostorId");
  ASSERTMSG(id < s_mod.impostors.size(), "impostorId < m_impostors.Count()");
  return s_mod.impostors[id];
}

// Drops z and scales to length 1. A vector without horizontal length, or with a NaN in x or y,
// fails the l > 0 test and becomes (0, 1, 0), so callers always get a usable direction.
GrPoint3 Horizontal(GrPoint3 f) {
  f.z     = 0;
  float l = std::sqrt(f.x * f.x + f.y * f.y);
  if (l > 0) {
    f.x /= l;
    f.y /= l;
  } else {
    f = GrPoint3{0, 1, 0};
  }
  return f;
}

HGrMaterial CreatePicture(HGrTexture cell) {
  if (s_materialProbe)
    return s_materialProbe(cell);
  const MdlBuiltinImage& img = kMdlBuiltinImages[MDL_IMAGE_IMPOSTOR];
  int32_t transform = 0;
  return GrMaterialCreateFromData(img.bytes, img.data, 1, &cell, 1, &transform, 0);
}

// Window and depth of the picture projection, and the cell size.
void Frame(TargetSet* t) {
  const MdlCylinder& c = t->skel->cylinders[0];
  const float        D = t->skel->impostorDistance;
  // The box's corners and, last, the point looked at (its depth gives the
  // sign of the view's forward axis).
  GrPoint3 corners[9];
  for (int i = 0; i < 8; ++i)
    corners[i] = GrPoint3{(i & 1) ? c.radius : -c.radius, (i & 2) ? c.radius : -c.radius,
                          (i & 4) ? -c.top : -c.bottom};
  corners[8] = GrPoint3{0, 0, -76};
  // The view transform is borrowed for the arithmetic and restored by the pop. The camera here is
  // on the x axis at the origin; the real cameras below have the same horizontal distance, the
  // same height and the same point to look at, 76 above the base, so one window serves all eight
  // angles.
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{D * CAMERA_SCALE, 0, -205.4f}, GrPoint3{0, 0, -76}, GrPoint3{0, 0, -1});
  GrTransformPoints(GR_TRANSFORM_VIEW, false, 9, corners);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  // Makes forward depth positive whichever sign the view's z has in front of the camera.
  const float ahead = corners[8].z < 0 ? -1.0f : 1.0f;
  float       n     = 0;
  // n becomes the depth of the farthest corner. The loop further down scales every corner onto the
  // plane at that depth: with n = 500, a corner at x 40 and depth 400 lands at 40 * 500 / 400 =
  // 50.
  for (int i = 0; i < 8; ++i)
    n = std::max(n, ahead * corners[i].z);
  // A box wholly behind the camera, or one with values that are not finite, would otherwise make
  // the projection depth 0 or infinite.
  if (!(n > 0) || !std::isfinite(n))
    n = 1;
  float w[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < 8; ++i) {
    const GrPoint3& p = corners[i];
    // A corner at or behind the camera has no projection; taking n as its depth leaves its x and y
    // unscaled instead of dividing by 0 or flipping the sign.
    float z = ahead * p.z > 0 ? ahead * p.z : n;
    float x = p.x * n / z, y = p.y * n / z;
    w[0]    = std::min(w[0], x);
    w[1]    = std::min(w[1], y);
    w[2]    = std::max(w[2], x);
    w[3]    = std::max(w[3], y);
  }
  memcpy(t->window, w, sizeof(w));
  t->depth = n;
  // Small models get 32 x 32. Otherwise the shape decides: radius 100 and height 40 gives 64 wide
  // by 32 high, radius 30 and height 200 gives 32 by 64, and anything between gets 64 x 64.
  const float r = c.radius, h = std::fabs(c.top - c.bottom);
  uint32_t    cw = 64, ch = 64;
  if (r <= 45 && h <= 90)
    cw = ch = 32;
  else if (r > 2 * h)
    ch = 32;
  else if (h > 4 * r)
    cw = 32;
  for (uint32_t a = 0; a < MODEL_IMPOSTOR_ANGLES; ++a) {
    Angle& e     = t->angles[a];
    e.cellWidth  = cw;
    e.cellHeight = ch;
    e.camera     = GrPoint3{t->centre.x + D * kCameraDirs[a][0], t->centre.y + D * kCameraDirs[a][1],
                            t->centre.z - 76 - 129.4f};
  }
}

// Joins the set with the same four key values and counts one more user, or makes a set with one
// user. A new set takes centre and forward from the impostor that caused it, so the caller must
// have stored position and forward in the record first; later users share pictures rendered at
// that place.
uint32_t FindOrCreateSet(uint32_t id, MdlGeometry* geom, MdlSkeleton* skel, uint32_t facing, uint32_t flag) {
  ASSERTMSG(s_mod.impostors[id].numAngles, "m_impostors[impostorId]->numAngles");
  const uint32_t hash = KeyHash(geom, skel);
  auto           range = s_mod.table.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    TargetSet& t = s_mod.sets[it->second];
    if (t.geom == geom && t.skel == skel && t.facing == facing && t.flag == flag) {
      ASSERTMSG(t.count, "existing->count");
      ++t.count;
      return t.index;
    }
  }
  // Reused slots still hold the angles of their former set, including refused, hence the full
  // reset two lines on.
  uint32_t index = TakeSlot(&s_mod.sets, &s_mod.freeSets);
  TargetSet& t = s_mod.sets[index];
  t            = TargetSet{};
  t.hash       = hash;
  t.geom       = geom;
  t.skel       = skel;
  t.facing     = facing;
  t.flag       = flag;
  t.count      = 1;
  t.index      = index;
  t.numAngles  = MODEL_IMPOSTOR_ANGLES;
  t.singlePass = geom->plain.empty() ? 1 : 0;
  const Impostor& imp = s_mod.impostors[id];
  t.centre     = imp.position;
  t.forward    = imp.forward;
  Frame(&t);
  s_mod.table.emplace(hash, index);
  return index;
}

// Every quad showing a picture of the set gets the placeholder.
void ShowDummy(uint32_t target) {
  for (size_t i = 1; i < s_mod.impostors.size(); ++i) {
    Impostor& imp = s_mod.impostors[i];
    // Quads without an angle material are left alone, as they already show the placeholder.
    // Clearing current makes the next Decide set both the material and the texture transform
    // again.
    if (imp.index == i && imp.target == target && imp.quad && imp.current) {
      if (s_mod.dummy)
        GrModelSetAllMaterials(imp.quad, s_mod.dummy);
      imp.current = nullptr;
    }
  }
}

// Gives the cell back and leaves the angle as if it had never been rendered. The quads must drop
// the material before its handle goes: Decide compares handles with imp.current, and a stale one
// there could match a later material.
void ReleasePicture(uint32_t target, uint32_t angle) {
  Angle& e = s_mod.sets[target].angles[angle];
  ASSERTMSG(e.cell, "m_targetSetRef[targetId]->targets[angle].renderTarget");
  ASSERTMSG(s_mod.pictures, "s_perfCounts[IMP_COUNTER_TARGETS]");
  ShowDummy(target);
  HandleRelease(e.mtl);
  HandleRelease(e.cell);
  e.mtl      = nullptr;
  e.cell     = nullptr;
  e.status   = STATUS_NONE;
  e.useCount = 0;
  --s_mod.pictures;
}

void MoveSheets() {
  for (size_t i = 0; i < s_mod.freeSheets.size();) {
    if (GrTextureSheetIsFull(s_mod.freeSheets[i])) {
      s_mod.fullSheets.push_back(s_mod.freeSheets[i]);
      // The erase shifts the next sheet into position i, so i must not advance in this branch.
      s_mod.freeSheets.erase(s_mod.freeSheets.begin() + (ptrdiff_t)i);
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < s_mod.fullSheets.size();) {
    if (!GrTextureSheetIsFull(s_mod.fullSheets[i])) {
      s_mod.freeSheets.push_back(s_mod.fullSheets[i]);
      s_mod.fullSheets.erase(s_mod.fullSheets.begin() + (ptrdiff_t)i);
    } else {
      ++i;
    }
  }
}

bool Room(const Angle& e) {
  for (HGrTextureSheet s : s_mod.freeSheets)
    if (GrTextureSheetCanAlloc(s, GrDims{e.cellWidth, e.cellHeight}))
      return true;
  return false;
}

// Takes the first free sheet that has room. On success the angle has a cell but no material, so
// the caller must follow with Render. On false nothing has changed.
bool TakeCell(uint32_t target, uint32_t angle) {
  Angle& e = s_mod.sets[target].angles[angle];
  ASSERTMSG(e.status == STATUS_NONE, "m_targetSetRef[id]->targets[angle].status == IMP_STATUS_NOT_AVAILABLE");
  ASSERTMSG(!e.cell, "!impostor->renderTarget");
  for (HGrTextureSheet s : s_mod.freeSheets) {
    ImgRect    r{};
    HGrTexture cell = GrTextureSheetAlloc(s, GrDims{e.cellWidth, e.cellHeight}, &r);
    if (!cell)
      continue;
    e.cell    = cell;
    // Texels to sheet units: a 64 x 64 cell at x 64, y 0 gets the rect 0.25, 0, 0.5, 0.25.
    e.rect[0] = (float)r.x0 / SHEET_SIZE;
    e.rect[1] = (float)r.y0 / SHEET_SIZE;
    e.rect[2] = (float)r.x1 / SHEET_SIZE;
    e.rect[3] = (float)r.y1 / SHEET_SIZE;
    e.status  = STATUS_PICTURE;
    ++s_mod.pictures;
    s_mod.dirty = true;
    return true;
  }
  return false;
}

// Renders the angle's picture into its cell and makes its material; a
// material the device refuses leaves the angle without a picture (the
// model is drawn in full).
void Render(uint32_t target, uint32_t angle) {
  // The angle must own a cell and have no material. A temporary model is posed at the set's
  // centre, drawn into the cell and closed again; view, projection, haze, debug mode, render
  // target and viewport are put back, since this can run in the middle of a frame's decisions.
  ASSERTMSG(target != 0, "targetId != 0");
  TargetSet& t = s_mod.sets[target];
  Angle&     e = t.angles[angle];
  ASSERTMSG(e.status != STATUS_NONE, "m_targetSetRef[targetId]->targets[angle].status != IMP_STATUS_NOT_AVAILABLE");
  CModel* m = new CModel(t.geom, t.skel, t.centre, t.flag ? 0x76u : 0x36u);
  m->Build();
  HModel model = HandleCreate(m, "HModel", MODEL_HANDLE_KEY);
  ModelSetPosition(model, t.centre, t.forward, GrPoint3{0, 0, -1});
  ModelPlaySequenceById(model, PICTURE_SEQUENCE, 0x2);

  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{t.window[0], t.window[1], t.window[2], t.window[3]}, t.depth);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // The same camera offset and look-at point as in Frame; if one changes, the other must too, or
  // the window no longer encloses the model.
  GrTransformLookAt(GR_TRANSFORM_VIEW, e.camera, GrPoint3{t.centre.x, t.centre.y, t.centre.z - 76}, GrPoint3{0, 0, -1});
  s_modelArray.Clear();
  ModelAnimate(model, 0, &s_modelArray, 0);
  if (s_modelArray.Count() > 0) {
    GrModelArrayCaptureTransforms(s_modelArray.Count(), s_modelArray.Ptr());
    GrDeviceSetRenderTarget(nullptr, e.cell, true);
    GrDevicePushHaze(nullptr);
    GrDeviceSetHaze(nullptr, 0, 0, 0);
    const unsigned debug = GrDeviceGetDebugMode(nullptr);
    if (debug != 1)
      GrDeviceSetDebugMode(nullptr, 0);
    // Must come after the render target is set and before the clear, so that drawing lands in this
    // cell of the sheet.
    GrDeviceSetViewport(nullptr, MathRect{e.rect[0], e.rect[1], e.rect[2], e.rect[3]});
    GrDeviceClear(nullptr, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0);
    // The device holds drawn models until it flushes: the model changes
    // (its id) and goes only after a flush.
    if (GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAP_SECOND_PASS) {
      // A geometry with an empty plain list skips the first draw, and the draw after ModelAddId
      // makes the whole picture.
      if (!t.singlePass) {
        GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Ptr(), 0);
        GrDeviceFlush(nullptr);
      }
      ModelAddId(model, 2);
      // The array still holds what was collected before the id was added, so it is emptied and the
      // model animated again to collect what is to be drawn now.
      s_modelArray.Clear();
      ModelAnimate(model, 0, &s_modelArray, 0);
      GrModelArrayCaptureTransforms(s_modelArray.Count(), s_modelArray.Ptr());
      GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Ptr(), 0);
    } else {
      GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Ptr(), 0);
    }
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetViewport(nullptr, MathRect{0, 0, 1, 1});
    GrDevicePopHaze(nullptr);
    if (debug != 1)
      GrDeviceSetDebugMode(nullptr, debug);
    ++s_mod.rendered;
    ++s_mod.renders;
  } else {
    // The material is still made below, so the angle counts as ready and this is not tried again
    // on each frame.
    LogMsg(2, "Model: impostor picture of '%S' has nothing to draw", ModelDisplayName(t.geom->name.c_str()).c_str());
  }
  s_modelArray.Clear();
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  HandleClose(model);

  ASSERTMSG(!e.mtl, "!m_targetSetRef[targetId]->targets[angle].mtl");
  e.mtl = CreatePicture(e.cell);
  if (!e.mtl) {
    LogMsg(2, "Model: the device refused the impostor picture of '%S' (angle %u); drawn in full",
           ModelDisplayName(t.geom->name.c_str()).c_str(), angle);
    e.refused = true;
    // Frees the cell at once for other angles. Callers holding the angle must test mtl again after
    // Render.
    ReleasePicture(target, angle);
  }
}

void BuildQuad(Impostor& imp) {
  ASSERTMSG(imp.target && imp.target < s_mod.sets.size(), "id < m_targetSetRef.Count()");
  const TargetSet& t = s_mod.sets[imp.target];
  const MdlCylinder& c = t.skel->cylinders[0];
  // The window was measured on the plane at t.depth, while the quad stands at the model, at the
  // horizontal camera distance; similar triangles give the factor. With impostorDistance 1000 and
  // depth 1100, s is 965.9 / 1100 = 0.878, so a window edge at 110 becomes 96.6.
  const float s  = t.skel->impostorDistance * CAMERA_SCALE / t.depth;
  const float x0 = s * t.window[0], x1 = s * t.window[2];
  const float zc = -(c.top + c.bottom) / 2, half = (s * t.window[3] - s * t.window[1]) / 2;
  // Position and one texture set; the picture's top at the smaller z (up).
  // The cell's rows count up (as the viewport it is drawn through), so its
  // top is v 1 before the cell's texture transform flips it into the sheet.
  // The view's facing rows turn the quad's +x to the viewer's left, where
  // the picture has its right (window max x): u 0 at x1, else the viewer
  // sees the picture mirrored.
  const float v[4][5] = {{x0, 0, zc - half, 1, 1}, {x1, 0, zc - half, 0, 1}, {x0, 0, zc + half, 1, 0},
                         {x1, 0, zc + half, 0, 0}};
  const uint16_t idx[6] = {0, 2, 1, 1, 2, 3};
  HGrGeoset g = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), v, 6, idx, 0);
  HGrMaterial mtl = s_mod.dummy;
  HGrModel quad = nullptr;
  if (g) {
    uint32_t enabled = 1, color = 0xFFFFFFFF;
    quad = GrModelCreateSimple(1, &g, &mtl, &enabled, &color);
    HandleRelease(g);
  }
  ASSERTMSG(quad, "grImpostor");
  GrModelSetSortKey(quad, 3);
  GrModelSetUserValue(quad, ExtractArchiveFileId(t.geom->name.c_str()) | 0xC0000000u);
  imp.quad    = quad;
  imp.current = nullptr;
  // Matches the white, opaque colour the quad was created with, so ModelImpostorFade sends a
  // colour only when the alpha differs.
  imp.alpha   = 255;
}

void CountUse(TargetSet& t, uint32_t a, uint32_t clock, int32_t fade) {
  Angle& e = t.angles[a];
  // The first use under a new clock value starts the count over, which makes useCount the number
  // of impostors seen from this angle in one frame.
  if ((uint32_t)e.lastUse != clock) {
    e.lastUse     = (int32_t)clock;
    e.useCount    = 0;
    e.highestFade = 0;
  }
  ++e.useCount;
  e.highestFade = std::max(e.highestFade, fade);
}

// Drops one user. With the last one gone, the cells go back, sheets that gained room return to the
// free list, and the slot is offered for reuse. The caller must not look at geom or skel of the
// set afterwards.
void ReleaseSet(uint32_t target) {
  ASSERTMSG(target, "targetId");
  TargetSet& t = s_mod.sets[target];
  if (--t.count)
    return;
  for (uint32_t a = 0; a < MODEL_IMPOSTOR_ANGLES; ++a)
    if (t.angles[a].cell)
      ReleasePicture(target, a);
  for (size_t i = 0; i < s_mod.fullSheets.size();) {
    if (!GrTextureSheetIsFull(s_mod.fullSheets[i])) {
      s_mod.freeSheets.push_back(s_mod.fullSheets[i]);
      s_mod.fullSheets.erase(s_mod.fullSheets.begin() + (ptrdiff_t)i);
    } else {
      ++i;
    }
  }
  // Sets with other keys may share the hash, so the entry is found by its set index rather than
  // erased by key.
  auto range = s_mod.table.equal_range(t.hash);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == target) {
      s_mod.table.erase(it);
      break;
    }
  t.geom = nullptr;
  t.skel = nullptr;
  s_mod.freeSets.push_back(target);
}

void CreateSheets() {
  s_mod.width   = SHEET_SIZE;
  s_mod.height  = SHEET_SIZE;
  s_mod.enabled = true;
  s_mod.dirty   = true;
  for (uint32_t i = 0; i < SHEET_COUNT; ++i) {
    HGrTextureSheet sheet = GrTextureSheetCreate(GrDims{SHEET_SIZE, SHEET_SIZE});
    if (sheet)
      s_mod.freeSheets.push_back(sheet);
  }
  if (!s_mod.dummy) {
    HGrTexture white = MdlTexWhite(0);
    s_mod.dummy      = CreatePicture(white);
    HandleRelease(white);
  }
}

// Frees the device objects but keeps the impostor and set records with their counts, so ids held
// by models stay valid and ModelImpostorInitialize can build new quads for them. Materials and
// cells go before the sheets that hold them.
void ReleaseAll() {
  for (size_t i = 1; i < s_mod.sets.size(); ++i)
    for (Angle& e : s_mod.sets[i].angles) {
      HandleRelease(e.mtl);
      HandleRelease(e.cell);
      e.mtl    = nullptr;
      e.cell   = nullptr;
      e.status = STATUS_NONE;
    }
  for (size_t i = 1; i < s_mod.impostors.size(); ++i) {
    HandleRelease(s_mod.impostors[i].quad);
    s_mod.impostors[i].quad    = nullptr;
    s_mod.impostors[i].current = nullptr;
  }
  for (HGrTextureSheet s : s_mod.freeSheets)
    HandleRelease(s);
  for (HGrTextureSheet s : s_mod.fullSheets)
    HandleRelease(s);
  s_mod.freeSheets.clear();
  s_mod.fullSheets.clear();
  s_mod.pictures = s_mod.rendered = 0;
  s_mod.enabled                   = false;
  HandleRelease(s_mod.dummy);
  s_mod.dummy = nullptr;
}

// Cells go from the angles used least in the last frame to those used most.
void Reassign(uint32_t clock) {
  struct Entry {
    uint32_t score, set, angle;
  };
  // Scores are copied here because ReleasePicture zeroes useCount while the list is being worked
  // through; the order stays that of the last frame. The stable sort keeps equal scores in table
  // order.
  std::vector<Entry> entries;
  for (size_t i = 0; i < s_mod.sets.size(); ++i) {
    TargetSet& t = s_mod.sets[i];
    if (i && t.geom)
      ASSERTMSG(t.numAngles == MODEL_IMPOSTOR_ANGLES, "(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES");
    for (uint32_t a = 0; a < MODEL_IMPOSTOR_ANGLES; ++a) {
      const Angle& e = t.angles[a];
      uint32_t score = ((uint32_t)e.lastUse == clock && t.count) ? e.useCount : 0;
      entries.push_back({score, (uint32_t)i, a});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
  // K splits the ranking by the number of pictures that exist now. With 5 pictures K is 4: ranks 0
  // to 3 may gain a cell, ranks from 5 on may lose theirs. It is fixed here although the releases
  // below lower the picture count.
  const int64_t K = (int64_t)s_mod.pictures - 1;
  int64_t       bottom = (int64_t)entries.size() - 1;
  for (; bottom > K && entries[(size_t)bottom].score == 0; --bottom) {
    const Entry& x = entries[(size_t)bottom];
    if (s_mod.sets[x.set].angles[x.angle].cell)
      ReleasePicture(x.set, x.angle);
  }
  MoveSheets();
  if ((int64_t)entries.size() <= K + 1)
    return;
  int64_t from = (int64_t)entries.size() - 1;
  for (int64_t k = 0; k < K; ++k) {
    const Entry& x = entries[(size_t)k];
    Angle&       e = s_mod.sets[x.set].angles[x.angle];
    // Passes over the unused set 0, angles that have a picture, refused ones, and sets without
    // users.
    if (!x.set || e.cell || e.refused || !s_mod.sets[x.set].count)
      continue;
    bool taken = false;
    // from keeps its place between takers, so a donor is visited once. Several small cells may
    // have to go before a larger one fits; when the donors run out, the whole pass ends.
    while (from > K) {
      const Entry& y = entries[(size_t)from--];
      if (s_mod.sets[y.set].angles[y.angle].cell)
        ReleasePicture(y.set, y.angle);
      MoveSheets();
      if (TakeCell(x.set, x.angle)) {
        taken = true;
        break;
      }
    }
    if (!taken)
      return;
    Render(x.set, x.angle);
    MoveSheets();
  }
}

}  // namespace

// Numbers the eight 45 degree sectors so that a direction from viewer to model picks the camera on
// the viewer's side. For (-0.89, 0.37) the result is 0, and kCameraDirs[0] is (0.89, -0.37), the
// opposite direction. Exact diagonals go with the y sectors, and (0, 0) gives 5. The order must
// match that table.
uint32_t MdlImpostorFacingClass(float x, float y) {
  if (std::fabs(x) <= std::fabs(y)) {
    if (y > 0)
      return x >= 0 ? 2 : 1;
    return x >= 0 ? 5 : 6;
  }
  if (y > 0)
    return x >= 0 ? 3 : 0;
  return x >= 0 ? 4 : 7;
}

// Two unit quaternions for the lean of up: row 0 from its part across forward, row 1 from its part
// along it, both squared with the sign kept. An upright (0, 0, -1) gives {0, 0, 0, -1} twice.
// Forward (0, 1, 0) and up (0.6, 0, -0.8) give E = 0.36 and row 0 about {0, 0.339, 0, -0.941}.
void MdlImpostorTilt(const GrPoint3& u, const GrPoint3& f, float out[2][4]) {
  float e = f.y * u.x - u.y * f.x, g = u.x * f.x + f.y * u.y;
  float E = e * std::fabs(e), G = g * std::fabs(g);
  float se = 1 / std::sqrt(1 + E * E), sg = 1 / std::sqrt(1 + G * G);
  if (u.z > 0) {
    const float a[4] = {0, -se, 0, E * se}, b[4] = {0, -sg, 0, G * sg};
    memcpy(out[0], a, sizeof(a));
    memcpy(out[1], b, sizeof(b));
  } else {
    const float a[4] = {0, E * se, 0, -se}, b[4] = {0, G * sg, 0, -sg};
    memcpy(out[0], a, sizeof(a));
    memcpy(out[1], b, sizeof(b));
  }
}

uint32_t ModelImpostorCreate(MdlGeometry* geometry, MdlSkeleton* skeleton, const GrPoint3& position, GrPoint3 forward,
                             const GrPoint3& up, uint32_t angles, uint32_t flags) {
  forward = Horizontal(forward);
  uint32_t id = TakeSlot(&s_mod.impostors, &s_mod.freeImpostors);
  ASSERTMSG(id, "newIndex");
  Impostor& imp = s_mod.impostors[id];
  imp           = Impostor{};
  imp.numAngles = angles;
  imp.position  = position;
  imp.forward   = forward;
  imp.up        = up;
  imp.index     = id;
  MdlImpostorTilt(up, forward, imp.tilt);
  // The record must be filled in by now: FindOrCreateSet reads its numAngles, position and
  // forward.
  imp.target = FindOrCreateSet(id, geometry, skeleton, MdlImpostorFacingClass(forward.x, forward.y), flags);
  // Without sheets there is no placeholder material yet; ModelImpostorInitialize builds the
  // missing quads.
  if (s_mod.enabled)
    BuildQuad(s_mod.impostors[id]);
  return id;
}

uint32_t ModelImpostorDestroy(uint32_t id) {
  if (!id)
    return 0;
  Impostor& imp = Rec(id);
  ASSERTMSG(imp.index == id, "m_impostors[impostorId]->index == impostorId");
  uint32_t target = imp.target;
  HandleRelease(imp.quad);
  imp.quad  = nullptr;
  // Quad and index are cleared before the set is released, because releasing its pictures walks
  // the impostors and must pass this one by.
  imp.index = 0;
  ReleaseSet(target);
  s_mod.freeImpostors.push_back(id);
  return 1;
}

// Moving within one facing class changes just the position. A new class moves the impostor to
// another set, whose pictures show the model turned differently.
void ModelImpostorSetPosition(uint32_t id, const GrPoint3& position, GrPoint3 forward, const GrPoint3& up) {
  if (!id)
    return;
  Impostor& imp = Rec(id);
  imp.position  = position;
  forward       = Horizontal(forward);
  uint32_t cls  = MdlImpostorFacingClass(forward.x, forward.y);
  TargetSet& t  = s_mod.sets[imp.target];
  if (cls != t.facing) {
    // Copied first, since ReleaseSet nulls geom and skel when this was the last user. The
    // reference t must not be used after FindOrCreateSet, which may move the table.
    MdlGeometry* g = t.geom;
    MdlSkeleton* s = t.skel;
    uint32_t     flag = t.flag;
    imp.forward       = forward;
    imp.up            = up;
    ReleaseSet(imp.target);
    imp.target  = FindOrCreateSet(id, g, s, cls, flag);
    imp.current = nullptr;
    if (imp.quad && s_mod.dummy)
      GrModelSetAllMaterials(imp.quad, s_mod.dummy);
    MdlImpostorTilt(up, forward, imp.tilt);
  }
}

// Returns 1 when the quad carries the right picture and can be drawn, else 0. limit is a squared
// distance. With bit 0x1 nearer models get 0 at once, without a fade; bit 0x2 leaves the fade and
// the use counts untouched. *seen is set once the 0x1 test is passed, and is otherwise left alone.
int ModelImpostorDecide(uint32_t id, const GrPoint3& v, float limit, uint32_t clock, uint32_t renderFlags, bool* seen) {
  Impostor&  imp = Rec(id);
  TargetSet& t   = s_mod.sets[imp.target];
  const float dx = imp.position.x - v.x, dy = imp.position.y - v.y, dz = imp.position.z - v.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  const GrPoint3 h = Horizontal(GrPoint3{dx, dy, 0});
  const uint32_t a = MdlImpostorFacingClass(h.x, h.y);
  Angle&         e = t.angles[a];
  const bool room  = !e.refused && Room(e);
  const bool ready = e.status == STATUS_PICTURE && e.mtl;
  const bool use   = d2 >= limit && (ready || room);
  // The first decision starts at the end of the fade, so a model that appears far away does not
  // cross-fade first.
  if (imp.fade == -1) {
    imp.lastTime = (int32_t)clock;
    imp.fade     = use ? MDL_IMPOSTOR_FADE_TICKS : 0;
  }
  if (!(renderFlags & 0x2)) {
    // The unsigned difference stays right when the clock wraps, and the 64-bit sum cannot overflow
    // before the clamp. A step of a third of the fade time moves fade by a third, up or down.
    int32_t step = (int32_t)(clock - (uint32_t)imp.lastTime);
    int64_t fade = (int64_t)imp.fade + (use ? step : -(int64_t)step);
    imp.fade     = (int32_t)std::clamp<int64_t>(fade, 0, MDL_IMPOSTOR_FADE_TICKS);
    imp.lastTime = (int32_t)clock;
  }
  if ((renderFlags & 0x1) && d2 < limit)
    return 0;
  // Nearer models still count while their quad is fading out, which keeps the picture in use from
  // losing its cell in Reassign.
  if (!(renderFlags & 0x2) && (d2 >= limit || imp.fade != 0))
    CountUse(t, a, clock, imp.fade);
  if (seen)
    *seen = true;
  if (!ready && !room)
    return 0;
  if (!imp.quad)
    BuildQuad(imp);
  if (!ready && TakeCell(imp.target, a))
    Render(imp.target, a);
  if (!e.mtl)
    return 0;  // no cell, or the device refused the picture: drawn in full
  // The material belongs to one angle of one set, so an equal handle means the texture transform
  // below is already right as well.
  if (e.mtl == imp.current)
    return 1;
  GrModelSetAllMaterials(imp.quad, e.mtl);
  imp.current = e.mtl;
  GrTransformPush(3);
  GrTransformIdentity(3);
  // Maps the quad's 0..1 coordinates into the cell, upside down. For the rect 0, 0, 0.25, 0.25, u
  // runs from 0.006 to 0.244 and v from 0.994 down to 0.756.
  const float L = e.rect[0] + INSET, T = e.rect[1] + INSET, R = e.rect[2] - INSET, B = e.rect[3] - INSET;
  GrTransformTranslate(3, GrPoint3{L, 1 - T, 0});
  GrTransformScale(3, GrPoint3{R - L, -(B - T), 1});
  GrModelSetTextureTransform(imp.quad, 0);
  GrTransformPop(3, 1);
  return 1;
}

int32_t  ModelImpostorGetFade(uint32_t id) { return Rec(id).fade; }
HGrModel ModelImpostorGetModel(uint32_t id) { return Rec(id).quad; }

// Replaces the current world transform, so the caller pushes and pops around it. The quad is
// turned to the viewer, moved to the impostor and then leaned with the model.
void ModelImpostorPlace(uint32_t id, const float facing[3][4], const GrPoint2& viewDir, float scale) {
  Impostor& imp = Rec(id);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  float rows[3][4];
  memcpy(rows, facing, sizeof(rows));
  rows[0][3] = imp.position.x;
  rows[1][3] = imp.position.y;
  rows[2][3] = imp.position.z;
  GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
  // viewDir has length 1, so t is 0 when looking along x and 1 when looking along y, and blends
  // the two tilts between. Seen from the other side the lean across the view is mirrored, hence
  // the changed sign.
  const float t = viewDir.y * viewDir.y;
  float       first[4];
  memcpy(first, imp.tilt[0], sizeof(first));
  if (viewDir.y > 0)
    first[1] = -first[1];
  float q[4], r[3][4];
  const float zero[3] = {0, 0, 0};
  MdlNlerp(imp.tilt[1], first, t, q);
  MdlRotationRows(q, zero, r);
  GrTransformMultiply(GR_TRANSFORM_WORLD, r[0], r[1], r[2]);
  if (scale != 1.0f)
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
  if (!imp.quad)
    BuildQuad(imp);
  GrModelSetTransform(imp.quad, 0);
}

// Splits the target opacity between quad and model. With target 255 and the fade half done, the
// quad gets 127 and *opacity 128, so the two add up to the target. Returns nonzero only when the
// fade is complete.
int ModelImpostorFade(uint32_t id, float target, uint8_t* opacity) {
  Impostor& imp   = Rec(id);
  uint8_t   alpha = (uint8_t)(int)(target * (float)imp.fade / (float)MDL_IMPOSTOR_FADE_TICKS);
  if (opacity)
    *opacity = (uint8_t)(int)(target - (float)alpha);
  if (alpha != imp.alpha) {
    imp.alpha = alpha;
    if (imp.quad)
      GrModelSetSubmodelColor(imp.quad, ((uint32_t)alpha << 24) | 0xFFFFFFu);
  }
  return imp.fade > MDL_IMPOSTOR_FADE_TICKS - 1;
}

void ModelImpostorStep(uint32_t clock) {
  if (!GrDeviceIsCreated())
    return;
  const uint32_t resets = GrDeviceGetResetCount(nullptr);
  if (resets != s_mod.resetCount) {
    s_mod.resetCount = resets;
    if (!(GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAP_IMPOSTORS)) {
      ReleaseAll();
    } else {
      // A device that came back able to render pictures, but with no sheets at hand, gets a new
      // lot.
      if (s_mod.freeSheets.empty() && s_mod.fullSheets.empty() && s_mod.enabled)
        CreateSheets();
      for (size_t i = 1; i < s_mod.sets.size(); ++i)
        for (uint32_t a = 0; a < MODEL_IMPOSTOR_ANGLES; ++a) {
          Angle& e = s_mod.sets[i].angles[a];
          if (e.status != STATUS_PICTURE)
            continue;
          ASSERTMSG(e.mtl, "m_targetSetRef[id]->targets[angle].mtl");
          // Render requires an empty mtl, and no quad may keep the old one, so both are cleared
          // first. The cell itself is kept and drawn again.
          ShowDummy((uint32_t)i);
          HandleRelease(e.mtl);
          e.mtl = nullptr;
          Render((uint32_t)i, a);
        }
    }
  }
  // Signed difference of unsigned clocks, so a wrapped clock does not stop the upkeep.
  if ((int32_t)(clock - s_mod.lastUpkeep) <= UPKEEP_TICKS)
    return;
  s_mod.lastUpkeep = clock;
  s_mod.rendered   = 0;
  if (!s_mod.dirty)
    return;
  MoveSheets();
  bool fits = false;
  // 32 x 32 is the smallest cell Frame hands out; if not even that fits in any sheet, cells must
  // change owners.
  for (HGrTextureSheet s : s_mod.freeSheets)
    fits = fits || GrTextureSheetCanAlloc(s, GrDims{32, 32});
  if (!fits)
    Reassign(clock);
  // Also clears the mark that cells taken inside Reassign have just set, so the next pass waits
  // for a cell taken later.
  s_mod.dirty = false;
}

// True means the quad stands in for the model. False leaves the model to be drawn, during a
// cross-fade together with the quad already queued and with the opacity the quad left over.
bool MdlImpostorGate(CModel* m, CArray<HGrModel>* queue, uint32_t renderFlags) {
  if (!(m->flags & MDLI_IMPOSTOR) || !m->impostor || !s_mod.enabled)
    return false;
  // While a render mode is active, impostors are bypassed, and a model caught in mid-fade gets its
  // full opacity back.
  if (MdlRenderModeCount()) {
    if (m->opacityCurrent != m->opacityTarget)
      ModelSetOpacityCurrent(m, m->opacityTarget);
    return false;
  }
  bool      seen = false;
  const GrPoint3 view = MdlViewPosition();
  int       r = ModelImpostorDecide(m->impostor, view, m->impostorDistanceSq, MdlClock(), renderFlags, &seen);
  const int32_t fade = ModelImpostorGetFade(m->impostor);
  // A fade that has run back to 0 ends here, restoring the opacity that the last cross-fade step
  // had lowered.
  if (seen && fade == 0) {
    if (m->opacityCurrent != m->opacityTarget)
      ModelSetOpacityCurrent(m, m->opacityTarget);
    return false;
  }
  if (r != 1 || !((m->detailFlags & 0x20) || ModelTexturesReady(m)))
    return false;
  // Without a queue this is a plain question; fade and use counts have been updated by then all
  // the same.
  if (!queue)
    return true;
  queue->Add(ModelImpostorGetModel(m->impostor));
  float facing[3][4], upright[3][4];
  MdlViewBillboardRows(facing, upright);
  GrPoint3 h = Horizontal(GrPoint3{m->position.x - view.x, m->position.y - view.y, 0});
  GrTransformPush(GR_TRANSFORM_WORLD);
  ModelImpostorPlace(m->impostor, facing, GrPoint2{h.x, h.y}, m->scale);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  if (renderFlags & 0x1)
    return true;
  uint8_t opacity = 0;
  if (ModelImpostorFade(m->impostor, (float)m->opacityTarget, &opacity))
    return true;
  ModelSetOpacityCurrent(m, opacity);
  return false;
}

void ModelImpostorInitialize() {
  ASSERTMSG(s_mod.freeSheets.empty(), "!m_freeSheetCount");
  if (!(GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAP_IMPOSTORS)) {
    LogMsg(0, "Model: impostors off (the device cannot render into a texture with alpha)");
    return;
  }
  s_mod.resetCount = GrDeviceGetResetCount(nullptr);
  // ModelImpostorStep measures from this value.
  s_mod.lastUpkeep = 0;  // a new start keeps no upkeep time of an earlier one
  CreateSheets();
  // Impostors made before the sheets get their quads now.
  for (size_t i = 1; i < s_mod.impostors.size(); ++i)
    if (s_mod.impostors[i].index == i && !s_mod.impostors[i].quad)
      BuildQuad(s_mod.impostors[i]);
}

void ModelImpostorShutdown() {
  ReleaseAll();
  s_mod.lastUpkeep = 0;
}

bool ModelImpostorsEnabled() { return s_mod.enabled; }

uint32_t ModelImpostorSheetCount() { return (uint32_t)(s_mod.freeSheets.size() + s_mod.fullSheets.size()); }

uint32_t MdlImpostorTargetOf(uint32_t id) { return Rec(id).target; }
uint32_t MdlImpostorSetCount(uint32_t target) { return target < s_mod.sets.size() ? s_mod.sets[target].count : 0; }
uint32_t MdlImpostorAngleStatus(uint32_t target, uint32_t angle) { return s_mod.sets[target].angles[angle].status; }
uint32_t MdlImpostorAngleUses(uint32_t target, uint32_t angle) { return s_mod.sets[target].angles[angle].useCount; }
uint32_t MdlImpostorPictures() { return s_mod.pictures; }
// Counts over the whole run, unlike rendered, which each upkeep sets back to 0.
uint32_t MdlImpostorRenders() { return s_mod.renders; }
// The size is taken from the field, as out is a pointer here and its sizeof would be too small.
void     MdlImpostorTilts(uint32_t id, float out[2][4]) { memcpy(out, Rec(id).tilt, sizeof(Rec(id).tilt)); }
void     MdlImpostorAngleInfo(uint32_t target, uint32_t angle, uint32_t cell[2], float camera[3], float rect[4]) {
  const Angle& e = s_mod.sets[target].angles[angle];
  cell[0]        = e.cellWidth;
  cell[1]        = e.cellHeight;
  // Copies x, y and z in one go, relying on their lying next to each other in GrPoint3.
  memcpy(camera, &e.camera.x, 3 * sizeof(float));
  memcpy(rect, e.rect, sizeof(e.rect));
}
void     MdlImpostorSetFrame(uint32_t target, float window[4], float* depth) {
  memcpy(window, s_mod.sets[target].window, sizeof(s_mod.sets[target].window));
  *depth = s_mod.sets[target].depth;
}
// While a probe is set, CreatePicture returns its result instead of making a material; a null from
// it takes the path of a refused picture. Passing null restores the normal way.
void     MdlImpostorSetMaterialProbe(HGrMaterial (*create)(HGrTexture)) { s_materialProbe = create; }
