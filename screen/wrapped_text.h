// Two drawing widgets of the analysis panel: text wrapped to a width, and the 9 x 10 matrix of
// well-known TCP ports. Both draw with the current colour, font and alpha (main thread).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/text.h"

namespace tarvolis {

// ---- Wrapped text ---------------------------------------------------------------------------

struct WrappedLine {
  Text text;
  double y = 0;
};

// Measures a text's width in logical units.
using TextMeasure = std::function<double(TextView)>;

// Lays the trimmed text out in lines no wider than `width` (a word wider than that is broken by
// characters), paragraphs at every LF, an empty paragraph as an empty line. Appends the lines to
// draw to `lines` and returns the y below the last line; an empty text gives y + lineHeight.
double WrapText(TextView text, double y, double width, double lineHeight,
                const TextMeasure& measure, std::vector<WrappedLine>* lines);

// Draws the wrapped text in the current font with its first line at (x, y); returns the y below
// its last line.
double DrawWrappedText(TextView text, double x, double y, double width, double lineHeight);

// ---- Port matrix ----------------------------------------------------------------------------

struct CellColour {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const CellColour&) const = default;
};

inline constexpr int kMatrixColumns = 9;
inline constexpr int kMatrixCells = 90;
inline constexpr int kMatrixPortCount = 86;

// The colour class of a port.
CellColour PortColour(int32_t port);

// Colour of each cell of the matrix for a port list: black, or the port's colour when the cell's
// port is in the list. All black for an empty list and for one starting with "Nessuna".
std::array<CellColour, kMatrixCells> MatrixCellColours(TextView portList);

// Draws the matrix with its top-left cell at (x, y).
void DrawPortMatrix(TextView portList, double x, double y);

}  // namespace tarvolis
