#pragma once
// A view of a test kind for the agent view's tests, and a fixture that
// starts the agent view over the doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/testing/ddirec.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"

constexpr uint32_t AV_KIND_TEST = 0x800;

class TestView : public AvAgentView {
 public:
  TestView(uint32_t agent, uint32_t kind = AV_KIND_TEST, bool withModel = true) : AvAgentView(agent, kind) {
    if (withModel) {
      HModel m = ModelCreate(L"tv", {0, 0, 0}, 2, nullptr);
      AttachModel(m);
      HandleClose(m);
    }
  }
  uint32_t GetMarkerStyle(bool highlighted, AvMarkerStyle* style) override {
    style->color = highlighted ? 0xC0FF0000 : 0x60FF0000;
    style->art   = highlighted ? 1 : 0;
    return 0;
  }
  bool GetNameTag(AvNameTag* first, AvNameTag* second) override {
    *first = {L"name", 0, 0xFF00FF00, 0xFF008000, 7};
    if (second)
      *second = {L"guild", 1, 0xFF0000FF, 0, 9};
    return true;
  }
  bool Render(bool notVisible, float seconds, CArray<HGrModel>* list) override {
    renders.push_back(notVisible);
    Fade(AvCameraDistance(Position()));
    if (!m_model || !Alpha())
      return false;
    uint32_t before = list->Count();
    ModelAnimate(m_model, seconds, list, 0);
    return list->Count() != before;
  }
  bool MatchKind(uint32_t mask, float* w) override {
    *w = weight;
    return (mask & Kind()) != 0;
  }
  void OnTrigger(IAgentView::CTrigger* t) override { triggers.push_back(t->type); }
  void Flush() override { ++flushes; }
  float                 weight = 0;
  std::vector<bool>     renders;
  std::vector<uint32_t> triggers;
  int                   flushes = 0;
  void                  SetFlagsRaw(uint32_t bits) { m_flags |= bits; }
};

// Log lines, captured.
struct AvLogCapture {
  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> s;
    return s;
  }
  static void Sink(int, const wchar_t* text) { Lines().push_back(text); }
  AvLogCapture() {
    Lines().clear();
    LogSinkRegister(Sink);
  }
  ~AvLogCapture() { LogSinkUnregister(Sink); }
  bool Has(const wchar_t* part) const {
    for (auto& l : Lines())
      if (l.find(part) != std::wstring::npos)
        return true;
    return false;
  }
};

// A graphics device of the recording back end holds the view whose
// frustum marks the seen chunks.
struct AvFixture : ::testing::Test {
  HGrDevice device = nullptr;
  void      SetUp() override {
    DdiRec::Reset();
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    avdouble::Reset();
    AvCharRowsReset();
    AvInit();
    AvSetCamera({0, 0, -100}, {100, 0, -100});
    avdouble::LookAt({0, 0, -100}, {100, 0, -100});
  }
  void TearDown() override {
    AvShutdown();
    AvCharRowsReset();
    HandleClose(device);
    DdiRec::Reset();
  }
  // An agent at (x, y) on plane 0 with a test view.
  TestView* Add(uint32_t agent, float x, float y, uint32_t kind = AV_KIND_TEST, bool model = true) {
    avdouble::g_agents[agent].position = {x, y, 0, 0};
    auto* v                            = new TestView(agent, kind, model);
    AvAddView(v);
    return v;
  }
  // Runs a drawing pass with the camera looking along +x, so that the
  // views ahead of it are in the frame.
  void Draw(const GrPoint3& camera = {0, 0, -100}) {
    avdouble::LookAt(camera, {camera.x + 100, camera.y, camera.z});
    CArray<HGrModel> models;
    AvRenderCollect(0.01f, camera, &models);
    for (HGrModel m : models)
      HandleClose(m);
  }
  std::vector<avdouble::Broadcast> Broadcasts(uint32_t id) {
    std::vector<avdouble::Broadcast> out;
    for (auto& b : avdouble::g_broadcasts)
      if (b.id == id)
        out.push_back(b);
    return out;
  }
};
