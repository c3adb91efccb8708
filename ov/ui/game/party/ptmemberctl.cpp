// The player entry's small controls: the assist button showing the called
// target (PtAssistButtonProc), the local player's add-hero list
// (PtAddHeroProc) and the ready menu's pictures (PtReadyIconProc).
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"

namespace {

enum : uint32_t {
  kArtAssist      = 93156,   // four 32 x 16 images on 64 x 32
  kArtReady       = 301079,  // 21 images of 22 x 22 on 256 x 64
  kArtReadyBack   = 293022,  // three 24 x 24 images on 64 x 64
  kArtHighlight   = 152636,  // one 32 x 32 image
  kActionAssist   = 159,
  kMsgReadyChanged = 0x10000127,
  kImageReady     = 19,
  kImageNotReady  = 20,
  // Layer constants are bit numbers, not masks: the build record's layers are tested with 1u << 4
  // = 0x10, while the draw calls take the plain 4.
  kLayerImage     = 4,
  kLayerText      = 6,
  // Size of both stack arrays in FillAddHero; pool heroes past the 64th are not listed.
  kPoolMax        = 64,
  kTextName       = 1222,  // {10: profession, 8 or 11: name}
};

// ---- the assist button ----
HFrameImageList s_iconImageList;
// Bits of the assist button's frame word; both set gives 3. They select the image and the
// caption's place.
enum : uint32_t { kAssistHighlighted = 1, kAssistRight = 2 };

// The enumeration starts at index 0 and is asked once, so a single mapping gives the caption.
// Without a mapping the caption is set to the empty text, which also wipes the key shown before a
// remap.
void AssistKeyCaption(FrameId frame) {
  uint32_t index = 0, osKey = 0;
  const wchar_t* name = FrameEnumKeyMappings(kActionAssist, &index, &osKey) ? ConstKeyGetInfoChecked(osKey)
                                                                             : TextEncode(PT_TEXT_EMPTY);
  CtlBtnSetCodedText(frame, name);
}

// Climbs until the next parent has no parent itself, so the result is the frame directly below the
// root. With root R, window W, panel P and button B, the loop moves from B to P to W and stops
// there because R has no parent. A frame already below the root returns itself.
FrameId TopFrame(FrameId frame) {
  for (FrameId parent = FrameGetParent(frame); parent && FrameGetParent(parent); parent = FrameGetParent(parent))
    frame = parent;
  return frame;
}

// ---- the ready menu's pictures ----
HFrameImageList s_readyImageList, s_readyBackImageList, s_highlightImageList;
// Live frames of PtReadyIconProc. The three image lists are loaded when it leaves 0 and released
// when it returns to 0.
uint32_t        s_readyUsers;

// ---- the add-hero list ----
void FillAddHero(FrameId drop) {
  // The list is rebuilt whole on each hero message, so it has to be emptied first or the entries
  // would pile up.
  FrameSendMessage(drop, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // Item data 0 marks the entry that stands for no hero; the notify handler in PtAddHeroProc
  // ignores it, so picking it sends no request.
  CtlDropListAddItem(drop, TextEncode(PT_ADD_HERO_TEXT_NONE), 0);
  CtlDropListSetSelection(drop, 0);
  PtPoolHero pool[kPoolMax];
  uint32_t   count = 0, cursor = 0;
  // The enumerator moves the cursor itself and returns null at the end of the pool; the count test
  // keeps pool within its 64 places.
  while (count < kPoolMax) {
    const CharCliPoolHero* h = CharCliHeroEnumPool(&cursor);
    if (!h)
      break;
    pool[count++] = PtPoolHero{h->hero, h->primary, h->active != 0, CharCliIsHeroDisabled(h->hero) != 0};
  }
  // PtAddHeroOrder fills heroes with ids, not records, and returns how many it wrote. The loop
  // below therefore has to find each record again to get the level and secondary profession, which
  // the snapshot does not hold.
  uint32_t       heroes[kPoolMax];
  const uint32_t n = PtAddHeroOrder(pool, count, heroes, kPoolMax);
  cursor           = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const CharCliPoolHero* h = nullptr;
    // A fresh cursor restarts the enumeration for every id. If it runs out without a match, h ends
    // as null and the id is skipped, so h can be used freely below.
    for (uint32_t c = 0; (h = CharCliHeroEnumPool(&c)) != nullptr;)
      if (h->hero == heroes[i])
        break;
    if (!h)
      continue;
    const wchar_t* profession = GmProfessionText(h->primary, h->secondary, (int32_t)h->level);
    const CharCliHeroData* data = CharCliGetHeroData(h->hero);
    const ConstHero*       row  = ConstHeroFind(h->hero);
    const wchar_t*         text = nullptr;
    // A name from the hero's own data needs all three: the data, its named mark and a first
    // character. It is passed as a plain string, while the constant table's name goes in as coded
    // text, hence the different parameter kinds. Without a table row the name is the empty text.
    if (data && data->named && data->name[0])
      text = TextEncodeF(kTextName, TEXT_PARAM_SEG1, profession, TEXT_PARAM_STR1 + 1, data->name, 0);
    else
      text = TextEncodeF(kTextName, TEXT_PARAM_SEG1, profession, TEXT_PARAM_SEG1 + 1,
                         TextEncode(row ? row->name : PT_TEXT_EMPTY), 0);
    // Taken from the snapshot that PtAddHeroOrder worked on, so the order and the greyed state
    // rest on the same values. The loop has no break: if an id stood twice in the pool, its last
    // record would decide.
    bool unavailable = false;
    for (uint32_t k = 0; k < count; ++k)
      if (pool[k].hero == h->hero)
        unavailable = pool[k].unavailable;
    // A disabled hero stays visible in the list and keeps its id as item data.
    if (unavailable)
      CtlDropListAddDisabledItem(drop, text, h->hero);
    else
      CtlDropListAddItem(drop, text, h->hero);
  }
}

// Shows or hides the whole control according to the size of party 0, the mission's party size and
// the active heroes against their limit. It is called at creation and again whenever one of these
// may have changed.
void CheckAddHero(FrameId frame) {
  const bool shown = PtAddHeroVisibleOf(PtGetPartySize(0), PtGetMissionPartySize(), CharCliGetActiveHeroCount(),
                                        CharCliGetMaxActiveHeroes());
  // The parent is laid out again just when the visibility really flips, because the space this
  // frame takes changes then. Repeated messages with the same outcome cost no layout.
  if (FrameIsShown(frame) != shown) {
    FrameShow(frame, shown);
    if (FrameId parent = FrameGetParent(frame))
      FrameInvalidateLayout(parent);
  }
}

}  // namespace

