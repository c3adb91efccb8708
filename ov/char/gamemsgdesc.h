/*
 * Describes the layout of the game channel's messages as constant data, so that the client and the
 * loopback realm work from the same tables. A message is an array with its wire id first and its
 * field descriptors after it, made by the short builders. Row turns such an array into a pointer
 * and a length, the rows are gathered by module and direction, and kModules ties them to a module
 * index, from which GameMsgRegisterModule registers them. GameMsgFieldBytes goes from a descriptor
 * to the room its field takes in an unpacked record.
 */
#pragma once
// Message descriptors of the game channel (channel 0) for the nine game
// modules that share it: account, character, cinematic, gadget, guild, item,
// mission, party and trade, by wire id. The client sends the outgoing rows
// and receives the incoming ones; the loopback realm registers them the
// other way round. The game connection's own messages (8 to 14) are the
// game-server client's.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "net/msg/msgtable.h"
// The comm client's rows (98 out, 261 in) share the channel; the comm client
// registers them itself.
#include "ov/comm/commmsgdesc.h"

// The bytes a field of an incoming record takes in the unpacked message;
// arrayBytes: the size of the array the last count field announced.
inline uint32_t GameMsgFieldBytes(MsgDesc field, uint32_t arrayBytes) {
  // This is bytes for a block and UTF-16 units for a string. The other cases ignore it, so the
  // width of an I1 or the limit of an N4 does not change the result. The first element of a
  // message array is its id and not a descriptor, so a walk over the fields starts at index 1.
  const uint32_t n = MSG_FIELD_COUNT_GET(field);
  switch (MSG_FIELD_TYPE_GET(field)) {
    case MSG_FIELD_VECTOR2: return 8;
    case MSG_FIELD_VECTOR3: return 12;
    case MSG_FIELD_BYTES:
    // A block keeps its fixed size and has no count field before it: B(16) gives 16.
    case MSG_FIELD_BYTES_B: return n;
    // The full capacity is reserved whatever the length of the text, at two bytes a unit: S(32)
    // gives 64 and S(122) gives 244. A field behind a string therefore stays at the same offset
    // for short and long texts.
    case MSG_FIELD_STRING: return n * 2;
    case MSG_FIELD_ARRAY:
    // The array's own descriptor has a count of 0, so the size must come from the count field read
    // before it. The caller has to renew arrayBytes at each count field; a value left over from an
    // earlier array would misplace the fields that follow.
    case MSG_FIELD_ARRAY_B: return arrayBytes;
    // Words, dwords, array counts and struct counts take 4 bytes each, so an I1 has as much room
    // as an I4. For a struct count this covers the count alone: the fields after it belong to one
    // element, and a plain sum over the row counts them once, however many elements there are.
    default: return 4;
  }
}

