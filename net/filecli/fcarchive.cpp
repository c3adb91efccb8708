// Archive side of the file client: version tidying, parking, decompression,
// checks, expansion and writing of received files.
//
// The archive lock guards the records, the work lists and the mode; it is
// released while a record is processed, and calls into the request side are
// made without it.
#include "net/filecli/fcarchive.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <list>
#include <unordered_map>
#include <vector>

#include "base/compress/cmp.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/timer.h"
#include "base/rtl/crc32.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcdep.h"

namespace {

// LIST_BG is worked off by the timer and LIST_FG by FcArchivePump on the client's thread. The
// CLASS values are bits of the expander's classification. TRAILER_BYTES holds three words of four
// bytes, and TIDY_STEPS bounds loops that delete versions one at a time.
enum : uint32_t {
  LIST_BG = 0,
  LIST_FG = 1,
  LIST_NONE = 2,
  CLASS_CLIENT_THREAD = 1,
  CLASS_HEAVY = 2,
  TRAILER_BYTES = 12,
  TIDY_STEPS = 64,
  RETRY_MS = 1000,
  BASE_TABLE_OLD = 4096,
};

// What Process tells Run about a record. ANSWER_FOREGROUND moves the record to the foreground list
// and lets the run go on; the other answers end it.
enum Answer : uint32_t {
  ANSWER_WAIT = 0,      // the record stays; the run ends here
  ANSWER_DONE = 1,      // the record is finished (written or parked)
  ANSWER_AGAIN = 2,     // waiting for a read or an expansion step
  ANSWER_FOREGROUND = 3,
};

// One wanted file from request to write. Its data is compressed while compressedBytes is not 0 and
// plain afterwards. savedDataOnDisk without data means the download is parked, and cls is -1 until
// the expander has classified the data. The record owns its handles, data and expansion state,
// which FreeRec releases; it is valid only while list is not LIST_NONE.
struct Rec {
  uint32_t fileId = 0;  // 0: band marker or cursor
  uint32_t priority = 0;
  uint32_t baseId = 0;
  uint32_t deltaFileId = 0;
  HFile    deltaOpen = nullptr;
  HFile    parkedOpen = nullptr;
  bool     savedDataOnDisk = false;
  uint32_t crc = 0, outputBytes = 0, compressedBytes = 0;
  void*    incremental = nullptr;
  bool     incrementalActive = false;
  uint8_t* data = nullptr;
  int32_t  cls = -1;
  bool     written = false;
  uint32_t list = LIST_NONE;
  std::list<Rec*>::iterator it;
};

CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}

HArchive s_archive;
FileCliExpander s_expander;
bool s_hasExpander;
std::list<Rec*> s_lists[2];
// One marker closes each priority band of each list. A list reads: records of priority 2, marker
// 2, records of priority 1, marker 1, records of priority 0, marker 0.
Rec s_markers[2][3];
std::unordered_map<uint32_t, Rec*> s_records;
std::vector<uint32_t> s_finished;
uint32_t s_threshold;
bool s_throttle;
// Set when a write failed, so that BgProc comes back after RETRY_MS instead of going idle.
bool s_retry;
EventContext* s_clientContext;
// Held by whoever processes records: the timer, the pump, the quit handler or the stop. It lets a
// record be worked on without the archive lock, because nobody else processes or frees records
// meanwhile.
std::atomic<bool> s_running;
ExeTimer* s_timer;

// Does nothing before the start and once the stop has taken the timer away. A run that is already
// due sooner is not put off.
void Wake() {
  if (s_timer)
    ExeTimerSet(s_timer, 0, EXE_TIMER_KEEP_EARLIER);
}

void Unlink(Rec* rec) {
  if (rec->list != LIST_NONE) {
    s_lists[rec->list].erase(rec->it);
    rec->list = LIST_NONE;
  }
}

// At the end of the record's band.
void Place(Rec* rec, uint32_t list) {
  Unlink(rec);
  rec->list = list;
  // Inserting before the marker puts the record behind those of its own priority and ahead of
  // lower ones. The priority indexes the markers, so it must be 0 to 2 and must be set before this
  // call.
  rec->it = s_lists[list].insert(s_markers[list][rec->priority].it, rec);
}

// A file counts as present only when its lowest id is the base id and its highest the file id. A
// file that was written but not yet linked to its base id is therefore still wanted, and so is one
// stored under a newer id.
bool Present(uint32_t fileId, uint32_t baseId) {
  uint32_t lo = 0, hi = 0;
  return FileExists(s_archive, fileId, 0) && FileGetIdRange(s_archive, fileId, &lo, &hi) && lo == baseId &&
         hi == fileId;
}

