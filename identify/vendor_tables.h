// Vendor sets and PC labels used by the registration rules.
// The vendor sets and the model tables are not filled in yet: every set is empty and every model
// lookup gives "", so the derived labels fall back to their generic forms.
#pragma once

#include "identify/text.h"

namespace tarvolis {

// "BSH HAUSGER" when the trimmed upper-cased vendor contains "BSH HAUSG", else vendor unchanged.
Text NormalizeBshVendor(TextView vendor);
bool IsLaptopOdmVendor(TextView vendor);
bool IsPcBoardVendor(TextView vendor);
bool IsDesktopBoardVendor(TextView vendor);
bool IsLaptopWifiVendor(TextView vendor);
// Phrase of the mainboard table, or "".
Text MotherboardPcLabel(TextView vendor);
Text PcLabelForVendor(TextView vendor, bool laptop, bool desktop);
int32_t PcIconForVendor(TextView vendor, bool laptop, bool desktop);
Text DesktopLabelForVendor(TextView vendor);
Text XiaomiModelName(TextView text);
Text RedmiModelLabel(TextView text);

}  // namespace tarvolis
