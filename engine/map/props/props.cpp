// The props' set: placements filed in a partition of 16-tile chunks, culled
// every frame by the chunks near the eye and the map's visibility bits,
// models made as props come into view, animated out of step, faded while
// they hide the camera's target; colours, paint, actions and debug modes;
// picking, segment and altitude queries.
#include <cmath>
#include <cstring>
#include <cwctype>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/props/propsint.h"
#include "engine/services/postproc/postproc.h"

using IProps::Prop;
using IProps::PropModelData;

namespace {

// Keeps the props of a map and turns them each frame into the render models to draw. PropsAddProp
// files a prop in the partition or in the list of those always drawn; PropsUpdate picks the props
// for the main and reflection passes from the eye's surroundings; PropsRender then makes missing
// models and animates the picked ones, so it has to follow PropsUpdate. Actions, colours and paint
// are stored in the prop, so they can be set before its model exists and are applied when
// CreateModel makes it. PropsPickModel works on the render models the last main pass left behind.
uint32_t s_distanceScale = 1;

constexpr float    CHUNK_UNITS    = 1536.0f;
constexpr uint32_t CHUNK_TILES    = 16;
// 14 chunks of 1536 units at scale 1, and 24 chunks at most: scale 2 would give 43008 and is cut
// to 36864.
constexpr float    DRAW_UNITS     = 21504.0f;
constexpr float    DRAW_UNITS_MAX = 36864.0f;
// Slightly different animation speeds for neighbours in the main list, so that equal models do not
// move in step.
const float        kSpeeds[7]     = {1.0f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};

Props* Given(Props* props) {
  ASSERTMSG(props, "props");
  return props;
}
Prop* PropAt(Props* props, uint32_t index) {
  ASSERTMSG(index < Given(props)->props.size(), "index < props->propArray.Count()");
  return props->props[index];
}

std::wstring Lower(const wchar_t* s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    c = (wchar_t)std::towlower(c);
  return out;
}

// Props naming the same file in any letter case share one entry, which keeps the first spelling.
// The set owns the entries, and PropsDestroy frees them.
PropModelData* FindModelData(Props* props, const wchar_t* fileName) {
  std::wstring key = Lower(fileName);
  auto         it  = props->modelData.find(key);
  if (it != props->modelData.end())
    return it->second;
  PropModelData* d = new PropModelData;
  d->fileName      = fileName;
  props->modelData.emplace(key, d);
  return d;
}

// Different colours can share a key: {1, 1, 0, 0, 0} gives 0, as does all zeros. It only speeds up
// the search, and PropsSetColor still compares the five values.
uint32_t ColorKey(const float c[5]) {
  uint32_t key = 0;
  for (int i = 0; i < 5; ++i) {
    uint32_t u;
    memcpy(&u, &c[i], 4);
    key ^= u;
  }
  return key;
}

// Repaints blit texture 2 (else 1) from the colour or the paint callback.
void Repaint(Props* props, Prop* prop) {
  // Needs an existing model. Paint goes before colour; with neither set the texture is only
  // cleared, which is how taking the paint off shows. The texture handle is closed here at the
  // end.
  uint32_t   id  = 2;
  HGrTexture tex = ModelGetBlitTexture(prop->model, 2);
  if (!tex) {
    id  = 1;
    tex = ModelGetBlitTexture(prop->model, 1);
  }
  if (!tex)
    return;
  ModelClearBlitTexture(prop->model, id);
  if (prop->paint) {
    const IProps::PaintEntry& e = props->paints[prop->paint];
    e.callback(tex, e.key, id == 2 ? 1 : 0);
  } else if (prop->color) {
    GrTextureFill(tex, props->colors[prop->color].params);
  }
  HandleClose(tex);
}

void ApplyVisMode(Props* props, Prop* prop, uint32_t previous) {
  const uint32_t f = prop->flags;
  // Mode 5 is the only one that changes the variant, so leaving it must put variant 0 back; the
  // effect kind is set anew in each mode.
  if (previous == 5)
    ModelSetVariant(prop->model, 0);
  uint32_t kind = 0;
  // Flags exempt a prop from single modes: one with only PROP_NO_OUTLINE gets kind 0 in modes 0
  // and 2 but kind 1 in mode 1. Modes 5 and 6 leave the kind at 0.
  switch (props->visMode) {
    case 0: kind = f & PROP_NO_OUTLINE ? 0 : 2; break;
    case 1: kind = f & PROP_DEBUG_80 ? 0 : 1; break;
    case 2: kind = f & (PROP_NO_OUTLINE | PROP_DEBUG_80) ? 0 : 3; break;
    case 3: kind = 9; break;
    case 4: kind = 10; break;
    case 5: ModelSetVariant(prop->model, 2); break;
    default: break;
  }
  ModelSetEffectModel(prop->model, kind);
}

// Called when a pass first meets a prop without a model. Everything set on the prop beforehand is
// applied here, since the setters touch the model only if it exists.
void CreateModel(Props* props, Prop* prop) {
  ASSERTMSG(prop->modelData, "prop->modelData");
  // Entries left null are textures the prop does not replace. The handles gathered here are this
  // function's own and are closed below, once the model has been made.
  HGrTexture tex[6] = {};
  if (!prop->texture.empty())
    tex[3] = GrTextureLoad(prop->texture.c_str(), 0);
  if (prop->flags & PROP_CUBE_MAP) {
    if (HGrTextureCube cube = MapGetNearestCubeMap(prop->position))
      tex[4] = HandleDuplicate(cube);
  }
  if ((prop->flags & PROP_RENDER_TGT) && props->target3)
    tex[5] = HandleDuplicate(props->target3);
  prop->model = ModelCreate(prop->modelData->fileName.c_str(), prop->position,
                            prop->flags & PROP_MODEL_40 ? (uint32_t)MODEL_CREATE_IMPOSTOR_40 : 0u, tex);
  // Starts the action that PropsSetAction may have stored while there was no model.
  ModelPlaySequenceById(prop->model, prop->action, prop->actionFlags);
  if (prop->paint || prop->color)
    Repaint(props, prop);
  if (prop->flags & (PROP_ALWAYS | PROP_HAS_ID))
    ModelSetImpostorDistance(prop->model, INFINITY);
  // 6 stands for no earlier mode, so a new model does not get a needless variant reset.
  ApplyVisMode(props, prop, 6);
  for (HGrTexture t : tex)
    if (t)
      HandleClose(t);
  PropModelData* d = prop->modelData;
  // The bounds are measured once per model file, from the first model made, and shared by all its
  // props.
  if (!(d->flags & PROP_DATA_BOUNDS)) {
    ModelGetBoundCylinder(prop->model, 0, &d->radius, &d->top, &d->bottom);
    d->flags |= PROP_DATA_BOUNDS;
    if (ModelGetFlags(prop->model) & 0x40)
      d->flags |= PROP_DATA_NO_FADE;
  }
  // ModelCreate got only the position; the orientation is applied here.
  ModelSetPosition(prop->model, prop->position, prop->forward, prop->up);
  if (prop->scale != 1.0f)
    ModelSetScale(prop->model, prop->scale);
  // Props listed always stay out of the partition (they are listed once).
  if (!(prop->flags & PROP_ALWAYS))
    PartitionUpdateCircle(&props->partition, &prop->part, prop->position.x, prop->position.y,
                          d->radius * prop->scale);
  ModelSetRenderFlags(prop->model, 3);
}

// Tests whether the prop hides the target from the cheapest check to the dearest: flags and
// height, then the circle on the ground, then its render models. Afterwards it moves the hold time
// and the opacity by one step. It reads the prop's render models of this frame, so ModelAnimate
// must have run before.
void UpdateOpacity(Props* props, float seconds, Prop* prop) {
  const PropModelData* d = prop->modelData;
  // Models no higher than 36 units, taken before the prop's scale, are not faded.
  bool occluded = !props->fadeOff && !(d->flags & PROP_DATA_NO_FADE) && d->top > 36.0f && props->distance > 0;
  if (occluded) {
    const GrPoint3& u  = props->unit;
    const float     u2 = u.x * u.x + u.y * u.y + u.z * u.z;
    // An eye on its target has no direction: nothing hides the target.
    if (!(u2 >= 0.8f && u2 <= 1.2f)) {
      LogMsg(2, "Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", u.x, u.y, u.z, props->eye.x, props->eye.y,
             props->eye.z, props->distance);
      occluded = false;
    }
  }
  if (occluded) {
    const float circle[3] = {prop->position.x, prop->position.y, d->radius};
    // The direction is the whole way to the target, not a unit vector, so the circle is tested
    // against the stretch from eye to target.
    const float p[2] = {props->eye.x, props->eye.y}, dir[2] = {props->toTarget.x, props->toTarget.y};
    float       t0, t1;
    occluded = MathSegmentCircle(circle, p, dir, &t0, &t1);
  }
  if (occluded) {
    occluded = false;
    for (uint32_t k = 0; k < prop->grCount && !occluded; ++k) {
      // Set anew for each model, because the ray test gets it by pointer and may change it.
      float dist = props->distance;
      occluded   = GrModelRayTest(props->grModels[prop->grIndex + k], props->eye, props->unit, 0, &dist, 0) != 0;
    }
  }
  const float before = prop->opacity;
  // While the prop hides the target, the hold time runs out first; then the opacity falls by 2 a
  // second, from 1 to its floor of 0.2 in 0.4 seconds.
  if (occluded) {
    if (prop->hold > 0)
      prop->hold = fmaxf(prop->hold - seconds, 0.0f);
    else
      prop->opacity = fmaxf(prop->opacity - 2 * seconds, 0.2f);
  } else if (prop->hold < 0.5f) {
    // A prop no longer in the way first refills its hold time to half a second, so a short gap in
    // the occlusion does not make it flicker.
    prop->hold = fminf(prop->hold + seconds, 0.5f);
  } else if (prop->opacity < 1.0f) {
    // Returns twice as fast as it fades: from 0.2 to 1 in 0.2 seconds. Once it is opaque, the hold
    // of 1.5 seconds delays the next fade.
    prop->opacity += 4 * seconds;
    if (prop->opacity >= 1.0f) {
      prop->opacity = 1.0f;
      prop->hold    = 1.5f;
    }
  }
  if (prop->opacity != before)
    ModelSetOpacity(prop->model, (uint32_t)(prop->opacity * 255.0f));
}

// Marks the cells within the gather radius of the eye that hold props and
// are seen in the main view (1), the reflection (2) or both (3).
void GatherCells(Props* props, std::vector<std::pair<uint32_t, uint32_t>>* cells) {
  cells->clear();
  IPartition* p = &props->partition;
  if (!p->created)
    return;
  const MathRect& r = p->rect;
  // An eye outside the map counts as standing at its nearest edge; the one unit less keeps the
  // tile inside the partition.
  const float     x = fminf(fmaxf(props->eye.x, r.x0), r.x1 - 1), y = fminf(fmaxf(props->eye.y, r.y0), r.y1 - 1);
  // A value that is not finite cannot be converted to a whole number below.
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  const int64_t tileX = (int64_t)floorf((x - r.x0) / (float)PARTITION_TILE_UNITS);
  // Rows count from the map's largest y downwards, so y is measured from y1.
  const int64_t tileY = (int64_t)floorf((r.y1 - y) / (float)PARTITION_TILE_UNITS);
  // With level 3 a cell is 2^4 = 16 tiles wide: tile 35 lies in cell 2.
  const int64_t cx = tileX >> (props->visLevel + 1), cy = tileY >> (props->visLevel + 1);
  const int64_t R  = props->gatherRadius;
  // The ends are exclusive: an eye in cell 20 with a radius of 14 covers cells 6 to 33, and a
  // radius of 0 covers none.
  const int64_t x0 = std::max<int64_t>(cx - R, 0), x1 = std::min<int64_t>(cx + R, p->dims[0]);
  const int64_t y0 = std::max<int64_t>(cy - R, 0), y1 = std::min<int64_t>(cy + R, p->dims[1]);
  if (x0 >= x1 || y0 >= y1)
    return;
  const uint32_t* bits[2] = {MapGetVisBits(0, props->visLevel), MapGetVisBits(1, props->visLevel)};
  const uint32_t  words   = ((MAP_CX >> props->visLevel) + 31) / 32;
  const uint32_t  side    = MAP_CX >> props->visLevel;
  for (int64_t row = y0; row < y1; ++row) {
    for (int64_t col = x0; col < x1; ++col) {
      const IPartitionCell& cell = p->cells[(uint32_t)(col + (int64_t)p->dims[0] * row)];
      if (!cell.tags)
        continue;
      // The visibility bits cover a window placed by the eye's tile, so the cell's place in the
      // map is converted to its place in that window.
      const IPartitionRange w = PartitionRangeToWindow(
          IPartitionRange{(uint32_t)col, (uint32_t)row, (uint32_t)col + 1, (uint32_t)row + 1}, (int32_t)(tileX / 32),
          (int32_t)(tileY / 32), props->visLevel);
      uint32_t mark = 0;
      // Cells outside the window are dropped here; their place would index past the bits.
      if (w.x0 < side && w.y0 < side && w.x1 > w.x0 && w.y1 > w.y0) {
        // Rows are whole 32-bit words: column 37 is bit 5 of the row's word 1.
        for (uint32_t k = 0; k < 2; ++k)
          if ((bits[k][w.y0 * words + w.x0 / 32] >> (w.x0 % 32)) & 1)
            mark |= 1u << k;
      }
      if (mark)
        cells->push_back({(uint32_t)(col + (int64_t)p->dims[0] * row), mark});
    }
  }
}

// The main pass. It rebuilds the shared list of render models and notes each prop's stretch of it
// in grIndex and grCount, which fading and picking read.
void Animate(Props* props, float seconds, uint32_t frame, CArray<HGrModel>* models, CArray<HGrModel>* extra) {
  ASSERTMSG(models, "models");
  // Makes the stretches of the earlier pass stale; PropsPickModel compares this number before it
  // uses one.
  ++props->renderFrame;
  props->grModels.SetCount(0);
  // The first speed moves on with the frame: frame 9 starts at entry 2. A prop that keeps its
  // place in the list thus goes through all seven speeds.
  uint32_t k = frame % 7;
  for (Prop* prop : props->mainList) {
    if (!prop->model)
      CreateModel(props, prop);
    prop->grIndex    = props->grModels.Count();
    // A prop already animated in this frame, for instance by the reflection pass, gets a step of 0
    // so its time does not advance twice.
    const float step = frame == prop->animFrame ? 0.0f : seconds * kSpeeds[k];
    ModelAnimate(prop->model, step, &props->grModels, 0);
    prop->grCount     = props->grModels.Count() - prop->grIndex;
    prop->animFrame   = frame;
    prop->renderStamp = props->renderFrame;
    UpdateOpacity(props, seconds, prop);
    if (prop->grCount) {
      models->Add(prop->grCount, props->grModels.Ptr() + prop->grIndex);
      if (extra && (prop->flags & PROP_RENDER_TGT))
        extra->Add(prop->grCount, props->grModels.Ptr() + prop->grIndex);
    }
    k = (k + 1) % 7;
  }
}

// Adds the models straight to the caller's list. It leaves the stretches, render stamps and
// opacity alone, so those describe the main pass only.
void AnimateReflection(Props* props, float seconds, uint32_t frame, CArray<HGrModel>* models) {
  ASSERTMSG(models, "models");
  for (Prop* prop : props->reflList) {
    if (!prop->model)
      CreateModel(props, prop);
    ModelAnimate(prop->model, frame == prop->animFrame ? 0.0f : seconds, models, 2);
    prop->animFrame = frame;
  }
}

}  // namespace

