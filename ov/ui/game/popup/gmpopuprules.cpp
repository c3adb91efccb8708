// The pop-up panels' rules (gmpopup.h).
#include <cmath>
#include <cstdio>

#include "ov/ui/game/popup/gmpopup.h"

// Makes the pop-up panels' decisions as plain functions of their arguments: which lines to drop,
// how long to show, how large to be and which text ids to use. Nothing is kept between calls; the
// only data are constant tables, so the caller holds the line count or the remaining seconds and
// passes them in again. For a promotion, GmPromotionStep lowers the seconds, GmPromotionPlan turns
// the state into text parts with arguments, and GmPromotionCounts tells whether to go on counting.
// GmPromotionFormat spells the same plan as plain characters.
bool GmPopupFileIdIsValid(uint32_t fileId) { return fileId != 0 && fileId <= 65280u * 65280u; }

// ---- notice blurb ----
GmBlurbAdd GmBlurbPlanAdd(uint32_t lines, bool clearPending, uint32_t flags) {
  GmBlurbAdd add = {};
  if (clearPending || (flags & GM_NOTICE_REPLACE)) {
    add.removeAll = true;
    // The later steps then plan against the emptied list, so a replacing notice counts as a first
    // line.
    lines         = 0;
  }
  if (lines >= GM_BLURB_MAX_LINES) {
    // Room is made for the new line too: at exactly the maximum one line goes, and the list ends
    // full.
    add.removeOldest = lines - (GM_BLURB_MAX_LINES - 1);
    lines            = GM_BLURB_MAX_LINES - 1;
  }
  // Decided on the lines left before the new one, so only a notice that starts a list sounds.
  add.soundPending = lines == 0;
  add.firstBullet  = lines != 0 ? 1 : 0;
  return add;
}

float GmBlurbMeasureWidth(float available) {
  return available < GM_BLURB_MAX_WIDTH ? available : GM_BLURB_MAX_WIDTH;
}

// ---- notify text ----
float GmNotifyTextShowSeconds(float seconds) {
  const float next = seconds + 1.0f;
  // Each showing lasts a second longer than the time passed in, but at least 4 seconds.
  return next > 4.0f ? next : 4.0f;
}

uint32_t GmNotifyTextDropCount(uint32_t waiting) {
  // Leaves one less than the maximum, so that one more text fits. The comparison also keeps the
  // unsigned subtraction from wrapping.
  return waiting >= GM_NOTIFY_TEXT_MAX_WAITING ? waiting - (GM_NOTIFY_TEXT_MAX_WAITING - 1) : 0;
}

// ---- hint panel ----
bool GmHintSkillSlot(uint32_t number, uint32_t* slot) {
  // On failure slot is left untouched, so callers must look at the result first.
  if (number < GM_HINT_SLOT_FIRST || number >= GM_HINT_SLOT_FIRST + GM_HINT_SLOTS)
    return false;
  *slot = number - GM_HINT_SLOT_FIRST;
  return true;
}

float GmHintSecondsFromMs(uint32_t milliseconds) { return (float)milliseconds / 1000.0f; }

// The timer covers the fade as well as the display, so a panel shown for 5 seconds has a timer of
// 6.
float GmHintTimerSeconds(float displaySeconds) { return displaySeconds + GM_POPUP_FADE_SECONDS; }

// A centre exactly in the middle, such as 800 of 1600, gives false.
bool GmHintPictureOnLeft(float centreX, float screenWidth) { return centreX < screenWidth * 0.5f; }

void GmHintMeasure(float picture, float textWidth, float textHeight, float out[2]) {
  out[0] = picture > 0 ? picture + GM_HINT_GAP + textWidth : textWidth;
  out[1] = picture > textHeight ? picture : textHeight;
}

