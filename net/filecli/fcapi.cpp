// File client requests and tasks: the request side that the download layer
// calls, and the entry points of the server and archive sides.
//
// Lock order: the file-client lock may be held while the server, archive or
// dependency-table lock is taken, never the reverse; the other sides release
// their locks before they call in here.
#include "net/filecli/fcapi.h"

#include <atomic>
#include <list>
#include <unordered_map>
#include <vector>

#include "base/os/critsect.h"
#include "base/os/timer.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/event/event.h"
#include "net/filecli/fcdep.h"
#include "net/filecli/fcsrv.h"

namespace {

// Turns requests into tasks, works out which files they need, asks the server for them in batches
// and signals a task once its last file is in the archive. FileCliRequest queues a task,
// TaskResolve expands its base ids through the dependency table, Dispatch sends what the archive
// lacks, FileCliFileReceived stores an arrival, and Complete reports and destroys tasks with
// nothing left. A request and a server's hello, in either order, start the timer whose StartProc
// loads the table or asks for it. Tasks that want the same file share one counted FileCliFile. The
// lists, flags and counters are shared state under the one lock, and the functions ending in
// Locked expect it to be held.
enum : uint32_t {
  MODULE_SERVER = 1,       // a server is selected
  MODULE_HELLO = 2,        // a hello named the program and table file ids
  MODULE_REQUESTED = 4,    // a request was made
  MODULE_START_TIMER = 8,  // the start timer was created
  MODULE_TABLE = 0x10,     // the dependency table is loaded
  MODULE_PURGED = 0x40,    // the stale-file purge ran

  TASK_NO_DEPS = 1,
  TASK_POST_NET = 2,
  TASK_ALL_FILES = 4,

  FILE_COUNTED = 0x80000000,
  FILE_NO_DELTA = 0x40000000,

  // A table refused this many times (whole, then from other servers) fails
  // the download.
  TABLE_ATTEMPTS = 3,
};

struct FileCliTask;

// One wanted file, shared by the tasks that wait for it. It is counted once for every task slot
// that points to it and once more while in flight, so it outlives a cancelled task until the
// server's answer is dealt with.
struct FileCliFile {
  std::atomic<int32_t> refs{0};
  uint32_t fileId = 0;  // 0: cancel marker
  uint32_t baseId = 0;
  uint32_t deltaFileId = 0;
  uint32_t flags = 0;
  bool     inFlight = false;
  // Valid only while inFlight is set.
  std::list<FileCliFile*>::iterator reqIt;
  // The tasks that wait for this file and the file's slot in each.
  std::vector<std::pair<FileCliTask*, uint32_t>> waiting;
};

// One request. The event and prop contexts are those current at its creation; the prop context is
// also part of the task's identity, because sequences are counted per context.
struct FileCliTask {
  uint32_t priority = 0;
  uint32_t sequence = 0;
  // The slot where the next Dispatch resumes. Earlier slots are empty, in flight or pending in the
  // archive, so it must go back to 0 whenever in-flight files are given up.
  uint32_t dispatchIndex = 0;
  EventContext* eventContext = nullptr;
  PropContext* propContext = nullptr;
  uint32_t flags = 0;
  // Ids still to be expanded through the table. Non-empty means unresolved; such a task has no
  // files yet and must not be taken for a finished one.
  std::vector<uint32_t> baseIds;
  // Files in closure order; a finished file leaves an empty slot, so the
  // slots and the dispatch index never move.
  std::vector<FileCliFile*> files;
  // The number of non-empty slots in files.
  uint32_t remaining = 0;
};

CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}

std::list<FileCliTask*> s_tasks;
// An index that holds no reference: FileRelease erases the entry when the last reference goes.
std::unordered_map<uint32_t, FileCliFile*> s_files;
// In the order the files were asked for, with cancel markers in between; FileCliOnCancelReply
// depends on that order.
std::list<FileCliFile*> s_inFlight;
// Files in flight, cancel markers not counted.
uint32_t s_outstanding;
uint32_t s_flags;
PropContext* s_ownContext;
HArchive s_archive;
uint32_t s_programFileId, s_depsFileId, s_spare;
uint32_t s_indexTotal, s_downloadIndex, s_localIndex, s_bloatIndex;
ExeTimer* s_startTimer;
FcDepResult* s_closureSet;
uint32_t s_tableFailures;
bool s_failed;  // the dependency table is corrupt on every server
FileCliReportProcs s_report = {EventContextGetActive, EventSignal, EventPost};

