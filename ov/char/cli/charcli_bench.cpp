// A frame of play traffic for 500 agents: 5,000 mixed agent values (integer
// and float), effects and equipment messages through the real tables and
// handlers; beside the same state kept in std::unordered_map, and beside
// the message layer's unpacking alone (a handler that does nothing).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/propctx.h"
#include "engine/sound/testing/snddouble.h"
#include "net/msg/msgconn.h"
#include "ov/char/charcli.h"
#include "ov/char/charmsg.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/testing/clicontext.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace {
// This makes 200 x 5,000 = 1,000,000 messages a run and about 10 a frame for each agent. As
// kMessages is a multiple of 5, each of the five message ids comes exactly 1,000 times a frame.
constexpr uint32_t kAgents = 500, kMessages = 5000, kFrames = 200;
const uint8_t      kKey[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// Builds the byte stream with the low byte first, whatever the byte order of the machine; the
// wider writers are made of the narrower ones.
struct Wire {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back((uint8_t)v); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
};

// The frame: one message a kind in turn, agents 1..500, buff ids cycling.
struct Msg {
  // What a and b hold depends on the id: for 162 a second agent and the bits of a float, for 64 an
  // agent and a buff, for 110 a slot below 9 and an item below 50. Fields that a message lacks are
  // 0.
  uint32_t id, kind, agent, a, b;
};
// The seed is fixed, so both runs of the program and both kinds of state get the same messages.
// The generator drops its low 8 bits, which repeat after short periods. The braced lists evaluate
// from left to right, so the order of the draws is fixed as well.
std::vector<Msg> Frame() {
  std::vector<Msg> out;
  static const uint32_t kInt[5] = {1, 11, 20, 36, 41}, kFloat[4] = {33, 34, 43, 16};
  uint32_t         seed = 12345;
  auto             next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (uint32_t i = 0; i < kMessages; ++i) {
    const uint32_t agent = 1 + next() % kAgents;
    switch (i % 5) {
      case 0: out.push_back({158, kInt[next() % 5], agent, 0, 100 + next() % 100}); break;
      case 1: {
        const float f = (float)(next() % 100) / 100.0f;
        uint32_t    bits;
        // The float travels as its raw bits in an integer field, and memcpy is the defined way to
        // take them.
        memcpy(&bits, &f, 4);
        out.push_back({162, kFloat[next() % 4], agent, 1 + next() % kAgents, bits});
        break;
      }
      case 2: out.push_back({64, 0, agent, 1 + next() % kAgents, next() % 16}); break;
      // Buff ids come from the same range, 0 to 15, as in the case above, so a removal can hit an
      // effect added earlier; others find nothing.
      case 3: out.push_back({67, 0, agent, 0, next() % 16}); break;
      default: out.push_back({110, 0, agent, next() % 9, next() % 50}); break;
    }
  }
  return out;
}

// Writes each message as a 16-bit id and its fields with nothing between them, so the widths must
// match what the message layer unpacks. Five messages in turn take 14 + 18 + 20 + 10 + 14 = 76
// bytes, and a frame 76,000.
std::vector<uint8_t> Encode(const std::vector<Msg>& frame) {
  Wire w;
  for (const Msg& m : frame) {
    w.U16(m.id);
    switch (m.id) {
      case 158: w.U32(m.kind), w.U32(m.agent), w.U32(m.b); break;
      case 162: w.U32(m.kind), w.U32(m.agent), w.U32(m.a), w.U32(m.b); break;
      case 64: w.U32(m.agent), w.U32(m.a), w.U16(7), w.U32(0), w.U32(m.b); break;
      case 67: w.U32(m.agent), w.U32(m.b); break;
      default: w.U32(m.agent), w.U32(m.a), w.U32(m.b); break;
    }
  }
  return w.b;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Receives the frame kFrames times over one keyed connection.
double RunWire(const std::vector<uint8_t>& plain) {
  MsgConn* mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  uint8_t  mixed[20];
  // MsgRc4MixKey changes its buffer in place, so it gets a copy and kKey stays as the connection
  // was given it.
  memcpy(mixed, kKey, 20);
  MsgRc4MixKey(mixed);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  std::vector<std::vector<uint8_t>> frames(kFrames, plain);
  for (auto& f : frames)
    CryptKeyCryptBuffer(key, f.size(), f.data());
  HandleClose(key);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto& f : frames) {
    if (!MsgConnReceive(mc, f.data(), (uint32_t)f.size(), nullptr))
      fprintf(stderr, "frame refused\n");
    // Stops the double's call record from growing over the run; the clearing is part of the
    // measured time.
    agentdouble::g_calls.clear();
  }
  const double s = Seconds(t0);
  MsgConnDestroy(mc, false, 0);
  return s;
}

uint32_t Nothing(const void*, void*) { return 1; }

// The same state in hash maps: pools per agent, effects per (agent, buff),
// equipment per agent.
struct MapState {
  struct Pools {
    float v[3] = {1, 1, 1}, max[3] = {1, 1, 1}, rate[3] = {};
  };
  std::unordered_map<uint32_t, Pools>                     pools;
  // The key holds the agent in the upper 32 bits and the buff in the lower, so agent 2 with buff 5
  // is 0x200000005.
  std::unordered_map<uint64_t, uint32_t>                  effects;
  std::unordered_map<uint32_t, std::vector<uint32_t>>     equipment;
};
// Works on the decoded messages, so its time contains neither decryption nor unpacking. The maps
// live through all frames, and later frames mostly meet entries that already exist.
double RunMaps(const std::vector<Msg>& frame) {
  MapState   s;
  const auto t0 = std::chrono::steady_clock::now();
  for (uint32_t n = 0; n < kFrames; ++n)
    for (const Msg& m : frame) {
      switch (m.id) {
        case 158:
          // The other integer kinds of the frame are passed over without touching the maps.
          if (m.kind == 41) {
            auto& p = s.pools[m.agent];
            p.max[0] = p.max[1] = (float)m.b;
          }
          break;
        case 162: {
          float f;
          memcpy(&f, &m.b, 4);
          auto& p = s.pools[m.agent];
          if (m.kind == 33)
            p.v[0] = f * p.max[0];
          else if (m.kind == 34)
            p.v[2] = f * p.max[2];
          else if (m.kind == 43)
            p.rate[0] = f * p.max[0];
          break;
        }
        // emplace leaves an existing entry as it is, so a repeated effect keeps its first value.
        case 64: s.effects.emplace((uint64_t)m.agent << 32 | m.b, m.a); break;
        case 67: s.effects.erase((uint64_t)m.agent << 32 | m.b); break;
        default: {
          auto& e = s.equipment[m.agent];
          // Allocates on the first message for an agent; after that the size is already 9 and the
          // stored values remain.
          e.resize(9);
          e[m.a] = m.b;
          break;
        }
      }
    }
  return Seconds(t0);
}
}  // namespace