// ---- unlock blurb ----
namespace {
// Indexed by unlock type, so the order of the entries is part of the rule.
const GmUnlockKind kUnlockKinds[GM_UNLOCK_TYPES] = {
    {55785, 55786, 1, {64, 64}},
    {1154, 1157, 0, {52, 64}},
    {1155, 1158, 3, {64, 64}},
    {1156, 1159, 2, {64, 64}},
};
}  // namespace

const GmUnlockKind* GmUnlockGetKind(uint32_t type) { return type < GM_UNLOCK_TYPES ? &kUnlockKinds[type] : nullptr; }

float GmUnlockDisplaySeconds(float descriptionSeconds) {
  return descriptionSeconds > GM_UNLOCK_MIN_SECONDS ? descriptionSeconds : GM_UNLOCK_MIN_SECONDS;
}

float GmUnlockTimerSeconds(float displaySeconds) { return displaySeconds + GM_POPUP_FADE_SECONDS; }

// ---- promotion notice ----
namespace {
// Indexed by promotion number; rows that look alike must stay, or the later numbers would shift.
const GmPromoRow kPromoRows[GM_PROMO_ROWS] = {
    {91, 164429, 73491},    {92, 164431, 73491},    {51763, 205456, 73491}, {91, 164429, 73491},
    {91, 164429, 73491},    {92, 164431, 73491},    {51763, 205456, 73491}, {57877, 326477, 73491},
    {82798, 257830, 73491}, {82798, 257830, 73491},
};

// The body texts of a feature by type.
void Bodies(uint32_t feature, uint32_t out[3]) {
  // The slots of out are the promotion types. Feature 78 has its own three texts; the others
  // differ only in the first, by whether a feature was found.
  if (feature == 78) {
    out[0] = 82404, out[1] = 82799, out[2] = 82800;
  } else {
    out[0] = feature == GM_PROMO_FEATURE_NONE ? 81955 : 82405;
    out[1] = 81953, out[2] = 81954;
  }
}

uint32_t LinkText(uint32_t feature, const GmPromoRow& row) {
  switch (feature) {
    case 79: return 82766;
    case 81: return 88083;
    case 82: return 88082;
    // Only features 79, 81 and 82 replace the link of the promotion's row.
    default: return row.link;
  }
}

// The trailer of features 79 and 81, with its number; false for the others.
bool Trailer(uint32_t feature, uint32_t* text, uint32_t* number) {
  if (feature == 79) {
    *text = 82767, *number = 345011;
    return true;
  }
  if (feature == 81) {
    *text = 91505, *number = 359267;
    return true;
  }
  // The outputs stay unwritten here, so callers use them only after true.
  return false;
}

GmPromoPart* AddPart(GmPromoPlan* plan, uint32_t text) {
  // No bound is checked here; the plans below need at most three parts, a body, the link and a
  // trailer.
  GmPromoPart* part = &plan->parts[plan->partCount++];
  *part             = {text, 0, {}};
  return part;
}
void AddArg(GmPromoPart* part, uint32_t param, uint32_t kind, uint32_t value) {
  // A timed body is the fullest with four arguments, which is also as many as the notice's encoder
  // passes on.
  part->args[part->argCount++] = {param, kind, value};
}

// The appendix of types 1 and 2: the link and the trailer or text 82765;
// none for feature 78.
void Appendix(GmPromoPlan* plan, uint32_t feature, const GmPromoRow& row) {
  if (feature == 78)
    return;
  // The link goes in as a nested text under parameter 10.
  AddArg(AddPart(plan, 82406), 10, GM_PROMO_ARG_TEXT, LinkText(feature, row));
  uint32_t text = 0, number = 0;
  if (Trailer(feature, &text, &number))
    AddArg(AddPart(plan, text), 1, GM_PROMO_ARG_NUMBER, number);
  else
    AddPart(plan, 82765);
}

uint32_t RoundSeconds(float seconds) {
  // Written as a negation so that NaN gives 0 as well as zero and negative values.
  if (!(seconds > 0))
    return 0;
  // Halves round up: 59.5 becomes 60 and 59.4 becomes 59.
  const double r = std::floor((double)seconds + 0.5);
  // Converting a double beyond the range of uint32_t is undefined, so larger values stop at the
  // maximum.
  return r > 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)r;
}

