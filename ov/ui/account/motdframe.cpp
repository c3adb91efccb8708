// The message of the day on the login screen: a scrolling list of
// announcements, each a header that opens and closes its body, rebuilt from
// the server's file, the calendar and the weekly rotations whenever one of
// them may have changed.
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/motd.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/ui.h"
#include "ov/ui/uilang.h"

namespace {

enum : uint32_t {
  TEXT_LITERAL = 8,
  TEXT_ANNOUNCE = 33250,
  TEXT_STYLE_ANNOUNCE = 8,
  STYLE_LIST = 0x20000,
  STYLE_HEADER = 0x300,
  STYLE_BODY = 0x301,
  TOGGLE_SOUND = 175330,
  GRID_ART = 192406,
  LINK_CHARS = 1024,
};
constexpr float FADE_SECONDS = 0.25f;

using UiCtlLooks::ClassMessage;

// Items from the file carry MOTD_LITERAL_TEXT, and their own words become the string parameter of
// a coded text. Calendar and rotation items are looked up by id, and their literal is not used.
const wchar_t* Coded(uint32_t id, const wchar_t* literal) {
  if (id != MOTD_LITERAL_TEXT)
    return TextEncode(id);
  return TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, TextCleanLiteral(literal), 0);
}

// ---------------------------------------------------------------------------
// Announcement item

