// Web links and address buttons: a clickable label standing for a web page
// about a game object, its address in the tooltip; and text buttons bound to
// rows of a fixed table of pages. Ids and names that reach a link come from
// the servers: a value out of range leaves the link unset (logged), and an
// unset link shows no address and opens nothing. Addresses are sized to fit
// whole; one that does not fit a caller's buffer is refused, never cut.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlint.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitip.h"

namespace {

// Two frame procs turn a small stored value into a web address that a click opens. A link message
// runs through SetLink into Accept, which fills the frame's WebLink. No address text is kept
// there: the tooltip, a click and a format request rebuild it through BuildAddress and
// NarrowAddress. The values below are link kinds and also offsets from UI_WEBLINK_MSG_SET_PAGE, so
// their order must match that of the link messages. The address button keeps a table row in its
// frame parameter instead and is based on the text button.
enum : uint32_t {
  LINK_PAGE,
  LINK_CHALLENGE,
  LINK_GUILD,
  LINK_MISSION,
  LINK_SKILL,
  LINK_PROFESSION,
  LINK_TYPES,
};
// The first four are exclusive limits, so skill 3432 and map kind 1 are the highest accepted.
// MSG_FORMAT shares its number space with the UI_WEBLINK_MSG_ messages, so a new message numbered
// right after UI_WEBLINK_MSG_SET_CODED_TEXT would collide with it.
enum : uint32_t {
  CHALLENGES       = 1440,
  SKILL_COUNT      = 3433,
  CHAR_PROFESSIONS = 11,
  MISSION_MAPS     = 2,
  MISSION_TYPE_EXPLORABLE = 2,
  TEXT_LITERAL     = 8,
  TEXT_LINK_LABEL  = 3,
  BASE_CHARS       = 256,  // more than any base address
  // Reads the address; data: UiCtlWebLinkFormatRecord. Inside this file.
  MSG_FORMAT       = UI_WEBLINK_MSG_SET_CODED_TEXT + 1,
};
enum : int32_t { CHILD_LABEL = 0 };

// Carries the caller's buffer through FrameSendMessage to MSG_FORMAT. The buffer is borrowed for
// that call, and chars includes the place for the terminator.
struct FormatRecord {
  char*    buffer;
  unsigned chars;
};

// State of one link frame, created on FRAME_MSG_CREATE and destroyed on FRAME_MSG_DESTROY. A
// linkType of LINK_TYPES marks the link as unset. The meaning of value follows linkType: a URL id
// for a page, otherwise a challenge, skill, profession or mission id; missionMap matters for
// missions alone.
struct WebLink {
  FrameId         frameId = 0;
  bool            pageIsAvailable = true;
  uint32_t        linkType = LINK_TYPES;
  CArray<wchar_t> guildName;  // terminated; empty unless a guild link
  uint32_t        value = 0;
  uint32_t        missionMap = 0;
};

// The guild's page name: blanks become "_", the UTF-8 form is escaped whole.
void GuildPageName(const wchar_t* name, CArray<wchar_t>* page) {
  unsigned        units = StrLen(name);
  CArray<wchar_t> joined;
  // One place more than the name's length, because the loop runs up to i == units and so copies
  // the terminator too.
  joined.SetCount(units + 1);
  for (unsigned i = 0; i <= units; ++i)
    joined[i] = name[i] == L' ' ? L'_' : name[i];
  // This size and the escaped size below must both include the terminator: they serve as whole
  // buffer sizes, and the last loop relies on it to end the page name.
  unsigned     bytes = StrUtf8Bytes(joined.Ptr());
  CArray<char> utf8;
  utf8.SetCount(bytes);
  StrToUtf8(utf8.Ptr(), joined.Ptr(), bytes);
  size_t       escapedSize = UrlEncodedSize(utf8.Ptr());
  CArray<char> escaped;
  escaped.SetCount((uint32_t)escapedSize);
  UrlEncode(escaped.Ptr(), utf8.Ptr(), escapedSize);
  static const wchar_t kPrefix[] = L"Guild:";
  unsigned             prefix    = arrsize(kPrefix) - 1;
  // The prefix has 6 characters, so an escaped size of 10 gives 16 places. StrCopy puts a
  // terminator at index 6, which the loop then overwrites with the first escaped character.
  page->SetCount(prefix + (uint32_t)escapedSize);
  StrCopy(page->Ptr(), kPrefix, prefix + 1);
  for (size_t i = 0; i < escapedSize; ++i)
    (*page)[prefix + (uint32_t)i] = (unsigned char)escaped[(uint32_t)i];
}

// The link's address in full; false for an unset link.
bool BuildAddress(const WebLink* link, CArray<wchar_t>* address) {
  if (link->linkType >= LINK_TYPES)
    return false;
  CArray<wchar_t> page;
  // The longest fixed page text has 32 characters and a number adds at most 10 digits, so 64 is
  // enough. GuildPageName resizes the array to fit its name.
  page.SetCount(64);
  switch (link->linkType) {
    // The value of a page link is itself the URL id and goes to UrlBuildBase below. The page is
    // emptied so that StrLen counts it as 0.
    case LINK_PAGE:
      page[0] = 0;
      break;
    case LINK_CHALLENGE:
      StrPrintf(page.Ptr(), page.Count(), L"Game_link:Quest_%u", link->value);
      break;
    case LINK_GUILD:
      GuildPageName(link->guildName.Ptr(), &page);
      break;
    case LINK_MISSION: {
      const wchar_t* format = L"Game_link:Outpost_%u";
      // Map kind 0 gives the outpost page whatever the mission's type. On map kind 1 the type
      // decides, and an id that ConstMissionFind does not find gets the Mission_ page.
      if (link->missionMap != 0) {
        const ConstMission* mission = ConstMissionFind(link->value);
        format = mission && mission->type == MISSION_TYPE_EXPLORABLE ? L"Game_link:Explorable_%u"
                                                                      : L"Game_link:Mission_%u";
      }
      StrPrintf(page.Ptr(), page.Count(), format, link->value);
      break;
    }
    case LINK_SKILL:
      StrPrintf(page.Ptr(), page.Count(), L"Game_link:Skill_%u", link->value);
      break;
    case LINK_PROFESSION:
      StrPrintf(page.Ptr(), page.Count(), L"Game_link:Skills_for_profession_%u", link->value);
      break;
    default:
      return false;
  }
  // Every base address is far shorter than the room left beside the page.
  unsigned size = StrLen(page.Ptr()) + BASE_CHARS + 1;
  address->SetCount(size);
  if (link->linkType == LINK_PAGE)
    UrlBuildBase(link->value, size, address->Ptr());
  else
    UrlBuild(URL_ID_WIKI, page.Ptr(), size, address->Ptr());
  // An address that fills the buffer cannot be told from one that was cut, so it is refused. For
  // skill 5 the page has 17 characters and size is 274, so 272 characters is the longest address
  // that passes.
  if (StrLen(address->Ptr()) + 1 >= size) {
    LogMsg(2, "UiCtlWebLink: address of link kind %u does not fit", link->linkType);
    return false;
  }
  return address->Ptr()[0] != 0;
}

// The link's whole address as narrow text; false for an unset link.
bool NarrowAddress(const WebLink* link, CArray<char>* out) {
  CArray<wchar_t> address;
  if (!BuildAddress(link, &address))
    return false;
  unsigned length = StrLen(address.Ptr());
  // The count includes the terminator; FormatAddress depends on this when it compares the count
  // with the caller's room.
  out->SetCount(length + 1);
  for (unsigned i = 0; i <= length; ++i) {
    // A character from 0x80 up is refused rather than narrowed into a different one. The output is
    // then partly filled, so callers must go by the return value and not by its contents.
    if (address[i] >= 0x80) {
      LogMsg(2, "UiCtlWebLink: address is not plain text");
      return false;
    }
    (*out)[i] = (char)address[i];
  }
  return true;
}

// The address in the caller's buffer; an address that would be cut is
// refused (logged) and leaves the buffer empty.
bool FormatAddress(const WebLink* link, char* buffer, unsigned chars) {
  if (!buffer || !chars)
    return false;
  // Done before the address is built, so that both refusals below leave an empty string.
  buffer[0] = 0;
  CArray<char> address;
  if (!NarrowAddress(link, &address))
    return false;
  // With the terminator counted, an address of 53 characters needs chars to be at least 54.
  if (address.Count() > chars) {
    LogMsg(2, "UiCtlWebLink: address of %u characters refused for a buffer of %u", address.Count() - 1, chars);
    return false;
  }
  StrCopyA(buffer, address.Ptr(), chars);
  return true;
}

// Brings the label's tooltip in line with the link's present state. It has to run after a refused
// message too, or the label would go on showing the previous address.
void UpdateTip(WebLink* link) {
  FrameId label = FrameGetChild(link->frameId, CHILD_LABEL);
  if (!label)
    return;
  CArray<char> address;
  if (!NarrowAddress(link, &address)) {
    FrameClearTip(label);
    return;
  }
  // The call may shorten address in place and returns a pointer into it, so address must outlive
  // shown.
  const char* shown = UiCtlWebLinkTipText(address.Ptr());
  CArray<wchar_t> wide;
  unsigned        length = StrLenA(shown);
  wide.SetCount(length + 1);
  for (unsigned i = 0; i <= length; ++i)
    wide[i] = (unsigned char)shown[i];
  const wchar_t* coded = TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, wide.Ptr(), 0);
  // The coded text is handed over as raw data, so its length in units is converted to bytes.
  FrameSetTip(label, UI_TIP_STYLE_WIDE, UiTipTextProc, coded, TextCodedLength(coded) * sizeof(wchar_t));
}

