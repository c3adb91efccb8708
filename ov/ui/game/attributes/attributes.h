#pragma once
// The attributes window ("Attributes", GmAttributesProc in gmwindows.h) and
// its parts that others create: the attribute list (the deck builder shows
// a hero's), the character-stat control, the pages and the attribute
// tooltip.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // Attribute list: control message 70, data the agent (0: none).
  ATTRIB_LIST_MSG_SET_AGENT = 70,
  // Attribute list frame style: no panel border around the list.
  ATTRIB_LIST_STYLE_NO_BORDER = 4096,
  // Attribute tooltip sections (the tooltip's frame styles); none: the
  // attribute's name and description.
  ATTRIB_TIP_SECTION_LEVEL = 0x1000,
  ATTRIB_TIP_SECTION_LOWER = 0x2000,
  ATTRIB_TIP_SECTION_RAISE = 0x4000,
  // Character statistics the window reads.
  ATTRIB_STAT_EXPERIENCE = 0,
  // UI messages the window's parts follow beside the character client's.
  ATTRIB_UI_PROFESSIONS = 0x1000001D,  // {agent}
  ATTRIB_UI_ATTRIBS_REPLACED = 0x1000004E,  // {agent}
  ATTRIB_UI_TITLE_SHOWN = 0x10000064,  // {player id, tier}
};

int AttribListProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: a character statistic (below 15).
int GmCharStatProc(const FrameMsgHdr* hdr, void* data, void* result);
int AttribFactionPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int AttribTitlesPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int AttribAccountPageProc(const FrameMsgHdr* hdr, void* data, void* result);
// Gives the frame the attribute tooltip of the agent's attribute with the
// sections (ATTRIB_TIP_SECTION_ flags).
void GmTipCharAttribSet(FrameId owner, uint32_t agent, uint32_t attrib, uint32_t sections);
// The page the window shows when it opens next (the last one selected).
int32_t AttribGetRememberedPage();
