// The help guide ("HelpGuide"): the window with its search box, the content
// page of link groups, each group rebuilt from its source whenever a UI
// message says the source changed, and the recent missions' and skills'
// histories kept with the game UI context. Ids reaching a group come from
// the servers: out-of-range ones are skipped, logged.
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/helpguide/helpguide.h"
#include "ov/ui/game/helpguide/helpguidewnd.h"
#include "ov/ui/ui.h"

namespace {

// ---------------------------------------------------------------------------
// The histories, one pair per game UI context.

struct HelpContext {
  // Values packed by HelpMissionValue, so one mission on both map kinds takes two places.
  HelpHistory missions;
  HelpHistory skills;
};
// Null outside HelpGuideContextCreate and HelpGuideContextDestroy. The functions below check for
// that: the recording ones log it, the getters just answer 0.
HelpContext* s_context;

void ContextClear(HelpContext* context) {
  HelpHistoryInit(&context->missions, HELP_MISSIONS_KEPT);
  HelpHistoryInit(&context->skills, HELP_SKILLS_KEPT);
}

HelpContext* Context(const char* caller) {
  if (!s_context)
    LogMsg(2, "Help guide: %s without a context; ignored", caller);
  return s_context;
}

// Frame messages carry a pointer-sized argument; this passes plain integers such as item codes
// through it.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// The frame's parameter slot holds its record's address. It is set to 0 on destroy, so message
// handlers test the result for null.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return reinterpret_cast<T*>(*hdr->param);
}

enum : uint32_t {
  TEXT_SEARCH       = 70138,
  TEXT_MISSION      = 70139,
  TEXT_PROFESSION   = 70157,
  // Wraps a plain string as coded text. Guild names need it, as they are not text ids.
  TEXT_LITERAL      = 8,
  TEXT_GENERAL      = 69096,
  TEXT_TOPICS       = 70163,
  URL_WIKI_MAIN     = 20,
  SEARCH_CHARS      = 256,
  // A group created with this style gets a header child. CreateEntry passes the same bit to the
  // link entries.
  HEADER_STYLE      = 0x1000,
};
constexpr float GROUP_INDENT = 18, LIST_GAP = 12, BUTTON_MIN_WIDTH = 100, EDIT_GAP = 3;

}  // namespace

// ---------------------------------------------------------------------------
// The context and the histories (gmwindows.h).

void HelpGuideContextCreate() {
  if (s_context) {
    LogMsg(2, "Help guide: context created twice; kept");
    return;
  }
  // Initialise right after allocation: HelpHistoryAdd relies on the count and capacity that
  // ContextClear sets.
  s_context = new HelpContext;
  ContextClear(s_context);
}

void HelpGuideContextDestroy() {
  delete s_context;
  s_context = nullptr;
}

void HelpGuideContextReset() {
  if (HelpContext* context = Context("reset"))
    ContextClear(context);
}

void HelpGuideAddMission(uint32_t missionId, uint32_t mapKind) {
  HelpContext* context = Context("mission");
  if (!context)
    return;
  // An id out of the table or no map kind would have no page: not recorded.
  if (missionId >= HELP_MISSION_IDS || mapKind >= HELP_MISSION_MAPS) {
    LogMsg(2, "Help guide: mission %u on map kind %u not recorded", missionId, mapKind);
    return;
  }
  // The history is updated before the broadcast because the missions group reads it back while
  // handling the message. Re-entering the newest mission changes nothing, so it causes no rebuild.
  if (HelpHistoryAdd(&context->missions, HelpMissionValue(missionId, mapKind)))
    FrameBroadcastMessage(UI_MSG_HELP_MISSIONS, nullptr, nullptr);
}

void HelpGuideAddSkill(uint32_t skill) {
  HelpContext* context = Context("skill");
  if (!context)
    return;
  if (skill >= HELP_SKILL_IDS) {
    LogMsg(2, "Help guide: skill %u not recorded", skill);
    return;
  }
  // As with missions, receivers read the new history during the broadcast, and a repeat of the
  // newest skill sends nothing.
  if (HelpHistoryAdd(&context->skills, skill))
    FrameBroadcastMessage(UI_MSG_HELP_SKILLS, nullptr, nullptr);
}

