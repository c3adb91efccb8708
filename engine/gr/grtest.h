#pragma once
// Shared fixture of the graphics layer's tests: a recording back end, a
// test clock and one device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grint.h"
#include "engine/gr/testing/ddirec.h"

struct GrClock {
  static inline uint64_t ms;
  static uint64_t        Ms() { return ms; }
  static uint64_t        Ticks() { return ms * 10000; }
};

struct GrFixture : testing::Test {
  HGrDevice device = nullptr;

  void SetUp() override {
    DdiRec::Reset();
    GrClock::ms = 1000;
    IGrSetClocks(GrClock::Ms, GrClock::Ticks);
    IGrPerfResetForTest();
  }
  void TearDown() override {
    if (device)
      HandleClose(device);
    DdiRec::Reset();
    IGrSetClocks(nullptr, nullptr);
  }
  // A device in windowed mode with nothing pending and no records kept.
  void Create() {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    DdiRec::Clear();
  }
  uint32_t Id() { return GrDeviceGetDefaultId(); }
  // The masks of the settings records sent since the last Clear.
  static std::vector<uint32_t> Settings() {
    std::vector<uint32_t> masks;
    for (const DdiRec::Record& r : DdiRec::Records())
      if (r.code == DDI_CMD_SETTINGS)
        masks.push_back(r.words[2]);
    return masks;
  }
};

// The severity-2 log lines written while it lives.
struct GrLogCapture {
  static inline std::vector<std::wstring> lines;
  static void Sink(int severity, const wchar_t* text) {
    if (severity == 2)
      lines.push_back(text);
  }
  GrLogCapture() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~GrLogCapture() { LogSinkUnregister(Sink); }
};
