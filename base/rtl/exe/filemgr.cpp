// File manager: disk file objects, loose files, buffers and their requests,
// the archive object with its open streams, compression and expansion.
#include "base/rtl/exe/filemgr.h"

#include <algorithm>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define OV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define OV_POISON(p, n) ((void)(p), (void)(n))
#define OV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "base/compress/cmp.h"
#include "base/os/codepage.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/rtl/crc32.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

enum { OP_READY = 0, OP_READING = 1, OP_WRITING = 2 };
enum { KIND_LOOSE = 0, KIND_ARCHIVE = 1 };
constexpr unsigned kNoWait = 0xFFFFFFFF;

CStaticCritSect s_lock;
uint64_t s_bytesInFlight;
uint64_t s_throttle;

struct FileBuffer {
  int refCount;
  int result;  // 1: the data proved corrupt
  uint32_t crc;
  uint32_t extraBytes;
  ExeFile* ioFile;
  uint32_t ioKey;
  int lockCount;
  uint32_t totalBytes;
  int op;
  uint32_t blockBytes;  // the block's size, header included
  // then totalBytes bytes of data and three zero bytes: text of an odd byte
  // count (untrusted files) is still followed by a whole zero unit

  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(FileBuffer) % 8 == 0);

FileBuffer* BufferOf(const void* data) {
  return reinterpret_cast<FileBuffer*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(data))) - 1;
}

// Released blocks kept for the next buffers. Memory fresh from the heap costs
// a page fault per page on first touch (tens of microseconds each under Wine
// on a busy machine), which reading streams one after another would pay again
// for every stream. Large blocks come in whole steps so that one serves the
// later buffers of about its size; a spare serves a buffer of at least half
// its size. Blocks above kSpareMax are not kept.
constexpr size_t kSpareMin = 64 << 10;
constexpr size_t kSpareStep = 64 << 10;
constexpr size_t kSpareMax = 2 << 20;
constexpr unsigned kSpareCount = 4;
FileBuffer* s_spares[kSpareCount];  // under s_lock
unsigned s_spareNext;               // the slot to fill next, oldest first

FileBuffer* SpareTake(size_t blockBytes) {
  unsigned best = kSpareCount;
  for (unsigned i = 0; i < kSpareCount; ++i) {
    FileBuffer* b = s_spares[i];
    if (b && b->blockBytes >= blockBytes && b->blockBytes / 2 <= blockBytes &&
        (best == kSpareCount || b->blockBytes < s_spares[best]->blockBytes))
      best = i;
  }
  if (best == kSpareCount)
    return nullptr;
  FileBuffer* b = s_spares[best];
  s_spares[best] = nullptr;
  OV_UNPOISON(b->Data(), b->blockBytes - sizeof(FileBuffer));
  return b;
}

void SparePut(FileBuffer* b) {
  if (b->blockBytes < kSpareMin || b->blockBytes > kSpareMax) {
    FREE(b);
    return;
  }
  // An empty slot first (one whose block a buffer took): replacing a kept
  // block instead would leave the next buffers of its size to fresh memory.
  unsigned i = 0;
  while (i < kSpareCount && s_spares[i])
    ++i;
  if (i == kSpareCount) {
    i = s_spareNext;
    s_spareNext = (s_spareNext + 1) % kSpareCount;
    FREE(s_spares[i]);
  }
  s_spares[i] = b;
  // Data read through a pointer kept after the buffer's release still fault
  // under the address sanitizer.
  OV_POISON(b->Data(), b->blockBytes - sizeof(FileBuffer));
}

FileBuffer* BufferNew(uint32_t bytes) {
  size_t blockBytes = sizeof(FileBuffer) + (size_t)bytes + 3;
  FileBuffer* b = nullptr;
  if (blockBytes >= kSpareMin && blockBytes <= kSpareMax) {
    blockBytes = (blockBytes + kSpareStep - 1) / kSpareStep * kSpareStep;
    b = SpareTake(blockBytes);
  }
  if (!b) {
    b = (FileBuffer*)ALLOC(blockBytes);
    b->blockBytes = (uint32_t)blockBytes;
  }
  blockBytes = b->blockBytes;
  *b = FileBuffer{};
  b->blockBytes = (uint32_t)blockBytes;
  b->refCount = 1;
  b->totalBytes = bytes;
  b->Data()[bytes] = 0;
  b->Data()[bytes + 1] = 0;
  b->Data()[bytes + 2] = 0;
  return b;
}

void BufferRelease(FileBuffer* b) {
  if (b && --b->refCount == 0) {
    ASSERT(b->op == OP_READY && !b->lockCount);
    SparePut(b);
  }
}