// ---------------------------------------------------------------- the set

void PropsSetDistanceScale(uint32_t scale) { s_distanceScale = scale ? scale : 1; }

Props* PropsCreate(const MathRect& mapRect) {
  Props* props        = new Props;
  props->drawDistance = fminf((float)s_distanceScale * DRAW_UNITS, DRAW_UNITS_MAX);
  PartitionCreate(&props->partition, mapRect, CHUNK_TILES);
  props->gatherRadius = (uint32_t)ceilf(props->drawDistance / CHUNK_UNITS);
  props->visLevel     = 3;  // log2(16) - log2(2)
  props->renderFrame  = 1;
  props->visMode      = 6;
  props->fadeOff      = false;
  // Entry 0 of both tables is a placeholder, so that index 0 in a prop can mean no colour or no
  // paint.
  props->colors.push_back(IProps::ColorEntry{0, {0, 0, 0, 0, 0}});
  props->paints.push_back(IProps::PaintEntry{0, nullptr});
  props->target3 = PostProcGetRenderTarget(3);
  return props;
}

void PropsDestroy(Props* props) {
  Given(props);
  for (Prop* prop : props->props) {
    if (prop->model)
      HandleClose(prop->model);
    // The partition's cells link to the tag inside the prop, so it must be taken out before the
    // prop's memory is given back.
    PartitionRemove(&props->partition, &prop->part);
    props->pool.Delete(prop);
  }
  props->props.clear();
  for (auto& it : props->modelData)
    delete it.second;
  delete props;
}

