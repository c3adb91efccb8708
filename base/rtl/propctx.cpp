// Property contexts and the program's identity.
#include "base/rtl/propctx.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

// Static storage starts zeroed before any initialiser runs, so hooks registered by other modules'
// static initialisers are kept whatever the order.
static PropCreateHook s_createHooks[PROP_SLOTS];
static PropDestroyHook s_destroyHooks[PROP_SLOTS];
// Null stands for the default context.
static thread_local PropContext* t_current;

// Interactive; its slots hold static module state and its create hooks never
// run. At exit the registered destroy hooks see its non-zero slots.
static struct DefaultContext : PropContext {
  ~DefaultContext() {
    ASSERT(!t_current || t_current == this);
    // Goes from high slots to low, the reverse of creation, so a module's state can still use that
    // of lower slots while it is torn down.
    for (int slotIndex = PROP_SLOTS - 1; slotIndex >= 0; --slotIndex) {
      if (PropDestroyHook hook = s_destroyHooks[slotIndex]) {
        if (slot[slotIndex])
          hook(slot[slotIndex]);
        s_destroyHooks[slotIndex] = nullptr;
      }
    }
  }
} s_defaultContext;

static PropContext* GetContextSafe() { return t_current ? t_current : &s_defaultContext; }

PropContext* PropContextCreate(uint32_t flags) {
  PropContext* context = static_cast<PropContext*>(ALLOCZERO(sizeof(PropContext)));
  // The flag is stored inverted: flags of 0 give nonInteractive = 1.
  context->nonInteractive = (flags & PROP_CONTEXT_INTERACTIVE) ? 0 : 1;
  PropContext* saved = t_current;
  // The new context is current while the hooks run, so a hook that calls PropGet or PropSet
  // reaches it and not the caller's context.
  t_current = context;
  if (!(flags & PROP_CONTEXT_NO_HOOKS)) {
    for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
      if (PropCreateHook hook = s_createHooks[slot])
        context->slot[slot] = hook();
    }
  }
  t_current = saved;
  return context;
}

void PropContextDestroy(PropContext* context) {
  PropContext* saved = t_current;
  // Destroy hooks likewise see the dying context as current.
  t_current = context;
  for (int slot = PROP_SLOTS - 1; slot >= 0; --slot) {
    if (s_destroyHooks[slot] && context->slot[slot])
      s_destroyHooks[slot](context->slot[slot]);
  }
  // Restoring a saved pointer to the context being freed would leave the thread with a dangling
  // one.
  t_current = (saved == context) ? nullptr : saved;
  // Fires if the default context was passed in: it is static and must not reach FREE.
  ASSERT(context != GetContextSafe());
  FREE(context);
}

// Gives null for a thread on the default context, whereas PropGet falls back to that context's
// slots.
PropContext* PropContextGet() { return t_current; }
void PropContextSet(PropContext* context) { t_current = context; }

void* PropGet(unsigned slot) {
  ASSERT(slot < PROP_SLOTS);
  return GetContextSafe()->slot[slot];
}

void PropSet(unsigned slot, void* value) {
  ASSERT(slot < PROP_SLOTS);
  GetContextSafe()->slot[slot] = value;
}

bool PropIsInteractive() { return GetContextSafe()->nonInteractive == 0; }
bool PropIsDefault() { return t_current == nullptr; }

void PropRegisterCreateHook(unsigned slot, PropCreateHook hook) {
  ASSERT(slot < PROP_SLOTS);
  s_createHooks[slot] = hook;
}

void PropRegisterDestroyHook(unsigned slot, PropDestroyHook hook) {
  ASSERT(slot < PROP_SLOTS);
  s_destroyHooks[slot] = hook;
}

void PropSetDefault(unsigned slot, void* value) {
  ASSERT(slot < PROP_SLOTS);
  s_defaultContext.slot[slot] = value;
}

const wchar_t* ProgramGetName() { return L"Ov1"; }
uint32_t ProgramGetId() { return 1; }
const wchar_t* ProgramGetShortName() { return L"Ov"; }
const wchar_t* ProgramGetTitle() { return L"Orvanta"; }
