#pragma once
// The deck builder's frames: the window (`GmDeckBuilderProc`, gmwindows.h),
// its attribute panel, skill panel, slot descriptions page and view toggle.
#include <cstdint>

#include "engine/frame/frame.h"

// The window's children.
enum : int32_t {
  DECK_CHILD_ATTRIB = 0,
  DECK_CHILD_PROFESSION = 1,
  DECK_CHILD_HINT = 2,
  DECK_CHILD_TEXT = 3,
  DECK_CHILD_ROSTER = 4,
  DECK_CHILD_SKILLS = 5,
  DECK_CHILD_TEMPLATES = 6,
};
// The skill panel's children.
enum : int32_t {
  DECK_PANEL_TOGGLE = 0,
  DECK_PANEL_SLOTS = 1,  // a scrolling view whose page is the slot descriptions
  DECK_PANEL_BAR = 2,
  DECK_PANEL_LIST = 3,
  DECK_PANEL_EMPTY = 4,
  DECK_PANEL_LABEL = 5,
};
// The attribute panel's children; the slot page's images 0 to 7 and texts
// 8 to 15.
enum : int32_t { DECK_ATTRIB_LIST = 0, DECK_ATTRIB_HEADER = 1, DECK_SLOT_TEXT0 = 8 };
enum : uint32_t {
  DECK_MSG_SET_AGENT = 70,           // the panels and the slot page: data, the agent itself
  DECK_UI_AGENT      = 0x1000018B,   // broadcast {agent}: the agent shown (0 when closing)
  DECK_UI_QUERY      = 0x1000018C,   // result: uint32_t, the agent shown
  DECK_UI_NEW_SEALED = 0x10000061,   // {seed}
  DECK_UI_SEALED     = 0x1000018F,   // GmSkDeckChoice
  DECK_PREF_ATTRIB_OPEN = 11,
  DECK_PREF_LIST_VIEW   = 12,
  DECK_PREF_ATTRIB_SEEN = 49,
  DECK_PREF_CONCISE     = 50,
  DECK_PREF_SEALED_SEED  = 34,
  DECK_PREF_SEALED_COUNT = 35,
  DECK_PREF_SEALED_C0    = 73,
  DECK_ART_TOGGLE        = 277152,
  DECK_PANEL_MSG_GET_SEALED = 71,  // data: DeckSealed*, the panel's sealed-deck settings
};
struct DeckSealed;
// The skill panel's sealed-deck settings (tests and the uihost case).
bool GmDeckSkillPanelGetSealed(FrameId panel, DeckSealed* out);

int GmDeckAttribPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDeckSkillPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDeckSkillSlotsProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDeckViewToggleProc(const FrameMsgHdr* hdr, void* data, void* result);