// Empties a buffer whose data proved corrupt (its block stays as it is).
void BufferMarkCorrupt(FileBuffer* b) {
  b->totalBytes = 0;
  b->extraBytes = 0;
  b->result = 1;
  b->Data()[0] = 0;
  b->Data()[1] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Objects

struct CExeFile {
  wchar_t* name = nullptr;
  int refCount = 1;
  ExeFile* conn = nullptr;
  unsigned openError = 0;
  int kind = KIND_LOOSE;
  uint64_t time = 0;
  uint64_t size = 0;
  int ioCount = 0;        // requests in flight that hold a reference
  int handles = 1;        // callers' references
  bool ioFailed = false;  // a write failed since the last flush or notification
  uint32_t lastKey = 0;

  virtual ~CExeFile();
  virtual void Completion(unsigned kind, bool succeeded) { (void)kind, (void)succeeded; }
};

struct CExeFileConn : CExeFile {
  FileBuffer* buffer = nullptr;
  std::vector<FileBuffer*> writeQueue;
  uint64_t greatestEnd = 0;
  uint64_t logicalSize = 0;
  int writeCount = 0;
  ~CExeFileConn() override;
  void Completion(unsigned kind, bool succeeded) override;
};

struct CExeStreamRecord {
  int refCount = 1;
  bool set = false;
  uint32_t uniqueId = 0;
  CExeFileArchive* archive = nullptr;
  uint32_t fileId = 0;
  unsigned stream = 0;
  FileBuffer* buffer = nullptr;
};

struct CExeFileArchive : CExeFile {
  CExeStreamRecord* activeFile = nullptr;
  CArchive* engine = nullptr;
  unsigned flags = 0;
  bool modified = false;
  std::map<uint32_t, CExeStreamRecord*> records;
  // Ids whose stream 0 proved corrupt when read, oldest first, each once,
  // until the file client takes them to download them again.
  std::vector<uint32_t> corruptIds;
  ~CExeFileArchive() override;
  void Completion(unsigned kind, bool succeeded) override;
};

void RecordRelease(CExeStreamRecord* r);

namespace {

// Built once and never destroyed: requests may still complete on a worker
// while static destructors run at exit.
std::vector<CExeFile*>& s_files = *new std::vector<CExeFile*>;  // open disk files

// A request in flight: the 32-bit completion value names it here.
struct Pending {
  FileBuffer* buffer;  // read or write of a buffer, or none
  CExeFile* owner;     // referenced while the request is in flight
  CExeStreamRecord* record;  // owner of an archive stream read or write
  uint32_t bytes;
  bool context;        // flush or notification of the owner
};
std::map<uint32_t, Pending>& s_pending = *new std::map<uint32_t, Pending>;
uint32_t s_nextValue = 1;

void FileAddRef(CExeFile* f) { ++f->refCount; }
void FileRelease(CExeFile* f) {
  if (--f->refCount == 0)
    delete f;
}
void RecordAddRef(CExeStreamRecord* r) { ++r->refCount; }

void ThrottleWait() {
  for (unsigned ms = 0; s_throttle && s_bytesInFlight >= s_throttle; ms = 1) {
    CritSectLeave(&s_lock);
    ExeSleep(ms);
    CritSectEnter(&s_lock);
  }
}

uint32_t NewValue(const Pending& p) {
  uint32_t value = s_nextValue++;
  if (!s_nextValue)
    s_nextValue = 1;
  s_pending[value] = p;
  return value;
}

// The owner's reference for requests in flight.
void IoBegin(CExeFile* owner) {
  if (owner->ioCount++ == 0)
    FileAddRef(owner);
}
void IoEnd(CExeFile* owner) {
  if (--owner->ioCount == 0)
    FileRelease(owner);
}

// Starts a read or write of the buffer's bytes on the owner's file.
void IssueIo(CExeFile* owner, CExeStreamRecord* record, FileBuffer* b, uint64_t offset, uint32_t bytes, bool write) {
  if (write)
    ASSERT(b->op == OP_READY && !b->crc && bytes <= b->totalBytes && bytes);
  else
    ASSERT(b->op == OP_READY && bytes == b->totalBytes && bytes);
  ++b->refCount;
  IoBegin(owner);
  if (record)
    RecordAddRef(record);
  s_bytesInFlight += bytes;
  b->result = 0;
  b->op = write ? OP_WRITING : OP_READING;
  b->ioFile = owner->conn;
  uint32_t value = NewValue({b, owner, record, bytes, false});
  b->ioKey = write ? ExeFileWrite(owner->conn, offset, b->Data(), bytes, EXE_FILE_NOTIFY, value)
                   : ExeFileRead(owner->conn, offset, b->Data(), bytes, EXE_FILE_NOTIFY, value);
  ASSERT(b->ioKey);
  owner->lastKey = b->ioKey;
}

void IssueRead(CExeFile* owner, CExeStreamRecord* record, FileBuffer* b, uint64_t offset, uint32_t bytes) {
  IssueIo(owner, record, b, offset, bytes, false);
}

void IssueWrite(CExeFile* owner, CExeStreamRecord* record, FileBuffer* b, uint64_t offset, uint32_t bytes) {
  IssueIo(owner, record, b, offset, bytes, true);
}

// Waits, without the lock, until the buffer's request has completed.
void WaitForBuffer(FileBuffer* b) {
  ++b->refCount;
  while (b->op != OP_READY) {
    ExeFile* file = b->ioFile;
    uint32_t key = b->ioKey;
    CritSectLeave(&s_lock);
    ExeFileWait(file, key, kNoWait);
    CritSectEnter(&s_lock);
    if (b->op != OP_READY) {
      // Finished, but its completion has not taken the lock yet.
      CritSectLeave(&s_lock);
      ExeSleep(1);
      CritSectEnter(&s_lock);
    }
  }
  BufferRelease(b);
}

void NotifyProc(ExeFile*, unsigned kind, ExeFileRequest* request, void*) {
  CCritSectScope scope(&s_lock);
  auto it = s_pending.find(request->value);
  ASSERT(it != s_pending.end());
  Pending p = it->second;
  s_pending.erase(it);
  bool succeeded = request->result == FILE_SUCCESS;
  if (p.context) {
    p.owner->Completion(kind, succeeded && !p.owner->ioFailed);
    p.owner->ioFailed = false;
    IoEnd(p.owner);
    return;
  }
  FileBuffer* b = p.buffer;
  ASSERT(b->op == (kind == NOTIFY_FILE_READ ? OP_READING : OP_WRITING));
  b->op = OP_READY;
  b->ioFile = nullptr;
  b->ioKey = 0;
  s_bytesInFlight -= p.bytes;
  if (kind == NOTIFY_FILE_READ) {
    if (!succeeded || request->transferred != p.bytes) {
      BufferMarkCorrupt(b);
    } else if (b->crc && CrcCompute(0, b->Data(), b->totalBytes) != b->crc) {
      BufferMarkCorrupt(b);
    }
    b->crc = 0;
  } else if (!succeeded || request->transferred != p.bytes) {
    p.owner->ioFailed = true;
    LogMsg(2, "File write of %u bytes failed (%u)", p.bytes, request->result);
  }
  p.owner->Completion(kind, succeeded);
  if (p.record)
    RecordRelease(p.record);
  BufferRelease(b);
  IoEnd(p.owner);
}

// Waits, without the lock, until no request of the file is in flight.
void WaitForFileIo(CExeFile* f) {
  while (f->ioCount > 0) {
    uint32_t key = f->lastKey;
    ExeFile* conn = f->conn;
    CritSectLeave(&s_lock);
    ExeFileWait(conn, key, kNoWait);
    ExeSleep(1);
    CritSectEnter(&s_lock);
  }
}

CExeFile* FindFile(const wchar_t* fullPath) {
  for (CExeFile* f : s_files) {
    if (!StrCmpI(f->name, fullPath))
      return f;
  }
  return nullptr;
}

// Finds or opens the disk file; a new one is made by `make`.
template <typename T>
T* FindOrOpen(const wchar_t* fullPath, unsigned flags, int kind, unsigned* error, bool* isNew) {
  *isNew = false;
  CExeFile* f = FindFile(fullPath);
  if (f) {
    if (f->kind != kind) {
      *error = FILE_ERROR_OPEN_CONFLICT;
      return nullptr;
    }
    if ((flags & FILE_OPEN_WRITE) && f->openError) {
      *error = f->openError;
      return nullptr;
    }
    FileAddRef(f);
    ++f->handles;
    return static_cast<T*>(f);
  }
  unsigned exeFlags = 0;
  if (flags & FILE_OPEN_WRITE)
    exeFlags |= EXE_FILE_OPEN_WRITE;
  else if (flags & FILE_OPEN_SHARED)
    exeFlags |= EXE_FILE_OPEN_READ_ONLY;
  unsigned openError = 0;
  uint64_t size = 0, time = 0;
  ExeFile* conn = ExeFileOpen(fullPath, NotifyProc, &openError, exeFlags, 0, nullptr, &size, &time);
  if (!conn) {
    *error = openError ? openError : FILE_ERROR_INVALID;
    return nullptr;
  }
  T* t = new T;
  unsigned chars = StrLen(fullPath) + 1;
  t->name = (wchar_t*)ALLOC(chars * sizeof(wchar_t));
  StrCopy(t->name, fullPath, chars);
  t->conn = conn;
  t->openError = openError;
  t->kind = kind;
  t->size = size;
  t->time = time;
  s_files.push_back(t);
  *isNew = true;
  return t;
}

}  // namespace

CExeFile::~CExeFile() {
  for (size_t i = 0; i < s_files.size(); ++i) {
    if (s_files[i] == this) {
      s_files.erase(s_files.begin() + (long)i);
      break;
    }
  }
  FREE(name);
}

// ---------------------------------------------------------------------------
// Loose files

CExeFileConn::~CExeFileConn() {
  BufferRelease(buffer);
  for (FileBuffer* b : writeQueue)
    BufferRelease(b);
  ExeFileClose(conn, logicalSize < greatestEnd ? logicalSize : IO_FILE_DONT_TRUNCATE);
}

void CExeFileConn::Completion(unsigned kind, bool) {
  if (kind != NOTIFY_FILE_WRITE)
    return;
  --writeCount;
  if (!writeQueue.empty()) {
    FileBuffer* next = writeQueue.front();
    writeQueue.erase(writeQueue.begin());
    ++writeCount;
    greatestEnd = std::max<uint64_t>(greatestEnd, next->totalBytes);
    IssueWrite(this, nullptr, next, 0, next->totalBytes);
    BufferRelease(next);
  }
}

CExeFileConn* ExeDiskFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error) {
  ASSERT(fullPath && error);
  CCritSectScope scope(&s_lock);
  ThrottleWait();
  bool isNew;
  CExeFileConn* f = FindOrOpen<CExeFileConn>(fullPath, flags, KIND_LOOSE, error, &isNew);
  if (!f)
    return nullptr;
  if (isNew) {
    f->greatestEnd = f->logicalSize = f->size;
  }
  if ((flags & FILE_OPEN_READ) && !f->buffer) {
    // A file too large for one buffer cannot be read whole.
    if (f->size >= ARCHIVE_MAX_PIECE_BYTES) {
      --f->handles;  // this caller's, taken by the open
      FileRelease(f);
      *error = FILE_ERROR_TOO_LARGE;
      return nullptr;
    }
    f->buffer = BufferNew((uint32_t)f->size);
    if (f->size)
      IssueRead(f, nullptr, f->buffer, 0, (uint32_t)f->size);
  }
  return f;
}

