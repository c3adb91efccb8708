// Download manifests: the server sends the ids of a map's files in two phase
// buffers (composites, files) and then starts the download of a type; the
// client keeps a cache of each mission's manifest version in archive file 5
// and asks for the manifests of missions whose version changed.
//
// Server faults are dropped, logged: a phase above 1, data without a phase,
// a start without a map or of an unknown type, a buffer that runs short or
// grows past 1 MiB, a mission id beyond the table. A mission waits in the
// queue once.
#include "ov/mission/cli/mscliman.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/frame/frame.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"

namespace {

// Turns the server's manifest messages into download requests and records what was completed. A
// phase message selects a buffer, data messages fill it, and a start message decodes both buffers,
// extends the file list and hands it to the downloader. MissionCliManifestDone then runs as the
// downloader's callback, updates the cache and sends the next message. s_state describes the one
// manifest under way, while s_cache holds the versions and the mask of seen missions. The "none"
// values are one past the last valid index.
constexpr uint32_t kPhaseNone = 2, kTypes = 4, kTypeNone = 4;
constexpr uint32_t kMaxPhaseBytes = 1u << 20, kMaxIds = kMaxPhaseBytes;
constexpr uint32_t kMapOutpost = 0, kMapGame = 1, kMapNone = 2;
constexpr uint32_t kUiSkillFilesReady = 0x10000111;

// How a manifest type is treated: flags go to the downloader, a higher priority number displaces a
// lower one, report decides whether the done callback is registered, and completion is passed
// along with it.
struct TypeRow {
  uint32_t flags;
  uint32_t priority;
  bool     report;
  bool     completion;
};
constexpr TypeRow kTypeRows[kTypes] = {{0x03, 3, true, true}, {0x11, 2, true, true}, {0x01, 3, false, true},
                                       {0x09, 1, true, false}};
constexpr uint32_t kFlagDropWhenBusy = 0x08;

struct State {
  CArray<uint8_t>  phases[2]{CArray<uint8_t>(256), CArray<uint8_t>(256)};
  uint32_t         phase = kPhaseNone;
  bool             broken = false;  // the buffers lost data: the next start is dropped
  uint32_t         version = 0;
  // MANIFEST_MISSIONS stands for no mission; it lies past the table, so SetCurrent refuses it.
  uint32_t         missionId = MANIFEST_MISSIONS;
  uint32_t         type = kTypeNone;
  CArray<uint32_t> queue{64};
  CArray<uint32_t> pendingSkillFiles{64};
};
State                s_state;
MissionManifestCache s_cache = {{}, MANIFEST_CACHE_DIRTY, 0, {}};
CArray<uint32_t>     s_skillFiles;  // sorted

void DropBuffers() {
  s_state.phases[0].Clear();
  s_state.phases[1].Clear();
}

bool IsSkillFile(uint32_t id) {
  uint32_t lo = 0, hi = s_skillFiles.Count();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (s_skillFiles[mid] < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < s_skillFiles.Count() && s_skillFiles[lo] == id;
}

// --- The cache -------------------------------------------------------------

void ClearCache() {
  memset(&s_cache, 0, sizeof(s_cache));
  s_cache.flags = MANIFEST_CACHE_DIRTY;
}

void LoadCache() {
  if (s_cache.flags & MANIFEST_CACHE_LOADED)
    return;
  uint32_t    size = 0;
  const void* data = nullptr;
  HFile       file = FileOpenId(MANIFEST_CACHE_FILE_ID, FILE_OPEN_READ, nullptr);
  if (file)
    data = FileReadAll(file, &size);
  // Parsing runs even without a file, with null and size 0; only bytes that were read and then
  // refused are logged.
  if (!MissionCliManParseCache(data, data ? size : 0, TimeGetFileTime(), &s_cache) && data)
    LogMsg(2, "MissionCli: manifest cache of %u bytes refused", size);
  if (data)
    FileFreeBuffer(file, data);
  if (file)
    FileClose(file);
}

void SaveCache() {
  // Both flags are needed: a cache that was never loaded starts out dirty, and writing it would
  // replace the stored versions with blanks.
  if ((s_cache.flags & (MANIFEST_CACHE_LOADED | MANIFEST_CACHE_DIRTY)) !=
      (MANIFEST_CACHE_LOADED | MANIFEST_CACHE_DIRTY))
    return;
  s_cache.flags &= ~MANIFEST_CACHE_DIRTY;
  CArray<uint8_t> bytes;
  MissionCliManWriteCache(&s_cache, &bytes);
  HFile file = FileOpenId(MANIFEST_CACHE_FILE_ID, FILE_OPEN_WRITE, nullptr);
  if (!file || !FileWriteAll(file, bytes.Ptr(), bytes.Count()))
    LogMsg(2, "MissionCli: manifest cache not written");
  if (file)
    FileClose(file);
}

void SetCurrent(uint32_t missionId, uint32_t version) {
  if (missionId >= MANIFEST_MISSIONS) {
    LogMsg(2, "MissionCli: manifest of mission %u beyond the table not recorded", missionId);
    return;
  }
  // One bit per mission: mission 19 is bit 3 (0x08) of byte 2. The cache becomes dirty only if the
  // version or the bit changes, which spares needless writes.
  uint8_t bit = (uint8_t)(1u << (missionId % 8));
  if (s_cache.versions[missionId] != version || !(s_cache.mask[missionId / 8] & bit)) {
    s_cache.versions[missionId] = version;
    s_cache.flags |= MANIFEST_CACHE_DIRTY;
  }
  s_cache.mask[missionId / 8] |= bit;
}

// Asks for the next queued mission's manifest, or reports the missions seen.
void AskNext() {
  // One request goes out per call; the completion of a type 3 manifest calls again, until the
  // queue is empty and the mask is sent instead.
  if (s_state.queue.Count()) {
    uint32_t record[2] = {145, s_state.queue[0]};
    s_state.queue.Remove(0);
    MissionCliSend(sizeof(record), record);
    return;
  }
  uint32_t record[2 + MANIFEST_MASK_BYTES / 4];
  record[0] = 144;
  record[1] = MANIFEST_MASK_BYTES;
  memcpy(record + 2, s_cache.mask, MANIFEST_MASK_BYTES);
  MissionCliSend(sizeof(record), record);
}

void MarkNone() {
  s_state.type = kTypeNone;
  s_state.missionId = MANIFEST_MISSIONS;
  s_state.version = 0;
}

void CancelUnderWay() {
  // The callback goes first, so the abandoned manifest is not recorded as complete.
  DownloadRemoveCallback(MissionCliManifestDone);
  DownloadResetTracking();
  MarkNone();
}

}  // namespace

// --- Messages --------------------------------------------------------------

void MissionCliManifestPhase(uint32_t phase) {
  if (phase > 1) {
    LogMsg(2, "MissionCli: manifest phase %u dropped", phase);
    return;
  }
  // Empties only the selected buffer; the other phase keeps its data.
  s_state.phases[phase].Clear();
  s_state.phase = phase;
}

void MissionCliManifestData(uint32_t bytes, const uint8_t* data) {
  if (s_state.phase == kPhaseNone) {
    LogMsg(2, "MissionCli: manifest data of %u bytes without a phase dropped", bytes);
    s_state.broken = true;
    return;
  }
  CArray<uint8_t>& buffer = s_state.phases[s_state.phase];
  if (buffer.Count() + bytes > kMaxPhaseBytes) {
    LogMsg(2, "MissionCli: manifest phase %u beyond %u bytes: manifest dropped", s_state.phase, kMaxPhaseBytes);
    DropBuffers();
    s_state.phase = kPhaseNone;
    // Later phase messages leave this flag set, so the next start is dropped even if the data
    // after the loss arrived whole.
    s_state.broken = true;
    return;
  }
  // Grown by doubling: a manifest comes in up to a thousand pieces of 1 KiB.
  uint32_t needed = buffer.Count() + bytes;
  // A need of 1,024 bytes reserves 2,048; from 524,288 on the full 1 MiB is reserved, so the
  // doubling stays within the cap.
  if (needed > buffer.Alloc())
    buffer.Reserve(needed < kMaxPhaseBytes / 2 ? 2 * needed : kMaxPhaseBytes, buffer.Count());
  if (bytes)
    buffer.Add(bytes, data);
}

void MissionCliManifestStart(uint32_t type, uint32_t missionId, uint32_t version) {
  uint32_t map = MissionCliGetMap();
  if (s_state.broken || map >= kMapNone || type >= kTypes) {
    LogMsg(2, "MissionCli: manifest (type %u, mission %u) dropped: %s", type, missionId,
           s_state.broken ? "data lost" : type >= kTypes ? "unknown type" : "no map");
    s_state.broken = false;
    s_state.phase = kPhaseNone;
    DropBuffers();
    return;
  }
  const TypeRow& row = kTypeRows[type];
  // Only type 3 carries this bit, so it alone gives way to a busy downloader, whatever is being
  // downloaded.
  if ((row.flags & kFlagDropWhenBusy) && DownloadIsBusy()) {
    DropBuffers();
    return;
  }
  if (s_state.type != kTypeNone) {
    // Type 0 (priority 3) cancels a running type 3 (priority 1), while type 1 (priority 2) is
    // dropped when type 0 is running.
    uint32_t running = kTypeRows[s_state.type].priority;
    if (running < row.priority) {
      CancelUnderWay();
    } else if (running > row.priority) {
      DropBuffers();
      return;
    }
  }
  CArray<uint32_t> files, composites;
  bool             ok = true;
  if (s_state.phases[1].Count())
    ok = MissionCliManDecodePhase(s_state.phases[1].Ptr(), s_state.phases[1].Count(), &files, kMaxIds);
  if (ok && s_state.phases[0].Count())
    ok = MissionCliManDecodePhase(s_state.phases[0].Ptr(), s_state.phases[0].Count(), &composites, kMaxIds);
  if (!ok) {
    LogMsg(2, "MissionCli: manifest (type %u, mission %u) with a malformed buffer dropped", type, missionId);
    s_state.phase = kPhaseNone;
    DropBuffers();
    return;
  }
  // An outpost's everyday manifest brings the standard composites' files.
  if (type == 0 && map == kMapOutpost)
    CompositeManifestAll(&files);
  if (composites.Count()) {
    // The composites' own files, as many as the composite layer names.
    uint32_t  capacity = composites.Count() < kMaxIds / 16 ? composites.Count() * 16 : kMaxIds;
    uint32_t* extra = files.New(capacity);
    uint32_t  added = CompositeManifest(composites.Ptr(), composites.Count(), extra, capacity);
    // Cuts off the unused slots: 10 files plus 1,600 slots with 40 filled leave 50. The result is
    // capped because the returned number may exceed the capacity.
    files.SetCount(files.Count() - capacity + (added < capacity ? added : capacity));
  }
  // The ids gathered here wait until a type 0 completion on a game map broadcasts them, or a reset
  // discards them.
  if (type != 2 && map == kMapGame)
    for (uint32_t id : files)
      if (IsSkillFile(id))
        s_state.pendingSkillFiles.Add(id);
  // Set before the callback is registered, because MissionCliManifestDone takes no arguments and
  // reads the type, mission and version from here.
  s_state.version = version;
  s_state.missionId = missionId;
  s_state.type = type;
  s_state.phase = kPhaseNone;
  DownloadRequestFiles(files.Count(), files.Ptr(), row.flags);
  if (row.report)
    DownloadAddCallback(MissionCliManifestDone, row.completion);
  DropBuffers();
}

void MissionCliManifestDone() {
  uint32_t type = s_state.type;
  if (type == 3) {
    LoadCache();
    SetCurrent(s_state.missionId, s_state.version);
    SaveCache();
    AskNext();
  } else if (type == 0) {
    // The map is read at completion, not at the start. Message 134 goes out on either map, but the
    // version is recorded only on a game map.
    if (MissionCliGetMap() == kMapGame) {
      LoadCache();
      SetCurrent(s_state.missionId, s_state.version);
      SaveCache();
      if (s_state.pendingSkillFiles.Count()) {
        uint32_t  count = s_state.pendingSkillFiles.Count();
        uintptr_t msg[2] = {count, (uintptr_t)s_state.pendingSkillFiles.Ptr()};
        FrameBroadcastMessage(kUiSkillFilesReady, msg, nullptr);
        // Cleared only after the broadcast, since the message points into this array.
        s_state.pendingSkillFiles.Clear();
      }
    }
    uint32_t record[1] = {134};
    MissionCliSend(sizeof(record), record);
  }
  // Last, because the steps above still read the mission and version.
  MarkNone();
}

void MissionCliManifestVersions(uint32_t count, const uint32_t* missionIds, const uint32_t* versions) {
  // Loaded first, since the loop compares against the stored versions. With 7 stored, a reported 7
  // marks the mission seen; an 8 queues it, and 7 stays until its manifest completes.
  LoadCache();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t m = missionIds[i];
    if (m >= MANIFEST_MISSIONS) {
      LogMsg(2, "MissionCli: manifest version of mission %u beyond the table dropped", m);
      continue;
    }
    if (versions[i] == s_cache.versions[m]) {
      SetCurrent(m, versions[i]);
      continue;
    }
    bool queued = false;
    for (uint32_t q : s_state.queue)
      queued = queued || q == m;
    if (!queued)
      s_state.queue.Add(m);
  }
  SaveCache();
  AskNext();
}

