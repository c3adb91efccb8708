#pragma once
// The file client: brings files of the data archive up to date from the file
// servers. A caller asks for base ids; they are expanded through the
// dependency table, present files are dropped, the rest is asked of the
// current file server in batches, received files go to the archive side,
// and the finished request is reported to the context that made it.

#include <cstdint>

#include "base/rtl/exe/file.h"
#include "net/filecli/fcarchive.h"

struct EventContext;
struct PropContext;

enum EFileCliState : uint32_t {
  FILECLI_STATE_LOOKUP = 0,
  FILECLI_STATE_CONNECTING = 1,
  FILECLI_STATE_CONNECTED = 2,
  FILECLI_STATE_DONE = 3,
  FILECLI_STATE_CONNECT_FAILURE = 4,
};

enum : uint32_t {
  FILECLI_NUM_PRIORITY = 3,
  FILECLI_REQUEST_PRIORITY_MASK = 3,
  FILECLI_REQUEST_POST_NET = 0x10,
  FILECLI_REQUEST_NO_DEPS = 0x20,
  FILECLI_REQUEST_ALL_FILES = 0x40,
  FILECLI_BASE_DEPS = 4097,
  FILECLI_BASE_PROGRAM = 4102,
  FILECLI_MAX_OUTSTANDING = 32,
  FILECLI_MAX_BATCH = 16,
};

struct FileCliProgress {
  uint32_t receivedBytes;
  uint32_t transferBytes;
  uint32_t downloadIndex;
  uint32_t localIndex;
  uint32_t bloatIndex;
  uint32_t totalFileCount;
  uint32_t totalReceivedBytes;
  uint32_t preparing;
};

void          FileCliStart(HArchive archive, uint32_t hostFlags, const FileCliExpander* expander);
void          FileCliShutdown();
uint32_t      FileCliRequest(const uint32_t* baseIds, uint32_t count, uint32_t flags);
uint32_t      FileCliRequestProgram();
void          FileCliCancel(uint32_t sequence);
EFileCliState FileCliGetState(uint32_t sequence);
EFileCliState FileCliGetProgress(FileCliProgress* progress);
EFileCliState FileCliGetProgramFileId(uint32_t* fileId);
void          FileCliSetMode(uint32_t mode);
uint32_t      FileCliGetPort();
PropContext*  FileCliGetContext();

// Entry points of the server and archive sides (each takes the lock).
void     FileCliSetServer(uint32_t programFileId, uint32_t depsFileId, uint32_t spare);
uint32_t FileCliFileReceived(uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t compressedBytes,
                             void* data);
void     FileCliOnCancelReply(uint32_t fileId);
uint32_t FileCliLoadDependencies(const void* data, uint32_t bytes);
void     FileCliReportCorrupt(uint32_t fileId, uint32_t baseId);
void     FileCliFailCorrupt(uint32_t fileId, uint32_t baseId, uint32_t code);
void     FileCliUpdate(uint32_t finished);

// How requests find their context and finished requests are reported
// (tests: their own; none restores EventContextGetActive, EventSignal and
// EventPost).
struct FileCliReportProcs {
  EventContext* (*getActive)();
  void (*signal)(EventContext* context, uint32_t sequence);
  int (*post)(EventContext* context, uint32_t code, uint32_t key, const void* data, uint32_t bytes);
};
void FileCliSetReportProcs(const FileCliReportProcs* procs);
