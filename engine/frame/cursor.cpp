// Mouse cursors: six system cursors and the frames' own, shown as the
// device's hardware cursor or, on a device without one, as a textured quad
// drawn over everything; and the drag frame that follows the mouse.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

HGrDevice IFrameDevice();

namespace {

enum : uint32_t {
  CURSOR_PIXELS        = 32,
  CURSOR_TEXTURE_FLAGS = 68,
  CURSOR_MATERIAL_FLAGS = 992,
  CURSOR_SORT_ORDER    = 11,
  CURSOR_TEXTURE_OP    = 7,  // blended: the images have transparent pixels
};

const uint8_t kArrow[] = {
#include "engine/frame/cursorarrow.inc"
};
// DXT1 stores a block of 4 x 4 pixels in 8 bytes, half a byte for each pixel: 32 * 32 / 2 = 512
// bytes.
static_assert(sizeof(kArrow) == CURSOR_PIXELS * CURSOR_PIXELS / 2, "32 x 32 DXT1");

struct ArtEntry : CHashStrKeyCopy {
  explicit ArtEntry(const wchar_t* name) : CHashStrKeyCopy(name) {}
  CHashLink  link;
  HGrTexture texture = nullptr;
};

HASH_DECLARE(ArtEntry, link) s_artCache;

CursorArt  s_sysArt[FRAME_CURSORS];
uint32_t   s_sysIndex;
// Borrowed: points into s_sysArt or at some frame's record, and has to be moved or cleared when
// that record goes.
CursorArt* s_activeArt;
Frame*     s_activeFrame;  // the frame whose cursor part is active, or none
// Set only on a device without a hardware cursor; the code tests it to tell the two ways of
// drawing apart.
HGrModel   s_swCursorModel;
// Shown while 0 or more. Shows above 0 count too, so after one extra show it takes two hides to
// hide.
int32_t    s_showCounter;
bool       s_lookHidden;   // hidden for mouse look
FramePoint s_mouse;        // fractions of the window, y upward
int32_t    s_cursorCount;
Frame*     s_dragFrame;
FramePoint s_grabOffset;

// Art files are loaded once and kept by name.
HGrTexture ArtTexture(const wchar_t* filename) {
  ArtEntry* entry = s_artCache.FindFirst(CHashStrKey(filename).Hash());
  while (entry && wcscmp(entry->GetString(), filename) != 0)
    entry = s_artCache.FindNext(entry);
  if (!entry) {
    entry          = new ArtEntry(filename);
    entry->texture = GrTextureLoad(filename, CURSOR_TEXTURE_FLAGS);
    ASSERTMSG(entry->texture, "texture");
    s_artCache.AddStr(entry);
  }
  return entry->texture;
}

// Copies the image into the record's texture, or makes the texture a copy.
void TakeImage(CursorArt* art, HGrTexture image, uint32_t hotX, uint32_t hotY) {
  // Writing into the existing texture keeps its handle, so a material already made from it can
  // stay in use.
  if (art->texture)
    GrTextureBltAll(art->texture, GrPoint2{0, 0}, image, 0);
  else
    art->texture = GrTextureGetHandle(image);
  art->hotX  = hotX;
  art->hotY  = hotY;
  art->dirty = true;
}

void FreeArt(CursorArt* art) {
  if (art->material)
    HandleRelease(art->material);
  if (art->texture)
    HandleRelease(art->texture);
  *art = CursorArt();
}

HGrMaterial Material(CursorArt* art) {
  ASSERTMSG(art->texture, "m_texture");
  if (!art->material) {
    unsigned op    = CURSOR_TEXTURE_OP;
    art->material  = GrMaterialCreate(1, &art->texture, &op, nullptr, nullptr, nullptr, CURSOR_MATERIAL_FLAGS,
                                      CURSOR_SORT_ORDER);
  }
  return art->material;
}

// The model takes the record's material, moved so that the centre of the
// hot-spot pixel lies on its origin.
void PutOnModel(CursorArt* art) {
  // The quad grows upward from its lower left corner while hotY counts from the top, hence the
  // flip. Hot spot (8, 0) gives -8.5 and -(32 - 0 - 0.5) = -31.5 pixels, scaled by s_pixelSize.
  GrModelSetMaterial(s_swCursorModel, 0, Material(art));
  float s = s_pixelSize;
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{-((float)art->hotX + 0.5f) * s,
                                                    -((float)CURSOR_PIXELS - (float)art->hotY - 0.5f) * s, 0});
  GrModelSetTransform(s_swCursorModel, 0);
}

