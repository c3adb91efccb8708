#pragma once
// Chunk container files: a 5-byte header (signature "ffwt", type byte 1..8)
// followed by chunks {32-bit id, 32-bit size, data}, all little-endian and
// unaligned. An open container gives read access to the chunks of data held
// in memory, lets writers replace or add chunks, and writes the container
// back to a byte array.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

constexpr uint32_t RIFF_SIGNATURE = 0x74776666;  // "ffwt"
enum { RIFF_TYPE_INVALID = 0, RIFF_TYPES = 9 };
enum : unsigned {
  RIFF_CREATE_BORROW = 1,  // the data stays the caller's: not copied, not freed
  RIFF_CREATE_WRITE  = 2,  // chunks may be created and replaced
  RIFF_CREATE_APPEND = 4,  // chunks may be added, existing ones not replaced
};
constexpr unsigned RIFF_HEADER_BYTES = 5;
constexpr unsigned RIFF_CHUNK_HEADER_BYTES = 8;

// An open container: a typed handle, released with HandleClose.
DECLARE_HANDLE_TYPE(HRiff);

// Type byte 1..8, or 0 when the data is no container.
unsigned  RiffGetType(size_t bytes, const void* data);
// Null, with a logged error, when the data has no valid header.
HRiff     RiffOpen(unsigned flags, size_t bytes, const void* data);
HRiff     RiffCreate(unsigned type);
unsigned  RiffType(HRiff riff);
// Size of the container when written.
size_t    RiffSize(HRiff riff);

// Read access: each successful lock adds a read lock, released by unlock.
const uint8_t* RiffChunkLock(HRiff riff, uint32_t id, size_t* bytes);
void      RiffChunkUnlock(HRiff riff, uint32_t id);
// Write access: returns the chunk's own array, emptied, to be filled and
// committed.
CArray<uint8_t>* RiffChunkCreate(HRiff riff, uint32_t id);
void      RiffChunkCommit(HRiff riff, uint32_t id);
// Appends the written container to the array.
void      RiffWrite(HRiff riff, CArray<uint8_t>* out);

// Strings inside chunk data: the text at the cursor up to its terminating
// zero; the cursor moves past the zero. False (cursor unchanged) when no zero
// comes before the end. Wide strings are stored as 16-bit little-endian units.
bool        RiffReadString(const uint8_t** cursor, const uint8_t* end, std::wstring* text);
const char* RiffReadStringA(const uint8_t** cursor, const uint8_t* end);
