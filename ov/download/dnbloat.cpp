/*
 * Sorts received data by its leading bytes and sends it to the matching converter through a
 * replaceable table. The file client enters through kExpander, whose Expand turns the result of
 * DnBloatFile into 0, 1 or 2. Textures and models may stop half-way; their progress then waits in
 * a BloatState in the caller's slot, and the next call must bring the same data. Maps and terrain
 * finish in one call, and plain data passes through with the output left empty.
 */
#include "ov/download/dnbloat.h"

#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/services/riff.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "engine/map/map.h"
#include "engine/model/model.h"

namespace {

int Texture(uint32_t bytes, const void* data, CArray<uint8_t>* out, void** state) {
  return GrImageConvertContainer(bytes, data, out, state);
}

bool Map(uint32_t fileId, uint32_t bytes, const void* data) { return MapRebloat(fileId, bytes, data); }

const DnBloatConverters kConverters = {Texture, ImgAtexConvertAbort, Map, MapConvertTexture, MdlBloatFile,
                                       MdlBloatAbort};
// A copy, so that DnBloatSetConverters can swap the whole table and later restore it from
// kConverters.
DnBloatConverters s_converters = kConverters;

// Reads the lowest byte first on any host, so the bytes A, T, E, X give 0x58455441. The last byte
// is cast before its shift because 0x80 or more would reach the sign bit of an int.
uint32_t Load32(const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// The slot the file client keeps between calls: which converter's state it is.
struct BloatState {
  uint32_t type;
  void* inner;
};

void Abort(BloatState* s) {
  if (!s)
    return;
  if (s->inner) {
    // Texture and the two model types are the only ones that get a BloatState, so whatever is not
    // a texture belongs to the model converter.
    if (s->type == DN_FILE_TEXTURE)
      s_converters.textureAbort(&s->inner);
    else
      s_converters.modelAbort(&s->inner);
  }
  MemFree(s);
}

}  // namespace

void DnBloatSetConverters(const DnBloatConverters* converters) { s_converters = converters ? *converters : kConverters; }

// The RIFF type is tried first; the four-byte magic counts only when RiffGetType gives none of 1
// to 8. Null data and data too short for a magic are plain.
uint32_t DnBloatGetFileType(uint32_t bytes, const void* data) {
  if (!data)
    return DN_FILE_PLAIN;
  switch (RiffGetType(bytes, data)) {
    case 1:
      return DN_FILE_SERVER_MAP;
    case 2:
      return DN_FILE_MODEL;
    case 3:
      return DN_FILE_MAP;
    case 5:
      return DN_FILE_MODEL_B;
    case 8:
      return DN_FILE_DATA;
    case 4:
    case 6:
    case 7:
      return DN_FILE_INVALID;
    default:
      break;
  }
  if (bytes < 4)
    return DN_FILE_PLAIN;
  uint32_t word = Load32(data);
  if (word == 0x58455441)  // "ATEX"
    return DN_FILE_TEXTURE;
  if (word == 0x58545441)  // "ATTX"
    return DN_FILE_TERRAIN;
  return DN_FILE_PLAIN;
}

uint32_t DnBloatGetClass(uint32_t bytes, const void* data) {
  return DnBloatGetFileType(bytes, data) == DN_FILE_MAP ? DN_CLASS_CLIENT_THREAD | DN_CLASS_HEAVY : 0;
}

void DnBloatAbort(void** state) {
  if (!state)
    return;
  Abort(static_cast<BloatState*>(*state));
  *state = nullptr;
}

bool DnBloatFile(uint32_t fileId, uint32_t bytes, const void* data, bool* error, CArray<uint8_t>* out,
                 void** state) {
  *error = false;
  uint32_t type = DnBloatGetFileType(bytes, data);
  BloatState* s = state ? static_cast<BloatState*>(*state) : nullptr;
  // The inner state belongs to the converter of the recorded type, so handing it to another
  // converter would misread it.
  if (s && s->type != type) {
    // The data changed under an unfinished expansion: start again.
    DnBloatAbort(state);
    s = nullptr;
  }
  bool ok = true;
  switch (type) {
    case DN_FILE_PLAIN:
    case DN_FILE_DATA:
      return true;
    case DN_FILE_SERVER_MAP:
    case DN_FILE_INVALID:
      // Server maps and unknown containers must never reach the client.
      LogMsg(2, "Bloat: file %#x has a container type the client does not accept (%u)", fileId,
             RiffGetType(bytes, data));
      *error = true;
      return true;
    case DN_FILE_TEXTURE:
    case DN_FILE_MODEL:
    case DN_FILE_MODEL_B: {
      void* inner = s ? s->inner : nullptr;
      if (type == DN_FILE_TEXTURE) {
        int r = s_converters.texture(bytes, data, out, state ? &inner : nullptr);
        ok = r != 0;
      } else {
        ok = s_converters.model(fileId, bytes, data, state ? &inner : nullptr);
      }
      // The inner state decides whether work remains, not the texture converter's return value.
      // Without a slot the converter gets null, inner stays null and this branch is never taken.
      if (ok && inner) {
        if (!s) {
          s = static_cast<BloatState*>(ALLOC(sizeof(BloatState)));
          s->type = type;
          *state = s;
        }
        s->inner = inner;
        return false;
      }
      // After success inner is null and just the wrapper is freed; after a failure, an inner state
      // still set is aborted with it.
      if (s) {
        s->inner = inner;
        DnBloatAbort(state);
      }
      break;
    }
    case DN_FILE_MAP:
      ok = s_converters.map(fileId, bytes, data);
      break;
    case DN_FILE_TERRAIN:
      s_converters.terrain(bytes, data, out);
      break;
  }
  if (!ok) {
    LogMsg(2, "Bloat: file %#x of type %u could not be expanded", fileId, type);
    *error = true;
    return true;
  }
  // Output that replaces the data should begin with the received bytes. The length test comes
  // first so that memcmp stays inside the output. A mismatch is logged but does not set *error.
  if (out->Count() && (out->Count() < bytes || memcmp(out->Ptr(), data, bytes)))
    LogMsg(2, "Bloating mismatch %#x type %u", fileId, type);
  return true;
}

namespace {

uint32_t Classify(uint32_t, uint32_t, const void* data, uint32_t bytes) { return DnBloatGetClass(bytes, data); }

uint32_t Expand(uint32_t fileId, uint32_t, const void* data, uint32_t bytes, void** state, bool incremental,
                CArray<uint8_t>* out) {
  bool error = false;
  if (!DnBloatFile(fileId, bytes, data, &error, out, incremental ? state : nullptr))
    return 1;
  return error ? 2 : 0;
}

// Takes the pointer by value, so the caller's own copy is not cleared.
void FreeState(void* state) { DnBloatAbort(&state); }

const FileCliExpander kExpander = {Classify, Expand, FreeState};

}  // namespace

const FileCliExpander* DnBloatGetExpander() { return &kExpander; }
