// Port knowledge and the slot rules driven by open ports.
//
// A PortList is the text of a port scan: decimal ports separated by "," (blanks around items
// allowed), or a text starting with "Nessuna" when none is open. A PortsSummary of a list holds
// the same ports, each followed by its name in parentheses; both read alike.
//
// The slot rules refine an already registered slot s of the device table (model/device_table.h)
// once its open ports are known. Every caller passes a slot below DeviceCount and holds
// StatusMutex. Call orders:
//   scan worker: Apple, 6100, Fire TV, 5000, HP, 8081 (Espressif), ZimaOS;
//   pop-up scan: Apple, 6100, Fire TV, 8081, HP, ZimaOS;
//   stimulation: Apple, 6100, Fire TV, HP, ZimaOS, 8081, then ApplyOldDlinkCamRule.
// ApplyTpLinkBe3600Rule, ApplyAmazonFireTvRule and ApplyZimaServerRule are also run at
// registration.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace tarvolis {

// The description of a TCP port; "Servizio proprietario / non identificato" for any port without
// a text of its own (0 and negative values included).
Text PortServiceName(int32_t port);

// Each port of the list followed by " (" + PortServiceName + ")", joined by ", ". The empty list,
// a text starting with "Nessuna" and a list without any port above 0 are returned unchanged.
Text PortsSummary(TextView list);

// The PortList of a scan that found no port open, and the test for such a text.
inline constexpr TextView kNoOpenPortText = u"Nessuna porta standard aperta";
bool IsNoPortText(TextView list);

// The port an item of a PortList or of a PortsSummary reads as: after trimming, decimal digits
// alone ("22") or followed by a blank and the parenthesised name ("22 (SSH (Linux Remote))").
// Anything else, and numbers above 65535, read as 0. This is the one reading of port lists.
int32_t PortItemValue(TextView item);

// The ports above 0 of a list (or summary) split at ",", in the order met, repeats kept.
std::vector<int32_t> PortListPorts(TextView list);
// The ports of the full-scan list that the standard list lacks, as a PortsSummary; empty when
// there are none.
Text PortsAddedByFullScan(TextView full, TextView standard);

// True when some item of the list reads as port (port above 0). False for the empty list.
bool PortListHas(TextView list, int32_t port);

// 62078 open, or 49152 open behind a locally administered address: an iPhone or iPad (iOS).
// ApplyTpLinkExtenderRule runs first; when it applies, nothing else is done.
void ApplyApplePortRule(int32_t s, TextView ports);

// Port 6100 on a randomised phone already taken for Android: an Android smartphone. Called only
// when the ports hold 6100.
void ApplyAndroidPort6100Rule(int32_t s);

// An Amazon vendor with a Fire TV model or host name: Fire TV, Fire OS, trusted.
void ApplyAmazonFireTvRule(int32_t s);

// Port 5000 open: a possible web camera unless Apple or a known non-camera kind is evident, in
// which case the guess is removed (and a Mac mini typed as such). Called only when the ports hold
// 5000.
void ApplyPort5000Rule(int32_t s);

// 7680 open on an HP vendor: a desktop PC with Windows. 1 when applied, else 0.
int32_t ApplyHpDesktopRule(int32_t s, TextView ports);

// The " - " description with " (Opened)" marked on each Sonoff item not marked yet.
Text MarkSonoffOpened(TextView description);

// An Espressif vendor with 8081 open: its Sonoff items are marked opened. Called only when the
// ports hold 8081.
void ApplyEspressifRule(int32_t s);

// A host announcing ZimaOS at the installation's ZimaServerAddress: a real ZimaOS server.
void ApplyZimaServerRule(int32_t s);

// The SSH banner of TCP 22 into the slot's probe names: a Debian banner (any case) is stored as
// "Debian Linux [SSH] " + banner and sets all three OS columns to Debian (19); another banner with
// "OPENSSH" or "SSH-" as "SSH: " + banner; any other as it is. An empty banner changes nothing.
void ApplySshBannerRule(int32_t s, TextView banner);

// A TP-Link vendor whose host names or model name the BE3600: that router.
void ApplyTpLinkBe3600Rule(int32_t s);

}  // namespace tarvolis