// Both arrays need room for HELP_MISSIONS_KEPT elements. Element i of one belongs with element i
// of the other, newest first, and elements past the returned count are left untouched.
uint32_t HelpGuideGetMissions(uint32_t missionIds[HELP_MISSIONS_KEPT], uint32_t missionMaps[HELP_MISSIONS_KEPT]) {
  if (!s_context)
    return 0;
  for (uint32_t i = 0; i < s_context->missions.count; ++i) {
    missionIds[i]  = HelpMissionId(s_context->missions.values[i]);
    missionMaps[i] = HelpMissionMap(s_context->missions.values[i]);
  }
  return s_context->missions.count;
}

uint32_t HelpGuideGetSkills(uint32_t skills[HELP_SKILLS_KEPT]) {
  if (!s_context)
    return 0;
  for (uint32_t i = 0; i < s_context->skills.count; ++i)
    skills[i] = s_context->skills.values[i];
  return s_context->skills.count;
}

// ---------------------------------------------------------------------------
// A group of links.

namespace {

struct GroupRec {
  FrameId       frame;
  uint32_t      type;
  // Item code for the next entry. It only goes up, even across rebuilds, so a late report from a
  // destroyed entry can't be taken for one about its replacement.
  int32_t       nextCode;
  // Availability of the entries by item code. Its changes between none and some decide when the
  // owner is told.
  HelpPageCount pages;
};

// The class-wide open bits, alive while any group frame exists: made with
// the first group frame, freed with the last.
CArray<uint32_t>* s_openBits;
// Counts live group frames to decide when s_openBits is made and freed. Frames of the same type
// share one open bit.
uint32_t          s_groupFrames;

// Each group registers for all of these, and Concerns then picks those for its type. A message
// added here without a case in Concerns would rebuild the guilds group.
const uint32_t kGroupMessages[] = {
    0x1000004E, 0x1000005E, 0x100000C6, 0x100000C7, 0x100000C8, 0x100000C9, 0x100000CA, 0x100000CC,
    0x100000D3, 0x100000D4, 0x10000149, 0x1000014D, 0x10000155, UI_MSG_HELP_MISSIONS, UI_MSG_HELP_SKILLS,
};

FrameId GroupList(FrameId group) { return FrameGetChild(group, HELP_GROUP_CHILD_LIST); }

// Orders entries by their decoded texts.
bool EntryGoesAfter(FrameId a, FrameId b) {
  // Entries with no decoded text yet compare as empty strings. Equal texts answer false, so
  // neither is placed after the other.
  CArray<wchar_t> ta, tb;
  FrameSendMessage(a, UI_WEBLINK_MSG_GET_TEXT, &ta, nullptr);
  FrameSendMessage(b, UI_WEBLINK_MSG_GET_TEXT, &tb, nullptr);
  return CtlTextSelectableCompare(ta.Count() ? ta.Ptr() : L"", tb.Count() ? tb.Ptr() : L"") > 0;
}

// Hides or shows the item without destroying it, so an unavailable entry can still appear when a
// later report says its page exists.
void ShowItem(FrameId list, int32_t code, bool show) {
  CtlFrameListShow s = {code, show ? 1u : 0u};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, &s, nullptr);
}

// The group tells its list's owner when it gains its first available page
// or loses its last one.
void TellChange(GroupRec* rec, int32_t change) {
  // The change comes from HelpPageCount: 1 becomes notify value 1, -1 becomes 0, and 0 sends
  // nothing. The content page uses the value as the group's visibility.
  if (change)
    FrameNotify(rec->frame, HELP_GROUP_NOTIFY_PAGES, change > 0 ? 1 : 0, nullptr);
}

// Makes an entry with its coded text and its link (message and value).
void CreateEntry(GroupRec* rec, const wchar_t* coded, uint32_t linkMsg, const void* value) {
  FrameId list = GroupList(rec->frame);
  if (!list)
    return;
  // The code is used up even if creating the item fails, which leaves a harmless gap in the
  // numbering.
  const int32_t code  = rec->nextCode++;
  FrameId       entry = CtlFrameListCreateItem(list, HEADER_STYLE, code, UiCtlWebLinkProc, 0);
  if (!entry)
    return;
  // The link is set before availability is asked for, since the answer depends on what the entry
  // links to.
  FrameSendMessage(entry, linkMsg, const_cast<void*>(value), nullptr);
  uint32_t available = 0;
  FrameSendMessage(entry, UI_WEBLINK_MSG_GET_AVAILABLE, &available, nullptr);
  // A report arriving before this call finds no such code and counts nothing. The state just
  // queried is therefore what enters the count, and later reports adjust it.
  const int32_t change = rec->pages.Add(code, available != 0);
  ShowItem(list, code, available != 0);
  FrameSendMessage(entry, UI_WEBLINK_MSG_SET_CODED_TEXT, const_cast<wchar_t*>(coded), nullptr);
  // Told last, when the entry already has its text and visibility, because the owner may react by
  // showing the group.
  TellChange(rec, change);
}

