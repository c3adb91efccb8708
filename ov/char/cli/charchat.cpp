// Chat lines, conversation texts and hints: the two pending texts in the
// context and the lines, hints and dialogue notices handed to the windows.
#include "ov/char/cli/charchat.h"

#include <cwchar>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charwalk.h"
#include "ov/friend/friendcli.h"

namespace {
constexpr uint32_t kOwnSuffixSlot   = 6;
constexpr uint32_t kTextSuffixSlot6 = 10;
constexpr uint32_t kTextSuffixOther = 11;

// Appends a fragment over the terminator; a text that would pass the bound
// is dropped whole, logged.
void Append(CArray<wchar_t>* pending, const wchar_t* fragment, const char* what) {
  if (!fragment)
    fragment = L"";
  const size_t length = wcslen(fragment);
  const size_t old    = pending->Count();
  const size_t count  = length + 1 + (old ? old - 1 : 0);
  if (count > CHAR_CHAT_PENDING_MAX) {
    LogMsg(2, "CharCli: pending %s text beyond %u units dropped", what, (uint32_t)CHAR_CHAT_PENDING_MAX);
    pending->Clear();
    return;
  }
  if (old)
    pending->SetCount((uint32_t)old - 1);
  pending->Add((uint32_t)length + 1, fragment);
}

const wchar_t* Pending(const CArray<wchar_t>& pending) { return pending.Count() ? pending.Ptr() : nullptr; }

// The pending chat text as a line may use it, or null to drop the line
// (invalid coded text, logged; or an ignored speaker). The text is not
// emptied here: the caller empties it after use.
bool CheckLine(const wchar_t* text, const wchar_t* ignoreName) {
  if (text && !TextValidateCoded(text)) {
    LogMsg(2, "Invalid coded string received from server");
    return false;
  }
  return !(ignoreName && FriendIsCategory2(ignoreName));
}

// The character name of a player id for the ignore list; null for 0 or a
// player the model does not hold. Player ids with class bits cannot come
// from the 16-bit fields of the messages.
const wchar_t* PlayerCharName(uint32_t playerId) {
  if (!playerId)
    return nullptr;
  return CharCliGetPlayerCharName(playerId);
}

const wchar_t* Resolve(const wchar_t* text) { return text ? TextResolveParams(text, 13, 15, CharCliGetPlayerName) : nullptr; }

void Finish() { CharCliGetContext()->pendingChat.Clear(); }
}  // namespace

bool CharCliServerTextsOk(uint32_t msgId, std::initializer_list<const wchar_t*> texts) {
  for (const wchar_t* text : texts) {
    if (text && text[0] && !TextValidateCoded(text)) {
      LogMsg(2, "CharCli: message %u with a text that is not valid coded text refused", msgId);
      return false;
    }
  }
  return true;
}

void CharCliChatAppend(const wchar_t* fragment) {
  if (CharCliContext* context = CharCliGetContext())
    Append(&context->pendingChat, fragment, "chat");
}

void CharCliDialogAppend(const wchar_t* fragment) {
  if (CharCliContext* context = CharCliGetContext())
    Append(&context->pendingDialog, fragment, "dialogue");
}

void CharCliChatLocal(uint32_t playerId, uint32_t channel) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  const wchar_t* text = Pending(context->pendingChat);
  if (CheckLine(text, PlayerCharName(playerId))) {
    text                  = Resolve(text);
    const uint32_t speaker = playerId ? playerId : context->ownPlayerId;
    if (text && speaker && speaker < context->players.Count()) {
      const uint32_t word3 = context->players[speaker].classData[3];
      text = TextConcat(text, CharDataAppearanceUnpack(kOwnSuffixSlot, word3) ? kTextSuffixSlot6 : kTextSuffixOther);
    }
    CharCliChatLocalMsg msg = {channel, text};
    FrameBroadcastMessage(CHAR_UI_CHAT_LOCAL, &msg, nullptr);
  }
  Finish();
}

