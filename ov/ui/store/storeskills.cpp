// The skill list popup of skill-unlock packs: the skills a pack unlocks,
// by profession, two to a row, sorted by their names as the names arrive.
#include <algorithm>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/charentry.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiicon.h"

namespace {

// Child codes of two parents, the popup and a section header, which is why both start at 0.
enum : int32_t {
  POPUP_VIEW    = 0,
  POPUP_TITLE   = 1,
  SECTION_TEXT  = 0,
  SECTION_ICON  = 1,
};
enum : uint32_t {
  TEXT_TITLE    = 353,
  TITLE_COLOUR  = 0xFFFFEAB8u,
  NAME_ELITE    = 0xFFE6B932u,
  NAME_PLAIN    = 0xFFF0F0F0u,
  ART_ICON      = 200559,
  // The rows' overlays: five 56 x 56 images of a 256 x 128 file.
  ART_OVERLAYS       = 104946,
  OVERLAY_COUNT      = 5,
  OVERLAY_FRAME      = 0,
  OVERLAY_ELITE      = 2,
  ICON_TEXTURE_FLAGS = 48,
  ICON_CELL          = 56,
};
constexpr float ICON_SIZE = 32;
// The icon's picture starts this far into its texture.
constexpr FramePoint kIconOrigin = {4, 4};

// Made with the first skill row, released with the last.
HFrameImageList s_overlaysSkills;
// Indexed by profession; the first entry also serves for a number outside the table.
const uint32_t kHeaderTexts[STORE_SKILL_PROFESSIONS] = {57818, 2041, 2042, 2043, 2044, 2045,
                                                        2046,  2047, 2048, 31548, 31549};

// The character client's listed skills with their table flags.
bool NextListedSkill(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill, uint32_t* flags) {
  // The cursor belongs to the caller and carries the walk from one call to the next; false means
  // there is no further skill.
  if (!CharCliNextSkill(chapter, profession, cursor, skill))
    return false;
  // A skill without a table entry is still listed, with flags 0.
  const ConstSkill* s = ConstSkillFind(*skill);
  *flags              = s ? s->flags : 0;
  return true;
}

// The list is the page that the popup's view was told to create, so it is asked of the view each
// time. The result is 0 if the view is missing or gives no page.
FrameId Items(FrameId popup) {
  FrameId items = 0;
  if (FrameId view = FrameGetChild(popup, POPUP_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
  return items;
}

// A missing frame counts as having no size, so callers need not check for one.
FramePoint Measure(FrameId frame, float width, float height) {
  FramePoint size = {0, 0};
  if (frame)
    FrameMeasure(&size, frame, FramePoint{width, height});
  return size;
}

// ---------------------------------------------------------------------------
// Row of two skills.

struct SkillRow {
  // 0 marks an empty half, such as the second half of the last row of an odd list.
  uint32_t        skill[2] = {0, 0};
  // Set once the icon's art has been read; until then the half shows its name without an icon.
  bool            ready[2] = {false, false};
  // Each half owns its image list, released in RowDestroy.
  HFrameImageList icons[2] = {nullptr, nullptr};
  uint32_t        image[2] = {0, 0};
};

// The two text children get codes 0 and 1, the same index as the row's arrays, so the other
// functions reach a half's text by its index.
void RowCreate(const FrameMsgHdr* hdr) {
  SkillRow* row = new SkillRow();
  if (hdr->param)
    *hdr->param = reinterpret_cast<uintptr_t>(row);
  for (int32_t i = 0; i < 2; ++i) {
    row->icons[i] = UiIconCreateImageList(0);
    if (row->icons[i])
      row->image[i] = FrameImageListAllocImage(row->icons[i]);
    FrameCreate(hdr->frameId, 0x300, i, CtlTextProc, 0, nullptr);
  }
}

// The image lists are released before the row's data is freed, since their handles are kept in it
// and would be lost.
void RowDestroy(const FrameMsgHdr* hdr) {
  if (SkillRow* row = StoreFrameData<SkillRow>(hdr))
    for (HFrameImageList& list : row->icons) {
      HandleRelease(list);
      list = nullptr;
    }
  StoreFreeFrameData<SkillRow>(hdr);
}

// Each half with its icon read: the icon in the slot frame (the elite
// border over an elite skill's) in a square half a line height off the
// bottom, at the left of its half.
void RowContent(const FrameMsgHdr* hdr, const FrameBuildRecord* build) {
  SkillRow* row = StoreFrameData<SkillRow>(hdr);
  if (!row || !(build->layers & 1))
    return;
  const float m = FrameGetFontHeight(hdr->frameId) / 2;
  for (int32_t i = 0; i < 2; ++i) {
    // A half whose icon has not been read is left out. Message 61 later marks it ready and
    // invalidates the row, which brings the build back here.
    if (!row->skill[i] || !row->ready[i] || !row->icons[i])
      continue;
    wchar_t name[3];
    FileIdToName(UiGetSkillIconFileId(row->skill[i]), name);
    // The texture is needed only to set the image, so the handle from the load is released at
    // once.
    if (HGrTexture icon = GrTextureLoad(name, ICON_TEXTURE_FLAGS)) {
      FrameImageListSetImage(row->icons[i], row->image[i], icon, kIconOrigin, 0, 0);
      HandleRelease(icon);
    }
    // The order matters: the icon is set first, then the frame is copied over it, then the elite
    // border on top of both.
    if (s_overlaysSkills) {
      FrameImageListCopyImage(row->icons[i], row->image[i], s_overlaysSkills, OVERLAY_FRAME, 2);
      const ConstSkill* s = ConstSkillFind(row->skill[i]);
      if (s && (s->flags & SKILLFLAG_ELITE))
        FrameImageListCopyImage(row->icons[i], row->image[i], s_overlaysSkills, OVERLAY_ELITE, 3);
    }
    // The second half starts at the middle: on a row 400 wide its icon goes from x = 200 to 232.
    const float x = i * build->clientWidth / 2;
    FrameAddImageListImage(hdr->frameId, MathRect{x, m, x + ICON_SIZE, m + ICON_SIZE}, row->icons[i], row->image[i],
                           1, nullptr);
  }
}

// Takes the pair for both halves and replaces whatever the row held, so a row can be filled again.
void RowSet(const FrameMsgHdr* hdr, const StoreSkillEntry* pair) {
  SkillRow* row = StoreFrameData<SkillRow>(hdr);
  if (!row || !pair)
    return;
  for (int32_t i = 0; i < 2; ++i) {
    row->skill[i]          = pair[i].skillId;
    row->ready[i]          = false;
    FrameId            text = FrameGetChild(hdr->frameId, i);
    // An empty half has its text cleared so that a name from an earlier pair does not stay behind.
    if (!pair[i].skillId || !text) {
      if (text)
        CtlTextSetText(text, L"");
      continue;
    }
    // The art may have been read already, in which case the icon appears with the next build and
    // needs no wait for message 61.
    row->ready[i]         = StoreArtIsReady(UiGetSkillIconFileId(pair[i].skillId));
    const ConstSkill* s   = ConstSkillFind(pair[i].skillId);
    const uint32_t colour = s && (s->flags & SKILLFLAG_ELITE) ? NAME_ELITE : NAME_PLAIN;
    CtlTextSetText(text, pair[i].name);
    CtlTextSetColor(text, &colour);
  }
  // The icons are part of the built content, so setting the fields alone would not show them.
  FrameInvalidate(hdr->frameId);
}

// Each half's text after room for its icon, half a line height off the
// bottom (y grows upward).
void RowArrange(const FrameMsgHdr* hdr, const FrameArrangeRecord* a) {
  const SkillRow* row = StoreFrameData<SkillRow>(hdr);
  const float     m   = FrameGetFontHeight(hdr->frameId) / 2;
  const float     w   = a->clientWidth / 2;
  for (int32_t i = 0; i < 2; ++i) {
    FrameId text = FrameGetChild(hdr->frameId, i);
    if (!text)
      continue;
    // A half without a skill is hidden, and shown again when an arrangement finds a skill in it.
    if (!row || !row->skill[i]) {
      FrameShow(text, false);
      continue;
    }
    FrameShow(text, true);
    // On a row 400 wide with m = 8, the second text starts at 200 + 32 + 8 = 240 and is 160 wide.
    const float x = i * w + ICON_SIZE + m;
    FrameSetRectOrigin(text, FramePoint{x, m}, FramePoint{std::max(0.f, w - ICON_SIZE - m), a->clientHeight - m});
  }
}

}  // namespace

// The overlay images are shared by all rows, made at class initialisation and released at class
// shutdown. A row is filled by message 70, and its icons may follow later through message 61.
int StoreSkillRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId row = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      // A list still held here would lose its only handle when overwritten.
      ASSERTMSG(!s_overlaysSkills, "!s_overlaysSkills");
      wchar_t name[3];
      FileIdToName(ART_OVERLAYS, name);
      s_overlaysSkills = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{ICON_CELL, ICON_CELL},
                                                     GrDims{256, 128}, name, OVERLAY_COUNT);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_overlaysSkills);
      s_overlaysSkills = nullptr;
      return 1;
    case FRAME_MSG_CREATE:
      RowCreate(hdr);
      FrameRegisterMessage(row, 61);
      break;
    case FRAME_MSG_DESTROY: RowDestroy(hdr); break;
    case FRAME_MSG_BUILD_CONTENT: RowContent(hdr, static_cast<const FrameBuildRecord*>(data)); break;
    case 70: RowSet(hdr, static_cast<const StoreSkillEntry*>(data)); return 1;
    case 61:
      // Only halves with a skill and no icon yet are asked about, so a finished row does no more
      // work and is not redrawn.
      if (SkillRow* r = StoreFrameData<SkillRow>(hdr))
        for (int i = 0; i < 2; ++i)
          if (r->skill[i] && !r->ready[i] && StoreArtIsReady(UiGetSkillIconFileId(r->skill[i]))) {
            r->ready[i] = true;
            FrameInvalidate(row);
          }
      break;
    case FRAME_MSG_ARRANGE: RowArrange(hdr, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      const float         h = FrameGetFontHeight(row) / 2;
      // The height is the taller of the icon and either text, plus half a line: with h = 8 the
      // icon gives 40, and a text 50 high raises the row to 58.
      float               y = ICON_SIZE + h;
      for (int32_t i = 0; i < 2; ++i)
        y = std::max(y, Measure(FrameGetChild(row, i), m->availWidth / 2, m->availHeight).y + h);
      m->size[0] = m->availWidth;
      m->size[1] = y;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The header of one profession in the list: a small icon and the profession's text, with a line
// height of space above them.
int StoreSkillSectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId section = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameCreateRecord* c          = static_cast<const FrameCreateRecord*>(data);
      const uint32_t           profession = c ? (uint32_t)c->createParam : 0;
      // The create parameter is the profession; a number outside the table takes the first text.
      const uint32_t text = kHeaderTexts[profession < STORE_SKILL_PROFESSIONS ? profession : 0];
      if (FrameId t = FrameCreate(section, 0x300, SECTION_TEXT, CtlTextProc, (uintptr_t)TextEncode(text), nullptr))
        FrameSetTextStyle(t, 8);
      StoreImageSetArt(FrameCreate(section, 0x300, SECTION_ICON, CtlImgProc, 0, nullptr), ART_ICON, 1, 1, 16, 16);
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The top 2 * m of the height is kept empty, since y grows upward and both children stay
      // below it. With m = 8 and a height of 32, the text gets the lower 16 and the icon sits at y
      // = 0.
      const float               m = FrameGetFontHeight(section) / 2;
      const FramePoint icon = {16, 16};
      if (FrameId i = FrameGetChild(section, SECTION_ICON))
        FrameSetRectOrigin(i, FramePoint{m, (a->clientHeight - 2 * m - icon.y) / 2}, icon);
      if (FrameId t = FrameGetChild(section, SECTION_TEXT))
        FrameSetRectOrigin(t, FramePoint{2 * m + icon.x, 0},
                           FramePoint{std::max(0.f, a->clientWidth - 3 * m - icon.x), a->clientHeight - 2 * m});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      const float         h = FrameGetFontHeight(section) / 2;
      m->size[0]            = m->availWidth;
      // The 2 * h added here is the space the arrangement leaves free above the text.
      m->size[1] = std::max(16.f, Measure(FrameGetChild(section, SECTION_TEXT), m->availWidth, m->availHeight).y) + 2 * h;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

// Rebuilds the list for a product in a fixed order: old items go, the lists are filled, the items
// are made, and the names are requested last, so that a name finds its row in place however soon
// it arrives.
void PopupFill(const FrameMsgHdr* hdr, uint32_t product, uint32_t* counts) {
  StoreSkillLists* lists = StoreFrameData<StoreSkillLists>(hdr);
  FrameId          items = Items(hdr->frameId);
  // Stands in for the counts when the caller passes none, so the code below can write without
  // checking.
  uint32_t         none[2];
  uint32_t*        out = counts ? counts : none;
  // Set before the check for the lists, so the caller gets zeros and not stale counts on that
  // early return.
  out[0] = out[1] = 0;
  if (!lists)
    return;
  // The new items are numbered from 0 again, so the old ones must be gone or their codes would
  // clash.
  if (items)
    FrameSendMessage(items, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  lists->Fill(product, out);
  int32_t code = 0;
  // An item's child code is its index in the lists' order, headers included. PopupName relies on
  // this when it looks a row up by RowCode.
  for (const StoreSkillItem& item : lists->Items()) {
    FrameId made = items ? CtlFrameListCreateItem(items, 0x300, code, item.header ? StoreSkillSectionProc : StoreSkillRowProc,
                                                  item.header ? item.profession : 0)
                         : 0;
    // A hidden item is still created and still takes its code, so the numbering of those after it
    // does not shift.
    if (made && !item.shown)
      FrameShow(made, false);
    ++code;
  }
  for (uint32_t slot : lists->Slots()) {
    // The low 16 bits of a slot are the skill's id. The whole slot goes along with the request and
    // comes back with the decoded name, telling OnName where it belongs.
    const ConstSkill* s = ConstSkillFind(slot & 0xFFFF);
    FrameDecodeText(hdr->frameId, TextEncode(s ? s->name : 0), slot);
  }
}

// A name arrived: when its list is whole, its rows get their pairs.
void PopupName(const FrameMsgHdr* hdr, const FrameDecodedText* decoded) {
  StoreSkillLists* lists = StoreFrameData<StoreSkillLists>(hdr);
  uint32_t         c = 0, p = 0;
  // c and p are set by OnName and used only when it returns true; names that do not complete a
  // list end here.
  if (!lists || !decoded || !lists->OnName(decoded->slot, decoded->text, &c, &p))
    return;
  FrameId items = Items(hdr->frameId);
  if (!items)
    return;
  const uint32_t count = lists->Count(c, p);
  // Two entries go to a row: a count of 5 gives rows 0, 1 and 2, and the last one keeps an empty
  // second entry, which RowSet takes as an empty half.
  for (uint32_t row = 0; 2 * row < count; ++row) {
    StoreSkillEntry pair[2] = {*lists->Entry(c, p, 2 * row), {}};
    if (const StoreSkillEntry* second = lists->Entry(c, p, 2 * row + 1))
      pair[1] = *second;
    // The pair is a local of this loop, so the row has to take what it needs during the message.
    if (FrameId item = FrameGetChild(items, (int32_t)lists->RowCode(c, p, row)))
      FrameSendMessage(item, 70, pair, nullptr);
  }
}

}  // namespace

// Owns the popup's skill lists and drives them: message 70 fills the popup for a product, and each
// decoded name then goes to PopupName.
int StoreSkillListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId popup = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The lists get NextListedSkill as their source, so they walk the character client's skills
      // through it.
      if (hdr->param)
        *hdr->param = reinterpret_cast<uintptr_t>(new StoreSkillLists(NextListedSkill));
      if (FrameId title = FrameCreate(popup, 0x300, POPUP_TITLE, CtlTextProc, (uintptr_t)TextEncode(TEXT_TITLE), nullptr)) {
        const uint32_t colour = TITLE_COLOUR;
        CtlTextSetColor(title, &colour);
        CtlSendValue(title, CTLTEXT_MSG_SET_EFFECTS, 16);
        FrameSetTextStyle(title, 8);
      }
      // The view is created first and then told to make a frame list as its page; Items later
      // returns that page.
      if (FrameId view = FrameCreate(popup, 0x20300, POPUP_VIEW, UiCtlViewProc, 0, nullptr)) {
        CtlViewChildParam list = {0, CtlFrameListProc, 0};
        FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &list, nullptr);
      }
      break;
    }
    case FRAME_MSG_DESTROY: StoreFreeFrameData<StoreSkillLists>(hdr); break;
    // The product number travels in the data pointer itself, while the result, if given, points to
    // two counts.
    case 70: PopupFill(hdr, (uint32_t)reinterpret_cast<uintptr_t>(data), static_cast<uint32_t*>(result)); return 1;
    case FRAME_MSG_DECODED_TEXT: PopupName(hdr, static_cast<const FrameDecodedText*>(data)); return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // Without an area there is nothing to lay out, and the children keep their places until a
      // real size comes.
      if (a->clientWidth <= 0 || a->clientHeight <= 0)
        return 1;
      const float m     = FrameGetFontHeight(popup) / 2;
      FrameId     title = FrameGetChild(popup, POPUP_TITLE);
      // The title takes its own height at the top with m above it, and the view gets the rest: at
      // a height of 300, m = 8 and a title of 16, both the title's y and the view's height are
      // 276.
      const float t     = Measure(title, a->clientWidth, a->clientHeight).y;
      if (title)
        FrameSetRectOrigin(title, FramePoint{0, a->clientHeight - m - t}, FramePoint{a->clientWidth, t});
      if (FrameId view = FrameGetChild(popup, POPUP_VIEW))
        FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, std::max(0.f, a->clientHeight - m - t)});
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
