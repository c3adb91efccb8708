// Model instances: construction on the shared records, the build of the
// graphics model (level-of-detail geosets shared by every instance of a
// geometry, lights, ambient sounds) and, for a missing or bad file, the
// white placeholder cylinder.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdlsound.h"
#include "engine/model/mdltex.h"

namespace {

constexpr float    PLACEHOLDER_RADIUS = 36.0f;
constexpr float    PLACEHOLDER_HEIGHT = 72.0f;
constexpr unsigned PLACEHOLDER_SIDES  = 4;
constexpr uint32_t AMBIENT_SOUND_MODE = 0x811;
constexpr float    TICK_SECONDS       = 0.00001f;
constexpr uint32_t START_EVENT        = 0x7FFFFFFF;
// Spawned models that spawn in turn: a file that spawns itself, directly or
// through others, would build without end.
constexpr unsigned MAX_SPAWN_DEPTH    = 8;
std::vector<std::wstring> s_spawning;  // the files whose spawns are running

unsigned s_live;

// Resolves the animation references of a geometry against the skeleton that
// first builds on it.
void Resolve(MdlGeometry* g, const MdlSkeleton* s) {
  auto colourCurve = [&](uint32_t hash) -> uint32_t {
    if (!hash)
      return 0;
    for (size_t i = 0; i < s->curves[0].size(); ++i)
      if (s->curves[0][i].hash == hash)
        return (uint32_t)i + 1;
    return 0;
  };
  auto texAnim = [&](uint32_t hash) -> uint32_t {
    for (size_t i = 0; i < s->texAnimKeys.size(); ++i)
      if (s->texAnimKeys[i] == hash)
        return (uint32_t)i;
    return 0;
  };
  uint32_t identity   = s->texAnimCount;
  uint32_t projection = identity + ((g->geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) ? 1 : 0);
  for (MdlPlainMaterial& m : g->plain)
    m.curveIndex = colourCurve(m.curveHash);
  for (MdlBinaryMaterial& m : g->binary)
    m.curveIndex = colourCurve(m.curveHash);
  for (MdlSlot& slot : g->slots) {
    if (slot.animHash)
      slot.matrixIndex = texAnim(slot.animHash);
    if (slot.texture < 0 && !(slot.stageFlags & 0x800)) {
      slot.matrixIndex = projection;
      slot.stageFlags |= 0x800;
    }
  }
  // A constant's kind bits 1 and 2 choose its curve list: both the byte
  // curves, bit 1 the float curves, bit 2 the colour curves, neither the
  // vector curves.
  for (MdlConstant& c : g->constants) {
    unsigned list = (c.kindFlags & 6) == 6 ? 3 : (c.kindFlags & 2) ? 1 : (c.kindFlags & 4) ? 0 : 4;
    c.curveIndex  = 0;
    c.grConstId   = c.name.empty() ? 0 : GrMatConstGet(c.name.c_str());
    for (size_t i = 0; i < s->curves[list].size(); ++i)
      if (s->curves[list][i].hash == c.curveHash) {
        c.curveIndex = (uint32_t)i + 1;
        break;
      }
  }
  for (MdlTexTransform& t : g->texTransforms) {
    if (t.animHash)
      t.matrixIndex = texAnim(t.animHash);
    else
      t.matrixIndex = (t.flags & 1) && (g->geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM)
                          ? projection
                          : identity;
  }
  g->resolved = true;
}

}  // namespace

bool MdlCreateGeosets(MdlGeometry* g) {
  if (!g->grGeosets[0].empty())
    return true;
  for (const MdlGeoset& r : g->geosets) {
    HGrGeoset l0 = GrGeosetCreateGrouped(r.vertexCount, r.grFormat, r.vertices.data(), r.indexCount[0],
                                         r.indices[0].data(), (unsigned)r.groups.size(), r.groups.data(),
                                         (unsigned)r.boneIndices.size(), r.boneIndices.data(), 0);
    HGrGeoset l1 = nullptr, l2 = nullptr;
    if (l0)
      l1 = r.indexCount[1] == r.indexCount[0] ? HandleDuplicate(l0)
                                              : GrGeosetCreateCopy(l0, r.indexCount[1], r.indices[1].data(), 0);
    if (l1)
      l2 = r.indexCount[2] == r.indexCount[1] ? HandleDuplicate(l1)
                                              : GrGeosetCreateCopy(l0, r.indexCount[2], r.indices[2].data(), 0);
    g->grGeosets[0].push_back(l0);
    g->grGeosets[1].push_back(l1);
    g->grGeosets[2].push_back(l2);
    if (!l0 || !l1 || !l2) {
      LogMsg(2, "Model: the graphics layer refused a geoset of '%S'", ModelDisplayName(g->name.c_str()).c_str());
      g->ReleaseGeosets();
      return false;
    }
  }
  return true;
}