// The index is stored as given, while the other functions look props up by their place in the
// list; the caller has to add props so that the two agree.
Prop* PropsAddProp(Props* props, uint32_t index, const wchar_t* fileName, const GrPoint3& position,
                   const GrPoint3& forward, const GrPoint3& up, float scale, float radius, uint32_t flags) {
  Prop* prop = props->pool.New();
  // The way back from a partition tag to its prop, followed by PropsUpdate.
  prop->part.prop = prop;
  prop->index     = index;
  prop->position  = position;
  prop->forward   = forward;
  prop->up        = up;
  prop->scale     = scale;
  prop->modelData = FindModelData(props, fileName);
  prop->flags     = flags;
  props->props.push_back(prop);
  // Without a given radius the model file's measured one is scaled and used, and before any
  // measurement 200 units. CreateModel files the prop again with the measured radius.
  float cull = radius;
  if (cull == 0)
    cull = prop->modelData->radius * scale;
  if (cull == 0)
    cull = 200.0f;
  if (flags & PROP_ALWAYS)
    props->always.push_back(prop);
  else
    PartitionUpdateCircle(&props->partition, &prop->part, position.x, position.y, cull);
  return prop;
}

// Takes the first free run that is long enough, else grows the array. A free run keeps its start
// in id and its length in index. Growing may move the array, so callers must hold indices and not
// pointers; a reused run is not cleared.
uint32_t PropsAllocPoints(Props* props, uint32_t n) {
  for (size_t i = 0; i < props->freeRuns.size(); ++i) {
    IProps::IdEntry& run = props->freeRuns[i];
    if (run.index < n)
      continue;
    const uint32_t start = run.id;
    // Cuts the request off the front: a run at 40 of length 10 asked for 4 gives 40 and stays as
    // 44 of length 6.
    run.id += n, run.index -= n;
    if (!run.index)
      props->freeRuns.erase(props->freeRuns.begin() + (ptrdiff_t)i);
    return start;
  }
  const uint32_t start = (uint32_t)props->points.size();
  props->points.resize(start + n);
  return start;
}

