#pragma once
// Person notifications: a friend or a guild member came online or went
// offline. Reports about one character within two seconds make one
// notification; when it falls due it is announced as a system chat line.
// The announcement window shows a text the server sends.

#include <cstdint>

enum : uint32_t {
  PERSON_ONLINE            = 0,
  PERSON_OFFLINE           = 1,
  PERSON_TYPES             = 2,
  PERSON_NOTIFICATIONS_MAX = 64,  // further reports are dropped, logged
  PERSON_NAME_CHARS        = 32,  // names are cut to this many (with the end)
};
// The seconds a notification waits for further reports.
constexpr float kPersonDelaySeconds = 2.0f;

// The context (gmwindows.h): GmPersonContextCreate, GmPersonContextDestroy,
// GmPersonContextReset, and GmPersonUpdate(elapsed seconds).
// Reports (friend or guild-member name, character name); a report without
// a context or without both names is ignored, logged.
void GmPersonFriendOnline(const wchar_t* friendName, const wchar_t* characterName);
void GmPersonFriendOffline(const wchar_t* friendName, const wchar_t* characterName);
void GmPersonGuildMemberOnline(const wchar_t* memberName, const wchar_t* characterName);
void GmPersonGuildMemberOffline(const wchar_t* memberName, const wchar_t* characterName);
// The notifications waiting (tests).
uint32_t GmPersonPending();
// The announcement's coded name text of a notification (70167 to 70170).
const wchar_t* GmPersonNameText(const wchar_t* characterName, const wchar_t* friendName, const wchar_t* memberName);