namespace {

// The skeleton colour curve of a material with colour animation (mode bit
// 0), as the graphics layer takes it: seconds and A, R, G, B colours. False
// when the material has none.
bool MaterialColourCurve(const MdlGeometry* g, const MdlSkeleton* s, uint32_t material, std::vector<float>* times,
                         std::vector<uint32_t>* colours) {
  uint32_t mode, index;
  if (material < g->plain.size()) {
    mode  = g->plain[material].mode;
    index = g->plain[material].curveIndex;
  } else {
    mode  = g->binary[material - g->plain.size()].mode;
    index = g->binary[material - g->plain.size()].curveIndex;
  }
  if (!(mode & 1) || !index || index > s->curves[0].size())
    return false;
  const MdlCurve& c = s->curves[0][index - 1];
  for (uint32_t k = 0; k < c.keyCount; ++k) {
    const uint8_t* key = c.keys.data() + (size_t)k * 8;
    uint32_t       ticks;
    memcpy(&ticks, key, 4);
    times->push_back((float)ticks * TICK_SECONDS);
    colours->push_back((uint32_t)key[7] << 24 | (uint32_t)key[4] << 16 | (uint32_t)key[5] << 8 | key[6]);
  }
  return !times->empty();
}

// Graphics shapes of the file's emitter kinds 0..4 (beyond: 4).
uint32_t EmitterShape(uint32_t kind) {
  static const uint32_t kShapes[5] = {GR_CLOUD_SHAPE_RING, GR_CLOUD_SHAPE_LINE, GR_CLOUD_SHAPE_MODEL,
                                      GR_CLOUD_SHAPE_BALL, GR_CLOUD_SHAPE_RECT};
  return kind < 5 ? kShapes[kind] : GR_CLOUD_SHAPE_BALL;
}

// One cloud per cloud record with its scale curve, obstacles, flipbook and
// colour curve, then every emitter added to its cloud; false when the
// graphics layer refuses one (the caller logs it).
bool CreateClouds(CModel* m) {
  const MdlGeometry* g = m->m_geom;
  const MdlSkeleton* s = m->m_skel;
  size_t             firstKey = 0;
  for (const MdlCloud& r : g->clouds) {
    GrCloudRange life{r.c[0], r.c[1]};
    HGrCloud     cloud = GrCloudCreate(r.bone < 0 ? g->matrixCount : (uint32_t)r.bone, r.scale, r.a, r.b, r.f24, life,
                                       0.0f, nullptr, r.word0);
    if (!cloud)
      return false;
    m->clouds.push_back(cloud);
    m->cloudFlags.push_back(1);
    if (r.scaleHash) {
      const MdlCurve* curve = nullptr;
      for (const MdlCurve& c : s->curves[1])
        if (c.hash == r.scaleHash) {
          curve = &c;
          break;
        }
      if (!curve) {
        LOG_AT(2, "%S: missing cloud scale anim", ModelDisplayName(s->name.c_str()).c_str());
      } else if (curve->keyCount) {
        std::vector<float> times(curve->keyCount), values(curve->keyCount);
        for (uint32_t k = 0; k < curve->keyCount; ++k) {
          uint32_t ticks;
          memcpy(&ticks, curve->keys.data() + (size_t)k * 8, 4);
          memcpy(&values[k], curve->keys.data() + (size_t)k * 8 + 4, 4);
          times[k] = (float)ticks * TICK_SECONDS;
        }
        GrCloudSetScaleRamp(cloud, curve->keyCount, times.data(), values.data());
      }
    }
    // The cloud's run of keys: obstacle planes, with the first word run
    // their frictions and the second (0..3 since reading) their types.
    if (r.keyCount) {
      std::vector<float> frictions(r.keyCount);
      memcpy(frictions.data(), g->cloudKeyWords[0].data() + firstKey, (size_t)r.keyCount * 4);
      if (!GrCloudSetObstacles(cloud, r.keyCount, reinterpret_cast<const float(*)[4]>(&g->cloudKeys[firstKey * 4]),
                               g->cloudKeyWords[1].data() + firstKey, frictions.data()))
        return false;
    }
    firstKey += r.keyCount;
    if (r.flipColumns &&
        !GrCloudSetTextureAnimation(cloud, r.flipColumns, r.flipRows, r.flipFirst, r.flipCount, r.flipFps))
      return false;
    std::vector<float>    times;
    std::vector<uint32_t> colours;
    if (MaterialColourCurve(g, s, r.material, &times, &colours))
      GrCloudSetColorRamp(cloud, (uint32_t)times.size(), times.data(), colours.data());
  }
  for (const MdlCloudEmitter& e : g->cloudEmitters) {
    float p[14];  // period, then the six parameter blocks
    memcpy(p, e.raw + 24, sizeof(p));
    GrCloudRange shapeSize{p[1], p[2]}, inherit{p[6], p[7]}, speed{p[8], p[9]}, random{p[10], p[11]},
        mass{p[12], p[13]};
    if (GrCloudAddEmitter(m->clouds[e.cloud], EmitterShape(e.Kind()), p[0], shapeSize, p + 3, inherit, speed, random,
                          mass) == (uint32_t)-1)
      return false;
  }
  return true;
}

// One cloth per cloth record: its first level's constraints, the second
// level unless flag bit 1, the colliders and, with flag bit 6, the soft
// locks. Flag bit 0 makes it double-sided, bit 6 soft-locked; normals are
// normalised unless the device reports bit 0x100 of metric 19.
bool CreateCloths(CModel* m) {
  uint32_t metric = GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, 19) : 0;
  for (const MdlCloth& c : m->m_geom->cloths) {
    uint32_t flags = 0;
    if (c.flags & 1)
      flags |= GR_CLOTH_DOUBLE_SIDED;
    if (c.flags & 0x40)
      flags |= GR_CLOTH_SOFT_LOCK;
    if (!(metric & 0x100))
      flags |= GR_CLOTH_NORMALIZE_NORMALS;
    HGrCloth cloth = GrClothCreate(c.sets, c.vertexCount, c.vertices.data(), (uint32_t)c.indices.size(),
                                   c.indices.data(), c.lockCount, c.lockBones.empty() ? nullptr : c.lockBones.data(),
                                   (uint32_t)c.boneTableA.size(), c.boneTableA.empty() ? nullptr : c.boneTableA.data(),
                                   (uint32_t)c.boneTableB.size(), c.boneTableB.empty() ? nullptr : c.boneTableB.data(),
                                   flags);
    if (!cloth)
      return false;
    m->cloths.push_back(cloth);
    if (!GrClothSetConstraints(cloth, 0, (uint32_t)c.restLengths[0].size(), c.pairs[0].data(),
                               c.restLengths[0].data()))
      return false;
    if (!(c.flags & 2) &&
        (!GrClothAddLod(cloth, c.lodVertexCount, (uint32_t)c.lodIndices.size(), c.lodIndices.data(),
                        c.lodWeights.data(), c.lodParents.data()) ||
         !GrClothSetConstraints(cloth, 1, (uint32_t)c.restLengths[1].size(), c.pairs[1].data(),
                                c.restLengths[1].data())))
      return false;
    for (const MdlClothCollider& k : c.colliders)
      if (!GrClothAddCollision(cloth, k.type, k.bone, k.center, k.axis, k.radius))
        return false;
    if (!c.softLocks.empty() && (c.flags & 0x40) &&
        !GrClothSetSoftLock(cloth, (uint32_t)c.softLocks.size(), c.softLocks.data()))
      return false;
  }
  return true;
}

