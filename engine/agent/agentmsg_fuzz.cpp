// Server traffic through the 18 agent messages' real descriptors and
// handlers over the map core's path (a map with an obstacle), with frames and API commands between them.
// Input: records of one operation byte, then its payload: 30 + op for op <
// 18 (the message's unpacked fields, as many bytes as its descriptor
// takes), 18 a frame (2 bytes of milliseconds), 19 an API command (1 byte
// which, 4 bytes agent, two floats). No input may assert or grow memory
// without bound.
#include <cstdint>
#include <cstring>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/agent/agentmsgdesc.h"
#include "engine/map/testing/pathworld.h"

namespace {
uint32_t FieldBytes(MsgDesc d) { return MSG_FIELD_TYPE_GET(d) == MSG_FIELD_VECTOR2 ? 8 : 4; }

void Notify(const AgentNotification&) {}
AgentOwner Factory(uint32_t agent, uint32_t) { return AgentOwner{reinterpret_cast<void*>((uintptr_t)agent), Notify}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PropContext* ctx = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(ctx);
  pathworld::Open("post300b");  // an obstacle of radius 60 at (300, 300)
  AgentSetDefinition(1, Factory);
  AgentSetDefinition(2, Factory);
  AgentSetWorldBounds(-3072, -3072, 3072, 3072);
  size_t at = 0;
  while (at < size) {
    const uint32_t op = data[at++] % 20;
    if (op < 18) {
      const MsgSendRow& row = agentmsgdesc::kInRows[op];
      uint8_t           record[128] = {};
      uint32_t          bytes       = 4;
      for (uint32_t f = 1; f < row.count; ++f)
        bytes += FieldBytes(row.desc[f]);
      if (size - at < bytes - 4)
        break;
      const uint32_t id = row.desc[0];
      memcpy(record, &id, 4);
      memcpy(record + 4, data + at, bytes - 4);
      at += bytes - 4;
      AgentMsgDispatch(record, nullptr);
    } else if (op == 18) {
      if (size - at < 2)
        break;
      AgentAdvanceTime((uint32_t)data[at] | (uint32_t)data[at + 1] << 8);
      at += 2;
    } else {
      if (size - at < 13)
        break;
      uint32_t agent;
      float    x, y;
      memcpy(&agent, data + at + 1, 4);
      memcpy(&x, data + at + 5, 4);
      memcpy(&y, data + at + 9, 4);
      const uint32_t which = data[at] % 6;
      at += 13;
      agent %= 2048;
      if (!AgentIsValid(agent))
        continue;
      switch (which) {
        case 0: AgentMoveTo(agent, PathPoint{x, y, 0, 0}, 1.0f, 1, 5); break;
        case 1: AgentRotateTo(agent, x, y, 6); break;
        case 2: AgentStop(agent, 7); break;
        case 3: AgentSetFacing(agent, AgentVec2{x, y}, 1); break;
        case 4: AgentsRefreshAll(); break;
        default: AgentStopRotation(agent, 8); break;
      }
    }
  }
  AgentsClear(true);
  pathworld::Close();
  PropContextSet(nullptr);
  PropContextDestroy(ctx);
  return 0;
}
