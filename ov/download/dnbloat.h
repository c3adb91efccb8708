#pragma once
// Expansion of received files by their type before they are stored: texture
// containers are converted, maps and models write their expanded streams,
// terrain textures are converted. Windows-free; the file client runs it
// through the expander that DnBloatGetExpander hands it.

#include <cstdint>

#include "base/rtl/array.h"
#include "net/filecli/fcarchive.h"

enum : uint32_t {
  DN_FILE_PLAIN = 0,
  DN_FILE_TEXTURE = 1,     // "ATEX"
  DN_FILE_SERVER_MAP = 2,  // RIFF type 1: must never reach the client
  DN_FILE_MAP = 3,         // RIFF type 3
  DN_FILE_MODEL = 4,       // RIFF type 2
  DN_FILE_MODEL_B = 5,     // RIFF type 5
  DN_FILE_TERRAIN = 6,     // "ATTX"
  DN_FILE_DATA = 7,        // RIFF type 8
  DN_FILE_INVALID = 8,     // RIFF types 4, 6 and 7
};

// Class bits: 1 must run on the client context's thread, 2 heavy.
enum : uint32_t { DN_CLASS_CLIENT_THREAD = 1, DN_CLASS_HEAVY = 2 };

uint32_t DnBloatGetFileType(uint32_t bytes, const void* data);
uint32_t DnBloatGetClass(uint32_t bytes, const void* data);

// Expands the data. *out receives bytes that replace the stored ones (left
// empty: the data is stored as received). With a state slot (starting null)
// the work may take several calls: false while unfinished; the slot is null
// again once finished. *error is set when the file is corrupt or of a type
// the client must never receive.
bool DnBloatFile(uint32_t fileId, uint32_t bytes, const void* data, bool* error, CArray<uint8_t>* out,
                 void** state);
// Frees an unfinished expansion's state.
void DnBloatAbort(void** state);

// The expander handed to the file client.
const FileCliExpander* DnBloatGetExpander();

// The converters of the other subsystems (tests: their own; null restores).
struct DnBloatConverters {
  // 1 while work remains (with a state), else 0 failure / nonzero success.
  int (*texture)(uint32_t bytes, const void* data, CArray<uint8_t>* out, void** state);
  void (*textureAbort)(void** state);
  bool (*map)(uint32_t fileId, uint32_t bytes, const void* data);
  bool (*terrain)(uint32_t bytes, const void* data, CArray<uint8_t>* out);
  // Unfinished while *state is set afterwards.
  bool (*model)(uint32_t fileId, uint32_t bytes, const void* data, void** state);
  void (*modelAbort)(void** state);
};
void DnBloatSetConverters(const DnBloatConverters* converters);