// The frame word holds the two flag bits directly rather than a pointer, so there is nothing to
// free on destroy. The PT_MSG_ASSIST_SET messages change the bits; the content and caption cases
// read them.
int PtAssistButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Gives the flags reference something to bind to when there is no word; reading it yields 0 and
  // a write to it is lost with the call.
  uintptr_t  none  = 0;
  uintptr_t& flags = hdr->param ? *hdr->param : none;  // class messages come without a word
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
      // One image list serves all assist buttons, from class init to class shutdown. A second init
      // keeps the list already held, since overwriting the handle would lose it.
      if (s_iconImageList)
        LogMsg(1, "Party: the assist button's art is loaded already");
      else
        s_iconImageList = PtLoadArt(kArtAssist, 2, 7, 18, GrDims{32, 16}, GrDims{64, 32}, 4);
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      PtReleaseArt(&s_iconImageList);
      break;
    case FRAME_MSG_CREATE: {
      // The base button is created first, so the blink and caption messages sent further down
      // reach a finished button. Its return code is kept and handed back at the end.
      const int rc = FrameCallNextProc(hdr, data, result);
      *hdr->param  = 0;
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      // Without this registration the caption would keep the old key after the player rebinds the
      // assist action.
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_KEY_REMAP);
      AssistKeyCaption(hdr->frameId);
      // The blink message takes its period by address, and the cast is there just because the data
      // parameter is not const.
      const float period = 0.5f;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_BLINK, const_cast<float*>(&period), nullptr);
      return rc;
    }
    case FRAME_MSG_KEY_REMAP:
      AssistKeyCaption(hdr->frameId);
      break;
    // Answered here without the base button, so its own insets and background rectangles do not
    // come into play. The picture is added in FRAME_MSG_BUILD_CONTENT.
    case FRAME_MSG_GET_INSETS:
    case FRAME_MSG_ADD_RECT:
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
      // Raising the window depends on data, but the redraw below happens for either hover message,
      // because the picture's size follows FrameIsMouseOver.
      if (data)
        FrameBringToFront(TopFrame(hdr->frameId));
      FrameInvalidate(hdr->frameId);
      break;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        // The size of one image in the art, so the picture is drawn unscaled when the mouse is
        // elsewhere.
        m->size[0] = 32;
        m->size[1] = 16;
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* build = static_cast<const FrameBuildRecord*>(data);
      if (build && (build->layers & (1u << kLayerImage)) && s_iconImageList) {
        MathRect r = build->clientRect;
        if (FrameIsMouseOver(hdr->frameId)) {
          // A tenth is added on each side, so the picture grows to 1.2 times its size around the
          // same centre: 32 x 16 gives dx 3.2 and dy 1.6, hence 38.4 x 19.2. It reaches past the
          // client rectangle, while the measured size stays 32 x 16.
          const float dx = (r.x1 - r.x0) * 0.1f, dy = (r.y1 - r.y0) * 0.1f;
          r = MathRect{r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy};
        }
        FrameAddImageListImage(hdr->frameId, r, s_iconImageList,
                               PtAssistImageOf((flags & kAssistHighlighted) != 0, (flags & kAssistRight) != 0), kLayerImage, nullptr);
      }
      break;  // the engine button asks for the caption
    }
    case CTL_BTN_MSG_CHECK_BOX_SIZE:
      return 1;
    case CTL_BTN_MSG_DRAW_TEXT: {
      const auto* t = static_cast<const FrameTextMessage*>(data);
      // Returning 1 without drawing suppresses the caption altogether, since the base button is
      // not called. The rule looks at the highlight bit and the text length.
      if (!t || !PtAssistShowsCaption((flags & kAssistHighlighted) != 0, t->length))
        return 1;
      // The caption's place depends on which side the button faces, so the rectangle comes from
      // the right bit and not from the one in the message.
      const PtAssistCaption c = PtAssistCaptionOf((flags & kAssistRight) != 0);
      const MathRect        r = {c.x, 0, c.x + c.width, c.height};
      // Text, length, word and both pointers are handed through from the base button's request;
      // the rectangle, alignment, colour and layer are set here.
      FrameAddText(hdr->frameId, t->text, t->length, r, FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V, 5, t->words[1],
                   0xFFFFFFFF, static_cast<const FrameTextParams*>(t->ptrs[0]),
                   static_cast<CArray<HGrModel>*>(t->ptrs[1]), kLayerText);
      return 1;
    }
    case PT_MSG_ASSIST_IS_RIGHT:
      if (result)
        *static_cast<uint32_t*>(result) = (flags & kAssistRight) ? 1 : 0;
      return 1;
    case PT_MSG_ASSIST_SET_RIGHT:
    case PT_MSG_ASSIST_SET_HIGHLIGHT: {
      // Both messages share this code and differ in the bit alone. Data serves as a yes or no:
      // with flags 1, SET_RIGHT with data gives 1 | 2 = 3, and SET_HIGHLIGHT with null then gives
      // 3 & ~1 = 2.
      const uint32_t bit  = hdr->msgId == PT_MSG_ASSIST_SET_RIGHT ? kAssistRight : kAssistHighlighted;
      // The bit is widened before it is inverted; a 32-bit complement would clear the upper half
      // of a 64-bit word.
      const uintptr_t next = data ? flags | bit : flags & ~(uintptr_t)bit;
      // Setting a bit to the value it has already causes no redraw, so callers may repeat the
      // message freely.
      if (next != flags) {
        flags = next;
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Keeps no state of its own: the drop list is child 0, and its contents and visibility are worked
// out anew from the character and party data on each relevant message.
int PtAddHeroProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      if (FrameId drop = FrameCreate(hdr->frameId, 0x2300, 0, UiCtlDropListProc, 0, nullptr)) {
        const float most = 150;
        FrameSendMessage(drop, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, const_cast<float*>(&most), nullptr);
        FillAddHero(drop);
      }
      // The control may start hidden. The list is filled all the same, and the registrations below
      // let it appear later.
      CheckAddHero(hdr->frameId);
      // These five must match the hero cases further down, which refill the list.
      for (uint32_t m : {(uint32_t)CHAR_UI_HERO_ACTIVATED, (uint32_t)CHAR_UI_HERO_ADDED,
                         (uint32_t)CHAR_UI_HERO_DEACTIVATED, (uint32_t)CHAR_UI_HERO_DISABLED,
                         (uint32_t)CHAR_UI_HERO_ENABLED})
        FrameRegisterMessage(hdr->frameId, m);
      PtRegisterPartyUiMsgs(hdr->frameId);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n || n->childCode != 0 || n->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
        return 1;
      // The notify carries the item's position; the hero id was stored as item data by
      // FillAddHero.
      const uint32_t hero = CtlDropListGetItemData(n->childId, n->value);
      if (!hero)
        return 1;
      // An id without a row in the constant table is logged and dropped before any request is
      // made.
      if (!ConstHeroFind(hero)) {
        LogMsg(1, "Party: hero %u of the pool refused", hero);
        return 1;
      }
      // The list is not touched here. It is refilled when one of the registered hero messages
      // arrives.
      CharCliAddHero(hero);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      // The left 20 units stay free. A client width of 150 puts the list at x 20 with width 130; a
      // width of 20 or less gives 0 instead of a negative size.
      if (FrameId drop = FrameGetChild(hdr->frameId, 0))
        FrameSetRectOrigin(drop, FramePoint{20, 0}, FramePoint{a->clientWidth > 20 ? a->clientWidth - 20 : 0,
                                                               a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      FramePoint s = {0, 0};
      // Mirrors the arrange step: the 20 units are taken off before the list is measured and added
      // back to its width, so 150 available measures the list in 130.
      if (FrameId drop = FrameGetChild(hdr->frameId, 0))
        FrameMeasure(&s, drop, FramePoint{m->availWidth > 20 ? m->availWidth - 20 : 0, m->availHeight});
      m->size[0] = s.x + 20;
      m->size[1] = s.y;
      return 1;
    }
    case CHAR_UI_HERO_ACTIVATED:
    case CHAR_UI_HERO_ADDED:
    case CHAR_UI_HERO_DEACTIVATED:
    case CHAR_UI_HERO_DISABLED:
    case CHAR_UI_HERO_ENABLED:
      if (FrameId drop = FrameGetChild(hdr->frameId, 0))
        FillAddHero(drop);
      // Enabling or disabling a hero alters how its entry looks but not the active hero count that
      // CheckAddHero tests, so the visibility check is left to the other three messages.
      if (hdr->msgId != CHAR_UI_HERO_DISABLED && hdr->msgId != CHAR_UI_HERO_ENABLED)
        CheckAddHero(hdr->frameId);
      break;
    default:
      // The first word of a party message's data is read as the party. Just 0 matters, the party
      // whose size CheckAddHero asks for.
      if (PtIsPartyUiMsg(hdr->msgId) && data && *static_cast<const uint32_t*>(data) == 0)
        CheckAddHero(hdr->frameId);
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Serves two kinds of frame, told apart by the create parameter kept in the frame word. With 0 it
// is the menu button, drawn through FRAME_MSG_ADD_RECT for its base class; with a ready value it
// is an entry's icon, drawn in FRAME_MSG_BUILD_CONTENT.
int PtReadyIconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* q = static_cast<FrameBaseQuery*>(data);
      // The button shows the state; an entry's icon (create parameter: its
      // value) only its picture.
      if (!q->createParam)
        *q->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      // Loaded before the next procedure sees the create message, so the art is there if that step
      // asks for pictures. Later frames just raise the count.
      if (s_readyUsers++ == 0) {
        s_readyImageList     = PtLoadArt(kArtReady, 2, 7, 18, GrDims{22, 22}, GrDims{256, 64}, 21);
        s_readyBackImageList = PtLoadArt(kArtReadyBack, 19, 7, 18, GrDims{24, 24}, GrDims{64, 64}, 3);
        s_highlightImageList = PtLoadArt(kArtHighlight, 21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, 1);
      }
      const int rc = FrameCallNextProc(hdr, data, result);
      *hdr->param  = c ? c->createParam : 0;
      FrameRegisterMessage(hdr->frameId, kMsgReadyChanged);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      // The first test keeps the unsigned count from wrapping below 0.
      if (s_readyUsers && --s_readyUsers == 0) {
        PtReleaseArt(&s_readyImageList);
        PtReleaseArt(&s_readyBackImageList);
        PtReleaseArt(&s_highlightImageList);
      }
      break;
    case FRAME_MSG_ADD_RECT: {
      const auto* r = static_cast<const FrameAddRectRecord*>(data);
      if (!r)
        return 1;
      // The open and closed icon use the same picture. A word of 0 carries no value, so the local
      // player's current ready state is looked up at drawing time; any other word is an item's own
      // value.
      if (r->force == UI_DROPMENU_RECT_ICON_OPEN || r->force == UI_DROPMENU_RECT_ICON_CLOSED) {
        uint32_t value = r->word;
        if (!value)
          value = PartyCliIsPlayerReady(0, MissionCliGetPlayerId()) ? PT_READY_ITEM_READY : PT_READY_ITEM_NOT_READY;
        if (s_readyImageList)
          FrameAddImageListImage(hdr->frameId, r->rect, s_readyImageList,
                                 value == PT_READY_ITEM_READY ? kImageReady : kImageNotReady, r->layer, r->outModel);
      } else if (r->force == UI_DROPMENU_RECT_HOT) {
        // The highlight list has a single image, hence index 0.
        if (s_highlightImageList)
          FrameAddImageListImage(hdr->frameId, r->rect, s_highlightImageList, 0, r->layer, r->outModel);
      } else if ((r->force == UI_DROPMENU_RECT_OPEN || r->force == UI_DROPMENU_RECT_CLOSED) && !r->word &&
                 s_readyBackImageList) {
        // Background images: 0 for a disabled button, 1 for closed, 2 for open. Disabled is tested
        // first and so wins over open. Rectangles with a non-zero word get no background.
        const uint32_t image = !FrameIsEnabled(hdr->frameId) ? 0 : r->force == UI_DROPMENU_RECT_OPEN ? 2 : 1;
        FrameAddImageListImage(hdr->frameId, r->rect, s_readyBackImageList, image, r->layer, r->outModel);
      }
      // Also reached for other rectangle kinds and for art that did not load; nothing is added
      // then, and the base class is not asked either.
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // An entry's icon: its value's picture.
      const auto*    build = static_cast<const FrameBuildRecord*>(data);
      // The word is 0 for the menu button, which therefore draws nothing here and leaves its
      // content to the base class.
      const uint32_t value = (uint32_t)*hdr->param;
      if (value && build && (build->layers & 1u) && s_readyImageList)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_readyImageList,
                               value == PT_READY_ITEM_READY ? kImageReady : kImageNotReady, 0, nullptr);
      break;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        m->size[0] = 23;
        m->size[1] = 23;
      }
      return 1;
    }
    case kMsgReadyChanged: {
      const auto* m = static_cast<const PartyMsgPlayer*>(data);
      // Ready changes of other players are ignored, because the button shows the local player's
      // state. The state itself is not stored; the redraw fetches it again.
      if (m && m->player && m->player->playerId == MissionCliGetPlayerId())
        FrameInvalidate(hdr->frameId);
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
