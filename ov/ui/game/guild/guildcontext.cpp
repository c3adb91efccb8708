// The guild window's saved state: one record for the whole game UI, made,
// cleared and freed with the game UI context; closing the window keeps it.
#include "base/rtl/err.h"
#include "ov/ui/game/guild/guild.h"

namespace {
GuildContext* s_context;
}

void GuildContextCreate() {
  ASSERT(!s_context);
  s_context = new GuildContext{};
}

void GuildContextDestroy() {
  delete s_context;
  s_context = nullptr;
}

void GuildContextReset() {
  if (s_context)
    *s_context = GuildContext{};
}

GuildContext* GuildContextGet() {
  ASSERT(s_context);
  return s_context;
}
