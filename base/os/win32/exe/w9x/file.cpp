// Files on Win32: disk files opened through the platform table, read, written,
// flushed and truncated at once or as work items that a worker performs in
// queue order per file, each request with a result its caller can see.
#include "base/os/win32/exe/w9x/w9x.h"

#include <cstdlib>

#include "base/os/heap.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

// The file layer's fatal-exit note, when linked in.
extern void FileNoteFatalExit() __attribute__((weak));

namespace {

// One queued request, allocated zeroed by Queue and freed through FreeRequest. The record is part
// of this block, so a completion procedure that needs it later has to copy it.
struct W9xFileRequest {
  unsigned       kind;
  bool           notify;
  ExeFileRequest record;  // what the completion procedure sees
};

// The object behind an ExeFile pointer. It owns the handle and is reference counted: W9xFileClose
// drops the opener's reference, and the object may outlive that call while a worker still needs
// it.
class CW9xFileOp : public CW9xAsyncOp {
 public:
  CW9xFileOp(HANDLE handle, ExeFileNotifyProc proc, void* param) : m_handle(handle), m_proc(proc), m_param(param) {
    CritSectInit(&m_lock);
  }
  ~CW9xFileOp() override {
    ASSERT(!m_refCount);
    // W9xFileClose may have closed the handle already and left INVALID_HANDLE_VALUE. Otherwise
    // requests were pending at the close, and the handle goes with the last reference.
    if (m_handle != INVALID_HANDLE_VALUE)
      CloseHandle(m_handle);
    CritSectDestroy(&m_lock);
  }
  void Run(void* request, CCritSect* workerLock, uint32_t key) override;
  void FreeRequest(void* request) override { FREE(request); }

  // Taken inside the worker lock by both Run and W9xFileClose; taking them in the opposite order
  // could deadlock.
  CCritSect         m_lock;  // the file lock: serialises the requests on this file
  HANDLE            m_handle;
  ExeFileNotifyProc m_proc;
  void*             m_param;
};

}  // namespace

// A Win32 error code that W9xFileWrite reports instead of writing; 0 lets writes through. It
// applies to every file, for immediate and queued writes alike.
static volatile LONG s_writeFault;

void W9xFileSetWriteFault(unsigned error) { InterlockedExchange(&s_writeFault, (LONG)error); }

// ExeFile is only an opaque name for CW9xFileOp: these two casts undo each other, so Op accepts
// nothing but pointers that came from File.
static CW9xFileOp* Op(ExeFile* file) { return reinterpret_cast<CW9xFileOp*>(file); }
static ExeFile* File(CW9xFileOp* op) { return reinterpret_cast<ExeFile*>(op); }

