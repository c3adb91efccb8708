// The music service binding against a library of the test's own: how it is
// found, bound and initialised, and how stream ids guard every call.
#include "engine/sound/artistry/artistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the binding against functions in this file instead of a real loader. The fixture points
// s_fake at its Fake and installs kFakeOs; ArtistryOpen then reads the folder, loads and resolves
// through that table, and the bound functions count their calls and answer from the same object.
// Tests set the Fake's fields before the call, then compare results, states and counts.
struct Fake {
  std::wstring folder;
  std::wstring loadedPath;
  bool         loads = true;
  const char*  missing = nullptr;  // an entry point the library lacks
  int32_t      initResult = 1;
  int          inits = 0, destroys = 0, starts = 0, stops = 0, releases = 0;
  int32_t      block[6] = {};
  // ArtistryGetData answers these counts in turn (then 0), writing `fill`.
  std::vector<int32_t> counts;
  size_t               next = 0;
  int32_t              volume = -300;
};
// The C entry points take no context argument, so they reach the test's object through this
// pointer. It must be set for as long as the binding is open.
Fake* s_fake;

// Counts before answering, so a refused initialisation is counted too.
extern "C" int32_t FakeInit() { return ++s_fake->inits, s_fake->initResult; }
extern "C" void    FakeDestroy() { ++s_fake->destroys; }
extern "C" void    FakeSetLogging(int32_t) {}
extern "C" int32_t FakeStart(const int32_t* b) {
  ++s_fake->starts;
  memcpy(s_fake->block, b, sizeof(s_fake->block));
  return 1;
}
extern "C" void    FakeStop() { ++s_fake->stops; }
// Two channels of 16 bits make 4 bytes per frame, so 44100 frames are 176400 bytes a second.
extern "C" int32_t FakeGetFormat(SndWaveFormat* f) {
  *f = {1, 2, 44100, 44100 * 4, 4, 16, 0};
  return 1;
}
extern "C" int32_t FakeGetData(void* dest, int32_t bytes) {
  if (s_fake->next >= s_fake->counts.size())
    return 0;
  // Each call uses up one entry, including a zero or negative one.
  int32_t n = s_fake->counts[s_fake->next++];
  // The library may claim more than it was asked for; it writes only what
  // fits.
  if (n > 0)
    memset(dest, 0x5A, (size_t)std::min(n, bytes));
  return n;
}
extern "C" int32_t FakeGetVolume() { return s_fake->volume; }

// The functions are matched to ArtistryOs by position, so they must keep the order of its fields.
const ArtistryOs kFakeOs = {
    [](wchar_t* dest, unsigned chars) {
      wcsncpy(dest, s_fake->folder.c_str(), chars - 1);
      // wcsncpy writes no terminator when the folder fills the space.
      dest[chars - 1] = 0;
    },
    [](const wchar_t* path) -> void* {
      s_fake->loadedPath = path;
      // Any non-null pointer serves as the library handle; the fake's address is at hand.
      return s_fake->loads ? (void*)s_fake : nullptr;
    },
    [](void*, const char* name) -> void* {
      if (s_fake->missing && strcmp(name, s_fake->missing) == 0)
        return nullptr;
      static const struct {
        const char* name;
        void*       fn;
      } table[] = {{"ArtistryInitialize", (void*)FakeInit},     {"ArtistryDestroy", (void*)FakeDestroy},
                   {"ArtistrySetLogging", (void*)FakeSetLogging}, {"ArtistryStart", (void*)FakeStart},
                   {"ArtistryStop", (void*)FakeStop},           {"ArtistryGetFormat", (void*)FakeGetFormat},
                   {"ArtistryGetData", (void*)FakeGetData},     {"ArtistryGetVolume", (void*)FakeGetVolume}};
      for (const auto& e : table)
        if (strcmp(e.name, name) == 0)
          return e.fn;
      return nullptr;
    },
    [](void*) { ++s_fake->releases; },
};

class Artistry : public ::testing::Test {
 protected:
  void SetUp() override {
    s_fake = &fake;
    fake.folder = L"C:\\Cantaria";
    ArtistrySetOs(&kFakeOs);
  }
  void TearDown() override {
    // Closing calls FakeDestroy and the fake release, so it has to come before the table and
    // s_fake are taken away.
    ArtistryClose();
    ArtistrySetOs(nullptr);
    s_fake = nullptr;
  }
  Fake fake;
};

TEST_F(Artistry, NoRegisteredFolderStaysAbsentAndLoadsNothing) {
  fake.folder.clear();
  EXPECT_FALSE(ArtistryOpen());
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_ABSENT);
  // An empty path shows that the loader was never called.
  EXPECT_TRUE(fake.loadedPath.empty());
  const int32_t block[6] = {1, 2, 0, 0, 0, 0};
  EXPECT_EQ(ArtistryStartStream(block), 0u);
}

