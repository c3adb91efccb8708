// The guild window's neighbours as doubles (guild_doubles.h).
#include "ov/ui/game/guild/testing/guild_doubles.h"

#include <cstring>
#include <cwchar>

#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmgold.h"

namespace guild_doubles {

// Every function below reads from or records into this one World, built on the first call, so a
// test scripts the neighbours by setting its fields and checks them by reading its lists. It
// outlives a single test, so state carries over until ClearWorld.
World& W() {
  static World w;
  return w;
}
// Assigns defaults over the same object, so references from W() stay good, while pointers to its
// former invites, members, alliance entries or events dangle.
void ClearWorld() { W() = World(); }

GuildCliInvite& AddInvite(uint32_t id, uint32_t kind, const wchar_t* guild, uint32_t minutes, uint32_t receivedMs) {
  GuildCliInvite inv = {};
  // The record starts zeroed and the copy stops one character short, so a name that is too long is
  // cut but still ends in a null.
  wcsncpy(inv.guildName, guild, GUILD_NAME_CHARS - 1);
  wcsncpy(inv.guildTag, L"TG", GUILD_TAG_CHARS - 1);
  wcsncpy(inv.sender, L"Sender", 31);
  inv.value2     = minutes;
  inv.receivedMs = receivedMs;
  inv.value      = 40000;
  inv.inviteId   = id;
  inv.kind       = kind;
  // Only the low byte of the id goes in, so ids 1 and 257 get equal keys.
  inv.key[0]     = (uint8_t)id;
  inv.key[15]    = 0xAB;
  // An id already present is overwritten. Map nodes don't move, so the returned reference survives
  // later additions and the test may go on editing the record through it.
  W().invites[id] = inv;
  return W().invites[id];
}

uint32_t AddMember(const wchar_t* name, uint32_t rank, uint32_t online, uint32_t minutesOffline, uint32_t receiptMs) {
  // A null entry takes slot 0, so the first member gets id 1 and ids equal vector positions.
  if (W().members.empty())
    W().members.emplace_back();
  // Held by pointer so that a member's address stays the same when the vector grows.
  auto m = std::make_unique<GuildCliMember>();
  wcsncpy(m->name, name, GUILD_MEMBER_NAME_CHARS - 1);
  wcsncpy(m->displayName, name, GUILD_MEMBER_NAME_CHARS - 1);
  wcsncpy(m->thirdName, L"Third", GUILD_MEMBER_NAME_CHARS - 1);
  m->rank     = rank;
  m->m3       = online;
  m->m1       = minutesOffline;
  m->updateMs = receiptMs;
  m->m2       = 40000;
  // Read before the push, the size is the slot about to be filled: with only slot 0 present it is
  // 1, and size 2 less 1 returns the same id.
  m->memberId = (uint32_t)W().members.size();
  W().members.push_back(std::move(m));
  return (uint32_t)W().members.size() - 1;
}
// Null for id 0 as well as for an id past the end.
GuildCliMember* Member(uint32_t id) { return id < W().members.size() ? W().members[id].get() : nullptr; }

void Result(uint32_t id, uint32_t code) {
  uint32_t payload[2] = {id, code};
  FrameBroadcastMessage(UI_MSG_GUILD_RESULT, payload, nullptr);
}

namespace {
// Records a request; a rank below the gate is refused with 25 at once, as
// the guild client does; otherwise the scripted answer, if any.
void Req(uint32_t msg, uint32_t id, const wchar_t* name, uint32_t index, uint32_t kind, uint32_t gate) {
  // The refusal returns before anything is recorded, so a refused request never shows in
  // W().requests. With gate 4, rank 3 is refused and rank 4 passes; gate 0 lets every rank
  // through.
  if (W().rank < gate) {
    Result(id, GUILD_RESULT_RANK_LOW);
    return;
  }
  W().requests.push_back({msg, id, name ? name : L"", index, kind});
  // Recorded first, answered second, so a frame handling the result already finds the request in
  // the list. The flag is not cleared here: each later request is answered too until the test
  // resets it.
  if (W().answerAtOnce)
    Result(id, W().answerCode);
}
}  // namespace

}  // namespace guild_doubles

using namespace guild_doubles;

uint32_t TimeGetMs() { return W().nowMs; }