const void* ExeDiskFileReadAll(CExeFileConn* f, uint32_t* bytes) {
  CCritSectScope scope(&s_lock);
  FileBuffer* b = f->buffer;
  ASSERT(b);
  if (b->lockCount++ == 0)
    ++b->refCount;
  WaitForBuffer(b);
  *bytes = b->totalBytes;
  return b->Data();
}

bool ExeDiskFileIsReadComplete(CExeFileConn* f) {
  CCritSectScope scope(&s_lock);
  return !f->buffer || f->buffer->op != OP_READING;
}

void ExeDiskFileWriteAll(CExeFileConn* f, const void* data, uint32_t bytes) {
  ASSERT(data || !bytes);
  CCritSectScope scope(&s_lock);
  ThrottleWait();
  BufferRelease(f->buffer);
  FileBuffer* b = BufferNew(bytes);
  if (bytes)
    MemCopy(b->Data(), data, bytes);
  f->buffer = b;
  if (bytes) {
    if (!f->writeCount && f->writeQueue.empty()) {
      ++f->writeCount;
      f->greatestEnd = std::max<uint64_t>(f->greatestEnd, bytes);
      IssueWrite(f, nullptr, b, 0, bytes);
    } else {
      ++b->refCount;
      f->writeQueue.push_back(b);
    }
  }
  f->logicalSize = bytes;
}

