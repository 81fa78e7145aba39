// Device-type codes (DeviceTypeCode): the one small integer that says what kind of thing a device
// is. It only chooses the card's icon: code k draws TypeIcons[k]. Codes 0 to 14 and 20 to 92 have
// an image; 15 to 19 and 93 to 99 stay empty, and a code outside 0..99 draws nothing.
#pragma once

namespace tarvolis {

// A code with its embedded image and what it means.
struct DeviceTypeRow {
  int code;
  const char* icon;     // embedded resource name
  const char* meaning;  // what the image shows
};

// Number of TypeIcons slots.
inline constexpr int kTypeIconSlots = 100;
// Number of codes with an image.
inline constexpr int kDeviceTypeCount = 88;

// Code, embedded image and meaning of every code with an image, in ascending order.
inline constexpr DeviceTypeRow kDeviceTypes[kDeviceTypeCount] = {
    {0, "res\\null.png", "no type (nothing known)"},
    {1, "res\\vuoto.png", "no type; blank icon"},
    {2, "res\\tutto.png", "generic device of a brand that makes many kinds of products (phones, TVs, modems)"},
    {3, "res\\cina.png", "generic Chinese device"},
    {4, "res\\deslap.png", "desktop or laptop PC"},
    {5, "res\\apple.png", "Apple device"},
    {6, "res\\assis.png", "voice assistant or streaming stick (Google, Amazon)"},
    {7, "res\\camrepe.png", "repeater or IP camera"},
    {8, "res\\deslaptab.png", "PC or tablet with an ASUS board"},
    {9, "res\\dislinu.png", "embedded Linux board (robotics CPU, battery controller)"},
    {10, "res\\domo.png", "home-automation appliance"},
    {11, "res\\tabnuc.png", "tablet or mini PC with a highly integrated network chip"},
    {12, "res\\padphone.png", "phone or tablet"},
    {13, "res\\stades.png", "HP network device"},
    {14, "res\\wificard.png", "integrated Wi-Fi module (TV, mini PC)"},
    {20, "res\\modem.png", "modem, router or gateway"},
    {21, "res\\alexa.png", "Amazon Echo / Alexa"},
    {22, "res\\smart.png", "smartphone"},
    {23, "res\\sonoff.png", "Sonoff smart switch on an ESP32 chip"},
    {24, "res\\aspira.png", "robot vacuum cleaner or floor washer"},
    {25, "res\\chrome.png", "Chromecast or Google Cast device"},
    {26, "res\\wifi.png", "Wi-Fi device"},
    {27, "res\\deskwifi.png", "USB Wi-Fi adapter"},
    {28, "res\\tv.png", "smart TV"},
    {29, "res\\tablet.png", "tablet"},
    {30, "res\\ipcam.png", "IP camera"},
    {31, "res\\pos.png", "payment terminal"},
    {32, "res\\reg.png", "cash register"},
    {33, "res\\virtual.png", "virtual machine"},
    {34, "res\\stamp.png", "network printer"},
    {35, "res\\nas.png", "network-attached storage"},
    {36, "res\\fisso.png", "desktop PC"},
    {37, "res\\macmini.png", "Mac mini"},
    {38, "res\\macbook.png", "laptop"},
    {39, "res\\watch.png", "smartwatch"},
    {40, "res\\piatti.png", "dishwasher"},
    {41, "res\\fire.png", "Amazon Fire TV"},
    {42, "res\\washer.png", "washing machine or dryer"},
    {43, "res\\fridge.png", "refrigerator"},
    {44, "res\\air.png", "air conditioner"},
    {45, "res\\rasp.png", "Raspberry Pi"},
    {46, "res\\surface.png", "Microsoft Surface computer"},
    {47, "res\\break.png", "(icon only)"},
    {48, "res\\tuya.png", "(icon only)"},
    {49, "res\\shelly.png", "Shelly device"},
    {50, "res\\repeater.png", "range extender, powerline adapter or Wi-Fi bridge"},
    {51, "res\\nuc.png", "Chinese mini PC"},
    {52, "res\\imac.png", "iMac"},
    {53, "res\\irda.png", "infrared interface"},
    {54, "res\\stufa.png", "air purifier"},
    {55, "res\\interr.png", "smart switch, relay, fan controller or valve"},
    {56, "res\\gateway.png", "smart-home gateway"},
    {57, "res\\lapnuc.png", "laptop or mini PC with an Intel or integrated Wi-Fi card"},
    {58, "res\\presa.png", "smart plug"},
    {59, "res\\gamer.png", "(icon only)"},
    {60, "res\\sensor.png", "sensor"},
    {61, "res\\spot.png", "(icon only)"},
    {62, "res\\mini.png", "Google Home Mini"},
    {63, "res\\view.png", "Google Nest Hub / Home Hub"},
    {64, "res\\lamp.png", "lamp or smart bulb"},
    {65, "res\\cam.png", "probable IP camera"},
    {66, "res\\soundbar.png", "(icon only)"},
    {67, "res\\termo.png", "thermostat"},
    {68, "res\\converter.png", "Zigbee hub or converter"},
    {69, "res\\lock.png", "lock"},
    {70, "res\\access.png", "router, access point or mesh system"},
    {71, "res\\breaker.png", "Shelly Plus device"},
    {72, "res\\lampada.png", "(icon only)"},
    {73, "res\\faretto.png", "spotlight"},
    {74, "res\\xbox.png", "(icon only)"},
    {75, "res\\play.png", "PlayStation console"},
    {76, "res\\switch.png", "Nintendo console"},
    {77, "res\\wii.png", "(icon only)"},
    {78, "res\\epson.png", "Epson or Canon printer"},
    {79, "res\\stick.png", "retro-gaming console"},
    {80, "res\\led.png", "LED strip or lighting device"},
    {81, "res\\home.png", "smart-home panel"},
    {82, "res\\ring.png", "doorbell, intercom or communication device"},
    {83, "res\\bot.png", "electromechanical automation (button pusher)"},
    {84, "res\\appletv.png", "Apple TV"},
    {85, "res\\sonmini.png", "Sonoff mini switch"},
    {86, "res\\hub.png", "smart-home hub"},
    {87, "res\\tapocam.png", "Tapo IP camera"},
    {88, "res\\multi.png", "power strip"},
    {89, "res\\phablet.png", "probable tablet"},
    {90, "res\\tooth.png", "(icon only)"},
    {91, "res\\telefono.png", "cordless phone"},
    {92, "res\\desknuc.png", "HP desktop PC or NUC"},
};

// Embedded image resource of a code; nullptr for a code without image (15-19, 93 and above,
// negative).
const char* TypeIconResource(int code);
// Whether a code has an image.
inline bool IsDeviceTypeCode(int code) { return TypeIconResource(code) != nullptr; }

}  // namespace tarvolis