// One lightning per lightning record on the geometry's unattached matrix,
// its sources at (-100, 0, 0) and targets at (100, 0, 0) until the update
// places them, and its material's colour curve.
bool CreateLightnings(CModel* m) {
  const MdlGeometry* g = m->m_geom;
  size_t             source = 0, target = 0;
  for (const MdlLightning& l : g->lightnings) {
    HGrLightning lightning = GrLightningCreate(g->matrixCount, l.lifetime, l.flickerRate, l.segments, l.scrollRate,
                                               l.textureLength, l.width, l.jitter, (l.flags >> 2) & 1);
    if (!lightning)
      return false;
    m->lightnings.push_back(lightning);
    static const float kSourceAt[3] = {-100, 0, 0}, kTargetAt[3] = {100, 0, 0};
    for (uint32_t k = 0; k < l.sourceCount; ++k, ++source) {
      const MdlLightningSource& e = g->lightningSources[source];
      if (GrLightningAddSource(lightning, e.kind <= 2 ? e.kind : 0, e.period, e.size, kSourceAt, e.targetMask) < 0)
        return false;
    }
    for (uint32_t k = 0; k < l.targetCount; ++k, ++target) {
      const MdlLightningTarget& e = g->lightningTargets[target];
      if (GrLightningAddTarget(lightning, e.kind <= 2 ? e.kind : 0, e.size, kTargetAt) < 0)
        return false;
    }
    std::vector<float>    times;
    std::vector<uint32_t> colours;
    if (MaterialColourCurve(g, m->m_skel, l.material, &times, &colours) &&
        !GrLightningSetColorRamp(lightning, (uint32_t)times.size(), times.data(), colours.data()))
      return false;
  }
  return true;
}

