// The appearance page: four value pickers (hair style, hair colour, face,
// skin colour). The picker under the mouse opens and shows every choice of
// its property as a live portrait of the character; a click on a portrait
// or the arrow keys set the property in the creation context.
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crpages.h"
#include "ov/ui/game/game.h"
#include "ov/ui/ui.h"
#include "ov/ui/uispring.h"

namespace {

constexpr uint32_t LABEL_COLOR = 0xFFFFEAB8, LABEL_STYLE = 8, LABEL_EFFECTS = 16;
// FILL_SECONDS is the pause between two portraits while a picker refills, 1/32 second; FADE_TICK
// is the pause between two steps of a fade.
constexpr float    FADE_SECONDS = 0.5f, FILL_SECONDS = 0.03125f, FADE_TICK = 0.01666f;
// A raised portrait is 10.2 larger than one at rest, and OFFSET_RAISED is half of that, so it
// grows evenly around its centre. Change the two together.
constexpr float    SIZE_REST = 68, SIZE_RAISED = 78.2f, OFFSET_RAISED = 5.1f;
// The codes must stay consecutive: PickCreate registers KEY_DOWN to KEY_UP in a loop, and
// PickMessage tests them as a range.
enum : uint32_t { KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31 };
enum : uint32_t { PROPERTY_BODY_SCALE = CHAR_APPEARANCE_BODY_SCALE };

struct PickerRow {
  const wchar_t* name;
  uint32_t       property, framing, labelText;
};
// By child code.
constexpr PickerRow kPickers[4] = {
    {L"HairStyle", CHAR_APPEARANCE_HAIR_STYLE, 5, 415},
    {L"HairColor", CHAR_APPEARANCE_HAIR_COLOR, 5, 416},
    {L"FaceType", CHAR_APPEARANCE_FACE, 4, 419},
    {L"SkinColor", CHAR_APPEARANCE_SKIN_COLOR, 3, 417},
};
// Child codes of the pickers and at the same time indices into kPickers, so both must keep the
// same order.
enum : int32_t { PICK_HAIR_STYLE = 0, PICK_HAIR_COLOR = 1, PICK_FACE = 2, PICK_SKIN = 3 };

using UiCtlLooks::ClassMessage;

// For messages that carry a number in the data pointer itself. Broadcasts that point to their
// value go through WizardValue; mixing the two up would dereference a number.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
// The wizard's broadcasts carry a pointer to their value.
uint32_t WizardValue(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0; }

void ArtName(uint32_t fileId, wchar_t name[3]) { FileIdToName(fileId, name); }

// ---------------------------------------------------------------------------
// Picker

struct Pick {
  FrameId    frame = 0;
  CrContext* ctx   = nullptr;
  uint32_t   property = 0, framing = 0;
  uint32_t   open = 0;
  uint32_t   state = CREATE_STATE_APPEARANCE;
  // stale: another property changed while the portraits were not refilled. layoutDirty: the sex or
  // profession changed, so the choices themselves may differ. Both are settled at once in an open
  // picker and otherwise wait for Open. capLogged limits the log line about too many choices to
  // one per picker.
  bool       stale = false, layoutDirty = false, capLogged = false;
  // How many portraits the current fill has sent, which is also the index of the next one.
  uint32_t   filled = 0;
};

// Asked anew on each use, because a change of sex or profession can alter the number. The result
// does not exceed CR_PICK_PORTRAITS.
uint32_t Count(Pick* p) { return CrPickChoiceCount(p->ctx, p->property, &p->capLogged); }

FrameId Face(const Pick* p, uint32_t i) { return FrameGetChild(p->frame, (int32_t)(CR_PICK_CHILD_FACE + i)); }

float Height(FrameId frame) {
  MathRect rect;
  FrameGetClientRect(&rect, frame);
  return rect.y1 - rect.y0;
}

// The marker reaches from -8.1 to 77 across the cell, and a raised portrait from -5.1 to 73.1, so
// the marker encloses the chosen portrait when it is raised.
void PlaceSelection(const Pick* p, uint32_t cell) {
  FramePoint origin = CrPickCellOrigin(cell, Height(p->frame));
  FrameSetRectOrigin(FrameGetChild(p->frame, CR_PICK_CHILD_SELECTION), FramePoint{origin.x - 8.1f, origin.y - 7.1f},
                     FramePoint{85.1f, 85.1f});
}

void Fade(FrameId face, float from, float to) {
  CrFade fade = {from, to, FADE_SECONDS};
  FrameSendMessage(face, CR_FACE_MSG_FADE, &fade, nullptr);
}

// Refresh (with the appearances) or only the selection.
void Refresh(Pick* p, bool appearances) {
  if (appearances)
    p->layoutDirty = false;
  // An unknown current value gives choice 0, so with at least one choice exactly one portrait is
  // marked.
  uint32_t n = Count(p), c = CrPickCurrentChoice(p->ctx, p->property, n);
  for (uint32_t i = 0; i < CR_PICK_PORTRAITS; ++i) {
    FrameId face = Face(p, i);
    // Portraits are made once for the largest number of choices; those beyond the present number
    // are hidden and get no appearance.
    if (i >= n) {
      FrameShow(face, false);
      continue;
    }
    if (appearances)
      FrameSendMessage(face, GM_DOLL_MSG_APPEARANCE,
                       (void*)(uintptr_t)CrPortraitAppearance(p->ctx, p->property, i), nullptr);
    if (i == c)
      PlaceSelection(p, i);
    FrameSendMessage(face, CR_FACE_MSG_SELECTED, (void*)(uintptr_t)(i == c), nullptr);
  }
}

// Sends one portrait its appearance and sets the timer for the next, which spreads the work over
// several ticks. With 3 choices, the first goes out at once, two follow on timers, and the third
// timer finds filled equal to the count and ends the chain.
void FillOne(Pick* p) {
  if (p->filled >= Count(p))
    return;
  FrameSetTimer(p->frame, 0, FILL_SECONDS);
  FrameSendMessage(Face(p, p->filled), GM_DOLL_MSG_APPEARANCE,
                   (void*)(uintptr_t)CrPortraitAppearance(p->ctx, p->property, p->filled), nullptr);
  ++p->filled;
}

void Refill(Pick* p) {
  p->stale = false;
  // A fill still running is stopped first; its pending timer would otherwise push the new one
  // ahead.
  FrameKillTimer(p->frame, 0);
  p->filled = 0;
  FillOne(p);
}

// Requests outside the appearance state are dropped, and open keeps its old value. When the state
// returns, PickWizardMessage calls this again with that value.
void Open(Pick* p, uint32_t open) {
  if (p->state != CREATE_STATE_APPEARANCE)
    return;
  p->open   = open;
  uint32_t n = Count(p);
  for (uint32_t i = 0; i < CR_PICK_PORTRAITS; ++i) {
    FrameId face = Face(p, i);
    if (i >= n) {
      FrameShow(face, false);
    } else if (open) {
      Fade(face, 0, 1);
      FrameShow(face, true);
      // Each portrait gets its own random value from 0 to 2, so they do not all start alike.
      float anim = RandGetFloatRange(0, 2);
      FrameSendMessage(face, GM_DOLL_MSG_ANIM_VALUE, &anim, nullptr);
    } else {
      // Closing fades the portraits out but does not hide them; just the surplus ones are hidden.
      Fade(face, 1, 0);
    }
  }
  FrameId background = FrameGetChild(p->frame, CR_PICK_CHILD_BACKGROUND);
  FrameId selection  = FrameGetChild(p->frame, CR_PICK_CHILD_SELECTION);
  if (!open) {
    FrameFadeOpacity(background, 1, 0.1f, FADE_SECONDS, 0);
    FrameFadeOpacity(selection, 1, 0, FADE_SECONDS, 0);
    return;
  }
  // Settles what was put off while the picker was closed: Refresh sends all appearances at once,
  // Refill one per tick.
  if (p->layoutDirty)
    Refresh(p, true);
  if (p->stale)
    Refill(p);
  FrameFadeOpacity(background, 0.1f, 1, FADE_SECONDS, 0);
  FrameFadeOpacity(selection, 0, 1, FADE_SECONDS, 0);
  // The arrow keys go to the frame with the focus, so the picker just opened has to take it.
  FrameSetFocus(p->frame);
}

// Builds every child at once and leaves the portraits hidden until Open shows them. The parameter
// may live on the caller's stack, since its fields are copied here.
void PickCreate(Pick* p, const CrPickParam& param) {
  p->ctx      = param.ctx;
  p->property = param.property;
  p->framing  = param.framing;
  p->state    = CREATE_STATE_APPEARANCE;
  uint32_t labelText = 0;
  for (const PickerRow& row : kPickers)
    if (row.property == p->property)
      labelText = row.labelText;
  CrCreateLabel(p->frame, 0, CR_PICK_CHILD_LABEL, labelText, L"Label", true);
  for (uint32_t i = 0; i < CR_PICK_PORTRAITS; ++i) {
    // Appends the number by hand, giving "Face1", "Face2" and so on, and "Face12" for index 11.
    // Two digits and the end mark fill 7 of the 8 characters; a third digit would not come out
    // right.
    wchar_t name[8] = L"Face";
    uint32_t number = i + 1, at = 4;
    if (number >= 10)
      name[at++] = (wchar_t)(L'0' + number / 10);
    name[at++] = (wchar_t)(L'0' + number % 10);
    name[at]   = 0;
    const CrFaceParam faceParam = {p->ctx, p->property, i};
    FrameId face = FrameCreate(p->frame, 0x18200, (int32_t)(CR_PICK_CHILD_FACE + i), CrAppearanceFaceProc,
                               (uintptr_t)&faceParam, name);
    // Layers from back to front: background 0, resting portraits 1, a raised portrait 2, selection
    // marker 4.
    FrameSetLayer(face, 1);
    uint32_t framing[2] = {p->framing, 1};
    FrameSendMessage(face, GM_DOLL_MSG_FRAMING, framing, nullptr);
    // -16 has every bit set except the lowest four.
    FrameSendMessage(face, GM_DOLL_MSG_PART_MASK, (void*)(intptr_t)-16, nullptr);
    uint32_t interact[3] = {0, 0, p->framing};
    FrameSendMessage(face, GM_DOLL_MSG_INTERACT, interact, nullptr);
    FrameShow(face, false);
    FrameInvalidateSize(face);
  }
  FrameId background =
      FrameCreate(p->frame, 0, CR_PICK_CHILD_BACKGROUND, CrPickBackgroundProc, 0, L"Background");
  FrameSetLayer(background, 0);
  // The same 0.1 at which closing ends and opening begins, so the first fade starts without a
  // jump.
  FrameSetOpacity(background, 0.1f);
  FrameId selection = FrameCreate(p->frame, 0, CR_PICK_CHILD_SELECTION, UiCtlAnimSelectionProc, 0, L"Selection");
  FrameSetOpacity(selection, 0);
  FrameSetLayer(selection, 4);
  // PickMessage has a case for each of these broadcasts; keep the two lists in step.
  for (uint32_t msg : std::initializer_list<uint32_t>{CR_MSG_APPEARANCE_CHANGED, CR_MSG_SEX_CHANGED,
                                                      CR_MSG_PROFESSION_CHANGED, CR_MSG_STATE_CHANGED})
    FrameRegisterMessage(p->frame, msg);
  FrameApplyForm(p->frame, L"CharCreate-AppearancePick");
  FrameSendMessage(Face(p, 0), CR_FACE_MSG_SELECTED, (void*)(uintptr_t)1, nullptr);
  for (uint32_t key = KEY_DOWN; key <= KEY_UP; ++key)
    FrameRegisterKey(p->frame, key, FRAME_KEY_ANY_MODIFIERS);
}

void PickKey(Pick* p, uint32_t key) {
  uint32_t n = Count(p);
  // With no choices CrPickKeyChoice would return 0, which is not below n and would trip the
  // assertion.
  if (!p->open || !n)
    return;
  uint32_t c = CrPickCurrentChoice(p->ctx, p->property, n);
  uint32_t m = CrPickKeyChoice(key, c, n);
  ASSERTMSG(m < n, "newValue >= 0 && newValue < (signed)valueCount");
  // Nothing is redrawn here. The marker moves when CR_MSG_APPEARANCE_CHANGED comes back through
  // PickWizardMessage.
  CrContextSetAppearance(p->ctx, p->property, (int32_t)m);
}

void PickWizardMessage(Pick* p, uint32_t msg, void* data) {
  switch (msg) {
    case CR_MSG_APPEARANCE_CHANGED: {
      uint32_t property = WizardValue(data);
      // A change of the picker's own property leaves its portraits valid, since each shows a fixed
      // choice, so only the marker moves. Another property alters the look of all of them. Body
      // scale is left out because CrPortraitAppearance overwrites it, and profession because it
      // has its own message.
      if (property == p->property) {
        Refresh(p, false);
      } else if (property != CHAR_APPEARANCE_BODY_SCALE && property != CHAR_APPEARANCE_PROFESSION) {
        p->stale = true;
        if (p->open)
          Refill(p);
      }
      break;
    }
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED:
      p->layoutDirty = true;
      // The number of choices may have changed, and with it the rows and the picker's height.
      FrameInvalidateSize(p->frame);
      if (p->open)
        Refresh(p, true);
      break;
    case CR_MSG_STATE_CHANGED:
      p->state = CrContextGetState(p->ctx);
      if (p->state == CREATE_STATE_APPEARANCE) {
        Open(p, p->open);
        Refresh(p, false);
        uint32_t n = Count(p);
        for (uint32_t i = 0; i < n; ++i)
          FrameInvalidateSize(Face(p, i));
      }
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Portrait

struct FaceState {
  FrameId     frame = 0;
  CrContext*  ctx   = nullptr;
  uint32_t    property = 0, choice = 0;
  // Selection outranks hovering: while selected is set, the mouse neither raises nor lowers the
  // portrait.
  bool        hover = false, selected = false;
  MathSpring1 size   = {0.075f, SIZE_REST, SIZE_REST, 0};
  MathSpring1 offset = {0.075f, 0, 0, 0};
  // elapsed starts equal to duration, so there is no fade under way and FadeValue gives 0.
  float       from = 0, to = 0, duration = FADE_SECONDS, elapsed = FADE_SECONDS;
};

// Sets only the spring targets; FaceElapsed moves size and offset towards them over time. The
// layer changes at once, so a growing portrait already lies over its neighbours.
void Raise(FaceState* f, bool raised) {
  f->offset.target = raised ? OFFSET_RAISED : 0;
  f->size.target   = raised ? SIZE_RAISED : SIZE_REST;
  FrameSetLayer(f->frame, raised ? 2 : 1);
}

float FadeValue(const FaceState* f) {
  // Guards the division below: a fade without a length is at its end value.
  if (!(f->duration > 0))
    return f->to;
  return f->from + f->elapsed / f->duration * (f->to - f->from);
}

void FaceElapsed(FaceState* f, float seconds) {
  MathSpringStep1(&f->size, seconds);
  MathSpringStep1(&f->offset, seconds);
  FrameId    picker = FrameGetParent(f->frame);
  // The cell is worked out again on each step because it depends on the picker's height, which
  // changes with the number of rows.
  FramePoint cell   = CrPickCellOrigin(f->choice, Height(picker));
  FrameSetRectOrigin(f->frame, FramePoint{cell.x - f->offset.value, cell.y - f->offset.value},
                     FramePoint{f->size.value, f->size.value});
}

// Starts a new fade from the opacity the portrait has now, so reversing one halfway does not jump.
void FaceFade(FaceState* f, const CrFade& fade) {
  // Must be read before the fields it is computed from are overwritten.
  float v     = FadeValue(f);
  f->from     = fade.from;
  f->to       = fade.to;
  f->duration = fade.seconds;
  // Solves FadeValue for the time at which the new fade passes v. A portrait at 0.25 told to go
  // from 1 to 0 in 0.5 s gets 0.5 * (0.25 - 1) / (0 - 1) = 0.375, leaving 0.125 s. Equal ends
  // would divide by zero, hence the test.
  f->elapsed  = fade.to != fade.from ? fade.seconds * (v - fade.from) / (fade.to - fade.from) : 0;
  // A current value outside the new range would give a time before the start or after the end.
  if (f->elapsed < 0)
    f->elapsed = 0;
  if (f->elapsed > f->duration)
    f->elapsed = f->duration;
  FrameKillTimer(f->frame, 0);
  FrameSetTimer(f->frame, 0, FADE_TICK);
}

void FaceTimer(FaceState* f, float seconds) {
  f->elapsed += seconds;
  bool done = !(f->elapsed < f->duration);
  // Clamped so that the last step gives exactly the end value and not one beyond it.
  if (done)
    f->elapsed = f->duration;
  float v = FadeValue(f);
  FrameSetOpacity(f->frame, v);
  FrameSendMessage(f->frame, GM_DOLL_MSG_DETAIL, &v, nullptr);
  // The timer is set anew for each step, so leaving this out at the end is what stops the fade.
  if (!done)
    FrameSetTimer(f->frame, 0, FADE_TICK);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

FramePoint CrPickCellOrigin(uint32_t cell, float pickerHeight) {
  // Row 0 is the top row, and y grows upwards. In a picker two rows high, 2 * CR_PICK_CELL + 27,
  // the first row lies at CR_PICK_CELL + 4 and the second at 4.
  return FramePoint{(float)(cell % CR_PICK_COLUMNS * CR_PICK_CELL + 8),
                    pickerHeight - (float)((cell / CR_PICK_COLUMNS + 1) * CR_PICK_CELL) - 23};
}

FramePoint CrPickSize(uint32_t choices) {
  // Rounds up, so one choice more than a full row adds a whole row. No choices leaves just the 27
  // of margin.
  uint32_t rows = (choices + CR_PICK_COLUMNS - 1) / CR_PICK_COLUMNS;
  return FramePoint{(float)CR_PICK_WIDTH, (float)(rows * CR_PICK_CELL + 27)};
}

// Moves through a grid of four columns and wraps at the edges. For n above zero the result is
// below n, which PickKey asserts.
uint32_t CrPickKeyChoice(uint32_t key, uint32_t c, uint32_t n) {
  if (!n)
    return 0;
  if (c >= n)
    c = 0;
  switch (key) {
    // Past the last row it goes to the top of the same column: with 10 choices, 5 leads to 9, and
    // 7 leads to 3.
    case KEY_DOWN: return c + 4 >= n ? c % 4 : c + 4;
    case KEY_LEFT: return c == 0 ? n - 1 : c - 1;
    case KEY_RIGHT: return c + 1 >= n ? 0 : c + 1;
    case KEY_UP: {
      if (c >= 4)
        return c - 4;
      // Goes to the same column in the last row, or one row higher if that row is too short. With
      // 10 choices there are 3 rows: 1 leads to 9, while 3 would lead to 11 and so gets 7.
      uint32_t m = c + 4 * ((n + 3) / 4) - 4;  // c - 4 + 4 x rows
      return m >= n ? m - 4 : m;
    }
    default: return c;
  }
}

uint32_t CrPickChoiceCount(const CrContext* ctx, uint32_t property, bool* capLogged) {
  uint32_t race = (uint32_t)CrContextGetAppearanceValue(ctx, CHAR_APPEARANCE_RACE);
  uint32_t n    = CrAppearanceChoiceCount(race, CrContextGetSex(ctx), CrContextGetProfession(ctx), property);
  if (n > CR_PICK_PORTRAITS) {
    // Callers may pass null to have the number capped without a log line.
    if (capLogged && !*capLogged) {
      *capLogged = true;
      LogMsg(2, "CharCreate: %u choices of appearance property %u, showing %u", n, property,
             (uint32_t)CR_PICK_PORTRAITS);
    }
    n = CR_PICK_PORTRAITS;
  }
  return n;
}

uint32_t CrPickCurrentChoice(const CrContext* ctx, uint32_t property, uint32_t choices) {
  uint32_t race  = (uint32_t)CrContextGetAppearanceValue(ctx, CHAR_APPEARANCE_RACE);
  uint32_t value = (uint32_t)CrContextGetAppearanceValue(ctx, property);
  uint32_t c = CrAppearanceIndex(property, value, race, CrContextGetSex(ctx), CrContextGetProfession(ctx));
  // A value with no place among the choices, such as one left from another sex or profession,
  // counts as the first choice.
  return c < choices ? c : 0;
}

uint32_t CrPortraitAppearance(const CrContext* ctx, uint32_t property, uint32_t choice) {
  uint32_t race  = (uint32_t)CrContextGetAppearanceValue(ctx, CHAR_APPEARANCE_RACE);
  uint32_t value = CrAppearanceValue(property, choice, race, CrContextGetSex(ctx), CrContextGetProfession(ctx));
  // Starts from the character's current appearance and replaces one property, so a portrait shows
  // all the other choices made so far. Body scale is then overwritten with the same value in every
  // portrait.
  uint32_t word  = CharCliAppearancePack(property, value, CrContextGetAppearance(ctx));
  return CharCliAppearancePack(PROPERTY_BODY_SCALE, (uint32_t)-1, word);
}

FrameId CrCreateLabel(FrameId parent, uint32_t styles, int32_t code, uint32_t textId, const wchar_t* name,
                      bool art) {
  FrameId label = FrameCreate(parent, styles, code, CtlTextProc, (uintptr_t)TextEncode(textId), name);
  FrameSetTextStyle(label, LABEL_STYLE);
  CtlTextSetColor(label, &LABEL_COLOR);
  CtlSendValue(label, CTLTEXT_MSG_SET_EFFECTS, LABEL_EFFECTS);
  if (art)
    FrameSubclass(label, CrLabelArtProc, 0);
  return label;
}

int CrSendPregame(const CrContext* ctx, uint32_t msg, void* data, void* result) {
  FrameId pregame = CrContextGetPregameFrame(ctx);
  // Answers 0 when there is no pregame frame or it is no longer valid, so callers need not check.
  return pregame && FrameIsValid(pregame) ? FrameSendMessage(pregame, msg, data, result) : 0;
}

void CrPlaySound(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  UiPlaySound(name, false);
}

// ---------------------------------------------------------------------------
// Procedures

int CrAppearanceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Messages taken by ClassMessage end here, and of those only FRAME_MSG_QUERY_BASE is answered
  // with 1.
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CrContext* ctx = reinterpret_cast<CrContext*>(static_cast<FrameCreateRecord*>(data)->createParam);
      for (int32_t code : {PICK_SKIN, PICK_HAIR_STYLE, PICK_HAIR_COLOR, PICK_FACE}) {
        const CrPickParam param = {ctx, kPickers[code].property, kPickers[code].framing};
        FrameCreate(frame, FRAME_STYLE_REMEASURE_PARENT, code, CrAppearancePickProc, (uintptr_t)&param,
                    kPickers[code].name);
      }
      FrameApplyForm(frame, L"CharCreate-AppearanceGroup");
      FrameRegisterMessage(frame, CR_MSG_SEX_CHANGED);
      FrameRegisterMessage(frame, CR_MSG_PROFESSION_CHANGED);
      FrameRegisterMessage(frame, FRAME_MSG_HOVER_CHANGED);
      for (int32_t code = 0; code < 4; ++code)
        FrameInvalidateSize(FrameGetChild(frame, code));
      // One picker is open from the start. This works straight away because PickCreate has set the
      // picker's state to the appearance state.
      FrameSendMessage(FrameGetChild(frame, PICK_HAIR_STYLE), CR_PICK_MSG_OPEN, (void*)(uintptr_t)1, nullptr);
      break;
    }
    case FRAME_MSG_ARRANGE: {
      // The next procedure arranges first; the positions set below would otherwise be open to
      // being overwritten by it.
      int rc = FrameCallNextProc(hdr, data, result);
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      float W = arrange->clientWidth, h = arrange->clientHeight;
      // Each column: its first picker 36 below the page's top, the second 40 below it.
      const int32_t columns[2][2] = {{PICK_HAIR_STYLE, PICK_HAIR_COLOR}, {PICK_FACE, PICK_SKIN}};
      for (int k = 0; k < 2; ++k) {
        FrameId top = FrameGetChild(frame, columns[k][0]), below = FrameGetChild(frame, columns[k][1]);
        if (!top || !below)
          continue;
        FramePoint topSize, belowSize;
        FrameMeasure(&topSize, top, FramePoint{W, h});
        FrameMeasure(&belowSize, below, FramePoint{W, h});
        // The left column starts at 20, and the right one ends 20 before the right edge. With h
        // 600, a top picker 200 high lies at 364, and one of 100 below it at 364 - 40 - 100 = 224.
        float x    = k == 0 ? 20 : W - topSize.x - 20;
        float topY = h - topSize.y - 36;
        FrameSetRectOrigin(top, FramePoint{x, topY}, topSize);
        FrameSetRectOrigin(below, FramePoint{x, topY - 40 - belowSize.y}, belowSize);
      }
      return rc;
    }
    case FRAME_MSG_HOVER_CHANGED: {
      FrameId over = static_cast<const FrameHoverChangedMsg*>(data)->newHover;
      int32_t hit  = -1;
      for (int32_t code = 0; code < 4 && over; ++code) {
        FrameId picker = FrameGetChild(frame, code);
        if (picker && (picker == over || FrameIsAncestorOf(picker, over)))
          hit = code;
      }
      // If the mouse is over none of the pickers, nothing is sent and the last one stays open.
      // Otherwise all four are told, so opening one closes the others.
      if (hit >= 0)
        for (int32_t code = 0; code < 4; ++code)
          if (FrameId picker = FrameGetChild(frame, code))
            FrameSendMessage(picker, CR_PICK_MSG_OPEN, (void*)(uintptr_t)(code == hit), nullptr);
      break;
    }
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED: FrameInvalidateSize(frame); break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

void PickCreated(Pick* p, uintptr_t param) { PickCreate(p, *reinterpret_cast<const CrPickParam*>(param)); }

bool PickMessage(Pick* p, const FrameMsgHdr* hdr, void* data, void* result, int* rc) {
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN: {
      uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      if (key < KEY_DOWN || key > KEY_UP)
        return false;
      PickKey(p, key);
      *rc = 1;
      return true;
    }
    case FRAME_MSG_ARRANGE:
      *rc = FrameCallNextProc(hdr, data, result);
      // Done after the next procedure has run, since the marker's place is counted from the
      // picker's height.
      PlaceSelection(p, CrPickCurrentChoice(p->ctx, p->property, Count(p)));
      return true;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      FramePoint          size    = CrPickSize(Count(p));
      measure->size[0]            = size.x;
      measure->size[1]            = size.y;
      // The background gets the size just reported, so it grows and shrinks with the rows.
      FrameSetRectOrigin(FrameGetChild(p->frame, CR_PICK_CHILD_BACKGROUND), FramePoint{0, 0}, size);
      *rc = 1;
      return true;
    }
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId == 0)
        FillOne(p);
      return false;
    case CR_PICK_MSG_OPEN:
      Open(p, Word(data) ? 1 : 0);
      *rc = 1;
      return true;
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED:
    case CR_MSG_STATE_CHANGED: PickWizardMessage(p, hdr->msgId, data); return false;
    default: return false;
  }
}

