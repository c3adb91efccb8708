// Mixing speed: 64 channels (half at 22.05 kHz, half at 44.1 kHz) mixed by
// the kit to 48 kHz stereo, beside the same work done by libsoxr's quick
// resampler per channel plus a plain loop that pans, sums and converts.
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/sound/fmoddev/kit/kit.h"

namespace {

constexpr int      CHANNELS = 64;
constexpr uint32_t OUT_FRAMES = 48000 * 20;  // 20 s of output
constexpr uint32_t BLOCK = 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  std::vector<std::vector<int16_t>> pcm(CHANNELS);
  std::vector<int>                  rates(CHANNELS);
  for (int c = 0; c < CHANNELS; ++c) {
    rates[c] = c % 2 ? 44100 : 22050;
    // The sounds last 21 s and do not loop, so none ends during the 20 s that are mixed and the
    // load stays the same to the end.
    pcm[c].resize((size_t)rates[c] * 21);
    // At an amplitude of 300, 64 channels add up to at most 19,200, so the sum stays within 16
    // bits.
    for (size_t i = 0; i < pcm[c].size(); ++i)
      pcm[c][i] = (int16_t)(300 * std::sin(0.01 * (c + 1) * (double)i));
  }
  std::vector<float> gains(CHANNELS);
  // Spreads the pans evenly from -1 for the first channel to 1 for the last.
  for (int c = 0; c < CHANNELS; ++c)
    gains[c] = -1.0f + 2.0f * c / (CHANNELS - 1);

  // The kit.
  KitSystem* system = nullptr;
  KitSystemCreate(&system);
  KitSystemSetOutput(system, KIT_OUTPUT_FILE);
  KitSystemSetOutputFile(system, "/dev/null");
  KitSystemInit(system, CHANNELS, 0, nullptr);
  for (int c = 0; c < CHANNELS; ++c) {
    KitCreateInfo info{sizeof(KitCreateInfo), (uint32_t)(pcm[c].size() * 2), 1, rates[c], KIT_FORMAT_PCM16};
    KitSound*     sound = nullptr;
    KitSystemCreateSound(system, pcm[c].data(), KIT_OPEN_RAW | KIT_OPEN_MEMORY | KIT_2D | KIT_LOOP_OFF, &info, &sound);
    KitChannel ch = 0;
    KitSystemPlaySound(system, sound, false, &ch);
    KitChannelSetPan(system, ch, gains[c]);
  }
  std::vector<int16_t> out(2 * BLOCK);
  // The clock starts after the sounds are set up, so only mixing is timed. KitSystemMix is called
  // directly with the caller's own buffer.
  auto                 start = std::chrono::steady_clock::now();
  // 960,000 frames are not a multiple of 1,024, so this runs 938 times. The reference loop has the
  // same bounds and does the same amount of work.
  for (uint32_t done = 0; done < OUT_FRAMES; done += BLOCK)
    KitSystemMix(system, out.data(), BLOCK);
  const double kit = Seconds(start);
  KitSystemRelease(system);

  // The reference: libsoxr (quick) per channel, block by block, then a
  // summing loop with the same pan gains.
  std::vector<soxr_t> resamplers(CHANNELS);
  soxr_io_spec_t      io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_QQ, 0);
  // Each channel needs a resampler of its own, since it carries state from one block to the next.
  for (int c = 0; c < CHANNELS; ++c)
    resamplers[c] = soxr_create(rates[c], 48000, 1, nullptr, &io, &quality, nullptr);
  std::vector<size_t> read(CHANNELS, 0);
  std::vector<float>  resampled(BLOCK), acc(2 * BLOCK);
  start = std::chrono::steady_clock::now();
  for (uint32_t done = 0; done < OUT_FRAMES; done += BLOCK) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int c = 0; c < CHANNELS; ++c) {
      // Rounds up the input one block needs: 471 samples at 22,050 Hz and 941 at 44,100 Hz. What
      // is not used is offered again, because read moves on by used only.
      size_t want = (size_t)BLOCK * rates[c] / 48000 + 1, used = 0, made = 0;
      soxr_process(resamplers[c], pcm[c].data() + read[c], want, &used, resampled.data(), BLOCK, &made);
      read[c] += used;
      // Panning only lowers the far side: a pan of -0.5 gives left 1 and right 0.5, and the centre
      // leaves both at 1.
      float l = std::min(1.0f, 1 - gains[c]), r = std::min(1.0f, 1 + gains[c]);
      for (size_t k = 0; k < made; ++k) {
        acc[2 * k] += resampled[k] * l;
        acc[2 * k + 1] += resampled[k] * r;
      }
    }
    // The limits come before the cast, because converting a float outside the 16-bit range is
    // undefined.
    for (size_t k = 0; k < acc.size(); ++k)
      out[k] = (int16_t)std::min(32767.0f, std::max(-32768.0f, std::nearbyint(acc[k])));
  }
  const double reference = Seconds(start);
  for (soxr_t r : resamplers)
    soxr_delete(r);

  printf("sndmix_bench: %d channels (22.05 and 44.1 kHz) to 48 kHz stereo, %u s of output\n", CHANNELS,
         OUT_FRAMES / 48000);
  // The factor is seconds of sound per second of work: 20 s mixed in 0.5 s prints 40.0x.
  printf("  kit mixer                    %8.3f s (%.1fx real time)\n", kit, OUT_FRAMES / 48000.0 / kit);
  printf("  libsoxr quick + summing loop %8.3f s (%.1fx real time)\n", reference, OUT_FRAMES / 48000.0 / reference);
  printf("  ratio kit / reference        %8.2f (aim: at most 1.5)\n", kit / reference);
  return 0;
}