class CMotdItem : public CUiCtlInstance {
 public:
  // The create parameter and its strings belong to CMotd::Rebuild and last only for the call, so
  // the texts are encoded here and no pointer is kept. Without a parameter the item gets no
  // children.
  void OnCreate(FrameCreateRecord* create) override {
    const MotdItemParam* p = reinterpret_cast<const MotdItemParam*>(create->createParam);
    if (!p)
      return;
    FrameId header = FrameCreate(m_frame, STYLE_HEADER, MOTD_ITEM_HEADER, CtlTextMlProc,
                                 (uintptr_t)Coded(p->headerId, p->header), nullptr);
    // Language 6 is the one whose flag is LangCHT in the token table; it gets its own text style
    // and full white.
    const bool     cht   = UiLanguageGet(UI_LANGUAGE_TEXT) == 6;
    const uint32_t color = cht ? 0xFFFFFFFF : 0xFFF0F0F0;
    FrameSetTextStyle(header, cht ? 1 : 7);
    // The colour is passed by address, while the format below travels in the pointer value itself.
    FrameSendMessage(header, CTL_TEXTML_MSG_SET_TEXT_COLOR, const_cast<uint32_t*>(&color), nullptr);
    FrameSendMessage(header, CTL_TEXTML_MSG_SET_TEXT_FORMAT, (void*)(uintptr_t)0x110, nullptr);
    FrameSetCursor(header, FRAME_CURSOR_HAND);
    // Created hidden to agree with m_expanded, which starts false.
    FrameCreate(m_frame, (uint32_t)STYLE_BODY | (uint32_t)FRAME_STYLE_HIDDEN, MOTD_ITEM_BODY, CtlTextMlProc,
                (uintptr_t)Coded(p->bodyId, p->body), nullptr);
    FrameId button = FrameCreate(m_frame, 0, MOTD_ITEM_BUTTON, UiCtlBtnExpandProc, 0, nullptr);
    FrameSetCursor(button, FRAME_CURSOR_HAND);
    if (p->expanded)
      Toggle(false);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case MOTD_ITEM_BUTTON:
        // The check button reports its new state, then the click itself:
        // one toggle per click.
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
          Toggle(true);
        break;
      case MOTD_ITEM_HEADER:
        // A link in the header opens or closes the item; only links in the body are followed.
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
          Toggle(true);
        break;
      case MOTD_ITEM_BODY:
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
          OpenLink(n->childId, n->value);
        break;
      default:
        break;
    }
  }

  // A press on the item itself, outside its children's own handling, works like a click on the
  // header.
  void OnMouseDown(FrameMouseMsg*) override { Toggle(true); }

  // Uses the same Layout as Arrange, so the height asked for fits the places given to the children
  // later.
  void Measure(FrameMeasureRecord* measure) const {
    MotdItemLayout l = Layout();
    measure->size[0] = (float)l.width;
    measure->size[1] = (float)l.height;
  }

  void Arrange(const FrameArrangeRecord* arrange) const {
    if (arrange->clientWidth <= 0 || arrange->clientHeight <= 0)
      return;
    FramePoint     header, body;
    MotdItemLayout l = Layout(&header, &body);
    // A closed body is hidden and its place is not updated; Toggle asks for a new layout when it
    // opens.
    if (m_expanded)
      FrameSetRectOrigin(Child(MOTD_ITEM_BODY), FramePoint{(float)l.bodyX, (float)l.bodyY}, body);
    FrameSetRectOrigin(Child(MOTD_ITEM_HEADER), FramePoint{(float)l.headerX, (float)l.headerY}, header);
    FrameSetRectOrigin(Child(MOTD_ITEM_BUTTON), FramePoint{(float)l.buttonX, (float)l.buttonY},
                       FramePoint{MOTD_BUTTON_SIZE, MOTD_BUTTON_SIZE});
  }

  bool Expanded() const { return m_expanded; }

 private:
  FrameId Child(int32_t code) const { return FrameGetChild(m_frame, code); }

  // Measures both texts at a fixed width of 310 with height practically unlimited, so that long
  // texts wrap and grow downward. The body is measured even while closed, but MotdLayoutItem then
  // leaves its height out. The pointers are optional, as Measure needs only the totals.
  MotdItemLayout Layout(FramePoint* header = nullptr, FramePoint* body = nullptr) const {
    FramePoint h = {0, 0}, b = {0, 0};
    FrameMeasure(&h, Child(MOTD_ITEM_HEADER), FramePoint{MOTD_MEASURE_WIDTH, 100000});
    FrameMeasure(&b, Child(MOTD_ITEM_BODY), FramePoint{MOTD_MEASURE_WIDTH, 100000});
    if (header)
      *header = h;
    if (body)
      *body = b;
    return MotdLayoutItem((int32_t)h.x, (int32_t)h.y, (int32_t)b.y, m_expanded);
  }

  // The one place where m_expanded changes, which keeps the body's visibility, the item's size and
  // the button's check mark in step.
  void Toggle(bool sound) {
    if (sound) {
      wchar_t name[3];
      FileIdToName(TOGGLE_SOUND, name);
      UiPlaySound(name, false);
    }
    m_expanded = !m_expanded;
    FrameShow(Child(MOTD_ITEM_BODY), m_expanded);
    // The height changes with the state, for example from 34 to 104 for a header of 14 and a body
    // of 60, so both the size and the places of the children are out of date.
    FrameInvalidateSize(m_frame);
    FrameInvalidateLayout(m_frame);
    CtlSendValue(Child(MOTD_ITEM_BUTTON), CTL_BTN_MSG_SET_CHECKED, m_expanded ? 1 : 0);
  }

  // The buffer must hold LINK_CHARS characters. It is emptied first, so an unanswered message
  // reads as an empty string, and the last character is set to zero so that the text always ends
  // inside it.
  void OnLinkText(FrameId body, uint32_t msg, uint32_t value, wchar_t* out) {
    CtlTextMlLinkQuery query = {value, LINK_CHARS};
    out[0] = 0;
    FrameSendMessage(body, msg, &query, out);
    out[LINK_CHARS - 1] = 0;
  }

  // Fetches both strings because MotdOpenLink falls back on the link's text when there is no
  // target.
  void OpenLink(FrameId body, uint32_t value) {
    wchar_t target[LINK_CHARS], text[LINK_CHARS];
    OnLinkText(body, CTL_TEXTML_MSG_GET_LINK_PARAM, value, target);
    OnLinkText(body, CTL_TEXTML_MSG_GET_LINK_TEXT, value, text);
    MotdOpenLink(target, text);
  }

  bool m_expanded = false;
};

// ---------------------------------------------------------------------------
// Message-of-the-day frame

