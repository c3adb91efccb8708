// Template apply checks and operations.
#include "ov/ui/game/templates/templatesapply.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// The enum is unscoped with a uint32_t base, so its values can be masked against and compared with
// the plain integers the const tables and clients return, without casts. It stays in the unnamed
// namespace, while the values callers need are in the header.
enum : uint32_t {
  SKILL_FLAG_VARIANT     = 0x400000,
  SKILL_SEALED_DECK      = 3068,
  SKILL_SEALED_DECK_BASE = 411,
  MISSION_FLAG_VARIANTS  = 0x40000,
  MISSION_KIND_GUILD_HALL = 4,
  // Bits 2 to 8, so slots 2 through 8 count as armour. Slots 0 and 1 fall outside the mask, which
  // is why an entry there never raises a profession reason in the equipment check.
  ARMOUR_SLOTS_MASK      = 0x1FC,
  PVP_CREATE_LAST        = 255,
  TEXT_ERROR_PROFESSION  = 47356,
  TEXT_ERROR_BOTH        = 47353,
  TEXT_ERROR_ROLEPLAY    = 47354,
  TEXT_ERROR_PVP         = 47355,
  TEXT_ERROR_SECONDARY   = 47352,
  TEXT_TYPE_SKILLS       = 54246,
  TEXT_TYPE_EQUIPMENT    = 54245,
  TEXT_LITERAL           = 8,
};

// The profession goes straight to the table lookup, so callers must bring it below
// CHAR_PROFESSIONS first. TemplatesCanApplyErrorText does so by refusing out-of-range template
// professions and by replacing an out-of-range target profession with 0.
const wchar_t* ProfessionName(uint32_t profession) { return TextEncode(ConstCharGetProfessionName(profession)); }

}  // namespace

bool TemplatesSkillsCanApply(uint32_t targetAgent, const AccountTemplateDataSkill& templateData, uint32_t* errorFlags) {
  uint32_t local;
  // With a local to fall back on, the code below can write through flags without testing for null,
  // and a caller that wants just the yes or no may pass nullptr.
  uint32_t* flags = errorFlags ? errorFlags : &local;
  *flags = 0;
  if (MissionCliIsObserver()) {
    *flags = TEMPLATES_ERROR_LOCATION;
    return false;
  }
  // This returns false while the flags stay 0, so a caller must go by the return value and not
  // read zero flags as a fit.
  if (!targetAgent) {
    LogMsg(2, "Templates: no agent to check a skill template for");
    return false;
  }
  // From here on reasons are added with OR and the function runs to its end, so one call can
  // report several. A player outside an outpost with a closed, untaken secondary gets 0xF.
  if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
    *flags |= TEMPLATES_ERROR_LOCATION;
  if (CharCliGetPrimaryProfession(targetAgent) != templateData.profPrimary)
    *flags |= TEMPLATES_ERROR_PROFESSION;
  // A hero skips this whole block, as does a template that names a secondary profession without
  // using it. For them location and primary profession decide alone.
  if (AcctTemplateSkillsUsesSecondary(templateData) && targetAgent == CharCliAgentGetControlled()) {
    // The range test keeps an unknown profession out of the table lookup. The value 32 stands for
    // no chapter and gives an empty bit on the next line, where shifting a 32-bit value by 32
    // would be undefined. An empty bit matches neither mask, so such a secondary counts as closed
    // for both kinds of play.
    const uint32_t chapter = templateData.profSecondary < CHAR_PROFESSIONS
                                 ? ConstCharGetProfessionChapter(templateData.profSecondary)
                                 : 32;
    const uint32_t bit = chapter < 32 ? 1u << chapter : 0;
    const bool pvpOpen = (MissionCliGetPvpChapterMask() & bit) != 0;
    const bool roleplayOpen = (MissionCliGetChapterMask() & bit) != 0;
    const bool pvp = CharCliIsPvpCharacter() != 0;
    // The character's own kind of play decides whether there is a reason at all, and then both
    // closed kinds are named. A roleplaying character with just the PvP side open gets 0x4, with
    // both closed 0xC. A PvP character whose PvP side is open gets nothing, even when the roleplay
    // side is closed.
    if ((pvp && !pvpOpen) || (!pvp && !roleplayOpen)) {
      if (!pvpOpen)
        *flags |= TEMPLATES_ERROR_CHAPTER_PVP;
      if (!roleplayOpen)
        *flags |= TEMPLATES_ERROR_CHAPTER_ROLEPLAY;
    }
    if (!CharCliHasProfession(targetAgent, templateData.profSecondary))
      *flags |= TEMPLATES_ERROR_SECONDARY_LOCKED;
  }
  return *flags == 0;
}

