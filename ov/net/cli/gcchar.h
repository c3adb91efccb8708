#pragma once
// Character requests and the account's character list, with the current
// character of the login session. Game thread only.

#include <cstdint>

constexpr uint32_t GC_NAME_CHARS             = 20;
constexpr uint32_t GC_CHARACTER_SUMMARY_MAX  = 64;
constexpr uint32_t GC_CHARACTER_LIST_MAX     = 256;
constexpr uint32_t GC_CHARACTER_STATUS_DELETED = 3600;

struct GcCharEntry {
  uint32_t status;        // 0 listed, 3600 deleted
  uint32_t summaryBytes;  // at most 64
  uint8_t  identity[16];
  wchar_t  name[GC_NAME_CHARS];
  uint8_t  summary[GC_CHARACTER_SUMMARY_MAX];
  uint32_t value;
};

// Result records {code, bytes}: layouts in the functions' comments.
enum : uint32_t {
  GC_RECORD_CHAR_DELETE = 33,  // {result, name}
  GC_RECORD_CHAR_CREATE = 36,  // {result, summary bytes, name, summary}
  GC_RECORD_CHAR_RENAME = 37,  // {result, new name, old name}
  GC_RECORD_CHAR_PAID_RENAME = 203,
};
constexpr uint32_t GC_RECORD_CHAR_DELETE_BYTES = 4 + 2 * GC_NAME_CHARS;
constexpr uint32_t GC_RECORD_CHAR_CREATE_BYTES = 4 + 4 + 2 * GC_NAME_CHARS + GC_CHARACTER_SUMMARY_MAX;
constexpr uint32_t GC_RECORD_CHAR_RENAME_BYTES = 4 + 2 * 2 * GC_NAME_CHARS;
static_assert(GC_RECORD_CHAR_DELETE_BYTES == 44);
static_assert(GC_RECORD_CHAR_CREATE_BYTES == 112);
static_assert(GC_RECORD_CHAR_RENAME_BYTES == 84);

void GcApiDeleteCharacter(const wchar_t* name);
void GcApiCreateCharacter(const wchar_t* name, const uint8_t identity[16], uint32_t summaryBytes,
                          const void* summary);
void GcApiRenameCharacter(const wchar_t* oldName, const wchar_t* newName);
void GcApiPaidRenameCharacter(const wchar_t* oldName, const wchar_t* newName);

bool GcApiGetCharacterSummary(uint32_t index, GcCharEntry* out);
// The entry of the name (the current character's with none), zeros when none.
void GcApiFindCharacter(const wchar_t* name, GcCharEntry* out);
uint32_t GcCharCount();

// The current character of the session.
const wchar_t* GcSessionGetCharacterName();
void GcSessionSetCharacter(const wchar_t* name, const uint8_t identity[16]);
const uint8_t* GcSessionGetCharacterId();
void GcSessionSetCharacterId(const uint8_t identity[16]);
// A character entry of the login (message 7): found or added by name; past
// 256 entries further names are dropped and logged.
void GcCharListUpdate(const uint8_t identity[16], uint32_t value, const wchar_t* name, uint32_t summaryBytes,
                      const void* summary);
void GcCharListClear();
// Message 7 {trans, identity, value, name, summary bytes <= 64} unpacked.
void GcCharListOnMessage(const void* msg);
