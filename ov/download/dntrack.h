#pragma once
// Download progress tracking: one smooth fraction (0..4096) for downloading
// and expanding everything asked for, that never runs ahead of the
// expansion; the speed over the last eight growth steps of the received
// bytes; and the status shown. Windows-free: the caller passes the file
// client's counters and the time.

#include <cstdint>

#include "net/filecli/fcapi.h"

enum : uint32_t {
  DN_TRACK_WAIT = 0x1,
  DN_TRACK_LOADING_SCREEN = 0x2,
};

enum : uint32_t {
  DN_STATUS_CONNECTING = 0,
  DN_STATUS_DOWNLOADING = 2,
  DN_STATUS_DECOMPRESSING = 3,
  DN_STATUS_COMPLETE = 4,
  DN_STATUS_FAILED = 5,
};

struct DnTrack {
  uint32_t flags;
  FileCliProgress baseline;
  uint32_t lastBloatIndex;
  uint32_t lastTime;
  uint32_t fastExpansions;
  uint32_t accounted;
  uint32_t fraction;
  uint32_t lastCommit;
  struct {
    uint32_t bytes;
    uint32_t time;
  } samples[8];
  uint32_t newest;
  uint32_t next;
};

struct DnTrackStatus {
  uint32_t change;
  uint32_t percent;
  uint32_t fraction;
  uint32_t status;
  uint32_t bytes;
  uint32_t speed;      // bytes per second
  int32_t filesLeft;   // -1 while unknown
};

// Starts tracking from the counters now.
void     DnTrackReset(DnTrack* track, uint32_t flags, const FileCliProgress& baseline, uint32_t now);
uint32_t DnTrackFractionAt(DnTrack* track, const FileCliProgress& progress, uint32_t now);
// state: the file client's state. Downloads disabled: complete at once.
void     DnTrackStatusAt(DnTrack* track, EFileCliState state, const FileCliProgress& progress, uint32_t now,
                         bool downloadsDisabled, DnTrackStatus* out);

// The install window's connecting bar (0..4096) after the ms since the first
// call: a curve that slows down.
uint32_t DnConnectBarValue(uint32_t elapsed);
// The normal update window's status and files texts for the status.
void     DnProgressTexts(const DnTrackStatus& status, char* text, unsigned textBytes, char* files,
                         unsigned filesBytes);
