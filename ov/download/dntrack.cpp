/*
 * Turns the file client's counters into one progress fraction, a speed and a status, then into
 * texts. DnTrackReset must run first, as it stores the baseline that later counters are measured
 * against. Each DnTrackStatusAt call advances the fraction through DnTrackFractionAt, samples the
 * received bytes in a ring of eight and fills the output that DnProgressTexts words.
 * DnConnectBarValue keeps no state.
 */
#include "ov/download/dntrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ov/const/const.h"

namespace {

constexpr int64_t kDefaultFileBytes = 15360;

uint32_t Received(const DnTrack* t, const FileCliProgress& p) {
  // The counters never go back; should they, nothing was received.
  return p.totalReceivedBytes >= t->baseline.totalReceivedBytes ? p.totalReceivedBytes - t->baseline.totalReceivedBytes
                                                                : 0;
}

}  // namespace

void DnTrackReset(DnTrack* track, uint32_t flags, const FileCliProgress& baseline, uint32_t now) {
  memset(track, 0, sizeof(*track));
  track->flags = flags;
  track->baseline = baseline;
  track->lastBloatIndex = baseline.bloatIndex;
  track->lastTime = now;
  track->lastCommit = now;
  // With newest at the zeroed slot 7 and next at 0, the first nonzero byte count is taken as
  // growth and stored in slot 0.
  track->newest = 7;
  track->next = 0;
}

uint32_t DnTrackFractionAt(DnTrack* t, const FileCliProgress& p, uint32_t now) {
  // A held fraction also leaves lastTime and lastBloatIndex alone, so the held time counts in the
  // next full pass.
  if ((t->flags & DN_TRACK_WAIT) || p.preparing)
    return t->fraction;
  if (p.bloatIndex == p.totalFileCount || t->fraction >= 4096) {
    t->fraction = 4096;
    return 4096;
  }
  const FileCliProgress& b = t->baseline;
  int64_t net = Received(t, p);
  int64_t n = ((int64_t)p.downloadIndex - p.localIndex) - ((int64_t)b.downloadIndex - b.localIndex);
  int64_t avg = kDefaultFileBytes;
  if (n > 0) {
    // The bytes of the file in flight are taken out, as n counts finished files only. Below 32
    // files the average leans on the default: 8 files of 31744 bytes give 15360 + 16384 * 8 / 32 =
    // 19456.
    avg = std::max<int64_t>(net - p.receivedBytes, 0) / n;
    if (n < 32)
      avg = ((avg - kDefaultFileBytes) * n + 32 * kDefaultFileBytes) >> 5;
  }
  // The counters are read apart from the transfer figures, and a corrupt
  // file is received again after all were counted: left never goes below 0.
  int64_t inFlight = (p.downloadIndex < p.totalFileCount && p.transferBytes) ? 1 : 0;
  int64_t left = std::max<int64_t>((int64_t)p.totalFileCount - p.downloadIndex - inFlight, 0);

  // One expansion per 10 ms counts in full and the surplus goes to fastExpansions: 5 files in 20
  // ms add 3, so only 2 raise the cap below.
  uint32_t ticks = (now - t->lastTime) / 10;
  uint32_t expanded = p.bloatIndex - t->lastBloatIndex;
  if (p.bloatIndex >= t->lastBloatIndex && ticks < expanded)
    t->fastExpansions += expanded - ticks;
  t->lastBloatIndex = p.bloatIndex;
  t->lastTime = now;

  int64_t done = std::max<int64_t>((int64_t)p.bloatIndex - t->fastExpansions - b.bloatIndex, 0);
  int64_t span = std::max<int64_t>((int64_t)p.totalFileCount - p.bloatIndex, 0) + done;
  // The extra one lets the fraction move towards the file being expanded: 3 done of a span of 8
  // gives 4 / 8, a cap of 2048.
  int64_t cap = span == 0 ? 4096 : ((done + 1) * 4096 + span / 2) / span;

  int64_t future = left * avg + (left > 0 ? 131072 : 0) + p.transferBytes;
  int64_t f = t->fraction, accounted = t->accounted;
  while (f < 4095 && f < cap) {
    // Each step costs the unspent and expected bytes divided by the steps left, rounded up by the
    // 4094 - f. From zero, with 50000 bytes in and 359500 to come, a step costs 100 and f stops at
    // 500, or earlier at cap. Paid steps are never taken back, and 4096 is left to the early
    // return above.
    int64_t numerator = std::max<int64_t>((net - accounted - f) + future - p.receivedBytes + 4094, 0);
    int64_t quota = numerator / (4095 - f);
    if (net - accounted < quota)
      break;
    ++f;
    accounted += quota;
  }
  t->fraction = (uint32_t)f;
  t->accounted = (uint32_t)std::min<int64_t>(accounted, UINT32_MAX);
  return t->fraction;
}

