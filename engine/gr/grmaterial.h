#pragma once
// Inside the graphics layer: material objects and what the back end reads of
// them by id (layer sets, shaders, material programs), the per-frame loading
// of material files and the preload marking of a material's textures.

#include <cstdint>

#include "engine/gr/grint.h"
#include "engine/gr/grstage.h"

class CIGrTexture;

// Material flags GrMaterialLoad refuses.
enum : uint32_t { GR_MATERIAL_LOAD_INVALID_FLAGS = 0x718418 };

// Continues every pending material file read without waiting (end of frame).
void IGrMaterialFrame();
// Material files still being read.
unsigned IGrMaterialPendingCount();

// Marks the material's textures as wanted by the device at the view depth:
// all of them for built shaders, the file header's mask of the device's
// shader quality (its metric, 3 when unset) for file shaders.
void IGrMaterialMarkPreload(HGrMaterial material, uint32_t deviceId, unsigned quality, float depth);

// What the material's shader reads of its model: texture transforms and
// texture-coordinate sets.
void IGrMaterialGetModelNeeds(HGrMaterial material, unsigned* transformCount, unsigned* texCoordCount);

// Callback slots.
// 0: the texture ids of a layer set, re-read every call.
void DdiMaterialGetLayers(uint32_t layerSetId, uint32_t* count, const uint32_t** textureIds);
// 23: one pass of a shader's stage records within `room`; 1 when supplied,
// 0 with the two stand-in records (when they fit) otherwise.
int DdiShaderGetPass(uint32_t shaderId, uint32_t pass, uint32_t room, uint32_t* shaderFlags, GrStage* stages,
                     uint32_t* count, int* last);
// 26: a file shader's flags, texture transforms and the chunk of its file
// with the id (null when absent).
const void* DdiShaderGetFileChunk(uint32_t shaderId, uint32_t chunkId, uint32_t* shaderFlags,
                                  uint32_t* transformCount, const int32_t** transformIds, uint32_t* chunkBytes);
// 27 and 28: a material program's bytes and constant names.
void DdiProgramGet(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                   const char* const** constantNames);
void DdiProgramGet1(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                    const char* const** constantNames);
// 29: 1 for a file shader, 0 for another, -1 for an id that names no shader.
int DdiShaderIsBinary(uint32_t shaderId);

// A layered material that keeps every layer (no layer replaces those before
// it); layers with GR_TEXFLAG_NEW_PASS open passes of their own.
HGrMaterial IGrMaterialCreateLayerPasses(unsigned layerCount, const HGrTexture* textures, const unsigned* textureOps,
                                         const uint32_t* texFlags, const int32_t* texTransform,
                                         uint32_t materialFlags);
// Live material objects (tests).
unsigned IGrMaterialCount();
// What a material was made of, as it stands (tests): the textures of its
// layer set; for layered materials the kept layers' operations and flags
// (null otherwise); its flags and sort order.
void IGrMaterialDescribe(HGrMaterial material, unsigned* textureCount, CIGrTexture* const** textures,
                         const uint32_t** ops, const uint32_t** texFlags, uint32_t* flags, unsigned* sortOrder);
