#pragma once
// Declared here for callers; built with the guild client.

#include <cstdint>

// Resets the guild client (broadcasts 0x100000CA).
void     GuildCliReset();
uint32_t GuildCliGetOwnStatus();
bool     GuildCliOwnGuildHasFlag(uint32_t flag);
void     GuildCliGetOwnKey(uint32_t key[4]);
