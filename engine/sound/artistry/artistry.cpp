// The music service binding: finding, loading and driving the library.
#include "engine/sound/artistry/artistry.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"

// Loads an external music library, binds its eight entry points and guards its one current stream
// with ids. ArtistryOpen takes the state from absent through found to ready; starting a stream
// makes its id current and the state streaming, and stopping it goes back to ready. Stream calls
// compare their id with s_current first, so an old id gets 0, false or no effect. ArtistryClose
// clears the pointers and unloads the library, so no read may be running then.
const ArtistryOs* ArtistryPlatformOs();

namespace {

constexpr unsigned kPathChars = 512;
constexpr const wchar_t* kLibraryName = L"cn_Orvanta.dll";

// All null while closed, which is how ArtistryStartStream knows to return 0.
struct Binding {
  ArtistryInitializeFn init;
  ArtistryDestroyFn    destroy;
  ArtistrySetLoggingFn setLogging;
  ArtistryStartFn      start;
  ArtistryStopFn       stop;
  ArtistryGetFormatFn  getFormat;
  ArtistryGetDataFn    getData;
  ArtistryGetVolumeFn  getVolume;
};
// The order must match the slot numbers in ArtistryOpen, which casts each address by its index
// alone; a swap would call a function through the wrong type.
constexpr const char* kNames[8] = {"ArtistryInitialize", "ArtistryDestroy", "ArtistrySetLogging",
                                   "ArtistryStart",      "ArtistryStop",    "ArtistryGetFormat",
                                   "ArtistryGetData",    "ArtistryGetVolume"};

const ArtistryOs* s_os;
void*             s_library;
Binding           s_instance;
// The decode thread reads the current id and the state while the game
// thread starts and stops streams.
std::atomic<uint32_t> s_state{ARTISTRY_STATE_ABSENT};
std::atomic<uint32_t> s_current{0};
// Not reset by ArtistryClose, so ids go on counting when the library is opened again.
uint32_t              s_lastId;

const ArtistryOs* Os() { return s_os ? s_os : ArtistryPlatformOs(); }

// s_current is 0 when no stream runs, so without the first test an id of 0 would pass as current.
bool IsCurrent(uint32_t id) { return id != 0 && id == s_current.load(); }

}  // namespace

void ArtistrySetOs(const ArtistryOs* os) { s_os = os; }

void ArtistryClose() {
  // Must come before the release, as the function's code lives in the library.
  if (s_instance.destroy)
    s_instance.destroy();
  s_instance = Binding{};
  if (s_library)
    Os()->release(s_library);
  s_library = nullptr;
  s_current.store(0);
  // Found outlasts the close, telling a registered folder whose library failed from no folder at
  // all.
  if (s_state.load() != ARTISTRY_STATE_FOUND)
    s_state.store(ARTISTRY_STATE_ABSENT);
}

bool ArtistryOpen() {
  s_state.store(ARTISTRY_STATE_ABSENT);
  const ArtistryOs* os = Os();
  wchar_t folder[kPathChars] = {};
  if (os->readMusicPath)
    os->readMusicPath(folder, kPathChars);
  folder[kPathChars - 1] = 0;
  if (!folder[0]) {
    ArtistryClose();
    return false;
  }
  s_state.store(ARTISTRY_STATE_FOUND);
  // Room for the longest case: 511 folder characters, a separator, 14 for the name and the end
  // make 527 of 544.
  wchar_t path[kPathChars + 32];
  size_t  n = wcslen(folder);
  bool    slash = folder[n - 1] == L'\\' || folder[n - 1] == L'/';
  swprintf(path, sizeof(path) / sizeof(path[0]), L"%ls%ls%ls", folder, slash ? L"" : L"\\", kLibraryName);
  s_library = os->load ? os->load(path) : nullptr;
  bool ok = s_library != nullptr;
  void* slots[8] = {};
  for (unsigned i = 0; ok && i < 8; ++i) {
    slots[i] = os->resolve(s_library, kNames[i]);
    ok = slots[i] != nullptr;
  }
  if (ok) {
    s_instance.init = (ArtistryInitializeFn)slots[0];
    s_instance.destroy = (ArtistryDestroyFn)slots[1];
    s_instance.setLogging = (ArtistrySetLoggingFn)slots[2];
    s_instance.start = (ArtistryStartFn)slots[3];
    s_instance.stop = (ArtistryStopFn)slots[4];
    s_instance.getFormat = (ArtistryGetFormatFn)slots[5];
    s_instance.getData = (ArtistryGetDataFn)slots[6];
    s_instance.getVolume = (ArtistryGetVolumeFn)slots[7];
    // Destroy is called only on a library that initialised.
    ArtistryDestroyFn destroy = s_instance.destroy;
    s_instance.destroy = nullptr;
    if (s_instance.init()) {
      s_instance.destroy = destroy;
      s_state.store(ARTISTRY_STATE_READY);
      return true;
    }
  }
  ArtistryClose();
  return false;
}

uint32_t ArtistryStartStream(const int32_t block[ARTISTRY_START_WORDS]) {
  if (!s_instance.start)
    return 0;
  // A refused start changes nothing here: an earlier stream stays current.
  if (!s_instance.start(block))
    return 0;
  uint32_t id = ++s_lastId;
  // After 0xFFFFFFFF the counter wraps to 0, which means no stream, so 1 is taken instead.
  if (!id)
    id = ++s_lastId;
  s_current.store(id);
  s_state.store(ARTISTRY_STATE_STREAMING);
  return id;
}

void ArtistryStopStream(uint32_t id) {
  if (!IsCurrent(id))
    return;
  ASSERTMSG(s_instance.stop, "s_instance.stop");
  // Cleared before the library stops, so a read loop on the decode thread ends at its next check.
  s_current.store(0);
  s_instance.stop();
  s_state.store(ARTISTRY_STATE_READY);
}

bool ArtistryGetStreamFormat(uint32_t id, SndWaveFormat* format) {
  if (!IsCurrent(id))
    return false;
  ASSERTMSG(s_instance.getFormat, "s_instance.getFormat");
  return s_instance.getFormat(format) != 0;
}

uint32_t ArtistryReadStream(uint32_t id, void* dest, uint32_t bytes) {
  if (!IsCurrent(id))
    return 0;
  ASSERTMSG(s_instance.getData, "s_instance.getData");
  uint8_t* out = (uint8_t*)dest;
  uint32_t done = 0;
  while (done < bytes && IsCurrent(id)) {
    uint32_t want = bytes - done;
    // The library takes a signed count: 0x80000000 would reach it as a negative number.
    if (want > 0x7FFFFFFF)
      want = 0x7FFFFFFF;
    int32_t got = s_instance.getData(out + done, (int32_t)want);
    // The library's count is not trusted: nothing or a negative count ends
    // the read, more than asked for counts as what was asked.
    if (got <= 0)
      break;
    done += (uint32_t)got > want ? want : (uint32_t)got;
  }
  return done;
}

int32_t ArtistryGetStreamVolume(uint32_t id) {
  if (!IsCurrent(id))
    return 0;
  ASSERTMSG(s_instance.getVolume, "s_instance.getVolume");
  return s_instance.getVolume();
}

uint32_t SndGetMusicServiceState() { return s_state.load(); }
