// The cinematic client and its script interpreter on recording doubles:
// scripts from testdata/gen_cinescripts.py (an assembler of the statement
// table with a numpy reference of the camera), messages in their unpacked
// layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "cinescripts.inc"
#include "ov/cinematic/cinecli.h"
#include "ov/cinematic/cli/cicliapi.h"
#include "ov/cinematic/cli/testing/cine_doubles.h"

namespace {

using cinedoubles::Calls;
using cinedoubles::S;

std::vector<uint8_t> Msg(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> m(words.size() * 4);
  uint32_t             i = 0;
  for (uint32_t w : words)
    memcpy(&m[4 * i++], &w, 4);
  return m;
}
void Send(const std::vector<uint8_t>& m) { EXPECT_EQ(1u, CineCliHandleMessage(m.data(), nullptr)); }
void Send(std::initializer_list<uint32_t> words) { Send(Msg(words)); }
// 259 with a piece of script.
void Piece(const uint8_t* data, uint32_t bytes) {
  std::vector<uint8_t> m = Msg({259, bytes});
  m.resize(8 + 1024);
  if (bytes)
    memcpy(&m[8], data, bytes);
  Send(m);
}
void Stream(const uint8_t* data, uint32_t bytes) {
  for (uint32_t at = 0; at < bytes; at += 1024)
    Piece(data + at, std::min(1024u, bytes - at));
  Piece(nullptr, 0);
}
void Bind(uint32_t token, uint32_t agent, const wchar_t* name) {
  std::vector<uint8_t> m = Msg({257, token, agent});
  m.resize(12 + 160);
  for (size_t i = 0; name[i]; ++i) {
    m[12 + 2 * i] = (uint8_t)name[i];
    m[13 + 2 * i] = (uint8_t)(name[i] >> 8);
  }
  Send(m);
}
CineScript* Script() { return CineContextGet()->script; }
uint32_t    Update(float seconds) {
  float    eye[3], look[3], fov;
  uint32_t flags;
  CinematicCliUpdate(seconds, eye, look, &fov, &flags);
  return flags;
}
float Bits(uint32_t u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}

class CineCli : public ::testing::Test {
 protected:
  void SetUp() override {
    cinedoubles::Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    S().agents[50] = {40, 50, -5, 100};
  }
  void TearDown() override {
    PropContextDestroy(m_prop);
    PropContextSet(nullptr);
    EXPECT_EQ(0u, S().openSounds);  // every sound released
  }
  // Streams the scene, binds token 3 to agent 50 and begins it.
  void Play(const uint8_t* data, uint32_t bytes) {
    Stream(data, bytes);
    Bind(3, 50, L"Aria");
    Send({258});
  }
  PropContext* m_prop = nullptr;
};

TEST_F(CineCli, OptionByteZeroAndOneParseTheSameStatements) {
  for (int option = 0; option < 2; ++option) {
    const uint8_t* data  = option ? cinegen::kCamera1 : cinegen::kCamera0;
    const uint32_t bytes = option ? cinegen::kCamera1_size : cinegen::kCamera0_size;
    CineScript     s;
    s.Load(data, bytes);
    ASSERT_EQ(cinegen::kCameraStatements, s.StatementCount()) << option;
    ASSERT_EQ(2u, s.TrackCount());
    for (uint32_t i = 0; i < s.StatementCount(); ++i) {
      const CineStatement&     got = s.Statements()[i];
      const cinegen::Parsed&   exp = cinegen::kCameraParsed[i];
      EXPECT_EQ(exp.code, got.code) << i;
      EXPECT_EQ(exp.track, got.track) << i;
      EXPECT_FLOAT_EQ(exp.time, got.time) << i;
      const bool angles = got.code == 23 || got.code == 25;
      if (angles) {
        EXPECT_NEAR(Bits(exp.a), got.code == 25 ? Bits(got.a) : Bits(exp.a), 1e-6) << i;
        if (got.code == 23) {
          EXPECT_EQ(exp.a, got.a) << i;
          EXPECT_NEAR(Bits(exp.b), Bits(got.b), 1e-6) << i;
          EXPECT_NEAR(Bits(exp.c), Bits(got.c), 1e-6) << i;
        }
      } else {
        EXPECT_EQ(exp.a, got.a) << i;
        EXPECT_EQ(exp.b, got.b) << i;
        EXPECT_EQ(exp.c, got.c) << i;
      }
      EXPECT_EQ(exp.d, got.d) << i;
    }
  }
  // One byte more per timed statement with the option byte set.
  EXPECT_EQ(cinegen::kCamera0_size + cinegen::kCameraStatements, cinegen::kCamera1_size);
}

TEST_F(CineCli, CameraKeysFollowTheReference) {
  Play(cinegen::kCamera1, cinegen::kCamera1_size);
  S().calls.clear();
  Send({255, 1});
  EXPECT_EQ(1u, Calls("broadcast 6E").size());  // captured again for track 1
  float now = 0;
  for (const cinegen::CameraAt& at : cinegen::kCameraAt) {
    float    eye[3], look[3], fov;
    uint32_t flags;
    CinematicCliUpdate(at.time - now, eye, look, &fov, &flags);
    now = at.time;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(at.eye[i], eye[i], 1e-4 * std::fmax(1.0f, std::fabs(at.eye[i]))) << at.time << " eye " << i;
      EXPECT_NEAR(at.look[i], look[i], 1e-4 * std::fmax(1.0f, std::fabs(at.look[i]))) << at.time << " look " << i;
    }
    EXPECT_NEAR(at.fov, fov, 1e-4) << at.time;
    EXPECT_EQ(0u, flags & 1);
  }
}

