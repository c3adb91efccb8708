#pragma once
// Declared here for callers; built with the guild client.

#include <cstdint>

// Resets the guild client (broadcasts 0x100000CA).
void     GuildCliReset();
uint32_t GuildCliGetOwnStatus();
bool     GuildCliOwnGuildHasFlag(uint32_t flag);
void     GuildCliGetOwnKey(uint32_t key[4]);

// Declared here for callers; built with the guild client (guild capes).
struct ConstTabard;
enum : uint32_t {
  UI_MSG_GUILD_UPDATE = 0x100000DE,  // no payload: a guild's data changed
};
// The guild's tabard design (0: the own guild); none while the guild's
// status is below 20.
const ConstTabard* GuildCliGetGuildTabard(uint32_t guildIndex);

// Registers the guild client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void GuildCliMsgRegister();

// The guild client's part of the game connection (mission client): the
// high-water value sent with a connect, the own guild cleared on connect,
// the map's guilds cleared at the connection's end.
uint32_t GuildCliGetHighWater();
void     GuildCliClearOwnGuild();
void     GuildCliClearMapGuilds();
