/*
 * Exercises the event queue through its public functions: block sizes, record layout, multi-part
 * records, push back, closing, refusals and assertions, then a run with four posting threads.
 * QueueFixture gives each of its tests a fresh queue, and most of them drain it through ReadAll,
 * which copies the records out for comparison. Where the build names the allocation symbols,
 * wrappers count calls in s_allocs, and two tests compare that count before and after posting.
 */
#include "engine/event/evtqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/rtl/mem.h"
#include "engine/event/event.h"

// Allocation counter: the link routes the program's allocation functions
// through these wrappers (see CMakeLists.txt).
static std::atomic<uint64_t> s_allocs{0};
#ifdef OV_MEMALLOC_SYM
#define OV_COUNTS_ALLOCS 1
// The labels tie these names to the linker's wrap scheme: calls to a wrapped symbol arrive at its
// __wrap_ name, and __real_ reaches the original function. Signatures must match the wrapped
// functions.
void* RealMemAlloc(size_t, uint32_t, const char*, int) __asm__("__real_" OV_MEMALLOC_SYM);
void* RealMemRealloc(void*, size_t, uint32_t, const char*, int) __asm__("__real_" OV_MEMREALLOC_SYM);
void* RealMemNew(size_t) __asm__("__real_" OV_MEMNEW_SYM);
void* WrapMemAlloc(size_t, uint32_t, const char*, int) __asm__("__wrap_" OV_MEMALLOC_SYM);
void* WrapMemRealloc(void*, size_t, uint32_t, const char*, int) __asm__("__wrap_" OV_MEMREALLOC_SYM);
void* WrapMemNew(size_t) __asm__("__wrap_" OV_MEMNEW_SYM);
void* WrapMemAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
  // Relaxed order is enough, since the counter publishes no other data.
  s_allocs.fetch_add(1, std::memory_order_relaxed);
  return RealMemAlloc(bytes, flags, file, line);
}
void* WrapMemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
  s_allocs.fetch_add(1, std::memory_order_relaxed);
  return RealMemRealloc(block, bytes, flags, file, line);
}
void* WrapMemNew(size_t bytes) {
  s_allocs.fetch_add(1, std::memory_order_relaxed);
  return RealMemNew(bytes);
}
#endif

namespace {

// Owns a copy of the payload, because the pointer from EvtQueueNext leads into a block that is
// reused or freed later.
struct Rec {
  uint32_t id;
  uint32_t bytes;
  bool source;
  std::vector<uint8_t> data;
};

// Drains the queue in one take. A pushBackAfter of N keeps N records and returns the rest to the
// queue; the default -1 never equals a size, so everything is read.
std::vector<Rec> ReadAll(EvtQueue* q, int pushBackAfter = -1) {
  std::vector<Rec> out;
  EvtQueueReader reader;
  EvtQueueTake(q, &reader);
  uint32_t id, bytes;
  bool source;
  while (const void* data = EvtQueueNext(&reader, &id, &bytes, &source)) {
    // The record has to be read before it can be put back: with 2, the third one is fetched,
    // pushed back, and the loop ends.
    if ((int)out.size() == pushBackAfter) {
      EvtQueuePushBack(&reader, id, bytes, source);
      break;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.push_back({id, bytes, source, std::vector<uint8_t>(p, p + bytes)});
  }
  EvtQueueReaderEnd(&reader);
  return out;
}

struct QueueFixture : testing::Test {
  EvtQueue q;
  void SetUp() override { EvtQueueInit(&q); }
  void TearDown() override { EvtQueueDestroy(&q); }
};

TEST(EvtQueueBlocks, CapacityTable) {
  struct {
    // 65539 is the largest plain record, a 4-byte header plus 0xFFFF bytes; it needs 65 steps of
    // 1024, which is 66560.
    uint32_t need, capacity;
  } cases[] = {{4, 8192}, {8192, 8192}, {8193, 9216}, {9216, 9216}, {9217, 10240}, {65539, 66560}};
  for (auto& c : cases)
    EXPECT_EQ(EvtQueueBlockCapacity(c.need), c.capacity) << c.need;
}

TEST_F(QueueFixture, NewBlockSizesFollowTheRecord) {
  std::vector<uint8_t> big(8189, 7);
  // With its header this makes 8192 bytes and fills a default block exactly. The next record needs
  // 8193, so it gets a block of its own, one step larger.
  ASSERT_EQ(1, EvtQueueAppend(&q, 10, 8188, big.data()));
  ASSERT_EQ(1, EvtQueueAppend(&q, 11, 8189, big.data()));
  uint32_t caps[4];
  ASSERT_EQ(2u, EvtQueueBlockCapacities(&q, caps, 4));
  EXPECT_EQ(8192u, caps[0]);
  EXPECT_EQ(9216u, caps[1]);
  auto recs = ReadAll(&q);
  ASSERT_EQ(2u, recs.size());
  EXPECT_EQ(8188u, recs[0].bytes);
  EXPECT_EQ(8189u, recs[1].bytes);
  EXPECT_EQ(big, recs[1].data);
}

TEST_F(QueueFixture, RecordsKeepOrderPaddingAndSourceFlag) {
  EvtQueueSetSource(&q, true);
  uint8_t a[5] = {1, 2, 3, 4, 5};
  uint8_t b[3] = {9, 8, 7};
  EXPECT_EQ(1, EvtQueueAppend(&q, 3, 5, a));
  EXPECT_EQ(1, EvtQueueAppend(&q, 4, 5, a, 3, b));
  // The fifth argument picks the overload with an explicit source, which overrides the queue's
  // default set above.
  EXPECT_EQ(1, EvtQueueAppend(&q, 5, 0, nullptr, false));
  // Header plus payload, padded: 4 + 5 = 9 becomes 12, 4 + 5 + 3 is 12 already, and an empty
  // record is its 4-byte header.
  EXPECT_EQ(12u + 12u + 4u, EvtQueuePendingBytes(&q));
  auto recs = ReadAll(&q);
  ASSERT_EQ(3u, recs.size());
  EXPECT_EQ(3u, recs[0].id);
  EXPECT_TRUE(recs[0].source);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 9, 8, 7}), recs[1].data);
  EXPECT_EQ(5u, recs[2].id);
  EXPECT_FALSE(recs[2].source);
  EXPECT_TRUE(EvtQueueIsEmpty(&q));
}