uint64_t ExeDiskFileGetTime(CExeFileConn* f) { return f->time; }

void ExeDiskFileRelease(CExeFileConn* f) {
  CCritSectScope scope(&s_lock);
  // The last caller: let the writes finish so the file is cut and closed on
  // this thread and is complete on disk when this returns.
  if (--f->handles == 0 && ExeCanWait())
    WaitForFileIo(f);
  FileRelease(f);
}

bool ExeDiskFileDelete(const wchar_t* fullPath, unsigned* error) {
  CCritSectScope scope(&s_lock);
  if (FindFile(fullPath)) {
    *error = FILE_ERROR_OPEN_CONFLICT;
    return false;
  }
  if (ExeFileDelete(fullPath))
    return true;
  *error = FILE_ERROR_DELETE;
  return false;
}

// ---------------------------------------------------------------------------
// Buffers

void ExeFileBufferRelease(const void* data) {
  ASSERT(data);
  CCritSectScope scope(&s_lock);
  FileBuffer* b = BufferOf(data);
  ASSERT(b->lockCount > 0);
  if (--b->lockCount == 0)
    BufferRelease(b);
}

const void* ExeFileTextFromBuffer(const void* data, uint32_t bytes, uint32_t* outBytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (bytes >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    *outBytes = bytes;
    return data;
  }
  CCritSectScope scope(&s_lock);
  FileBuffer* b;
  if (bytes >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    b = BufferNew(bytes);
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
      b->Data()[i] = p[i + 1];
      b->Data()[i + 1] = p[i];
    }
    if (bytes & 1)
      b->Data()[bytes - 1] = p[bytes - 1];
  } else {
    // ANSI text in the system code page. No code page makes more than one
    // UTF-16 unit of a byte, so the mark and one unit per byte bound the
    // text; each conversion is given only the room that is left. The pieces
    // between zero bytes are converted one by one, a zero byte staying a
    // zero unit. Text too long to convert in one buffer is refused as empty.
    if (bytes > (ARCHIVE_MAX_PIECE_BYTES - 2) / 2) {
      LogMsg(2, "Text file of %u bytes is too large to convert", bytes);
      bytes = 0;
    }
    b = BufferNew(2 * bytes + 2);
    wchar_t* wide = (wchar_t*)ALLOC(((size_t)bytes + 1) * sizeof(wchar_t));
    uint32_t units = 0;
    for (uint32_t at = 0; at < bytes && units < bytes;) {
      if (!p[at]) {
        wide[units++] = 0;
        ++at;
        continue;
      }
      uint32_t len = 0;
      while (at + len < bytes && p[at + len])
        ++len;
      // The data end with two zero bytes: every piece is terminated.
      units += OsStrToWide(wide + units, reinterpret_cast<const char*>(p + at), bytes - units + 1);
      at += len;
    }
    uint8_t* out = b->Data();
    out[0] = 0xFF;
    out[1] = 0xFE;
    for (uint32_t i = 0; i < units; ++i) {
      out[2 + 2 * i] = (uint8_t)((unsigned)wide[i] & 0xFF);
      out[3 + 2 * i] = (uint8_t)(((unsigned)wide[i] >> 8) & 0xFF);
    }
    FREE(wide);
    b->totalBytes = 2 + 2 * units;
    out[b->totalBytes] = 0;
    out[b->totalBytes + 1] = 0;
  }
  b->lockCount = 1;
  FileBuffer* old = BufferOf(data);
  if (--old->lockCount == 0)
    BufferRelease(old);
  *outBytes = b->totalBytes;
  return b->Data();
}

