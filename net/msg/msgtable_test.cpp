/*
 * Exercises the message tables through three areas: working out a message's size from its
 * description, registering tables into shared channels, and measuring traffic rates. The size
 * tests pass descriptions straight to MsgDescSize, while the registry tests go through
 * registration, acquire and lookup. Channels and rate counters are process-wide state, so the two
 * fixtures clear them around each test. Fatal cases use EXPECT_DEATH, which runs the statement in
 * a child process and leaves the parent's tables as they were.
 */
#include "net/msg/msgtable.h"

#include "base/os/clock.h"

#include <gtest/gtest.h>

namespace {

constexpr MsgDesc F(uint32_t type, uint32_t index, uint32_t count) { return MsgFieldDesc(type, index, count); }

// Stands in as a handler wherever a received row needs one, since registration asserts a non-null
// dispatch.
uint32_t Ok(const void*, void*) { return 1; }

// Every size begins with 4 bytes for the message id. Words take 4 bytes whatever their count, a
// counted array takes 4 for the count plus count << index, and a string takes chars << index. So
// F(11, 2, 128) with its array gives 4 + 4 + 512, exactly at the 512-byte field limit passed
// below. In the struct case one element is 4 + 2 = 6 bytes, counted 3 + 1 times.
TEST(MsgDescSize, SizesOfEveryFieldType) {
  struct Case {
    std::vector<MsgDesc> desc;
    uint32_t size;
  } cases[] = {
      {{1}, 4},
      {{1, F(0, 0, 0), F(1, 0, 0), F(2, 0, 0), F(3, 0, 0)}, 4 + 4 + 4 + 8 + 12},
      {{1, F(4, 0, 2), F(8, 0, 4)}, 4 + 4 + 4},
      {{1, F(5, 0, 3), F(9, 0, 16)}, 4 + 3 + 16},
      {{1, F(11, 2, 128), F(6, 0, 0)}, 4 + 4 + 512},
      {{1, F(11, 0, 10), F(10, 0, 0)}, 4 + 4 + 10},
      {{1, F(7, 1, 20)}, 4 + 40},
      // The struct element is counted N + 1 times.
      {{1, F(0, 0, 0), F(12, 0, 3), F(0, 0, 0), F(5, 0, 2)}, 4 + 4 + 4 + 6 * 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MsgDescSize(c.desc.data(), (uint32_t)c.desc.size(), 512), c.size) << c.desc.size();
}

// The texts are regular expressions matched against the assertion output, hence the escaped
// brackets. Each count sits just past the rule it tests: 258 characters exceed 512 / 2 = 256 yet
// stay even, so the parity rule tested with 21 cannot fire instead, and 129 << 2 = 516 exceeds
// 512. A lone array count is refused at the end of the description too, not just before a wrong
// field.
TEST(MsgDescSize, EveryRuleHasItsAssertion) {
  struct Case {
    std::vector<MsgDesc> desc;
    const char* text;
  } cases[] = {
      {{1, F(4, 0, 0)}, "cmdBytes && \\(cmdBytes <= maxFieldBytes\\)"},
      {{1, F(4, 0, 5)}, "cmdBytes <= sizeof\\(dword\\)"},
      {{1, F(5, 0, 513)}, "cmdBytes && \\(cmdBytes <= maxFieldBytes\\)"},
      {{1, F(9, 0, 0)}, "cmdBytes && \\(cmdBytes <= maxFieldBytes\\)"},
      {{1, F(6, 0, 0)}, "lastFieldMaxVarBytes && \\(lastFieldMaxVarBytes <= maxFieldBytes\\)"},
      {{1, F(0, 0, 0), F(10, 0, 0)}, "lastFieldMaxVarBytes && \\(lastFieldMaxVarBytes <= maxFieldBytes\\)"},
      {{1, F(7, 1, 0)}, "strChars && \\(strChars <= maxFieldBytes / sizeof\\(wchar\\)\\)"},
      {{1, F(7, 1, 258)}, "strChars && \\(strChars <= maxFieldBytes / sizeof\\(wchar\\)\\)"},
      {{1, F(7, 1, 21)}, "! \\(strChars & \\(sizeof\\(dword\\) / sizeof\\(wchar\\) - 1\\)\\)"},
      {{1, F(7, 0, 20)}, "1 << MSG_FIELD_INDEX_GET\\(cmds\\[i\\]\\) == sizeof\\(wchar\\)"},
      {{1, F(11, 0, 4), F(0, 0, 0)}, "!lastFieldMaxVarBytes"},
      {{1, F(11, 0, 4)}, "!lastFieldMaxVarBytes"},
      {{1, F(11, 0, 4), F(11, 0, 4)}, "!lastFieldMaxVarBytes"},
      {{1, F(11, 0, 0), F(6, 0, 0)}, "currFieldMaxVarBytes && \\(currFieldMaxVarBytes <= maxFieldBytes\\)"},
      {{1, F(11, 2, 129), F(6, 0, 0)}, "currFieldMaxVarBytes && \\(currFieldMaxVarBytes <= maxFieldBytes\\)"},
      {{1, F(12, 0, 2), F(0, 0, 0), F(12, 0, 2), F(0, 0, 0)}, "!structCmdStartBytes"},
      {{1, F(12, 0, 0), F(0, 0, 0)}, "structMaxCount && \\(structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT\\)"},
      {{1, F(12, 0, 129), F(0, 0, 0)}, "structMaxCount && \\(structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT\\)"},
      {{1, F(12, 0, 2)}, "structItemBytes"},
      {{1, F(13, 0, 0)}, "No valid case for switch variable 'cmds\\[i\\]'"},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(MsgDescSize(c.desc.data(), (uint32_t)c.desc.size(), 512), c.text) << c.text;
  EXPECT_DEATH(MsgDescSize(nullptr, 1, 512), "cmds");
  MsgDesc one = 1;
  EXPECT_DEATH(MsgDescSize(&one, 0, 512), "count");
}

// The limit mirrors itself between the two sides: without an owner the sending limit is 512 and
// the receiving one 4096, with an owner the reverse. Keys 0x80 and 0x83 get 4096 in exactly the
// positions where the other keys get 512.
TEST(MsgDescSize, FieldLimitsFollowDirectionAndOwner) {
  int owner;
  EXPECT_EQ(MsgSendFieldLimit(MSG_CHANNEL_GAME, nullptr), 512u);
  EXPECT_EQ(MsgSendFieldLimit(0x80, nullptr), 4096u);
  EXPECT_EQ(MsgSendFieldLimit(MSG_CHANNEL_AUTH, &owner), 4096u);
  EXPECT_EQ(MsgRecvFieldLimit(MSG_CHANNEL_AUTH, nullptr), 4096u);
  EXPECT_EQ(MsgRecvFieldLimit(MSG_CHANNEL_AUTH, &owner), 512u);
  EXPECT_EQ(MsgRecvFieldLimit(0x83, &owner), 4096u);
}

// Channels outlive a test body, and registering the same id twice is fatal, so tests sharing a
// channel key need the registry emptied in between.
struct MsgRegistryTest : testing::Test {
  void TearDown() override { MsgChannelsFree(); }
};

const MsgDesc kSend1[] = {1, F(0, 0, 0)};
const MsgDesc kSend5[] = {5, F(7, 1, 20)};
const MsgDesc kRecv2[] = {2, F(11, 0, 100), F(6, 0, 0)};
const MsgDesc kRecv7[] = {7, F(0, 0, 0)};

TEST_F(MsgRegistryTest, ModulesRegisterIntoOneChannel) {
  const MsgSendRow send[] = {{kSend1, 2}, {kSend5, 2}};
  const MsgRecvRow recv[] = {{kRecv2, 3, Ok}};
  const MsgRecvRow recv2[] = {{kRecv7, 2, Ok}};
  MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, send, 2, recv, 1);
  MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, nullptr, 0, recv2, 1);
  uint32_t largest = 0;
  MsgChannel* c = MsgChannelAcquire(MSG_CHANNEL_AUTH, nullptr, &largest);
  ASSERT_TRUE(c);
  // The largest message is kRecv2 with 4 + 4 + 100 = 108 bytes; kSend5 needs just 4 + 40.
  EXPECT_EQ(largest, 4u + 4 + 100);
  EXPECT_EQ(MsgChannelGetSendMsg(c, 5)->desc, kSend5);
  EXPECT_EQ(MsgChannelGetRecvMsg(c, 7)->desc, kRecv7);
  // An unknown received id gives null, whether it falls in a gap (3) or past the table's end (9).
  // Asking for an unknown id to send is fatal instead, with a different assertion for the gap than
  // for the end.
  EXPECT_EQ(MsgChannelGetRecvMsg(c, 3), nullptr);
  EXPECT_EQ(MsgChannelGetRecvMsg(c, 9), nullptr);
  EXPECT_DEATH(MsgChannelGetSendMsg(c, 3), "sendMsg->count");
  EXPECT_DEATH(MsgChannelGetSendMsg(c, 6), "messageId < channel->m_sendMsgs.Count\\(\\)");
  // Lookup needs both key and owner to match, so the same key under another owner finds nothing.
  EXPECT_EQ(MsgChannelAcquire(MSG_CHANNEL_GAME, nullptr, nullptr), nullptr);
  int owner;
  EXPECT_EQ(MsgChannelAcquire(MSG_CHANNEL_AUTH, &owner, nullptr), nullptr);
  // The channel outlives its unregistration while a connection holds it.
  MsgUnregisterProtocol(MSG_CHANNEL_AUTH, nullptr);
  EXPECT_EQ(MsgChannelGetRecvMsg(c, 2)->desc, kRecv2);
  MsgChannelRelease(c);
}

TEST_F(MsgRegistryTest, BadTablesAreFatal) {
  const MsgSendRow send[] = {{kSend1, 2}};
  const MsgRecvRow recv[] = {{kRecv2, 3, Ok}};
  const MsgRecvRow noHandler[] = {{kRecv7, 2, nullptr}};
  const MsgSendRow empty[] = {{kSend1, 0}};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 1, recv, 1);
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 1, nullptr, 0), "!dst->count");
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, nullptr, 0, recv, 1), "!dst->count");
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, nullptr, 0, noHandler, 1), "src->dispatch");
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, empty, 1, nullptr, 0), "msgs\\[i\\].count");
  // Each field is within its own limit, but the struct's 64 bytes are counted 129 times, 8256
  // bytes in all, which breaks the limit on the whole message.
  static const MsgDesc big[] = {3, F(12, 0, 128), F(5, 0, 64)};
  const MsgSendRow bigRow[] = {{big, 3}};
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, bigRow, 1, nullptr, 0),
               "bytes <= MSG_MAX_BUFFER_SIZE");
  // A held reference raises the count above 1, and a channel in use must not gain messages.
  MsgChannel* c = MsgChannelAcquire(MSG_CHANNEL_GAME, nullptr, nullptr);
  const MsgRecvRow more[] = {{kRecv7, 2, Ok}};
  EXPECT_DEATH(MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, nullptr, 0, more, 1),
               "channel->GetRefCount\\(\\) == 1");
  MsgChannelRelease(c);
}