TEST_F(CineCli, TrackZeroKeepsTheClockAndAddsNoCameraKeys) {
  // Track 0 of the camera scene holds nothing; played after a second the
  // clock runs on, and the camera stays the captured one.
  Play(cinegen::kCamera1, cinegen::kCamera1_size);
  Update(1.0f);
  Send({255, 0});
  EXPECT_FLOAT_EQ(1.0f, Script()->Time());
  float    eye[3], look[3], fov;
  uint32_t flags;
  CinematicCliUpdate(0.5f, eye, look, &fov, &flags);
  EXPECT_NEAR(100.0f, eye[0], 1e-3);
  EXPECT_NEAR(-100.0f, eye[2], 1e-3);
  EXPECT_NEAR(1.308997f, fov, 1e-6);
  // Track 1 restarts the clock.
  Send({255, 1});
  EXPECT_FLOAT_EQ(0.0f, Script()->Time());
  // Tracks beyond the script are ignored.
  Send({255, 9});
  EXPECT_FLOAT_EQ(0.0f, Script()->Time());
}

TEST_F(CineCli, ActionsRunInTimeAndSchedulingOrder) {
  Play(cinegen::kActions, cinegen::kActions_size);
  S().calls.clear();
  Send({255, 0});
  Update(1.0f);
  std::vector<std::string> b = Calls("broadcast");
  const std::vector<std::string> expected = {
      "broadcast 7B 0.5",                 // 10 and 11 at 100 ms, in order
      "broadcast 7C 0.25 FF000000 7",
      "broadcast 7C 1 23288CFF 4",        // preset 3
      "broadcast 76 #Hello 2000",
      "broadcast 76 T754(Aria|#Line) 10000",
      "broadcast 70 16 1.5",
      "broadcast 71 3 0.4 2",
      "broadcast 77 #Cap #Tion 3000",
  };
  EXPECT_EQ(expected, b);
  EXPECT_EQ((std::vector<std::string>{"SndSetTypeScale 3 0.4 300"}), Calls("SndSetTypeScale"));
  // Flags 0x2000 and, at a token without flags 1 or 2, 0x10000.
  EXPECT_EQ((std::vector<std::string>{"SndPlay 2 2001", "SndPlay3d 2 12004 40 50 -5", "SndPlay3d 2 2001 1 2 3"}),
            Calls("SndPlay"));
  EXPECT_EQ((std::vector<std::string>{"SndSetVolume 0.5", "SndSetVolume 0.8"}), Calls("SndSetVolume"));
  EXPECT_EQ((std::vector<std::string>{"PostProcSetEffectTint 0.5 0 85 255 0.25", "PostProcSetEffectMotionBlur 0.1 0.2"}),
            Calls("PostProcSetEffect"));
  EXPECT_EQ((std::vector<std::string>{"MapSetTerrainUpdate 0"}), Calls("MapSetTerrainUpdate"));
  EXPECT_EQ((std::vector<std::string>{"MapEnvFade 1 2 1.5"}), Calls("MapEnvFade"));
  // The scene ends after 260 once nothing is pending; the sound levels are
  // restored, every sound stopped over 500 ms, the download released.
  S().calls.clear();
  Send({260});
  EXPECT_EQ(1u, Update(0.1f) & 1);
  EXPECT_FALSE(CinematicCliIsRunning());
  EXPECT_EQ(5u, Calls("SndSetTypeVolume").size());
  EXPECT_EQ("SndSetTypeVolume 3 0.8", Calls("SndSetTypeVolume")[3]);
  EXPECT_EQ(3u, Calls("SndStop 500").size());
  EXPECT_EQ(1u, Calls("SndDetach").size());
  EXPECT_EQ((std::vector<std::string>{"broadcast 79"}), Calls("broadcast"));
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 0"}), Calls("DownloadBlock"));
  EXPECT_EQ(1u, Calls("MapEndCinematic").size());
  EXPECT_EQ(1u, Calls("AvCinematicEnd").size());
  EXPECT_EQ(1u, Calls("SndUnregisterHandler").size());
}

