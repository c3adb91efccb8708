/*
 * Builds messages in a fixed, zeroed buffer, steered by a descriptor row. A constructor picks the
 * row by id and writes the id; each field writer then takes the next descriptor field, asserts its
 * type and copies the value in. The field index and the byte offset are shared by all writers, so
 * calls must follow descriptor order, and sending asserts that no field is left over. Array
 * writers move the offset past unused room, which stays zero. The free functions find rows, encode
 * text ids and read names out of requests.
 */
#include "net/realm/realmgamemsg.h"

#include <cstring>

#include "base/rtl/err.h"
#include "net/realm/realm.h"
#include "ov/char/gamemsgdesc.h"

std::vector<uint16_t> RealmCodedTextId(uint32_t id) {
  std::vector<uint16_t> digits;
  // The loop runs at least once, so id 0 still yields one digit, 0x100. Digits span 0x100 to
  // 0x7FFF: no unit is 0, which would end a text, and bit 15 stays free.
  do {
    digits.insert(digits.begin(), (uint16_t)(0x100 + id % 0x7F00));
    id /= 0x7F00;
  } while (id);
  // Bit 15 marks a digit that has another after it: id 0x7F00 becomes 0x8101, 0x0100.
  for (size_t i = 0; i + 1 < digits.size(); ++i)
    digits[i] |= 0x8000;
  return digits;
}

const MsgSendRow* FindClientIn(uint32_t id) {
  for (const gamemsgdesc::Module& m : gamemsgdesc::kModules)
    for (uint32_t i = 0; i < m.inCount; ++i)
      if (m.in[i].desc[0] == id)
        return &m.in[i];
  return nullptr;
}

GameMsg::GameMsg(uint32_t id) : m_row(FindClientIn(id)) {
  ASSERT(m_row);
  m_size = MsgDescSize(m_row->desc, m_row->count, MSG_FIELD_LIMIT_LARGE);
  ASSERT(m_size <= sizeof(m_b));
  Put(&id, 4);
}

// The loop doesn't stop at a match, so the last row with this id wins, where FindClientIn takes
// the first. The row pointer is kept, so the rows must outlive the message.
GameMsg::GameMsg(const MsgSendRow* rows, uint32_t count, uint32_t id) {
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].desc[0] == id)
      m_row = &rows[i];
  ASSERT(m_row);
  m_size = MsgDescSize(m_row->desc, m_row->count, MSG_FIELD_LIMIT_LARGE);
  ASSERT(m_size <= sizeof(m_b));
  Put(&id, 4);
}

// A 16-bit field also takes four bytes, and the value isn't narrowed.
GameMsg& GameMsg::U(uint32_t v) {
  const uint32_t type = MSG_FIELD_TYPE_GET(Next());
  ASSERT(type == MSG_FIELD_WORD || type == MSG_FIELD_DWORD);
  return Put(&v, 4);
}

GameMsg& GameMsg::F(float v) {
  const uint32_t type = MSG_FIELD_TYPE_GET(Next());
  ASSERT(type == MSG_FIELD_FLOAT || type == MSG_FIELD_WORD || type == MSG_FIELD_DWORD);
  return Put(&v, 4);
}

GameMsg& GameMsg::F2(float x, float y) {
  ASSERT(MSG_FIELD_TYPE_GET(Next()) == MSG_FIELD_VECTOR2);
  Put(&x, 4);
  return Put(&y, 4);
}

GameMsg& GameMsg::Text(const std::string& text) {
  const MsgDesc field = Next();
  ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRING);
  const uint32_t units = MSG_FIELD_COUNT_GET(field);
  for (uint32_t i = 0; i < units; ++i) {
    // The last unit is kept 0: with room for 4, "abcdef" is written as a, b, c, 0.
    const uint8_t unit[2] = {i + 1 < units && i < text.size() ? (uint8_t)text[i] : (uint8_t)0, 0};
    Put(unit, 2);
  }
  return *this;
}

GameMsg& GameMsg::Units(const std::vector<uint16_t>& units) {
  const MsgDesc field = Next();
  ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRING);
  const uint32_t room = MSG_FIELD_COUNT_GET(field);
  for (uint32_t i = 0; i < room; ++i) {
    const uint16_t u       = i + 1 < room && i < units.size() ? units[i] : 0;
    const uint8_t  unit[2] = {(uint8_t)u, (uint8_t)(u >> 8)};
    Put(unit, 2);
  }
  return *this;
}

GameMsg& GameMsg::Block(const void* data, uint32_t bytes) {
  const MsgDesc field = Next();
  ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_BYTES && MSG_FIELD_COUNT_GET(field) == bytes);
  return Put(data, bytes);
}