TEST_F(QueueFixture, MultiPartAppRecordMovesWholeIntoANewBlock) {
  // Fill the first block so that only 100 bytes remain.
  std::vector<uint8_t> fill(8192 - 4 - 100, 1);
  ASSERT_EQ(1, EvtQueueAppend(&q, 10, (uint32_t)fill.size(), fill.data()));
  std::vector<uint8_t> p1(40, 0xA1), p2(3000, 0xB2), p3(6000, 0xC3);
  const void* datas[] = {p1.data(), p2.data(), p3.data()};
  const uint32_t sizes[] = {40, 3000, 6000};
  // The record moves twice. Head and first part take 56 of the 100 bytes left, so 3000 does not
  // fit and a default block is used; after 3056 bytes that has 5136 free, too few for 6000, and
  // 9056 bytes call for a 9216-byte block.
  ASSERT_EQ(1, EvtQueuePostApp(&q, 77, 88, 3, sizes, datas));
  ASSERT_EQ(1, EvtQueueAppend(&q, 12, 0, nullptr));

  auto recs = ReadAll(&q);
  ASSERT_EQ(3u, recs.size());
  const Rec& app = recs[1];
  EXPECT_EQ((uint32_t)EVENT_APP, app.id);
  ASSERT_EQ(12u + 9040u, app.bytes);
  EventAppHead head;
  std::memcpy(&head, app.data.data(), sizeof(head));
  EXPECT_EQ(77u, head.code);
  EXPECT_EQ(88u, head.key);
  EXPECT_EQ(9040u, head.bytes);
  std::vector<uint8_t> expect;
  expect.insert(expect.end(), p1.begin(), p1.end());
  expect.insert(expect.end(), p2.begin(), p2.end());
  expect.insert(expect.end(), p3.begin(), p3.end());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), app.data.begin() + 12));
  EXPECT_EQ(12u, recs[2].id);
}

TEST_F(QueueFixture, AppRecordAloneInItsBlockLeavesNoEmptyBlockBehind) {
  std::vector<uint8_t> p1(100, 1), p2(9000, 2);
  const void* datas[] = {p1.data(), p2.data()};
  const uint32_t sizes[] = {100, 9000};
  // Head and first part fill 116 bytes of a default block, leaving 8076, so the 9000-byte part
  // forces a move while the record is the block's sole content.
  ASSERT_EQ(1, EvtQueuePostApp(&q, 1, 2, 2, sizes, datas));
  uint32_t caps[4];
  ASSERT_EQ(1u, EvtQueueBlockCapacities(&q, caps, 4));
  EXPECT_EQ(9216u, caps[0]);  // 16 + 100 + 9000 bytes
  auto recs = ReadAll(&q);
  ASSERT_EQ(1u, recs.size());
  EXPECT_EQ(12u + 9100u, recs[0].bytes);
}

