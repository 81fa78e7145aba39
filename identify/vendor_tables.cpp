#include "identify/vendor_tables.h"

#include "identify/text_keys.h"

namespace tarvolis {

Text NormalizeBshVendor(TextView vendor) {
  if (Contains(UpperTrim(vendor), u"BSH HAUSG")) return u"BSH HAUSGER";
  return Text(vendor);
}

bool IsLaptopOdmVendor(TextView) { return false; }
bool IsPcBoardVendor(TextView) { return false; }
bool IsDesktopBoardVendor(TextView) { return false; }
bool IsLaptopWifiVendor(TextView) { return false; }
Text MotherboardPcLabel(TextView) { return Text(); }

Text PcLabelForVendor(TextView vendor, bool laptop, bool desktop) {
  Text board = MotherboardPcLabel(vendor);
  if (!board.empty()) return board;
  if (desktop) return u"PC fisso Windows";
  if (IsLaptopWifiVendor(vendor)) return u"Computer portatile (vecchio modello)";
  if (laptop) return u"PC portatile o PC 'NUC'";
  if (Contains(Upper(vendor), u"ASUSTEK")) return u"Desktop/Laptop PC con scheda madre ASUS";
  return u"Desktop/Laptop PC";
}

int32_t PcIconForVendor(TextView vendor, bool laptop, bool desktop) {
  if (!MotherboardPcLabel(vendor).empty()) return 36;
  if (desktop) return 36;
  if (IsLaptopWifiVendor(vendor)) return 38;
  if (laptop) return 57;
  return 4;
}

Text DesktopLabelForVendor(TextView vendor) {
  return IsDesktopBoardVendor(vendor) ? u"PC fisso/Desktop" : u"Desktop/Laptop PC";
}

Text XiaomiModelName(TextView) { return Text(); }
Text RedmiModelLabel(TextView) { return Text(); }

}  // namespace tarvolis
