// Agent shadows: blob overlays, rendered-shadow textures handed to the
// shadows nearest the focus, and the cross-fades between the two.
#include "ov/agentview/avshadow.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/path.h"
#include "ov/agentview/avint.h"
#include "ov/pref/pref.h"

namespace {

// Keeps a ground overlay under each character model and decides, frame by frame, whether it shows
// the shared blob texture or a silhouette rendered from the sun. The state holds a small pool of
// textures, the list of live shadows and the subset that competes for the pool. Creating a shadow
// may take a pool texture at once; after that, ownership changes in two steps: the proximity pass
// marks shadows to fade out, per-shadow updates run the fades, and the finish pass swaps the
// textures and starts the fade back in. A change of level turns the shadows back into blobs before
// the old textures go.
constexpr uint32_t KEY              = HandleKey("shdw");
constexpr uint32_t BLOB_TEXTURE     = 9087;
constexpr uint32_t BLOB_LAYER_FLAGS = 10, SHADOW_LAYER_FLAGS = 5;
constexpr float    BLOB_MAX         = 150.0f;
constexpr float    RENDER_MAX_RADIUS = 150.0f, RENDER_MAX_SPAN = 200.0f;
constexpr float    FADE_NEAR        = 1000.0f;
constexpr float    SWAP_RATE        = 4.0f;  // a quarter second each way
// Rendered frames without growth before a footprint may shrink to the largest size measured during
// them.
constexpr uint32_t SHRINK_FRAMES    = 500;
constexpr uint32_t TARGET_SIZE      = 256;
constexpr uint32_t PREF_ENUM_SHADOW = 4, PREF_SHADOW_WIDE = 4;
constexpr uint32_t CAPS_RENDER_TARGET = 0x80000;
constexpr uint32_t QUALITY_MAX      = 4;
constexpr float    SUN_MIN = 0.69813174f, SUN_MAX = 1.4835298f;  // 40 and 85 degrees

struct GroupConfig {
  uint32_t count, width, height;
};
constexpr GroupConfig LEVEL_2[] = {{1, 128, 128}};
constexpr GroupConfig LEVEL_3[] = {{9, 128, 128}};
constexpr GroupConfig LEVEL_4[] = {{32, 256, 256}};

// Linked into the list of live shadows through prev and next; the proximity and transition arrays
// hold plain pointers to the same objects, so the destructor has to take itself out of each.
struct CShadow : CHandleObject {
  ~CShadow() override;
  CShadow*    prev = nullptr;
  CShadow*    next = nullptr;
  // Width is a half extent around the position and height the vertical extent, both as currently
  // laid out. The max pair holds the largest measurements since the layout last changed.
  float       width = 0, height = 0, maxWidth = 0, maxHeight = 0;
  uint32_t    frames = 0;
  // Rate is fade lost per second: positive fades out, negative fades in, 0 is steady.
  float       fade = 1.0f, rate = 0;
  HMapOverlay overlay = nullptr;
  GrPoint3    position{};
  float       sortKey = 0;
  // Asks the next visible update to size the overlay afresh: a blob gets its radius again, a
  // rendered shadow starts measuring from zero.
  bool        rebuild = false;
  // Group and index name the texture held now, with group -1 meaning the blob. Target is the group
  // to move to when the transition finishes, and group keeps its old value until then.
  int32_t     group = -1, index = -1, target = -1;
  bool        inTransition = false;
  bool        pinned       = false;
  bool        changed      = false;  // scratch of the immediate assignment
  int32_t     newGroup     = -1;
};

struct State {
  HGrTexture          blob = nullptr;
  float               cosSun = std::cos(SUN_MAX), sinSun = std::sin(SUN_MAX), ratio = std::cos(SUN_MAX) / std::sin(SUN_MAX);
  HGrTexture          target   = nullptr;  // the shared 256 x 256 render target
  HGrMaterial         material = nullptr;
  HGrModel            quad     = nullptr;  // draws the shared target
  bool                started  = false;
  const GroupConfig*  config   = nullptr;
  uint32_t            groups   = 0;
  CArray<HGrTexture>  textures;  // group after group
  // One stack per group, laid over the same range as the group's textures. The first freeCount
  // entries of that range are the free indices; what lies above them is stale.
  CArray<int32_t>     freeIndices;  // per group, at the group's first texture
  CArray<uint32_t>    freeCount;    // per group
  // Reserves places for shadows still fading out, so that a shadow created meanwhile does not take
  // a texture already promised.
  CArray<uint32_t>    moving;    // per group: shadows moving in during the transition
  CArray<CShadow*>    proximity;
  CArray<CShadow*>    transition;
  CShadow*            head    = nullptr;
  uint32_t            quality = 2;
};
State s_s;

CShadow* Get(HShadow h) { return HandleGet<CShadow>(h, KEY); }

uint32_t GroupFirst(int32_t group) {
  uint32_t first = 0;
  for (int32_t g = 0; g < group; ++g)
    first += s_s.config[g].count;
  return first;
}

HGrTexture GroupTexture(int32_t group, int32_t index) {
  if (group < 0 || index < 0)
    return s_s.blob;
  uint32_t i = GroupFirst(group) + (uint32_t)index;
  ASSERTMSG(i < s_s.textures.Count(), "index < m_texture.Count()");
  return s_s.textures[i];
}

// Pops the top of the group's free stack; the caller must know that one is free. At level 3 the
// stack starts as 8, 7, ... 0 with count 9, so the first call reads entry 8 and gets index 0, the
// next gets index 1.
int32_t TakeIndex(int32_t group) {
  ASSERTMSG((uint32_t)group < s_s.freeCount.Count(), "group < m_freeIndices.Count()");
  uint32_t& count = s_s.freeCount[(uint32_t)group];
  ASSERTMSG(count, "m_freeIndices[group].Count()");
  return s_s.freeIndices[GroupFirst(group) + --count];
}

// Pushes the index back on its group's stack. It reads the group the shadow still has, so call it
// before changing group. Clearing the index makes a second call, or a call for a blob, do nothing.
void ReturnIndex(CShadow* s) {
  if (s->group >= 0 && s->index >= 0) {
    ASSERTMSG((uint32_t)s->group < s_s.freeCount.Count(), "group < m_freeIndices.Count()");
    ASSERTMSG(GroupFirst(s->group) + (uint32_t)s->index < s_s.textures.Count(), "index < m_texture.Count()");
    uint32_t& count = s_s.freeCount[(uint32_t)s->group];
    ASSERT(count < s_s.config[s->group].count);
    s_s.freeIndices[GroupFirst(s->group) + count++] = s->index;
  }
  s->index = -1;
}

void RemoveFrom(CArray<CShadow*>* list, CShadow* s) {
  for (uint32_t i = 0; i < list->Count(); ++i)
    if ((*list)[i] == s) {
      list->Remove(i);
      return;
    }
}

// Gives the scaled radius and vertical span. Without a model both are 0 and the scale is 1; taking
// max minus min keeps the span from going negative whichever way top and bottom are ordered.
float BoundSize(HModel model, float* radius, float* span) {
  float r = 0, top = 0, bottom = 0;
  if (model)
    ModelGetBoundCylinder(model, 0, &r, &top, &bottom);
  float scale = model ? ModelGetScale(model) : 1.0f;
  if (!std::isfinite(scale))
    scale = 1.0f;
  *radius = scale * r;
  *span   = scale * (std::max(top, bottom) - std::min(top, bottom));
  return scale;
}

// Reuses an existing overlay and only resizes it. A radius of 40 at scale 1.5 is 60, giving a blob
// of 45; a scaled radius of 200 gives 150, which is also the cap.
void BuildBlob(CShadow* s, HModel model) {
  float radius, span;
  BoundSize(model, &radius, &span);
  float size = std::min(radius * 0.75f, BLOB_MAX);
  // Written as a negation so that NaN, as well as zero, ends up as size 1.
  if (!(size > 0))
    size = 1.0f;  // an overlay needs a size
  if (s->overlay) {
    MapOverlaySetRadius(s->overlay, size);
  } else {
    const uint32_t flags = BLOB_LAYER_FLAGS;
    s->overlay           = MapOverlayCreate(size, 1, &s_s.blob, &flags);
  }
}

// The sun's elevation from the map's lighting; the map's default light
// (straight above) until the map's environment lands.
float SunElevation() { return SUN_MAX; }

// The map's light: colour C, ambient colour A, bias and intensity; the
// default white light of half intensity until the environment lands.
struct Lighting {
  uint8_t color[3], ambient[3];
  float   bias, intensity;
};
Lighting MapLight() { return Lighting{{255, 255, 255}, {255, 255, 255}, 0.0f, 0.5f}; }

float FarDistance() { return AvShadowDistanceMax(); }

void SortAround(const GrPoint3& focus) {
  ASSERTMSG(s_s.proximity.Count() != 0, "count != 0");
  ASSERTMSG(s_s.transition.Count() == 0, "s_transitionArray.Count() == 0");
  for (CShadow* s : s_s.proximity) {
    float dx = s->position.x - focus.x, dy = s->position.y - focus.y, dz = s->position.z - focus.z;
    // The small addend keeps an unpinned shadow standing exactly on the focus behind the pinned
    // one, whose key is 0.
    s->sortKey = s->pinned ? 0.0f : dx * dx + dy * dy + dz * dz + 0.0001f;
    // A NaN key would break the ordering that the sort relies on, so such a shadow goes to the far
    // end instead.
    if (!std::isfinite(s->sortKey))
      s->sortKey = INFINITY;
  }
  // Stable, so shadows at equal distance keep their order from the previous sort and do not trade
  // textures back and forth.
  std::stable_sort(s_s.proximity.begin(), s_s.proximity.end(),
                   [](const CShadow* a, const CShadow* b) { return a->sortKey < b->sortKey; });
}

// Every shadow with a texture becomes a blob (a change of the textures).
void AllToBlobs() {
  for (CShadow* s = s_s.head; s; s = s->next) {
    if (s->group >= 0) {
      // The index is dropped without going back to the free stack, because each caller releases
      // the textures and clears the stacks right afterwards.
      s->index   = -1;
      s->group   = -1;
      s->rebuild = true;
      if (s->overlay)
        MapOverlaySetLayerTexture(s->overlay, 0, s_s.blob);
    }
    s->target       = -1;
    s->inTransition = false;
  }
  s_s.transition.Clear();
}

void ReleaseTextures() {
  // Overlays must have been pointed at the blob before this runs. Clearing groups and config as
  // well makes the loops over groups run zero times until the next allocation.
  for (HGrTexture t : s_s.textures)
    HandleRelease(t);
  s_s.textures.Clear();
  s_s.freeIndices.Clear();
  s_s.freeCount.Clear();
  s_s.moving.Clear();
  s_s.groups = 0;
  s_s.config = nullptr;
}

void ReleaseTarget() {
  HandleRelease(s_s.quad);
  HandleRelease(s_s.material);
  HandleRelease(s_s.target);
  s_s.quad     = nullptr;
  s_s.material = nullptr;
  s_s.target   = nullptr;
}

// Does nothing if the target already exists or there is no device. If creation fails the target
// stays null, and the drawing part of the shadow render is skipped.
void CreateTarget() {
  if (s_s.target || !GrDeviceIsCreated())
    return;
  s_s.target = GrTextureCreateRenderTarget(GrDims{TARGET_SIZE, TARGET_SIZE}, true);
  if (!s_s.target) {
    LogMsg(2, "Agent shadows: no render target; blob shadows only");
    return;
  }
  const unsigned op    = 0;
  const uint32_t flags = 0;
  s_s.material         = GrMaterialCreate(1, &s_s.target, &op, &flags, nullptr, nullptr, 0, 0);
  s_s.quad             = GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 0, s_s.material);
}