void FileAddRef(FileCliFile* file) { file->refs.fetch_add(1); }

// Drops one reference and deletes the file with the last one. A file that was never counted as
// downloaded, such as a cancelled one, is counted here, so every indexed file adds exactly one to
// s_downloadIndex and the index can reach s_indexTotal.
void FileRelease(FileCliFile* file) {
  if (file->refs.fetch_sub(1) != 1)
    return;
  if (file->fileId) {
    s_files.erase(file->fileId);
    ++s_bloatIndex;
    if (!(file->flags & FILE_COUNTED)) {
      ++s_downloadIndex;
      ++s_localIndex;
    }
  }
  delete file;
}

void FileSetInFlight(FileCliFile* file) {
  ASSERT(!file->inFlight);
  FileAddRef(file);
  file->inFlight = true;
  file->reqIt = s_inFlight.insert(s_inFlight.end(), file);
  // The test of fileId comes first so that a cancel marker neither raises the count nor makes the
  // server side busy.
  if (file->fileId && s_outstanding++ == 0)
    FcSrvSetBusy(true);
}

void FileReleaseInFlight(FileCliFile* file) {
  ASSERT(file->inFlight);
  s_inFlight.erase(file->reqIt);
  file->inFlight = false;
  if (file->fileId && --s_outstanding == 0)
    FcSrvSetBusy(false);
  // Last, because this may delete the file.
  FileRelease(file);
}

// The file is in the archive: it leaves every task that waits for it.
void FileDone(FileCliFile* file) {
  std::vector<std::pair<FileCliTask*, uint32_t>> waiting;
  // The list is taken out of the file first, since the last FileRelease in the loop may delete the
  // file and its own list with it.
  waiting.swap(file->waiting);
  for (auto& w : waiting) {
    ASSERT(w.first->files[w.second] == file);
    w.first->files[w.second] = nullptr;
    --w.first->remaining;
    FileRelease(file);
  }
}

FileCliTask* TaskCreate(uint32_t priority) {
  FileCliTask* task = new FileCliTask;
  uint32_t last = (uint32_t)(uintptr_t)PropGet(PROP_SLOT_FILECLI);
  // Sequences run from 1 and skip 0 when they wrap, because FileCliGetState reads 0 as a question
  // about all tasks.
  task->sequence = last == 0xFFFFFFFF ? 1 : last + 1;
  PropSet(PROP_SLOT_FILECLI, (void*)(uintptr_t)task->sequence);
  task->priority = priority;
  task->eventContext = s_report.getActive();
  task->propContext = PropContextGet();
  return task;
}

// Keeps the list ordered by falling priority, with equals in order of arrival: a new 2 put into 3,
// 2, 1 goes between the 2 and the 1.
void TaskInsert(FileCliTask* task) {
  auto it = s_tasks.begin();
  while (it != s_tasks.end() && (*it)->priority >= task->priority)
    ++it;
  s_tasks.insert(it, task);
}

// Takes the task out without reporting it. Callers that walk s_tasks must step their iterator on
// first, as the task's list node goes away here.
void TaskDestroy(FileCliTask* task) {
  for (uint32_t slot = 0; slot < task->files.size(); ++slot) {
    FileCliFile* file = task->files[slot];
    if (!file)
      continue;
    // Matched by slot as well as by task, because one task can hold the same file in two slots.
    for (size_t i = 0; i < file->waiting.size(); ++i)
      if (file->waiting[i].first == task && file->waiting[i].second == slot) {
        file->waiting.erase(file->waiting.begin() + (ptrdiff_t)i);
        break;
      }
    FileRelease(file);
  }
  s_tasks.remove(task);
  delete task;
}

FileCliTask* TaskFind(uint32_t sequence, PropContext* context) {
  for (FileCliTask* task : s_tasks)
    if (task->sequence == sequence && task->propContext == context)
      return task;
  return nullptr;
}

