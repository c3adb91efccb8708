// Sound scripts through the engine on the silent device: the interpreter's
// cases, its bounds, scripts as the cache plays them, the environment
// presets and blends (expected values from testdata/gen_sndscripts.py).
#include "engine/sound/sndscript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/sndenv.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndtest.h"

#include "sndscripts.inc"

namespace {

std::string Path(const char* dir, const char* name) { return std::string(dir) + "/" + name; }
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    SndTest::UseTestClock(5000);
    SndTest::StartEngine(nullptr, "[default]\nMinSounds=64\nMaxSounds=128\n[amb3d]\n3DMode=1\n");
  }
  void TearDown() override {
    for (CSndScriptContext* c : m_contexts)
      SndScriptContextDelete(c);
    for (CSndScriptCode* c : m_codes)
      SndScriptCodeRelease(c);
    SndTest::StopEngine();
    ExeTimeSetTestClock(nullptr);
    EXPECT_EQ(SndScriptContextCount(), 0u);
  }
  // A context of the generated script, as if the sound lay beside the sound
  // files (its strings name them).
  CSndScriptContext* Context(const char* name, uint32_t flags = 0, uint32_t depth = 0) {
    std::vector<uint8_t> bytes = Read(Path(SND_SCRIPT_DIR, (std::string(name) + ".sndscr").c_str()));
    EXPECT_FALSE(bytes.empty()) << name;
    std::wstring    as = Wide(Path(SND_DATA_DIR, name));
    CSndScriptCode* code = SndScriptCodeCreate(as.c_str(), bytes.data(), bytes.size());
    EXPECT_TRUE(code) << name;
    if (!code)
      return nullptr;
    m_codes.push_back(code);
    const float origin[3] = {0, 0, 0};
    CSndScriptContext* c = SndScriptContextCreate(code, origin, 0, flags, depth);
    m_contexts.push_back(c);
    return c;
  }
  bool UpdateUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until)
        return false;
      SndTest::Step(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::vector<CSndScriptCode*>    m_codes;
  std::vector<CSndScriptContext*> m_contexts;
};

TEST_F(Script, EndOnlyReturnsZero) {
  CSndScriptContext* c = Context("end");
  EXPECT_EQ(SndScriptRun(c), 0u);
  EXPECT_EQ(SndScriptGetState(c).pc, SND_SCRIPT_ENDED);
}

// A wait of 0 is an error: that run returns 1 and the script has ended; the
// runs after return 100 while the child plays, then 0.
TEST_F(Script, WaitOfZeroEndsTheScriptAndChildrenKeepItAlive) {
  CSndScriptContext* c = Context("wait0");
  EXPECT_EQ(SndScriptRun(c), 1u);
  SndScriptState s = SndScriptGetState(c);
  EXPECT_EQ(s.pc, SND_SCRIPT_ENDED);
  EXPECT_EQ(s.children, 1u);  // the play after the wait never ran
  EXPECT_EQ(SndScriptRun(c), 100u);
  uint32_t last = 100;
  EXPECT_TRUE(UpdateUntil([&] { return (last = SndScriptRun(c)) != 100u; }));
  EXPECT_EQ(last, 0u);
}

// Register values the scripts leave, and how their runs end.
TEST_F(Script, ValuesAndEndings) {
  struct Case {
    const char* name;
    uint32_t    result;
    int         reg;
    int32_t     value;
  } cases[] = {
      {"randnot5", 0, 0, 5},                    // 6 wrapped back to 5
      {"wrap", 0, 0, INT32_MIN},                // 0x7FFFFFFF + 1 wraps
      {"wrap", 0, 1, INT32_MAX},                // 0x80000000 - 1 wraps
      {"wrap", 0, 2, 0},                        // -1 mod 32 = 31: no music state bit
      {"jumpout", 0, 0, 0},                     // the jump ends the script
      {"spin", 0, 0, 83},                       // 499 instructions: 83 passes of six
      {"underflow", 0, 0, 0},                   // an error ends quietly
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CSndScriptContext* c = Context(k.name);
    EXPECT_EQ(SndScriptRun(c), k.result);
    SndScriptState s = SndScriptGetState(c);
    EXPECT_EQ(s.pc, SND_SCRIPT_ENDED);
    EXPECT_EQ(s.reg[k.reg], k.value);
  }
  // Full-range random values (rand and randnot over the whole int32 range)
  // run without a fault, many times.
  for (int i = 0; i < 200; ++i) {
    CSndScriptContext* c = Context("randfull");
    EXPECT_EQ(SndScriptRun(c), 0u);
  }
}

