#pragma once
// The agent doll's rules that need no frame: the four display flags of the
// figure and the answers to drags over it.

#include <cstdint>

enum : uint32_t {
  DOLL_DRAG_STORAGE_GOLD = 4,  // from the gold display's storage coin
  DOLL_DRAG_ITEM         = 5,  // an inventory item
  DOLL_DROP_GOLD         = 5,  // storage gold taken out on the player's figure
  DOLL_DROP_EQUIP        = 6,  // the item is equipped on the figure
};

// The display flags of the figure: only the controlled agent's, from the
// character's display flags on a town (map kind 0) or a game map (1), the
// map's mission flags forcing bits 2 and 3 on some maps; a tabard shown
// instead of the guild's clears bit 0 and sets bits 2 and 3.
uint32_t GmAgentDollDisplayFlags(bool controlled, uint32_t mapKind, uint32_t characterFlags, uint32_t missionFlags,
                                 bool overrideTabard);

// A drag over a figure: storage gold over the player's own figure while it
// can take some, or an equippable item on an agent with an inventory (a
// hero only takes items of equipment slots 0 and 1). 0: refused.
struct GmAgentDollDrag {
  uint32_t kind;
  bool     controlled;    // the figure is the controlled agent
  bool     hasInventory;  // the figure's agent has an inventory
  bool     hero;          // the figure's agent is an active hero
  bool     equippable;    // the item can be equipped
  uint32_t equipMask;     // the item's equipment slots
  uint32_t withdrawMax;   // the most gold the storage can give now
};
uint32_t GmAgentDollDropAnswer(const GmAgentDollDrag& drag);

// What the figure is built from, in this order: the player's composite, a
// fixed appearance, an active hero's files, a pet's files, the agent view's
// model. An active hero whose hero data is gone (dismissed meanwhile)
// shows nothing rather than a composite of no files.
enum GmAgentDollFigure : uint32_t {
  DOLL_FIGURE_NONE,
  DOLL_FIGURE_PLAYER,
  DOLL_FIGURE_APPEARANCE,
  DOLL_FIGURE_HERO,
  DOLL_FIGURE_PET,
  DOLL_FIGURE_MODEL,
};
struct GmAgentDollAgent {
  bool controlled, fixedAppearance, activeHero, heroData, pet, model;
};
GmAgentDollFigure GmAgentDollFigureOf(const GmAgentDollAgent& agent);

// ---- the agent doll's frame (GmAgentDollProc, gmwindows.h) ----
#include "engine/frame/frame.h"

enum : uint32_t {
  AGENT_DOLL_MSG_AGENT      = 84,  // data: the agent itself (0 hides the figure)
  AGENT_DOLL_MSG_BACKGROUND = 85,  // data: const uint32_t[2] {colour, flag}
  AGENT_DOLL_MSG_HOVER      = 86,  // data: on itself
  AGENT_DOLL_MSG_SELECTED   = 87,  // data: on itself
  AGENT_DOLL_MSG_CONTROLS   = 88,  // data: const uint32_t[3], the 3-D doll's controls
  AGENT_DOLL_MSG_TABARD     = 89,  // data: const ConstTabard* or null
  AGENT_DOLL_MSG_FRAMING    = 90,  // data: const uint32_t[2] {a, b}
  AGENT_DOLL_NOTIFY_CLICK   = 8,   // data: const FrameMouseMsg* (the 3-D doll's mouse down)
  AGENT_DOLL_NOTIFY_HOVER   = 9,   // data: the hover flag itself (0 off, 1 on), no pointer
};
enum : uint32_t {
  AGENT_DOLL_STYLE_BORDER     = 0x2000,  // a panel border around the figure
  AGENT_DOLL_STYLE_BACKGROUND = 0x1000,  // the figure has a background
  AGENT_DOLL_STYLE_NAME_TIP   = 0x4000,  // the agent's name as tip
  AGENT_DOLL_CHILD_BORDER    = 0,
  AGENT_DOLL_CHILD_DOLL      = 1,
  AGENT_DOLL_CHILD_HIGHLIGHT = 2,
  UI_MSG_AGENT_DOLL_EQUIP    = 0x1000019D,  // {item, agent}: equip the dropped item
};
// The highlight frame around a figure: hover (message 70) and selected (71).
int GmAgentDollHighlightProc(const FrameMsgHdr* hdr, void* data, void* result);
