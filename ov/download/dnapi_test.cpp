#include "ov/download/dnapi.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A file client that records requests and answers scripted states.
struct Request {
  std::vector<uint32_t> ids;
  uint32_t flags;
};
std::vector<Request> s_requests;
std::vector<uint32_t> s_cancelled, s_modes;
std::map<uint32_t, EFileCliState> s_states;
FileCliProgress s_progress;
EFileCliState s_state;
std::vector<int> s_calls;

uint32_t Req(const uint32_t* ids, uint32_t count, uint32_t flags) {
  s_requests.push_back({std::vector<uint32_t>(ids, ids + count), flags});
  return (uint32_t)s_requests.size();
}
void Cancel(uint32_t sequence) { s_cancelled.push_back(sequence); }
EFileCliState State(uint32_t sequence) {
  auto it = s_states.find(sequence);
  return it == s_states.end() ? FILECLI_STATE_CONNECTED : it->second;
}
EFileCliState Progress(FileCliProgress* p) {
  *p = s_progress;
  return s_state;
}
void Mode(uint32_t mode) { s_modes.push_back(mode); }
uint32_t Pump() { return 0; }
void Commit(bool) {}
uint32_t Now() { return 1000; }
const DownloadProcs kProcs = {Req, Cancel, State, Progress, Mode, Pump, Commit, Now};

class DownloadApi : public testing::Test {
 protected:
  void SetUp() override {
    s_requests.clear();
    s_cancelled.clear();
    s_modes.clear();
    s_states.clear();
    s_calls.clear();
    s_progress = {};
    s_progress.totalFileCount = 5;
    s_state = FILECLI_STATE_CONNECTED;
    DownloadReset();
    DownloadSetProcs(&kProcs);
  }
  void TearDown() override {
    DownloadReset();
    DownloadSetProcs(nullptr);
  }
  void Finish(EFileCliState state) {
    s_progress.downloadIndex = s_progress.totalFileCount;
    s_state = state;
    DnTrackStatus status;
    DownloadGetStatus(&status);
  }
};

TEST_F(DownloadApi, FlagsChooseThePriorityAndFileClientFlags) {
  struct Case {
    uint32_t flags, cli;
  } cases[] = {
      {0, 1},
      {DOWNLOAD_FLAG_HIGH_PRIORITY, 2},
      {DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_CANCELABLE, 0},
      {DOWNLOAD_FLAG_LOW_PRIORITY | DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_CANCELABLE_EXTRA, 2},
      {DOWNLOAD_FLAG_NO_DEPS, 0x21},
      {DOWNLOAD_FLAG_ALL_FILES | DOWNLOAD_FLAG_END_WAIT, 0x41},
  };
  const uint32_t id = 7;
  for (const Case& c : cases) {
    s_requests.clear();
    DownloadRequestFiles(1, &id, c.flags);
    ASSERT_EQ(1u, s_requests.size());
    EXPECT_EQ(c.cli, s_requests[0].flags) << c.flags;
  }
  for (uint32_t mode : {0u, 1u, 2u, 3u, 4u})
    DownloadSetMode(mode);
  EXPECT_EQ((std::vector<uint32_t>{1, 0x40000002, 0x40000002, 1, 0xC0000002}), s_modes);
}

TEST_F(DownloadApi, BatchModeJoinsRequestsOfTheSameFlags) {
  const uint32_t a[] = {1, 2}, b[] = {3}, c[] = {4};
  DownloadSetMode(1);
  EXPECT_EQ(0u, DownloadRequestFiles(2, a, DOWNLOAD_FLAG_CANCELABLE));
  EXPECT_EQ(0u, DownloadRequestFiles(1, b, DOWNLOAD_FLAG_CANCELABLE));
  EXPECT_TRUE(s_requests.empty());
  // Other flags flush the batch first and start a new one.
  EXPECT_EQ(0u, DownloadRequestFiles(1, c, DOWNLOAD_FLAG_HIGH_PRIORITY));
  ASSERT_EQ(1u, s_requests.size());
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), s_requests[0].ids);
  // Back to mode 0: the pending batch goes with the next poll.
  DownloadSetMode(0);
  uint32_t bytes;
  DownloadGetBytes(&bytes);
  ASSERT_EQ(2u, s_requests.size());
  EXPECT_EQ((std::vector<uint32_t>{4}), s_requests[1].ids);
  EXPECT_EQ(2u, s_requests[1].flags);
  // The batched cancelable request is tracked: blocking cancels it.
  DownloadBlock(true);
  EXPECT_EQ((std::vector<uint32_t>{1}), s_cancelled);
}

