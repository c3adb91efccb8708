// The NPC interaction window (gmnpc.h): the window, its page and the
// answers.
#include "ov/ui/game/gmnpc.h"

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uigame.h"
#include "ov/ui/ui.h"

namespace {

// Runs a dialog with an NPC or gadget as nested frames. GmNpcInteractProc is the window, with a
// title, a view and at most one button; GmNpcPageProc is the page in the view, with the text and
// its answers; GmNpcOptionProc is one answer. Offers reach the page by broadcast and choices come
// from links in the text. A chosen answer notifies the page, which sends it to the server, opens a
// link first, or has the window close. Each frame owns a small object, made on create and freed on
// destroy.
enum : uint32_t {
  ANSWER_WIDTH_MAX = 250,
  ANSWER_GAP       = 4,
  BUTTON_WIDTH_MIN = 100,
  WINDOW_WIDTH_MIN = 272,
  VIEW_HEIGHT_MAX  = 350,
  ICON_LARGE_ART   = 144536,
  ICON_SMALL_ART   = 144537,
  ANSWER_ART       = 134696,
  ANSWER_ART_HOVER = 134698,
  TEXT_CHOICE      = 8,
  TEXT_COLOR_THIRD = 0xFFF0F0F0,
};

// Type -> {list (0 large, 1 small, 2 none), image}.
constexpr uint8_t kIcons[NPC_TYPES][2] = {
    {0, 20}, {0, 12}, {0, 14}, {0, 2},  {0, 16}, {0, 8},  {0, 10}, {0, 6},  {0, 22}, {0, 18},
    {0, 24}, {1, 0},  {2, 0},  {1, 10}, {1, 12}, {1, 2},  {0, 0},  {0, 2},  {1, 4},  {1, 20},
    {1, 18}, {1, 6},  {1, 8},  {0, 4},  {1, 10}, {1, 12}, {1, 14}, {2, 0},  {1, 16}};

// Indexed by the list number in kIcons. Made when the answer class is initialised, closed at its
// shutdown and shared by all answers; an entry may be null, so it is tested before use.
HFrameImageList s_icons[2];

// The window holding a frame (its page or view lies inside it).
FrameId WindowOf(FrameId frame) {
  // The walk starts at the frame itself, so passing the window returns the window.
  for (FrameId f = frame; f; f = FrameGetParent(f))
    if (FrameHasClass(f, GmNpcInteractProc))
      return f;
  return 0;
}

// A server's coded text, or its literal when it is not coded text.
const wchar_t* Coded(const wchar_t* text) {
  if (!text)
    return nullptr;
  // Text that fails validation is cleaned and wrapped as a literal, so the controls receive coded
  // text in either case. Null stays null, and the callers decide what that means.
  return TextValidateCoded(text) ? text : TextEncodeF(TEXT_CHOICE, TEXT_PARAM_STR1, TextCleanLiteral(text), 0);
}

// ---- the window

enum : uint32_t { WINDOW_MSG_BUTTON = 0x7000, WINDOW_MSG_CLOSE = 0x7001 };  // from the page

struct Window {
  FrameId frame;
};

// The page is a child of the view and not of the window, so the view has to be asked for it. The
// result is 0 when there is no view.
FrameId PageOf(FrameId window) {
  FrameId page = 0;
  if (FrameId view = FrameGetChild(window, NPC_CHILD_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Serves both measuring and arranging, so that the two cannot drift apart: place decides whether
// rectangles are set. Heights count from the bottom, with the button at 0, the view above it, then
// one blank line and the title at the top. When measuring, a title of 20, a line of 16, a button
// of 30 and a view of 500 give 20 + 16 + 30 + 350 = 416, as the view is capped.
float WindowLayout(FrameId frame, float width, float height, bool place) {
  const float line  = FrameGetFontHeight(frame);
  float       title = 0, buttons = 0;
  if (FrameId t = FrameGetChild(frame, NPC_CHILD_TITLE)) {
    FramePoint s = {};
    FrameMeasure(&s, t, FramePoint{width, height});
    title = s.y;
    if (place)
      FrameSetRectOrigin(t, FramePoint{0, height - s.y}, FramePoint{width, s.y});
  }
  if (FrameId b = FrameGetChild(frame, NPC_CHILD_BUTTON)) {
    FramePoint s = {};
    FrameMeasureUnbounded(&s, b);
    // The button is right-aligned and at least 100 wide: one of 80 in a window of 272 becomes 100
    // and starts at 172.
    const float w = s.x < BUTTON_WIDTH_MIN ? BUTTON_WIDTH_MIN : s.x;
    buttons       = s.y;
    if (place)
      FrameSetRectOrigin(b, FramePoint{width - w, 0}, FramePoint{w, s.y});
  }
  const float top = title + line;
  if (FrameId v = FrameGetChild(frame, NPC_CHILD_VIEW)) {
    if (place) {
      // The view takes what is left, and its height stops at 0 when title and button already fill
      // the window.
      const float h = height - top - buttons;
      FrameSetRectOrigin(v, FramePoint{0, buttons}, FramePoint{width, h > 0 ? h : 0});
      return height;
    }
    FramePoint s = {};
    FrameMeasure(&s, v, FramePoint{width, (float)VIEW_HEIGHT_MAX});
    return top + buttons + (s.y < VIEW_HEIGHT_MAX ? s.y : (float)VIEW_HEIGHT_MAX);
  }
  return top + buttons;
}

// The Window object is attached before the message is checked, so that destroying a window that
// was opened without a text still finds an object to delete.
void WindowCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  *hdr->param = reinterpret_cast<uintptr_t>(new Window{hdr->frameId});
  const CharCliDialogTextMsg* msg = create ? reinterpret_cast<const CharCliDialogTextMsg*>(create->createParam) : nullptr;
  if (!msg || !msg->text || !msg->text[0]) {
    LogMsg(1, "NPC interaction: opened without a text");
    return;
  }
  // The speaker's name; a gadget the gadget client does not know has none.
  const wchar_t* name = nullptr;
  // The agent may be gone by the time the window opens, so it is validated before any name lookup.
  // The kind in msg->one selects the client to ask; other kinds have no name.
  if (AvValidate(msg->agent))
    name = msg->one == NPC_KIND_GADGET ? Coded(GadgetCliGetName(msg->agent))
           : msg->one == NPC_KIND_AGENT ? CharCliGetCharacterName(msg->agent)
                                        : nullptr;
  // Without a name there is no title, and WindowLayout then counts its height as 0.
  if (name && *name)
    if (FrameId title = FrameCreate(hdr->frameId, 0x300, NPC_CHILD_TITLE, CtlTextProc, (uintptr_t)name, nullptr))
      FrameSetTextStyle(title, 8);
  // The same message is passed through to PageCreate, which takes the text and the kind from it.
  const CtlViewChildParam page = {0, GmNpcPageProc, (uintptr_t)msg};
  FrameCreate(hdr->frameId, 0x20300, NPC_CHILD_VIEW, UiCtlViewProc, (uintptr_t)&page, nullptr);
}

// ---- the page

struct Page {
  FrameId  frame;
  FrameId  firstAnswer;
  // Set by the first answer sent and not reset, so a page answers once however many answers are
  // clicked.
  bool     answered;
  // Copied from the opening message; decides which request Send uses.
  uint32_t kind;
  uint32_t pending;  // a web link's answer, sent once the link was opened or declined
};

Page* PageObj(const FrameMsgHdr* hdr) { return reinterpret_cast<Page*>(*hdr->param); }

// Sends an answer once per page.
void Send(Page* p, uint32_t id) {
  if (p->answered)
    return;
  // Set ahead of the request, so that anything the request sets off already finds the page
  // answered.
  p->answered = true;
  if (p->kind == NPC_KIND_GADGET)
    CharCliNpcChoice(id);
  else if (p->kind == NPC_KIND_AGENT)
    CharCliRequestUnlock(id);
}

// Decides what a click on an answer does: close the window, open a link and answer later, or
// answer at once.
void Choose(Page* p, const NpcAnswerRecord& r) {
  if (r.id == NPC_ANSWER_CLOSE_ID) {
    // The window destroys itself on this message and takes the page with it, so p must not be used
    // after the send.
    if (FrameId window = WindowOf(p->frame))
      FrameSendMessage(window, WINDOW_MSG_CLOSE, nullptr, nullptr);
    return;
  }
  // A link without an address id in extra has nothing to open and is answered like an ordinary
  // one.
  if (r.type == NPC_TYPE_LINK && r.extra) {
    // Stored before the link is opened, because the opened or declined message looks for it here.
    // Choosing a second link before that message replaces the first id.
    p->pending = r.id;
    UiOpenUrlById(r.extra);
    return;
  }
  Send(p, r.id);
}

void AddAnswer(Page* p, const NpcAnswerRecord& r, int32_t code) {
  // The server adds answers one by one: a page holds a bounded number.
  uint32_t count = 0;
  // Counts all children except the text, so offered answers and choices from the text share one
  // limit.
  for (FrameId c = FrameGetRelative(p->frame, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(p->frame, FRAME_REL_CHILD_NEXT, c))
    count += FrameGetChildCode(c) != (int32_t)NPC_PAGE_CHILD_TEXT ? 1 : 0;
  if (count >= NPC_ANSWERS_MAX) {
    LogMsg(1, "NPC interaction: answer %u refused, the page holds %u", r.id, count);
    return;
  }
  // The new answer copies what it needs from r during create, so r may live on the caller's stack.
  const FrameId answer = FrameCreate(p->frame, 0x300, code, GmNpcOptionProc, (uintptr_t)&r, nullptr);
  if (answer && !p->firstAnswer)
    p->firstAnswer = answer;
  // The page has grown, so its size must be worked out again.
  FrameInvalidateSize(p->frame);
}

// Turns an offer from the server into an answer record: kind becomes the type, a the id and b the
// extra value.
void OnOffer(Page* p, const CharCliDialogOfferRec* offer) {
  if (!offer)
    return;
  const NpcAnswerRecord r = {offer->kind, offer->text, offer->a, offer->b};
  // A button belongs to the window and stays visible while the page scrolls, so it is handed up
  // and does not count towards the page's limit.
  if (r.type == NPC_TYPE_BUTTON) {
    if (FrameId window = WindowOf(p->frame))
      FrameSendMessage(window, WINDOW_MSG_BUTTON, (void*)&r, nullptr);
    return;
  }
  AddAnswer(p, r, NPC_PAGE_CHILD_ANSWER);
}

// The text's choices replace the earlier ones.
void OnChoices(Page* p, const CtlTextMlLinks* links) {
  // The frames are collected first and destroyed afterwards, because destroying a child during the
  // walk would break the step to its next sibling.
  CArray<FrameId> old;
  for (FrameId c = FrameGetRelative(p->frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(p->frame, FRAME_REL_CHILD_NEXT, c))
    if (FrameGetChildCode(c) == (int32_t)NPC_PAGE_CHILD_CHOICE)
      old.Add(c);
  for (FrameId c : old) {
    // The remembered frame is about to go, so it is forgotten here and AddAnswer can record a new
    // one.
    if (c == p->firstAnswer)
      p->firstAnswer = 0;
    FrameDestroy(c);
  }
  // Null or empty links still clear the old choices; nothing is added then.
  for (uint32_t i = 0; links && i < links->count; ++i) {
    const CtlTextMlLink& link = links->links[i];
    const wchar_t* text = TextEncodeF(TEXT_CHOICE, TEXT_PARAM_STR1, TextCleanLiteral(link.text), 0);
    // The link value serves as the id to send and also selects the type: 127 gives type 26, and a
    // value without a case of its own gives type 11.
    const NpcAnswerRecord r = {GmNpcChoiceType(link.linkValue), text, link.linkValue, 0};
    AddAnswer(p, r, NPC_PAGE_CHILD_CHOICE);
  }
}

// Stacks the text and the answers downwards from the top and returns the height used; place
// decides whether rectangles are set. With height 200, a text of 60, a line of 16 and two answers
// of 20, the first answer sits at 200 - 76 - 20 = 104 and the second, after the gap of 4, at 80.
// The result is 120. When measuring, height is not used and may be 0.
float PageLayout(FrameId frame, float width, bool place, float height) {
  const float line = FrameGetFontHeight(frame);
  float       used = 0;
  if (FrameId text = FrameGetChild(frame, NPC_PAGE_CHILD_TEXT)) {
    FramePoint s = {};
    // The huge height leaves the text unbounded downwards, so that only the width limits it; the
    // view around the page deals with the overflow.
    FrameMeasure(&s, text, FramePoint{width, 1e6f});
    if (place)
      FrameSetRectOrigin(text, FramePoint{0, height - s.y}, FramePoint{width, s.y});
    used += s.y;
  }
  used += line;
  bool first = true;
  for (FrameId c = FrameGetRelative(frame, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(frame, FRAME_REL_CHILD_NEXT, c)) {
    const int32_t code = FrameGetChildCode(c);
    // The text was placed above. Offers and choices are laid out together, in the order the child
    // walk returns them.
    if (code != (int32_t)NPC_PAGE_CHILD_ANSWER && code != (int32_t)NPC_PAGE_CHILD_CHOICE)
      continue;
    if (!first)
      used += ANSWER_GAP;
    first        = false;
    // Answers are at most 250 wide and centred: in a page of 272 they start at 11.
    const float w = width < ANSWER_WIDTH_MAX ? width : (float)ANSWER_WIDTH_MAX;
    FramePoint  s = {};
    FrameMeasure(&s, c, FramePoint{w, 1e6f});
    if (place)
      FrameSetRectOrigin(c, FramePoint{(width - w) / 2, height - used - s.y}, FramePoint{w, s.y});
    used += s.y;
  }
  return used;
}

void PageCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const CharCliDialogTextMsg* msg = create ? reinterpret_cast<const CharCliDialogTextMsg*>(create->createParam) : nullptr;
  // The Page is attached before the text control is created, because setting the text can lead to
  // a notification about its links, and GmNpcPageProc cannot handle that without a Page. Without a
  // message the kind is 2.
  Page* p     = new Page{hdr->frameId, 0, false, msg ? msg->one : 2u, 0};
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  if (FrameId text = FrameCreate(hdr->frameId, 0x4300, NPC_PAGE_CHILD_TEXT, CtlTextMlProc, 0, nullptr)) {
    const uint32_t color = TEXT_COLOR_THIRD;
    FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&color, nullptr);
    // The text may be null; the control is then left empty, but the page still listens for offers.
    const wchar_t* coded = msg ? Coded(msg->text) : nullptr;
    if (coded)
      CtlTextMlSetCodedText(text, coded);
  }
  FrameRegisterMessage(hdr->frameId, CHAR_UI_DIALOG_OFFER);
  FrameRegisterMessage(hdr->frameId, UI_MSG_URL_DECLINED);
  FrameRegisterMessage(hdr->frameId, UI_MSG_URL_OPENED);
}

// ---- the answers

struct Option {
  FrameId  frame;
  // Copied from the answer record, and put back into a record when the answer is chosen.
  uint32_t type, id, extra;
  // hover follows the mouse over the answer or its children; held lasts from a left press to its
  // release.
  bool     hover, held;
};

Option* OptionObj(const FrameMsgHdr* hdr) { return reinterpret_cast<Option*>(*hdr->param); }

// Brings the children in line with the hover flag. Images in kIcons are all even and the one after
// each is its hover form, so image 20 becomes 21. An answer has an icon, a skill image or neither,
// and the missing ones are skipped.
void OptionShowHover(Option* o) {
  uint32_t list = 0, image = 0;
  if (FrameId icon = FrameGetChild(o->frame, NPC_OPTION_CHILD_ICON))
    if (GmNpcAnswerIcon(o->type, &list, &image) && s_icons[list])
      CtlImageListSetImage(icon, s_icons[list], image + (o->hover ? 1 : 0));
  if (FrameId skill = FrameGetChild(o->frame, NPC_OPTION_CHILD_SKILL))
    FrameSendMessage(skill, GM_SKILL_IMAGE_MSG_HOVER, GmSkillImageFlag(o->hover), nullptr);
  if (FrameId text = FrameGetChild(o->frame, NPC_OPTION_CHILD_TEXT))
    FrameSetTextStyle(text, o->hover ? 5 : 3);
  // The background art depends on hover as well and is drawn by the answer itself.
  FrameInvalidate(o->frame);
}

void OptionCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const NpcAnswerRecord* r = create ? reinterpret_cast<const NpcAnswerRecord*>(create->createParam) : nullptr;
  // Without a record the type is NPC_TYPES, one past the last valid type, so the icon lookup below
  // refuses it and the answer stays without an image.
  Option* o   = new Option{hdr->frameId, r ? r->type : NPC_TYPES, r ? r->id : 0, r ? r->extra : 0, false, false};
  *hdr->param = reinterpret_cast<uintptr_t>(o);
  const FrameId frame = hdr->frameId;
  // The record's text lives only while its message is broadcast: the text
  // control keeps its own copy.
  if (FrameId text = FrameCreate(frame, 0x300, NPC_OPTION_CHILD_TEXT, CtlTextMlProc, 0, nullptr)) {
    // The children give up their mouse flags so that presses and hover reach the answer frame,
    // which has them switched on below.
    FrameSetMouseFlags(text, 0, ~0u);
    FrameSetTextStyle(text, 3);
    if (const wchar_t* coded = r ? Coded(r->text) : nullptr)
      CtlTextMlSetCodedText(text, coded);
  }
  uint32_t list = 0, image = 0;
  // A skill answer shows the skill's own image in place of an icon; extra holds the skill id.
  if (o->type == NPC_TYPE_SKILL) {
    // A skill id from the server beyond the tables shows no image.
    if (ConstSkillFind(o->extra)) {
      if (FrameId skill = FrameCreate(frame, 0x300, NPC_OPTION_CHILD_SKILL, GmCtlSkillImageProc, 0, nullptr)) {
        FrameSetMouseFlags(skill, 0, ~0u);
        FrameSendMessage(skill, GM_SKILL_IMAGE_MSG_SKILL, (void*)(uintptr_t)o->extra, nullptr);
      }
    } else {
      LogMsg(1, "NPC interaction: skill %u of an answer is no skill; no image", o->extra);
    }
  } else if (GmNpcAnswerIcon(o->type, &list, &image)) {
    if (FrameId icon = FrameCreate(frame, 0x300, NPC_OPTION_CHILD_ICON, CtlImageListProc, 0, nullptr))
      if (s_icons[list])
        CtlImageListSetImage(icon, s_icons[list], image);
  }
  FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
  // Hover changes are a registered message, so they arrive for other frames too; the handler
  // checks whether this answer is concerned.
  FrameRegisterMessage(frame, FRAME_MSG_HOVER_CHANGED);
}

// Size of the image column, used by both measuring and arranging. A skill image is fixed at 32 by
// 32, an icon has its natural size, and without either the result is 0 by 0.
FramePoint IconSize(FrameId frame) {
  if (FrameGetChild(frame, NPC_OPTION_CHILD_SKILL))
    return FramePoint{32, 32};
  FramePoint s = {};
  if (FrameId icon = FrameGetChild(frame, NPC_OPTION_CHILD_ICON))
    FrameMeasureUnbounded(&s, icon);
  return s;
}

}  // namespace

// Returns false for a type beyond the table or one marked as having no image (list 2), and then
// leaves both outputs untouched. A true result guarantees a list of 0 or 1, which makes it a valid
// index into s_icons.
bool GmNpcAnswerIcon(uint32_t type, uint32_t* list, uint32_t* image) {
  if (type >= NPC_TYPES || kIcons[type][0] > 1)
    return false;
  *list  = kIcons[type][0];
  *image = kIcons[type][1];
  return true;
}

// Choices in a text carry just a link value, so their type, and with it their icon, is derived
// here.
uint32_t GmNpcChoiceType(uint32_t id) {
  switch (id) {
    case 127: return 26;
    case 128: return 15;
    case 130: return 21;
    default: return 11;
  }
}

int GmNpcInteractProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      WindowCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<Window*>(*hdr->param);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // The button carries its answer id as user data. The click goes to the page, whose Send
      // makes sure that one answer is sent for button and answers together.
      if (n->childCode == (int32_t)NPC_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICK)
        if (FrameId page = PageOf(hdr->frameId))
          FrameSendMessage(page, NPC_PAGE_MSG_ANSWER, (void*)(uintptr_t)FrameGetUserData(n->childId), nullptr);
      return 1;
    }
    // Sent by the page when an offer is of the button type.
    case WINDOW_MSG_BUTTON: {
      const NpcAnswerRecord* r = static_cast<const NpcAnswerRecord*>(data);
      if (!r)
        return 1;
      // A later button replaces the earlier one, so there is at most one child with this code.
      if (FrameId old = FrameGetChild(hdr->frameId, NPC_CHILD_BUTTON))
        FrameDestroy(old);
      // A button without text still gets the encoded empty text.
      const wchar_t* text = Coded(r->text);
      if (FrameId b = FrameCreate(hdr->frameId, 0x20300, NPC_CHILD_BUTTON, UiCtlBtnProc,
                                  (uintptr_t)(text ? text : TextEncode(1)), nullptr))
        FrameSetUserData(b, r->id);
      FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    case WINDOW_MSG_CLOSE:
      // The Window object is freed by the destroy message that this leads to, not here.
      FrameDestroy(hdr->frameId);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      WindowLayout(hdr->frameId, a->clientWidth, a->clientHeight, true);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The next procedure runs first, and its size is then overwritten.
      FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // The width is 272 unless the button needs more. Title and text do not widen the window;
      // they are measured at the width found here, which is why the width has to be settled before
      // the height.
      float               w = WINDOW_WIDTH_MIN;
      if (FrameId b = FrameGetChild(hdr->frameId, NPC_CHILD_BUTTON)) {
        FramePoint s = {};
        FrameMeasureUnbounded(&s, b);
        w = s.x > w ? s.x : w;
      }
      m->size[0] = w;
      m->size[1] = WindowLayout(hdr->frameId, w, m->availHeight, false);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmNpcPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PageCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, CHAR_UI_DIALOG_OFFER);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_URL_DECLINED);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_URL_OPENED);
      delete PageObj(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Page* p = hdr->param ? PageObj(hdr) : nullptr;
  if (!p)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // The text control reports the links it found, and these become the choices.
      if (n->childCode == (int32_t)NPC_PAGE_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_LINKS)
        OnChoices(p, static_cast<const CtlTextMlLinks*>(n->data));
      else if ((n->childCode == (int32_t)NPC_PAGE_CHILD_ANSWER || n->childCode == (int32_t)NPC_PAGE_CHILD_CHOICE) &&
               n->notifyId == NPC_OPTION_NOTIFY_CHOSEN && n->data)
        Choose(p, *static_cast<const NpcAnswerRecord*>(n->data));
      return 1;
    }
    // Comes from the window's button; the id is in the data pointer itself.
    case NPC_PAGE_MSG_ANSWER:
      Send(p, (uint32_t)(uintptr_t)data);
      return 1;
    case CHAR_UI_DIALOG_OFFER:
      OnOffer(p, static_cast<const CharCliDialogOfferRec*>(data));
      return 1;
    // Opened or declined, the answer goes out either way. The messages are broadcasts, so a page
    // that waits for no link ignores them.
    case UI_MSG_URL_DECLINED:
    case UI_MSG_URL_OPENED:
      if (p->pending) {
        // The pending id is cleared before sending, so a second message for the same link finds
        // nothing left to send.
        const uint32_t id = p->pending;
        p->pending        = 0;
        Send(p, id);
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      PageLayout(hdr->frameId, a->clientWidth, true, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // The page takes the whole width on offer, and its height follows from that width.
      m->size[0]            = m->availWidth;
      m->size[1]            = PageLayout(hdr->frameId, m->availWidth, false, 0);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmNpcOptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Loads the shared images once for the class, before any answer asks for them. The name buffer
    // is used for one list after the other.
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ICON_LARGE_ART, name);
      s_icons[0] = FrameImageListCreateFromArt(2, 7, 0, GrDims{32, 32}, GrDims{256, 128}, name, 26);
      FileIdToName(ICON_SMALL_ART, name);
      s_icons[1] = FrameImageListCreateFromArt(2, 7, 0, GrDims{16, 16}, GrDims{128, 64}, name, 22);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      // Taken by reference so that the null below lands in s_icons and no closed handle stays
      // behind.
      for (HFrameImageList& list : s_icons) {
        if (list)
          HandleClose(list);
        list = nullptr;
      }
      return 0;
    case FRAME_MSG_CREATE:
      OptionCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, FRAME_MSG_HOVER_CHANGED);
      delete OptionObj(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Option* o = hdr->param ? OptionObj(hdr) : nullptr;
  if (!o)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* b = static_cast<const FrameBuildRecord*>(data);
      // Each content layer has its own bit, and the background is added only when layer 7 is being
      // built.
      if (b->layers & (1u << 7)) {
        wchar_t name[3];
        FileIdToName(o->hover ? ANSWER_ART_HOVER : ANSWER_ART, name);
        FrameAddArtGrid(o->frame, b->clientRect, name, FramePoint{32, 32}, 0, 0, 7, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_GET_INSETS: {
      MathRect* insets = static_cast<MathRect*>(result);
      // While held, the content moves by one unit, which gives the pressed look. The insets still
      // add up to 8 in each direction (5 + 3 as against 4 + 4), so the size of the answer does not
      // change.
      if (insets)
        *insets = o->held ? MathRect{5, 5, 3, 3} : MathRect{4, 4, 4, 4};
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN:
      // Other mouse buttons are swallowed without effect.
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        o->held = true;
        FrameInvalidate(o->frame);
      }
      return 1;
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // A release counts only if the press began on this answer.
      if (!m || m->button != 0 || !o->held)
        return 1;
      o->held = false;
      FrameInvalidate(o->frame);
      // Releasing outside ends the press without choosing. The state is updated before the
      // notification because the choice may close the window and destroy this answer, so o is not
      // used after it.
      if (m->inside) {
        // The text is left null, since Choose reads just the type, the id and the extra value.
        const NpcAnswerRecord r = {o->type, nullptr, o->id, o->extra};
        FrameNotify(o->frame, NPC_OPTION_NOTIFY_CHOSEN, 0, (void*)&r);
      }
      return 1;
    }
    case FRAME_MSG_HOVER_CHANGED: {
      const FrameHoverChangedMsg* h = static_cast<const FrameHoverChangedMsg*>(data);
      // Hovering a child still counts as hovering the answer. Missing data or no hovered frame
      // means that the mouse has left.
      const bool hover = h && h->newHover && (h->newHover == o->frame || FrameIsAncestorOf(o->frame, h->newHover));
      // The images and the text style are updated only on a real change, not on each move between
      // the children.
      if (hover != o->hover) {
        o->hover = hover;
        OptionShowHover(o);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a    = static_cast<const FrameArrangeRecord*>(data);
      const FramePoint          icon = IconSize(o->frame);
      // At most one of the two children exists, so both can use the same place and size.
      for (int32_t code : {(int32_t)NPC_OPTION_CHILD_ICON, (int32_t)NPC_OPTION_CHILD_SKILL})
        if (FrameId c = FrameGetChild(o->frame, code))
          FrameSetRectOrigin(c, FramePoint{0, (a->clientHeight - icon.y) / 2}, icon);
      if (FrameId text = FrameGetChild(o->frame, NPC_OPTION_CHILD_TEXT)) {
        // The gap is added only when there is an image: 32 wide puts the text at 36, and none puts
        // it at 0.
        const float x = icon.x > 0 ? icon.x + ANSWER_GAP : 0;
        FrameSetRectOrigin(text, FramePoint{x, 0}, FramePoint{a->clientWidth - x > 0 ? a->clientWidth - x : 0, a->clientHeight});
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m    = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    icon = IconSize(o->frame);
      const float         gap  = icon.x > 0 ? icon.x + ANSWER_GAP : 0;
      FramePoint          text = {};
      // The text is measured in the width left beside the image, because its height depends on
      // where its lines break. Of 250 with a skill image, 214 remain; a width below the image
      // column gives 0.
      if (FrameId t = FrameGetChild(o->frame, NPC_OPTION_CHILD_TEXT))
        FrameMeasure(&text, t, FramePoint{m->availWidth - gap > 0 ? m->availWidth - gap : 0, m->availHeight});
      m->size[0] = gap + text.x;
      // The taller of text and image sets the height, so a one-line answer still has room for its
      // image.
      m->size[1] = text.y > icon.y ? text.y : icon.y;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