// One streak per streak record with its emitters; false (logged) when the
// graphics layer refuses one.
bool CreateStreaks(CModel* m) {
  const MdlGeometry* g = m->m_geom;
  for (const MdlStreak& r : g->streaks) {
    HGrStreak streak = GrStreakCreate(r.bone == -1 ? g->matrixCount : (uint32_t)r.bone);
    if (!streak)
      return false;
    m->streaks.push_back(streak);
  }
  for (const MdlStreakEmitter& e : g->streakEmitters) {
    const int slot = GrStreakAddEmitter(m->streaks[e.streak], e.lifetime, e.period, e.value, e.flags & 7);
    if (slot < 0)
      return false;
    m->streakSlots.push_back((uint32_t)slot);
    uint32_t curve = 0;
    for (size_t i = 0; e.curveHash && i < m->m_skel->curves[0].size(); ++i)
      if (m->m_skel->curves[0][i].hash == e.curveHash) {
        curve = (uint32_t)i + 1;
        break;
      }
    m->streakCurves.push_back(curve);
  }
  return true;
}

}  // namespace

CModel::CModel(MdlGeometry* geom, MdlSkeleton* skel, const GrPoint3& pos, uint32_t createFlags) {
  position = pos;
  flags    = createFlags | MDLI_DIRTY | MDLI_CREATED;
  ASSERTMSG(!m_geom, "!m_geom");
  ++s_live;
  ModelRecordAddRef(geom);
  ModelRecordAddRef(skel);
  m_geom = geom;
  m_skel = skel;
  m_actionPoints.resize(skel->actionPoints.size());
  for (MdlAttachSlot& slot : m_actionPoints)
    for (int i = 0; i < 3; ++i) {
      slot.posed[i]     = std::numeric_limits<float>::infinity();
      slot.direction[i] = 0;
    }
  if (!skel->sequences.empty()) {
    sequenceSlots[0].sequence = 0;
    sequenceSlots[0].time     = skel->sequences[0].start;
  }
  if ((createFlags & MODEL_CREATE_NO_IMPOSTOR) || !(skel->skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTORS)) {
    impostorDistanceSq = std::numeric_limits<float>::infinity();
  } else {
    impostor = ModelImpostorCreate(geom, skel, position, forward, up, 8, createFlags & MODEL_CREATE_IMPOSTOR_40);
    if (impostor)
      flags |= MDLI_IMPOSTOR;
    impostorDistanceSq = skel->impostorDistance * skel->impostorDistance;
  }
}

CModel::~CModel() {
  HandleRelease(material);
  for (HGrLight light : lights)
    HandleRelease(light);
  for (HGrTexture& t : blit)
    HandleRelease(t);
  for (MdlAmbientSound& a : ambient)
    HandleRelease(a.sound);
  MdlSoundsRelease(this);
  for (size_t i = m_actionPoints.size(); i-- > 0;) {
    for (HModel child : m_actionPoints[i].children) {
      CModel* c = ModelGet(child);
      ModelBindMeshEmitters(c, this, false);
      c->flags &= ~MDLI_LINKED;
      c->linkParent = nullptr;
      HandleClose(child);
    }
  }
  ReleaseEffects();
  HandleRelease(m_grModel);
  HandleRelease(m_grEffectModel);
  MdlModelReleaseSets(this);
  ModelImpostorDestroy(impostor);
  ModelRecordRelease(m_geom, false);
  ModelRecordRelease(m_skel, false);
  if (!--s_live && !ModelGetKeepRecords())
    ModelRecordFreeUnused();
}

