// The quest log, the active quest and the finished quests.
#include "ov/char/cli/charquest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charmap.h"

namespace {
// Holds the quest log as a vector sorted by quest id, together with the active quest id and the
// finished bits. Message handlers change the stored state first and broadcast afterwards, so a
// listener that reads the log in response sees the new values. Requests go out to the server,
// whose answers come back through the handlers. The state is created by the first write; readers
// do not create it and answer with empty values until then. Pointers to a quest or its texts last
// only until the log changes.
struct Quest {
  uint32_t     questId;
  uint32_t     flags;
  std::wstring name, desc, extraText;
  uint32_t     extraValue;
  PathPoint    marker;
  uint32_t     mapId;
  std::wstring detailText1, detailText2;
};
// Infinite x and y mark a quest whose place is not known. CharCliSetActiveQuest tests for them to
// decide whether to ask the server.
constexpr PathPoint kNoMarker = {INFINITY, INFINITY, 0, 0};
}  // namespace

// Owned by the context: State creates it and CharCliQuestDestroy deletes it. A reset empties the
// log but keeps the finished bits.
struct CharCliQuestState {
  std::vector<Quest> quests;  // sorted by questId
  uint32_t           activeQuestId = 0;
  CBitArray          finished;
};

namespace {
// Gives CharCliGetFinishedQuests something to refer to while there is no state.
const CBitArray s_noBits;

// With create set, the result is null only when there is no context. The writers use it untested,
// so they need an open context.
CharCliQuestState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->quests && create)
    context->quests = new CharCliQuestState;
  return context->quests;
}

void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }

// Gives the first quest whose id is not below questId, which is either the quest itself or the
// place to insert it. This relies on the vector staying sorted.
std::vector<Quest>::iterator Lower(CharCliQuestState* s, uint32_t questId) {
  return std::lower_bound(s->quests.begin(), s->quests.end(), questId,
                          [](const Quest& q, uint32_t k) { return q.questId < k; });
}
Quest* Find(uint32_t questId) {
  CharCliQuestState* s = State(false);
  if (!s)
    return nullptr;
  auto it = Lower(s, questId);
  return it != s->quests.end() && it->questId == questId ? &*it : nullptr;
}
// The quest of a message or request; an unknown one is logged.
Quest* Known(uint32_t questId, const char* what) {
  Quest* q = Find(questId);
  if (!q)
    LogMsg(2, "CharCli: %s for unknown quest %u ignored", what, questId);
  return q;
}
// The known quest with its marker and map set; null (logged) for an unknown one.
Quest* Mark(uint32_t questId, const PathPoint& marker, uint32_t mapId, const char* what) {
  Quest* q = Known(questId, what);
  if (q)
    q->marker = marker, q->mapId = mapId;
  return q;
}
// Finds or inserts; null (logged) when the log is full.
Quest* FindOrInsert(uint32_t questId, bool* inserted) {
  CharCliQuestState* s  = State(true);
  auto               it = Lower(s, questId);
  *inserted             = it == s->quests.end() || it->questId != questId;
  if (!*inserted)
    return &*it;
  // Tested only for a new id, so a quest already in the log can still be updated when it is full.
  if (s->quests.size() >= CHAR_MAX_QUESTS) {
    LogMsg(2, "CharCli: quest %u dropped: the log holds %u quests", questId, (uint32_t)CHAR_MAX_QUESTS);
    return nullptr;
  }
  Quest q      = {};
  q.questId    = questId;
  q.marker     = kNoMarker;
  q.mapId      = CHAR_QUEST_NO_MAP;
  // Inserting at the lower bound keeps the order: with quests 3 and 7, id 5 goes in before 7. The
  // insertion may reallocate, so Quest pointers taken earlier are no longer valid.
  return &*s->quests.insert(it, q);
}

CharCliQuestNote Note(const Quest& q) { return {q.questId, q.marker, q.mapId, q.flags}; }
void BroadcastNote(uint32_t id, const Quest& q) {
  const CharCliQuestNote note = Note(q);
  Broadcast(id, &note);
}
const wchar_t* Text(const std::wstring& s) { return s.c_str(); }
}  // namespace

// ---------------------------------------------------------------------------
// Readers.

