// The realm's file server.
#include "net/realm/realmfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "base/compress/cmp.h"
#include "base/os/critsect.h"
#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"

namespace {

// Serves files to clients over a stream of packets with four-byte headers. Received bytes gather
// per connection until a packet is whole; handling it fills a queue or moves the window, and then
// files are started from the queue and their data sent until the window is full, so sending
// advances only when bytes arrive. The data set, faults, compressed forms and counters are shared
// by all connections under one lock. A connection's own state has no lock, so calls for one
// connection must not overlap. Files are added before the table is built, since it lists those
// present at that moment.
enum : uint32_t {
  OPENING_REST = 20,  // after the first byte
  MAX_PACKET = 32772,
  DATA_CHUNK = 1456,  // body bytes of a data packet (1,460 with the header)
};

struct FileEntry {
  uint32_t baseId;
  std::vector<uint8_t> data;
  std::vector<uint32_t> deps;
};

CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}
std::map<uint32_t, FileEntry> s_files;  // by file id
// Kept beside s_files, which iterates by id, so that the table follows the order of adding; a file
// added again keeps its place.
std::vector<uint32_t> s_order;          // file ids in the order added
std::map<uint32_t, std::vector<uint8_t>> s_old;
// Stored forms already made, by (file id, delta file id): each is compressed once.
std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> s_stored;
// An id may hold several faults; each start of the file uses up one.
std::multimap<uint32_t, uint32_t> s_faults;
// Program, table and spare, as in RealmFileSetHello; the hello packet carries them in reverse
// order.
uint32_t s_hello[3] = {REALM_FILE_PROGRAM_ID, 0, 0};
uint32_t s_sent, s_requests, s_cancels, s_deltas;
std::vector<RealmFileRequestSeen> s_requestLog;

void Put(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back((uint8_t)(v >> (8 * i)));
}
uint32_t Get(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The caller holds the lock. *fault stays untouched when there is none, so StartNext presets ~0u:
// 0 is already the CRC fault.
bool TakeFault(uint32_t fileId, uint32_t* fault) {
  auto it = s_faults.find(fileId);
  if (it == s_faults.end())
    return false;
  *fault = it->second;
  s_faults.erase(it);
  return true;
}

}  // namespace

struct RealmFileConn {
  RealmConn* conn;
  uint32_t opening = 0;
  uint8_t latest = 0xF1;  // sequence of the client's latest packet
  std::vector<uint8_t> in;
  std::deque<std::pair<uint32_t, uint32_t>> queue;  // file id, delta file id
  std::vector<uint8_t> payload;  // the file in transfer, as sent
  // Bytes of payload already sent.
  uint32_t pos = 0;
  bool sending = false;
  uint32_t currentId = 0;
  uint32_t window = 0x4000;
  // Data bytes sent and not yet acknowledged; packet headers and file headers are not counted.
  uint32_t unacked = 0;
  bool silent = false;
  bool closeAt = false;  // close when half the file is out
  bool closed = false;
};

