// The guild protocol on the game channel: the handler of the 31 incoming
// messages and the senders of the 13 requests.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/guild/cli/guildmsgint.h"

namespace {

// Reads the unpacked message field by field: words as 32 bits, texts as
// their full fixed areas of UTF-16 units, blobs as their bytes.
class Reader {
 public:
  // Starts past the four-byte id, which GuildCliHandleMessage reads on its own. The reader holds
  // no length and every read moves it forward, so the calls must follow the message's field order
  // and sizes exactly.
  explicit Reader(const void* msg) : m_p(static_cast<const uint8_t*>(msg) + 4) {}
  uint32_t U() {
    uint32_t v;
    // Copied rather than read through a cast pointer, so the field needs no particular alignment.
    memcpy(&v, m_p, 4);
    m_p += 4;
    return v;
  }
  // Returns a pointer into the message itself, not a copy; it is good only as long as the message
  // buffer is.
  const uint8_t* Blob(uint32_t bytes) {
    const uint8_t* p = m_p;
    m_p += bytes;
    return p;
  }
  // A text field of `units` units, cut at its terminator and to N - 1 units.
  template <uint32_t N>
  const wchar_t* Text(uint32_t units, wchar_t (&out)[N]) {
    // Both bounds leave room for the terminator: with units and N both 20, at most 19 units are
    // copied and the zero lands at index 19 at the latest. What lies behind the zero in out keeps
    // its old content.
    uint32_t i = 0;
    for (; i + 1 < units && i + 1 < N; ++i) {
      // Put together from two bytes, low byte first, so the result does not depend on the width of
      // wchar_t or on alignment.
      const wchar_t ch = (wchar_t)(m_p[2 * i] | m_p[2 * i + 1] << 8);
      if (!ch)
        break;
      out[i] = ch;
    }
    out[i] = 0;
    // Steps over the whole fixed area however short the text was: a 20-unit field takes 40 bytes
    // even when empty. Otherwise the next field would be read from the rest of this one.
    m_p += 2 * units;
    return out;
  }
  // Seven words, 28 bytes. Each read is its own statement because the order is the layout.
  ConstTabard Tabard() {
    ConstTabard t;
    t.baseColor   = U();
    t.trimColor   = U();
    t.emblemColor = U();
    t.pattern     = U();
    t.trim        = U();
    t.emblem      = U();
    t.overlayKind = U();
    return t;
  }

 private:
  const uint8_t* m_p;
};

void Broadcast2(uint32_t msg, uint32_t a, uint32_t b) {
  // The array lives only until this call returns, so a listener that needs the pair later has to
  // copy it.
  const uint32_t payload[2] = {a, b};
  GuildCliBroadcast(msg, payload);
}

// Reads the short form (140 bytes after the id) or the full one, which has four more words (156).
// Text hands back the caller's buffers, so name and tag must live as long as the record is in use.
void RecordIn(Reader& r, bool full, GuildCliRecordIn* in, wchar_t (&name)[GUILD_NAME_CHARS],
              wchar_t (&tag)[GUILD_TAG_CHARS]) {
  in->guildIndex = r.U();
  memcpy(in->key, r.Blob(16), 16);
  in->name   = r.Text(32, name);
  in->tag    = r.Text(6, tag);
  in->status = r.U();
  // The short form has no such word between status and tabard; the marker tells the receiver that
  // the value was not sent.
  in->valueD = full ? r.U() : GUILD_VALUE_D_UNKNOWN;
  in->tabard = r.Tabard();
  in->faction = r.U();
  in->points  = r.U();
  // In the short form these zeros mean "not sent", which only the full flag given to
  // GuildCliOnRecord tells apart from real zeros.
  in->valueC = in->valueA = in->valueB = 0;
  if (full) {
    in->valueC = r.U();
    in->valueA = r.U();
    in->valueB = r.U();
  }
  in->flagByte = r.U();
}

// A member (294) or a pending update's part (296, 298-300).
void OnMemberMessage(uint32_t id, Reader& r) {
  // The update parts name no member. Each stores its fields in the one pending update and sets its
  // flag bit, so 296 and then 300 add 1 and 8; message 297 later brings the name they are applied
  // to.
  switch (id) {
    case 294: {
      GuildCliMember m;
      r.Text(20, m.name);
      r.Text(20, m.displayName);
      r.Text(20, m.thirdName);
      r.Text(64, m.text);
      // The word still has to be read, or m1 and all after it would shift by one field.
      r.U();  // not used
      m.m1       = r.U();
      m.m2       = r.U();
      m.m3       = r.U();
      m.rank     = r.U();
      m.updateMs = TimeGetMs();
      GuildCliOnMemberAdded(m);
      break;
    }
    case 296: {
      GuildCliPendingUpdate* u = GuildCliPending();
      r.Text(20, u->name);
      u->flags |= 1;
      break;
    }
    case 298: {
      r.U();  // not used
      GuildCliPendingUpdate* u = GuildCliPending();
      r.Text(64, u->text);
      u->flags |= 2;
      break;
    }
    case 299: {
      GuildCliPendingUpdate* u = GuildCliPending();
      u->m1 = r.U();
      u->m3 = r.U();
      u->flags |= 4;
      break;
    }
    case 300: {
      // Checked before the pending update is fetched, so a refused rank leaves its fields and
      // flags as they were.
      const uint32_t rank = r.U();
      if (rank >= GUILD_RANKS) {
        LogMsg(2, "GuildCli: member update to rank %u, ignored", rank);
        break;
      }
      GuildCliPendingUpdate* u = GuildCliPending();
      u->rank                  = rank;
      u->flags |= 8;
      break;
    }
    default: break;
  }
}

}  // namespace