TEST_F(QueueFixture, PushedBackRecordsAreReadBeforeLaterPosts) {
  for (uint32_t i = 0; i < 5; ++i)
    EvtQueueAppend(&q, 1, 4, &i);
  auto first = ReadAll(&q, 2);  // reads 0 and 1, puts 2 back
  ASSERT_EQ(2u, first.size());
  uint32_t later = 100;
  // Goes in after the reader has ended, so the values 2, 3 and 4 are already back in the queue
  // ahead of it.
  EvtQueueAppend(&q, 1, 4, &later);
  auto rest = ReadAll(&q);
  ASSERT_EQ(4u, rest.size());
  uint32_t values[4];
  for (int i = 0; i < 4; ++i)
    std::memcpy(&values[i], rest[i].data.data(), 4);
  EXPECT_EQ(2u, values[0]);
  EXPECT_EQ(3u, values[1]);
  EXPECT_EQ(4u, values[2]);
  EXPECT_EQ(100u, values[3]);
}

TEST_F(QueueFixture, QuitClosesTheQueue) {
  uint32_t v = 1;
  // The quit record itself is accepted; closing refuses later posts but does not stop the reading
  // of what is stored.
  EXPECT_EQ(1, EvtQueueAppend(&q, EVENT_QUIT, 0, nullptr));
  EXPECT_EQ(0, EvtQueueAppend(&q, 1, 4, &v));
  const void* datas[] = {&v};
  const uint32_t sizes[] = {4};
  EXPECT_EQ(0, EvtQueuePostApp(&q, 1, 1, 1, sizes, datas));
  auto recs = ReadAll(&q);
  ASSERT_EQ(1u, recs.size());
  EXPECT_EQ((uint32_t)EVENT_QUIT, recs[0].id);
}

TEST_F(QueueFixture, OversizeAppRecordIsRefused) {
  std::vector<uint8_t> big(EVENT_APP_MAX_BYTES + 1, 3);
  const void* datas[] = {big.data()};
  uint32_t sizes[] = {EVENT_APP_MAX_BYTES + 1};
  EXPECT_EQ(0, EvtQueuePostApp(&q, 1, 2, 1, sizes, datas));
  EXPECT_TRUE(EvtQueueIsEmpty(&q));
  // Split over parts the same total is refused too.
  const void* two[] = {big.data(), big.data()};
  // Each part would fit alone; the sum of 70000 is over the limit.
  uint32_t halves[] = {40000, 30000};
  EXPECT_EQ(0, EvtQueuePostApp(&q, 1, 2, 2, halves, two));
  // The largest record that fits arrives whole.
  sizes[0] = EVENT_APP_MAX_BYTES;
  ASSERT_EQ(1, EvtQueuePostApp(&q, 1, 2, 1, sizes, datas));
  auto recs = ReadAll(&q);
  ASSERT_EQ(1u, recs.size());
  // The 12-byte head counts toward the 16-bit record size, so the largest payload is 65535 - 12 =
  // 65523 bytes.
  EXPECT_EQ(0xFFFFu, recs[0].bytes);
}

// Each statement runs in a child process that is expected to die, so its queue is never destroyed.
// The patterns are regular expressions matched against the error output, hence the escaped plus
// and bars.
TEST(EvtQueueDeath, MisuseAsserts) {
  EXPECT_DEATH(
      {
        EvtQueue q;
        EvtQueueInit(&q);
        std::vector<uint8_t> big(0x10000);
        EvtQueueAppend(&q, 1, (uint32_t)big.size(), big.data());
      },
      "bytes \\+ bytes2 <= 0xFFFF");
  EXPECT_DEATH(
      {
        EvtQueue q;
        EvtQueueInit(&q);
        EvtQueueAppend(&q, SOURCE_FLAG, 0, nullptr);
      },
      "hdr.id < SOURCE_FLAG");
  EXPECT_DEATH(
      {
        EvtQueue q;
        EvtQueueInit(&q);
        EvtQueueAppend(&q, 1, 4, nullptr);
      },
      "!bytes \\|\\| data");
}

#ifdef OV_COUNTS_ALLOCS
// Shows that the wrappers are really linked in; with a counter stuck at zero, the steady-state
// check below would pass without proving anything.
TEST_F(QueueFixture, AllocationCounterSeesNewBlocks) {
  const uint64_t before = s_allocs.load();
  uint32_t v = 0;
  EvtQueueAppend(&q, 1, 4, &v);
  EXPECT_EQ(before + 1, s_allocs.load());
}
#endif

