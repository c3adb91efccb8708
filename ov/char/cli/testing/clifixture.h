#pragma once
// The character client's tests' common fixture: the client's context over
// the agent double (clicontext.h), the double's broadcasts going to the
// test's hook and the warnings (severity 2 and up) recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "ov/char/cli/testing/clicontext.h"

namespace clifixture {
// The warnings logged since the fixture's start.
inline std::vector<std::wstring>& Warnings() {
  static std::vector<std::wstring> s;
  return s;
}
inline void WarningSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    Warnings().push_back(text);
}

class ContextFixture : public testing::Test {
 protected:
  explicit ContextFixture(void (*onBroadcast)(uint32_t id, const void* data)) : m_onBroadcast(onBroadcast) {}
  void SetUp() override {
    Warnings().clear();
    LogSinkRegister(WarningSink);
    m_prop = clicontext::Open(m_onBroadcast);
  }
  void TearDown() override {
    clicontext::Close(m_prop);
    LogSinkUnregister(WarningSink);
  }

 private:
  void (*m_onBroadcast)(uint32_t id, const void* data);
  PropContext* m_prop = nullptr;
};
}  // namespace clifixture