void ExeFileSetThrottle(uint64_t bytes) {
  CCritSectScope scope(&s_lock);
  s_throttle = bytes;
}

// ---------------------------------------------------------------------------
// The archive

namespace {

CExeFileArchive* ArchiveOf(void* user) { return static_cast<CExeFileArchive*>(user); }

bool IoReadNow(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
  if (!bytes)
    return true;
  ExeFileStatus status{};
  ExeFileRead(ArchiveOf(user)->conn, offset, buffer, bytes, EXE_FILE_IMMEDIATE, 0, &status);
  return status.result == FILE_SUCCESS;
}

bool IoReadAsync(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
  CExeFileArchive* a = ArchiveOf(user);
  CExeStreamRecord* r = a->activeFile;
  ASSERT(r && r->buffer->Data() == buffer);
  IssueRead(a, r, r->buffer, offset, bytes);
  return true;
}

bool IoWriteNow(void* user, uint64_t offset, const void* data, uint32_t bytes) {
  ExeFileStatus status{};
  ExeFileWrite(ArchiveOf(user)->conn, offset, data, bytes, EXE_FILE_IMMEDIATE, 0, &status);
  return status.result == FILE_SUCCESS && status.transferred == bytes;
}

bool IoWriteAsync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
  CExeFileArchive* a = ArchiveOf(user);
  CExeStreamRecord* r = a->activeFile;
  if (r && r->buffer && r->buffer->Data() == data) {
    IssueWrite(a, r, r->buffer, offset, bytes);
  } else {
    FileBuffer* b = BufferNew(bytes);
    MemCopy(b->Data(), data, bytes);
    IssueWrite(a, nullptr, b, offset, bytes);
    BufferRelease(b);
  }
  return true;
}

bool IoFlush(void* user) {
  CExeFileArchive* a = ArchiveOf(user);
  IoBegin(a);
  a->lastKey = ExeFileFlush(a->conn, IO_FILE_DONT_TRUNCATE, true, NewValue({nullptr, a, nullptr, 0, true}));
  return true;
}

bool IoNotify(void* user) {
  CExeFileArchive* a = ArchiveOf(user);
  IoBegin(a);
  a->lastKey = ExeFileQueueNotify(a->conn, true, NewValue({nullptr, a, nullptr, 0, true}));
  return true;
}

const ArchiveIo s_ioWritable = {IoReadNow, IoReadAsync, IoWriteNow, IoWriteAsync, IoFlush, IoNotify};
const ArchiveIo s_ioReadOnly = {IoReadNow, IoReadAsync, nullptr, nullptr, nullptr, nullptr};

void RecordDetach(CExeStreamRecord* r) {
  if (!r->set)
    return;
  r->archive->records.erase(r->uniqueId);
  r->set = false;
}

// Records whose entries a delete or link freed leave the table; handles that
// hold them keep their data.
void DetachFreedRecords(CExeFileArchive* a) {
  std::vector<CExeStreamRecord*> gone;
  for (auto& [id, r] : a->records) {
    if (!ArchiveEntryInUse(a->engine, id))
      gone.push_back(r);
  }
  for (CExeStreamRecord* r : gone)
    RecordDetach(r);
}

}  // namespace

