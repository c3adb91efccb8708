// 1,000 animating progress bars: microseconds per frame and vertices drawn,
// the game's skins (stat, action, bordered and flash bars in turn, on the
// frame system with the recording graphics double) beside Dear ImGui's
// ProgressBar on the same bars (draw lists built, no renderer). Each frame
// every bar takes a new value; a tenth of them also start a fade, pulse or
// flash. Timings are printed, never judged.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlprogress.h"

#ifdef OV_BENCH_IMGUI
#include <imgui.h>
#endif

// Measures the cost of a frame in which every bar changes value, once for the skins and once for
// Dear ImGui, and prints both. Each run builds its own scene, finishes a first frame before the
// clock starts, times the same number of frames, then counts the vertices of the last one. ValueAt
// feeds both runs, so a given bar shows the same value in a given timed frame on either side. The
// runs share no other state; main calls one after the other and reuses its two result variables.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

const int   BARS   = 1000;
const int   FRAMES = 120;
// Cells are 190 apart, so the tenth column ends at 9 * 190 + 180 = 1890, inside the 1920-wide
// screen.
const float WIDTH = 180, HEIGHT = 16;

// Yields 0 to 100 for frames from 0 up, for example bar 2 in frame 10: (74 + 30) % 101 = 3. A
// negative frame could give a negative remainder, which the cast would turn into a huge value.
uint32_t ValueAt(int bar, int frame) { return (uint32_t)((bar * 37 + frame * 3) % 101); }

double Now() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t SkinVertices(const std::vector<FrameId>& bars) {
  size_t vertices = 0;
  for (FrameId bar : bars) {
    Frame* frame = FrameGetRecord(bar);
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
      for (HGrModel model : frame->content.layers[layer]) {
        // The double stores five numbers per vertex. Text is kept as a string without geometry, so
        // each character is counted as one quad of four vertices.
        const GrDouble::ModelInfo& info = GrDouble::Model(model);
        for (HGrGeoset geoset : info.geosets)
          vertices += GrDouble::Geoset(geoset).vertices.size() / 5;
        if (!info.text.empty())
          vertices += 4 * info.text.size();
      }
  }
  return vertices;
}

void RunSkins(double* usPerFrame, size_t* vertices) {
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  FrameId parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{1920, 1080});
  const FrameProc skins[4] = {UiCtlProgressStatProc, UiCtlProgressActionProc, UiCtlProgressBorderProc,
                              UiCtlProgressFlashProc};
  std::vector<FrameId> bars;
  for (int i = 0; i < BARS; ++i) {
    FrameId bar = FrameCreate(parent, i % 4 == 0 ? (uint32_t)CTL_PROGRESS_STYLE_FRACTION : 0u, i + 1, skins[i % 4], 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{(float)(i % 10) * 190, (float)(i / 10) * 10}, FramePoint{WIDTH, HEIGHT});
    bars.push_back(bar);
  }
  // Layout and content of the new frames are done once here, so the timed loop doesn't pay for the
  // first build.
  FrameLayoutPass();
  IFrame::ContentStep(1.0f / 60);
  double start = Now();
  for (int f = 0; f < FRAMES; ++f) {
    for (int i = 0; i < BARS; ++i) {
      FrameId bar = bars[i];
      CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, ValueAt(i, f));
      // Picks 100 of the 1,000 bars in each frame, and each bar again ten frames later. Bar 0 is
      // picked in frames 0, 10 and 20 and gets skins 0, 1 and 2.
      if ((i + f) % 10)
        continue;
      switch (i % 4) {
        case 0: CtlSendValue(bar, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN, f % 3); break;
        case 1: CtlSendValue(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE_0 + f % 2, 0); break;
        case 2: CtlSendValue(bar, UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR, f % 2 ? 0xFFFF0000 : 0xFF00FF00); break;
        default: CtlSendValue(bar, UI_CTL_PROGRESS_FLASH_MSG_FLASH, 0); break;
      }
    }
    FrameElapsedRecord elapsed = {1.0f / 60, 1.0f / 60};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &elapsed, nullptr);
    FrameLayoutPass();
    IFrame::ContentStep(1.0f / 60);
  }
  *usPerFrame = (Now() - start) / FRAMES;
  *vertices   = SkinVertices(bars);
  // The count above reads the live frame records, so shutdown has to come after it.
  FrameShutdown();
}

#ifdef OV_BENCH_IMGUI
void RunImGui(double* usPerFrame, size_t* vertices) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1920, 1080);
  io.DeltaTime   = 1.0f / 60;
  unsigned char* pixels;
  int            w, h;
  // Dear ImGui needs its font atlas built before the first NewFrame; with no renderer to do that,
  // asking for the pixels builds it.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  char   text[32];
  double start = 0;
  // Frame -1 is the untimed first frame. It borrows the values of frame 0, because ValueAt must
  // not get a negative frame.
  for (int f = -1; f < FRAMES; ++f) {
    if (f == 0)
      start = Now();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("bars", nullptr, ImGuiWindowFlags_NoDecoration);
    for (int i = 0; i < BARS; ++i) {
      uint32_t value = ValueAt(i, f < 0 ? 0 : f);
      if (i % 10)
        ImGui::SameLine();
      ImGui::SetCursorPos(ImVec2((float)(i % 10) * 190, (float)(i / 10) * 10));
      // With a null overlay ImGui writes its own percentage, so the other bars carry text too.
      const char* overlay = nullptr;
      if (i % 4 == 0) {
        snprintf(text, sizeof text, "%u / 100", value);
        overlay = text;
      }
      ImGui::ProgressBar((float)value / 100, ImVec2(WIDTH, HEIGHT), overlay);
    }
    ImGui::End();
    ImGui::Render();
  }
  *usPerFrame = (Now() - start) / FRAMES;
  *vertices   = (size_t)ImGui::GetDrawData()->TotalVtxCount;
  ImGui::DestroyContext();
}
#endif

}  // namespace

int main() {
  double us;
  size_t vertices;
  RunSkins(&us, &vertices);
  printf("%-34s %10s %10s\n", "1,000 animating bars", "us/frame", "vertices");
  printf("%-34s %10.1f %10zu\n", "game skins (frame system, double)", us, vertices);
#ifdef OV_BENCH_IMGUI
  RunImGui(&us, &vertices);
  printf("%-34s %10.1f %10zu\n", "Dear ImGui ProgressBar", us, vertices);
#else
  printf("%-34s %10s %10s\n", "Dear ImGui ProgressBar", "-", "(not found)");
#endif
  return 0;
}
