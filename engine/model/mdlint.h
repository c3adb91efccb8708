#pragma once
// Inside the models: the shared records of a model file (geometry and
// skeleton), their cache, the file readers and the instance record.
#include <cstdint>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/model/mdlfvf.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"

struct HandleRec;
DECLARE_HANDLE_TYPE(HRiff);

// Record kinds.
enum : uint32_t { MDL_KIND_SKELETON = 0, MDL_KIND_GEOMETRY = 1 };

enum : uint32_t {
  MODEL_GEOMETRY_FLAG_UNATTACHED                   = 0x1,
  MODEL_GEOMETRY_FLAG_ANIMATED                     = 0x2,
  MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM = 0x4,
  MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM = 0x8,
  MODEL_GEOMETRY_FLAG_COMBINED_KEEP                = 0x10,
  MODEL_GEOMETRY_FLAG_HEADER_1000                  = 0x20,
  MODEL_GEOMETRY_FLAG_LOOSE                        = 0x40,
};
enum : uint32_t {
  MODEL_SKELETON_FLAG_IMPOSTORS  = 0x1,
  MODEL_SKELETON_FLAG_ANIMATED   = 0x2,
  MODEL_SKELETON_FLAG_COMPOSITED = 0x4,
};

// Instance flags above the creation byte.
enum : uint32_t {
  MDLI_FOLLOW_OPACITY = 0x2000,
  MDLI_FOLLOW_ACTION  = 0x4000,
  MDLI_LINK_8         = 0x8000,
  MDLI_EFFECT_VERTICES = 0x400,
  MDLI_CREATED        = 0x20000,
  MDLI_ANIMATED       = 0x40000,
  MDLI_LINK_VALID     = 0x80000,
  MDLI_LINK_KEEP_4    = 0x200000,
  MDLI_SOUNDS_STARTED = 0x400000,
  MDLI_LINKED         = 0x800000,
  MDLI_VALID          = 0x1000000,
  MDLI_POSED          = 0x2000000,
  MDLI_DIRTY          = 0x4000000,
  MDLI_IMPOSTOR       = 0x8000000,
  MDLI_OPACITY_CHANGED = 0x20000000,
  MDLI_COLOR_CURVES   = 0x40000000,
  MDLI_ANIM_MATERIALS = 0x80000000,
};

// A name list chunk: the strings in file order.
using MdlNames = std::vector<std::wstring>;

// Records of the geometry as the file stores them (little-endian, copied).
struct MdlLight {
  uint8_t type, rgb[3];
  float   intensity, nearDist, farDist;
  uint8_t rest[12];
};
static_assert(sizeof(MdlLight) == 28, "light record");

struct MdlPlainMaterial {
  uint32_t stateFlags;
  uint32_t mode;
  uint32_t slotCount;
  uint32_t shaderKind;
  uint32_t curveHash;
  uint32_t curveIndex;
  uint32_t pixelShader;
};
// One texture slot: the seven words of the builder's view.
struct MdlSlot {
  uint32_t addressMode, stageFlags;
  int32_t  texture;
  uint32_t animHash, matrixIndex, stageOp, coordSource;
};
struct MdlBinaryMaterial {
  uint32_t stateFlags, mode;
  uint8_t  kind, byte1;
  uint32_t curveHash, curveIndex, firstConst, endConst;
  uint8_t  byte2;
};
struct MdlBinaryTexture {
  uint32_t stageFlags;
  int32_t  texture;
  uint32_t addressMode;
};
struct MdlConstant {
  uint32_t    kindFlags, curveHash, curveIndex, grConstId;
  std::string name;
};
struct MdlTexTransform {
  uint32_t flags, matrixIndex, animHash;
};