FileCliFile* FileFind(uint32_t fileId) {
  auto it = s_files.find(fileId);
  return it == s_files.end() ? nullptr : it->second;
}

void TaskAddFiles(FileCliTask* task, const FcDepPair* pairs, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // The table gave no file id for this base id, and 0 is reserved for the cancel marker.
    if (!pairs[i].fileId)
      continue;
    uint32_t delta = 0, pending = 0;
    // Nothing needs fetching, so the file gets no slot; a task whose files are all like this
    // finishes at the next Complete.
    if (FcArchiveRequestFile(&s_closureSet, task->priority, pairs[i].fileId, pairs[i].baseId, &delta, &pending))
      continue;
    FileCliFile* file = FileFind(pairs[i].fileId);
    if (!file) {
      file = new FileCliFile;
      file->fileId = pairs[i].fileId;
      file->baseId = pairs[i].baseId;
      s_files[file->fileId] = file;
      ++s_indexTotal;
      // The archive already has the file in hand, so it counts as downloaded from the start.
      if (pending) {
        file->flags |= FILE_COUNTED;
        ++s_downloadIndex;
        ++s_localIndex;
      }
    }
    FileAddRef(file);
    // The size before the push below is the slot the file is about to get.
    file->waiting.push_back({task, (uint32_t)task->files.size()});
    task->files.push_back(file);
    ++task->remaining;
  }
}

// Turns the task's base ids into files. False means that the table is needed and not loaded; tasks
// that were given a file id directly have no base ids and pass at once.
bool TaskResolve(FileCliTask* task) {
  if (task->baseIds.empty())
    return true;
  if (!(s_flags & MODULE_TABLE))
    return false;
  CArray<FcDepPair> list(512);
  if (task->flags & TASK_ALL_FILES) {
    FcDepGetAll(&list);
  } else {
    for (uint32_t baseId : task->baseIds)
      list.Add({0, baseId});
  }
  if (!FcDepClosure(&list, &s_closureSet, (task->flags & TASK_NO_DEPS) != 0))
    LogMsg(2, "FileCli: request %u: the dependency table is corrupt", task->sequence);
  TaskAddFiles(task, list.Ptr(), list.Count());
  // Marks the task as resolved, which lets Complete report it even when no file was added.
  task->baseIds.clear();
  return true;
}

// Makes a task for one known file id, which needs no table.
FileCliTask* RequestFileId(uint32_t fileId, uint32_t baseId) {
  FileCliTask* task = TaskCreate(2);
  // Put in front whatever the priorities are: Dispatch stops at the first task that waits for the
  // table, so the request for the table itself would never be sent from behind one.
  s_tasks.push_front(task);
  FcDepPair pair = {fileId, baseId};
  TaskAddFiles(task, &pair, 1);
  return task;
}

// Walks the tasks in order and asks for files until the limit on outstanding files is reached. It
// only empties slots; a task left without files stays in the list until Complete runs.
void Dispatch() {
  if (!(s_flags & MODULE_SERVER))
    return;
  FcSrvRequestEntry batch[FILECLI_MAX_BATCH];
  uint32_t batchCount = 0;
  for (FileCliTask* task : s_tasks) {
    if (!TaskResolve(task))
      break;
    uint32_t i = task->dispatchIndex;
    for (; i < task->files.size(); ++i) {
      FileCliFile* file = task->files[i];
      if (!file || file->inFlight)
        continue;
      uint32_t delta = 0, pending = 0;
      if (FcArchiveRequestFile(&s_closureSet, task->priority, file->fileId, file->baseId, &delta, &pending)) {
        FileDone(file);
        continue;
      }
      // Already in the archive's hands: it leaves its task through Complete, not through another
      // request.
      if (pending)
        continue;
      // A new batch is begun only when a whole one fits, which avoids many tiny requests. With
      // limits of 100 and 10, say, 91 outstanding files hold it back and 90 let ten more go. Once
      // begun, a batch may fill up to the limit.
      if (s_outstanding >= FILECLI_MAX_OUTSTANDING ||
          (!batchCount && FILECLI_MAX_OUTSTANDING - s_outstanding < FILECLI_MAX_BATCH))
        break;
      file->deltaFileId = (file->flags & FILE_NO_DELTA) ? 0 : delta;
      FileSetInFlight(file);
      batch[batchCount++] = {file->fileId, file->deltaFileId};
      if (batchCount == FILECLI_MAX_BATCH) {
        FcSrvSendRequest(batchCount, batch);
        batchCount = 0;
      }
    }
    // Stops at the first file that was not sent, so the next call starts with it.
    task->dispatchIndex = i;
  }
  if (batchCount)
    FcSrvSendRequest(batchCount, batch);
}

