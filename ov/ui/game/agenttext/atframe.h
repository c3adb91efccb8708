#pragma once
// Texts over agents on the frame system: the object every text's frame
// owns (agent, anchor, box, flags), its projection and box, the base
// procedure (background, hit test, selection, hover), and the module state
// the frames share (background sprites, digit materials, icon lists, the
// rising list). The frame procedures themselves are in gmwindows.h.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/agenttext/agenttext.h"
#include "ov/ui/game/agenttext/atcontext.h"

// The part every text has.
struct AtBase {
  uint32_t agent = 0;
  FrameId  frame = 0;
  uint32_t flags = 0;
  float    anchorX = 0, anchorY = 0;
  float    dx = 0, dy = 0;
  float    scale = 1;
  MathRect box{};
  float    posX = 0, posY = 0;
};

void AtBaseHide(AtBase* t);
void AtBaseShow(AtBase* t);
void AtBaseApplyPosition(const AtBase* t);
// Projects the agent into the game view (the frame's parent); hides the
// text when the agent is unknown, behind the camera or outside the view and
// shows it when it projects in. Whether it is shown.
bool AtBaseProject(AtBase* t);
// The box of a content of size (w, h) around the anchor, clamped into the
// view; position its lower-left corner.
void AtBaseSetSize(AtBase* t, float w, float h);
// Project, measure child 0 (or the frame), box; the rest of the frame hangs
// below child 0.
void AtBaseUpdate(AtBase* t);
// Background (8), hit test (20), selection (34) and hover (35); everything
// else to the next procedure.
int  AtBaseProc(AtBase* t, const FrameMsgHdr* hdr, void* data, void* result);

// An avoiding text: the registry's node around the text.
class AtAvoidText : public AtAvoidNode {
 public:
  AtBase base;
  // Registers under the frame id; the frame's slot is cleared when the
  // module stops first.
  void Register(uintptr_t* frameSlot);
  void Unregister();
  void AvoidUpdate() override;
  void AvoidApply() override;
  virtual void Update() { AtBaseUpdate(&base); }
};

// ---- module state (atcontext.cpp) ----
constexpr uint32_t AT_DIGIT_MATERIALS = 5;
// Digit material 0..4 (none while stopped).
HGrMaterial     AtGetDigitMaterial(uint32_t index);
HGrMaterial     AtGetBubbleMaterial();
// The rising numbers' skill icon list and the party markers' one-icon list.
HFrameImageList AtGetNumberIconList();
HFrameImageList AtGetPartyIconList();
// Rising texts, newest first, and the side flag they share.
AtRisingList&   AtGetRisingList();
bool*           AtGetRisingSide();

// Archive files of the texts' art.
constexpr uint32_t AT_FILE_DIGITS[AT_DIGIT_MATERIALS] = {265565, 265566, 265569, 265567, 265568};
constexpr uint32_t AT_FILE_BUBBLE = 144538;
constexpr uint32_t AT_FILE_PARTY_ICON = 9125;
constexpr uint32_t AT_FILE_CHAR_MARKER = 379423;
constexpr uint32_t AT_FILE_NAME_GRID = 143005;

// UI messages the texts hear and send.
enum : uint32_t {
  AT_UI_MSG_CHAR_FLAGS = 0x10000009,    // {agent, character flags}
  AT_UI_MSG_NAME_UPDATE = 0x1000001c,   // UiMsgAtName
  AT_UI_MSG_CHAT_FILTER = 0x1000013d,   // the new chat filter level
  AT_UI_MSG_PREF_CHANGED = 0x1000013f,  // {preference id, ...}
  AT_UI_MSG_HOVER_AGENT = 0x10000185,   // the agent hovered, 0 on leave
};
constexpr uint32_t AT_PREF_NO_NAME_FADE = 60;  // flag preference: names never fade
constexpr uint32_t AT_PREF_FLOATER_SIZE = 7;   // value preference: model text size

// Create parameters.
struct UiMsgAtName {
  uint32_t       agent;
  uint32_t       background;
  uint32_t       clickable;
  const wchar_t* name;
  int32_t        layer;
  uint32_t       nameColor;
  uint32_t       nameStyle;
  uint32_t       nameTextFlags;
  const wchar_t* description;
  uint32_t       descColor;
  uint32_t       descStyle;
};
struct UiMsgAtFloat {
  uint32_t       agent;
  uint32_t       kind;
  const wchar_t* text;
  uint32_t       color;
  uint32_t       style;
  uint32_t       fast;
};
struct UiMsgAtModelNumber {
  uint32_t       agent;
  uint32_t       kind;
  const wchar_t* label;
  uint32_t       labelStyle;
  uint32_t       skill;
  uint32_t       iconMode;  // 1 icon, 2 label
  uint32_t       related;
  int32_t        value;
};
struct UiMsgAtModelText {
  uint32_t       agent;
  uint32_t       kind;
  const wchar_t* text;
  uint32_t       color;
  uint32_t       style;
  uint32_t       related;
};
// The game view's party marker record: {player id, party size, colour}.
struct AtPartyTagCreate {
  uint32_t player;
  uint32_t size;
  uint32_t color;
};

// Child codes of the texts' frames.
enum : int32_t {
  AT_CHILD_NAME = 0,
  AT_CHILD_DESC = 1,
  AT_CHILD_TEXT = 2,    // rising text, number label
  AT_CHILD_BUBBLE = 3,  // bubble text
  AT_CHILD_PARTY_COUNT = 4,
  AT_CHILD_PARTY_DOLL = 5,
  AT_CHILD_PARTY_ICON = 6,
};

// For tests: the object of a text's frame (null when it has none).
AtBase*  AtTextOf(FrameId frame);
// For tests: a model text's decoded part and how often it was finished.
const wchar_t* AtModelTextDecoded(FrameId frame);
uint32_t       AtModelTextFinishCount(FrameId frame);
// For tests: a bubble's filtered text (null before its decoding).
const wchar_t* AtMonologText(FrameId frame);
