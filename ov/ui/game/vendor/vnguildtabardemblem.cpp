// The tabard designer's emblem picker: every selectable emblem in two rows
// of a scrolling view, the selected one marked and kept in sight.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"

namespace {

// Fills a scrolling view with one item per selectable guild emblem and tracks which one is chosen.
// The item procedure makes two image lists at class init; each item composes background, emblem
// and marks into its own slot of the second, so painting adds a single finished image. A click
// goes up from the item through the frame list to the picker, which moves the selection, has the
// old and new items recompose and then notifies its parent. The first scroll to the selection
// waits on a timer, because the view must be laid out before a place in it can be brought into
// sight.
enum : uint32_t {
  ART_LAYOUT = 61201,  // three 64 x 64 images on 256 x 64: frame, selection, background
  LAYOUT_FRAME = 0, LAYOUT_SELECTED = 1, LAYOUT_BACKGROUND = 2,
  SIZE = VN_EMBLEM_ITEM_SIZE,
  TIMER_SCROLL = 1,
  VIEW_STYLES = 0xA000,
  // Comes to 255. Every item is tinted with this one fixed value, so the picker does not follow
  // the guild's chosen colours.
  EMBLEM_TINT = 15 * 16 + 15,  // guild colour 15 at brightness 15
  TEXTURE_FLAGS = GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION,
};
constexpr float kTimerSeconds = 0.1f, kSize = VN_EMBLEM_ITEM_SIZE;

// ---- the emblem item ----

HFrameImageList s_layout;   // sm_layoutImgList
// Shared by all items from class init to class shutdown; null outside that span, hence the tests
// before an item uses it.
HFrameImageList s_emblems;  // sm_emblemImgList: one slot per emblem table entry

// Owned by its frame: ItemCreate stores the pointer in the frame's parameter word and ItemDestroy
// deletes it.
struct EmblemItem {
  FrameId    frame = 0;
  // Stays -1 when there is no image list; nothing is then composed, painted or freed.
  int32_t    slot = -1;
  uint32_t   emblem = 0;
  // Kept after composing, because each selection change draws the slot again from it.
  HGrTexture texture = nullptr;
  bool       selected = false;
};

EmblemItem* ItemOf(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<EmblemItem*>(*hdr->param) : nullptr;
}

// The slot: background, the emblem, and the selection's marks or the frame.
void Compose(const EmblemItem* e) {
  if (e->slot < 0 || !s_emblems || !s_layout)
    return;
  const uint32_t slot = (uint32_t)e->slot;
  FrameImageListCopyImage(s_emblems, slot, s_layout, LAYOUT_BACKGROUND, 0);
  if (e->texture)
    FrameImageListSetImage(s_emblems, slot, e->texture, FramePoint{0, 0}, 0, 1);
  if (e->selected)
    FrameImageListCopyImage(s_emblems, slot, s_layout, LAYOUT_SELECTED, 2);
  // The frame is copied in both states, numbered 3 after the selection's marks and 2 without them.
  FrameImageListCopyImage(s_emblems, slot, s_layout, LAYOUT_FRAME, e->selected ? 3 : 2);
}

void ItemCreate(const FrameMsgHdr* hdr, uint32_t emblem) {
  EmblemItem* e = new EmblemItem;
  e->frame = hdr->frameId;
  e->emblem = emblem;
  *hdr->param = reinterpret_cast<uintptr_t>(e);
  if (s_emblems)
    e->slot = (int32_t)FrameImageListAllocImage(s_emblems);
  const uint32_t fileId = ConstGuildGetEmblem(emblem);
  ASSERTMSG(fileId, "fileId");
  wchar_t name[3];
  FileIdToName(fileId, name);
  e->texture = GrTextureLoad(name, TEXTURE_FLAGS);
  // A failed load leaves a slot with background and frame but no emblem.
  if (e->texture) {
    // The emblem files are 128 x 128: their second level fills the item.
    GrTextureRemoveLevel(e->texture, false);
    // The tint changes the texture itself, once, so later composing only copies pixels.
    ConstColorShift shift;
    ConstColorGuildToShift(EMBLEM_TINT, &shift);
    GrTextureAdjustColor(e->texture, shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness);
  }
  Compose(e);
}

void ItemDestroy(const FrameMsgHdr* hdr) {
  EmblemItem* e = ItemOf(hdr);
  if (!e)
    return;
  if (e->slot >= 0 && s_emblems)
    FrameImageListFreeImage(s_emblems, (uint32_t)e->slot);
  HandleRelease(e->texture);
  // The word is cleared along with the delete, so ItemOf gives null to a message that comes later.
  delete e;
  *hdr->param = 0;
}

// ---- the picker ----

void Arrange(const FrameId* items, uint32_t count, FrameArrangeRecord* a) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t column = 0, row = 0;
    VnEmblemPlace(i, count, &column, &row);
    // Heights count up from the bottom. In a client height of 128, row 0 gets top 128 and origin
    // 64, row 1 top 64 and origin 0.
    const float top = a->clientHeight - (float)row * kSize;
    FrameSetRectOrigin(items[i], FramePoint{(float)column * kSize, top - kSize}, FramePoint{kSize, kSize});
  }
}

