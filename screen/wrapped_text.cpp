#include "screen/wrapped_text.h"

#include <algorithm>
#include <initializer_list>

#include "base/port_lists.h"
#include "base/text_keys.h"
#include "identify/port_rules.h"
#include "platform/draw.h"
#include "platform/font.h"

namespace tarvolis {

namespace {

// Splits at every occurrence of the separator; empty pieces are kept.
std::vector<TextView> SplitAt(TextView text, char16_t separator) {
  std::vector<TextView> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == TextView::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

double WrapText(TextView text, double y, double width, double lineHeight,
                const TextMeasure& measure, std::vector<WrappedLine>* lines) {
  const Text trimmed = Trim(text);
  if (trimmed.empty()) return y + lineHeight;
  auto emit = [&](const Text& line) {
    if (lines) lines->push_back({line, y});
    y += lineHeight;
  };
  for (TextView paragraph : SplitAt(trimmed, u'\n')) {
    if (paragraph.empty()) {
      y += lineHeight;
      continue;
    }
    Text line;
    for (TextView word : SplitAt(paragraph, u' ')) {
      if (word.empty()) continue;
      Text candidate = line.empty() ? Text(word) : line + u" " + Text(word);
      if (measure(candidate) <= width) {
        line = std::move(candidate);
        continue;
      }
      if (!line.empty()) emit(line);
      if (measure(word) > width) {
        line.clear();
        for (char16_t c : word) {
          Text longer = line + c;
          if (!line.empty() && measure(longer) > width) {
            emit(line);
            line = Text(1, c);
          } else {
            line = std::move(longer);
          }
        }
      } else {
        line = Text(word);
      }
    }
    if (!line.empty()) emit(line);
  }
  return y;
}

double DrawWrappedText(TextView text, double x, double y, double width, double lineHeight) {
  std::vector<WrappedLine> lines;
  const double end = WrapText(text, y, width, lineHeight, [](TextView t) { return TextWidth(t); },
                              &lines);
  for (const WrappedLine& line : lines) DrawText(line.text, x, line.y);
  return end;
}

CellColour PortColour(int32_t port) {
  auto in = [port](std::initializer_list<int32_t> ports) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
  };
  if (in({50481, 62078, 7000})) return {255, 255, 255};
  if (in({3261, 3263, 3264, 3265, 5000, 5001, 5566, 6690})) return {65, 135, 255};
  if (in({135, 139, 445, 1025, 1026, 3389, 5040, 5357, 7680}) || (port >= 49664 && port <= 49668))
    return {45, 220, 85};
  if (in({1883, 6668, 8081, 8123})) return {245, 65, 65};
  if (in({4070, 9080, 33789, 37293, 42323, 45161, 46255, 55442, 55443, 55445}))
    return {180, 70, 210};
  if (in({8008, 8009, 8443, 9000, 10001, 10101})) return {255, 220, 40};
  if (in({111, 2049, 5900, 5901, 9091, 9993, 51413})) return {70, 190, 255};
  return {145, 145, 145};
}

std::array<CellColour, kMatrixCells> MatrixCellColours(TextView portList) {
  std::array<CellColour, kMatrixCells> cells{};
  if (portList.empty() || StartsWith(portList, u"Nessuna")) return cells;
  // The matrix shows the ports of the fixed-list scans, in their order.
  static_assert(sizeof KnownPorts / sizeof KnownPorts[0] == kMatrixPortCount);
  for (int k = 0; k < kMatrixPortCount; ++k) {
    if (PortListHas(portList, KnownPorts[k])) cells[k] = PortColour(KnownPorts[k]);
  }
  return cells;
}

void DrawPortMatrix(TextView portList, double x, double y) {
  SetColour(38, 43, 45);
  DrawRect(x, y, 44, 49);
  const auto cells = MatrixCellColours(portList);
  for (int k = 0; k < kMatrixCells; ++k) {
    SetColour(cells[k].r, cells[k].g, cells[k].b);
    DrawRect(x + (k % kMatrixColumns) * 5, y + (k / kMatrixColumns) * 5, 4, 4);
  }
  SetColour(55, 150, 95);
  DrawLine(x - 2, y - 2, x + 45, y - 2);
  DrawLine(x - 2, y + 50, x + 45, y + 50);
  DrawLine(x - 2, y - 2, x - 2, y + 50);
  DrawLine(x + 45, y - 2, x + 45, y + 50);
}

}  // namespace tarvolis
