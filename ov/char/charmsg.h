#pragma once
// The character protocol on the game channel: registration of its tables
// and of the other game modules' tables, and the incoming handler.

#include <cstdint>

// Registers the character module's outgoing and incoming tables on the game
// channel (after the game-server client registered its own messages).
void     CharMsgRegister();
// The handler of every incoming character message; always 1, so no
// character message closes the connection.
uint32_t CharMsgDispatch(const void* msg, void* param);
// Byte offset of field `index` (1 = the first after the id) of an incoming
// message of the game channel, by its descriptor; 0 when there is none.
uint32_t CharMsgFieldOffset(const uint32_t* desc, uint32_t count, uint32_t index);
// Copies the UTF-16 text that an unpacked message holds inline (at most
// `units` - 1 units, terminated) into a wide string of `units` characters.
void     CharMsgText(const void* units, uint32_t maxUnits, wchar_t* out);

// Start-up on the game thread, after the game-server client: the context
// hooks, the current context's character client, and the character tables.
void     CharCliStartup();

#include "ov/char/gamemsg.h"