uint32_t CharCliEnumQuests(uint32_t* index) {
  // *index is a position and not an id. Adding or removing a quest during the walk shifts the
  // positions, so one may be skipped or seen twice.
  const CharCliQuestState* s = State(false);
  return s && *index < s->quests.size() ? s->quests[(*index)++].questId : CHAR_QUEST_NONE;
}
// An unknown quest gives empty texts, not null pointers. The texts of a known one point into the
// stored quest and are not copies.
bool CharCliGetQuestInfo(uint32_t questId, CharCliQuestInfo* out) {
  const Quest* q = Known(questId, "quest info");
  *out           = q ? CharCliQuestInfo{Text(q->name), Text(q->desc), q->flags} : CharCliQuestInfo{L"", L"", 0};
  return q != nullptr;
}
bool CharCliGetQuestDetails(uint32_t questId, CharCliQuestDetails* out) {
  const Quest* q = Known(questId, "quest details");
  // Until the flag is set nothing is handed out, not even the extra text, which may already be
  // stored.
  if (!q || !(q->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED)) {
    *out = {L"", L"", L"", 0};
    return false;
  }
  *out = {Text(q->detailText1), Text(q->detailText2), Text(q->extraText), q->extraValue};
  return true;
}
bool CharCliGetActiveQuestMarker(uint32_t* questId, PathPoint* marker, uint32_t* mapId) {
  const CharCliQuestState* s = State(false);
  // The active id may name a quest that the log does not hold. The outputs then say 0, no marker
  // and no map, while CharCliGetActiveQuestId still returns the id.
  const Quest*             q = s ? Find(s->activeQuestId) : nullptr;
  if (questId)
    *questId = q ? q->questId : 0;
  if (marker)
    *marker = q ? q->marker : kNoMarker;
  if (mapId)
    *mapId = q ? q->mapId : CHAR_QUEST_NO_MAP;
  return q != nullptr;
}
uint32_t CharCliGetActiveQuestId() {
  const CharCliQuestState* s = State(false);
  return s ? s->activeQuestId : 0;
}
const CBitArray& CharCliGetFinishedQuests() {
  const CharCliQuestState* s = State(false);
  return s ? s->finished : s_noBits;
}

// ---------------------------------------------------------------------------
// Requests.

void CharCliSetActiveQuest(uint32_t questId) {
  State(true)->activeQuestId = questId;
  const Quest* q             = Known(questId, "choosing the active quest");
  if (!q)
    return;
  // With no place known there is nothing to announce yet. CharCliOnQuestMarker stores a marker
  // that arrives later and broadcasts it if the quest is still the active one.
  if (std::isinf(q->marker.x) && std::isinf(q->marker.y)) {
    CharMsgSend18(questId, 1);  // the server answers with the marker
    return;
  }
  BroadcastNote(CHAR_UI_QUEST_MARKER, *q);
  CharMsgSend18(questId, 0);
}
void CharCliClearActiveQuest() {
  // This leaves CHAR_QUEST_NONE as the active id, whereas removing the active quest leaves 0, so
  // code that reads the id has to allow for both.
  State(true)->activeQuestId = CHAR_QUEST_NONE;
  Broadcast(CHAR_UI_QUEST_CLEARED, nullptr);
  CharMsgSend17();
}
void CharCliQuestCommand(uint32_t questId) {
  if (Known(questId, "quest command"))
    CharMsgSend15(questId);
}
void CharCliRequestChallengeText(uint32_t questId) {
  if (Known(questId, "quest text request"))
    CharMsgSend16(questId);
}

// ---------------------------------------------------------------------------
// Messages.

void CharCliOnQuestUpdate(uint32_t questId, const PathPoint& marker, uint32_t mapId, uint32_t flags, const wchar_t* name,
                          const wchar_t* desc, const wchar_t* extraText, uint32_t extraValue) {
  // Refused texts end the handler before the log is touched.
  if (!CharCliServerTextsOk(72, {name, desc, extraText}))
    return;
  bool   inserted;
  Quest* q = FindOrInsert(questId, &inserted);
  if (!q)
    return;
  // A quest already in the log keeps its stored flags, among them the one that opens its long
  // texts.
  if (inserted)
    q->flags = flags;
  q->name       = name ? name : L"";
  q->desc       = desc ? desc : L"";
  q->marker     = marker;
  q->mapId      = mapId;
  q->extraText  = extraText ? extraText : L"";
  q->extraValue = extraValue;
  State(true)->activeQuestId    = questId;
  const CharCliQuestNote note = {questId, marker, mapId, flags};
  Broadcast(CHAR_UI_QUEST_UPDATED, &note);
}

void CharCliOnQuestFinished(uint32_t questId) {
  // The bound limits how far an id from the server can stretch the bit array. The quest leaves the
  // log whether or not it was marked.
  if (questId >= CHAR_MAX_FINISHED_QUESTS)
    LogMsg(2, "CharCli: finished quest %u not marked (ids below %u)", questId, (uint32_t)CHAR_MAX_FINISHED_QUESTS);
  else
    State(true)->finished.Set(questId, true);
  CharCliOnQuestRemove(questId);
}
void CharCliOnFinishedQuests(uint32_t bytes, const uint32_t* words) { State(true)->finished.SetBytes(words, bytes); }

