/*
 * Turns requests for base ids into file client requests and keeps the cancelable ones in two
 * lists, so that they can be cancelled and issued again as a whole. DownloadRequestFiles batches
 * and tracks; DownloadRequest goes straight to the client and leaves no record in the lists.
 * Completion is noticed by polling: DownloadGetBytes and DownloadGetStatus go through Poll, which
 * sends the batch, pumps the client, clears the busy state and runs callbacks. DownloadPump sends
 * and pumps but runs no callbacks. The tracker at the end measures progress against a baseline
 * taken when tracking starts.
 */
#include "ov/download/dnapi.h"

#include <algorithm>
#include <vector>

#include "base/os/clock.h"
#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/download/dnarchive.h"

namespace {

const DownloadProcs kProcs = {FileCliRequest,  FileCliCancel, FileCliGetState,        FileCliGetProgress,
                              FileCliSetMode, FcArchivePump, DnArchiveSetAutoCommit, ExeTimeGetMs};
DownloadProcs s_procs = kProcs;

struct Tracked {
  std::vector<uint32_t> ids;
  uint32_t flags;
  // The client's number for the latest issue, or DOWNLOAD_REFUSED if asked for while blocked; a
  // refused entry has nothing to cancel but is still issued on unblocking.
  uint32_t sequence;
};

struct Callback {
  DownloadCallback proc;
  // True waits for FILECLI_STATE_DONE; false is content once the download index reaches the file
  // count.
  bool done;
};

bool s_disabled;
bool s_blocked;
bool s_busy;
uint32_t s_batchMode;
std::vector<uint32_t> s_batch;
uint32_t s_batchFlags;
std::vector<Tracked> s_listA, s_listB;
std::vector<Callback> s_callbacks;
// The callbacks being run: detached from the list, so that a callback may
// add, remove or request; a removed one that has not run yet is skipped.
std::vector<Callback>* s_running;

DnTrack s_track;

// The extra flag wins when both cancelable flags are set; with neither, the request is not
// tracked. The ids are copied, as they are needed again after the caller's array may be gone.
void Track(uint32_t count, const uint32_t* ids, uint32_t flags, uint32_t sequence) {
  std::vector<Tracked>* list = (flags & DOWNLOAD_FLAG_CANCELABLE_EXTRA) ? &s_listB
                               : (flags & DOWNLOAD_FLAG_CANCELABLE)     ? &s_listA
                                                                        : nullptr;
  if (list)
    list->push_back({std::vector<uint32_t>(ids, ids + count), flags, sequence});
}

void FlushBatch() {
  if (s_batch.empty())
    return;
  std::vector<uint32_t> ids;
  // Empties the batch before the request goes out, so the same ids cannot be sent twice.
  ids.swap(s_batch);
  uint32_t flags = s_batchFlags;
  uint32_t sequence = DownloadRequest((uint32_t)ids.size(), ids.data(), flags);
  Track((uint32_t)ids.size(), ids.data(), flags, sequence);
  // DownloadRequestFiles returns early for batched ids, so their end of wait is handled here,
  // after they were really requested.
  if (flags & DOWNLOAD_FLAG_END_WAIT)
    DnTrackClearWait();
}

// Cancels the unfinished requests (they stay, to be issued again) and frees
// the finished ones.
void CancelList(std::vector<Tracked>* list) {
  std::vector<Tracked> kept;
  for (Tracked& t : *list) {
    // A refused entry has no client sequence, so the client is not asked about it. States from
    // FILECLI_STATE_DONE upwards count as finished.
    if (t.sequence != DOWNLOAD_REFUSED && s_procs.getState(t.sequence) >= FILECLI_STATE_DONE)
      continue;
    if (t.sequence != DOWNLOAD_REFUSED)
      s_procs.cancel(t.sequence);
    kept.push_back(std::move(t));
  }
  list->swap(kept);
}

void RunCallbacks(bool done) {
  std::vector<Callback> run;
  std::vector<Callback> keep;
  for (const Callback& c : s_callbacks)
    (c.done == done ? run : keep).push_back(c);
  // The chosen callbacks leave the list before they run, so a registration fires once.
  s_callbacks.swap(keep);
  // A callback may poll and so start a run inside this one; the outer list is put back afterwards.
  std::vector<Callback>* outer = s_running;
  s_running = &run;
  for (size_t i = run.size(); i-- > 0;) {
    DownloadCallback proc = run[i].proc;
    if (proc) {
      run[i].proc = nullptr;
      proc();
    }
  }
  s_running = outer;
}

EFileCliState Poll(FileCliProgress* progress) {
  FlushBatch();
  s_procs.pump();
  EFileCliState state = s_procs.getProgress(progress);
  // Index 5 of 5 means nothing is left to download, though the state may not be DONE yet; then the
  // callbacks added with done stay listed.
  if (progress->downloadIndex == progress->totalFileCount) {
    // Cleared before the callbacks run, so that one added from inside a callback runs at once
    // unless a new request was made.
    s_busy = false;
    RunCallbacks(false);
    if (state == FILECLI_STATE_DONE) {
      // While blocked the lists hold cancelled requests, which a DONE client says nothing about;
      // clearing them would lose what unblocking has to issue again.
      if (!s_blocked) {
        s_listA.clear();
        s_listB.clear();
      }
      RunCallbacks(true);
    }
  }
  return state;
}

void RequestManifest(uint32_t manifest, uint32_t flags) {
  uint32_t count = 0;
  const uint32_t* ids = ConstManifestGet(manifest, &count);
  DownloadRequestFiles(count, ids, flags);
}

}  // namespace

