// Token tables of the marked-up text control, built on first use so that no
// static construction order is involved.
#include "engine/frame/markup.h"

#include "base/rtl/err.h"

namespace {

const TokenRow kAlign[] = {{L"center", 1}, {L"left", 2}, {L"right", 3}};

// The equals sign is part of each key.
const TokenRow kParam[] = {
    {L"halign=", 0}, {L"artSize=", 1}, {L"consumeV=", 2}, {L"fileId=", 3},  {L"color=", 4},  {L"size=", 5},
    {L"hoverColor=", 6}, {L"textFlow=", 7}, {L"viewPos=", 8}, {L"viewSize=", 9}, {L"=", 10}, {L"text=", 11},
};

// Values such as 0xC0000005 do not fit in an int, and a braced initialiser rejects such a
// narrowing, so the conversion is made explicit.
#define TAG(v) ((int)(uint32_t)(v))
// Tags that come in pairs share their low bits: <a is 0x40000005 and </a is 0xC0000005, which
// differ only in the top bit. Tags without a closing form have neither of the two high bits set.
const TokenRow kTag[] = {
    {L"<brx", TAG(0x1)},           {L"<br", TAG(0x0)},           {L"<img", TAG(0x2)},
    {L"<p", TAG(0x3)},             {L"<quote", TAG(0x4)},        {L"<a", TAG(0x40000005)},
    {L"</a", TAG(0xC0000005)},     {L"<b", TAG(0x40000006)},     {L"</b", TAG(0xC0000006)},
    {L"<c", TAG(0x40000007)},      {L"</c", TAG(0xC0000007)},    {L"<font", TAG(0x40000008)},
    {L"</font", TAG(0xC0000008)},  {L"<indent", TAG(0x40000009)}, {L"</indent", TAG(0xC0000009)},
    {L"<li", TAG(0x4000000A)},     {L"</li", TAG(0xC000000A)},   {L"<u", TAG(0x4000000B)},
    {L"</u", TAG(0xC000000B)},     {L"<s", TAG(0x4000000C)},     {L"</s", TAG(0xC000000C)},
};

// Several names share a value, ItemCommon and ItemBasic for example, so a colour cannot be turned
// back into a single name.
const TokenRow kColour[] = {
    {L"CinName", TAG(0xFFFFD373)},      {L"ItemCommon", TAG(0xFFFFFFFF)}, {L"ItemEnhance", TAG(0xFFA0F5F8)},
    {L"ItemUncommon", TAG(0xFFB38AEC)}, {L"ItemRare", TAG(0xFFFFD24F)},   {L"ItemUnique", TAG(0xFF00FF00)},
    {L"ItemUniquePvp", TAG(0xFFED1C24)}, {L"ItemDull", TAG(0xFFA0A0A0)},  {L"ItemBasic", TAG(0xFFFFFFFF)},
    {L"ItemBonus", TAG(0xFFA0F5F8)},    {L"ItemAssign", TAG(0xFF6CC16D)}, {L"ItemCustom", TAG(0xFFA0A0A0)},
    {L"ItemRestrict", TAG(0xFFF67D4D)}, {L"ItemSell", TAG(0xFFFFFF00)},   {L"Label", TAG(0xFFFFEAB8)},
    {L"Quest", TAG(0xFF00FF00)},        {L"SkillDull", TAG(0xFFA0A0A0)},  {L"Warning", TAG(0xFFED0002)},
};
#undef TAG

}  // namespace

// Each case has its own static table, constructed the first time that case is reached. The
// returned pointer stays valid until static objects are destroyed at exit, and the caller must not
// delete it.
const TokenTable* FrameMarkupTokens(FrameMarkupTable which) {
  switch (which) {
    case FRAME_MARKUP_ALIGN: {
      static TokenTable table(arrsize(kAlign), kAlign);
      return &table;
    }
    case FRAME_MARKUP_PARAM: {
      static TokenTable table(arrsize(kParam), kParam);
      return &table;
    }
    case FRAME_MARKUP_TAG: {
      static TokenTable table(arrsize(kTag), kTag);
      return &table;
    }
    case FRAME_MARKUP_COLOUR: {
      static TokenTable table(arrsize(kColour), kColour);
      return &table;
    }
    default: break;
  }
  // Reached only for a value outside the four tables. If execution continues past the assertion,
  // the caller gets null.
  ASSERTMSG(false, "markup token table");
  return nullptr;
}