int Put(char* out, uint32_t size, uint32_t* used, const char* fmt, uint32_t a, uint32_t b = 0) {
  if (*used >= size)
    return 0;
  // Formats with fewer than two numbers ignore the surplus arguments. The result is the full
  // length wanted, even when the text was cut.
  const int n = std::snprintf(out + *used, size - *used, fmt, a, b);
  if (n > 0)
    *used = *used + (uint32_t)n < size ? *used + (uint32_t)n : size - 1;
  return n;
}
}  // namespace

uint32_t GmPromotionLinkAddresses(uint32_t feature) { return feature == 79 ? 2 : feature == 81 ? 1 : 0; }

const char* GmPromotionLinkAddress(uint32_t feature, uint32_t index) {
  // The retailers' pages of the deployment.
  static const char* const kFeature79[2] = {"https://retail.orvanta.example/expansion",
                                            "https://retail.orvanta.example/expansion/offer"};
  static const char* const kFeature81[1] = {"https://retail.orvanta.example/upgrade"};
  // Features without addresses have a count of 0 and return here, so the choice below sees only 79
  // or 81.
  if (index >= GmPromotionLinkAddresses(feature))
    return nullptr;
  return feature == 79 ? kFeature79[index] : kFeature81[index];
}

const GmPromoRow* GmPromotionGetRow(uint32_t promotion) {
  return promotion < GM_PROMO_ROWS ? &kPromoRows[promotion] : nullptr;
}

uint32_t GmPromotionPickFeature(bool (*holds)(uint32_t accountFeature, void* user), void* user) {
  // The lowest code held wins. The callback is asked for the account feature, the code less the
  // offset, but the code itself is returned.
  for (uint32_t code = GM_PROMO_FEATURE_FIRST; code <= GM_PROMO_FEATURE_LAST; ++code)
    if (holds(code - GM_PROMO_FEATURE_OFFSET, user))
      return code;
  return GM_PROMO_FEATURE_NONE;
}

void GmPromotionPlan(const GmPromoState& s, GmPromoPlan* out) {
  *out                = {};
  const GmPromoRow* r = GmPromotionGetRow(s.promotion);
  // Returns with no parts, and also keeps the type within bodies.
  if (!r || s.type >= GM_PROMO_TYPES)
    return;
  uint32_t bodies[3];
  Bodies(s.feature, bodies);
  const uint32_t name = s.feature == 79 ? 82764 : r->name;
  const uint32_t link = LinkText(s.feature, *r);
  const uint32_t secs = RoundSeconds(s.seconds);
  // This form names no time and has no appendix, so its text stays the same while the seconds run
  // down.
  if (s.type == GM_PROMO_TYPE_COUNTDOWN && s.flag) {
    GmPromoPart* p = AddPart(out, 83571);
    AddArg(p, 1, GM_PROMO_ARG_NUMBER, r->number);
    AddArg(p, 10, GM_PROMO_ARG_TEXT, name);
    AddArg(p, 11, GM_PROMO_ARG_TEXT, link);
    return;
  }
  GmPromoPart* p = AddPart(out, bodies[s.type]);
  AddArg(p, 1, GM_PROMO_ARG_NUMBER, r->number);
  AddArg(p, 10, GM_PROMO_ARG_TEXT, name);
  switch (s.type) {
    case GM_PROMO_TYPE_PLAIN: {
      AddArg(p, 11, GM_PROMO_ARG_TEXT, link);
      uint32_t text = 0, number = 0;
      if (Trailer(s.feature, &text, &number))
        AddArg(AddPart(out, text), 1, GM_PROMO_ARG_NUMBER, number);
      // The plain notice already has its link in the body, so it skips the appendix.
      return;
    }
    case GM_PROMO_TYPE_TIMED:
      AddArg(p, 11, GM_PROMO_ARG_DATE, s.startTime);
      AddArg(p, 12, GM_PROMO_ARG_HOURS, secs);
      break;
    default:
      // The form follows the unrounded seconds while the number is rounded: 59.6 takes the seconds
      // form and shows 60.
      AddArg(p, 11, s.seconds < 60.0f ? GM_PROMO_ARG_SECONDS : GM_PROMO_ARG_HOURS, secs);
      break;
  }
  Appendix(out, s.feature, *r);
}