TEST_F(CineCli, RepeatsOfCountZeroOneAndThree) {
  struct Case {
    const uint8_t* data;
    uint32_t       bytes;
    uint32_t       count;
  } cases[] = {{cinegen::kRepeat0, cinegen::kRepeat0_size, 0},
               {cinegen::kRepeat1, cinegen::kRepeat1_size, 1},
               {cinegen::kRepeat3, cinegen::kRepeat3_size, 3}};
  for (const Case& c : cases) {
    CineScript s;
    s.Load(c.data, c.bytes);
    s.Start();
    S().calls.clear();
    s.PlayTrack(0);
    // Fades of group 7 at 0.2 s, then 1.2, 2.2, ... for each repeat.
    std::vector<float> at;
    for (int step = 0; step < 100; ++step) {
      const size_t before = Calls("broadcast 7B").size();
      s.Advance(0.125f);
      if (Calls("broadcast 7B").size() != before)
        at.push_back(s.Time());
    }
    ASSERT_EQ(1 + c.count, at.size()) << c.count;
    for (uint32_t i = 0; i < at.size(); ++i)
      EXPECT_TRUE(at[i] >= 0.2f + (float)i && at[i] < 0.2f + (float)i + 0.125f) << c.count << " " << i;
    EXPECT_FALSE(s.EventsPending());
  }
}

TEST_F(CineCli, FieldOfViewOutsideItsRangeGivesSeventyFive) {
  Play(cinegen::kCamera1, cinegen::kCamera1_size);
  Send({255, 1});
  float    eye[3], look[3], fov;
  uint32_t flags;
  CinematicCliUpdate(3.55f, eye, look, &fov, &flags);  // the 20-degree key is current
  EXPECT_NEAR(1.308997f, fov, 1e-6);
}

TEST_F(CineCli, StringWithoutTerminatorAtTheEndFailsParsing) {
  // A marker, then a subtitle whose text runs to the end.
  const uint8_t data[] = {0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 34, 0, 0, 0, 0, 0, 0x41, 0x01, 0x42};
  CineScript    s;
  s.Load(data, sizeof(data));
  EXPECT_EQ(1u, s.StatementCount());
  // With its terminator (and the seconds byte) it parses.
  const uint8_t good[] = {0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 34, 0, 0, 0, 0, 0, 0x41, 0x01, 0, 0, 2};
  CineScript    t;
  t.Load(good, sizeof(good));
  EXPECT_EQ(2u, t.StatementCount());
}

TEST_F(CineCli, PiecesMakeOneScript) {
  std::vector<uint8_t> data(1324);
  data[0] = 0;
  // Markers (code 1, track 0, time, value): 10 bytes each, then padding
  // with marker statements cut at the end is avoided by whole statements.
  size_t at = 1;
  uint32_t n = 0;
  while (at + 10 <= data.size()) {
    const uint8_t st[10] = {1, 0, (uint8_t)n, 0, 0, 0, (uint8_t)n, 0, 0, 0};
    memcpy(&data[at], st, 10);
    at += 10;
    ++n;
  }
  // 1,324 - 1 = 1,323 = 132 statements and 3 bytes: a last statement of 28.
  const uint8_t tail[3] = {28, 0, 0};
  memcpy(&data[at], tail, 3);
  Piece(data.data(), 1024);
  Piece(data.data() + 1024, 300);
  EXPECT_EQ(1324u, CineContextGet()->data.size());
  EXPECT_FALSE(CinematicCliIsRunning());
  Piece(nullptr, 0);
  ASSERT_TRUE(CinematicCliIsRunning());
  EXPECT_EQ(n, Script()->StatementCount());  // the cut statement fails the parse
  EXPECT_TRUE(CineContextGet()->data.empty());
}