void DnTrackStatusAt(DnTrack* t, EFileCliState state, const FileCliProgress& p, uint32_t now,
                     bool downloadsDisabled, DnTrackStatus* out) {
  *out = {};
  out->filesLeft = -1;
  if (downloadsDisabled) {
    bool waiting = t->flags & DN_TRACK_WAIT;
    out->percent = waiting ? 0 : 100;
    out->fraction = waiting ? 0 : 4096;
    out->change = waiting ? 0 : 100;
    out->status = DN_STATUS_COMPLETE;
    return;
  }
  uint32_t g = DnTrackFractionAt(t, p, now);
  out->percent = (g * 100) >> 12;
  out->fraction = g;

  uint32_t received = Received(t, p);
  if (received > t->samples[t->newest].bytes) {
    t->samples[t->next] = {received, now};
    t->newest = t->next;
    t->next = (t->next + 1) % 8;
  }
  uint64_t T = 0, B = 0, k = 0;
  // Walks from the oldest slot to the newest in pairs; zero bytes mark an unused slot. A lone
  // sample has no pair, so the speed stays 0.
  for (uint32_t i = t->next; i % 8 != t->newest; ++i) {
    const auto& older = t->samples[i % 8];
    const auto& newer = t->samples[(i + 1) % 8];
    if (!older.bytes)
      continue;
    T += newer.time - older.time;
    B += newer.bytes >= older.bytes ? newer.bytes - older.bytes : 0;
    ++k;
  }
  uint32_t speed = 0;
  if (k) {
    uint64_t age = now - t->samples[t->newest].time;
    // A stall beyond twice the mean gap lowers the speed: 170000 bytes over 7 gaps of 100 ms, last
    // growth 1200 ms ago, adds 1000 ms and gives 100000 instead of 242857.
    if (2 * T / k < age)
      T += age - 2 * T / k;
    speed = T ? (uint32_t)std::min<uint64_t>((B * 1000 + T / 2) / T, UINT32_MAX) : 0;
  }

  switch (state) {
    case FILECLI_STATE_CONNECTED:
    case FILECLI_STATE_DONE:
      out->bytes = received;
      out->speed = speed;
      if (p.totalFileCount != p.downloadIndex)
        out->status = DN_STATUS_DOWNLOADING;
      else if (p.totalFileCount != p.bloatIndex)
        out->status = DN_STATUS_DECOMPRESSING;
      else
        out->status = g == 4096 ? DN_STATUS_COMPLETE : DN_STATUS_CONNECTING;
      if (!(t->flags & DN_TRACK_WAIT) && !p.preparing)
        out->filesLeft = (int32_t)std::clamp<int64_t>((int64_t)p.totalFileCount - p.bloatIndex, 0, INT32_MAX);
      break;
    case FILECLI_STATE_CONNECT_FAILURE:
      out->status = DN_STATUS_FAILED;
      break;
    default:
      out->status = DN_STATUS_CONNECTING;
      break;
  }
  // The masked term equals percent << 25, since 819200 is 100 * 8192. The sum may wrap; it is a
  // value to compare, not to read.
  out->change = out->status * 0x400000u + ((g * 819200u) & 0xFE000000u) + out->bytes + out->speed +
                (uint32_t)out->filesLeft;
}

uint32_t DnConnectBarValue(uint32_t elapsed) {
  int64_t e = elapsed;
  int64_t c = 4000;
  uint32_t i = 0;
  while (i < 4096) {
    // Each step takes c / 4096 ms while c grows by about 1/1024, so later steps last longer. 0 ms
    // already returns 1.
    e = std::max<int64_t>(e - c / 4096, 0);
    ++i;
    c += c / 1024;
    if (e * 4096 / c == 0)
      break;
  }
  return i;
}

void DnProgressTexts(const DnTrackStatus& s, char* text, unsigned textBytes, char* files, unsigned filesBytes) {
  // Rounded to the nearest KB in 64 bits, so the largest speed does not wrap.
  uint32_t speedKb = (uint32_t)(((uint64_t)s.speed + 512) / 1024);
  switch (s.status) {
    case DN_STATUS_CONNECTING:
      snprintf(text, textBytes, "%s", ConstTxtEmbGet(14));
      break;
    case DN_STATUS_DOWNLOADING:
      if (s.bytes < 1024000)
        snprintf(text, textBytes, ConstTxtEmbGet(18), s.bytes / 1024, speedKb);
      else
        snprintf(text, textBytes, ConstTxtEmbGet(17), s.bytes / 1024000, (s.bytes / 102400) % 10, speedKb);
      break;
    case DN_STATUS_DECOMPRESSING:
      snprintf(text, textBytes, "%s", ConstTxtEmbGet(19));
      break;
    case DN_STATUS_COMPLETE:
      snprintf(text, textBytes, "%s", ConstTxtEmbGet(20));
      break;
    default:
      snprintf(text, textBytes, "%s", ConstTxtEmbGet(21));
      break;
  }
  if (s.filesLeft < 0)
    snprintf(files, filesBytes, "%s", "");
  else
    snprintf(files, filesBytes, ConstTxtEmbGet(s.filesLeft == 1 ? 22 : 23), (unsigned)s.filesLeft);
}
