// Random launches, streak requests, footsteps, hits, music cues and frames
// with random values over rolling terrain: nothing may assert, and the
// chunk, vertex and segment counts stay within their bounds.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/sound/testing/snddouble.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avmusic.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/avsound.h"
#include "ov/agentview/avstreak.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/testing/avdoubles.h"
#include "ov/agentview/testing/avfuzzreader.h"

namespace {

// Turns the fuzzer's bytes into a run of random calls on the agent view's effects and aborts when
// a bound is broken. The entry point resets the test doubles, starts the view on a device, then
// lets 32-bit values choose one of ten operations until the reader is used up, with the chunk and
// streak bounds checked after each. At the end it inspects the footprint chunks around the origin
// and tears everything down. Reader supplies the floats and points, with NaN, infinite and huge
// values among them.
struct Reader : avfuzz::Reader {
  float F(float scale) {
    static const float specials[] = {NAN, INFINITY, -1e30f, 0, 1e9f};
    // The signed shift leaves 28 bits, so the result runs from -scale to scale: 0x40000000 becomes
    // 2^26 / 2^27 = 0.5, or 40 at scale 80.
    return Float(15, specials, [scale](uint32_t v) { return (float)((int32_t)v >> 4) / (float)(1 << 27) * scale; });
  }
  GrPoint3 P() { return {F(12000), F(12000), F(500)}; }
};

float Rolling(float x, float y) { return 300.0f * std::sin(x * 0.003f) * std::cos(y * 0.002f); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  avdouble::Reset();
  SndDouble::Reset();
  avdouble::g_terrain = Rolling;
  // The footprints' shader form on devices with programs (the input's
  // first byte chooses).
  const bool shader = size && (data[0] & 1);
  // The metric must be set before AvInit, because the footprints read it once, when they choose
  // their form.
  GrDeviceSetMetric(device, GrDeviceGetMode(device), 19, shader ? 0x808000 : 0);
  AvInit();
  // A fall back to the fixed form would make the later shader checks meaningless, so the chosen
  // form is confirmed first.
  if (shader != AvFootprintShaderForm())
    std::abort();
  Reader r{{data, size}};
  HModel model = nullptr;
  avdouble::NextModel().points[STREAK_TRAIL_KEY] = {{0, 0, 0}, {0, 0, -50}};
  avdouble::NextModel().sounds = {{0x300F0AA8, {L"a", L"b"}}, {0x371374D6, {L"c"}}};
  model = ModelCreate(L"weapon", {0, 0, 0}, 2, nullptr);
  // Streaks kept by the input for a while (released later, or at the end).
  std::vector<HStreak> kept;
  // The remaining size is tested only between operations, so one operation can ask for more values
  // than are left.
  while (r.n) {
    switch (r.U32() % 10) {
      case 0:
        AvProjectileLaunch(1, r.U32() % 100000, r.P(), r.P(), r.F(4), r.U32() % 16);
        break;
      case 1:
        if (HStreak h = AvStreakCreate(r.U32() % 16, model, r.F(80), r.U32() & 1))
          kept.push_back(h);
        // The oldest kept streak is released first, so creations and releases interleave.
        if (!kept.empty() && (r.U32() & 1)) {
          HandleClose(kept.front());
          kept.erase(kept.begin());
        }
        break;
      case 2: {
        GrPoint3 p = r.P();
        // Map 1 or 2, kind 4 and sizes that are zero, negative or not finite are included on
        // purpose, since AvFootprintAdd has to refuse them.
        AvFootprintAdd({p.x, p.y, r.U32() % 3, 0}, p, {r.F(1), r.F(1)}, r.F(80), r.U32() % 5);
        break;
      }
      case 3:
        // Codes run from 0 to 60 in steps of 4, past the last entry (48) of the footprints'
        // surface table.
        avdouble::g_surface = (r.U32() % 16) * 4;
        break;
      case 4:
        AvSoundHitModel(model, r.U32() % 20, r.U32(), r.P(), r.F(3000), r.U32() & 1, r.U32() & 1, r.U32() & 1);
        break;
      case 5:
        AvSoundFootstep(model, r.U32() % 3, r.U32() % 12, r.U32() % 14, r.P(), r.U32() & 1);
        break;
      case 6:
        AvSoundWhoosh(r.F(4), r.P(), r.P(), r.U32() & 1);
        AvSoundArmour(r.U32() % 3, r.U32(), r.P(), r.U32() & 1);
        break;
      case 7:
        AvMusicPlayCue((int32_t)r.U32());
        AvMusicResetTotal();
        break;
      case 8: {
        CArray<HGrModel> list;
        float            seconds = r.F(3);
        // The trigger clock gets only finite times, while AvUpdate and AvRenderCollect get the raw
        // value.
        AvTriggerUpdate(std::isfinite(seconds) ? seconds : 0);
        AvUpdate(seconds);
        AvRenderCollect(seconds, r.P(), &list);
        for (HGrModel m : list)
          HandleClose(m);
        break;
      }
      case 9:
        if ((r.U32() & 63) == 0)
          AvTriggerClockReset();
        break;
    }
    // The bounds.
    if (AvFootprintChunkCount() > FOOTPRINT_CHUNKS)
      std::abort();
    for (uint32_t s = 0; s < AvStreakCount(); ++s) {
      AvStreakInfo info;
      if (!AvStreakGetInfo(s, &info) || info.slots > 128 || info.created > 128 || info.freeSlots > info.slots)
        std::abort();
    }
  }
  for (int32_t c = -2; c <= 2; ++c)
    for (int32_t rr = -2; rr <= 2; ++rr) {
      AvFootprintChunkInfo info;
      if (AvFootprintGetChunk(c, rr, &info)) {
        // Shader vertices must be present exactly when the shader form was chosen.
        if (info.vertexCount > FOOTPRINT_CHUNK_VERTICES || (info.shaderVertices != nullptr) != shader)
          std::abort();
        for (uint32_t i = 0; i < info.indexCount; ++i)
          if (info.indices[i] >= info.vertexCount)
            std::abort();
      }
    }
  // The streaks are closed before the model they were created with and before the view shuts down.
  for (HStreak h : kept)
    HandleClose(h);
  HandleClose(model);
  AvShutdown();
  HandleClose(device);
  return 0;
}
