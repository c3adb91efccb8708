#pragma once
// Archive side of the file client: decides whether a wanted file is present,
// keeps the versions of a base id tidy, takes received files, parks them on
// disk when they are not urgent, decompresses and checks them, has them
// expanded and writes them as the current version of their base id.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"

struct FcDepResult;

// Expansion of received files by type, handed in by the download layer
// (none: every file is stored as received and is of class 0).
struct FileCliExpander {
  // Class bits: 1 must run on the client context's thread, 2 heavy.
  uint32_t (*classify)(uint32_t fileId, uint32_t baseId, const void* data, uint32_t bytes);
  // Expands the data into *out (left empty: store the data itself). state is
  // the incremental state (null when not incremental). Returns 0 done, 1
  // more work remains (incremental only), 2 the data is corrupt.
  uint32_t (*expand)(uint32_t fileId, uint32_t baseId, const void* data, uint32_t bytes, void** state,
                     bool incremental, CArray<uint8_t>* out);
  void (*freeState)(void* state);
};

enum : uint32_t {
  FCARCHIVE_PARKED_STREAM = 255,
  FCARCHIVE_SAVED_BIT = 0x80000000,
  FCARCHIVE_MAX_BYTES = 0x3F00000,
};

void FcArchiveStart(HArchive archive, const FileCliExpander* expander);
void FcArchiveBindContext();
void FcArchiveStop();
// True when the file is present. Otherwise its record exists afterwards;
// *deltaFileId names the old version to patch from (0: none) and *pending is
// 1 when the data is already held (in memory or parked).
bool FcArchiveRequestFile(FcDepResult** closureSet, uint32_t priority, uint32_t fileId, uint32_t baseId,
                          uint32_t* deltaFileId, uint32_t* pending);
// Takes a received file (data from MemAlloc, always taken over). False when
// no record waits for data of this file id: the data is then freed.
bool FcArchiveStoreFile(uint32_t fileId, uint32_t deltaFileId, uint32_t crc, uint32_t outputBytes,
                        uint32_t compressedBytes, void* data);
void FcArchiveSetMode(uint32_t threshold, bool throttle);
void FcArchiveResetPriorities();
uint32_t FcArchivePump();
void FcArchivePurge();
// Reads the trailer of a parked download (size bytes of stream 255): the
// CRC, the sizes and the length of the received bytes at its start; false
// when the sizes are out of bounds or the bytes do not fit.
bool FcArchiveParseParked(const void* data, uint32_t size, uint32_t* crc, uint32_t* outputBytes,
                          uint32_t* compressedBytes, uint32_t* length);
// Moves the ids of the files written since the last call into *fileIds.
void FcArchiveTakeFinished(CArray<uint32_t>* fileIds);
