/*
 * Tests that a context's events can be recorded to a file, read back and played again with the
 * same handler calls. RecordRun makes a log with a live context, while LogBuilder puts records
 * together by hand so that a test can cut or spoil them. Play feeds such bytes to a playback
 * context, and RunOut ticks it until it ends. The handlers copy what they see into a shared list
 * of calls, and a log sink collects messages; both are emptied before each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/event/evtcontext.h"
#include "engine/event/evttest.h"

namespace {

std::vector<std::wstring> s_logLines;
void Sink(int, const wchar_t* text) { s_logLines.push_back(text); }
// Counts matching lines, not matches: a line that holds the text twice adds one.
size_t Logged(const wchar_t* part) {
  size_t n = 0;
  for (auto& l : s_logLines)
    n += l.find(part) != std::wstring::npos;
  return n;
}

// What the handlers saw: id, flags, payload.
struct Call {
  uint32_t             id;
  uint32_t             flags;
  std::vector<uint8_t> payload;
  // Flags are left out because a replayed event carries EVENT_FLAG_REPLAYED and the recorded one
  // does not; with them no replay would compare equal.
  bool operator==(const Call& o) const { return id == o.id && payload == o.payload; }
};
std::vector<Call> s_calls;
uint32_t          s_sampleWord;  // written into each frame's sample

void Record(const EventHdr* hdr, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_calls.push_back({hdr->id, hdr->flags, std::vector<uint8_t>(p, p + hdr->bytes)});
}
// The word written through hdr->extra becomes the first word of the frame sample (id 41) that
// follows the frame in the log.
void OnFrame(const EventHdr* hdr, const void* data) {
  Record(hdr, data);
  static_cast<uint32_t*>(hdr->extra)[0] = s_sampleWord;
}
// The other handlers are registered only from here, so a context whose start event is not
// dispatched records no calls at all.
void OnStart(const EventHdr* hdr, const void* data) {
  Record(hdr, data);
  for (uint32_t id : {EVENT_UPDATE, EVENT_QUIT, EVENT_APP, EVENT_KEY_DOWN, EVENT_MOUSE_DOWN, EVENT_FRAME_MISMATCH})
    EventSetHandler(id, Record, 0);
  EventSetHandler(EVENT_FRAME, OnFrame, 0);
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then catch.
std::vector<uint8_t> ReadFile(const char* name) {
  std::vector<uint8_t> bytes;
  if (FILE* f = fopen(name, "rb")) {
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
      bytes.push_back((uint8_t)c);
    fclose(f);
  }
  return bytes;
}

struct EventLog : EventFixture {
  void SetUp() override {
    EventFixture::SetUp();
    s_calls.clear();
    s_logLines.clear();
    s_sampleWord = 0;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    EvtPropSet(nullptr);
    EventFixture::TearDown();
  }
  // Ticks until the context ends; returns the ticks run.
  int RunOut(EventContext* ctx, uint32_t now = 1000, int limit = 100) {
    int ticks = 0;
    // The clock moves before each tick, so the first one runs at now + 16. The limit keeps a
    // context that does not end from hanging the test.
    while (ticks < limit && EventContextTick(ctx, now += 16))
      ++ticks;
    EvtPropSet(nullptr);
    EvtSchedulerReset();  // an interactive context's end requested quit
    return ticks;
  }
  // A recorded run: start with "abc", two frames with an application record
  // between them, then close.
  EventContext* RecordRun(const wchar_t* file) {
    // Four bytes with the terminator, so the start payload is 16 + 4 = 20 bytes.
    const char    create[] = "abc";
    EventContext* ctx      = EventContextCreate(OnStart, sizeof(create), create, file);
    EventContextTick(ctx, 1000);
    EventContextTick(ctx, 1016);
    uint32_t word = 0x11223344;
    // Posted between two ticks, this goes out in the tick at 1032, after its update and before its
    // frame.
    EventPost(ctx, 5, 6, &word, sizeof(word));
    // The first frame has sampled 0 and the second will sample 9; the replay test relies on this
    // pair.
    s_sampleWord = 9;
    EventContextTick(ctx, 1032);
    // The close call names no context, so the one to close has to be current.
    EvtPropSet(ctx->prop);
    EventContextClose();
    EventContextTick(ctx, 1048);
    EvtPropSet(nullptr);
    EvtSchedulerReset();
    return ctx;
  }
  // The name only appears in log messages here; the bytes come from memory.
  EventContext* Play(const std::vector<uint8_t>& bytes) {
    return EvtContextCreatePlaybackBytes(OnStart, bytes.data(), bytes.size(), L"test.evl");
  }
};

// Builds a file from records.
struct LogBuilder {
  EvtRecorder recorder;
  ~LogBuilder() { EvtRecorderReset(&recorder); }
  // Payloads are given in whole words. For a fixed-size id their number must match the table, or
  // the append asserts.
  LogBuilder& Add(uint32_t id, std::vector<uint32_t> words, bool source = true) {
    EXPECT_EQ(EVENT_LOG_APPENDED, EventLogAppend(&recorder, id, (uint32_t)words.size() * 4, words.data(), source));
    return *this;
  }
  // The smallest valid start record: 16 bytes, with a last word of 0 because no create data
  // follows.
  LogBuilder& Start() { return Add(EVENT_START, {1, 0, 1000, 0}); }
  std::vector<uint8_t> Bytes() {
    std::vector<uint8_t> out(recorder.total + 8);
    EventLogBytes(&recorder, out.data());
    return out;
  }
};

TEST_F(EventLog, RecordedRunMatchesTheParserScript) {
  RecordRun(L"run.evl");
  std::vector<uint8_t> bytes = ReadFile("run.evl");
  ASSERT_GE(bytes.size(), 9u);
  // Magic, then build 37259 = 0x918B with the low byte first: 8b 91 00 00.
  EXPECT_EQ(0, memcmp(bytes.data(), "rtve\x8b\x91\0\0", 8));
  EXPECT_EQ(0x84, bytes[8]);
  // The size field after the id byte, low byte first, again 20.
  EXPECT_EQ(16 + 4, bytes[9] | bytes[10] << 8);
#ifndef _WIN32
  // The script decodes the file on its own, so an error shared by this program's writer and reader
  // would still show.
  FILE* pipe = popen("python3 " OV_EVENT_TESTDATA "/parse_evtlog.py run.evl", "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char        line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::string l(line);
    // Strips trailing blanks, so a line without payload words compares equal whether or not a
    // space follows the size.
    while (!l.empty() && (l.back() == '\n' || l.back() == ' '))
      l.pop_back();
    out += l + "\n";
  }
  EXPECT_EQ(0, pclose(pipe));
  // The start payload opens with this value as two words, low half first.
  const uint64_t ft = 130000000000000000ull;
  char           start[128];
  snprintf(start, sizeof start, "4 1 20 %08x %08x 000003e8 00000004 00636261\n", (unsigned)ft, (unsigned)(ft >> 32));
  EXPECT_EQ(std::string("rtve 37259\n") + start +
                "1 1 4 00000010\n"
                "2 1 4 00000010\n"
                "41 1 8 00000000 00000000\n"
                "1 1 4 00000010\n"
                "35 1 16 00000005 00000006 00000004 11223344\n"
                "2 1 4 00000010\n"
                "41 1 8 00000009 00000000\n"
                "1 1 4 00000010\n"
                "6 1 0\n",
            out);
#endif
}

// The size field is written even when it is 0, since a reader expects it for each variable-size
// id. The record is the id and two zero bytes.
TEST_F(EventLog, ZeroByteVariablePayloadKeepsItsSize) {
  LogBuilder b;
  EXPECT_EQ(EVENT_LOG_APPENDED, EventLogAppend(&b.recorder, EVENT_APP, 0, nullptr, false));
  std::vector<uint8_t> bytes = b.Bytes();
  EXPECT_EQ((std::vector<uint8_t>{'r', 't', 'v', 'e', 0x8b, 0x91, 0, 0, 35, 0, 0}), bytes);
  const uint8_t* p = bytes.data() + 8;
  uint32_t       id, size;
  bool           source;
  const uint8_t* payload;
  EXPECT_EQ(EVENT_LOG_RECORD, EventLogReadRecord(&p, bytes.data() + bytes.size(), &id, &size, &source, &payload));
  EXPECT_EQ(35u, id);
  EXPECT_EQ(0u, size);
  // A payload the 16-bit size cannot frame is refused, not wrapped.
  std::vector<uint8_t> big(70000);
  // Cut to 16 bits, 70,000 would read back as 4,464 and the rest of the payload would be taken for
  // records.
  EXPECT_EQ(EVENT_LOG_TOO_BIG, EventLogAppend(&b.recorder, EVENT_APP, (uint32_t)big.size(), big.data(), false));
}

TEST_F(EventLog, ReplayGivesTheSameCallsAndReportsDifferingSamples) {
  RecordRun(L"replay.evl");
  // Copied before the loop, which empties s_calls for each playback.
  std::vector<Call> recorded = s_calls;
  std::vector<uint8_t> bytes = ReadFile("replay.evl");
  // 9 repeats the recorded sample and must give no mismatch event; 10 differs in one frame and
  // must give one.
  for (uint32_t sample : {9u, 10u}) {
    s_calls.clear();
    s_sampleWord = 0;
    EventContext* ctx = Play(bytes);
    ASSERT_TRUE(ctx);
    // The first frame samples 0 as recorded; the second samples 9 or 10.
    EventContextTick(ctx, 2000);
    s_sampleWord = sample;
    RunOut(ctx, 2000);
    std::vector<Call> mismatches, others;
    for (auto& c : s_calls)
      (c.id == EVENT_FRAME_MISMATCH ? mismatches : others).push_back(c);
    EXPECT_EQ(recorded, others);
    for (auto& c : others)  // the closing quit is the playback's own
      EXPECT_EQ(c.id != EVENT_QUIT, (c.flags & EVENT_FLAG_REPLAYED) != 0) << c.id;
    EXPECT_EQ(sample == 9 ? 0u : 1u, mismatches.size());
  }
}

TEST_F(EventLog, CutFilePlaysItsCompleteRecords) {
  std::vector<uint8_t> bytes = LogBuilder().Start().Add(EVENT_UPDATE, {5}).Add(EVENT_FRAME, {5}).Add(EVENT_FRAME, {5}).Bytes();
  // The last frame record keeps three of its four payload bytes, so the reader calls it incomplete
  // and only the first frame is played.
  bytes.pop_back();
  EventContext* ctx = Play(bytes);
  ASSERT_TRUE(ctx);
  RunOut(ctx);
  std::vector<uint32_t> ids;
  for (auto& c : s_calls)
    ids.push_back(c.id);
  EXPECT_EQ((std::vector<uint32_t>{EVENT_START, EVENT_UPDATE, EVENT_FRAME, EVENT_QUIT}), ids);
  EXPECT_EQ(1u, Logged(L"ends inside a record"));
}

TEST_F(EventLog, WaitingForASignalHoldsUntilItComes) {
  std::vector<uint8_t> bytes = LogBuilder().Start().Add(EVENT_SIGNAL, {7}).Add(EVENT_FRAME, {5}).Bytes();
  EventContext*        ctx   = Play(bytes);
  ASSERT_TRUE(ctx);
  // Seven ticks pass and the context stays alive, held at the signal record.
  for (uint32_t now = 1000; now < 1100; now += 16)
    EXPECT_EQ(1, EventContextTick(ctx, now));
  // A value other than the awaited 7 must not release the playback.
  EventSignal(ctx, 3);
  EXPECT_EQ(1, EventContextTick(ctx, 1200));
  EXPECT_EQ(1u, s_calls.size());  // the start only
  EventSignal(ctx, 7);
  EXPECT_EQ(1, EventContextTick(ctx, 1216));
  ASSERT_EQ(2u, s_calls.size());
  EXPECT_EQ((uint32_t)EVENT_FRAME, s_calls[1].id);
  // Any value is one entry of the set, not a bit array grown to it.
  EventSignal(ctx, 0xFFFFFFFF);
  EventSignal(ctx, 0);
  // 3, 7, 0xFFFFFFFF and 0: the set keeps 7 even after the wait for it is over.
  EXPECT_EQ(4u, ctx->wait.values.Count());
  EXPECT_LE(ctx->wait.values.Alloc(), 64u);
  RunOut(ctx, 1232);
}

TEST_F(EventLog, BadFilesAreRefusedWithALogLine) {
  std::vector<uint8_t> good = LogBuilder().Start().Bytes();
  std::vector<uint8_t> build = good;
  // Changes the low byte 0x8B to 0x01, so the number read is 0x9101 = 37121, as the message must
  // say.
  build[4]                   = 1;
  EXPECT_EQ(nullptr, Play(build));
  EXPECT_EQ(1u, Logged(L"Incorrect build id for playback file 'test.evl': found 37121, expected 37259"));
  std::vector<uint8_t> magic = good;
  magic[0]                   = 'x';
  EXPECT_EQ(nullptr, Play(magic));
  // Five bytes are less than a header and get the same message as a wrong magic, which makes two
  // such lines.
  EXPECT_EQ(nullptr, Play(std::vector<uint8_t>(good.begin(), good.begin() + 5)));
  EXPECT_EQ(2u, Logged(L"Invalid playback file 'test.evl'"));
  EXPECT_EQ(nullptr, EventContextCreatePlayback(OnStart, L"no such file.evl"));
  EXPECT_EQ(1u, Logged(L"Failed to open playback file 'no such file.evl'"));
  // A refused file must leave no context behind in the scheduler.
  EXPECT_EQ(0u, EvtSchedulerContextCount());
}

// Records that would reach a handler's assertion or read past the payload
// end the playback before any handler sees them.
TEST_F(EventLog, BadRecordsEndPlaybackBeforeDispatch) {
  struct Case {
    // Part of the reason given by EventLogCheckRecord, looked for in the log after the run.
    const char*           what;
    uint32_t              id;
    std::vector<uint32_t> words;
  } cases[] = {
      {"a second start event", EVENT_START, {1, 0, 1000, 0}},
      {"start event's create count", EVENT_START, {1, 0, 1000, 8}},
      {"application record's byte count", EVENT_APP, {1, 2, 100}},
      {"application record's byte count", EVENT_APP, {1, 2}},
      {"key code out of range", EVENT_KEY_DOWN, {117, 0, 0}},
      {"mouse button out of range", EVENT_MOUSE_DOWN, {5, 0, 0, 0, 0, 0}},
      {"candidate list's count", EVENT_IME_CANDIDATE_OPEN, {0, 0, 0, 0, 0, 0, 0, 40}},
      {"reading string's count", EVENT_IME_READING, {0, 0, 0, 9}},
      {"composition's counts", EVENT_IME_COMPOSITION, {0, 0, 0, 0, 0, 0, 1, 1, 3, 0}},
  };
  for (const Case& c : cases) {
    s_calls.clear();
    s_logLines.clear();
    LogBuilder b;
    b.Start();
    // The row with a bad create count has to be the first record, or it would be refused as a
    // second start. Emptying the block lets Add write over the good start, and the total must go
    // back too because Bytes sizes its buffer from it.
    if (c.id == EVENT_START && c.words[3]) {
      b.recorder.blocks.Head()->used = 0;  // replace the start record
      b.recorder.total               = 0;
    }
    // The good frame behind the bad record must not be played: it would show up in s_calls.
    b.Add(c.id, c.words).Add(EVENT_FRAME, {5});
    EventContext* ctx = Play(b.Bytes());
    ASSERT_TRUE(ctx);
    RunOut(ctx);
    for (auto& call : s_calls)
      EXPECT_TRUE(call.id == EVENT_START || call.id == EVENT_QUIT) << c.what << ": " << call.id;
    EXPECT_EQ(1u, Logged(std::wstring(c.what, c.what + strlen(c.what)).c_str())) << c.what;
  }
  // A file not starting with the start event runs no create handler.
  s_calls.clear();
  EventContext* ctx = Play(LogBuilder().Add(EVENT_UPDATE, {5}).Bytes());
  ASSERT_TRUE(ctx);
  RunOut(ctx);
  EXPECT_TRUE(s_calls.empty());
}

TEST_F(EventLog, RecordingLimitLogsAndKeepsThePrefix) {
  const char    create[] = "abc";
  EventContext* ctx      = EventContextCreate(OnStart, sizeof(create), create, L"limit.evl");
  // The start record takes 23 bytes and each frame tick 5 + 5 + 9 = 19. The sample of the second
  // frame would bring the total to 61, so recording stops just before it.
  ctx->recorder->limit   = 60;
  uint32_t now           = 1000;
  for (int i = 0; i < 10; ++i)
    EventContextTick(ctx, now += 16);
  EvtPropSet(ctx->prop);
  EventContextClose();
  EventContextTick(ctx, now += 16);
  EvtPropSet(nullptr);
  EvtSchedulerReset();
  // One line only, although ticks go on after the limit is reached.
  EXPECT_EQ(1u, Logged(L"recording stopped at"));
  std::vector<uint8_t> bytes = ReadFile("limit.evl");
  // More than the header and the start record, so events up to the limit were kept.
  EXPECT_GT(bytes.size(), 8u + 23);
  EXPECT_LE(bytes.size(), 8u + 60);
  EXPECT_EQ(0x84, bytes[8]);
}

}  // namespace