// The groups of a level on this device: none without render targets.
void Configure(uint32_t level, const GroupConfig** config, uint32_t* groups) {
  *config = nullptr;
  *groups = 0;
  if (!GrDeviceIsCreated() || !(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGET))
    return;
  // Levels 0 and 1 fall through to the default and leave no groups, so there are no textures to
  // hand out.
  switch (level) {
    case 2: *config = LEVEL_2, *groups = 1; break;
    case 3: *config = LEVEL_3, *groups = 1; break;
    case 4: *config = LEVEL_4, *groups = 1; break;
    default: break;
  }
}

// Appends group after group, the layout that GroupFirst counts on; the arrays must be empty on
// entry. With zero groups it just records the empty configuration.
void Allocate(const GroupConfig* config, uint32_t groups) {
  s_s.config = config;
  s_s.groups = groups;
  for (uint32_t g = 0; g < groups; ++g) {
    s_s.moving.Add(0u);
    s_s.freeCount.Add(config[g].count);
    for (uint32_t i = 0; i < config[g].count; ++i) {
      HGrTexture t = GrTextureCreateRenderTarget(GrDims{config[g].width, config[g].height}, true);
      s_s.textures.Add(t);
      // Taken from the end: the first index goes first.
      s_s.freeIndices.Add((int32_t)(config[g].count - 1 - i));
    }
  }
}

