// The guild client's operations not built yet, logged once.
#include "base/rtl/log.h"
#include "ov/guild/guildcli.h"

// No faction value: every contested location's threshold is above it.
uint32_t GuildCliGetFactionValue() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Guild client: faction value not built");
  }
  return 0;
}
