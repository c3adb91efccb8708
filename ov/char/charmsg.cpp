// Incoming character messages: each calls one operation of the character
// client with its fields, some rearranged (positions, records, pairs).
#include "ov/char/charmsg.h"

#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charvalue.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;

// Ids outside kFirstIn to kLastIn are turned away before the offset table is indexed. Column 0 of
// the table stands for the id and stays 0, so field numbers run from 1 to kMaxFields.
constexpr uint32_t kFirstIn = 48, kLastIn = 252, kMaxFields = 24;

// Field offsets of the incoming character messages, by id.
uint16_t s_offsets[kLastIn + 1][kMaxFields + 1];


// Walks each descriptor row once and stores where its fields lie in the unpacked message. The
// offsets come from the descriptors alone, so they hold for every message of that id, however many
// array elements it brings. An id in kCharInRows picks a table row directly and so must not exceed
// kLastIn.
void ComputeOffsets() {
  for (uint32_t r = 0; r < std::size(kCharInRows); ++r) {
    const MsgSendRow& row = kCharInRows[r];
    const uint32_t    id  = row.desc[0];
    // The id takes the first 4 bytes, so field 1 starts at offset 4.
    uint32_t          offset = 4, arrayBytes = 0;
    for (uint32_t f = 1; f < row.count && f <= kMaxFields; ++f) {
      s_offsets[id][f] = (uint16_t)offset;
      const MsgDesc field = row.desc[f];
      // The count field describes the array after it: its declared maximum shifted by the index
      // bits is the space to reserve. A count of 8 with an index of 2 makes 32 bytes, and the
      // fields behind the array start after all of them.
      if (MSG_FIELD_TYPE_GET(field) == MSG_FIELD_ARRAY_COUNT)
        arrayBytes = MSG_FIELD_COUNT_GET(field) << MSG_FIELD_INDEX_GET(field);
      offset += GameMsgFieldBytes(field, arrayBytes);
      if (MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRUCT)
        break;  // the elements follow the count
    }
  }
}

// A view of one unpacked message: it owns nothing and is valid only as long as the message buffer.
// The id selects the row of s_offsets, so ComputeOffsets must have run first. A field number
// without a stored offset would read the id at offset 0, which is why the numbers used in the
// switch must match the descriptor rows.
struct Fields {
  const uint8_t* msg;
  uint32_t       id;
  // Reads through memcpy, so the field needs no particular alignment.
  uint32_t       U(uint32_t field) const {
    uint32_t v;
    memcpy(&v, msg + s_offsets[id][field], 4);
    return v;
  }
  const void* P(uint32_t field) const { return msg + s_offsets[id][field]; }
  // Array data: 4-byte elements sit at 4-byte offsets of the unpack area.
  const uint32_t* W(uint32_t field) const { return reinterpret_cast<const uint32_t*>(P(field)); }
  const uint8_t*  B(uint32_t field) const { return static_cast<const uint8_t*>(P(field)); }
  // A 32-bit field that carries a float.
  float F(uint32_t field) const {
    // The bits are copied as they are; there is no conversion from an integer value.
    float v;
    memcpy(&v, P(field), 4);
    return v;
  }
  // Copies three floats for a VECTOR3 field and two for other types. In the second case out[2] is
  // left as it was, so the receiver must not rely on it.
  const float* Fv(uint32_t field, float* out) const {
    memcpy(out, P(field), MSG_FIELD_TYPE_GET(Desc(field)) == MSG_FIELD_VECTOR3 ? 12 : 8);
    return out;
  }
  // A position: the f2 field (x, y) and the plane in the field after it.
  PathPoint Pos(uint32_t field) const {
    // A position uses up two field numbers: after Pos(2) the next free field is 4. The message
    // carries no trapezoid, so it is set to 0.
    PathPoint p;
    memcpy(&p.x, P(field), 4);
    memcpy(&p.y, B(field) + 4, 4);
    p.map     = U(field + 1);
    p.trapezoid = 0;
    return p;
  }
  // The text of a string field into a wide buffer of 256 + 1 characters.
  const wchar_t* T(uint32_t field, wchar_t* out) const {
    // The limit comes from the field's descriptor. If no descriptor is found the limit is 0 and
    // the text comes out empty.
    CharMsgText(P(field), MSG_FIELD_COUNT_GET(Desc(field)), out);
    return out;
  }
  // Searches the rows in order on each call. Just T and Fv need it, since the other readers work
  // from the stored offset alone. An unknown id or a field past the row's end gives 0.
  MsgDesc Desc(uint32_t field) const {
    for (const MsgSendRow& row : kCharInRows)
      if (row.desc[0] == id)
        return field < row.count ? row.desc[field] : 0;
    return 0;
  }
};