void RecordRelease(CExeStreamRecord* r) {
  if (--r->refCount)
    return;
  RecordDetach(r);
  BufferRelease(r->buffer);
  CExeFileArchive* a = r->archive;
  delete r;
  FileRelease(a);
}

CExeFileArchive::~CExeFileArchive() {
  if (!records.empty()) {
    for (auto& [id, r] : records)
      LogMsg(3, "File 0x%x:0x%x", r->fileId, r->stream);
    FATAL("Open files");
  }
  bool truncate = engine && (modified || ArchiveWasCommitted(engine));
  uint64_t end = engine ? ArchiveClose(engine) : 0;
  ExeFileClose(conn, truncate ? end : IO_FILE_DONT_TRUNCATE);
}

void CExeFileArchive::Completion(unsigned kind, bool succeeded) {
  if (kind == NOTIFY_FILE_FLUSH || kind == NOTIFY_FILE_QUEUE) {
    if (engine)
      ArchiveWriteStep(engine, kind, succeeded);
  }
}

CExeFileArchive* ExeArchiveOpen(const wchar_t* fullPath, unsigned flags, unsigned* error,
                                ArchiveProgressProc progress, void* progressUser) {
  ASSERT(fullPath && error);
  CCritSectScope scope(&s_lock);
  bool isNew;
  CExeFileArchive* a = FindOrOpen<CExeFileArchive>(fullPath, flags | FILE_OPEN_READ, KIND_ARCHIVE, error, &isNew);
  if (!a || !isNew)
    return a;
  a->flags = flags & FILE_OPEN_WRITE;
  bool writable = (flags & FILE_OPEN_WRITE) && a->openError == FILE_SUCCESS;
  CArchive* engine = nullptr;
  if (!ArchiveOpen(a->size, writable, writable ? &s_ioWritable : &s_ioReadOnly, progress, progressUser, a,
                   &engine)) {
    FileRelease(a);
    *error = FILE_ERROR_NO_ARCHIVE;
    return nullptr;
  }
  a->engine = engine;
  return a;
}

void ExeArchiveAddRef(CExeFileArchive* a) {
  CCritSectScope scope(&s_lock);
  FileAddRef(a);
  ++a->handles;
}

void ExeArchiveRelease(CExeFileArchive* a) {
  CCritSectScope scope(&s_lock);
  // The last caller's reference: what is not yet committed is committed now
  // (auto-commit off must not drop changes), and the commit is waited for.
  if (--a->handles == 0) {
    if (ArchiveNeedsCommit(a->engine))
      ArchiveSetAutoCommit(a->engine, true);
    if (ExeCanWait())
      WaitForFileIo(a);
  }
  FileRelease(a);
}

void ExeArchiveFlush(CExeFileArchive* a) {
  CCritSectScope scope(&s_lock);
  WaitForFileIo(a);
}

unsigned ExeArchiveGetFlags(CExeFileArchive* a) {
  return FILE_OPEN_READ | (a->engine && ArchiveIsWritable(a->engine) ? a->flags : 0);
}
uint64_t ExeArchiveGetTime(CExeFileArchive* a) { return a->time; }

bool ExeArchiveHasFailed(CExeFileArchive* a) {
  CCritSectScope scope(&s_lock);
  return ArchiveHasFailed(a->engine);
}

bool ExeArchiveStreamOpen(CExeFileArchive* a, uint32_t fileId, unsigned stream, unsigned flags,
                          CExeStreamRecord** record) {
  CCritSectScope scope(&s_lock);
  ASSERT(!*record);
  if (!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)))
    return ArchiveStreamExists(a->engine, fileId, stream) != 0;
  if (!(flags & FILE_OPEN_READ))
    return true;
  ThrottleWait();
  uint32_t index, bytes, extraBytes;
  if (!ArchiveOpenStream(a->engine, fileId, stream, &index, &bytes, &extraBytes))
    return (flags & FILE_OPEN_WRITE) != 0;
  auto it = a->records.find(index);
  if (it != a->records.end()) {
    RecordAddRef(it->second);
    *record = it->second;
    return true;
  }
  CExeStreamRecord* r = new CExeStreamRecord;
  r->set = true;
  r->uniqueId = index;
  r->archive = a;
  FileAddRef(a);
  r->fileId = fileId;
  r->stream = stream;
  a->records[index] = r;
  if (bytes > ARCHIVE_MAX_PIECE_BYTES) {
    // Larger than any stream this program writes or reads whole.
    r->buffer = BufferNew(0);
    r->buffer->result = 1;
  } else {
    r->buffer = BufferNew(bytes);
    r->buffer->extraBytes = extraBytes;
    if (bytes) {
      a->activeFile = r;
      uint32_t crc;
      ArchiveReadStream(a->engine, index, r->buffer->Data(), &crc);
      a->activeFile = nullptr;
      // The CRC is checked when the read completes (set after issue, under the lock).
      r->buffer->crc = crc;
    }
  }
  *record = r;
  return true;
}

