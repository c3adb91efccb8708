// Decode tasks on a memory device: whole-file decodes with and without the
// trim header, streams and their loops, fades on a scripted clock, reaping,
// the count of decodes in progress, the thread itself and the level meter.
#include "engine/sound/sndthread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/os/clock.h"
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmemdev.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One line of the generator's manifest.
struct Case {
  uint32_t bytes, header, delay, padding, frames, channels, rate, streams;
  std::vector<uint8_t> data;
  std::vector<int16_t> input;  // the encoder's input
};

const Case& Data(const std::string& name) {
  static std::map<std::string, Case> cases;
  if (cases.empty()) {
    std::ifstream list(std::string(SND_DATA_DIR) + "/sounddata.txt");
    std::string line;
    while (std::getline(list, line)) {
      std::istringstream in(line);
      std::string n;
      Case c;
      in >> n >> c.bytes >> c.header >> c.delay >> c.padding >> c.frames >> c.channels >> c.rate >> c.streams;
      c.data = ReadFile(std::string(SND_DATA_DIR) + "/" + n + ".mp3");
      std::vector<uint8_t> raw = ReadFile(std::string(SND_DATA_DIR) + "/" + n + ".raw");
      c.input.resize(raw.size() / 2);
      memcpy(c.input.data(), raw.data(), raw.size());
      cases[n] = std::move(c);
    }
  }
  auto it = cases.find(name);
  EXPECT_NE(it, cases.end()) << name;
  return it->second;
}