// Must agree with Arrange on the grid, or the scroll range would not fit the items: two rows give
// a height of 2 * 64 = 128.
void Measure(const FrameId*, uint32_t count, FrameMeasureRecord* m) {
  uint32_t columns = 0, rows = 0;
  VnEmblemMeasure(count, &columns, &rows);
  m->size[0] = (float)columns * kSize;
  m->size[1] = (float)rows * kSize;
}

class CEmblemPicker : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const ConstTabard* tabard = create ? (const ConstTabard*)create->createParam : nullptr;
    // The view gets the address of this local, which is gone once OnCreate returns.
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameCreate(m_frame, VIEW_STYLES, VN_EMBLEM_CHILD_VIEW, UiCtlViewProc, (uintptr_t)&page, L"Emblems");
    if (FrameId list = List()) {
      // Both functions are set before the first item is made, so items are placed by them from the
      // start.
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)Arrange, nullptr);
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, (void*)Measure, nullptr);
      // The child code equals the emblem index; clicks and item lookups rely on that.
      for (uint32_t i = 0; i < ConstGuildGetValidEmblemCount(); ++i)
        CtlFrameListCreateItem(list, 0, (int32_t)i, VnTabardEmblemItemProc, (uintptr_t)i);
    }
    FrameApplyForm(m_frame, L"VnGuildTabardEmblem");
    // A checked tabard's emblem may be "none": nothing is selected then.
    if (tabard && tabard->emblem < GUILD_EMBLEMS_VALID)
      Select(tabard->emblem);
    // Scrolling needs a finished layout, so it is left to the timer, 0.1 seconds from now.
    FrameKillTimer(m_frame, TIMER_SCROLL);
    FrameSetTimer(m_frame, TIMER_SCROLL, kTimerSeconds);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (FrameId view = FrameGetChild(m_frame, VN_EMBLEM_CHILD_VIEW))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (t->timerId != TIMER_SCROLL)
      return;
    // The timer is stopped on each firing and set again only while the view is not ready, so the
    // polling ends once the view has been laid out.
    FrameKillTimer(m_frame, TIMER_SCROLL);
    if (!Ready()) {
      FrameSetTimer(m_frame, TIMER_SCROLL, kTimerSeconds);
      return;
    }
    ScrollToSelection();
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != VN_EMBLEM_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
    // A negative code is refused before the cast to unsigned could turn it into a huge index.
    if (item->notifyId != VN_EMBLEM_ITEM_NOTIFY_CLICK || item->childCode < 0)
      return;
    ASSERTMSG((uint32_t)item->childCode < ConstGuildGetValidEmblemCount(), "index < ConstGuildGetValidEmblemCount()");
    // The selection moves before the notify, so a parent that answers with the write message gets
    // the new emblem.
    Select((uint32_t)item->childCode);
    FrameNotify(m_frame, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
  }

  void Roll() {
    Select(VnEmblemRoll(m_selected));
    ScrollToSelection();
  }
  void Write(ConstTabard* t) { t->emblem = m_selected; }
  // An emblem out of range leaves the present selection as it is, and no change is notified.
  void Take(const ConstTabard* t) {
    if (!t || t->emblem >= GUILD_EMBLEMS_VALID)
      return;
    Select(t->emblem);
    ScrollToSelection();
  }

 private:
  FrameId List() const {
    FrameId view = FrameGetChild(m_frame, VN_EMBLEM_CHILD_VIEW), page = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  FrameId Item(uint32_t index) const {
    FrameId list = List(), item = 0;
    if (list && index < GUILD_EMBLEMS_VALID)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)index, &item);
    return item;
  }
  // The old item is looked up through m_selected, so that field is set last. Choosing the same
  // index again unmarks and then marks the item, which ends marked.
  void Select(uint32_t index) {
    if (FrameId old = Item(m_selected))
      FrameSendMessage(old, VN_EMBLEM_ITEM_MSG_SELECT, (void*)0, nullptr);
    if (FrameId now = Item(index))
      FrameSendMessage(now, VN_EMBLEM_ITEM_MSG_SELECT, (void*)1, nullptr);
    m_selected = index;
  }
  // The view is ready once it has been laid out: its page has a size and
  // the scroll range knows it.
  bool Ready() const {
    FrameId view = FrameGetChild(m_frame, VN_EMBLEM_CHILD_VIEW), list = List();
    if (!view || !list)
      return false;
    MathRect r = {0, 0, 0, 0};
    FrameGetRect(&r, list);
    CtlScrollData h = {};
    FrameSendMessage(view, CTL_VIEW_MSG_GET_HSCROLL_DATA, nullptr, &h);
    // Both start at zero, so a view that answers nothing counts as not ready.
    return r.x1 > r.x0 && h.pageSize > 0;
  }
  void ScrollToSelection() {
    FrameId view = FrameGetChild(m_frame, VN_EMBLEM_CHILD_VIEW), list = List();
    if (!view || !list || !Item(m_selected))
      return;
    MathRect r = {0, 0, 0, 0};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM_RECT, (void*)(uintptr_t)m_selected, &r);
    FrameSendMessage(view, CTL_VIEW_MSG_ENSURE_VISIBLE, &r, nullptr);
  }

  uint32_t m_selected = VN_EMBLEM_NONE;
};

}  // namespace

