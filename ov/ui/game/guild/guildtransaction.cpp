// The guild transaction manager: every guild request a page sends goes out
// numbered, and its result comes back as a chat line or an error box. The
// manager lives as long as the guild window.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

// The live records are pending[0] to pending[count - 1], in no lasting order, with count never
// above capacity. The array stays null until the first record is appended.
struct GuildTransactionMgr {
  // Numbering starts at 1 because GuildTransactionBegin returns 0 for "nothing pending".
  uint32_t nextId = 1;
  // Grows three records at a time.
  GuildTransaction* pending  = nullptr;
  uint32_t          count    = 0;
  uint32_t          capacity = 0;
};
GuildTransactionMgr* s_transactionMgr;

// A linear search over the live records. The pointer goes stale once Append grows the array, and
// its slot may hold another transaction after GuildTransactionEnd, so it must not be kept across
// either.
GuildTransaction* Find(uint32_t id) {
  if (!s_transactionMgr)
    return nullptr;
  for (uint32_t i = 0; i < s_transactionMgr->count; ++i)
    if (s_transactionMgr->pending[i].id == id)
      return &s_transactionMgr->pending[i];
  return nullptr;
}

// The manager must exist: it is not checked here, GuildTransactionBegin does that first.
void Append(const GuildTransaction& t) {
  GuildTransactionMgr* m = s_transactionMgr;
  if (m->count == m->capacity) {
    // With count and capacity both 3, a block of 6 is allocated, the three records are copied, the
    // old block is freed and the new record lands in slot 3.
    GuildTransaction* grown = new GuildTransaction[m->capacity + 3];
    // On the first append the source is null, and memcpy may not be given a null pointer even for
    // zero bytes.
    if (m->count)
      memcpy(grown, m->pending, m->count * sizeof(GuildTransaction));
    delete[] m->pending;
    m->pending = grown;
    m->capacity += 3;
  }
  m->pending[m->count++] = t;
}

void Send(uint32_t type, const wchar_t* name, uint32_t index, uint32_t id) {
  switch (type) {
    case TRANSACTION_DEMOTE: GuildCliRequest177(id, name); break;
    case TRANSACTION_MAKE_LEADER: GuildCliRequest178(id, name); break;
    // Types that share a request still differ in the record, so the outcome text follows the type
    // that was started.
    case TRANSACTION_LEADER_LEAVE:
    case TRANSACTION_LEAVE: GuildCliRequest185(id); break;
    case TRANSACTION_ACCEPT_INVITE:
    case TRANSACTION_ACCEPT_MEMBER_INVITE: GuildCliAcceptInvite(index, id); break;
    case TRANSACTION_DECLINE_INVITE:
    case TRANSACTION_DECLINE_MEMBER_INVITE: GuildCliDeclineInvite(index, id); break;
    case TRANSACTION_INVITE_GUILD:
    case TRANSACTION_INVITE_GUEST:
    case TRANSACTION_INVITE_MEMBER: GuildCliRequest179(id, name, GuildTransactionGetRow(type)->kind); break;
    case TRANSACTION_REMOVE_GUEST: GuildCliRequest182(id, name); break;
    case TRANSACTION_REMOVE_GUILD: GuildCliRequest183(id, index); break;
    case TRANSACTION_REMOVE_MEMBER: GuildCliRequest184(id, name); break;
    case TRANSACTION_LEAVE_ALLIANCE: GuildCliLeaveAlliance(id); break;
    case TRANSACTION_PROMOTE: GuildCliRequest187(id, name); break;
    case TRANSACTION_CANCEL_GUILD_INVITE:
    case TRANSACTION_CANCEL_MEMBER_INVITE:
      GuildCliRequest189(id, GuildTransactionGetRow(type)->kind, name);
      break;
    default: break;
  }
}

// Takes the caller's copy, since the record's slot has already been given up by now.
void ShowOutcome(const GuildTransaction& t, uint32_t code) {
  const wchar_t* name = t.displayName;
  if (code == GUILD_RESULT_OK) {
    const uint32_t text = GuildTransactionGetRow(t.type)->successText;
    CommCliPostCoded(GUILD_CHAT_CHANNEL, name[0] ? TextEncodeF(text, TEXT_PARAM_STR1, name, 0) : TextEncode(text));
    if (t.type == TRANSACTION_ACCEPT_MEMBER_INVITE) {
      wchar_t sound[3];
      FileIdToName(GUILD_SOUND_JOINED, sound);
      UiPlaySound(sound, false);
    }
    return;
  }
  // A generic text has to explain itself, so it also gets the action's name and the result code; a
  // specific one needs only the display name.
  const GuildErrorText e = GuildTransactionErrorText(t.type, code);
  const wchar_t* text    = e.generic
                               ? TextEncodeF(e.textId, TEXT_PARAM_SEG1, TextEncode(GuildTransactionGetRow(t.type)->errorNameText),
                                             TEXT_PARAM_STR1 + 1, name, TEXT_PARAM_NUM1, code, 0)
                               : TextEncodeF(e.textId, TEXT_PARAM_STR1, name, 0);
  UiErrorCreateText(0, 0, text, false, false);
}

}  // namespace

void GuildTransactionMgrCreate() {
  ASSERTMSG(!s_transactionMgr, "!s_transactionMgr");
  s_transactionMgr = new GuildTransactionMgr;
}

// Pending records are dropped without an outcome. With the pointer null again, Find fails and late
// results are ignored.
void GuildTransactionMgrDestroy() {
  if (!s_transactionMgr)
    return;
  delete[] s_transactionMgr->pending;
  delete s_transactionMgr;
  s_transactionMgr = nullptr;
}

uint32_t GuildTransactionBegin(uint32_t type, const wchar_t* name, uint32_t index, const wchar_t* displayName) {
  ASSERTMSG(type > TRANSACTION_NONE && type < TRANSACTIONS, "type > TRANSACTION_NONE && type < TRANSACTIONS");
  const GuildTransactionRow* row = GuildTransactionGetRow(type);
  if (row->operand == GUILD_OPERAND_NONE)
    ASSERTMSG(!name && !index, "!operand");
  if (!s_transactionMgr) {
    LogMsg(2, "Guild: transaction %u without the guild window, not sent", type);
    return 0;
  }
  GuildTransaction t = {};
  t.type = type;
  t.id   = s_transactionMgr->nextId++;
  if (displayName)
    for (uint32_t i = 0; i + 1 < GUILD_DISPLAY_NAME_CHARS && displayName[i]; ++i)
      t.displayName[i] = displayName[i];
  // The record must be in place before the request goes out: a refusal can call
  // GuildTransactionEnd inside Send, which then finds and removes it. That is why the id is looked
  // up again for the return value.
  Append(t);
  Send(type, name, index, t.id);
  return Find(t.id) ? t.id : 0;
}

void GuildTransactionEnd(const uint32_t result[2]) {
  GuildTransaction* found = Find(result[0]);
  if (!found)
    return;  // not pending: results of requests sent with id 0 among them
  // Copied by value because the next step overwrites this slot. If the record is itself the last
  // one, it is assigned to itself and only the count drops.
  const GuildTransaction t = *found;
  // The last record takes the finished one's slot before the outcome shows:
  // an error box or a chat line may start or finish other transactions.
  *found = s_transactionMgr->pending[--s_transactionMgr->count];
  ShowOutcome(t, result[1]);
}

uint32_t GuildTransactionPendingCount() { return s_transactionMgr ? s_transactionMgr->count : 0; }
