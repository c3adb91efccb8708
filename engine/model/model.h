#pragma once
// Models: drawable instances of model files (characters, props, effects),
// animated into graphics models. What the controls use of them.
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/gr.h"

DECLARE_HANDLE_TYPE(HModel);  // 'mdl '; the last HandleClose frees the model

// Creation flags of ModelCreate (the low byte); the rest are state bits.
enum : uint32_t {
  MODEL_CREATE_KEEP         = 0x1,
  MODEL_CREATE_NO_IMPOSTOR  = 0x2,
  MODEL_CREATE_NO_SOUNDS    = 0x4,
  MODEL_CREATE_SOUND_MODE   = 0x8,
  MODEL_CREATE_MAX_DETAIL   = 0x10,
  MODEL_CREATE_DETAIL_20    = 0x20,
  MODEL_CREATE_IMPOSTOR_40  = 0x40,
  MODEL_CREATE_TEXTURES_80  = 0x80,
};

// A model of the file (an archive file-id name or a path) at the position.
// Never none: a missing or bad file gives an invalid model that draws the
// placeholder cylinder. blitTextures: null or one handle per blit id
// (each may be null; 6 ids), duplicated into the model.
HModel ModelCreate(const wchar_t* fileName, const GrPoint3& position, uint32_t flags,
                   const HGrTexture* blitTextures);
HModel ModelCreateFromFile(const wchar_t* fileName, const GrPoint3& position);
// A model on a private copy of the skeleton file's skeleton and an empty
// geometry (never an impostor): the placeholder until ModelBuildCombined
// fills it from part files.
HModel ModelCreateComposite(const wchar_t* skelFileName, const GrPoint3& position, uint32_t flags,
                            const HGrTexture* blitTextures);
// Rebuilds a composite model from its part files combined on its skeleton
// (output: null or one word per part). A missing or bad part leaves the
// placeholder. Children stay linked where the skeleton keeps their key.
void   ModelBuildCombined(HModel model, uint32_t geomCount, const wchar_t* const* geomFileNames, uint32_t* output);
void   ModelBuildCombinedById(HModel model, uint32_t geomCount, const uint32_t* fileIds, uint32_t* output);

// Queries; an invalid model answers its empty values.
bool     ModelIsValid(HModel model);
bool     ModelIsPosed(HModel model);
uint32_t ModelGetFlags(HModel model);          // the geometry header's flag word
uint32_t ModelGetSkeletonFlags(HModel model);  // the skeleton header's flag word
// The skeleton's scale; 1 when it has none.
float    ModelGetSkeletonScale(HModel model);
// The model's file name, cut to maxChars (terminator included).
void     ModelGetFileName(HModel model, unsigned maxChars, wchar_t* out);
// Bound cylinder 0..2 of the skeleton.
void     ModelGetBoundCylinder(HModel model, unsigned index, float* radius, float* top, float* bottom);
// Kind 2 only: the single action point with the collision key and cylinder
// 2's radius; false otherwise.
bool     ModelGetCollisionRadius(HModel model, uint32_t kind, GrPoint3* centre, float* radius);
// The key of every action point, in skeleton order.
void     ModelGetAttachKeys(HModel model, CArray<uint32_t>* keys);
// The sound file names of the skeleton's sound table with the key.
void     ModelGetFiles(HModel model, uint32_t key, CArray<const wchar_t*>* files);
// Sets a sound variable of the model and of every sound it plays.
void     ModelSetSoundVar(HModel model, uint32_t key, int32_t value);
// The longest particle life left (seconds) of the model's clouds and its
// children's; hide (not 0) hides them all first and ends their emitting.
float    ModelGetParticleLife(HModel model, uint32_t hide);
// Index 1: the longest particle life left, as above without hiding (0 when
// none); other indices 0.
float    ModelGetSoundTime(HModel model, uint32_t index);