void CModel::ReleaseEffects() {
  for (HGrCloth cloth : cloths)
    HandleRelease(cloth);
  for (size_t i = clouds.size(); i-- > 0;)
    HandleRelease(clouds[i]);
  for (HGrLightning lightning : lightnings)
    HandleRelease(lightning);
  for (HGrStreak streak : streaks)
    HandleRelease(streak);
  cloths.clear();
  clouds.clear();
  cloudFlags.clear();
  lightnings.clear();
  streaks.clear();
  streakCurves.clear();
  streakSlots.clear();
}

void CModel::Build() {
  ASSERTMSG(!m_grModel, "!m_grModel");
  bool valid = m_geom->PartCount() && !m_skel->sequences.empty();
  if (valid && !m_geom->resolved)
    Resolve(m_geom, m_skel);
  if (valid && !MdlCreateGeosets(m_geom))
    valid = false;  // logged: the model shows the placeholder
  if (!material)
    material = GrMaterialCreateFromColor(0xFFFFFFFF);
  // The effects in component order; a part the graphics layer refuses
  // leaves the placeholder.
  static const struct {
    bool (*create)(CModel*);
    const char* what;
  } kParts[] = {{CreateClouds, "cloud"}, {CreateCloths, "cloth"}, {CreateLightnings, "lightning"},
                {CreateStreaks, "streak"}};
  for (const auto& part : kParts)
    if (valid && !part.create(this)) {
      LogMsg(2, "Model: the graphics layer refused a %s of '%S'", part.what,
             ModelDisplayName(m_geom->name.c_str()).c_str());
      valid = false;
    }
  if (!valid)
    ReleaseEffects();
  if (valid) {
    // Geosets, clouds, cloths, lightnings, streaks: the submodel order.
    std::vector<HandleRec*> components(m_geom->grGeosets[0]);
    components.insert(components.end(), clouds.begin(), clouds.end());
    components.insert(components.end(), cloths.begin(), cloths.end());
    components.insert(components.end(), lightnings.begin(), lightnings.end());
    components.insert(components.end(), streaks.begin(), streaks.end());
    // Materials of the instance's sets (the translucent one while faded).
    MdlModelBuildSets(this);
    MdlMtlSet* set = (opacityCurrent < 255 && !(flags & MDLI_KEEP_OPAQUE)) ? translucentSet : opaqueSet;
    std::vector<uint32_t>    indices = MdlComponentMaterials(m_geom);
    std::vector<HGrMaterial> materials(components.size(), material);
    for (size_t i = 0; i < materials.size() && i < indices.size(); ++i)
      if (indices[i] < set->materials.size())
        materials[i] = set->materials[indices[i]];
    uint32_t                 colour = (opacityCurrent & 0xFF) << 24 |
                      (uint32_t)(int)(255 * materialParams[3][0]) << 16 |
                      (uint32_t)(int)(255 * materialParams[3][1]) << 8 | (uint32_t)(int)(255 * materialParams[3][2]);
    std::vector<uint32_t> colours(components.size(), colour);
    m_grModel = GrModelCreateSimple((unsigned)components.size(), components.data(), materials.data(), nullptr,
                                    colours.data());
    if (!m_grModel) {
      LogMsg(2, "Model: the graphics layer refused the model '%S'", ModelDisplayName(m_skel->name.c_str()).c_str());
      ReleaseEffects();
      valid = false;
    }
  }
  if (!valid || !m_grModel) {
    if (!valid)
      flags &= ~MDLI_VALID;
    else
      flags |= MDLI_VALID;
    HandleRelease(m_grModel);
    m_grModel = GrBuildCylinder(GrPoint2{0, 0}, PLACEHOLDER_RADIUS, -PLACEHOLDER_HEIGHT, 0.0f, PLACEHOLDER_SIDES,
                                material);
    if (!valid)
      return;
  } else {
    flags |= MDLI_VALID;
  }

  if ((m_skel->skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED) || (m_geom->geometryFlags & MODEL_GEOMETRY_FLAG_ANIMATED) ||
      !m_geom->lights.empty() || m_geom->animTracks || !m_geom->cloths.empty() || !m_geom->streakEmitters.empty() ||
      m_skel->texAnimCount)
    flags |= MDLI_ANIMATED;
  if (!m_skel->curves[0].empty())
    flags |= MDLI_COLOR_CURVES | MDLI_ANIMATED;
  if (!m_geom->binary.empty())
    flags |= MDLI_ANIM_MATERIALS | MDLI_ANIMATED;

  detailFlags |= 1;
  if (flags & MODEL_CREATE_DETAIL_20)
    detailFlags |= 0x20;
  uint32_t fileId = ExtractArchiveFileId(m_skel->name.c_str());
  GrModelSetUserValue(m_grModel, fileId | (m_geom->name.empty() ? 0xE0000000u : 0xF0000000u));

  // Texture matrices after the skeleton's texture animations.
  unsigned next = m_skel->texAnimCount;
  if (m_geom->geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) {
    GrTransformPush(3);
    GrTransformIdentity(3);
    GrModelSetTextureTransform(m_grModel, next++);
    GrTransformPop(3, 1);
  }
  if (m_geom->geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) {
    GrTransformPush(3);
    GrTransformIdentity(3);
    GrTransformTranslate(3, GrPoint3{0.5f, 0.5f, 0.0f});
    GrTransformScale(3, GrPoint3{0.5f, -0.5f, 1.0f});
    GrModelSetTextureTransform(m_grModel, next);
    GrTransformPop(3, 1);
  }

  for (const MdlLight& l : m_geom->lights) {
    unsigned type  = ModelLightType(l.type);
    HGrLight light = GrLightCreate(type, l.rgb, l.intensity);
    if (light && l.farDist != 0)
      GrLightSetRange(light, l.nearDist, l.farDist);
    lights.push_back(light);
  }

  // Ambient sounds: the trailing sounds that belong to no sequence.
  if (!(flags & MODEL_CREATE_NO_SOUNDS)) {
    size_t first = m_skel->sounds.size();
    while (first > 0 && m_skel->soundSequence[first - 1] >= m_skel->sequences.size())
      --first;
    GrPoint3 s{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
               forward.x * up.y - forward.y * up.x};
    for (size_t i = first; i < m_skel->sounds.size(); ++i) {
      const MdlSoundRecord& r = m_skel->sounds[i];
      MdlAmbientSound       a{nullptr, (float)r.x, (float)r.y, (float)r.z};
      if (r.fileIndex >= m_skel->soundFiles.size()) {
        LogMsg(2, "Model: sound %u of '%S' names no file", (unsigned)i, ModelDisplayName(m_skel->name.c_str()).c_str());
        ambient.push_back(a);
        continue;
      }
      std::wstring name = m_skel->soundFiles[r.fileIndex];
      if (!ExtractArchiveFileId(name.c_str()) && PathIsRelative(name.c_str())) {
        wchar_t dir[260], full[260];
        PathGetDir(dir, m_skel->name.c_str(), 260);
        PathCombine(full, dir, name.c_str(), 260);
        name = full;
      }
      float world[3] = {-s.x * a.x + s.y * a.y - s.z * a.z + position.x,
                        -forward.x * a.x + forward.y * a.y - forward.z * a.z + position.y,
                        -up.x * a.x + up.y * a.y - up.z * a.z + position.z};
      a.sound = SndPlay3d(name.c_str(), AMBIENT_SOUND_MODE, world, r.volume);
      if (a.sound)
        for (const auto& var : soundVars)
          SndSetScriptVar(a.sound, var.first, var.second);
      ambient.push_back(a);
    }
    flags |= MDLI_SOUNDS_STARTED;
  }

  if (effectKind)
    MdlEffectModelRebuild(this);

  // A rebuild binds the linked children's mesh emitters to the new model.
  for (MdlAttachSlot& slot : m_actionPoints)
    for (HModel child : slot.children)
      ModelBindMeshEmitters(ModelGet(child), this, true);

  // The start event (last, at the end of time) spawns at once.
  if (!m_skel->eventKeys.empty() && m_skel->eventKeys.back() == START_EVENT)
    ModelSpawnEvent(this, m_skel->eventKeys.size() - 1, START_EVENT);
}