namespace {

// The length field counts the four header bytes too: a body of 1,456 gives 1,460, sent as B4 05.
// It has 16 bits, so a body must stay under 65,532 bytes.
void Packet(RealmFileConn* f, uint8_t type, const std::vector<uint8_t>& body, int seqDelta = 0) {
  std::vector<uint8_t> p;
  uint32_t length = 4 + (uint32_t)body.size();
  p.push_back((uint8_t)(f->latest + seqDelta));
  p.push_back(type);
  p.push_back((uint8_t)length);
  p.push_back((uint8_t)(length >> 8));
  p.insert(p.end(), body.begin(), body.end());
  RealmConnWrite(f->conn, p.data(), (uint32_t)p.size());
}

// Starts the next queued file: its header goes out.
bool StartNext(RealmFileConn* f) {
  // False asks for the connection to close. True does not promise a started file: unknown ids are
  // skipped, and the queue may run out, so Pump looks at the sending flag again.
  while (!f->queue.empty()) {
    auto [fileId, delta] = f->queue.front();
    f->queue.pop_front();
    std::vector<uint8_t> data, old, stored;
    uint32_t fault = ~0u;
    {
      // Everything needed is copied out here, so that compressing and writing run without the
      // lock.
      CCritSectScope lock(Lock());
      auto it = s_files.find(fileId);
      if (it == s_files.end()) {
        LogMsg(2, "Realm: file %#x is not in the data set", fileId);
        continue;
      }
      data = it->second.data;
      auto o = s_old.find(delta);
      // Delta id 0 asks for the plain file. An id with no old version leaves old empty, and the
      // file goes out plain as well.
      if (delta && o != s_old.end())
        old = o->second;
      TakeFault(fileId, &fault);
      // Counted before the fault acts, so a file stopped by the length or silence fault counts
      // too.
      ++s_sent;
      // Without an old version the key's second part is 0, so requests naming unknown deltas share
      // the plain form.
      auto c = s_stored.find({fileId, old.empty() ? 0 : delta});
      if (c != s_stored.end())
        stored = c->second;
    }
    // Empty means not made yet. Two connections may both get here for one file; the later result
    // replaces the earlier.
    if (stored.empty()) {
      stored.resize(data.size());
      uint32_t made = 0;
      CmpCompress(stored.data(), &made, data.data(), (uint32_t)data.size(), old.empty() ? nullptr : old.data(),
                  (uint32_t)old.size(), 0);
      stored.resize(made);
      CCritSectScope lock(Lock());
      s_stored[{fileId, old.empty() ? 0 : delta}] = stored;
    }
    uint32_t storedBytes = (uint32_t)stored.size();
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    // Runs over the plain data, not the stored bytes, and continues over the id, which ties the
    // data to that id.
    uint32_t crc = CrcCompute(CrcCompute(0, data.data(), data.size()), id, 4);
    int seqDelta = 0;
    switch (fault) {
      case REALM_FILE_FAULT_CRC: crc ^= 1; break;
      // Back at the front, the second copy follows directly. This fault is already used up, so the
      // repeat ends by itself.
      case REALM_FILE_FAULT_DUPLICATE: f->queue.push_front({fileId, delta}); break;
      case REALM_FILE_FAULT_UNSOLICITED: {
        std::vector<uint8_t> h;
        // Flipping one bit gives an id other than the requested one: 0x20000 becomes 0x120000. The
        // requested file then follows as usual.
        Put(&h, fileId ^ 0x100000);
        Put(&h, 1);
        Put(&h, 1);
        Put(&h, 0);
        Packet(f, 5, h);
        Packet(f, 6, {0});
        break;
      }
      case REALM_FILE_FAULT_SEQUENCE: seqDelta = 2; break;
      case REALM_FILE_FAULT_LENGTH: {
        // Written directly, because Packet cannot make a length below 4.
        uint8_t bad[4] = {f->latest, 9, 3, 0};
        RealmConnWrite(f->conn, bad, 4);
        return false;
      }
      case REALM_FILE_FAULT_CLOSE: f->closeAt = true; break;
      // Nothing resets silent, so Pump sends no file on this connection again.
      case REALM_FILE_FAULT_SILENCE: f->silent = true; return true;
      case REALM_FILE_FAULT_DATA_ALONE:
      case REALM_FILE_FAULT_LONG_DATA_ALONE:
        // The client closes on it; the file follows for a client that would not.
        Packet(f, 6, std::vector<uint8_t>(fault == REALM_FILE_FAULT_DATA_ALONE ? 1 : 2000, 0x5A));
        break;
      case REALM_FILE_FAULT_SHORT_HEADER: {
        std::vector<uint8_t> h;
        Put(&h, fileId);
        Put(&h, (uint32_t)data.size());
        Put(&h, storedBytes);
        // Cuts the last of the header's 16 body bytes; the whole header still follows below.
        Packet(f, 5, std::vector<uint8_t>(h.begin(), h.begin() + 15));
        break;
      }
      default: break;
    }
    std::vector<uint8_t> h;
    Put(&h, fileId);
    Put(&h, (uint32_t)data.size());
    Put(&h, storedBytes);
    Put(&h, crc);
    Packet(f, 5, h, seqDelta);
    // The move empties stored, which is why its size was taken earlier.
    f->payload = std::move(stored);
    f->currentId = fileId;
    if (!old.empty()) {
      CCritSectScope lock(Lock());
      ++s_deltas;
    }
    f->pos = 0;
    f->sending = true;
    return true;
  }
  return true;
}

// Sends while the unacknowledged bytes are below the window.
bool Pump(RealmFileConn* f) {
  while (!f->silent) {
    if (!f->sending) {
      if (f->queue.empty())
        return true;
      if (!StartNext(f))
        return false;
      continue;
    }
    // Tested before a chunk, not after, so the window can be passed by part of one: with 16,384,
    // eleven chunks make 16,016 and a twelfth still goes, reaching 17,472.
    if (f->unacked >= f->window)
      return true;
    uint32_t n = (uint32_t)f->payload.size() - f->pos;
    if (n > DATA_CHUNK)
      n = DATA_CHUNK;
    // Stops before the chunk that would cross the half: of 4,000 bytes the first 1,456 go out, and
    // the next chunk would reach 2,912. A payload of 1,000 closes with only its header sent.
    if (f->closeAt && f->pos + n > f->payload.size() / 2) {
      LogMsg(1, "Realm: closing in the middle of a file (script)");
      return false;
    }
    Packet(f, 6, std::vector<uint8_t>(f->payload.begin() + f->pos, f->payload.begin() + f->pos + n));
    f->pos += n;
    f->unacked += n;
    if (f->pos == f->payload.size())
      f->sending = false;
  }
  return true;
}

// The caller has checked that p holds the whole packet and that length is at least 4. False closes
// the connection.
bool Handle(RealmFileConn* f, const uint8_t* p, uint32_t length) {
  f->latest = p[0];
  switch (p[1]) {
    case 3: {
      uint32_t n = (length - 4) / 8;
      // One to 16 entries of 8 bytes, with nothing left over: 28 bytes are three entries, while 30
      // also divide to three but are refused.
      if (!n || n > 16 || length != 4 + 8 * n)
        return false;
      RealmFileRequestSeen seen;
      for (uint32_t i = 0; i < n; ++i) {
        f->queue.push_back({Get(p + 4 + 8 * i), Get(p + 8 + 8 * i)});
        seen.fileIds.push_back(Get(p + 4 + 8 * i));
        seen.deltaIds.push_back(Get(p + 8 + 8 * i));
      }
      // Counts this packet's own entries as well: one file in transfer, two queued and three asked
      // for here make 6.
      seen.held = (uint32_t)f->queue.size() + (f->sending ? 1 : 0);
      CCritSectScope lock(Lock());
      s_requests += n;
      seen.sentBefore = s_sent;
      s_requestLog.push_back(std::move(seen));
      return true;
    }
    case 7:
      if (length != 8)
        return false;
      // Capped at what is outstanding, so an acknowledgement of 2,000 against 1,456 gives 0
      // instead of wrapping round.
      f->unacked -= Get(p + 4) < f->unacked ? Get(p + 4) : f->unacked;
      return true;
    case 8:
      return length == 4;
    case 15: {
      if (length != 4)
        return false;
      // Only files not yet started are dropped. The answer names the one still in transfer, or 0
      // when there is none.
      f->queue.clear();
      std::vector<uint8_t> body;
      Put(&body, f->sending ? f->currentId : 0);  // the file in transfer still comes
      Packet(f, 15, body);
      CCritSectScope lock(Lock());
      ++s_cancels;
      return true;
    }
    case 16:
      if (length != 12)
        return false;
      // A window of 0 holds back all file data, since the test in Pump is then met at once; a
      // queued file's header can still go out.
      f->window = Get(p + 8);
      return true;
    default:
      LogMsg(2, "Realm: file protocol packet type %u", p[1]);
      return false;
  }
}

}  // namespace