bool                  GuildCliIsRosterReady() { return W().ready; }
uint32_t              GuildCliGetOwnGuildIndex() { return W().ownIndex; }
uint32_t              GuildCliGetOwnRank() { return W().rank; }
const GuildCliInvite* GuildCliGetInvite(uint32_t id) {
  // Looked up with find, since indexing the map would add an empty invitation for an unknown id.
  auto it = W().invites.find(id);
  return it == W().invites.end() ? nullptr : &it->second;
}
uint32_t GuildCliGetInviteCount(uint32_t kind) {
  uint32_t n = 0;
  for (auto& i : W().invites)
    n += i.second.kind == kind;
  return n;
}
void GuildCliRequest177(uint32_t id, const wchar_t* name) { Req(177, id, name, 0, 0, 5); }
void GuildCliRequest178(uint32_t id, const wchar_t* name) { Req(178, id, name, 0, 0, 5); }
// Kind 0 needs rank 5 and the other kinds rank 4, so a rank 4 caller is refused only for kind 0.
void GuildCliRequest179(uint32_t id, const wchar_t* text, uint32_t kind) { Req(179, id, text, 0, kind, kind == 0 ? 5 : 4); }
void GuildCliRequest182(uint32_t id, const wchar_t* name) { Req(182, id, name, 0, 0, 4); }
// The value travels in the request's index field, as the invitation id does for 180 and 181.
void GuildCliRequest183(uint32_t id, uint32_t value) { Req(183, id, nullptr, value, 0, 5); }
void GuildCliRequest184(uint32_t id, const wchar_t* name) { Req(184, id, name, 0, 0, 4); }
void GuildCliRequest185(uint32_t id) { Req(185, id, nullptr, 0, 0, 0); }
void GuildCliRequest187(uint32_t id, const wchar_t* name) { Req(187, id, name, 0, 0, 4); }
void GuildCliRequest188(uint32_t id, const wchar_t* text) { Req(188, id, text, 0, 0, 4); }
void GuildCliRequest189(uint32_t id, uint32_t kind, const wchar_t* text) { Req(189, id, text, 0, kind, 4); }
void GuildCliLeaveAlliance(uint32_t id) { Req(186, id, nullptr, 0, 0, 0); }
// An unknown invitation is answered at once and not recorded. A known one is recorded but stays in
// W().invites; a test that wants it gone must erase it.
void GuildCliAcceptInvite(uint32_t inviteId, uint32_t id) {
  if (!GuildCliGetInvite(inviteId))
    Result(id, GUILD_RESULT_NO_INVITE);
  else
    Req(180, id, nullptr, inviteId, 0, 0);
}
void GuildCliDeclineInvite(uint32_t inviteId, uint32_t id) {
  if (!GuildCliGetInvite(inviteId))
    Result(id, GUILD_RESULT_NO_INVITE);
  else
    Req(181, id, nullptr, inviteId, 0, 0);
}

const GuildCliMember* GuildCliGetMember(uint32_t id) { return Member(id); }
// The caller starts *index at 0 and passes it back unchanged. With two members the null slot 0 is
// skipped, id 1 returns leaving 2, id 2 returns leaving 3, then null; the id just returned is thus
// *index - 1.
const wchar_t*        GuildCliEnumMembers(uint32_t* index) {
  for (; *index < W().members.size(); ++*index)
    if (const GuildCliMember* m = W().members[*index].get()) {
      // Needed because the return skips the loop's own increment; without it the same member would
      // come back forever.
      ++*index;
      return m->name;
    }
  return nullptr;
}
const wchar_t* GuildCliGetOwnMemberName() { return W().ownMemberName.empty() ? nullptr : W().ownMemberName.c_str(); }
// Index 0 means the own guild, as does ownIndex; an unlisted guild has status 0.
uint32_t GuildCliGetGuildStatus(uint32_t guildIndex) {
  if (guildIndex == 0 || guildIndex == W().ownIndex)
    return W().status;
  auto it = W().guilds.find(guildIndex);
  return it == W().guilds.end() ? 0 : it->second.status;
}
void           GuildCliGetGuildFaction(uint32_t, uint32_t* faction, uint32_t* points) {
  *faction = W().faction;
  *points  = 0;
}
// Without a leader entry, as in an empty alliance, the own guild counts as leader.
uint32_t GuildCliGetAllianceLeader() {
  for (auto& e : W().alliance)
    if (e.role == GUILD_ALLIANCE_LEADER)
      return e.guildIndex;
  return W().ownIndex;
}
uint32_t GuildCliGetAllianceRole(uint32_t guildIndex) {
  for (auto& e : W().alliance)
    if (e.guildIndex == guildIndex)
      return e.role;
  return 0;
}
const uint8_t* GuildCliGetAllianceKey(uint32_t guildIndex) {
  for (auto& e : W().alliance)
    if (e.guildIndex == guildIndex)
      return e.key;
  return nullptr;
}
// A flag of its own, not worked out from W().alliance, so a test has to keep the two in agreement.
bool                         GuildCliIsAllianceLeader() { return W().allianceLeader; }
const GuildCliAllianceEntry* GuildCliEnumAlliance(const GuildCliAllianceEntry* previous) {
  if (W().alliance.empty())
    return nullptr;
  if (!previous)
    return &W().alliance[0];
  // The position comes from pointer distance, so previous must point into the current vector, and
  // adding entries during a walk may invalidate it. With two entries, the second gives next = 2
  // and ends the walk.
  const size_t next = (size_t)(previous - W().alliance.data()) + 1;
  return next < W().alliance.size() ? &W().alliance[next] : nullptr;
}
uint32_t GuildCliCountOfficers() {
  uint32_t n = 0;
  // The null check covers slot 0; ranks 3, 4 and 5 count.
  for (auto& m : W().members)
    n += m && m->rank >= 3 && m->rank <= 5;
  return n;
}
const wchar_t* GuildCliGetGuildName(uint32_t guildIndex) {
  if (guildIndex == 0 || guildIndex == W().ownIndex)
    return W().guildName.c_str();
  auto it = W().guilds.find(guildIndex);
  return it == W().guilds.end() || it->second.name.empty() ? nullptr : it->second.name.c_str();
}
const ConstTabard* GuildCliGetGuildTabard(uint32_t) { return nullptr; }
const wchar_t*     ConstTimeFormatElapsedDesc(const ConstElapsedDesc& desc) {
  return TextEncodeF(1635, TEXT_PARAM_NUM1, desc.count, TEXT_PARAM_NUM1 + 1, desc.timeUnit, 0);
}
int UiTabardProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