void DownloadSetProcs(const DownloadProcs* procs) { s_procs = procs ? *procs : kProcs; }

void DownloadSetEnabled(bool enabled) {
  s_disabled = !enabled;
  // The lists are forgotten without cancelling anything at the client, and enabling again does not
  // bring them back.
  if (!enabled) {
    s_listA.clear();
    s_listB.clear();
  }
}

bool DownloadIsEnabled() { return !s_disabled; }

uint32_t DownloadRequest(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
  ASSERTMSG(count && !s_disabled, "count && DownloadIsEnabled()");
  ASSERTMSG(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) ||
                (flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA)),
            "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || (flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA))");
  ASSERTMSG(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive(),
            "!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()");
  // Refused without touching the busy state. Track still records the refusal, which is how
  // DownloadBlock(false) finds the request later.
  if (s_blocked && (flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA)))
    return DOWNLOAD_REFUSED;
  // High priority wins over low: both together give 2, neither gives 1. The option bits are then
  // added, so DOWNLOAD_FLAG_NO_DEPS alone becomes 0x21.
  uint32_t cli = (flags & DOWNLOAD_FLAG_HIGH_PRIORITY) ? 2 : (flags & DOWNLOAD_FLAG_LOW_PRIORITY) ? 0 : 1;
  if (flags & DOWNLOAD_FLAG_NO_DEPS)
    cli |= FILECLI_REQUEST_NO_DEPS;
  if (flags & DOWNLOAD_FLAG_ALL_FILES)
    cli |= FILECLI_REQUEST_ALL_FILES;
  uint32_t sequence = s_procs.request(baseIds, count, cli);
  s_busy = true;
  return sequence;
}

bool DownloadWaitFiles(uint32_t count, const uint32_t* baseIds, uint32_t timeoutMs) {
  if (!count || s_disabled)
    return false;
  // Bypasses the batch, which would otherwise hold the ids back while this loop waits for them.
  uint32_t sequence = DownloadRequest(count, baseIds, DOWNLOAD_FLAG_HIGH_PRIORITY);
  uint32_t start = s_procs.now();
  for (;;) {
    EFileCliState state = s_procs.getState(sequence);
    if (state == FILECLI_STATE_DONE)
      return true;
    // The unsigned difference survives a clock wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. The state
    // is read first, so files already there succeed even with a timeout of 0.
    if (state == FILECLI_STATE_CONNECT_FAILURE || s_procs.now() - start >= timeoutMs) {
      LogMsg(2, "Download: %u file(s) from %u on could not be had (state %u)", count, baseIds[0], (unsigned)state);
      s_procs.cancel(sequence);
      return false;
    }
    ExeSleep(10);
  }
}

uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
  uint32_t sequence = 0;
  if (count && !s_disabled) {
    // A batch has one set of flags. In mode 1, ids 1, 2 and then 3 with equal flags make one
    // request; id 4 with other flags sends those three first.
    if (!s_batch.empty() && (!s_batchMode || flags != s_batchFlags))
      FlushBatch();
    if (s_batchMode) {
      s_batch.insert(s_batch.end(), baseIds, baseIds + count);
      s_batchFlags = flags;
      // No sequence exists until the batch is sent, so 0 is returned, as for an empty or disabled
      // call.
      return 0;
    }
    sequence = DownloadRequest(count, baseIds, flags);
    Track(count, baseIds, flags, sequence);
  }
  // Also reached when nothing was requested, so that an empty last request still ends the
  // tracker's wait.
  if (flags & DOWNLOAD_FLAG_END_WAIT)
    DnTrackClearWait();
  return sequence;
}

void DownloadSetMode(uint32_t mode) {
  uint32_t word = 0;
  switch (mode) {
    case 0:
    case 3:
      word = 1;
      break;
    case 1:
    case 2:
      word = 0x40000002;
      break;
    case 4:
      word = 0xC0000002;
      break;
    default:
      ASSERT_NO_DEFAULT(mode);
  }
  // Any mode but 0 turns batching on. Going back to 0 does not send a pending batch; the next
  // flush does.
  s_batchMode = mode;
  s_procs.setMode(word);
}

void DownloadBlock(bool block) {
  s_blocked = block;
  if (block) {
    CancelList(&s_listA);
    CancelList(&s_listB);
    return;
  }
  // The block is already lifted here, or DownloadRequest would refuse these flags again. Calling
  // it directly keeps the entries from being tracked twice.
  for (std::vector<Tracked>* list : {&s_listA, &s_listB})
    for (Tracked& t : *list)
      t.sequence = DownloadRequest((uint32_t)t.ids.size(), t.ids.data(), t.flags);
}