// Link flags of ModelLink.
enum : uint32_t {
  MODEL_LINK_REQUIRE_VALID = 0x1,
  MODEL_LINK_NO_OPACITY    = 0x2,
  MODEL_LINK_KEEP_4        = 0x4,
  MODEL_LINK_8             = 0x8,
  MODEL_LINK_NO_ACTION     = 0x10,
};
// The opacity target (0..255); linked children that follow it take it too.
void ModelSetOpacity(HModel model, uint32_t opacity);
// Beyond the distance the model draws its impostor; 0 the skeleton's own
// distance, +infinity never. Only for valid models whose file allows them.
void ModelSetImpostorDistance(HModel model, float distance);
// The effect model drawn with the model: a view of the kind (0 none).
void ModelSetEffectModel(HModel model, uint32_t kind);
// The sort key of the model's graphics models.
void ModelSetRenderFlags(HModel model, uint32_t value);

// Records of model files are shared by name; with keep set they outlive
// their last model by a second (the game context sets it).
void ModelSetKeepRecords(uint32_t keep);
// Advances the model's animation by the seconds and appends its graphics
// models to the array.
void   ModelAnimate(HModel model, float seconds, CArray<HGrModel>* grModels, uint32_t flags);

// Expands a received model file into its archive streams (2 and 11; 1 and
// 12 for a file with an interface image). With a state the work may take
// several calls: it is unfinished while *state is set afterwards. False on
// failure (the file is corrupt; no stream 2 is written, no state is left).
bool   MdlBloatFile(uint32_t fileId, uint32_t bytes, const void* data, void** state);
// Frees an unfinished expansion's state and clears it.
void   MdlBloatAbort(void** state);
// Writes the interface images of the stored file (stream 0) into streams 1
// and 12; false when it has none or they cannot be written.
bool   IMdlDecompUnpackUiImpostor(uint32_t fileId);

// Start-up and shut-down.
// Counters: a flag above 0 adds one, 0 (or below) takes one away. While
// the render-mode count is not 0 impostors are bypassed; while the
// max-detail count is not 0 models use their highest level of detail.
void   ModelPushRenderMode(int flag);
void   ModelPushMaxDetail(int flag);
// Frees all models and the texture cache; accepts models never started.
void   ModelShutdown();

// While pushed (counted), new material sets load their textures at once and
// every model counts as having its textures.
void ModelPushSyncTextures(bool push);
// Ids 0..255 (at most four, sorted) key the model's materials and effects.
// Variants: 0 normal, 1 mip-level colours, 2 complexity colours (0 for any
// other value). Material parameters 0..3 (3 the model colour).
uint32_t ModelSetVariant(HModel model, uint32_t variant);
void     ModelSetMaterialParam(HModel model, uint32_t index, const float value[4]);
// A white 4 x 4 DXT1 texture of 3 levels (a stand-in for a texture).
HGrTexture MdlTexWhite(uint32_t textureFlags);
// Starts loading a model file (archive name) into the record cache and
// keeps a hidden model of it: 1 when nothing is left to wait for (a path, a
// loaded file, a file without its expanded stream, a finished preload), 0
// while its read is pending. ModelAdvanceTime finishes and trims preloads.
uint32_t ModelPreload(const wchar_t* fileName);
void     ModelPreloadUpdate();
void     ModelPreloadShutdown();

// Collision data of a model file (archive stream 11, or the path itself).
struct ModelOutlineEntry {  // 16 bytes in the file
  uint8_t plane;            // 0 the ground, else the model's layer
  uint8_t flags;            // 0x01 a point record (seed), 0x02 the last of a run, 0x08/0x10 portal directions
  uint8_t portal;           // 0 none, else the model's portal number
  uint8_t otherPlane;       // the layer beyond the portal
  float   x, y, z;
};
enum : uint8_t { MODEL_FLAG_COLLISION_POINT = 0x1, MODEL_FLAG_COLLISION_END = 0x2 };
struct ModelCollisionRecord {  // 16 bytes in the file
  uint32_t kind;
  float    radius, height;
  uint32_t word;
};
struct ModelCollisionPlane {  // a x + b y + c z + d = 0; solids lie where it is <= 0
  float a, b, c, d;
};
// Null (logged at severity 2) when it cannot be opened; a missing stream 11
// is made once from stream 0.
HFile ModelOpenCollisionFile(const wchar_t* fileName, unsigned* error);
// With a null file nothing happens. Each given out is set to 0, then to
// chunk 4012's words; the outline entries (4004) and collision records
// (4007) are appended. Chunks of another version or too short are skipped.
void  ModelReadCollisionInfo(HFile file, uint32_t* secondWord, uint32_t* flagWord, CArray<ModelOutlineEntry>* outlines,
                             CArray<ModelCollisionRecord>* records);
