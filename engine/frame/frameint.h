#pragma once
// The frame record and the frame system's internal operations.

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;
struct EventHdr;
struct EventMouse;

namespace IFrame {

// Each class entry has a home of its own: handlers hold a pointer to its
// parameter word while classes are added to the frame.
struct ClassEntry {
  FrameProc proc;
  uintptr_t param;
  uint32_t  flags;
  bool      destroySent;  // has had its destroy message
};

struct Registration;

// Message part.
struct CMsg {
  CArray<ClassEntry*> m_classes;
  int32_t            childCode = 0;
  FrameId            frameId   = 0;
  CList<Registration> registrations;
};

// Relation part; a parentless one that nobody lists serves as an
// iteration marker.
struct CRelation {
  Frame*     owner    = nullptr;  // null for markers
  CRelation* m_parent = nullptr;
  int32_t    childCode = 0;
  uint32_t   nameHash  = 0;
  bool       hasName   = false;
  int32_t    layer     = 0;
  CList<CRelation> m_childList;
  CList<CRelation> m_depthList;
  CListLink  childLink;
  CListLink  depthLink;
  CListLink  codeLink;
  CListLink  nameLink;
  bool       inNameTable = false;
  CRelation();
  CRelation* GetParent() const { return m_parent; }
};

struct LayoutItem;

// A key registration (key -1: characters) or a press delivered to a frame.
struct KeyNode {
  uint32_t  key;
  uint32_t  flags;
  Frame*    frame;
  CListLink frameLink;  // the frame's registrations or presses
  CListLink keyLink;    // the key's registrations or presses
};
typedef LIST_DECLARE(KeyNode, frameLink) KeyFrameList;
typedef LIST_DECLARE(KeyNode, keyLink) KeyNodeList;

// A frame timer; a marker of the timer pass has an infinite interval.
struct TimerNode {
  uint32_t  id;
  float     interval;
  float     elapsed;
  uint32_t  pass;  // the pass serial when it was set
  CListLink link;
};
typedef LIST_DECLARE(TimerNode, link) TimerList;

// A button held on a frame.
struct MouseNode {
  uint32_t  button;
  Frame*    frame;
  CListLink heldLink;   // every held button, in press order
  CListLink frameLink;  // the frame's held buttons
};
typedef LIST_DECLARE(MouseNode, heldLink) MouseNodeList;
typedef LIST_DECLARE(MouseNode, frameLink) MouseFrameList;

// Mouse part: the buttons this frame holds and what it takes.
struct MousePart {
  uint32_t       buttonState = 0;
  uint32_t       mask        = FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER;
  MouseFrameList dispatchList;
};

// Key part: the presses this frame received that are still down, and its
// registrations.
struct KeyPart {
  KeyFrameList dispatchList;
  KeyFrameList registerList;
};

// Screen dimming behind a modal frame.
struct DimRecord {
  float     elapsed = 0;
  HGrModel  m_model = nullptr;
  CListLink link;
};

// Content part: the frame's models in layers, opacity and fade.
struct Content {
  float            fadeDuration = 0;
  float            fadeElapsed  = 0;
  uint32_t         fadeFlags    = 0;
  float            fadeSource   = 0;
  float            fadeTarget   = 0;
  bool             fadeEnded    = false;  // waits in the destroy list
  uint32_t         invalid      = (1u << FRAME_CONTENT_LAYERS) - 1;
  DimRecord*       dim          = nullptr;
  uint32_t         layerCount   = 0;  // layers up to the highest used
  CArray<HGrModel> layers[FRAME_CONTENT_LAYERS];
  float            opacity = 1.0f;
  // Rebuilds in the current content step, which bounds self-invalidation.
  uint32_t         stepSerial  = 0;
  uint32_t         rebuilds    = 0;
  bool             cycleLogged = false;
};

// A cursor image: a 32 x 32 texture owned by the record, its hot spot, and
// the material the software cursor draws it with (made when first needed).
struct CursorArt {
  uint32_t    hotX = 0, hotY = 0;
  HGrMaterial material = nullptr;
  HGrTexture  texture  = nullptr;
  bool        dirty    = false;  // the hardware cursor must be set again
};

struct TipRecord;

// The form control entry that places the frame and the form applied to it.
struct FormPart {
  int32_t  m_ctlSpec = -1;
  uint32_t m_dlgSpec = 0;  // name hash, valid with hasForm
  bool     hasForm   = false;
};

}  // namespace IFrame

