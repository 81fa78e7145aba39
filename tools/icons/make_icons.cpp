// Draws every device-type and operating-system icon of the code tables into PNG files, and a
// contact sheet of all of them with each code under its icon.
//
//   make_icons FONT OUTPUT_DIR SHEET_PNG [NAME=PNG_FILE ...]
//
// Each icon is written as OUTPUT_DIR/<resource name with "/">, e.g. OUTPUT_DIR/res/tv.png.
// NAME=PNG_FILE names an image that another folder embeds under that name (an interface image
// the tables share); the sheet shows that file in place of the drawing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "identify/device_types.h"
#include "identify/os_codes.h"
#include "platform/png_codec.h"
#include "tools/icons/canvas.h"
#include "tools/icons/pictograms.h"

namespace {

struct Icon {
  int code;
  std::string resource;
  bool os;
};

std::string FileName(std::string resource) {
  for (char& ch : resource) {
    if (ch == '\\') ch = '/';
  }
  return resource;
}

// Images embedded by another folder, by resource name with "/".
std::map<std::string, std::string> g_shared;

icons::Canvas Render(const Icon& icon) {
  const auto shared = g_shared.find(FileName(icon.resource));
  if (shared != g_shared.end()) {
    std::ifstream file(shared->second, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    const tarvolis::Pixmap image = tarvolis::DecodePng(bytes);
    if (image.empty()) {
      std::fprintf(stderr, "make_icons: cannot read %s\n", shared->second.c_str());
      std::exit(1);
    }
    return icons::Canvas::FromPixmap(image.width, image.height, image.rgba);
  }
  icons::Canvas canvas = icon.os ? icons::Canvas(icons::kOsIconSize, icons::kOsIconSize)
                                 : icons::Canvas(icons::kTypeIconWidth, icons::kTypeIconHeight);
  if (!icons::DrawPictogram(icon.resource, canvas)) {
    std::fprintf(stderr, "make_icons: no pictogram for %s\n", icon.resource.c_str());
    std::exit(1);
  }
  return canvas;
}

// Rows of cells: each icon on a card-coloured cell, magnified, with its code underneath.
bool WriteSheet(const std::vector<Icon>& list, const std::string& path) {
  constexpr int kZoom = 3;
  constexpr int kColumns = 12;
  constexpr int kCellW = icons::kTypeIconWidth * kZoom + 16;
  constexpr int kCellH = icons::kTypeIconHeight * kZoom + 34;
  const int rows = (static_cast<int>(list.size()) + kColumns - 1) / kColumns;
  icons::Canvas sheet(kColumns * kCellW, rows * kCellH);
  sheet.FillPixels(0, 0, sheet.width(), sheet.height(), 24, 27, 33);
  for (size_t i = 0; i < list.size(); ++i) {
    const int x = static_cast<int>(i % kColumns) * kCellW;
    const int y = static_cast<int>(i / kColumns) * kCellH;
    sheet.FillPixels(x + 4, y + 4, kCellW - 8, kCellH - 8, 38, 43, 52);
    const icons::Canvas icon = Render(list[i]);
    const int ix = x + (kCellW - icon.width() * kZoom) / 2;
    const int iy = y + 8 + (icons::kTypeIconHeight - icon.height()) * kZoom / 2;
    sheet.Blit(icon, ix, iy, kZoom);
    const std::string label = (list[i].os ? "OS " : "") + std::to_string(list[i].code);
    sheet.Label(label, x + kCellW / 2, y + kCellH - 26, 18, 250, 210, 90);
  }
  return sheet.WritePng(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons FONT OUTPUT_DIR SHEET_PNG [NAME=PNG_FILE ...]\n");
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "make_icons: expected NAME=PNG_FILE, got %s\n", argv[i]);
      return 2;
    }
    g_shared[arg.substr(0, eq)] = arg.substr(eq + 1);
  }
  if (!icons::LoadFont(argv[1])) {
    std::fprintf(stderr, "make_icons: cannot load font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path out = argv[2];

  std::vector<Icon> list;
  for (const tarvolis::DeviceTypeRow& row : tarvolis::kDeviceTypes) list.push_back({row.code, row.icon, false});
  for (const tarvolis::OsCodeRow& row : tarvolis::kOsCodes) list.push_back({row.code, row.icon, true});

  std::set<std::string> written;
  for (const Icon& icon : list) {
    const std::string name = FileName(icon.resource);
    if (!written.insert(name).second) continue;  // shared by two codes
    if (g_shared.count(name) != 0) continue;  // embedded by another folder
    const std::filesystem::path file = out / name;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!Render(icon).WritePng(file.string())) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  if (!WriteSheet(list, argv[3])) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