namespace {

const void* Corrupt(CExeFileArchive* a, CExeStreamRecord* r, FileBuffer* b, uint32_t* bytes) {
  LogMsg(2, "File 0x%x stream 0x%x is corrupt", r->fileId, r->stream);
  BufferMarkCorrupt(b);
  // Bounded: a damaged archive must not grow the list without end.
  constexpr size_t kMaxCorruptIds = 1024;
  std::vector<uint32_t>& ids = a->corruptIds;
  if (r->stream == 0 && ids.size() < kMaxCorruptIds && std::find(ids.begin(), ids.end(), r->fileId) == ids.end())
    ids.push_back(r->fileId);
  if (a->engine && ArchiveIsWritable(a->engine))
    ArchiveMarkVerify(a->engine);
  *bytes = 0;
  return b->Data();
}

}  // namespace

const void* ExeArchiveStreamReadAll(CExeFileArchive* a, CExeStreamRecord* r, uint32_t* bytes) {
  CCritSectScope scope(&s_lock);
  if (!r) {
    // Opened for reading and writing while absent, nothing written yet: a
    // finished read of 0 bytes.
    FileBuffer* empty = BufferNew(0);
    empty->lockCount = 1;
    *bytes = 0;
    return empty->Data();
  }
  FileBuffer* b;
  for (;;) {
    b = r->buffer;
    if (b->lockCount++ == 0)
      ++b->refCount;
    WaitForBuffer(b);
    if (b == r->buffer)
      break;
    if (--b->lockCount == 0)
      BufferRelease(b);
  }
  if (b->result == 1)
    return Corrupt(a, r, b, bytes);
  if (!b->extraBytes) {
    *bytes = b->totalBytes;
    return b->Data();
  }
  bool hasSize;
  uint32_t size;
  uint32_t content = b->totalBytes - b->extraBytes;
  if (b->extraBytes > b->totalBytes ||
      !ArchiveParseTrailer(b->Data() + content, b->extraBytes, &hasSize, &size))
    return Corrupt(a, r, b, bytes);
  if (!hasSize) {
    *bytes = content;
    return b->Data();
  }
  // Sizes come from the disk: bound them before they reach an allocation.
  if (size > ARCHIVE_MAX_PIECE_BYTES || content > size)
    return Corrupt(a, r, b, bytes);
  FileBuffer* expanded = BufferNew(size);
  if (size && !CmpDecompress(expanded->Data(), size, b->Data(), content, nullptr, 0)) {
    BufferRelease(expanded);
    return Corrupt(a, r, b, bytes);
  }
  if (--b->lockCount == 0)
    BufferRelease(b);
  BufferRelease(r->buffer);
  r->buffer = expanded;
  expanded->lockCount = 1;
  ++expanded->refCount;
  *bytes = size;
  return expanded->Data();
}

bool ExeArchiveStreamReadStored(CExeFileArchive*, CExeStreamRecord* r, const void** data, uint32_t* bytes,
                                uint32_t* extraBytes) {
  CCritSectScope scope(&s_lock);
  FileBuffer* b = r->buffer;
  if (b->lockCount++ == 0)
    ++b->refCount;
  WaitForBuffer(b);
  *data = b->Data();
  *bytes = b->totalBytes;
  *extraBytes = b->extraBytes;
  return b->result != 1 && b->extraBytes <= b->totalBytes;
}

bool ExeArchiveStreamIsReadComplete(CExeFileArchive*, CExeStreamRecord* r) {
  CCritSectScope scope(&s_lock);
  return !r || r->buffer->op != OP_READING;
}

namespace {

// Stores the buffer through the record; the record may change to the one
// already open for the entry written.
bool StoreThroughRecord(CExeFileArchive* a, uint32_t fileId, unsigned stream, FileBuffer* b,
                        CExeStreamRecord** record) {
  CExeStreamRecord* r = *record;
  BufferRelease(r->buffer);
  r->buffer = b;
  a->activeFile = r;
  uint32_t index = ArchiveWriteStream(a->engine, fileId, stream, b->Data(), b->totalBytes, b->extraBytes);
  a->activeFile = nullptr;
  DetachFreedRecords(a);
  if (!index)
    return false;
  if (r->set && r->uniqueId == index)
    return true;
  RecordDetach(r);
  auto it = a->records.find(index);
  if (it == a->records.end()) {
    r->set = true;
    r->uniqueId = index;
    r->fileId = fileId;
    r->stream = stream;
    a->records[index] = r;
    return true;
  }
  // Another handle has the entry open: share its record.
  CExeStreamRecord* shared = it->second;
  ++b->refCount;
  BufferRelease(shared->buffer);
  shared->buffer = b;
  RecordAddRef(shared);
  RecordRelease(r);
  *record = shared;
  return true;
}

}  // namespace

