// Template codes: the layout's edge cases, and agreement with the independent
// encoder and decoder of testdata/gen_templates.py.
#include "ov/account/acctemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/rtl/testing/logcapture.h"
#include "ov/const/const.h"
#include "templates_expect.inc"

namespace {

// Each char is widened on its own, which suits codes written in ASCII; strlen leaves the
// terminator out.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// The encoder counts the terminator in the array, so the loop stops one short of it. Written as i
// + 1 < Count(), the bound cannot wrap on an empty array, as Count() - 1 would.
std::string Narrow(const CArray<wchar_t>& code) {
  std::string s;
  for (uint32_t i = 0; i + 1 < code.Count(); ++i)
    s += (char)code[i];
  return s;
}

// A code from explicit fields: {bit count, value} pairs.
std::wstring CodeOf(std::initializer_list<std::pair<unsigned, uint32_t>> fields) {
  CArray<uint8_t> bytes;
  BitWriterRec writer;
  BitWriterInit(&writer, &bytes);
  for (auto [bits, value] : fields)
    BitWriterPut(&writer, bits, value);
  // The fields need not add up to whole bytes, so the writer is flushed before the bytes are
  // turned into text.
  BitWriterFlush(&writer);
  CArray<char> text;
  AcctTemplateTextFromBits(&text, bytes);
  // The text array carries no terminator, unlike the wide codes, so the string takes the full
  // range.
  return std::wstring(text.begin(), text.end());
}

// Keeps only the kind; the decoded records are thrown away. The narrowing here just cuts each unit
// to a char, so callers pass ASCII. The filter for units above 0x7F is tested through SkillsFrom
// instead.
uint32_t Classify(const std::wstring& code) {
  CArray<uint8_t> bytes;
  std::string narrow(code.begin(), code.end());
  AcctTemplateBitsFromText(&bytes, narrow.c_str());
  BitReaderRec reader;
  BitReaderInit(&reader, bytes);
  AccountTemplateDataSkill skill{};
  AccountTemplateDataEquip equip{};
  return AcctTemplateClassifyCode(&reader, &skill, &equip);
}

// The first skill of the table that passes the test.
template <class Pred>
uint32_t FindSkill(Pred pred) {
  // Starts at 1, since 0 stands for an empty slot in the skill bar.
  for (uint32_t s = 1; s < SKILLS; ++s) {
    if (pred(*ConstSkillGet(s)))
      return s;
  }
  // ADD_FAILURE marks the test as failed but lets it run on, so a value must still be returned.
  ADD_FAILURE() << "no such skill in the table";
  return 0;
}

std::wstring SkillCode(const AccountTemplateDataSkill& data) {
  CArray<wchar_t> code;
  EXPECT_TRUE(AcctTemplateSkillsToCode(data, &code));
  // Building the string from the pointer relies on the terminator that the encoder appends.
  return code.Ptr();
}

bool SkillsFrom(const std::wstring& code, AccountTemplateDataSkill* out) {
  // 99 is none of the error codes, so a decoder that leaves error unwritten fails the check below
  // on success and on failure alike. EquipFrom does the same.
  uint32_t error = 99;
  bool ok        = AcctTemplateSkillsFromCode(code.c_str(), out, &error);
  EXPECT_EQ(error, ok ? (uint32_t)ACCOUNT_TEMPLATE_ERROR_NONE : (uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA);
  return ok;
}

bool EquipFrom(const std::wstring& code, AccountTemplateDataEquip* out) {
  uint32_t error = 99;
  bool ok        = AcctTemplateEquipFromCode(code.c_str(), out, &error);
  EXPECT_EQ(error, ok ? (uint32_t)ACCOUNT_TEMPLATE_ERROR_NONE : (uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA);
  return ok;
}

TEST(AcctTemplate, TextAndBytesFollowTheAlphabetLeastSignificantBitFirst) {
  CArray<uint8_t> bytes;
  // 'B' = 1, 'A' = 0, '/' = 63: bits 100000 000000 111111 -> 0x01 0xF0 0x03.
  AcctTemplateBitsFromText(&bytes, "BA/");
  // Three characters give 18 bits: two full bytes and 2 bits over, which take a third byte padded
  // with zeros.
  ASSERT_EQ(bytes.Count(), 3u);
  EXPECT_EQ(bytes[0], 0x01);
  // The low 4 bits are the rest of 'A', the high 4 bits the low bits of '/'; the 2 bits of '/'
  // left over make the 0x03 that follows.
  EXPECT_EQ(bytes[1], 0xF0);
  EXPECT_EQ(bytes[2], 0x03);
  CArray<char> text;
  AcctTemplateTextFromBits(&text, bytes);
  // The bytes do not keep the number of characters: the 6 padding bits come back as a trailing
  // 'A'.
  EXPECT_EQ(std::string(text.begin(), text.end()), "BA/A");  // 24 bits: 4 characters
  // The first character outside the alphabet ends the text.
  AcctTemplateBitsFromText(&bytes, "=BA/");
  // The array still held three bytes from the first call, so a count of 0 also shows that the call
  // replaces the contents instead of appending.
  EXPECT_EQ(bytes.Count(), 0u);
  AcctTemplateBitsFromText(&bytes, "B-A");
  // Only 'B' counts, and its 6 bits round up to one byte.
  EXPECT_EQ(bytes.Count(), 1u);
}

TEST(AcctTemplate, EmptyRecordsHaveTheirShortestCodes) {
  AccountTemplateDataSkill skill{};
  // The decoder refuses a record without a primary profession, so even the emptiest one needs it.
  skill.profPrimary = 1;
  CArray<wchar_t> code;
  ASSERT_TRUE(AcctTemplateSkillsToCode(skill, &code));
  // 8 header bits, 22 bits of fields ahead of the bar and 8 empty slots of 8 bits make the 94.
  EXPECT_EQ(code.Count(), 17u);  // 94 bits: 12 bytes, 16 characters and the terminator
  EXPECT_EQ(code[16], L'\0');
  AccountTemplateDataSkill back;
  ASSERT_TRUE(SkillsFrom(code.Ptr(), &back));
  // The whole record can be compared since it holds nothing but uint32_t and has no padding. As
  // back starts uninitialised, the decoder has to write the unused attribute entries too.
  EXPECT_EQ(memcmp(&back, &skill, sizeof(skill)), 0);

  AccountTemplateDataEquip equip{};
  ASSERT_TRUE(AcctTemplateEquipToCode(equip, &code));
  // The 19 bits are 8 of header, two 4-bit widths and the 3-bit item count.
  EXPECT_EQ(code.Count(), 5u);  // 19 bits: 3 bytes, 4 characters
  AccountTemplateDataEquip equipBack;
  // The filler makes sure that the item count of 0 is written by the decoder and not left over.
  memset(&equipBack, 0xCD, sizeof(equipBack));
  EXPECT_TRUE(EquipFrom(code.Ptr(), &equipBack));
  EXPECT_EQ(equipBack.itemCount, 0u);
}

TEST(AcctTemplate, HeadersAndOlderForms) {
  AccountTemplateDataSkill skill{};
  AccountTemplateDataEquip equip{};
  // Nothing in the alphabet: every decoder overruns.
  EXPECT_FALSE(SkillsFrom(L"?ABCDEFGH", &skill));
  EXPECT_FALSE(EquipFrom(L"?ABCDEFGH", &equip));
  EXPECT_EQ(Classify(L"?ABCDEFGH"), (uint32_t)ACCOUNT_TEMPLATE_KIND_INVALID);
  EXPECT_FALSE(EquipFrom(L"", &equip));

  // Skill fields of professions 1 and 0, no attributes, empty bar.
  auto skillFields = [](unsigned type, std::initializer_list<std::pair<unsigned, uint32_t>> head) {
    // The two 32-bit zeros are the eight empty slots of 8 bits each.
    std::initializer_list<std::pair<unsigned, uint32_t>> rest = {{2, 0}, {4, 1}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {32, 0}, {32, 0}};
    // The type comes first, then whatever head holds: a version for the current form, nothing for
    // the older ones. The same body can thus be tried behind each header.
    std::vector<std::pair<unsigned, uint32_t>> all = {{4, type}};
    all.insert(all.end(), head.begin(), head.end());
    all.insert(all.end(), rest.begin(), rest.end());
    CArray<uint8_t> bytes;
    BitWriterRec writer;
    BitWriterInit(&writer, &bytes);
    for (auto [bits, value] : all)
      BitWriterPut(&writer, bits, value);
    BitWriterFlush(&writer);
    CArray<char> text;
    AcctTemplateTextFromBits(&text, bytes);
    return std::wstring(text.begin(), text.end());
  };
  EXPECT_TRUE(SkillsFrom(skillFields(14, {{4, 0}}), &skill));
  EXPECT_FALSE(SkillsFrom(skillFields(14, {{4, 1}}), &skill));  // version 1
  EXPECT_EQ(Classify(skillFields(14, {{4, 1}})), (uint32_t)ACCOUNT_TEMPLATE_KIND_INVALID);
  EXPECT_TRUE(SkillsFrom(skillFields(0, {}), &skill));  // older form, no version
  EXPECT_EQ(skill.profPrimary, 1u);
  EXPECT_EQ(Classify(skillFields(0, {})), (uint32_t)ACCOUNT_TEMPLATE_KIND_SKILL);
  // Type 13 has no version field either; the classifier reads it as a skill code just as it does
  // type 0.
  EXPECT_EQ(Classify(skillFields(13, {})), (uint32_t)ACCOUNT_TEMPLATE_KIND_SKILL);
  // A skill code is no equipment code.
  EXPECT_FALSE(EquipFrom(skillFields(14, {{4, 0}}), &equip));

  // The two 9s are the bit widths of the item index and the unlock id, written out even when no
  // item follows.
  std::wstring emptyEquip = CodeOf({{4, 15}, {4, 0}, {4, 9}, {4, 9}, {3, 0}});
  // The older form starts with type 1 and goes straight on to the widths, with no version between.
  std::wstring olderEquip = CodeOf({{4, 1}, {4, 9}, {4, 9}, {3, 0}});
  EXPECT_EQ(Classify(emptyEquip), (uint32_t)ACCOUNT_TEMPLATE_KIND_EQUIP);
  EXPECT_EQ(Classify(olderEquip), (uint32_t)ACCOUNT_TEMPLATE_KIND_EQUIP);
  EXPECT_TRUE(EquipFrom(olderEquip, &equip));
  EXPECT_FALSE(SkillsFrom(emptyEquip, &skill));
  EXPECT_EQ(Classify(CodeOf({{4, 15}, {4, 1}, {4, 9}, {4, 9}, {3, 0}})), (uint32_t)ACCOUNT_TEMPLATE_KIND_INVALID);
  EXPECT_FALSE(EquipFrom(CodeOf({{4, 15}, {4, 1}, {4, 9}, {4, 9}, {3, 0}}), &equip));
  // An older code read directly as equipment need not start with 1.
  EXPECT_TRUE(EquipFrom(CodeOf({{4, 3}, {4, 9}, {4, 9}, {3, 0}}), &equip));
}

TEST(AcctTemplate, SkillCodesAreCheckedAgainstTheTables) {
  // skillKind 1 is the kind a template may hold; profession 0 belongs to no profession and is
  // accepted under any pair.
  const uint32_t prof1 = FindSkill([](const ConstSkill& r) { return r.skillKind == 1 && r.profession == 1; });
  const uint32_t prof3 = FindSkill([](const ConstSkill& r) { return r.skillKind == 1 && r.profession == 3; });
  const uint32_t any   = FindSkill([](const ConstSkill& r) { return r.skillKind == 1 && r.profession == 0; });
  const uint32_t hidden = FindSkill([](const ConstSkill& r) { return r.skillKind != 1 && r.profession == 1; });
  AccountTemplateDataSkill data{}, back;
  data.profPrimary   = 1;
  data.profSecondary = 2;
  data.skill[0]      = prof1;
  data.skill[3]      = any;
  EXPECT_TRUE(SkillsFrom(SkillCode(data), &back));
  EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0);
  data.skill[5] = prof3;  // a third profession's skill
  EXPECT_FALSE(SkillsFrom(SkillCode(data), &back));
  EXPECT_EQ(back.skill[0], 0u);  // a failed decode clears the record
  data.profPrimary = 3;  // the same skills under professions 3 and 2: profession 1's is the stranger now
  EXPECT_FALSE(SkillsFrom(SkillCode(data), &back));
  // With slot 0 emptied, the bar holds a skill of profession 3 and one of no profession, both
  // allowed under 3 and 2.
  data.skill[0] = 0;
  EXPECT_TRUE(SkillsFrom(SkillCode(data), &back));
  data.skill[1] = hidden;  // not available to the profession lists
  // Going back to profession 1 and emptying slot 5 leaves the hidden skill as the only reason for
  // a refusal.
  data.profPrimary = 1;
  data.skill[5]    = 0;
  EXPECT_FALSE(SkillsFrom(SkillCode(data), &back));

  AccountTemplateDataSkill none{};  // no primary profession
  none.profSecondary = 2;
  // SkillCode expects the encoding to succeed, so the missing primary profession is caught by the
  // decoder alone.
  EXPECT_FALSE(SkillsFrom(SkillCode(none), &back));

  // Attributes: of the professions only; a primary-only one of the primary only.
  uint32_t primaryOnly = CHAR_ATTRIBS, plain = CHAR_ATTRIBS;
  // CHAR_ATTRIBS, one past the last id, stands for not found. Bit 0 of the kind marks an attribute
  // that needs its profession as the primary one.
  for (uint32_t a = 0; a < CHAR_ATTRIBS; ++a) {
    if (ConstAttribGetProfession(a) == 2 && (ConstAttribGetKind(a) & 1))
      primaryOnly = a;
    if (ConstAttribGetProfession(a) == 2 && !(ConstAttribGetKind(a) & 1))
      plain = a;
  }
  // These are ASSERTs so that the test stops here instead of encoding an id outside the table.
  ASSERT_LT(primaryOnly, (uint32_t)CHAR_ATTRIBS);
  ASSERT_LT(plain, (uint32_t)CHAR_ATTRIBS);
  AccountTemplateDataSkill attribs{};
  attribs.profPrimary   = 1;
  attribs.profSecondary = 2;
  attribs.attribCount   = 1;
  attribs.attrib[0]     = plain;
  attribs.attribValue[0] = 12;
  EXPECT_TRUE(SkillsFrom(SkillCode(attribs), &back));
  attribs.attrib[0] = primaryOnly;
  EXPECT_FALSE(SkillsFrom(SkillCode(attribs), &back));
  // Only the order of the two professions changes, and that alone makes the primary-only attribute
  // valid.
  attribs.profPrimary = 2;
  attribs.profSecondary = 1;
  EXPECT_TRUE(SkillsFrom(SkillCode(attribs), &back));
  attribs.profSecondary = 0;
  EXPECT_TRUE(SkillsFrom(SkillCode(attribs), &back));
  attribs.profPrimary = 3;
  EXPECT_FALSE(SkillsFrom(SkillCode(attribs), &back));
}

TEST(AcctTemplate, EquipmentItemsAreChecked) {
  AccountTemplateDataEquip data{}, back;
  data.itemCount            = 2;
  // Slot, item index, unlock count, last unlock id and dye all stand at their highest legal
  // values, to catch a limit that is off by one.
  data.item[0]              = {7, ITEM_PVP_ITEM_COUNT - 1, 3, {0, 200, ITEM_PVP_UNLOCK_COUNT - 1}, 13};
  data.item[1]              = {0, 0, 1, {5, 0, 0}, 0};
  CArray<wchar_t> code;
  ASSERT_TRUE(AcctTemplateEquipToCode(data, &code));
  ASSERT_TRUE(EquipFrom(code.Ptr(), &back));
  EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0);
  // Dye colour 1 spoils the whole code; so does an index out of the tables.
  auto item = [](uint32_t pvp, uint32_t dye, uint32_t unlock) {
    // One item in slot 2 with one unlock. Written field by field, it can hold values that a valid
    // record would not.
    return CodeOf({{4, 15}, {4, 0}, {4, 9}, {4, 9}, {3, 1}, {3, 2}, {9, pvp}, {2, 1}, {4, dye}, {9, unlock}});
  };
  EXPECT_TRUE(EquipFrom(item(339, 0, 389), &back));
  EXPECT_FALSE(EquipFrom(item(339, 1, 389), &back));
  EXPECT_FALSE(EquipFrom(item(339, 14, 389), &back));
  // 9 bits hold up to 511, so 340 and 390 are read back unharmed and only the check against the
  // table sizes can refuse them.
  EXPECT_FALSE(EquipFrom(item(340, 0, 389), &back));
  EXPECT_FALSE(EquipFrom(item(339, 0, 390), &back));
  EXPECT_EQ(Classify(item(339, 1, 0)), (uint32_t)ACCOUNT_TEMPLATE_KIND_INVALID);
  // A code cut short of its last unlock id overruns.
  std::wstring whole = item(1, 0, 1);
  // The code has 46 bits in 8 characters. Cutting one leaves 42 bits, which still fill 6 bytes,
  // enough for the reader; cutting two leaves 36 bits in 5 bytes, so the last id runs past the 40
  // bits there.
  EXPECT_FALSE(EquipFrom(whole.substr(0, whole.size() - 2), &back));
}

TEST(AcctTemplate, TrailingTextAndWideCharactersEndTheCode) {
  AccountTemplateDataSkill data{}, back;
  data.profPrimary = 4;
  std::wstring code = SkillCode(data);
  EXPECT_TRUE(SkillsFrom(code + L" is my build", &back));
  // The literal is in two parts because a hex escape would otherwise take in the letters A to F
  // that follow.
  EXPECT_TRUE(SkillsFrom(code + L"\x00C4" L"ABCDEFGH", &back));
  // A wide unit above 0x7F is not narrowed into an alphabet character.
  std::wstring spoiled = code;
  // Adding 0x100 keeps the low byte, so a plain cast to char would give the old character and the
  // code would pass. Ending there leaves just three characters, far too few for a skill record.
  spoiled[3]           = (wchar_t)(0x100 + spoiled[3]);
  EXPECT_FALSE(SkillsFrom(spoiled, &back));
}

// A character's build can hold 12 attributes, the code only 11: such a record
// is refused with a logged error, not an assertion.
TEST(AcctTemplate, TwelveAttributesAreRefusedNotAsserted) {
  AccountTemplateDataSkill data{};
  data.profPrimary = 1;
  data.attribCount = 12;
  // The capture has to exist before the call whose log line it is to catch.
  LogCapture log;
  CArray<wchar_t> code;
  EXPECT_FALSE(AcctTemplateSkillsToCode(data, &code));
  EXPECT_EQ(code.Count(), 0u);
  EXPECT_TRUE(log.Has("12 attributes"));
  CArray<uint8_t> bytes;
  BitWriterRec writer;
  BitWriterInit(&writer, &bytes);
  // 15 still fits a 4-bit count but lies beyond the 12 entries of attrib, so the refusal must come
  // before the attributes are read.
  data.attribCount = 15;
  EXPECT_FALSE(AcctTemplateEncodeSkillFields(&writer, data));
  data.attribCount = 11;
  EXPECT_TRUE(AcctTemplateEncodeSkillFields(&writer, data));
}

TEST(AcctTemplate, SecondaryProfessionInUse) {
  const uint32_t prof2 = FindSkill([](const ConstSkill& r) { return r.skillKind == 1 && r.profession == 2; });
  uint32_t attrib2 = CHAR_ATTRIBS;
  // The second condition ends the loop at the first match.
  for (uint32_t a = 0; a < CHAR_ATTRIBS && attrib2 == CHAR_ATTRIBS; ++a) {
    if (ConstAttribGetProfession(a) == 2)
      attrib2 = a;
  }
  AccountTemplateDataSkill data{};
  data.profPrimary   = 1;
  data.profSecondary = 2;
  EXPECT_FALSE(AcctTemplateSkillsUsesSecondary(data));
  data.skill[7] = prof2;
  EXPECT_TRUE(AcctTemplateSkillsUsesSecondary(data));
  // The skill is taken out again so that only the attribute can count as a use of the secondary
  // profession.
  data.skill[7]    = 0;
  data.attrib[0]   = attrib2;
  EXPECT_FALSE(AcctTemplateSkillsUsesSecondary(data));  // beyond attribCount
  data.attribCount = 1;
  EXPECT_TRUE(AcctTemplateSkillsUsesSecondary(data));
  data.attrib[0] = 60;  // ids above 50 are skipped
  EXPECT_FALSE(AcctTemplateSkillsUsesSecondary(data));
  AcctTemplateSkillsDropUnusedSecondary(&data);
  EXPECT_EQ(data.profSecondary, 0u);
  // The counterpart of the drop above: with a skill of profession 2 on the bar, the secondary
  // profession has to stay.
  data.profSecondary = 2;
  data.skill[2]      = prof2;
  AcctTemplateSkillsDropUnusedSecondary(&data);
  EXPECT_EQ(data.profSecondary, 2u);
}

TEST(AcctTemplate, RandomRecordsEncodeAsTheScriptDoesAndComeBack) {
  for (const TemplateRoundTrip& c : kSkillRoundTrips) {
    AccountTemplateDataSkill data;
    // The script stores each record as its plain sequence of words; the static_asserts on the
    // record sizes keep this copy in step with the struct.
    memcpy(&data, c.words, sizeof(data));
    CArray<wchar_t> code;
    ASSERT_TRUE(AcctTemplateSkillsToCode(data, &code));
    // Comparing with the script's text first matters: a mistake made alike in encoder and decoder
    // would cancel out in a round trip.
    EXPECT_EQ(Narrow(code), c.code);
    AccountTemplateDataSkill back;
    ASSERT_TRUE(SkillsFrom(Wide(c.code), &back)) << c.code;
    EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0) << c.code;
  }
  for (const TemplateRoundTrip& c : kEquipRoundTrips) {
    AccountTemplateDataEquip data;
    memcpy(&data, c.words, sizeof(data));
    CArray<wchar_t> code;
    ASSERT_TRUE(AcctTemplateEquipToCode(data, &code));
    EXPECT_EQ(Narrow(code), c.code);
    AccountTemplateDataEquip back;
    ASSERT_TRUE(EquipFrom(Wide(c.code), &back)) << c.code;
    EXPECT_EQ(memcmp(&back, &data, sizeof(data)), 0) << c.code;
  }
}

TEST(AcctTemplate, DecodersAndClassifierAgreeWithTheScript) {
  for (const TemplateDecodeCase& c : kDecodeCases) {
    std::wstring code = Wide(c.code);
    // Every code goes through the classifier and both decoders, whatever kind it is, so wrong-kind
    // input is covered as well.
    EXPECT_EQ(Classify(code), c.classify) << c.code;
    AccountTemplateDataSkill skill;
    EXPECT_EQ(SkillsFrom(code, &skill), c.skillOk) << c.code;
    // Compared after a failed decode too. The record starts uninitialised, so one that the decoder
    // left partly unwritten would show here.
    EXPECT_EQ(memcmp(&skill, c.skill, sizeof(skill)), 0) << c.code;
    AccountTemplateDataEquip equip;
    EXPECT_EQ(EquipFrom(code, &equip), c.equipOk) << c.code;
    EXPECT_EQ(memcmp(&equip, c.equip, sizeof(equip)), 0) << c.code;
  }
}

}  // namespace