// Open connections keep their queues and the payload in transfer; queued ids no longer in the data
// set are skipped when their turn comes.
void RealmFileReset() {
  CCritSectScope lock(Lock());
  s_files.clear();
  s_stored.clear();
  s_order.clear();
  s_old.clear();
  s_faults.clear();
  s_hello[0] = REALM_FILE_PROGRAM_ID;
  s_hello[1] = s_hello[2] = 0;
  s_sent = s_requests = s_cancels = s_deltas = 0;
  s_requestLog.clear();
}

void RealmFileSetHello(uint32_t programFileId, uint32_t tableFileId, uint32_t spare) {
  CCritSectScope lock(Lock());
  s_hello[0] = programFileId;
  s_hello[1] = tableFileId;
  s_hello[2] = spare;
}

void RealmFileAdd(uint32_t fileId, uint32_t baseId, const std::vector<uint8_t>& data,
                  const std::vector<uint32_t>& deps) {
  CCritSectScope lock(Lock());
  if (!s_files.count(fileId))
    s_order.push_back(fileId);
  s_files[fileId] = FileEntry{baseId, data, deps};
  // Drops the compressed forms for every delta of this file, as they were made from the data just
  // replaced.
  for (auto it = s_stored.begin(); it != s_stored.end();)
    it = it->first.first == fileId ? s_stored.erase(it) : std::next(it);
}

