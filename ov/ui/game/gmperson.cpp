// Person notifications and the announcement window (gmperson.h).
#include "ov/ui/game/gmperson.h"

#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : uint32_t {
  TEXT_NAME          = 70167,  // 7 character
  TEXT_NAME_FRIEND   = 70168,  // 7 character, 8 friend
  TEXT_NAME_ALL      = 70169,  // 7 character, 8 friend, 9 guild member
  TEXT_NAME_MEMBER   = 70170,  // 7 character, 8 guild member
  TEXT_CAME_ONLINE   = 70171,  // 10 the name text
  TEXT_WENT_OFFLINE  = 70172,
  COMM_SYSTEM        = 10,
};

// One waiting report, keyed by type and character, so coming online and going offline are separate
// entries for one character. An empty friendName or memberName means that no report of that kind
// has come in.
struct Notification {
  uint32_t type;
  float    seconds;
  wchar_t  character[PERSON_NAME_CHARS];
  wchar_t  friendName[PERSON_NAME_CHARS];
  wchar_t  memberName[PERSON_NAME_CHARS];
};

struct Context {
  CArray<Notification> list;  // in order of creation
};
Context* s_context;

// Cuts the name to PERSON_NAME_CHARS - 1 characters and always terminates it; name must not be
// null.
void Copy(wchar_t (&out)[PERSON_NAME_CHARS], const wchar_t* name) {
  uint32_t i = 0;
  for (; name[i] && i + 1 < PERSON_NAME_CHARS; ++i)
    out[i] = name[i];
  out[i] = 0;
}

// Merges reports: a friend report and a guild report of the same type about one character fill two
// fields of one entry, which GmPersonUpdate later announces as a single line.
void Notify(uint32_t type, const wchar_t* name, const wchar_t* character, bool guild) {
  // Guild members without a character name reach here: such reports say
  // nothing about a person.
  if (!s_context || !name || !*name || !character || !*character) {
    LogMsg(1, "Person: report of type %u without %s ignored", type, s_context ? "both names" : "a context");
    return;
  }
  Notification* n = nullptr;
  wchar_t       cut[PERSON_NAME_CHARS];
  // Stored names are already cut, so the search must use the cut form too; an overlong name would
  // otherwise never match its own entry.
  Copy(cut, character);
  for (Notification& each : s_context->list)
    if (each.type == type && !StrCmpI(each.character, cut)) {
      n = &each;
      break;
    }
  if (!n) {
    // The limit stops new entries only; a report that matches a waiting entry is still merged when
    // the list is full.
    if (s_context->list.Count() >= PERSON_NOTIFICATIONS_MAX) {
      LogMsg(1, "Person: %u notifications wait; a report dropped", s_context->list.Count());
      return;
    }
    n          = s_context->list.New();
    *n         = Notification{};
    n->type    = type;
    // The delay runs from the first report; merging a later one does not restart it.
    n->seconds = kPersonDelaySeconds;
    Copy(n->character, cut);
  }
  // A repeated report of the same kind overwrites the earlier name.
  Copy(guild ? n->memberName : n->friendName, name);
}

void Settle(const Notification& n) {
  const wchar_t* name = GmPersonNameText(n.character, n.friendName, n.memberName);
  // The name is itself coded text, so it goes in as a segment, not as a literal string.
  CommCliPostCoded(COMM_SYSTEM, TextEncodeF(n.type == PERSON_ONLINE ? TEXT_CAME_ONLINE : TEXT_WENT_OFFLINE,
                                            TEXT_PARAM_SEG1, name, 0));
}

}  // namespace

void GmPersonContextCreate() {
  if (s_context) {
    LogMsg(1, "Person: context made twice");
    return;
  }
  s_context = new Context;
}

void GmPersonContextDestroy() {
  delete s_context;
  s_context = nullptr;
}

void GmPersonContextReset() {
  // Waiting reports are dropped unannounced, and the context stays usable.
  if (s_context)
    s_context->list.Clear();
}

