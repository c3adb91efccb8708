/*
 * Describes the channel's messages as constant arrays of field descriptors, built with the short
 * helpers below. Each array starts with its plain wire id, followed by the field descriptors in
 * order. The arrays are gathered into two row tables, one per direction, where a row pairs an
 * array with its length. An id can stand for different messages in the two directions. The
 * requests in gcchar.cpp pass one word per array entry, id included, so the order and number of
 * entries must match their senders.
 */
#pragma once
// Message descriptors of the authentication channel (channel 3), by wire id:
// the client sends the outgoing rows and receives the incoming ones; the
// loopback realm registers them the other way round.

#include <cstdint>

#include "net/msg/msgtable.h"

namespace gcauthdesc {

constexpr MsgDesc W(uint32_t bytes) { return MsgFieldDesc(MSG_FIELD_WORD, 0, bytes); }
constexpr MsgDesc B(uint32_t bytes) { return MsgFieldDesc(MSG_FIELD_BYTES, 0, bytes); }
// The limit counts 16-bit units, not bytes: T(20) in incoming message 7 takes 40 bytes once
// unpacked, from offset 28 up to 68.
constexpr MsgDesc T(uint32_t units) { return MsgFieldDesc(MSG_FIELD_STRING, 1, units); }
// A counted array takes two entries: this one for the count with its upper limit, then A for the
// data. The sender supplies two words to match, the count first and the pointer after it.
constexpr MsgDesc N(uint32_t bytes) { return MsgFieldDesc(MSG_FIELD_ARRAY_COUNT, 0, bytes); }
// Like N but with 2 instead of 0 as the second argument, and a limit in words rather than bytes,
// so the two are not interchangeable.
constexpr MsgDesc NW(uint32_t words) { return MsgFieldDesc(MSG_FIELD_ARRAY_COUNT, 2, words); }
constexpr MsgDesc S(uint32_t count) { return MsgFieldDesc(MSG_FIELD_STRUCT, 0, count); }
constexpr MsgDesc A = MsgFieldDesc(MSG_FIELD_ARRAY, 0, 0);
constexpr MsgDesc D = W(4);

// Client to server.
inline constexpr MsgDesc kOut0[] = {0, D};
// There is no leading D here, nor in 15, 17, 38 and 46, so the second word of a message is not
// necessarily a transaction id.
inline constexpr MsgDesc kOut1[] = {1, T(32), T(32)};
inline constexpr MsgDesc kOut2[] = {2, D, B(16)};
inline constexpr MsgDesc kOut3[] = {3, D, T(64), B(20), T(26)};
inline constexpr MsgDesc kOut5[] = {5, D, D, B(20), B(20), T(64)};
inline constexpr MsgDesc kOut6[] = {6, D, D};
inline constexpr MsgDesc kOut7[] = {7, D, T(20)};
inline constexpr MsgDesc kOut8[] = {8, D, T(20)};
// CreateTrans sends this as five words: 9, transaction id, name, summary length, summary pointer.
// The limits mirror GC_NAME_CHARS (20) and GC_CHARACTER_SUMMARY_MAX (64); raising either constant
// means changing this array and incoming message 7 too.
inline constexpr MsgDesc kOut9[] = {9, D, T(20), N(64), A};
inline constexpr MsgDesc kOut10[] = {10, D, T(20)};
inline constexpr MsgDesc kOut11[] = {11, D, D, D, D};
inline constexpr MsgDesc kOut12[] = {12, D, D, B(16)};
inline constexpr MsgDesc kOut13[] = {13, D};
inline constexpr MsgDesc kOut14[] = {14, D};
inline constexpr MsgDesc kOut15[] = {15, N(92), A, B(16)};
inline constexpr MsgDesc kOut16[] = {16, D};
inline constexpr MsgDesc kOut17[] = {17, T(256)};
inline constexpr MsgDesc kOut20[] = {20, D, D, T(64), T(64), T(256)};
inline constexpr MsgDesc kOut21[] = {21, D};
inline constexpr MsgDesc kOut22[] = {22, D};
inline constexpr MsgDesc kOut23[] = {23, D};
inline constexpr MsgDesc kOut24[] = {24, D, T(64)};
inline constexpr MsgDesc kOut25[] = {25, D, D, B(20), B(20)};
inline constexpr MsgDesc kOut26[] = {26, D, D, T(20), T(20)};
inline constexpr MsgDesc kOut27[] = {27, D, B(16), T(20)};
inline constexpr MsgDesc kOut29[] = {29, D, D};
inline constexpr MsgDesc kOut31[] = {31,    D,     D,     D,     D,     D,     D,     T(64), T(16), T(256),
                                     T(32), T(28), T(28), T(32), T(32), T(28), T(4),  T(32), T(4),  T(28),
                                     T(12), T(20), T(64)};
inline constexpr MsgDesc kOut32[] = {32, D, N(512), A};
inline constexpr MsgDesc kOut33[] = {33, D, D};
inline constexpr MsgDesc kOut34[] = {34, D};
inline constexpr MsgDesc kOut35[] = {35, D};
inline constexpr MsgDesc kOut36[] = {36, D, T(64), T(16)};
inline constexpr MsgDesc kOut37[] = {37, D, D, D, D, D, B(16)};
inline constexpr MsgDesc kOut38[] = {38, W(1)};
inline constexpr MsgDesc kOut39[] = {39, D};
inline constexpr MsgDesc kOut40[] = {40, D, T(28), T(28), T(32), T(32), T(12), T(28), T(28)};
inline constexpr MsgDesc kOut41[] = {41, D, D, D, D, D, D};
// Has the same shape as message 55, which lets RenameTrans serve both with only the id changed.
inline constexpr MsgDesc kOut42[] = {42, D, T(20), T(20)};
inline constexpr MsgDesc kOut43[] = {43, D, NW(128), A, NW(128), A};
inline constexpr MsgDesc kOut44[] = {44,    D,     D,     D,     D,      D,      D,     T(32), T(64), T(64),
                                     T(28), T(4),  T(4),  T(12), T(8),   T(32),  T(28), T(64), T(64), T(10),
                                     T(6),  NW(128), A,   NW(128), A};
inline constexpr MsgDesc kOut45[] = {45, D};
// An id with no fields still makes a row, with a length of 1.
inline constexpr MsgDesc kOut46[] = {46};
inline constexpr MsgDesc kOut48[] = {48, D};
inline constexpr MsgDesc kOut49[] = {49, D};
inline constexpr MsgDesc kOut50[] = {50, D, T(10)};
inline constexpr MsgDesc kOut51[] = {51, D, D, D, D, T(18)};
inline constexpr MsgDesc kOut52[] = {52, D, D, D};
inline constexpr MsgDesc kOut53[] = {53, D};
// Close to message 44 but not the same: a 256-byte block comes before the texts, and there is no
// T(6) after T(10), so an argument list for one does not fit the other.
inline constexpr MsgDesc kOut54[] = {54,    D,     D,     D,     D,     D,     D,      B(256), T(32), T(64),
                                     T(64), T(28), T(4),  T(4),  T(12), T(8),  T(32),  T(28),  T(64), T(64),
                                     T(10), NW(128), A,   NW(128), A};
inline constexpr MsgDesc kOut55[] = {55, D, T(20), T(20)};
inline constexpr MsgDesc kOut56[] = {56, D, B(16), B(16), T(20)};

// Server to client.
inline constexpr MsgDesc kIn0[] = {0, D};
inline constexpr MsgDesc kIn1[] = {1, D, D, D, D};
inline constexpr MsgDesc kIn2[] = {2, D, D};
inline constexpr MsgDesc kIn3[] = {3, D, D};
inline constexpr MsgDesc kIn4[] = {4, D, T(2048)};
// GcCharListOnMessage reads the unpacked form at fixed offsets: id at 0, transaction at 4,
// identity at 8, value at 24, name at 28, summary length at 68 and summary at 72. A change of size
// or order here shifts them and must be matched there.
inline constexpr MsgDesc kIn7[] = {7, D, B(16), D, T(20), N(64), A};
inline constexpr MsgDesc kIn8[] = {8, D, D, B(24), D};
inline constexpr MsgDesc kIn9[] = {9, D, D, D, B(24), D};
inline constexpr MsgDesc kIn10[] = {10, D, D, B(16), T(20)};
inline constexpr MsgDesc kIn11[] = {11, D, B(16), T(20), T(20)};
inline constexpr MsgDesc kIn12[] = {12, D, T(20), T(256)};
inline constexpr MsgDesc kIn13[] = {13, D, D, T(256), T(256)};
inline constexpr MsgDesc kIn14[] = {14, D, D, N(32), A};
inline constexpr MsgDesc kIn16[] = {16, D, D, B(16), T(20), T(20), T(256)};
inline constexpr MsgDesc kIn17[] = {17, D, D, D, B(8), B(8), B(16), B(16), D, N(200), A, W(1), D};
inline constexpr MsgDesc kIn18[] = {18, D, D, B(16), T(20), T(20), T(256)};
inline constexpr MsgDesc kIn19[] = {19, D};
inline constexpr MsgDesc kIn20[] = {20, D, D};
inline constexpr MsgDesc kIn22[] = {22, D, N(2048), A};
inline constexpr MsgDesc kIn23[] = {23, N(4096), A};
inline constexpr MsgDesc kIn24[] = {24, D, B(8), B(8), N(200), A};
inline constexpr MsgDesc kIn26[] = {26, D, S(11), W(1), W(1)};
inline constexpr MsgDesc kIn27[] = {27, D, D, D, D};
inline constexpr MsgDesc kIn28[] = {28, D, D};
inline constexpr MsgDesc kIn29[] = {29, D, D, D};
inline constexpr MsgDesc kIn30[] = {30, D, D, D, D, D, D, D, D, D};
inline constexpr MsgDesc kIn31[] = {31, D, NW(16), A, NW(16), A};
inline constexpr MsgDesc kIn32[] = {32, D, W(2), W(1), W(1), T(20)};
inline constexpr MsgDesc kIn33[] = {33, D, W(2), W(1), W(1), T(20)};
inline constexpr MsgDesc kIn34[] = {34, D, B(12)};
inline constexpr MsgDesc kIn35[] = {35, D, D, B(16), B(16), B(16), T(16)};
inline constexpr MsgDesc kIn36[] = {36, D, D, D, T(4), T(20), T(16)};
inline constexpr MsgDesc kIn38[] = {38, D, D};

// Expands to two initializers, the array and its number of entries with the id included, so kOut7
// gives 3. It needs the array itself: with a pointer, sizeof would measure the pointer instead.
#define GCAUTH_ROW(d) d, (uint32_t)(sizeof(d) / sizeof(d[0]))

// The ids have gaps, so a row's index is not its id: message 5 sits at index 4 and message 20 at
// index 17. The id is the first entry of the row's array.
inline const MsgSendRow kOutRows[] = {
    {GCAUTH_ROW(kOut0)},  {GCAUTH_ROW(kOut1)},  {GCAUTH_ROW(kOut2)},  {GCAUTH_ROW(kOut3)},  {GCAUTH_ROW(kOut5)},
    {GCAUTH_ROW(kOut6)},  {GCAUTH_ROW(kOut7)},  {GCAUTH_ROW(kOut8)},  {GCAUTH_ROW(kOut9)},  {GCAUTH_ROW(kOut10)},
    {GCAUTH_ROW(kOut11)}, {GCAUTH_ROW(kOut12)}, {GCAUTH_ROW(kOut13)}, {GCAUTH_ROW(kOut14)}, {GCAUTH_ROW(kOut15)},
    {GCAUTH_ROW(kOut16)}, {GCAUTH_ROW(kOut17)}, {GCAUTH_ROW(kOut20)}, {GCAUTH_ROW(kOut21)}, {GCAUTH_ROW(kOut22)},
    {GCAUTH_ROW(kOut23)}, {GCAUTH_ROW(kOut24)}, {GCAUTH_ROW(kOut25)}, {GCAUTH_ROW(kOut26)}, {GCAUTH_ROW(kOut27)},
    {GCAUTH_ROW(kOut29)}, {GCAUTH_ROW(kOut31)}, {GCAUTH_ROW(kOut32)}, {GCAUTH_ROW(kOut33)}, {GCAUTH_ROW(kOut34)},
    {GCAUTH_ROW(kOut35)}, {GCAUTH_ROW(kOut36)}, {GCAUTH_ROW(kOut37)}, {GCAUTH_ROW(kOut38)}, {GCAUTH_ROW(kOut39)},
    {GCAUTH_ROW(kOut40)}, {GCAUTH_ROW(kOut41)}, {GCAUTH_ROW(kOut42)}, {GCAUTH_ROW(kOut43)}, {GCAUTH_ROW(kOut44)},
    {GCAUTH_ROW(kOut45)}, {GCAUTH_ROW(kOut46)}, {GCAUTH_ROW(kOut48)}, {GCAUTH_ROW(kOut49)}, {GCAUTH_ROW(kOut50)},
    {GCAUTH_ROW(kOut51)}, {GCAUTH_ROW(kOut52)}, {GCAUTH_ROW(kOut53)}, {GCAUTH_ROW(kOut54)}, {GCAUTH_ROW(kOut55)},
    {GCAUTH_ROW(kOut56)},
};
// Incoming descriptors (the dispatch is the receiver's own).
inline const MsgSendRow kInRows[] = {
    {GCAUTH_ROW(kIn0)},  {GCAUTH_ROW(kIn1)},  {GCAUTH_ROW(kIn2)},  {GCAUTH_ROW(kIn3)},  {GCAUTH_ROW(kIn4)},
    {GCAUTH_ROW(kIn7)},  {GCAUTH_ROW(kIn8)},  {GCAUTH_ROW(kIn9)},  {GCAUTH_ROW(kIn10)}, {GCAUTH_ROW(kIn11)},
    {GCAUTH_ROW(kIn12)}, {GCAUTH_ROW(kIn13)}, {GCAUTH_ROW(kIn14)}, {GCAUTH_ROW(kIn16)}, {GCAUTH_ROW(kIn17)},
    {GCAUTH_ROW(kIn18)}, {GCAUTH_ROW(kIn19)}, {GCAUTH_ROW(kIn20)}, {GCAUTH_ROW(kIn22)}, {GCAUTH_ROW(kIn23)},
    {GCAUTH_ROW(kIn24)}, {GCAUTH_ROW(kIn26)}, {GCAUTH_ROW(kIn27)}, {GCAUTH_ROW(kIn28)}, {GCAUTH_ROW(kIn29)},
    {GCAUTH_ROW(kIn30)}, {GCAUTH_ROW(kIn31)}, {GCAUTH_ROW(kIn32)}, {GCAUTH_ROW(kIn33)}, {GCAUTH_ROW(kIn34)},
    {GCAUTH_ROW(kIn35)}, {GCAUTH_ROW(kIn36)}, {GCAUTH_ROW(kIn38)},
};
constexpr uint32_t kOutCount = sizeof(kOutRows) / sizeof(kOutRows[0]);
constexpr uint32_t kInCount = sizeof(kInRows) / sizeof(kInRows[0]);
// Stops the build when a row is added or lost by accident; adding a message on purpose means
// raising the number as well.
static_assert(sizeof(kOutRows) / sizeof(kOutRows[0]) == 51);
static_assert(sizeof(kInRows) / sizeof(kInRows[0]) == 33);

}  // namespace gcauthdesc