void Report(FileCliTask* task) {
  if (!task->eventContext)
    return;
  s_report.signal(task->eventContext, task->sequence);
  if (task->flags & TASK_POST_NET)
    s_report.post(task->eventContext, 0, 0, &task->sequence, 4);
}

// Finished files leave their tasks; tasks left without files are reported
// and destroyed. With rescan every file of every task is looked at again.
void Complete(bool rescan) {
  CArray<uint32_t> finished;
  FcArchiveTakeFinished(&finished);
  for (uint32_t fileId : finished)
    if (FileCliFile* file = FileFind(fileId))
      FileDone(file);
  if (rescan)
    for (FileCliTask* task : s_tasks) {
      if (!task->baseIds.empty())
        continue;
      for (FileCliFile* file : task->files) {
        if (!file)
          continue;
        uint32_t delta = 0, pending = 0;
        if (FcArchiveRequestFile(&s_closureSet, task->priority, file->fileId, file->baseId, &delta, &pending) &&
            !pending)
          FileDone(file);
      }
    }
  for (auto it = s_tasks.begin(); it != s_tasks.end();) {
    // Stepped on before TaskDestroy removes the node.
    FileCliTask* task = *it++;
    if (task->baseIds.empty() && !task->remaining) {
      Report(task);
      TaskDestroy(task);
    }
  }
}

// Throws the dependency table away, in memory and in the archive, and asks for it again. Until a
// new one loads, MODULE_TABLE stays clear and tasks with base ids wait.
void FailCorruptLocked(uint32_t fileId, uint32_t baseId, uint32_t code) {
  LogMsg(3, "File %#x:%#x corrupt (%u)", fileId, baseId, code);
  FcDepClear();
  s_flags &= ~MODULE_TABLE;
  FileDelete(s_archive, fileId);
  FileDelete(s_archive, baseId);
  FileSetAutoCommit(s_archive, true);
  // Counts up until shutdown: 1 asks the same server again, 2 drops the server and asks once more,
  // 3 sets s_failed and asks no further.
  if (++s_tableFailures >= TABLE_ATTEMPTS) {
    LogMsg(3, "FileCli: the dependency table is corrupt on every server tried; the download fails");
    s_failed = true;
    return;
  }
  // Asked again whole; a second failure asks another server.
  if (s_tableFailures > 1)
    FcSrvDrop();
  FileCliTask* task = RequestFileId(fileId, baseId);
  if (!task->files.empty() && task->files[0])
    task->files[0]->flags |= FILE_NO_DELTA;
}

// A file the server sent was found corrupt: it is asked for again, whole,
// and a second time from another server.
void ReportCorruptLocked(uint32_t fileId, uint32_t baseId) {
  FileCliFile* file = FileFind(fileId);
  if (file && (file->flags & FILE_NO_DELTA))
    FcSrvDrop();
  else if (file)
    file->flags |= FILE_NO_DELTA;
  // Needed even when a task already waits for the file: that task's dispatch index may be past it,
  // while the new task starts at slot 0 and makes Dispatch look again. Both share the one file
  // record.
  FileCliTask* task = RequestFileId(fileId, baseId);
  if (!file && !task->files.empty() && task->files[0])
    task->files[0]->flags |= FILE_NO_DELTA;
}

