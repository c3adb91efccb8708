// The colour picker: a grid of colour swatches; swatches hovered or
// selected grow smoothly to full size, the others rest at 85 %, and picking
// one tells the owner.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "ov/const/const.h"
#include "ov/ui/game/controls/gmctl.h"

namespace {

// Swatches are child frames of one picker, tied to it by child code: swatch i shows colour i. The
// picker lays them out, turns colour values into ARGB and sends these down; a swatch sends up a
// notification when clicked, and the picker then moves the check mark and tells its owner. Each
// frame keeps its record in its own param word from create to destroy. The image list is shared by
// all and must be loaded by the class-init message before a swatch can draw.
enum : uint32_t {
  ART_SWATCHES   = 175123,  // four 32 x 32 images: frame, highlight, overlay, swatch
  IMAGE_FRAME    = 0,
  IMAGE_HIGHLIGHT = 1,
  IMAGE_OVERLAY  = 2,
  IMAGE_SWATCH   = 3,
  SWATCH_NOTIFY  = 6,
  GM_COLOR_SWATCH_MSG_GET = 82,  // result: the swatch record
  DYE_FLAGS      = 0x20000000,
};
constexpr float kSmoothTime = 0.075f, kRest = 0.85f;

// Counted by s_classUsers: loaded for the first user, released and nulled with the last. Swatches
// test it for null before drawing.
HFrameImageList s_classImages;
uint32_t        s_classUsers;

// Owned by the picker's frame. A negative selected means none; colors is an owned array of count
// entries, and count stays fixed after creation.
struct Picker {
  FrameId   frame = 0;
  int32_t   selected = -1;
  uint32_t  count = 0;
  uint32_t  constantColors = 0;
  uint32_t  overlay = 0;
  uint32_t  rows = 1;
  uint32_t* colors = nullptr;
};

struct Swatch {
  FrameId        frame = 0;
  bool           checked = false;
  bool           pressed = false;
  uint32_t       color = 0xFFFFFFFF;  // ARGB
  uint32_t       overlay = 0;
  GmSwatchSmooth smooth;
};

// Null before the create message has stored a record and again after destroy has cleared the word,
// so callers must test the result.
template <typename T>
T* Get(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

void ClassAcquire() {
  if (s_classUsers++ == 0) {
    wchar_t name[3];
    FileIdToName(ART_SWATCHES, name);
    s_classImages = FrameImageListCreateFromArt(17, 7, 402, GrDims{32, 32}, GrDims{128, 32}, name, 4);
  }
}
void ClassRelease() {
  // The first test keeps an unmatched release from wrapping the unsigned count below zero.
  if (s_classUsers && --s_classUsers == 0) {
    HandleRelease(s_classImages);
    s_classImages = nullptr;
  }
}

// The class check comes first because the answer is cast to Swatch without further proof. The
// record still belongs to its frame, so the pointer must not be kept beyond the frame's life.
Swatch* SwatchOf(FrameId frame) {
  if (!frame || !FrameIsValid(frame) || !FrameHasClass(frame, GmCtlColorSwatchProc))
    return nullptr;
  uintptr_t word = 0;
  FrameSendMessage(frame, GM_COLOR_SWATCH_MSG_GET, nullptr, &word);
  return reinterpret_cast<Swatch*>(word);
}

void SetChecked(FrameId frame, bool on) {
  if (Swatch* s = SwatchOf(frame)) {
    s->checked = on;
    FrameInvalidate(frame);
  }
}

// Clamps to 0..1, then rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
uint8_t Byte(float v) { return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : (int)std::floor(v * 255 + 0.5f)); }

// The swatch's colour: the colour shift applied to a middle grey, as hue,
// saturation and value.
uint32_t ShiftToArgb(const ConstColorShift& s) {
  // Radians become a fraction of a turn. fmod keeps the sign, so a quarter turn backwards gives
  // -0.25 and is moved to 0.75 below.
  float h = std::fmod(s.hue / 6.2831855f, 1.0f);
  if (h < 0)
    h += 1;
  float sat = s.saturation / 2;
  sat       = sat < 0 ? 0 : sat > 1 ? 1 : sat;
  // With hue 0, saturation 1, brightness 0 and lightness 1, sat is 0.5 and v is 0.6; red becomes
  // 153, green and blue 77, so the result is 0xFF994D4D.
  float v   = (0.6f + s.brightness) * s.lightness;
  v         = v < 0 ? 0 : v > 1 ? 1 : v;
  float r, g, b;
  float f = h * 6;
  // The remainder matters when a tiny negative hue plus 1 rounds to exactly 1: f is then 6, which
  // must count as sector 0.
  int   i = (int)f % 6;
  f -= std::floor(f);
  // Within a sector one channel stays at v, one at p, the lowest, and the third falls along q or
  // rises along t.
  float p = v * (1 - sat), q = v * (1 - sat * f), t = v * (1 - sat * (1 - f));
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return 0xFF000000u | (uint32_t)Byte(r) << 16 | (uint32_t)Byte(g) << 8 | Byte(b);
}

uint32_t ColorOf(const Picker* p, uint32_t value) {
  ConstColorShift shift = {0, 1, 0, 1, 1};
  if (p->constantColors)
    ConstColorGuildToShift(value, &shift);
  else
    ConstItemColorGetShift(value, DYE_FLAGS, 0, &shift);
  return ShiftToArgb(shift);
}

// Replaces the colours and the selection without recreating swatches. A non-null colors must hold
// count entries; null sets every value to 0. The old check mark has to go first, while p->selected
// still names it.
void Fill(Picker* p, const uint32_t* colors, int32_t selected) {
  if (p->selected >= 0)
    if (FrameId old = FrameGetChild(p->frame, p->selected))
      SetChecked(old, false);
  for (uint32_t i = 0; i < p->count; ++i) {
    p->colors[i]             = colors ? colors[i] : 0;
    FrameId swatch           = FrameGetChild(p->frame, (int32_t)i);
    if (!swatch)
      continue;
    uint32_t                  argb   = ColorOf(p, p->colors[i]);
    // The overlay value goes to the first swatch only; the others get 0 and show the plain frame
    // image.
    const GmColorSwatchImages images = {s_classImages, nullptr, i == 0 ? p->overlay : 0};
    // The result argument carries input here: the swatch reads its ARGB colour from it.
    FrameSendMessage(swatch, GM_COLOR_SWATCH_MSG_SET_IMAGES, (void*)&images, &argb);
  }
  p->selected = selected;
  if (selected >= 0 && (uint32_t)selected < p->count)
    if (FrameId s = FrameGetChild(p->frame, selected))
      SetChecked(s, true);
}

void Arrange(const Picker* p, const FrameArrangeRecord* a) {
  uint32_t columns = 0;
  float    cell    = 0;
  GmColorPickGrid(p->count, p->rows, a->clientWidth, a->clientHeight, &columns, &cell);
  // Zero columns means there is nothing to lay out, and would also divide by zero below.
  if (!columns)
    return;
  for (uint32_t j = 0; j < p->count; ++j) {
    FrameId swatch = FrameGetChild(p->frame, (int32_t)j);
    if (!swatch)
      continue;
    float x = (float)(j % columns) * cell;
    // y is the cell's lower edge counted upwards, so row 0 ends up on top: with height 64 and cell
    // 32, row 0 gets y 32 and row 1 gets y 0.
    float y = a->clientHeight - cell - (float)(j / columns) * cell;
    FrameSetRectOrigin(swatch, FramePoint{x, y}, FramePoint{cell, cell});
  }
}

// Moves the check mark without notifying, so the owner hears of clicks but not of selections it
// makes by message.
void Select(Picker* p, uint32_t index) {
  if (p->selected >= 0 && (uint32_t)p->selected != index)
    if (FrameId old = FrameGetChild(p->frame, p->selected))
      SetChecked(old, false);
  p->selected = (int32_t)index;
  if (FrameId s = FrameGetChild(p->frame, (int32_t)index))
    SetChecked(s, true);
}

}  // namespace

