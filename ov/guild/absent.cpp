// The guild client is not built yet: no guild.
#include "ov/guild/guildcli.h"

#include <cstring>

#include "base/rtl/log.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "GuildCli: not built");
  }
}
}  // namespace

void GuildCliGetOwnKey(uint32_t key[4]) {
  NotBuilt();
  memset(key, 0, 4 * sizeof(key[0]));
}
uint32_t GuildCliGetOwnStatus() {
  NotBuilt();
  return 0;
}
bool GuildCliOwnGuildHasFlag(uint32_t) {
  NotBuilt();
  return false;
}
void GuildCliReset() { NotBuilt(); }
const ConstTabard* GuildCliGetGuildTabard(uint32_t) {
  NotBuilt();
  return nullptr;
}

void GuildCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_GUILD, GameMsgAcceptNotBuilt); }

uint32_t GuildCliGetHighWater() {
  NotBuilt();
  return 0;
}
void GuildCliClearOwnGuild() { NotBuilt(); }
void GuildCliClearMapGuilds() { NotBuilt(); }