TEST_F(CineCli, EmptySceneWithItsFlag) {
  Send({256, 1});
  EXPECT_EQ((std::vector<std::string>{"broadcast 6E", "broadcast 75 0", "broadcast 7A"}), Calls("broadcast"));
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 1"}), Calls("DownloadBlock"));
  EXPECT_EQ(1u, Calls("MapBeginCinematic").size());
  // A second start ends the first, logged, with its end steps.
  S().calls.clear();
  Send({256, 0});
  EXPECT_EQ((std::vector<std::string>{"broadcast 79", "broadcast 6E", "broadcast 75 0"}), Calls("broadcast"));
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 0", "DownloadBlock 1"}), Calls("DownloadBlock"));
}

TEST_F(CineCli, SkipVotesOnlyWhilePlaying) {
  Stream(cinegen::kActions, cinegen::kActions_size);
  Send({254, 1, 3});
  EXPECT_TRUE(Calls("broadcast 74").empty());
  Send({258});
  Send({254, 1, 3});
  EXPECT_EQ((std::vector<std::string>{"broadcast 74 1 3"}), Calls("broadcast 74"));
}

TEST_F(CineCli, SkipRequestOnlyWithAScript) {
  CinematicCliRequestSkip();
  EXPECT_TRUE(S().sent.empty());
  Stream(cinegen::kActions, cinegen::kActions_size);
  CinematicCliRequestSkip();
  ASSERT_EQ(1u, S().sent.size());
  EXPECT_EQ((std::vector<uint32_t>{97}), S().sent[0]);
}

TEST_F(CineCli, ServerSkipEndsOnTheNextFrame) {
  Play(cinegen::kCamera1, cinegen::kCamera1_size);
  Send({255, 1});
  Update(1.5f);
  Send({253});
  float    eye[3], look[3], fov;
  uint32_t flags;
  CinematicCliUpdate(0.01f, eye, look, &fov, &flags);
  EXPECT_EQ(1u, flags & 1);
  // The starting camera of track 1: the game camera.
  EXPECT_NEAR(100.0f, eye[0], 1e-3);
  EXPECT_NEAR(0.0f, look[0], 1e-5);
  EXPECT_FALSE(CinematicCliIsRunning());
}

// Faults of the protocol handled soundly.
TEST_F(CineCli, MessagesWithoutAScriptAreIgnored) {
  S().calls.clear();
  Send({255, 1});
  Bind(3, 50, L"Aria");
  Send({258});
  Send({260});
  Send({253});
  EXPECT_EQ(1u, Update(0.1f) & 1);
  EXPECT_TRUE(S().calls.empty());
  EXPECT_FALSE(CinematicCliIsRunning());
}

TEST_F(CineCli, StreamBeyondItsBoundIsDropped) {
  std::vector<uint8_t> piece(1024, 1);
  for (uint32_t i = 0; i < 1024; ++i)
    Piece(piece.data(), 1024);
  EXPECT_EQ(1u << 20, CineContextGet()->data.size());
  Piece(piece.data(), 1);
  EXPECT_TRUE(CineContextGet()->data.empty());
  Piece(piece.data(), 1024);  // the rest of the dropped stream
  EXPECT_TRUE(CineContextGet()->data.empty());
  Piece(nullptr, 0);
  EXPECT_FALSE(CinematicCliIsRunning());
  // The next stream works.
  Stream(cinegen::kActions, cinegen::kActions_size);
  EXPECT_TRUE(CinematicCliIsRunning());
}

TEST_F(CineCli, CompletedStreamReplacesAPlayingSceneCleanly) {
  Play(cinegen::kActions, cinegen::kActions_size);
  Send({255, 0});
  Update(1.0f);  // sounds started, a type level changed
  S().calls.clear();
  Stream(cinegen::kCamera1, cinegen::kCamera1_size);
  // The first piece ended the old scene: levels restored, sounds stopped,
  // cinematic modes left, once.
  EXPECT_EQ(5u, Calls("SndSetTypeVolume").size());
  EXPECT_EQ(3u, Calls("SndStop 500").size());
  EXPECT_EQ(1u, Calls("MapEndCinematic").size());
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 0"}), Calls("DownloadBlock"));
  // 258 twice enters the modes once.
  S().calls.clear();
  Send({258});
  Send({258});
  EXPECT_EQ(1u, Calls("MapBeginCinematic").size());
  EXPECT_EQ(1u, Calls("AvCinematicBegin").size());
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 1"}), Calls("DownloadBlock"));
}