struct MdlGeoset {
  uint32_t              material;
  bool                  lowestOff = false;  // hidden at the lowest detail (bit 0 of the third byte)
  uint32_t              indexCount[3];
  uint32_t              vertexCount, fileFormat, grFormat;
  std::vector<uint16_t> indices[3];  // the level's own list, or empty when it shares the one before
  std::vector<uint8_t>  vertices;
  std::vector<uint32_t> groups, boneIndices;
  std::vector<uint32_t> seams;  // locked-vertex records: vertex index, seam keys A and B
};
// An object of a visibility track: type 0 or 5 a submodel, 1 a light, 2 a
// cloud, 3 an action point, 4 a cloth.
struct MdlVisObject {
  uint32_t type, index;
};
// A light's track: the 1-based light, then its colour (3 bytes a key),
// intensity, near and far range keys; times in ticks.
struct MdlLightTrack {
  uint32_t             lightId = 0;
  std::vector<int32_t> times[4];
  std::vector<uint8_t> colours;
  std::vector<float>   values[3];
};
struct MdlStreak {
  uint32_t word0, material;
  int32_t  bone;
  uint32_t word3;
};
// A streak emitter sits at its first action point (emitters come in action
// point order); its two vectors turn with that point's bone.
struct MdlStreakEmitter {
  uint32_t flags, streak;
  uint32_t indexInStreak;
  uint32_t points[2];     // the action points of its two ends
  float    vectors[2][3];
  uint8_t  spare[24];
  float    lifetime, period, value;
  uint32_t curveHash;
};
static_assert(sizeof(MdlStreakEmitter) == 84, "streak emitter record");
struct MdlCloud {
  uint32_t word0;
  int32_t  bone;
  uint32_t material, scaleHash;
  float    scale, f20, f24;
  float    a[3], b[3], c[2];
  uint32_t flipColumns, flipRows, flipFirst, flipCount;
  float    flipFps;
  uint32_t emitterCount, keyCount;
};
static_assert(sizeof(MdlCloud) == 88, "cloud record");
// A cloth as the builder hands it to the graphics layer: the header's counts
// with the data that follows it.
struct MdlClothCollider {  // 36 bytes
  uint32_t type, bone;
  float    center[3], axis[3], radius;
};
static_assert(sizeof(MdlClothCollider) == 36, "cloth collider");
struct MdlCloth {
  uint32_t                      material = 0, flags = 0, sets = 0, vertexCount = 0, lockCount = 0;
  uint32_t                      rigidness = 0;  // simulation iterations a step, 1..31
  float                         weight = 0;
  std::vector<uint32_t>         boneTableA, boneTableB, lockBones;
  std::vector<float>            vertices;  // per vertex: position, then (u, v) per set
  std::vector<uint16_t>         indices;
  std::vector<MdlClothCollider> colliders;
  std::vector<float>            softLocks;
  std::vector<uint16_t>         pairs[2];  // constraints of levels 0 and 1
  std::vector<float>            restLengths[2];
  uint32_t                      lodVertexCount = 0;  // level 1
  std::vector<uint16_t>         lodIndices, lodParents;
  std::vector<float>            lodWeights;
};
struct MdlLightning {  // 48 bytes
  uint32_t flags, material;
  float    lifetime[2], flickerRate;
  uint32_t segments;
  float    scrollRate, textureLength, width, jitter;
  uint32_t sourceCount, targetCount;
};
static_assert(sizeof(MdlLightning) == 48, "lightning record");
struct MdlLightningSource {  // 24 bytes
  uint32_t point, kind;
  float    period, size[2];
  uint32_t targetMask;
};
static_assert(sizeof(MdlLightningSource) == 24, "lightning source");
struct MdlLightningTarget {  // 16 bytes
  uint32_t point, kind;
  float    size[2];
};
static_assert(sizeof(MdlLightningTarget) == 16, "lightning target");
struct MdlCloudEmitter {
  uint8_t  raw[80];
  uint32_t cloud, indexInCloud;
  uint32_t Kind() const;
  uint8_t  SortByte() const { return raw[16]; }
};

// The shared records.
struct MdlRecord {
  virtual ~MdlRecord() = default;
  uint32_t     kind = 0;
  std::wstring name;
  uint32_t     instanceCount = 0;
  uint32_t     expiry = 0;
  bool         unused = false;     // in the unused list
  bool         inTable = false;
  bool         loading = false;    // its file is being read (a lineage cycle)
  MdlRecord*   unusedPrev = nullptr;
  MdlRecord*   unusedNext = nullptr;
  virtual void Clear() = 0;
};

struct MdlGeometry : MdlRecord {
  MdlGeometry() { kind = MDL_KIND_GEOMETRY; }
  ~MdlGeometry() override {
    ReleaseGeosets();
    ReleaseTextures();
    ReleaseCollision();
    ReleaseDebug();
  }
  void ReleaseGeosets();
  void ReleaseCollision();
  void ReleaseDebug();
  void Clear() override;
  // Parts that make a model valid.
  uint32_t PartCount() const {
    return (uint32_t)(geosets.size() + clouds.size() + cloths.size() + lightnings.size() + streaks.size());
  }

