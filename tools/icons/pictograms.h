// The pictograms of the device-type and operating-system icons, drawn into the design box
// (0..100 x 0..100) of a canvas, by the file name of their embedded resource.
#pragma once

#include <string>

#include "tools/icons/canvas.h"

namespace icons {

// Pixel sizes of the two kinds of icon and where the pictogram sits on them.
inline constexpr int kTypeIconWidth = 47;
inline constexpr int kTypeIconHeight = 66;
inline constexpr int kOsIconSize = 20;

// Draws the pictogram of a resource ("res\tv.png", "osicon\linux.png"); false when unknown.
bool DrawPictogram(const std::string& resource, Canvas& canvas);

}  // namespace icons