// The screen's projection and view, moved to the mouse.
void PlaceModel() {
  // The capture at the end fixes the mouse position and screen size of this moment in the model,
  // so both a mouse move and a rebuild have to come through here again.
  MathRect screen;
  ScreenRect(&screen);
  RectSnapOutward(&screen);
  FrameSetOrthoProjection(screen);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{s_mouse.x * s_screenDims.x, s_mouse.y * s_screenDims.y, 1.0f});
  GrModelCaptureTransforms(s_swCursorModel);
}

// System cursor 0 only fills the material slot. Callers go on with PutOnModel for the image and
// hot spot and PlaceModel for the position.
void BuildModel() {
  float    size = (float)CURSOR_PIXELS * s_pixelSize;
  MathRect rect = {0, 0, size, size};
  s_swCursorModel = ModelQuad(rect, FramePoint{0, 0}, FramePoint{1, 1}, Material(&s_sysArt[0]));
  GrModelQueueRender(1, &s_swCursorModel);
}

void ReleaseModel() {
  if (!s_swCursorModel)
    return;
  GrModelUnqueueRender(1, &s_swCursorModel);
  HandleRelease(s_swCursorModel);
  s_swCursorModel = nullptr;
}

// Does nothing for the art already active, so an unchanged hover sends nothing to the device. On a
// hardware cursor, a changed image in the same record shows through its dirty flag instead.
void SetActiveArt(CursorArt* art) {
  if (art == s_activeArt)
    return;
  s_activeArt = art;
  if (s_swCursorModel)
    PutOnModel(art);
  else
    art->dirty = true;
}

void CreateResources() {
  const void* arrowLevels[1] = {kArrow};
  HGrTexture  arrow          = GrTextureCreate(arrowLevels, GR_FORMAT_DXT1, GrDims{CURSOR_PIXELS, CURSOR_PIXELS}, 1,
                                     CURSOR_TEXTURE_FLAGS);
  ASSERTMSG(arrow, "texture");
  for (CursorArt& art : s_sysArt)
    TakeImage(&art, arrow, 0, 0);
  HandleRelease(arrow);
  uint32_t caps = 0;
  GrDeviceGetAdapterInfo(IFrameDevice(), &caps);
  if (!(caps & GR_ADAPTER_HW_CURSOR)) {
    BuildModel();
    PutOnModel(&s_sysArt[0]);
    PlaceModel();
  }
  s_activeArt   = nullptr;
  s_activeFrame = nullptr;
  SetActiveArt(&s_sysArt[s_sysIndex]);
}

void ReleaseResources() {
  ReleaseModel();
  for (uint32_t i = FRAME_CURSORS; i--;)
    FreeArt(&s_sysArt[i]);
  while (ArtEntry* entry = s_artCache.Head()) {
    s_artCache.Remove(entry);
    HandleRelease(entry->texture);
    delete entry;
  }
  s_activeArt   = nullptr;
  s_activeFrame = nullptr;
  s_dragFrame   = nullptr;
}

// The frame's record, made empty when missing; whether it was missing.
bool Record(Frame* frame) {
  if (frame->cursor)
    return false;
  frame->cursor = new CursorArt;
  return true;
}

// After a change of the frame's record: a frame whose cursor is active but
// showed system cursor 0 for want of a record shows the new one.
void Reapply(Frame* frame, bool created) {
  // An older record of the active frame needs nothing here: it is already the active art, and
  // TakeImage or Overlay has marked it dirty.
  if (created && s_activeFrame == frame)
    CursorMakeActive(frame);
}

// The overlay is drawn over what the record holds now, so a second one lands on top of the first
// until TakeImage replaces the whole image. The hot spot stays.
void Overlay(FrameId frameId, HGrTexture image) {
  Frame* frame   = Get(frameId);
  bool   created = Record(frame);
  if (created)
    TakeImage(frame->cursor, s_sysArt[0].texture, s_sysArt[0].hotX, s_sysArt[0].hotY);
  CursorArt* art = frame->cursor;
  ASSERTMSG(art->texture, "m_texture");
  GrTextureBltAll(art->texture, GrPoint2{0, 0}, image, 1);
  art->dirty = true;
  Reapply(frame, created);
}