bool TemplatesEquipmentCanApply(uint32_t targetAgent, const AccountTemplateDataEquip& templateData,
                                uint32_t* errorFlags, uint32_t* profession) {
  uint32_t local;
  uint32_t* flags = errorFlags ? errorFlags : &local;
  *flags = 0;
  if (MissionCliIsObserver()) {
    *flags = TEMPLATES_ERROR_LOCATION;
    return false;
  }
  if (!targetAgent) {
    LogMsg(2, "Templates: no agent to check an equipment template for");
    return false;
  }
  // Equipment templates are for PvP characters and heroes.
  if (targetAgent == CharCliAgentGetControlled() && !CharCliIsPvpCharacter())
    return false;
  // Set after the early returns, which is what leaves *profession untouched for them. From here it
  // holds the "any" value until an armour entry names a real profession.
  if (profession)
    *profession = TEMPLATES_PROFESSION_ANY;
  if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
    *flags |= TEMPLATES_ERROR_LOCATION;
  const uint32_t primary = CharCliGetPrimaryProfession(targetAgent);
  const uint32_t count = templateData.itemCount < 7 ? templateData.itemCount : 7;
  // The flag accumulates while *profession is overwritten, so the two can disagree. With primary
  // 5, armour of profession 7 followed by armour of 5 leaves the flag 0x10 set and *profession at
  // 5. A row for any profession changes neither of them.
  auto meet = [&](uint32_t prof) {
    if (prof == TEMPLATES_PROFESSION_ANY)
      return;
    if (profession)
      *profession = prof;
    if (prof != primary)
      *flags |= TEMPLATES_ERROR_PROFESSION;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const AccountTemplateEquipItem& e = templateData.item[i];
    // The range test must stand first, because it keeps the shift within the width of the integer
    // when a record carries a wild slot number.
    if (e.slot >= ITEM_EQUIP_SLOTS || !((1u << e.slot) & ARMOUR_SLOTS_MASK))
      continue;
    // An entry with an item index is judged by that item alone. Its upgrades are not looked at,
    // even when the index has no row in the table.
    if (e.pvpItemIndex) {
      if (const ConstItemPvpItem* row = ConstItemPvpFindItem(e.pvpItemIndex))
        meet(row->profession);
      continue;
    }
    const uint32_t upgrades = e.unlockCount < ITEM_UPGRADE_SLOTS ? e.unlockCount : ITEM_UPGRADE_SLOTS;
    // Walking from the last upgrade to the first makes the first one the last to write
    // *profession. The loop tests u before decrementing it, so the unsigned counter ends cleanly
    // at zero and an entry without upgrades is passed over.
    for (uint32_t u = upgrades; u-- > 0;) {
      if (const ConstItemPvpUnlock* row = ConstItemPvpFindUnlock(e.unlockId[u]))
        meet(row->profession);
    }
  }
  return *flags == 0;
}

bool TemplatesSkillsApply(uint32_t targetAgent, const AccountTemplateDataSkill& templateData) {
  uint32_t flags = 0;
  if (!TemplatesSkillsCanApply(targetAgent, templateData, &flags)) {
    LogMsg(1, "Templates: the skill template no longer fits agent %u (reasons 0x%x): nothing sent", targetAgent,
           flags);
    return false;
  }
  // The secondary profession is requested ahead of the attributes and skills that may belong to
  // it. When the template does not use its secondary, no request goes out and the target keeps the
  // one it has.
  if (AcctTemplateSkillsUsesSecondary(templateData))
    CharCliTemplateRequest63(targetAgent, templateData.profSecondary);
  const uint32_t count = templateData.attribCount < 12 ? templateData.attribCount : 12;
  CharCliAttribSendSet(targetAgent, count, templateData.attrib, templateData.attribValue);
  // All eight slots are sent, zeros included, so a template with empty slots empties them on the
  // target too.
  CharCliSetSkillBar(targetAgent, 8, templateData.skill);
  return true;
}