// The message layer takes one registration a process: the unpacking alone
// runs in a second run of the program ("--unpack <ns of the handlers>").
int main(int argc, char** argv) {
  PropContext* prop         = clicontext::Open();
  agentdouble::g_recordView = false;
  for (uint32_t agent = 1; agent <= kAgents; ++agent)
    agentdouble::Create(agent, CHAR_CLASS_MONSTER_BASE + 1 + agent % 7);
  // Covers the item numbers 0 to 49 that Frame draws for message 110.
  for (uint32_t item = 0; item < 50; ++item)
    agentdouble::g_items[item] = {1000 + item, (uint8_t)(item % 7), 0, 0};
  const std::vector<Msg>     frame = Frame();
  const std::vector<uint8_t> plain = Encode(frame);
  const double               msgs  = (double)kMessages * kFrames;

  if (argc == 3 && !strcmp(argv[1], "--unpack")) {
    GameMsgRegisterModule(gamemsgdesc::MODULE_CHARACTER, Nothing);
    // Seconds over a million messages, in nanoseconds: a run of 0.1 s gives 100 ns a message.
    const double unpack = RunWire(plain) / msgs * 1e9;
    printf("  unpacking alone:         %8.1f ns a message  (handlers / unpacking %.2f)\n", unpack, atof(argv[2]) / unpack);
  } else {
    CharMsgRegister();
    const double real = RunWire(plain) / msgs * 1e9;
    const double maps = RunMaps(frame) / msgs * 1e9;
    printf("charcli_bench: %u agents, %u frames of %u messages (%zu bytes a frame)\n", kAgents, kFrames, kMessages,
           plain.size());
    printf("  tables and handlers:     %8.1f ns a message\n", real);
    printf("  unordered_map state:     %8.1f ns a message  (handlers / maps %.2f)\n", maps, real / maps);
    // The second run writes to the same output, so the lines buffered here must go out first or
    // they could appear after its own.
    fflush(stdout);
    char command[1024];
    // The program's path is quoted because it may contain spaces. The measured time goes along so
    // that the second run can print the ratio.
    snprintf(command, sizeof(command), "\"%s\" --unpack %f", argv[0], real);
    if (std::system(command) != 0)
      printf("  unpacking alone: the second run failed\n");
  }

  clicontext::Close(prop);
  return 0;
}
