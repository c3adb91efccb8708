// The guild client's neighbours as doubles (unit tests and the fuzz target).
#include "ov/guild/cli/testing/guild_doubles.h"

#include <cstring>

namespace guild_doubles {
State& S() {
  static State s_state;
  return s_state;
}
// Also restores the default character name and drops the onBroadcast hook.
void Reset() { S() = State(); }
std::vector<uint32_t> Messages() {
  std::vector<uint32_t> out;
  for (const Broadcast& b : S().broadcasts)
    out.push_back(b.msg);
  return out;
}
}  // namespace guild_doubles

using namespace guild_doubles;

namespace {
// Payloads that are one or two numbers.
bool NumberPayload(uint32_t msg) {
  // Only these payloads are copied; the others are structs, texts or nothing, and their words stay
  // 0.
  switch (msg) {
    case 0x100000C7: case 0x100000CD: case 0x100000D0: case 0x100000D2: case 0x100000D4: case 0x100000D5:
    case 0x100000D7: case 0x100000D9: case 0x100000DB: case 0x100000DC: case 0x100000DD: return true;
    default: return false;
  }
}
bool TwoWords(uint32_t msg) { return msg == 0x100000D2 || msg == 0x100000D5 || msg == 0x100000DD; }
}  // namespace

void FrameBroadcastMessage(uint32_t msg, void* data, void*) {
  Broadcast b = {msg, {0, 0}};
  if (data && NumberPayload(msg))
    memcpy(b.words, data, TwoWords(msg) ? 8 : 4);
  // Recorded before the hook runs, so the hook finds its own broadcast last in the list.
  S().broadcasts.push_back(b);
  if (S().onBroadcast)
    S().onBroadcast(msg, data);
}

const wchar_t* MissionCliGetCharName() { return S().charName.c_str(); }
void           GcApiGuildNotice() { ++S().guildNotices; }
// Stands in for the sender on the game connection. Copies the bytes, since the request writer's
// buffer is a temporary that ends with the request.
void           GuildCliSend(uint32_t bytes, const void* record) {
  const uint8_t* p = static_cast<const uint8_t*>(record);
  S().sent.emplace_back(p, p + bytes);
}
