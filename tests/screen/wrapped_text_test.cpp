#include "screen/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identify/port_rules.h"

namespace tarvolis {
namespace {

// Every code unit is 1 unit wide, so widths read as character counts.
double CountWidth(TextView t) { return static_cast<double>(t.size()); }

struct WrapCase {
  const char* name;
  const char16_t* text;
  double width;
  std::vector<std::u16string> lines;
  std::vector<double> ys;
  double end;
};

TEST(WrapText, LaysOutLinesAndReturnsTheNextY) {
  const std::vector<WrapCase> cases = {
      {"empty", u"", 10, {}, {}, 116},
      {"only blanks and line feeds", u"  \n \t ", 10, {}, {}, 116},
      {"fits on one line", u"uno due", 10, {u"uno due"}, {100}, 116},
      {"width is inclusive", u"abcde fghi", 10, {u"abcde fghi"}, {100}, 116},
      {"wraps at the blank", u"abcde fghij", 10, {u"abcde", u"fghij"}, {100, 116}, 132},
      {"repeated blanks are one", u"ab    cd", 10, {u"ab cd"}, {100}, 116},
      {"empty paragraph is an empty line", u"uno\n\ndue", 10, {u"uno", u"due"}, {100, 132}, 148},
      {"blank-only paragraph adds nothing", u"uno\n   \ndue", 10, {u"uno", u"due"}, {100, 116},
       132},
      // The long word is cut into 4 + 4 + 2; its last part stays open and "xy" follows it.
      {"long word broken by characters", u"ab abcdefghij xy", 4,
       {u"ab", u"abcd", u"efgh", u"ij", u"xy"}, {100, 116, 132, 148, 164}, 180},
      {"long word tail takes the next word", u"abcdefg hi", 5, {u"abcde", u"fg hi"}, {100, 116},
       132},
  };
  for (const WrapCase& c : cases) {
    std::vector<WrappedLine> lines;
    const double end = WrapText(c.text, 100, c.width, 16, CountWidth, &lines);
    EXPECT_EQ(end, c.end) << c.name;
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]) << c.name << " line " << i;
      EXPECT_EQ(lines[i].y, c.ys[i]) << c.name << " line " << i;
    }
  }
}

TEST(WrapText, WidthBelowOneCharacterGivesOneCharacterALine) {
  // A width below one character: every character gets its own line instead of looping.
  std::vector<WrappedLine> lines;
  const double end = WrapText(u"abc", 0, 0.5, 10, CountWidth, &lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].text, u"c");
  EXPECT_EQ(end, 30);
}

TEST(PortMatrix, LightsTheCellsOfListedPorts) {
  const CellColour black{0, 0, 0};
  const CellColour grey{145, 145, 145};
  const CellColour white{255, 255, 255};

  for (const char16_t* list : {u"", u"Nessuna porta standard aperta", u"Nessuna, 80"}) {
    for (const CellColour& cell : MatrixCellColours(list)) EXPECT_EQ(cell, black);
  }

  auto cells = MatrixCellColours(u"80, 443");
  for (int k = 0; k < kMatrixCells; ++k) EXPECT_EQ(cells[k], (k == 4 || k == 9) ? grey : black) << k;

  cells = MatrixCellColours(u"62078");
  EXPECT_EQ(cells[63], white);

  // The panel draws the matrix from its standard-port line, a summary with the port names.
  cells = MatrixCellColours(PortsSummary(u"22, 80, 445"));
  const CellColour green{45, 220, 85};
  for (int k = 0; k < kMatrixCells; ++k)
    EXPECT_EQ(cells[k], k == 1 || k == 4 ? grey : k == 10 ? green : black) << k;

  // Known to the colour table but not shown by the matrix; the last row's spare cells stay dark.
  cells = MatrixCellColours(u"3265, 5566, 51413");
  int lit = 0;
  for (const CellColour& cell : cells) lit += cell == black ? 0 : 1;
  EXPECT_EQ(lit, 1);
  EXPECT_EQ(cells[85], (CellColour{70, 190, 255}));
}

TEST(PortMatrix, ColourClasses) {
  const struct {
    int32_t port;
    CellColour colour;
  } cases[] = {
      {7000, {255, 255, 255}},  {3265, {65, 135, 255}},  {6690, {65, 135, 255}},
      {49664, {45, 220, 85}},   {49668, {45, 220, 85}},  {49669, {145, 145, 145}},
      {8123, {245, 65, 65}},    {55445, {180, 70, 210}}, {10101, {255, 220, 40}},
      {51413, {70, 190, 255}},  {22, {145, 145, 145}},   {0, {145, 145, 145}},
  };
  for (const auto& c : cases) EXPECT_EQ(PortColour(c.port), c.colour) << c.port;
}

}  // namespace
}  // namespace tarvolis
