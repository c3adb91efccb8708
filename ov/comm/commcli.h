#pragma once
// The comm client: chat lines leave the client here as message 98 (a ring
// keeps the last 16 sent texts for the server's message 261, which forwards
// one to the authentication server), and every client posts its local chat
// lines here with a comm type (UI message 0x1000007E). It also maps chat
// command result codes to text ids. Game thread only.

#include <cstdint>

enum : uint32_t {
  COMM_TYPES = 15,
  COMM_TYPE_SYSTEM  = 10,
  COMM_TYPE_ERROR   = 13,
  COMM_TYPE_WHISPER = 14,
  COMM_RING_SLOTS   = 16,
  // Characters of a text that message 98 carries, and that the ring keeps
  // (what the authentication server's chat report carries).
  COMM_CHAT_CHARS   = 137,
  COMM_REPORT_CHARS = 255,
};

// Registers the comm rows on the game channel.
void     CommCliMsgRegister();
// Keeps a copy of the text in the ring and sends message 98.
void     CommCliSendChat(const wchar_t* text, uint32_t agentId);
// Resolves the coded text's player parameters and broadcasts it as a chat
// line of the comm type. Text that is not valid coded text is dropped,
// logged once.
void     CommCliPostCoded(uint32_t commType, const wchar_t* codedText);
// The server's message 261: forwards the ring slot's text to the
// authentication server; nothing for a slot of 16 or more or an empty one.
void     CommCliResendSlot(uint32_t slot);
uint32_t CommCliHandleMessage(const void* msg, void* param);
// Frees the ring's texts (the next slot is kept).
void     CommCliClearRing();
// Frees the ring's texts and starts it over at slot 0.
void     CommCliReset();
// The text id of a chat command's result code; 0 for none.
uint32_t CommCliGetErrorText(uint32_t code);

// The game connection's sender (the program's, or a test's double).
void CommCliSend(uint32_t bytes, const void* record);
