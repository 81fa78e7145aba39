// Vendor word sets, PC labels and the model-name tables (Xiaomi, Redmi, Google, Apple).
// Every function is pure.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

// A name the registry gives BSH: the trimmed upper-cased vendor contains "BSH HAUSG" or
// "BSH ELECTRICAL APPLIANCES".
bool IsBshVendor(TextView vendor);
// "BSH HAUSGER" for a BSH vendor, else vendor unchanged.
Text NormalizeBshVendor(TextView vendor);
// Set membership: the trimmed upper-cased vendor contains one of the set's words.
bool IsLaptopOdmVendor(TextView vendor);
bool IsPcBoardVendor(TextView vendor);
bool IsDesktopBoardVendor(TextView vendor);
bool IsLaptopWifiVendor(TextView vendor);
// Phrase of the mainboard table, or "".
Text MotherboardPcLabel(TextView vendor);
// laptop and desktop are the slot's DeviceLaptopVendor and DeviceDesktopVendor flags.
Text PcLabelForVendor(TextView vendor, bool laptop, bool desktop);
int32_t PcIconForVendor(TextView vendor, bool laptop, bool desktop);
Text DesktopLabelForVendor(TextView vendor);

// Marketing name of a Xiaomi, Redmi or POCO factory code contained in the text, or "".
Text XiaomiModelName(TextView text);
// "label (year)" of a Redmi generation named in the text, or "".
Text RedmiModelLabel(TextView text);
// "ChromeBook", "Google Nest HUB", "Google Home Mini" or "".
Text GoogleModelName(TextView text);
// The Apple model identifier written in the text (its own spelling), or the trimmed text.
Text ExtractAppleModelId(TextView text);
// Marketing name of the Apple model identifier in the text (exact, case-sensitive), or "".
Text AppleModelName(TextView text);

}  // namespace tarvolis
