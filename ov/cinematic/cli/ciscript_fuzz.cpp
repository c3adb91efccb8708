// Script data and cinematic messages from the server are untrusted. Byte 0
// chooses the form of the rest: bit 0 clear, a script (bit 1 set: one of
// the generated scenes with the input laid over it) loaded, started, every
// track played with tokens bound, advanced in steps to its end, skipped and
// destroyed; bit 0 set, a stream of cinematic messages in their unpacked
// layout (a row byte, then each field's bytes) through the handler, with
// camera updates between them. No crash, assertion, hang or leak.
#include <cstring>
#include <iterator>
#include <vector>

#include "base/rtl/propctx.h"
#include "cinescripts.inc"
#include "ov/char/gamemsgdesc.h"
#include "ov/cinematic/cinecli.h"
#include "ov/cinematic/cli/cicliapi.h"
#include "ov/cinematic/cli/testing/cine_doubles.h"

namespace {

struct Scene {
  const uint8_t* data;
  uint32_t       bytes;
};
const Scene kScenes[] = {
    {cinegen::kCamera0, cinegen::kCamera0_size}, {cinegen::kCamera1, cinegen::kCamera1_size},
    {cinegen::kActions, cinegen::kActions_size}, {cinegen::kRepeat0, cinegen::kRepeat0_size},
    {cinegen::kRepeat1, cinegen::kRepeat1_size}, {cinegen::kRepeat3, cinegen::kRepeat3_size},
};

void RunScript(const uint8_t* p, size_t n, bool generated) {
  std::vector<uint8_t> data(p, p + n);
  if (generated && n) {
    const Scene& s = kScenes[p[0] % std::size(kScenes)];
    data.assign(s.data, s.data + s.bytes);
    // The input flips bytes of the scene: pairs {offset, xor}.
    for (size_t i = 1; i + 1 < n; i += 2)
      data[p[i] % data.size()] ^= p[i + 1];
  }
  cinedoubles::S().agents[50] = {1, 2, 3, 100};
  CineScript script;
  script.Load(data.data(), (uint32_t)data.size());
  script.BindToken(3, 50, L"Aria");
  script.BindToken(1, 99, L"Nobody");
  script.Start();
  for (uint32_t t = 0; t < script.TrackCount(); ++t)
    script.PlayTrack(t);
  float    eye[3], look[3], fov;
  uint32_t flags;
  for (int step = 0; step < 2000 && script.EventsPending(); ++step) {
    script.Advance(0.25f + (float)step);
    script.Camera(eye, look, &fov, &flags);
  }
  script.Skip();
  script.Advance(0.1f);
  script.Camera(eye, look, &fov, &flags);
  script.Stop();
}

void RunMessages(const uint8_t* p, size_t n) {
  size_t at   = 0;
  auto   next = [&]() -> uint8_t { return at < n ? p[at++] : 0; };
  while (at < n) {
    const uint8_t     pick = next();
    if (pick >= 0xF0) {
      float    eye[3], look[3], fov;
      uint32_t flags;
      CinematicCliUpdate((float)(pick & 0xF) * 0.3f, eye, look, &fov, &flags);
      if (pick == 0xFF)
        CinematicCliReset();
      if (pick == 0xFE)
        CinematicCliRequestSkip();
      continue;
    }
    const MsgSendRow& row = gamemsgdesc::kCinematicInRows[pick % std::size(gamemsgdesc::kCinematicInRows)];
    std::vector<uint8_t> m(4);
    memcpy(m.data(), &row.desc[0], 4);
    uint32_t arrayBytes = 0;
    for (uint32_t i = 1; i < row.count; ++i) {
      const MsgDesc d     = row.desc[i];
      const size_t  start = m.size();
      if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_ARRAY_COUNT) {
        // Short pieces mostly; a generated scene's piece now and then.
        const uint8_t  c     = next();
        uint32_t       count = c < 0xE0 ? c : (uint32_t)(c - 0xE0) * 64;
        if (count > MSG_FIELD_COUNT_GET(d))
          count = MSG_FIELD_COUNT_GET(d);
        m.resize(start + 4);
        memcpy(&m[start], &count, 4);
        arrayBytes = count;
        continue;
      }
      m.resize(start + GameMsgFieldBytes(d, MSG_FIELD_TYPE_GET(d) == MSG_FIELD_ARRAY ? 1024 : arrayBytes));
      if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_ARRAY) {
        const Scene& s = kScenes[pick % std::size(kScenes)];
        for (uint32_t u = 0; u < arrayBytes; ++u)
          m[start + u] = (pick & 0x80) ? next() : s.data[u % s.bytes];
      } else if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_STRING) {
        const uint32_t len = next() % MSG_FIELD_COUNT_GET(d);
        for (uint32_t u = 0; u < 2 * len; ++u)
          m[start + u] = next();
      } else {
        for (size_t u = start; u < start + 4; ++u)
          m[u] = next();
      }
    }
    CineCliHandleMessage(m.data(), nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size)
    return 0;
  cinedoubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  if (data[0] & 1)
    RunMessages(data + 1, size - 1);
  else
    RunScript(data + 1, size - 1, data[0] & 2);
  PropContextDestroy(prop);
  PropContextSet(nullptr);
  if (cinedoubles::S().openSounds)
    __builtin_trap();
  return 0;
}
