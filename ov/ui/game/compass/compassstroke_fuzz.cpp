// The compass canvas on arbitrary messages of others (strokes 0x1000009C,
// pings 0x1000009D, hero flags 0x1000009E, all heroes' flag 0x1000009F),
// the player's gestures and render steps at arbitrary times: bounded
// strokes and pings, every ribbon inside its arrays (ASan).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ov/ui/game/compass/compassstroke.h"

namespace {

template <typename T>
T Take(const uint8_t** data, size_t* size) {
  T v{};
  const size_t n = *size < sizeof(T) ? *size : sizeof(T);
  if (n)
    memcpy(&v, *data, n);
  *data += n;
  *size -= n;
  return v;
}

void Send(void*, uint32_t, uint32_t count, const int32_t*) {
  if (count > COMPASS_SEND_BATCH)
    __builtin_trap();
}
bool Agent(void*, uint32_t agent, float* x, float* y) {
  *x = (float)agent;
  *y = -(float)agent;
  return agent % 5 != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCompassCanvasState::Hooks hooks;
  hooks.send          = Send;
  hooks.agentPosition = Agent;
  CCompassCanvasState state(hooks);
  const uint32_t heroes[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  uint32_t       now = Take<uint32_t>(&data, &size);
  std::vector<int32_t> points;
  while (size) {
    const uint8_t op = Take<uint8_t>(&data, &size);
    switch (op % 8) {
      case 0: {  // 0x1000009C {key, stroke id, count, points}
        const int32_t  key = Take<int32_t>(&data, &size), id = Take<int32_t>(&data, &size);
        const uint32_t count = Take<uint16_t>(&data, &size) % 2048;
        points.resize(2 * (size_t)count);
        for (int32_t& p : points)
          p = Take<int32_t>(&data, &size);
        state.OnNetStroke(key, id, count, points.data(), now);
        break;
      }
      case 1:  // 0x1000009D {x, y, colour}
        state.OnNetPing(Take<int32_t>(&data, &size), Take<int32_t>(&data, &size), Take<uint32_t>(&data, &size));
        break;
      case 2: {  // 0x1000009E {hero agent, x, y, plane}
        const uint32_t agent = Take<uint32_t>(&data, &size);
        const float    x = Take<float>(&data, &size), y = Take<float>(&data, &size);
        state.SetFlag(CompassFlagSlotOf(heroes, Take<uint8_t>(&data, &size) % 9, agent), x, y,
                      Take<uint32_t>(&data, &size));
        break;
      }
      case 3: {  // 0x1000009F {x, y, plane}
        const float x = Take<float>(&data, &size), y = Take<float>(&data, &size);
        state.SetFlag(0, x, y, Take<uint32_t>(&data, &size));
        break;
      }
      case 4:
        state.OnAgentPing(Take<uint32_t>(&data, &size));
        break;
      case 5: {  // the player's gesture
        const float x = Take<float>(&data, &size), y = Take<float>(&data, &size);
        const uint8_t kind = Take<uint8_t>(&data, &size) % 3;
        if (kind == 0)
          state.Start(x, y, now);
        else if (kind == 1)
          state.Move(x, y, now);
        else
          state.Finish(x, y, now);
        break;
      }
      default:  // a render step, the ribbons built as the frame does
        now += Take<uint16_t>(&data, &size);
        state.Step(now);
        for (const CompassStroke* s : state.Strokes()) {
          std::vector<float> knots, intensity;
          for (const CompassStrokePoint& p : s->points) {
            knots.push_back(p.x * 1e-3f);
            knots.push_back(p.y * 1e-3f);
            intensity.push_back(CCompassCanvasState::Intensity(*s, p, now));
          }
          std::vector<CompassRibbonVertex> v;
          std::vector<uint16_t>            idx;
          CompassBuildRibbon(knots.data(), intensity.data(), (uint32_t)intensity.size(), s->color, &v, &idx);
          for (uint16_t i : idx)
            if (i >= v.size())
              __builtin_trap();
        }
        if (state.Pings().size() > COMPASS_PINGS || state.Strokes().size() > COMPASS_STROKES + 2)
          __builtin_trap();
        break;
    }
  }
  return 0;
}
