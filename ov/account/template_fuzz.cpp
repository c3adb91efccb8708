// Random text into every template decoder and the classifier: none may
// assert, read past its buffers or accept a record out of the tables' ranges.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ov/account/acctemplate.h"
#include "ov/const/const.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Units of one byte, and pairs as wide units (some above 0x7F).
  std::wstring narrow, wide;
  for (size_t i = 0; i < size; ++i)
    narrow += (wchar_t)(data[i] ? data[i] : 'A');
  for (size_t i = 0; i + 1 < size; i += 2)
    wide += (wchar_t)((data[i] | data[i + 1] << 8) ? (data[i] | data[i + 1] << 8) : 'A');
  for (const std::wstring* code : {&narrow, &wide}) {
    uint32_t error;
    AccountTemplateDataSkill skill;
    if (AcctTemplateSkillsFromCode(code->c_str(), &skill, &error)) {
      if (!skill.profPrimary || skill.profPrimary >= CHAR_PROFESSIONS || skill.attribCount > 11)
        abort();
      CArray<wchar_t> again;
      if (!AcctTemplateSkillsToCode(skill, &again))
        abort();
    }
    AccountTemplateDataEquip equip;
    if (AcctTemplateEquipFromCode(code->c_str(), &equip, &error)) {
      if (equip.itemCount > 7)
        abort();
      CArray<wchar_t> again;
      AcctTemplateEquipToCode(equip, &again);
    }
    std::string text(code->begin(), code->end());
    CArray<uint8_t> bytes;
    AcctTemplateBitsFromText(&bytes, text.c_str());
    BitReaderRec reader;
    BitReaderInit(&reader, bytes);
    AcctTemplateClassifyCode(&reader, &skill, &equip);
  }
  return 0;
}