uint32_t MissionCliGetMissionKind() { return W().missionKind; }
// True when at least one of the asked bits is set; a flag of 0 gives false.
bool     GuildCliOwnGuildHasFlag(uint32_t flag) { return (W().ownFlags & flag) != 0; }
void     GuildCliGetOwnKey(uint32_t key[4]) {
  key[0] = 0x11111111;
  key[1] = key[2] = 0;
  key[3] = 0x44444444;
}
const wchar_t* GuildCliGetGuildTag(uint32_t guildIndex) {
  if (guildIndex == 0 || guildIndex == W().ownIndex)
    return L"HG";
  auto it = W().guilds.find(guildIndex);
  return it == W().guilds.end() || it->second.tag.empty() ? nullptr : it->second.tag.c_str();
}
// Gives 77 points where GuildCliGetGuildFaction gives 0, which tells the two sources apart in what
// a page shows.
void           GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
  *faction = W().faction;
  *points  = 77;
}
uint32_t             GuildCliGetGuildValueA(uint32_t) { return W().values[0]; }
uint32_t             GuildCliGetGuildValueB(uint32_t) { return W().values[1]; }
uint32_t             GuildCliGetGuildValueC(uint32_t) { return W().values[2]; }
uint32_t             GuildCliGetGuildValueD(uint32_t) { return W().values[3]; }
// Territory 2 gives 9302, and -1 wraps round to 9299.
uint32_t             UiGetTerritoryTextId(int32_t territory) { return 9300 + (uint32_t)territory; }
const wchar_t*       GuildCliGetAnnouncement() { return W().motd.c_str(); }
// An empty announcement hides its author: the empty string is returned even if motdAuthor is set.
const wchar_t*       GuildCliGetAnnouncementAuthor() { return W().motd.empty() ? W().motd.c_str() : W().motdAuthor.c_str(); }
const GuildCliEvent* GuildCliGetEvent(uint32_t id) { return id < W().events.size() ? &W().events[id] : nullptr; }

bool     MissionCliIsObserver() { return W().observing; }
uint32_t MissionCliGetLocalMissionId() { return 0; }
uint32_t MissionCliGetWorld() { return W().world; }

void CommCliPostCoded(uint32_t commType, const wchar_t* codedText) {
  // Lines of other types are dropped without a record.
  if (commType == 10)
    W().chat.push_back(codedText ? codedText : L"");
}
uintptr_t UiPlaySound(const wchar_t* soundName, bool) {
  W().sounds.push_back(soundName ? soundName : L"");
  return 0;
}
FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t* codedText, bool, bool) {
  // Recorded before the parent check, so a box asked for without a parent is still seen by the
  // test.
  W().errors.push_back({parent, childCode, codedText ? codedText : L""});
  if (!parent)
    return 0;
  // The old box goes first, so the parent holds one child under this code.
  if (FrameId old = FrameGetChild(parent, childCode))
    FrameDestroy(old);
  return FrameCreate(parent, 0, childCode, nullptr, 0, nullptr);
}
uint32_t       ItemCliGetGold() { return W().gold; }
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t) { return TextEncodeF(9100, TEXT_PARAM_NUM1, amount, 0); }
const wchar_t* ConstTimeFormatDateShort(uint64_t, bool) { return TextEncode(9001); }

int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The amount is carried in the data pointer's own value, so it must not be dereferenced.
  if (hdr->msgId == GOLD_MSG_SET_AMOUNT)
    W().goldShown.push_back((uint32_t)(uintptr_t)data);
  return FrameCallNextProc(hdr, data, result);
}