// Keeps a version under its saved id.
bool SaveOld(uint32_t id) {
  // The link comes first, so the data has a name at every moment; if it fails, nothing is deleted.
  if (FileLink(s_archive, id | FCARCHIVE_SAVED_BIT, id) && FileDelete(s_archive, id))
    return true;
  LogMsg(2, "FcArchive: version %#x could not be kept as %#x", id, id | FCARCHIVE_SAVED_BIT);
  return false;
}

// Old versions of the base id are deleted or kept as delta bases; the
// answer is the old version to patch from. A step that fails ends the
// tidying; the next request tries again.
uint32_t Tidy(uint32_t fileId, uint32_t baseId) {
  // Each pass changes one id and reads the range again, because a delete or a rename moves its
  // ends. Say base 100 is stored as 0x10001 and 0x10005 is wanted: both ids are moved to their
  // saved form, then 0x10001 is returned as the delta base.
  for (uint32_t step = 0; step < TIDY_STEPS; ++step) {
    uint32_t lo = 0, hi = 0;
    // Versions may be stored under the plain base id or only under its saved form. If neither is
    // found there is nothing to patch from.
    if (!FileGetIdRange(s_archive, baseId, &lo, &hi) &&
        !FileGetIdRange(s_archive, baseId | FCARCHIVE_SAVED_BIT, &lo, &hi))
      return 0;
    uint32_t plainLo = lo & ~FCARCHIVE_SAVED_BIT, plainHi = hi & ~FCARCHIVE_SAVED_BIT;
    bool ok;
    if (plainLo < baseId) {
      ok = FileDelete(s_archive, lo);
    } else if (plainHi > fileId) {
      ok = FileDelete(s_archive, hi);
    } else if (!(lo & FCARCHIVE_SAVED_BIT) && lo != fileId) {
      ok = SaveOld(lo);
    } else if (!(hi & FCARCHIVE_SAVED_BIT) && hi != fileId) {
      ok = SaveOld(hi);
    } else if (hi == fileId) {
      // The wanted file itself is stored, so no old version is offered.
      return 0;
    } else if (!FileExists(s_archive, hi, 0)) {
      // The id is still listed but has no data behind it, so it cannot serve as a delta base.
      ok = FileDelete(s_archive, hi);
    } else {
      // The newest version below the wanted one is preferred. The id is returned without the saved
      // bit; Process and FcArchiveStoreFile add the bit when they open it.
      return plainHi < fileId ? plainHi : plainLo < fileId ? plainLo : 0;
    }
    if (!ok) {
      LogMsg(2, "FcArchive: versions of %#x could not be tidied", baseId);
      return 0;
    }
  }
  LogMsg(2, "FcArchive: versions of %#x still untidy", baseId);
  return 0;
}

void RaisePriority(FcDepResult** closureSet, Rec* rec, uint32_t priority) {
  if (rec->priority >= priority)
    return;
  // The files this one depends on have to rise with it, or they would be left behind in a lower
  // band. Those without a record are skipped, and a priority is never lowered here.
  CArray<FcDepPair> list;
  list.Add({rec->fileId, rec->baseId});
  FcDepClosure(&list, closureSet, false);
  bool self = false;
  for (const FcDepPair& p : list) {
    auto it = s_records.find(p.fileId);
    if (it == s_records.end())
      continue;
    self |= it->second == rec;
    if (it->second->priority < priority) {
      // Set before Place, which picks the band by it. A record from the foreground list goes back
      // to the background list, where Process sorts it out again.
      it->second->priority = priority;
      Place(it->second, LIST_BG);
    }
  }
  if (!self) {  // a file the table does not know
    rec->priority = priority;
    Place(rec, LIST_BG);
  }
  Wake();
}

// Writes the received bytes and their trailer to stream 255; the data goes
// from memory only once it is on disk.
void Park(Rec* rec) {
  // A copy already on disk makes the one in memory redundant; a record with neither has nothing to
  // park.
  if (!rec->data || rec->savedDataOnDisk) {
    if (rec->savedDataOnDisk) {
      MemFree(rec->data);
      rec->data = nullptr;
    }
    return;
  }
  uint32_t length = rec->compressedBytes ? rec->compressedBytes : rec->outputBytes;
  // The trailer starts on a multiple of four. Ten compressed bytes are padded to 12, so the stream
  // is 24 bytes long. FcArchiveParseParked finds the trailer from the end and allows a length
  // shorter than the space before it.
  uint32_t padded = (length + 3) & ~3u;
  std::vector<uint8_t> bytes(padded + TRAILER_BYTES, 0);
  memcpy(bytes.data(), rec->data, length);
  uint32_t trailer[3] = {rec->crc, rec->outputBytes, rec->compressedBytes};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k)
      bytes[padded + 4 * i + k] = (uint8_t)(trailer[i] >> (8 * k));
  // Parked bytes live in their own stream, so a test for stream 0, as in Present, does not take
  // them for the finished file.
  HFile file = FileOpenIdStream(s_archive, rec->fileId, FCARCHIVE_PARKED_STREAM, FILE_OPEN_WRITE, nullptr);
  bool ok = file && FileWriteAll(file, bytes.data(), (uint32_t)bytes.size());
  FileClose(file);
  if (!ok) {
    LogMsg(2, "FcArchive: file %#x could not be parked; kept in memory", rec->fileId);
    return;
  }
  rec->savedDataOnDisk = true;
  MemFree(rec->data);
  rec->data = nullptr;
}

