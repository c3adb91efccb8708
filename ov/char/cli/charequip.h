#pragma once
// What characters wear and make heard (messages 108 to 110, 105, 167, 168),
// and the notices handed on to the agent view or the UI (53, 71, 134 to 136,
// 157, 160, 164, 165, 189).

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliContext;

enum : uint32_t {
  CHAR_VIEW_SLOTS          = 9,
  CHAR_VIEW_SLOT_BODY      = 7,  // costume slots
  CHAR_VIEW_SLOT_HAT       = 8,
  CHAR_ITEM_TYPE_BUNDLE    = 6,
  CHAR_SPEECH_KIND         = 4,  // speech with lip movement
  CHAR_REQUESTED_FILES_MAX = 4096,
  CHAR_POINT_SOUNDS_MAX    = 64,
  CHAR_SOUND_FADE_MS       = 500,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_AGENT_REFRESHED = 0x10000007,  // data word: the controlled agent
  CHAR_UI_AGENT_SPEAK     = 0x1000000C,  // CharCliAgentSpeakMsg
  CHAR_UI_AGENT_TEXT      = 0x10000017,  // CharCliAgentTextMsg
  CHAR_UI_BUNDLE_HELD     = 0x10000031,  // CharCliBundleMsg
  CHAR_UI_BUNDLE_DROPPED  = 0x10000032,  // CharCliAgentMsg
};

struct CharCliAgentSpeakMsg {
  uint32_t       agent;
  const wchar_t* name;
  uint32_t       kind;
  uint32_t       zero;
  const wchar_t* text;
};
struct CharCliAgentTextMsg {
  uint32_t       agent;
  const wchar_t* text;
  uint32_t       zero1, zero2;
};
struct CharCliBundleMsg {
  uint32_t agent;
  uint32_t item;
};

// The item in the equipment slot that shows in the view slot (0..8) of a
// character agent.
uint32_t CharCliGetEquippedItem(uint32_t agent, uint32_t viewSlot);
// The held bundle of a character, else 0.
uint32_t CharCliGetHeldItem(uint32_t agent);

void CharCliOnEquipment2(uint32_t agent, const uint32_t* items);
void CharCliOnEquipment9(uint32_t agent, const uint32_t* items);
void CharCliOnEquipmentSlot(uint32_t agent, uint32_t slot, uint32_t item);
void CharCliOnRequestFile(uint32_t fileId);
void CharCliOnPointSound(const PathPoint& point, uint32_t fileId);
void CharCliOnAgentSpeech(uint32_t agent, uint32_t fileId);
void CharCliOnPreviewModel(uint32_t index, uint32_t a, uint32_t b, const uint32_t* words, const uint32_t* valuesA,
                           const uint32_t* valuesB);
void CharCliOnPreviewClear(uint32_t index);
void CharCliOnPreviewPlace(uint32_t index, const float* xyz, const float* xy);
void CharCliOnAgentMarkEvent(const PathPoint& point, uint32_t agent, uint32_t value, uint32_t count, uint32_t flag);
void CharCliOnAgentColors(uint32_t agent, uint32_t a, uint32_t b);
void CharCliOnAgentNotice71(uint32_t agent, uint32_t value);
void CharCliOnAgentMotion(uint32_t agent, float a, float b);
void CharCliOnAgentRefresh(uint32_t agent);
void CharCliOnAgentSpeak(uint32_t agent, const wchar_t* name, const wchar_t* text, uint32_t kind);
void CharCliOnAgentText(uint32_t agent, const wchar_t* text);
// Message 52: handed to the party client unchanged.
void CharCliOnPartyNotice(uint32_t a, uint32_t b);

// The requested file ids and playing point sounds (the reset stops each
// sound with a fade and closes it).
uint32_t CharCliRequestedFileCount();
uint32_t CharCliPointSoundCount();
void     CharCliEquipReset(CharCliContext* context);