TEST_F(Artistry, FailuresToBindLeaveTheStateFound) {
  // destroys is 0 in every row, even where the library loaded: a library that did not initialise
  // must only be released.
  struct Case {
    const char* what;
    bool        loads;
    const char* missing;
    int32_t     init;
    int         inits, destroys;
  } cases[] = {
      {"does not load", false, nullptr, 1, 0, 0},
      {"lacks ArtistryGetVolume", true, "ArtistryGetVolume", 1, 0, 0},
      {"lacks ArtistryInitialize", true, "ArtistryInitialize", 1, 0, 0},
      {"refuses to initialise", true, nullptr, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned in place, so s_fake stays valid while the counts start again from zero.
    fake = Fake{};
    // The trailing backslash here, and its absence in SetUp, cover both ways of joining the path.
    fake.folder = L"C:\\Cantaria\\";
    fake.loads = c.loads;
    fake.missing = c.missing;
    fake.initResult = c.init;
    EXPECT_FALSE(ArtistryOpen());
    EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_FOUND);
    EXPECT_EQ(fake.loadedPath, L"C:\\Cantaria\\cn_Orvanta.dll");
    EXPECT_EQ(fake.inits, c.inits);
    EXPECT_EQ(fake.destroys, c.destroys);
    EXPECT_EQ(fake.releases, c.loads ? 1 : 0);
    const int32_t block[6] = {1, 2, 0, 0, 0, 0};
    EXPECT_EQ(ArtistryStartStream(block), 0u);
    // A second close must neither release again nor turn found into absent.
    ArtistryClose();
    EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_FOUND);
  }
}

TEST_F(Artistry, ReadyLibraryStreamsAndASecondStartGivesANewId) {
  ASSERT_TRUE(ArtistryOpen());
  EXPECT_EQ(fake.loadedPath, L"C:\\Cantaria\\cn_Orvanta.dll");
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  const int32_t block[6] = {1, 7, 1, 10, 20, 30};
  uint32_t first = ArtistryStartStream(block);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_STREAMING);
  EXPECT_EQ(0, memcmp(fake.block, block, sizeof(block)));
  // Starting again without a stop replaces the current id; the library sees no stop call.
  uint32_t second = ArtistryStartStream(block);
  EXPECT_EQ(second, 2u);
  // The old id does nothing.
  SndWaveFormat f{};
  uint8_t       buf[16];
  // The read with the old id must leave this count unused, as the current stream's read below
  // needs it.
  fake.counts = {16};
  EXPECT_FALSE(ArtistryGetStreamFormat(first, &f));
  EXPECT_EQ(ArtistryReadStream(first, buf, sizeof(buf)), 0u);
  EXPECT_EQ(ArtistryGetStreamVolume(first), 0);
  ArtistryStopStream(first);
  EXPECT_EQ(fake.stops, 0);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_STREAMING);
  // The current one answers.
  EXPECT_TRUE(ArtistryGetStreamFormat(second, &f));
  EXPECT_EQ(f.samplesPerSec, 44100u);
  EXPECT_EQ(ArtistryGetStreamVolume(second), -300);
  EXPECT_EQ(ArtistryReadStream(second, buf, sizeof(buf)), 16u);
  ArtistryStopStream(second);
  EXPECT_EQ(fake.stops, 1);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_READY);
  EXPECT_EQ(ArtistryReadStream(second, buf, sizeof(buf)), 0u);
  ArtistryClose();
  EXPECT_EQ(fake.destroys, 1);
  EXPECT_EQ(fake.releases, 1);
  EXPECT_EQ(SndGetMusicServiceState(), ARTISTRY_STATE_ABSENT);
}

// The library's delivered counts: short reads are joined, a count above what
// was asked for counts as what was asked for (never past the destination),
// and zero or a negative count ends the read.
TEST_F(Artistry, ReadStreamTrustsNoCountBeyondTheDestination) {
  ASSERT_TRUE(ArtistryOpen());
  const int32_t block[6] = {1, 0, 0, 0, 0, 0};
  uint32_t      id = ArtistryStartStream(block);
  // In {10, 1000} the first call leaves 6 bytes to fill, so the 1000 counts as 6 and the total is
  // 16. In {4, 0, 8} the 0 ends the read at 4 and the 8 is never fetched.
  struct Case {
    std::vector<int32_t> counts;
    uint32_t             want;
    uint32_t             got;
  } cases[] = {
      {{4, 4, 8}, 16, 16},
      {{4, 0, 8}, 16, 4},
      {{4, -1, 8}, 16, 4},
      {{1000}, 16, 16},
      {{10, 1000}, 16, 16},
      {{}, 16, 0},
  };
  for (const Case& c : cases) {
    fake.counts = c.counts;
    fake.next = 0;
    // Eight guard bytes of 0xEE follow the destination; the fake fills with 0x5A, so a write past
    // the end would show.
    std::vector<uint8_t> dest(c.want + 8, 0xEE);
    EXPECT_EQ(ArtistryReadStream(id, dest.data(), c.want), c.got);
    for (uint32_t i = c.want; i < dest.size(); ++i)
      EXPECT_EQ(dest[i], 0xEE) << "byte " << i << " past the destination";
  }
}

}  // namespace