// The caller holds the lock. The record leaves its list and the map before it is deleted, since
// both hold plain pointers to it.
void FreeRec(Rec* rec) {
  Unlink(rec);
  FileClose(rec->deltaOpen);
  FileClose(rec->parkedOpen);
  MemFree(rec->data);
  if (rec->incremental && s_hasExpander && s_expander.freeState)
    s_expander.freeState(rec->incremental);
  s_records.erase(rec->fileId);
  delete rec;
}

uint32_t Word(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The file id is hashed after the data, so the right bytes under a wrong id fail as well.
uint32_t FileCrc(const void* data, uint32_t bytes, uint32_t fileId) {
  uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
  return CrcCompute(CrcCompute(0, data, bytes), id, 4);
}

// The record's data was found corrupt: it goes, and the file is asked again.
void Corrupt(Rec* rec, const char* what) {
  LogMsg(2, "FcArchive: file %#x:%#x: %s", rec->fileId, rec->baseId, what);
  // Data and parked copy are cleared before the report, because FcArchiveStoreFile refuses a
  // download while either is set. The report calls into the request side, so the lock must not be
  // held here.
  MemFree(rec->data);
  rec->data = nullptr;
  rec->compressedBytes = 0;
  FileClose(rec->parkedOpen);
  rec->parkedOpen = nullptr;
  if (rec->savedDataOnDisk) {
    rec->savedDataOnDisk = false;
    FileDelete(s_archive, rec->fileId);
  }
  FileCliReportCorrupt(rec->fileId, rec->baseId);
}

// Reads a parked download back: 2 while reading, 0 when gone or bad, 1 read.
uint32_t ReadParked(Rec* rec) {
  // The handle stays in the record while the read is under way, so the next run carries on instead
  // of starting over.
  if (!rec->parkedOpen) {
    rec->parkedOpen = FileOpenIdStream(s_archive, rec->fileId, FCARCHIVE_PARKED_STREAM, FILE_OPEN_READ, nullptr);
    if (!rec->parkedOpen) {
      rec->savedDataOnDisk = false;
      return 0;
    }
  }
  if (!FileIsReadComplete(rec->parkedOpen))
    return 2;
  uint32_t size = 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(FileReadAll(rec->parkedOpen, &size));
  uint32_t crc = 0, output = 0, compressed = 0, length = 0;
  bool ok = bytes && FcArchiveParseParked(bytes, size, &crc, &output, &compressed, &length);
  if (ok) {
    rec->data = static_cast<uint8_t*>(MemAlloc(length, 0, __FILE__, __LINE__));
    memcpy(rec->data, bytes, length);
    rec->crc = crc;
    rec->outputBytes = output;
    rec->compressedBytes = compressed;
  }
  // The buffer belongs to the open file and is given back before the handle closes; the record
  // keeps its own copy.
  if (bytes)
    FileFreeBuffer(rec->parkedOpen, bytes);
  FileClose(rec->parkedOpen);
  rec->parkedOpen = nullptr;
  if (!ok) {
    Corrupt(rec, "parked download has a bad trailer");
    return 0;
  }
  // Stored decompressed: the check that decompression makes is made here.
  if (!rec->compressedBytes && FileCrc(rec->data, rec->outputBytes, rec->fileId) != rec->crc) {
    Corrupt(rec, "parked download fails its CRC");
    return 0;
  }
  return 1;
}

// A new table that lacks base ids of the old one: their versions go.
void DropMissingBases(const void* oldData, uint32_t oldBytes, const void* newData, uint32_t newBytes) {
  CArray<FcDepPair> oldPairs, newPairs;
  // If either table cannot be parsed, nothing is deleted, since a damaged table would seem to lack
  // every base id.
  if (!FcDepParsePairs(oldBytes, oldData, &oldPairs) || !FcDepParsePairs(newBytes, newData, &newPairs))
    return;
  auto byBase = [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; };
  std::sort(oldPairs.begin(), oldPairs.end(), byBase);
  std::sort(newPairs.begin(), newPairs.end(), byBase);
  // Both lists are sorted by base id, so one pass is enough. With old bases 100, 101, 102 and new
  // bases 100, 102, the new side stands at 102 when 101 comes up; 101 has no match and loses its
  // plain and saved ids.
  const FcDepPair* n = newPairs.begin();
  for (const FcDepPair& o : oldPairs) {
    while (n != newPairs.end() && n->baseId < o.baseId)
      ++n;
    if (n != newPairs.end() && n->baseId == o.baseId)
      continue;
    for (uint32_t id : {o.fileId, o.baseId, o.fileId | FCARCHIVE_SAVED_BIT, o.baseId | FCARCHIVE_SAVED_BIT})
      FileDelete(s_archive, id);
  }
}

bool Decompress(Rec* rec) {
  // Process has made sure that the old version is completely read. Without one the data is
  // decompressed on its own.
  const void* old = nullptr;
  uint32_t oldBytes = 0;
  if (rec->deltaOpen)
    old = FileReadAll(rec->deltaOpen, &oldBytes);
  uint8_t* out = static_cast<uint8_t*>(MemAlloc(rec->outputBytes, 0, __FILE__, __LINE__));
  bool ok = CmpDecompress(out, rec->outputBytes, rec->data, rec->compressedBytes, old, oldBytes) &&
            FileCrc(out, rec->outputBytes, rec->fileId) == rec->crc;
  // Done only once the new table has passed its CRC, and before the old table's buffer is given
  // back.
  if (ok && old && (rec->baseId == FILECLI_BASE_DEPS || rec->baseId == BASE_TABLE_OLD))
    DropMissingBases(old, oldBytes, out, rec->outputBytes);
  if (old)
    FileFreeBuffer(rec->deltaOpen, old);
  // The delta base is let go on failure too, so the next download starts without one unless
  // FcArchiveStoreFile names it again.
  FileClose(rec->deltaOpen);
  rec->deltaOpen = nullptr;
  rec->deltaFileId = 0;
  if (!ok) {
    MemFree(out);
    Corrupt(rec, "corrupt download");
    return false;
  }
  MemFree(rec->data);
  rec->data = out;
  // Zero marks the data as plain: Process will not decompress it again, and Park stores it by its
  // output length.
  rec->compressedBytes = 0;
  return true;
}

enum WriteResult { WRITE_OK, WRITE_AGAIN, WRITE_FAILED };

WriteResult Write(Rec* rec, bool throttle, bool flush) {
  // Runs once per write and is skipped when an expansion resumes. What is stored under the file
  // id, parked copy included, goes first; from here until the write succeeds the data exists only
  // in memory.
  if (!rec->incrementalActive) {
    FileClose(rec->parkedOpen);
    rec->parkedOpen = nullptr;
    FileClose(rec->deltaOpen);
    rec->deltaOpen = nullptr;
    rec->deltaFileId = 0;
    if (rec->savedDataOnDisk || FileExists(s_archive, rec->fileId, 0) ||
        FileExists(s_archive, rec->fileId, FCARCHIVE_PARKED_STREAM))
      FileDelete(s_archive, rec->fileId);
    rec->savedDataOnDisk = false;
  }
  CArray<uint8_t> expanded;
  if (s_hasExpander && s_expander.expand) {
    for (;;) {
      // Expansion goes in steps when throttled, and once begun it stays incremental even if
      // throttling has ended, because its state sits in the record.
      bool incremental = rec->incrementalActive || throttle;
      uint32_t r = s_expander.expand(rec->fileId, rec->baseId, rec->data, rec->outputBytes,
                                     incremental ? &rec->incremental : nullptr, incremental, &expanded);
      if (r == 1) {
        rec->incrementalActive = true;
        // A flush runs the remaining steps here; otherwise the next run goes on with the same
        // state.
        if (flush)
          continue;
        return WRITE_AGAIN;
      }
      rec->incrementalActive = false;
      if (r == 2) {
        Corrupt(rec, "expansion failed");
        return WRITE_AGAIN;
      }
      break;
    }
  }
  // An expander that produced no output leaves the received bytes to be written as they are.
  const void* bytes = expanded.Count() ? (const void*)expanded.Ptr() : rec->data;
  uint32_t count = expanded.Count() ? expanded.Count() : rec->outputBytes;
  HFile file = FileOpenIdStream(s_archive, rec->fileId, 0, FILE_OPEN_WRITE, nullptr);
  bool ok = file && FileWriteAll(file, bytes, count);
  FileClose(file);
  if (!ok) {
    LogMsg(2, "FcArchive: file %#x could not be written; tried again later", rec->fileId);
    return WRITE_FAILED;
  }
  uint32_t lo = 0, hi = 0;
  // Saved versions above this file id are newer than what is now current and are removed from the
  // highest down. Older ones stay as delta bases.
  for (uint32_t step = 0; step < TIDY_STEPS && FileGetIdRange(s_archive, rec->baseId | FCARCHIVE_SAVED_BIT, &lo, &hi) &&
                           hi > rec->fileId;
       ++step)
    if (!FileDelete(s_archive, hi)) {
      LogMsg(2, "FcArchive: saved version %#x could not be deleted", hi);
      break;
    }
  // This link gives the file the id range that Present looks for.
  if (rec->baseId != rec->fileId && !FileLink(s_archive, rec->baseId, rec->fileId)) {
    LogMsg(2, "FcArchive: base id %#x could not be linked to %#x; tried again later", rec->baseId, rec->fileId);
    return WRITE_FAILED;
  }
  // The table is loaded from the received bytes, not the expanded ones, and only after the file is
  // stored and linked.
  if (rec->baseId == FILECLI_BASE_DEPS) {
    uint32_t code = FileCliLoadDependencies(rec->data, rec->outputBytes);
    if (code) {
      // Refused: the file and its base id go, and the table is asked again.
      MemFree(rec->data);
      rec->data = nullptr;
      FileCliFailCorrupt(rec->fileId, rec->baseId, code);
      return WRITE_AGAIN;
    }
  }
  // Reached only when each step succeeded. Run reports a record as finished by this flag, so a
  // parked record ends without being reported.
  rec->written = true;
  return WRITE_OK;
}

Answer Process(Rec* rec, bool throttle, bool flush) {
  // A flush parks instead of writing. An expansion under way is finished instead, because Write
  // has already removed the stored copies.
  if (flush && !rec->incrementalActive) {
    CCritSectScope lock(Lock());
    Park(rec);
    return ANSWER_DONE;
  }
  if (rec->savedDataOnDisk && !rec->data) {
    uint32_t r = ReadParked(rec);
    if (r != 1)
      return r == 2 ? ANSWER_AGAIN : ANSWER_WAIT;
  }
  if (rec->data && rec->compressedBytes) {
    if (rec->deltaFileId && !rec->deltaOpen) {
      rec->deltaOpen =
          FileOpenIdStream(s_archive, rec->deltaFileId | FCARCHIVE_SAVED_BIT, 0, FILE_OPEN_READ, nullptr);
      // The old version is gone, so decompression is tried without it. If that fails, Corrupt has
      // the file asked again.
      if (!rec->deltaOpen)
        rec->deltaFileId = 0;
    }
    if (rec->deltaOpen && !FileIsReadComplete(rec->deltaOpen))
      return ANSWER_AGAIN;
    if (!Decompress(rec))
      return ANSWER_WAIT;
  }
  if (!rec->data)
    return ANSWER_WAIT;
  // Classified once per download; FcArchiveStoreFile sets the value back to -1 for new data.
  if (rec->cls < 0)
    rec->cls = s_hasExpander && s_expander.classify
                   ? (int32_t)s_expander.classify(rec->fileId, rec->baseId, rec->data, rec->outputBytes)
                   : 0;
  if (rec->cls & CLASS_CLIENT_THREAD) {
    CCritSectScope lock(Lock());
    // With no client context there is no thread that could write this file, so it is parked for a
    // later run of the program.
    if (!s_clientContext) {
      Park(rec);
      return ANSWER_DONE;
    }
    if (EventContextGetActive() != s_clientContext)
      return ANSWER_FOREGROUND;
  }
  // Heavy files wait until throttling ends. FcArchiveSetMode wakes the timer when that changes.
  if (throttle && (rec->cls & CLASS_HEAVY))
    return ANSWER_WAIT;
  switch (Write(rec, throttle, flush)) {
    case WRITE_OK: return ANSWER_DONE;
    case WRITE_AGAIN: return ANSWER_AGAIN;
    default:
      s_retry = true;
      return ANSWER_WAIT;
  }
}

// Runs a work list once: result bit 1 a record finished, bit 2 more work.
uint32_t Run(uint32_t list, bool flush) {
  // The cursor keeps the position in the list while the lock is released. Records may be added or
  // moved in that time, but the cursor's own iterator stays valid.
  Rec cursor;
  CCritSectScope lock(Lock());
  std::list<Rec*>& l = s_lists[list];
  auto cur = l.insert(l.begin(), &cursor);
  uint32_t result = 0;
  for (;;) {
    auto it = std::next(cur);
    while (it != l.end() && !(*it)->fileId)
      ++it;
    if (it == l.end())
      break;
    Rec* rec = *it;
    // Records come in falling priority, so the first one below the threshold ends the run. With a
    // threshold of 3 nothing is processed except by a flush.
    if (!flush && (rec->priority < s_threshold || (s_throttle && rec->cls >= 0 && (rec->cls & CLASS_HEAVY))))
      break;
    l.erase(cur);
    // The cursor steps behind the record before the lock is released, so the record can change
    // lists without taking the position along.
    cur = l.insert(std::next(rec->it), &cursor);
    CritSectLeave(Lock());
    Answer answer = Process(rec, s_throttle && !flush, flush);
    CritSectEnter(Lock());
    // A flush must not stop at a record that still waits for data, so that record is freed like a
    // finished one.
    if (answer == ANSWER_WAIT && flush)
      answer = ANSWER_DONE;
    if (answer == ANSWER_WAIT)
      break;
    if (answer == ANSWER_DONE) {
      if (rec->written)
        s_finished.push_back(rec->fileId);
      FreeRec(rec);
      // Bits 1 and 2 together: a record finished, and another run should look for more.
      result = 3;
      break;
    }
    if (answer == ANSWER_AGAIN) {
      result = 2;
      break;
    }
    Place(rec, LIST_FG);
  }
  // The cursor is a local variable, so it has to leave the list before the function returns.
  l.erase(cur);
  return result;
}

// The return value is the delay until the next call, and -1 asks for none. If someone else is
// processing, it tries again after 1.
int BgProc(uint32_t) {
  if (s_running.exchange(true))
    return 1;
  uint32_t result = Run(LIST_BG, false);
  s_running = false;
  int delay;
  {
    CCritSectScope lock(Lock());
    delay = (result & 2) ? (s_throttle ? 1 : 0) : -1;
    if (delay < 0 && s_retry) {
      s_retry = false;
      delay = RETRY_MS;
    }
  }
  // Called without the lock and after s_running is released, since the update may call back into
  // the archive side.
  FileCliUpdate(result & 1);
  return delay;
}

// Quit of the client context: each record of the foreground list is visited
// once, parked or dropped.
void OnQuit(const EventHdr*, const void*) {
  while (s_running.exchange(true))
    ExeSleep(1);
  // Collected first because processing changes the list. The pointers stay valid without the lock,
  // as records are freed only by a holder of s_running.
  std::vector<Rec*> visit;
  {
    CCritSectScope lock(Lock());
    for (Rec* rec : s_lists[LIST_FG])
      if (rec->fileId)
        visit.push_back(rec);
  }
  for (Rec* rec : visit) {
    Answer answer = Process(rec, false, true);
    CCritSectScope lock(Lock());
    if (answer == ANSWER_DONE || answer == ANSWER_WAIT) {
      LogMsg(1, "FcArchive: file %#x %s at quit", rec->fileId, rec->savedDataOnDisk ? "parked" : "dropped");
      FreeRec(rec);
    } else {
      LogMsg(2, "FcArchive: file %#x left unfinished at quit", rec->fileId);
    }
  }
  s_running = false;
  CCritSectScope lock(Lock());
  // From now on files for the client's thread are parked instead of being moved to a foreground
  // list that nobody pumps.
  s_clientContext = nullptr;
}

}  // namespace

