// Incoming messages of the feats, manifests, configuration, observing,
// progress, score, fireworks and team handlers with any field values: the
// first byte picks the message, the rest fills its unpacked record (counts
// and texts included, beyond what the message layer lets through). A
// trailing byte sets the map kind. Nothing reads past the record, and the
// tables keep their caps.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <iterator>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/download/dnapi.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"

namespace {
uint32_t s_map;
}  // namespace

uint32_t MissionCliGetMap() { return s_map; }
void     FrameBroadcastMessage(uint32_t, void*, void*) {}
void     MissionCliSend(uint32_t bytes, const void* record) { ASSERT(bytes >= 4 && bytes <= 4 + 4 + 112 && record); }
void     MissionCliFireworksStart(const uint32_t*, uint32_t) {}
void     MissionCliFireworksStop() {}
bool     DownloadIsBusy() { return s_map & 4; }
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t) {
  ASSERT(!count || ids);
  return 0;
}
void DownloadAddCallback(DownloadCallback proc, bool) { proc(); }
void DownloadRemoveCallback(DownloadCallback) {}
void DownloadResetTracking() {}
const wchar_t* TextEncode(uint32_t) { return L""; }
const wchar_t* TextEncodeF(uint32_t, ...) { return L""; }
uint32_t CompositeManifest(const uint32_t* ids, uint32_t count, uint32_t* fileIds, uint32_t capacity) {
  uint32_t n = 0;
  for (; n < count && n < capacity; ++n)
    fileIds[n] = ids[n];
  return n;
}

void CompositeManifestAll(CArray<uint32_t>* fileIds) { fileIds->Add(1); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gamemsgdesc;
  static const uint32_t kIds[] = {386, 387, 388, 401, 402, 405, 406, 407, 412, 413, 414, 415, 416,
                                  417, 418, 421, 422, 423, 424, 425, 427, 428, 429};
  // The manifest cache lives in an archive of a temporary folder.
  static bool s_started = [] {
    static std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mscliconfig_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    HArchive archive =
        ArchiveFileOpen((dir / "Fuzz.dat").wstring().c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT(archive);
    FileSetDefaultArchive(archive);
    static HArchive s_archive = archive;
    atexit([] { HandleClose(s_archive); });
    atexit([] {
      MissionCliResetMore();
      MissionCliManifestStop();
      FileSetDefaultArchive(nullptr);
      std::filesystem::remove_all(dir);
    });
    MissionCliBuildSkillFiles();
    return true;
  }();
  (void)s_started;
  if (size < 2)
    return 0;
  s_map = data[size - 1] % 3 | (data[size - 1] & 4);
  uint32_t id = kIds[data[0] % std::size(kIds)];
  uint32_t bytes = 0;
  for (const MsgSendRow& row : kMissionInRows)
    if (row.desc[0] == id)
      bytes = MsgDescSize(row.desc, row.count, MSG_FIELD_LIMIT_LARGE);
  ASSERT(bytes >= 4);
  std::vector<uint8_t> record(bytes);
  memcpy(record.data(), &id, 4);
  memcpy(record.data() + 4, data + 1, size - 2 < bytes - 4 ? size - 2 : bytes - 4);
  ASSERT(MissionCliHandleMore(record.data()) == 1);
  ASSERT(MissionCliObserveGetCount() <= 256);
  MissionCliProgress p;
  for (uint32_t bar = 0; bar < MISSION_PROGRESS_BARS; ++bar)
    if (MissionCliGetProgress(bar, &p))
      ASSERT(p.fraction >= 0.0f && p.fraction <= 1.0f && p.rate == p.rate);
  MissionCliUpdateProgress(0.5f);
  MissionCliTeamGetPartyCount();
  MissionCliScoreGetTimer(data[0]);
  return 0;
}