unsigned ModelLiveCount() { return s_live; }

unsigned ModelLightType(uint32_t recordType) { return recordType == 1 ? 0 : 1; }

// The caller's blit textures, each held by the model under its own handle.
static void TakeBlits(CModel* m, const HGrTexture* blitTextures) {
  if (blitTextures)
    for (unsigned i = 0; i < MDL_BLIT_IDS; ++i)
      if (blitTextures[i])
        m->blit[i] = HandleDuplicate(blitTextures[i]);
}

HModel ModelCreate(const wchar_t* fileName, const GrPoint3& position, uint32_t createFlags,
                   const HGrTexture* blitTextures) {
  ASSERTMSG(fileName, "fileName");
  MdlGeometry* geom = nullptr;
  MdlSkeleton* skel = nullptr;
  ModelLoad(fileName, &geom, &skel);
  CModel* m = new CModel(geom, skel, position, createFlags & 0xFF);
  TakeBlits(m, blitTextures);
  m->Build();
  return HandleCreate(m, "HModel", MODEL_HANDLE_KEY);
}

HModel ModelCreateFromFile(const wchar_t* fileName, const GrPoint3& position) {
  return ModelCreate(fileName, position, 0, nullptr);
}

void ModelSpawnEvent(CModel* m, size_t index, uint32_t time) {
  const MdlSkeleton*   s = m->m_skel;
  const MdlEventValue& v = s->eventValues[index];
  if (v.skip)
    return;
  if (v.fileIndex >= s->soundFiles.size()) {
    LogMsg(2, "Model: event %u of '%S' names no file", (unsigned)index, ModelDisplayName(s->name.c_str()).c_str());
    return;
  }
  std::wstring name = s->soundFiles[v.fileIndex];
  if (!ExtractArchiveFileId(s->name.c_str())) {
    wchar_t dir[260], full[260];
    PathGetDir(dir, s->name.c_str(), 260);
    PathCombine(full, dir, name.c_str(), 260);
    name = full;
  }
  if (s_spawning.size() >= MAX_SPAWN_DEPTH) {
    LogMsg(2, "Model: '%S' spawns '%S' deeper than %u spawns", ModelDisplayName(s->name.c_str()).c_str(),
           ModelDisplayName(name.c_str()).c_str(), MAX_SPAWN_DEPTH);
    return;
  }
  bool cycle = false;
  for (const std::wstring& f : s_spawning)
    cycle = cycle || !StrCmpI(f.c_str(), name.c_str());
  if (cycle || !StrCmpI(s->name.c_str(), name.c_str())) {
    LogMsg(2, "Model: '%S' spawns '%S' within its own spawn", ModelDisplayName(s->name.c_str()).c_str(),
           ModelDisplayName(name.c_str()).c_str());
    return;
  }
  s_spawning.push_back(s->name);
  HModel child = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  s_spawning.pop_back();
  uint32_t key = ModelGetSkeletonValue(child);
  if (key)
    ModelLinkTo(m, key, child, time == START_EVENT ? 0u : (uint32_t)MODEL_LINK_REQUIRE_VALID);
  HandleClose(child);
}

