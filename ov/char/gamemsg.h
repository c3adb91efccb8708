#pragma once
// Registration of the game modules' tables on the game channel.

#include <cstdint>

// Registers a game module's tables (its index in the shared header's module
// list) with one handler for every incoming message.
void     GameMsgRegisterModule(uint32_t module, uint32_t (*handler)(const void* msg, void* param));
// The handler of a module that is not built: accepts the message and logs
// once per message id.
uint32_t GameMsgAcceptNotBuilt(const void* msg, void* param);
