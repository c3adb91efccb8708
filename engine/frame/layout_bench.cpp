// Cost of the layout pass and of broadcasts for 1,000 to 5,000 frames.

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/testing/doubles.h"

namespace {

const uint32_t UI_MSG = 0x10000010;
// Inset queries stand in for layout visits: the count rises once for each FRAME_MSG_GET_INSETS
// that reaches CountingProc.
uint32_t       s_visits;
uint32_t       s_calls;

int CountingProc(const FrameMsgHdr* hdr, void*, void*) {
  if (hdr->msgId == FRAME_MSG_GET_INSETS)
    ++s_visits;
  else if (hdr->msgId == UI_MSG)
    ++s_calls;
  return 0;
}

double Micros(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

// Builds its own frame system and tears it down again. The first layout pass is timed alone,
// because later passes start from frames that are already laid out.
void Run(uint32_t count) {
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  // Groups of 50 children under top-level panels.
  std::vector<FrameId> frames;
  FrameId              group = 0;
  // Index 0 of each fifty makes a panel and the other 49 become its children, so a count of 1000
  // gives 20 panels and 980 children.
  for (uint32_t i = 0; i < count; ++i) {
    if (i % 50 == 0) {
      group = FrameCreate(0, 0, (int32_t)i, CountingProc, 0, nullptr);
      FrameSetRectOrigin(group, FramePoint{(float)(i % 1000), 10}, FramePoint{400, 600});
      frames.push_back(group);
      continue;
    }
    FrameId f = FrameCreate(group, 0, (int32_t)i, CountingProc, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{(float)(i % 7) * 10, (float)(i % 50) * 11}, FramePoint{60, 10});
    frames.push_back(f);
  }
  auto start = std::chrono::steady_clock::now();
  FrameLayoutPass();
  double first = Micros(start);

  const int rounds = 20;
  start            = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // Without this request the loop would time the steady pass measured below.
    FrameRelayoutRoot();
    FrameLayoutPass();
  }
  double full = Micros(start) / rounds;

  s_visits = 0;
  start    = std::chrono::steady_clock::now();
  for (int r = 0; r < 1000; ++r)
    FrameLayoutPass();
  double   steady       = Micros(start) / 1000;
  // This is the total over all 1000 passes, while the move and broadcast counts are averages per
  // round.
  uint32_t steadyVisits = s_visits;

  // Moving one panel re-lays out only its subtree.
  s_visits = 0;
  start    = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // x alternates between 0 and 1, so consecutive rounds never ask for the same position.
    FrameSetPosition(frames[0], FramePoint{(float)(r % 2), 10});
    FrameLayoutPass();
  }
  double   move       = Micros(start) / rounds;
  uint32_t moveVisits = s_visits / rounds;

  for (FrameId f : frames)
    FrameRegisterMessage(f, UI_MSG);
  s_calls = 0;
  start   = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    FrameBroadcastMessage(UI_MSG, nullptr, nullptr);
  double   broadcast = Micros(start) / rounds;
  uint32_t calls     = s_calls / rounds;

  printf("%5u frames: first pass %8.1f us, full relayout %8.1f us, steady pass %6.3f us (%u visits), "
         "panel move %7.1f us (%u visits), broadcast %7.1f us (%u calls)\n",
         count, first, full, steady, steadyVisits, move, moveVisits, broadcast, calls);
  FrameShutdown();
  // Ids freed by the shutdown become reusable only at an update, so this lets the next Run start
  // from low ids.
  FrameOnUpdateEvent(16);
  GrDouble::Reset();
}

}  // namespace

int main() {
  for (uint32_t count : {1000u, 2000u, 3000u, 4000u, 5000u})
    Run(count);
  return 0;
}