void CharCliOnQuestTexts(uint32_t questId, const wchar_t* text1, const wchar_t* text2) {
  if (!CharCliServerTextsOk(75, {text1, text2}))
    return;
  Quest* q = Known(questId, "quest texts (75)");
  if (!q)
    return;
  // Set before the broadcast, because CharCliGetQuestDetails withholds the texts without it.
  q->flags |= CHAR_CHALLENGE_FLAG_DESC_FILLED;
  q->detailText1 = text1 ? text1 : L"";
  q->detailText2 = text2 ? text2 : L"";
  BroadcastNote(CHAR_UI_QUEST_TEXTS, *q);
}
void CharCliOnQuestMarkerMoved(uint32_t questId, const PathPoint& marker, uint32_t mapId) {
  Quest* q = Known(questId, "quest marker move (76)");
  if (!q)
    return;
  // Nothing clears this flag on its own: it stays until the quest is removed or added again with
  // new flags.
  q->flags |= CHAR_QUEST_FLAG_MARKER_MOVED;
  q->marker = marker;
  q->mapId  = mapId;
  BroadcastNote(CHAR_UI_QUEST_MOVED, *q);
}
void CharCliOnQuestNotice(uint32_t a, uint32_t b, uint32_t c) {
  // Note the order: c goes in before b. When all three are 0, the message has a count of 0 and no
  // item.
  const uint32_t        item[4] = {4, a, c, b};
  const bool            none    = !a && !b && !c;
  const CharCliItemsMsg msg     = {0, none ? 0u : 1u, none ? nullptr : item};
  Broadcast(CHAR_UI_QUEST_NOTICE, &msg);
}
void CharCliOnQuestAdd(uint32_t questId, uint32_t flags, const wchar_t* name, const wchar_t* desc,
                       const wchar_t* extraText, uint32_t extraValue) {
  if (!CharCliServerTextsOk(79, {name, desc, extraText}))
    return;
  // A set flag would let CharCliGetQuestDetails hand out long texts that this message does not
  // bring. CharCliOnQuestTexts sets it when they arrive.
  if (flags & CHAR_CHALLENGE_FLAG_DESC_FILLED) {
    LogMsg(2, "CharCli: quest %u added with its long texts' flag: the flag cleared", questId);
    flags &= ~CHAR_CHALLENGE_FLAG_DESC_FILLED;
  }
  bool   inserted;
  Quest* q = FindOrInsert(questId, &inserted);
  if (!q)
    return;
  // Adding a known quest again replaces its flags and forgets its marker and map, unlike
  // CharCliOnQuestUpdate.
  q->flags      = flags;
  q->name       = name ? name : L"";
  q->desc       = desc ? desc : L"";
  q->extraText  = extraText ? extraText : L"";
  q->extraValue = extraValue;
  q->marker     = kNoMarker;
  q->mapId      = CHAR_QUEST_NO_MAP;
  BroadcastNote(CHAR_UI_QUEST_UPDATED, *q);
}
void CharCliOnQuestMarker(uint32_t questId, const PathPoint& marker, uint32_t mapId) {
  const Quest* q = Mark(questId, marker, mapId, "quest marker (80)");
  // The marker is stored for any known quest but announced only for the active one.
  if (q && questId == State(true)->activeQuestId)
    BroadcastNote(CHAR_UI_QUEST_MARKER, *q);
}
void CharCliOnQuestRemove(uint32_t questId) {
  CharCliQuestState* s  = State(true);
  auto               it = Lower(s, questId);
  if (it != s->quests.end() && it->questId == questId)
    s->quests.erase(it);
  // Kept apart from the erase, since the active id may name a quest that is not in the log. The
  // removal is broadcast in either case.
  if (s->activeQuestId == questId)
    s->activeQuestId = 0;
  const uint32_t msg[1] = {questId};
  Broadcast(CHAR_UI_QUEST_REMOVED, msg);
}
void CharCliOnQuestActivate(uint32_t questId, const PathPoint& marker, uint32_t mapId) {
  const Quest* q = Mark(questId, marker, mapId, "quest activation (82)");
  if (!q)
    return;
  State(true)->activeQuestId = questId;
  BroadcastNote(CHAR_UI_QUEST_ACTIVE, *q);
}
void CharCliOnQuestText2(uint32_t questId, const wchar_t* text) {
  if (!CharCliServerTextsOk(83, {text}))
    return;
  Quest* q = Known(questId, "quest text (83)");
  // The second text alone is accepted only once the flag is set; before that it is dropped,
  // without a log line if the quest is known.
  if (!q || !(q->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED))
    return;
  q->detailText2 = text ? text : L"";
  BroadcastNote(CHAR_UI_QUEST_TEXTS, *q);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliQuestReset(CharCliContext* context) {
  if (!context->quests)
    return;
  // Swapping with an empty vector also gives back the memory, which clear() would keep.
  std::vector<Quest>().swap(context->quests->quests);
  context->quests->activeQuestId = 0;
}
void CharCliQuestDestroy(CharCliContext* context) {
  delete context->quests;
  // With the pointer null, State can create a fresh state if the context is used again.
  context->quests = nullptr;
}