bool RealmFileReadPack(const uint8_t* pack, size_t bytes, std::vector<RealmPackFile>* files) {
  files->clear();
  if (bytes < 8 || memcmp(pack, "OVUP", 4)) {
    LogMsg(2, "Realm: not a file pack");
    return false;
  }
  const uint32_t count = Get(pack + 4);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    // The order matters: at never passes bytes, and the first test makes the subtraction of 8 in
    // the second one valid. Id 0 is refused; in the table a zero ends a file's list of
    // dependencies.
    if (bytes - at < 8 || Get(pack + at + 4) > bytes - at - 8 || !Get(pack + at)) {
      LogMsg(2, "Realm: file pack cut or bad at file %u of %u", i, count);
      files->clear();
      return false;
    }
    const uint32_t size = Get(pack + at + 4);
    files->push_back({Get(pack + at), std::vector<uint8_t>(pack + at + 8, pack + at + 8 + size)});
    at += 8 + (size_t)size;
  }
  if (at != bytes) {
    LogMsg(2, "Realm: file pack has %zu bytes past its files", bytes - at);
    files->clear();
    return false;
  }
  return true;
}

bool RealmFileAddPack(const uint8_t* pack, size_t bytes, uint32_t groupBaseId) {
  std::vector<RealmPackFile> files;
  // The whole pack is read before anything is added, so a malformed one leaves the data set
  // unchanged.
  if (!RealmFileReadPack(pack, bytes, &files))
    return false;
  // A group given before keeps its files: packs added one after another
  // all come with one request.
  std::vector<uint32_t> bases;
  {
    CCritSectScope lock(Lock());
    auto group = s_files.find(groupBaseId);
    if (group != s_files.end())
      bases = group->second.deps;
  }
  for (const RealmPackFile& f : files) {
    RealmFileAdd(f.baseId, f.baseId, f.data);
    if (std::find(bases.begin(), bases.end(), f.baseId) == bases.end())
      bases.push_back(f.baseId);
  }
  RealmFileAdd(groupBaseId, groupBaseId, {'g', 'r', 'o', 'u', 'p'}, bases);
  return true;
}

void RealmFileAddOld(uint32_t fileId, const std::vector<uint8_t>& data) {
  CCritSectScope lock(Lock());
  s_old[fileId] = data;
}

// After a leading zero word, each file gives its id, its base id, its dependencies and a closing
// 0, so a file without dependencies takes 12 bytes. The lock is released before RealmFileAdd,
// which takes it itself.
std::vector<uint8_t> RealmFileBuildTable(uint32_t tableFileId) {
  std::vector<uint8_t> table;
  {
    CCritSectScope lock(Lock());
    Put(&table, 0);
    for (uint32_t fileId : s_order) {
      const FileEntry& e = s_files[fileId];
      // Leaves out tables built earlier, so a rebuilt table does not list itself.
      if (e.baseId == REALM_FILE_TABLE_BASE)
        continue;
      Put(&table, fileId);
      Put(&table, e.baseId);
      for (uint32_t d : e.deps)
        Put(&table, d);
      Put(&table, 0);
    }
    s_hello[1] = tableFileId;
  }
  RealmFileAdd(tableFileId, REALM_FILE_TABLE_BASE, table);
  return table;
}

void RealmFileGenerate(uint32_t seed, uint32_t count, uint32_t bytes) {
  RandSeq rand;
  RandSeqInit(&rand, seed);
  for (uint32_t i = 0; i < count; ++i) {
    // For bytes = 1,000 the size falls between 500 and 1,500. All draws share one sequence, so
    // adding or moving one changes the files after it for the same seed.
    std::vector<uint8_t> data(bytes / 2 + RandSeqNext(&rand) % (bytes + 1));
    if (data.empty())
      data.push_back(0);
    // Text-like bytes that compress a little.
    for (size_t k = 0; k < data.size(); ++k)
      data[k] = (uint8_t)("orvanta file data "[RandSeqNext(&rand) % 18] ^ (k % 7 == 0 ? i : 0));
    std::vector<uint32_t> deps;
    // Draws among the base ids of earlier files only, so the first file has none and no cycle can
    // arise.
    for (uint32_t d = 0; d < 2 && i; ++d)
      deps.push_back(10000 + RandSeqNext(&rand) % i);
    if (deps.size() == 2 && deps[0] == deps[1])
      deps.pop_back();
    RealmFileAdd(0x20000 + i, 10000 + i, data, deps);
    if (i % 3 == 0) {
      std::vector<uint8_t> old = data;
      // One changed byte in the middle keeps the old version close to the new one, which suits a
      // delta.
      old[old.size() / 2] ^= 0xFF;
      RealmFileAddOld(0x10000 + i, old);
    }
  }
  RealmFileBuildTable(0x1F000);
}