  uint32_t headerWords[2] = {};
  uint32_t headerFlags = 0;
  uint32_t slotMode = 0;  // the header's texture-slot mode word
  uint32_t geometryFlags = 0;
  uint32_t matrixCount = 0;
  uint32_t baseTextureCount = 0;
  std::vector<MdlLight>          lights;
  uint32_t                       animTracks = 0;
  std::vector<MdlLightTrack>     lightTracks;
  uint32_t                       effectFaults = 0;  // effect data faults logged for this file (mdleffect)
  std::vector<MdlPlainMaterial>  plain;
  std::vector<MdlSlot>           slots;
  std::vector<MdlBinaryMaterial> binary;
  std::vector<MdlBinaryTexture>  binaryTextures;
  std::vector<MdlConstant>       constants;
  std::vector<MdlTexTransform>   texTransforms;
  std::vector<MdlCloth>          cloths;
  std::vector<MdlLightning>      lightnings;
  std::vector<MdlLightningSource> lightningSources;
  std::vector<MdlLightningTarget> lightningTargets;
  std::vector<MdlGeoset>         geosets;
  uint32_t                       collisionLayers = 0;
  // Per collision layer: its geoset (positions only) and its block's copy.
  std::vector<HGrGeoset>         collisionGeosets;
  std::vector<std::vector<uint16_t>> collisionIndices;
  std::vector<std::vector<GrPoint3>> collisionPoints;
  uint32_t                       headerWord28 = 0;  // the header word after the flag word (debug view 9)
  // The debug views' geosets (mdldebug), made on first use.
  struct Debug {
    bool                   planesMade = false, pathMade = false, verticesMade = false;
    std::vector<HGrGeoset> planes;  // one per plane record with polygons
    std::vector<uint32_t>  planeColours;
    HGrGeoset              path[2] = {}, flat[3] = {};
    std::vector<HGrGeoset> lines, groups;  // per geoset; null when not positioned
  } debug;
  std::vector<MdlStreak>         streaks;
  std::vector<MdlStreakEmitter>  streakEmitters;
  uint32_t                       geometryTracks = 0;
  std::vector<MdlCloud>          clouds;
  std::vector<MdlCloudEmitter>   cloudEmitters;
  std::vector<float>             cloudKeys;  // 4 floats a key: an obstacle plane
  std::vector<uint32_t>          cloudKeyWords[2];  // per key: friction (float bits), obstacle type 0..3
  MdlNames                       textureNames, names2;
  std::vector<std::vector<MdlVisObject>> visTracks;  // the geometry tracks' objects
  // Shared by every instance: built once by the first.
  bool                           resolved = false;
  std::vector<HGrGeoset>         grGeosets[3];
  // Textures and material sets (mdltex): one handle per base texture name,
  // per blit id the shared modifiable copy and its blit source, and the
  // material sets built on this geometry (held or idle).
  std::vector<HGrTexture>        baseTexs;
  std::vector<HGrTexture>        mipTexs;  // variant 1: per base texture, its mip-coloured copy
  HGrTexture                     blitCopies[6] = {}, blitSources[6] = {};
  std::vector<struct MdlMtlSet*> mtlSets;
  void                           ReleaseTextures();
};