// Puts the link back to unset but leaves pageIsAvailable alone, as that does not depend on the
// link's kind.
void Unset(WebLink* link) {
  link->linkType = LINK_TYPES;
  link->value = 0;
  link->missionMap = 0;
  link->guildName.SetCount(0);
}

// Checks a new link's value; a refused one leaves the link unset.
bool Accept(WebLink* link, uint32_t msgId, const void* data) {
  // Clearing first means that no refusal below needs a clean-up of its own. For the same reason
  // data must not point into link->guildName, which is emptied here.
  Unset(link);
  if (!data) {
    LogMsg(2, "UiCtlWebLink: link message %u without its value", msgId);
    return false;
  }
  switch (msgId) {
    case UI_WEBLINK_MSG_SET_PAGE: {
      uint32_t urlId = *static_cast<const uint32_t*>(data);
      if (urlId == URL_ID_NONE || urlId >= URL_IDS) {
        LogMsg(2, "UiCtlWebLink: URL id %u refused", urlId);
        return false;
      }
      link->value = urlId;
      break;
    }
    case UI_WEBLINK_MSG_SET_CHALLENGE:
    case UI_WEBLINK_MSG_SET_SKILL:
    case UI_WEBLINK_MSG_SET_PROFESSION: {
      uint32_t id    = *static_cast<const uint32_t*>(data);
      // The three messages carry a bare uint32_t and differ in their limit alone. There is no
      // lower bound, so id 0 is accepted.
      uint32_t limit = msgId == UI_WEBLINK_MSG_SET_CHALLENGE ? CHALLENGES
                       : msgId == UI_WEBLINK_MSG_SET_SKILL   ? SKILL_COUNT
                                                             : CHAR_PROFESSIONS;
      if (id >= limit) {
        LogMsg(2, "UiCtlWebLink: id %u refused for link message %u", id, msgId);
        return false;
      }
      link->value = id;
      break;
    }
    case UI_WEBLINK_MSG_SET_GUILD: {
      const wchar_t* name = static_cast<const wchar_t*>(data);
      if (!name[0]) {
        LogMsg(2, "UiCtlWebLink: empty guild name refused");
        return false;
      }
      unsigned units = StrLen(name);
      // The link keeps its own terminated copy, because the address is built from the name again
      // long after this message has returned.
      link->guildName.SetCount(units + 1);
      StrCopy(link->guildName.Ptr(), name, units + 1);
      break;
    }
    case UI_WEBLINK_MSG_SET_MISSION: {
      const UiWebLinkMission* m = static_cast<const UiWebLinkMission*>(data);
      // Both fields are checked before either is stored, so a bad map kind leaves no mission id
      // behind.
      if (m->missionId >= MISSIONS || m->missionMap >= MISSION_MAPS) {
        LogMsg(2, "UiCtlWebLink: mission %u on map kind %u refused", m->missionId, m->missionMap);
        return false;
      }
      link->value = m->missionId;
      link->missionMap = m->missionMap;
      break;
    }
    default:
      return false;
  }
  // Set last, so the link counts as unset until its value has passed. The subtraction turns
  // UI_WEBLINK_MSG_SET_GUILD into LINK_GUILD, which holds while the link messages are numbered
  // consecutively in the order of the LINK_ values.
  link->linkType = msgId - UI_WEBLINK_MSG_SET_PAGE;
  return true;
}