void CreateSkillEntry(GroupRec* rec, uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row) {
    LogMsg(2, "Help guide: skill %u has no entry", skill);
    return;
  }
  CreateEntry(rec, TextEncode(row->name), UI_WEBLINK_MSG_SET_SKILL, &skill);
}

// Builds the link text from the mission's name and a text for its kind on that map. A kind 5
// mission gives 70148 on map 1 and 70149 on map 0.
void CreateMissionEntry(GroupRec* rec, uint32_t missionId, uint32_t missionMap) {
  const ConstMission* row = ConstMissionFind(missionId);
  if (!row || missionMap >= HELP_MISSION_MAPS) {
    LogMsg(2, "Help guide: mission %u on map kind %u has no entry", missionId, missionMap);
    return;
  }
  uint32_t kind = HelpMissionKindText(row->type, missionMap).text;
  // A kind without a text for this map still gets its link, with a placeholder. For example, kind
  // 2 has 70145 on map 1 but 0 on map 0.
  if (!kind) {
    LogMsg(2, "Help guide: there's no type string for mission %u and mission map %u", missionId, missionMap);
    kind = HELP_TEXT_PLACEHOLDER;
  }
  // Both coded strings are needed at once by the TextEncodeF call, so each is encoded into its own
  // array.
  CArray<wchar_t> name, kindText;
  TextEncodeTo(&name, row->name);
  TextEncodeTo(&kindText, kind);
  const wchar_t*   coded = TextEncodeF(TEXT_MISSION, TEXT_PARAM_SEG1, name.Ptr(), TEXT_PARAM_SEG1 + 1, kindText.Ptr(), 0);
  UiWebLinkMission link  = {missionId, missionMap};
  CreateEntry(rec, coded, UI_WEBLINK_MSG_SET_MISSION, &link);
}

// Expects a profession from 1 to 10; Fill filters out 0 and anything from 11 up.
void CreateProfessionEntry(GroupRec* rec, uint32_t profession) {
  CArray<wchar_t> name;
  TextEncodeTo(&name, ConstCharGetProfessionName(profession));
  CreateEntry(rec, TextEncodeF(TEXT_PROFESSION, TEXT_PARAM_SEG1, name.Ptr(), 0), UI_WEBLINK_MSG_SET_PROFESSION,
              &profession);
}

void ClearGroup(GroupRec* rec) {
  FrameId list = GroupList(rec->frame);
  if (!list)
    return;
  for (;;) {
    FrameId              item = 0;
    int32_t              code = 0;
    // Asks for the first item on each pass instead of stepping to the next, because the loop
    // destroys the item it has just found.
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    if (!item)
      break;
    TellChange(rec, rec->pages.Remove(code));
    if (!FrameIsValid(rec->frame))
      return;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr((uint32_t)code), nullptr);
  }
  // Entries enter the count under the same code as their list item, so an emptied list must leave
  // no available page counted.
  ASSERT(!rec->pages.Count());
}

// Fills all eight slots, with 0 for an empty one. Without an agent the whole bar is 0, so callers
// need no separate case.
void BarSkills(uint32_t agent, uint32_t bar[8]) {
  for (uint32_t slot = 0; slot < 8; ++slot) {
    // Reset for each slot, so a lookup that sets nothing can't leave the previous slot's skill
    // behind.
    uint32_t skill = 0, copy = 0;
    if (agent)
      CharCliGetHotKeySkill(agent, slot, &skill, &copy);
    bar[slot] = skill;
  }
}