// EVENT_CURSOR is the state of the platform's cursor: hidden for mouse look
// or shown again. It counts once however often it repeats.
void OnCursorEvent(const EventHdr* hdr, const void* data) {
  uint32_t shown;
  if (hdr->bytes != sizeof(shown)) {
    LogMsg(2, "Frame: cursor event of %u bytes dropped", hdr->bytes);
    return;
  }
  memcpy(&shown, data, sizeof(shown));
  bool hide = shown == 0;
  // Two hides in a row lower the counter once, and a single show undoes them; without this the
  // cursor would stay hidden.
  if (hide == s_lookHidden)
    return;
  s_lookHidden = hide;
  FrameShowCursor(!hide);
}

}  // namespace

// ---------------------------------------------------------------------------

void FrameSetSystemCursorArt(uint32_t cursor, const wchar_t* filename, const FrameHotSpot& hotSpot) {
  ASSERTMSG(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
  ASSERTMSG(filename, "filename");
  TakeImage(&s_sysArt[cursor], ArtTexture(filename), hotSpot.x, hotSpot.y);
}

void FrameSetCursor(FrameId frameId, uint32_t cursor) {
  ASSERTMSG(cursor < FRAME_CURSORS, "cursor < arrsize(s_sysArt)");
  Frame*           frame   = Get(frameId);
  bool             created = Record(frame);
  const CursorArt& sys     = s_sysArt[cursor];
  ASSERTMSG(sys.texture, "m_texture");
  TakeImage(frame->cursor, sys.texture, sys.hotX, sys.hotY);
  Reapply(frame, created);
}

void FrameSetCursorArt(FrameId frameId, const wchar_t* filename, const FrameHotSpot& hotSpot) {
  ASSERTMSG(filename, "filename");
  Frame* frame = Get(frameId);
  Record(frame);
  TakeImage(frame->cursor, ArtTexture(filename), hotSpot.x, hotSpot.y);
  // Unlike FrameSetCursor, this makes the frame's cursor active even when another frame is
  // hovered, until the next CursorMakeActive.
  CursorMakeActive(frame);
}

void FrameSetCursorOverlay(FrameId frameId, const wchar_t* filename) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(filename, "filename");
  Overlay(frameId, ArtTexture(filename));
}

void FrameSetCursorOverlayTexture(FrameId frameId, HGrTexture texture) {
  ASSERTMSG(texture, "texture");
  Overlay(frameId, texture);
}

void FrameClearCursor(FrameId frameId) {
  Frame*     frame = Get(frameId);
  CursorArt* art   = frame->cursor;
  if (!art)
    return;
  // s_activeArt must leave the record before it is deleted. System cursor 0 is what a frame
  // without a record shows, so s_activeFrame can stay.
  if (s_activeArt == art)
    SetActiveArt(&s_sysArt[0]);
  frame->cursor = nullptr;
  FreeArt(art);
  delete art;
}

void FrameShowCursor(bool show) {
  bool wasShown = s_showCounter >= 0;
  s_showCounter += show ? 1 : -1;
  bool shown = s_showCounter >= 0;
  // Only a crossing between -1 and 0 matters. Hide, hide, show, show runs -1, -2, -1, 0: the first
  // hide clears the device cursor at once, and the last show marks the art for the next
  // CursorUpdate. The software cursor needs neither, as CursorDraw reads the counter.
  if (wasShown == shown || s_swCursorModel)
    return;
  if (!shown)
    GrDeviceSetCursor(IFrameDevice(), nullptr, GrPoint2{0, 0});
  else if (s_activeArt)
    s_activeArt->dirty = true;
}

