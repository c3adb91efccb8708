// Template codes: bit layouts of the two records, their validation against
// the constant tables, and the Base64-alphabet text form.
#include "ov/account/acctemplate.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "ov/const/const.h"

namespace {

// A character's position is its 6-bit value: 'A' is 0, 'a' 26, '0' 52. AlphabetIndex is the
// inverse and must change along with it.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's index in the alphabet, or -1.
int AlphabetIndex(unsigned char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// The number of bits needed to hold the value: 0 for 0, 1 for 1, 4 for 12, 9 for 256. The skill
// encoder derives its field widths from it.
unsigned BitLength(uint32_t value) {
  unsigned n = 0;
  while (value) {
    ++n;
    value >>= 1;
  }
  return n;
}

// Pvp item and unlock id widths that the encoder writes.
const unsigned kPvpItemBits = 9;  // bit length of ITEM_PVP_ITEM_COUNT + 1
const unsigned kUnlockBits  = 9;  // bit length of ITEM_PVP_UNLOCK_COUNT + 1
// The build stops when a table's count plus one no longer takes exactly 9 bits, that is, leaves
// 256 to 511. The width constant then has to follow the table.
static_assert((ITEM_PVP_ITEM_COUNT + 1) >> kPvpItemBits == 0 && (ITEM_PVP_ITEM_COUNT + 1) >> (kPvpItemBits - 1) == 1);
static_assert((ITEM_PVP_UNLOCK_COUNT + 1) >> kUnlockBits == 0 && (ITEM_PVP_UNLOCK_COUNT + 1) >> (kUnlockBits - 1) == 1);

// Narrows a wide code unit by unit; the terminator or any unit above 0x7F
// ends it (such a unit is no alphabet character).
void Narrow(const wchar_t* code, CArray<char>* text) {
  text->SetCount(0);
  for (; *code && (uint32_t)*code <= 0x7F; ++code)
    text->Add((char)*code);
  // The terminator is added after an early end too, since AcctTemplateBitsFromText finds the end
  // of the text by it.
  text->Add('\0');
}

void Widen(const CArray<char>& text, CArray<wchar_t>* code) {
  code->SetCount(text.Count() + 1);
  for (uint32_t i = 0; i < text.Count(); ++i)
    (*code)[i] = (wchar_t)(unsigned char)text[i];
  (*code)[text.Count()] = L'\0';
}

enum HeaderKind { HEADER_SKILL, HEADER_EQUIP, HEADER_INVALID };

// Reads the header. Older codes carry no version: their first four bits are
// 1 for equipment, anything else below 14 for skills. `older` receives
// whether the code was of that form.
HeaderKind ReadHeader(BitReaderRec* reader, bool* older) {
  // Only these four bits are used up for an older code, so its fields start right behind them. The
  // newer forms use four more for the version.
  uint32_t type = BitReaderGet(reader, 4);
  *older        = false;
  if (type == ACCOUNT_TEMPLATE_CODE_SKILL)
    return BitReaderGet(reader, 4) == ACCOUNT_TEMPLATE_CODE_VERSION ? HEADER_SKILL : HEADER_INVALID;
  if (type == ACCOUNT_TEMPLATE_CODE_EQUIP)
    return BitReaderGet(reader, 4) == ACCOUNT_TEMPLATE_CODE_VERSION ? HEADER_EQUIP : HEADER_INVALID;
  *older = true;
  return type == 1 ? HEADER_EQUIP : HEADER_SKILL;
}

bool SkillAvailableTo(uint32_t skill, uint32_t profPrimary, uint32_t profSecondary) {
  // The id comes from decoded text and can be up to 23 bits wide, so it is checked before it
  // indexes the table.
  if (skill >= SKILLS)
    return false;
  // The availability flag: 1 for the skills listed per profession.
  const ConstSkill* row = ConstSkillGet(skill);
  if (row->skillKind != 1)
    return false;
  // A row with profession 0 belongs to no profession and is open to every build.
  return !row->profession || row->profession == profPrimary || row->profession == profSecondary;
}

}  // namespace

// Each character adds six bits, so four characters make three bytes. The first character outside
// the alphabet ends the text without an error, and the terminator is one such character.
void AcctTemplateBitsFromText(CArray<uint8_t>* bytes, const char* text) {
  ASSERT(bytes && text);
  bytes->SetCount(0);
  BitWriterRec writer;
  BitWriterInit(&writer, bytes);
  for (; ; ++text) {
    int index = AlphabetIndex((unsigned char)*text);
    if (index < 0)
      break;
    BitWriterPut(&writer, 6, (uint32_t)index);
  }
  BitWriterFlush(&writer);
}

// One byte gives (8 + 5) / 6 = 2 characters, three bytes give 4. The text gets no terminator here;
// Widen adds it.
void AcctTemplateTextFromBits(CArray<char>* text, const CArray<uint8_t>& bytes) {
  ASSERT(text);
  text->SetCount(0);
  BitReaderRec reader;
  BitReaderInit(&reader, bytes);
  // ceil(8n / 6) characters; the last group is completed with zero bits.
  uint64_t chars = ((uint64_t)bytes.Count() * 8 + 5) / 6;
  for (uint64_t i = 0; i < chars; ++i)
    text->Add(kAlphabet[BitReaderGet(&reader, 6)]);
}

// Writes header, professions, attributes and skills in the order in which
// AcctTemplateDecodeSkillFields reads them, so the two must change together. Before each group of
// ids stands a width code taken from the group's largest id, which keeps codes with small ids
// short. The refusal comes before the first bit is written.
bool AcctTemplateEncodeSkillFields(BitWriterRec* writer, const AccountTemplateDataSkill& data) {
  ASSERT(writer);
  // A build may hold 12 attributes, the code and its decoder only 11.
  if (data.attribCount >= arrsize(data.attrib) || data.attribCount >= 12) {
    LogMsg(2, "AccountTemplate: a skill template of %u attributes cannot be encoded (at most 11)", data.attribCount);
    return false;
  }
  ASSERTMSG(data.profPrimary < CHAR_PROFESSIONS, "data.profPrimary < CHAR_PROFESSIONS");
  ASSERTMSG(data.profSecondary < CHAR_PROFESSIONS, "data.profSecondary < CHAR_PROFESSIONS");
  BitWriterPut(writer, 4, ACCOUNT_TEMPLATE_CODE_SKILL);
  BitWriterPut(writer, 4, ACCOUNT_TEMPLATE_CODE_VERSION);

  uint32_t profMax = data.profPrimary > data.profSecondary ? data.profPrimary : data.profSecondary;
  unsigned n       = BitLength(profMax > 1 ? profMax : 1);
  // The width is pc * 2 + 4, rounded up to an even number of bits: up to 4 bits give pc 0 and
  // width 4, 5 or 6 bits give pc 1 and width 6, 7 bits give pc 2 and width 8.
  unsigned pc      = n < 5 ? 0 : (n - 3) / 2;
  ASSERTMSG(pc < 4, "bitCountEncoding < 4");
  BitWriterPut(writer, 2, pc);
  BitWriterPut(writer, pc * 2 + 4, data.profPrimary);
  BitWriterPut(writer, pc * 2 + 4, data.profSecondary);

  ASSERTMSG(data.attribCount < 16, "data.attribCount < 16");
  BitWriterPut(writer, 4, data.attribCount);
  uint32_t attribMax = 1;
  for (uint32_t i = 0; i < data.attribCount; ++i)
    attribMax = data.attrib[i] > attribMax ? data.attrib[i] : attribMax;
  n           = BitLength(attribMax);
  // The width is ac + 4 and never below 4. A largest id of 44 takes 6 bits, so ac is 2 and each id
  // is written in 6 bits.
  unsigned ac = n < 5 ? 0 : n - 4;
  ASSERTMSG(ac < 16, "bitCountEncoding < 16");
  BitWriterPut(writer, 4, ac);
  for (uint32_t i = 0; i < data.attribCount; ++i) {
    ASSERTMSG(data.attrib[i] < CHAR_ATTRIBS, "data.attrib[index] < CHAR_ATTRIBS");
    ASSERTMSG(data.attribValue[i] <= 12, "data.attribValue[index] <= 12");
    BitWriterPut(writer, ac + 4, data.attrib[i]);
    BitWriterPut(writer, 4, data.attribValue[i]);
  }

  uint32_t skillMax = 1;
  for (uint32_t s : data.skill)
    skillMax = s > skillMax ? s : skillMax;
  n           = BitLength(skillMax);
  // Skills have a minimum width of 8: a largest id of 1000 takes 10 bits, so sc is 2.
  unsigned sc = n < 9 ? 0 : n - 8;
  ASSERTMSG(sc < 16, "bitCountEncoding < 16");
  BitWriterPut(writer, 4, sc);
  // No count is written for the skills, so empty slots go out as 0 and keep the later ones in
  // their places.
  for (uint32_t s : data.skill) {
    ASSERTMSG(s < SKILLS, "data.skill[index] < SKILLS");
    BitWriterPut(writer, sc + 8, s);
  }
  return true;
}

// Unlike the skill form, the id widths are constants, but they are written into the code and the
// decoder goes by what it reads there. An item takes 3 + 9 + 2 + 4 = 18 bits plus 9 for each
// unlock, so 45 with three unlocks.
bool AcctTemplateEncodeEquipFields(BitWriterRec* writer, const AccountTemplateDataEquip& data) {
  ASSERT(writer);
  ASSERTMSG(data.itemCount <= arrsize(data.item), "data.itemCount <= arrsize(data.item)");
  BitWriterPut(writer, 4, ACCOUNT_TEMPLATE_CODE_EQUIP);
  BitWriterPut(writer, 4, ACCOUNT_TEMPLATE_CODE_VERSION);
  ASSERTMSG(kPvpItemBits < 16, "bitCountPvpItemIndex < 16");
  ASSERTMSG(kUnlockBits < 16, "bitCountUnlockId < 16");
  BitWriterPut(writer, 4, kPvpItemBits);
  BitWriterPut(writer, 4, kUnlockBits);
  BitWriterPut(writer, 3, data.itemCount);
  for (uint32_t i = 0; i < data.itemCount; ++i) {
    const AccountTemplateEquipItem& item = data.item[i];
    ASSERTMSG(item.slot < 8, "item.slot < 8");
    ASSERTMSG(item.pvpItemIndex < ITEM_PVP_ITEM_COUNT, "item.pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    ASSERTMSG(item.unlockCount <= arrsize(item.unlockId), "item.unlockCount <= arrsize(item.unlockId)");
    ASSERTMSG(item.dyeColor < 14 && item.dyeColor != 1, "item.dyeColor < 14 && item.dyeColor != 1");
    BitWriterPut(writer, 3, item.slot);
    BitWriterPut(writer, kPvpItemBits, item.pvpItemIndex);
    BitWriterPut(writer, 2, item.unlockCount);
    BitWriterPut(writer, 4, item.dyeColor);
    for (uint32_t u = 0; u < item.unlockCount; ++u) {
      ASSERTMSG(item.unlockId[u] < ITEM_PVP_UNLOCK_COUNT, "item.unlockId[index] < ITEM_PVP_UNLOCK_COUNT");
      BitWriterPut(writer, kUnlockBits, item.unlockId[u]);
    }
  }
  return true;
}

// A bad field does not stop the reading; it only clears valid, which stays cleared from then on.
// On false the record may therefore hold values out of range, and FromCode wipes it.
bool AcctTemplateDecodeSkillFields(AccountTemplateDataSkill* data, BitReaderRec* reader) {
  ASSERT(data && reader);
  bool valid          = true;
  unsigned profBits   = BitReaderGet(reader, 2) * 2 + 4;
  data->profPrimary   = BitReaderGet(reader, profBits);
  data->profSecondary = BitReaderGet(reader, profBits);
  // A build must have a primary profession; a secondary of 0 means none and is accepted.
  valid = data->profPrimary >= 1 && data->profPrimary < CHAR_PROFESSIONS && data->profSecondary < CHAR_PROFESSIONS;

  data->attribCount = BitReaderGet(reader, 4);
  valid             = valid && data->attribCount < 12;
  unsigned attribBits = BitReaderGet(reader, 4) + 4;
  // The 4-bit count can say up to 15, but the arrays are filled to 12 at most. A count of 12 or
  // more has already made the code invalid, so the fields read after it no longer matter.
  uint32_t count      = data->attribCount < 12 ? data->attribCount : 12;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = BitReaderGet(reader, attribBits), rank = BitReaderGet(reader, 4);
    data->attrib[i]      = id;
    data->attribValue[i] = rank;
    valid                = valid && rank <= 12 && id < CHAR_ATTRIBS;
    // The table is asked only while all is valid, so an id out of range never reaches it.
    if (valid) {
      uint32_t prof = ConstAttribGetProfession(id);
      valid = prof != CHAR_PROFESSIONS && (prof == data->profPrimary || prof == data->profSecondary);
      // An attribute whose kind has the low bit set is allowed only for the primary profession,
      // not for the secondary.
      if (valid && (ConstAttribGetKind(id) & 1))
        valid = prof == data->profPrimary;
    }
  }

  unsigned skillBits = BitReaderGet(reader, 4) + 8;
  for (uint32_t& slot : data->skill) {
    slot = BitReaderGet(reader, skillBits);
    // Slot value 0 is an empty slot and needs no availability check.
    if (slot)
      valid = valid && SkillAvailableTo(slot, data->profPrimary, data->profSecondary);
  }
  // A code that ends too early is caught here, once, after all the reads.
  return valid && !reader->overrun;
}

// The id widths come from the code itself and can be anything from 0 to 15 bits, so each id is
// checked against its table's count. As with skills, reading goes on after a bad value and the
// record may be partly filled on false.
bool AcctTemplateDecodeEquipFields(AccountTemplateDataEquip* data, BitReaderRec* reader) {
  ASSERT(data && reader);
  bool valid          = true;
  unsigned pvpBits    = BitReaderGet(reader, 4);
  unsigned unlockBits = BitReaderGet(reader, 4);
  data->itemCount     = BitReaderGet(reader, 3);
  for (uint32_t i = 0; i < data->itemCount; ++i) {
    AccountTemplateEquipItem& item = data->item[i];
    item.slot         = BitReaderGet(reader, 3);
    item.pvpItemIndex = BitReaderGet(reader, pvpBits);
    item.unlockCount  = BitReaderGet(reader, 2);
    item.dyeColor     = BitReaderGet(reader, 4);
    valid = valid && item.pvpItemIndex < ITEM_PVP_ITEM_COUNT && item.slot < 9 && item.unlockCount <= 3 &&
            item.dyeColor < 14 && item.dyeColor != 1;
    for (uint32_t u = 0; u < item.unlockCount; ++u) {
      item.unlockId[u] = BitReaderGet(reader, unlockBits);
      valid            = valid && item.unlockId[u] < ITEM_PVP_UNLOCK_COUNT;
    }
  }
  return valid && !reader->overrun;
}

// The header alone decides which record is filled; the other one is left as it was. A record can
// hold rejected values when the result is invalid.
uint32_t AcctTemplateClassifyCode(BitReaderRec* reader, AccountTemplateDataSkill* skillData,
                                  AccountTemplateDataEquip* equipData) {
  ASSERT(reader && skillData && equipData);
  bool older;
  switch (ReadHeader(reader, &older)) {
    case HEADER_SKILL:
      return AcctTemplateDecodeSkillFields(skillData, reader) ? ACCOUNT_TEMPLATE_KIND_SKILL : ACCOUNT_TEMPLATE_KIND_INVALID;
    case HEADER_EQUIP:
      return AcctTemplateDecodeEquipFields(equipData, reader) ? ACCOUNT_TEMPLATE_KIND_EQUIP : ACCOUNT_TEMPLATE_KIND_INVALID;
    case HEADER_INVALID:
      return ACCOUNT_TEMPLATE_KIND_INVALID;
  }
  return ACCOUNT_TEMPLATE_KIND_INVALID;
}

// An older code that begins with 1 is equipment to AcctTemplateClassifyCode but is read as skills
// here. A code with a version must be of the skill type.
bool AcctTemplateDecodeSkillCode(AccountTemplateDataSkill* skillData, BitReaderRec* reader) {
  ASSERT(skillData && reader);
  bool older;
  HeaderKind kind = ReadHeader(reader, &older);
  // An older code of any kind value is read as the kind asked for.
  if (kind == HEADER_INVALID || (kind == HEADER_EQUIP && !older))
    return false;
  return AcctTemplateDecodeSkillFields(skillData, reader);
}

// The mirror of the skill case: any older code is tried as equipment, while a versioned skill code
// is refused.
bool AcctTemplateDecodeEquipCode(AccountTemplateDataEquip* equipData, BitReaderRec* reader) {
  ASSERT(equipData && reader);
  bool older;
  HeaderKind kind = ReadHeader(reader, &older);
  if (kind == HEADER_INVALID || (kind == HEADER_SKILL && !older))
    return false;
  return AcctTemplateDecodeEquipFields(equipData, reader);
}

namespace {

// The code text of the written fields.
void ToCode(BitWriterRec* writer, const CArray<uint8_t>& bytes, CArray<wchar_t>* code) {
  // The text is made from the byte array, so the writer has to be flushed before the array is
  // read.
  BitWriterFlush(writer);
  CArray<char> text;
  AcctTemplateTextFromBits(&text, bytes);
  Widen(text, code);
}

// A template code decoded into its record: all zeros and an error when the
// code does not decode.
template <class Data>
bool FromCode(const wchar_t* code, Data* data, uint32_t* error, bool (*decode)(Data*, BitReaderRec*)) {
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  CArray<char> text;
  Narrow(code, &text);
  CArray<uint8_t> bytes;
  AcctTemplateBitsFromText(&bytes, text.Ptr());
  BitReaderRec reader;
  BitReaderInit(&reader, bytes);
  // The decoders store only the entries the code contains, so this zeroes the rest, such as
  // attributes past the count.
  MemZero(data, sizeof(*data));
  if (decode(data, &reader))
    return true;
  // Clears what the decoder stored before it failed, so the caller sees no half-read build.
  MemZero(data, sizeof(*data));
  *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
  return false;
}

}  // namespace

bool AcctTemplateSkillsToCode(const AccountTemplateDataSkill& skillData, CArray<wchar_t>* code) {
  ASSERT(code);
  CArray<uint8_t> bytes;
  BitWriterRec writer;
  BitWriterInit(&writer, &bytes);
  if (!AcctTemplateEncodeSkillFields(&writer, skillData)) {
    // On refusal the array is left empty, without even a terminator, so the result must be checked
    // before the code is used as a string.
    code->SetCount(0);
    return false;
  }
  ToCode(&writer, bytes, code);
  return true;
}

bool AcctTemplateEquipToCode(const AccountTemplateDataEquip& equipData, CArray<wchar_t>* code) {
  ASSERT(code);
  CArray<uint8_t> bytes;
  BitWriterRec writer;
  BitWriterInit(&writer, &bytes);
  // The result can be ignored: this encoder has no path that returns false.
  AcctTemplateEncodeEquipFields(&writer, equipData);
  ToCode(&writer, bytes, code);
  return true;
}

bool AcctTemplateSkillsFromCode(const wchar_t* code, AccountTemplateDataSkill* skillData, uint32_t* error) {
  ASSERTMSG(code, "code");
  ASSERTMSG(skillData, "skillData");
  ASSERTMSG(error, "error");
  return FromCode(code, skillData, error, AcctTemplateDecodeSkillCode);
}

bool AcctTemplateEquipFromCode(const wchar_t* code, AccountTemplateDataEquip* equipData, uint32_t* error) {
  ASSERTMSG(code, "code");
  ASSERTMSG(equipData, "equipData");
  ASSERTMSG(error, "error");
  return FromCode(code, equipData, error, AcctTemplateDecodeEquipCode);
}

bool AcctTemplateSkillsUsesSecondary(const AccountTemplateDataSkill& data) {
  // Needed before the comparisons below: a skill row of profession 0 would otherwise match a
  // secondary of 0 and count as use.
  if (!data.profSecondary)
    return false;
  // The record may come from elsewhere than the decoder, so the count is limited again before it
  // indexes the array.
  uint32_t count = data.attribCount < 12 ? data.attribCount : 12;
  for (uint32_t i = 0; i < count; ++i) {
    if (data.attrib[i] < CHAR_ATTRIBS && ConstAttribGetProfession(data.attrib[i]) == data.profSecondary)
      return true;
  }
  for (uint32_t s : data.skill) {
    const ConstSkill* row = ConstSkillFind(s);
    if (row && row->profession == data.profSecondary)
      return true;
  }
  return false;
}

// Attributes and skills stay as they are; only a secondary profession that none of them belongs to
// is set to 0.
void AcctTemplateSkillsDropUnusedSecondary(AccountTemplateDataSkill* skillData) {
  ASSERT(skillData);
  if (!AcctTemplateSkillsUsesSecondary(*skillData))
    skillData->profSecondary = 0;
}
