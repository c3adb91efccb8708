#pragma once
// The realm's chat (realmchat.cpp): the game server's side of the comm
// rows (98 received, 261 sent) and the authentication server's chat
// notices. A chat line (98) is echoed as the character protocol's chat line
// (92 and 96) of its designator's comm type; a whisper line ("\"Name,text")
// comes back as a whisper from Name (auth message 12); a line "!report"
// makes the server ask for it back (261), which the client forwards as
// auth message 17; a line "!notice" brings a server message (13 with code
// 2) and a note added (18) with the note count (19); a line "!trade" makes
// the realm's trade partner ask for a trade (realmtrade.h); a line
// "!skirmish" runs the character client's skirmish (realmchar.h).

#include <cstdint>
#include <string>
#include <vector>

#include "net/msg/msgtable.h"

struct RealmConn;

// The comm rows, mirrored, for the game channel's registration.
void RealmChatAddRows(std::vector<MsgSendRow>* send, std::vector<MsgRecvRow>* recv, MsgHandler handler);
// Message 98 from the client (conn null: only recorded).
void RealmChatOnMessage(RealmConn* conn, const void* msg);
// Auth message 17 from the client (a chat report).
void RealmChatOnReport(const void* msg);
// The coded form of a plain text (text 8 with the text as its literal).
std::vector<uint16_t> RealmChatCoded(const std::string& text);
// Sends the authentication server's queued chat notices on an auth
// connection; forgets a connection that ends.
void RealmChatPoll(RealmConn* conn);
void RealmChatConnGone(RealmConn* conn);

struct RealmChatLine {
  uint32_t    agent;
  std::string text;  // narrow ('?' beyond ASCII)
};
// The chat lines (98) and the reports (auth 17) received, in order.
std::vector<RealmChatLine> RealmChatSeen();
std::vector<std::string>   RealmChatReports();
void                       RealmChatReset();