// A critically damped spring step, with e approximating exp(-x). From 0.85 at rest towards 1 with
// t = 0.0375, x is 1, e is 0.375, and value becomes 1 - 0.3 * 0.375 = 0.8875 with velocity 1.5.
// The velocity must be carried between steps; t = 0 changes nothing.
void GmSwatchSmoothStep(GmSwatchSmooth* s, float t) {
  const float omega  = 2 / kSmoothTime;
  const float x      = omega * t;
  const float e      = 1 / (1 + x + x * x / 2 + x * x * x / 6);
  const float change = s->value - s->target;
  const float temp   = (s->velocity + omega * change) * t;
  s->value           = s->target + (change + temp) * e;
  s->velocity        = (s->velocity - omega * temp) * e;
}

void GmColorPickGrid(uint32_t count, uint32_t rows, float width, float height, uint32_t* columns, float* cell) {
  *columns = 0;
  *cell    = 0;
  // Rows 0 count as one; a picker without colours arranges nothing.
  if (!rows)
    rows = 1;
  // Leaves both outputs at 0, which callers take as nothing to arrange.
  if (!count || width <= 0 || height <= 0)
    return;
  *columns = (count + rows - 1) / rows;
  // Cells are square, so the tighter direction decides: 10 colours in 3 rows need 4 columns, and
  // 200 x 90 gives min(50, 30) = 30.
  float w  = width / (float)*columns, h = height / (float)rows;
  *cell    = w < h ? w : h;
}