// Consecutive 32-bit fields as one record.
const uint32_t* Words(uint32_t* out, const Fields& f, uint32_t first, uint32_t count) {
  // Works only where the fields are 4 bytes each and lie back to back; a string or an array in
  // between would break the record. Words(w, f, 2, 9) takes fields 2 to 10 as 36 bytes.
  memcpy(out, f.P(first), count * 4);
  return out;
}
// The first `count` words (at most `max`), the rest of the `max` words 0.
const uint32_t* Copy(uint32_t* out, const uint32_t* words, uint32_t count, uint32_t max) {
  // The cut keeps both the copy and the size of the cleared rest in range. With count 5 and max 8,
  // 20 bytes are copied and 12 cleared; with count 10, 8 words are copied and none cleared.
  if (count > max)
    count = max;
  memcpy(out, words, count * 4);
  memset(out + count, 0, (max - count) * 4);
  return out;
}
// Knot words of two signed 16-bit coordinates (low x, high y) as pairs.
const int32_t* Knots(int32_t* out, const uint32_t* words, uint32_t count) {
  // The casts to int16_t restore the sign of each half: 0xFFFE0003 becomes x = 3, y = -2. Each
  // word yields two values, so the output needs room for twice the count.
  for (uint32_t i = 0; i < count; ++i) {
    out[2 * i]     = (int16_t)(words[i] & 0xFFFF);
    out[2 * i + 1] = (int16_t)(words[i] >> 16);
  }
  return out;
}

// Message 119's elements {i2, i1, i4, i4, i1} as 30-word records; the words
// that the message does not carry are 0.
uint32_t RecordList(const Fields& f, uint32_t* records) {
  // Field 2 begins with the element count, and the elements follow it directly. The cap of 32
  // matches the record buffer that CharMsgDispatch passes in.
  uint32_t count = f.U(2);
  if (count > 32)
    count = 32;
  const uint8_t* element = f.B(2) + 4;
  // Just the records about to be filled are cleared, 120 bytes each; what lies behind them may be
  // left from an earlier message, so readers must go by the returned count.
  memset(records, 0, count * 30 * 4);
  // An element is 20 bytes here because its five values take 4 bytes each in the unpacked form,
  // even those declared as one or two bytes.
  for (uint32_t i = 0; i < count; ++i, element += 20) {
    uint32_t v[5];
    memcpy(v, element, 20);
    uint32_t* r = records + 30 * i;
    r[0]        = v[0];
    r[2]        = 20;
    r[3]        = v[1];
    r[5]        = v[2];
    r[6]        = v[3];
    // The last value is used as a flag: any nonzero value is stored as 2.
    r[8]        = v[4] ? 2 : 0;
  }
  return count;
}

}  // namespace

// The same walk as ComputeOffsets, but for a descriptor given by the caller and without the stop
// at a struct field. A result of 0 means that the index is 0 or not below count; real fields start
// at 4, so the two cannot be confused.
uint32_t CharMsgFieldOffset(const uint32_t* desc, uint32_t count, uint32_t index) {
  uint32_t offset = 4, arrayBytes = 0;
  for (uint32_t f = 1; f < count; ++f) {
    if (f == index)
      return offset;
    if (MSG_FIELD_TYPE_GET(desc[f]) == MSG_FIELD_ARRAY_COUNT)
      arrayBytes = MSG_FIELD_COUNT_GET(desc[f]) << MSG_FIELD_INDEX_GET(desc[f]);
    offset += GameMsgFieldBytes(desc[f], arrayBytes);
  }
  return 0;
}

