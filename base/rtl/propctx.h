#pragma once
// Property contexts: the table of module states of one running context. Each
// module that keeps per-context state owns one slot; create and destroy hooks
// make that state live and die with its context. Each thread has a current
// context; threads without one read a static default context.

#include <cstdint>

enum {
  PROP_SLOTS = 24,
  PROP_SLOT_RAND = 0,
  PROP_SLOT_CLOCK = 1,
  PROP_SLOT_AGENT = 2,
  PROP_SLOT_EVENT = 3,
  PROP_SLOT_MAP = 5,
  PROP_SLOT_TEXT = 6,
  PROP_SLOT_FILECLI = 8,
  PROP_SLOT_MSG = 9,
  PROP_SLOT_ACCOUNT = 10,
  PROP_SLOT_CHAR = 11,
  PROP_SLOT_CINEMATIC = 12,
  PROP_SLOT_GADGET = 14,
  PROP_SLOT_GUILD = 15,
  PROP_SLOT_ITEM = 16,
  PROP_SLOT_MISSION = 17,
  PROP_SLOT_PARTY = 19,
  PROP_SLOT_TRADE = 22,
};

enum : uint32_t {
  PROP_CONTEXT_INTERACTIVE = 1,  // PropContextCreate flag bit 0
  PROP_CONTEXT_NO_HOOKS    = 2,  // bit 1: do not run the create hooks
};

struct PropContext {
  void*    slot[PROP_SLOTS];
  uint32_t nonInteractive;  // 0 = interactive, 1 = not
};

typedef void* (*PropCreateHook)();
typedef void  (*PropDestroyHook)(void* value);

PropContext* PropContextCreate(uint32_t flags);
void         PropContextDestroy(PropContext* context);
PropContext* PropContextGet();
void         PropContextSet(PropContext* context);

// The slot's value in the current context, or in the default context when the
// thread has none.
void* PropGet(unsigned slot);
void  PropSet(unsigned slot, void* value);
bool  PropIsInteractive();
bool  PropIsDefault();

// Called by module static initialisers before any context exists.
void PropRegisterCreateHook(unsigned slot, PropCreateHook hook);
void PropRegisterDestroyHook(unsigned slot, PropDestroyHook hook);
// Stores static module state in the default context's slot (static
// initialisers of the slot's owner).
void PropSetDefault(unsigned slot, void* value);

// The program's identity.
const wchar_t* ProgramGetName();       // "Ov1"
uint32_t       ProgramGetId();         // 1
const wchar_t* ProgramGetShortName();  // "Ov"
const wchar_t* ProgramGetTitle();      // "Orvanta"