struct MdlCylinder {
  float radius, top, bottom;
};
struct MdlSequence {  // 32-byte entry
  uint32_t id, bank, start, end;
  float    value;
  uint32_t loop, keyCount, firstKey;
};
static_assert(sizeof(MdlSequence) == 32, "sequence entry");
// A bone header: pivot, a word whose low byte is the parent's number
// (1-based, 0 a root) and whose top two bits are flags, and a fifth word.
struct MdlTransform {
  float    pivot[3];
  uint32_t word, fifth;
};
// A bone list, the deformer set of an action: head words sequence id,
// sub-key and a kept word; the bones it drives as transform numbers
// (1-based, 0 none). A skeleton's lists are sorted by (id, sub-key).
struct MdlBoneList {
  uint32_t              head[3];
  std::vector<uint32_t> transforms;
};
struct MdlActionPoint {
  uint32_t key;
  float    rest[5];
};
static_assert(sizeof(MdlActionPoint) == 24, "action point");
#pragma pack(push, 1)
struct MdlSoundRecord {
  uint32_t word, fileIndex;
  float    volume;
  int16_t  x, y, z;
};
#pragma pack(pop)
static_assert(sizeof(MdlSoundRecord) == 18, "sound record");
struct MdlSoundKey {
  uint32_t fileIndex, word, key;
};
struct MdlEventValue {  // a spawn event: never spawned with a skip word
  uint32_t skip, fileIndex;
};
struct MdlCurve {
  uint32_t             hash, keyCount;
  std::vector<uint8_t> keys;
};
// A visibility track: its gate bit, initial state and step key times.
struct MdlVisTrack {
  uint32_t             gate, initial;
  std::vector<int32_t> times;
};
// A texture animation: base offset, flags (bit 27 on the clock, bit 29
// projective), key, and its translation and scale keys (3 floats each).
struct MdlTexAnim {
  float                base[3];
  uint32_t             flags, key;
  std::vector<int32_t> times[2];
  std::vector<float>   values[2];
};

// A bone: pivot, flags (bits 0-7 the pop count) and its key tracks, whose
// times and values sit in the skeleton's key arrays from the given index.
struct MdlBone {
  float    pivot[3];
  uint32_t flags;
  uint32_t count[3];      // translation, rotation, scale keys
  uint32_t times[3];      // first index in keyTimes
  uint32_t values[3];     // first index in keyValues
};
constexpr unsigned MDL_MAX_BONE_MARKS = 28;  // nesting the transform stack takes

struct MdlSkeleton : MdlRecord {
  MdlSkeleton() { kind = MDL_KIND_SKELETON; }
  ~MdlSkeleton() override { ReleaseLineage(); }
  void ReleaseLineage();
  void Clear() override;
  void ResetCylinders() {
    for (MdlCylinder& c : cylinders)
      c = {36.0f, 72.0f, 0.0f};
  }

  uint32_t                    headerFlags = 0, headerWords[2] = {}, skeletonWord = 0;
  uint32_t                    skeletonFlags = 0;
  MdlCylinder                 cylinders[3] = {{36.0f, 72.0f, 0.0f}, {36.0f, 72.0f, 0.0f}, {36.0f, 72.0f, 0.0f}};
  std::vector<MdlActionPoint> actionPoints;
  uint32_t                    linkKey = 0;
  float                       scale = 0;
  uint32_t                    boneCount = 0;
  int32_t                     boneWord = 0;
  std::vector<MdlTransform>   transforms;  // the bone headers
  uint32_t                    visTrackCount = 0;
  std::vector<MdlVisTrack>    visTracks;
  std::vector<MdlBoneList>    boneLists;  // the deformer sets
  uint32_t                    lastPopCount = 0;  // matrix stack depth left after the last transform
  std::vector<MdlBone>        bones;
  std::vector<int32_t>        keyTimes;   // ticks
  std::vector<float>          keyValues;
  std::vector<std::pair<float, uint32_t>> sequenceKeys;  // {value, seconds}
  std::vector<MdlSequence>    sequences;
  std::vector<uint32_t>       soundSequence;
  std::vector<MdlSoundRecord> sounds;
  std::vector<MdlSoundKey>    soundKeys;
  uint32_t                    texAnimCount = 0;
  std::vector<uint32_t>       texAnimKeys;
  std::vector<MdlTexAnim>     texAnims;
  std::vector<MdlCurve>       curves[5];  // colour, float, 8-byte, 5-byte, 20-byte
  std::vector<uint32_t>       eventKeys;  // times in ticks, sorted
  std::vector<MdlEventValue>  eventValues;
  float                       impostorDistance = 0;
  MdlNames                    soundFiles, lineageNames, names2;
  std::vector<MdlSkeleton*>   lineage;
  MdlSkeleton*                parent = nullptr;  // a derived (composite) skeleton's source
};

// The three level-of-detail geosets of every geoset record, once per
// geometry (mdlbuild); false (logged) when the graphics layer refuses one.
bool         MdlCreateGeosets(MdlGeometry* geometry);

// Preloading's per-frame step and shut-down, installed by the first
// ModelPreload (so that programs that never preload do not link it).
extern void (*g_mdlPreloadUpdate)();
extern void (*g_mdlPreloadShutdown)();