class CMotd : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameId announce = FrameCreate(m_frame, 0, MOTD_CHILD_ANNOUNCE, CtlTextProc, (uintptr_t)TextEncode(TEXT_ANNOUNCE),
                                   L"Announce");
    FrameSetTextStyle(announce, TEXT_STYLE_ANNOUNCE);
    // This first page only fills the view; Rebuild replaces it with a frame list once the
    // territory is known.
    CtlViewChildParam page = {0, CtlTextMlProc, 0};
    FrameCreate(m_frame, STYLE_LIST, MOTD_CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"List");
    // Starts invisible, because Rebuild may return before there is anything to show.
    FrameSetOpacity(m_frame, 0);
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    // Registered before the first Rebuild; while the territory is pending, an application message
    // is what starts the next one.
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    Rebuild();
    FrameApplyForm(m_frame, L"Motd");
  }

  void OnContent(FrameBuildRecord* build) override {
    if (!(build->layers & 1))
      return;
    UiCtlLooks::ArtGrid(m_frame, build->frameRect, GRID_ART, 128, 128, 7, 18, 0, nullptr);
  }

  void OnScaleChanged(FrameScaleChangedRecord*) override { Rebuild(); }

  void OnAppRecord(FrameAppRecord* app) override {
    // The territory decides the filter and the file supplies the sections, so news of either makes
    // the list out of date.
    if (app->code == ACCOUNT_APP_AUTH_TERRITORY || app->code == ACCOUNT_APP_MOTD_FILE)
      Rebuild();
  }

  // Builds the whole list anew each time instead of patching it, so items the player had opened or
  // closed return to their starting state. The frame fades out first and fades in again only when
  // there are items.
  void Rebuild() {
    FrameFadeOpacity(m_frame, 1, 0, FADE_SECONDS, 0);
    uint32_t territory = 0;
    uint32_t status    = GcApiGetMotd(&territory);
    // While the answer is pending the frame stays faded out and the old page is left alone.
    if (status == GC_PENDING)
      return;
    // Any other failure counts as no connection; MotdPlayerMask turns -1 into territory 0, so
    // announcements still appear.
    int player = status == 0 ? (int)territory : -1;
    MotdList list;
    const void* bytes = nullptr;
    uint32_t    count = 0;
    HFile       file  = FileOpenId(MOTD_FILE_ID, FILE_OPEN_READ, nullptr);
    // A file that cannot be opened or read leaves bytes null, and MotdBuild then uses only the
    // calendar and the rotations.
    if (file)
      bytes = FileReadAll(file, &count);
    MotdBuild(&list, bytes, bytes ? count : 0, player, UiLanguageGet(UI_LANGUAGE_TEXT), TimeGetSeconds());
    // Freed only after MotdBuild, which reads the buffer and stores the texts it needs in the
    // list. The buffer goes back before its file is closed.
    if (file) {
      if (bytes)
        FileFreeBuffer(file, bytes);
      FileClose(file);
    }
    FrameId view = FrameGetChild(m_frame, MOTD_CHILD_LIST);
    // A new page takes the place of the old items, so nothing has to be removed one by one; its
    // frame is then asked for, as the items are created in it.
    CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &page, nullptr);
    FrameId items = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
    for (uint32_t i = 0; i < list.items.Count(); ++i) {
      const MotdItem& item  = list.items[i];
      // The strings point into the local list, which must not change until the item has been
      // created.
      MotdItemParam   param = {list.Header(i), list.Body(i), item.headerId, item.bodyId, item.expanded};
      CtlFrameListCreateItem(items, 0, (int32_t)i, AccountMotdItemProc, (uintptr_t)&param);
    }
    // With nothing to list the frame stays faded out.
    if (!list.items.Count())
      return;
    FrameFadeOpacity(m_frame, 0, 1, FADE_SECONDS, 0);
  }
};

}  // namespace

// Class messages are answered before any instance is looked at, and only the base query returns 1.
int AccountMotdItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  // The item measures and places its children itself.
  if (hdr->param && *hdr->param && hdr->msgId == FRAME_MSG_MEASURE) {
    static_cast<CMotdItem*>(UiCtlInstanceGet(hdr))->Measure(static_cast<FrameMeasureRecord*>(data));
    return 1;
  }
  if (hdr->param && *hdr->param && hdr->msgId == FRAME_MSG_ARRANGE) {
    static_cast<CMotdItem*>(UiCtlInstanceGet(hdr))->Arrange(static_cast<const FrameArrangeRecord*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMotdItem>);
}

int AccountMotdProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  // Keeps 16 units free on every side; without a result to fill in, the message goes on to the
  // instance.
  if (hdr->msgId == FRAME_MSG_GET_INSETS && result) {
    *static_cast<MathRect*>(result) = MathRect{16, 16, 16, 16};
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMotd>);
}
