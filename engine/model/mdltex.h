#pragma once
// Inside the models: textures and material sets (mdltex) and the building
// of their materials with the effects tables (mdlmtl).
#include <cstdint>
#include <vector>

#include "engine/model/amet/amet.h"
#include "engine/model/mdlint.h"

// Set types besides an id word.
enum : int32_t {
  MDL_SET_TRANSLUCENT = 1,
  MDL_SET_BLACK       = 2,
  MDL_SET_MIPS        = -1,
  MDL_SET_DEBUG       = -2,
};
// Key flags of a set.
enum : uint32_t { MDL_KEY_ASYNC_TEXTURES = 0x2 };
// Instance flags that sets add.
enum : uint32_t {
  MDLI_KEEP_OPAQUE    = 0x1000,
  MDLI_PROJECTION_800 = 0x800,
};
constexpr unsigned MDL_MAX_LAYERS = 15;   // slots a plain material takes
constexpr unsigned MDL_EFFECT_LAYERS = 16;

// One loaded effects table with its textures.
struct MdlEffects {
  AmetTable               table;
  std::vector<HGrTexture> textures, colours;
};

// The graphics materials of one geometry for one key.
struct MdlMtlSet {
  MdlGeometry*                    geom = nullptr;
  int32_t                         type = 0;
  HGrTexture                      blit[MDL_BLIT_IDS] = {};  // compared only
  uint32_t                        keyFlags = 0;
  uint32_t                        instanceFlags = 0;
  std::vector<HGrMaterial>        materials;  // plain first, then binary
  std::vector<AmetBinary>         binaryEffects;  // per binary material; present false when none
  std::vector<uint32_t>           constFirst, constEnd;
  MdlEffects*                     effects = nullptr;
  std::vector<uint32_t>           animatedConstants;
  uint32_t                        refCount = 1;
  uint32_t                        releaseTime = 0;
};

// Texture set-up of an instance: loads what the slots need.
void       MdlTexSetup(MdlGeometry* geom, bool createFlag80, HGrTexture* instanceBlits, bool noLoad,
                       const wchar_t* modelFile);
// Finds or builds the set of the key and hands it to the instance's slot,
// releasing the slot's previous set; the set's instance-flag bits replace
// the previous set's in *instanceFlags.
void       MdlMtlSetGet(MdlGeometry* geom, int32_t type, const HGrTexture* blits, uint32_t effectValue,
                        MdlMtlSet** slot, uint32_t* instanceFlags);
void       MdlMtlSetRelease(MdlGeometry* geom, MdlMtlSet* set);
void       MdlMtlSetSweep(int32_t ticks);
// Idle sets (for tests).
unsigned   MdlMtlIdleCount();
void       MdlMtlSetTickTotal(uint32_t total);
void       MdlTexInit();
void       MdlTexShutdown();
// Variant 1: the mip-coloured copy of a base texture (a new handle; the
// white fixed texture when the image does not load, is not a power of two
// or is not DXT1, DXT3 or DXT5), and every base texture's, kept with the
// geometry. MdlMipColour gives every block of levels 1 on (while a level
// has 16 pixels) fixed endpoints: red, green, then blue.
HGrTexture MdlTexLoad(const MdlGeometry* g, uint32_t index);
void       MdlTexLoadMips(MdlGeometry* g);
void       MdlMipColour(void* const* levels, unsigned format, const GrDims& dims, unsigned levelCount);
// The fixed objects.
HGrTexture MdlTexFixed(uint32_t argb);
HGrMaterial MdlMtlFallback();  // a new handle
HGrMaterial MdlMtlDebug();     // a new handle
// The debug views' single-layer materials (a new handle each).
enum : unsigned {
  MDL_MTL_RED,
  MDL_MTL_GREEN,
  MDL_MTL_WHITE,
  MDL_MTL_LINE,
  MDL_MTL_TRANSLUCENT_RED,
  MDL_MTL_TRANSLUCENT_GREEN,
  MDL_MTL_TRANSLUCENT_BLUE,
  MDL_MTL_VIEW_COUNT
};
HGrMaterial MdlMtlView(unsigned which);

// The instance's sets: both built for its current key (opaque: the id word
// or the variant's type; translucent: type 1), the materials handed to the
// graphics model for the current opacity.
void     MdlModelBuildSets(CModel* m);
void     MdlModelReleaseSets(CModel* m);
void     MdlModelApplyMaterials(CModel* m);
uint32_t MdlModelIdWord(const CModel* m);
// The material index of every component of the graphics model, in
// submodel order (geosets, clouds, cloths, lightnings, streaks).
std::vector<uint32_t> MdlComponentMaterials(const MdlGeometry* g);
// Variant 2's colour for a part count (alpha 255).
uint32_t MdlComplexityColour(uint32_t partCount);
// Whether the model's materials have their textures (tests may replace the
// question asked of each material).
bool     ModelTexturesReady(CModel* m);
void     MdlTexSetReadyProbe(bool (*probe)(HGrMaterial));

// Material building (mdlmtl).
MdlEffects* MdlEffectsTable(unsigned index);  // 1 or 2
// Frees the shader forms' pixel program (module shut-down).
void        MdlMtlShutdown();
// Appends the key's layers (at most 16 in all); false when the key is
// missing. Adds the entry's instance-flag bits.
struct MdlLayers {
  std::vector<HGrTexture> textures;
  std::vector<uint32_t>   ops, flags;
  std::vector<int32_t>    texWords, matrices;
};
bool        MdlEffectFind(MdlEffects* table, uint32_t key, MdlLayers* layers, uint32_t value,
                          uint32_t* instanceFlags);
HGrMaterial MdlMtlCreateLayers(const MdlLayers& layers, uint32_t materialFlags, unsigned sortOrder);
unsigned    MdlMtlSortOrder(uint32_t shaderKind, uint32_t firstOp);
// Builders of one material of a set; each gives a material handle.
HGrMaterial MdlMtlPlain(MdlMtlSet* set, uint32_t material, uint32_t effectValue, uint32_t key);
HGrMaterial MdlMtlPlainTranslucent(MdlMtlSet* set, uint32_t material, uint32_t effectValue);
HGrMaterial MdlMtlPlainBlack(MdlMtlSet* set, uint32_t material, uint32_t effectValue);
HGrMaterial MdlMtlBinary(MdlMtlSet* set, uint32_t binary, uint32_t key);
// Set type -1: the slots' (or the material file's) textures replaced by
// their mip-coloured copies.
HGrMaterial MdlMtlPlainMips(MdlMtlSet* set, uint32_t material);
HGrMaterial MdlMtlBinaryMips(MdlMtlSet* set, uint32_t binary);
// The texture of a slot by its texture and blit words.
HGrTexture  MdlSlotTexture(const MdlGeometry* g, const HGrTexture* blits, uint32_t texWord, uint32_t blitWord);
// After an id change: the binary effects' model constants (parameters of
// kind 3) on the components whose material in the opaque set has an
// effect entry; components lists each submodel's material index.
void        MdlModelApplyEffectConstants(CModel* m);
void        MdlApplyEffectConstants(HGrModel model, const MdlMtlSet* set, const std::vector<uint32_t>& components);