struct Frame {
  uint32_t             depth = 0;  // position in the last draw order
  IFrame::Content      content;
  IFrame::CursorArt*   cursor = nullptr;  // the frame's own cursor
  IFrame::TipRecord*   tip    = nullptr;
  CListLink            contentInvalidLink;
  CListLink            contentFadeLink;  // fade list, then destroy list
  IFrame::CMsg         msg;
  IFrame::CRelation    relation;
  IFrame::KeyPart      key;
  IFrame::MousePart    mouse;
  CListLink            timerLink;  // the frames with timers
  IFrame::TimerList    timers;     // newest first
  CListLink            popupLink;
  CListLink            overlayLink;
  IFrame::FormPart     form;
  // Rectangle part.
  CListLink            layoutLink;
  FramePlacement       m_placement = {FRAME_PLACE_FORM, 0, 0, 0, 0};
  MathRect             m_clientRect = {};
  MathRect             m_clipRect   = {};
  MathRect             m_rect       = {};
  int16_t              m_maxSize[2] = {};
  int16_t              m_minSize[2] = {};
  int16_t              m_scrollOffset[2] = {};
  CArray<IFrame::LayoutItem*> layoutItems{64};
  uint32_t             state  = 0x4100;
  uint32_t             styles = 0;
  uint32_t             userData = 0;
  uint32_t             textStyle = 0;  // the parent's at creation
  // Destruction has passed its children and is tearing the record down:
  // further requests wait for it to finish.
  bool                 tearingDown = false;
  // Asked to die while a child was tearing down; finished after that child.
  bool                 destroyPending = false;
};