void DownloadResetTracking() {
  // Sent first so that batched cancelable ids get into the lists and are cancelled with the rest,
  // not sent later.
  FlushBatch();
  CancelList(&s_listA);
  CancelList(&s_listB);
  s_listA.clear();
  s_listB.clear();
}

void DownloadRestartManifests() {
  CancelList(&s_listB);
  s_listB.clear();
  RequestManifest(1, DOWNLOAD_FLAG_CANCELABLE_EXTRA);
  // Low priority is asserted against an active loading screen, so restart the manifests outside
  // one.
  RequestManifest(2, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
}

void DownloadRequestManifest1() {
  CancelList(&s_listB);
  s_listB.clear();
  // Without a cancelable flag the manifest is not tracked, and blocking leaves it running.
  RequestManifest(1, 0);
}

uint32_t DownloadPump() {
  FlushBatch();
  return s_procs.pump();
}

void DownloadAddCallback(DownloadCallback proc, bool done) {
  // A pending batch must count as busy, or the callback would run before its files were even asked
  // for.
  FlushBatch();
  if (!s_busy) {
    proc();
    return;
  }
  for (const Callback& c : s_callbacks)
    if (c.proc == proc && c.done == done)
      return;
  s_callbacks.push_back({proc, done});
}

void DownloadRemoveCallback(DownloadCallback proc) {
  s_callbacks.erase(std::remove_if(s_callbacks.begin(), s_callbacks.end(),
                                   [proc](const Callback& c) { return c.proc == proc; }),
                    s_callbacks.end());
  // Entries being run are nulled, not erased, because RunCallbacks is walking that vector by
  // index.
  if (s_running)
    for (Callback& c : *s_running)
      if (c.proc == proc)
        c.proc = nullptr;
}

bool DownloadIsBusy() { return s_busy; }

void DownloadGetBytes(uint32_t* bytes) {
  FileCliProgress progress = {};
  EFileCliState state = Poll(&progress);
  *bytes = DnTrackGetBytes(state, progress);
}

void DownloadGetStatus(DnTrackStatus* status) {
  FileCliProgress progress = {};
  EFileCliState state = Poll(&progress);
  DnTrackGetStatus(state, progress, status);
}

void DownloadTrackBegin(uint32_t flags) {
  FlushBatch();
  DnTrackStart(flags & DN_TRACK_WAIT, flags & DN_TRACK_LOADING_SCREEN);
}

void DownloadTrackEnd() {
  FlushBatch();
  DnTrackStop();
}

bool ITrackIsLoadingScreenActive() { return s_track.flags & DN_TRACK_LOADING_SCREEN; }

// Nothing is cancelled at the client, a pending batch is dropped unsent, and the procs table stays
// as set.
void DownloadReset() {
  s_listA.clear();
  s_listB.clear();
  s_callbacks.clear();
  s_batch.clear();
  s_batchMode = 0;
  s_blocked = s_busy = s_disabled = false;
  s_track = {};
}

// ---------------------------------------------------------------------------
// The tracker over the file client

void DnTrackStart(bool wait, bool loadingScreen) {
  s_procs.setAutoCommit(false);  // commits, then every 5 s while tracking
  // Pumped before the baseline is read, so that the figures are current when tracking starts.
  s_procs.pump();
  FileCliProgress baseline = {};
  s_procs.getProgress(&baseline);
  DnTrackReset(&s_track, (wait ? (uint32_t)DN_TRACK_WAIT : 0u) | (loadingScreen ? (uint32_t)DN_TRACK_LOADING_SCREEN : 0u), baseline,
               s_procs.now());
}

void DnTrackStop() {
  s_procs.setAutoCommit(true);
  s_track.flags = 0;
}

void DnTrackClearWait() { s_track.flags &= ~DN_TRACK_WAIT; }

void DnTrackGetStatus(EFileCliState state, const FileCliProgress& progress, DnTrackStatus* out) {
  uint32_t now = s_procs.now();
  // A signed difference, so a lastCommit ahead of now counts as not due. With lastCommit at 1000
  // the next commit falls at 6000.
  if (!s_disabled && (int32_t)(now - s_track.lastCommit) >= 5000) {
    s_track.lastCommit = now;
    s_procs.setAutoCommit(false);
  }
  DnTrackStatusAt(&s_track, state, progress, now, s_disabled, out);
}

uint32_t DnTrackGetBytes(EFileCliState state, const FileCliProgress& progress) {
  if (state != FILECLI_STATE_CONNECTED && state != FILECLI_STATE_DONE)
    return 0;
  // A total below the baseline gives 0 where the subtraction would wrap: 300 against 100 is 200,
  // 50 against 100 is 0.
  return progress.totalReceivedBytes >= s_track.baseline.totalReceivedBytes
             ? progress.totalReceivedBytes - s_track.baseline.totalReceivedBytes
             : 0;
}
