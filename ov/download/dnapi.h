#pragma once
// The data download API: what the rest of the game sees of the file client.
// Requests of base ids with download flags, batching while a UI mode asks
// for it, two lists of cancelable requests that are cancelled or issued
// again as a whole, completion callbacks and the progress for loading
// screens. Game thread only.

#include <cstdint>

#include "net/filecli/fcapi.h"
#include "ov/download/dntrack.h"

enum : uint32_t {
  DOWNLOAD_FLAG_CANCELABLE = 0x1,
  DOWNLOAD_FLAG_END_WAIT = 0x2,
  DOWNLOAD_FLAG_NO_DEPS = 0x4,
  DOWNLOAD_FLAG_LOW_PRIORITY = 0x8,
  DOWNLOAD_FLAG_HIGH_PRIORITY = 0x10,
  DOWNLOAD_FLAG_ALL_FILES = 0x20,
  DOWNLOAD_FLAG_CANCELABLE_EXTRA = 0x10000,
};

constexpr uint32_t DOWNLOAD_REFUSED = 0xFFFFFFFF;

typedef void (*DownloadCallback)();

// Start-up and shut-down (dnstart.cpp).
int  DownloadOpenArchive();
int  DownloadStart(bool installMode, bool imageFlag, bool discFlag, uint32_t spare, uint32_t hostFlags);
void DownloadShutdown();
void DownloadCloseSplash();

void     DownloadSetEnabled(bool enabled);
bool     DownloadIsEnabled();
uint32_t DownloadRequest(uint32_t count, const uint32_t* baseIds, uint32_t flags);
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags);
// Asks for the files at high priority and waits on the calling thread until
// they are in the archive (true), or the file servers cannot be reached or
// timeoutMs passed (false, logged, the request cancelled). For files that
// the program cannot go on without, such as one found corrupt.
bool     DownloadWaitFiles(uint32_t count, const uint32_t* baseIds, uint32_t timeoutMs);
// Mode 0..4: the file client's mode word (threshold, throttle, window mode).
void     DownloadSetMode(uint32_t mode);
void     DownloadBlock(bool block);
void     DownloadResetTracking();
void     DownloadRestartManifests();
void     DownloadRequestManifest1();
uint32_t DownloadPump();
void     DownloadAddCallback(DownloadCallback proc, bool done);
void     DownloadRemoveCallback(DownloadCallback proc);
bool     DownloadIsBusy();
void     DownloadGetBytes(uint32_t* bytes);
void     DownloadGetStatus(DnTrackStatus* status);
void     DownloadTrackBegin(uint32_t flags);  // DN_TRACK_WAIT, DN_TRACK_LOADING_SCREEN
void     DownloadTrackEnd();
bool     ITrackIsLoadingScreenActive();
// Frees both tracked lists and forgets every callback and the batch (tests,
// shut-down).
void     DownloadReset();

// The tracker over the file client (dnapi.cpp).
void DnTrackStart(bool wait, bool loadingScreen);
void DnTrackStop();
void DnTrackClearWait();
void DnTrackGetStatus(EFileCliState state, const FileCliProgress& progress, DnTrackStatus* out);
uint32_t DnTrackGetBytes(EFileCliState state, const FileCliProgress& progress);

// What the layer uses of the file client and the archive (tests: their own;
// null restores).
struct DownloadProcs {
  uint32_t (*request)(const uint32_t* baseIds, uint32_t count, uint32_t flags);
  void (*cancel)(uint32_t sequence);
  EFileCliState (*getState)(uint32_t sequence);
  EFileCliState (*getProgress)(FileCliProgress* progress);
  void (*setMode)(uint32_t mode);
  uint32_t (*pump)();
  void (*setAutoCommit)(bool on);
  uint32_t (*now)();
};
void DownloadSetProcs(const DownloadProcs* procs);