void SetLink(WebLink* link, uint32_t msgId, const void* data) {
  bool accepted = Accept(link, msgId, data);
  if (accepted && !link->pageIsAvailable) {
    link->pageIsAvailable = true;
    FrameNotify(link->frameId, UI_WEBLINK_NOTIFY_AVAILABLE, 1, nullptr);
    // A handler of the notification may destroy this frame, and link goes with it, so nothing may
    // touch link until the frame is known to be valid.
    if (!FrameIsValid(link->frameId))
      return;
  }
  UpdateTip(link);
}

void Open(const WebLink* link) {
  if (!link->pageIsAvailable)
    return;
  CArray<char> address;
  if (NarrowAddress(link, &address))
    UiOpenUrl(address.Ptr());
}

}  // namespace

const char* UiCtlWebLinkTipText(char* address) {
  char* shown = address;
  if (!StrCmpIA(shown, "http://", 7))
    shown += 7;
  if (UiUrlIsWiki(shown))
    for (char* p = shown; *p; ++p)
      if (*p == '/') {
        *p = 0;
        break;
      }
  return shown;
}

// Returns 1 for most messages it handles, while MSG_FORMAT uses the return value as its answer.
// The link object can be null, for instance when its creation failed, so the cases that use it
// test it first.
int UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId  frameId = hdr->frameId;
  WebLink* link    = UiCtlObject<WebLink>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      link = UiCtlObjectCreate<WebLink>(hdr);
      if (!link)
        return 0;
      // The label must exist before SetLink runs, since UpdateTip puts the tooltip on it and does
      // nothing without it.
      FrameCreate(frameId, 0x300, CHILD_LABEL, CtlTextBtnProc, (uintptr_t)TextEncode(TEXT_LINK_LABEL), nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      uint32_t home = URL_ID_HOME;
      SetLink(link, UI_WEBLINK_MSG_SET_PAGE, &home);
      if (FrameIsValid(frameId))
        FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      UiCtlObjectDestroy<WebLink>(hdr);
      return 1;
    case FRAME_MSG_SCALE_CHANGED:
      if (link)
        UpdateTip(link);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      // A click is used up here, while the label's decoding is passed on as the link's own
      // notification with value and data unchanged.
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!link || note->childCode != CHILD_LABEL)
        return 1;
      if (note->notifyId == CTL_TEXTBTN_NOTIFY_CLICK)
        Open(link);
      else if (note->notifyId == CTL_TEXTBTN_NOTIFY_DECODED)
        FrameNotify(frameId, UI_WEBLINK_NOTIFY_DECODED, note->value, note->data);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      FrameId label = FrameGetChild(frameId, CHILD_LABEL);
      if (label) {
        const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
        MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
        FrameMarginsPlace(label, LEFT | FILL_V | MARGINS_CONSUME_H, &margins, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      FrameId             label   = FrameGetChild(frameId, CHILD_LABEL);
      if (!label)
        return 1;
      FramePoint size;
      FrameMeasure(&size, label, FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0] = size.x;
      // A label measured at 16 high gives 24 with the tall style and 16 without it.
      measure->size[1] = size.y + ((hdr->styles & UI_WEBLINK_STYLE_TALL) ? 8 : 0);
      return 1;
    }
    case UI_WEBLINK_MSG_SET_PAGE:
    case UI_WEBLINK_MSG_SET_CHALLENGE:
    case UI_WEBLINK_MSG_SET_GUILD:
    case UI_WEBLINK_MSG_SET_MISSION:
    case UI_WEBLINK_MSG_SET_SKILL:
    case UI_WEBLINK_MSG_SET_PROFESSION:
      if (link)
        SetLink(link, hdr->msgId, data);
      return 1;
    case UI_WEBLINK_MSG_GET_TEXT: {
      CArray<wchar_t>* text = static_cast<CArray<wchar_t>*>(data);
      ASSERTMSG(text, "decodedText");
      FrameId  label  = FrameGetChild(frameId, CHILD_LABEL);
      // Stays 0 without a label, so the caller's array ends up as an empty terminated string
      // instead of keeping its old contents.
      uint32_t length = 0;
      if (label)
        FrameSendMessage(label, CTL_TEXTBTN_MSG_GET_TEXT_LENGTH, &length, nullptr);
      text->SetCount(length + 1);
      (*text)[0] = 0;
      if (label && length)
        CtlTextBtnGetText(label, text->Ptr(), length + 1);
      return 1;
    }
    case UI_WEBLINK_MSG_GET_AVAILABLE: {
      uint32_t* available = static_cast<uint32_t*>(data);
      ASSERTMSG(available, "pageIsAvailable");
      *available = link && link->pageIsAvailable ? 1 : 0;
      return 1;
    }
    // Changes the label's caption alone; the link's target and its tooltip stay as they are.
    case UI_WEBLINK_MSG_SET_CODED_TEXT:
      if (FrameId label = FrameGetChild(frameId, CHILD_LABEL); label && data)
        CtlTextBtnSetCodedText(label, static_cast<const wchar_t*>(data));
      return 1;
    case MSG_FORMAT: {
      const FormatRecord* rec = static_cast<const FormatRecord*>(data);
      return link && rec && FormatAddress(link, rec->buffer, rec->chars) ? 1 : 0;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The class test must come before the send, because the number of MSG_FORMAT may mean something
// else to another proc. The buffer is emptied ahead of both, so a frame that is not a web link
// also yields an empty string.
bool UiCtlWebLinkFormat(FrameId link, char* buffer, unsigned chars) {
  ASSERTMSG(buffer, "urlText");
  ASSERTMSG(chars, "charCount");
  buffer[0] = 0;
  if (!link || !FrameIsValid(link) || !FrameHasClass(link, UiCtlWebLinkProc))
    return false;
  FormatRecord rec = {buffer, chars};
  return FrameSendMessage(link, MSG_FORMAT, &rec, nullptr) != 0;
}

// ---------------------------------------------------------------------------
// Address buttons

namespace {

struct UrlInfo {
  uint32_t urlId;
  uint32_t caption;
};
// Rows are addressed by position, through the create parameter and UI_URL_MSG_SET_ROW, so
// inserting or moving one changes what existing callers open. Captions repeat: rows 0 and 5 share
// 40153 but open ids 26 and 31.
const UrlInfo s_urlInfo[UI_URL_ROWS] = {
    {26, 40153}, {27, 13},    {28, 14},    {29, 16},    {30, 15},    {31, 40153}, {32, 13},
    {33, 89069}, {34, 16},    {35, 15},    {36, 15},    {4, 12},     {8, 31412},  {17, 59044},
    {40, 87515}, {41, 87516}, {42, 87517}, {43, 87518}, {44, 87519}, {45, 87520}, {46, 87521},
    {47, 87522}, {48, 87523}, {49, 87524}, {50, 87524}, {51, 87523},
};

bool RowIsValid(uintptr_t row, const char* what) {
  if (row < UI_URL_ROWS)
    return true;
  LogMsg(2, "UiCtlUrl: %s row %u refused", what, (unsigned)row);
  return false;
}

}  // namespace

int UiCtlUrlProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc      = CtlTextBtnProc;
      // The text button takes the row's caption as its coded text.
      uintptr_t row     = query->createParam;
      *query->baseParam = (uintptr_t)TextEncode(RowIsValid(row, "create") ? s_urlInfo[row].caption : 0);
      return 1;
    }
    case FRAME_MSG_CREATE:
      if (hdr->param) {
        // A row past the table is stored as UI_URL_ROWS, the mark for no row, which the click test
        // below rejects before it indexes the table.
        uintptr_t row = static_cast<FrameCreateRecord*>(data)->createParam;
        *hdr->param   = row < UI_URL_ROWS ? row : (uintptr_t)UI_URL_ROWS;
      }
      return 1;
    case FRAME_MSG_NOTIFY_SELF: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      uintptr_t                row  = hdr->param ? *hdr->param : (uintptr_t)UI_URL_ROWS;
      if (note->notifyId == CTL_TEXTBTN_NOTIFY_CLICK && row < UI_URL_ROWS)
        UiOpenUrlById(s_urlInfo[row].urlId);
      break;
    }
    case UI_URL_MSG_SET_ROW: {
      // The row travels in the pointer value itself, so data must not be dereferenced. A refused
      // row leaves the stored one and its caption in place.
      uintptr_t row = (uintptr_t)data;
      if (RowIsValid(row, "new") && hdr->param) {
        *hdr->param = row;
        CtlTextBtnSetCodedText(hdr->frameId, TextEncode(s_urlInfo[row].caption));
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
