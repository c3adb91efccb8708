#pragma once
// File servers: host lookups, connections, the current server and the
// file-server protocol (requests out, file headers and data in,
// acknowledgements, keep-alives, cancel and an adaptive window). Calls the
// request side (fcapi) with the hello, each received file and the cancel
// reply, always with its own lock released.

#include <cstdint>

#include "base/rtl/exe/file.h"

struct FcSrvRequestEntry {
  uint32_t fileId;
  uint32_t deltaFileId;  // 0: whole file
};

struct FcSrvProgress {
  uint32_t receivedBytes;    // of the file being transferred
  uint32_t compressedBytes;  // its size on the wire
  uint32_t totalBytes;       // file data received since start
};

enum : uint32_t {
  FCSRV_DEFAULT_PORT = 6112,
  FCSRV_MAX_ENTRIES = 16,
};

// The socket notify procedure of file-server connections.
struct ExeSocket;
uint32_t FcSrvNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner);

void     FcSrvStart(HArchive archive, uint32_t hostFlags);
void     FcSrvStop();
uint32_t FcSrvGetState();  // EFileCliState 0, 1, 2 or 4
void     FcSrvGetProgress(FcSrvProgress* progress);
void     FcSrvSetBusy(bool busy);
void     FcSrvSendRequest(uint32_t count, const FcSrvRequestEntry* entries);
void     FcSrvSendCancel();
void     FcSrvSetWindowMode(uint32_t mode);
void     FcSrvDrop();
uint32_t FcSrvGetPort();