uint32_t s_now;
uint32_t TestClock() { return s_now; }

// The counters are static, so they are reset before the fake clock is put in; passing null
// afterwards takes the fake clock out again for later tests.
struct MsgPerfTest : testing::Test {
  void SetUp() override {
    MsgPerfResetForTest();
    ExeTimeSetTestClock(TestClock);
  }
  void TearDown() override { ExeTimeSetTestClock(nullptr); }
};

TEST_F(MsgPerfTest, RateOverTheLastBuckets) {
  // This is 4096 ms before the 32-bit clock wraps: the second addition comes at 0xFFFFF400 and the
  // third at 0x400.
  s_now = 0xFFFFF000;  // the buckets cross the clock's wrap
  MsgPerfAdd(MSG_PERF_RECV, 100);
  EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 0u);  // first addition in a fresh bucket
  s_now += 1024;
  MsgPerfAdd(MSG_PERF_RECV, 1000);
  // The first bucket's 100 bytes just mark the start of the interval: 1000 * 1000 / 1024 is 976,
  // where 1100 bytes would give 1074.
  EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 1000u * 1000 / 1024);
  s_now += 4096;
  MsgPerfAdd(MSG_PERF_RECV, 0);
  // The first bucket fell out of the window; the second is exactly 4,096 ms old.
  EXPECT_EQ(MsgPerfGetRate(MSG_PERF_RECV), 0u);
  EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 0u);
  EXPECT_DEATH(MsgPerfGetRate(2), "counter < arrsize\\(s_tables\\)");
}

TEST_F(MsgPerfTest, LargeRatesDoNotWrap) {
  s_now = 512;
  MsgPerfAdd(MSG_PERF_SEND, 1);
  s_now += 512;
  for (int i = 0; i < 10; ++i)
    MsgPerfAdd(MSG_PERF_SEND, 1000000000u);
  // The ten additions sum to 10^10, beyond 32 bits, and the rate over 512 ms is 19531250000, so
  // both sum and result need 64 bits.
  EXPECT_EQ(MsgPerfGetRate(MSG_PERF_SEND), 10000000000ull * 1000 / 512);
}

}  // namespace
