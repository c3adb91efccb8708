#include "base/os/thread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>

#include "base/os/exe.h"

namespace {

HANDLE s_release;

unsigned WaitForRelease(ExeThread*) {
  WaitForSingleObject(s_release, INFINITE);
  return 0;
}

// What the list holds, and the alive count read under the same lock.
struct Listing {
  unsigned listed = 0;
  unsigned alive = 0;
  bool     found = false;
  const wchar_t* name = nullptr;
};

void Visit(ExeThread* thread, void* data) {
  Listing* listing = static_cast<Listing*>(data);
  ++listing->listed;
  listing->alive = ExeIoPerfGet(IOPERF_THREADS_ALIVE);
  if (listing->name && !wcscmp(thread->name, listing->name))
    listing->found = true;
}

}  // namespace

// A named thread is counted alive from the moment it is listed, before the
// system has run it: the exit wait must not take a thread that has not been
// scheduled yet for one that has ended.
TEST(ExeThread, CountedAliveFromTheMomentItIsListed) {
  s_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const unsigned startedBefore = ExeIoPerfGet(IOPERF_THREADS_STARTED);
  void* handles[16];
  for (unsigned i = 0; i < 16; ++i) {
    wchar_t name[EXE_THREAD_NAME_CHARS];
    swprintf(name, EXE_THREAD_NAME_CHARS, L"Waits%u", i);
    handles[i] = ExeThreadCreate(WaitForRelease, nullptr, name);
    Listing listing;
    listing.name = name;
    ExeThreadForEach(Visit, &listing);
    EXPECT_TRUE(listing.found) << i;
    EXPECT_GE(listing.alive, listing.listed) << i;
    EXPECT_GE(ExeIoPerfGet(IOPERF_THREADS_STARTED), startedBefore + i + 1) << i;
  }
  SetEvent(s_release);
  for (void* handle : handles)
    ExeThreadJoin(handle);
  Listing after;
  after.name = L"Waits0";
  ExeThreadForEach(Visit, &after);
  EXPECT_FALSE(after.found);
  CloseHandle(s_release);
}

// Names are cut to 15 characters and a terminator.
TEST(ExeThread, LongNamesAreTruncated) {
  s_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  void* handle = ExeThreadCreate(WaitForRelease, nullptr, L"ABCDEFGHIJKLMNOPQRS");
  Listing listing;
  listing.name = L"ABCDEFGHIJKLMNO";
  ExeThreadForEach(Visit, &listing);
  EXPECT_TRUE(listing.found);
  SetEvent(s_release);
  ExeThreadJoin(handle);
  CloseHandle(s_release);
}