// Stored files that proved corrupt when read (the archive keeps their ids)
// are deleted and downloaded again, as files the server sent corrupt are.
// Only files the dependency table names come from the server; the table
// must be loaded to know them, so the ids wait in the archive until then.
void RepairStoredLocked() {
  // A current prop context is required because TaskCreate keeps its sequence counter there.
  if (!s_archive || !(s_flags & MODULE_TABLE) || !PropContextGet())
    return;
  std::vector<uint32_t> ids;
  FileTakeCorrupt(s_archive, &ids);
  for (uint32_t id : ids) {
    uint32_t lowest = 0, highest = 0;
    if (!FileGetIdRange(s_archive, id, &lowest, &highest))
      continue;  // gone since
    if ((lowest | highest) & 0x80000000) {
      // A kept old version: useless as a delta base.
      LogMsg(2, "FileCli: saved file %#x:%#x is corrupt; deleted", highest, lowest);
      FileDelete(s_archive, highest);
      if (lowest != highest)
        FileDelete(s_archive, lowest);
      continue;
    }
    CArray<FcDepPair> list;
    list.Add({0, lowest});
    // Looked up without dependencies, so a file the table knows comes back as exactly one pair
    // with its file id filled in. Others are left in the archive.
    if (!FcDepClosure(&list, &s_closureSet, true) || list.Count() != 1 || !list[0].fileId) {
      LogMsg(2, "FileCli: file %#x:%#x is corrupt and is not one the file server sends", highest, lowest);
      continue;
    }
    uint32_t fileId = list[0].fileId, baseId = lowest;
    LogMsg(2, "FileCli: file %#x:%#x is corrupt in the archive; downloading it again", fileId, baseId);
    FileDelete(s_archive, highest);
    if (lowest != highest)
      FileDelete(s_archive, lowest);
    // The table may name a different id from the stored one; that copy goes too, so the archive
    // cannot answer the new request with it.
    if (fileId != highest)
      FileDelete(s_archive, fileId);
    ReportCorruptLocked(fileId, baseId);
  }
}

int StartProc(uint32_t) {
  CCritSectScope lock(Lock());
  if (s_depsFileId) {
    unsigned error = 0;
    HFile file = FileOpenIdStream(s_archive, s_depsFileId, 0, FILE_OPEN_READ, &error);
    if (file) {
      uint32_t bytes = 0;
      const void* data = FileReadAll(file, &bytes);
      // A table that cannot be read is handled like one that is too short, by deleting it and
      // asking again.
      uint32_t code = data ? FcDepLoad(bytes, data) : FCDEP_ERROR_SHORT;
      if (data)
        FileFreeBuffer(file, data);
      FileClose(file);
      if (!code) {
        s_flags |= MODULE_PURGED;
        FcArchivePurge();
        // Must be set before RepairStoredLocked, which does nothing while the table is not marked
        // as loaded.
        s_flags |= MODULE_TABLE | MODULE_PURGED;
        RepairStoredLocked();
      } else {
        FailCorruptLocked(s_depsFileId, FILECLI_BASE_DEPS, code);
      }
    } else {
      // Not stored yet, so it is downloaded; tasks with base ids wait until
      // FileCliLoadDependencies accepts it.
      RequestFileId(s_depsFileId, FILECLI_BASE_DEPS);
    }
  }
  Dispatch();
  Complete(false);
  return -1;
}

void CreateStartTimer() {
  // Keeps the later of request and hello, and every one after it, from creating a second timer
  // before shutdown.
  s_flags |= MODULE_START_TIMER;
  ExeTimerCreate(&s_startTimer, StartProc, 0, 0, s_ownContext);
}

// Drops the tasks of the context being destroyed, since they hold pointers to it. Their files in
// flight keep a reference and are still accepted when they arrive.
void ContextDestroyHook(void*) {
  CCritSectScope lock(Lock());
  PropContext* context = PropContextGet();
  for (auto it = s_tasks.begin(); it != s_tasks.end();) {
    FileCliTask* task = *it++;
    if (task->propContext == context)
      TaskDestroy(task);
  }
}

struct HookRegistration {
  HookRegistration() { PropRegisterDestroyHook(PROP_SLOT_FILECLI, ContextDestroyHook); }
} s_hookRegistration;

