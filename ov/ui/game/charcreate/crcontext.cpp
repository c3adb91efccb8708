// The character-creation context: the player's choices, mirrored onto the
// server's creation character one request at a time.
#include "ov/ui/game/charcreate/crcontext.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/charcreate/crcontextint.h"
#include "ov/ui/uiicon.h"

namespace {

enum : uint32_t {
  PREF_FLAG_CHAR_CREATE_A = 13,
  PREF_FLAG_CHAR_CREATE_PVP = 14,
  PREF_FLAG_CHAR_CREATE_C = 15,
  PREF_FLAG_CHAR_CREATE_D = 16,
  CHAPTER_4 = 4,
  MUSIC_MODE_PROFESSION = 4,
  // Composite kinds of faces and hair styles, for sex 0 and sex 1.
  COMPOSITE_FACE_SEX0 = 11,
  COMPOSITE_FACE_SEX1 = 10,
  COMPOSITE_HAIR_STYLE_SEX0 = 13,
  COMPOSITE_HAIR_STYLE_SEX1 = 12,
  // Times start this far back, so that the first request goes out at once.
  LONG_AGO_MS = 0x40000000,
};

// Maps a colour slot of this module to an equipment slot. The entries with CR_EQUIP_SLOT_NONE have
// no equipment behind them, so they must be filtered out before the value reaches an item call.
const uint32_t kSlotEquip[EQUIPMENT_SLOTS] = {4, 2, 3, 6, 5, 0, 1, CR_EQUIP_SLOT_NONE, CR_EQUIP_SLOT_NONE};

// The second music variable while the profession page is shown.
const uint32_t kProfessionMusic[CR_PROFESSIONS] = {0,          0xBD8403A2, 0xBFC032E8, 0x84342CB6,
                                                   0x4362D1C8, 0xC7B94686, 0x57339EEC, 0xA068CDB1,
                                                   0xD22A5138, 0xBD6A64DC, 0xBEC4444D};

// Profession 0 counts as no profession, although the tables indexed by profession still have a row
// for it.
bool IsProfession(uint32_t profession) { return profession >= 1 && profession < CR_PROFESSIONS; }

// Elapsed time on the wrapping millisecond clock.
uint32_t Since(uint32_t then) { return TimeGetMs() - then; }

void Broadcast(uint32_t msg) { FrameBroadcastMessage(msg, nullptr, nullptr); }

// Receivers get a pointer to this function's own copy of the value, so it is valid only until the
// broadcast returns.
void Broadcast(uint32_t msg, uint32_t value) { FrameBroadcastMessage(msg, &value, nullptr); }

// The word is picked by the current race, sex and profession. A reference taken before one of
// these changes keeps pointing at the old combination.
uint32_t& CurrentWord(CrContext* ctx) { return ctx->m_appearance[ctx->m_race][ctx->m_sex][ctx->m_profession]; }

// Announces CrContextCanCreate whenever it differs from what was announced
// last, whatever changed it.
void SyncCanCreate(CrContext* ctx) {
  const bool canCreate = CrContextCanCreate(ctx);
  if (canCreate == ctx->m_canCreateShown)
    return;
  // Stored before the broadcast, so that a listener which leads back here does not cause the same
  // change to be announced twice. The message carries no value; listeners have to ask
  // CrContextCanCreate.
  ctx->m_canCreateShown = canCreate;
  Broadcast(CR_MSG_CAN_CREATE_CHANGED);
}

// Only one request may be in flight, so callers check MayNotSend first. The time noted here is
// what CrContextTick measures the expiry against.
void BeginRequest(CrContext* ctx) {
  ASSERTMSG(!ctx->m_netRequestPending, "!m_netRequestPending");
  ctx->m_netRequestPending = true;
  ctx->m_requestTime = TimeGetMs();
  SyncCanCreate(ctx);
}

// Reached when the server's answer arrives and when CrContextTick gives up waiting. Queued changes
// are not sent from here; they go out on a later tick.
void EndRequest(CrContext* ctx) {
  ctx->m_netRequestPending = false;
  SyncCanCreate(ctx);
}

// A true result makes callers queue their change instead of sending it. After creation it stays
// true, and the tick no longer empties the queue.
bool MayNotSend(const CrContext* ctx) { return ctx->m_created || ctx->m_netRequestPending; }

void SendProfession(CrContext* ctx, uint32_t profession) {
  // The profession arrives by value, so clearing the queue here does not lose it when
  // CrContextTick passes in the queued one.
  ctx->m_queuedProfession = CR_PROFESSION_NONE;
  ctx->m_professionTime = TimeGetMs();
  BeginRequest(ctx);
  // A PvP character is requested with chapter 0, whatever chapter was chosen. The colour calls
  // that follow belong to the same pending request and do not open requests of their own.
  CharCliCreateRequest94(CrContextIsPvp(ctx) ? 0 : ctx->m_chapter, profession);
  // The new profession's starting equipment takes the chosen colours.
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
    if (kSlotEquip[slot] != CR_EQUIP_SLOT_NONE)
      ItemCliSetEquipColor(kSlotEquip[slot], ctx->m_slotColor[slot]);
}

// The slot must have an equipment slot and no request may be pending; callers check both. The bit
// in m_colorSentMask keeps the slot busy until its item is added or removed, or until the request
// expires.
void SendSlotColor(CrContext* ctx, uint32_t slot) {
  ctx->m_colorSentMask |= 1u << slot;
  ctx->m_colorTime = TimeGetMs();
  BeginRequest(ctx);
  ItemCliSetEquipColor(kSlotEquip[slot], ctx->m_slotColor[slot]);
}

void SetProfessionMusic(const CrContext* ctx) {
  SndMusicSetMode(MUSIC_MODE_PROFESSION, kProfessionMusic[ctx->m_profession]);
}

// The choices below count whose flag word has bit 0 set: how many, and the
// k-th of them. The flags are read at the choice's own index.
typedef uint32_t (*FlagsProc)(unsigned index);
// Flag words 1, 0 and 3 give a count of 2, since only bit 0 is added up.
uint32_t CandidateCount(FlagsProc flags, unsigned count) {
  uint32_t n = 0;
  for (unsigned i = 0; i < count; ++i)
    n += flags(i) & 1;
  return n;
}

// k is counted down only at entries that qualify, because the && skips the decrement for the
// others. With flag words 1, 0, 3 and k = 1, index 0 uses up the count, index 1 is passed over and
// index 2 is returned. The 0 at the end is reached only when k is not below CandidateCount, which
// the modulo in RandomAppearance rules out.
uint32_t Candidate(FlagsProc flags, unsigned count, uint32_t k) {
  for (unsigned i = 0; i < count; ++i)
    if ((flags(i) & 1) && k-- == 0)
      return i;
  return 0;
}

// A random appearance of a race, profession and sex. When any property has
// no choice (its data not downloaded yet) nothing is drawn and the word holds
// only the race, profession and sex: the creation request sends this word,
// and a bare 0 would create the character with sex 0 whatever was chosen.
// Otherwise five numbers are drawn in a fixed order.
uint32_t RandomAppearance(uint32_t race, uint32_t profession, uint32_t sex) {
  const uint32_t faces = CrAppearanceChoiceCount(race, sex, profession, CHAR_APPEARANCE_FACE);
  const uint32_t styles = CrAppearanceChoiceCount(race, sex, profession, CHAR_APPEARANCE_HAIR_STYLE);
  unsigned hairCount = 0, skinCount = 0;
  // CrContextCreate also asks for profession 0. The colour tables are not consulted for it; its
  // counts stay 0 and the early return below is taken.
  if (IsProfession(profession)) {
    ConstColorHairGetInfo(race, sex, profession, &hairCount);
    ConstColorSkinGetInfo(race, sex, profession, &skinCount);
  }
  const uint32_t hairCandidates = CandidateCount(ConstColorHairGetFlags, hairCount);
  const uint32_t skinCandidates = CandidateCount(ConstColorSkinGetFlags, skinCount);
  uint32_t word = CharCliAppearancePack(CHAR_APPEARANCE_RACE, race, 0);
  word = CharCliAppearancePack(CHAR_APPEARANCE_PROFESSION, profession, word);
  word = CharCliAppearancePack(CHAR_APPEARANCE_SEX, sex, word);
  // This also keeps the modulo operations below from dividing by zero.
  if (!faces || !styles || !hairCandidates || !skinCandidates)
    return word;

  // Each draw stands in a statement of its own, which fixes the order of the numbers. Merging them
  // into the arguments of one call would leave that order to the compiler.
  const uint32_t face = RandGet() % faces;
  const uint32_t style = RandGet() % styles;
  const uint32_t hairChoice = Candidate(ConstColorHairGetFlags, hairCount, RandGet() % hairCandidates);
  const uint32_t skinChoice = Candidate(ConstColorSkinGetFlags, skinCount, RandGet() % skinCandidates);
  // The low four bits give 0 to 15, shifted to -8 to 7. A draw of 3 becomes -5, which
  // CrContextGetAppearanceValue reads back from the stored 11.
  const int32_t bodyScale = (int32_t)(RandGet() & 15) - 8;
  word = CharCliAppearancePack(CHAR_APPEARANCE_BODY_SCALE, (uint32_t)bodyScale, word);
  // The draws are indexes into the choices of this race. CrAppearanceValue turns each into the
  // numbering that the appearance word uses across races.
  word = CharCliAppearancePack(CHAR_APPEARANCE_SKIN_COLOR,
                               CrAppearanceValue(CHAR_APPEARANCE_SKIN_COLOR, skinChoice, race, sex, profession), word);
  word = CharCliAppearancePack(CHAR_APPEARANCE_HAIR_COLOR,
                               CrAppearanceValue(CHAR_APPEARANCE_HAIR_COLOR, hairChoice, race, sex, profession), word);
  word = CharCliAppearancePack(CHAR_APPEARANCE_HAIR_STYLE,
                               CrAppearanceValue(CHAR_APPEARANCE_HAIR_STYLE, style, race, sex, profession), word);
  return CharCliAppearancePack(CHAR_APPEARANCE_FACE,
                               CrAppearanceValue(CHAR_APPEARANCE_FACE, face, race, sex, profession), word);
}

// One dye colour of the item colour table, for every slot.
uint32_t RandomItemColor() {
  uint32_t count = 0;
  // The list ends at the first entry that is 0, so 0 can also serve as the result when the list is
  // empty.
  while (ConstItemColorGetStarter(count))
    ++count;
  // Drawn even when the list is empty, so that the number of random draws does not depend on the
  // table.
  const uint32_t draw = RandGet();
  return count ? ConstItemColorGetStarter(draw % count) : 0;
}

// Whether a race, sex and profession lie within the appearance tables.
bool InTables(uint32_t race, uint32_t sex, uint32_t profession) {
  return race < CR_RACES && sex <= 1 && IsProfession(profession);
}

uint32_t FaceCount(uint32_t race, uint32_t sex, uint32_t profession) {
  // The table call takes the profession before the sex, the reverse of this function's own order.
  return ConstCharGetAppearance(CHAR_APPEARANCE_FACE, race, profession, sex);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

CrContext* CrContextCreate(FrameId pregameFrame) {
  CrContext* ctx = new CrContext{};
  ctx->m_pregameFrame = pregameFrame;
  // CREATE_STATES is one past the last valid state. The first CrContextSetState therefore differs
  // from it whatever state is set, and is announced.
  ctx->m_state = CREATE_STATES;
  PrefSetFlag(PREF_FLAG_CHAR_CREATE_A, 1);
  PrefSetFlag(PREF_FLAG_CHAR_CREATE_C, 0);
  PrefSetFlag(PREF_FLAG_CHAR_CREATE_D, 0);
  // Profession 0 is not a valid choice, so the context starts with the first one that is.
  ctx->m_profession = 1;
  ctx->m_queuedProfession = CR_PROFESSION_NONE;
  // The subtraction may wrap below zero; Since subtracts in the same unsigned arithmetic and still
  // gets the right elapsed time.
  ctx->m_professionTime = TimeGetMs() - LONG_AGO_MS;
  ctx->m_colorTime = ctx->m_professionTime;
  ctx->m_sex = RandGet() & 1;
  // Has to be done here, because CrContextSetSex returns early when the sex asked for is the one
  // already drawn.
  TextSetPlayerSex(ctx->m_sex == 1);
  // Every combination is rolled up front. Switching race, sex or profession only selects another
  // word, so going back shows the earlier look with the player's changes.
  for (uint32_t race = 0; race < CR_RACES; ++race)
    for (uint32_t sex = 0; sex < 2; ++sex)
      for (uint32_t profession = 0; profession < CR_PROFESSIONS; ++profession)
        ctx->m_appearance[race][sex][profession] = RandomAppearance(race, profession, sex);
  // Drawn once, so that all slots start in the same colour.
  const uint32_t color = RandomItemColor();
  for (uint32_t& c : ctx->m_slotColor)
    c = color;
  return ctx;
}

void CrContextDestroy(CrContext* ctx) { delete ctx; }

// ---------------------------------------------------------------------------
// Mode, state, chapter, sex.

void CrContextSetPvp(CrContext* ctx) {
  // CrContextIsPvp reads this display flag, not the preference. It is set before the state
  // changes, so that listeners to the state message already see the new mode.
  CrContextSetDisplayFlags(ctx, CR_DISPLAY_PVP);
  PrefSetFlag(PREF_FLAG_CHAR_CREATE_PVP, 1);
  CrContextSetState(ctx, CREATE_STATE_CHAPTER);
}

void CrContextSetRoleplay(CrContext* ctx) {
  CrContextClearDisplayFlags(ctx, CR_DISPLAY_PVP);
  PrefSetFlag(PREF_FLAG_CHAR_CREATE_PVP, 0);
  CrContextSetState(ctx, CREATE_STATE_CHAPTER);
}

bool CrContextIsPvp(const CrContext* ctx) { return CrContextTestDisplayFlags(ctx, CR_DISPLAY_PVP); }

uint32_t CrContextGetState(const CrContext* ctx) { return ctx->m_state; }

void CrContextSetState(CrContext* ctx, uint32_t state) {
  ASSERTMSG(state < CREATE_STATES, "state < CREATE_STATES");
  if (state == ctx->m_state)
    return;
  ctx->m_state = state;
  Broadcast(CR_MSG_STATE_CHANGED);
  // Entering the profession page starts its music after the listeners have been told. Leaving the
  // page does not stop the music here.
  if (state == CREATE_STATE_PROFESSION)
    SetProfessionMusic(ctx);
}

uint32_t CrContextGetChapter(const CrContext* ctx) { return ctx->m_chapter; }

// Chapters 1 to 3 also select the race, so chapter 2 means race 1, and ask the server for a
// matching profession. Chapter 0 means none is chosen and leaves the race as it is. m_profession
// itself does not change here but in CrContextOnProfessionChanged, once the server has answered.
void CrContextSetChapter(CrContext* ctx, uint32_t chapter) {
  ASSERTMSG(chapter != CHAPTER_4, "chapter != CHAPTER_4");
  ASSERTMSG(chapter < CHAPTER_4, "chapter < CHAPTER_4");
  ctx->m_chapter = chapter;
  if (chapter) {
    ctx->m_race = chapter - 1;
    // Must come after m_race is set, since the race selects the word that is rewritten.
    uint32_t& word = CurrentWord(ctx);
    word = CharCliAppearancePack(CHAR_APPEARANCE_RACE, ctx->m_race, word);
    // A profession tied to this chapter is kept; otherwise profession 1 is asked for.
    const uint32_t profession =
        ConstCharGetProfessionChapter(ctx->m_profession) == chapter ? ctx->m_profession : 1;
    // Unlike CrContextRequestProfession, this does not wait out the delay between changes: with no
    // request pending, the profession goes out at once.
    if (MayNotSend(ctx)) {
      ctx->m_queuedProfession = profession;
      ctx->m_professionTime = TimeGetMs();
    } else {
      SendProfession(ctx, profession);
    }
  } else {
    // Without a chapter, a profession still waiting in the queue must not be sent.
    ctx->m_queuedProfession = CR_PROFESSION_NONE;
  }
  SyncCanCreate(ctx);
  Broadcast(CR_MSG_CHAPTER_CHANGED, chapter);
}

uint32_t CrContextGetRace(const CrContext* ctx) { return ctx->m_race; }
uint32_t CrContextGetSex(const CrContext* ctx) { return ctx->m_sex; }

// Nothing is sent to the server. The change takes effect by making the words of the other sex
// current.
void CrContextSetSex(CrContext* ctx, uint32_t sex) {
  ASSERTMSG(sex <= 1, "sex <= 1");
  if (sex == ctx->m_sex)
    return;
  ctx->m_sex = sex;
  TextSetPlayerSex(sex == 1);
  Broadcast(CR_MSG_SEX_CHANGED);
}

uint32_t CrContextGetProfession(const CrContext* ctx) { return ctx->m_profession; }
FrameId  CrContextGetPregameFrame(const CrContext* ctx) { return ctx->m_pregameFrame; }

// ---------------------------------------------------------------------------
// Appearance.

uint32_t CrContextGetAppearance(const CrContext* ctx) {
  return ctx->m_appearance[ctx->m_race][ctx->m_sex][ctx->m_profession];
}

uint32_t CrContextGetAppearanceForSex(const CrContext* ctx, uint32_t sex) {
  ASSERTMSG(sex <= 1, "sex <= 1");
  return ctx->m_appearance[ctx->m_race][sex][ctx->m_profession];
}

// Body scale is a signed number of four bits, so values with bit 3 set are negative: 11 becomes 11
// - 16 = -5, while 7 stays 7.
int32_t CrContextGetAppearanceValue(const CrContext* ctx, uint32_t property) {
  const uint32_t value = CharCliAppearanceUnpack(property, CrContextGetAppearance(ctx));
  if (property == CHAR_APPEARANCE_BODY_SCALE && (value & 8))
    return (int32_t)value - 16;
  return (int32_t)value;
}

// Takes a choice index, not a stored value, except for properties that CrAppearanceValue passes
// through, such as body scale, where the signed number itself is given. Race, sex and profession
// are refused because they also select the word and have setters or requests of their own.
void CrContextSetAppearance(CrContext* ctx, uint32_t property, int32_t choice) {
  ASSERTMSG(property < CHAR_APPEARANCES, "property < CHAR_APPEARANCES");
  ASSERTMSG(property != CHAR_APPEARANCE_PROFESSION && property != CHAR_APPEARANCE_SEX &&
                property != CHAR_APPEARANCE_RACE,
            "property is a choice");
  uint32_t&      word = CurrentWord(ctx);
  const uint32_t race = CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, word);
  const uint32_t value = CrAppearanceValue(property, (uint32_t)choice, race, ctx->m_sex, ctx->m_profession);
  const uint32_t changed = CharCliAppearancePack(property, value, word);
  // Compared after packing, so that choosing the present value again is not announced.
  if (changed == word)
    return;
  word = changed;
  Broadcast(CR_MSG_APPEARANCE_CHANGED, property);
}

// Returns 0 for anything outside the tables, for profession 0 and for properties without a list of
// choices, such as body scale. Callers must expect 0 before using the count as a divisor.
uint32_t CrAppearanceChoiceCount(uint32_t race, uint32_t sex, uint32_t profession, uint32_t property) {
  if (!InTables(race, sex, profession))
    return 0;
  unsigned count = 0;
  switch (property) {
    case CHAR_APPEARANCE_FACE:
      CompositeGetIdList(sex ? COMPOSITE_FACE_SEX1 : COMPOSITE_FACE_SEX0, race, profession, &count);
      break;
    case CHAR_APPEARANCE_HAIR_STYLE:
      CompositeGetIdList(sex ? COMPOSITE_HAIR_STYLE_SEX1 : COMPOSITE_HAIR_STYLE_SEX0, race, profession, &count);
      break;
    case CHAR_APPEARANCE_HAIR_COLOR: ConstColorHairGetInfo(race, sex, profession, &count); break;
    case CHAR_APPEARANCE_SKIN_COLOR: ConstColorSkinGetInfo(race, sex, profession, &count); break;
    default: break;
  }
  return count;
}

// Turns an index among one race's choices into the value kept in the appearance word;
// CrAppearanceIndex goes the other way. Outside the tables the index comes back unchanged.
uint32_t CrAppearanceValue(uint32_t property, uint32_t choice, uint32_t race, uint32_t sex, uint32_t profession) {
  if (!InTables(race, sex, profession))
    return choice;
  switch (property) {
    case CHAR_APPEARANCE_FACE: {
      // Faces of the races are numbered one after the other.
      uint32_t value = choice;
      // If races 0 and 1 had 10 and 8 faces, choice 3 of race 2 would become 3 + 10 + 8 = 21.
      for (uint32_t r = 0; r < race; ++r)
        value += FaceCount(r, sex, profession);
      return value;
    }
    // For race 0, index and value are the same; only the other races need joining.
    case CHAR_APPEARANCE_HAIR_COLOR: return race ? ConstCharJoinHairColor(profession, choice, race) : choice;
    case CHAR_APPEARANCE_HAIR_STYLE: return race ? ConstCharJoinHairStyle(profession, sex, choice, race) : choice;
    case CHAR_APPEARANCE_SKIN_COLOR: return race ? ConstCharJoinSkinColor(profession, choice, race) : choice;
    default: return choice;
  }
}

uint32_t CrAppearanceIndex(uint32_t property, uint32_t value, uint32_t race, uint32_t sex, uint32_t profession) {
  if (!InTables(race, sex, profession))
    return value;
  switch (property) {
    case CHAR_APPEARANCE_FACE: {
      // The range the value falls in decides which race's offset is taken off. With 10, 8 and 6
      // faces, 21 lies from 18 up to 23 and gives 21 - 18 = 3. Values of race 0 and values beyond
      // the last range come back unchanged.
      const uint32_t c0 = FaceCount(0, sex, profession), c1 = FaceCount(1, sex, profession),
                     c2 = FaceCount(2, sex, profession);
      if (value >= c0 && value < c0 + c1)
        return value - c0;
      if (value >= c0 + c1 && value < c0 + c1 + c2)
        return value - c0 - c1;
      return value;
    }
    case CHAR_APPEARANCE_HAIR_COLOR:
    case CHAR_APPEARANCE_HAIR_STYLE:
    case CHAR_APPEARANCE_SKIN_COLOR: {
      if (!race)
        return value;
      const uint32_t count = ConstCharGetAppearance(property, race, profession, sex);
      // The join is undone by search: each choice is converted until one yields the value. Without
      // a match, the value itself is returned, so the result is not certain to be a valid index.
      for (uint32_t choice = 0; choice < count; ++choice)
        if (CrAppearanceValue(property, choice, race, sex, profession) == value)
          return choice;
      return value;
    }
    default: return value;
  }
}

// ---------------------------------------------------------------------------
// Profession.

bool CrContextIsProfessionAllowed(const CrContext* ctx, uint32_t profession) {
  // Chapter 0 marks a profession that is open to every chapter.
  const uint32_t chapter = ConstCharGetProfessionChapter(profession);
  return chapter == 0 || chapter == ctx->m_chapter;
}

void CrContextRequestProfession(CrContext* ctx, uint32_t profession) {
  ASSERTMSG(IsProfession(profession), "profession && profession < PROFESSIONS");
  // The delay runs from the last send or the last queued change, whichever came later. In a quick
  // run of choices only the newest is kept, and CrContextTick sends it once the player pauses.
  if (MayNotSend(ctx) || Since(ctx->m_professionTime) < CR_PROFESSION_DELAY_MS) {
    // Each change restarts the wait.
    ctx->m_queuedProfession = profession;
    ctx->m_professionTime = TimeGetMs();
  } else {
    SendProfession(ctx, profession);
  }
  SyncCanCreate(ctx);
}

void CrContextOnProfessionChanged(CrContext* ctx, uint32_t profession) {
  // The number indexes the appearance and music tables, so it has to be checked before it is
  // stored. After a refusal the request stays pending until CrContextTick gives it up.
  if (!IsProfession(profession)) {
    LogMsg(2, "CharCreate: profession %u from the server refused", profession);
    return;
  }
  ctx->m_profession = profession;
  // Listeners are told while the request still counts as pending, so a change they make in
  // response is queued rather than sent.
  Broadcast(CR_MSG_PROFESSION_CHANGED);
  Broadcast(CR_MSG_APPEARANCE_CHANGED, CHAR_APPEARANCE_PROFESSION);
  EndRequest(ctx);
  // The music depends on the profession, so it has to follow a change made while the page is
  // already open.
  if (ctx->m_state == CREATE_STATE_PROFESSION)
    SetProfessionMusic(ctx);
}

// ---------------------------------------------------------------------------
// Colour slots and equipment.

uint32_t CrSlotGetEquipSlot(uint32_t slot) {
  ASSERTMSG(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
  return kSlotEquip[slot];
}

// Returns 0 when the slot has no equipment slot or there is no inventory agent yet.
uint32_t CrSlotGetEquippedItem(uint32_t slot) {
  const uint32_t equipSlot = CrSlotGetEquipSlot(slot);
  if (equipSlot == CR_EQUIP_SLOT_NONE)
    return 0;
  const uint32_t agent = ItemCliGetInventoryAgent();
  if (!agent)
    return 0;
  // Needed only as an output for the call; the flags are not used.
  uint32_t flags = 0;
  return ItemCliGetEquippedItem(agent, equipSlot, &flags);
}

uint32_t CrContextGetSlotColor(const CrContext* ctx, uint32_t slot) {
  ASSERTMSG(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
  return ctx->m_slotColor[slot];
}

void CrContextSetSlotColor(CrContext* ctx, uint32_t slot, uint32_t color) {
  ASSERTMSG(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
  ASSERTMSG(color < ITEM_COLORS, "color < ITEM_COLORS");
  if (color == ctx->m_slotColor[slot])
    return;
  // Kept even when nothing can be sent now, because SendProfession applies the stored colours to
  // the next starting equipment.
  ctx->m_slotColor[slot] = color;
  const uint32_t bit = 1u << slot;
  // In PvP a slot with no recorded item has nothing that could be coloured. Outside PvP the
  // request is made even without a recorded item.
  if ((!ctx->m_equippedItem[slot] && CrContextIsPvp(ctx)) || kSlotEquip[slot] == CR_EQUIP_SLOT_NONE) {
    // Nothing to dye.
    ctx->m_colorQueuedMask &= ~bit;
  } else if (MayNotSend(ctx) || Since(ctx->m_colorTime) < CR_COLOR_DELAY_MS) {
    ctx->m_colorQueuedMask |= bit;
    // All slots share one timer, so changing one slot also postpones the colours already queued
    // for others.
    ctx->m_colorTime = TimeGetMs();
  } else {
    // An older queued change of this slot is replaced by the send below, which uses the new
    // colour.
    ctx->m_colorQueuedMask &= ~bit;
    SendSlotColor(ctx, slot);
  }
  SyncCanCreate(ctx);
}

bool CrContextIsSlotBusy(const CrContext* ctx, uint32_t slot) {
  ASSERTMSG(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
  // A slot is busy from the moment its colour is queued until the answer comes. With slot 3 queued
  // the mask is 8, and shifting it right by 3 leaves 1.
  return ((ctx->m_colorQueuedMask | ctx->m_colorSentMask) >> slot) & 1;
}

void CrContextOnItemAdded(CrContext* ctx, uint32_t item) {
  UiIconForgetItem(item);
  const uint32_t equipSlot = ItemCliGetEquippedSlot(item);
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
    // Slots without equipment are skipped first, so that an item can never match one through the
    // CR_EQUIP_SLOT_NONE value.
    if (kSlotEquip[slot] == CR_EQUIP_SLOT_NONE || kSlotEquip[slot] != equipSlot)
      continue;
    ctx->m_equippedItem[slot] = item;
    ctx->m_colorSentMask &= ~(1u << slot);
    Broadcast(CR_MSG_SLOT_ITEM_CHANGED, slot);
    break;
  }
  // Done even when no slot matched, so the pending request also ends for an item that this page
  // does not show.
  EndRequest(ctx);
}

void CrContextOnItemRemoved(CrContext* ctx, uint32_t item) {
  UiIconForgetItem(item);
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
    // Matched by item rather than by equipment slot. An item of 0 has to be excluded, since empty
    // slots hold 0 and the first of them would match.
    if (!item || ctx->m_equippedItem[slot] != item)
      continue;
    ctx->m_equippedItem[slot] = 0;
    ctx->m_colorSentMask &= ~(1u << slot);
    Broadcast(CR_MSG_SLOT_ITEM_CHANGED, slot);
    break;
  }
  EndRequest(ctx);
}

// ---------------------------------------------------------------------------
// Display flags, name, creation, tick.

void CrContextSetDisplayFlags(CrContext* ctx, uint32_t mask) {
  // The mask may hold several bits. Listeners hear of it only if at least one of them was not yet
  // set.
  const uint32_t flags = ctx->m_displayFlags | mask;
  if (flags == ctx->m_displayFlags)
    return;
  ctx->m_displayFlags = flags;
  Broadcast(CR_MSG_DISPLAY_FLAGS_CHANGED);
}

void CrContextClearDisplayFlags(CrContext* ctx, uint32_t mask) {
  const uint32_t flags = ctx->m_displayFlags & ~mask;
  if (flags == ctx->m_displayFlags)
    return;
  ctx->m_displayFlags = flags;
  Broadcast(CR_MSG_DISPLAY_FLAGS_CHANGED);
}

// True as soon as any one bit of the mask is set, not only when all are.
bool CrContextTestDisplayFlags(const CrContext* ctx, uint32_t mask) { return (ctx->m_displayFlags & mask) != 0; }

void CrContextSetNameValid(CrContext* ctx, bool valid) {
  ctx->m_nameValid = valid;
  SyncCanCreate(ctx);
}

// Nothing may be under way or waiting: creation is held back until the server has answered and
// both queues are empty. Colours already sent need no test of their own, as they are covered by
// the pending request. Code that changes one of these fields must call SyncCanCreate afterwards.
bool CrContextCanCreate(const CrContext* ctx) {
  return ctx->m_nameValid && !ctx->m_netRequestPending && !ctx->m_colorQueuedMask &&
         ctx->m_queuedProfession == CR_PROFESSION_NONE;
}

// From here on MayNotSend holds and CrContextTick returns at once, so no further change goes out.
void CrContextSetCreated(CrContext* ctx) { ctx->m_created = true; }

// Has to be called regularly: queued changes leave only from here, at most one request per call,
// and only here does an unanswered request expire.
void CrContextTick(CrContext* ctx) {
  if (ctx->m_created)
    return;
  if (ctx->m_netRequestPending) {
    if (Since(ctx->m_requestTime) < CR_REQUEST_EXPIRY_MS)
      return;
    // The server never answered: give the request up, so that the queue and
    // the create button do not wait for ever.
    LogMsg(2, "CharCreate: request unanswered after %u ms; given up", (unsigned)CR_REQUEST_EXPIRY_MS);
    // No answer is expected any more, so these slots would otherwise stay busy. Their colours are
    // not queued again.
    ctx->m_colorSentMask = 0;
    EndRequest(ctx);
  }
  // A profession that is due goes before any colour, since its new equipment is coloured along
  // with it. One that still has to wait does not hold up a colour that is due.
  if (ctx->m_queuedProfession != CR_PROFESSION_NONE && Since(ctx->m_professionTime) >= CR_PROFESSION_DELAY_MS) {
    SendProfession(ctx, ctx->m_queuedProfession);
  } else if (ctx->m_colorQueuedMask && Since(ctx->m_colorTime) >= CR_COLOR_DELAY_MS) {
    uint32_t slot = 0;
    // Finds the lowest queued slot; the mask is known not to be 0, so the loop ends. With bits 2
    // and 4 set, slot 2 goes now and slot 4 on a later tick.
    while (!((ctx->m_colorQueuedMask >> slot) & 1))
      ++slot;
    ctx->m_colorQueuedMask &= ~(1u << slot);
    SendSlotColor(ctx, slot);
  }
  SyncCanCreate(ctx);
}