// The cache (mdlload).
void         ModelLoad(const wchar_t* fileName, MdlGeometry** geometry, MdlSkeleton** skeleton);
void         ModelRecordAddRef(MdlRecord* record);
void         ModelRecordRelease(MdlRecord* record, bool deleteNow);
void         ModelRecordSweep();
bool         ModelIsLoaded(uint32_t kind, const wchar_t* fileName);
void         ModelRecordFreeUnused();
// Records in the table and in the unused list (for tests).
unsigned     ModelRecordCount();
unsigned     ModelRecordUnusedCount();
uint32_t     ModelGetKeepRecords();
// The record cache's millisecond clock (TimeGetMs; tests set their own).
void         ModelRecordSetClock(uint32_t (*clock)());

// The readers (mdlload); 0 or the error code.
uint32_t ModelGeometryRead(MdlGeometry* geom, const uint8_t* block, const uint8_t* end);
uint32_t ModelSkeletonRead(MdlSkeleton* skel, const uint8_t* block, const uint8_t* end);
uint32_t ModelSkeletonLoad(MdlSkeleton* skel, const wchar_t* fileName, HRiff riff);
// Reads a name list chunk; false (and nothing) for a short or bad one.
bool     ModelReadNames(const uint8_t* data, size_t bytes, MdlNames* out);
void     ModelLoadError(const wchar_t* fileName, uint32_t code);
// "%#08x" of an archive file id, else the name.
std::wstring ModelDisplayName(const wchar_t* fileName);

// Code conversions of the material records (mdlload).
uint32_t ModelConvertShaderKind(uint32_t fileByte);
uint32_t ModelConvertStageOp(uint32_t fileByte);
uint32_t ModelConvertAddressMode(uint32_t fileByte, uint32_t coordSource);
uint32_t ModelConvertStageFlags(uint32_t fileFlags);
void     ModelConvertMaterialFlags(uint32_t fileFlags, uint32_t* stateFlags, uint32_t* mode);

// Model vertex formats and the default impostor distance (mdlfvf.h).
// Fills the empty target geometry with the parts combined on the skeleton
// (mdlcombine.cpp), reducing the skeleton's transforms to those the parts
// use; one class-flags word per part, 0 for a part left out.
void     MdlCombine(MdlGeometry* target, uint32_t partCount, MdlGeometry* const* parts, MdlSkeleton* skeleton,
                    const HGrTexture* blitTextures, uint32_t* output);

// The composite route (mdlrecord): a private skeleton derived from a cached
// one (sharing nothing, holding its source), refilled from it on a rebuild.
MdlSkeleton* ModelDeriveSkeleton(MdlSkeleton* source);
void         ModelRefillSkeleton(MdlSkeleton* derived);

class CModel;
// Impostors (mdlimpostor) and the effect kinds' debug views (mdldebug).
uint32_t ModelImpostorCreate(MdlGeometry* geometry, MdlSkeleton* skeleton, const GrPoint3& position,
                             GrPoint3 forward, const GrPoint3& up, uint32_t angles, uint32_t flags);
uint32_t ModelImpostorDestroy(uint32_t id);
// Builds the view of the effect kind (1..10) as the instance's effect model.
bool     MdlEffectModelBuild(CModel* model, uint32_t kind);
// After a rebuild: the view of the instance's kind made again.
void     MdlEffectModelRebuild(CModel* model);

// A sequence slot: flags, time (ticks within the bank's time line) and
// the sequence's index.
struct MdlSlotState {
  uint32_t flags, time, sequence;
};
// A deformer entry: one bone of a sequence played over the primary pose
// by a ratio (the model keeps them sorted by bone).
struct MdlDeformer {
  MdlSlotState slot;
  int32_t      bone;
  float        ratio;
};

// The instance record (mdlbuild, mdlapi).
constexpr unsigned MDL_BLIT_IDS = 6;  // blit textures of a model
struct MdlAttachSlot {
  float                posed[3];
  float                direction[3];
  float                matrix[3][4];  // the bone's, translated to the point (posing)
  bool                 matrixValid = false;
  uint32_t             enable = 1, word = 0;
  std::vector<HModel>  children;  // each holds one reference
};
struct MdlAmbientSound {
  HSound sound;
  float  x, y, z;
};

