// The creation context under random server messages (professions of any
// value, items added, removed, changed and replaced, late and repeated) and
// random player choices on a driven clock. Input: two bytes per step, an
// operation and its argument. After every step: no assertion has fired,
// CrContextCanCreate agrees with the name, the masks and the queue, the last
// CR_MSG_CAN_CREATE_CHANGED announced its value, and nothing unanswered is
// older than the expiry after a tick.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/rand.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crcontextint.h"
#include "ov/ui/game/charcreate/testing/crctx_doubles.h"

namespace {

void Check(const CrContext* ctx, bool* shown, bool ticked) {
  for (const std::string& call : CrDoubles::Calls()) {
    if (call == "Broadcast 0x20000003")
      *shown = !*shown;
    unsigned slot, color;
    if (sscanf(call.c_str(), "SetEquipColor %u %u", &slot, &color) == 2)
      ASSERT(slot < 9 && color < ITEM_COLORS);
  }
  CrDoubles::Calls().clear();
  const bool canCreate = CrContextCanCreate(ctx);
  ASSERT(canCreate == (ctx->m_nameValid && !ctx->m_netRequestPending && !ctx->m_colorQueuedMask &&
                       ctx->m_queuedProfession == CR_PROFESSION_NONE));
  ASSERT(canCreate == *shown);
  ASSERT(ctx->m_colorQueuedMask < (1u << 7) && ctx->m_colorSentMask < (1u << 7));
  ASSERT(ctx->m_profession >= 1 && ctx->m_profession < CR_PROFESSIONS);
  ASSERT(ctx->m_queuedProfession >= 1 && ctx->m_queuedProfession <= CR_PROFESSION_NONE);
  ASSERT(ctx->m_race < CR_RACES && ctx->m_sex <= 1 && ctx->m_chapter < 4);
  ASSERT(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, CrContextGetAppearance(ctx)) == ctx->m_race);
  ASSERT(CharCliAppearanceUnpack(CHAR_APPEARANCE_SEX, CrContextGetAppearance(ctx)) == ctx->m_sex);
  if (ticked && ctx->m_netRequestPending && !ctx->m_created)
    ASSERT(CrDoubles::Now() - ctx->m_requestTime < CR_REQUEST_EXPIRY_MS);
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
    ASSERT(CrContextGetSlotColor(ctx, slot) < ITEM_COLORS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CrDoubles::Reset();
  // Items 1 to 12 are worn in equipment slots 0 to 9 (9: not worn).
  for (uint32_t item = 1; item <= 12; ++item)
    CrDoubles::SetItemSlot(item, item * 7 % 10);
  RandSeed(size > 0 ? data[0] : 0, (uint32_t)size);
  CrContext* ctx = CrContextCreate(1);
  bool       shown = false;
  CrDoubles::Calls().clear();
  for (size_t at = 0; at + 1 < size; at += 2) {
    const uint8_t op = data[at], arg = data[at + 1];
    bool ticked = false;
    switch (op % 18) {
      case 0: CrContextSetChapter(ctx, arg % 4); break;
      case 1: CrContextRequestProfession(ctx, arg % 10 + 1); break;
      case 2: CrContextOnProfessionChanged(ctx, arg < 240 ? arg % 12 : 0xFFFFFF00u | arg); break;
      case 3: CrContextSetSlotColor(ctx, arg % EQUIPMENT_SLOTS, (arg >> 4) % ITEM_COLORS); break;
      case 4: CrContextOnItemAdded(ctx, arg % 14); break;
      case 5: CrContextOnItemRemoved(ctx, arg % 14); break;
      case 6:  // changed or replaced: dropped, then taken again
        CrContextOnItemRemoved(ctx, arg % 14);
        CrContextOnItemAdded(ctx, arg % 14);
        break;
      case 7: CrDoubles::Advance((uint32_t)arg * 8); break;
      case 8: CrDoubles::Advance((uint32_t)arg * 64); break;
      case 9:
      case 10:
        CrContextTick(ctx);
        ticked = true;
        break;
      case 11: CrContextSetNameValid(ctx, arg & 1); break;
      case 12: CrContextSetSex(ctx, arg & 1); break;
      case 13: {
        static const uint32_t kProperties[] = {CHAR_APPEARANCE_FACE, CHAR_APPEARANCE_HAIR_COLOR,
                                               CHAR_APPEARANCE_HAIR_STYLE, CHAR_APPEARANCE_BODY_SCALE,
                                               CHAR_APPEARANCE_SKIN_COLOR};
        CrContextSetAppearance(ctx, kProperties[arg % 5], (int32_t)(arg >> 3) - 8);
        break;
      }
      case 14: CrContextSetState(ctx, arg % CREATE_STATES); break;
      case 15: (arg & 1) ? CrContextSetPvp(ctx) : CrContextSetRoleplay(ctx); break;
      case 16: (arg & 1) ? CrContextSetDisplayFlags(ctx, arg >> 1) : CrContextClearDisplayFlags(ctx, arg >> 1); break;
      case 17:
        if (arg == 0xFF)
          CrContextSetCreated(ctx);
        break;
    }
    Check(ctx, &shown, ticked);
  }
  CrContextDestroy(ctx);
  return 0;
}