int32_t VnTabardEmblemItemSlot(FrameId item) {
  // The class test matters: message 71, asked for below, means VN_TABARD_MSG_WRITE to the picker.
  if (!item || !FrameIsValid(item) || !FrameHasClass(item, VnTabardEmblemItemProc))
    return -1;
  uintptr_t word = 0;
  FrameSendMessage(item, VN_EMBLEM_ITEM_MSG_SELECT + 1, nullptr, &word);
  const EmblemItem* e = reinterpret_cast<const EmblemItem*>(word);
  return e ? e->slot : -1;
}

int VnTabardEmblemItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_LAYOUT, name);
      s_layout = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{SIZE, SIZE}, GrDims{256, 64}, name, 3);
      s_emblems = FrameImageListCreate(GR_FORMAT_ARGB_8888, 7, 18, GrDims{SIZE, SIZE});
      if (s_emblems)
        FrameImageListAddLayer(s_emblems, GR_FORMAT_ARGB_8888, 7, 18);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_layout);
      HandleRelease(s_emblems);
      s_layout = s_emblems = nullptr;
      return 0;
    case FRAME_MSG_CREATE: {
      const FrameCreateRecord* c = static_cast<const FrameCreateRecord*>(data);
      const uint32_t           emblem = c ? (uint32_t)c->createParam : 0;
      ASSERTMSG(emblem < GUILD_EMBLEMS_VALID, "emblem < ConstGuildGetValidEmblemCount()");
      ItemCreate(hdr, emblem);
      break;
    }
    case FRAME_MSG_DESTROY:
      ItemDestroy(hdr);
      break;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0] = SIZE;
      m->size[1] = SIZE;
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse && mouse->button == 0 && ItemOf(hdr)) {
        FrameNotify(hdr->frameId, VN_EMBLEM_ITEM_NOTIFY_CLICK, ItemOf(hdr)->emblem, nullptr);
        return 1;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // The next procedure runs first, so the emblem is added after the content it builds.
      const int         rc = FrameCallNextProc(hdr, data, result);
      const EmblemItem* e = ItemOf(hdr);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (e && e->slot >= 0 && s_emblems && build && (build->layers & 1u))
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_emblems, (uint32_t)e->slot, 0, nullptr);
      return rc;
    }
    case VN_EMBLEM_ITEM_MSG_SELECT: {
      EmblemItem* e = ItemOf(hdr);
      const bool  on = data != nullptr;
      // A repeated state costs no composing and no repaint.
      if (e && e->selected != on) {
        e->selected = on;
        Compose(e);
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    case VN_EMBLEM_ITEM_MSG_SELECT + 1:  // the item's record, for tests
      if (result)
        *static_cast<uintptr_t*>(result) = reinterpret_cast<uintptr_t>(ItemOf(hdr));
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int VnTabardEmblemPickerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The designer's messages need an instance; before there is one they pass to the general
  // procedure like the rest.
  if (hdr->param && *hdr->param) {
    CEmblemPicker* p = static_cast<CEmblemPicker*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case VN_TABARD_MSG_ROLL: p->Roll(); return 1;
      case VN_TABARD_MSG_WRITE:
        if (data)
          p->Write(static_cast<ConstTabard*>(data));
        return 1;
      case VN_TABARD_MSG_TAKE: p->Take(static_cast<const ConstTabard*>(data)); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CEmblemPicker>);
}
