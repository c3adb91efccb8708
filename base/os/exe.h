#pragma once
// Platform function table and its wrappers: program entry, run and quit, the
// worker threads with their idle procedures, files and sockets. Windows-free:
// every module reaches files and sockets through these functions.

#include <cstddef>
#include <cstdint>

struct ExeAddr;

// ---------------------------------------------------------------------------
// Entry, run and quit

// The process's main function: raises the multimedia timer resolution, runs
// MainStartup, blocks in ExeRun until ExeQuit, runs MainShutdown; returns 0.
int  OsMain();
// Start-up and shut-down of the client, run on the main thread by OsMain.
void MainStartup();
void MainShutdown();

void ExeRun();    // wakes the workers, then blocks until ExeQuit
void ExeQuit();   // sets the shutdown event
void ExeSleep(unsigned ms);
// Registers the exit hook once, then starts the workers (idempotent).
void ExeApiInitialize();

// ---------------------------------------------------------------------------
// Worker threads and idle procedures

// An idle procedure runs on the worker that holds the idle token with the
// current time in ms and the worker's number (1 or 2); it returns the ms until
// it wants to run again: 0 at once, 0xFFFFFFFF no wish.
typedef unsigned (*ExeIdleProc)(unsigned now, unsigned worker);
void     ExeIdleProcAdd(ExeIdleProc proc);
void     ExeIdleProcRemove(ExeIdleProc proc);
unsigned ExeIdleProcsRun(unsigned now, unsigned worker);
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

// ---------------------------------------------------------------------------
// Sockets

struct ExeSocket;

// Notify codes.
enum : unsigned {
  EXE_SOCK_CONNECT_FAILED = 0,
  EXE_SOCK_CONNECTED      = 1,
  EXE_SOCK_CLOSED         = 2,
  EXE_SOCK_DATA           = 4,
  EXE_SOCK_SENT           = 5,
};

// Record of codes 0 and 1.
struct ExeSockConnectRecord {
  uint32_t param;            // connect parameter
  uint32_t reserved;
  uint8_t  local[24];        // zero
  uint8_t  peer[24];         // the peer's address (code 1), zero for code 0
  uint8_t  firstByte;        // first initial byte, or 0
};
// Record of code 4: the owner sets `consumed`.
struct ExeSockDataRecord {
  uint32_t reserved0;
  uint32_t reserved1;
  const uint8_t* data;
  uint32_t bytes;
  uint32_t consumed;
};
// Record of code 5.
struct ExeSockSentRecord {
  uint32_t value;
  uint32_t reserved;
  const void* data;
  uint32_t bytes;
  uint32_t zero;
};

// Runs on the socket thread with no lock held; non-zero keeps the connection,
// 0 closes it (not used for codes 0 and 2). owner is the socket's own word.
typedef uint32_t (*ExeSockNotifyProc)(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner);

// Starts a TCP connection; the initial data is sent once connected. Returns 0
// or the system error of the connect call (10035 while in progress).
unsigned ExeSockConnect(uint32_t* connectId, const ExeAddr* addr, ExeSockNotifyProc notify, uint32_t param,
                        const void* data, unsigned bytes, unsigned sendBufSize = 65535, unsigned recvBufSize = 65535);
// Completes the pending connect with the id (0: all of the procedure).
void     ExeSockCancelConnect(ExeSockNotifyProc notify, uint32_t connectId);
// Sends or queues the bytes: 1, or 0 when the socket is disconnected or the
// send failed hard (the socket is then closed and code 2 follows).
unsigned ExeSockSend(ExeSocket* socket, const void* data, unsigned bytes);
// As ExeSockSend, then code 5 with the value once the bytes are queued or sent.
unsigned ExeSockSendNotify(ExeSocket* socket, const void* data, unsigned bytes, uint32_t value);
void     ExeSockDisconnect(ExeSocket* socket, bool notify);
void     ExeSockDelete(ExeSocket* socket);
void     ExeSockSetNagle(ExeSocket* socket, bool on);

// ---------------------------------------------------------------------------
// I/O performance counters and the data folder

enum : unsigned {
  IOPERF_THREADS_ALIVE   = 1,
  IOPERF_THREADS_STARTED = 2,
  IOPERF_LOOKUPS_ALIVE   = 14,
  IOPERF_LOOKUPS_STARTED = 15,
  NUM_IOPERF_COUNTERS    = 17,
};
unsigned ExeIoPerfGet(unsigned id);
void     ExeIoPerfAdd(unsigned id, int delta);

// Fills the buffer with the system's cryptographic random bytes; false when
// the system gives none (the buffer's content is then undefined).
bool     ExeRandomBytes(void* dest, unsigned bytes);

// The folder of the log and crash reports: set once, then fixed.
void InSetDataFolder(const wchar_t* path);
void InGetDataFolder(unsigned chars, wchar_t* dest);