GameMsg& GameMsg::Bytes(const std::vector<uint8_t>& bytes) {
  const MsgDesc count = Next();
  ASSERT(MSG_FIELD_TYPE_GET(count) == MSG_FIELD_ARRAY_COUNT && MSG_FIELD_INDEX_GET(count) == 0);
  ASSERT(bytes.size() <= MSG_FIELD_COUNT_GET(count));
  const uint32_t n = (uint32_t)bytes.size();
  Put(&n, 4);
  // The count and the array body are separate descriptor fields, so the body's must be consumed
  // too.
  Next();
  if (n)
    memcpy(m_b + m_at, bytes.data(), n);
  m_at += MSG_FIELD_COUNT_GET(count);
  return *this;
}

GameMsg& GameMsg::Ids16(std::initializer_list<uint16_t> ids) {
  const MsgDesc count = Next();
  ASSERT(MSG_FIELD_TYPE_GET(count) == MSG_FIELD_ARRAY_COUNT && MSG_FIELD_INDEX_GET(count) == 1);
  ASSERT(ids.size() <= MSG_FIELD_COUNT_GET(count));
  const uint32_t n = (uint32_t)ids.size();
  Put(&n, 4);
  Next();
  const uint32_t at = m_at;
  for (uint16_t id : ids)
    Put(&id, 2);
  m_at = at + 2 * MSG_FIELD_COUNT_GET(count);
  return *this;
}

GameMsg& GameMsg::Words(const std::vector<uint32_t>& words) {
  const MsgDesc count = Next();
  ASSERT(MSG_FIELD_TYPE_GET(count) == MSG_FIELD_ARRAY_COUNT && MSG_FIELD_INDEX_GET(count) == 2);
  ASSERT(words.size() <= MSG_FIELD_COUNT_GET(count));
  const uint32_t n = (uint32_t)words.size();
  Put(&n, 4);
  Next();
  if (n)
    memcpy(m_b + m_at, words.data(), 4 * n);
  m_at += 4 * MSG_FIELD_COUNT_GET(count);
  return *this;
}

GameMsg& GameMsg::Struct(uint32_t count) {
  const MsgDesc field = Next();
  ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRUCT && count <= MSG_FIELD_COUNT_GET(field));
  m_structMax   = MSG_FIELD_COUNT_GET(field);
  m_structField = m_field;
  Put(&count, 4);
  m_structAt = m_at;
  return *this;
}

// Rewinds the field index but not the byte offset, so elements follow each other without gaps.
GameMsg& GameMsg::Element() {
  m_field = m_structField;
  return *this;
}

// Takes the fields up to the row's end as the element, so the struct array must come last. A
// 32-bit field and a 20-unit text make 4 + 40 = 44 bytes; with a maximum of 8, the message ends
// 352 bytes after the count.
GameMsg& GameMsg::EndStruct() {
  uint32_t elementBytes = 0;
  for (uint32_t f = m_structField; f < m_row->count; ++f) {
    const MsgDesc field = m_row->desc[f];
    elementBytes += MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRING ? 2 * MSG_FIELD_COUNT_GET(field) : 4;
  }
  m_at    = m_structAt + m_structMax * elementBytes;
  m_field = m_row->count;
  return *this;
}

GameMsg& GameMsg::StructWords(uint32_t count, const std::vector<uint32_t>& words) {
  const MsgDesc field = Next();
  ASSERT(MSG_FIELD_TYPE_GET(field) == MSG_FIELD_STRUCT && count <= MSG_FIELD_COUNT_GET(field));
  Put(&count, 4);
  const uint32_t at      = m_at;
  // With three fields left an element is 12 bytes, so a count of 2 needs six words.
  const uint32_t element = 4 * (m_row->count - m_field);
  ASSERT(words.size() == count * (size_t)(element / 4));
  for (uint32_t w : words)
    Put(&w, 4);
  m_at    = at + MSG_FIELD_COUNT_GET(field) * element;
  m_field = m_row->count;
  return *this;
}

void GameMsg::Send(RealmConn* conn) {
  ASSERT(m_field == m_row->count);
  RealmSend(conn, m_at, m_b);
}

void GameMsg::SendFull(RealmConn* conn) {
  ASSERT(m_field == m_row->count);
  RealmSend(conn, m_size, m_b);
}

MsgDesc GameMsg::Next() {
  ASSERT(m_field < m_row->count);
  return m_row->desc[m_field++];
}

GameMsg& GameMsg::Put(const void* data, uint32_t bytes) {
  ASSERT(m_at + bytes <= m_size);
  memcpy(m_b + m_at, data, bytes);
  m_at += bytes;
  return *this;
}

// Joins each unit from two bytes, low byte first, so the offset needn't be aligned.
std::string RealmNameAt(const void* msg, uint32_t offset, uint32_t units) {
  std::string out;
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  for (uint32_t i = 0; i < units; ++i) {
    const uint32_t c = p[2 * i] | (uint32_t)p[2 * i + 1] << 8;
    if (!c)
      break;
    out += c < 0x80 ? (char)c : '?';
  }
  return out;
}