// Puts each 16-bit unit together from two bytes, low byte first, so neither the alignment of the
// source nor the width of wchar_t matters. The text ends at a zero unit or after maxUnits - 1
// characters, and a terminator is always written: the output needs maxUnits elements, and at least
// one when maxUnits is 0, which gives an empty text.
void CharMsgText(const void* units, uint32_t maxUnits, wchar_t* out) {
  const uint8_t* p = static_cast<const uint8_t*>(units);
  uint32_t       i = 0;
  for (; i + 1 < maxUnits; ++i) {
    const wchar_t c = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!c)
      break;
    out[i] = c;
  }
  out[i] = 0;
}

// Reads the id from the first word, brings the fields into the shape the operation takes and makes
// one call. The result is 1 on every path, also for ids that are out of range or have no case, so
// it does not tell whether a message was acted on.
uint32_t CharMsgDispatch(const void* msg, void*) {
  Fields f;
  f.msg = static_cast<const uint8_t*>(msg);
  memcpy(&f.id, msg, 4);
  if (f.id < kFirstIn || f.id > kLastIn)
    return 1;
  // Scratch space for the arguments of one call. A call with several texts or records needs a
  // separate buffer for each, as they must all hold their values at the same time. The buffers end
  // with this function, so pointers into them, like those into the message, do not outlive the
  // dispatch.
  wchar_t  text[3][257];
  float    fl[2][3];
  uint32_t w[16], w2[16], w3[16];
  int32_t  k[32];
  static const uint32_t kZero5[5] = {};
  // Static and therefore shared by all calls: the next message 119 overwrites the records.
  static uint32_t       records119[32 * 30];
  uint32_t              n58 = 0, n119 = 0;
  // With 10 words n58 is 3: the arrays start at words 0, 3 and 6, and word 9 is left out.
  if (f.id == 58)
    n58 = f.U(2) / 3;  // three arrays of n words; the rest is ignored
  else if (f.id == 119)
    n119 = RecordList(f, records119);
  switch (f.id) {
    case 48: {
      const uint32_t values[6] = {f.U(2), f.U(3), f.U(4), f.U(5), f.U(6), f.U(7)};
      CharCliOnAccountName(f.T(1, text[0]), values);
      break;
    }
    case 49: CharCliOnAccountNameChange(f.T(1, text[0])); break;
    case 50: {
      const uint32_t values[6] = {f.U(1), f.U(2), f.U(3), f.U(4), f.U(5), f.U(6)};
      CharCliOnAccountValues(values);
      break;
    }
    case 85: {
      // The message has no value for word 6, so it is passed as 0 and field 8 moves on to word 7.
      const uint32_t words[8] = {f.U(2), f.U(3), f.U(4), f.U(5), f.U(6), f.U(7), 0, f.U(8)};
      CharCliOnMonsterClass(f.U(1), words, f.T(9, text[0]));
      break;
    }
    case 86: {
      // The message layer bounds the count at 8.
      uint32_t ids[8] = {};
      // Limits the copy to the size of ids; entries past the count stay 0.
      const uint32_t count = f.U(2) < 8 ? f.U(2) : 8;
      memcpy(ids, f.P(3), count * 4);
      CharCliOnMonsterClassComposites(f.U(1), count, ids);
      break;
    }
    case 87: CharCliOnPlayerInfo(f.U(1), f.T(2, text[0])); break;
    case 88: {
      // The player's appearance is the packed appearance word of the class
      // data (word 2, which the views read) and stays in word 3 as well,
      // whose sex slot picks the text style of the player's chat lines.
      uint32_t words[8] = {};
      words[2] = f.U(3);
      words[3] = f.U(3);
      words[4] = f.U(5);
      // Slot 3 is bits 20 to 23 of the appearance, so 0x00700000 gives 7. Fields 4 and 5 change
      // places on the way: field 5 goes to word 4 and field 4 to word 6. Words 0, 1 and 7 stay 0.
      words[5] = CharDataAppearanceUnpack(3, f.U(3));
      words[6] = f.U(4);
      CharCliOnPlayer(f.U(1), f.U(2), words, f.T(7, text[0]));
      break;
    }
    case 89: CharCliOnPlayerRemove(f.U(1)); break;
    case 90: CharCliOnClientFlags(f.U(1)); break;
    case 153: CharCliOnAgentPackedAppearance(f.U(1), f.U(2)); break;
    case 154: CharCliOnAgentName(f.U(1), f.T(2, text[0])); break;
    case 173: CharCliOnAgentDisplayClass(f.U(1), f.U(2)); break;
    case 174: CharCliOnControlledName(f.T(1, text[0])); break;
    case 175: CharCliOnPlayerAux(f.U(1), f.U(2)); break;
    case 176: CharCliOnPlayerObserve(f.U(1), f.U(2)); break;
    case 243: CharCliOnPlayerValue(f.U(1), f.U(2)); break;
    case 51: CharCliOnAccountNotice(f.T(1, text[0])); break;
    case 52: CharCliOnPartyNotice(f.U(1), f.U(2)); break;
    case 53: CharCliOnAgentMotion(f.U(1), f.F(2), f.F(3)); break;
    case 54: CharCliOnAttribAck(f.U(1), f.U(2)); break;
    case 55: CharCliOnAttribCreate(f.U(1), f.U(2), f.U(3)); break;
    case 56: CharCliOnAttribPointsAvail(f.U(1), f.U(2)); break;
    case 57: CharCliOnAttribPointsTotal(f.U(1), f.U(2)); break;
    case 58: CharCliOnAttribSetAll(f.U(1), n58, f.W(3), f.W(3) + n58, f.W(3) + 2 * n58); break;
    case 59: CharCliOnAttribSetOne(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 60: CharCliOnNotice60(f.T(1, text[0]), f.T(2, text[1]), f.U(3), f.U(4)); break;
    case 61: CharCliOnAgentDropped(f.U(1)); break;
    case 62: CharCliOnBuffSourceAdd(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5)); break;
    case 63: CharCliOnBuffSourceRemove(f.U(1), f.U(2)); break;
    case 64: CharCliOnBuffTargetAdd(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5)); break;
    case 65: CharCliOnBuffTargetAddTimed(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5)); break;
    case 66: CharCliOnBuffTargetExtend(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 67: CharCliOnBuffTargetRemove(f.U(1), f.U(2)); break;
    case 68: CharCliOnNotice68(f.U(1), f.U(2)); break;
    case 69: CharCliOnNotice69(f.U(1), f.U(2), f.U(3)); break;
    case 70: CharCliOnNotice70(f.F(1), f.F(2), f.Pos(3)); break;
    case 71: CharCliOnAgentNotice71(f.U(1), f.U(2)); break;
    // The position covers fields 2 and 3, so the numbers go on at 4. This call uses all three text
    // buffers.
    case 72: CharCliOnQuestUpdate(f.U(1), f.Pos(2), f.U(4), f.U(5), f.T(6, text[0]), f.T(7, text[1]), f.T(8, text[2]), f.U(9)); break;
    case 73: CharCliOnQuestFinished(f.U(1)); break;
    // The count is in 4-byte elements and is passed multiplied by 4, so 3 elements become 12.
    // Cases 147, 210 and 249 do the same, while others such as 137 and 190 pass the count as it
    // is.
    case 74: CharCliOnFinishedQuests(4 * f.U(1), f.W(2)); break;
    case 75: CharCliOnQuestTexts(f.U(1), f.T(2, text[0]), f.T(3, text[1])); break;
    case 76: CharCliOnQuestMarkerMoved(f.U(1), f.Pos(2), f.U(4)); break;
    case 77: CharCliOnQuestNotice(f.U(1), f.U(2), f.U(3)); break;
    case 79: CharCliOnQuestAdd(f.U(1), f.U(2), f.T(3, text[0]), f.T(4, text[1]), f.T(5, text[2]), f.U(6)); break;
    case 80: CharCliOnQuestMarker(f.U(1), f.Pos(2), f.U(4)); break;
    case 81: CharCliOnQuestRemove(f.U(1)); break;
    case 82: CharCliOnQuestActivate(f.U(1), f.Pos(2), f.U(4)); break;
    case 83: CharCliOnQuestText2(f.U(1), f.T(2, text[0])); break;
    case 91: CharCliOnControlledNotice(f.U(1), f.U(2), f.U(3)); break;
    case 92: CharCliChatAppend(f.T(1, text[0])); break;
    case 93: CharCliChatLocal(f.U(1), f.U(2)); break;
    case 94: CharCliChatNamed(f.U(1), f.T(3, text[0]), f.U(2)); break;
    case 95: CharCliChatWhisper(f.T(2, text[0]), f.T(3, text[1]), f.U(1)); break;
    case 96: CharCliChatPlayer(f.U(1), f.U(2)); break;
    case 97: CharCliOnAiMode(f.U(1), f.U(2)); break;
    case 98: CharCliOnTargetAgent(f.U(1), f.U(2)); break;
    case 99: CharCliOnHotKeyFlag(f.U(1), f.U(2), f.U(3)); break;
    case 100: CharCliOnHotKeyFlags(f.U(1), f.U(2)); break;
    case 101: CharCliOnHeroMovePoint(f.U(1), f.Pos(2)); break;
    case 102: CharCliOnServerPosition(f.Pos(1)); break;
    case 103: CharCliOnHotKeyActive(f.U(1), f.U(2), f.U(3)); break;
    case 104: CharCliOnHotKeyInactive(f.U(1)); break;
    case 105: CharCliOnRequestFile(f.U(1)); break;
    case 106: CharCliOnRating(f.U(1), f.U(2)); break;
    case 107: CharCliOnNotice107(f.U(1), f.U(2), f.U(3)); break;
    case 108: CharCliOnEquipment2(f.U(1), Words(w, f, 2, 2)); break;
    case 109: CharCliOnEquipment9(f.U(1), Words(w, f, 2, 9)); break;
    case 110: CharCliOnEquipmentSlot(f.U(1), f.U(2), f.U(3)); break;
    case 111: CharCliOnValue111(f.U(1)); break;
    case 112: CharCliOnHenchman(f.U(1)); break;
    case 113: CharCliOnHeroActivate(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    // The short form of message 115: both five-word records are passed as zeros and there is no
    // text, so the receiver has to accept a null pointer here.
    case 114: CharCliOnHeroDataAdd(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5), f.U(6), f.U(7), f.U(8), kZero5, kZero5, 0, nullptr); break;
    case 115: CharCliOnHeroDataAdd(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5), f.U(6), f.U(7), f.U(8), Words(w, f, 9, 5), Words(w2, f, 14, 5), f.U(19), f.T(20, text[0])); break;
    case 116: CharCliOnHeroDeactivate(f.U(1)); break;
    case 117: CharCliOnHeroDisable(f.U(1)); break;
    case 118: CharCliOnHeroEnable(f.U(1)); break;
    case 119: CharCliOnRecordList(f.U(1), n119, records119); break;
    case 120: CharCliOnHeroValue(f.U(1), f.U(2)); break;
    case 121: CharCliOnHint(f.U(1), f.T(2, text[0]), f.U(3), f.U(4), f.U(5)); break;
    case 122: CharCliOnHintRemove(f.U(1)); break;
    case 123: CharCliOnValue123(f.U(1)); break;
    case 124: CharCliOnValue124(f.U(1)); break;
    case 125: CharCliOnDialogOffer(CharCliDialogOfferRec{f.U(1), f.T(2, text[0]), f.U(3), f.U(4)}); break;
    case 127: CharCliDialogAppend(f.T(1, text[0])); break;
    case 128: CharCliOnDialogText(f.U(1)); break;
    case 129: CharCliOnSkillOffer(f.U(1), f.U(2)); break;
    case 130: CharCliOnDialogState(Words(w, f, 1, 3)); break;
    case 131:
    case 214: CharCliOnAccumValues(f.U(1), f.W(2)); break;
    case 132: CharCliOnAccumDone(f.U(1)); break;
    case 133: CharCliOnAccumPairsDone(f.U(1)); break;
    // Fields 4 to 18 are three records of five words each, one per scratch buffer.
    case 134: CharCliOnPreviewModel(f.U(1), f.U(2), f.U(3), Words(w, f, 4, 5), Words(w2, f, 9, 5), Words(w3, f, 14, 5)); break;
    case 135: CharCliOnPreviewClear(f.U(1)); break;
    case 136: CharCliOnPreviewPlace(f.U(1), f.Fv(2, fl[0]), f.Fv(3, fl[1])); break;
    case 137: CharCliOnMapBitsData(f.U(1), f.W(2)); break;
    case 138: CharCliOnMapBitsStart(Words(w, f, 1, 2), f.U(3)); break;
    case 139: CharCliOnMapExplore(Words(w, f, 1, 2)); break;
    case 140: CharCliOnMarkerSet(f.U(1), f.Pos(2), f.U(4), f.U(5), f.U(6), f.T(7, text[0])); break;
    case 141: CharCliOnMarkerRemove(f.U(1)); break;
    case 142: CharCliOnMarkerKind(f.U(1), f.U(2)); break;
    case 143: CharCliOnMarkerValue2(f.U(1), f.U(2)); break;
    case 144: CharCliOnMinimapDraw(f.U(1), f.U(2), f.U(3), Knots(k, f.W(4), f.U(3))); break;
    case 145: CharCliOnMinimapPoint(Knots(k, f.W(1), 1), f.U(2)); break;
    case 146: CharCliOnAgentPair(f.U(1), f.U(2)); break;
    // Five arrays, each with its count in the field before it: counts in the odd fields, data in
    // the even ones.
    case 147: CharCliOnMissionBits(4 * f.U(1), f.W(2), 4 * f.U(3), f.W(4), 4 * f.U(5), f.W(6), 4 * f.U(7), f.W(8), 4 * f.U(9), f.W(10)); break;
    case 148: CharCliOnMissionBit(f.U(1), f.U(2)); break;
    case 149: CharCliOnNotice149(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5)); break;
    case 150: CharCliOnItemAccumDone(f.U(1), f.T(2, text[0])); break;
    case 151: CharCliOnItemAccum(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 152: CharCliOnMissionUnlocked(f.U(1), f.U(2)); break;
    case 155: CharCliOnMorale(f.U(1), f.U(2)); break;
    case 156: CharCliOnAgentPoolRates(f.U(1), f.F(2), f.F(3)); break;
    // The number in field 3 sits between the two texts in the message but goes last in the call.
    case 157: CharCliOnAgentSpeak(f.U(1), f.T(2, text[0]), f.T(4, text[1]), f.U(3)); break;
    // Message 158 is 159 without its third field, which is passed as 0; 161 and 162 pair up in the
    // same way for float values.
    case 158: CharCliOnAgentValue(f.U(1), f.U(2), 0, f.U(3)); break;
    case 159: CharCliOnAgentValue(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 160: CharCliOnAgentMarkEvent(f.Pos(1), f.U(3), f.U(4), f.U(5), f.U(6)); break;
    case 161: CharCliOnAgentValueF(f.U(1), f.U(2), 0, f.F(3)); break;
    case 162: CharCliOnAgentValueF(f.U(1), f.U(2), f.U(3), f.F(4)); break;
    case 163: CharCliOnAgentEvent(f.U(1), f.Pos(2), f.F(4), f.U(5), f.U(6), f.U(7)); break;
    case 164: CharCliOnAgentText(f.U(1), f.T(2, text[0])); break;
    case 165: CharCliOnAgentColors(f.U(1), f.U(2), f.U(3)); break;
    case 166: CharCliOnAgentEvent2(f.U(1), f.U(2), f.U(3)); break;
    case 167: CharCliOnPointSound(f.Pos(1), f.U(3)); break;
    case 168: CharCliOnAgentSpeech(f.U(1), f.U(2)); break;
    case 169: CharCliOnNpcMember(f.U(1), f.U(2), f.U(3)); break;
    case 170: CharCliOnMissionEntriesClear(); break;
    case 171: CharCliOnObserveAgent(f.U(1), f.U(2)); break;
    case 172: CharCliOnObserveMarker(f.U(1), f.U(2)); break;
    case 177: CharCliOnPetAdd(f.U(1), f.U(2), f.T(3, text[0]), f.U(4), f.U(5), f.U(6)); break;
    case 178: CharCliOnPetRemove(f.U(1)); break;
    case 179: CharCliOnPetRename(f.U(1), f.T(2, text[0])); break;
    case 180: CharCliOnAccountPrefs(f.U(1), f.B(2)); break;
    case 181: CharCliOnSecondaryBits(f.U(1), f.U(2)); break;
    case 182: CharCliOnProfessions(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 183: CharCliOnMessageNotice(); break;
    case 184: CharCliOnMessageAdd(f.T(1, text[0]), f.U(2)); break;
    case 185: CharCliOnMessagesClear(); break;
    case 186: CharCliOnMissionEntry(f.U(1), f.U(2), f.T(3, text[0])); break;
    case 187: CharCliOnMissionEntryDone(f.U(1)); break;
    case 188: CharCliOnMissionEntryText(f.U(1), f.T(2, text[0])); break;
    case 189: CharCliOnAgentRefresh(f.U(1)); break;
    case 190: CharCliOnScoreWords(f.U(1), f.W(2)); break;
    case 191: CharCliOnScoreNotice(f.U(1), f.T(4, text[0]), f.U(2), f.T(5, text[1]), f.U(3)); break;
    case 192: CharCliOnScoresDone(f.U(1), f.U(2)); break;
    case 193: CharCliOnScoresUpdate(f.U(1), f.U(2)); break;
    case 194: CharCliOnTransactValue(f.U(1), f.U(2)); break;
    case 195: CharCliOnTransactPartner(f.U(1)); break;
    case 196: CharCliOnTransactText(f.U(1), f.T(2, text[0])); break;
    case 197: CharCliOnTransactNotice(f.U(1), f.U(2)); break;
    // The items are padded with zeros to 16 words, the size of w.
    case 198: CharCliOnTransactItems(f.U(1), f.U(2), f.U(3), Copy(w, f.W(4), f.U(3), 16)); break;
    case 199: CharCliOnTransactPair(f.U(1), f.U(2), f.U(3)); break;
    case 200: CharCliOnTransactByte(f.U(1), f.U(2)); break;
    case 201: CharCliOnTransactRate(f.U(1), f.U(2)); break;
    case 202: CharCliOnTransactSkillList(f.U(1)); break;
    case 203: CharCliOnTransactState(f.U(1)); break;
    case 204: CharCliOnTradeQuote(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 205: CharCliOnTransactDone(f.U(1), f.U(2)); break;
    case 206: CharCliOnAdrenalineGain(f.U(1), f.U(2)); break;
    case 207: CharCliOnAdrenalineClear(f.U(1)); break;
    case 208: CharCliOnAdrenalineSet(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 209: CharCliOnAdrenalineSpent(f.U(1), f.U(2), f.U(3)); break;
    case 210: CharCliOnInventoryWords(4 * f.U(1), f.W(2)); break;
    case 211: CharCliOnAccumSwap(); break;
    case 212: CharCliOnSkillsNotice(); break;
    case 213: CharCliOnSkillSubstitute(f.U(1), f.U(2), f.U(3)); break;
    case 215:
    case 248: CharCliOnAccumValues2(f.U(1), f.W(2)); break;
    case 216: CharCliOnHotKeySet(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    // Two arrays with their own counts, each brought to eight entries with zeros at the end. The
    // count in field 4 just limits the second copy and is not passed on.
    case 217: CharCliOnSkillBar(f.U(1), f.U(2), Copy(w, f.W(3), f.U(2), 8), Copy(w2, f.W(5), f.U(4), 8), f.U(6)); break;
    case 218: CharCliOnSkillBits(f.U(1), f.W(2)); break;
    case 219: CharCliOnSkillAdd(f.U(1), f.U(2)); break;
    case 220: CharCliOnSkillCopies(f.U(1), f.U(2)); break;
    case 221: CharCliOnSkillRemove(f.U(1)); break;
    case 222: CharCliOnPrefsReset(f.U(1), f.U(2)); break;
    // The first field is reduced to a yes or no: 2 gives true, any other value false.
    case 223: CharCliOnAccumValuesTo(f.U(1) == 2, f.U(2), f.W(3)); break;
    case 224: CharCliOnAccumBothDone(f.U(1)); break;
    case 225:
    case 226: CharCliOnSkillRelease(f.U(1), f.U(2), f.U(3)); break;
    case 227: CharCliOnSkillPending(f.U(1), f.U(2), f.U(3)); break;
    case 228: CharCliOnRechargeStart(f.U(1), f.U(2), f.U(3), f.U(4)); break;
    case 229: CharCliOnRechargeClear(f.U(1), f.U(2), f.U(3)); break;
    case 230: CharCliOnRechargeDisabled(f.U(1), f.U(2), f.U(3)); break;
    case 231: CharCliOnRecharge(f.U(1), f.U(2), f.U(3), f.U(4), f.U(5)); break;
    case 232: CharCliOnStats(Words(w, f, 1, 15)); break;
    // Messages 233 to 236 differ only in the index, 0 to 3, that they hand to the same operation.
    case 233: CharCliOnFactionValue(0, f.U(1)); break;
    case 234: CharCliOnFactionValue(1, f.U(1)); break;
    case 235: CharCliOnFactionValue(2, f.U(1)); break;
    case 236: CharCliOnFactionValue(3, f.U(1)); break;
    case 237: CharCliOnStatDelta(f.U(1), f.U(2)); break;
    case 238: CharCliOnDisplayFlags(f.U(1), f.U(2)); break;
    case 239: CharCliOnAgentFlags(f.U(1), f.U(2)); break;
    case 240: CharCliOnAgentFlags2(f.U(1), f.U(2)); break;
    case 241: CharCliOnTeamToken(f.U(1)); break;
    case 242: CharCliOnTitleTier(f.U(1), Words(w, f, 2, 2), f.T(4, text[0])); break;
    case 244: CharCliOnTitleValue(f.U(1), f.U(2)); break;
    case 245: CharCliOnTitle(f.U(1), Words(w, f, 2, 8), f.T(10, text[0]), f.T(11, text[1])); break;
    case 246: CharCliOnNotice246(f.U(1), f.U(2)); break;
    case 247: CharCliRemoveAgent(f.U(1)); break;
    case 249: CharCliOnLocationBits(4 * f.U(1), f.W(2)); break;
    case 250: CharCliOnLocationBit(f.U(1), f.U(2), f.U(3)); break;
    case 251: CharCliOnValues251(f.U(1), f.U(2)); break;
    case 252: CharCliOnNotice252(f.T(1, text[0]), f.U(2)); break;
    // Ids 78, 84 and 126 lie in the accepted range but have no case, so they are dropped here
    // without a call.
    default: break;
  }
  return 1;
}

void CharMsgRegister() {
  // The static initialiser fills the offset table on the first call only. It has to come before
  // the registration, because CharMsgDispatch reads the table for each message it handles.
  static const bool s_offsetsDone = (ComputeOffsets(), true);
  (void)s_offsetsDone;
  GameMsgRegisterModule(MODULE_CHARACTER, CharMsgDispatch);
}

// The hooks are set first, so that contexts made from then on get their character part through
// them. The check for an existing entry keeps a second call from replacing a context in use.
// Messages are registered last, when the current context already has its character part.
void CharCliStartup() {
  PropRegisterCreateHook(PROP_SLOT_CHAR, CharCliContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_CHAR, CharCliContextDestroy);
  // The game context exists already: give it its context now.
  if (!PropGet(PROP_SLOT_CHAR))
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  CharMsgRegister();
}