bool ExeArchiveStreamWriteAll(CExeFileArchive* a, uint32_t fileId, unsigned stream, const void* data,
                              uint32_t bytes, unsigned storeFlags, CExeStreamRecord** record) {
  ASSERT(data || !bytes);
  CCritSectScope scope(&s_lock);
  ThrottleWait();
  if (ArchiveHasFailed(a->engine))
    return false;
  a->modified = true;
  if (!*record) {
    uint32_t index = ArchiveStreamExists(a->engine, fileId, stream);
    auto it = index ? a->records.find(index) : a->records.end();
    if (it != a->records.end()) {
      RecordAddRef(it->second);
      *record = it->second;
    } else {
      CExeStreamRecord* r = new CExeStreamRecord;
      r->archive = a;
      FileAddRef(a);
      r->fileId = fileId;
      r->stream = stream;
      *record = r;
    }
  }
  FileBuffer* b = BufferNew(bytes);
  if (!(storeFlags & STORE_UNCOMPRESSED) && bytes > TRAILER_SIZE_RECORD_BYTES) {
    uint32_t stored = bytes;
    CmpCompress(b->Data(), &stored, data, bytes, nullptr, 0, 0);
    if (stored >= bytes || bytes - stored < TRAILER_SIZE_RECORD_BYTES) {
      MemCopy(b->Data(), data, bytes);
    } else {
      uint8_t* t = b->Data() + stored;
      t[0] = 8, t[1] = 0, t[2] = 0x01, t[3] = 0x80;
      for (int i = 0; i < 4; ++i)
        t[4 + i] = (uint8_t)(bytes >> (8 * i));
      b->totalBytes = stored + TRAILER_SIZE_RECORD_BYTES;
      b->extraBytes = TRAILER_SIZE_RECORD_BYTES;
      b->Data()[b->totalBytes] = 0;
      b->Data()[b->totalBytes + 1] = 0;
    }
  } else if (bytes) {
    MemCopy(b->Data(), data, bytes);
  }
  return StoreThroughRecord(a, fileId, stream, b, record);
}

bool ExeArchiveStreamWriteStored(CExeFileArchive* a, uint32_t fileId, unsigned stream, const void* data,
                                 uint32_t bytes, uint32_t extraBytes) {
  CCritSectScope scope(&s_lock);
  if (ArchiveHasFailed(a->engine))
    return false;
  a->modified = true;
  CExeStreamRecord* r = new CExeStreamRecord;
  r->archive = a;
  FileAddRef(a);
  FileBuffer* b = BufferNew(bytes);
  if (bytes)
    MemCopy(b->Data(), data, bytes);
  b->extraBytes = extraBytes;
  bool ok = StoreThroughRecord(a, fileId, stream, b, &r);
  RecordRelease(r);
  return ok;
}

void ExeArchiveStreamClose(CExeFileArchive*, CExeStreamRecord** record) {
  CCritSectScope scope(&s_lock);
  if (*record) {
    RecordRelease(*record);
    *record = nullptr;
  }
}

bool ExeArchiveFileExists(CExeFileArchive* a, uint32_t fileId, unsigned stream) {
  CCritSectScope scope(&s_lock);
  return ArchiveStreamExists(a->engine, fileId, stream) != 0;
}

bool ExeArchiveDeleteFile(CExeFileArchive* a, uint32_t fileId) {
  CCritSectScope scope(&s_lock);
  ThrottleWait();
  a->modified = true;
  bool done = ArchiveDelete(a->engine, fileId);
  DetachFreedRecords(a);
  return done;
}

bool ExeArchiveLinkFile(CExeFileArchive* a, uint32_t linkFileId, uint32_t existingFileId) {
  CCritSectScope scope(&s_lock);
  ThrottleWait();
  a->modified = true;
  bool done = ArchiveLink(a->engine, linkFileId, existingFileId);
  DetachFreedRecords(a);
  return done;
}

void ExeArchiveTakeCorrupt(CExeFileArchive* a, std::vector<uint32_t>* fileIds) {
  CCritSectScope scope(&s_lock);
  fileIds->insert(fileIds->end(), a->corruptIds.begin(), a->corruptIds.end());
  a->corruptIds.clear();
}

bool ExeArchiveGetIdRange(CExeFileArchive* a, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
  CCritSectScope scope(&s_lock);
  return ArchiveGetIdRange(a->engine, fileId, lowest, highest);
}

void ExeArchiveSetAutoCommit(CExeFileArchive* a, bool on) {
  CCritSectScope scope(&s_lock);
  if (ArchiveIsWritable(a->engine))
    ArchiveSetAutoCommit(a->engine, on);
}

void ExeArchiveEnumerate(CExeFileArchive* a, std::vector<ArchiveEnumRecord>* records) {
  CCritSectScope scope(&s_lock);
  ArchiveEnumerate(a->engine, records);
}
