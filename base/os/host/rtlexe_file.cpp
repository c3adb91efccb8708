// Host stand-in for the platform's file requests (tests only): POSIX files,
// one worker thread that carries out queued requests in order and calls the
// completion procedure, immediate requests on the calling thread. A caller
// that waits without a time limit for a queued request carries out the
// requests up to its own itself when no request is under way: a read issued
// and waited for at once then costs no thread hand-off (two sleeps and
// wake-ups, long on a busy machine). One request at a time is carried out, in
// queue order, whichever thread does it.
//
// So that the worker is not woken for reads their callers are about to wait
// for, it looks at the queue every millisecond while requests keep coming
// (for 100 ms after the last one), and a read queued meanwhile does not wake
// it: a read nobody waits for is carried out by the worker's next look. Other
// requests, and reads queued while the worker sleeps without a time limit,
// wake it at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/os/exe.h"
#include "base/os/host/file_host.h"

struct ExeFile {
  int fd;
  ExeFileNotifyProc proc;
  void* param;
};

namespace {

struct Req {
  ExeFile* file;
  unsigned kind;  // NOTIFY_FILE_*, or 4: close
  bool notify;
  ExeFileRequest request;
};

// Never destroyed: the worker still waits on them while exit runs.
std::mutex& s_mutex = *new std::mutex;
std::condition_variable& s_work = *new std::condition_variable;  // the worker waits for requests
std::condition_variable& s_done = *new std::condition_variable;  // callers wait for their requests
std::deque<Req>& s_queue = *new std::deque<Req>;
uint32_t s_nextKey = 1;
uint32_t s_doneKey = 0;
bool s_started;
ExeFile* s_busy;  // the file of the request being carried out
bool s_running;   // a request is being carried out

using Clock = std::chrono::steady_clock;
constexpr auto kLook = std::chrono::milliseconds(1);    // the worker's look at the queue
constexpr auto kLooking = std::chrono::milliseconds(100);  // how long it looks after the last request
Clock::time_point s_lastQueued;
bool s_looking;  // the worker wakes within kLook by itself

// As on Windows, either separator.
std::string Narrow(const wchar_t* path) {
  std::string s;
  for (; *path; ++path)
    s += *path == L'\\' ? '/' : (char)*path;
  return s;
}

unsigned ErrorFromErrno(int e) {
  switch (e) {
    case 0: return FILE_SUCCESS;
    case ENOENT: return FILE_ERROR_NOT_FOUND;
    case EACCES: case EPERM: case EEXIST: return FILE_ERROR_ACCESS;
    case EBUSY: return FILE_ERROR_SHARING;
    default: return FILE_ERROR_INVALID;
  }
}

ExeFileStatus Perform(ExeFile* f, unsigned kind, uint64_t offset, void* buffer, uint32_t bytes) {
  ExeFileStatus status{FILE_SUCCESS, 0};
  if (kind == NOTIFY_FILE_READ) {
    ssize_t n = pread(f->fd, buffer, bytes, (off_t)offset);
    if (n < 0) {
      status.result = ErrorFromErrno(errno);
      n = 0;
    }
    memset((char*)buffer + n, 0, bytes - (size_t)n);
    status.transferred = (uint32_t)n;
  } else if (kind == NOTIFY_FILE_WRITE) {
    ssize_t n = pwrite(f->fd, buffer, bytes, (off_t)offset);
    if (n != (ssize_t)bytes)
      status.result = n < 0 ? ErrorFromErrno(errno) : FILE_ERROR_INVALID;
    status.transferred = n < 0 ? 0 : (uint32_t)n;
  }
  return status;
}

// Carries out the queue's first request; called and returns with the lock
// held, which it leaves while it works.
void RunFirst(std::unique_lock<std::mutex>& lock) {
  Req r = s_queue.front();
  s_queue.pop_front();
  s_busy = r.file;
  s_running = true;
  lock.unlock();
  ExeFileRequest& q = r.request;
  if (r.kind == 4) {
    if (q.truncateSize != IO_FILE_DONT_TRUNCATE && ftruncate(r.file->fd, (off_t)q.truncateSize) != 0)
      q.result = ErrorFromErrno(errno);
    close(r.file->fd);
    delete r.file;
  } else {
    if (r.kind == NOTIFY_FILE_FLUSH && q.truncateSize != IO_FILE_DONT_TRUNCATE &&
        ftruncate(r.file->fd, (off_t)q.truncateSize) != 0)
      q.result = ErrorFromErrno(errno);
    ExeFileStatus status = Perform(r.file, r.kind, q.offset, q.buffer, q.bytes);
    if (r.kind == NOTIFY_FILE_READ || r.kind == NOTIFY_FILE_WRITE) {
      q.result = status.result;
      q.transferred = status.transferred;
    }
    if (r.notify) {
      // The request is carried out: a caller that this completion releases
      // may close the file at once.
      ExeFileNotifyProc proc = r.file->proc;
      void* param = r.file->param;
      {
        std::lock_guard<std::mutex> busyLock(s_mutex);
        s_busy = nullptr;
      }
      proc(r.file, r.kind, &q, param);
    }
  }
  lock.lock();
  s_doneKey = q.key;
  s_busy = nullptr;
  s_running = false;
  s_done.notify_all();
  // The worker may have found this request under way and gone back to sleep.
  if (!s_queue.empty())
    s_work.notify_one();
}

void WorkerProc() {
  std::unique_lock<std::mutex> lock(s_mutex);
  for (;;) {
    if (!s_queue.empty() && !s_running) {
      RunFirst(lock);
      continue;
    }
    s_looking = Clock::now() - s_lastQueued < kLooking;
    if (s_looking)
      s_work.wait_for(lock, kLook);
    else
      s_work.wait(lock);
    s_looking = false;
  }
}

uint32_t Queue(ExeFile* f, unsigned kind, bool notify, uint32_t value, uint64_t offset, void* buffer,
               uint32_t bytes, uint64_t truncateSize) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_started) {
    s_started = true;
    std::thread(WorkerProc).detach();
  }
  Req r{f, kind, notify, {}};
  r.request.value = value;
  r.request.key = s_nextKey++;
  r.request.offset = offset;
  r.request.buffer = buffer;
  r.request.bytes = bytes;
  r.request.truncateSize = truncateSize;
  s_queue.push_back(r);
  s_lastQueued = Clock::now();
  // A read is most often waited for at once, and its caller carries it out.
  if (!(kind == NOTIFY_FILE_READ && s_looking))
    s_work.notify_one();
  return r.request.key;
}

}  // namespace