void FillQuests(GroupRec* rec) {
  // The enumerator keeps its position here; it must start at 0 and is passed back on each call
  // until 0xFFFFFFFF ends the list.
  uint32_t index = 0;
  for (uint32_t quest; (quest = CharCliEnumQuests(&index)) != 0xFFFFFFFFu;) {
    CharCliQuestInfo info = {};
    if (!CharCliGetQuestInfo(quest, &info))
      continue;
    // The quest pages are numbered below 1,440; others have none.
    if (quest >= 1440) {
      LogMsg(2, "Help guide: quest %u has no page; skipped", quest);
      continue;
    }
    CreateEntry(rec, info.name ? info.name : L"", UI_WEBLINK_MSG_SET_CHALLENGE, &quest);
  }
  // Used only to learn whether there is at least one mission entry. Without one, the current
  // mission gets no link.
  uint32_t objectives = 0;
  if (CharCliEnumMissionEntries(&objectives) == 0xFFFFFFFFu)
    return;
  const uint32_t mission = MissionCliGetMissionId(), map = MissionCliGetMap();
  // No map (kind 2) or no mission: the current mission has no page.
  if (mission >= HELP_MISSION_IDS || map >= HELP_MISSION_MAPS) {
    LogMsg(2, "Help guide: current mission %u on map kind %u has no entry", mission, map);
    return;
  }
  CreateMissionEntry(rec, mission, map);
}

void FillGuilds(GroupRec* rec) {
  // Each name once, the alliance's first.
  CArray<CArray<wchar_t>*> added;
  // Adds one guild link unless the name is null, empty or already listed. The alliance pass and
  // the name pass share it, so a guild found by both appears once.
  auto add = [&](const wchar_t* name) {
    if (!name || !name[0])
      return;
    for (CArray<wchar_t>* seen : added)
      if (!StrCmp(seen->Ptr(), name))
        return;
    // A private copy, terminator included, keeps the name comparable while the later enumeration
    // runs. The array owns the copies until the loop at the end deletes them.
    CArray<wchar_t>* copy = new CArray<wchar_t>;
    copy->SetCount(StrLen(name) + 1);
    StrCopy(copy->Ptr(), name, copy->Count());
    added.Add(copy);
    CreateEntry(rec, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, copy->Ptr(), 0), UI_WEBLINK_MSG_SET_GUILD,
                copy->Ptr());
  };
  for (const GuildCliAllianceEntry* e = GuildCliEnumAlliance(nullptr); e; e = GuildCliEnumAlliance(e))
    if (e->guildIndex)
      add(GuildCliGetGuildName(e->guildIndex));
  // A null cursor starts the name list, and a null name ends it.
  const void* cursor = nullptr;
  while (const wchar_t* name = GuildCliNameNext(&cursor))
    add(name);
  for (CArray<wchar_t>* seen : added)
    delete seen;
}

// Rebuilds the group from nothing. Clearing an available group tells the owner that it has no
// pages, and the first available new entry tells it the opposite, so the group's visibility
// follows the new contents.
void Fill(GroupRec* rec) {
  ClearGroup(rec);
  if (!FrameIsValid(rec->frame))
    return;
  switch (rec->type) {
    case HELP_GROUP_QUESTS:
      FillQuests(rec);
      break;
    case HELP_GROUP_GUILDS:
      FillGuilds(rec);
      break;
    case HELP_GROUP_MISSIONS: {
      uint32_t ids[HELP_MISSIONS_KEPT], maps[HELP_MISSIONS_KEPT];
      const uint32_t n = HelpGuideGetMissions(ids, maps);
      for (uint32_t i = 0; i < n; ++i)
        CreateMissionEntry(rec, ids[i], maps[i]);
      break;
    }
    case HELP_GROUP_SKILLS: {
      uint32_t bar[8], listed[HELP_SKILL_ENTRIES];
      // Skills on the bar are listed in the character group, so they are left out of the recent
      // ones here. A change of the bar therefore has to rebuild both groups.
      BarSkills(CharCliAgentGetControlled(), bar);
      const uint32_t n = s_context ? HelpRecentSkills(s_context->skills, bar, listed) : 0;
      for (uint32_t i = 0; i < n; ++i)
        CreateSkillEntry(rec, listed[i]);
      break;
    }
    case HELP_GROUP_CHARACTER: {
      const uint32_t agent = CharCliAgentGetControlled();
      if (!agent)
        break;
      // Secondary profession 0 means there is no link to make and is passed over silently; values
      // from 11 up are logged as bad.
      const uint32_t professions[2] = {CharCliGetPrimaryProfession(agent), CharCliGetSecondaryProfession(agent)};
      for (uint32_t p : professions) {
        if (p >= 11)
          LogMsg(2, "Help guide: profession %u has no entry", p);
        else if (p)
          CreateProfessionEntry(rec, p);
      }
      uint32_t bar[8];
      BarSkills(agent, bar);
      // An empty slot is 0 and is skipped, as is an id past the skill table.
      for (uint32_t skill : bar)
        if (skill && skill < HELP_SKILL_IDS)
          CreateSkillEntry(rec, skill);
      break;
    }
    case HELP_GROUP_GENERAL:
      for (const HelpPage& page : kHelpGeneralPages)
        CreateEntry(rec, TextEncode(page.text), UI_WEBLINK_MSG_SET_PAGE, &page.urlId);
      break;
    default:
      break;
  }
  // The number of entries may have changed, and with it the height GroupMeasure reports.
  FrameInvalidateSize(rec->frame);
}

