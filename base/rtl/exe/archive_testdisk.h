#pragma once
// In-memory disk for the archive engine's tests: requests queue up and run
// when pumped, in order. It can crash after a number of requests (the rest is
// dropped; writes since the last flush may land in any subset), fail one
// request (reported with the next flush or notification), and hands the disk
// image over for reopening.
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "base/rtl/exe/archive.h"

struct TestDisk {
  enum Kind { WRITE, FLUSH, QUEUE };
  struct Req {
    Kind kind;
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  struct Write {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };

  std::vector<uint8_t> image;  // on the platter
  std::vector<Write> cache;    // written since the last flush
  std::deque<Req> queue;
  CArchive* archive = nullptr;
  long budget = -1;  // requests that may still run; -1 for no limit
  long failAt = -1;  // the request (counted from 1) that fails
  long executed = 0;
  bool crashed = false;
  bool pendingError = false;
  bool reorder = false;  // at a crash, unflushed writes land in a random subset
  std::mt19937 rng{7};

  explicit TestDisk(std::vector<uint8_t> bytes = {}) : image(std::move(bytes)) {}
  ~TestDisk() {
    if (archive)
      ArchiveClose(archive);
  }

  uint64_t Size() const {
    uint64_t size = image.size();
    for (const Write& w : cache)
      size = std::max<uint64_t>(size, w.offset + w.bytes.size());
    return size;
  }

  static void Apply(std::vector<uint8_t>* target, uint64_t offset, const std::vector<uint8_t>& bytes) {
    if (target->size() < offset + bytes.size())
      target->resize(offset + bytes.size());
    if (!bytes.empty())
      memcpy(target->data() + offset, bytes.data(), bytes.size());
  }

  // What a reader sees now.
  std::vector<uint8_t> View() const {
    std::vector<uint8_t> view = image;
    for (const Write& w : cache)
      Apply(&view, w.offset, w.bytes);
    return view;
  }

  // What survives a crash now.
  std::vector<uint8_t> CrashImage() {
    std::vector<uint8_t> out = image;
    for (const Write& w : cache) {
      if (!reorder || rng() % 2)
        Apply(&out, w.offset, w.bytes);
    }
    return out;
  }

  // Counts one request; false when it is dropped (crash) or fails.
  bool Start(bool* failed) {
    *failed = false;
    if (crashed)
      return false;
    if (budget == 0) {
      crashed = true;
      return false;
    }
    if (budget > 0)
      --budget;
    if (++executed == failAt) {
      *failed = true;
      return false;
    }
    return true;
  }

  void Run(const Req& r) {
    bool failed;
    bool go = Start(&failed);
    if (crashed)
      return;
    if (failed)
      pendingError = true;
    switch (r.kind) {
      case WRITE:
        if (go)
          cache.push_back({r.offset, r.bytes});
        break;
      case FLUSH:
      case QUEUE: {
        if (go && r.kind == FLUSH) {
          for (const Write& w : cache)
            Apply(&image, w.offset, w.bytes);
          cache.clear();
        }
        bool ok = !pendingError;
        pendingError = false;
        if (archive)
          ArchiveWriteStep(archive, r.kind == FLUSH ? ARCHIVE_NOTIFY_FLUSH : ARCHIVE_NOTIFY_QUEUE, ok);
        break;
      }
    }
  }

  void Pump() {
    while (!queue.empty()) {
      Req r = std::move(queue.front());
      queue.pop_front();
      Run(r);
    }
  }

  // Runs a few requests only (for interleaving changes with a commit).
  void PumpOne() {
    if (queue.empty())
      return;
    Req r = std::move(queue.front());
    queue.pop_front();
    Run(r);
  }

  static TestDisk* Self(void* user) { return static_cast<TestDisk*>(user); }
  static bool ReadNow(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
    std::vector<uint8_t> view = Self(user)->View();
    memset(buffer, 0, bytes);
    if (offset < view.size())
      memcpy(buffer, view.data() + offset, std::min<uint64_t>(bytes, view.size() - offset));
    return true;
  }
  static bool WriteNow(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    TestDisk* d = Self(user);
    bool failed;
    if (!d->Start(&failed))
      return d->crashed;  // a crashed process does not learn of it
    d->cache.push_back({offset, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)});
    return true;
  }
  static bool WriteAsync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    Self(user)->queue.push_back(
        {WRITE, offset, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)});
    return true;
  }
  static bool Flush(void* user) {
    Self(user)->queue.push_back({FLUSH, 0, {}});
    return true;
  }
  static bool Notify(void* user) {
    Self(user)->queue.push_back({QUEUE, 0, {}});
    return true;
  }

  const ArchiveIo* Io(bool writable) {
    static const ArchiveIo rw = {ReadNow, ReadNow, WriteNow, WriteAsync, Flush, Notify};
    static const ArchiveIo ro = {ReadNow, ReadNow, nullptr, nullptr, nullptr, nullptr};
    return writable ? &rw : &ro;
  }

  CArchive* Open(bool writable, ArchiveProgressProc progress = nullptr, void* progressUser = nullptr) {
    archive = nullptr;
    CArchive* a = nullptr;
    if (!ArchiveOpen(Size(), writable, Io(writable), progress, progressUser, this, &a))
      return nullptr;
    archive = a;
    return a;
  }

  // Runs every request, then closes the archive.
  void Close() {
    Pump();
    if (archive)
      ArchiveClose(archive);
    archive = nullptr;
  }
};