bool FcArchiveParseParked(const void* data, uint32_t size, uint32_t* crc, uint32_t* outputBytes,
                          uint32_t* compressedBytes, uint32_t* length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // A stream of 12 bytes or less has no room for data in front of the trailer. The outputs mean
  // something only when the result is true.
  if (size <= TRAILER_BYTES)
    return false;
  *crc = Word(bytes + size - 12);
  *outputBytes = Word(bytes + size - 8);
  *compressedBytes = Word(bytes + size - 4);
  *length = *compressedBytes ? *compressedBytes : *outputBytes;
  // For 24 bytes with a compressed size of 10, the length 10 fits in the 12 bytes before the
  // trailer. Zero sizes, sizes above the limit and lengths that reach into the trailer are
  // refused.
  return *outputBytes && *outputBytes <= FCARCHIVE_MAX_BYTES && *compressedBytes <= FCARCHIVE_MAX_BYTES && *length &&
         *length <= size - TRAILER_BYTES;
}

void FcArchiveStart(HArchive archive, const FileCliExpander* expander) {
  // Fetched before the lock is taken, because calls into the request side are made without it.
  PropContext* context = FileCliGetContext();
  CCritSectScope lock(Lock());
  s_archive = archive;
  s_hasExpander = expander != nullptr;
  if (expander)
    s_expander = *expander;
  for (uint32_t l = 0; l < 2; ++l) {
    s_lists[l].clear();
    // Appending from 2 down to 0 gives the band order that Place and Run rely on.
    for (int p = 2; p >= 0; --p) {
      s_markers[l][p] = Rec();
      s_markers[l][p].priority = (uint32_t)p;
      s_markers[l][p].it = s_lists[l].insert(s_lists[l].end(), &s_markers[l][p]);
    }
  }
  s_threshold = 0;
  s_throttle = false;
  s_retry = false;
  ExeTimerCreate(&s_timer, BgProc, 0, 0, context);
}

