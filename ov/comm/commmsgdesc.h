#pragma once
// The comm client's rows of the game channel: 98 leaves the client (a chat
// line or command for an agent), 261 arrives (the server asks for a sent
// text back). The loopback realm registers them the other way round.

#include <cstdint>
#include <iterator>

#include "net/msg/msgtable.h"

namespace commmsgdesc {

// Units of message 98's text field, the terminator included.
constexpr uint32_t COMM_CHAT_UNITS = 138;

inline constexpr MsgDesc kOut98[] = {98, MsgFieldDesc(MSG_FIELD_DWORD, 1, 0),
                                     MsgFieldDesc(MSG_FIELD_STRING, 1, COMM_CHAT_UNITS)};
inline constexpr MsgDesc kIn261[] = {261, MsgFieldDesc(MSG_FIELD_WORD, 0, 4)};
inline constexpr MsgSendRow kOutRows[] = {{kOut98, (uint32_t)std::size(kOut98)}};
inline constexpr MsgSendRow kInRows[] = {{kIn261, (uint32_t)std::size(kIn261)}};

}  // namespace commmsgdesc