void PropsEnableOcclusionFade(Props* props, bool enable) { Given(props)->fadeOff = !enable; }

void PropsSetStreaming(Props* props, bool) {
  Given(props);
  // One flag for the process, so the message appears once and not for each set or call.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Props: streaming is not switched; models are made as props come into view");
  }
}

// ---------------------------------------------------------------- per frame

void PropsUpdate(Props* props, const GrPoint3& eye, const GrPoint3& target, float farDistance) {
  Given(props);
  props->eye      = eye;
  props->toTarget = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
  const GrPoint3& v = props->toTarget;
  props->distance   = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // An eye on its target or a distance that is not finite leaves 0 here, and UpdateOpacity then
  // treats nothing as hidden.
  if (props->distance > 0 && std::isfinite(props->distance))
    props->unit = {v.x / props->distance, v.y / props->distance, v.z / props->distance};
  else
    props->unit = {0, 0, 0}, props->distance = 0;
  // A far distance of 0 or less gives radius 0: nothing is gathered, and only the props listed
  // always remain.
  const float reach   = fminf(props->drawDistance, farDistance);
  props->gatherRadius = reach > 0 ? (uint32_t)ceilf(reach / CHUNK_UNITS) : 0;
  props->mainList.clear();
  props->reflList.clear();
  // A new stamp marks all props as not yet listed without visiting them.
  ++props->gatherStamp;
  // Shared by all sets to keep its memory between frames, so two updates must not run at the same
  // time.
  static std::vector<std::pair<uint32_t, uint32_t>> s_cells;
  GatherCells(props, &s_cells);
  for (const auto& c : s_cells) {
    for (IPartitionTag* t = props->partition.cells[c.first].tags; t; t = t->cellNext) {
      Prop* prop = static_cast<IProps::Slot*>(t->owner)->prop;
      // A prop reaching over several cells is met once in each; the stamp lets it into the list
      // once. Each list has its own stamp, as a prop can be in both.
      if ((c.second & 1) && prop->mainStamp != props->gatherStamp) {
        prop->mainStamp = props->gatherStamp;
        props->mainList.push_back(prop);
      }
      if ((c.second & 2) && prop->reflStamp != props->gatherStamp) {
        prop->reflStamp = props->gatherStamp;
        props->reflList.push_back(prop);
      }
    }
  }
  // These skip the distance and visibility tests. They are not filed in the partition, so the loop
  // above cannot have listed them already.
  props->mainList.insert(props->mainList.end(), props->always.begin(), props->always.end());
  props->reflList.insert(props->reflList.end(), props->always.begin(), props->always.end());
}