// Decides whether a message makes a group of this type rebuild. Types outside the known groups
// match no case, so such a group never refills.
bool Concerns(uint32_t type, uint32_t msgId, const void* data) {
  // The agent messages carry the agent id first in their data. Null data gives 0, which those
  // cases reject; without that test, 0 would match when no agent is controlled.
  const uint32_t agent = data ? *static_cast<const uint32_t*>(data) : 0;
  switch (msgId) {
    case 0x1000004E:
      return type == HELP_GROUP_CHARACTER && agent && agent == CharCliAgentGetControlled();
    // A change of the bar affects both groups: one lists the bar's skills, the other leaves them
    // out.
    case 0x1000005E:
      return (type == HELP_GROUP_SKILLS || type == HELP_GROUP_CHARACTER) && agent &&
             agent == CharCliAgentGetControlled();
    case 0x10000149:
    case 0x1000014D:
    case 0x10000155:
      return type == HELP_GROUP_QUESTS;
    case UI_MSG_HELP_MISSIONS:
      return type == HELP_GROUP_MISSIONS;
    case UI_MSG_HELP_SKILLS:
      return type == HELP_GROUP_SKILLS;
    default:
      return type == HELP_GROUP_GUILDS;  // the guild client's messages
  }
}

// Handles two senders: the header, when the user opens or closes the group, and the list, which
// passes on its entries' notices with the entry's item code.
void GroupOnNotify(GroupRec* rec, const FrameNotifyRecord* note) {
  const FrameId group = rec->frame;
  if (note->childCode == HELP_GROUP_CHILD_HEADER && note->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
    const bool open = note->value != 0;
    if (FrameId list = GroupList(group))
      FrameShow(list, open);
    // Stored by type rather than by frame, so another group frame of this type created later
    // starts in the same state.
    if (s_openBits)
      HelpOpenBitsSet(s_openBits, rec->type, open);
    FrameInvalidateSize(group);
    return;
  }
  if (note->childCode != HELP_GROUP_CHILD_LIST || note->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !note->data)
    return;
  const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(note->data);
  FrameId                   list = GroupList(group);
  if (item->notifyId == UI_WEBLINK_NOTIFY_AVAILABLE) {
    const bool available = item->value != 0;
    // A repeated report changes nothing: each entry counts once.
    const int32_t change = rec->pages.Report(item->childCode, available);
    // Uses the recorded state, not the reported one, so a report for an unknown code can't show an
    // item that is not counted.
    ShowItem(list, item->childCode, rec->pages.IsAvailable(item->childCode));
    TellChange(rec, change);
  } else if (item->notifyId == UI_WEBLINK_NOTIFY_DECODED && item->value == 0) {
    // Decoded text can arrive after the entry was made, and EntryGoesAfter compares decoded texts,
    // so the item is put in its place again now.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SORT_ITEM, Ptr((uint32_t)item->childCode), nullptr);
  }
}