namespace IFrame {

Frame* Get(FrameId id);          // asserts a live id
Frame* Find(FrameId id);         // null when not live
Frame* Resolve(FrameId id);      // 0 = root
Frame* Root();
Frame* Parent(const Frame* frame);
bool   IsLive(FrameId id);

int  Send(Frame* frame, uint32_t msgId, void* data, void* result);
void Notify(Frame* frame, uint32_t notifyId, uint32_t value, void* data);
void ChangeState(Frame* frame, uint32_t setMask, uint32_t clearMask, uint32_t toggleMask);
void DestroyRecord(Frame* frame);
void ReleaseFreedIds();

// Messages.
void MsgInit(Frame* frame);
void BuildClassChain(Frame* frame, FrameProc proc, uintptr_t createParam, FrameId parentId);
void CreateClasses(Frame* frame);
void DestroyClasses(Frame* frame);
void MsgRelease(Frame* frame);  // frees registrations; last frame shuts classes down
// The class that receives messages sent to the frame (the most derived
// dispatchable one) and its index, or null when no class takes them.
ClassEntry* DispatchTarget(const Frame* frame, uint32_t* index);

// Changes with everything the hit test's copy of the draw order holds: the
// order, frames linked in or out, mouse masks, styles, rectangles and every
// frame's classes (procedures, class flags, dispatchable bits).
extern uint32_t s_hitSerial;
void UnregisterAll(Frame* frame);

// Relations.
void RelationLink(Frame* frame, Frame* parent, int32_t childCode, const wchar_t* name);
void RelationEnterTables(Frame* frame);
void RelationLeaveTables(Frame* frame);
void RelationUnlink(Frame* frame);
Frame* Relative(Frame* frame, unsigned kind, const CRelation* other);
Frame* Advance(Frame* parent, unsigned kind, CRelation* marker);
void   ActivatePopup(Frame* popup);
Frame* PopupFirst();
Frame* PopupNext(Frame* popup);
Frame* OverlayFirst();
Frame* OverlayNext(Frame* overlay);
uint32_t LiveFrameCount();

// Rectangles and layout.
struct Dims {
  float w, h;
};
extern FramePoint s_screenDims;
extern float      s_pixelSize;
void   RectInit(Frame* frame);
void   RectRelease(Frame* frame);
void   RectQueue(Frame* frame, bool dirty);
void   RectResetTree(Frame* frame);
void   RectCompute(Frame* frame, MathRect* out);
void   RectApply(Frame* frame, const MathRect& rect);
void   RectPlacementRect(Frame* frame, MathRect* out);
void   RectSnapOutward(MathRect* rect);
void   RectSnapOrigin(MathRect* rect);
bool   NearlyEqual(const MathRect& a, const MathRect& b);
void   ParentPropagation(Frame* frame);
void   ClientSize(const Frame* frame, float* w, float* h);
void   ScreenRect(MathRect* out);
void   LayoutReset();

// Forms: queries of the rectangle code; (0, 0) without a form or control entry.
void   FormDesignSize(const Frame* frame, int32_t out[2]);
void   FormMinSize(const Frame* frame, int32_t out[2]);
void   FormControlSize(const Frame* frame, int32_t pw, int32_t ph, int32_t out[2]);
// Position in top-down units relative to the parent; false without a control entry.
bool   FormControlPos(const Frame* frame, int32_t originX, int32_t originY, int32_t pw, int32_t ph, int32_t w,
                      int32_t h, int32_t out[2]);
void   FormShutdown();  // forgets every form (tests)

// Anchors.
void   AnchorsArrange(Frame* frame, float width, float height);
void   AnchorsMeasure(Frame* frame, float width, float height, FramePoint* out);
void   DeleteLayoutItems(Frame* frame);

// Content layers.
void   ContentInit(Frame* frame);
void   ContentDimSetup(Frame* frame);
void   ContentRelease(Frame* frame);
void   ContentGeometry(Frame* frame, unsigned element, uint32_t layerFlags);
void   ContentStateChanged(Frame* frame, uint32_t newState, uint32_t changed);
void   ContentStep(float seconds);
// Adds models to a layer being rebuilt; with keep, the caller keeps its
// references and the layer takes duplicates.
void   ContentAddModels(Frame* frame, uint32_t layer, const HGrModel* models, uint32_t count, bool keep);
void   ContentReset();

// Keyboard: modal frames are stacked at creation; the key links are taken
// down first at destruction (focus, modal stack, registrations, presses),
// the key part itself late.
void   KeyModalSetup(Frame* frame);
void   KeyUnlink(Frame* frame);
void   KeyRelease(Frame* frame);
void   KeyStateChanged(Frame* frame, uint32_t newState, uint32_t changed);
void   KeyEventHandlers(bool install);
void   KeyReset();
// Key events as the platform delivers them (also the mouse's extra buttons).
void   KeyDownEvent(uint32_t key, uint32_t repeat, uint32_t modifiers);
void   KeyUpEvent(uint32_t key, uint32_t repeat, uint32_t modifiers);
// Enabled for input: no disabled frame up to the nearest top-level frame.
bool   InputEnabled(const Frame* frame);

// Mouse: the same shape as the key part; the cancel key is offered here
// first (true: it ended a drag or closed a menu).
void   MouseLinkIn(Frame* frame);
void   MouseUnlink(Frame* frame);
void   MouseRelease(Frame* frame);
void   MouseStateChanged(Frame* frame, uint32_t newState, uint32_t changed);
bool   MouseCancelKey();
void   MouseLookUpLast();  // the frame under the mouse, again
void   MouseEventHandlers(bool install);
void   MouseReset();

// Non-client elements of the non-client focus frame (code 0: the mouse is
// not over that frame); a frame leaves when the focus moves on, or when it
// is disabled or destroyed. The release hook drops its texts.
void   NonclientPress(Frame* frame, const EventMouse& event, uint32_t code);
void   NonclientMove(Frame* frame, const EventMouse& event, uint32_t code);
void   NonclientRelease(Frame* frame, const EventMouse& event, uint32_t code);
void   NonclientLeave(Frame* frame);
void   NonclientRelease(Frame* frame);
uint32_t NonclientCursor();  // the system cursor index last chosen
void   NonclientReset();

// Cursors: every frame counts (the first one's creation makes the system
// cursors, the last one's destruction frees them); the hover frame's cursor
// is active; moves are followed by the software cursor and the drag frame.
void   CursorInit(Frame* frame);
void   CursorRelease(Frame* frame);
void   CursorMakeActive(Frame* frame);  // none: the current system cursor
void   CursorSetSystemIndex(uint32_t index);
void   CursorMouseMove(const EventMouse& event);
void   CursorUpdate();  // after the content step: the hardware cursor
void   CursorDraw();    // after the render cache: the software cursor
void   CursorRebuild();  // the window size changed
void   CursorEventHandlers(bool install);
void   CursorReset();

// Tooltips: the hover names the active frame; a dying frame's tooltip is
// closed and its record freed.
void   TipSetActive(Frame* frame);
void   TipRelease(Frame* frame);
void   TipReset();

// Timers: the pass of a rendered frame, and a frame's timers freed at its
// destruction.
void   TimerPass(float dt);
void   TimerRelease(Frame* frame);

// Render cache draw order.
void   CacheFrameCreated();
void   CacheFrameDestroyed();
void   CacheStateChanged(Frame* frame, uint32_t newState, uint32_t changed);
// Changes whenever the draw order is invalidated (every creation and
// destruction among them): while it stays, the draw list's frames are the
// same frames in the same order.
uint32_t CacheOrderSerial();

// Handlers of the event system's update, frame, application and size events.
// The frame system's handlers are installed in the active event context at
// start and removed from it at shut-down, so that a later start does not
// handle every event twice; SetEventHandler installs or removes one.
void   RegisterEventHandlers();
void   UnregisterEventHandlers();
void   SetEventHandler(uint32_t id, void (*handler)(const EventHdr*, const void*), bool install);
void   OnUpdateEvent(const EventHdr* hdr, const void* data);
void   OnFrameEvent(const EventHdr* hdr, const void* data);
void   OnAppEvent(const EventHdr* hdr, const void* data);
void   OnSizeEvent(const EventHdr* hdr, const void* data);

// Frame models (the caller owns the returned model) and the art cache.
HGrModel    ModelQuad(const MathRect& rect, const FramePoint& uvOrigin, const FramePoint& uvEnd,
                      HGrMaterial material);
HGrModel    ModelArtQuad(const MathRect& rect, const wchar_t* artFilename, const FramePoint& artDims,
                         const FramePoint& artPos, const FramePoint& artSize, unsigned textureOp,
                         uint32_t textureFlags);
HGrModel    ModelBorder(const MathRect& rect, uint32_t argb, uint32_t pattern);
// borders: {left, bottom, right, top}
HGrModel    ModelArtGrid(const MathRect& rect, const MathRect& borders, const wchar_t* artFilename,
                         const FramePoint& artDims, unsigned textureOp, uint32_t textureFlags);
HGrMaterial ArtMaterial(const wchar_t* artFilename, unsigned textureOp, uint32_t textureFlags);

// Text: a frame's pending decodes are cancelled when it dies.
void   TextRelease(Frame* frame);
void   TextStylesClear();  // tests: styles are otherwise for good

// Line height of text style 0's font, in UI units.
float  TextStyle0LineHeight();

// Fonts: the cache is flushed when the set or the UI scale step changes.
void   FontsFlush();
void   FontsSelectSet(uint32_t fontSet);
void   FontsClearRegistry();  // tests: registration is otherwise for good

}  // namespace IFrame