class CModel : public CHandleObject {
 public:
  CModel(MdlGeometry* geom, MdlSkeleton* skel, const GrPoint3& position, uint32_t flags);
  ~CModel() override;
  void Build();
  // Closes the clouds, cloths, lightnings and streaks.
  void ReleaseEffects();

  MdlGeometry*   m_geom = nullptr;
  MdlSkeleton*   m_skel = nullptr;
  GrPoint3       position{}, forward{0, 1, 0}, up{0, 0, -1};
  float          scale = 1.0f;
  HGrModel       m_grModel = nullptr;
  HGrModel       m_grEffectModel = nullptr;
  uint32_t       impostor = 0;  // the impostor's id, 0 none
  float          impostorDistanceSq = 0;
  uint32_t       effectKind = 0;
  uint32_t       linkCount = 0;
  MdlSlotState   sequenceSlots[2] = {};  // the primary slot and the blend slot
  std::vector<MdlDeformer> deformers;    // sorted by bone
  std::vector<HGrLight>        lights;
  std::vector<HGrCloud>        clouds;
  std::vector<uint32_t>        cloudFlags;  // per cloud: emits while not 0
  std::vector<HGrCloth>        cloths;
  std::vector<HGrLightning>    lightnings;
  std::vector<HGrStreak>       streaks;
  std::vector<uint32_t>        streakCurves;  // per streak emitter: 1-based colour curve, 0 none
  std::vector<uint32_t>        streakSlots;   // per streak emitter: its index in its streak, as added
  std::vector<float>           streakVectors; // per streak emitter: its two vectors as posed
  bool                         emitterFaultLogged = false;  // posing met other emitter counts
  std::vector<MdlAttachSlot>   m_actionPoints;
  HGrTexture                   blit[MDL_BLIT_IDS] = {};
  uint32_t                     opacityTarget = 255, opacityCurrent = 255;
  uint32_t                     flags = 0, detailFlags = 0;
  uint32_t                     visibilityMask = 0xFFFFFFFF;   // the visibility tracks' applied bits
  uint32_t                     visibilityGates = 0xFFFFFFFF;  // their gate bits
  std::vector<std::pair<uint32_t, uint32_t>> soundVars;
  std::vector<MdlAmbientSound> ambient;
  std::vector<MdlAmbientSound> animSounds;  // started by sound keys, kept while they play
  int32_t                      cloudTicks = 0;  // ticks since the clouds' last update
  float                        anchors[2][3] = {};  // lightning anchors: sources, targets
  float                        materialParams[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.4f, 0.4f, 0.5f, 1.0f}};
  HGrMaterial                  material = nullptr;  // the placeholder's white material
  struct MdlMtlSet*            opaqueSet = nullptr;  // mdltex: the id word's set
  struct MdlMtlSet*            translucentSet = nullptr;
  uint8_t                      ids[4] = {};  // largest first, 0 empty
  uint32_t                     variant = 0;
  uint32_t                     readyTime = 0;  // model clock when the textures were ready
  bool                         readyKnown = false;
  // Blend state (ticks, the ratio 0..1).
  int32_t                      blendElapsed = 0, blendDuration = 0, rampIn = 0, rampOut = 0;
  float                        blendRatio = 0;
  CModel*                      linkParent = nullptr;  // while linked
  bool                         composite = false;     // made by ModelCreateComposite
};

constexpr uint32_t MODEL_HANDLE_KEY = 0x6D646C20;  // 'mdl '
CModel*  ModelGet(HModel model);  // asserts "iModel"
// The graphics light type of a light record's type.
unsigned ModelLightType(uint32_t recordType);
// Live instances (for tests).
unsigned ModelLiveCount();
// Links the child at the parent's first action point with the key.
void     ModelLinkTo(CModel* parent, uint32_t key, HModel child, uint32_t linkFlags);
// Starts event index of the skeleton (its spawn): a model of the event's
// file, linked at its link key.
void     ModelSpawnEvent(CModel* model, size_t index, uint32_t time);
// Binds (or with bind false unbinds) the child's mesh emitters (cloud
// emitters of kind 2) to the parent's geosets.
void     ModelBindMeshEmitters(CModel* child, const CModel* parent, bool bind);
// Unlinks the child at index of the parent's action-point slot.
void     ModelDetachAt(CModel* parent, size_t slot, size_t index);
// Sets the current opacity (what the update pass and impostors do).
void     ModelSetOpacityCurrent(CModel* m, uint32_t value);
