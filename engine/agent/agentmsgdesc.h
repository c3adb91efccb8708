#pragma once
// The agent messages of the game channel (channel 0): the server drives the
// agents with ids 30 to 47; the client sends 10 and 11 (no fields). Shared
// by the client and the loopback realm, which registers them the other way
// round.

#include <cstdint>
#include <iterator>

#include "net/msg/msgtable.h"

namespace agentmsgdesc {

constexpr MsgDesc U4 = 0x404;  // 4-byte integer
constexpr MsgDesc U2 = 0x204;  // 2-byte integer, zero-extended
constexpr MsgDesc U1 = 0x104;  // 1-byte integer, zero-extended
constexpr MsgDesc F  = 0x1;    // a float in a 32-bit word
constexpr MsgDesc FS = 0x21;   // a float in a 32-bit word (speeds)
constexpr MsgDesc V  = 0x2;    // two floats (a direction or velocity)
constexpr MsgDesc P  = 0x12;   // two floats (a position)

inline constexpr MsgDesc kOut10[] = {10};
inline constexpr MsgDesc kOut11[] = {11};

inline constexpr MsgDesc kIn30[] = {30, U4};
inline constexpr MsgDesc kIn31[] = {31, U4};
inline constexpr MsgDesc kIn32[] = {32, U4, U4, U1, U1, P, U2, V, U1, FS, F, U4, U4,
                                    U4, U4, U4, U4, U4, V,  P, U2, U4, P, U2};
inline constexpr MsgDesc kIn33[] = {33, U4};
inline constexpr MsgDesc kIn34[] = {34, U4, U4};
inline constexpr MsgDesc kIn35[] = {35, U4, U4};
inline constexpr MsgDesc kIn36[] = {36, U4, U4};
inline constexpr MsgDesc kIn37[] = {37, U4, V, U1};
inline constexpr MsgDesc kIn38[] = {38, U4, U1};
inline constexpr MsgDesc kIn39[] = {39, U4, FS};
inline constexpr MsgDesc kIn40[] = {40, U4};
inline constexpr MsgDesc kIn41[] = {41, U4, P, U2, U2};
inline constexpr MsgDesc kIn42[] = {42, U4, P, U2, U2, U4};
inline constexpr MsgDesc kIn43[] = {43, U4, F, U1};
inline constexpr MsgDesc kIn44[] = {44, U4, P, U2};
inline constexpr MsgDesc kIn45[] = {45, U4};
inline constexpr MsgDesc kIn46[] = {46, U4, U4, U4};
inline constexpr MsgDesc kIn47[] = {47, U4, U4};

template <size_t N>
constexpr MsgSendRow Row(const MsgDesc (&desc)[N]) {
  return MsgSendRow{desc, (uint32_t)N};
}

// Client to server.
inline constexpr MsgSendRow kOutRows[] = {Row(kOut10), Row(kOut11)};
// Server to client, ids 30 to 47 in order.
inline constexpr MsgSendRow kInRows[] = {
    Row(kIn30), Row(kIn31), Row(kIn32), Row(kIn33), Row(kIn34), Row(kIn35), Row(kIn36), Row(kIn37), Row(kIn38),
    Row(kIn39), Row(kIn40), Row(kIn41), Row(kIn42), Row(kIn43), Row(kIn44), Row(kIn45), Row(kIn46), Row(kIn47),
};
constexpr uint32_t kOutCount = (uint32_t)std::size(kOutRows);
constexpr uint32_t kInCount  = (uint32_t)std::size(kInRows);

}  // namespace agentmsgdesc
