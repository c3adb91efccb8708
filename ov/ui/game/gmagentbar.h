#pragma once
// The agent status pane's bar values and the dialogue pane's times: the
// rules of the panes that need no frame.
#include <cstdint>

#include "ov/agentview/avapi.h"

enum : uint32_t {
  GM_AGENT_BAR_FULL = 2048,  // fixed point of a full bar
};

// What a bar is sent: its value and low maximum (2048 = full), the number
// text's number (only with numbers), the regeneration pips and the colours.
struct GmAgentBar {
  uint32_t value;
  uint32_t lowMax;
  bool     hasNumber;
  uint32_t number;
  int32_t  pips;
  uint32_t colour, backColour;
};

// A bar set from an agent's stat. The stat comes from the servers: fractions
// are taken within 0..1, the number within 0..0x3FFFFF and the pips within
// +-0x1FFFFF; values that are no numbers read as 0. Numbers and pips only
// for the own bars (numbers true); a scale above 0 draws the bar that part
// of its length.
GmAgentBar GmAgentBarSet(const AvCharStat& stat, uint32_t colour, uint32_t backColour, float pipDivisor, float minimum,
                         float scale, bool numbers);
// A bar emptied in a colour.
GmAgentBar GmAgentBarReset(uint32_t colour);
// The health bar's colour and scale by the stat's flags.
uint32_t GmAgentHealthColour(uint32_t statFlags);
float    GmAgentHealthScale(uint32_t statFlags);
// The dialogue pane's seconds on screen: 4 when another line waits and the
// line's own time is above 4, else its time and 1 s more.
float GmDialogueSecondsShown(float displaySeconds, bool anotherWaits);
// A newer line waits after elapsed seconds of a line shown for shown
// seconds: true to fade out at once; else the timer's new seconds in
// *restart, or -1 to keep it.
bool GmDialogueOnNewerLine(float elapsed, float shown, float* restart);