bool TemplatesEquipmentApply(uint32_t targetAgent, const AccountTemplateDataEquip& templateData) {
  uint32_t flags = 0;
  if (!TemplatesEquipmentCanApply(targetAgent, templateData, &flags, nullptr)) {
    LogMsg(1, "Templates: the equipment template no longer fits agent %u (reasons 0x%x): nothing sent", targetAgent,
           flags);
    return false;
  }
  const bool controlled = targetAgent == CharCliAgentGetControlled();
  // The item client knows the worn items by the inventory's id (a hero's is
  // not its agent's); an agent without one has nothing to create into.
  const uint32_t inventory = GmItemGetAgentBag(targetAgent);
  if (!inventory) {
    LogMsg(1, "Templates: agent %u has no inventory: the equipment template is not applied", targetAgent);
    return false;
  }
  const uint32_t count = templateData.itemCount < 7 ? templateData.itemCount : 7;
  for (uint32_t i = 0; i < count; ++i) {
    const AccountTemplateEquipItem& e = templateData.item[i];
    if (e.slot >= ITEM_EQUIP_SLOTS)
      continue;
    uint32_t visible = 0;
    const uint32_t item = ItemCliGetEquippedItem(inventory, e.slot, &visible);
    // An empty slot passes straight on to the create step. A worn item whose data cannot be found
    // is treated like ordinary equipment and left alone.
    if (item) {
      const ItemCliData* data = ItemCliGetData(item);
      // Ordinary equipment is never replaced.
      if (!data || !(data->flags & ITEM_FLAG_PVP))
        continue;
    }
    uint32_t index = e.pvpItemIndex;
    // Without an item in the template, the controlled character's worn PvP item lends its own
    // index, so it is created again with the template's upgrades and dye. If the worn item has
    // index 77 and the entry has 0, the request carries 77.
    if (!index && item && controlled)
      index = ItemCliGetPvpItemIndex(item);
    // Nothing to create for the controlled character when neither the template nor the worn item
    // gives an index. A hero's zero index goes out as it is.
    if (controlled && !index)
      continue;
    const uint32_t upgrades = e.unlockCount < ITEM_UPGRADE_SLOTS ? e.unlockCount : ITEM_UPGRADE_SLOTS;
    ItemCliPvpItemCreate(inventory, index, upgrades, e.unlockId, e.dyeColor, e.slot, PVP_CREATE_LAST);
  }
  return true;
}

// One text is chosen when several flags are set, in the order primary profession, chapter, locked
// secondary. So 0x11 gives 47356, and 0xF gives 47353 although the secondary is locked as well.
uint32_t TemplatesErrorTextId(uint32_t errorFlags) {
  if (errorFlags & TEMPLATES_ERROR_PROFESSION)
    return TEXT_ERROR_PROFESSION;
  // The two chapter bits are cut out first so that the equality tests below still match when the
  // location or locked bit is also set.
  const uint32_t chapter = errorFlags & (TEMPLATES_ERROR_CHAPTER_ROLEPLAY | TEMPLATES_ERROR_CHAPTER_PVP);
  if (chapter == (TEMPLATES_ERROR_CHAPTER_ROLEPLAY | TEMPLATES_ERROR_CHAPTER_PVP))
    return TEXT_ERROR_BOTH;
  if (chapter == TEMPLATES_ERROR_CHAPTER_ROLEPLAY)
    return TEXT_ERROR_ROLEPLAY;
  if (chapter == TEMPLATES_ERROR_CHAPTER_PVP)
    return TEXT_ERROR_PVP;
  if (errorFlags & TEMPLATES_ERROR_SECONDARY_LOCKED)
    return TEXT_ERROR_SECONDARY;
  return 0;
}