// Flags of the child plays: no loop for a no-handle sound's script, a pan
// keeps a sound 2-D, and the category's 3-D mode applies to the first play
// only.
TEST_F(Script, ChildFlags) {
  CSndScriptContext* c = Context("loop0", SND_FLAG_ONE_SHOT);
  SndScriptRun(c);
  EXPECT_EQ(SndScriptGetState(c).lastPlayFlags & SND_FLAG_LOOPING, 0u);
  c = Context("loop0");
  SndScriptRun(c);
  EXPECT_NE(SndScriptGetState(c).lastPlayFlags & SND_FLAG_LOOPING, 0u);

  c = Context("pan3d");
  SndScriptRun(c);
  EXPECT_EQ(SndScriptGetState(c).lastPlayFlags & (SND_FLAG_3D | SND_FLAG_MOVING), 0u);
  EXPECT_NE(SndScriptGetState(c).lastPlayFlags & SND_FLAG_PAN, 0u);

  // The category's 3-D mode: the first play is positional, the second not.
  c = Context("cat3d");
  SndScriptRun(c);
  SndScriptState s = SndScriptGetState(c);
  EXPECT_EQ(s.children, 2u);
  EXPECT_EQ(s.firstPlayFlags & 0x1C00u, 0x1400u);
  EXPECT_EQ(s.lastPlayFlags & 0x1C00u, 0u);
}

// The bounds: a context holds 64 children, 256 variables, 64 envelope keys;
// a name beyond 260 characters does not play.
TEST_F(Script, Bounds) {
  SndTest::LogReader log;
  CSndScriptContext* c = Context("many");
  EXPECT_EQ(SndScriptRun(c), 100u);
  EXPECT_EQ(SndScriptGetState(c).children, SND_SCRIPT_MAX_CHILDREN);
  EXPECT_EQ(log.Count(L"64 child sounds"), 1u);
  c = Context("vars");  // a variable a run
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(SndScriptRun(c), 1u);
  EXPECT_EQ(SndScriptGetState(c).vars, SND_SCRIPT_MAX_VARS);
  EXPECT_EQ(log.Count(L"256 variables"), 1u);
  c = Context("longname");
  EXPECT_EQ(SndScriptRun(c), 0u);
  EXPECT_EQ(SndScriptGetState(c).children, 0u);
  c = Context("keys");  // a key a run; those beyond 64 are dropped
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(SndScriptRun(c), 1u);
  EXPECT_EQ(log.Count(L"64 keys"), 1u);

}

// Played through the cache: a script that plays itself nests eight deep and
// no deeper; an end-only script's sound is deleted at its first run.
TEST_F(Script, ScriptsPlayedByTheEngine) {
  SndTest::LogReader log;
  std::wstring end = Wide(Path(SND_SCRIPT_DIR, "end.sndscr"));
  HSound       h = SndPlay(end.c_str(), 0);
  EXPECT_TRUE(UpdateUntil([&] { return !SndIsPlaying(h); }));
  HandleClose(h);

  std::wstring self = Wide(Path(SND_SCRIPT_DIR, "self.sndscr"));
  h = SndPlay(self.c_str(), 0);
  EXPECT_TRUE(UpdateUntil([&] { return SndGetStat(2) == SND_SCRIPT_MAX_DEPTH && log.Count(L"nest 8 deep") == 1; }));
  for (int i = 0; i < 20; ++i)
    SndTest::Step(20);
  EXPECT_EQ(SndGetStat(2), SND_SCRIPT_MAX_DEPTH);
  EXPECT_EQ(SndScriptContextCount(), SND_SCRIPT_MAX_DEPTH);
  HandleClose(h);  // a scripted sound goes with its handle, and its children
  SndTest::Step(20);
  EXPECT_EQ(SndGetStat(2), 0u);
  EXPECT_EQ(SndScriptContextCount(), 0u);
}