void Reconfigure() {
  const GroupConfig* config;
  uint32_t           groups;
  Configure(s_s.quality, &config, &groups);
  if (!groups)
    ReleaseTarget();  // blob shadows only
  // The level tables are constants, so comparing pointers is enough to see that nothing changes.
  // Going from level 0 to 1 returns here because both have a null table, and the shadows are left
  // alone.
  if (config == s_s.config && groups == s_s.groups)
    return;
  AllToBlobs();
  ReleaseTextures();
  // Before start-up only the pool is allocated; initialisation makes the shared target itself.
  if (groups && s_s.started)
    CreateTarget();
  Allocate(config, groups);
}

void PlaceOverlay(CShadow* s, uint32_t plane) {
  MapOverlaySetPosition(s->overlay, PathPoint{s->position.x, s->position.y, plane, 0}, GrPoint2{0, 1});
}

// Draws the model's silhouette from the sun into the shadow's texture.
void RenderShadow(CShadow* s, HModel model, uint32_t plane, float seconds, float speed) {
  HGrDevice device = nullptr;
  if (s->overlay)
    PlaceOverlay(s, plane);

  CArray<HGrModel> list;  // the model's own handles
  // Advances the animation and collects the models to measure and draw. This is why the update
  // reports the shadow as rendered: the caller must not advance the same time again.
  ModelAnimate(model, seconds * speed, &list, 6);

  GrBoundTest test{};
  test.models  = list.Ptr();
  test.count   = list.Count();
  test.centerX = s->position.x;
  test.centerY = s->position.y;
  GrBoundTestModel(&test);
  float r = std::isfinite(test.radius) ? std::clamp(test.radius, 0.0f, RENDER_MAX_RADIUS) : 0.0f;
  // Up is toward smaller z here, as the sun's eye below also shows, so the lowest z is the model's
  // top and the difference is its height above the position.
  float h = s->position.z - test.lowest;
  h       = std::isfinite(h) ? std::clamp(h, 0.0f, RENDER_MAX_SPAN) : 0.0f;
  if (s->rebuild) {
    s->width = s->height = 0;
    s->rebuild           = false;
  }
  bool changed = false;
  // Growth adds a margin of 10 so that an animation does not resize the overlay each frame. A
  // radius of 40 sets width 50; radii up to 50 then change nothing, and 51 sets 61.
  if (r > s->width)
    s->width = r + 10, changed = true;
  if (h > s->height)
    s->height = h + 10, changed = true;
  if (!changed) {
    s->maxWidth  = std::max(s->maxWidth, r);
    s->maxHeight = std::max(s->maxHeight, h);
    // Shrinking takes the largest measurement without a margin. If 500 frames peak at radius 32,
    // width 50 becomes 32, and a later radius of 33 grows it to 43.
    if (++s->frames >= SHRINK_FRAMES) {
      s->width  = s->maxWidth;
      s->height = s->maxHeight;
      changed   = true;
    }
  }
  if (changed) {
    // Growth in either dimension restarts the observation for both.
    s->maxWidth = s->maxHeight = 0;
    s->frames                  = 0;
    // The sun stands toward negative x, so the shadow is longer on the positive side by height
    // times the cotangent of the elevation. At 85 degrees, width 50 and height 100 give x from -50
    // to about 58.7 and y from -50 to 50.
    MathRect rect{-s->width, -s->width, s->width + s->height * s_s.ratio, s->width};
    if (s->overlay) {
      MapOverlaySetRect(s->overlay, rect);
    } else if (rect.x1 > rect.x0 && rect.y1 > rect.y0) {
      HGrTexture     texture = GroupTexture(s->group, s->index);
      const uint32_t flags   = SHADOW_LAYER_FLAGS;
      s->overlay             = MapOverlayCreateRect(rect, 1, &texture, &flags);
      if (s->overlay)
        PlaceOverlay(s, plane);
    }
  }

  if (s->overlay && s_s.target && GrDeviceIsCreated()) {
    // Half of the ground rectangle's length as seen along the sun's rays, so the silhouette fills
    // the overlay exactly. With width 50 and height 100 at 85 degrees, g is about 54.2, and the
    // rectangle's 108.7 times the sine is 108.3, twice that.
    float    g = s->width * s_s.sinSun + s->height / 2 * s_s.cosSun;
    // Aiming at half the height puts the view's centre ray through the middle of the ground
    // rectangle.
    GrPoint3 look{s->position.x, s->position.y, s->position.z - s->height / 2};
    GrPoint3 eye{look.x - s_s.cosSun * 12500, look.y, look.z - s_s.sinSun * 12500};
    // The sun's view alone: the transforms multiply onto the top, so the
    // camera's are replaced, not composed (they come back at the pops).
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-g, -s->width, g, s->width}, 25000);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, look, GrPoint3{0, 1, 0});
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // What the frame queued so far is sent under its own state; the white
    // haze (the silhouette) holds only for the shadow's draws.
    GrDeviceFlush(device);
    GrDevicePushHaze(device);
    GrDeviceSetHaze(device, 0xFFFFFFFF, 0.0009765625f, 1.0009766f);
    GrDeviceSetRenderTarget(device, s_s.target, false);
    // Insets the silhouette by about 2.6 of the target's 256 texels on each side, which keeps it
    // off the texture's border. The copy below uses the full viewport again.
    GrDeviceSetViewport(device, MathRect{0.01015625f, 0.01015625f, 0.9898437f, 0.9898437f});
    GrDeviceClear(device, 1, 0);
    if (list.Count()) {
      // Has to follow the sun's transforms being set, since it captures the ones in force.
      GrModelArrayCaptureTransforms(list.Count(), list.Ptr());
      GrDeviceRenderModels(device, list.Count(), list.Ptr(), 0);
    }
    GrDeviceSetViewport(device, MathRect{0, 0, 1, 1});
    GrDeviceFlush(device);
    // The overlay's layer is the shadow's own texture; the quad copies
    // the shared target into it.
    GrDeviceSetRenderTarget(device, GroupTexture(s->group, s->index), false);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // Matches the unit rectangle the quad was built with; the world transform is still identity
    // from above.
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 1, 1}, 1);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    if (s_s.quad) {
      GrModelArrayCaptureTransforms(1, &s_s.quad);
      GrDeviceRenderModels(device, 1, &s_s.quad, 0);
    }
    GrDeviceSetRenderTarget(device, nullptr, true);
    GrDevicePopHaze(device);
    GrDeviceFlush(device);  // the models are drawn again in the main pass
    // One pop for each of the three pushes, in reverse order, which gives the camera its
    // transforms back.
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  }
}