void MissionCliManifestResume() {
  LoadCache();
  AskNext();
}

void MissionCliManifestForgetSeen() {
  LoadCache();
  // The versions stay, so a mission whose version still matches is marked seen again by the next
  // version message without a download.
  memset(s_cache.mask, 0, sizeof(s_cache.mask));
  s_cache.stamp = TimeGetFileTime();
  s_cache.flags |= MANIFEST_CACHE_DIRTY;
  SaveCache();
}

void MissionCliManifestStop() {
  if (s_state.type != kTypeNone)
    CancelUnderWay();
  // Saved before clearing, because ClearCache removes the loaded flag, without which SaveCache
  // writes nothing.
  SaveCache();
  ClearCache();
}

// Only forgets state; MissionCliManifestStop is what removes the callback of a running download,
// so it has to come first.
void MissionCliManifestReset() {
  DropBuffers();
  s_state.phase = kPhaseNone;
  s_state.broken = false;
  MarkNone();
  s_state.queue.Clear();
  s_state.pendingSkillFiles.Clear();
}

void MissionCliBuildSkillFiles() {
  // A filled set is never rebuilt; until it is filled, IsSkillFile finds nothing.
  if (s_skillFiles.Count())
    return;
  for (uint32_t s = 0; s < SKILLS; ++s) {
    const ConstSkill* skill = ConstSkillGet(s);
    for (uint32_t id : {skill->icon, skill->iconAlt})
      if (id)
        s_skillFiles.Add(id);
  }
  std::sort(s_skillFiles.begin(), s_skillFiles.end());
  uint32_t n = 0;
  // Removes duplicates in place, relying on the sort to make them neighbours: 5, 5, 8 becomes 5, 8
  // with n = 2.
  for (uint32_t i = 0; i < s_skillFiles.Count(); ++i)
    if (!n || s_skillFiles[i] != s_skillFiles[n - 1])
      s_skillFiles[n++] = s_skillFiles[i];
  s_skillFiles.SetCount(n);
}