// A script that declares a preset joins the emitters and the blend follows.
TEST_F(Script, DeclaredPresetBlends) {
  ASSERT_TRUE(SndEnvLoad(Wide(Path(SND_SCRIPT_DIR, "environment.ini")).c_str()));
  SndSetHardwareAcceleration(false);
  std::wstring name = Wide(Path(SND_SCRIPT_DIR, "preset.sndscr"));
  HSound       h = SndPlay(name.c_str(), 0);
  SndEnvironment expected;
  const SndEnvEmitter one[] = {{1, 0}};
  ASSERT_TRUE(SndEnvComputeBlend(one, 1, &expected));
  EXPECT_TRUE(UpdateUntil([&] { return SndEnvGetCurrent().room == expected.room; }));
  EXPECT_EQ(SndEnvGetCurrent().roomHf, expected.roomHf);
  HandleClose(h);
}

TEST_F(Script, EnvironmentBlendsAgainstTheGenerator) {
  SndTest::LogReader log;
  ASSERT_TRUE(SndEnvLoad(Wide(Path(SND_SCRIPT_DIR, "environment.ini")).c_str()));
  EXPECT_EQ(SndEnvPresetCount(), 4u);
  for (const BlendCase& k : kBlends) {
    SndEnvironment e;
    ASSERT_TRUE(SndEnvComputeBlend(k.in, k.count, &e));
    for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
      bool   isInt = i == 0 || i == 1 || i == 2 || i == 7 || i == 16;
      double got = isInt ? (double)reinterpret_cast<const int32_t*>(&e)[i] : reinterpret_cast<const float*>(&e)[i];
      EXPECT_NEAR(got, k.out[i], isInt ? 0.0 : 1e-5) << "field " << i << " of " << k.count << " emitters";
    }
  }
  // A preset outside the table: that emitter is skipped, logged once.
  const SndEnvEmitter bad[] = {{7, 0}, {-1, 0}, {0, 0}};
  const SndEnvEmitter good[] = {{0, 0}};
  SndEnvironment      a, b;
  ASSERT_TRUE(SndEnvComputeBlend(bad, 3, &a));
  ASSERT_TRUE(SndEnvComputeBlend(good, 1, &b));
  EXPECT_EQ(0, memcmp(&a, &b, sizeof(a)));
  EXPECT_EQ(log.Count(L"environment preset"), 1u);
  // No file: nothing loaded, logged.
  EXPECT_FALSE(SndEnvLoad(L"no such file.ini"));
  EXPECT_EQ(SndEnvPresetCount(), 0u);
  EXPECT_FALSE(SndEnvComputeBlend(good, 1, &b));
  EXPECT_EQ(log.Count(L"Failed to load eax init file"), 1u);
}

// Global variables are bounded too; an odd last byte of the string chunk is
// dropped.
TEST_F(Script, GlobalsBoundedAndOddStringChunk) {
  SndTest::LogReader log;
  for (uint32_t key = 1; key <= 1100; ++key)
    SndScriptSetVar(0x1000 + key, key);
  EXPECT_EQ(SndScriptGetVar(0x1000 + 500), 500);
  EXPECT_EQ(SndScriptGetVar(0x1000 + 1100), 0);
  SndScriptSetVar(0x1000 + 500, 7);  // an existing one still changes
  EXPECT_EQ(SndScriptGetVar(0x1000 + 500), 7);
  EXPECT_EQ(log.Count(L"1024 sound-script variables"), 1u);

  // Chunk 1: "ab", its zero, and one more byte; chunk 2: end.
  const uint8_t file[] = {'f', 'f', 'w', 't', 8, 1, 0, 0, 0, 7, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 'c',
                          2, 0, 0, 0, 1, 0, 0, 0, 10};
  CSndScriptCode* code = SndScriptCodeCreate(L"odd.sndscr", file, sizeof(file));
  ASSERT_TRUE(code);
  EXPECT_EQ(SndScriptCodeStringCount(code), 1u);
  SndScriptCodeRelease(code);
}

}  // namespace
