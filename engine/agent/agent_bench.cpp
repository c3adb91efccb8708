// 1,000 agents walking with collisions: server ticks and a quarter of the
// agents moved by server messages each second, the shown world advanced at
// 60 Hz, beside a plain loop that moves the same 1,000 points and tests
// their neighbours in a flat uniform grid. Prints the time per frame of
// each and their ratio (aim: within 2x).
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/map/testing/pathworld.h"

namespace {

// Starting points and targets are drawn from half of kArea, -3000 to 3000, while the world's
// bounds are -6000 to 6000, so the walkers keep well clear of the edge.
constexpr uint32_t kAgents  = 1000;
constexpr uint32_t kSeconds = 20;
constexpr float    kArea    = 6000;

// Builds an unpacked message, the id first and then 4-byte words in the order of the calls. The
// buffer holds 32 words and nothing checks n against it. The longest message here, the creation,
// takes 29 words or 116 bytes.
struct Rec {
  uint8_t  b[128];
  uint32_t n = 0;
  explicit Rec(uint32_t id) { U(id); }
  Rec& U(uint32_t v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  Rec& F(float v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  void Send() { AgentMsgDispatch(b, nullptr); }
};

void       Notify(const AgentNotification&) {}
// The agent's index itself serves as the owner pointer, so there is no owner data to allocate or
// free and the timing holds none of that work.
AgentOwner Factory(uint32_t agent, uint32_t) { return AgentOwner{reinterpret_cast<void*>((uintptr_t)agent), Notify}; }

// The thread's processor time: on a busy machine the wall clock counts
// other programs' turns too.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// A digest of both copies of every agent: a faster advance must leave it
// as it was.
uint64_t Digest() {
  // The result depends on the order of the bytes, so worlds, agents and fields must be visited in
  // the same order for two digests to be comparable.
  uint64_t h = 1469598103934665603ull;
  auto     mix = [&](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
  };
  for (uint32_t w = 0; w < agent::WORLD_COUNT; ++w)
    for (uint32_t i = 0; i < kAgents; ++i) {
      // Find's result is used unchecked: agents 1 to 1000 must still exist in both worlds, so the
      // digest has to be taken before AgentsClear.
      const agent::CAgent* a = agent::Find(w, i + 1);
      // The chosen fields are copied into plain arrays first, which keeps pointers and padding,
      // different from run to run, out of the digest.
      const float          f[] = {a->point.x, a->point.y, a->vx, a->vy, a->targetPoint.x, a->targetPoint.y};
      const uint32_t       u[] = {a->timeStopMovement, a->baseTime, a->due, a->detourCount, a->flags};
      mix(f, sizeof(f));
      mix(u, sizeof(u));
    }
  return h;
}

// Sets up and takes down a whole context for one run. The generator starts from the same seed each
// time, so repeated runs replay the same walk. Only the frame loop is timed. contacts receives the
// number of agents still walking at the end.
double RunAgents(uint64_t* contacts, uint64_t* digest) {
  PropContext* ctx = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(ctx);
  pathworld::Open("open");
  AgentSetDefinition(1, Factory);
  AgentSetWorldBounds(-kArea, -kArea, kArea, kArea);
  std::mt19937                          rng(1);
  std::uniform_real_distribution<float> pos(-kArea / 2, kArea / 2);
  // Sets both worlds' clocks to 1000 ms before the first agent is created.
  Rec(31).U(1000).Send();
  for (uint32_t i = 0; i < kAgents; ++i) {
    Rec(32).U(i + 1).U(0x20000001).U(1).U(1).F(pos(rng)).F(pos(rng)).U(0).F(1).F(0).U(1).F(200).F(1).F(20).U(0)
        .F(0).U(0).U(0).U(0).U(0).F(0).F(0).F(0).F(0).U(0).U(0).F(0).F(0).U(0).Send();
    Rec(41).U(i + 1).F(pos(rng)).F(pos(rng)).U(0).U(0).Send();
  }
  const double start = CpuSeconds();
  uint32_t   next  = 0;
  for (uint32_t frame = 0; frame < kSeconds * 60; ++frame) {
    // Frames of 16, 17 and 17 ms add up to 50 ms, so 60 frames make exactly 1000 ms in whole
    // milliseconds.
    const uint32_t ms = frame % 3 == 0 ? 16 : 17;
    Rec(30).U(ms).Send();
    if (frame % 60 == 0) {
      // The index next carries over between seconds: 250 agents at a time, the round of 1,000
      // takes four seconds, and each agent is redirected five times in the 20 seconds.
      for (uint32_t k = 0; k < kAgents / 4; ++k, next = (next + 1) % kAgents) {
        Rec(43).U(next + 1).F(1).U(1).Send();
        Rec(41).U(next + 1).F(pos(rng)).F(pos(rng)).U(0).U(0).Send();
      }
    }
    AgentAdvanceTime(ms);
  }
  // The clock is read before the count and the digest, so neither is charged to the agents.
  const double elapsed = CpuSeconds() - start;
  uint64_t     moving  = 0;
  for (uint32_t i = 0; i < kAgents; ++i)
    moving += agent::Find(agent::WORLD_ASYNC, i + 1)->IsMoving();
  *contacts = moving;
  *digest   = Digest();
  AgentsClear(true);
  pathworld::Close();
  PropContextSet(nullptr);
  PropContextDestroy(ctx);
  return elapsed;
}

// The reference run: the same seed, number of walkers, speed and frame lengths, without events,
// worlds or messages. contacts receives the number of contacts found.
double RunPlain(uint64_t* contacts) {
  struct P {
    float x, y, vx, vy, tx, ty;
  };
  std::mt19937                          rng(1);
  std::uniform_real_distribution<float> pos(-kArea / 2, kArea / 2);
  std::vector<P>                        pts(kAgents);
  auto                                  target = [&](P& p) {
    p.tx = pos(rng), p.ty = pos(rng);
    // A target equal to the position has length 0 and gives no velocity instead of a division by
    // zero. The target sets only the direction; a walker runs on past it.
    const float dx = p.tx - p.x, dy = p.ty - p.y, l = std::sqrt(dx * dx + dy * dy);
    p.vx = l > 0 ? dx / l * 200 : 0, p.vy = l > 0 ? dy / l * 200 : 0;
  };
  for (P& p : pts) {
    p.x = pos(rng), p.y = pos(rng);
    target(p);
  }
  // 96 is the agents' contact distance: two radii of 20 and the spacing of 56. As it is below the
  // cell size of 128, the 3 by 3 cells around a point hold all its contacts.
  constexpr float   kCell = 128, kRadius = 96;
  const int         side  = (int)(2 * kArea / kCell) + 1;
  std::vector<std::vector<uint32_t>> grid((size_t)side * side);
  auto              cell = [&](float v) { return std::min(side - 1, std::max(0, (int)((v + kArea) / kCell))); };
  uint64_t          near = 0;
  const double      start = CpuSeconds();
  uint32_t          next  = 0;
  for (uint32_t frame = 0; frame < kSeconds * 60; ++frame) {
    const float dt = (frame % 3 == 0 ? 16 : 17) / 1000.0f;
    if (frame % 60 == 0)
      for (uint32_t k = 0; k < kAgents / 4; ++k, next = (next + 1) % kAgents)
        target(pts[next]);
    // Clearing keeps each cell's storage, so later frames seldom allocate.
    for (auto& c : grid)
      c.clear();
    for (uint32_t i = 0; i < kAgents; ++i) {
      P& p = pts[i];
      p.x += p.vx * dt, p.y += p.vy * dt;
      grid[(size_t)cell(p.y) * side + cell(p.x)].push_back(i);
    }
    // A second pass, because contacts must be tested with every point already moved and entered in
    // the grid.
    for (uint32_t i = 0; i < kAgents; ++i) {
      const P& p = pts[i];
      for (int cy = cell(p.y) - 1; cy <= cell(p.y) + 1; ++cy)
        for (int cx = cell(p.x) - 1; cx <= cell(p.x) + 1; ++cx) {
          if (cx < 0 || cy < 0 || cx >= side || cy >= side)
            continue;
          for (uint32_t j : grid[(size_t)cy * side + cx]) {
            const float dx = pts[j].x - p.x, dy = pts[j].y - p.y;
            if (j != i && dx * dx + dy * dy < kRadius * kRadius) {
              // Both points of a pair find each other, so one touching pair adds 2 in each frame.
              ++near;
              pts[i].vx = pts[i].vy = 0;  // a contact stops the walker
            }
          }
        }
    }
  }
  *contacts = near;
  return CpuSeconds() - start;
}

}  // namespace

int main() {
  // The best of three runs of each: the machine's other work only adds.
  uint64_t a = 0, b = 0, digest = 0;
  double   agents = 1e9, plain = 1e9;
  for (int run = 0; run < 3; ++run) {
    agents = std::min(agents, RunAgents(&a, &digest));
    plain  = std::min(plain, RunPlain(&b));
  }
  const double frames = kSeconds * 60.0;
  printf("%-44s %8.3f ms per frame (%llu still walking)\n", "agents: 1,000 walking, 60 Hz, 250 moves/s",
         agents * 1000 / frames, (unsigned long long)a);
  printf("%-44s %8.3f ms per frame (%llu contacts)\n", "reference: plain points in a uniform grid",
         plain * 1000 / frames, (unsigned long long)b);
  printf("%-44s %8.2fx (aim: within 2x)\n", "ratio", agents / plain);
  printf("%-44s %016llx\n", "state digest", (unsigned long long)digest);
  return 0;
}
