// Material files: the chunk walk, the header and layer chunks, and the
// stages built from the layers.
#include "engine/gr/grmatfile.h"

#include <cstring>

#include "base/rtl/log.h"

namespace {

// Turns the bytes of a material file into the stage records of a pass. Words are put together from
// single bytes, low byte first, so neither alignment nor host byte order matters.
// IGrMaterialFindChunk locates a chunk, and the header and layer readers decode its data into
// plain structs. IGrMaterialBuildPass then hands converted layers to IGrStageBuildPass, lets
// IGrStageFillArgs choose the arguments, and finally swaps each record's layer index for that
// layer's values. That order matters, because the argument step still reads the layer index.
uint32_t Word(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void Fail(const char* reason) { LogMsg(2, "Failed to load material: %s.", reason); }

enum : uint32_t { CHUNK_HEAD = 8, HEADER_BYTES = 24, LAYERS_BYTES = 24 };

// Array k (0 to 4) of a layer chunk: its offset field at data byte 4 + 4k
// counts from that field; n words that must lie inside the chunk's data.
const uint8_t* LayerArray(const GrMaterialChunk& chunk, unsigned k, uint32_t n) {
  const uint8_t* data  = chunk.start + CHUNK_HEAD;
  int64_t        field = 4 + 4 * (int64_t)k;
  // The sum is signed and 64 bits wide, so a negative or huge offset cannot wrap. For two layers
  // with arrays back to back, array 1 has its field at 8 and an offset of 24, which puts it at
  // data byte 32.
  int64_t        at    = field + (int32_t)Word(data + field);
  if (at < 0 || at > (int64_t)chunk.size || (int64_t)chunk.size - at < 4 * (int64_t)n)
    return nullptr;
  return data + at;
}

// The chunk with its fixed part of `bytes`; logged when missing or short.
bool FindSized(const uint8_t* data, size_t size, uint32_t id, uint32_t bytes, const char* what,
               GrMaterialChunk* chunk) {
  if (!IGrMaterialFindChunk(data, size, id, chunk)) {
    LogMsg(2, "Failed to load material: no %s chunk.", what);
    return false;
  }
  if (chunk->size < bytes) {
    LogMsg(2, "Failed to load material: %s chunk too short.", what);
    return false;
  }
  return true;
}

}  // namespace

const char* IGrMaterialFileCheck(const uint8_t* data, size_t size) {
  if (!data || size < 8)
    return "No or insufficient data";
  if (Word(data) != AMAT_SIGNATURE)
    return "Incorrect signature";
  if (Word(data + 4) != AMAT_VERSION)
    return "Incorrect version";
  return nullptr;
}

bool IGrMaterialFindChunk(const uint8_t* data, size_t size, uint32_t id, GrMaterialChunk* out) {
  if (!data || size < 16)
    return false;
  // Position 8 skips the signature and version. It never passes size, because a chunk that would
  // overrun stops the walk, so size - at cannot wrap.
  for (size_t at = 8; size - at >= CHUNK_HEAD;) {
    uint32_t bytes = Word(data + at + 4);
    // Comparing with what remains, rather than adding to the position, keeps a size such as
    // 0xFFFFFFF8 from wrapping. A chunk that ends exactly at the end is accepted.
    if (bytes > size - at - CHUNK_HEAD)
      return false;
    if (Word(data + at) == id) {
      *out = {data + at, bytes};
      return true;
    }
    // Even an empty chunk advances by its 8-byte head, so the walk ends.
    at += CHUNK_HEAD + (size_t)bytes;
  }
  return false;
}

uint32_t IGrMaterialSortOrder(uint32_t sortClass) {
  static const uint8_t s_orders[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};
  // Classes of 12 and above share order 2 with class 1.
  return sortClass < 12 ? s_orders[sortClass] : 2;
}

uint32_t IGrMaterialHeaderShaderFlags(uint32_t f) {
  uint32_t s = 0;
  if (f & 0x1)
    s |= 0x4000;
  if (f & 0x6)
    s |= 0x80000;
  // This sets two bits, one of which file bit 0x40 sets alone; with both present, 0x40 adds
  // nothing. Flags 0x188 give 0x300000 | 0x4000000 | 0x400000.
  if (f & 0x8)
    s |= 0x300000;
  if (f & 0x10)
    s |= 0x40000000;
  if (f & 0x20)
    s |= 0x20000;
  if (f & 0x40)
    s |= 0x100000;
  if (f & 0x80)
    s |= 0x4000000;
  if (f & 0x100)
    s |= 0x400000;
  return s;
}

bool IGrMaterialReadHeader(const uint8_t* data, size_t size, GrMaterialHeader* out) {
  GrMaterialChunk chunk;
  if (!FindSized(data, size, AMAT_CHUNK_HEADER, HEADER_BYTES, "header", &chunk))
    return false;
  const uint8_t* p = chunk.start;
  // The header is gathered locally and copied at the end, so a refused chunk leaves the caller's
  // struct unchanged.
  GrMaterialHeader h{};
  h.texArrayRange     = p[8];
  h.textureCount      = p[9];
  h.texTransformRange = p[10];
  if (h.texArrayRange >= 9) {
    LogMsg(2, "Material texArrayRange %u invalid.", h.texArrayRange);
    return false;
  }
  if (h.texTransformRange >= 9) {
    LogMsg(2, "Material texTransformRange %u invalid.", h.texTransformRange);
    return false;
  }
  h.sortOrder    = IGrMaterialSortOrder(p[11]);
  h.headerFlags  = (uint32_t)p[12] | (uint32_t)p[13] << 8;
  h.shaderFlags  = IGrMaterialHeaderShaderFlags(h.headerFlags);
  h.textureTypes = (uint32_t)p[14] | (uint32_t)p[15] << 8;
  // The chunk start is its id, so byte 16 here is data byte 8; four words from there end exactly
  // at HEADER_BYTES.
  for (unsigned q = 0; q < 4; ++q)
    h.textureMasks[q] = Word(p + 16 + 4 * q);
  *out = h;
  return true;
}

uint32_t IGrMaterialLayerOp(uint32_t code) {
  if (code <= 5)
    return code;
  // Codes 6 to 14 move up by one, which leaves operation 6 free for code 15. Code 6 becomes 7 and
  // code 14 becomes 15.
  if (code <= 14)
    return code + 1;
  return code == 15 ? 6u : (uint32_t)GR_TEXOP_LOAD;
}

int32_t IGrMaterialTexIndex(int32_t index) {
  return index >= 0 || index == -1 || index == -3 ? index : -2;
}

uint32_t IGrMaterialLayerFlags(uint32_t w) {
  // {file bit, layer bit}
  static const uint32_t s_map[][2] = {
      {0x1, 0x1},        {0x2, 0x2},        {0x200000, 0x4},  {0x4, 0x8},       {0x8, 0x10},
      {0x10, 0x20},      {0x20, 0x40},      {0x40, 0x80},     {0x80, 0x100},    {0x100, 0x200},
      {0x200, 0x400},    {0x400, 0x800},    {0x800, 0x1000},  {0x1000, 0x2000}, {0x2000, 0x4000},
      {0x4000, 0x8000},  {0x10000, 0x20000}, {0x20000, 0x40000}, {0x100000, 0x200000},
  };
  uint32_t f = 0;
  for (const auto& m : s_map)
    if (w & m[0])
      f |= m[1];
  // The low three bits exclude one another; when more than one is set, all three go. The next two
  // steps likewise drop both halves of a conflicting pair.
  if (__builtin_popcount(f & 0x7) > 1)
    f &= ~0x7u;
  if ((f & 0x28) == 0x28)
    f &= ~0x28u;
  if ((f & 0x50) == 0x50)
    f &= ~0x50u;
  // This comes last because the earlier steps may have removed bits. An operation bit (0x7) and an
  // argument bit (0x78) survive only together: word 0x5 maps to 0x9 and stays, while 0x401 maps to
  // 0x801 and is cut to 0x800.
  if (!(f & 0x7))
    f &= ~0x7Fu;
  else if (!(f & 0x78))
    f &= ~0x7u;
  return f;
}

bool IGrMaterialReadLayers(const uint8_t* data, size_t size, GrMaterialLayers* out) {
  GrMaterialChunk chunk;
  if (!FindSized(data, size, AMAT_CHUNK_LAYERS, LAYERS_BYTES, "layer", &chunk))
    return false;
  uint32_t n = Word(chunk.start + CHUNK_HEAD);
  if (!n || n > GR_STAGE_MAX_LAYERS) {
    Fail("bad layer count");
    return false;
  }
  const uint8_t* arrays[5];
  // All five arrays are checked before the output is touched, so a failure leaves it as it was.
  for (unsigned k = 0; k < 5; ++k)
    if (!(arrays[k] = LayerArray(chunk, k, n))) {
      Fail("layer array outside its chunk");
      return false;
    }
  out->count = n;
  for (unsigned i = 0; i < n; ++i) {
    out->ops[i]          = IGrMaterialLayerOp(Word(arrays[0] + 4 * i));
    out->texArray[i]     = IGrMaterialTexIndex((int32_t)Word(arrays[1] + 4 * i));
    // Transform indices are taken unchecked here; IGrMaterialBuildPass compares them with the
    // material's transform count.
    out->texTransform[i] = (int32_t)Word(arrays[2] + 4 * i);
    out->flags[i]        = IGrMaterialLayerFlags(Word(arrays[3] + 4 * i));
    out->value[i]        = (int32_t)Word(arrays[4] + 4 * i);
  }
  return true;
}

void IGrStageFillArgs(GrStage* stages, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    int32_t* w = stages[i].w;
    if (w[GR_STAGE_ALPHA_OP] == (int32_t)GR_TEXOPS)
      continue;  // the blend record
    uint32_t f        = (uint32_t)w[GR_STAGE_FLAGS];
    bool     textured = w[GR_STAGE_LAYER] >= 0;
    bool     first    = i == 0;
    int32_t  args;
    // A stage without a texture takes its argument from the flags alone. With neither flag, its
    // colour operation is replaced instead.
    if (!textured) {
      if (f & 0x20)
        args = 16;
      else if (f & 0x8)
        args = 4;
      else {
        args                  = 0;
        w[GR_STAGE_COLOR_OP] = (int32_t)GR_TEXOP_FIRST_EFFECT;
      }
    } else {
      args = 1;
      // Only the first stage of a pass chooses a second colour argument, or falls back to a plain
      // load. Flags 0x9 give 257 here, and later stages keep 1.
      if (first) {
        if (f & 0x20)
          args = 1025;
        else if (f & (0x8 | GR_TEXFLAG_DXTL))
          args = 257;
        else
          w[GR_STAGE_COLOR_OP] = (int32_t)GR_TEXOP_LOAD;
      }
    }
    // An alpha operation already at GR_TEXOP_FIRST_EFFECT adds no alpha bits, so the colour
    // argument stands alone.
    if (w[GR_STAGE_ALPHA_OP] != (int32_t)GR_TEXOP_FIRST_EFFECT) {
      if (!textured) {
        if (f & 0x40)
          args |= 0x20;
        else if (f & 0x10)
          args |= 0x8;
        else
          w[GR_STAGE_ALPHA_OP] = (int32_t)GR_TEXOP_FIRST_EFFECT;
      } else {
        args |= 0x2;
        if (first) {
          if (f & 0x40)
            args |= 0x802;
          else if (f & 0x10)
            args |= 0x202;
          else
            w[GR_STAGE_ALPHA_OP] = (int32_t)GR_TEXOP_LOAD;
        }
      }
    }
    w[GR_STAGE_ARGS] = args;
  }
}