int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      ClassAcquire();
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ClassRelease();
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      const GmColorPickParam* param =
          reinterpret_cast<const GmColorPickParam*>(static_cast<FrameCreateRecord*>(data)->createParam);
      Picker* p   = new Picker;
      p->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      if (param) {
        p->count          = param->count;
        p->constantColors = param->reserved[0];
        p->overlay        = param->reserved[1];
        p->rows           = param->mode ? param->mode : 1;
        p->colors         = new uint32_t[p->count ? p->count : 1]();
        // The children must exist before Fill, which looks them up by child code to send their
        // colours.
        for (uint32_t i = 0; i < p->count; ++i)
          FrameCreate(p->frame, 0, (int32_t)i, GmCtlColorSwatchProc, 0, nullptr);
        Fill(p, param->colors, param->selected);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      if (Picker* p = Get<Picker>(hdr)) {
        delete[] p->colors;
        delete p;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_MEASURE:
      return FrameCallNextProc(hdr, data, result);
    default: {
      Picker* p = Get<Picker>(hdr);
      if (!p)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY: {
          const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
          if (note->notifyId == SWATCH_NOTIFY && note->childCode >= 0 && (uint32_t)note->childCode < p->count) {
            // The owner may close the picker while handling the notification, which deletes p. The
            // id is copied beforehand, and a dead frame ends the call without touching p.
            // Selecting first lets the owner already read the new index.
            FrameId frame = p->frame;
            Select(p, (uint32_t)note->childCode);
            FrameNotify(frame, GM_COLOR_PICK_NOTIFY_PICK, (uint32_t)note->childCode, nullptr);
            if (!FrameIsValid(frame))
              return 0;
          }
          break;
        }
        case FRAME_MSG_ARRANGE:
          Arrange(p, static_cast<const FrameArrangeRecord*>(data));
          break;
        case GM_COLOR_PICK_MSG_GET_SELECTED:
          *static_cast<int32_t*>(result) = p->selected;
          break;
        case GM_COLOR_PICK_MSG_SELECT: {
          // The index travels in the data pointer's own value; it is not an address to read from.
          uint32_t index = (uint32_t)(uintptr_t)data;
          ASSERTMSG(index < p->count, "colorIndex < m_colorCount");
          Select(p, index);
          if (FrameId s = FrameGetChild(p->frame, (int32_t)index))
            FrameInvalidate(s);
          break;
        }
        case GM_COLOR_PICK_MSG_FILL: {
          const GmColorPickFill* fill = static_cast<const GmColorPickFill*>(data);
          if (fill)
            Fill(p, fill->colors, fill->selected);
          break;
        }
        default:
          break;
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Swatches: check-button-like children that draw their colour.

int GmCtlColorSwatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      Swatch* s   = new Swatch;
      s->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      FrameSetMouseFlags(s->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      // The elapsed-time message drives the size animation.
      FrameRegisterMessage(s->frame, FRAME_MSG_TIME_ELAPSED);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (Swatch* s = Get<Swatch>(hdr)) {
        delete s;
        *hdr->param = 0;
      }
      break;
    default: {
      Swatch* s = Get<Swatch>(hdr);
      if (!s)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN:
          if (static_cast<const FrameMouseMsg*>(data)->button == 0) {
            s->pressed = true;
            FrameInvalidate(s->frame);
          }
          break;
        case FRAME_MSG_MOUSE_UP:
          // Only a release that follows a press on this swatch counts, and releasing outside
          // cancels the pick. pressed is cleared before the notification, as the owner may destroy
          // this swatch during it.
          if (s->pressed && static_cast<const FrameMouseMsg*>(data)->button == 0) {
            s->pressed  = false;
            FrameId frame = s->frame;
            FrameInvalidate(frame);
            if (static_cast<const FrameMouseMsg*>(data)->inside) {
              FrameNotify(frame, SWATCH_NOTIFY, 0, nullptr);
              if (!FrameIsValid(frame))
                return 0;
            }
          }
          break;
        case FRAME_MSG_MOUSE_HOVER:
          FrameInvalidate(s->frame);
          break;
        case FRAME_MSG_TIME_ELAPSED: {
          const FrameElapsedRecord* e = static_cast<const FrameElapsedRecord*>(data);
          // Checked, pressed or hovered swatches head for full size. The target is worked out anew
          // on each tick, so the state changes elsewhere need not touch it.
          s->smooth.target = (s->checked || s->pressed || FrameIsMouseOver(s->frame)) ? 1.0f : kRest;
          float before     = s->smooth.value;
          GmSwatchSmoothStep(&s->smooth, e ? e->elapsed : 0);
          // Redraws stop once the value settles.
          if (before != s->smooth.value)
            FrameInvalidate(s->frame);
          break;
        }
        case GM_COLOR_SWATCH_MSG_GET:
          *static_cast<uintptr_t*>(result) = reinterpret_cast<uintptr_t>(s);
          return 1;
        case GM_COLOR_SWATCH_MSG_SET_IMAGES: {
          const GmColorSwatchImages* images = static_cast<const GmColorSwatchImages*>(data);
          // Without a colour the previous one stays, whereas a missing image record resets the
          // overlay to 0.
          if (result)
            s->color = *static_cast<const uint32_t*>(result);
          s->overlay = images ? images->overlay : 0;
          FrameInvalidate(s->frame);
          return 1;
        }
        case FRAME_MSG_BUILD_CONTENT: {
          const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
          bool lit = s->checked || s->pressed;
          FrameSetLayer(s->frame, (lit || FrameIsMouseOver(s->frame)) ? 1 : 0);
          if (!s_classImages || !(build->layers & 1u))
            break;
          // Scales the shorter side and centres the square: a 40 x 32 client at 0.85 gives side
          // 27.2, from x 6.4 to 33.6.
          float    side = s->smooth.value * (build->clientWidth < build->clientHeight ? build->clientWidth
                                                                                      : build->clientHeight);
          float    cx = build->clientWidth / 2, cy = build->clientHeight / 2;
          MathRect r  = {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
          HGrModel model = nullptr;
          // Colour first, then frame or overlay, then highlight. Only the colour image asks for
          // its model, because only it is tinted; that handle is released after use.
          FrameAddImageListImage(s->frame, r, s_classImages, IMAGE_SWATCH, 0, &model);
          if (model)
            GrModelSetSubmodelColor(model, s->color);
          HandleRelease(model);
          FrameAddImageListImage(s->frame, r, s_classImages, s->overlay ? IMAGE_OVERLAY : IMAGE_FRAME, 0, nullptr);
          if (lit)
            FrameAddImageListImage(s->frame, r, s_classImages, IMAGE_HIGHLIGHT, 0, nullptr);
          break;
        }
        default:
          break;
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

bool GmColorSwatchIsChecked(FrameId swatch) {
  Swatch* s = SwatchOf(swatch);
  return s && s->checked;
}
// The current animated scale, not pixels; 0 when the frame is not a swatch.
float GmColorSwatchSize(FrameId swatch) {
  Swatch* s = SwatchOf(swatch);
  return s ? s->smooth.value : 0;
}