// A table failure overrides what the server side says. The cast relies on both state enums using
// the same numbers.
EFileCliState ServerState() {
  return s_failed ? FILECLI_STATE_CONNECT_FAILURE : (EFileCliState)FcSrvGetState();
}

}  // namespace

void FileCliStart(HArchive archive, uint32_t hostFlags, const FileCliExpander* expander) {
  FcArchiveBindContext();
  {
    CCritSectScope lock(Lock());
    s_archive = archive;
    s_ownContext = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  }
  FcArchiveStart(archive, expander);
  FcSrvStart(archive, hostFlags);
}

// Stops the server side first, then the timer and the archive side, and clears the shared state
// once they have stopped.
void FileCliShutdown() {
  FcSrvStop();
  ExeTimer* timer;
  {
    CCritSectScope lock(Lock());
    timer = s_startTimer;
    s_startTimer = nullptr;
  }
  // Deleted with the lock released: StartProc takes the same lock, so waiting for it while holding
  // the lock could hang.
  if (timer)
    ExeTimerDelete(timer, EXE_TIMER_WAIT);
  FcArchiveStop();
  {
    CCritSectScope lock(Lock());
    while (!s_inFlight.empty())
      FileReleaseInFlight(s_inFlight.front());
    while (!s_tasks.empty())
      TaskDestroy(s_tasks.front());
    if (s_ownContext) {
      PropContext* saved = PropContextGet();
      // The client's context is made current for its own destruction, then the caller's is put
      // back.
      PropContextSet(s_ownContext);
      PropContextDestroy(s_ownContext);
      PropContextSet(saved);
      s_ownContext = nullptr;
    }
    s_archive = nullptr;
    s_programFileId = s_depsFileId = s_spare = 0;
    s_flags = 0;
    s_tableFailures = 0;
    s_failed = false;
    s_outstanding = 0;
    s_indexTotal = s_downloadIndex = s_localIndex = s_bloatIndex = 0;
    FcDepFreeResult(s_closureSet);
    s_closureSet = nullptr;
  }
  FcDepClear();
}

uint32_t FileCliRequest(const uint32_t* baseIds, uint32_t count, uint32_t flags) {
  CCritSectScope lock(Lock());
  s_flags |= MODULE_REQUESTED;
  // True when hello and request are both there and the timer is not: 2 | 4 is 6, while a set timer
  // flag makes it 14.
  if ((s_flags & (MODULE_HELLO | MODULE_REQUESTED | MODULE_START_TIMER)) == (MODULE_HELLO | MODULE_REQUESTED))
    CreateStartTimer();
  FileCliTask* task = TaskCreate(flags & FILECLI_REQUEST_PRIORITY_MASK);
  // Clamped before TaskInsert, which sorts by this value.
  if (task->priority >= FILECLI_NUM_PRIORITY)
    task->priority = FILECLI_NUM_PRIORITY - 1;
  TaskInsert(task);
  if (flags & FILECLI_REQUEST_ALL_FILES) {
    task->baseIds.push_back(0);  // resolved from the whole table
  } else {
    task->baseIds.assign(baseIds, baseIds + count);
  }
  if (flags & FILECLI_REQUEST_NO_DEPS)
    task->flags |= TASK_NO_DEPS;
  if (flags & FILECLI_REQUEST_POST_NET)
    task->flags |= TASK_POST_NET;
  if (flags & FILECLI_REQUEST_ALL_FILES)
    task->flags |= TASK_ALL_FILES;
  // Copied now because Complete may report and destroy the task before this function returns. The
  // signal can therefore reach the caller's context before the caller has the number.
  uint32_t sequence = task->sequence;
  RepairStoredLocked();
  Dispatch();
  Complete(false);
  return sequence;
}

uint32_t FileCliRequestProgram() {
  CCritSectScope lock(Lock());
  if (!s_programFileId) {
    LogMsg(2, "FileCli: no program file id known yet");
    return 0;
  }
  // Read before Dispatch and Complete, which may destroy the task.
  uint32_t sequence = RequestFileId(s_programFileId, FILECLI_BASE_PROGRAM)->sequence;
  Dispatch();
  Complete(false);
  return sequence;
}