CShadow::~CShadow() {
  ASSERTMSG(!m_refCount, "!m_refCount");
  // The overlay goes first, so the texture is free for another shadow only once nothing here draws
  // with it.
  MapOverlayDestroy(overlay);
  ReturnIndex(this);
  RemoveFrom(&s_s.proximity, this);
  RemoveFrom(&s_s.transition, this);
  if (prev)
    prev->next = next;
  else if (s_s.head == this)
    s_s.head = next;
  if (next)
    next->prev = prev;
}

// Moves each group's nearest shadows into it at once; the others become
// blobs.
void AssignNow(const GrPoint3& focus) {
  // Abandons a running transition: its members keep the textures they hold now, and the assignment
  // below decides anew.
  for (CShadow* s : s_s.transition) {
    s->inTransition = false;
    s->target       = -1;
  }
  s_s.transition.Clear();
  for (uint32_t& m : s_s.moving)
    m = 0;
  if (!s_s.proximity.Count())
    return;
  SortAround(focus);
  uint32_t at = 0;
  // Textures are returned in this pass and taken in the next. At level 2 a new pinned shadow can
  // get the single texture only after the old holder has given it back; taking it here would find
  // the stack empty.
  for (uint32_t g = 0; g < s_s.groups; ++g)
    for (uint32_t n = 0; n < s_s.config[g].count && at < s_s.proximity.Count(); ++n, ++at) {
      CShadow* s = s_s.proximity[at];
      if (s->group != (int32_t)g) {
        // Coming from a blob, so the rendered footprint must be measured from zero.
        if (s->group < 0)
          s->rebuild = true;
        ReturnIndex(s);
        s->changed  = true;
        s->newGroup = (int32_t)g;
      }
    }
  for (; at < s_s.proximity.Count(); ++at) {
    CShadow* s = s_s.proximity[at];
    if (s->group >= 0) {
      ReturnIndex(s);
      s->changed  = true;
      s->newGroup = -1;
    }
  }
  for (CShadow* s : s_s.proximity) {
    // Shadows already in the right group keep their texture and overlay untouched.
    if (!s->changed)
      continue;
    s->changed = false;
    s->group   = s->newGroup;
    s->index   = s->group >= 0 ? TakeIndex(s->group) : -1;
    if (s->overlay)
      MapOverlaySetLayerTexture(s->overlay, 0, GroupTexture(s->group, s->index));
    if (s->group < 0)
      s->rebuild = true;
  }
}

