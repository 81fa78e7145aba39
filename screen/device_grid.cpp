/*
 * Turns the shared device table into what one frame draws: where each card lies, its colour, its
 * texts and its identity. TakeFrameCopy comes first and fills a private copy under StatusMutex, so
 * that the later steps read the copy without the lock. CardTextsOf then derives a card's texts,
 * and RefreshDisplayIdentity takes the card host and its text as inputs and may write its result
 * back to the table. The derived values sit in one cache entry per slot, and the copy's
 * textVersion tells those caches cheaply that a slot's texts are the same.
 */
#include "screen/device_grid.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/display_identity.h"
#include "identify/model_rules.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/vendor_tables.h"
#include "model/device_keys.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/slot_snapshot.h"
#include "model/user_lists.h"

namespace tarvolis {

const GridLayout& GridLayoutFor(bool large) { return large ? kLargeGrid : kNormalGrid; }

// Slots fill a column from top to bottom before the next begins, so the divisor is the row count.
// Slot 23 in the normal grid (10 rows) is column 2, row 3, at x = 2 * 338 + 2 = 678 and y = 3 * 67
// = 201; in the large grid (14 rows) it is column 1, row 9, at 318, 603.
CardOrigin CardOriginOf(int32_t slot, const GridLayout& layout) {
  const int32_t column = slot / layout.rows;
  const int32_t row = slot % layout.rows;
  return {column * layout.pitch + 2, row * kCardRowPitch};
}

bool PointerOnCard(CardOrigin card, double cardW, int32_t x, int32_t y) {
  // The top edge is exclusive and the others inclusive: a card at y = 67 takes pointer rows 69 to
  // 133, and the next card, at 134, starts at 136, so no pointer position hits two cards of a
  // column.
  return card.x <= x && x <= card.x + cardW && card.y + 1 < y && y <= card.y + kCardH;
}

namespace {

struct CardColourRow {
  // A plain function pointer, which lambdas without captures convert to, so the table can be
  // constexpr.
  bool (*matches)(const CardColourFacts&);
  Rgb normal;
  Rgb hovered;  // the hovered card and its frame
};

// Tested top to bottom; the last matching row gives the colour.
constexpr CardColourRow kCardColours[] = {
    {[](const CardColourFacts& f) { return f.state == kDeviceNotSeen; }, {24, 24, 24}, {44, 44, 44}},
    {[](const CardColourFacts& f) { return f.state == kDeviceAnswered; }, {100, 100, 100}, {130, 130, 130}},
    {[](const CardColourFacts& f) { return f.state == kDeviceGateway; }, {60, 145, 60}, {75, 165, 75}},
    {[](const CardColourFacts& f) { return f.state == kDeviceThisComputer; }, {70, 70, 140}, {95, 95, 170}},
    {[](const CardColourFacts& f) { return f.state == kDeviceUnconfirmed; }, {120, 95, 35}, {150, 122, 55}},
    {[](const CardColourFacts& f) { return f.state == kDeviceAnswered && f.answered == 0; },
     {78, 78, 78},
     {105, 105, 105}},
    {[](const CardColourFacts& f) { return f.marked; }, {145, 55, 175}, {172, 82, 202}},
    {[](const CardColourFacts& f) { return f.observed; }, {155, 45, 45}, {180, 60, 60}},
};

constexpr Rgb kEmptySlotColour{14, 14, 14};

}  // namespace

Rgb CardColour(const CardColourFacts& facts, bool hovered) {
  // Comes before the table, so state, flags and hover have no effect on an empty slot.
  if (!facts.occupied) return kEmptySlotColour;
  // A state no row names keeps the colour of a device not seen.
  Rgb colour = hovered ? kCardColours[0].hovered : kCardColours[0].normal;
  // There is no early exit, so row order is priority. An answered device with answered == 0 goes
  // from 100 to 78 grey, turns purple if marked, and ends red if also observed.
  for (const CardColourRow& row : kCardColours)
    if (row.matches(facts)) colour = hovered ? row.hovered : row.normal;
  return colour;
}

void TakeFrameCopy(FrameCopy& c) {
  static const Text kSecondNasDescription = u"NAS Synology DS225 (2 porte Ethernet)";
  // Shared by all copies and slots, so a number is never given out twice. It is incremented before
  // use: the first version is 1, and 0 keeps its meaning of "not known".
  static std::atomic<uint64_t> lastVersion{0};
  ScopedLock lock(Mutexes().StatusMutex);
  // The columns of the copy have MaxDevices entries, so a count outside that range must not reach
  // the loops.
  const int32_t n = std::clamp<int32_t>(Devices().DeviceCount.load(), 0, MaxDevices);
  // Slots copied by an earlier frame but not occupied now (a fresh table in tests) go empty.
  for (int32_t i = n; i < c.count; ++i) {
    c.slots[i] = SlotSnapshot{};
    c.icon[i] = 0;
    c.marked[i] = 0;
    // Makes a device that later takes this slot get a fresh key and version, whatever the
    // comparisons say.
    c.textVersion[i] = 0;
    c.description[i].clear();
    c.customName[i].clear();
    c.key[i].clear();
  }
  c.count = n;
  c.gatewaySlot = Shared().GatewaySlot.load();
  c.gatewayHostNames = Shared().GatewayHostNames;
  for (int32_t i = 0; i < n; ++i) {
    // Texts are compared before they are copied: at rest nothing changes, and the comparison
    // costs no more than the copy.
    SlotSnapshot& s = c.slots[i];
    bool changed = TakeSlotSnapshot(i, s);
    // The key depends on the address and the host names alone: worked out again only when a
    // text of the slot changed.
    if (changed || c.textVersion[i] == 0) c.key[i] = DeviceKey(s.mac, s.hostNames);
    c.marked[i] = IsMarkedIp(s.ip) != 0 ? 1 : 0;

    // The icon the user chose wins over the type these adjustments give.
    int32_t iconType = s.type;
    const bool secondNasPort = IsSecondNasPort(i) != 0;
    // Changes only the icon, while the Ubuntu rule below also changes the copied type. That rule
    // runs later, so it wins when both apply.
    if (secondNasPort) iconType = kTypeNas;
    // The |= evaluates its right side even when changed is already true; a short-circuiting ||
    // would skip the copy and leave the old text in place.
    changed |= TakeText(c.description[i], secondNasPort ? kSecondNasDescription : s.descriptionShown);
    if (ApplyUbuntuPcRule(i)) iconType = s.type = kTypePc;
    c.icon[i] = IconOverrideOrForKey(c.key[i], iconType);
    // Needs the key, so it must stay after the key has been brought up to date.
    changed |= TakeText(c.customName[i], RefreshCustomName(i, c.key[i]));
    if (changed || c.textVersion[i] == 0) c.textVersion[i] = ++lastVersion;
  }
}

Text CardHost(TextView hostNames, TextView ip) {
  // An address is rejected even when it differs from ip. The empty result makes CardHostText use
  // its fallback.
  if (hostNames.empty() || hostNames == ip || IsIPv4Address(hostNames)) return {};
  return Text(hostNames);
}

Text CardHostText(TextView cardHost, TextView vendor, TextView mac, bool isGatewaySlot,
                  TextView gatewayHostNames) {
  Text text = cardHost.empty() ? FallbackHostName(vendor, mac) : Text(cardHost);
  text = ReplaceAll(text, u".local", u"");
  // The gateway's own card is left out because the removal would erase its own name.
  if (!isGatewaySlot && !gatewayHostNames.empty()) text = ReplaceAll(text, gatewayHostNames, u"");
  return text;
}

Text ServiceLineText(TextView probeNames, TextView hostNames, TextView dhcpClass,
                     TextView httpServers) {
  Text s = RenameTimeCapsule(DropTcpPortItems(probeNames), hostNames);
  // The DHCP class only stands in when the probe names leave nothing, whereas the HTTP servers are
  // added in either case.
  if (s.empty() && !dhcpClass.empty()) s = AnnotateHttpServer(dhcpClass);
  if (!httpServers.empty()) s = JoinDescription(s, AnnotateHttpServer(httpServers), u" | ");
  return CleanModelText(s);
}

namespace {

// What the texts of a card are worked out from.
struct CardTextInputs {
  Text hostNames, ip, vendor, mac, probeNames, dhcpClass, httpServer, gatewayHostNames;
  bool isGateway = false;
  bool operator==(const CardTextInputs&) const = default;
};

// The last inputs and results of a slot.
struct CardTextCache {
  // The card texts, the clean name and the identity are filled by separate calls, so each has its
  // own valid flag.
  bool valid = false;
  uint64_t version = 0;  // the copy's textVersion that `in` holds
  CardTextInputs in;
  CardTexts texts;
  bool nameValid = false;
  Text nameSource;
  Text cleanName;
  bool identityValid = false;
  uint64_t identityVersion = 0;
  IdentityInputs identityIn;
  IdentityResult identityOut;
};

// Main thread only, like the frame that uses it.
std::array<CardTextCache, MaxDevices>& TextCache() {
  static auto* cache = new std::array<CardTextCache, MaxDevices>();
  return *cache;
}

}  // namespace

// The slot is not range-checked. The reference points into the slot's cache entry, and a later
// call with changed inputs overwrites the texts behind it.
const CardTexts& CardTextsOf(int32_t slot, const FrameCopy& c) {
  CardTextCache& k = TextCache()[slot];
  const SlotSnapshot& s = c.slots[slot];
  // Compared in place: every frame asks for every card, and copying its texts costs more than
  // the comparison.
  const CardTextInputs& last = k.in;
  const uint64_t version = c.textVersion[slot];
  // The gateway fields are compared even when the version matches, since textVersion covers only
  // the slot's own texts.
  if (k.valid && last.isGateway == (slot == c.gatewaySlot) && SameText(last.gatewayHostNames, c.gatewayHostNames) &&
      ((version != 0 && k.version == version) ||
       (SameText(last.ip, s.ip) && SameText(last.mac, s.mac) && SameText(last.hostNames, s.hostNames) &&
        SameText(last.vendor, s.vendor) && SameText(last.probeNames, s.probeNames) &&
        SameText(last.dhcpClass, s.dhcpClass) && SameText(last.httpServer, s.httpServer)))) {
    // A new version may come from a text not used here, such as the description. Storing it lets
    // the next frame match on the number alone.
    k.version = version;
    return k.texts;
  }
  k.valid = true;
  k.version = version;
  // The initialisers follow the member order of CardTextInputs; most are Text, so a swapped pair
  // would still compile.
  k.in = CardTextInputs{s.hostNames, s.ip, s.vendor, s.mac, s.probeNames, s.dhcpClass,
                        s.httpServer, c.gatewayHostNames, slot == c.gatewaySlot};
  const CardTextInputs& i = k.in;
  k.texts.cardHost = CardHost(i.hostNames, i.ip);
  k.texts.cardHostText = CardHostText(k.texts.cardHost, i.vendor, i.mac, i.isGateway, i.gatewayHostNames);
  k.texts.hostLine = RemoveRepeatedSegments(k.texts.cardHostText);
  k.texts.serviceLine = ServiceLineText(i.probeNames, i.hostNames, i.dhcpClass, i.httpServer);
  return k.texts;
}

const Text& CleanNameOf(int32_t slot, TextView name) {
  CardTextCache& k = TextCache()[slot];
  // Without the flag, a first call with an empty name would match the default nameSource and skip
  // the cleaning.
  if (!k.nameValid || !SameText(k.nameSource, name)) {
    k.nameValid = true;
    k.nameSource = Text(name);
    k.cleanName = CleanModelText(name);
  }
  return k.cleanName;
}

Text PendingDots(int32_t phase) {
  switch (phase) {
    case 0:
    case 4:
      return u".";
    case 1:
    case 5:
      return u". .";
    case 2:
    case 6:
      return u". . .";
    default:
      return {};
  }
}

void RefreshDisplayIdentity(int32_t slot, FrameCopy& c, TextView cardHost, TextView cardHostText) {
  if (slot < 0 || slot >= c.count) return;
  CardTextCache& k = TextCache()[slot];
  SlotSnapshot& s = c.slots[slot];
  const IdentityInputs& last = k.identityIn;
  // Compared in place, as the card texts are.
  const uint64_t version = c.textVersion[slot];
  // The OS codes and the two host texts are compared even when the version matches: the codes are
  // numbers, and the host texts also depend on the gateway.
  const bool same = k.identityValid && last.osAssigned == s.osAssigned && last.osScan == s.osScan &&
                    SameText(last.cardHost, cardHost) && SameText(last.cardHostText, cardHostText) &&
                    ((version != 0 && k.identityVersion == version) ||
                     (SameText(last.hostNames, s.hostNames) && SameText(last.vendor, s.vendor) &&
                      SameText(last.description, c.description[slot]) && SameText(last.dhcpClass, s.dhcpClass) &&
                      SameText(last.probeNames, s.probeNames) && SameText(last.model, s.model) &&
                      SameText(last.httpServer, s.httpServer)));
  k.identityVersion = version;
  if (!same) {
    IdentityInputs in;
    in.cardHost = Text(cardHost);
    in.cardHostText = Text(cardHostText);
    in.hostNames = s.hostNames;
    in.vendor = s.vendor;
    in.description = c.description[slot];
    in.dhcpClass = s.dhcpClass;
    in.probeNames = s.probeNames;
    in.model = s.model;
    in.httpServer = s.httpServer;
    in.osAssigned = s.osAssigned;
    in.osScan = s.osScan;
    k.identityOut = ComputeDisplayIdentity(in);
    k.identityIn = std::move(in);
    k.identityValid = true;
  }
  const IdentityInputs& used = k.identityIn;
  const IdentityResult& r = k.identityOut;

  // Must be worked out before the assignments below, which make both sides equal. At rest it ends
  // the call without a write-back.
  const bool unchanged = r.osAssigned == s.osAssigned && r.osScan == s.osScan &&
                         r.osFinal == s.osFinal && SameText(r.identifiedName, s.identifiedName);
  s.osAssigned = r.osAssigned;
  s.osScan = r.osScan;
  s.osFinal = r.osFinal;
  if (unchanged) return;
  s.identifiedName = r.identifiedName;

  // Passes the OS codes from before the result, as s already holds the new ones. If a worker has
  // changed a code meanwhile, the table keeps the worker's value, and the next copy brings it in
  // as a changed input.
  WriteBackDisplayIdentity(slot, s, used.osAssigned, used.osScan, r);
}

}  // namespace tarvolis
