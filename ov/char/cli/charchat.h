#pragma once
// Chat lines, conversation texts and hints from the server: fragments
// joined into a pending text, checked, names resolved, and the finished line
// handed to the chat windows (messages 92 to 96, 121, 122, 125, 127 to 130).

#include <cstdint>

#include "ov/char/cli/charskill.h"  // CharCliAgentMsg


enum : uint32_t {
  // A pending text longer than this (in UTF-16 units, with the terminator)
  // is dropped, logged: fragments without a finishing message cannot grow
  // memory for a whole session.
  CHAR_CHAT_PENDING_MAX = 4096,
  // Hint ids with this bit are the client's own.
  CHAR_HINT_ID_BIT_CLIENT = 1u << 28,
};

// The received record of message 125, handed on as the UI payload.
struct CharCliDialogOfferRec {
  uint32_t       kind;
  const wchar_t* text;
  uint32_t       a, b;
};

// UI messages.
enum : uint32_t {
  CHAR_UI_DIALOG_STATE0  = 0x10000040,  // CharCliDialogState0Msg
  CHAR_UI_DIALOG_STATE1  = 0x10000041,  // CharCliAgentMsg
  CHAR_UI_DIALOG_STATE2  = 0x10000042,  // CharCliAgentValueMsg
  CHAR_UI_DIALOG_STATE3  = 0x10000043,  // none
  CHAR_UI_DIALOG_STATE4  = 0x10000044,  // none
  CHAR_UI_DIALOG_STATE5  = 0x10000045,  // none
  CHAR_UI_CHAT_LOCAL     = 0x1000007E,  // CharCliChatLocalMsg
  CHAR_UI_CHAT_NAMED     = 0x1000007F,  // CharCliChatNamedMsg
  CHAR_UI_CHAT_WHISPER   = 0x10000080,  // CharCliChatWhisperMsg
  CHAR_UI_CHAT_PLAYER    = 0x10000081,  // CharCliChatPlayerMsg
  CHAR_UI_DIALOG_OFFER   = 0x100000A1,  // const CharCliDialogOfferRec*
  CHAR_UI_SKILL_OFFER    = 0x100000A3,  // CharCliSkillOfferMsg
  CHAR_UI_DIALOG_TEXT    = 0x100000A4,  // CharCliDialogTextMsg
  CHAR_UI_HINT           = 0x100000DF,  // CharCliHintMsg
  CHAR_UI_HINT_REMOVE    = 0x100000E0,  // CharCliAgentMsg (the hint id)
};

struct CharCliChatLocalMsg {
  uint32_t       channel;
  const wchar_t* text;
};
struct CharCliChatNamedMsg {
  uint32_t       channel;
  const wchar_t* text;
  const wchar_t* name;
  uint32_t       agent;
  uint32_t       zero;
};
struct CharCliChatWhisperMsg {
  uint32_t       channel;
  const wchar_t* text;
  const wchar_t* name;
  const wchar_t* tag;
};
struct CharCliChatPlayerMsg {
  uint32_t       channel;
  const wchar_t* text;
  uint32_t       playerId;
};
struct CharCliHintMsg {
  uint32_t       hintId;
  const wchar_t* text;
  uint32_t       b;
  uint32_t       ms;  // seconds x 1000 + 500
  uint32_t       c;
};
struct CharCliDialogTextMsg {
  uint32_t       one;
  uint32_t       agent;
  const wchar_t* text;  // null without pending text
};
struct CharCliSkillOfferMsg {
  uint32_t skill;
  uint32_t agent;
  uint32_t learned;
};
struct CharCliDialogState0Msg {
  uint32_t agent;
  uint32_t bit1;
  uint32_t bit2;
};
struct CharCliAgentValueMsg {
  uint32_t agent;
  uint32_t value;
};

// Messages 92 to 96.
void CharCliChatAppend(const wchar_t* fragment);
void CharCliChatLocal(uint32_t playerId, uint32_t channel);
void CharCliChatNamed(uint32_t agent, const wchar_t* name, uint32_t channel);
void CharCliChatWhisper(const wchar_t* name, const wchar_t* tag, uint32_t channel);
void CharCliChatPlayer(uint32_t playerId, uint32_t channel);
// Messages 121, 122, 125.
void CharCliOnHint(uint32_t hintId, const wchar_t* text, uint32_t seconds, uint32_t b, uint32_t c);
void CharCliOnHintRemove(uint32_t hintId);
void CharCliOnDialogOffer(const CharCliDialogOfferRec& offer);
// Messages 127 to 130.
void CharCliDialogAppend(const wchar_t* fragment);
void CharCliOnDialogText(uint32_t agent);
void CharCliOnSkillOffer(uint32_t agent, uint32_t skill);
void CharCliOnDialogState(const uint32_t* record);  // {agent, kind, value}

// The pending texts' lengths in units with the terminator (0: empty).
uint32_t CharCliChatPendingCount();
uint32_t CharCliDialogPendingCount();