// Starts the fade-out half from full strength; at rate 4 it ends after a quarter second. The
// texture stays with the shadow until the transition is finished.
void JoinTransition(CShadow* s, int32_t target) {
  ASSERTMSG(s->inTransition == false, "m_inProximityTransition == false");
  s->fade         = 1.0f;
  s->rate         = SWAP_RATE;
  s->target       = target;
  s->inTransition = true;
  if (target >= 0)
    ++s_s.moving[(uint32_t)target];
  s_s.transition.Add(s);
}

}  // namespace

float AvShadowDistanceMax() {
  return PrefGetEnum(PREF_ENUM_SHADOW) == (int32_t)PREF_SHADOW_WIDE ? SHADOW_DISTANCE_MAX_WIDE : SHADOW_DISTANCE_MAX;
}

void AvShadowInit() {
  // The lower limit also keeps the sine well above zero, so the ratio stays finite, at most about
  // 1.19 at 40 degrees.
  float e     = std::clamp(SunElevation(), SUN_MIN, SUN_MAX);
  s_s.cosSun  = std::cos(e);
  s_s.sinSun  = std::sin(e);
  s_s.ratio   = s_s.cosSun / s_s.sinSun;
  if (!s_s.blob) {
    wchar_t name[3];
    FileIdToName(BLOB_TEXTURE, name);
    s_s.blob = GrTextureLoad(name, 32);
  }
  s_s.started = true;
  // Makes a repeated initialisation start over: held shadows let go of the old pool before a new
  // one is allocated.
  AllToBlobs();
  ReleaseTextures();
  const GroupConfig* config;
  uint32_t           groups;
  Configure(s_s.quality, &config, &groups);
  if (groups)
    CreateTarget();
  Allocate(config, groups);
}

