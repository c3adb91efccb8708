/*
 * Checks the tracker against recorded sequences and fixed cases, without a file client or a clock.
 * Counters and times are passed in by hand, so each run gives the same figures. The expected rows
 * come from dntrack_expect.inc. The steps of a sequence share one DnTrack and must run in order,
 * because the fraction and speed depend on the earlier calls.
 */
#include "ov/download/dntrack.h"

#include <gtest/gtest.h>

#include <vector>

#include "dntrack_expect.inc"

namespace {

// Fills the struct by position, so the rows depend on the field order of FileCliProgress.
FileCliProgress Progress(const uint32_t v[8]) { return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]}; }

TEST(DnTrack, RecordedSequencesMatchTheModel) {
  for (size_t s = 0; s < std::size(kTrackSeqs); ++s) {
    const TrackSeq& q = kTrackSeqs[s];
    DnTrack track;
    // Tracking starts 100 ms before the first step, which sets the ticks that step may spend on
    // expansions.
    DnTrackReset(&track, q.flags, Progress(q.base), q.steps[0].now - 100);
    for (size_t i = 0; i < q.steps.size(); ++i) {
      const TrackStep& step = q.steps[i];
      DnTrackStatus out;
      DnTrackStatusAt(&track, (EFileCliState)step.state, Progress(step.p), step.now, false, &out);
      uint32_t got[7] = {out.change, out.percent, out.fraction, out.status, out.bytes, out.speed,
                         (uint32_t)out.filesLeft};
      for (int k = 0; k < 7; ++k)
        ASSERT_EQ(step.want[k], got[k]) << "sequence " << s << " step " << i << " output " << k;
    }
  }
}

TEST(DnTrack, DisabledDownloadsAreCompleteUnlessWaiting) {
  DnTrack track;
  FileCliProgress p{};
  DnTrackReset(&track, DN_TRACK_WAIT, p, 0);
  DnTrackStatus out;
  DnTrackStatusAt(&track, FILECLI_STATE_LOOKUP, p, 10, true, &out);
  EXPECT_EQ(0u, out.percent);
  EXPECT_EQ(DN_STATUS_COMPLETE, out.status);
  // Clearing the flag without a reset is enough, as the disabled path reads nothing else from the
  // track.
  track.flags = 0;
  DnTrackStatusAt(&track, FILECLI_STATE_LOOKUP, p, 10, true, &out);
  EXPECT_EQ(100u, out.percent);
  EXPECT_EQ(4096u, out.fraction);
  EXPECT_EQ(100u, out.change);
}

TEST(DnTrack, CountersReadApartNeverWrap) {
  // Every counter at its largest, the baseline above the current totals:
  // no overflow (the sanitizers watch) and figures stay in range.
  DnTrack track;
  FileCliProgress base{0, 0, 10, 0, 10, 10, 0xFFFFFF00u, 0};
  DnTrackReset(&track, 0, base, 0);
  FileCliProgress p{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF0u, 0, 3, 0xFFFFFFFEu, 0xFFFFFFFFu, 0};
  DnTrackStatus out;
  // The time wraps past zero after four of the twelve passes; the 0x400 step lands exactly on
  // 0x2000, which ends the loop.
  for (uint32_t now = 0xFFFFF000u; now != 0x2000; now += 0x400) {
    DnTrackStatusAt(&track, FILECLI_STATE_CONNECTED, p, now, false, &out);
    EXPECT_LE(out.fraction, 4096u);
    EXPECT_GE(out.filesLeft, -1);
  }
}

}  // namespace

namespace {

TEST(DnTrack, ConnectingBarFollowsTheModel) {
  for (const auto& row : kConnectBar)
    EXPECT_EQ(row[1], DnConnectBarValue(row[0])) << row[0] << " ms";
}

// The cases sit on the edges: 1023999 bytes is still 999KB and 1024000 is 1.0MB, 511 bytes per
// second rounds to 0KB and 512 to 1KB, and 2457599 bytes is cut, not rounded, to 2.3MB.
TEST(DnTrack, ProgressTexts) {
  struct Case {
    uint32_t status, bytes, speed;
    int32_t files;
    const char* text;
    const char* filesText;
  } cases[] = {
      {DN_STATUS_CONNECTING, 0, 0, -1, "Connecting to Tarnwick", ""},
      {DN_STATUS_DOWNLOADING, 1023999, 511, 1, "Downloading 999KB (0KB/sec)", "1 file remaining"},
      {DN_STATUS_DOWNLOADING, 1024000, 512, 2, "Downloading 1.0MB (1KB/sec)", "2 files remaining"},
      {DN_STATUS_DOWNLOADING, 2457599, 0xFFFFFFFF, 0, "Downloading 2.3MB (4194304KB/sec)", "0 files remaining"},
      {DN_STATUS_DECOMPRESSING, 0, 0, 7, "Decompressing", "7 files remaining"},
      {DN_STATUS_COMPLETE, 0, 0, 0, "Loading", "0 files remaining"},
      {DN_STATUS_FAILED, 0, 0, -1, "Download failed!", ""},
  };
  for (const Case& c : cases) {
    DnTrackStatus s = {};
    s.status = c.status;
    s.bytes = c.bytes;
    s.speed = c.speed;
    s.filesLeft = c.files;
    char text[128], files[64];
    DnProgressTexts(s, text, sizeof(text), files, sizeof(files));
    EXPECT_STREQ(c.text, text);
    EXPECT_STREQ(c.filesText, files);
  }
}

}  // namespace
