#pragma once
// The fixture of the character progress tests: a property context with the
// character client's context over the agent double, the UI messages
// recorded (each as words by a decoder the test names for its id, else the
// data word) and the warnings logged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/testing/agentdouble.h"

namespace progressfix {
struct Ui {
  uint32_t              id;
  std::vector<uint32_t> words;
  bool operator==(const Ui& o) const { return id == o.id && words == o.words; }
};
inline std::ostream& operator<<(std::ostream& os, const Ui& ui) {
  os << std::hex << "0x" << ui.id << std::dec << " {";
  for (uint32_t w : ui.words)
    os << w << ",";
  return os << "}";
}
inline std::vector<Ui>& UiLog() {
  static std::vector<Ui> s;
  return s;
}
inline std::vector<std::wstring>& WarnLog() {
  static std::vector<std::wstring> s;
  return s;
}
using Decoder = std::function<std::vector<uint32_t>(const void*)>;
inline std::map<uint32_t, Decoder>& Decoders() {
  static std::map<uint32_t, Decoder> s;
  return s;
}
// The first n words of the payload.
inline Decoder WordsOf(uint32_t n) {
  return [n](const void* data) {
    std::vector<uint32_t> w(n);
    if (n)
      memcpy(w.data(), data, 4 * n);
    return w;
  };
}
inline uint32_t FloatBits(float f) {
  uint32_t w;
  memcpy(&w, &f, 4);
  return w;
}
inline void OnBroadcast(uint32_t id, const void* data) {
  auto it = Decoders().find(id);
  UiLog().push_back({id, it != Decoders().end() ? it->second(data) : std::vector<uint32_t>{(uint32_t)(uintptr_t)data}});
}
inline void LogSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    WarnLog().push_back(text);
}

class Fixture : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    UiLog().clear();
    WarnLog().clear();
    Decoders().clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  }
  void TearDown() override {
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
    agentdouble::g_onBroadcast = nullptr;
  }
  // The UI messages since the last call.
  std::vector<Ui> TakeUi() {
    std::vector<Ui> ui;
    ui.swap(UiLog());
    return ui;
  }
  size_t TakeWarnings() {
    const size_t n = WarnLog().size();
    WarnLog().clear();
    return n;
  }
  PropContext* m_prop = nullptr;
};
}  // namespace progressfix