void AvShadowShutdown() {
  // Shadows still held keep their records; they lose their textures.
  AllToBlobs();
  for (CShadow* s = s_s.head; s; s = s->next)
    s->index = -1;
  ReleaseTextures();
  ReleaseTarget();
  HandleRelease(s_s.blob);
  s_s.blob    = nullptr;
  s_s.started = false;
  // Shadows that outlive this stay in the linked list only. Their destructors then find nothing to
  // remove from these arrays, and their index of -1 returns nothing to the emptied stacks.
  s_s.proximity.Clear();
  s_s.transition.Clear();
}

HShadow AvShadowCreate(HModel model, const GrPoint3& position, bool pinned) {
  auto* s     = new CShadow;
  s->position = position;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    LogMsg(2, "Agent shadows: a position that is not finite; made at the origin");
    s->position = GrPoint3{};
  }
  s->pinned   = pinned;
  s->next     = s_s.head;
  if (s_s.head)
    s_s.head->prev = s;
  s_s.head  = s;
  HShadow h = HandleCreate(s, "HShadow", KEY);

  float radius, span;
  BoundSize(model, &radius, &span);
  // The negated comparisons make NaN count as too big. Such a shadow never joins the proximity
  // array, so it stays a blob for life, even when pinned.
  bool tooBig = !(radius < RENDER_MAX_RADIUS) || !(span < 200.0f);
  if (!tooBig) {
    s_s.proximity.Add(s);
    if (pinned) {
      // Sorts around the shadow's own position and may take a texture from another shadow at once,
      // without a fade.
      AssignNow(position);
    } else {
      for (uint32_t g = 0; g < s_s.groups; ++g)
        if (s_s.freeCount[g] > s_s.moving[g]) {
          s->group = (int32_t)g;
          s->index = TakeIndex((int32_t)g);
          break;
        }
    }
  }
  if (s->group < 0)
    BuildBlob(s, model);
  else
    s->rebuild = true;  // the footprint is measured at the first frame
  return h;
}