// The offset becomes signed, so values from 0x8000000000000000 up turn negative and the system
// refuses them; callers report that as a failed request.
static bool Seek(HANDLE handle, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = (LONGLONG)offset;
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

// Leaves the file pointer at the new end, which does not disturb later reads and writes because
// each seeks first. A size beyond the current end extends the file.
static bool Truncate(HANDLE handle, uint64_t size) {
  ASSERT(size != IO_FILE_DONT_TRUNCATE);
  return Seek(handle, size) && SetEndOfFile(handle);
}

[[noreturn]] static void DiskFull() {
  MessageBoxW(nullptr, L"Disk full!", L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  // The function is a weak symbol, so its address is null in a program that does not link the file
  // layer.
  if (FileNoteFatalExit)
    FileNoteFatalExit();
  else
    ExeHeapSkipLeakReport();
  exit(1);
}

// Reads at the offset; a read past the end succeeds with the rest zeroed.
static void W9xFileRead(HANDLE handle, uint64_t offset, void* buffer, uint32_t bytes, ExeFileStatus* status) {
  DWORD read = 0;
  if (Seek(handle, offset) && ReadFile(handle, buffer, bytes, &read, nullptr)) {
    status->result = FILE_SUCCESS;
  } else {
    status->result = ExeErrorFromWin32();
    if (!status->result)
      status->result = FILE_ERROR_INVALID;
    LogMsg(2, "W9xFile: read of %u bytes at %llu failed (%u)", bytes, (unsigned long long)offset, status->result);
  }
  status->transferred = read;
  // Covers both a short read and a failed one, so the buffer never keeps old bytes. With a 10-byte
  // file, 8 bytes at offset 7 give read = 3 and 5 zeroed bytes, with FILE_SUCCESS and transferred
  // = 3.
  if (read < bytes)
    MemZero(static_cast<uint8_t*>(buffer) + read, bytes - read);
}

// Writes at the offset; a full disk ends the program.
static void W9xFileWrite(HANDLE handle, uint64_t offset, const void* buffer, uint32_t bytes, ExeFileStatus* status) {
  DWORD written = 0;
  bool ok = Seek(handle, offset);
  if (ok) {
    // The fault is set as the thread's last error, so it takes the same path as a real failure:
    // ERROR_DISK_FULL ends the program, while ERROR_ACCESS_DENIED comes back as the result with 0
    // bytes transferred.
    if (LONG fault = s_writeFault) {
      SetLastError((DWORD)fault);
      ok = false;
    } else {
      ok = WriteFile(handle, buffer, bytes, &written, nullptr) != 0;
    }
  }
  if (!ok && GetLastError() == ERROR_DISK_FULL)
    DiskFull();
  status->transferred = written;
  if (ok && written == bytes) {
    status->result = FILE_SUCCESS;
    return;
  }
  // A write that succeeds but stores fewer bytes than asked sets no error code, so it gets
  // FILE_ERROR_INVALID. The check below does the same for an error that maps to 0, so a failure
  // never looks like FILE_SUCCESS.
  status->result = ok ? FILE_ERROR_INVALID : ExeErrorFromWin32();
  if (!status->result)
    status->result = FILE_ERROR_INVALID;
  LogMsg(2, "W9xFile: write of %u bytes at %llu failed (%u)", bytes, (unsigned long long)offset, status->result);
}

// Entered with the worker lock held and returns with it released. The request is performed under
// the file lock, and the outcome is then copied to the record for the completion procedure.
void CW9xFileOp::Run(void* request, CCritSect* workerLock, uint32_t key) {
  W9xFileRequest* req = static_cast<W9xFileRequest*>(request);
  ExeFileRequest& rec = req->record;
  CritSectEnter(&m_lock);      // file lock, taken while the worker lock is held...
  CritSectLeave(workerLock);   // ...then the worker lock is released: requests start in queue order
  ExeFileStatus status{FILE_SUCCESS, 0};
  switch (req->kind) {
    case NOTIFY_FILE_FLUSH:
      // The cut comes before the flush so that the new size is flushed too; if the cut fails, no
      // flush is tried.
      if (rec.truncateSize != IO_FILE_DONT_TRUNCATE && !Truncate(m_handle, rec.truncateSize))
        status.result = ExeErrorFromWin32();
      else if (!FlushFileBuffers(m_handle))
        status.result = ExeErrorFromWin32();
      if (status.result)
        LogMsg(2, "W9xFile: flush failed (%u)", status.result);
      break;
    case NOTIFY_FILE_READ:
      W9xFileRead(m_handle, rec.offset, rec.buffer, rec.bytes, &status);
      break;
    case NOTIFY_FILE_WRITE:
      W9xFileWrite(m_handle, rec.offset, rec.buffer, rec.bytes, &status);
      break;
    // Touches no data: the request exists for its completion, which tells the caller that the
    // queue has reached this point.
    case NOTIFY_FILE_QUEUE:
      break;
    default:
      ASSERT_NO_DEFAULT(req->kind);
  }
  // Released before the completion runs, so W9xFileClose can take the lock and shut the handle
  // while a procedure is still busy. It also means that completions of one file may overlap or
  // finish out of order on different workers.
  CritSectLeave(&m_lock);
  rec.key = key;
  rec.result = status.result;
  rec.transferred = status.transferred;
  if (req->notify)
    m_proc(File(this), req->kind, &rec, m_param);
}

// ---------------------------------------------------------------------------
// Opening

// Steps shared by both opens once a handle exists: disk files only, size and time.
static ExeFile* FinishOpen(HANDLE handle, ExeFileNotifyProc proc, unsigned* error, void* param, uint64_t* size,
                           uint64_t* time) {
  // Takes over the handle: it is closed on every failure here and otherwise belongs to the new
  // object. Devices such as NUL open without error but are reported as not found.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *error = FILE_ERROR_NOT_FOUND;
    CloseHandle(handle);
    return nullptr;
  }
  if (size) {
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(handle, &bytes)) {
      *error = ExeErrorFromWin32();
      CloseHandle(handle);
      return nullptr;
    }
    *size = (uint64_t)bytes.QuadPart;
  }
  if (time) {
    FILETIME written{};
    // If the time cannot be read, the zeroed FILETIME stays and the caller gets 0; the open still
    // succeeds.
    GetFileTime(handle, nullptr, nullptr, &written);
    *time = ((uint64_t)written.dwHighDateTime << 32) | written.dwLowDateTime;
  }
  return File(new CW9xFileOp(handle, proc, param));
}

