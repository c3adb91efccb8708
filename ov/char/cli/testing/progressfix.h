#pragma once
// The fixture of the character progress tests: a property context with the
// character client's context over the agent double, the UI messages
// recorded (each as words by a decoder the test names for its id, else the
// data word) and the warnings logged (clifixture.h).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/testing/clifixture.h"
#include "ov/char/testing/agentdouble.h"

namespace progressfix {
using Calls = std::vector<std::string>;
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

class Fixture : public clifixture::ContextFixture {
 protected:
  Fixture() : ContextFixture(OnBroadcast) {}
  void SetUp() override {
    UiLog().clear();
    Decoders().clear();
    ContextFixture::SetUp();
  }
  // The UI messages since the last call.
  std::vector<Ui> TakeUi() {
    std::vector<Ui> ui;
    ui.swap(UiLog());
    return ui;
  }
  // The double's calls since the last take but the broadcasts.
  static Calls TakeCalls() {
    Calls c;
    for (const std::string& call : agentdouble::g_calls)
      if (call.rfind("Broadcast ", 0) != 0)
        c.push_back(call);
    agentdouble::g_calls.clear();
    return c;
  }
  size_t TakeWarnings() {
    const size_t n = clifixture::Warnings().size();
    clifixture::Warnings().clear();
    return n;
  }
};
}  // namespace progressfix
