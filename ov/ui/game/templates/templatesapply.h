#pragma once
// What the template windows share: whether a skill or equipment template can
// be applied to an agent (the controlled character or a hero), the reasons
// when not and their text, applying it through the character and item
// clients' requests, a skill template from an agent's current build, and
// the small rules of showing and linking templates. No state of its own.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/account/acctemplate.h"

enum : uint32_t {
  TEMPLATES_ERROR_LOCATION         = 0x1,   // observing, or not in an outpost
  TEMPLATES_ERROR_SECONDARY_LOCKED = 0x2,   // the target may not take the secondary profession
  TEMPLATES_ERROR_CHAPTER_ROLEPLAY = 0x4,   // the secondary's chapter is not open for roleplaying
  TEMPLATES_ERROR_CHAPTER_PVP      = 0x8,   // the secondary's chapter is not open for PvP
  TEMPLATES_ERROR_PROFESSION       = 0x10,  // another primary profession (skills) or armour of another one
  TEMPLATES_PROFESSION_ANY         = 11,
  // The most attributes a code carries.
  TEMPLATES_CODE_ATTRIBS           = 11,
  // The chat input takes a link only within this many characters.
  TEMPLATES_LINK_CHARS             = 120,
};

// The checks: true when the template can be applied; *errorFlags (optional)
// is cleared first and gets every reason. A zero target (no controlled
// agent yet) cannot take a template: false with no flag, logged.
bool TemplatesSkillsCanApply(uint32_t targetAgent, const AccountTemplateDataSkill& templateData, uint32_t* errorFlags);
// *profession (optional) gets the last profession met among the checked
// armour entries, TEMPLATES_PROFESSION_ANY when none; it is left untouched
// when the check stops early (observing, a roleplaying character).
bool TemplatesEquipmentCanApply(uint32_t targetAgent, const AccountTemplateDataEquip& templateData,
                                uint32_t* errorFlags, uint32_t* profession);
// The operations check again (the window enabled its button earlier; the
// profession, map or hero may have changed since) and send nothing when the
// check fails, logged. They answer whether they sent the requests.
bool TemplatesSkillsApply(uint32_t targetAgent, const AccountTemplateDataSkill& templateData);
bool TemplatesEquipmentApply(uint32_t targetAgent, const AccountTemplateDataEquip& templateData);

// The text id explaining the flags (0: none; only 0x1 has no text).
uint32_t       TemplatesErrorTextId(uint32_t errorFlags);
// The coded explanation, or null when there is none.
const wchar_t* TemplatesCanApplyErrorText(uint32_t targetAgent, uint32_t errorFlags, uint32_t templatePrimaryProfession,
                                          uint32_t templateSecondaryProfession);
// The coded word naming a kind of template (store 0, type 0 or 1).
const wchar_t* TemplatesTypeText(uint32_t store, uint32_t templateType);

// The agent's current build: professions, the ranked attributes in the
// character client's order (at most the 11 a code carries, the rest
// logged and left out), the skill bar in stored form, an unused secondary
// profession cleared.
void TemplatesSkillsFromAgent(uint32_t agent, AccountTemplateDataSkill* templateData);

// A template never holds a skill variant: a variant is stored as the skill
// it belongs to, and skill 3068 as 411.
uint32_t TemplatesSkillStoredForm(uint32_t skill);
// In a map that shows variants (mission flag 0x40000 or mission kind 4) a
// skill is shown as its variant, and 411 as 3068 on a sealed-deck map.
uint32_t TemplatesSkillShownForm(uint32_t skill, bool variantMap, bool sealedDeckMap);
// Whether the current map shows skill variants, and whether it is a sealed-deck map.
bool     TemplatesMapShowsVariants();
bool     TemplatesMapIsSealedDeck();

// The order in which the attribute lines are written: the attributes
// sorted by points, highest first (ties keep their order), written from the
// lowest up. Answers the count (at most 12).
uint32_t TemplatesAttribLineOrder(const AccountTemplateDataSkill& templateData, uint32_t order[12]);

// The chat link "[name;code]". The chat reads ';', '[' and ']' as the
// tag's own characters, so they are left out of the name. Terminated.
void TemplatesLinkText(const wchar_t* name, const wchar_t* code, CArray<wchar_t>* link);
