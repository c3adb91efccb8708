// Any bytes, with or without the trim header in front, through a whole-file
// decode and a looping stream: tasks end, buffers keep their sizes, nothing
// is left behind.
#include <cstring>
#include <vector>

#include "engine/sound/sndfilter.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmemdev.h"
#include "engine/sound/sndthread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20))
    return 0;
  // The first byte picks the header (and its counts) and the flags.
  uint8_t pick = data[0];
  std::vector<uint8_t> in;
  if (pick & 1) {
    uint32_t delay = (pick & 2) ? 0xFFFFFFFFu >> (pick >> 4) : (pick >> 2) * 97u;
    uint32_t padding = (pick & 4) ? 1u << (pick >> 3) : 3u;
    in = {'A', 'M', 'P'};
    for (uint32_t v : {delay, padding})
      for (int i = 0; i < 4; ++i)
        in.push_back((uint8_t)(v >> (8 * i)));
  }
  in.insert(in.end(), data + 1, data + size);
  if (in.empty())
    return 0;
  static SndMemDevice* dev = new SndMemDevice;
  SndDecodeSetTestDevice(dev);
  CSndLevelMeter* meter = new CSndLevelMeter;
  meter->SetAdvance(7);
  uint32_t loop = (pick & 8) ? (uint32_t)SND_FLAG_LOOPING : 0u;
  HDecodeTask whole = SndDecodeStart(nullptr, in.data(), (uint32_t)in.size(), loop, meter);
  HDecodeTask stream =
      SndDecodeStart(nullptr, in.data(), (uint32_t)in.size(), SND_FLAG_STREAMING | loop, meter);
  SndDevSound* buffers[2] = {nullptr, nullptr};
  bool polled[2] = {false, false};
  HDecodeTask tasks[2] = {whole, stream};
  for (int pass = 0; pass < 20000 && !(polled[0] && polled[1]); ++pass) {
    SndDecodeRunPass();
    for (int i = 0; i < 2; ++i) {
      uint32_t bytes = 0;
      SndWaveFormat wfx;
      if (!polled[i] && SndDecodePoll(tasks[i], &buffers[i], &bytes, &wfx)) {
        polled[i] = true;
        if (buffers[i] && (SndMem(buffers[i])->bytes.size() != bytes || !bytes || bytes > SND_PCM_MAX_BYTES))
          __builtin_trap();
      }
    }
  }
  if (!polled[0] || !polled[1])
    __builtin_trap();
  // Play the stream for a while.
  if (SndDevSound* b = buffers[1]) {
    uint32_t size = (uint32_t)SndMem(b)->bytes.size();
    for (int i = 0; i < 40; ++i) {
      SndMem(b)->position = (SndMem(b)->position.load() + size / 3 + 11) % size;
      SndDecodeRunPass();
      meter->Read();
    }
    SndDecodeClose(stream);
  }
  for (SndDevSound* b : buffers)
    if (b)
      dev->Release(b);
  SndDecodeRunPass();
  SndDecodeReapNow();
  meter->Release();
  if (SndDecodeTaskCount() || SndDecodeGetInProgress() || dev->Live())
    __builtin_trap();
  return 0;
}