void AvShadowUpdate(HShadow shadow, HModel model, const GrPoint3& position, uint32_t plane, float seconds, float speed,
                    float cameraDistance, bool* rendered) {
  CShadow* s = Get(shadow);
  *rendered  = false;
  if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
    s->position = position;
  else
    LogMsg(2, "Agent shadows: a position that is not finite; the shadow stays where it was");
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  if (!std::isfinite(speed) || speed < 0)
    speed = 0;
  float v = 1.0f;
  if (cameraDistance > FADE_NEAR) {
    float far = FarDistance();
    // Linear from 1 at the near distance to 0 at the far one: with a far distance of 1500, a
    // camera at 1250 gives 250 / 500 = 0.5.
    v         = std::clamp((far - cameraDistance) / (far - FADE_NEAR), 0.0f, 1.0f);
  } else if (!(cameraDistance <= FADE_NEAR)) {
    v = 0;  // not finite
  }
  if (s->rate != 0) {
    // At rate 4, steps of 0.1 s take the fade from 1 to 0.6, 0.2 and 0. Reaching either end sets
    // the rate to 0, so the fade holds there.
    s->fade = std::clamp(s->fade - s->rate * seconds, 0.0f, 1.0f);
    if (s->fade == 0 || s->fade == 1)
      s->rate = 0;
  }
  // A faded-out shadow stays hidden until it is made steady again.
  v = std::min(v, s->fade);
  // This is the signal that AvShadowFinishTransitions waits for: the fade-out has ended.
  if (s->rate == 0)
    s->inTransition = false;

  Lighting l         = MapLight();
  float    luminance = 0.212671f * l.ambient[0] + 0.71516f * l.ambient[1] + 0.072169f * l.ambient[2];
  // The cap of 0.75 limits how dark the shadow gets. With the default light the luminance is 255,
  // so darkness is 1 - 0.5 = 0.5 and each channel is 255 - 127.5, rounded to 128; at half
  // visibility it is 64.
  float    darkness  = std::min(1 - luminance * l.intensity / 255 + l.bias, 0.75f);
  uint8_t  color[4];
  for (int c = 0; c < 3; ++c)
    color[2 - c] = (uint8_t)std::clamp(std::lround(v * (255 - darkness * l.color[c])), 0L, 255L);
  color[3] = 255;
  if (s->overlay)
    MapOverlaySetColor(s->overlay, color);

  // Returns before any model work, so a hidden shadow leaves *rendered false and the animation not
  // advanced.
  if (v <= 0) {
    if (s->overlay)
      MapOverlayHide(s->overlay);
    return;
  }
  // An overlay made now takes the colour before it is first drawn (a new
  // one is white).
  const bool made = !s->overlay;
  if (s->group >= 0 && s->index >= 0) {
    if (s->overlay)
      MapOverlayShow(s->overlay);
    RenderShadow(s, model, plane, seconds, speed);
    if (made && s->overlay)
      MapOverlaySetColor(s->overlay, color);
    *rendered = true;
    return;
  }
  // Covers a shadow that has just lost its texture, whose overlay still has the rectangle of the
  // rendered one.
  if (s->rebuild || !s->overlay) {
    BuildBlob(s, model);
    s->rebuild = false;
  }
  if (made)
    MapOverlaySetColor(s->overlay, color);
  MapOverlayShow(s->overlay);
  PlaceOverlay(s, plane);
}