TEST_F(DownloadApi, BlockingCancelsAndUnblockingIssuesAgain) {
  const uint32_t a[] = {10, 11}, b[] = {20}, c[] = {30}, d[] = {40};
  EXPECT_EQ(1u, DownloadRequestFiles(2, a, DOWNLOAD_FLAG_CANCELABLE));
  EXPECT_EQ(2u, DownloadRequestFiles(1, b, DOWNLOAD_FLAG_CANCELABLE_EXTRA));
  EXPECT_EQ(3u, DownloadRequestFiles(1, c, DOWNLOAD_FLAG_CANCELABLE));
  EXPECT_EQ(4u, DownloadRequestFiles(1, d, 0));  // not tracked
  s_states[3] = FILECLI_STATE_DONE;
  DownloadBlock(true);
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), s_cancelled);
  EXPECT_EQ(DOWNLOAD_REFUSED, DownloadRequestFiles(1, c, DOWNLOAD_FLAG_CANCELABLE_EXTRA));
  EXPECT_EQ(5u, DownloadRequestFiles(1, d, 0));  // not cancelable: goes out
  s_requests.clear();
  DownloadBlock(false);
  // Both unfinished ones and the refused one again; the finished one not.
  ASSERT_EQ(3u, s_requests.size());
  EXPECT_EQ((std::vector<uint32_t>{10, 11}), s_requests[0].ids);
  EXPECT_EQ((std::vector<uint32_t>{20}), s_requests[1].ids);
  EXPECT_EQ((std::vector<uint32_t>{30}), s_requests[2].ids);
  // Their new sequences are the ones cancelled next time.
  s_states.clear();
  s_cancelled.clear();
  DownloadBlock(true);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), s_cancelled);
}

void First() { s_calls.push_back(1); }
void Third() { s_calls.push_back(3); }
void Second() {
  s_calls.push_back(2);
  // Removes one that has not run yet and adds one while the list is run.
  DownloadRemoveCallback(First);
  DownloadAddCallback(Third, false);
}
void Done() { s_calls.push_back(9); }

TEST_F(DownloadApi, CallbacksRunDetachedFromTheirList) {
  DownloadAddCallback(First, false);  // idle: at once
  EXPECT_EQ((std::vector<int>{1}), s_calls);
  s_calls.clear();
  const uint32_t id = 1;
  DownloadRequestFiles(1, &id, 0);
  EXPECT_TRUE(DownloadIsBusy());
  DownloadAddCallback(First, false);
  DownloadAddCallback(Second, false);
  DownloadAddCallback(Second, false);  // once only
  DownloadAddCallback(Done, true);
  Finish(FILECLI_STATE_CONNECTED);  // all downloaded, not all done
  EXPECT_FALSE(DownloadIsBusy());
  // Last first: Second removed First before it ran, and Third, added when
  // nothing was pending any more, ran at once.
  EXPECT_EQ((std::vector<int>{2, 3}), s_calls);
  s_calls.clear();
  Finish(FILECLI_STATE_DONE);
  EXPECT_EQ((std::vector<int>{9}), s_calls);
  s_calls.clear();
  Finish(FILECLI_STATE_DONE);
  EXPECT_TRUE(s_calls.empty());
}

TEST_F(DownloadApi, ManifestsAreRequestedWithTheirFlags) {
  DownloadRestartManifests();
  ASSERT_EQ(2u, s_requests.size());
  EXPECT_EQ(3659u, s_requests[0].ids.size());
  EXPECT_EQ(1u, s_requests[0].flags);
  EXPECT_EQ(109u, s_requests[1].ids.size());
  EXPECT_EQ(0u, s_requests[1].flags);
  // Again: list B's unfinished requests are cancelled first.
  DownloadRequestManifest1();
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), s_cancelled);
  EXPECT_EQ(3659u, s_requests[2].ids.size());
}

TEST_F(DownloadApi, DisabledDownloadsAreCompleteAtOnce) {
  DownloadSetEnabled(false);
  const uint32_t id = 1;
  EXPECT_EQ(0u, DownloadRequestFiles(1, &id, DOWNLOAD_FLAG_CANCELABLE));
  EXPECT_TRUE(s_requests.empty());
  DnTrackStatus status;
  DownloadGetStatus(&status);
  EXPECT_EQ(100u, status.percent);
  EXPECT_EQ(4096u, status.fraction);
  EXPECT_EQ(DN_STATUS_COMPLETE, status.status);
}

// Waiting for files the program cannot go on without: done, unreachable
// servers and a timeout, each with the request made at high priority.
TEST_F(DownloadApi, WaitingForFilesEndsWhenDoneUnreachableOrTimedOut) {
  static uint32_t s_now;
  static int s_statesLeft;
  static EFileCliState s_final;
  const DownloadProcs procs = {Req, Cancel,
                               [](uint32_t) { return --s_statesLeft > 0 ? FILECLI_STATE_CONNECTED : s_final; },
                               Progress, Mode, Pump, Commit, [] { return s_now += 1000; }};
  DownloadSetProcs(&procs);
  struct Case {
    int polls;
    EFileCliState final;
    bool arrived;
    size_t cancels;
  } const cases[] = {
      {3, FILECLI_STATE_DONE, true, 0},
      {2, FILECLI_STATE_CONNECT_FAILURE, false, 1},
      {1000, FILECLI_STATE_DONE, false, 1},  // 30 s pass first
  };
  const uint32_t id = 96337;
  for (const Case& c : cases) {
    s_requests.clear();
    s_cancelled.clear();
    s_statesLeft = c.polls;
    s_final = c.final;
    EXPECT_EQ(DownloadWaitFiles(1, &id, 30000), c.arrived) << c.polls;
    ASSERT_EQ(s_requests.size(), 1u);
    EXPECT_EQ(s_requests[0].ids, std::vector<uint32_t>{id});
    EXPECT_EQ(s_requests[0].flags, 2u);
    EXPECT_EQ(s_cancelled.size(), c.cancels);
  }
  DownloadSetEnabled(false);
  EXPECT_FALSE(DownloadWaitFiles(1, &id, 30000));
  DownloadSetEnabled(true);
}

}  // namespace
