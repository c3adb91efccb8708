#pragma once
// The appearance, doll, body-scale and equipment colour pages of the
// character-creation wizard: their inner frame procedures, control
// messages and the layout rules the tests check.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/game/charcreate/crcontext.h"

// ---------------------------------------------------------------------------
// The procedures' per-frame state

// A procedure's state T (with a member `FrameId frame`) lives as long as its
// frame: `create` fills it from the create parameter (after the lower
// classes have been created when baseFirst), `message` sees every later
// message and returns true, with the result in *rc, when it answered it
// itself; the state is freed once the lower classes have seen the destroy
// message.
template <class T>
int CrStateProc(const FrameMsgHdr* hdr, void* data, void* result, FrameProc base, void (*create)(T*, uintptr_t),
                bool (*message)(T*, const FrameMsgHdr*, void*, void*, int*), bool baseFirst = false) {
  if (UiCtlLooks::ClassMessage(hdr, data, base))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    T* state     = new T;
    state->frame = hdr->frameId;
    *hdr->param  = reinterpret_cast<uintptr_t>(state);
    uintptr_t param = static_cast<FrameCreateRecord*>(data)->createParam;
    int       rc    = baseFirst ? FrameCallNextProc(hdr, data, result) : 0;
    create(state, param);
    return baseFirst ? rc : FrameCallNextProc(hdr, data, result);
  }
  T* state = hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
  if (!state)
    return FrameCallNextProc(hdr, data, result);
  if (hdr->msgId == FRAME_MSG_DESTROY) {
    int rc = FrameCallNextProc(hdr, data, result);
    delete state;
    *hdr->param = 0;
    return rc;
  }
  int rc = 0;
  if (message(state, hdr, data, result, &rc))
    return rc;
  return FrameCallNextProc(hdr, data, result);
}

// A frame drawn as a 3 x 3 grid of an art file, with insets, that takes no
// hit of its own.
struct CrArtGrid {
  uint32_t   artFile;
  FramePoint artSize;
  MathRect   insets;
  uint32_t   layer;
};
int CrArtGridProc(const FrameMsgHdr* hdr, void* data, void* result, const CrArtGrid& grid);

// ---------------------------------------------------------------------------
// Appearance page and its value pickers

enum : uint32_t {
  CR_PICK_PORTRAITS  = 16,   // most choices a picker shows
  CR_PICK_COLUMNS    = 4,
  CR_PICK_CELL       = 73,
  CR_PICK_WIDTH      = 308,
  CR_PICK_CHILD_BACKGROUND = 0,
  CR_PICK_CHILD_LABEL      = 1,
  CR_PICK_CHILD_SELECTION  = 2,
  CR_PICK_CHILD_FACE       = 3,  // portraits 3..18
};

// Control messages of a picker and its portraits.
enum : uint32_t {
  CR_PICK_MSG_OPEN      = 70,  // data: non-zero opens, 0 closes
  CR_FACE_MSG_SELECTED  = 84,  // data: boolean
  CR_FACE_MSG_FADE      = 85,  // data: const CrFade*
};

struct CrPickParam {
  CrContext* ctx;
  uint32_t   property;
  uint32_t   framing;  // the doll's framing of the portraits
};
struct CrFaceParam {
  CrContext* ctx;
  uint32_t   property;
  uint32_t   choice;
};
struct CrFade {
  float from, to, seconds;
};

// Cell i's origin in a picker of the height, from its bottom-left corner.
FramePoint CrPickCellOrigin(uint32_t cell, float pickerHeight);
// The size a picker of n choices measures.
FramePoint CrPickSize(uint32_t choices);
// The choice an arrow key (28 down, 29 left, 30 right, 31 up) moves to from
// choice c of n (n > 0, c < n); another key keeps c.
uint32_t   CrPickKeyChoice(uint32_t key, uint32_t current, uint32_t choices);
// The property's choice count of the context's current word, at most 16
// (more is logged once per caller's flag), and its current choice (one not
// among them counts as 0).
uint32_t   CrPickChoiceCount(const CrContext* ctx, uint32_t property, bool* capLogged);
uint32_t   CrPickCurrentChoice(const CrContext* ctx, uint32_t property, uint32_t choices);
// The word a portrait of choice i shows: the current word with the
// property's value of the choice and the body scale's field all ones.
uint32_t   CrPortraitAppearance(const CrContext* ctx, uint32_t property, uint32_t choice);