void CharCliChatNamed(uint32_t agent, const wchar_t* name, uint32_t channel) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  const wchar_t* text = Pending(context->pendingChat);
  // The speaker's name is a coded text too: the chat window parses it as
  // one, and a text its parser refuses is fatal there.
  if (name && !TextValidateCoded(name)) {
    LogMsg(2, "Invalid coded string received from server");
  } else if (CheckLine(text, nullptr)) {
    CharCliChatNamedMsg msg = {channel, Resolve(text), name, agent, 0};
    FrameBroadcastMessage(CHAR_UI_CHAT_NAMED, &msg, nullptr);
  }
  Finish();
}

void CharCliChatWhisper(const wchar_t* name, const wchar_t* tag, uint32_t channel) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  const wchar_t* text = Pending(context->pendingChat);
  // A whisper without text has nothing to show: no line.
  if (text && CheckLine(text, name)) {
    CharCliChatWhisperMsg msg = {channel, Resolve(text), name, tag};
    FrameBroadcastMessage(CHAR_UI_CHAT_WHISPER, &msg, nullptr);
  }
  Finish();
}

void CharCliChatPlayer(uint32_t playerId, uint32_t channel) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  const wchar_t* text = Pending(context->pendingChat);
  if (CheckLine(text, PlayerCharName(playerId))) {
    CharCliChatPlayerMsg msg = {channel, Resolve(text), playerId};
    FrameBroadcastMessage(CHAR_UI_CHAT_PLAYER, &msg, nullptr);
  }
  Finish();
}

void CharCliOnHint(uint32_t hintId, const wchar_t* text, uint32_t seconds, uint32_t b, uint32_t c) {
  if (hintId & CHAR_HINT_ID_BIT_CLIENT) {
    LogMsg(2, "CharCli: hint id %#x of the client's own range from the server dropped", hintId);
    return;
  }
  const uint64_t ms  = (uint64_t)seconds * 1000 + 500;
  CharCliHintMsg msg = {hintId, text, b, ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)ms, c};
  FrameBroadcastMessage(CHAR_UI_HINT, &msg, nullptr);
}

void CharCliOnHintRemove(uint32_t hintId) {
  CharCliAgentMsg msg = {hintId};
  FrameBroadcastMessage(CHAR_UI_HINT_REMOVE, &msg, nullptr);
}

void CharCliOnDialogOffer(const CharCliDialogOfferRec& offer) {
  CharCliDialogOfferRec copy = offer;
  FrameBroadcastMessage(CHAR_UI_DIALOG_OFFER, &copy, nullptr);
}

void CharCliOnDialogText(uint32_t agent) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  if (context->playerControlledChar)
    CharCliCharFaceAgent(context->playerControlledChar, agent);
  CharCliDialogTextMsg msg = {1, agent, Pending(context->pendingDialog)};
  FrameBroadcastMessage(CHAR_UI_DIALOG_TEXT, &msg, nullptr);
  context->pendingDialog.Clear();
}

void CharCliOnSkillOffer(uint32_t agent, uint32_t skill) {
  CharCliSkillOfferMsg msg = {skill, agent, CharCliSkillGetCopies(skill) ? 1u : 0u};
  FrameBroadcastMessage(CHAR_UI_SKILL_OFFER, &msg, nullptr);
}

void CharCliOnDialogState(const uint32_t* record) {
  const uint32_t agent = record[0], kind = record[1], value = record[2];
  switch (kind) {
    case 0: {
      CharCliDialogState0Msg msg = {agent, value & 1, value & 2};
      FrameBroadcastMessage(CHAR_UI_DIALOG_STATE0, &msg, nullptr);
      break;
    }
    case 1: {
      CharCliAgentMsg msg = {agent};
      FrameBroadcastMessage(CHAR_UI_DIALOG_STATE1, &msg, nullptr);
      break;
    }
    case 2: {
      CharCliAgentValueMsg msg = {agent, value};
      FrameBroadcastMessage(CHAR_UI_DIALOG_STATE2, &msg, nullptr);
      break;
    }
    case 3:
    case 4:
    case 5: FrameBroadcastMessage(CHAR_UI_DIALOG_STATE3 + (kind - 3), nullptr, nullptr); break;
    default: break;
  }
}

uint32_t CharCliChatPendingCount() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->pendingChat.Count() : 0;
}
uint32_t CharCliDialogPendingCount() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->pendingDialog.Count() : 0;
}
