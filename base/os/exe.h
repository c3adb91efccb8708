#pragma once
// Platform function table wrappers: files, and the waits the file manager
// needs. Windows-free: every module reaches files through these functions.

#include <cstddef>
#include <cstdint>

void ExeSleep(unsigned ms);
// The calling thread may wait (false on a worker outside its idle procedures).
bool     ExeCanWait();

// ---------------------------------------------------------------------------
// Files

// Platform file error codes.
enum : unsigned {
  FILE_SUCCESS           = 0,
  FILE_ERROR_NOT_FOUND   = 2,  // file not found
  FILE_ERROR_INVALID     = 3,  // path or name invalid, or unexpected error
  FILE_ERROR_ACCESS      = 4,  // access denied or the file already exists
  FILE_ERROR_SHARING     = 5,  // sharing violation
};

// Open flags of ExeFileOpen.
enum : unsigned {
  EXE_FILE_OPEN_WRITE      = 1,  // write access required (creates a missing file)
  EXE_FILE_OPEN_MUST_EXIST = 4,  // with EXE_FILE_OPEN_WRITE: the file must exist
  EXE_FILE_OPEN_READ_ONLY  = 8,  // open for shared reading only
};

// Request flags of ExeFileRead and ExeFileWrite.
enum : unsigned {
  EXE_FILE_NOTIFY    = 1,  // call the completion procedure when done
  EXE_FILE_IMMEDIATE = 2,  // perform at once on the calling thread
};

// Request kinds, also the codes handed to the completion procedure.
enum : unsigned {
  NOTIFY_FILE_FLUSH = 0,
  NOTIFY_FILE_READ  = 1,
  NOTIFY_FILE_QUEUE = 2,
  NOTIFY_FILE_WRITE = 3,
};

constexpr uint64_t IO_FILE_DONT_TRUNCATE = ~uint64_t(0);

struct ExeFile;

// What a request reports, from its completion value on. `result` is
// FILE_SUCCESS or a platform error code; `transferred` counts the bytes read
// or written. A read past the end of the file succeeds with fewer bytes
// transferred and the rest of the buffer zeroed.
struct ExeFileRequest {
  uint32_t value;         // the caller's completion value
  uint32_t key;           // request key
  uint64_t offset;        // reads and writes
  void*    buffer;
  uint32_t bytes;
  uint32_t result;
  uint32_t transferred;
  uint64_t truncateSize;  // flushes: IO_FILE_DONT_TRUNCATE or the new length
};

// Completion procedure: runs on a worker thread with no lock held.
typedef void (*ExeFileNotifyProc)(ExeFile* file, unsigned kind, ExeFileRequest* request, void* param);

// Result of an immediate read or write.
struct ExeFileStatus {
  uint32_t result;
  uint32_t transferred;
};

// Opens a disk file. fullPath must already be a normal full path. Returns the
// file, or none with *error set. *error may hold a non-zero code from a first
// attempt even on success (a read-only fallback). size and time are optional.
ExeFile* ExeFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notifyProc, unsigned* error, unsigned flags,
                     unsigned ignored, void* param, uint64_t* size, uint64_t* time);
// Releases the caller's reference. A truncation size other than
// IO_FILE_DONT_TRUNCATE cuts the file after every request queued before.
void     ExeFileClose(ExeFile* file, uint64_t truncateSize);
// Queued requests return their key (never 0); immediate ones return 0 and
// fill *status when given.
uint32_t ExeFileRead(ExeFile* file, uint64_t offset, void* buffer, uint32_t bytes, unsigned flags, uint32_t value,
                     ExeFileStatus* status = nullptr);
uint32_t ExeFileWrite(ExeFile* file, uint64_t offset, const void* buffer, uint32_t bytes, unsigned flags,
                      uint32_t value, ExeFileStatus* status = nullptr);
uint32_t ExeFileFlush(ExeFile* file, uint64_t truncateSize, bool notify, uint32_t value);
uint32_t ExeFileQueueNotify(ExeFile* file, bool notify, uint32_t value);
// 1 when the request with the key has finished (or never existed), 0 when it
// has not within ms (0xFFFFFFFF: no limit). The file is not used.
unsigned ExeFileWait(ExeFile* file, uint32_t key, unsigned ms);
bool     ExeFileDelete(const wchar_t* path);

// The calling thread's last system error as a platform file error code.
unsigned ExeErrorFromWin32();
