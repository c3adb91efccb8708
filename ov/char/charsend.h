#pragma once
// Senders of the character protocol's outgoing messages, one per message:
// each fills the message record (the unpacked layout, arrays and texts
// inline at their maximum) and sends it on the game connection. The comment
// names the request that sends it. Messages 22, 40, 53, 56, 82, 95 and 96
// are registered but never sent.

#include <cstdint>

#include "engine/agent/agent.h"

void CharMsgSend12(uint32_t v1, uint32_t v2, uint32_t v3);  // AttribLower
void CharMsgSend13(uint32_t v1, uint32_t v2, uint32_t v3);  // AttribRaise
void CharMsgSend15(uint32_t v1);  // CharCliQuestCommand
void CharMsgSend16(uint32_t v1);  // CharCliRequestChallengeText
void CharMsgSend17();  // CharCliClearActiveQuest
void CharMsgSend18(uint32_t v1, uint32_t v2);  // CharCliSetActiveQuest
void CharMsgSend19(uint32_t v1, uint32_t v2);  // CharCliSetHeroAiMode
void CharMsgSend20(uint32_t v1, uint32_t v2);  // CharCliCommandHeroTarget
void CharMsgSend21(uint32_t v1);  // CharCliCommandDropBundle
void CharMsgSend23(uint32_t v1, uint32_t v2);  // CharCliUseHeroSkill
void CharMsgSend26(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // SkillBarUseSkill
void CharMsgSend27(uint32_t v1, uint32_t v2, uint32_t v3);  // SkillBarCancelSkill
void CharMsgSend28(uint32_t v1);  // CharCliAddHero
void CharMsgSend29(uint32_t v1);  // CharCliKickHero, CharCliDismissMercenary, CharCliSetMercenaryLook
void CharMsgSend30(uint32_t v1);  // CharCliSelectObserverGame
void CharMsgSend31(uint32_t v1, uint32_t v2);  // CharCliEffectRequest31
void CharMsgSend32(uint32_t v1, uint32_t v2);  // CharCliEffectRequest32
void CharMsgSend33(uint32_t v1, uint32_t v2);  // CharCliAnnounce
void CharMsgSend34(uint32_t v1, uint32_t v2);  // CharCliSkillMonitorRequest
void CharMsgSend35(uint32_t v1, uint32_t v2, uint32_t v3);  // CharCliSetWeapons
void CharMsgSend36(uint32_t v1, uint32_t v2);  // CharCliWorldAction0
void CharMsgSend37(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // CharCliUseSkill
void CharMsgSend38();  // CharCliCoreRequest38
void CharMsgSend39(uint32_t v1);  // CharCliEffectRequest39
void CharMsgSend42(uint32_t v1, uint32_t v2);  // CharCliViewRequest42, CharCliViewRequest42Ex
void CharMsgSend44();  // CharCliDropHeldBundle
void CharMsgSend45(uint32_t v1);  // CharCliViewRequest45
void CharMsgSend46(uint32_t v1);  // CharCliUseItem
void CharMsgSend47(uint32_t v1, uint32_t v2);  // CharCliUseItemOn
void CharMsgSend48(uint32_t v1);  // CharCliSelectWeaponSet
void CharMsgSend49(uint32_t v1);  // CharCliWorldAction1
void CharMsgSend51(uint32_t v1, uint32_t v2, uint32_t v3);  // CharCliGuildAdjustFaction
void CharMsgSend55(uint32_t v1, uint32_t v2);  // CharCliWorldAction2
void CharMsgSend57(uint32_t v1);  // CharCliRequestUnlock
void CharMsgSend58(uint32_t v1);  // CharCliSkillPlaceRequest
void CharMsgSend61(uint32_t v1, uint32_t v2);  // CharCliWorldAction3
void CharMsgSend62(uint32_t v1, uint32_t v2);  // CharFacingReport, CharTurn
void CharMsgSend63(uint32_t v1, uint32_t v2);  // CharCliTemplateRequest63
void CharMsgSend64(uint32_t v1);  // CharCliViewRequest64
void CharMsgSend65(uint32_t v1);  // CharCliMapRequest65
void CharMsgSend66(uint32_t v1);  // CharCliViewRequest66
void CharMsgSend68(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // CharCliUseSkill
void CharMsgSend71(uint32_t v1);  // CharCliViewAction71
void CharMsgSend77(uint32_t v1, uint32_t v2, uint32_t v3);  // CharCliItemRequest77
void CharMsgSend78(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // CharCliItemRequest78
void CharMsgSend79(uint32_t v1, uint32_t v2);  // CharCliWorldAction5
void CharMsgSend80(uint32_t v1, uint32_t v2);  // CharCliViewAction80
void CharMsgSend81(uint32_t v1);  // CharCliNpcChoice
void CharMsgSend83(uint32_t v1);  // CharCliHairstyleRequest
void CharMsgSend84(uint32_t v1, uint32_t v2);  // CharCliDismissMercenary, CharCliSetMercenaryLook
void CharMsgSend85(uint32_t v1, uint32_t v2);  // CharCliAttribTipRequest
void CharMsgSend86(uint32_t v1);  // CharCliTitleRequest
void CharMsgSend87();  // CharCliTitleRequestAll
void CharMsgSend88();  // CharCliSkillCaptureRequest
void CharMsgSend89(uint32_t v1);  // CharCliSkillCaptureChoose
void CharMsgSend90(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // SkillBarSetHotKey
void CharMsgSend92(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5);  // SkillBarSwapHotKeys
void CharMsgSend93(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);  // SkillBarSwapHotKeys
void CharMsgSend94(uint32_t v1, uint32_t v2);  // CharCliCreateRequest94
void CharMsgSend191(uint32_t v1, uint32_t v2);  // CharCliSelectRequest

// 14: two arrays with one count, cut to 16.
void CharMsgSend14(uint32_t agent, uint32_t count, const uint32_t* first, const uint32_t* second);
// 24, 25, 60, 69, 70: a position {x, y, plane} (the trapezoid is not sent).
void CharMsgSend24(uint32_t agent, const PathPoint& position);
void CharMsgSend25(const PathPoint& position);
void CharMsgSend60(const PathPoint& position);
void CharMsgSend69(const PathPoint& position);
void CharMsgSend70(const PathPoint& position);
// 41: at most 16 knots of {x, y} (16-bit coordinates).
void CharMsgSend41(uint32_t value, uint32_t knotCount, const int32_t* knots);
// 50: at most 4 words.
void CharMsgSend50(uint32_t guild, uint32_t kind, uint32_t count, const uint32_t* words);
// 52: a name of at most 31 characters and a tag of at most 5.
void CharMsgSend52(uint32_t value, const wchar_t* name, const wchar_t* tag);
// 54: a value and the seven tabard words.
void CharMsgSend54(uint32_t value, const uint32_t tabard[7]);
// 59: a position, a direction {x, y} and a value.
void CharMsgSend59(const PathPoint& position, float directionX, float directionY, uint32_t value);
// 67: at most 256 bytes.
void CharMsgSend67(uint32_t bytes, const void* data);
// 72 or 75: a transaction offer, up to 16 items given and received; with
// either quantity list (null: none) it is message 75, with 1 for each item
// of a side without one.
void CharMsgTransact(uint32_t kind, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                     const uint8_t* giveQuantities, uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems,
                     const uint8_t* recvQuantities);
// 73.
void CharMsgTransactCancel(uint32_t kind);
// 74: any non-zero flag is sent as 1.
void CharMsgTransactQuote(uint32_t kind, uint32_t flag, uint32_t giveValue, uint32_t giveCount,
                          const uint32_t* giveItems, uint32_t askValue, uint32_t askCount, const uint32_t* askItems);
// 76: a text of at most 121 characters.
void CharMsgTransactNamed(uint32_t kind, const wchar_t* text);
// 91: at most 8 skills; more are cut to 8.
void CharMsgSend91(uint32_t agent, uint32_t count, const uint32_t* skills);
// 190: a name of at most 31 characters and a vote.
void CharMsgSend190(const wchar_t* name, uint32_t vote);