// Chunk 4011: per record its flag byte (kinds 0..4 give 12, 13, 14, 4, 8),
// plane count and planes. A record that does not fit, or of another kind,
// ends the reading (logged); what came before it stays.
void  ModelReadCollisionPlanes(HFile file, CArray<uint8_t>* flags, CArray<uint32_t>* planeCounts,
                               CArray<ModelCollisionPlane>* planes);
// Queries of the collision layers (numbered from 1) in the model's
// placement. QueryGeoset: the world triangles of the layer below the point
// (from 12,000 units above it) as a geoset, made again only when they
// change (*changed and the result 1); none below, or a layer past the
// model's, gives a null geoset and checksum 0 with 1.
bool  ModelQueryGeoset(HModel model, const GrPoint3& point, uint32_t layer, float radius, HGrGeoset* geoset,
                       uint32_t* checksum, bool* changed);
// The first layer (in order) that the segment meets: its number and hit
// distance; false with layer 0 when none.
bool  ModelIntersectLine(HModel model, const GrPoint3& from, const GrPoint3& to, float radius, float* dist,
                         uint32_t* layer);
// The layer's first surface below a point 12,000 units above the point;
// false (height untouched) when none or past the model's layers.
bool  ModelQueryHeight(HModel model, const GrPoint3& point, uint32_t layer, float radius, float* height);

// Ground-cover clusters: per file its one level-0 geoset (a second handle,
// or null), an index into the distinct textures (0 for a failed file) and
// its cluster flags (bit 0 header flag 0x1000, bit 1 texture coordinate
// bits 0x300 in its vertex format).
void GetClusterInfo(uint32_t fileNameCount, const wchar_t* const* fileNames, HGrGeoset* geosets,
                    uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures, uint32_t* clusterFlags);
// The viewer: the top of a stack of at most 9 views sets every model's
// level of detail (500 and 1,250 units for a model 72 units tall) and
// turns billboard bones. A pass pushes a copy, sets it and pops it.
void ModelSetView(const GrPoint3& eye, const GrPoint3& direction);
void ModelPushViewCopy();
void ModelPopView();
// The model effects table from a model effects file (archive name).
bool ModelEffectsInitialize(const wchar_t* fileName);
// The impostor texture sheets (UI start-up and shut-down): 14 sheets of
// 256 x 256 when the device can render into a texture with alpha; without
// them impostors are off and every model is drawn in full.
void ModelImpostorInitialize();
void ModelImpostorShutdown();
bool ModelImpostorsEnabled();
// Sheets held (free and full).
uint32_t ModelImpostorSheetCount();

// Declared here for callers; built with the models' animation, placement
// and attachment services.
// Sequences and actions (mdlseq). Slot flags: 0x1 start at the end, 0x2 no
// cross-fade, 0x4 play once, 0x8 hold, 0x10 keep the time when the
// sequence already plays.
// What a model reports of one of its sequences.
struct ModelSequenceData {
  uint32_t id;
  float    length;  // seconds
  float    value;
};
struct ModelSequenceKey {
  uint32_t value;
  float    time;  // seconds
};
struct ModelSequenceFallback {
  uint32_t id, fallback;  // fallback 0xFFFFFFFF: none
};
// Switches the primary sequence (a 0.2-s cross-fade unless flag 0x2);
// linked children that follow their parent play the same id. By id: one
// fallback step, else the first sequence.
void     ModelPlaySequenceById(HModel model, uint32_t id, uint32_t flags);
void     ModelPlaySequenceByIndex(HModel model, uint32_t index, uint32_t flags);
// Blends the sequence in through the blend slot by the ratio with ramps
// (times in seconds); nothing while such a blend runs.
void     ModelPlaySequence(HModel model, uint32_t index, float offset, float blendTime, float rampIn, float rampOut,
                           float ratio);
