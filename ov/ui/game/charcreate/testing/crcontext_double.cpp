/*
 * Holds the wizard's choices in one global state and answers the context's queries from it,
 * whatever context pointer is passed in. A setter records its call, stores the value and only then
 * broadcasts, so a frame handling the message already reads the new choice. A profession request
 * is only recorded; the choice changes when the test calls ConfirmProfession.
 */
#include "ov/ui/game/charcreate/testing/crcontext_double.h"

#include "ov/const/const.h"

struct CrContext {
  int unused;
};

namespace CrContextDouble {

namespace {
CrContext s_context;
void      Record(const char* what, uint32_t value) { S().calls.push_back(what + (" " + std::to_string(value))); }
}  // namespace

State& S() {
  static State s;
  return s;
}
void       Reset() { S() = State{}; }
CrContext* Context() { return &s_context; }

void ConfirmProfession(uint32_t profession) {
  S().profession = profession;
  FrameBroadcastMessage(CR_MSG_PROFESSION_CHANGED, nullptr, nullptr);
  FrameBroadcastMessage(CR_MSG_APPEARANCE_CHANGED, (void*)(uintptr_t)CHAR_APPEARANCE_PROFESSION, nullptr);
}

}  // namespace CrContextDouble

using CrContextDouble::S;

bool     CrContextIsPvp(const CrContext*) { return S().pvp; }
uint32_t CrContextGetChapter(const CrContext*) { return S().chapter; }
uint32_t CrContextGetRace(const CrContext*) { return S().race; }
uint32_t CrContextGetSex(const CrContext*) { return S().sex; }
uint32_t CrContextGetProfession(const CrContext*) { return S().profession; }
uint32_t CrContextGetSlotColor(const CrContext*, uint32_t) { return S().slotColor; }
uint32_t CrContextGetAppearanceForSex(const CrContext*, uint32_t sex) { return S().appearance[sex & 1]; }

void CrContextSetChapter(CrContext*, uint32_t chapter) {
  CrContextDouble::Record("chapter", chapter);
  S().chapter = chapter;
  // Chapter 3 selects race 2. Chapter 0 must leave the race alone, since 0 - 1 would wrap to a
  // huge unsigned value.
  if (chapter)
    S().race = chapter - 1;
  FrameBroadcastMessage(CR_MSG_CHAPTER_CHANGED, (void*)(uintptr_t)chapter, nullptr);
}

void CrContextSetSex(CrContext*, uint32_t sex) {
  CrContextDouble::Record("sex", sex);
  // The call is already recorded by now, so choosing the same sex again shows up in the calls but
  // broadcasts nothing.
  if (sex == S().sex)
    return;
  S().sex = sex;
  FrameBroadcastMessage(CR_MSG_SEX_CHANGED, nullptr, nullptr);
}

bool CrContextIsProfessionAllowed(const CrContext*, uint32_t profession) {
  const uint32_t chapter = ConstCharGetProfessionChapter(profession);
  return chapter == 0 || chapter == S().chapter;
}

void CrContextRequestProfession(CrContext*, uint32_t profession) { CrContextDouble::Record("profession", profession); }

void CrContextSetNameValid(CrContext*, bool valid) { CrContextDouble::Record("name", valid ? 1 : 0); }
