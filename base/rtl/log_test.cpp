#include "base/rtl/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/clock.h"

namespace {

struct Seen {
  int sink;
  int severity;
  std::wstring text;
};
std::vector<Seen> g_seen;
template <int N>
void Sink(int severity, const wchar_t* text) { g_seen.push_back({N, severity, text}); }

uint32_t g_now;
uint32_t ScriptedClock() { return g_now; }

// Registers one recording sink for the life of a test.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    ASSERT_TRUE(LogSinkRegister(Sink<0>));
  }
  void TearDown() override {
    LogSinkUnregister(Sink<0>);
    ExeTimeSetTestClock(nullptr);
  }
  std::vector<std::wstring> Texts() {
    std::vector<std::wstring> texts;
    for (const Seen& seen : g_seen)
      texts.push_back(seen.text);
    return texts;
  }
};

std::vector<std::pair<int, std::wstring>> ReadAll(LogQueue* queue) {
  std::vector<std::pair<int, std::wstring>> messages;
  int severity = -1;
  while (const wchar_t* text = LogQueueRead(queue, &severity))
    messages.push_back({severity, text});
  EXPECT_EQ(severity, LOG_NUM_LOGTYPES);
  return messages;
}

}  // namespace

TEST_F(LogTest, FormatsNarrowAndWide) {
  LogMsg(1, "a%db %u %x %5s|%-4s|%S %c %% %.2s %lld", -3, 7u, 255u, "ab", "x", L"wide", 'q', "xyz", 1LL << 40);
  LogMsgW(2, L"%s|%S|%4d|%c|%ls|%hs", L"wide", "narrow", 42, L'\x20AC', L"l", "h");
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].severity, 1);
  EXPECT_EQ(g_seen[0].text, L"a-3b 7 ff    ab|x   |wide q % xy 1099511627776");
  EXPECT_EQ(g_seen[1].severity, 2);
  EXPECT_EQ(g_seen[1].text, L"wide|narrow|  42|\x20AC|l|h");
}

TEST_F(LogTest, LongTextIsCut) {
  std::string longText(3000, 'n');
  LogMsg(0, "%s", longText.c_str());
  std::wstring longWide(3000, L'w');
  LogMsgW(0, L"%s", longWide.c_str());
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].text, std::wstring(LOG_MAX_CHARS - 1, L'n'));
  EXPECT_EQ(g_seen[1].text, std::wstring(LOG_MAX_CHARS - 1, L'w'));
}

TEST_F(LogTest, UpToFourSinksInSlotOrder) {
  EXPECT_TRUE(LogSinkRegister(Sink<1>));
  EXPECT_TRUE(LogSinkRegister(Sink<2>));
  EXPECT_TRUE(LogSinkRegister(Sink<3>));
  EXPECT_FALSE(LogSinkRegister(Sink<4>));
  // A queue's sink finds no free slot while four are taken.
  LogQueue* queue = LogQueueCreate(0);
  LogMsg(3, "m");
  ASSERT_EQ(g_seen.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(g_seen[i].sink, i);
  EXPECT_EQ(ReadAll(queue).size(), 0u);
  LogQueueDestroy(queue);
  // A freed slot is taken again; the order follows the slots.
  LogSinkUnregister(Sink<1>);
  EXPECT_TRUE(LogSinkRegister(Sink<4>));
  g_seen.clear();
  LogMsg(0, "n");
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[1].sink, 4);
  LogSinkUnregister(Sink<2>);
  LogSinkUnregister(Sink<3>);
  LogSinkUnregister(Sink<4>);
}

TEST_F(LogTest, RepeatFilterOnScriptedClock) {
  ExeTimeSetTestClock(ScriptedClock);
  static const char kFile[] = "here.cpp";
  struct Step {
    uint32_t now;
    int line;
    const char* text;
    bool passes;
  } steps[] = {
      {0xFFFFF000u, 10, "same", true},    // first time
      {0xFFFFF000u + 9999, 10, "same", false},
      {0xFFFFF000u + 9999, 11, "same", true},   // another line
      {0xFFFFF000u + 9999, 10, "other", true},  // another text from the same place
      {0xFFFFF000u + 10000, 10, "same", true},  // ten seconds on (across the wrap)
      {0xFFFFF000u + 10001, 10, "same", false},
      {0xFFFFF000u + 20000, 10, "SAME", true},  // the comparison is case-sensitive
  };
  for (const Step& step : steps) {
    g_now = step.now;
    g_seen.clear();
    LogMsgAt(2, kFile, step.line, "%s", step.text);
    EXPECT_EQ(g_seen.size(), step.passes ? 1u : 0u) << step.now - 0xFFFFF000u << " " << step.text;
  }
  // The wide form shares the filter; the same text at another file pointer passes.
  static const char kOtherFile[] = "here.cpp";
  g_seen.clear();
  g_now += 1;
  LogMsgAtW(2, kFile, 10, L"%s", L"SAME");
  LogMsgAtW(2, kOtherFile, 10, L"%s", L"SAME");
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(LogTest, PercentReachesSinksUnchanged) {
  LOG_AT(0, "%s", "100% sure %d");
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].text, L"100% sure %d");
}

