// The device grid: card geometry of both layouts, card colours, the frame copy of the device
// table and the texts and identity worked out for each card.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"
#include "identify/display_identity.h"
#include "model/device_table.h"
#include "model/slot_snapshot.h"

namespace tarvolis {

// ---- Geometry -----------------------------------------------------------------------------------

struct GridLayout {
  int32_t columns;
  int32_t rows;
  int32_t slotsShown;  // columns x rows
  double pitch;        // column pitch
  double cardW;        // width of a normal card
  double macCentre;    // 0.58 x cardW
};

inline constexpr GridLayout kNormalGrid{4, 10, 40, 338, 336, 336 * 0.58};
inline constexpr GridLayout kLargeGrid{6, 14, 84, 316, 314, 314 * 0.58};
inline constexpr double kCardRowPitch = 67;
inline constexpr double kCardH = 66;
inline constexpr double kHoverExtraW = 100;
inline constexpr double kHoverCardH = 79;

const GridLayout& GridLayoutFor(bool large);

// CardX, CardY of a slot (the grid is column-major).
struct CardOrigin {
  double x;
  double y;
};
CardOrigin CardOriginOf(int32_t slot, const GridLayout& layout);

// The hover test of one card, pointer in whole units: CardX <= x <= CardX + cardW and
// CardY + 1 < y <= CardY + 66.
bool PointerOnCard(CardOrigin card, double cardW, int32_t x, int32_t y);

// ---- Colours ------------------------------------------------------------------------------------

struct Rgb {
  int r;
  int g;
  int b;
  bool operator==(const Rgb&) const = default;
};

// What decides a card's colour.
struct CardColourFacts {
  bool occupied = false;
  int32_t state = 0;  // DeviceStateCode
  int32_t answered = 0;
  bool marked = false;
  bool observed = false;
};
// Body colour of a card; `hovered` gives the brighter colour of the hovered card and its frame.
Rgb CardColour(const CardColourFacts& facts, bool hovered);

// ---- Frame copy ---------------------------------------------------------------------------------

// The table as one frame draws it; slots at and above `count` stay empty.
struct FrameCopy {
  template <typename T>
  using Column = std::array<T, MaxDevices>;

  int32_t count = 0;
  int32_t gatewaySlot = 0;
  Text gatewayHostNames;
  Column<SlotSnapshot> slots;  // the table's slots as copied
  Column<int32_t> icon{};      // icon override, else DeviceType
  Column<uint8_t> marked{};
  Column<Text> description;  // as shown on the card
  Column<Text> customName;
  Column<Text> key;  // DeviceKey of the slot
  // Changes whenever TakeFrameCopy finds one of the slot's texts changed (a value no other copy
  // or slot gets), so the caches of the card texts can skip comparing them. 0 = not known: a copy
  // changed by other means than TakeFrameCopy must set it to 0.
  Column<uint64_t> textVersion{};
};

// Copies every occupied slot under StatusMutex and, in the same hold, applies the per-frame table
// adjustments (second NAS port, Ubuntu type, custom names).
void TakeFrameCopy(FrameCopy& copy);

// ---- Card texts ---------------------------------------------------------------------------------

// The host names, or empty when they are empty, equal to the IP or an IPv4 address.
Text CardHost(TextView hostNames, TextView ip);
// The card host, or the vendor-and-address fallback; ".local" and (other than on the gateway's
// card) the gateway's host names removed.
Text CardHostText(TextView cardHost, TextView vendor, TextView mac, bool isGatewaySlot,
                  TextView gatewayHostNames);
// The service line of a card.
Text ServiceLineText(TextView probeNames, TextView hostNames, TextView dhcpClass,
                     TextView httpServers);
// The texts of a card worked out from the frame copy; a card's texts are kept between frames and
// worked out again only when what they come from has changed.
struct CardTexts {
  Text cardHost;
  Text cardHostText;
  Text hostLine;     // RemoveRepeatedSegments of the card host text
  Text serviceLine;
};
const CardTexts& CardTextsOf(int32_t slot, const FrameCopy& copy);
// CleanModelText of a name, kept per slot like the card texts.
const Text& CleanNameOf(int32_t slot, TextView name);

// "." / ". ." / ". . ." for the animation phase, empty in phases 3 and 7.
Text PendingDots(int32_t phase);

// ---- Display identity ---------------------------------------------------------------------------

// Runs ComputeDisplayIdentity for an occupied slot of the copy (reusing the slot's last result
// while its inputs are unchanged) and writes the result into the copy and, under StatusMutex,
// into the table, but only while the slot still holds the values the result was worked out from
// (a worker may have changed them since the copy).
void RefreshDisplayIdentity(int32_t slot, FrameCopy& copy, TextView cardHost,
                            TextView cardHostText);

}  // namespace tarvolis