void AvShadowFade(HShadow shadow, float seconds) {
  CShadow* s = Get(shadow);
  s->fade    = 1.0f;
  // Five seconds give rate 0.2, so the fade is 0.6 after two. Zero, negative and non-finite times
  // all give a steady, full shadow.
  s->rate    = seconds > 0 && std::isfinite(seconds) ? 1.0f / seconds : 0.0f;
}

void AvShadowUpdateProximity(uint32_t agent) {
  // One transition at a time: a new order is not looked at until the previous swap has been
  // finished.
  if (s_s.transition.Count() || !s_s.proximity.Count())
    return;
  GrPoint3     focus{};
  AvAgentView* view = agent ? ManagerFindAgent(agent) : nullptr;
  if (view)
    focus = view->Position();
  SortAround(focus);
  uint32_t at = 0;
  for (uint32_t g = 0; g < s_s.groups; ++g)
    for (uint32_t n = 0; n < s_s.config[g].count && at < s_s.proximity.Count(); ++n, ++at) {
      CShadow* s = s_s.proximity[at];
      // Only shadows whose group would change take part. At level 2 a change of the nearest shadow
      // gives two members, one leaving the texture and one moving in.
      if (s->group != (int32_t)g && !s->inTransition)
        JoinTransition(s, (int32_t)g);
    }
  for (; at < s_s.proximity.Count(); ++at) {
    CShadow* s = s_s.proximity[at];
    if (s->group >= 0 && !s->inTransition)
      JoinTransition(s, -1);
  }
}

void AvShadowFinishTransitions() {
  // Members join in one call with the same fade and rate, so the first one stands for the rest.
  // Call this after the frame's shadow updates, which run those fades.
  if (!s_s.transition.Count() || s_s.transition[0]->inTransition)
    return;
  // Every member returns its texture before any takes one; in a full group the incoming shadow
  // would otherwise find no free index. Group still names the old one here, as ReturnIndex needs.
  for (CShadow* s : s_s.transition) {
    ReturnIndex(s);
    s->rebuild = true;
  }
  for (CShadow* s : s_s.transition) {
    s->index        = s->target >= 0 ? TakeIndex(s->target) : -1;
    s->group        = s->target;
    s->target       = -1;
    // Starts the second half from invisible; the negative rate makes the updates raise the fade to
    // 1 in a quarter second.
    s->fade         = 0;
    s->rate         = -SWAP_RATE;
    s->inTransition = false;
    if (s->overlay)
      MapOverlaySetLayerTexture(s->overlay, 0, GroupTexture(s->group, s->index));
  }
  s_s.transition.Clear();
  for (uint32_t& m : s_s.moving)
    m = 0;
}

void AvShadowSetQuality(uint32_t quality) {
  if (quality > QUALITY_MAX) {
    LogMsg(2, "Agent shadows: quality %u taken as %u", quality, QUALITY_MAX);
    quality = QUALITY_MAX;
  }
  // Keeps the level asked for even if the device allows no groups, so a later initialisation can
  // apply it.
  s_s.quality = quality;
  Reconfigure();
}

uint32_t AvShadowGetQuality() { return s_s.quality; }

int32_t     AvShadowGetGroup(HShadow shadow) { return Get(shadow)->group; }
float       AvShadowGetFade(HShadow shadow) { return Get(shadow)->fade; }
uint32_t    AvShadowTextureCount() { return s_s.textures.Count(); }
uint32_t    AvShadowTransitionCount() { return s_s.transition.Count(); }
HMapOverlay AvShadowGetOverlay(HShadow shadow) { return Get(shadow)->overlay; }