const wchar_t* TemplatesCanApplyErrorText(uint32_t targetAgent, uint32_t errorFlags, uint32_t templatePrimaryProfession,
                                          uint32_t templateSecondaryProfession) {
  // Both professions are checked even if the chosen text would use just one, since either may
  // reach ProfessionName below.
  if (templatePrimaryProfession >= CHAR_PROFESSIONS || templateSecondaryProfession >= CHAR_PROFESSIONS) {
    LogMsg(2, "Templates: professions %u/%u out of range: no text", templatePrimaryProfession,
           templateSecondaryProfession);
    return nullptr;
  }
  const uint32_t textId = TemplatesErrorTextId(errorFlags);
  if (!textId)
    return nullptr;
  if (textId == TEXT_ERROR_PROFESSION) {
    const uint32_t targetPrimary = CharCliGetPrimaryProfession(targetAgent);
    const wchar_t* name = CharCliGetCharacterName(targetAgent);
    const wchar_t* primary = ProfessionName(templatePrimaryProfession);
    // The target's profession comes from the character client and not from the caller's checked
    // arguments, so it is bounded separately, with 0 as the fallback.
    const wchar_t* own = ProfessionName(targetPrimary < CHAR_PROFESSIONS ? targetPrimary : 0);
    // The segments are the template's primary, the target's own primary and the target's name, in
    // that order. A missing name becomes an empty literal text, so the third segment is still
    // filled.
    return TextEncodeF(textId, TEXT_PARAM_SEG1, primary, TEXT_PARAM_SEG1 + 1, own, TEXT_PARAM_SEG1 + 2,
                       name ? name : TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"", 0), 0);
  }
  // The secondary profession's reasons concern the controlled agent only.
  if (targetAgent != CharCliAgentGetControlled() || !templateSecondaryProfession)
    return nullptr;
  const wchar_t* secondary = ProfessionName(templateSecondaryProfession);
  // This text takes the profession alone. The three ids left after it are the chapter ones, and
  // they take the chapter's name as a second segment.
  if (textId == TEXT_ERROR_SECONDARY)
    return TextEncodeF(textId, TEXT_PARAM_SEG1, secondary, 0);
  const wchar_t* chapter = TextEncode(ConstChapterGetName(ConstCharGetProfessionChapter(templateSecondaryProfession)));
  return TextEncodeF(textId, TEXT_PARAM_SEG1, secondary, TEXT_PARAM_SEG1 + 1, chapter, 0);
}

const wchar_t* TemplatesTypeText(uint32_t store, uint32_t templateType) {
  ASSERTMSG(store == ACCOUNT_TEMPLATE_STORE_LOCAL, "store == ACCOUNT_TEMPLATE_STORE_LOCAL");
  switch (templateType) {
    case ACCOUNT_TEMPLATE_TYPE_SKILL:
      return TextEncode(TEXT_TYPE_SKILLS);
    case ACCOUNT_TEMPLATE_TYPE_EQUIP:
      return TextEncode(TEXT_TYPE_EQUIPMENT);
    default:
      ASSERTMSG(false, "No valid case for switch variable");
      return nullptr;
  }
}

void TemplatesSkillsFromAgent(uint32_t agent, AccountTemplateDataSkill* templateData) {
  *templateData = {};
  const uint32_t primary = CharCliGetPrimaryProfession(agent);
  const uint32_t secondary = CharCliGetSecondaryProfession(agent);
  templateData->profPrimary = primary < CHAR_PROFESSIONS ? primary : 0;
  templateData->profSecondary = secondary < CHAR_PROFESSIONS ? secondary : 0;
  // The cursor of the enumeration: it is handed back to CharCliEnumAttribs on each turn until that
  // returns null.
  uint32_t index = 0;
  uint32_t dropped = 0;
  while (const CharCliAttribRecord* r = CharCliEnumAttribs(agent, &index)) {
    // Unranked attributes are passed over before the limit is tested, so they neither use up one
    // of the eleven places nor count as dropped.
    if (r->value < 1)
      continue;
    // A code carries at most 11 attributes: the encoder refuses more.
    if (templateData->attribCount >= TEMPLATES_CODE_ATTRIBS) {
      ++dropped;
      continue;
    }
    if (r->attrib >= CHAR_ATTRIBS) {
      LogMsg(2, "Templates: agent %u's attribute %u is none; left out", agent, r->attrib);
      continue;
    }
    // A code holds ranks up to 12.
    if (r->value > (int32_t)CHAR_ATTRIB_MAX_BASE)
      LogMsg(1, "Templates: agent %u's attribute %u at %d kept at %u", agent, r->attrib, r->value,
             (uint32_t)CHAR_ATTRIB_MAX_BASE);
    templateData->attrib[templateData->attribCount] = r->attrib;
    templateData->attribValue[templateData->attribCount] =
        r->value > (int32_t)CHAR_ATTRIB_MAX_BASE ? (uint32_t)CHAR_ATTRIB_MAX_BASE : (uint32_t)r->value;
    ++templateData->attribCount;
  }
  if (dropped)
    LogMsg(1, "Templates: agent %u has %u more ranked attributes than a template holds; left out", agent, dropped);
  // Each slot is written by its own index, so counting down does not change the result. An unknown
  // skill becomes 0 before it reaches TemplatesSkillStoredForm.
  for (uint32_t k = 8; k-- > 0;) {
    uint32_t skill = 0, copy = 0;
    CharCliGetHotKeySkill(agent, k, &skill, &copy);
    if (skill >= SKILLS) {
      LogMsg(2, "Templates: agent %u's skill %u in slot %u is none; left out", agent, skill, k);
      skill = 0;
    }
    templateData->skill[k] = TemplatesSkillStoredForm(skill);
  }
  // This has to come last, because whether the secondary is used depends on the attributes and
  // skills stored above.
  AcctTemplateSkillsDropUnusedSecondary(templateData);
}