// The composite route.

HModel ModelCreateComposite(const wchar_t* skelFileName, const GrPoint3& position, uint32_t createFlags,
                            const HGrTexture* blitTextures) {
  ASSERTMSG(skelFileName, "skelFileName");
  MdlSkeleton* source = nullptr;
  ModelLoad(skelFileName, nullptr, &source);
  MdlSkeleton* skel = ModelDeriveSkeleton(source);
  MdlGeometry* geom = new MdlGeometry;  // empty name: the combined geometry
  CModel*      m    = new CModel(geom, skel, position, (createFlags & 0xFF) | MODEL_CREATE_NO_IMPOSTOR);
  m->composite      = true;
  TakeBlits(m, blitTextures);
  m->Build();
  return HandleCreate(m, "HModel", MODEL_HANDLE_KEY);
}

void ModelBuildCombined(HModel model, uint32_t geomCount, const wchar_t* const* geomFileNames, uint32_t* output) {
  ASSERTMSG(geomCount, "geomCount");
  ASSERTMSG(geomFileNames, "geomFileNames");
  CModel* m = ModelGet(model);
  // Only a composite model owns its records; rebuilding a shared geometry
  // would change every model of that file.
  ASSERTMSG(m->composite, "composite");
  if (!(m->m_skel->skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) && !m->m_skel->sequences.empty())
    LogMsg(1, "Model: '%S' is combined without being marked composite",
           ModelDisplayName(m->m_skel->name.c_str()).c_str());
  std::vector<uint32_t> scratch;
  if (!output) {
    scratch.resize(geomCount);
    output = scratch.data();
  }

  // The earlier build goes: children emit from the new model once built.
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      ModelBindMeshEmitters(ModelGet(child), m, false);
  HandleRelease(m->m_grModel);
  m->m_grModel = nullptr;
  m->ReleaseEffects();
  for (HGrLight light : m->lights)
    HandleRelease(light);
  m->lights.clear();
  for (MdlAmbientSound& a : m->ambient)
    HandleRelease(a.sound);
  m->ambient.clear();
  m->flags &= ~MDLI_SOUNDS_STARTED;

  std::vector<uint32_t> oldKeys;
  for (const MdlActionPoint& p : m->m_skel->actionPoints)
    oldKeys.push_back(p.key);
  ModelRefillSkeleton(m->m_skel);

  MdlModelReleaseSets(m);
  m->m_geom->Clear();
  if (m->detailFlags & 0x10)
    m->flags &= ~MODEL_CREATE_DETAIL_20;
  m->detailFlags = (m->detailFlags & 0x8FFFFFF9) | 1;

  // The parts: combined only when every one loaded with parts and every
  // lineage skeleton has sequences.
  std::vector<MdlGeometry*> parts(geomCount, nullptr);
  bool                      usable = !m->m_skel->sequences.empty();
  for (uint32_t i = 0; i < geomCount; ++i) {
    ModelLoad(geomFileNames[i], &parts[i], nullptr);
    ModelRecordAddRef(parts[i]);
    usable = usable && parts[i]->PartCount();
  }
  for (const MdlSkeleton* l : m->m_skel->lineage)
    usable = usable && l && !l->sequences.empty();
  if (usable)
    MdlCombine(m->m_geom, geomCount, parts.data(), m->m_skel, m->blit, output);
  for (MdlGeometry* part : parts)
    ModelRecordRelease(part, false);
  if (m->flags & MODEL_CREATE_KEEP)
    m->m_geom->geometryFlags |= MODEL_GEOMETRY_FLAG_COMBINED_KEEP;

  m->Build();
  GrModelSetSortKey(m->m_grModel, 1);
  if (m->m_grEffectModel)
    GrModelSetSortKey(m->m_grEffectModel, 1);

  // Action points: children move with their key to the new skeleton's first
  // slot of that key; two old slots of one key append their lists there.
  std::vector<MdlAttachSlot> old = std::move(m->m_actionPoints);
  m->m_actionPoints.clear();
  m->m_actionPoints.resize(m->m_skel->actionPoints.size());
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (int i = 0; i < 3; ++i) {
      slot.posed[i]     = std::numeric_limits<float>::infinity();
      slot.direction[i] = 0;
    }
  for (size_t i = 0; i < old.size(); ++i) {
    int to = -1;
    for (size_t k = 0; oldKeys[i] && k < m->m_skel->actionPoints.size(); ++k)
      if (m->m_skel->actionPoints[k].key == oldKeys[i]) {
        to = (int)k;
        break;
      }
    if (to >= 0) {
      MdlAttachSlot& slot = m->m_actionPoints[(size_t)to];
      memcpy(slot.posed, old[i].posed, sizeof(slot.posed));
      memcpy(slot.direction, old[i].direction, sizeof(slot.direction));
      slot.word   = old[i].word;
      slot.enable = 1;
      slot.children.insert(slot.children.end(), old[i].children.begin(), old[i].children.end());
      continue;
    }
    for (HModel child : old[i].children) {
      CModel* c = ModelGet(child);
      ModelBindMeshEmitters(c, m, false);
      c->flags &= ~MDLI_LINKED;
      c->linkParent = nullptr;
      --m->linkCount;
      HandleClose(child);
    }
  }

  m->visibilityMask = 0xFFFFFFFF;
  m->flags |= MDLI_DIRTY;
  if (m->opacityCurrent != 255)
    m->flags |= MDLI_OPACITY_CHANGED;
}

void ModelBuildCombinedById(HModel model, uint32_t geomCount, const uint32_t* fileIds, uint32_t* output) {
  ASSERTMSG(fileIds, "geomFileNames");
  std::vector<std::array<wchar_t, 3>> names(geomCount);
  std::vector<const wchar_t*>         pointers(geomCount);
  for (uint32_t i = 0; i < geomCount; ++i) {
    FileIdToName(fileIds[i], names[i].data());
    pointers[i] = names[i].data();
  }
  ModelBuildCombined(model, geomCount, pointers.data(), output);
}