void GmPersonUpdate(float seconds) {
  if (!s_context)
    return;
  // A NaN would stick in the countdown and never compare as due, so a bad step counts as no time
  // passed.
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  // Settled ones leave first, then are announced (posting may run anything).
  CArray<Notification> due;
  for (uint32_t i = 0; i < s_context->list.Count();) {
    Notification& n = s_context->list[i];
    n.seconds -= seconds;
    // An entry with 0.5 seconds left is due after a step of exactly 0.5.
    if (n.seconds <= 0) {
      // n refers into the list, so it is copied before Remove invalidates it; i then stays put, as
      // the slot may hold another entry.
      due.Add(n);
      s_context->list.Remove(i);
    } else {
      ++i;
    }
  }
  for (const Notification& n : due)
    Settle(n);
}

void GmPersonFriendOnline(const wchar_t* friendName, const wchar_t* characterName) {
  Notify(PERSON_ONLINE, friendName, characterName, false);
}
void GmPersonFriendOffline(const wchar_t* friendName, const wchar_t* characterName) {
  Notify(PERSON_OFFLINE, friendName, characterName, false);
}
void GmPersonGuildMemberOnline(const wchar_t* memberName, const wchar_t* characterName) {
  Notify(PERSON_ONLINE, memberName, characterName, true);
}
void GmPersonGuildMemberOffline(const wchar_t* memberName, const wchar_t* characterName) {
  Notify(PERSON_OFFLINE, memberName, characterName, true);
}

uint32_t GmPersonPending() { return s_context ? s_context->list.Count() : 0; }

// Names that repeat, ignoring case, are left out. With character "Ann", friend "Bob" and member
// "bob", the result is TEXT_NAME_FRIEND; with friend "ann" and member "Bob" it is
// TEXT_NAME_MEMBER. character must not be null, while the other two may be null or empty.
const wchar_t* GmPersonNameText(const wchar_t* character, const wchar_t* friendName, const wchar_t* memberName) {
  const wchar_t* c = TextCleanLiteral(character);
  if (friendName && *friendName && StrCmpI(friendName, character)) {
    const wchar_t* f = TextCleanLiteral(friendName);
    if (memberName && *memberName && StrCmpI(memberName, friendName))
      return TextEncodeF(TEXT_NAME_ALL, TEXT_PARAM_STR1, c, TEXT_PARAM_STR1 + 1, f, TEXT_PARAM_STR1 + 2,
                         TextCleanLiteral(memberName), 0);
    return TextEncodeF(TEXT_NAME_FRIEND, TEXT_PARAM_STR1, c, TEXT_PARAM_STR1 + 1, f, 0);
  }
  if (memberName && *memberName && StrCmpI(memberName, character))
    return TextEncodeF(TEXT_NAME_MEMBER, TEXT_PARAM_STR1, c, TEXT_PARAM_STR1 + 1, TextCleanLiteral(memberName), 0);
  return TextEncodeF(TEXT_NAME, TEXT_PARAM_STR1, c, 0);
}

// ---- the announcement window ----

int GmAnnouncementProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefDlgProc;
      return 1;
    case FRAME_MSG_CREATE: {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      // The server's text: shown only when it is well formed.
      if (!text || !TextValidateCoded(text)) {
        LogMsg(1, "Announcement: %s text; shown empty", text ? "malformed" : "no");
        text = TextEncode(1);
      }
      const CtlViewChildParam page = {0, CtlTextMlProc, 0};
      const FrameId view = FrameCreate(hdr->frameId, 0x20080, 0, UiCtlViewProc, (uintptr_t)&page, nullptr);
      // The view owns the text page, so its id has to be asked for; it stays 0 if the view could
      // not be made, and no text is set.
      FrameId pageId = 0;
      if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &pageId);
      if (pageId)
        CtlTextMlSetCodedText(pageId, text);
      return 0;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