// After the doll's own creation: the portrait's appearance goes to it.
void FaceCreated(FaceState* f, uintptr_t param) {
  const CrFaceParam* face = reinterpret_cast<const CrFaceParam*>(param);
  f->ctx                  = face->ctx;
  f->property             = face->property;
  f->choice               = face->choice;
  // Sent to the portrait's own frame, which works because the doll has already been created at
  // this point.
  FrameSendMessage(f->frame, GM_DOLL_MSG_APPEARANCE,
                   (void*)(uintptr_t)CrPortraitAppearance(f->ctx, f->property, f->choice), nullptr);
  // FaceElapsed runs on this message; without it the springs would stand still and the portrait
  // would not be placed.
  FrameRegisterMessage(f->frame, FRAME_MSG_TIME_ELAPSED);
}

bool FaceMessage(FaceState* f, const FrameMsgHdr* hdr, void* data, void*, int* rc) {
  *rc = 1;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & 1) {
        wchar_t art[3];
        ArtName(CR_ART_FACE_FRAME, art);
        FrameAddArt(f->frame, MathRect{-2.5f, -2.5f, build->clientWidth + 2.5f, build->clientHeight + 2.5f}, art,
                    FramePoint{64, 64}, FramePoint{0, 0}, FramePoint{64, 64}, 7, 18, 0, nullptr);
      }
      return false;
    }
    case FRAME_MSG_MOUSE_DOWN:
      CrContextSetAppearance(f->ctx, f->property, (int32_t)f->choice);
      CrPlaySound(CR_SOUND_PICK);
      return false;
    case FRAME_MSG_MOUSE_HOVER:
      f->hover = Word(data) != 0;
      // A selected portrait stays raised when the mouse leaves it.
      if (!f->selected)
        Raise(f, f->hover);
      return false;
    case FRAME_MSG_MOUSE_WHEEL: return true;  // the portrait does not zoom
    case FRAME_MSG_TIME_ELAPSED: FaceElapsed(f, static_cast<const FrameElapsedRecord*>(data)->elapsed); return false;
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId != 0)
        return false;
      FaceTimer(f, static_cast<const FrameTimerMsg*>(data)->elapsed);
      return true;
    case CR_FACE_MSG_SELECTED: {
      bool selected = Word(data) != 0;
      // Refresh sends this to every portrait in use, so only a real change may reset the springs
      // and the layer.
      if (selected != f->selected) {
        f->selected = selected;
        Raise(f, selected);
      }
      return true;
    }
    case CR_FACE_MSG_FADE: FaceFade(f, *static_cast<const CrFade*>(data)); return true;
    default: return false;
  }
}

}  // namespace

int CrAppearancePickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return CrStateProc<Pick>(hdr, data, result, nullptr, PickCreated, PickMessage);
}

int CrAppearanceFaceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // GmDollProc is the base, so messages FaceMessage does not take can still behave as a doll's.
  return CrStateProc<FaceState>(hdr, data, result, GmDollProc, FaceCreated, FaceMessage, true);
}

int CrArtGridProc(const FrameMsgHdr* hdr, void* data, void* result, const CrArtGrid& grid) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = grid.insets;
      return 1;
    case FRAME_MSG_HIT_TEST: return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // Art is added only when its own layer is being rebuilt; layer 0 is tested with mask 1.
      if (build->layers & (1u << grid.layer)) {
        wchar_t art[3];
        ArtName(grid.artFile, art);
        FrameAddArtGrid(hdr->frameId, MathRect{0, 0, build->clientWidth, build->clientHeight}, art, grid.artSize, 7,
                        18, grid.layer, nullptr);
      }
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The picker's background.
int CrPickBackgroundProc(const FrameMsgHdr* hdr, void* data, void* result) {
  static const CrArtGrid kGrid = {CR_ART_PICK_BACKGROUND, {128, 128}, {13, 10, 11, 13}, 0};
  return CrArtGridProc(hdr, data, result, kGrid);
}

int CrLabelArtProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & 1) {
        wchar_t art[3];
        ArtName(CR_ART_LABEL, art);
        // The art is shifted 8 upwards against the label and begins 5 to the left of it.
        FrameAddArt(hdr->frameId, MathRect{-5, 8, build->clientWidth, build->clientHeight + 8}, art,
                    FramePoint{256, 64}, FramePoint{0, 0}, FramePoint{256, 64}, 7, 18, 0, nullptr);
      }
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