// Returns 1 on every path, also for ids it does not know and for values it ignores.
uint32_t GuildCliHandleMessage(const void* msg, void*) {
  GuildCliContext* c = GuildCliContextGet();
  Reader           r(msg);
  uint32_t         id;
  memcpy(&id, msg, 4);
  switch (id) {
    case 277: {
      const uint32_t index = r.U();
      uint8_t        key[16];
      memcpy(key, r.Blob(16), 16);
      // Words are read into locals first, with at most one read left among the arguments, because
      // C++ does not fix the order in which arguments are evaluated.
      const uint32_t role = r.U();
      GuildCliOnAlliance(c, index, key, role, r.U());
      break;
    }
    case 278: GuildCliOnAllianceLeft(c, r.Blob(16)); break;
    case 279: {
      const uint32_t index = r.U();
      uint8_t        key[16];
      memcpy(key, r.Blob(16), 16);
      GuildCliOnJoined(index, key, r.U());
      break;
    }
    case 280: GuildCliOnLeft(); break;
    case 281: {
      GuildCliLocationHolder h = {};
      h.locationId             = r.U();
      h.value                  = r.U();
      h.kind                   = r.U();
      h.value2                 = r.U();
      r.Text(32, h.guildName);
      wchar_t tag[GUILD_TAG_CHARS];
      GuildCliCopy(h.guildTag, GUILD_TAG_CHARS, r.Text(6, tag));
      h.tabard = r.Tabard();
      GuildCliOnHolder(c, h);
      break;
    }
    case 282: {
      const uint32_t second = r.U();
      GuildCliOnHoldersDone(c, second, r.U());
      break;
    }
    case 283: GuildCliOnRosterReady(); break;
    case 284: GuildCliOnRank(r.U()); break;
    case 285: {
      const uint32_t index = r.U();
      // Without a record the rest of the message stays unread, which is harmless since each
      // message gets its own reader.
      if (GuildClient::Guild* g = GuildCliRecordFor(id, index)) {
        g->valueC = r.U();
        // Values of other guilds are stored but not announced. The test for a nonzero own index
        // keeps a record with index 0 from passing as the own guild while there is none.
        if (c->ownGuildIndex && g->guildIndex == c->ownGuildIndex)
          GuildCliBroadcast(UI_MSG_GUILD_VALUE_C, &g->valueC);
      }
      break;
    }
    case 286: {
      const uint32_t value = r.U();
      wchar_t        text[GUILD_EVENT_TEXT_CHARS];
      GuildCliOnEvent(c, value, r.Text(64, text));
      break;
    }
    case 287:
    case 288: {
      GuildCliRecordIn in;
      wchar_t          name[GUILD_NAME_CHARS], tag[GUILD_TAG_CHARS];
      // 288 is the full form, 287 the short one; the same test must go to both calls so that
      // layout and meaning agree.
      RecordIn(r, id == 288, &in, name, tag);
      GuildCliOnRecord(in, id == 288);
      break;
    }
    case 289: {
      const uint32_t index = r.U();
      if (GuildClient::Guild* g = GuildCliRecordFor(id, index)) {
        g->faction = r.U();
        g->points  = r.U();
        if (c->ownGuildIndex && g->guildIndex == c->ownGuildIndex)
          Broadcast2(UI_MSG_GUILD_FACTION, g->faction, g->points);
      }
      break;
    }
    case 290: {
      uint8_t key[16];
      memcpy(key, r.Blob(16), 16);
      wchar_t name[GUILD_NAME_CHARS], tag[GUILD_TAG_CHARS], sender[20];
      r.Text(32, name);
      r.Text(6, tag);
      r.Text(20, sender);
      const uint32_t value  = r.U();
      const uint32_t value2 = r.U();
      GuildCliOnInvite(c, key, name, tag, sender, value, value2, r.U());
      break;
    }
    case 291: {
      uint8_t key[16];
      memcpy(key, r.Blob(16), 16);
      GuildCliOnInviteRemoved(c, key, r.U());
      break;
    }
    case 292: {
      const uint32_t index = r.U();
      if (GuildClient::Guild* g = GuildCliRecordFor(id, index)) {
        g->valueB = r.U();
        if (c->ownGuildIndex && g->guildIndex == c->ownGuildIndex)
          GuildCliBroadcast(UI_MSG_GUILD_VALUE_B, &g->valueB);
      }
      break;
    }
    case 293: {
      const uint32_t index = r.U();
      if (GuildClient::Guild* g = GuildCliRecordFor(id, index)) {
        g->status = r.U();
        // Announced for any guild with a record, not just the own one, so the payload carries the
        // index to tell which.
        Broadcast2(UI_MSG_GUILD_STATUS, index, g->status);
      }
      break;
    }
    case 294:
    case 296:
    case 298:
    case 299:
    case 300: OnMemberMessage(id, r); break;
    case 295: {
      wchar_t name[GUILD_MEMBER_NAME_CHARS];
      GuildCliOnMemberRemoved(r.Text(20, name));
      break;
    }
    case 297: {
      wchar_t name[GUILD_MEMBER_NAME_CHARS];
      GuildCliOnUpdateApply(r.Text(20, name), TimeGetMs());
      break;
    }
    case 301: GuildCliOnHallMission(r.U()); break;
    case 302: {
      wchar_t text[GUILD_ANNOUNCEMENT_CHARS], author[GUILD_MEMBER_NAME_CHARS];
      // Read in its own statement: as a second argument below it could be evaluated after the
      // author and take the wrong bytes.
      r.Text(256, text);
      GuildCliOnAnnouncement(text, r.Text(20, author));
      break;
    }
    case 303: {
      const uint32_t index = r.U();
      if (GuildClient::Guild* g = GuildCliRecordFor(id, index)) {
        g->valueA = r.U();
        if (c->ownGuildIndex && g->guildIndex == c->ownGuildIndex)
          GuildCliBroadcast(UI_MSG_GUILD_VALUE_A, &g->valueA);
      }
      break;
    }
    case 304: GuildCliOnFullReset(); break;
    case 305: {
      const uint32_t requestId = r.U();
      Broadcast2(UI_MSG_GUILD_RESULT, requestId, r.U());
      break;
    }
    case 306: GuildCliOnHighWater(r.U()); break;
    case 307: GuildCliBroadcast(UI_MSG_GUILD_UPDATE, nullptr); break;
    default: LogMsg(2, "GuildCli: message %u is not a guild message", id); break;
  }
  return 1;
}

// Ties the handler to the guild module; it has to run before guild messages can reach
// GuildCliHandleMessage by that route.
void GuildCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_GUILD, GuildCliHandleMessage); }