// Actions: the bones of the id's deformer set played over the primary pose.
void     ModelPlayAction(HModel model, uint32_t id, float ratio, uint32_t flags);
void     ModelSetActionPhase(HModel model, uint32_t id, float phase);
uint32_t ModelRemoveAction(HModel model, uint32_t id);
// The ratio of the action's deformer entries.
void     ModelSetSequenceWeight(HModel model, uint32_t id, float weight);
// The sequences of an action: a count (0: none) and the first index.
void     ModelGetActionSequences(HModel model, uint32_t actionId, uint32_t* count, uint32_t* first);
// False (and {0, 0, 0}) for a skeleton without sequences; an index past the
// table is logged and answered for index 0.
bool     ModelQuerySequence(HModel model, uint32_t index, ModelSequenceData* out);
// The sequence's keys appended (when keys is given); their count.
uint32_t ModelGetSequenceInfo(HModel model, uint32_t index, CArray<ModelSequenceKey>* keys);
// Appends every sequence's id in table order.
void     ModelGetSequences(HModel model, CArray<uint32_t>* ids);
// Once per process.
void     ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback* pairs);
// Forward must be a unit vector.
void     ModelSetPositionDir(HModel model, const GrPoint3& position, const GrPoint3& forward);
void     ModelAddId(HModel model, uint8_t id);
void     ModelRemoveId(HModel model, uint8_t id);
float    ModelGetScale(HModel model);
// The key of the parent's action point this model attaches at (0: none).
uint32_t ModelGetSkeletonValue(HModel model);
// The attach points of the key, at most capacity of them; their count.
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, GrPoint3* positions, GrPoint3* directions,
                              uint32_t capacity);
// Links the child to the parent's first action point with the key.
void     ModelLink(HModel parent, uint32_t key, HModel child, uint32_t flags);
void     ModelUnlink(HModel parent, uint32_t key, HModel child);
// The texture-cache mode flag.
bool     ModelGetTexCacheFlag();

// The positions (and directions) of the model's action points with the key
// appended; their count (0 when it has none).
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions);
// Placement: forward and up are unit vectors (others are logged and give
// forward (0, 1, 0), up (0, 0, -1)); a position that is not finite is
// refused, logged. PositionOnly translates without orientation.
uint32_t ModelSetPosition(HModel model, const GrPoint3& position, const GrPoint3& forward, const GrPoint3& up);
void     ModelSetPositionOnly(HModel model, const GrPoint3& position);
// The model matrix rows of a placement, scaled.
void     ModelComputePlacementRows(const GrPoint3& origin, const GrPoint3& forward, const GrPoint3& up, float scale,
                                   float row0[4], float row1[4], float row2[4]);
// Transform stack 2 becomes the model's matrix; with copy also its
// graphics models' slot 0.
void     ModelLoadWorldMatrix(HModel model, bool copy);
// Declared here for callers; built with the models (the pregame scene).
void     ModelSetScale(HModel model, float scale);
void     ModelSetBlitTexture(HModel model, uint32_t stage, HGrTexture texture);
// A new handle to the model's texture of a blit id (0..5), or none.
HGrTexture ModelGetBlitTexture(HModel model, uint32_t id);
// Restores the content of the blit texture of the id (when set) from the
// geometry's blit source.
void     ModelClearBlitTexture(HModel model, uint32_t id);
void     ModelSetTexCacheFlag(uint32_t flag);
void     ModelAdvanceTime(float seconds);
void     ModelSetWind(const GrPoint3& wind);