void FileCliCancel(uint32_t sequence) {
  CCritSectScope lock(Lock());
  // Found only under the context that made the request, as another context can have the same
  // sequence. An unknown one is ignored.
  FileCliTask* task = TaskFind(sequence, PropContextGet());
  if (!task)
    return;
  TaskDestroy(task);
  // The cancel marker tells the file server to drop what it still sends;
  // a client that was never started has no server and nobody to free it.
  if (s_tasks.empty() && s_archive) {
    FileCliFile* marker = new FileCliFile;
    // This reference holds the marker until it is in flight; after the release below the in-flight
    // list is its one owner.
    FileAddRef(marker);
    FileSetInFlight(marker);
    FileRelease(marker);
    FcSrvSendCancel();
  }
  FcArchiveResetPriorities();
  Complete(true);
}

EFileCliState FileCliGetState(uint32_t sequence) {
  CCritSectScope lock(Lock());
  // A finished task is destroyed, so a sequence that is not found counts as done. Sequence 0 asks
  // whether any task is left, in any context.
  if (sequence ? !TaskFind(sequence, PropContextGet()) : s_tasks.empty())
    return FILECLI_STATE_DONE;
  return ServerState();
}

EFileCliState FileCliGetProgress(FileCliProgress* progress) {
  FcSrvProgress srv = {};
  FcSrvGetProgress(&srv);
  CCritSectScope lock(Lock());
  progress->receivedBytes = srv.receivedBytes;
  progress->transferBytes = srv.compressedBytes;
  progress->downloadIndex = s_downloadIndex;
  progress->localIndex = s_localIndex;
  progress->bloatIndex = s_bloatIndex;
  progress->totalFileCount = s_indexTotal;
  progress->totalReceivedBytes = srv.totalBytes;
  // Preparing means the full file list is not known yet: no hello so far, or a task still waiting
  // for the table.
  bool waiting = !s_programFileId;
  for (FileCliTask* task : s_tasks)
    if (!task->baseIds.empty() && !(s_flags & MODULE_TABLE))
      waiting = true;
  progress->preparing = waiting ? 1 : 0;
  // s_files is checked too, because files in flight can outlast the tasks that asked for them.
  if (s_programFileId && s_tasks.empty() && s_files.empty())
    return FILECLI_STATE_DONE;
  return ServerState();
}

EFileCliState FileCliGetProgramFileId(uint32_t* fileId) {
  CCritSectScope lock(Lock());
  *fileId = s_programFileId;
  return s_programFileId ? FILECLI_STATE_DONE : ServerState();
}

void FileCliSetMode(uint32_t mode) {
  // Bits 0-1 and bit 30 go to the archive side and bit 31 to the server side: 0xC0000001 gives
  // FcArchiveSetMode(1, 1) and FcSrvSetWindowMode(1).
  FcArchiveSetMode(mode & 3, (mode >> 30) & 1);
  FcSrvSetWindowMode(mode >> 31);
}

uint32_t FileCliGetPort() { return FcSrvGetPort(); }

PropContext* FileCliGetContext() {
  CCritSectScope lock(Lock());
  return s_ownContext;
}

// A non-zero program id announces a server's hello; zero says the server was lost.
void FileCliSetServer(uint32_t programFileId, uint32_t depsFileId, uint32_t spare) {
  CCritSectScope lock(Lock());
  if (programFileId) {
    // The first hello fixes the ids until shutdown; a later server's ids are not taken over.
    if (!s_programFileId) {
      s_programFileId = programFileId;
      s_depsFileId = depsFileId;
      s_spare = spare;
    }
    s_flags |= MODULE_SERVER | MODULE_HELLO;
    if ((s_flags & (MODULE_REQUESTED | MODULE_START_TIMER)) == MODULE_REQUESTED)
      CreateStartTimer();
    Dispatch();
    Complete(false);
    return;
  }
  // The current server was lost: every unfinished file is asked again of
  // the next one.
  s_flags &= ~MODULE_SERVER;
  // Files that tasks still wait for survive the release below and are found again from slot 0.
  // They go out with the next hello, as Dispatch sends nothing without a server.
  for (FileCliTask* task : s_tasks)
    task->dispatchIndex = 0;
  while (!s_inFlight.empty())
    FileReleaseInFlight(s_inFlight.front());
}