bool IGrMaterialBuildPass(const GrMaterialLayers& layers, const int32_t* transformIds, unsigned transformCount,
                          unsigned pass, uint32_t* stageCount, GrStage* stages, int* done) {
  GrStageResult r = IGrStageBuildPass(layers.count, layers.ops, layers.flags, pass, stageCount, stages, nullptr, done);
  if (r != GR_STAGE_OK) {
    Fail(IGrStageResultText(r));
    return false;
  }
  // The builder leaves the number of records it made in stageCount[pass], the same slot that
  // brought in the limit.
  unsigned count = stageCount[pass];
  IGrStageFillArgs(stages, count);
  for (unsigned i = 0; i < count; ++i) {
    int32_t* w = stages[i].w;
    if (w[GR_STAGE_ALPHA_OP] == (int32_t)GR_TEXOPS) {
      // The blend record belongs to no layer, so its layer-derived words get fixed fillers and
      // just two flag bits survive.
      w[GR_STAGE_ARGS] = w[GR_STAGE_TEXARRAY] = w[GR_STAGE_TRANSFORM] = 0x7FFFFFFF;
      w[GR_STAGE_FLAGS] &= 0x480000;
      w[GR_STAGE_PROGRAM] = w[GR_STAGE_PROGRAM2] = -1;
      continue;
    }
    int32_t L = w[GR_STAGE_LAYER];
    int32_t texArray = 0x7FFFFFFF, transform = -1;
    if (L >= 0) {
      texArray = layers.texArray[L];
      // From here the word holds the layer's value and no longer its index, hence the copy in L.
      w[GR_STAGE_LAYER] = layers.value[L];
      int32_t c = layers.texTransform[L];
      if (c != -1) {
        // The range is checked even when the stage does not use the transform, so one bad index
        // refuses the whole material. Records before it are already filled by then.
        if (c < 0 || (uint32_t)c >= transformCount) {
          LogMsg(2, "Failed to load material: texture transform %d of %u.", c, transformCount);
          return false;
        }
        if (w[GR_STAGE_FLAGS] & GR_TEXFLAG_TRANSFORM)
          transform = transformIds[c];
      }
    }
    uint32_t f = (uint32_t)w[GR_STAGE_FLAGS];
    // A stage without a layer has texArray 0x7FFFFFFF, which is positive, so it takes the clearing
    // branch.
    f = texArray < 0 ? f | 0x1000000 : f & ~0x1000u;
    if (w[GR_STAGE_COLOR_OP] == 23 || w[GR_STAGE_ALPHA_OP] == 23)
      f |= 0x800000;
    w[GR_STAGE_FLAGS]     = (int32_t)f;
    w[GR_STAGE_TEXARRAY]  = texArray;
    w[GR_STAGE_TRANSFORM] = transform;
    w[GR_STAGE_PROGRAM2]  = -1;
  }
  return true;
}