void PropsRender(Props* props, uint32_t pass, float seconds, uint32_t frame, CArray<HGrModel>* models,
                 CArray<HGrModel>* extra) {
  Given(props);
  // The render target can be replaced while models hold the old one. Living models get the new one
  // here, and the stored handle is updated before the pass makes further models from it.
  HGrTexture target = PostProcGetRenderTarget(3);
  if (target != props->target3) {
    props->target3 = target;
    for (Prop* prop : props->props)
      if ((prop->flags & PROP_RENDER_TGT) && prop->model)
        ModelSetBlitTexture(prop->model, 5, target);
  }
  if (pass)
    AnimateReflection(props, seconds, frame, models);
  else
    Animate(props, seconds, frame, models, extra);
}

// ---------------------------------------------------------------- single props

int32_t PropsFindById(Props* props, uint32_t id) {
  // The hash gives a place in the ids table, whose entry holds the prop's index; -1 means no prop
  // has this id.
  auto it = Given(props)->idHash.find(id);
  return it == props->idHash.end() ? -1 : (int32_t)props->ids[it->second].index;
}

void PropsSetAction(Props* props, uint32_t index, uint32_t action, uint32_t flags) {
  Prop* prop        = PropAt(props, index);
  prop->action      = action;
  prop->actionFlags = flags;
  if (prop->model)
    ModelPlaySequenceById(prop->model, action, flags);
}