// Four threads post while one thread drains: each thread's order is kept,
// nothing is lost, and with a warm block pool nothing is allocated.
TEST_F(QueueFixture, FourPostersOneDrainerNoSteadyStateAllocation) {
  constexpr uint32_t THREADS = 4, PER_THREAD = 100000, IN_FLIGHT = 1000;
  std::atomic<uint32_t> consumed[THREADS];
  for (auto& c : consumed)
    c = 0;
  std::atomic<uint32_t> posted{0};
  std::atomic<bool> failed{false};
  std::atomic<bool> go{false};

  // Warm the block pool beyond what the bounded backlog can need (4,000
  // records of 24 bytes in 8 KB blocks, plus one being read and one being
  // written): 24 blocks, read back so that they become spares.
  {
    uint32_t body[2] = {0, 0};
    const void* datas[] = {body};
    const uint32_t sizes[] = {sizeof(body)};
    // 341 records of 24 bytes fit a block, so 8184 posts fill 24 blocks. Their 196608 bytes stay
    // below EVT_QUEUE_SPARE_LIMIT, so later takes do not free them.
    for (uint32_t i = 0; i < 24 * (8192 / 24); ++i)
      EvtQueuePostApp(&q, 5, 0, 1, sizes, datas);
    EvtQueueReader reader;
    EvtQueueTake(&q, &reader);
    uint32_t id, bytes;
    bool source;
    // Reading to the null result matters: a block becomes a spare when the reader moves past its
    // end.
    while (EvtQueueNext(&reader, &id, &bytes, &source)) {
    }
    EvtQueueReaderEnd(&reader);
  }

  std::vector<std::thread> posters;
  for (uint32_t t = 0; t < THREADS; ++t) {
    posters.emplace_back([&, t] {
      // Holds the posters until the starting allocation count has been read.
      while (!go.load())
        std::this_thread::yield();
      for (uint32_t i = 0; i < PER_THREAD; ++i) {
        // Keep the backlog bounded, as a steady producer does.
        while (i - consumed[t].load(std::memory_order_acquire) >= IN_FLIGHT)
          std::this_thread::yield();
        uint32_t body[2] = {t, i};
        const void* datas[] = {body};
        const uint32_t sizes[] = {sizeof(body)};
        if (!EvtQueuePostApp(&q, 5, t, 1, sizes, datas))
          failed = true;
        posted.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }

  // Read once the threads exist but before they may post, so that creating them is not counted.
  [[maybe_unused]] const uint64_t allocsAtStart = s_allocs.load();
  go = true;
  // The sequence number expected next from each thread. Comparing it with the received one catches
  // a lost, repeated or reordered record alike.
  uint32_t next[THREADS] = {};
  uint32_t total = 0;
  uint32_t bad = 0;
  while (total < THREADS * PER_THREAD) {
    EvtQueueReader reader;
    EvtQueueTake(&q, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* data = EvtQueueNext(&reader, &id, &bytes, &source)) {
      // Five words: code, key, byte count, then the body's thread number and sequence number. The
      // poster also passes its thread number as key, so words 1 and 3 must agree.
      uint32_t rec[5];
      if (id != EVENT_APP || bytes != sizeof(rec)) {
        ++bad;
        continue;
      }
      std::memcpy(rec, data, sizeof(rec));
      const uint32_t t = rec[3], i = rec[4];
      if (t >= THREADS || i != next[t] || rec[1] != t) {
        ++bad;
        continue;
      }
      ++next[t];
      ++total;
      // Pairs with the acquire load in the poster, which waits at i = 1000 until at least one of
      // its records is consumed.
      consumed[t].store(next[t], std::memory_order_release);
    }
    EvtQueueReaderEnd(&reader);
    if (bad)
      break;
  }
  [[maybe_unused]] const uint64_t allocsAtEnd = s_allocs.load();
  for (auto& p : posters)
    p.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(0u, bad);
  EXPECT_EQ(THREADS * PER_THREAD, total);
  for (uint32_t t = 0; t < THREADS; ++t)
    EXPECT_EQ(PER_THREAD, next[t]);
#ifdef OV_COUNTS_ALLOCS
  // Drained blocks come back as spares and are used again, so the warm pool must cover every post.
  EXPECT_EQ(allocsAtStart, allocsAtEnd) << "allocations while posting";
#endif
}

}  // namespace