// Without flags, it tries exclusive read-write access first and falls back to reading. The error
// of the first attempt is kept even when the fallback succeeds, so callers must judge success by
// the returned pointer: a file that another reader holds open gives a valid file together with
// FILE_ERROR_SHARING.
static ExeFile* W9xFileOpen(const wchar_t* path, ExeFileNotifyProc proc, unsigned* error, unsigned flags, unsigned,
                            void* param, uint64_t* size, uint64_t* time) {
  const unsigned both = EXE_FILE_OPEN_WRITE | EXE_FILE_OPEN_READ_ONLY;
  ASSERTMSG((flags & both) != both, "(flags & FLAGS) != FLAGS");
  unsigned firstError;
  if (!(flags & EXE_FILE_OPEN_READ_ONLY)) {
    // Only a write open without EXE_FILE_OPEN_MUST_EXIST creates a missing file. OPEN_ALWAYS keeps
    // the contents of an existing one.
    DWORD disposition =
        (flags & EXE_FILE_OPEN_WRITE) && !(flags & EXE_FILE_OPEN_MUST_EXIST) ? OPEN_ALWAYS : OPEN_EXISTING;
    HANDLE handle = OsCreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *error = FILE_SUCCESS;
      return FinishOpen(handle, proc, error, param, size, time);
    }
    firstError = ExeErrorFromWin32();
  } else {
    // Read-only opens skip the read-write attempt but report the error as if it had met a sharing
    // conflict.
    firstError = FILE_ERROR_SHARING;
  }
  *error = firstError;
  // A caller that asked to write gets no read-only file in its place.
  if (flags & EXE_FILE_OPEN_WRITE)
    return nullptr;
  HANDLE handle = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = ExeErrorFromWin32();
    return nullptr;
  }
  return FinishOpen(handle, proc, error, param, size, time);
}

static ExeFile* W9xFileOpenEx(const wchar_t* path, ExeFileNotifyProc proc, unsigned* error, DWORD access,
                              DWORD disposition, DWORD sharing, DWORD attributes, void* param, uint64_t* size,
                              uint64_t* time) {
  HANDLE handle = OsCreateFile(path, access, sharing, nullptr, disposition, attributes, nullptr);
  *error = ExeErrorFromWin32();
  if (handle == INVALID_HANDLE_VALUE) {
    // A null return must not come with a success code.
    if (!*error)
      *error = FILE_ERROR_INVALID;
    return nullptr;
  }
  return FinishOpen(handle, proc, error, param, size, time);
}

// ---------------------------------------------------------------------------
// Requests

static uint32_t Queue(ExeFile* file, unsigned kind, bool notify, uint32_t value, uint64_t offset, void* buffer,
                      uint32_t bytes, uint64_t truncateSize) {
  // The buffer pointer is stored, not its contents, so the caller keeps the buffer valid until the
  // request has been performed. The returned key is what ExeFileWait takes.
  W9xFileRequest* req = static_cast<W9xFileRequest*>(ALLOCZERO(sizeof(W9xFileRequest)));
  req->kind = kind;
  req->notify = notify;
  req->record.value = value;
  req->record.offset = offset;
  req->record.buffer = buffer;
  req->record.bytes = bytes;
  req->record.truncateSize = truncateSize;
  return W9xWorkQueue(Op(file), req, kind == NOTIFY_FILE_READ);
}