int CrAppearancePickProc(const FrameMsgHdr* hdr, void* data, void* result);
int CrAppearanceFaceProc(const FrameMsgHdr* hdr, void* data, void* result);
// The picker's background art.
int CrPickBackgroundProc(const FrameMsgHdr* hdr, void* data, void* result);
// The label art behind a picker's and a colour slot's label (a subclass).
int CrLabelArtProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Doll and download indicator

// The pregame screen's messages about the character being created.
enum : uint32_t {
  CR_PREGAME_MSG_EXTENT     = 73,  // result: float[2] {bottom, top}, -1..1
  CR_PREGAME_MSG_APPEARANCE = 74,  // data: the appearance word
  CR_PREGAME_MSG_ITEM       = 75,  // data: const uint32_t[2] {item, equipment slot}
  CR_PREGAME_MSG_SHOW       = 76,  // data: boolean, focus the character
};
// Sends a message to the context's pregame screen; nothing without one.
int CrSendPregame(const CrContext* ctx, uint32_t msg, void* data, void* result);
enum : uint32_t {
  CR_DOWNLOAD_MSG_WAIT = 70,  // data: the equipment slot whose files are missing
  CR_DOWNLOAD_MSG_DONE = 71,  // data: the equipment slot
  CR_DOWNLOAD_ICON_STEP = 28,
};
int CrDownloadProc(const FrameMsgHdr* hdr, void* data, void* result);
// The indicator's image of an equipment slot; -1 for none.
int32_t CrDownloadSlotImage(uint32_t equipSlot);

// ---------------------------------------------------------------------------
// Body-scale page

enum : uint32_t { CR_BODY_SCALE_MSG_THUMB = 71 };  // data: HGrModel, a handle of the page's own
struct CrBodyScaleLayout {
  MathRect slider;  // origin and far corner, from the parent's bottom-left
  MathRect marker;
  FramePoint label;
};
// Where the slider, its marker and its label go for the character's screen
// extent (bottom, top in the parent's units) and the root's width.
CrBodyScaleLayout CrBodyScaleLayoutFor(float bottom, float top, float rootWidth);
// Whether a new top y1 of the character differs enough from the one used
// last (y1Used) to lay the slider out again; a used top of 0 always does.
bool              CrBodyScaleMoved(float y1, float y1Used, float sliderOpacity);
int CrBodyScaleSliderProc(const FrameMsgHdr* hdr, void* data, void* result);
int CrSliderMarkerProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Equipment colour page

enum : uint32_t {
  CR_COLOR_SLOTS = 5,  // head, torso, legs, hands, feet
  CR_SLOT_MSG_COLOR        = 70,  // data: the colour id
  CR_SLOT_MSG_ITEM         = 71,  // data: the item id
  CR_SLOT_MSG_REFRESH_ICON = 72,
  CR_SLOT_NOTIFY_HEADGEAR  = 6,   // value: on
  CR_SLOT_NOTIFY_COLOR     = 7,   // data: const uint32_t[2] {colour slot, choice}
  CR_SLOT_CHILD_SHOW_HEAD  = 0,
  CR_SLOT_CHILD_ICON       = 1,
  CR_SLOT_CHILD_COLORS     = 2,
};
// Professions whose head slot takes no colour.
bool        CrNoHelmColor(uint32_t profession);
// The slot highlighted first for the profession.
uint32_t    CrItemColorActiveSlot(uint32_t profession);
const wchar_t* CrItemColorGroupForm(uint32_t profession);
int CrItemColorSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
int CrShowHeadProc(const FrameMsgHdr* hdr, void* data, void* result);

// Sounds and art of the pages (archive files).
enum : uint32_t {
  CR_ART_FACE_FRAME      = 297010,  // 64 x 64
  CR_ART_PICK_BACKGROUND = 297011,  // 128 x 128
  CR_ART_LABEL           = 297012,  // 256 x 64
  CR_SOUND_PICK          = 297013,
  CR_ART_DOWNLOAD_ICONS  = 297014,  // 128 x 64, eight 32 x 32 images
  CR_TEX_BODY_STRIP      = 297015,
  CR_TEX_BODY_THUMB      = 297016,
  CR_ART_SLIDER_MARKER   = 297017,  // 32 x 32
  CR_SOUND_SLIDER        = 297018,
  CR_SOUND_ITEM_COLOR    = 297019,
};
// A label of the pages: a text control with its coded text, text style 8,
// colour 0xFFFFEAB8 and text effects 16, with the label art when asked.
FrameId CrCreateLabel(FrameId parent, uint32_t styles, int32_t code, uint32_t textId, const wchar_t* name,
                      bool art);
// Plays an archive sound of the pages.
void CrPlaySound(uint32_t fileId);
