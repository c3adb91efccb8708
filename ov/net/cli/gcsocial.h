#pragma once
// Friend requests, account notes and the server notices of the friend list
// and the chat log. Game thread only.

#include <cstdint>

constexpr uint32_t GC_NOTES_MAX = 1024;
constexpr uint32_t GC_NOTE_TEXT_CHARS = 256;
constexpr uint32_t GC_SERVER_TEXT_CHARS = 512;

enum : uint32_t {
  GC_RECORD_FRIEND = 38,          // {result, value, identity, character name, friend name}
  GC_RECORD_FRIEND_NAME = 39,     // {result, identity, name}
  GC_RECORD_FRIEND_STATUS = 40,   // {name, four values}
  GC_RECORD_FRIEND_STATUS2 = 41,
  GC_RECORD_NOTICE_NAMES = 44,    // {identity, name, name, value}
  GC_RECORD_NOTICE_TEXT = 45,     // {value, name, text}
  GC_RECORD_SERVER_MESSAGE = 46,  // {code, value, text 512, text 512}
  GC_RECORD_NOTE_ADDED = 48,      // {identity}
  GC_RECORD_NOTE_COUNT = 50,      // {count}
};
constexpr uint32_t GC_FRIEND_BYTES = 104;
constexpr uint32_t GC_FRIEND_NAME_BYTES = 60;
constexpr uint32_t GC_FRIEND_STATUS_BYTES = 56;
constexpr uint32_t GC_NOTICE_NAMES_BYTES = 100;
constexpr uint32_t GC_SERVER_MESSAGE_BYTES = 2056;
static_assert(GC_FRIEND_BYTES == 4 + 4 + 16 + 2 * 20 * 2);
static_assert(GC_FRIEND_NAME_BYTES == 4 + 16 + 2 * 20);
static_assert(GC_FRIEND_STATUS_BYTES == 2 * 20 + 4 * 4);
static_assert(GC_NOTICE_NAMES_BYTES == 16 + 2 * 20 * 2 + 4);
static_assert(GC_SERVER_MESSAGE_BYTES == 4 + 4 + 2 * GC_SERVER_TEXT_CHARS * 2);

struct GcAccountNote {
  uint8_t  identity[16];
  uint32_t value;
  wchar_t  name1[20];
  wchar_t  name2[20];
  uint32_t zero;
  uint64_t fileTime;
  wchar_t  text[GC_NOTE_TEXT_CHARS];
};

void GcApiFriendAdd(const wchar_t* characterName, const wchar_t* friendName, uint32_t category);
void GcApiFriendAddByGuid(const uint8_t identity[16], const wchar_t* friendName, uint32_t category);
void GcApiFriendSetName(const uint8_t identity[16], const wchar_t* name);
void GcApiSetOnlineStatus(uint32_t status);
void GcApiGuildNotice();
// True while the authentication connection exists and is in the played
// state: the friends service is available (record 43 reports its changes).
bool GcApiIsAuthReady();

bool GcApiGetAccountNote(const uint8_t identity[16], GcAccountNote* out);

// The player a chat record of code 48 names (by its account note's
// identity); false when the record is short or no note has it.
struct GcChatRecord {
  wchar_t name[20];
};
bool GcApiFindChatRecord(const uint8_t* data, uint32_t bytes, GcChatRecord* out);
// -1 until the game-server client is ready for the chat filter's built-in
// lists, then 0.
int32_t GcChatFilterGetReady();
void    GcChatFilterSetReady();
uint32_t GcNotesCount();
void GcNotesClear();

// Notices of the authentication channel (messages 10 to 13, 16, 18, 19,
// 32, 33) and the game server's message 14 (same as 13); false for other ids.
bool GcSocialOnNotice(uint32_t id, const void* msg);
void GcSocialOnServerMessage(uint32_t code, uint32_t value, const void* text1, const void* text2);
