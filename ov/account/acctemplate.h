#pragma once
// Template codes: a saved skill build or PvP equipment set as a bit-packed
// record written in the Base64 alphabet (least significant bit first). The
// codec keeps no state; every operation works on the caller's buffers.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/services/bitstream.h"

struct AccountTemplateDataSkill {
  uint32_t profPrimary;    // 1..10
  uint32_t profSecondary;  // 0..10, 0 = none
  uint32_t attribCount;    // 0..11
  uint32_t attrib[12];     // attribute ids < CHAR_ATTRIBS
  uint32_t attribValue[12];  // ranks 0..12, parallel to attrib
  uint32_t skill[8];       // skill bar; 0 = empty slot
};

struct AccountTemplateEquipItem {
  uint32_t slot;          // 0..7
  uint32_t pvpItemIndex;  // < ITEM_PVP_ITEM_COUNT
  uint32_t unlockCount;   // 0..3
  uint32_t unlockId[3];   // < ITEM_PVP_UNLOCK_COUNT
  uint32_t dyeColor;      // 0..13, never 1
};

struct AccountTemplateDataEquip {
  uint32_t itemCount;  // 0..7
  AccountTemplateEquipItem item[7];
};

static_assert(sizeof(AccountTemplateDataSkill) == 140, "skill template record");
static_assert(sizeof(AccountTemplateDataEquip) == 200, "equipment template record");

enum {
  ACCOUNT_TEMPLATE_CODE_SKILL   = 14,
  ACCOUNT_TEMPLATE_CODE_EQUIP   = 15,
  ACCOUNT_TEMPLATE_CODE_VERSION = 0,
};

enum {
  ACCOUNT_TEMPLATE_ERROR_INVALID_DATA = 0,
  ACCOUNT_TEMPLATE_ERROR_INVALID_NAME = 1,
  ACCOUNT_TEMPLATE_ERROR_FILE         = 2,
  ACCOUNT_TEMPLATE_ERROR_NONE         = 3,
};

// AcctTemplateClassifyCode results.
enum {
  ACCOUNT_TEMPLATE_KIND_SKILL   = 0,
  ACCOUNT_TEMPLATE_KIND_EQUIP   = 1,
  ACCOUNT_TEMPLATE_KIND_INVALID = 2,
};

// Text <-> bytes. The text ends at its first character outside the alphabet.
void AcctTemplateBitsFromText(CArray<uint8_t>* bytes, const char* text);
void AcctTemplateTextFromBits(CArray<char>* text, const CArray<uint8_t>& bytes);

// Record -> wide code (terminated; the count includes the terminator). A
// skill record of more than 11 attributes is refused (logged, false).
bool AcctTemplateSkillsToCode(const AccountTemplateDataSkill& skillData, CArray<wchar_t>* code);
bool AcctTemplateEquipToCode(const AccountTemplateDataEquip& equipData, CArray<wchar_t>* code);
// Wide code -> record. Any unit above 0x7F ends the code. On failure the
// record is cleared and error is ACCOUNT_TEMPLATE_ERROR_INVALID_DATA.
bool AcctTemplateSkillsFromCode(const wchar_t* code, AccountTemplateDataSkill* skillData, uint32_t* error);
bool AcctTemplateEquipFromCode(const wchar_t* code, AccountTemplateDataEquip* equipData, uint32_t* error);

// Header plus fields of whatever kind the code holds: ACCOUNT_TEMPLATE_KIND_*.
uint32_t AcctTemplateClassifyCode(BitReaderRec* reader, AccountTemplateDataSkill* skillData,
                                  AccountTemplateDataEquip* equipData);
bool AcctTemplateDecodeSkillCode(AccountTemplateDataSkill* skillData, BitReaderRec* reader);
bool AcctTemplateDecodeEquipCode(AccountTemplateDataEquip* equipData, BitReaderRec* reader);

// Field layouts (the encoders write the header too).
bool AcctTemplateEncodeSkillFields(BitWriterRec* writer, const AccountTemplateDataSkill& skillData);
bool AcctTemplateEncodeEquipFields(BitWriterRec* writer, const AccountTemplateDataEquip& equipData);
bool AcctTemplateDecodeSkillFields(AccountTemplateDataSkill* skillData, BitReaderRec* reader);
bool AcctTemplateDecodeEquipFields(AccountTemplateDataEquip* equipData, BitReaderRec* reader);

// Whether the build uses its secondary profession (an attribute or a skill
// of it); the drop clears an unused secondary profession.
bool AcctTemplateSkillsUsesSecondary(const AccountTemplateDataSkill& skillData);
void AcctTemplateSkillsDropUnusedSecondary(AccountTemplateDataSkill* skillData);