TEST_F(CineCli, BadScriptDataIsRefusedNotAsserted) {
  struct Case {
    std::vector<uint8_t> data;
    uint32_t             statements;
  } cases[] = {
      {{0, 2, 0, 0, 0, 0, 0}, 0},                             // code 2 has no definition
      {{0, 200}, 0},                                          // beyond the table
      {{0, 13, 0, 0, 0, 0, 0, 4, 50, 0, 0}, 1},               // category 4: parsed, skipped when due
      {{0, 13, 0, 0, 0, 0, 0, 1, 101, 0, 0}, 1},              // volume 101
      {{0, 23, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},          // camera key at distance 0
      {{0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 1},     // a far time
  };
  for (const Case& c : cases) {
    S().calls.clear();
    CineScript s;
    s.Load(c.data.data(), (uint32_t)c.data.size());
    EXPECT_EQ(c.statements, s.StatementCount());
    s.Start();
    for (uint32_t t = 0; t < s.TrackCount(); ++t)
      s.PlayTrack(t);
    s.Advance(1.0f);
    // Only the start's levels of 1: no level from a refused statement.
    for (const std::string& call : Calls("SndSetTypeScale"))
      EXPECT_EQ(" 1 0", call.substr(call.size() - 4)) << call;
  }
  // Timelines out of order: keys before the current one still play.
  const uint8_t keys[] = {0, 25, 1, 0xE8, 3, 0, 0, 60, 0, 25, 1, 0, 0, 0, 0, 40, 1};
  CineScript    s;
  s.Load(keys, sizeof(keys));
  EXPECT_EQ(2u, s.StatementCount());
  s.Start();
  s.PlayTrack(1);
  s.Advance(2.0f);
}

TEST_F(CineCli, RepeatsStopAtTheirBound) {
  // Three repeats of count 8 in one group: 3^8 events without a bound.
  std::vector<uint8_t> data = {1};
  for (int i = 0; i < 3; ++i) {
    const uint8_t st[] = {90, 5, 0, 0, 0, 0, 0, 8};
    data.insert(data.end(), st, st + sizeof(st));
  }
  CineScript s;
  s.Load(data.data(), (uint32_t)data.size());
  s.Start();
  s.PlayTrack(0);
  for (int i = 0; i < 10 && s.EventsPending(); ++i)
    s.Advance(1.0f);
  EXPECT_FALSE(s.EventsPending());
  EXPECT_LE(s.ScheduledEvents(), 4096u + 3u);
}

TEST_F(CineCli, NoCameraAnswerGivesTheDefaultCamera) {
  S().noCamera = true;
  Send({256, 0});
  float    eye[3], look[3], fov;
  uint32_t flags;
  CinematicCliUpdate(0.1f, eye, look, &fov, &flags);
  EXPECT_EQ(0.0f, look[0]);
  EXPECT_NEAR(1.308997f, fov, 1e-6);
  EXPECT_TRUE(std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]));
  // Straight down: yaw 0.
  S().noCamera = false;
  S().camera   = cinedoubles::Camera{{5, 5, -100}, {5, 5, 0}, 1.0f};
  Send({256, 0});
  CinematicCliUpdate(0.1f, eye, look, &fov, &flags);
  EXPECT_NEAR(5.0f, eye[0], 1e-3);
  EXPECT_NEAR(-100.0f, eye[2], 1e-3);
}

TEST_F(CineCli, CinematicAgentAndReset) {
  EXPECT_EQ(1u, Calls("AgentSetDefinition 5").size());
  Send({256, 0});
  S().calls.clear();
  CinematicCliReset();
  EXPECT_FALSE(CinematicCliIsRunning());
  EXPECT_TRUE(Calls("broadcast 79").empty());
  EXPECT_EQ((std::vector<std::string>{"DownloadBlock 0"}), Calls("DownloadBlock"));
}

}  // namespace

namespace {

TEST_F(CineCli, DialogueLineKeptForTheSoundHandler) {
  // 41 on token 3: its first line now, its second when the sound scripts
  // call the cinematic's handler.
  const uint8_t data[] = {0,    41,   0, 0, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x01, 0x41, 0x00,
                          0x00, 0x00, 0x00, 0x01, 0x42, 0x00, 0x00, 0x00};
  Play(data, sizeof(data));
  Send({255, 0});
  Update(0.1f);
  EXPECT_EQ((std::vector<std::string>{"broadcast 76 T754(Aria|#A) 10000"}), Calls("broadcast 76"));
  ASSERT_TRUE(S().handler);
  S().handler(S().handlerUser);
  EXPECT_EQ((std::vector<std::string>{"broadcast 76 T754(Aria|#A) 10000", "broadcast 76 T754(Aria|#B) 10000"}),
            Calls("broadcast 76"));
}

}  // namespace