TEST_F(LogTest, QueuesReadInOrderAndTrim) {
  LogMsg(0, "lost");  // no queue yet: not kept
  EXPECT_EQ(LogKeptCount(), 0u);
  LogQueue* startup = LogQueueCreate(0);
  LogMsg(1, "one");
  LogMsg(2, "two");
  LogQueue* later = LogQueueCreate(0);        // sees only what follows
  LogQueue* all = LogQueueCreate(LOG_QUEUE_FROM_OLDEST);
  LogMsg(3, "three");
  EXPECT_EQ(ReadAll(later), (std::vector<std::pair<int, std::wstring>>{{3, L"three"}}));
  int severity = -1;
  const wchar_t* first = LogQueueRead(all, &severity);
  ASSERT_TRUE(first);
  EXPECT_EQ(std::wstring(first), L"one");
  EXPECT_EQ(severity, 1);
  EXPECT_EQ(std::wstring(LogQueueRead(all, &severity)), L"two");
  EXPECT_EQ(std::wstring(LogQueueRead(all, &severity)), L"three");
  EXPECT_EQ(LogQueueRead(all, &severity), nullptr);
  EXPECT_EQ(severity, LOG_NUM_LOGTYPES);
  LogMsg(0, "four");  // logged after the end: the next read returns it
  EXPECT_EQ(std::wstring(LogQueueRead(all, &severity)), L"four");
  EXPECT_EQ(severity, 0);
  // The unread start-up queue keeps everything logged after it.
  EXPECT_EQ(LogKeptCount(), 4u);
  EXPECT_EQ(ReadAll(startup).size(), 4u);
  // Reading moved every marker past the first three; "four" is still the
  // text of the last read of one queue and unread by another.
  EXPECT_EQ(LogKeptCount(), 1u);
  EXPECT_EQ(ReadAll(later).size(), 1u);
  LogQueueDestroy(startup);
  LogQueueDestroy(later);
  LogQueueDestroy(all);
  EXPECT_EQ(LogKeptCount(), 0u);
  // With no queue left the sink is gone again.
  LogMsg(0, "lost again");
  EXPECT_EQ(LogKeptCount(), 0u);
}

TEST_F(LogTest, KeptMessagesAreCappedOldestFirst) {
  LogQueue* startup = LogQueueCreate(0);
  LogQueue* reader = LogQueueCreate(0);
  LogMsg(0, "held");
  int severity;
  const wchar_t* held = LogQueueRead(reader, &severity);
  ASSERT_TRUE(held);
  for (int i = 0; i < LOG_MAX_KEPT + 50; ++i)
    LogMsg(1, "m%d", i);
  EXPECT_EQ(LogKeptCount(), (unsigned)LOG_MAX_KEPT);
  // The text of the reader's last read survives the cap.
  EXPECT_EQ(std::wstring(held), L"held");
  auto messages = ReadAll(startup);
  ASSERT_EQ(messages.size(), (size_t)LOG_MAX_KEPT);
  EXPECT_EQ(messages[0].second, L"held");
  EXPECT_EQ(messages[1].second, L"m51");
  EXPECT_EQ(messages.back().second, L"m1073");
  LogQueueDestroy(reader);
  LogQueueDestroy(startup);
  EXPECT_EQ(LogKeptCount(), 0u);
}

TEST(LogDeathTest, BadArguments) {
  LogMsg(3, "fine");
  EXPECT_DEATH(LogMsg(4, "x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
  EXPECT_DEATH(LogMsgW(-1, L"x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
  EXPECT_DEATH(LogMsgAt(0, __FILE__, __LINE__, nullptr), "format");
  EXPECT_DEATH(LogMsgV(0, L"x", nullptr), "argListPtr");
  int severity;
  EXPECT_DEATH(LogQueueRead(nullptr, &severity), "node");
  EXPECT_DEATH(LogQueueDestroy(nullptr), "logQ");
}