FrameId FrameDragCreate(uint32_t styles, FrameProc frameProc, uintptr_t createParam, const FramePoint& grabOffset,
                        const FramePoint& size) {
  ASSERTMSG(frameProc && !s_dragFrame, "frameProc && !s_dragFrame");
  FrameId id = FrameCreate(0, styles | FRAME_STYLE_POPUP, FRAME_CODE_DRAG, frameProc, createParam, nullptr);
  // Its creation handlers may have destroyed it again.
  Frame* frame = Find(id);
  if (!frame)
    return 0;
  s_dragFrame  = frame;
  s_grabOffset = grabOffset;
  // With its mouse flags cleared, the drag frame leaves the frame below it as the hovered one.
  FrameSetMouseFlags(id, 0, ~0u);
  // With the mouse at (100, 100) and a grab offset of (5, 10), the lower left corner goes to (95,
  // 90).
  FramePoint pos = {s_mouse.x * s_screenDims.x - grabOffset.x, s_mouse.y * s_screenDims.y - grabOffset.y};
  FrameSetRect(id, pos, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  return Find(id) == s_dragFrame ? id : 0;
}

void FrameDragDestroy() {
  Frame* frame = s_dragFrame;
  // Cleared first, so code run by the destruction sees no drag frame, and a second call does
  // nothing.
  s_dragFrame  = nullptr;
  if (frame)
    DestroyRecord(frame);
}

bool FrameIsDragFrame(FrameId frameId) { return s_dragFrame && Get(frameId) == s_dragFrame; }

namespace IFrame {

void CursorInit(Frame*) {
  if (s_cursorCount++ == 0)
    CreateResources();
}

void CursorRelease(Frame* frame) {
  if (frame == s_dragFrame)
    s_dragFrame = nullptr;
  // Must come before the record is freed, as s_activeArt may point to it. For the last frame
  // ReleaseResources clears the pointers instead.
  if (frame == s_activeFrame && s_cursorCount > 1)
    CursorMakeActive(nullptr);
  if (CursorArt* art = frame->cursor) {
    frame->cursor = nullptr;
    FreeArt(art);
    delete art;
  }
  if (frame == s_activeFrame)
    s_activeFrame = nullptr;
  ASSERTMSG(s_cursorCount > 0, "s_cursorCount");
  if (--s_cursorCount == 0)
    ReleaseResources();
}

void CursorMakeActive(Frame* frame) {
  if (!s_cursorCount)
    return;
  // Three cases: a frame with a record shows it, a frame without one shows system cursor 0
  // whatever s_sysIndex is, and no frame at all shows the cursor at s_sysIndex.
  CursorArt* art = frame ? (frame->cursor ? frame->cursor : &s_sysArt[0]) : &s_sysArt[s_sysIndex];
  SetActiveArt(art);
  s_activeFrame = frame;
}

void CursorSetSystemIndex(uint32_t index) {
  ASSERTMSG(index < FRAME_CURSORS, "cursor < arrsize(s_sysArt)");
  s_sysIndex = index;
  // While a frame is active the index is only remembered, for the next time no frame is.
  if (!s_activeFrame && s_cursorCount)
    SetActiveArt(&s_sysArt[index]);
}

void CursorMouseMove(const EventMouse& event) {
  // Positions outside the window (or damaged ones) leave the cursor where it
  // was last seen.
  if (!std::isfinite(event.x) || !std::isfinite(event.y))
    return;
  s_mouse = FramePoint{event.x, event.y};
  if (s_swCursorModel)
    PlaceModel();
  if (Frame* drag = s_dragFrame) {
    FramePoint pos = {s_mouse.x * s_screenDims.x - s_grabOffset.x, s_mouse.y * s_screenDims.y - s_grabOffset.y};
    FrameSetPosition(drag->msg.frameId, pos);
  }
}

void CursorUpdate() {
  CursorArt* art = s_activeArt;
  // The dirty flag stays set while the cursor is hidden, so a change made meanwhile goes out once
  // it is shown.
  if (s_swCursorModel || s_showCounter < 0 || !art || !art->dirty)
    return;
  GrDeviceSetCursor(IFrameDevice(), art->texture, GrPoint2{(float)art->hotX, (float)art->hotY});
  art->dirty = false;
}

void CursorDraw() {
  if (s_swCursorModel && s_showCounter >= 0)
    GrDeviceRenderModels(IFrameDevice(), 1, &s_swCursorModel, 1);
}

// The quad's size and hot-spot offset were computed from s_pixelSize, so a new value needs a new
// model. BuildModel starts on system cursor 0, so the active art is put back afterwards.
void CursorRebuild() {
  if (!s_swCursorModel)
    return;
  ASSERTMSG(s_activeArt, "s_activeArt");
  ReleaseModel();
  BuildModel();
  PutOnModel(s_activeArt);
  PlaceModel();
}

void CursorEventHandlers(bool install) { SetEventHandler(EVENT_CURSOR, OnCursorEvent, install); }

// Puts back the plain values only. s_cursorCount is left alone because CursorInit and
// CursorRelease keep it in balance.
void CursorReset() {
  s_sysIndex    = 0;
  s_showCounter = 0;
  s_lookHidden  = false;
  s_mouse       = FramePoint{0, 0};
  s_grabOffset  = FramePoint{0, 0};
}

}  // namespace IFrame