ExeFile* ExeFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notifyProc, unsigned* error, unsigned flags,
                     unsigned, void* param, uint64_t* size, uint64_t* time) {
  std::string path = Narrow(fullPath);
  *error = FILE_SUCCESS;
  int fd = -1;
  if (!(flags & EXE_FILE_OPEN_READ_ONLY)) {
    int mode = O_RDWR;
    if ((flags & EXE_FILE_OPEN_WRITE) && !(flags & EXE_FILE_OPEN_MUST_EXIST))
      mode |= O_CREAT;
    fd = open(path.c_str(), mode, 0644);
    if (fd < 0)
      *error = ErrorFromErrno(errno);
  } else {
    *error = FILE_ERROR_SHARING;
  }
  if (fd < 0) {
    if (flags & EXE_FILE_OPEN_WRITE)
      return nullptr;
    fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
      *error = ErrorFromErrno(errno);
      return nullptr;
    }
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *error = FILE_ERROR_NOT_FOUND;
    return nullptr;
  }
  if (size)
    *size = (uint64_t)st.st_size;
  if (time)
    *time = (uint64_t)st.st_mtime;
  return new ExeFile{fd, notifyProc, param};
}


// As on Windows the call does not wait: callers close while holding locks that
// completion procedures on the worker take. With nothing queued for the file
// it is cut and closed at once, otherwise behind the requests queued before.
void ExeFileClose(ExeFile* file, uint64_t truncateSize) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    bool queued = s_busy == file;
    for (const Req& r : s_queue)
      queued = queued || r.file == file;
    if (!queued) {
      if (truncateSize != IO_FILE_DONT_TRUNCATE && ftruncate(file->fd, (off_t)truncateSize) != 0)
        fprintf(stderr, "host file: truncation failed (%d)\n", errno);
      close(file->fd);
      delete file;
      return;
    }
  }
  Queue(file, 4, false, 0, 0, nullptr, 0, truncateSize);
}

uint32_t ExeFileRead(ExeFile* file, uint64_t offset, void* buffer, uint32_t bytes, unsigned flags, uint32_t value,
                     ExeFileStatus* status) {
  if (flags & EXE_FILE_IMMEDIATE) {
    ExeFileStatus s = Perform(file, NOTIFY_FILE_READ, offset, buffer, bytes);
    if (status)
      *status = s;
    return 0;
  }
  return Queue(file, NOTIFY_FILE_READ, flags & EXE_FILE_NOTIFY, value, offset, buffer, bytes, 0);
}

uint32_t ExeFileWrite(ExeFile* file, uint64_t offset, const void* buffer, uint32_t bytes, unsigned flags,
                      uint32_t value, ExeFileStatus* status) {
  if (flags & EXE_FILE_IMMEDIATE) {
    ExeFileStatus s = Perform(file, NOTIFY_FILE_WRITE, offset, const_cast<void*>(buffer), bytes);
    if (status)
      *status = s;
    return 0;
  }
  return Queue(file, NOTIFY_FILE_WRITE, flags & EXE_FILE_NOTIFY, value, offset, const_cast<void*>(buffer), bytes,
               0);
}

uint32_t ExeFileFlush(ExeFile* file, uint64_t truncateSize, bool notify, uint32_t value) {
  return Queue(file, NOTIFY_FILE_FLUSH, notify, value, 0, nullptr, 0, truncateSize);
}

uint32_t ExeFileQueueNotify(ExeFile* file, bool notify, uint32_t value) {
  return Queue(file, NOTIFY_FILE_QUEUE, notify, value, 0, nullptr, 0, IO_FILE_DONT_TRUNCATE);
}

unsigned ExeFileWait(ExeFile*, uint32_t key, unsigned ms) {
  std::unique_lock<std::mutex> lock(s_mutex);
  auto done = [key] { return (int32_t)(s_doneKey - key) >= 0; };
  if (ms == 0xFFFFFFFF) {
    while (!done()) {
      if (!s_running && !s_queue.empty() && (int32_t)(key - s_queue.front().request.key) >= 0)
        RunFirst(lock);
      else
        s_done.wait(lock);
    }
    return 1;
  }
  return s_done.wait_for(lock, std::chrono::milliseconds(ms), done) ? 1 : 0;
}

bool ExeFileDelete(const wchar_t* path) { return unlink(Narrow(path).c_str()) == 0; }

void ExeSleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool ExeCanWait() { return true; }

void HostFileDrain() {
  std::unique_lock<std::mutex> lock(s_mutex);
  s_work.notify_one();
  s_done.wait(lock, [] { return s_doneKey == s_nextKey - 1; });
}
