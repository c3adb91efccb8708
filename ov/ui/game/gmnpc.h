#pragma once
// The NPC interaction window ("NPCInteract"): what a character or a gadget
// says to the player, with the answers the server offers (the character
// client's 0x100000A1) and the choices embedded in the text. One answer
// goes back per page: a gadget's through the character client's message
// 81, an agent's through message 57.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  NPC_KIND_GADGET = 0,
  NPC_KIND_AGENT  = 1,

  NPC_ANSWER_CLOSE_ID  = 128,  // closes the window, sends nothing
  NPC_TYPE_BUTTON      = 12,   // a closing button at the window's bottom
  NPC_TYPE_SKILL       = 27,   // the extra value is a skill
  NPC_TYPE_LINK        = 28,   // the extra value is a web link's id
  NPC_TYPES            = 29,
  NPC_ANSWERS_MAX      = 64,   // answers and choices a page holds

  NPC_CHILD_TITLE  = 0,
  NPC_CHILD_BUTTON = 1,
  NPC_CHILD_VIEW   = 2,

  NPC_PAGE_CHILD_TEXT    = 0,
  NPC_PAGE_CHILD_ANSWER  = 1,  // answers of 0x100000A1
  NPC_PAGE_CHILD_CHOICE  = 2,  // choices of the text

  NPC_PAGE_MSG_ANSWER    = 70,  // data: the answer id itself (the window's buttons)
  NPC_OPTION_NOTIFY_CHOSEN = 6,  // data: const NpcAnswerRecord*
  NPC_OPTION_CHILD_TEXT  = 0,
  NPC_OPTION_CHILD_ICON  = 1,
  NPC_OPTION_CHILD_SKILL = 2,
};

// An answer: its type (icon), text, id and extra value.
struct NpcAnswerRecord {
  uint32_t       type;
  const wchar_t* text;
  uint32_t       id;
  uint32_t       extra;
};

int GmNpcInteractProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmNpcPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmNpcOptionProc(const FrameMsgHdr* hdr, void* data, void* result);

// The icon of an answer type: image index in the large (0) or small (1)
// list; false for none (types 12, 27 and above 28).
bool GmNpcAnswerIcon(uint32_t type, uint32_t* list, uint32_t* image);
// The answer type of a choice embedded in the text.
uint32_t GmNpcChoiceType(uint32_t id);