uint32_t TemplatesSkillStoredForm(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (row && (row->flags & SKILL_FLAG_VARIANT) && row->relatedSkill < SKILLS)
    skill = row->relatedSkill;
  // Tested on the result of the step above, so a variant that belongs to 3068 would also end as
  // 411. A skill without a row in the table passes through unchanged.
  if (skill == SKILL_SEALED_DECK)
    skill = SKILL_SEALED_DECK_BASE;
  return skill;
}

uint32_t TemplatesSkillShownForm(uint32_t skill, bool variantMap, bool sealedDeckMap) {
  if (!variantMap)
    return skill;
  const ConstSkill* row = ConstSkillFind(skill);
  // The mirror of the stored form: relatedSkill is followed from a skill without the variant flag.
  // A skill that already is a variant stays as it is, so it is not turned back.
  if (row && !(row->flags & SKILL_FLAG_VARIANT) && row->relatedSkill < SKILLS)
    skill = row->relatedSkill;
  if (skill == SKILL_SEALED_DECK_BASE && sealedDeckMap)
    skill = SKILL_SEALED_DECK;
  return skill;
}

bool TemplatesMapShowsVariants() {
  return (MissionCliGetMissionFlags() & MISSION_FLAG_VARIANTS) || MissionCliGetMissionKind() == MISSION_KIND_GUILD_HALL;
}

bool TemplatesMapIsSealedDeck() { return ConstSealedDeckIsMission(MissionCliGetMissionId()); }

uint32_t TemplatesAttribLineOrder(const AccountTemplateDataSkill& templateData, uint32_t order[12]) {
  const uint32_t count = templateData.attribCount < 12 ? templateData.attribCount : 12;
  uint32_t sorted[12];
  for (uint32_t i = 0; i < count; ++i)
    sorted[i] = i;
  // Highest points first; exchanging only on strictly fewer points keeps ties in order.
  for (uint32_t pass = 0; pass + 1 < count; ++pass) {
    // After each pass the lowest remaining value has sunk to the end, so the range shrinks by one.
    // The bounds add 1 on the left instead of subtracting from count, which would wrap around for
    // an empty template.
    for (uint32_t i = 0; i + 1 < count - pass; ++i) {
      if (templateData.attribValue[sorted[i]] < templateData.attribValue[sorted[i + 1]]) {
        const uint32_t t = sorted[i];
        sorted[i] = sorted[i + 1];
        sorted[i + 1] = t;
      }
    }
  }
  // Reading the sorted list backwards also reverses ties. Values 3, 12, 3 sort to the indices 1,
  // 0, 2 and come out as 2, 0, 1. Entries of order from count on are left unwritten.
  for (uint32_t i = 0; i < count; ++i)
    order[i] = sorted[count - 1 - i];
  return count;
}

void TemplatesLinkText(const wchar_t* name, const wchar_t* code, CArray<wchar_t>* link) {
  link->Clear();
  link->Add(L'[');
  for (const wchar_t* p = name ? name : L""; *p; ++p) {
    if (*p != L';' && *p != L'[' && *p != L']')
      link->Add(*p);
  }
  link->Add(L';');
  // The code is copied without filtering, unlike the name, so it must not contain the tag's
  // characters itself.
  for (const wchar_t* p = code ? code : L""; *p; ++p)
    link->Add(*p);
  link->Add(L']');
  // The terminator is an element of the array, so the array's count is one more than the number of
  // characters in the link.
  link->Add(L'\0');
}