// Equal colours share one table entry, found by key and then by value. Entries are not removed, so
// a prop changing colour leaves its old one in the table.
void PropsSetColor(Props* props, uint32_t index, const float color[5]) {
  Prop*          prop = PropAt(props, index);
  const uint32_t key  = ColorKey(color);
  uint32_t       found = 0;
  // Starts behind the placeholder, so a colour of five zeros gets its own entry and still counts
  // as a colour.
  for (uint32_t i = 1; i < props->colors.size() && !found; ++i) {
    const IProps::ColorEntry& e = props->colors[i];
    if (e.key == key && e.params[0] == color[0] && e.params[1] == color[1] && e.params[2] == color[2] &&
        e.params[3] == color[3] && e.params[4] == color[4])
      found = i;
  }
  if (!found) {
    // Indices are 16 bits: a table of 65,535 entries takes no more colours.
    if (props->colors.size() >= 0xFFFF) {
      LogMsg(2, "Props: the colour table is full; prop %u keeps its colour", index);
      return;
    }
    IProps::ColorEntry e{key, {color[0], color[1], color[2], color[3], color[4]}};
    props->colors.push_back(e);
    found = (uint32_t)props->colors.size() - 1;
  }
  if (found == prop->color)
    return;
  prop->color = (uint16_t)found;
  if (prop->model)
    Repaint(props, prop);
}

