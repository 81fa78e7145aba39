// The two text logs a user saves from the screen: the scan log (the whole device table after a
// cycle) and the device log (everything the analysis panel knows about one device). Both go
// into LOG/ in the program's folder, as UTF-8 with LF line ends, and are then opened in the text
// editor.
//
// Texts that come from devices are written as data: control characters become blanks, so they
// stay on their own line, and file names are made only from our own fields, cut to a safe set
// of characters. Main thread only. Leaves out: appending to an old log, log rotation.
#pragma once

#include <cstdint>
#include <string>

#include "base/text.h"

namespace tarvolis {

// Writes the scan log of cycle `cycle`, which took `lastCycleSeconds`; silently nothing when
// the file cannot be written.
void WriteScanLog(float lastCycleSeconds, int32_t cycle);

// Writes the device log of the panel's device (slot, or -1 when its slot is gone), with the
// host-name and model texts the panel shows. Shows a green banner with the file name, or a
// red one when the file cannot be written.
void WriteDeviceLog(int32_t slot, TextView hostText, TextView modelText);

// "AA-BB-CC-DD-EE-FF_19_Dec_2026_13-45-10.txt"; "MAC_SCONOSCIUTO_..." for an empty address.
// Only letters, digits, "-" and "_" come from the address, at most 64 of them.
Text DeviceLogFileName(TextView mac);
// The model diagnostics of a "192." address; empty otherwise or when they fail.
Text ModelDiagnosticsText(TextView ip);

// The last two numbers of an address, padded with blanks to 7 when 3 to 6 characters long.
Text ShortIpLabel(TextView ip);
// The text cut or blank-padded to exactly width characters; blank when it is an IPv4 address.
Text PadColumn(TextView text, int32_t width);
Text StripColons(TextView text);
// The computer facts of the scan log header, or "non disponibile".
Text PcOsText();
Text PcCpuText();
Text AdapterText(TextView ip);

// Tests: replace the editor start and the model diagnostics probe; nullptr restores the real
// ones.
using TextEditorStarter = bool (*)(const std::string& path);
using ModelDiagnosticsProbe = int (*)(const char* ip, char* out, int32_t size, int ms);
void SetTextEditorStarterForTest(TextEditorStarter starter);
void SetModelDiagnosticsForTest(ModelDiagnosticsProbe probe);

}  // namespace tarvolis