float GmPromotionStep(float seconds, float elapsed) {
  // Stops at 0 when the elapsed time overshoots, as with 0.5 left and a step of 1.
  const float left = seconds - elapsed;
  return left > 0 ? left : 0.0f;
}

bool GmPromotionCounts(uint32_t type, float seconds) { return type != GM_PROMO_TYPE_PLAIN && seconds > 0; }

void GmPromotionFormat(const GmPromoPlan& plan, char* out, uint32_t size) {
  // Without a single byte there is no room even for the terminator.
  if (!size)
    return;
  out[0]        = 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < plan.partCount; ++i) {
    const GmPromoPart& p = plan.parts[i];
    // Parts are joined by a plus sign, as in 82406[...]+82765[].
    Put(out, size, &used, i ? "+%u[" : "%u[", p.text);
    for (uint32_t a = 0; a < p.argCount; ++a) {
      const GmPromoArg& g = p.args[a];
      Put(out, size, &used, a ? ",%u=" : "%u=", g.param);
      switch (g.kind) {
        case GM_PROMO_ARG_NUMBER: Put(out, size, &used, "#%u", g.value); break;
        case GM_PROMO_ARG_TEXT: Put(out, size, &used, "@%u", g.value); break;
        case GM_PROMO_ARG_DATE: Put(out, size, &used, "D%u", g.value); break;
        case GM_PROMO_ARG_HOURS:
          // Split over three calls because Put takes two numbers at most. 7260 seconds come out as
          // 2 hours and 1 minute; spare seconds are dropped.
          Put(out, size, &used, "%u[10=%u", GM_PROMO_TEXT_HOURS, GM_PROMO_TEXT_HOURS_UNIT);
          Put(out, size, &used, "[1=#%u],11=%u", g.value / 3600, GM_PROMO_TEXT_MINUTES_UNIT);
          Put(out, size, &used, "[1=#%u]]", g.value % 3600 / 60);
          break;
        default:
          Put(out, size, &used, "%u[1=#%u,", GM_PROMO_TEXT_SECONDS, g.value);
          Put(out, size, &used, "10=@%u]", GM_PROMO_TEXT_SECONDS_UNIT);
          break;
      }
    }
    Put(out, size, &used, "]", 0);
  }
}

// ---- performance pane ----
const GmPerfSeries kGmPerfSeries[GM_PERF_SERIES] = {
    {L"Sounds", 0xFF00FF00},  {L"Streams", 0xFFFFFF40},      {L"Scripts", 0xFF8080FF},
    {L"Memory", 0xFFFF0000},  {L"Cache Misses", 0xFFFF00FF},
};

void GmPerfFigures(uint32_t frameCounter, uint32_t drawCounter, uint64_t rate1, uint64_t rate0, uint32_t out[3]) {
  const uint64_t rate = rate1 > rate0 ? rate1 : rate0;
  out[0]              = frameCounter;
  out[1]              = drawCounter;
  // A rate too large for 32 bits shows the maximum instead of wrapping to a small number.
  out[2]              = rate > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)rate;
}

// Only the memory series, index 3, is scaled, in whole units of 2^20 rounded down: 3145727 gives
// 2.
void GmPerfSample(const uint32_t stats[GM_PERF_SERIES], uint32_t out[GM_PERF_SERIES]) {
  for (uint32_t i = 0; i < GM_PERF_SERIES; ++i)
    out[i] = i == 3 ? stats[i] >> 20 : stats[i];
}
