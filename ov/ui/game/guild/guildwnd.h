#pragma once
// The guild window's frames: the transaction manager the pages start their
// requests through, and the frame procedures of the window's parts.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/guild/guild.h"

enum : uint32_t {
  // The window's one child: the guild pages or the invitations page.
  GUILD_WND_CHILD_PAGE = 0,
  GUILD_WND_PAGE_STYLE = 128,
};

// Starts a transaction: its request goes out with the returned id, or 0 when
// its result arrived before the call returned (a refusal by the guild
// client). `name` is the operand of the types that name someone, `index` of
// the types that take an index; types 3, 14 and 15 take neither. The display
// name (at most 31 characters kept, null for none) is what the outcome names.
uint32_t GuildTransactionBegin(uint32_t type, const wchar_t* name, uint32_t index, const wchar_t* displayName);
// A result {transaction id, result code}: the pending transaction's outcome
// shown (a chat line on success, an error box otherwise) and the record
// dropped; an id that is not pending is ignored.
void GuildTransactionEnd(const uint32_t result[2]);
// The pending records while the window lives (tests).
uint32_t GuildTransactionPendingCount();

// The world of the map the player's character stands on (the local
// mission's while observing).
uint32_t GuildPlayerWorld();

// The guild pages (the player has a guild) and the invitations page.
int GuildPagesProc(const FrameMsgHdr* hdr, void* data, void* result);
// The pages' contents: the roster, the status page and the alliance page.
int GuildRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
int GuildStatusPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GuildAlliancePageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GuildInvitePageProc(const FrameMsgHdr* hdr, void* data, void* result);
// An invitation list (create parameter: its kind), an entry, an editor.
int GuildInviteListProc(const FrameMsgHdr* hdr, void* data, void* result);
int GuildInviteEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int GuildInviteEditProc(const FrameMsgHdr* hdr, void* data, void* result);
