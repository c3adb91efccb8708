// Host file requests: queued reads complete whether or not anybody waits for
// them, in queue order, and a close queued behind them frees the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/os/exe.h"
#include "base/os/host/file_host.h"

namespace {

constexpr uint32_t kFileBytes = 1 << 16;

struct Completions {
  std::mutex mutex;
  std::vector<uint32_t> values;  // in completion order
  std::atomic<unsigned> count{0};
};

void OnComplete(ExeFile*, unsigned kind, ExeFileRequest* request, void* param) {
  auto* c = static_cast<Completions*>(param);
  EXPECT_EQ(kind, NOTIFY_FILE_READ);
  EXPECT_EQ(request->result, FILE_SUCCESS);
  EXPECT_EQ(request->transferred, request->bytes);
  std::lock_guard<std::mutex> lock(c->mutex);
  c->values.push_back(request->value);
  ++c->count;
}

class HostFile : public ::testing::Test {
protected:
  void SetUp() override {
    char cwd[512];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    std::string narrow = std::string(cwd) + "/rtlexe_file_test.bin";
    path_.assign(narrow.begin(), narrow.end());
    FILE* f = fopen(narrow.c_str(), "wb");
    ASSERT_TRUE(f);
    for (uint32_t i = 0; i < kFileBytes; ++i)
      fputc(Byte(i), f);
    fclose(f);
    unsigned error = 0;
    file_ = ExeFileOpen(path_.c_str(), OnComplete, &error, 0, 0, &done_, nullptr, nullptr);
    ASSERT_TRUE(file_) << error;
  }
  void TearDown() override {
    if (file_)
      ExeFileClose(file_, IO_FILE_DONT_TRUNCATE);
    HostFileDrain();
    ExeFileDelete(path_.c_str());
  }

  static uint8_t Byte(uint32_t at) { return (uint8_t)(at * 7 + at / 251); }

  // Waits up to five seconds for `count` completions.
  bool WaitForCompletions(unsigned count) {
    for (int i = 0; i < 5000 && done_.count < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done_.count >= count;
  }

  std::wstring path_;
  ExeFile* file_ = nullptr;
  Completions done_;
};

TEST_F(HostFile, ReadsNobodyWaitsForComplete) {
  uint8_t a[100], b[100], c[100];
  // The worker asleep without a time limit: nothing has been queued lately.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ExeFileRead(file_, 1000, a, sizeof(a), EXE_FILE_NOTIFY, 1);
  ASSERT_TRUE(WaitForCompletions(1));
  // Requests came lately: a read queued now does not wake the worker at once.
  uint32_t key = ExeFileRead(file_, 2000, b, sizeof(b), EXE_FILE_NOTIFY, 2);
  EXPECT_EQ(ExeFileWait(file_, key, 0xFFFFFFFF), 1u);
  ExeFileRead(file_, 3000, c, sizeof(c), EXE_FILE_NOTIFY, 3);
  ASSERT_TRUE(WaitForCompletions(3));
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(a[i], Byte(1000 + i));
    EXPECT_EQ(b[i], Byte(2000 + i));
    EXPECT_EQ(c[i], Byte(3000 + i));
  }
  EXPECT_EQ(done_.values, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(HostFile, WaitedAndUnwaitedReadsCompleteInQueueOrder) {
  std::vector<uint8_t> data(kFileBytes);
  std::vector<uint32_t> keys;
  for (uint32_t i = 0; i < 64; ++i)
    keys.push_back(ExeFileRead(file_, i * 1024, data.data() + i * 1024, 1024, EXE_FILE_NOTIFY, i));
  // Waiting for one in the middle carries out those before it; the rest
  // complete without anybody waiting.
  EXPECT_EQ(ExeFileWait(file_, keys[31], 0xFFFFFFFF), 1u);
  EXPECT_GE(done_.count, 32u);
  ASSERT_TRUE(WaitForCompletions(64));
  for (uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(done_.values[i], i);
  for (uint32_t i = 0; i < kFileBytes; ++i)
    ASSERT_EQ(data[i], Byte(i)) << i;
}

TEST_F(HostFile, CloseBehindQueuedReadsFreesTheFile) {
  std::vector<uint8_t> data(kFileBytes);
  for (uint32_t i = 0; i < 16; ++i)
    ExeFileRead(file_, i * 4096, data.data() + i * 4096, 4096, EXE_FILE_NOTIFY, i);
  ExeFileClose(file_, 100);  // cut behind the reads
  file_ = nullptr;
  HostFileDrain();
  EXPECT_EQ(done_.count, 16u);
  EXPECT_EQ(data[kFileBytes - 1], Byte(kFileBytes - 1));
  std::string narrow(path_.begin(), path_.end());
  FILE* f = fopen(narrow.c_str(), "rb");
  ASSERT_TRUE(f);
  fseek(f, 0, SEEK_END);
  EXPECT_EQ(ftell(f), 100);
  fclose(f);
  EXPECT_TRUE(ExeFileDelete(path_.c_str()));
}

}  // namespace