void RealmFileAddFault(uint32_t fileId, uint32_t fault) {
  CCritSectScope lock(Lock());
  s_faults.insert({fileId, fault});
}

bool RealmFileParseFault(const char* text) {
  // In the order of RealmFileFault, as the index becomes the fault: "0x20000:close" gives fault 5
  // for that file. Base 0 lets strtoul take decimal or hexadecimal ids.
  static const char* const kNames[] = {"crc",     "duplicate", "unsolicited", "sequence",   "length",
                                       "close",   "silence",   "data",        "longdata", "shortheader"};
  char* end = nullptr;
  unsigned long id = strtoul(text, &end, 0);
  if (end == text || *end != ':')
    return false;
  for (uint32_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i)
    if (!strcmp(end + 1, kNames[i])) {
      RealmFileAddFault((uint32_t)id, i);
      return true;
    }
  return false;
}

uint32_t RealmFileSentCount() {
  CCritSectScope lock(Lock());
  return s_sent;
}
uint32_t RealmFileRequestCount() {
  CCritSectScope lock(Lock());
  return s_requests;
}
uint32_t RealmFileDeltaCount() {
  CCritSectScope lock(Lock());
  return s_deltas;
}
std::vector<RealmFileRequestSeen> RealmFileRequests() {
  CCritSectScope lock(Lock());
  return s_requestLog;
}
uint32_t RealmFileCancelCount() {
  CCritSectScope lock(Lock());
  return s_cancels;
}

RealmFileConn* RealmFileConnCreate(RealmConn* conn) {
  RealmFileConn* f = new RealmFileConn;
  f->conn = conn;
  return f;
}

// Frees the protocol state only; the RealmConn is not owned here.
void RealmFileConnDestroy(RealmFileConn* file) { delete file; }

bool RealmFileConnReceive(RealmFileConn* f, const uint8_t* data, uint32_t bytes) {
  if (f->closed)
    return false;
  // The opening may arrive split over several calls. Its bytes are counted, not examined, and
  // whatever follows them in the same call is read as packets: of 30 bytes, 10 remain.
  while (bytes && f->opening < OPENING_REST) {
    ++f->opening;
    ++data;
    --bytes;
    if (f->opening == OPENING_REST) {
      std::vector<uint8_t> body(28, 0);
      uint32_t hello[3];
      {
        CCritSectScope lock(Lock());
        memcpy(hello, s_hello, sizeof(hello));
      }
      for (int i = 0; i < 4; ++i) {
        body[0 + i] = (uint8_t)(hello[2] >> (8 * i));
        body[4 + i] = (uint8_t)(hello[1] >> (8 * i));
        body[8 + i] = (uint8_t)(hello[0] >> (8 * i));
      }
      // The asked length includes the packet header, so 20 leaves a body of 16 bytes.
      uint32_t helloBytes = RealmConnHelloBytes(f->conn);
      if (helloBytes && helloBytes < 4 + body.size())
        body.resize(helloBytes - 4);
      Packet(f, 2, body);
    }
  }
  f->in.insert(f->in.end(), data, data + bytes);
  size_t pos = 0;
  bool ok = true;
  while (ok && f->in.size() - pos >= 4) {
    uint32_t length = f->in[pos + 2] | f->in[pos + 3] << 8;
    // Checked before waiting for the rest of the packet. A length of 0 would also never move pos
    // on.
    if (length < 4 || length > MAX_PACKET) {
      ok = false;
      break;
    }
    if (f->in.size() - pos < length)
      break;
    ok = Handle(f, f->in.data() + pos, length);
    pos += length;
  }
  // Removed once, after the loop, because Handle reads straight from this buffer; an incomplete
  // packet stays for the next call.
  f->in.erase(f->in.begin(), f->in.begin() + (ptrdiff_t)pos);
  // Runs after all whole packets are handled, so a cancel arriving together with a request empties
  // the queue before any of those files starts.
  if (ok)
    ok = Pump(f);
  // After a failure every later call is refused at the top.
  f->closed = !ok;
  return ok;
}