namespace gamemsgdesc {

// I1, I2 and I4 differ in the count argument alone. Changing one for another changes the wire
// descriptor but not the unpacked offsets, so handlers read the same places afterwards.
constexpr MsgDesc I1 = MsgFieldDesc(MSG_FIELD_WORD, 0, 1);
constexpr MsgDesc I2 = MsgFieldDesc(MSG_FIELD_WORD, 0, 2);
constexpr MsgDesc I4 = MsgFieldDesc(MSG_FIELD_WORD, 0, 4);
// Not interchangeable with I4: both take 4 bytes unpacked, but the field types differ, and both
// ends must register the same one.
constexpr MsgDesc W  = MsgFieldDesc(MSG_FIELD_DWORD, 1, 0);    // a 32-bit word (agent ids...)
// Differs from W in the second argument and takes the same 4 bytes unpacked. Of the rows below,
// kMissionIn408 and kMissionIn419 use it.
constexpr MsgDesc W5 = MsgFieldDesc(MSG_FIELD_DWORD, 5, 0);
constexpr MsgDesc F2 = MsgFieldDesc(MSG_FIELD_VECTOR2, 1, 0);  // x, y
// Three parts, 12 bytes unpacked. kCharIn136 is the one row that uses it.
constexpr MsgDesc F3 = MsgFieldDesc(MSG_FIELD_VECTOR3, 0, 0);
// In the rows below this stands directly after an N1, N2 or N4. It carries no limit and no element
// size of its own, so it means nothing without that count.
constexpr MsgDesc A  = MsgFieldDesc(MSG_FIELD_ARRAY, 0, 0);    // the elements of the count before it
// The length is part of the descriptor and is not sent as a count, so both ends must be built with
// the same number.
constexpr MsgDesc B(uint32_t bytes) { return MsgFieldDesc(MSG_FIELD_BYTES, 0, bytes); }
// A text of fewer than `units` UTF-16 units.
constexpr MsgDesc S(uint32_t units) { return MsgFieldDesc(MSG_FIELD_STRING, 1, units); }
// Counts of arrays of 1-, 2- and 4-byte elements, at most `n` of them.
constexpr MsgDesc N1(uint32_t n) { return MsgFieldDesc(MSG_FIELD_ARRAY_COUNT, 0, n); }
// The second argument is the power of two of the element size: 0 for 1 byte, 1 for 2 bytes, 2 for
// 4 bytes. A full N2(16) array is thus 16 << 1 = 32 bytes.
constexpr MsgDesc N2(uint32_t n) { return MsgFieldDesc(MSG_FIELD_ARRAY_COUNT, 1, n); }
// The limit is in elements, not bytes: a full N4(16) array is 16 << 2 = 64 bytes, and three
// elements are 12.
constexpr MsgDesc N4(uint32_t n) { return MsgFieldDesc(MSG_FIELD_ARRAY_COUNT, 2, n); }
// A struct array of at most `n` elements made of all the fields after it.
constexpr MsgDesc R(uint32_t n) { return MsgFieldDesc(MSG_FIELD_STRUCT, 0, n); }

// Takes the array by reference so that its length is deduced and cannot drift from the
// initializer. The length includes the id: kAccountIn15 gives 4 and kAccountIn27 gives 1. The row
// keeps a pointer and copies nothing, so the array must outlive it; the inline constexpr arrays at
// namespace scope do.
template <size_t N>
constexpr MsgSendRow Row(const MsgDesc (&desc)[N]) {
  return MsgSendRow{desc, (uint32_t)N};
}

// Account: server to client.
inline constexpr MsgDesc kAccountIn15[] = {15, I2, I2, I2};
inline constexpr MsgDesc kAccountIn16[] = {16, I1};
inline constexpr MsgDesc kAccountIn17[] = {17, I2};
inline constexpr MsgDesc kAccountIn18[] = {18, I2};
inline constexpr MsgDesc kAccountIn19[] = {19, I1};
inline constexpr MsgDesc kAccountIn20[] = {20, I1, I4, I4};
inline constexpr MsgDesc kAccountIn21[] = {21, I1, I4};
// The limit leaves room for at most 121 units of text, and the field takes 244 bytes unpacked.
inline constexpr MsgDesc kAccountIn22[] = {22, S(122)};
inline constexpr MsgDesc kAccountIn23[] = {23, I1, I1, I4, I4, I1};
// At most eight 4-byte elements, so 32 bytes of array behind the count.
inline constexpr MsgDesc kAccountIn24[] = {24, N4(8), A};
// The I4 is the whole element of the struct array, up to 64 of them, while the I2 and I1 occur
// once. A field added at the end of this row would become part of each element; one meant for the
// message itself has to go before R(64).
inline constexpr MsgDesc kAccountIn25[] = {25, I2, I1, R(64), I4};
inline constexpr MsgDesc kAccountIn26[] = {26, I2, R(64), I4};
// A message without fields: the id is all it carries, and its row has a length of 1.
inline constexpr MsgDesc kAccountIn27[] = {27};
inline constexpr MsgDesc kAccountIn28[] = {28, I2, I1};
// The same shape as 24 with a larger limit: up to 128 elements, or 512 bytes.
inline constexpr MsgDesc kAccountIn29[] = {29, N4(128), A};
// A descriptor array has no effect until it is listed here. One left out still builds without an
// error, and its message is then not registered.
inline constexpr MsgSendRow kAccountInRows[] = {
    Row(kAccountIn15), Row(kAccountIn16), Row(kAccountIn17), Row(kAccountIn18), Row(kAccountIn19), Row(kAccountIn20),
    Row(kAccountIn21), Row(kAccountIn22), Row(kAccountIn23), Row(kAccountIn24), Row(kAccountIn25), Row(kAccountIn26),
    Row(kAccountIn27), Row(kAccountIn28), Row(kAccountIn29),
};

// Character: client to server.
inline constexpr MsgDesc kCharOut12[] = {12, W, I4, I4};
// The raise of an attribute. The client applies it at once; the realm's 54 then takes the local
// change back, and its 59 and 56 bring the values that stand. 12 has the same shape, so the id
// alone tells the two apart.
inline constexpr MsgDesc kCharOut13[] = {13, W, I4, I4};
// Two arrays with a count each. They may differ in length: three elements and then two give 12
// bytes and then 8, so the size has to be worked out again at the second count.
inline constexpr MsgDesc kCharOut14[] = {14, W, N4(16), A, N4(16), A};
inline constexpr MsgDesc kCharOut15[] = {15, I4};
inline constexpr MsgDesc kCharOut16[] = {16, I4};
inline constexpr MsgDesc kCharOut17[] = {17};
inline constexpr MsgDesc kCharOut18[] = {18, I4, I1};
inline constexpr MsgDesc kCharOut19[] = {19, W, I4};
inline constexpr MsgDesc kCharOut20[] = {20, W, W};
inline constexpr MsgDesc kCharOut21[] = {21, W};
inline constexpr MsgDesc kCharOut22[] = {22, I4};
inline constexpr MsgDesc kCharOut23[] = {23, W, I4};
inline constexpr MsgDesc kCharOut24[] = {24, W, F2, I4};
// 24 without its leading word.
inline constexpr MsgDesc kCharOut25[] = {25, F2, I4};
inline constexpr MsgDesc kCharOut26[] = {26, W, I4, I4, W};
inline constexpr MsgDesc kCharOut27[] = {27, W, I4, I4};
inline constexpr MsgDesc kCharOut28[] = {28, I2};
inline constexpr MsgDesc kCharOut29[] = {29, I2};
inline constexpr MsgDesc kCharOut30[] = {30, I1};
inline constexpr MsgDesc kCharOut31[] = {31, W, I4};
inline constexpr MsgDesc kCharOut32[] = {32, W, I4};
inline constexpr MsgDesc kCharOut33[] = {33, I1, W};
inline constexpr MsgDesc kCharOut34[] = {34, W, I4};
inline constexpr MsgDesc kCharOut35[] = {35, W, I4, I4};
inline constexpr MsgDesc kCharOut36[] = {36, W, I1};
inline constexpr MsgDesc kCharOut37[] = {37, W, I4, I4, I1};
inline constexpr MsgDesc kCharOut38[] = {38};
inline constexpr MsgDesc kCharOut39[] = {39, I4};
inline constexpr MsgDesc kCharOut40[] = {40, I4};
inline constexpr MsgDesc kCharOut41[] = {41, I4, N4(16), A};
inline constexpr MsgDesc kCharOut42[] = {42, I4, I1};
// There is no row for 43, so from here on a row's place in kCharOutRows is not its id less 12: 42
// is at index 30 and 44 at 31.
inline constexpr MsgDesc kCharOut44[] = {44};
inline constexpr MsgDesc kCharOut45[] = {45, I4};
inline constexpr MsgDesc kCharOut46[] = {46, I4};
inline constexpr MsgDesc kCharOut47[] = {47, W, I4};
inline constexpr MsgDesc kCharOut48[] = {48, I1};
inline constexpr MsgDesc kCharOut49[] = {49, W};
inline constexpr MsgDesc kCharOut50[] = {50, I4, I1, N4(4), A};
inline constexpr MsgDesc kCharOut51[] = {51, I4, I1, I4};
// Two texts with separate limits, at most 31 and 5 units. The same pair of limits is found in
// kCharIn95 and in several guild and mission rows.
inline constexpr MsgDesc kCharOut52[] = {52, I4, S(32), S(6)};
inline constexpr MsgDesc kCharOut53[] = {53, I4, N4(4), A};
// Shares its number with the realm's acknowledgement, kCharIn54, but not its fields. The two
// directions count their ids separately, so a number means nothing without its direction.
inline constexpr MsgDesc kCharOut54[] = {54, I4, I1, I1, I1, I1, I1, I2, I1};
inline constexpr MsgDesc kCharOut55[] = {55, W, I1};
inline constexpr MsgDesc kCharOut56[] = {56, I4, N4(4), A};
inline constexpr MsgDesc kCharOut57[] = {57, I4};
inline constexpr MsgDesc kCharOut58[] = {58, I4};
// Two pairs of a vector and an I4, one behind the other.
inline constexpr MsgDesc kCharOut59[] = {59, F2, I4, F2, I4};
// Sent when the character walks to a point; the realm's server position comes back as 102. 69 and
// 70 have the same fields and differ by id alone.
inline constexpr MsgDesc kCharOut60[] = {60, F2, I4};
inline constexpr MsgDesc kCharOut61[] = {61, W, I1};
inline constexpr MsgDesc kCharOut62[] = {62, I4, I4};
inline constexpr MsgDesc kCharOut63[] = {63, W, I1};
inline constexpr MsgDesc kCharOut64[] = {64, W};
inline constexpr MsgDesc kCharOut65[] = {65, I1};
inline constexpr MsgDesc kCharOut66[] = {66, I4};
// The character preference block as plain bytes, up to 256. The realm returns it in kCharIn180 at
// the next login, so the two limits belong together: with a smaller one there, a long block could
// be sent but not given back.
inline constexpr MsgDesc kCharOut67[] = {67, N1(256), A};
// The use of a skill. The client marks the skill pending at once, without waiting for an answer,
// and sends nothing for a use while the skill recharges.
inline constexpr MsgDesc kCharOut68[] = {68, I4, I4, W, I1};
inline constexpr MsgDesc kCharOut69[] = {69, F2, I4};
inline constexpr MsgDesc kCharOut70[] = {70, F2, I4};
inline constexpr MsgDesc kCharOut71[] = {71, W};
// A purchase, answered by 131 and 132. It has two sides of the same form, each an I4 and an array
// of up to 16 elements with its own count.
inline constexpr MsgDesc kCharOut72[] = {72, I1, I4, N4(16), A, I4, N4(16), A};
inline constexpr MsgDesc kCharOut73[] = {73, I1};
// The request for a quote, answered by 195 and 198. It holds the two sides of 72 behind one more
// I1.
inline constexpr MsgDesc kCharOut74[] = {74, I1, I1, I4, N4(16), A, I4, N4(16), A};
// Each side has a 4-byte array and then a byte array, so a full side holds 64 + 16 = 80 bytes of
// elements. The element size changes from one count to the next, and nothing in the descriptors
// ties the two counts of a side together.
inline constexpr MsgDesc kCharOut75[] = {75, I1, I4, N4(16), A, N1(16), A, I4, N4(16), A, N1(16), A};
inline constexpr MsgDesc kCharOut76[] = {76, I1, S(122)};
inline constexpr MsgDesc kCharOut77[] = {77, I1, I2, I1};
// 77 with a word in front.
inline constexpr MsgDesc kCharOut78[] = {78, W, I1, I2, I1};
inline constexpr MsgDesc kCharOut79[] = {79, W, I1};
inline constexpr MsgDesc kCharOut80[] = {80, W, I4};
inline constexpr MsgDesc kCharOut81[] = {81, I4};
inline constexpr MsgDesc kCharOut82[] = {82, I4, I4, I1, I1, I1, I1, I1};
inline constexpr MsgDesc kCharOut83[] = {83, I4};
inline constexpr MsgDesc kCharOut84[] = {84, I2, I4};
inline constexpr MsgDesc kCharOut85[] = {85, I4, I4};
inline constexpr MsgDesc kCharOut86[] = {86, I4};
inline constexpr MsgDesc kCharOut87[] = {87};
inline constexpr MsgDesc kCharOut88[] = {88};
inline constexpr MsgDesc kCharOut89[] = {89, I4};
// Sets a hot key. The client shows the change at once and the realm repeats it in 216, so the
// skill bar is told twice.
inline constexpr MsgDesc kCharOut90[] = {90, W, I4, I4, I4};
inline constexpr MsgDesc kCharOut91[] = {91, W, N4(8), A};
inline constexpr MsgDesc kCharOut92[] = {92, W, I4, I4, I4, I4};
inline constexpr MsgDesc kCharOut93[] = {93, W, I4, I4, I4};
inline constexpr MsgDesc kCharOut94[] = {94, I1, I1};
inline constexpr MsgDesc kCharOut95[] = {95, S(32)};
inline constexpr MsgDesc kCharOut96[] = {96, S(32), I1};
// The numbers between 97 and 189 belong to other modules and the comm client, so the character's
// outgoing ids go on here. The fields are those of 96.
inline constexpr MsgDesc kCharOut190[] = {190, S(32), I1};
inline constexpr MsgDesc kCharOut191[] = {191, W, W};
// Rows are listed by rising id with a jump from 96 to 190. The count is taken with std::size in
// kModules, so a new message needs its array and its Row here and no number elsewhere.
inline constexpr MsgSendRow kCharOutRows[] = {
    Row(kCharOut12), Row(kCharOut13), Row(kCharOut14), Row(kCharOut15), Row(kCharOut16), Row(kCharOut17),
    Row(kCharOut18), Row(kCharOut19), Row(kCharOut20), Row(kCharOut21), Row(kCharOut22), Row(kCharOut23),
    Row(kCharOut24), Row(kCharOut25), Row(kCharOut26), Row(kCharOut27), Row(kCharOut28), Row(kCharOut29),
    Row(kCharOut30), Row(kCharOut31), Row(kCharOut32), Row(kCharOut33), Row(kCharOut34), Row(kCharOut35),
    Row(kCharOut36), Row(kCharOut37), Row(kCharOut38), Row(kCharOut39), Row(kCharOut40), Row(kCharOut41),
    Row(kCharOut42), Row(kCharOut44), Row(kCharOut45), Row(kCharOut46), Row(kCharOut47), Row(kCharOut48),
    Row(kCharOut49), Row(kCharOut50), Row(kCharOut51), Row(kCharOut52), Row(kCharOut53), Row(kCharOut54),
    Row(kCharOut55), Row(kCharOut56), Row(kCharOut57), Row(kCharOut58), Row(kCharOut59), Row(kCharOut60),
    Row(kCharOut61), Row(kCharOut62), Row(kCharOut63), Row(kCharOut64), Row(kCharOut65), Row(kCharOut66),
    Row(kCharOut67), Row(kCharOut68), Row(kCharOut69), Row(kCharOut70), Row(kCharOut71), Row(kCharOut72),
    Row(kCharOut73), Row(kCharOut74), Row(kCharOut75), Row(kCharOut76), Row(kCharOut77), Row(kCharOut78),
    Row(kCharOut79), Row(kCharOut80), Row(kCharOut81), Row(kCharOut82), Row(kCharOut83), Row(kCharOut84),
    Row(kCharOut85), Row(kCharOut86), Row(kCharOut87), Row(kCharOut88), Row(kCharOut89), Row(kCharOut90),
    Row(kCharOut91), Row(kCharOut92), Row(kCharOut93), Row(kCharOut94), Row(kCharOut95), Row(kCharOut96),
    Row(kCharOut190), Row(kCharOut191),
};

// Character: server to client.
inline constexpr MsgDesc kCharIn48[] = {48, S(32), I4, I4, I4, I4, I4, I4};
inline constexpr MsgDesc kCharIn49[] = {49, S(32)};
inline constexpr MsgDesc kCharIn50[] = {50, I4, I4, I4, I4, I4, I4};
inline constexpr MsgDesc kCharIn51[] = {51, S(64)};
inline constexpr MsgDesc kCharIn52[] = {52, I2, W};
inline constexpr MsgDesc kCharIn53[] = {53, W, I4, I4};
// Acknowledges a raised attribute. The client takes its own early change back here, which shows
// the old points for a moment until 59 and 56 arrive; reading this message as the final state
// would show the raise as lost.
inline constexpr MsgDesc kCharIn54[] = {54, W, I4};
inline constexpr MsgDesc kCharIn55[] = {55, W, I1, I1};
inline constexpr MsgDesc kCharIn56[] = {56, W, I1};
inline constexpr MsgDesc kCharIn57[] = {57, W, I1};
// Up to 48 elements of 4 bytes, 192 bytes in all.
inline constexpr MsgDesc kCharIn58[] = {58, W, N4(48), A};
// The attribute's value as the realm has it. After a raise it comes behind 54, and 56 with the
// points follows.
inline constexpr MsgDesc kCharIn59[] = {59, W, I1, I1, I1};
// The strings take 16 and 256 bytes whatever they hold, so the I1 is at offset 4 + 16 + 256 = 276,
// counting the 4 bytes of the id.
inline constexpr MsgDesc kCharIn60[] = {60, S(8), S(128), I1, I4};
inline constexpr MsgDesc kCharIn61[] = {61, W};
// An effect upheld by an agent. 64, which puts the effect on its target, has the same fields, so
// only the id separates the two sides of one effect.
inline constexpr MsgDesc kCharIn62[] = {62, W, W, I2, I4, I4};
// Ends for the upholding agent what 62 began, with the agent and one number to find the effect by.
inline constexpr MsgDesc kCharIn63[] = {63, W, I4};
inline constexpr MsgDesc kCharIn64[] = {64, W, W, I2, I4, I4};
// A timed effect. It has one agent word where 64 has two and one I4 more, so both come to 20 bytes
// of fields. A handler given the wrong one of the two would not notice by the size.
inline constexpr MsgDesc kCharIn65[] = {65, W, I2, I4, I4, I4};
// Gives an effect that is already running a new duration; the windows get a broadcast of its own
// for this and not a second start.
inline constexpr MsgDesc kCharIn66[] = {66, W, I4, I4, I4};
// Ends an effect, whether it was started by 64 or by 65. It has nothing to do with the outgoing
// 67, the preference block.
inline constexpr MsgDesc kCharIn67[] = {67, W, I4};
inline constexpr MsgDesc kCharIn68[] = {68, I4, I4};
inline constexpr MsgDesc kCharIn69[] = {69, I4, I4, W};
inline constexpr MsgDesc kCharIn70[] = {70, I4, I4, F2, I2};
inline constexpr MsgDesc kCharIn71[] = {71, W, I1};
// By GameMsgFieldBytes the fields take 4 + 8 + 4 + 4 + 4 + 3 * 16 + 4 = 76 bytes; the three short
// strings make up 48 of them.
inline constexpr MsgDesc kCharIn72[] = {72, I4, F2, I2, I2, I4, S(8), S(8), S(8), I2};
// Finishes a quest; the id of the quest is enough, since the client already holds the rest from 79
// and 82.
inline constexpr MsgDesc kCharIn73[] = {73, I4};
inline constexpr MsgDesc kCharIn74[] = {74, N4(64), A};
inline constexpr MsgDesc kCharIn75[] = {75, I4, S(128), S(128)};
// Moves the marker of a quest. 80 and 82 have the same fields.
inline constexpr MsgDesc kCharIn76[] = {76, I4, F2, I2, I2};
inline constexpr MsgDesc kCharIn77[] = {77, I4, I4, I4};
// Offers a quest. There is no vector among the fields, so the quest has no marker until 82 brings
// one. 78 has no row, which puts this one at index 30 of kCharInRows and not 31.
inline constexpr MsgDesc kCharIn79[] = {79, I4, I4, S(8), S(8), S(8), I2};
inline constexpr MsgDesc kCharIn80[] = {80, I4, F2, I2, I2};
inline constexpr MsgDesc kCharIn81[] = {81, I4};
// Activates a quest and places its marker in the same message.
inline constexpr MsgDesc kCharIn82[] = {82, I4, F2, I2, I2};
inline constexpr MsgDesc kCharIn83[] = {83, I4, S(128)};
// 84 has no row either, so from here on a row's index is its id less 50.
inline constexpr MsgDesc kCharIn85[] = {85, I4, I4, I4, I4, I4, I4, I1, I1, S(8)};
inline constexpr MsgDesc kCharIn86[] = {86, I4, N4(8), A};
inline constexpr MsgDesc kCharIn87[] = {87, I4, S(32)};
inline constexpr MsgDesc kCharIn88[] = {88, I4, W, I4, I1, I4, I4, S(32)};
inline constexpr MsgDesc kCharIn89[] = {89, I4};
inline constexpr MsgDesc kCharIn90[] = {90, I4};
inline constexpr MsgDesc kCharIn91[] = {91, W, W, I4};
// A piece of text without a sender or a channel. The client keeps it until a 93, 94 or 96 says
// what kind of line it is, so the order matters. One piece holds at most 121 units, and a longer
// text has to be sent in several.
inline constexpr MsgDesc kCharIn92[] = {92, S(122)};
// Closes the text brought by 92 as a local line.
inline constexpr MsgDesc kCharIn93[] = {93, I2, I1};
// Closes the text brought by 92 as a line spoken by an agent, given by the word.
inline constexpr MsgDesc kCharIn94[] = {94, W, I1, S(8)};
// Closes the pending text as well, with a name of up to 31 units and a second text of up to 5.
// When no text is pending, no line comes of it.
inline constexpr MsgDesc kCharIn95[] = {95, I1, S(32), S(6)};
// Closes the pending text as a player's line. It has the fields of 93 and is told from it by the
// id alone.
inline constexpr MsgDesc kCharIn96[] = {96, I2, I1};
inline constexpr MsgDesc kCharIn97[] = {97, W, I4};
inline constexpr MsgDesc kCharIn98[] = {98, W, W};
inline constexpr MsgDesc kCharIn99[] = {99, W, I1, I1};
inline constexpr MsgDesc kCharIn100[] = {100, W, I1};
inline constexpr MsgDesc kCharIn101[] = {101, W, F2, I2};
// The realm's position for the controlled character, so no agent word is needed; 101 is the same
// with one. Unpacked, the id is at 0, the vector at 4 and the I2 at 12, 16 bytes together.
inline constexpr MsgDesc kCharIn102[] = {102, F2, I2};
inline constexpr MsgDesc kCharIn103[] = {103, W, I2, I4};
inline constexpr MsgDesc kCharIn104[] = {104, W};
inline constexpr MsgDesc kCharIn105[] = {105, I4};
inline constexpr MsgDesc kCharIn106[] = {106, I1, I4};
inline constexpr MsgDesc kCharIn107[] = {107, I4, I4, I4};
inline constexpr MsgDesc kCharIn108[] = {108, W, I4, I4};
inline constexpr MsgDesc kCharIn109[] = {109, W, I4, I4, I4, I4, I4, I4, I4, I4, I4};
inline constexpr MsgDesc kCharIn110[] = {110, W, I4, I4};
inline constexpr MsgDesc kCharIn111[] = {111, I1};
inline constexpr MsgDesc kCharIn112[] = {112, W};
inline constexpr MsgDesc kCharIn113[] = {113, I2, W, I4, I4};
inline constexpr MsgDesc kCharIn114[] = {114, I2, I1, I1, I1, I4, I4, I1, I1};
// Starts with the eight fields of 114 at the same offsets, then adds more words and a string at
// the end. A change to the common part has to be made in both rows.
inline constexpr MsgDesc kCharIn115[] = {115, I2, I1, I1, I1, I4, I4, I1, I1, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, S(32)};
inline constexpr MsgDesc kCharIn116[] = {116, W};
inline constexpr MsgDesc kCharIn117[] = {117, I2};
inline constexpr MsgDesc kCharIn118[] = {118, I2};
// An element is the five fields behind R(32), 20 bytes unpacked, so a full message holds 640 bytes
// of elements. The first I1 stands before the struct count and occurs once.
inline constexpr MsgDesc kCharIn119[] = {119, I1, R(32), I2, I1, I4, I4, I1};
inline constexpr MsgDesc kCharIn120[] = {120, I2, I4};
// Shows a hint under an id. The client drops an id that lies in its own range, so not each of
// these reaches the windows. 122 carries the id alone.
inline constexpr MsgDesc kCharIn121[] = {121, I4, S(8), I4, I4, I4};
inline constexpr MsgDesc kCharIn122[] = {122, I4};
inline constexpr MsgDesc kCharIn123[] = {123, I4};
inline constexpr MsgDesc kCharIn124[] = {124, I4};
inline constexpr MsgDesc kCharIn125[] = {125, I1, S(128), I4, I4};
// Text that waits for 128, which names the agent; the windows are told once, after the second
// message. 126 has no row, so from here on the index is the id less 51.
inline constexpr MsgDesc kCharIn127[] = {127, S(122)};
inline constexpr MsgDesc kCharIn128[] = {128, W};
inline constexpr MsgDesc kCharIn129[] = {129, W, I2};
inline constexpr MsgDesc kCharIn130[] = {130, W, I1, I4};
// First of the two answers to a purchase, with up to 16 elements; 132 follows and completes it.
inline constexpr MsgDesc kCharIn131[] = {131, N4(16), A};
inline constexpr MsgDesc kCharIn132[] = {132, I1};
inline constexpr MsgDesc kCharIn133[] = {133, I1};
// Eighteen fields of 4 bytes, 72 in all, although most of them are declared as I1 or I2. Offsets
// counted from the declared widths would be wrong.
inline constexpr MsgDesc kCharIn134[] = {134, I1, I4, I4, I4, I4, I4, I4, I4, I2, I2, I2, I2, I2, I1, I1, I1, I1, I1};
inline constexpr MsgDesc kCharIn135[] = {135, I1};
// The vectors are not at multiples of their own size: the I1 is at offset 4, F3 at 8 and F2 at 20,
// and the record ends at 28.
inline constexpr MsgDesc kCharIn136[] = {136, I1, F3, F2};
// One piece of the explored map, up to 64 elements or 256 bytes. A larger map takes several of
// these between a 138 and a 139, and the windows hear of it once, when it is complete.
inline constexpr MsgDesc kCharIn137[] = {137, N4(64), A};
inline constexpr MsgDesc kCharIn138[] = {138, I4, I4, I4};
inline constexpr MsgDesc kCharIn139[] = {139, I4, I4};
// Sets a map marker under an id. 142 changes it and 141 removes it, both by that id.
inline constexpr MsgDesc kCharIn140[] = {140, I4, F2, I2, I1, I4, I4, S(8)};
inline constexpr MsgDesc kCharIn141[] = {141, I4};
inline constexpr MsgDesc kCharIn142[] = {142, I4, I1};
inline constexpr MsgDesc kCharIn143[] = {143, I4, I4};
inline constexpr MsgDesc kCharIn144[] = {144, I2, I4, N4(16), A};
inline constexpr MsgDesc kCharIn145[] = {145, I4, I4};
inline constexpr MsgDesc kCharIn146[] = {146, W, I4};
// Five arrays, each with its own count and limit of 32 elements, so up to 5 * 128 = 640 bytes of
// elements. A reader has to renew the array size five times.
inline constexpr MsgDesc kCharIn147[] = {147, N4(32), A, N4(32), A, N4(32), A, N4(32), A, N4(32), A};
inline constexpr MsgDesc kCharIn148[] = {148, I2, I4};
inline constexpr MsgDesc kCharIn149[] = {149, I4, I4, I4, I4, I4};
inline constexpr MsgDesc kCharIn150[] = {150, I1, S(128)};
inline constexpr MsgDesc kCharIn151[] = {151, I1, I4, I4, I4};
inline constexpr MsgDesc kCharIn152[] = {152, I2, I1};
inline constexpr MsgDesc kCharIn153[] = {153, W, I4};
inline constexpr MsgDesc kCharIn154[] = {154, W, S(32)};
inline constexpr MsgDesc kCharIn155[] = {155, W, I4};
inline constexpr MsgDesc kCharIn156[] = {156, W, I4, I4};
// By GameMsgFieldBytes the fields take 4 + 64 + 4 + 244 = 316 bytes, nearly all of it text.
inline constexpr MsgDesc kCharIn157[] = {157, W, S(32), I1, S(122)};
inline constexpr MsgDesc kCharIn158[] = {158, I4, W, I4};
inline constexpr MsgDesc kCharIn159[] = {159, I4, W, W, I4};
inline constexpr MsgDesc kCharIn160[] = {160, F2, I2, W, I2, I1, I1};
inline constexpr MsgDesc kCharIn161[] = {161, I4, W, I4};
inline constexpr MsgDesc kCharIn162[] = {162, I4, W, W, I4};
inline constexpr MsgDesc kCharIn163[] = {163, W, F2, I2, I4, I4, I4, I1};
// An agent word and a text in one message, where 127 and 128 need two.
inline constexpr MsgDesc kCharIn164[] = {164, W, S(122)};
inline constexpr MsgDesc kCharIn165[] = {165, W, I1, I1};
inline constexpr MsgDesc kCharIn166[] = {166, W, I4, I4};
inline constexpr MsgDesc kCharIn167[] = {167, F2, I2, I4};
inline constexpr MsgDesc kCharIn168[] = {168, W, I4};
inline constexpr MsgDesc kCharIn169[] = {169, W, I4, I4};
inline constexpr MsgDesc kCharIn170[] = {170};
inline constexpr MsgDesc kCharIn171[] = {171, W, I1};
inline constexpr MsgDesc kCharIn172[] = {172, I4, I1};
inline constexpr MsgDesc kCharIn173[] = {173, W, I4};
inline constexpr MsgDesc kCharIn174[] = {174, S(32)};
inline constexpr MsgDesc kCharIn175[] = {175, I2, I1};
inline constexpr MsgDesc kCharIn176[] = {176, I2, I2};
inline constexpr MsgDesc kCharIn177[] = {177, W, W, S(32), I4, I4, I4};
inline constexpr MsgDesc kCharIn178[] = {178, W};
inline constexpr MsgDesc kCharIn179[] = {179, W, S(32)};
// The preference block sent with 67, given back at the next login for the client to take over. The
// limit of 256 bytes matches the sending row.
inline constexpr MsgDesc kCharIn180[] = {180, N1(256), A};
inline constexpr MsgDesc kCharIn181[] = {181, W, I4};
inline constexpr MsgDesc kCharIn182[] = {182, W, I1, I1, I1};
inline constexpr MsgDesc kCharIn183[] = {183};
inline constexpr MsgDesc kCharIn184[] = {184, S(128), I4};
inline constexpr MsgDesc kCharIn185[] = {185};
inline constexpr MsgDesc kCharIn186[] = {186, I4, I4, S(128)};
inline constexpr MsgDesc kCharIn187[] = {187, I4};
inline constexpr MsgDesc kCharIn188[] = {188, I4, S(128)};
inline constexpr MsgDesc kCharIn189[] = {189, W};
// Up to 64 values without a word on what they are for. The 192 or 193 that follows gives them
// their meaning, so the two must not be separated or sent in the other order.
inline constexpr MsgDesc kCharIn190[] = {190, N4(64), A};
// The strings take 256 bytes each, so the fields come to 12 + 512 = 524 bytes.
inline constexpr MsgDesc kCharIn191[] = {191, I4, I4, I4, S(128), S(128)};
inline constexpr MsgDesc kCharIn192[] = {192, I4, I4};
inline constexpr MsgDesc kCharIn193[] = {193, I4, I4};
inline constexpr MsgDesc kCharIn194[] = {194, I1, I4};
// Names the merchant before the quote in 198; the windows are told when the second one has
// arrived.
inline constexpr MsgDesc kCharIn195[] = {195, W};
inline constexpr MsgDesc kCharIn196[] = {196, I1, S(122)};
inline constexpr MsgDesc kCharIn197[] = {197, I1, I4};
// The quote itself: a number besides the I1, and up to 16 elements.
inline constexpr MsgDesc kCharIn198[] = {198, I1, I4, N4(16), A};
inline constexpr MsgDesc kCharIn199[] = {199, I1, I4, I4};
inline constexpr MsgDesc kCharIn200[] = {200, I1, I1};
inline constexpr MsgDesc kCharIn201[] = {201, I1, I4};
inline constexpr MsgDesc kCharIn202[] = {202, I1};
inline constexpr MsgDesc kCharIn203[] = {203, I1};
inline constexpr MsgDesc kCharIn204[] = {204, I1, I4, I1, I1};
inline constexpr MsgDesc kCharIn205[] = {205, I4, I4};
inline constexpr MsgDesc kCharIn206[] = {206, W, I4};
inline constexpr MsgDesc kCharIn207[] = {207, W};
inline constexpr MsgDesc kCharIn208[] = {208, W, I2, I4, I4};
inline constexpr MsgDesc kCharIn209[] = {209, W, I2, I4};
inline constexpr MsgDesc kCharIn210[] = {210, N4(128), A};
inline constexpr MsgDesc kCharIn211[] = {211};
inline constexpr MsgDesc kCharIn212[] = {212};
inline constexpr MsgDesc kCharIn213[] = {213, I2, I2, I4};
inline constexpr MsgDesc kCharIn214[] = {214, N4(8), A};
inline constexpr MsgDesc kCharIn215[] = {215, N4(4), A};
// The realm's copy of a hot key set with 90. It has the same number of fields, but two that 90
// declares as I4 are I1 and I2 here, so the two rows are not interchangeable.
inline constexpr MsgDesc kCharIn216[] = {216, W, I1, I2, I4};
// The last I1 stands behind two arrays of up to eight elements, so it can be reached only after
// both array sizes are known.
inline constexpr MsgDesc kCharIn217[] = {217, W, N4(8), A, N4(8), A, I1};
inline constexpr MsgDesc kCharIn218[] = {218, N4(128), A};
inline constexpr MsgDesc kCharIn219[] = {219, I2, I4};
inline constexpr MsgDesc kCharIn220[] = {220, I2, I4};
inline constexpr MsgDesc kCharIn221[] = {221, I2};
inline constexpr MsgDesc kCharIn222[] = {222, W, I4};
inline constexpr MsgDesc kCharIn223[] = {223, I1, N4(16), A};
inline constexpr MsgDesc kCharIn224[] = {224, I1};
// Releases a skill after its use. 226, 227, 229 and 230 have the same fields, so the id alone
// carries the meaning.
inline constexpr MsgDesc kCharIn225[] = {225, W, I2, I4};
inline constexpr MsgDesc kCharIn226[] = {226, W, I2, I4};
// Marks a skill as pending. For the controlled character the client made this entry itself when
// the skill was used, and this copy does not count again.
inline constexpr MsgDesc kCharIn227[] = {227, W, I2, I4};
// Starts a recharge. It has the fields of 227 and one I4 more for the duration.
inline constexpr MsgDesc kCharIn228[] = {228, W, I2, I4, I4};
// Ends a recharge. The skill is ready again when this arrives.
inline constexpr MsgDesc kCharIn229[] = {229, W, I2, I4};
inline constexpr MsgDesc kCharIn230[] = {230, W, I2, I4};
inline constexpr MsgDesc kCharIn231[] = {231, W, I2, I4, I4, I4};
inline constexpr MsgDesc kCharIn232[] = {232, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4, I4};
inline constexpr MsgDesc kCharIn233[] = {233, I4};
inline constexpr MsgDesc kCharIn234[] = {234, I4};
inline constexpr MsgDesc kCharIn235[] = {235, I4};
inline constexpr MsgDesc kCharIn236[] = {236, I4};
inline constexpr MsgDesc kCharIn237[] = {237, I4, I4};
inline constexpr MsgDesc kCharIn238[] = {238, I4, I4};
inline constexpr MsgDesc kCharIn239[] = {239, W, I4};
inline constexpr MsgDesc kCharIn240[] = {240, W, I4};
inline constexpr MsgDesc kCharIn241[] = {241, I4};
inline constexpr MsgDesc kCharIn242[] = {242, I4, I4, I4, S(8)};
inline constexpr MsgDesc kCharIn243[] = {243, I2, I4};
inline constexpr MsgDesc kCharIn244[] = {244, I4, I4};
inline constexpr MsgDesc kCharIn245[] = {245, I4, I4, I4, I4, I4, I4, I4, I4, I4, S(8), S(8)};
inline constexpr MsgDesc kCharIn246[] = {246, I4, I4};
inline constexpr MsgDesc kCharIn247[] = {247, W};
inline constexpr MsgDesc kCharIn248[] = {248, N4(16), A};
inline constexpr MsgDesc kCharIn249[] = {249, N4(32), A};
inline constexpr MsgDesc kCharIn250[] = {250, I2, I4, I4};
inline constexpr MsgDesc kCharIn251[] = {251, I4, I4};
inline constexpr MsgDesc kCharIn252[] = {252, S(32), I1};
// The longest table of the header, with 202 rows. GameMsgRegisterModule copies it into a buffer of
// 256 and asserts that it fits, which leaves room for 54 more. 78, 84 and 126 have no row, so look
// a message up by its id and not by its position.
inline constexpr MsgSendRow kCharInRows[] = {
    Row(kCharIn48), Row(kCharIn49), Row(kCharIn50), Row(kCharIn51), Row(kCharIn52), Row(kCharIn53), Row(kCharIn54),
    Row(kCharIn55), Row(kCharIn56), Row(kCharIn57), Row(kCharIn58), Row(kCharIn59), Row(kCharIn60), Row(kCharIn61),
    Row(kCharIn62), Row(kCharIn63), Row(kCharIn64), Row(kCharIn65), Row(kCharIn66), Row(kCharIn67), Row(kCharIn68),
    Row(kCharIn69), Row(kCharIn70), Row(kCharIn71), Row(kCharIn72), Row(kCharIn73), Row(kCharIn74), Row(kCharIn75),
    Row(kCharIn76), Row(kCharIn77), Row(kCharIn79), Row(kCharIn80), Row(kCharIn81), Row(kCharIn82), Row(kCharIn83),
    Row(kCharIn85), Row(kCharIn86), Row(kCharIn87), Row(kCharIn88), Row(kCharIn89), Row(kCharIn90), Row(kCharIn91),
    Row(kCharIn92), Row(kCharIn93), Row(kCharIn94), Row(kCharIn95), Row(kCharIn96), Row(kCharIn97), Row(kCharIn98),
    Row(kCharIn99), Row(kCharIn100), Row(kCharIn101), Row(kCharIn102), Row(kCharIn103), Row(kCharIn104),
    Row(kCharIn105), Row(kCharIn106), Row(kCharIn107), Row(kCharIn108), Row(kCharIn109), Row(kCharIn110),
    Row(kCharIn111), Row(kCharIn112), Row(kCharIn113), Row(kCharIn114), Row(kCharIn115), Row(kCharIn116),
    Row(kCharIn117), Row(kCharIn118), Row(kCharIn119), Row(kCharIn120), Row(kCharIn121), Row(kCharIn122),
    Row(kCharIn123), Row(kCharIn124), Row(kCharIn125), Row(kCharIn127), Row(kCharIn128), Row(kCharIn129),
    Row(kCharIn130), Row(kCharIn131), Row(kCharIn132), Row(kCharIn133), Row(kCharIn134), Row(kCharIn135),
    Row(kCharIn136), Row(kCharIn137), Row(kCharIn138), Row(kCharIn139), Row(kCharIn140), Row(kCharIn141),
    Row(kCharIn142), Row(kCharIn143), Row(kCharIn144), Row(kCharIn145), Row(kCharIn146), Row(kCharIn147),
    Row(kCharIn148), Row(kCharIn149), Row(kCharIn150), Row(kCharIn151), Row(kCharIn152), Row(kCharIn153),
    Row(kCharIn154), Row(kCharIn155), Row(kCharIn156), Row(kCharIn157), Row(kCharIn158), Row(kCharIn159),
    Row(kCharIn160), Row(kCharIn161), Row(kCharIn162), Row(kCharIn163), Row(kCharIn164), Row(kCharIn165),
    Row(kCharIn166), Row(kCharIn167), Row(kCharIn168), Row(kCharIn169), Row(kCharIn170), Row(kCharIn171),
    Row(kCharIn172), Row(kCharIn173), Row(kCharIn174), Row(kCharIn175), Row(kCharIn176), Row(kCharIn177),
    Row(kCharIn178), Row(kCharIn179), Row(kCharIn180), Row(kCharIn181), Row(kCharIn182), Row(kCharIn183),
    Row(kCharIn184), Row(kCharIn185), Row(kCharIn186), Row(kCharIn187), Row(kCharIn188), Row(kCharIn189),
    Row(kCharIn190), Row(kCharIn191), Row(kCharIn192), Row(kCharIn193), Row(kCharIn194), Row(kCharIn195),
    Row(kCharIn196), Row(kCharIn197), Row(kCharIn198), Row(kCharIn199), Row(kCharIn200), Row(kCharIn201),
    Row(kCharIn202), Row(kCharIn203), Row(kCharIn204), Row(kCharIn205), Row(kCharIn206), Row(kCharIn207),
    Row(kCharIn208), Row(kCharIn209), Row(kCharIn210), Row(kCharIn211), Row(kCharIn212), Row(kCharIn213),
    Row(kCharIn214), Row(kCharIn215), Row(kCharIn216), Row(kCharIn217), Row(kCharIn218), Row(kCharIn219),
    Row(kCharIn220), Row(kCharIn221), Row(kCharIn222), Row(kCharIn223), Row(kCharIn224), Row(kCharIn225),
    Row(kCharIn226), Row(kCharIn227), Row(kCharIn228), Row(kCharIn229), Row(kCharIn230), Row(kCharIn231),
    Row(kCharIn232), Row(kCharIn233), Row(kCharIn234), Row(kCharIn235), Row(kCharIn236), Row(kCharIn237),
    Row(kCharIn238), Row(kCharIn239), Row(kCharIn240), Row(kCharIn241), Row(kCharIn242), Row(kCharIn243),
    Row(kCharIn244), Row(kCharIn245), Row(kCharIn246), Row(kCharIn247), Row(kCharIn248), Row(kCharIn249),
    Row(kCharIn250), Row(kCharIn251), Row(kCharIn252),
};

// Cinematic: client to server.
inline constexpr MsgDesc kCinematicOut97[] = {97};
// One row, registered like the longer tables; std::size gives 1.
inline constexpr MsgSendRow kCinematicOutRows[] = {
    Row(kCinematicOut97),
};

// Cinematic: server to client.
inline constexpr MsgDesc kCinematicIn253[] = {253};
inline constexpr MsgDesc kCinematicIn254[] = {254, I1, I1};
inline constexpr MsgDesc kCinematicIn255[] = {255, I1};
inline constexpr MsgDesc kCinematicIn256[] = {256, I1};
// By GameMsgFieldBytes the fields take 4 + 4 + 160 = 168 bytes.
inline constexpr MsgDesc kCinematicIn257[] = {257, I4, I2, S(80)};
inline constexpr MsgDesc kCinematicIn258[] = {258};
// The elements are single bytes, so the limit of 1024 is also the largest size of the array.
inline constexpr MsgDesc kCinematicIn259[] = {259, N1(1024), A};
inline constexpr MsgDesc kCinematicIn260[] = {260};
// The ids go on from the character's 252 and end at 260; 261 is registered by the comm client.
inline constexpr MsgSendRow kCinematicInRows[] = {
    Row(kCinematicIn253), Row(kCinematicIn254), Row(kCinematicIn255), Row(kCinematicIn256), Row(kCinematicIn257),
    Row(kCinematicIn258), Row(kCinematicIn259), Row(kCinematicIn260),
};

// Gadget: server to client.
inline constexpr MsgDesc kGadgetIn262[] = {262, W, I4, I4, I1, S(32)};
inline constexpr MsgDesc kGadgetIn263[] = {263, W};
inline constexpr MsgDesc kGadgetIn264[] = {264, I4, S(122)};
// The fields come to 4 + 244 + 4 + 4 = 256 bytes. The last two stay at the same place however
// short the text is.
inline constexpr MsgDesc kGadgetIn265[] = {265, I1, S(122), I4, I2};
inline constexpr MsgDesc kGadgetIn266[] = {266, S(122)};
inline constexpr MsgDesc kGadgetIn267[] = {267, I4};
inline constexpr MsgDesc kGadgetIn268[] = {268, I4};
inline constexpr MsgDesc kGadgetIn269[] = {269, I2, I1, I4};
inline constexpr MsgDesc kGadgetIn270[] = {270, I2, I1};
inline constexpr MsgDesc kGadgetIn271[] = {271, I2, I4};
inline constexpr MsgDesc kGadgetIn272[] = {272, I2, I4, I4};
inline constexpr MsgDesc kGadgetIn273[] = {273, I4, I1};
inline constexpr MsgDesc kGadgetIn274[] = {274, I4, S(32)};
inline constexpr MsgDesc kGadgetIn275[] = {275, I4, I4};
inline constexpr MsgDesc kGadgetIn276[] = {276, I4, I4};
// The gadget module has rows in this direction alone; its entry in kModules holds a null pointer
// and a count of 0 for the other.
inline constexpr MsgSendRow kGadgetInRows[] = {
    Row(kGadgetIn262), Row(kGadgetIn263), Row(kGadgetIn264), Row(kGadgetIn265), Row(kGadgetIn266), Row(kGadgetIn267),
    Row(kGadgetIn268), Row(kGadgetIn269), Row(kGadgetIn270), Row(kGadgetIn271), Row(kGadgetIn272), Row(kGadgetIn273),
    Row(kGadgetIn274), Row(kGadgetIn275), Row(kGadgetIn276),
};

// Guild: client to server.
inline constexpr MsgDesc kGuildOut177[] = {177, I4, S(20)};
inline constexpr MsgDesc kGuildOut178[] = {178, I4, S(20)};
inline constexpr MsgDesc kGuildOut179[] = {179, I4, S(32), I1};
// Sixteen raw bytes between two numbers, with no length sent. 181 has the same fields.
inline constexpr MsgDesc kGuildOut180[] = {180, I4, B(16), I1};
inline constexpr MsgDesc kGuildOut181[] = {181, I4, B(16), I1};
inline constexpr MsgDesc kGuildOut182[] = {182, I4, S(20)};
inline constexpr MsgDesc kGuildOut183[] = {183, I4, I2};
inline constexpr MsgDesc kGuildOut184[] = {184, I4, S(20)};
inline constexpr MsgDesc kGuildOut185[] = {185, I4};
inline constexpr MsgDesc kGuildOut186[] = {186, I4};
inline constexpr MsgDesc kGuildOut187[] = {187, I4, S(20)};
inline constexpr MsgDesc kGuildOut188[] = {188, I4, S(256)};
// The I1 comes before the string here and after it in 179, so the two rows cannot share code that
// reads them by position.
inline constexpr MsgDesc kGuildOut189[] = {189, I4, I1, S(32)};
// These ids lie above the party's, though the guild comes before it in kModules. The order of the
// modules does not follow the order of the ids.
inline constexpr MsgSendRow kGuildOutRows[] = {
    Row(kGuildOut177), Row(kGuildOut178), Row(kGuildOut179), Row(kGuildOut180), Row(kGuildOut181), Row(kGuildOut182),
    Row(kGuildOut183), Row(kGuildOut184), Row(kGuildOut185), Row(kGuildOut186), Row(kGuildOut187), Row(kGuildOut188),
    Row(kGuildOut189),
};

// Guild: server to client.
inline constexpr MsgDesc kGuildIn277[] = {277, I2, B(16), I1, I4};
// The block alone: with the id the unpacked record is 20 bytes.
inline constexpr MsgDesc kGuildIn278[] = {278, B(16)};
inline constexpr MsgDesc kGuildIn279[] = {279, I2, B(16), I1};
inline constexpr MsgDesc kGuildIn280[] = {280};
inline constexpr MsgDesc kGuildIn281[] = {281, I2, I1, I1, I4, S(32), S(6), I1, I1, I1, I1, I1, I2, I1};
inline constexpr MsgDesc kGuildIn282[] = {282, I4, I1};
inline constexpr MsgDesc kGuildIn283[] = {283};
inline constexpr MsgDesc kGuildIn284[] = {284, I1};
inline constexpr MsgDesc kGuildIn285[] = {285, I2, I4};
inline constexpr MsgDesc kGuildIn286[] = {286, I4, S(64)};
inline constexpr MsgDesc kGuildIn287[] = {287, I2, B(16), S(32), S(6), I1, I1, I1, I1, I1, I1, I2, I1, I1, I4, I1};
// Agrees with 287 up to the sixth I1, then has one more I1 before the I2 and three more I4 before
// the last field. The fields come to 156 bytes against 140.
inline constexpr MsgDesc kGuildIn288[] = {288, I2, B(16), S(32), S(6), I1, I1, I1, I1, I1, I1, I1, I2, I1, I1, I4, I4, I4, I4, I1};
inline constexpr MsgDesc kGuildIn289[] = {289, I2, I1, I4};
inline constexpr MsgDesc kGuildIn290[] = {290, B(16), S(32), S(6), S(20), I4, I4, I1};
inline constexpr MsgDesc kGuildIn291[] = {291, B(16), I1};
inline constexpr MsgDesc kGuildIn292[] = {292, I2, I4};
inline constexpr MsgDesc kGuildIn293[] = {293, I2, I1};
// Three strings of 40 bytes, one of 128 and five numbers: 120 + 128 + 20 = 268 bytes.
inline constexpr MsgDesc kGuildIn294[] = {294, S(20), S(20), S(20), S(64), I4, I4, I4, I4, I1};
inline constexpr MsgDesc kGuildIn295[] = {295, S(20)};
inline constexpr MsgDesc kGuildIn296[] = {296, S(20)};
inline constexpr MsgDesc kGuildIn297[] = {297, S(20)};
inline constexpr MsgDesc kGuildIn298[] = {298, I4, S(64)};
inline constexpr MsgDesc kGuildIn299[] = {299, I4, I4};
inline constexpr MsgDesc kGuildIn300[] = {300, I1};
inline constexpr MsgDesc kGuildIn301[] = {301, I2};
// The largest record of the guild tables: 512 + 40 = 552 bytes of fields.
inline constexpr MsgDesc kGuildIn302[] = {302, S(256), S(20)};
inline constexpr MsgDesc kGuildIn303[] = {303, I2, I4};
inline constexpr MsgDesc kGuildIn304[] = {304};
inline constexpr MsgDesc kGuildIn305[] = {305, I4, I1};
inline constexpr MsgDesc kGuildIn306[] = {306, I4};
inline constexpr MsgDesc kGuildIn307[] = {307};
// The ids 277 to 307 are complete, so here a row's index is its id less 277. The character and
// item tables do not have this property.
inline constexpr MsgSendRow kGuildInRows[] = {
    Row(kGuildIn277), Row(kGuildIn278), Row(kGuildIn279), Row(kGuildIn280), Row(kGuildIn281), Row(kGuildIn282),
    Row(kGuildIn283), Row(kGuildIn284), Row(kGuildIn285), Row(kGuildIn286), Row(kGuildIn287), Row(kGuildIn288),
    Row(kGuildIn289), Row(kGuildIn290), Row(kGuildIn291), Row(kGuildIn292), Row(kGuildIn293), Row(kGuildIn294),
    Row(kGuildIn295), Row(kGuildIn296), Row(kGuildIn297), Row(kGuildIn298), Row(kGuildIn299), Row(kGuildIn300),
    Row(kGuildIn301), Row(kGuildIn302), Row(kGuildIn303), Row(kGuildIn304), Row(kGuildIn305), Row(kGuildIn306),
    Row(kGuildIn307),
};

// Item: client to server.
inline constexpr MsgDesc kItemOut99[] = {99, I4};
inline constexpr MsgDesc kItemOut100[] = {100, I4, I4, I1};
inline constexpr MsgDesc kItemOut101[] = {101, I4, I1, I2, I1};
inline constexpr MsgDesc kItemOut102[] = {102, I2};
inline constexpr MsgDesc kItemOut103[] = {103, I4};
inline constexpr MsgDesc kItemOut104[] = {104, I4, N4(4), A};
inline constexpr MsgDesc kItemOut105[] = {105, I4, I1};
inline constexpr MsgDesc kItemOut106[] = {106, I4, I4};
inline constexpr MsgDesc kItemOut107[] = {107, I4, I4};
inline constexpr MsgDesc kItemOut108[] = {108, I4, I4};
inline constexpr MsgDesc kItemOut109[] = {109, I4, I4};
inline constexpr MsgDesc kItemOut110[] = {110, I4};
// The one outgoing row with a struct array: up to six elements, each an I1 and an I4. The I1
// before R(6) is sent once.
inline constexpr MsgDesc kItemOut111[] = {111, I1, R(6), I1, I4};
inline constexpr MsgDesc kItemOut112[] = {112, I4, I2, I1};
inline constexpr MsgDesc kItemOut113[] = {113, I2};
inline constexpr MsgDesc kItemOut114[] = {114, I1, I1};
inline constexpr MsgDesc kItemOut115[] = {115, I4, I4, I2, I1};
// 116 has no row, so from here on the index in kItemOutRows is the id less 100.
inline constexpr MsgDesc kItemOut117[] = {117, I2, I4, I4};
inline constexpr MsgDesc kItemOut118[] = {118};
inline constexpr MsgDesc kItemOut119[] = {119};
inline constexpr MsgDesc kItemOut120[] = {120};
inline constexpr MsgDesc kItemOut121[] = {121, I1};
inline constexpr MsgDesc kItemOut122[] = {122, I4, I4};
inline constexpr MsgDesc kItemOut123[] = {123, I4, I2, I1};
inline constexpr MsgDesc kItemOut124[] = {124, I4};
inline constexpr MsgDesc kItemOut125[] = {125, I1, I4};
inline constexpr MsgDesc kItemOut126[] = {126, I2, I4};
inline constexpr MsgDesc kItemOut127[] = {127};
inline constexpr MsgDesc kItemOut128[] = {128};
inline constexpr MsgDesc kItemOut129[] = {129, I1};
inline constexpr MsgDesc kItemOut130[] = {130, I1, I1};
inline constexpr MsgDesc kItemOut131[] = {131, I2};
// One of the two rows with an array of 2-byte elements, up to four of them, 8 bytes. Reading it
// with the element size of an N4 array would double the length and misplace the three I1 behind
// it.
inline constexpr MsgDesc kItemOut132[] = {132, I2, I2, N2(4), A, I1, I1, I1};
inline constexpr MsgDesc kItemOut133[] = {133, I1, I1, I1};
inline constexpr MsgSendRow kItemOutRows[] = {
    Row(kItemOut99), Row(kItemOut100), Row(kItemOut101), Row(kItemOut102), Row(kItemOut103), Row(kItemOut104),
    Row(kItemOut105), Row(kItemOut106), Row(kItemOut107), Row(kItemOut108), Row(kItemOut109), Row(kItemOut110),
    Row(kItemOut111), Row(kItemOut112), Row(kItemOut113), Row(kItemOut114), Row(kItemOut115), Row(kItemOut117),
    Row(kItemOut118), Row(kItemOut119), Row(kItemOut120), Row(kItemOut121), Row(kItemOut122), Row(kItemOut123),
    Row(kItemOut124), Row(kItemOut125), Row(kItemOut126), Row(kItemOut127), Row(kItemOut128), Row(kItemOut129),
    Row(kItemOut130), Row(kItemOut131), Row(kItemOut132), Row(kItemOut133),
};

// Item: server to client.
inline constexpr MsgDesc kItemIn308[] = {308, I4, I2, I4};
inline constexpr MsgDesc kItemIn309[] = {309, I4};
inline constexpr MsgDesc kItemIn310[] = {310, I4, I4};
// Four short strings of 16 bytes each; with the two numbers the fields take 72 bytes.
inline constexpr MsgDesc kItemIn311[] = {311, I4, I1, S(8), S(8), S(8), S(8)};
inline constexpr MsgDesc kItemIn312[] = {312, I4, I4};
inline constexpr MsgDesc kItemIn313[] = {313, I4, S(32)};
inline constexpr MsgDesc kItemIn314[] = {314, I4, I4};
inline constexpr MsgDesc kItemIn315[] = {315, I1, I4};
inline constexpr MsgDesc kItemIn316[] = {316, I4, I2, I1};
inline constexpr MsgDesc kItemIn317[] = {317, I2, I4, I2, I1};
inline constexpr MsgDesc kItemIn318[] = {318, I2, I1, I1, I2, I1, I4};
inline constexpr MsgDesc kItemIn319[] = {319, I2, I4};
inline constexpr MsgDesc kItemIn320[] = {320, I2, I4};
inline constexpr MsgDesc kItemIn321[] = {321, I2};
inline constexpr MsgDesc kItemIn322[] = {322, I2, I2};
inline constexpr MsgDesc kItemIn323[] = {323, I2, I1};
inline constexpr MsgDesc kItemIn324[] = {324, I2};
inline constexpr MsgDesc kItemIn325[] = {325, I2, I1, I2, I1, I4};
inline constexpr MsgDesc kItemIn326[] = {326, I2, I1, I4, I4};
inline constexpr MsgDesc kItemIn327[] = {327, I2, I1};
inline constexpr MsgDesc kItemIn328[] = {328, I2, I2, I1};
// 329 has no row: 328 is at index 20 and this one at 21.
inline constexpr MsgDesc kItemIn330[] = {330, I2, I4, I2, I1};
inline constexpr MsgDesc kItemIn331[] = {331, I2, I1, I1};
inline constexpr MsgDesc kItemIn332[] = {332, I2, I4};
inline constexpr MsgDesc kItemIn333[] = {333, I2, I2};
inline constexpr MsgDesc kItemIn334[] = {334, I2, I4};
inline constexpr MsgDesc kItemIn335[] = {335, I2, I4};
inline constexpr MsgDesc kItemIn336[] = {336, I2, I4};
inline constexpr MsgDesc kItemIn337[] = {337, I2, I4, I4};
inline constexpr MsgDesc kItemIn338[] = {338, I2, I4, I2, I1};
inline constexpr MsgDesc kItemIn339[] = {339, I4, I1, I1};
inline constexpr MsgDesc kItemIn340[] = {340, I4, I4};
inline constexpr MsgDesc kItemIn341[] = {341, I4};
inline constexpr MsgDesc kItemIn342[] = {342, I4, I4, I4, I4};
inline constexpr MsgDesc kItemIn343[] = {343, I1, I1};
inline constexpr MsgDesc kItemIn344[] = {344, I4, I2};
inline constexpr MsgDesc kItemIn345[] = {345, I4, I1};
inline constexpr MsgDesc kItemIn346[] = {346, I4, I4};
// Up to seven elements of seven fields each. An element takes 28 bytes unpacked, so a full message
// holds 196 bytes behind the count.
inline constexpr MsgDesc kItemIn347[] = {347, I2, R(7), I1, I2, I1, I2, I2, I2, I2};
inline constexpr MsgDesc kItemIn348[] = {348, I4, I4};
// 350 has the same nine fields, 36 bytes. 352 and 353 begin with them too, so a change to the
// common part touches four rows.
inline constexpr MsgDesc kItemIn349[] = {349, I4, I4, I1, I1, I2, I2, I1, I4, I4};
inline constexpr MsgDesc kItemIn350[] = {350, I4, I4, I1, I1, I2, I2, I1, I4, I4};
// The fixed part is three numbers, a string of 128 bytes and the struct count, 144 bytes in all;
// each element after it adds one I4.
inline constexpr MsgDesc kItemIn351[] = {351, I4, I4, I4, S(64), R(64), I4};
// The nine fields of 349, then two numbers, a string and a struct array whose element is the last
// I4. Up to the count it takes 44 + 128 + 4 = 176 bytes, and 64 elements add 256 more. 353 is the
// same.
inline constexpr MsgDesc kItemIn352[] = {352, I4, I4, I1, I1, I2, I2, I1, I4, I4, I4, I4, S(64), R(64), I4};
inline constexpr MsgDesc kItemIn353[] = {353, I4, I4, I1, I1, I2, I2, I1, I4, I4, I4, I4, S(64), R(64), I4};
// At most three elements, 12 bytes. 361 has the same fields.
inline constexpr MsgDesc kItemIn354[] = {354, I2, I4, N4(3), A};
inline constexpr MsgDesc kItemIn355[] = {355};
inline constexpr MsgDesc kItemIn356[] = {356};
inline constexpr MsgDesc kItemIn357[] = {357};
inline constexpr MsgDesc kItemIn358[] = {358, I1};
inline constexpr MsgDesc kItemIn359[] = {359, I2, I2};
inline constexpr MsgDesc kItemIn360[] = {360, I1, I4};
inline constexpr MsgDesc kItemIn361[] = {361, I2, I4, N4(3), A};
inline constexpr MsgDesc kItemIn362[] = {362};
inline constexpr MsgDesc kItemIn363[] = {363};
inline constexpr MsgDesc kItemIn364[] = {364, I1};
// 56 rows for the ids 308 to 364, since 329 is left out.
inline constexpr MsgSendRow kItemInRows[] = {
    Row(kItemIn308), Row(kItemIn309), Row(kItemIn310), Row(kItemIn311), Row(kItemIn312), Row(kItemIn313),
    Row(kItemIn314), Row(kItemIn315), Row(kItemIn316), Row(kItemIn317), Row(kItemIn318), Row(kItemIn319),
    Row(kItemIn320), Row(kItemIn321), Row(kItemIn322), Row(kItemIn323), Row(kItemIn324), Row(kItemIn325),
    Row(kItemIn326), Row(kItemIn327), Row(kItemIn328), Row(kItemIn330), Row(kItemIn331), Row(kItemIn332),
    Row(kItemIn333), Row(kItemIn334), Row(kItemIn335), Row(kItemIn336), Row(kItemIn337), Row(kItemIn338),
    Row(kItemIn339), Row(kItemIn340), Row(kItemIn341), Row(kItemIn342), Row(kItemIn343), Row(kItemIn344),
    Row(kItemIn345), Row(kItemIn346), Row(kItemIn347), Row(kItemIn348), Row(kItemIn349), Row(kItemIn350),
    Row(kItemIn351), Row(kItemIn352), Row(kItemIn353), Row(kItemIn354), Row(kItemIn355), Row(kItemIn356),
    Row(kItemIn357), Row(kItemIn358), Row(kItemIn359), Row(kItemIn360), Row(kItemIn361), Row(kItemIn362),
    Row(kItemIn363), Row(kItemIn364),
};

// Mission: client to server.
inline constexpr MsgDesc kMissionOut134[] = {134};
inline constexpr MsgDesc kMissionOut135[] = {135};
inline constexpr MsgDesc kMissionOut136[] = {136};
// A string and a block of 8 bytes behind it, 40 + 8 = 48 bytes where the realm unpacks it.
inline constexpr MsgDesc kMissionOut137[] = {137, S(20), B(8)};
inline constexpr MsgDesc kMissionOut138[] = {138};
inline constexpr MsgDesc kMissionOut139[] = {139, I2, I1};
inline constexpr MsgDesc kMissionOut140[] = {140, I4};
inline constexpr MsgDesc kMissionOut141[] = {141};
inline constexpr MsgDesc kMissionOut142[] = {142, B(16)};
inline constexpr MsgDesc kMissionOut143[] = {143, I1, I1};
// An array of bytes, so its size is the count itself, 112 at most. Unlike a B field it may be
// shorter.
inline constexpr MsgDesc kMissionOut144[] = {144, N1(112), A};
inline constexpr MsgDesc kMissionOut145[] = {145, I2};
inline constexpr MsgDesc kMissionOut146[] = {146, I1};
inline constexpr MsgDesc kMissionOut147[] = {147, I1};
inline constexpr MsgDesc kMissionOut148[] = {148, I4, I2, I1};
inline constexpr MsgSendRow kMissionOutRows[] = {
    Row(kMissionOut134), Row(kMissionOut135), Row(kMissionOut136), Row(kMissionOut137), Row(kMissionOut138),
    Row(kMissionOut139), Row(kMissionOut140), Row(kMissionOut141), Row(kMissionOut142), Row(kMissionOut143),
    Row(kMissionOut144), Row(kMissionOut145), Row(kMissionOut146), Row(kMissionOut147), Row(kMissionOut148),
};

// Mission: server to client.
inline constexpr MsgDesc kMissionIn365[] = {365, I1};
inline constexpr MsgDesc kMissionIn366[] = {366};
inline constexpr MsgDesc kMissionIn367[] = {367};
// 371 repeats these 23 fields in the same order, 92 bytes unpacked. Keep the two alike when one
// changes.
inline constexpr MsgDesc kMissionIn368[] = {368, I4, I1, I4, I4, I4, I4, I4, I4, I1, I1, I1, I1, I1, I2, I2, I2, I2, I2, I4, I1, I1, I4, I1};
inline constexpr MsgDesc kMissionIn369[] = {369, I4};
inline constexpr MsgDesc kMissionIn370[] = {370, I4};
inline constexpr MsgDesc kMissionIn371[] = {371, I4, I1, I4, I4, I4, I4, I4, I4, I1, I1, I1, I1, I1, I2, I2, I2, I2, I2, I4, I1, I1, I4, I1};
// 374 has the same fields; 373 between them stops after the first two.
inline constexpr MsgDesc kMissionIn372[] = {372, I4, I2, I1, S(64)};
inline constexpr MsgDesc kMissionIn373[] = {373, I4, I2};
inline constexpr MsgDesc kMissionIn374[] = {374, I4, I2, I1, S(64)};
inline constexpr MsgDesc kMissionIn375[] = {375, I2, S(64), S(6), I2, I1, I1, I1, I1, I2, I2, I1, I1, I1, I1, I2, I2, I4, I4, I4, I1};
inline constexpr MsgDesc kMissionIn376[] = {376, I4, I2, I1};
inline constexpr MsgDesc kMissionIn377[] = {377, I1};
inline constexpr MsgDesc kMissionIn378[] = {378};
inline constexpr MsgDesc kMissionIn379[] = {379, I1, I1, I1, I1};
inline constexpr MsgDesc kMissionIn380[] = {380, S(20)};
inline constexpr MsgDesc kMissionIn381[] = {381};
inline constexpr MsgDesc kMissionIn382[] = {382, I4};
inline constexpr MsgDesc kMissionIn383[] = {383, S(122), I1, I4, I4};
inline constexpr MsgDesc kMissionIn384[] = {384, I4};
inline constexpr MsgDesc kMissionIn385[] = {385, S(122), I1};
inline constexpr MsgDesc kMissionIn386[] = {386, S(128), I4};
// By GameMsgFieldBytes the fields take 256 + 512 = 768 bytes, though the texts may be short.
inline constexpr MsgDesc kMissionIn387[] = {387, S(128), S(256)};
inline constexpr MsgDesc kMissionIn388[] = {388, S(128), I4};
inline constexpr MsgDesc kMissionIn389[] = {389};
inline constexpr MsgDesc kMissionIn390[] = {390, I4};
// The block, the string and the I2 put the count at offset 4 + 16 + 40 + 4 = 64 and the bytes of
// the array at 68.
inline constexpr MsgDesc kMissionIn391[] = {391, B(16), S(20), I2, N1(1024), A};
inline constexpr MsgDesc kMissionIn392[] = {392};
inline constexpr MsgDesc kMissionIn393[] = {393};
inline constexpr MsgDesc kMissionIn394[] = {394, I4};
inline constexpr MsgDesc kMissionIn395[] = {395, I1};
inline constexpr MsgDesc kMissionIn396[] = {396, I2};
inline constexpr MsgDesc kMissionIn397[] = {397};
inline constexpr MsgDesc kMissionIn398[] = {398, I2, I2, I4};
inline constexpr MsgDesc kMissionIn399[] = {399, I1, I4};
inline constexpr MsgDesc kMissionIn400[] = {400, I2};
// The element of the struct array is a single string of 40 bytes, so eight elements take 320. The
// S(64) before it belongs to the message.
inline constexpr MsgDesc kMissionIn401[] = {401, I2, I1, I1, I1, I4, S(64), R(8), S(20)};
inline constexpr MsgDesc kMissionIn402[] = {402, I2, I1};
inline constexpr MsgDesc kMissionIn403[] = {403, I1};
inline constexpr MsgDesc kMissionIn404[] = {404, I4, F2, I2, I1, I1, B(8)};
inline constexpr MsgDesc kMissionIn405[] = {405, N1(1024), A};
inline constexpr MsgDesc kMissionIn406[] = {406, I1, I2, I4};
inline constexpr MsgDesc kMissionIn407[] = {407, I1};
// These six fields are also the start of 419.
inline constexpr MsgDesc kMissionIn408[] = {408, W5, I2, I1, I4, I1, I1};
inline constexpr MsgDesc kMissionIn409[] = {409, I4, I4};
inline constexpr MsgDesc kMissionIn410[] = {410, I2};
inline constexpr MsgDesc kMissionIn411[] = {411, S(122)};
// Up to two elements of ten fields: nine numbers and a string of 96 bytes, 132 bytes each. The six
// fields before R(2) occur once.
inline constexpr MsgDesc kMissionIn412[] = {412, I4, I2, I2, I1, I1, I1, R(2), I1, I1, I1, I1, I1, I1, I1, I2, I1, S(48)};
inline constexpr MsgDesc kMissionIn413[] = {413};
// The struct count comes directly behind the id; an element is an I2 and an I4, 8 bytes unpacked,
// so 16 of them take 128.
inline constexpr MsgDesc kMissionIn414[] = {414, R(16), I2, I4};
inline constexpr MsgDesc kMissionIn415[] = {415, I1, S(122), S(122), I1, I4, I4, I4, I4};
inline constexpr MsgDesc kMissionIn416[] = {416, I1};
inline constexpr MsgDesc kMissionIn417[] = {417, I1, I1, I4, I4, I4, I4};
inline constexpr MsgDesc kMissionIn418[] = {418, I1, S(122), S(122)};
// The six fields of 408, then those of 404 with a string put in before the block. That gives 24 +
// 24 + 40 + 8 = 96 bytes, and a change to either of those rows has to be weighed here too.
inline constexpr MsgDesc kMissionIn419[] = {419, W5, I2, I1, I4, I1, I1, I4, F2, I2, I1, I1, S(20), B(8)};
inline constexpr MsgDesc kMissionIn420[] = {420, B(24), I4, I1, I2, I1, I4};
// Two strings of 244 bytes with numbers before, between and after them: 12 + 244 + 4 + 244 + 12 =
// 516 bytes.
inline constexpr MsgDesc kMissionIn421[] = {421, I1, I1, I4, S(122), I4, S(122), I4, I1, I1};
inline constexpr MsgDesc kMissionIn422[] = {422, I1};
inline constexpr MsgDesc kMissionIn423[] = {423, I1, I4};
inline constexpr MsgDesc kMissionIn424[] = {424, I1, I4};
inline constexpr MsgDesc kMissionIn425[] = {425, I1};
inline constexpr MsgDesc kMissionIn426[] = {426, I4};
inline constexpr MsgDesc kMissionIn427[] = {427, I2, I4, I4, S(20)};
inline constexpr MsgDesc kMissionIn428[] = {428, I2, I4, I1, I1, I1, S(20)};
inline constexpr MsgDesc kMissionIn429[] = {429, I2, I1, I1, I1, I1, I1, I2, I1, I4, I4, S(32), S(6)};
inline constexpr MsgDesc kMissionIn430[] = {430, S(122)};
inline constexpr MsgDesc kMissionIn431[] = {431, I4};
inline constexpr MsgDesc kMissionIn432[] = {432, I2, I1, I4};
// With 68 rows this is the second longest incoming table, well within the 256 rows
// GameMsgRegisterModule can take.
inline constexpr MsgSendRow kMissionInRows[] = {
    Row(kMissionIn365), Row(kMissionIn366), Row(kMissionIn367), Row(kMissionIn368), Row(kMissionIn369),
    Row(kMissionIn370), Row(kMissionIn371), Row(kMissionIn372), Row(kMissionIn373), Row(kMissionIn374),
    Row(kMissionIn375), Row(kMissionIn376), Row(kMissionIn377), Row(kMissionIn378), Row(kMissionIn379),
    Row(kMissionIn380), Row(kMissionIn381), Row(kMissionIn382), Row(kMissionIn383), Row(kMissionIn384),
    Row(kMissionIn385), Row(kMissionIn386), Row(kMissionIn387), Row(kMissionIn388), Row(kMissionIn389),
    Row(kMissionIn390), Row(kMissionIn391), Row(kMissionIn392), Row(kMissionIn393), Row(kMissionIn394),
    Row(kMissionIn395), Row(kMissionIn396), Row(kMissionIn397), Row(kMissionIn398), Row(kMissionIn399),
    Row(kMissionIn400), Row(kMissionIn401), Row(kMissionIn402), Row(kMissionIn403), Row(kMissionIn404),
    Row(kMissionIn405), Row(kMissionIn406), Row(kMissionIn407), Row(kMissionIn408), Row(kMissionIn409),
    Row(kMissionIn410), Row(kMissionIn411), Row(kMissionIn412), Row(kMissionIn413), Row(kMissionIn414),
    Row(kMissionIn415), Row(kMissionIn416), Row(kMissionIn417), Row(kMissionIn418), Row(kMissionIn419),
    Row(kMissionIn420), Row(kMissionIn421), Row(kMissionIn422), Row(kMissionIn423), Row(kMissionIn424),
    Row(kMissionIn425), Row(kMissionIn426), Row(kMissionIn427), Row(kMissionIn428), Row(kMissionIn429),
    Row(kMissionIn430), Row(kMissionIn431), Row(kMissionIn432),
};

// Party: client to server.
inline constexpr MsgDesc kPartyOut150[] = {150};
inline constexpr MsgDesc kPartyOut151[] = {151};
inline constexpr MsgDesc kPartyOut152[] = {152};
inline constexpr MsgDesc kPartyOut153[] = {153, I1};
inline constexpr MsgDesc kPartyOut154[] = {154, I2};
inline constexpr MsgDesc kPartyOut155[] = {155, I2};
inline constexpr MsgDesc kPartyOut156[] = {156, I2};
inline constexpr MsgDesc kPartyOut157[] = {157, I2};
inline constexpr MsgDesc kPartyOut158[] = {158, I2};
inline constexpr MsgDesc kPartyOut159[] = {159, S(20)};
inline constexpr MsgDesc kPartyOut160[] = {160};
inline constexpr MsgDesc kPartyOut161[] = {161};
inline constexpr MsgDesc kPartyOut162[] = {162, I1, S(64)};
inline constexpr MsgDesc kPartyOut163[] = {163, I1};
inline constexpr MsgDesc kPartyOut164[] = {164, I2, I4, I1};
inline constexpr MsgDesc kPartyOut165[] = {165};
inline constexpr MsgDesc kPartyOut166[] = {166, I2};
inline constexpr MsgDesc kPartyOut167[] = {167, I2};
inline constexpr MsgDesc kPartyOut168[] = {168, I1, S(32), I2};
inline constexpr MsgDesc kPartyOut169[] = {169};
inline constexpr MsgDesc kPartyOut170[] = {170, I2};
inline constexpr MsgDesc kPartyOut171[] = {171, I2};
inline constexpr MsgDesc kPartyOut172[] = {172, I1};
inline constexpr MsgDesc kPartyOut173[] = {173, I1};
// The block has 16 bytes like those in the guild rows, followed by one number.
inline constexpr MsgDesc kPartyOut174[] = {174, B(16), I1};
inline constexpr MsgDesc kPartyOut175[] = {175, I2, I1, I2, I1, I1};
inline constexpr MsgDesc kPartyOut176[] = {176, I1};
// Starts at 150; 149 is not used by a row of the mission or the party.
inline constexpr MsgSendRow kPartyOutRows[] = {
    Row(kPartyOut150), Row(kPartyOut151), Row(kPartyOut152), Row(kPartyOut153), Row(kPartyOut154), Row(kPartyOut155),
    Row(kPartyOut156), Row(kPartyOut157), Row(kPartyOut158), Row(kPartyOut159), Row(kPartyOut160), Row(kPartyOut161),
    Row(kPartyOut162), Row(kPartyOut163), Row(kPartyOut164), Row(kPartyOut165), Row(kPartyOut166), Row(kPartyOut167),
    Row(kPartyOut168), Row(kPartyOut169), Row(kPartyOut170), Row(kPartyOut171), Row(kPartyOut172), Row(kPartyOut173),
    Row(kPartyOut174), Row(kPartyOut175), Row(kPartyOut176),
};

// Party: server to client.
inline constexpr MsgDesc kPartyIn433[] = {433, I2, I1};
// 436 has the same fields, 84 bytes; 435 between them has none.
inline constexpr MsgDesc kPartyIn434[] = {434, I1, I1, S(32), I4, I1, I4};
inline constexpr MsgDesc kPartyIn435[] = {435};
inline constexpr MsgDesc kPartyIn436[] = {436, I1, I1, S(32), I4, I1, I4};
inline constexpr MsgDesc kPartyIn437[] = {437};
inline constexpr MsgDesc kPartyIn438[] = {438, I1};
inline constexpr MsgDesc kPartyIn439[] = {439, I1};
inline constexpr MsgDesc kPartyIn440[] = {440};
inline constexpr MsgDesc kPartyIn441[] = {441};
inline constexpr MsgDesc kPartyIn442[] = {442, I2, I1, S(122)};
inline constexpr MsgDesc kPartyIn443[] = {443, I1};
inline constexpr MsgDesc kPartyIn444[] = {444, I4};
inline constexpr MsgDesc kPartyIn445[] = {445, I1};
inline constexpr MsgDesc kPartyIn446[] = {446, I2, I2, S(20), I1, I1};
inline constexpr MsgDesc kPartyIn447[] = {447, I2, I2};
inline constexpr MsgDesc kPartyIn448[] = {448, I2};
inline constexpr MsgDesc kPartyIn449[] = {449, I2, I2, I2, I1, I1};
inline constexpr MsgDesc kPartyIn450[] = {450, I2, I2, I2};
inline constexpr MsgDesc kPartyIn451[] = {451, I2};
inline constexpr MsgDesc kPartyIn452[] = {452, I2};
inline constexpr MsgDesc kPartyIn453[] = {453, I2};
inline constexpr MsgDesc kPartyIn454[] = {454, I2};
inline constexpr MsgDesc kPartyIn455[] = {455, I2};
inline constexpr MsgDesc kPartyIn456[] = {456, I2};
inline constexpr MsgDesc kPartyIn457[] = {457, I1};
inline constexpr MsgDesc kPartyIn458[] = {458, I2, I2, I1};
inline constexpr MsgDesc kPartyIn459[] = {459, I2, I2};
inline constexpr MsgDesc kPartyIn460[] = {460, I2, I2};
inline constexpr MsgDesc kPartyIn461[] = {461, I2, I2};
inline constexpr MsgDesc kPartyIn462[] = {462, I2, I2};
inline constexpr MsgDesc kPartyIn463[] = {463, I2, I2};
inline constexpr MsgDesc kPartyIn464[] = {464, I2, I2, I1};
inline constexpr MsgDesc kPartyIn465[] = {465, I2};
inline constexpr MsgDesc kPartyIn466[] = {466, I2};
inline constexpr MsgDesc kPartyIn467[] = {467, S(122)};
inline constexpr MsgDesc kPartyIn468[] = {468};
inline constexpr MsgDesc kPartyIn469[] = {469, I1};
// The one row with both a counted array and a struct array. The first holds up to 16 elements of 2
// bytes, 32 bytes; the second up to 16 elements of three I4, 192 bytes. Its two counts are
// separate, and the struct array has to stay last because it takes in the fields behind it.
inline constexpr MsgDesc kPartyIn470[] = {470, N2(16), A, R(16), I4, I4, I4};
inline constexpr MsgDesc kPartyIn471[] = {471};
inline constexpr MsgDesc kPartyIn472[] = {472, I1, I1, S(122)};
inline constexpr MsgDesc kPartyIn473[] = {473, I2, I1};
inline constexpr MsgDesc kPartyIn474[] = {474, I2, I2};
inline constexpr MsgDesc kPartyIn475[] = {475, I2, I2};
// Eleven numbers and two strings: 44 + 64 + 40 = 148 bytes of fields.
inline constexpr MsgDesc kPartyIn476[] = {476, I2, I2, I1, I1, I1, I1, I1, S(32), S(20), I1, I1, I1, I4};
inline constexpr MsgDesc kPartyIn477[] = {477, I2};
inline constexpr MsgDesc kPartyIn478[] = {478, I2};
inline constexpr MsgDesc kPartyIn479[] = {479, I2, I1, I1};
inline constexpr MsgDesc kPartyIn480[] = {480, I2, I1, I1};
inline constexpr MsgDesc kPartyIn481[] = {481, I1};
inline constexpr MsgDesc kPartyIn482[] = {482, S(122)};
inline constexpr MsgDesc kPartyIn483[] = {483, I1};
inline constexpr MsgDesc kPartyIn484[] = {484, I1};
// Ends at 484, the highest incoming id of these tables. It is below the 1024 ids for which
// GameMsgAcceptNotBuilt can log.
inline constexpr MsgSendRow kPartyInRows[] = {
    Row(kPartyIn433), Row(kPartyIn434), Row(kPartyIn435), Row(kPartyIn436), Row(kPartyIn437), Row(kPartyIn438),
    Row(kPartyIn439), Row(kPartyIn440), Row(kPartyIn441), Row(kPartyIn442), Row(kPartyIn443), Row(kPartyIn444),
    Row(kPartyIn445), Row(kPartyIn446), Row(kPartyIn447), Row(kPartyIn448), Row(kPartyIn449), Row(kPartyIn450),
    Row(kPartyIn451), Row(kPartyIn452), Row(kPartyIn453), Row(kPartyIn454), Row(kPartyIn455), Row(kPartyIn456),
    Row(kPartyIn457), Row(kPartyIn458), Row(kPartyIn459), Row(kPartyIn460), Row(kPartyIn461), Row(kPartyIn462),
    Row(kPartyIn463), Row(kPartyIn464), Row(kPartyIn465), Row(kPartyIn466), Row(kPartyIn467), Row(kPartyIn468),
    Row(kPartyIn469), Row(kPartyIn470), Row(kPartyIn471), Row(kPartyIn472), Row(kPartyIn473), Row(kPartyIn474),
    Row(kPartyIn475), Row(kPartyIn476), Row(kPartyIn477), Row(kPartyIn478), Row(kPartyIn479), Row(kPartyIn480),
    Row(kPartyIn481), Row(kPartyIn482), Row(kPartyIn483), Row(kPartyIn484),
};

// Trade: client to server.
inline constexpr MsgDesc kTradeOut0[] = {0, I4};
inline constexpr MsgDesc kTradeOut1[] = {1};
inline constexpr MsgDesc kTradeOut2[] = {2, I4, I1};
inline constexpr MsgDesc kTradeOut3[] = {3, I4};
inline constexpr MsgDesc kTradeOut4[] = {4};
inline constexpr MsgDesc kTradeOut5[] = {5, I4, I1};
inline constexpr MsgDesc kTradeOut6[] = {6};
inline constexpr MsgDesc kTradeOut7[] = {7};
// The ids start at 0, so 0 is a real message and cannot serve as a mark for none.
inline constexpr MsgSendRow kTradeOutRows[] = {
    Row(kTradeOut0), Row(kTradeOut1), Row(kTradeOut2), Row(kTradeOut3), Row(kTradeOut4), Row(kTradeOut5),
    Row(kTradeOut6), Row(kTradeOut7),
};

// Trade: server to client.
inline constexpr MsgDesc kTradeIn0[] = {0, I4};
inline constexpr MsgDesc kTradeIn1[] = {1, I1};
inline constexpr MsgDesc kTradeIn2[] = {2, I1, I4};
inline constexpr MsgDesc kTradeIn3[] = {3, I4};
// Has the fields of the outgoing 2 and 5 but not their number; the trade's two directions overlap
// from 0 to 7 without matching in shape.
inline constexpr MsgDesc kTradeIn4[] = {4, I4, I1};
inline constexpr MsgDesc kTradeIn5[] = {5, I4};
inline constexpr MsgDesc kTradeIn6[] = {6};
inline constexpr MsgDesc kTradeIn7[] = {7};
inline constexpr MsgDesc kTradeIn8[] = {8};
inline constexpr MsgDesc kTradeIn9[] = {9};
// Ten rows against eight outgoing ones: 8 and 9 exist in this direction alone.
inline constexpr MsgSendRow kTradeInRows[] = {
    Row(kTradeIn0), Row(kTradeIn1), Row(kTradeIn2), Row(kTradeIn3), Row(kTradeIn4), Row(kTradeIn5), Row(kTradeIn6),
    Row(kTradeIn7), Row(kTradeIn8), Row(kTradeIn9),
};

// The modules and their property slots, in registration order.
struct Module {
  const char*       name;
  // Not the index in kModules: the slots start at 10 and leave gaps. GameMsgRegisterModule takes
  // the index and does not read this field.
  uint32_t          slot;
  // Seen from the client, as is the incoming table below; the loopback realm registers the two the
  // other way round. Null when the count is 0, as for the account and the gadget.
  const MsgSendRow* out;
  uint32_t          outCount;
  // Send rows, although the client receives these messages: the realm sends with them, and
  // GameMsgRegisterModule adds the handler that a receive row needs.
  const MsgSendRow* in;
  uint32_t          inCount;
};
// The values are the indexes of kModules. An unscoped enum with a fixed uint32_t type can be
// passed to GameMsgRegisterModule without a cast.
enum : uint32_t {
  MODULE_ACCOUNT = 0,
  MODULE_CHARACTER = 1,
  MODULE_CINEMATIC = 2,
  MODULE_GADGET = 3,
  MODULE_GUILD = 4,
  MODULE_ITEM = 5,
  MODULE_MISSION = 6,
  MODULE_PARTY = 7,
  MODULE_TRADE = 8,
  // Serves as the size of kModules and as the upper bound GameMsgRegisterModule asserts, so it has
  // to grow with each new module.
  MODULE_COUNT = 9,
};
// The entries must stand in the order of the MODULE_ values, since nothing compares the names with
// them; two exchanged entries would register each other's messages. One entry too many does not
// build, but one too few leaves a zeroed entry with a null name and no rows.
inline constexpr Module kModules[MODULE_COUNT] = {
    {"account", 10, nullptr, 0, kAccountInRows, (uint32_t)std::size(kAccountInRows)},
    {"character", 11, kCharOutRows, (uint32_t)std::size(kCharOutRows), kCharInRows, (uint32_t)std::size(kCharInRows)},
    {"cinematic", 12, kCinematicOutRows, (uint32_t)std::size(kCinematicOutRows), kCinematicInRows, (uint32_t)std::size(kCinematicInRows)},
    {"gadget", 14, nullptr, 0, kGadgetInRows, (uint32_t)std::size(kGadgetInRows)},
    {"guild", 15, kGuildOutRows, (uint32_t)std::size(kGuildOutRows), kGuildInRows, (uint32_t)std::size(kGuildInRows)},
    {"item", 16, kItemOutRows, (uint32_t)std::size(kItemOutRows), kItemInRows, (uint32_t)std::size(kItemInRows)},
    {"mission", 17, kMissionOutRows, (uint32_t)std::size(kMissionOutRows), kMissionInRows, (uint32_t)std::size(kMissionInRows)},
    {"party", 19, kPartyOutRows, (uint32_t)std::size(kPartyOutRows), kPartyInRows, (uint32_t)std::size(kPartyInRows)},
    {"trade", 22, kTradeOutRows, (uint32_t)std::size(kTradeOutRows), kTradeInRows, (uint32_t)std::size(kTradeInRows)},
};

}  // namespace gamemsgdesc