// Key 0 takes the paint off, and the prop falls back to its colour. A known key keeps the callback
// it was first given; a new one passed with it is ignored. A refused key leaves the prop's paint
// as it was.
void PropsSetPaintCallback(Props* props, uint32_t index, uint32_t key, PropsPaintCallback callback) {
  Prop*    prop  = PropAt(props, index);
  uint32_t found = 0;
  if (key) {
    for (uint32_t i = 1; i < props->paints.size() && !found; ++i)
      if (props->paints[i].key == key)
        found = i;
    if (!found) {
      if (props->paints.size() >= 0xFFFF || !callback) {
        LogMsg(2, "Props: paint key %08x is refused (%s)", key, callback ? "the table is full" : "no callback");
        return;
      }
      props->paints.push_back(IProps::PaintEntry{key, callback});
      found = (uint32_t)props->paints.size() - 1;
    }
  }
  // Unlike a colour, the same key set again repaints, which lets a caller refresh the texture.
  prop->paint = (uint16_t)found;
  if (prop->model)
    Repaint(props, prop);
}

void PropsResetBlitTexture(Props* props, uint32_t index, uint32_t id) {
  Prop* prop = PropAt(props, index);
  if (prop->model)
    ModelClearBlitTexture(prop->model, id);
}

void PropsCycleDebugMode(Props* props) {
  const uint32_t previous = Given(props)->visMode;
  // Runs from 0 to 6 and back to 0. Models made later take the mode in CreateModel.
  props->visMode          = (props->visMode + 1) % 7;
  for (Prop* prop : props->props)
    if (prop->model)
      ApplyVisMode(props, prop, previous);
}

uint32_t PropsGetDebugMode(Props* props) { return Given(props)->visMode; }

uint32_t PropsGetCount(Props* props) { return (uint32_t)Given(props)->props.size(); }

const wchar_t* PropsGetModelName(Props* props, uint32_t index) {
  Prop* prop = PropAt(props, index);
  // Null until the prop has come into view and got its model, although the file name is known
  // earlier.
  return prop->model ? prop->modelData->fileName.c_str() : nullptr;
}

HModel PropsGetModel(Props* props, uint32_t index) {
  Prop* prop = PropAt(props, index);
  return prop->model ? HandleDuplicate(prop->model) : nullptr;
}

void PropsGetPlacements(Props* props, CArray<PropPlacement>* placements) {
  ASSERTMSG(placements, "placements");
  for (Prop* p : Given(props)->props)
    placements->Add(PropPlacement{p->modelData->fileName.c_str(), p->position, p->forward, p->up, p->scale,
                                  p->id ? p->id->id : 0xFFFFFFFF, p->flags, p->index});
}

// ---------------------------------------------------------------- queries

bool PropsQueryAltitude(Props* props, uint32_t index, uint32_t layer, const GrPoint3& point, float searchLength,
                        float* altitude) {
  ASSERTMSG(altitude, "altitude");
  Prop* prop = PropAt(props, index);
  *altitude  = 0;
  // Layers count from 0 here and from 1 in the model's query. A prop without a model gives false
  // and altitude 0.
  return prop->model && ModelQueryHeight(prop->model, point, layer + 1, searchLength, altitude);
}

