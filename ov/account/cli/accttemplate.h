#pragma once
// The account's template store: skill and equipment templates saved as code
// files below the user data folder ("Templates\Skills",
// "Templates\Equipment"), with their folders, by small reusable ids. Game
// thread only.

#include <cstdint>

#include "ov/account/acctemplate.h"

enum : uint32_t {
  ACCOUNT_TEMPLATE_TYPE_SKILL = 0,
  ACCOUNT_TEMPLATE_TYPE_EQUIP = 1,
  ACCOUNT_TEMPLATE_TYPES      = 2,
  ACCOUNT_TEMPLATE_STORE_LOCAL = 0,
  ACCOUNT_TEMPLATE_NAME_CHARS  = 260,
};

enum : uint32_t {
  UI_MSG_ACCOUNT_TEMPLATE_ADDED       = 0x10000002,  // data: template id
  UI_MSG_ACCOUNT_TEMPLATE_REMOVED     = 0x10000003,  // data: template id
  UI_MSG_ACCOUNT_TEMPLATE_LOADED      = 0x10000004,  // data: type
  UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN = 0x10000005,  // data: template id
};

struct AccountTemplateStore;
AccountTemplateStore* AccountTemplateStoreCreate();
void                  AccountTemplateStoreDestroy(AccountTemplateStore* store);

// Sanitises a name (or a path found on disk) into out (260 characters):
// leading blanks and dots, control characters and .*:/<>|"? dropped,
// trailing blanks removed; false when nothing is left.
bool AccountCliTemplateSanitize(const wchar_t* name, wchar_t out[ACCOUNT_TEMPLATE_NAME_CHARS]);

void        AccountCliTemplateLoad(uint32_t type);
bool        AccountCliTemplateIsReady(uint32_t type);
void        AccountCliTemplateUnload(uint32_t type);
bool        AccountCliTemplateFindDir(uint32_t type, const wchar_t* filter, uint32_t* dirId);
bool        AccountCliTemplateFindInDir(uint32_t type, const wchar_t* filter, uint32_t* templateId);
const wchar_t* AccountCliTemplateGetDirName(uint32_t dirId);
const wchar_t* AccountCliTemplateGetName(uint32_t templateId);
uint32_t    AccountCliTemplateGetStore(uint32_t templateId);
uint32_t    AccountCliTemplateGetType(uint32_t templateId);
void        AccountCliTemplateGetDirPath(uint32_t type, wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS]);
bool        AccountCliTemplateGetSkills(uint32_t templateId, AccountTemplateDataSkill* skillData, uint32_t* error);
bool        AccountCliTemplateGetEquip(uint32_t templateId, AccountTemplateDataEquip* equipData, uint32_t* error);
bool        AccountCliTemplateSaveSkills(uint32_t store, const wchar_t* name, const AccountTemplateDataSkill& skillData,
                                         uint32_t* error);
bool        AccountCliTemplateSaveEquip(uint32_t store, const wchar_t* name, const AccountTemplateDataEquip& equipData,
                                        uint32_t* error);
bool        AccountCliTemplateRename(uint32_t templateId, const wchar_t* newName, uint32_t* error);
bool        AccountCliTemplateDelete(uint32_t templateId, uint32_t* error);
uint32_t    AccountCliTemplateClassifyCode(const wchar_t* code);
bool        AccountCliTemplateSkillsToCode(const AccountTemplateDataSkill& skillData, CArray<wchar_t>* code);
bool        AccountCliTemplateSkillsFromCode(const wchar_t* code, AccountTemplateDataSkill* skillData, uint32_t* error);
bool        AccountCliTemplateEquipToCode(const AccountTemplateDataEquip& equipData, CArray<wchar_t>* code);
bool        AccountCliTemplateEquipFromCode(const wchar_t* code, AccountTemplateDataEquip* equipData, uint32_t* error);
bool        AccountCliTemplateUsesSecondary(const AccountTemplateDataSkill& skillData);
void        AccountCliTemplateDropUnusedSecondary(AccountTemplateDataSkill* skillData);