// The header at the top; the entry list below it, indented.
void GroupArrange(FrameId group, const FrameArrangeRecord* a) {
  MathRect m = {0, 0, a->clientWidth, a->clientHeight};
  if (FrameId header = FrameGetChild(group, HELP_GROUP_CHILD_HEADER))
    FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  if (FrameId list = GroupList(group); list && FrameIsShown(list)) {
    // The indent is clamped to the right edge: a width of 200 leaves the list 18 to 200, while a
    // width of 10 leaves it empty instead of inverted.
    m.x0 = m.x0 + GROUP_INDENT < m.x1 ? m.x0 + GROUP_INDENT : m.x1;
    FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
  }
}

void GroupMeasure(FrameId group, FrameMeasureRecord* measure) {
  FramePoint h = {0, 0}, l = {0, 0};
  if (FrameId header = FrameGetChild(group, HELP_GROUP_CHILD_HEADER))
    FrameMeasure(&h, header, FramePoint{measure->availWidth, measure->availHeight});
  if (FrameId list = GroupList(group); list && FrameIsShown(list)) {
    // Must match the indent in GroupArrange, or wrapped entries would be measured at a different
    // width from the one they get. An available width of 200 gives the list 182.
    const float width = measure->availWidth > GROUP_INDENT ? measure->availWidth - GROUP_INDENT : 0;
    FrameMeasure(&l, list, FramePoint{width, measure->availHeight});
  }
  measure->size[0] = measure->availWidth;
  // A closed group's list is not shown and adds 0, so the group shrinks to its header.
  measure->size[1] = h.y + l.y;
}

}  // namespace

int GmHelpGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId group = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      break;
    case FRAME_MSG_CLASS_SHUTDOWN:
      delete s_openBits;
      s_openBits    = nullptr;
      // Reset with the bits, so the next group frame counts as the first and makes them anew.
      s_groupFrames = 0;
      break;
    case FRAME_MSG_CREATE: {
      // The increment stands left of the || so that it runs for each new frame. The first frame,
      // or one that finds no bits, starts them with all groups open.
      if (!s_groupFrames++ || !s_openBits) {
        delete s_openBits;
        s_openBits = new CArray<uint32_t>;
        HelpOpenBitsInit(s_openBits);
      }
      uintptr_t type = static_cast<const FrameCreateRecord*>(data)->createParam;
      if (type >= HELP_GROUP_TYPES) {
        LogMsg(2, "Help guide: group type %u refused", (unsigned)type);
        // An unknown type is kept as HELP_GROUP_TYPES, which has no header text, matches no case
        // in Fill and concerns no message, so the group simply stays empty.
        type = HELP_GROUP_TYPES;
      }
      // The record is stored in the frame's slot before any child is created, because notices from
      // children look it up there.
      GroupRec* rec = new GroupRec{group, (uint32_t)type, 0, {}};
      *hdr->param   = reinterpret_cast<uintptr_t>(rec);
      const bool open = !s_openBits || HelpOpenBitsTest(*s_openBits, rec->type);
      // The topics' groups ask for a header with this style; the general group is created without
      // it and shows just its list.
      if (hdr->styles & HEADER_STYLE) {
        if (FrameId header = FrameCreate(group, 0x300, HELP_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc, 0, nullptr)) {
          FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open), nullptr);
          FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, const_cast<wchar_t*>(TextEncode(HELP_TEXT_PLACEHOLDER)),
                           nullptr);
          FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME,
                           const_cast<wchar_t*>(TextEncode(HelpGroupHeaderText(rec->type))), nullptr);
        }
      }
      if (FrameId list = FrameCreate(group, 0x300, HELP_GROUP_CHILD_LIST, CtlFrameListProc, 0, nullptr)) {
        // Quests and guilds are sorted by text. The other groups keep the order in which Fill
        // creates them, which for missions and skills is newest first. The function is set before
        // Fill adds the first entry.
        if (rec->type == HELP_GROUP_QUESTS || rec->type == HELP_GROUP_GUILDS)
          FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(EntryGoesAfter), nullptr);
        FrameShow(list, open);
      }
      for (uint32_t msg : kGroupMessages)
        FrameRegisterMessage(group, msg);
      // Comes last, as it needs the record and the list child to exist.
      Fill(rec);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete Rec<GroupRec>(hdr);
      *hdr->param = 0;
      // The test for 0 prevents an underflow when the class shutdown has already reset the
      // counter.
      if (s_groupFrames && !--s_groupFrames) {
        delete s_openBits;
        s_openBits = nullptr;
      }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (GroupRec* rec = Rec<GroupRec>(hdr); rec && data)
        GroupOnNotify(rec, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      GroupArrange(group, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      GroupMeasure(group, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case HELP_GROUP_MSG_HAS_PAGES: {
      ASSERTMSG(result, "pagesAreAvailable");
      // Count gives the available entries, not all of them, so a group whose entries are all
      // hidden answers 0.
      GroupRec* rec                   = Rec<GroupRec>(hdr);
      *static_cast<uint32_t*>(result) = rec && rec->pages.Count() ? 1 : 0;
      return 1;
    }
    default:
      if (hdr->msgId >= 0x10000000) {
        GroupRec* rec = Rec<GroupRec>(hdr);
        // UI messages are consumed here whether or not they concern the group; lower ids go on to
        // the next procedure.
        if (rec && Concerns(rec->type, hdr->msgId, data))
          Fill(rec);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// With no group frame alive there are no bits, and the answer is open, matching the state the
// first group would start with.
bool HelpGuideGroupIsOpen(uint32_t type) { return !s_openBits || HelpOpenBitsTest(*s_openBits, type); }

// ---------------------------------------------------------------------------
// The content page: the general pages, then the other groups.

namespace {

// Asks the group directly once it is created, so its first visibility doesn't depend on notices
// sent while it was filling itself. The item code is the group type.
void ContentShowGroup(FrameId list, int32_t code, FrameId group) {
  uint32_t pages = 0;
  FrameSendMessage(group, HELP_GROUP_MSG_HAS_PAGES, nullptr, &pages);
  ShowItem(list, code, pages != 0);
}

// The order from top to bottom, shared by arranging and measuring. The order in which the children
// are created doesn't matter.
const uint32_t kContentOrder[] = {HELP_CONTENT_TEXT_GENERAL, HELP_CONTENT_LIST_GENERAL, HELP_CONTENT_TEXT_TOPICS,
                                  HELP_CONTENT_LIST_TOPICS};

}  // namespace

int GmHelpGuideContentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      FrameId general = FrameCreate(page, 0x300, HELP_CONTENT_LIST_GENERAL, CtlFrameListProc, 0, nullptr);
      FrameId topics  = FrameCreate(page, 0x300, HELP_CONTENT_LIST_TOPICS, CtlFrameListProc, 0, nullptr);
      const uint32_t texts[2][2] = {{HELP_CONTENT_TEXT_GENERAL, TEXT_GENERAL}, {HELP_CONTENT_TEXT_TOPICS, TEXT_TOPICS}};
      for (auto& t : texts)
        if (FrameId text = FrameCreate(page, 0x80300, (int32_t)t[0], CtlTextProc, 0, nullptr)) {
          FrameSetTextStyle(text, 8);
          CtlTextSetCodedText(text, TextEncode(t[1]));
        }
      // The type is passed twice: as the item code, by which later notices identify the group, and
      // as the create parameter, which tells the group what to list.
      if (general)
        if (FrameId g = CtlFrameListCreateItem(general, 0, HELP_GROUP_GENERAL, GmHelpGroupProc, HELP_GROUP_GENERAL))
          ContentShowGroup(general, HELP_GROUP_GENERAL, g);
      if (topics)
        for (uint32_t type : kHelpListedGroups)
          if (FrameId g = CtlFrameListCreateItem(topics, HEADER_STYLE, (int32_t)type, GmHelpGroupProc, type))
            ContentShowGroup(topics, (int32_t)type, g);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note || note->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !note->data)
        return 1;
      const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(note->data);
      if (item->notifyId == HELP_GROUP_NOTIFY_PAGES) {
        // The childId is the list that passed the notice on, either general or topics, and the
        // childCode is the type of the group in it.
        ShowItem(note->childId, item->childCode, item->value != 0);
        FrameInvalidateSize(page);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      // Stacked from the top, a gap before the topics' title.
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      for (uint32_t code : kContentOrder) {
        // Placement from the top consumes space at y1, so lowering y1 makes the gap. With y1 at
        // 200 the title starts at 188; in a page too short for the gap, y1 stops at y0.
        if (code == HELP_CONTENT_TEXT_TOPICS)
          m.y1 = m.y1 - LIST_GAP > m.y0 ? m.y1 - LIST_GAP : m.y0;
        if (FrameId child = FrameGetChild(page, (int32_t)code))
          FrameMarginsPlace(child, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // Starts from the gap that arranging inserts before the topics' title. Children of 20, 60,
      // 20 and 200 give 312 in all.
      float               height  = LIST_GAP;
      for (uint32_t code : kContentOrder)
        if (FrameId child = FrameGetChild(page, (int32_t)code)) {
          FramePoint size = {0, 0};
          FrameMeasure(&size, child, FramePoint{measure->availWidth, measure->availHeight});
          height += size.y;
        }
      measure->size[0] = measure->availWidth;
      measure->size[1] = height;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The window.

namespace {

void Search(FrameId window) {
  FrameId edit               = FrameGetChild(window, HELP_CHILD_EDIT);
  // Starts out empty, so a missing edit box leads to the same address as an empty search.
  wchar_t text[SEARCH_CHARS] = {};
  if (edit)
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, Ptr(SEARCH_CHARS), text);
  // Guarantees a terminator even if the text fills the whole buffer.
  text[SEARCH_CHARS - 1] = 0;
  wchar_t address[SEARCH_CHARS];
  // An empty address marks failure: if neither builder writes one, the test below logs it and
  // opens nothing.
  address[0] = 0;
  if (text[0])
    UrlBuildSearch(text, SEARCH_CHARS, address);
  else
    UrlBuildBase(URL_WIKI_MAIN, SEARCH_CHARS, address);
  if (address[0])
    UiOpenUrlW(address);
  else
    LogMsg(2, "Help guide: no address for the search");
}

}  // namespace

int GmHelpGuideProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId window = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      FrameCreate(window, 0x20100, HELP_CHILD_SEARCH, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SEARCH), nullptr);
      FrameCreate(window, 0x100, HELP_CHILD_EDIT, UiCtlEditProc, 0, nullptr);
      FrameCreate(window, 0x2100, HELP_CHILD_HINT, UiCtlHintProc, 0, nullptr);
      // Tells the scrolling view which procedure runs its page. The struct is a local, passed by
      // address for the create call.
      const CtlViewChildParam page = {0, GmHelpGuideContentProc, 0};
      FrameCreate(window, 0x20100, HELP_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      // Enter clicks the button instead of searching directly, so both ways arrive as the button's
      // click notice and Search is called from one place.
      if (note->childCode == HELP_CHILD_EDIT && note->notifyId == CTL_EDIT_NOTIFY_ENTER) {
        if (FrameId button = FrameGetChild(window, HELP_CHILD_SEARCH))
          FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      } else if (note->childCode == HELP_CHILD_SEARCH && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        Search(window);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      FrameId                   button = FrameGetChild(window, HELP_CHILD_SEARCH);
      if (button) {
        FramePoint size = {0, 0};
        FrameMeasureUnbounded(&size, button);
        FrameMarginsParams p = {};
        p.inputMask          = FrameMarginsParams::INPUT_MIN_WIDTH;
        p.width              = BUTTON_MIN_WIDTH;
        // Placed within a copy, so m still holds the full client area when the edit box and the
        // remaining space are worked out from the button's position.
        MathRect row         = m;
        FrameMarginsPlace(button, BOTTOM | RIGHT, &row, &p);
        // The edit box takes the row left of the button. With the button at x 200 and a gap of 3,
        // it spans 0 to 197; in a narrow window the width stops at 0.
        MathRect left = {m.x0, p.outY, p.outX - EDIT_GAP, p.outY + p.outHeight};
        if (left.x1 < left.x0)
          left.x1 = left.x0;
        if (FrameId edit = FrameGetChild(window, HELP_CHILD_EDIT))
          FrameMarginsPlace(edit, LEFT | FILL_H | MARGINS_CENTER, &left, nullptr);
        // Raises the bottom edge above the button row, clamped to the top. A button at y 0 that is
        // 24 high leaves the area from 24 up.
        m.y0 = p.outY + p.outHeight < m.y1 ? p.outY + p.outHeight : m.y1;
      }
      // The hint takes its height from the bottom of what is left before the view fills the rest;
      // placed the other way round, the two would overlap.
      if (FrameId hint = FrameGetChild(window, HELP_CHILD_HINT))
        FrameMarginsPlace(hint, BOTTOM | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      if (FrameId view = FrameGetChild(window, HELP_CHILD_VIEW))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
