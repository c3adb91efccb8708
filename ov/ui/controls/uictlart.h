#pragma once
// Archive file ids of the progress bar and scroll bar skins' art. Each is
// drawn at the size given beside it.

#include <cstdint>

enum : uint32_t {
  // Action bar: four fills (256 x 16), the border and two pulse arts (32 x 32).
  UI_CTL_ART_ACTION_FILL_FIRST = 200000,  // ... 200003
  UI_CTL_ART_ACTION_BORDER     = 200004,
  UI_CTL_ART_ACTION_PULSE_0    = 200005,
  UI_CTL_ART_ACTION_PULSE_1    = 200006,
  // Rate arrows: two 10 x 16 images in a 32 x 16 art.
  UI_CTL_ART_RATE_ARROWS       = 200007,
  // Stat bar: ten fills and the team-health fill (16 x 16), the frame
  // (16 x 16), the wide frame (32 x 32) and three status overlays (16 x 16).
  UI_CTL_ART_STAT_FILL_FIRST   = 200010,  // ... 200019
  UI_CTL_ART_STAT_TEAM_HEALTH  = 200020,
  UI_CTL_ART_STAT_FRAME        = 200021,
  UI_CTL_ART_STAT_FRAME_WIDE   = 200022,
  UI_CTL_ART_STAT_STATUS_A     = 200023,  // both status bits
  UI_CTL_ART_STAT_STATUS_B     = 200024,  // bit 1 only
  UI_CTL_ART_STAT_STATUS_C     = 200025,  // bit 0 only
  // Bordered bar: base and marker fills and the border (16 x 16).
  UI_CTL_ART_BORDER_BASE       = 200026,
  UI_CTL_ART_BORDER_MARKER     = 200027,
  UI_CTL_ART_BORDER_FRAME      = 200028,
  // Scroll bar: arrows (64 x 16, four 16 x 16 images), track and thumb
  // (16 x 16), one set for each look (normal, style 0x2000).
  UI_CTL_ART_SCROLL_ARROWS     = 200030,
  UI_CTL_ART_SCROLL_TRACK      = 200031,
  UI_CTL_ART_SCROLL_THUMB      = 200032,
  UI_CTL_ART_SCROLL_ARROWS_ALT = 200033,
  UI_CTL_ART_SCROLL_TRACK_ALT  = 200034,
  UI_CTL_ART_SCROLL_THUMB_ALT  = 200035,
};
