#pragma once
// The score boxes (up to six small boxes of a match's state, held by the
// mission status pane's container) and the score summary (the game view's
// child 100, GmScoreSummaryProc in gmwindows.h).
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  SCORE_BOX_CHILD_EFFECT = 0,
  SCORE_BOX_CHILD_ICON   = 1,
  SCORE_BOX_CHILD_CLOCK  = 2,
  SCORE_BOX_CHILD_VALUE  = 3,
  SCORE_BOX_CHILD_TITLE  = 4,
  SCORE_SUMMARY_CHILD_A      = 0,
  SCORE_SUMMARY_CHILD_B      = 1,
  SCORE_SUMMARY_CHILD_FLASH_A = 2,
  SCORE_SUMMARY_CHILD_FLASH_B = 3,
  SCORE_SUMMARY_CHILD_LINE   = 4,
  // The program's score icon art: 18 icons of 52 x 52 in 512 x 128.
  SCORE_ICON_ART_FILE_ID = 1990101,
};
// The score summary's payload (UI message 0x10000158).
struct ScoreSummaryMsg {
  uint32_t       colorA;
  const wchar_t* textA;
  uint32_t       colorB;
  const wchar_t* textB;
  uint32_t       unused;
};
int ScoreBoxContainerProc(const FrameMsgHdr* hdr, void* data, void* result);
int ScoreBoxProc(const FrameMsgHdr* hdr, void* data, void* result);
