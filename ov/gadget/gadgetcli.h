#pragma once
// The gadget client: the gadget types the server announces, a record per
// gadget agent, and the server's gadget and prop messages (262 to 276)
// turned into agent-view and map calls and UI messages.

#include <cstdint>

// UI messages of gadgets.
enum : uint32_t {
  UI_MSG_GADGET_NOTICE = 0x100000A1,  // GadgetMsgNotice*
  UI_MSG_GADGET_TEXT   = 0x100000A2,  // GadgetMsgText*
  UI_MSG_GADGET_PAGES  = 0x100000A4,  // GadgetMsgPages*
};
struct GadgetMsgNotice {  // 265
  uint32_t       kind;
  const wchar_t* text;
  uint32_t       value;
  uint32_t       value2;
};
struct GadgetMsgText {  // 264
  uint32_t       id;
  const wchar_t* text;
};
struct GadgetMsgPages {  // 267
  uint32_t       zero;
  uint32_t       id;
  const wchar_t* text;  // null when no page came
};

struct GadgetCliType {
  uint32_t       typeA, typeB;  // typeB bit 0: gadgets of the type have no view
  uint32_t       typeC;
  const wchar_t* name;  // null until given
};

constexpr uint32_t GADGET_TYPES_MAX = 65536;  // type ids from the server
constexpr uint32_t GADGET_TEXT_MAX  = 4096;   // units of the page buffer

// Registers the gadget client's message table on the game channel.
void GadgetCliMsgRegister();
// Registers agent definitions 2 (gadgets) and 3 (passive gadgets); the
// context's creation does it.
void GadgetCliRegisterAgents();
// The type entry, or null for an id not announced (logged).
const GadgetCliType* GadgetCliGetData(uint32_t typeId);
// A gadget's own name, else its type's; null for an agent that is not a
// gadget.
const wchar_t* GadgetCliGetName(uint32_t agent);
// The gadget's state flags (message 276), 0 for an agent that is not one.
uint32_t GadgetCliGetState(uint32_t agent);