// The ExeFile pointer is finished for the caller after this, but requests queued earlier still run
// and still notify, so the procedure's parameter must outlive them. For example, a queued 8-byte
// write followed by a close with size 5 leaves a 5-byte file.
static void W9xFileClose(ExeFile* file, uint64_t truncateSize) {
  CW9xFileOp* op = Op(file);
  CCritSectScope scope(W9xWorkerLock());  // worker lock: the item lists and the reference
  if (W9xWorkHasPendingItems(op)) {
    // Cut after the requests queued before; the handle closes with the last
    // request.
    if (truncateSize != IO_FILE_DONT_TRUNCATE)
      Queue(file, NOTIFY_FILE_FLUSH, false, 0, 0, nullptr, 0, truncateSize);
  } else {
    // The file lock waits for a running request to finish with the handle.
    CCritSectScope fileScope(&op->m_lock);  // file lock, inside the worker lock
    if (truncateSize != IO_FILE_DONT_TRUNCATE && !Truncate(op->m_handle, truncateSize))
      LogMsg(2, "W9xFile: truncation to %llu failed (%u)", (unsigned long long)truncateSize, ExeErrorFromWin32());
    // No request is queued or using the handle: close it now, not when a
    // worker that has just finished drops its reference, so that the file
    // can be deleted or opened again as soon as this returns.
    CloseHandle(op->m_handle);
    // Keeps the destructor from closing the same handle value again, which the system may have
    // given to another object by then.
    op->m_handle = INVALID_HANDLE_VALUE;
  }
  W9xOpRelease(op);
}

static uint32_t W9xFileReadSlot(ExeFile* file, uint64_t offset, void* buffer, uint32_t bytes, unsigned flags,
                                uint32_t value, ExeFileStatus* status) {
  // Immediate requests run on the calling thread, do not wait behind queued ones, send no
  // notification and return key 0. Queued requests ignore the status argument and deliver their
  // result in the record.
  if (flags & EXE_FILE_IMMEDIATE) {
    ExeFileStatus local;
    W9xFileRead(Op(file)->m_handle, offset, buffer, bytes, status ? status : &local);
    return 0;
  }
  return Queue(file, NOTIFY_FILE_READ, flags & EXE_FILE_NOTIFY, value, offset, buffer, bytes, IO_FILE_DONT_TRUNCATE);
}

static uint32_t W9xFileWriteSlot(ExeFile* file, uint64_t offset, const void* buffer, uint32_t bytes, unsigned flags,
                                 uint32_t value, ExeFileStatus* status) {
  if (flags & EXE_FILE_IMMEDIATE) {
    ExeFileStatus local;
    W9xFileWrite(Op(file)->m_handle, offset, buffer, bytes, status ? status : &local);
    return 0;
  }
  // The record has one buffer field for both directions; a write only reads from it, so dropping
  // const here is harmless.
  return Queue(file, NOTIFY_FILE_WRITE, flags & EXE_FILE_NOTIFY, value, offset, const_cast<void*>(buffer), bytes,
               IO_FILE_DONT_TRUNCATE);
}

static uint32_t W9xFileFlush(ExeFile* file, uint64_t truncateSize, bool notify, uint32_t value) {
  return Queue(file, NOTIFY_FILE_FLUSH, notify, value, 0, nullptr, 0, truncateSize);
}

// The worker performs no file operation for this request, but it keeps its place among the file's
// other requests.
static uint32_t W9xFileQueueNotify(ExeFile* file, bool notify, uint32_t value) {
  return Queue(file, NOTIFY_FILE_QUEUE, notify, value, 0, nullptr, 0, IO_FILE_DONT_TRUNCATE);
}

// Splits the 64-bit value that FinishOpen builds from a FILETIME: 0x100000002 becomes high part 1
// and low part 2. Only the last-write time changes.
static void W9xFileSetTime(ExeFile* file, uint64_t time) {
  FILETIME written;
  written.dwLowDateTime = (DWORD)time;
  written.dwHighDateTime = (DWORD)(time >> 32);
  SetFileTime(Op(file)->m_handle, nullptr, nullptr, &written);
}

static void* W9xIoAlloc(size_t bytes) { return ALLOC(bytes); }
static void  W9xIoFree(void* buffer) { FREE(buffer); }

void W9xFileApiInit(ExeApi* api) {
  api->ioAlloc = W9xIoAlloc;
  api->ioFree = W9xIoFree;
  api->fileOpen = W9xFileOpen;
  api->fileOpenEx = W9xFileOpenEx;
  api->fileClose = W9xFileClose;
  api->fileRead = W9xFileReadSlot;
  api->fileWrite = W9xFileWriteSlot;
  api->fileFlush = W9xFileFlush;
  api->fileQueueNotify = W9xFileQueueNotify;
  api->fileSetTime = W9xFileSetTime;
}