bool PropsIntersectSegment(Props* props, const GrPoint3& start, const GrPoint3& direction, float* distance,
                           uint32_t* propIndex, uint32_t* layer) {
  ASSERTMSG(distance && propIndex && layer, "distance && propIndex && layer");
  Given(props);
  *propIndex = 0, *layer = 0;
  bool hit   = false;
  // Only props listed for the main pass by the last PropsUpdate are tested. All models get the
  // same distance, and the last one to report a hit gives the prop and layer.
  for (Prop* prop : props->mainList) {
    uint32_t l;
    if (prop->model && ModelIntersectLine(prop->model, start, direction, 0, distance, &l)) {
      hit = true, *propIndex = prop->index, *layer = l;
    }
  }
  return hit;
}

// Tests the line against an upright cylinder from the model file's shared bounds, so the prop
// itself needs no model of its own.
bool PropsPickBounds(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction,
                     float* distance) {
  ASSERTMSG(distance, "distance");
  Prop* prop = PropAt(props, index);
  // Written as a negation so that a distance that is not a number is refused too.
  if (!(*distance >= 0.1f))
    return false;
  const PropModelData* d    = prop->modelData;
  const float          r    = d->radius * prop->scale;
  // For a prop at height 0 with scale 2 and a top of 50, zTop is -100.
  const float          zTop = prop->position.z - prop->scale * d->top, zBottom = prop->position.z - prop->scale * d->bottom;
  const float          circle[3] = {prop->position.x, prop->position.y, r};
  // Scaled by the distance, so t0 and t1 are shares of the searched length.
  const float          p[2] = {start.x, start.y}, dir[2] = {direction.x * *distance, direction.y * *distance};
  float                t0, t1;
  if (!MathSegmentCircle(circle, p, dir, &t0, &t1))
    return false;
  // The line's heights where it enters and leaves the circle; it misses when both lie above the
  // top or both below the bottom.
  const float z0 = start.z + direction.z * *distance * t0, z1 = start.z + direction.z * *distance * t1;
  // z grows downwards: the top is the smaller value.
  if ((z0 <= zTop && z1 <= zTop) || (z0 >= zBottom && z1 >= zBottom))
    return false;
  // The result is the distance to the entry point along the ground; the height difference is not
  // part of it.
  float h = (dir[0] * t0) * (dir[0] * t0) + (dir[1] * t0) * (dir[1] * t0);
  MathFastSqrt(&h);
  *distance = h;
  return true;
}

bool PropsPickModel(Props* props, uint32_t index, const GrPoint3& start, const GrPoint3& direction,
                    float* distance) {
  ASSERTMSG(distance, "distance");
  Prop* prop = PropAt(props, index);
  // The stretch in grModels is valid only if the latest main pass drew this prop; otherwise it may
  // now belong to other props.
  if (!prop->model || !prop->grCount || prop->renderStamp != props->renderFrame)
    return false;
  ASSERTMSG(prop->grIndex + prop->grCount <= props->grModels.Count(), "grIndex + grCount");
  bool hit = false;
  // Goes on after a hit, so that all the prop's render models are tested with the same distance.
  for (uint32_t k = 0; k < prop->grCount; ++k)
    hit |= GrModelRayTest(props->grModels[prop->grIndex + k], start, direction, 0, distance, 0) != 0;
  return hit;
}

const uint16_t* PropsGetPlaneOwners(Props* props, uint32_t* count) {
  ASSERTMSG(count, "count");
  *count = (uint32_t)Given(props)->planeOwners.size();
  // The array stays the set's own; the pointer must not be used after PropsDestroy or a change of
  // the table.
  return props->planeOwners.data();
}

void PropsGetCollisionPoints(Props* props, CArray<PropCollisionPoint>* points, CArray<GrPoint2>* portalPoints) {
  Given(props);
  // Either list may be null if the caller does not want it. The points are added behind what the
  // list already holds.
  if (points && !props->collision.empty())
    points->Add((uint32_t)props->collision.size(), props->collision.data());
  if (portalPoints && !props->portalPoints.empty())
    portalPoints->Add((uint32_t)props->portalPoints.size(), props->portalPoints.data());
}