std::vector<uint8_t> WithHeader(const std::vector<uint8_t>& body, uint32_t delay, uint32_t padding) {
  std::vector<uint8_t> out = {'A', 'M', 'P'};
  for (uint32_t v : {delay, padding})
    for (int i = 0; i < 4; ++i)
      out.push_back((uint8_t)(v >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Body(const Case& c) {
  if (!c.header)
    return c.data;
  return std::vector<uint8_t>(c.data.begin() + SND_AMP_HEADER_BYTES, c.data.end());
}

// Signal-to-noise of a against b shifted by lag sample frames, in dB.
double Snr(const int16_t* a, const int16_t* b, size_t frames, uint32_t channels, int lag) {
  double sig = 0, err = 0;
  for (size_t i = 64; i + 64 < frames; ++i) {
    for (uint32_t ch = 0; ch < channels; ++ch) {
      double x = b[i * channels + ch];
      double y = a[(i + lag) * channels + ch];
      sig += x * x;
      err += (x - y) * (x - y);
    }
  }
  return 10 * log10(sig / (err + 1e-9));
}

uint32_t s_clock;
uint32_t TestClock() { return s_clock; }

class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override { SndDecodeSetTestDevice(&m_dev); }
  void TearDown() override {
    SndDecodeThreadStop();
    SndDecodeSetTestDevice(nullptr);
    ExeTimeSetTestClock(nullptr);
    EXPECT_EQ(m_dev.Live(), 0u);
    EXPECT_EQ(SndDecodeGetInProgress(), 0u);
    EXPECT_EQ(SndDecodeTaskCount(), 0u);
  }

  struct Result {
    bool                 made = false;
    uint32_t             size = 0;
    SndWaveFormat        wfx{};
    std::vector<uint8_t> pcm;
  };

  // Decodes the data whole on this thread and returns the buffer's bytes.
  Result Decode(const std::vector<uint8_t>& data, uint32_t flags, CSndFilter* meter = nullptr) {
    Result r;
    HDecodeTask task = SndDecodeStart(nullptr, data.data(), (uint32_t)data.size(), flags, meter);
    SndDevSound* buffer = nullptr;
    for (int i = 0; !SndDecodePoll(task, &buffer, &r.size, &r.wfx); ++i) {
      EXPECT_LT(i, 100000);
      SndDecodeRunPass();
    }
    if (buffer) {
      r.made = true;
      r.pcm = SndMem(buffer)->bytes;
      EXPECT_EQ(r.pcm.size(), r.size);
      m_dev.Release(buffer);
    }
    SndDecodeReapNow();
    return r;
  }

  SndMemDevice m_dev;
};

TEST(DecodeHeader, ReadsAndStreams) {
  std::vector<uint8_t> big(300000, 0), small(200000, 0);
  std::vector<uint8_t> hdr529 = WithHeader(big, 529, 0), hdrPad = WithHeader(big, 0, 700),
                       hdr0 = WithHeader(big, 0, 0), smallHdr = WithHeader(small, 529, 0);

  SndAmpHeader h;
  ASSERT_TRUE(SndReadAmpHeader(hdr529.data(), (uint32_t)hdr529.size(), &h));
  EXPECT_EQ(h.delay, 529u);
  EXPECT_EQ(h.padding, 0u);
  EXPECT_FALSE(SndReadAmpHeader(big.data(), (uint32_t)big.size(), &h));
  EXPECT_FALSE(SndReadAmpHeader(hdr529.data(), 10, &h));
  struct Row {
    const std::vector<uint8_t>* data;
    uint32_t flags;
    bool streams;
  } rows[] = {
      {&small, 0, false},
      {&smallHdr, SND_FLAG_LOOPING, false},
      {&big, 0, true},
      {&big, SND_FLAG_LOOPING, true},       // no header: nothing to trim
      {&hdr0, SND_FLAG_LOOPING, true},      // a header that trims nothing
      {&hdr529, SND_FLAG_LOOPING, false},   // trimmed loop decoded whole
      {&hdrPad, SND_FLAG_TIMED, false},
      {&hdr529, 0, true},                   // not looping
  };
  for (const Row& row : rows)
    EXPECT_EQ(SndDecodeIsStreamable(row.data->data(), (uint32_t)row.data->size(), row.flags), row.streams)
        << row.data->size() << " " << row.flags;
}

// Trimmed files give back exactly the encoder's input, in place; gapless
// loops are decoded whole.
TEST_F(DecodeTest, WholeFilesGiveTheirInput) {
  for (const char* name : {"short_hdr", "stereo_hdr", "loop_hdr"}) {
    SCOPED_TRACE(name);
    const Case& c = Data(name);
    uint32_t flags = SND_FLAG_LOOPING;
    EXPECT_EQ(SndDecodeIsStreamable(c.data.data(), c.bytes, flags), false);
    Result r = Decode(c.data, flags);
    ASSERT_TRUE(r.made);
    EXPECT_EQ(r.wfx.channels, c.channels);
    EXPECT_EQ(r.wfx.samplesPerSec, c.rate);
    EXPECT_EQ(r.wfx.blockAlign, 2 * c.channels);
    ASSERT_EQ(r.size, c.frames * 2 * c.channels);
    const int16_t* out = (const int16_t*)r.pcm.data();
    double best = -1e9;
    int bestLag = 99;
    for (int lag = -3; lag <= 3; ++lag) {
      double snr = Snr(out + 3 * c.channels, c.input.data() + 3 * c.channels, c.frames - 6, c.channels, lag);
      if (snr > best) {
        best = snr;
        bestLag = lag;
      }
    }
    EXPECT_EQ(bestLag, 0);
    EXPECT_GT(best, 20.0);
  }
}

// The trim cuts whole sample frames (both channels of stereo), at most the
// PCM there is.
TEST_F(DecodeTest, TrimCutsWholeFrames) {
  const Case& c = Data("stereo_hdr");
  std::vector<uint8_t> body = Body(c);
  Result plain = Decode(body, 0);
  ASSERT_TRUE(plain.made);
  uint32_t total = plain.size;
  struct Row {
    uint32_t delay, padding;
  } rows[] = {{1, 3}, {c.delay, c.padding}, {0, 1}, {7, 0}};
  for (const Row& row : rows) {
    Result r = Decode(WithHeader(body, row.delay, row.padding), 0);
    ASSERT_TRUE(r.made);
    ASSERT_EQ(r.size, total - (row.delay + row.padding) * 4) << row.delay;
    EXPECT_EQ(0, memcmp(r.pcm.data(), plain.pcm.data() + row.delay * 4, r.size)) << row.delay;
  }
  // Trims at or past the PCM leave nothing: no buffer.
  for (Row row : {Row{total / 4, 0}, Row{0, total / 4 + 5}, Row{0xFFFFFFFF, 0xFFFFFFFF}}) {
    Result r = Decode(WithHeader(body, row.delay, row.padding), 0);
    EXPECT_FALSE(r.made);
    EXPECT_EQ(r.size, 0u);
  }
}

// Decoded PCM stops at 64 MiB: silent frames (MPEG-1 Layer III, 48 kHz
// stereo at 32 kbit/s: 96 bytes each, 4,608 bytes of PCM) past the cap.
TEST_F(DecodeTest, LongDataIsCapped) {
  std::vector<uint8_t> frame(96, 0);
  frame[0] = 0xFF;
  frame[1] = 0xFB;
  frame[2] = 0x14;
  std::vector<uint8_t> body;
  const uint32_t frames = 15000;
  for (uint32_t i = 0; i < frames; ++i)
    body.insert(body.end(), frame.begin(), frame.end());
  std::vector<uint8_t> data = WithHeader(body, 0, 0);
  Result r = Decode(data, SND_FLAG_LOOPING);
  ASSERT_TRUE(r.made);
  EXPECT_EQ(r.size, (uint32_t)(SND_PCM_MAX_BYTES / 4608) * 4608);
  // With a trim such data stream rather than decode whole.
  std::vector<uint8_t> trimmed = WithHeader(body, 1105, 100);
  EXPECT_TRUE(SndDecodeIsStreamable(trimmed.data(), (uint32_t)trimmed.size(), SND_FLAG_LOOPING));
  // Fewer frames decode whole.
  Result small = Decode(WithHeader(std::vector<uint8_t>(body.begin(), body.begin() + 96 * 100), 0, 0), 0);
  EXPECT_EQ(small.size, 100u * 4608);
}

TEST_F(DecodeTest, FailuresGiveNoBuffer) {
  std::vector<uint8_t> junk(5000, 0x55);
  Result r = Decode(junk, 0);
  EXPECT_FALSE(r.made);
  Result h = Decode(WithHeader(junk, 0, 0), 0);
  EXPECT_FALSE(h.made);
  m_dev.refuseCreate = true;
  Result refused = Decode(Data("short_nohdr").data, 0);
  EXPECT_FALSE(refused.made);
  EXPECT_EQ(refused.size, 0u);
}

// Every whole-file decode counts while it runs and uncounts when it finishes
// or is deleted, so droppable sounds are not dropped for good.
TEST_F(DecodeTest, DecodesInProgressCount) {
  const Case& c = Data("short_hdr");
  std::vector<HDecodeTask> tasks;
  for (int i = 0; i < 12; ++i)
    tasks.push_back(SndDecodeStart(nullptr, c.data.data(), c.bytes, 0, nullptr));
  EXPECT_EQ(SndDecodeGetInProgress(), 12u);
  // A stream does not count.
  HDecodeTask stream = SndDecodeStart(nullptr, c.data.data(), c.bytes, SND_FLAG_STREAMING, nullptr);
  EXPECT_EQ(SndDecodeGetInProgress(), 12u);
  while (SndDecodeGetInProgress())
    SndDecodeRunPass();
  for (HDecodeTask t : tasks) {
    SndDevSound* b;
    uint32_t size;
    SndWaveFormat wfx;
    ASSERT_TRUE(SndDecodePoll(t, &b, &size, &wfx));
    ASSERT_TRUE(b);
    m_dev.Release(b);
  }
  SndDecodeClose(stream);
  // Deleted before they finish (the thread stops).
  for (int i = 0; i < 3; ++i)
    SndDecodeClose(SndDecodeStart(nullptr, c.data.data(), c.bytes, 0, nullptr));
  EXPECT_EQ(SndDecodeGetInProgress(), 3u);
  SndDecodeThreadStop();
  EXPECT_EQ(SndDecodeGetInProgress(), 0u);
}

// A stream plays what a whole decode of the same data gives: looping ones
// start again without a gap, others end with silence and stop looping.
TEST_F(DecodeTest, StreamsFeedTheirBuffer) {
  struct Row {
    const char* name;
    uint32_t flags;
    uint32_t loops;  // passes over the data to play
  } rows[] = {
      {"loop_nohdr", SND_FLAG_LOOPING, 2},
      {"loop_zero", SND_FLAG_LOOPING, 2},
      {"long_mono", 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Case& c = Data(row.name);
    ASSERT_TRUE(SndDecodeIsStreamable(c.data.data(), c.bytes, row.flags));
    Result whole = Decode(Body(c), 0);
    ASSERT_TRUE(whole.made);
    CSndLevelMeter* meter = new CSndLevelMeter;
    HDecodeTask task = SndDecodeStart(nullptr, c.data.data(), c.bytes, row.flags | SND_FLAG_STREAMING, meter);
    SndDevSound* buffer = nullptr;
    uint32_t size = 0;
    SndWaveFormat wfx;
    while (!SndDecodePoll(task, &buffer, &size, &wfx))
      SndDecodeRunPass();
    ASSERT_TRUE(buffer);
    uint32_t chunk = Mp3FrameBytes(c.rate, c.channels, 2);
    EXPECT_EQ(size, chunk * SND_STREAM_CHUNKS);
    EXPECT_TRUE(SndMem(buffer)->looping.load());
    EXPECT_EQ(meter->RingLength(), size);
    // Play through in steps that are not whole chunks, refilling after each.
    std::vector<uint8_t> played;
    uint32_t pos = 0;
    size_t want = whole.size * (size_t)row.loops + size;
    bool ended = false;
    while (played.size() < want && !ended) {
      uint32_t step = 77777;
      for (uint32_t i = 0; i < step; ++i)
        played.push_back(SndMem(buffer)->bytes[(pos + i) % size]);
      pos = (pos + step) % size;
      SndMem(buffer)->position = pos;
      SndDecodeRunPass();
      ended = !SndMem(buffer)->looping.load();
    }
    if (ended) {
      // No longer looping: the buffer plays on to its end and stops.
      for (uint32_t i = pos; i < size; ++i)
        played.push_back(SndMem(buffer)->bytes[i]);
    }
    for (uint32_t k = 0; k < row.loops; ++k) {
      size_t at = (size_t)k * whole.size;
      ASSERT_GE(played.size(), at + whole.size);
      EXPECT_EQ(0, memcmp(played.data() + at, whole.pcm.data(), whole.size)) << "pass " << k;
    }
    if (!(row.flags & SND_FLAG_LOOPING)) {
      // Silence after the data; the buffer plays to its end and stops.
      EXPECT_TRUE(ended);
      for (size_t i = whole.size; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << i;
      EXPECT_EQ(SndDecodeTaskCount(), 1u);  // finished, its handle still open
    } else {
      EXPECT_GT(meter->Level(), 0.0f);
    }
    // Closing the handle ends the task at its next run; reaping deletes it.
    SndDecodeClose(task);
    SndDecodeRunPass();
    SndDecodeReapNow();
    EXPECT_EQ(SndDecodeTaskCount(), 0u);
    m_dev.Release(buffer);
    meter->Release();
  }
}

TEST_F(DecodeTest, StreamFailures) {
  std::vector<uint8_t> junk(300000, 0x55);
  HDecodeTask task = SndDecodeStart(nullptr, junk.data(), (uint32_t)junk.size(), SND_FLAG_STREAMING, nullptr);
  SndDevSound* buffer = nullptr;
  uint32_t size = 1;
  SndWaveFormat wfx;
  SndDecodeRunPass();
  ASSERT_TRUE(SndDecodePoll(task, &buffer, &size, &wfx));  // closed: no buffer
  EXPECT_FALSE(buffer);
  const Case& c = Data("loop_nohdr");
  m_dev.refuseLock = true;
  task = SndDecodeStart(nullptr, c.data.data(), c.bytes, SND_FLAG_STREAMING, nullptr);
  SndDecodeRunPass();
  ASSERT_TRUE(SndDecodePoll(task, &buffer, &size, &wfx));
  EXPECT_FALSE(buffer);
  SndDecodeReapNow();
}

// Fades read the platform clock: level 1 - elapsed / duration, over the base.
TEST_F(DecodeTest, FadesFollowTheClock) {
  SndWaveFormat wfx{1, 1, 22050, 44100, 2, 16, 0};
  for (uint32_t start : {1000u, 0xFFFFFF00u}) {
    s_clock = start;
    ExeTimeSetTestClock(TestClock);
    SndDevSound* buffer = m_dev.CreateSound(0, wfx, 100, nullptr);
    SndDecodeFade(buffer, 1000, -300);
    m_dev.Release(buffer);  // the fade holds its own reference
    EXPECT_EQ(m_dev.Live(), 1u);
    struct Step {
      uint32_t at;
      int32_t mb;
    } steps[] = {{0, -300}, {500, -602 - 300}, {800, -1397 - 300}, {950, -2602 - 300}, {999, -10000}, {1000, -10000}};
    for (const Step& s : steps) {
      s_clock = start + s.at;
      SndDecodeRunPass();
      EXPECT_EQ(SndMem(buffer)->volume.load(), s.mb) << s.at;
    }
    SndDecodeReapNow();
    EXPECT_EQ(m_dev.Live(), 0u);
  }
  // No time: silent at once, nothing queued, no reference kept.
  SndDevSound* buffer = m_dev.CreateSound(0, wfx, 100, nullptr);
  SndDecodeFade(buffer, 0, -300);
  EXPECT_EQ(SndMem(buffer)->volume.load(), -10000);
  EXPECT_EQ(SndDecodeTaskCount(), 0u);
  m_dev.Release(buffer);
}

// The thread: tasks queued from this thread run there, the meter is read
// while the thread feeds it, done functions are called, a serious device
// error ends the loop.
TEST_F(DecodeTest, ThreadRunsTasks) {
  ASSERT_TRUE(SndDecodeThreadStart());
  const Case& s = Data("short_hdr");
  const Case& l = Data("loop_nohdr");
  std::vector<HDecodeTask> tasks;
  for (int i = 0; i < 6; ++i)
    tasks.push_back(SndDecodeStart(nullptr, s.data.data(), s.bytes, 0, nullptr));
  CSndLevelMeter* meter = new CSndLevelMeter;
  meter->SetAdvance(5);
  HDecodeTask stream = SndDecodeStart(nullptr, l.data.data(), l.bytes, SND_FLAG_STREAMING | SND_FLAG_LOOPING, meter);
  static std::atomic<int> done;
  done = 0;
  SndDecodeSetDoneCallback(tasks[0], [](void*) { done.fetch_add(1); }, nullptr);
  std::vector<SndDevSound*> buffers;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  size_t polled = 0;
  std::vector<bool> finished(tasks.size(), false);
  SndDevSound* streamBuffer = nullptr;
  while ((polled < tasks.size() - 1 || !streamBuffer) && std::chrono::steady_clock::now() < until) {
    for (size_t i = 1; i < tasks.size(); ++i) {
      SndDevSound* b;
      uint32_t size;
      SndWaveFormat wfx;
      if (!finished[i] && SndDecodePoll(tasks[i], &b, &size, &wfx)) {
        finished[i] = true;
        ++polled;
        EXPECT_TRUE(b);
        buffers.push_back(b);
      }
    }
    if (!streamBuffer) {
      uint32_t size;
      SndWaveFormat wfx;
      SndDecodePoll(stream, &streamBuffer, &size, &wfx);
    } else {
      SndMem(streamBuffer)->position = (SndMem(streamBuffer)->position.load() + 20000) % (uint32_t)SndMem(streamBuffer)->bytes.size();
    }
    meter->Read();
    SndDecodeReap();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(polled, tasks.size() - 1);
  ASSERT_TRUE(streamBuffer);
  // The first task has a done function: reaping deletes it and calls it.
  while (!done.load() && std::chrono::steady_clock::now() < until) {
    SndDecodeReapNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(done.load(), 1);
  // Gone already: called at once. (The handle stays valid: nobody closed it.)
  SndDecodeSetDoneCallback(tasks[0], [](void*) { done.fetch_add(1); }, nullptr);
  EXPECT_EQ(done.load(), 2);
  SndDecodeClose(tasks[0]);
  for (SndDevSound* b : buffers)
    m_dev.Release(b);
  // A serious device error ends the thread's loop at its next wake-up.
  m_dev.seriousError = 1;
  SndDecodeClose(stream);
  SndDecodeThreadStop();
  m_dev.Release(streamBuffer);
  meter->Release();
}

// ---------------------------------------------------------------------------
// Level meter. With one 16-bit value per block (mono at 1,000 Hz) and peaks
// at full scale, each update adds the capped velocity step 0.00009 to the
// velocity, so after k updates the level is 0.00009 k (k + 1) / 2 until it
// reaches the cap 0.4.

double RampLevel(uint32_t k) {
  double level = 0.00009 * k * (k + 1) / 2;
  return level > 0.4 ? 0.4 : level;
}

TEST(LevelMeter, RampsAndRings) {
  SndWaveFormat wfx{1, 1, 1000, 2000, 2, 16, 0};
  CSndLevelMeter* meter = new CSndLevelMeter;
  meter->Init(wfx, 120);
  EXPECT_EQ(meter->ReadIndex(), 80u);  // 200 modulo the ring
  std::vector<int16_t> loud(11, 32767);
  meter->Feed(loud.data(), 22);  // 10 updates: the 11th value waits for its block
  EXPECT_NEAR(meter->Level(), RampLevel(10), 1e-6);
  EXPECT_EQ(meter->WriteIndex(), 10u);
  // Without an advance count the level is read.
  EXPECT_NEAR(meter->Read(), RampLevel(10), 1e-6);
  std::vector<int16_t> more(90, -32768);
  meter->Feed(more.data(), 180);
  EXPECT_EQ(meter->WriteIndex(), 100u);
  EXPECT_EQ(meter->Level(), 0.4f);
  meter->SetAdvance(10);
  // Entry i holds the level after update i + 1; reads advance and stop at the
  // writer.
  EXPECT_NEAR(meter->Read(), RampLevel(81), 1e-5);
  EXPECT_EQ(meter->ReadIndex(), 90u);
  EXPECT_NEAR(meter->Read(), RampLevel(91), 1e-5);
  EXPECT_EQ(meter->ReadIndex(), 100u);
  EXPECT_EQ(meter->Read(), 0.0f);  // the writer's next entry: not written yet
  EXPECT_EQ(meter->ReadIndex(), 100u);
  meter->Reset();
  EXPECT_EQ(meter->ReadIndex(), 80u);
  // Silence: the first update still sees the last loud block (the level
  // stays at the cap), then the velocity falls by at most 0.00004 per update.
  std::vector<int16_t> quiet(3, 0);
  meter->Feed(quiet.data(), 6);
  EXPECT_NEAR(meter->Level(), 0.4 - 0.00004 - 0.00008, 1e-6);
  meter->Release();
}

TEST(LevelMeter, ShortAndEmptyRings) {
  SndWaveFormat wfx{1, 1, 1000, 2000, 2, 16, 0};
  struct Row {
    uint32_t ring, readStart;
  } rows[] = {{50, 0}, {150, 50}, {201, 200}, {1, 0}, {0, 0}};
  for (const Row& row : rows) {
    CSndLevelMeter* meter = new CSndLevelMeter;
    meter->Init(wfx, row.ring);
    EXPECT_EQ(meter->ReadIndex(), row.readStart) << row.ring;
    std::vector<int16_t> loud(400, 32767);
    meter->Feed(loud.data(), 800);
    meter->SetAdvance(3);
    for (int i = 0; i < 500; ++i) {
      float v = meter->Read();
      EXPECT_TRUE(v >= 0 && v <= 0.4f);
      if (row.ring == 0) {
        EXPECT_EQ(v, meter->Level());
      }
      EXPECT_LT(meter->ReadIndex(), row.ring ? row.ring : 1);
    }
    meter->Reset();
    EXPECT_EQ(meter->ReadIndex(), row.readStart);
    meter->Release();
  }
  // Never initialised: reads the level.
  CSndLevelMeter* meter = new CSndLevelMeter;
  meter->SetAdvance(5);
  int16_t s[2] = {1000, 1000};
  meter->Feed(s, 4);
  EXPECT_EQ(meter->Read(), meter->Level());
  meter->Release();
}

TEST(LevelMeter, ChainsFeedEveryMember) {
  SndWaveFormat wfx{1, 1, 1000, 2000, 2, 16, 0};
  CSndLevelMeter* first = new CSndLevelMeter;
  CSndLevelMeter* second = new CSndLevelMeter;
  first->Chain(second);
  first->Init(wfx, 100);
  std::vector<int16_t> loud(6, 32767);
  first->Feed(loud.data(), 12);
  EXPECT_NEAR(second->Level(), RampLevel(5), 1e-6);
  EXPECT_EQ(second->RingLength(), 100u);
  second->Release();
  first->Release();  // deletes both
}

// One thread feeds while another reads: every access is locked.
TEST(LevelMeter, FeedAndReadOnTwoThreads) {
  SndWaveFormat wfx{1, 2, 44100, 176400, 4, 16, 0};
  CSndLevelMeter* meter = new CSndLevelMeter;
  meter->Init(wfx, 4000);
  meter->SetAdvance(10);
  std::thread feeder([meter] {
    std::vector<int16_t> block(4410);
    for (int i = 0; i < 200; ++i) {
      for (size_t j = 0; j < block.size(); ++j)
        block[j] = (int16_t)((j * 37 + i) % 20000);
      meter->Feed(block.data(), (uint32_t)block.size() * 2);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    float v = meter->Read();
    ASSERT_TRUE(v >= 0 && v <= 0.4f);
  }
  feeder.join();
  meter->Release();
}

}  // namespace
