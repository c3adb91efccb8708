/*
 * Tests address parsing, comparison and printing, then asynchronous name lookups. Parsed addresses
 * are judged mostly by their printed form. Lookups report through LookupDone, which appends to
 * g_results under g_lock, while the test thread polls the count and inspects the entries once
 * enough have arrived. The value passed to each lookup comes back with its result and identifies
 * it, so completion order does not matter.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/os/addr.h"
#include "base/os/exe.h"

namespace {

// Narrowing by a cast is enough because the expected texts are plain ASCII.
std::string Text(const ExeAddr& addr, unsigned format) {
  wchar_t wide[32];
  ExeAddrToString(&addr, wide, 32, format);
  std::string out;
  for (const wchar_t* p = wide; *p; ++p)
    out += (char)*p;
  return out;
}

}  // namespace

// The last argument of ExeAddrParse is the port used when the text has none: "10.1" gives port
// 6112, and its missing parts become zeros. A port of 0 or above 65535 fails, as does text
// directly after the address; text after a space is accepted.
TEST(ExeAddr, Parse) {
  struct Row {
    const wchar_t* text;
    bool ok;
    const char* result;  // format 1
  } rows[] = {
      {L"10.1", true, "10.1.0.0:6112"},
      {L"  1.2.3.4:80", true, "1.2.3.4:80"},
      {L"127.0.0.1", true, "127.0.0.1:6112"},
      {L"0x7f.0.0.01", true, "127.0.0.1:6112"},
      {L"1.2.3.4 trailing", true, "1.2.3.4:6112"},
      {L"1.2.3.4:65535", true, "1.2.3.4:65535"},
      {L"0.0.0.0", false, ""},
      {L"1.2.3.4:0", false, ""},
      {L"1.2.3.4:65536", false, ""},
      {L"1.2.3.4:99999999999", false, ""},
      {L"256.1.1.1", false, ""},
      {L"1.2.3.4.5", false, ""},
      {L"1..2", false, ""},
      {L"host", false, ""},
      {L"", false, ""},
      {L"1.2.3.4x", false, ""},
  };
  for (const Row& row : rows) {
    ExeAddr addr;
    // The fill pattern makes the later check of the zero bytes meaningful: they pass only if the
    // parser wrote them.
    memset(&addr, 0xCC, sizeof(addr));
    bool ok = ExeAddrParse(&addr, row.text, 6112);
    EXPECT_EQ(ok, row.ok) << row.result << " " << (int)(row.text[0]);
    if (ok) {
      EXPECT_EQ(Text(addr, 1), row.result);
      EXPECT_EQ(addr.family, AF_INET);
      for (uint8_t b : addr.zero)
        EXPECT_EQ(b, 0);
    }
  }
}

TEST(ExeAddr, CompareAndPorts) {
  ExeAddr a, b;
  ASSERT_TRUE(ExeAddrParse(&a, L"1.2.3.4:80", 1));
  ASSERT_TRUE(ExeAddrParse(&b, L"1.2.3.4:81", 1));
  EXPECT_TRUE(ExeAddrEqual(&a, &b));
  EXPECT_LT(ExeAddrCompare(&a, &b), 0);
  EXPECT_EQ(ExeAddrCompare(&a, &a), 0);
  EXPECT_EQ(Text(a, 0), "1.2.3.4");
  EXPECT_EQ(ExeAddrGetPort(&b), 81u);
  ExeAddrSetPort(&b, 80);
  EXPECT_EQ(ExeAddrCompare(&a, &b), 0);
  ASSERT_TRUE(ExeAddrParse(&b, L"1.2.3.5:1", 1));
  EXPECT_FALSE(ExeAddrEqual(&a, &b));
  EXPECT_NE(ExeAddrCompare(&a, &b), 0);
  EXPECT_EQ(ExeAddrCompare(&a, &b), -ExeAddrCompare(&b, &a));
}

namespace {

struct Result {
  uint32_t value;
  std::wstring name;
  std::vector<ExeAddr> addrs;
};
// Guards g_results while lookups may still be completing.
CRITICAL_SECTION g_lock;
std::vector<Result> g_results;

void LookupDone(uint32_t value, const wchar_t* name, unsigned count, const ExeAddr* addrs) {
  EnterCriticalSection(&g_lock);
  // The addresses are copied into the result, so it does not depend on the caller's array after
  // the callback returns.
  g_results.push_back(Result{value, name, std::vector<ExeAddr>(addrs, addrs + count)});
  LeaveCriticalSection(&g_lock);
}

size_t ResultCount() {
  EnterCriticalSection(&g_lock);
  size_t n = g_results.size();
  LeaveCriticalSection(&g_lock);
  return n;
}

bool WaitResults(size_t n) {
  // The unsigned difference stays right when the tick count wraps, so the limit remains 20
  // seconds.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(10)) {
    if (ResultCount() >= n)
      return true;
  }
  return false;
}

// Takes no lock, so it is called after the expected results have arrived. The pointer lasts until
// g_results next changes.
const Result* Find(uint32_t value) {
  for (const Result& r : g_results) {
    if (r.value == value)
      return &r;
  }
  return nullptr;
}

}  // namespace

TEST(ExeLookup, LocalhostUnknownPortsAndCancel) {
  InitializeCriticalSection(&g_lock);
  uint32_t ids[4];
  ExeAddrLookup(&ids[0], LookupDone, L"localhost", 6112, 1);
  ExeAddrLookup(&ids[1], LookupDone, L"localhost:0x50", 6112, 2);
  ExeAddrLookup(&ids[2], LookupDone, L"localhost:70000", 6112, 3);
  ExeAddrLookup(&ids[3], LookupDone, L"no-such-host.invalid", 6112, 4);
  for (int i = 0; i < 4; ++i) {
    // Ids are odd and rise by 2 with each lookup, so 0 can never be one of them.
    EXPECT_EQ(ids[i] & 1, 1u);
    if (i) {
      EXPECT_EQ(ids[i], ids[i - 1] + 2);
    }
  }
  ASSERT_TRUE(WaitResults(4));
  const Result* local = Find(1);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->name, L"localhost");
  ASSERT_FALSE(local->addrs.empty());
  EXPECT_EQ(local->addrs[0].addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ExeAddrGetPort(&local->addrs[0]), 6112u);
  ASSERT_TRUE(Find(2));
  ASSERT_FALSE(Find(2)->addrs.empty());
  // The port accepts hexadecimal: 0x50 is 80 and replaces the default 6112.
  EXPECT_EQ(ExeAddrGetPort(&Find(2)->addrs[0]), 80u);
  EXPECT_EQ(Find(2)->name, L"localhost:0x50");
  ASSERT_TRUE(Find(3));
  EXPECT_TRUE(Find(3)->addrs.empty());  // a port out of range is refused
  ASSERT_TRUE(Find(4));
  EXPECT_TRUE(Find(4)->addrs.empty());

  // Cancelled lookups complete once each, whether or not they had finished.
  g_results.clear();
  uint32_t id;
  for (uint32_t v = 10; v < 15; ++v)
    ExeAddrLookup(&id, LookupDone, L"localhost", 1, v);
  // Id 0 matches no single lookup; all five started with this callback are expected to complete.
  ExeAddrCancelLookup(LookupDone, 0);
  ASSERT_TRUE(WaitResults(5));
  // Leaves time for a wrong second completion to arrive before the count is checked.
  Sleep(200);
  EXPECT_EQ(ResultCount(), 5u);
  for (uint32_t v = 10; v < 15; ++v)
    EXPECT_TRUE(Find(v)) << v;
  EXPECT_EQ(ExeIoPerfGet(IOPERF_LOOKUPS_ALIVE), 0u);
}