uint32_t FileCliFileReceived(uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t compressedBytes,
                             void* data) {
  ASSERT(data && outputBytes && compressedBytes);
  CCritSectScope lock(Lock());
  FileCliFile* file = FileFind(fileId);
  if (!file || !file->inFlight) {
    LogMsg(2, "FileCli: file %#x arrived without being asked for", fileId);
    // A file that was not asked for is freed here. Once data has been passed to
    // FcArchiveStoreFile, this function no longer touches it.
    MemFree(data);
    return 0;
  }
  if (!FcArchiveStoreFile(fileId, file->deltaFileId, crc, outputBytes, compressedBytes, data)) {
    LogMsg(2, "FileCli: file %#x arrived twice", fileId);
    return 0;
  }
  // A file sent again after it proved corrupt carries the flag already and is not counted twice.
  if (!(file->flags & FILE_COUNTED)) {
    file->flags |= FILE_COUNTED;
    ++s_downloadIndex;
  }
  // Done before Dispatch so that the freed place can be used for the next batch. The file may be
  // deleted here and must not be used afterwards.
  FileReleaseInFlight(file);
  Dispatch();
  Complete(false);
  return 1;
}

// Gives up the files the server dropped because of a cancel. With 5, 6, 7, marker, 8 in flight, a
// reply naming 6 releases 7 and the marker; 5, 6 and 8 stay. A reply naming a file not found
// before the marker releases 5, 6, 7 and the marker.
void FileCliOnCancelReply(uint32_t fileId) {
  CCritSectScope lock(Lock());
  auto it = s_inFlight.begin();
  while (it != s_inFlight.end() && (*it)->fileId && (*it)->fileId != fileId)
    ++it;
  std::list<FileCliFile*>::iterator first;
  if (it != s_inFlight.end() && (*it)->fileId == fileId) {
    first = std::next(it);
  } else {
    first = s_inFlight.begin();
  }
  // Release from `first` up to and including the next marker.
  while (first != s_inFlight.end()) {
    FileCliFile* file = *first++;
    bool marker = !file->fileId;
    FileReleaseInFlight(file);
    if (marker)
      break;
  }
  // Released files that another task still wants must be asked for again.
  for (FileCliTask* task : s_tasks)
    task->dispatchIndex = 0;
}

uint32_t FileCliLoadDependencies(const void* data, uint32_t bytes) {
  CCritSectScope lock(Lock());
  // The old table goes first, so a failed load leaves none and tasks with base ids wait.
  FcDepClear();
  s_flags &= ~MODULE_TABLE;
  uint32_t code = FcDepLoad(bytes, data);
  if (code)
    return code;
  // The purge runs once between start and shutdown, here or in StartProc.
  if (!(s_flags & MODULE_PURGED)) {
    s_flags |= MODULE_PURGED;
    FcArchivePurge();
  }
  s_flags |= MODULE_TABLE;
  RepairStoredLocked();
  Dispatch();
  return 0;
}

void FileCliReportCorrupt(uint32_t fileId, uint32_t baseId) {
  // The new task needs a current prop context for its sequence.
  if (!PropContextGet())
    return;
  CCritSectScope lock(Lock());
  ReportCorruptLocked(fileId, baseId);
  Dispatch();
  Complete(false);
}

void FileCliFailCorrupt(uint32_t fileId, uint32_t baseId, uint32_t code) {
  CCritSectScope lock(Lock());
  FailCorruptLocked(fileId, baseId, code);
  Dispatch();
  Complete(false);
}

void FileCliUpdate(uint32_t finished) {
  CCritSectScope lock(Lock());
  RepairStoredLocked();
  Dispatch();
  if (finished)
    Complete(false);
}

void FileCliSetReportProcs(const FileCliReportProcs* procs) {
  CCritSectScope lock(Lock());
  // The procs are copied, so the caller's struct need not stay alive. A task keeps the event
  // context it got at creation, while Report uses the procs installed by then; set them before the
  // first request.
  s_report = procs ? *procs : FileCliReportProcs{EventContextGetActive, EventSignal, EventPost};
}
