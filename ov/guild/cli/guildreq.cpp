// The guild requests: one guild message each, refused here when the own
// rank does not allow it.
#include <cstring>

#include "ov/guild/cli/guildint.h"

namespace {

// Builds the unpacked record {id, fields}: words as 32 bits, texts as their
// full fixed areas of UTF-16 units, blobs as their bytes.
class Writer {
 public:
  explicit Writer(uint32_t id) { U(id); }
  Writer& U(uint32_t v) {
    memcpy(m_b + m_n, &v, 4);
    m_n += 4;
    return *this;
  }
  Writer& Blob(const uint8_t* p, uint32_t bytes) {
    memcpy(m_b + m_n, p, bytes);
    m_n += bytes;
    return *this;
  }
  // At most units - 1 characters and the terminator; the rest of the area zero.
  Writer& Text(const wchar_t* text, uint32_t units) {
    memset(m_b + m_n, 0, 2 * units);
    for (uint32_t i = 0; text && text[i] && i + 1 < units; ++i) {
      m_b[m_n + 2 * i]     = (uint8_t)text[i];
      m_b[m_n + 2 * i + 1] = (uint8_t)((uint32_t)text[i] >> 8);
    }
    m_n += 2 * units;
    return *this;
  }
  void Send() { GuildCliSend(m_n, m_b); }

 private:
  uint8_t  m_b[4 + 4 + 2 * 256 + 16];
  uint32_t m_n = 0;
};

// False (and the refusal broadcast) when the own rank is below `rank`.
bool RankAllows(uint32_t requestId, uint32_t rank) {
  if (GuildCliContextGet()->ownRank >= rank)
    return true;
  const uint32_t payload[2] = {requestId, GUILD_RESULT_RANK_LOW};
  GuildCliBroadcast(UI_MSG_GUILD_RESULT, payload);
  return false;
}

void SendName(uint32_t id, uint32_t requestId, const wchar_t* name, uint32_t rank) {
  if (RankAllows(requestId, rank))
    Writer(id).U(requestId).Text(name, 20).Send();
}

void AnswerInvite(uint32_t id, uint32_t inviteId, uint32_t requestId) {
  const GuildCliInvite* inv = GuildCliGetInvite(inviteId);
  if (!inv) {
    const uint32_t payload[2] = {requestId, GUILD_RESULT_NO_INVITE};
    GuildCliBroadcast(UI_MSG_GUILD_RESULT, payload);
    return;
  }
  Writer(id).U(requestId).Blob(inv->key, 16).U(inv->kind).Send();
}

}  // namespace

void GuildCliRequest177(uint32_t requestId, const wchar_t* name) { SendName(177, requestId, name, 5); }
void GuildCliRequest178(uint32_t requestId, const wchar_t* name) { SendName(178, requestId, name, 5); }
void GuildCliRequest179(uint32_t requestId, const wchar_t* text, uint32_t kind) {
  if (RankAllows(requestId, kind == 0 ? 5 : 4))
    Writer(179).U(requestId).Text(text, 32).U(kind & 0xFF).Send();
}
void GuildCliRequest182(uint32_t requestId, const wchar_t* name) { SendName(182, requestId, name, 4); }
void GuildCliRequest183(uint32_t requestId, uint32_t value) {
  if (RankAllows(requestId, 5))
    Writer(183).U(requestId).U(value & 0xFFFF).Send();
}
void GuildCliRequest184(uint32_t requestId, const wchar_t* name) { SendName(184, requestId, name, 4); }
void GuildCliRequest185(uint32_t requestId) { Writer(185).U(requestId).Send(); }
void GuildCliRequest187(uint32_t requestId, const wchar_t* name) { SendName(187, requestId, name, 4); }
void GuildCliRequest188(uint32_t requestId, const wchar_t* text) {
  if (RankAllows(requestId, 4))
    Writer(188).U(requestId).Text(text, 256).Send();
}
void GuildCliRequest189(uint32_t requestId, uint32_t kind, const wchar_t* text) {
  if (RankAllows(requestId, 4))
    Writer(189).U(requestId).U(kind & 0xFF).Text(text, 32).Send();
}

void GuildCliLeaveAlliance(uint32_t requestId) {
  if (GuildCliGetAllianceLeader() != GuildCliContextGet()->ownGuildIndex)
    Writer(186).U(requestId).Send();
}

void GuildCliAcceptInvite(uint32_t inviteId, uint32_t requestId) { AnswerInvite(180, inviteId, requestId); }
void GuildCliDeclineInvite(uint32_t inviteId, uint32_t requestId) { AnswerInvite(181, inviteId, requestId); }