// Must run with the client's context active, as that context becomes the one allowed to pump and
// its quit event triggers OnQuit.
void FcArchiveBindContext() {
  CCritSectScope lock(Lock());
  s_clientContext = EventContextGetActive();
  if (s_clientContext)
    EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

void FcArchiveStop() {
  ExeTimer* timer;
  {
    CCritSectScope lock(Lock());
    if (s_clientContext)
      LogMsg(2, "FcArchive: stopped while the client context is bound");
    // The timer is taken out under the lock but deleted outside it: the delete waits for a running
    // BgProc, which needs the lock to finish. Wake does nothing from here on.
    timer = s_timer;
    s_timer = nullptr;
  }
  if (timer)
    ExeTimerDelete(timer, EXE_TIMER_WAIT);
  while (s_running.exchange(true))
    ExeSleep(1);
  // Each flush run ends after one record or one unfinished step, so it is repeated until it finds
  // nothing left.
  for (uint32_t l = 0; l < 2; ++l)
    while (Run(l, true)) {
    }
  s_running = false;
  CCritSectScope lock(Lock());
  // Records that no run reached (markers only remain otherwise).
  std::vector<Rec*> left;
  // Copied first, because FreeRec erases from the map.
  for (auto& r : s_records)
    left.push_back(r.second);
  for (Rec* rec : left) {
    Park(rec);
    FreeRec(rec);
  }
  s_finished.clear();
  s_archive = nullptr;
}

bool FcArchiveRequestFile(FcDepResult** closureSet, uint32_t priority, uint32_t fileId, uint32_t baseId,
                          uint32_t* deltaFileId, uint32_t* pending) {
  CCritSectScope lock(Lock());
  *deltaFileId = 0;
  *pending = 0;
  auto it = s_records.find(fileId);
  // The file is already wanted, so the request joins that record and at most raises its priority.
  // pending tells the caller that the data is held here and need not come from the server.
  if (it != s_records.end()) {
    Rec* rec = it->second;
    RaisePriority(closureSet, rec, priority);
    *deltaFileId = rec->deltaFileId;
    *pending = rec->data || rec->savedDataOnDisk ? 1 : 0;
    return false;
  }
  // Not started or already stopped: the file counts as missing, and no record is made.
  if (!s_archive)
    return false;
  if (Present(fileId, baseId))
    return true;
  Rec* rec = new Rec;
  rec->fileId = fileId;
  rec->baseId = baseId;
  rec->priority = priority > 2 ? 2 : priority;
  rec->deltaFileId = Tidy(fileId, baseId);
  s_records[fileId] = rec;
  Place(rec, LIST_BG);
  *deltaFileId = rec->deltaFileId;
  // A download parked by an earlier run is taken over. It is read back by Process, and the timer
  // is woken only if the priority lets it be worked on now.
  if (FileExists(s_archive, fileId, FCARCHIVE_PARKED_STREAM)) {
    rec->savedDataOnDisk = true;
    *pending = 1;
    if (rec->priority >= s_threshold)
      Wake();
  }
  return false;
}

bool FcArchiveStoreFile(uint32_t fileId, uint32_t deltaFileId, uint32_t crc, uint32_t outputBytes,
                        uint32_t compressedBytes, void* data) {
  CCritSectScope lock(Lock());
  auto it = s_records.find(fileId);
  Rec* rec = it == s_records.end() ? nullptr : it->second;
  // Takes ownership of data in either case, so a refused buffer is freed here. Data is accepted
  // only by a listed record that has none in memory, none on disk and no expansion under way.
  if (!s_archive || !rec || rec->data || rec->savedDataOnDisk || rec->incrementalActive || rec->list == LIST_NONE) {
    LogMsg(2, "FcArchive: file %#x is not waiting for data", fileId);
    MemFree(data);
    return false;
  }
  // The id that came with the data decides which version to patch from, since the server side may
  // have used another one than the record offered, or none.
  if (deltaFileId != rec->deltaFileId) {
    FileClose(rec->deltaOpen);
    rec->deltaOpen = nullptr;
    rec->deltaFileId = deltaFileId;
  }
  if (rec->deltaFileId && !rec->deltaOpen)
    rec->deltaOpen = FileOpenIdStream(s_archive, rec->deltaFileId | FCARCHIVE_SAVED_BIT, 0, FILE_OPEN_READ, nullptr);
  rec->crc = crc;
  rec->outputBytes = outputBytes;
  rec->compressedBytes = compressedBytes;
  rec->data = static_cast<uint8_t*>(data);
  rec->cls = -1;
  // Data that may not be processed yet should not sit in memory: with a threshold of 2, a file of
  // priority 1 is parked at once.
  if (rec->priority < s_threshold)
    Park(rec);
  else
    Wake();
  return true;
}

void FcArchiveSetMode(uint32_t threshold, bool throttle) {
  CCritSectScope lock(Lock());
  // Priorities end at 2, so 3 holds back all regular processing. Waking the timer lets a lower
  // threshold take effect at once.
  s_threshold = threshold > 3 ? 3 : threshold;
  s_throttle = throttle;
  Wake();
}

void FcArchiveResetPriorities() {
  CCritSectScope lock(Lock());
  // Before the first start the lists hold no markers to move.
  if (s_lists[0].empty())
    return;
  for (uint32_t l = 0; l < 2; ++l) {
    // Markers have file id 0 and must keep their priority, as it names their band.
    for (Rec* rec : s_lists[l])
      if (rec->fileId)
        rec->priority = 0;
    // Moving markers 2 and 1 to the head puts the records into band 0 without touching their
    // order; marker 0 already stands behind them.
    for (int p = 2; p >= 1; --p) {
      s_lists[l].erase(s_markers[l][p].it);
      s_markers[l][p].it = s_lists[l].insert(s_lists[l].begin(), &s_markers[l][p]);
    }
    // Markers 2, 1 at the head, in that order.
    s_lists[l].erase(s_markers[l][1].it);
    s_markers[l][1].it = s_lists[l].insert(std::next(s_markers[l][2].it), &s_markers[l][1]);
  }
}

uint32_t FcArchivePump() {
  {
    CCritSectScope lock(Lock());
    if (!s_clientContext || EventContextGetActive() != s_clientContext)
      return 0;
  }
  // Does not wait for a background run, so the client's thread is not held up; the next pump tries
  // again.
  if (s_running.exchange(true))
    return 0;
  uint32_t result = Run(LIST_FG, false);
  s_running = false;
  FileCliUpdate(result & 1);
  return result & 1;
}

void FcArchivePurge() {
  CCritSectScope lock(Lock());
  if (!s_archive)
    return;
  // The many links and deletes below are not committed one by one; turning automatic commits back
  // on ends the group.
  FileSetAutoCommit(s_archive, false);
  CArray<FcDepPair> pairs;
  FcDepGetAll(&pairs);
  std::sort(pairs.begin(), pairs.end(), [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; });
  std::vector<ArchiveEnumRecord> entries;
  ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(s_archive)), &entries);
  std::sort(entries.begin(), entries.end(),
            [](const ArchiveEnumRecord& a, const ArchiveEnumRecord& b) { return a.lowId < b.lowId; });
  uint32_t previous = 0;
  const FcDepPair* p = pairs.begin();
  // Entries and table pairs are both sorted by base id and walked side by side, so the table
  // position never moves back.
  for (const ArchiveEnumRecord& e : entries) {
    if (e.lowId == previous)
      continue;
    previous = e.lowId;
    if ((e.lowId & FCARCHIVE_SAVED_BIT) || e.lowId < 8192)
      continue;
    while (p != pairs.end() && p->baseId < e.lowId)
      ++p;
    // Kept as it is when the table does not know the base id or already names the stored version.
    if (p == pairs.end() || p->baseId != e.lowId || p->fileId == e.highId)
      continue;
    // The stored version is outdated but can still serve as a delta base. If base 20000 is stored
    // as 0x14E20 and the table names 0x14E21, both 20000 and 0x14E20 move to their saved ids,
    // where Tidy finds them. A file with a single id is moved once.
    if (SaveOld(e.lowId) && e.highId != e.lowId)
      SaveOld(e.highId);
  }
  FileSetAutoCommit(s_archive, true);
}

// Copying and clearing happen under one lock, so an id added meanwhile is neither lost nor handed
// out twice.
void FcArchiveTakeFinished(CArray<uint32_t>* fileIds) {
  CCritSectScope lock(Lock());
  for (uint32_t id : s_finished)
    fileIds->Add(id);
  s_finished.clear();
}
