#pragma once
// Material files ('AMAT' version 4): chunks {id, size, data} back to back
// after an 8-byte signature and version. The graphics layer reads the
// header chunk ('GRMT') and the layer chunk ('GRSN') and hands the back end
// its shader chunk ('DX9S') untouched. Every read stays inside the data;
// what does not fit is refused with a reason or a log line.

#include <cstddef>
#include <cstdint>

#include "engine/gr/grstage.h"

enum : uint32_t {
  AMAT_SIGNATURE    = 0x54414D41,  // 'AMAT'
  AMAT_VERSION      = 4,
  AMAT_CHUNK_HEADER = 0x544D5247,  // 'GRMT'
  AMAT_CHUNK_LAYERS = 0x4E535247,  // 'GRSN'
  AMAT_CHUNK_DX9S   = 0x53395844,  // 'DX9S'
};

// The reason a file's bytes cannot be a material file, or null.
const char* IGrMaterialFileCheck(const uint8_t* data, size_t size);

// The first chunk with the id: its start (the id) and the bytes of data
// that follow its 8-byte head. The walk ends at a chunk that runs past the
// end. False when none.
struct GrMaterialChunk {
  const uint8_t* start;
  uint32_t       size;
};
bool IGrMaterialFindChunk(const uint8_t* data, size_t size, uint32_t id, GrMaterialChunk* out);

// The header: expected textures and texture transforms, the sort order
// mapped from its class, the shader flags mapped from its flags, the cube
// mask and the preload mask of each shader quality.
struct GrMaterialHeader {
  uint32_t texArrayRange;
  uint32_t textureCount;
  uint32_t texTransformRange;
  uint32_t sortOrder;
  uint32_t headerFlags;
  uint32_t shaderFlags;
  uint32_t textureTypes;
  uint32_t textureMasks[4];
};
// False (logged) when the chunk is missing, short or its ranges are invalid.
bool IGrMaterialReadHeader(const uint8_t* data, size_t size, GrMaterialHeader* out);
uint32_t IGrMaterialSortOrder(uint32_t sortClass);
uint32_t IGrMaterialHeaderShaderFlags(uint32_t headerFlags);

// The layer chunk, converted: texture operations, texture indices (-1, -2
// or -3 when negative), texture-transform indices, layer flags and the
// values for word 4 of each layer's stage.
struct GrMaterialLayers {
  unsigned count;
  uint32_t ops[GR_STAGE_MAX_LAYERS];
  int32_t  texArray[GR_STAGE_MAX_LAYERS];
  int32_t  texTransform[GR_STAGE_MAX_LAYERS];
  uint32_t flags[GR_STAGE_MAX_LAYERS];
  int32_t  value[GR_STAGE_MAX_LAYERS];
};
// False (logged) when the chunk is missing, short, holds no layers or more
// than GR_STAGE_MAX_LAYERS, or an array runs outside it.
bool IGrMaterialReadLayers(const uint8_t* data, size_t size, GrMaterialLayers* out);
uint32_t IGrMaterialLayerOp(uint32_t code);
int32_t  IGrMaterialTexIndex(int32_t index);
uint32_t IGrMaterialLayerFlags(uint32_t word);

// Fills the argument words of built stage records (word 0, and the colour
// and alpha operations they decide) from each record's flags; stage 0 is
// the first stage of its pass.
void IGrStageFillArgs(GrStage* stages, unsigned count);

// Builds one pass of the file's layers and fills every record: texture
// index, word-4 value and texture transform (through the material's
// transform ids) of its layer. False (logged) when the layers cannot be
// built or a transform index is out of range: the material is not drawn.
bool IGrMaterialBuildPass(const GrMaterialLayers& layers, const int32_t* transformIds, unsigned transformCount,
                          unsigned pass, uint32_t* stageCount, GrStage* stages, int* done);
