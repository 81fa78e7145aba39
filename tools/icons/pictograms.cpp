/*
 * Turns a resource name into a drawing. The name's stem picks an entry from one of two tables, one
 * for device types and one for operating systems, and that entry paints the picture in a design
 * box of 100 x 100. The entries are built from helpers that draw one object at a given position
 * and size, and both helpers and entries work by painting solid shapes and then cutting details
 * out of them. Order is therefore part of each drawing: a cut goes through everything painted so
 * far, and later paint fills it again. Overlapping objects are drawn from back to front, with a
 * cleared gap around the nearer one.
 */
#include "tools/icons/pictograms.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace icons {
namespace {

using Draw = std::function<void(Canvas&)>;

constexpr double kPi = 3.14159265358979323846;
// Clear() grows a silhouette by this much. With the placement used for device types one unit is
// 0.43 pixel, so the gap comes out at about 1.7 pixels. A much smaller value would fade into the
// antialiasing and let the objects run together.
constexpr double kGap = 4;  // design units of transparency between overlapping objects

// ---- building blocks (design units) ---------------------------------------------------------

// Clears the space around an object that is drawn in front of another.
void Clear(Canvas& c, const Shape& silhouette) { c.Cut(Grow(silhouette, kGap)); }

// Draws a signal sign that opens upwards: with 90 meaning down, 225 to 315 is a quarter circle
// centred on 270, straight up. (cx, cy) is the dot, not the middle of the sign, and the outer ring
// ends at 0.8 * size above it. With cy 82 and size 96 the top edge is at 82 - 76.8 = 5.2, so
// callers put cy near the bottom of the space they have.
void WifiArcs(Canvas& c, double cx, double cy, double size, double tone = kWhite) {
  const double w = size * 0.16;
  c.Paint(Circle(cx, cy, size * 0.12), tone);
  c.Paint(Arc(cx, cy, size * 0.42, w, 225, 315), tone);
  c.Paint(Arc(cx, cy, size * 0.72, w, 225, 315), tone);
}

// Two rings without a dot, over an angle the caller picks, for signals leaving an object sideways:
// 280 to 350 points to the upper right. The outer ring reaches 0.8 + 0.07 = 0.87 of size from the
// centre.
void Waves(Canvas& c, double cx, double cy, double size, double a0, double a1, double tone = kWhite) {
  const double w = size * 0.14;
  c.Paint(Arc(cx, cy, size * 0.45, w, a0, a1), tone);
  c.Paint(Arc(cx, cy, size * 0.8, w, a0, a1), tone);
}

// Body first, then the screen as a hole, then the details in the strips that remain: a slit above
// the screen and a round hole below. The screen ends at 0.11 + 0.74 = 0.85 of the height, which
// leaves the bottom 15 percent for the hole centred at 0.925.
void Phone(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, w * 0.18));
  c.Cut(Rect(x + w * 0.12, y + h * 0.11, w * 0.76, h * 0.74, 2));
  c.Paint(Rect(x + w * 0.35, y + h * 0.04, w * 0.3, h * 0.035, 1), kGrey);
  c.Cut(Circle(x + w / 2, y + h * 0.925, w * 0.07));
}

// Corners and frame are taken from the shorter side, so the frame keeps its thickness whether the
// box is upright or lying.
void Tablet(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, std::min(w, h) * 0.1));
  const double b = std::min(w, h) * 0.09;
  // The frame is 1.3 * b high at top and bottom, hence 2.6 * b off the height, and b wide at the
  // sides. For a box 68 wide and 92 high b is 6.12, and the screen is about 55.8 x 76.1. The grey
  // dot below sits at 0.65 * b, the middle of the top strip.
  c.Cut(Rect(x + b, y + b * 1.3, w - 2 * b, h - 2.6 * b, 1.5));
  c.Paint(Circle(x + w / 2, y + b * 0.65, b * 0.28), kGrey);
}

// The parts stack without a seam: screen to 0.78 of the height, neck to 0.78 + 0.14 = 0.92, foot
// to 1. The frame is a fixed 5 units, so w and 0.78 * h both have to be well above 10 or no screen
// opening is left.
void Monitor(Canvas& c, double x, double y, double w, double h) {
  const double sh = h * 0.78;
  c.Paint(Rect(x, y, w, sh, 4));
  c.Cut(Rect(x + 5, y + 5, w - 10, sh - 10, 1.5));
  c.Paint(Rect(x + w * 0.42, y + sh, w * 0.16, h * 0.14));
  c.Paint(Rect(x + w * 0.28, y + h * 0.92, w * 0.44, h * 0.08, 2));
}

// The lid takes 80 percent of the height and is inset by a tenth of the width on both sides. Its
// frame is 5 units thick at the top and sides and 4 at the bottom, which is why the opening is lid
// - 9 high.
void Laptop(Canvas& c, double x, double y, double w, double h) {
  const double lid = h * 0.8;
  c.Paint(Rect(x + w * 0.1, y, w * 0.8, lid, 4));
  c.Cut(Rect(x + w * 0.1 + 5, y + 5, w * 0.8 - 10, lid - 9, 1.5));
  // The base starts one unit below the lid, and that thin line is what separates two parts of the
  // same tone. It widens from 0.88 * w to the full width to look like a keyboard seen at an angle.
  c.Paint(Polygon({{x + w * 0.06, y + lid + 1}, {x + w * 0.94, y + lid + 1}, {x + w, y + h},
                   {x, y + h}}));
  // A notch in the upper edge of the base. It begins exactly where the base begins, so it has to
  // move together with the lid + 1 above.
  c.Cut(Rect(x + w * 0.42, y + lid + 1, w * 0.16, (h - lid) * 0.35));
}

// Two slits near the top and a power sign below, all cut out of the case. The ring's radius
// follows the width but its position follows the height, so the sign depends on the proportions.
// For 30 x 84 the ring's upper edge is about 54 below y and the stroke runs from 50.4 to 58.8,
// crossing it as intended.
void Tower(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, 4));
  c.Cut(Rect(x + w * 0.2, y + h * 0.12, w * 0.6, h * 0.07, 1));
  c.Cut(Rect(x + w * 0.2, y + h * 0.25, w * 0.6, h * 0.07, 1));
  c.Cut(Arc(x + w / 2, y + h * 0.72, w * 0.17, w * 0.08));
  c.Cut(Line(x + w / 2, y + h * 0.6, x + w / 2, y + h * 0.7, w * 0.08));
}

// The frame is a fixed 4 units thick and the feet spread outwards from its lower edge. The feet
// stop at h - 2 because their round ends add half the stroke, 2.5 units, so they come to rest
// about at the bottom of the box.
void Tv(Canvas& c, double x, double y, double w, double h) {
  const double sh = h * 0.84;
  c.Paint(Rect(x, y, w, sh, 3));
  c.Cut(Rect(x + 4, y + 4, w - 8, sh - 8, 1));
  c.Paint(Line(x + w * 0.2, y + sh, x + w * 0.14, y + h - 2, 5));
  c.Paint(Line(x + w * 0.8, y + sh, x + w * 0.86, y + h - 2, 5));
}

// Corner radius and button follow the shorter side, which keeps the button round and in proportion
// in a flat box; the two ports stretch with the box.
void MiniBox(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, std::min(w, h) * 0.22));
  c.Cut(Circle(x + w * 0.2, y + h * 0.55, std::min(w, h) * 0.09));
  c.Cut(Rect(x + w * 0.45, y + h * 0.45, w * 0.12, h * 0.2, 1));
  c.Cut(Rect(x + w * 0.65, y + h * 0.45, w * 0.12, h * 0.2, 1));
}

// The antennas take the upper half of the box, the body the next 42 percent and the feet the last
// 8. The body is painted after the antennas and swallows their round lower ends.
void Router(Canvas& c, double x, double y, double w, double h, int antennas = 2) {
  const double body_y = y + h * 0.5;
  const double body_h = h * 0.42;
  for (int i = 0; i < antennas; ++i) {
    // Spreads the antennas evenly between 0.16 and 0.84 of the width: two stand at the ends, three
    // would stand at 0.16, 0.5 and 0.84. One antenna needs its own case, because antennas - 1
    // would be 0 and 0.0 / 0 gives no usable coordinate.
    const double ax = antennas == 1 ? x + w * 0.5 : x + w * (0.16 + 0.68 * i / (antennas - 1));
    c.Paint(Line(ax, y + 4, ax, body_y, 6));
  }
  c.Paint(Rect(x, body_y, w, body_h, 6));
  for (int i = 0; i < 4; ++i) c.Cut(Circle(x + w * (0.2 + 0.14 * i), body_y + body_h * 0.5, 3.2));
  c.Paint(Rect(x + w * 0.1, y + h * 0.92, w * 0.12, h * 0.08, 1));
  c.Paint(Rect(x + w * 0.78, y + h * 0.92, w * 0.12, h * 0.08, 1));
}

void BulletCamera(Canvas& c, double x, double y, double w, double h) {
  // Housing with a lens at the front, on an arm to a wall plate.
  c.Paint(Polygon({{x, y + h * 0.1}, {x + w * 0.85, y}, {x + w * 0.95, y + h * 0.45},
                   {x + w * 0.08, y + h * 0.6}}));
  // The hood over the lens starts 0.04 * h above y, so the drawing reaches slightly out of its
  // box. With y 18 and h 70 the top is at 15.2; leave that margin when placing it.
  c.Paint(Rect(x + w * 0.78, y - h * 0.04, w * 0.2, h * 0.56, 4));
  // The lens has to be cut after the hood is painted, since the hood would cover it. The grey dot
  // has half the radius of the hole, which leaves a transparent ring around it.
  c.Cut(Circle(x + w * 0.88, y + h * 0.24, h * 0.14));
  c.Paint(Circle(x + w * 0.88, y + h * 0.24, h * 0.07), kGrey);
  c.Paint(Line(x + w * 0.35, y + h * 0.5, x + w * 0.3, y + h * 0.85, 7));
  c.Paint(Rect(x + w * 0.12, y + h * 0.82, w * 0.38, h * 0.16, 2));
}

// Paint and cut alternate from the outside in: disc, hole, pupil, glint. The glint is 0.08 * r in
// size and lies wholly within the pupil of 0.25 * r, so it shows as a small hole there. Any other
// order would cover an inner detail.
void DomeCamera(Canvas& c, double cx, double cy, double r) {
  c.Paint(Circle(cx, cy, r));
  c.Cut(Circle(cx, cy + r * 0.05, r * 0.45));
  c.Paint(Circle(cx, cy + r * 0.05, r * 0.25));
  c.Cut(Circle(cx + r * 0.08, cy - r * 0.05, r * 0.08));
}

// The body begins at 0.06 * h and an ellipse spanning 0 to 0.16 * h rounds off its top, giving a
// cylinder seen from slightly above.
void CylinderSpeaker(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y + h * 0.06, w, h * 0.94, w * 0.22));
  c.Paint(Ellipse(x + w / 2, y + h * 0.08, w / 2, h * 0.08));
  // This ring is a circle, not an ellipse, so much of its upper half passes above the speaker and
  // what shows is mostly a curved line below the top. It also cuts whatever was drawn earlier in
  // that area, so draw the speaker before objects that stand above it.
  c.Cut(Arc(x + w / 2, y + h * 0.08, w * 0.36, 3.5));
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      c.Cut(Circle(x + w * (0.3 + 0.2 * col), y + h * (0.35 + 0.14 * row), 2.2));
    }
  }
}

// (cx, cy) is the centre of the glass, not of the whole lamp, which reaches from r above to 2.14 *
// r below it. With cy 34 and r 28 it covers 6 to about 94.
void Bulb(Canvas& c, double cx, double cy, double r) {
  c.Paint(Circle(cx, cy, r));
  c.Paint(Polygon({{cx - r * 0.62, cy + r * 0.7}, {cx + r * 0.62, cy + r * 0.7},
                   {cx + r * 0.42, cy + r * 1.3}, {cx - r * 0.42, cy + r * 1.3}}));
  c.Cut(Line(cx - r * 0.3, cy + r * 0.2, cx, cy + r * 0.6, 3.5));
  c.Cut(Line(cx + r * 0.3, cy + r * 0.2, cx, cy + r * 0.6, 3.5));
  for (int i = 0; i < 3; ++i) {
    // The bands of the screw base are 0.15 * r high at a pitch of 0.22 * r, so 0.07 * r stays open
    // between them, about 2 units for r 28. The third ends at 1.97 * r, just above the contact
    // that starts at 2 * r.
    c.Paint(Rect(cx - r * 0.42, cy + r * (1.38 + 0.22 * i), r * 0.84, r * 0.15, 2), i == 1 ? kGrey : kWhite);
  }
  c.Paint(Rect(cx - r * 0.2, cy + r * 2.0, r * 0.4, r * 0.14, 2));
}

// A round socket face with two pin holes.
void SocketFace(Canvas& c, double cx, double cy, double r, double tone = kWhite) {
  // The tone applies to the face alone. The ring and the pin holes are cuts, so they also go
  // through a plate painted underneath and appear transparent there.
  c.Paint(Circle(cx, cy, r), tone);
  c.Cut(Arc(cx, cy, r * 0.72, r * 0.1));
  c.Cut(Circle(cx - r * 0.32, cy, r * 0.13));
  c.Cut(Circle(cx + r * 0.32, cy, r * 0.13));
}

// From top to bottom: the paper going in, the housing from 0.3 to 0.75 of the height, and the
// printed sheet. The sheet has the same tone as the housing it overlaps.
void Printer(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x + w * 0.2, y, w * 0.6, h * 0.3, 2));
  c.Cut(Rect(x + w * 0.26, y + h * 0.08, w * 0.48, h * 0.04));
  c.Paint(Rect(x, y + h * 0.3, w, h * 0.45, 5));
  c.Cut(Circle(x + w * 0.82, y + h * 0.42, 3));
  // The slot ends at 0.66 * h, exactly where the sheet below starts. This gap is what makes the
  // sheet seem to come out of the housing, so change both values together.
  c.Cut(Rect(x + w * 0.16, y + h * 0.6, w * 0.68, h * 0.06));
  c.Paint(Rect(x + w * 0.22, y + h * 0.66, w * 0.56, h * 0.34, 1));
  c.Cut(Rect(x + w * 0.3, y + h * 0.76, w * 0.4, h * 0.04));
  c.Cut(Rect(x + w * 0.3, y + h * 0.86, w * 0.3, h * 0.04));
}

// Draws an object of the given box in front of what is there, with a gap around its box.
void InFront(Canvas& c, void (*object)(Canvas&, double, double, double, double), double x,
             double y, double w, double h, double radius) {
  // The radius should match the object's own corners, or the gap gets uneven there. The box alone
  // is cleared, so the object must stay inside it; Stick(), whose plug sticks out, is cleared by
  // its callers instead. Router() cannot be passed, as its antenna count does not fit the function
  // type.
  Clear(c, Rect(x, y, w, h, radius));
  object(c, x, y, w, h);
}

// A rounded badge with text cut out of it.
void Badge(Canvas& c, const std::string& text, double x, double y, double w, double h) {
  // The cleared area, the badge and its text share one box. The letters are cut to a cap height of
  // 0.6 * h, 13.2 units for a badge 22 high, and nothing here fits them to w: a longer text needs
  // a wider badge.
  Clear(c, Rect(x, y, w, h, h * 0.3));
  c.Paint(Rect(x, y, w, h, h * 0.3));
  c.Text(text, x + w / 2, y + h / 2, h * 0.6, kWhite, true);
}

// A question mark badge for the "probable" codes.
void Question(Canvas& c, double cx, double cy, double r) {
  // Clears a disc of r + 4 and fills r of it again. The mark is 1.2 * r high, 21.6 units in a disc
  // of 36 for r 18, so it stays within the disc.
  Clear(c, Circle(cx, cy, r));
  c.Paint(Circle(cx, cy, r));
  c.Text("?", cx, cy, r * 1.2, kWhite, true);
}

// A rounded bar with two upright ellipses as grips, which reach from 0.1 to 1 of the height. The
// controls are cut last, since the grips would otherwise cover part of them.
void Gamepad(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x + w * 0.1, y, w * 0.8, h * 0.6, h * 0.3));
  c.Paint(Ellipse(x + w * 0.2, y + h * 0.55, w * 0.2, h * 0.45));
  c.Paint(Ellipse(x + w * 0.8, y + h * 0.55, w * 0.2, h * 0.45));
  // Positions follow the width and height separately, but the size of the controls follows the
  // height alone, so cross and buttons keep their shape in a wide box. For h 40 s is 4, and each
  // bar of the cross is 17.6 x 5.6.
  const double px = x + w * 0.24, py = y + h * 0.35, s = h * 0.1;
  c.Cut(Rect(px - s * 2.2, py - s * 0.7, s * 4.4, s * 1.4));
  c.Cut(Rect(px - s * 0.7, py - s * 2.2, s * 1.4, s * 4.4));
  c.Cut(Circle(x + w * 0.72, y + h * 0.25, s * 0.9));
  c.Cut(Circle(x + w * 0.84, y + h * 0.42, s * 0.9));
  c.Cut(Circle(x + w * 0.6, y + h * 0.42, s * 0.9));
  c.Cut(Circle(x + w * 0.72, y + h * 0.58, s * 0.9));
}

void Board(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, 3));
  c.Cut(Circle(x + 5, y + 5, 2.5));
  c.Cut(Circle(x + w - 5, y + 5, 2.5));
  c.Cut(Circle(x + 5, y + h - 5, 2.5));
  c.Cut(Circle(x + w - 5, y + h - 5, 2.5));
  // Eight contacts at a pitch of 0.095 * w: the last starts at 0.785 * w and ends at 0.835 * w,
  // short of the hole in the right corner.
  for (int i = 0; i < 8; ++i) c.Cut(Rect(x + w * 0.12 + i * w * 0.095, y + 3, w * 0.05, h * 0.1));
  // The opening is larger than the grey chip laid into it by 0.04 * w on each side and 0.06 * h
  // above and below. That leaves an even transparent rim in the white board.
  c.Cut(Rect(x + w * 0.35, y + h * 0.35, w * 0.3, h * 0.4, 1));
  c.Paint(Rect(x + w * 0.39, y + h * 0.41, w * 0.22, h * 0.28, 1), kGrey);
}

// The size s is that of the body; the pins add 0.22 * s on every side. An s of 62 around 50
// therefore covers 5.4 to 94.6. The middle is left open for a text such as "01".
void Chip(Canvas& c, double cx, double cy, double s) {
  c.Paint(Rect(cx - s / 2, cy - s / 2, s, s, s * 0.1));
  for (int i = 0; i < 4; ++i) {
    // Offsets of the four pins along a side: -0.3, -0.1, 0.1 and 0.3 of s, symmetric about the
    // centre. The pins start at 0.52 * s from the centre and the body ends at 0.5 * s, so a fine
    // gap separates them.
    const double o = -s * 0.3 + i * s * 0.2;
    c.Paint(Rect(cx + o - s * 0.04, cy - s * 0.72, s * 0.08, s * 0.2));
    c.Paint(Rect(cx + o - s * 0.04, cy + s * 0.52, s * 0.08, s * 0.2));
    c.Paint(Rect(cx - s * 0.72, cy + o - s * 0.04, s * 0.2, s * 0.08));
    c.Paint(Rect(cx + s * 0.52, cy + o - s * 0.04, s * 0.2, s * 0.08));
  }
  c.Cut(Rect(cx - s * 0.3, cy - s * 0.3, s * 0.6, s * 0.6, s * 0.06));
}

// Roof and walls are a single outline: the eaves lie at 0.45 * h and stand out 0.12 * w beyond the
// walls. Doors and signs are left to the callers, which cut them out afterwards.
void House(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Polygon({{x + w / 2, y}, {x + w, y + h * 0.45}, {x + w * 0.88, y + h * 0.45},
                   {x + w * 0.88, y + h}, {x + w * 0.12, y + h}, {x + w * 0.12, y + h * 0.45},
                   {x, y + h * 0.45}}));
}

// The plug lies outside the given box, 0.2 * w to the right of it. Callers that draw the stick in
// front of something have to clear a wider box than the one they pass here.
void Stick(Canvas& c, double x, double y, double w, double h) {
  c.Paint(Rect(x, y, w, h, h * 0.3));
  c.Paint(Rect(x + w, y + h * 0.25, w * 0.2, h * 0.5, 1), kGrey);
}

void Watch(Canvas& c, double cx, double cy, double r) {
  c.Paint(Rect(cx - r * 0.6, cy - r * 1.9, r * 1.2, r * 3.8, r * 0.3), kGrey);
  c.Paint(Rect(cx - r, cy - r * 1.1, r * 2, r * 2.2, r * 0.5));
  c.Cut(Rect(cx - r * 0.78, cy - r * 0.88, r * 1.56, r * 1.76, r * 0.35));
  c.Paint(Line(cx, cy, cx, cy - r * 0.5, 4));
  c.Paint(Line(cx, cy, cx + r * 0.35, cy + r * 0.2, 4));
  c.Paint(Rect(cx + r, cy - r * 0.3, r * 0.18, r * 0.6, 1));
}

// A drop with its round end at the bottom and its tip at the top, leaning by `lean`.
Shape Drop(double cx, double cy, double w, double h, double lean) {
  std::vector<Point> p;
  const double r = w / 2;
  // Centre of the round lower end, placed so that the outline touches cy + h/2 at the bottom.
  const double centre = cy + h / 2 - r;
  for (int i = 0; i < 48; ++i) {
    const double t = i / 48.0 * 2 * kPi;
    // The value is 0 on the lower half, which stays a plain half circle, and rises to 1 at the
    // top, where the outline is narrowed, lifted and shifted. Squaring it lets the lift begin
    // without a kink at the sides. At the top the point is centre - r - (h - w), which equals cy -
    // h/2: for w 62, h 96 and cy 0 that is 17 - 31 - 34 = -48. The height should not be less than
    // the width, or the top is pushed in.
    const double up = std::max(0.0, std::cos(t));
    p.push_back({cx + r * std::sin(t) * (1 - 0.35 * up) + lean * up * up,
                 centre - r * std::cos(t) - (h - w) * up * up});
  }
  return Polygon(std::move(p));
}

// A large drop and a smaller one leaning the other way merge into one flame, and a third drop is
// cut out as its core. The core ends 0.45 * s below cy and the large drop 0.48 * s, so a thin rim
// stays closed at the bottom. A larger offset for the core would open it.
void Flame(Canvas& c, double cx, double cy, double s, double tone = kWhite) {
  c.Paint(Drop(cx + s * 0.04, cy, s * 0.62, s * 0.96, s * 0.08), tone);
  c.Paint(Drop(cx - s * 0.22, cy + s * 0.14, s * 0.3, s * 0.56, -s * 0.08), tone);
  c.Cut(Drop(cx + s * 0.02, cy + s * 0.22, s * 0.26, s * 0.46, -s * 0.03));
}

// ---- operating-system symbols ---------------------------------------------------------------

void Robot(Canvas& c, double cx, double cy, double s) {
  // Head (half disc) with antennae and eyes; body below.
  const double r = s * 0.36;
  // Base line of the head, from which all other parts are measured. The figure reaches from about
  // 0.56 * s above cy to 0.5 * s below it, which is why callers place it a little below the
  // middle.
  const double hy = cy - s * 0.08;
  c.Paint(Polygon([&] {
    std::vector<Point> p;
    for (int i = 0; i <= 24; ++i) {
      // Angles from 180 to 360 degrees have a negative sine, and y grows downwards, so the points
      // run over the top of the head. The polygon closes itself with the flat lower edge.
      const double a = kPi + kPi * i / 24;
      p.push_back({cx + r * std::cos(a), hy + r * std::sin(a)});
    }
    return p;
  }()));
  // The antennae start on the rim of the head: the point (0.55, 0.85) is about 1.01 radii from its
  // centre. The stroke's round end thus merges with the head and leaves no gap.
  c.Paint(Line(cx - r * 0.55, hy - r * 0.85, cx - r * 0.8, hy - r * 1.25, s * 0.06));
  c.Paint(Line(cx + r * 0.55, hy - r * 0.85, cx + r * 0.8, hy - r * 1.25, s * 0.06));
  c.Cut(Circle(cx - r * 0.42, hy - r * 0.45, s * 0.05));
  c.Cut(Circle(cx + r * 0.42, hy - r * 0.45, s * 0.05));
  // The body starts 0.04 * s below the head, and the arms keep the same distance from its sides.
  // The legs begin at 0.4 * s, before the body ends at 0.44 * s, so they are joined to it.
  c.Paint(Rect(cx - r, hy + s * 0.04, 2 * r, s * 0.4, s * 0.08));
  c.Paint(Rect(cx - r - s * 0.15, hy + s * 0.05, s * 0.11, s * 0.3, s * 0.05));
  c.Paint(Rect(cx + r + s * 0.04, hy + s * 0.05, s * 0.11, s * 0.3, s * 0.05));
  c.Paint(Rect(cx - r * 0.6, hy + s * 0.4, s * 0.11, s * 0.18, s * 0.05));
  c.Paint(Rect(cx + r * 0.6 - s * 0.11, hy + s * 0.4, s * 0.11, s * 0.18, s * 0.05));
}

// The figure is not centred on cy: it reaches 0.47 * s above and 0.57 * s below. With cy 46 and s
// 90 it covers 3.7 to 97.3, so a cy slightly above the middle suits it.
void Penguin(Canvas& c, double cx, double cy, double s) {
  c.Paint(Ellipse(cx, cy + s * 0.1, s * 0.32, s * 0.4));
  c.Paint(Circle(cx, cy - s * 0.27, s * 0.2));
  // The belly is opened in the white body and a smaller grey ellipse is laid into it, which leaves
  // a transparent outline. The opening also trims the lower edge of the head, so it has to come
  // after the head and before the beak.
  c.Cut(Ellipse(cx, cy + s * 0.16, s * 0.2, s * 0.27));
  c.Paint(Ellipse(cx, cy + s * 0.16, s * 0.12, s * 0.2), kGrey);
  c.Cut(Circle(cx - s * 0.08, cy - s * 0.3, s * 0.045));
  c.Cut(Circle(cx + s * 0.08, cy - s * 0.3, s * 0.045));
  c.Paint(Polygon({{cx - s * 0.08, cy - s * 0.2}, {cx + s * 0.08, cy - s * 0.2}, {cx, cy - s * 0.12}}),
          kGrey);
  c.Paint(Ellipse(cx - s * 0.2, cy + s * 0.5, s * 0.16, s * 0.07));
  c.Paint(Ellipse(cx + s * 0.2, cy + s * 0.5, s * 0.16, s * 0.07));
}

// A leaf or lens shape between two points.
Shape Leaf(double x0, double y0, double x1, double y1, double width) {
  std::vector<Point> p;
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Unit vector across the line between the two points, along which the outline is pushed out. The
  // points must differ, because a length of 0 would make this a division by zero.
  const double nx = -dy / len, ny = dx / len;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i <= 16; ++i) {
      // The first side runs from the start point to the end point and the second one runs back, so
      // the outline goes round once without crossing itself. The sine makes the offset 0 at both
      // tips and width / 2 in the middle.
      const double t = side == 0 ? i / 16.0 : 1 - i / 16.0;
      const double off = (side == 0 ? 1 : -1) * width / 2 * std::sin(kPi * t);
      p.push_back({x0 + dx * t + nx * off, y0 + dy * t + ny * off});
    }
  }
  return Polygon(std::move(p));
}

// Two circles and two ellipses merge into the body, and small ellipses cut the dents at top and
// bottom. The leaf comes last because its lower tip, 0.3 * s above cy, lies within the upper dent
// and would be cut away.
void AppleFruit(Canvas& c, double cx, double cy, double s) {
  c.Paint(Circle(cx - s * 0.16, cy + s * 0.04, s * 0.3));
  c.Paint(Circle(cx + s * 0.16, cy + s * 0.04, s * 0.3));
  c.Paint(Ellipse(cx - s * 0.12, cy + s * 0.2, s * 0.24, s * 0.26));
  c.Paint(Ellipse(cx + s * 0.12, cy + s * 0.2, s * 0.24, s * 0.26));
  c.Cut(Ellipse(cx, cy - s * 0.27, s * 0.1, s * 0.06));
  c.Cut(Ellipse(cx, cy + s * 0.47, s * 0.06, s * 0.04));
  c.Paint(Leaf(cx + s * 0.01, cy - s * 0.3, cx + s * 0.2, cy - s * 0.5, s * 0.14));
}

// Here h is half the side of the whole square and g half the gap between the panes. For s 96 each
// pane is 35.52 wide and the gap 9.6.
void WindowPanes(Canvas& c, double cx, double cy, double s) {
  const double g = s * 0.05, h = s * 0.42;
  c.Paint(Rect(cx - h, cy - h, h - g, h - g, s * 0.03));
  c.Paint(Rect(cx + g, cy - h, h - g, h - g, s * 0.03));
  c.Paint(Rect(cx - h, cy + g, h - g, h - g, s * 0.03));
  c.Paint(Rect(cx + g, cy + g, h - g, h - g, s * 0.03));
}

void ChromeCircle(Canvas& c, double cx, double cy, double s) {
  c.Paint(Circle(cx, cy, s * 0.46));
  c.Cut(Circle(cx, cy, s * 0.22));
  c.Paint(Circle(cx, cy, s * 0.15));
  for (int i = 0; i < 3; ++i) {
    const double a = (-90 + 120 * i) * kPi / 180;
    // Three slanted cuts, 120 degrees apart, split the ring into equal parts. Each starts at 0.2 *
    // s, inside the hole of 0.22 * s, and ends at 0.5 * s, outside the disc of 0.46 * s, so the
    // ring is cut right through while the centre dot of 0.15 * s stays untouched.
    c.Cut(Line(cx + s * 0.2 * std::cos(a + 1.1), cy + s * 0.2 * std::sin(a + 1.1),
               cx + s * 0.5 * std::cos(a + 0.35), cy + s * 0.5 * std::sin(a + 0.35), s * 0.06));
  }
}

// The main symbol in full and a second one as a badge at the lower right.
void WithBadge(Canvas& c, const Draw& main, const Draw& badge) {
  // The order matters: the main symbol is drawn at full scale, then a disc of radius 30 is cleared
  // from it, then the lower right quarter becomes the new design box. The badge draws as if it had
  // 0 to 100 to itself, and its (50, 50) lands on (75, 75). The zoom is not undone here, so this
  // has to be the last step of a picture. The corners of the quarter lie outside the cleared disc,
  // where a large badge can touch the main symbol.
  main(c);
  Clear(c, Circle(74, 74, 26));
  c.Zoom(50, 50, 50);
  badge(c);
}

// Uses the same disc as WithBadge() so both kinds of badge look alike, but works in full
// coordinates without a zoom. The letter is cut out and therefore transparent.
void LetterBadge(Canvas& c, const std::string& letter) {
  Clear(c, Circle(74, 74, 26));
  c.Paint(Circle(74, 74, 26));
  c.Text(letter, 74, 74, 30, kWhite, true);
}

// ---- the tables -----------------------------------------------------------------------------

const std::map<std::string, Draw>& TypePictograms() {
  // Built on the first call and kept for the rest of the run. The keys are stems as returned by
  // Stem() and must match exactly, including case. If a key were listed twice, the map would keep
  // one entry and silently drop the other.
  static const std::map<std::string, Draw> table = {
      {"null", [](Canvas& c) {
         c.Paint(Arc(50, 50, 40, 6));
         c.Text("?", 50, 52, 46);
       }},
      {"vuoto", [](Canvas& c) {
         // The blank image: a faint dashed frame only.
         for (int i = 0; i < 8; ++i) {
           // Eight dashes per side start at 8, 19 and so on to 85. The round ends lengthen each
           // from 5 to 7.5 units, which leaves 3.5 between neighbours.
           const double t = 8 + i * 11;
           c.Paint(Line(t, 6, t + 5, 6, 2.5), 0.35);
           c.Paint(Line(t, 94, t + 5, 94, 2.5), 0.35);
           c.Paint(Line(6, t, 6, t + 5, 2.5), 0.35);
           c.Paint(Line(94, t, 94, t + 5, 2.5), 0.35);
         }
       }},
      {"tutto", [](Canvas& c) {
         Tv(c, 22, 4, 76, 56);
         Router(c, 4, 50, 58, 46);
         // The phone's cleared box covers 60 to 98 across and 36 to 100 down, so it takes away the
         // corner of the television and the router's right edge. Drawn earlier, the phone would be
         // painted over by them.
         InFront(c, Phone, 64, 40, 30, 56, 6);
       }},
      {"cina", [](Canvas& c) {
         c.Paint(Rect(10, 28, 80, 56, 8));
         c.Cut(Rect(18, 36, 40, 26, 2));
         c.Paint(Line(80, 28, 88, 6, 6));
         c.Cut(Circle(74, 46, 5));
         c.Cut(Circle(74, 66, 5));
         c.Text("CN", 38, 50, 18);
         c.Cut(Rect(18, 70, 64, 6, 2));
       }},
      {"deslap", [](Canvas& c) {
         Monitor(c, 4, 4, 70, 60);
         InFront(c, Laptop, 34, 50, 64, 44, 3);
       }},
      {"apple", [](Canvas& c) { AppleFruit(c, 50, 54, 86); }},
      {"assis", [](Canvas& c) {
         CylinderSpeaker(c, 10, 8, 46, 86);
         // The stick is 30 wide and its plug adds 6, so it ends at 96. This box with its gap
         // clears up to 98, where a box of the stick's own width would stop at 94.
         Clear(c, Rect(60, 56, 34, 18, 6));
         Stick(c, 60, 56, 30, 18);
         c.Cut(Circle(70, 65, 3));
       }},
      {"camrepe", [](Canvas& c) {
         BulletCamera(c, 4, 10, 60, 44);
         Clear(c, Rect(50, 50, 40, 46, 6));
         c.Paint(Rect(50, 50, 40, 46, 6));
         c.Cut(Circle(70, 84, 3.5));
         c.Paint(Line(56, 50, 56, 30, 5));
         c.Paint(Line(84, 50, 84, 30, 5));
         WifiArcs(c, 70, 72, 22, kGrey);
       }},
      {"deslaptab", [](Canvas& c) {
         Laptop(c, 2, 16, 70, 54);
         InFront(c, Tablet, 56, 38, 40, 58, 5);
       }},
      {"dislinu", [](Canvas& c) {
         Board(c, 4, 18, 76, 56);
         Clear(c, Circle(72, 70, 26));
         Penguin(c, 72, 70, 46);
       }},
      {"domo", [](Canvas& c) {
         House(c, 6, 8, 88, 84);
         WifiArcs(c, 50, 74, 44);
         // These cuts repeat the geometry of WifiArcs() for size 44: dot 0.12, rings 0.42 and
         // 0.72, stroke 0.16. They turn the sign into holes in the white house. When the factors
         // in WifiArcs() change, these lines and those of "repeater" have to follow.
         c.Cut(Circle(50, 74, 44 * 0.12));
         c.Cut(Arc(50, 74, 44 * 0.42, 44 * 0.16, 225, 315));
         c.Cut(Arc(50, 74, 44 * 0.72, 44 * 0.16, 225, 315));
       }},
      {"tabnuc", [](Canvas& c) {
         Tablet(c, 6, 4, 54, 76);
         InFront(c, MiniBox, 46, 62, 50, 32, 7);
       }},
      {"padphone", [](Canvas& c) {
         Tablet(c, 4, 4, 62, 86);
         InFront(c, Phone, 60, 36, 34, 60, 6);
       }},
      {"stades", [](Canvas& c) {
         Monitor(c, 30, 4, 66, 56);
         InFront(c, Printer, 4, 50, 62, 46, 4);
         Badge(c, "HP", 62, 62, 34, 22);
       }},
      {"wificard", [](Canvas& c) {
         c.Paint(Rect(6, 40, 88, 44, 3));
         for (int i = 0; i < 10; ++i) c.Paint(Rect(12 + i * 8, 86, 5, 10), kGrey);
         c.Cut(Rect(16, 50, 28, 24, 2));
         c.Paint(Rect(20, 54, 20, 16, 1), kGrey);
         c.Cut(Circle(62, 56, 5));
         c.Cut(Circle(80, 56, 5));
         // The dot has a radius of 4.8 and ends at 38.8, just above the card's edge at 40, so the
         // sign stays separate from the card.
         WifiArcs(c, 50, 34, 40);
       }},
      {"modem", [](Canvas& c) { Router(c, 6, 10, 88, 82, 2); }},
      {"alexa", [](Canvas& c) {
         c.Paint(Rect(22, 20, 56, 76, 10));
         c.Paint(Ellipse(50, 20, 28, 10));
         c.Cut(Ellipse(50, 20, 22, 6));
         c.Paint(Ellipse(50, 20, 16, 3.5), kGrey);
         for (int row = 0; row < 5; ++row) {
           for (int col = 0; col < 4; ++col) c.Cut(Circle(32 + col * 12, 42 + row * 11, 2.6));
         }
       }},
      {"smart", [](Canvas& c) { Phone(c, 28, 2, 44, 94); }},
      {"sonoff", [](Canvas& c) {
         c.Paint(Rect(8, 30, 84, 40, 6));
         c.Cut(Rect(14, 38, 12, 24, 2));
         c.Cut(Rect(74, 38, 12, 24, 2));
         c.Cut(Circle(50, 50, 10));
         c.Paint(Circle(50, 50, 6), kGrey);
         c.Paint(Line(4, 50, 0, 50, 8), kGrey);
         c.Paint(Line(96, 50, 100, 50, 8), kGrey);
         WifiArcs(c, 50, 24, 30);
       }},
      {"aspira", [](Canvas& c) {
         c.Paint(Ellipse(50, 58, 46, 36));
         c.Cut(Arc(50, 58, 34, 4, 200, 340));
         c.Cut(Circle(50, 42, 9));
         c.Paint(Circle(50, 42, 5), kGrey);
         c.Cut(Rect(22, 72, 56, 5, 2));
         c.Paint(Line(14, 90, 4, 96, 4), kGrey);
         c.Paint(Line(86, 90, 96, 96, 4), kGrey);
       }},
      {"chrome", [](Canvas& c) {
         c.Paint(Circle(44, 56, 36));
         c.Cut(Circle(44, 56, 8));
         c.Paint(Line(74, 36, 92, 8, 6), kGrey);
         // cast symbol: screen corner with arcs
         c.Cut(Rect(26, 38, 36, 28, 3));
         c.Paint(Rect(30, 42, 28, 20, 1), kGrey);
         // Dot and rings share the point (30, 62), the lower left corner of the grey screen, and
         // 270 to 360 is the quarter that opens up and to the right, into the screen.
         c.Cut(Arc(30, 62, 6, 3, 270, 360));
         c.Cut(Arc(30, 62, 12, 3, 270, 360));
         c.Cut(Circle(30, 62, 2.5));
       }},
      {"wifi", [](Canvas& c) { WifiArcs(c, 50, 82, 96); }},
      {"deskwifi", [](Canvas& c) {
         c.Paint(Rect(30, 44, 40, 38, 6));
         c.Paint(Rect(38, 82, 24, 14, 1), kGrey);
         c.Cut(Rect(42, 86, 5, 5));
         c.Cut(Rect(53, 86, 5, 5));
         c.Paint(Line(62, 44, 70, 10, 6));
         WifiArcs(c, 50, 64, 20, kGrey);
       }},
      {"tv", [](Canvas& c) { Tv(c, 2, 16, 96, 70); }},
      {"tablet", [](Canvas& c) { Tablet(c, 16, 4, 68, 92); }},
      {"ipcam", [](Canvas& c) { BulletCamera(c, 4, 18, 92, 70); }},
      {"pos", [](Canvas& c) {
         c.Paint(Rect(22, 4, 56, 92, 10));
         c.Cut(Rect(30, 12, 40, 24, 2));
         for (int row = 0; row < 4; ++row) {
           for (int col = 0; col < 3; ++col) c.Cut(Rect(31 + col * 14, 44 + row * 11, 10, 7, 2));
         }
         c.Paint(Rect(30, 0, 40, 5, 1), kGrey);
       }},
      {"reg", [](Canvas& c) {
         c.Paint(Rect(30, 6, 44, 22, 3));
         c.Cut(Rect(35, 11, 34, 12, 1));
         c.Paint(Rect(46, 28, 12, 10));
         c.Paint(Polygon({{14, 38}, {86, 38}, {94, 72}, {6, 72}}));
         for (int row = 0; row < 2; ++row) {
           for (int col = 0; col < 5; ++col) c.Cut(Rect(20 + col * 13, 44 + row * 11, 9, 6, 1.5));
         }
         c.Paint(Rect(4, 74, 92, 22, 3));
         c.Cut(Rect(40, 82, 20, 5, 2));
       }},
      {"virtual", [](Canvas& c) {
         // Three windows from back to front, each 12 further left and 14 lower, in the tones 0.62,
         // 0.8 and 1. Each is cleared before it is painted, so the gap runs along the edge of the
         // nearer one. The opening for the text is cut in the front window after that.
         c.Paint(Rect(28, 4, 66, 50, 4), kGrey);
         Clear(c, Rect(16, 18, 66, 50, 4));
         c.Paint(Rect(16, 18, 66, 50, 4), 0.8);
         Clear(c, Rect(4, 32, 66, 50, 4));
         c.Paint(Rect(4, 32, 66, 50, 4));
         c.Cut(Rect(9, 42, 56, 35, 1));
         c.Text("VM", 37, 60, 20);
         c.Paint(Rect(28, 86, 18, 10, 1));
       }},
      {"stamp", [](Canvas& c) {
         Printer(c, 4, 8, 92, 76);
         c.Paint(Line(80, 84, 80, 96, 4), kGrey);
         c.Paint(Line(64, 96, 96, 96, 4), kGrey);
       }},
      {"nas", [](Canvas& c) {
         c.Paint(Rect(14, 4, 72, 92, 8));
         for (int i = 0; i < 2; ++i) {
           c.Cut(Rect(22 + i * 30, 14, 26, 62, 3));
           c.Paint(Rect(26 + i * 30, 18, 18, 54, 2), kGrey);
           c.Cut(Circle(35 + i * 30, 64, 3));
         }
         c.Cut(Circle(30, 86, 3));
         c.Cut(Circle(42, 86, 3));
         c.Cut(Circle(70, 86, 4));
       }},
      {"fisso", [](Canvas& c) {
         Monitor(c, 2, 10, 66, 60);
         InFront(c, Tower, 66, 12, 30, 84, 4);
       }},
      {"macmini", [](Canvas& c) {
         c.Paint(Rect(6, 52, 88, 26, 10));
         c.Paint(Rect(14, 78, 72, 6, 2), kGrey);
         c.Cut(Circle(80, 65, 2.5));
         AppleFruit(c, 50, 28, 34);
       }},
      {"macbook", [](Canvas& c) { Laptop(c, 2, 14, 96, 72); }},
      {"watch", [](Canvas& c) { Watch(c, 50, 50, 26); }},
      {"piatti", [](Canvas& c) {
         c.Paint(Rect(12, 4, 76, 92, 6));
         c.Cut(Rect(12, 18, 76, 3));
         c.Cut(Circle(24, 11, 3));
         c.Cut(Rect(56, 9, 24, 4, 2));
         c.Cut(Rect(20, 28, 60, 60, 3));
         for (int i = 0; i < 5; ++i) c.Paint(Ellipse(30 + i * 10, 56, 3.5, 20), kGrey);
         c.Paint(Rect(24, 78, 52, 4, 1));
       }},
      {"fire", [](Canvas& c) {
         Flame(c, 50, 34, 56);
         // The stick with its plug ends at 14 + 62 + 12.4 = 88.4, and this box with its gap clears
         // up to 90. It also takes away any part of the flame that reaches below 68.
         Clear(c, Rect(14, 72, 72, 20, 8));
         Stick(c, 14, 72, 62, 20);
         c.Cut(Rect(24, 79, 30, 5, 2));
       }},
      {"washer", [](Canvas& c) {
         c.Paint(Rect(12, 4, 76, 92, 6));
         c.Cut(Rect(12, 20, 76, 3));
         c.Cut(Circle(24, 12, 3));
         c.Cut(Circle(74, 12, 4));
         c.Cut(Circle(50, 58, 27));
         c.Paint(Circle(50, 58, 21), kGrey);
         c.Cut(Arc(50, 58, 13, 4, 160, 250));
       }},
      {"fridge", [](Canvas& c) {
         c.Paint(Rect(20, 2, 60, 96, 6));
         c.Cut(Rect(20, 34, 60, 3.5));
         c.Cut(Rect(28, 12, 5, 16, 2));
         c.Cut(Rect(28, 44, 5, 26, 2));
       }},
      {"air", [](Canvas& c) {
         c.Paint(Rect(2, 14, 96, 38, 10));
         c.Cut(Rect(10, 40, 80, 4, 2));
         c.Cut(Circle(84, 26, 3));
         for (int i = 0; i < 4; ++i) {
           const double x = 20 + i * 20;
           c.Paint(Line(x, 58, x - 4, 72, 4.5), kGrey);
           c.Paint(Line(x - 4, 72, x, 86, 4.5), kGrey);
         }
       }},
      {"rasp", [](Canvas& c) {
         c.Paint(Polygon({{50, 26}, {30, 8}, {44, 10}, {50, 2}, {56, 10}, {70, 8}}), kGrey);
         const double pts[][2] = {{38, 38}, {62, 38}, {28, 56}, {50, 54}, {72, 56},
                                  {36, 74}, {64, 74}, {50, 90}};
         // Two passes are needed because neighbouring berries overlap. Painting and outlining in a
         // single loop would let the next disc cover part of the outline just cut.
         for (const auto& p : pts) c.Paint(Circle(p[0], p[1], 12));
         for (const auto& p : pts) c.Cut(Arc(p[0], p[1], 12, 2.2));
       }},
      {"surface", [](Canvas& c) {
         c.Paint(Polygon({{14, 6}, {88, 6}, {82, 72}, {8, 72}}));
         c.Cut(Polygon({{20, 12}, {82, 12}, {77, 66}, {15, 66}}));
         c.Paint(Line(70, 40, 92, 84, 5), kGrey);
         c.Paint(Polygon({{8, 76}, {82, 76}, {90, 94}, {2, 94}}));
         for (int i = 0; i < 6; ++i) c.Cut(Rect(12 + i * 12, 80, 8, 4, 1));
         c.Cut(Rect(30, 87, 36, 4, 1));
       }},
      {"break", [](Canvas& c) {
         // A broken chain link.
         c.Paint(Rect(6, 30, 46, 26, 13));
         c.Cut(Rect(14, 38, 30, 10, 5));
         c.Paint(Rect(48, 50, 46, 26, 13));
         c.Cut(Rect(56, 58, 30, 10, 5));
         // The slanted break goes through both links where they meet, so it has to follow both of
         // them; cut earlier, the second link would close it again.
         c.Cut(Polygon({{44, 28}, {52, 28}, {60, 80}, {52, 80}}));
         c.Paint(Line(58, 14, 62, 26, 4), kGrey);
         c.Paint(Line(40, 80, 36, 92, 4), kGrey);
       }},
      {"tuya", [](Canvas& c) {
         c.Paint(Rect(10, 10, 80, 80, 20));
         c.Cut(Rect(18, 18, 64, 64, 14));
         House(c, 30, 28, 40, 40);
         c.Cut(Rect(44, 52, 12, 16, 2));
       }},
      {"shelly", [](Canvas& c) {
         c.Paint(Rect(14, 14, 72, 72, 8));
         for (int i = 0; i < 4; ++i) c.Cut(Rect(20 + i * 16, 18, 10, 12, 2));
         c.Text("S", 50, 60, 30, kWhite, true);
       }},
      {"repeater", [](Canvas& c) {
         c.Paint(Rect(22, 30, 56, 66, 10));
         c.Paint(Line(26, 32, 14, 6, 6));
         c.Paint(Line(74, 32, 86, 6, 6));
         WifiArcs(c, 50, 78, 34);
         c.Cut(Circle(50, 78, 34 * 0.12));
         c.Cut(Arc(50, 78, 34 * 0.42, 34 * 0.16, 225, 315));
         c.Cut(Arc(50, 78, 34 * 0.72, 34 * 0.16, 225, 315));
       }},
      {"nuc", [](Canvas& c) {
         // Three faces of a box that meet at (46, 58). There are no gaps between them, so the
         // different tones alone separate top, front and side.
         c.Paint(Polygon({{8, 40}, {56, 24}, {94, 40}, {46, 58}}), kGrey);
         c.Paint(Polygon({{8, 40}, {46, 58}, {46, 80}, {8, 62}}));
         c.Paint(Polygon({{46, 58}, {94, 40}, {94, 62}, {46, 80}}), 0.82);
         c.Cut(Circle(18, 52, 3));
         c.Cut(Rect(26, 54, 6, 8, 1));
         c.Cut(Rect(35, 58, 6, 8, 1));
       }},
      {"imac", [](Canvas& c) {
         c.Paint(Rect(4, 8, 92, 64, 5));
         c.Cut(Rect(9, 13, 82, 46, 1));
         c.Paint(Polygon({{40, 72}, {60, 72}, {66, 92}, {34, 92}}));
         c.Paint(Rect(30, 90, 40, 6, 2));
       }},
      {"irda", [](Canvas& c) {
         c.Paint(Rect(8, 48, 46, 46, 12));
         c.Cut(Circle(31, 64, 9));
         c.Paint(Circle(31, 64, 5), kGrey);
         Waves(c, 40, 48, 52, 280, 350);
       }},
      {"stufa", [](Canvas& c) {
         c.Paint(Rect(24, 14, 52, 82, 10));
         for (int i = 0; i < 6; ++i) c.Cut(Rect(32, 30 + i * 9, 36, 4, 2));
         c.Cut(Circle(50, 22, 3));
         for (int i = 0; i < 3; ++i) {
           c.Paint(Line(36 + i * 14, 10, 32 + i * 14, 2, 3.5), kGrey);
         }
       }},
      {"interr", [](Canvas& c) {
         c.Paint(Rect(14, 8, 72, 84, 8));
         c.Cut(Rect(26, 20, 48, 60, 5));
         c.Paint(Rect(32, 26, 36, 48, 4), kGrey);
         c.Cut(Rect(32, 50, 36, 3));
         c.Cut(Circle(50, 38, 3));
       }},
      {"gateway", [](Canvas& c) {
         c.Paint(Circle(50, 50, 18));
         c.Cut(Circle(50, 50, 6));
         const double pts[][2] = {{14, 18}, {86, 18}, {14, 82}, {86, 82}};
         for (const auto& p : pts) {
           c.Paint(Line(50, 50, p[0], p[1], 4), kGrey);
           // The spokes run from centre to centre, so both ends have to be trimmed. Here a disc of
           // 14 is cleared around the outer node of 10, and the hub is treated the same way after
           // the loop, when all four spokes are in place.
           Clear(c, Circle(p[0], p[1], 10));
           c.Paint(Circle(p[0], p[1], 10));
         }
         Clear(c, Circle(50, 50, 18));
         c.Paint(Circle(50, 50, 18));
         WifiArcs(c, 50, 58, 20, kGrey);
       }},
      {"lapnuc", [](Canvas& c) {
         Laptop(c, 2, 8, 74, 56);
         InFront(c, MiniBox, 50, 66, 46, 28, 7);
       }},
      {"presa", [](Canvas& c) {
         c.Paint(Rect(14, 14, 72, 72, 18));
         SocketFace(c, 50, 50, 26, kGrey);
         c.Paint(Circle(74, 24, 3));
       }},
      {"gamer", [](Canvas& c) {
         Tower(c, 56, 4, 40, 90);
         c.Paint(Line(62, 84, 90, 84, 3), kGrey);
         InFront(c, Gamepad, 2, 50, 62, 40, 16);
       }},
      {"sensor", [](Canvas& c) {
         c.Paint(Rect(20, 30, 42, 62, 10));
         c.Cut(Circle(41, 50, 8));
         c.Paint(Circle(41, 50, 4), kGrey);
         Waves(c, 58, 34, 42, 280, 350);
       }},
      {"spot", [](Canvas& c) {
         c.Paint(Polygon({{16, 30}, {84, 30}, {92, 92}, {8, 92}}));
         c.Cut(Circle(50, 58, 24));
         c.Paint(Circle(50, 58, 20), kGrey);
         c.Paint(Line(50, 58, 50, 46, 3.5));
         c.Paint(Line(50, 58, 58, 62, 3.5));
         c.Paint(Rect(30, 22, 40, 6, 3), kGrey);
       }},
      {"mini", [](Canvas& c) {
         c.Paint(Ellipse(50, 60, 44, 26));
         c.Paint(Rect(6, 60, 88, 10));
         c.Paint(Ellipse(50, 70, 44, 20));
         for (int i = 0; i < 4; ++i) c.Cut(Circle(32 + i * 12, 58, 3.5));
       }},
      {"view", [](Canvas& c) {
         c.Paint(Polygon({{10, 8}, {90, 8}, {86, 66}, {14, 66}}));
         c.Cut(Polygon({{16, 14}, {84, 14}, {81, 60}, {19, 60}}));
         c.Paint(Rect(24, 66, 52, 28, 12));
         for (int i = 0; i < 3; ++i) c.Cut(Circle(38 + i * 12, 82, 2.6));
       }},
      {"lamp", [](Canvas& c) { Bulb(c, 50, 34, 28); }},
      {"cam", [](Canvas& c) {
         BulletCamera(c, 4, 18, 80, 62);
         Question(c, 76, 76, 18);
       }},
      {"soundbar", [](Canvas& c) {
         c.Paint(Rect(2, 40, 96, 22, 10));
         for (int i = 0; i < 10; ++i) c.Cut(Circle(14 + i * 8, 51, 2.4));
         c.Paint(Rect(28, 70, 44, 24, 6), kGrey);
         c.Cut(Circle(50, 82, 7));
       }},
      {"termo", [](Canvas& c) {
         c.Paint(Circle(50, 50, 44));
         c.Cut(Circle(50, 50, 34));
         // The end angle goes past 360 so that the scale can run through 0: it starts at the lower
         // left, passes over the top and ends at 45, the lower right. The open quarter faces down.
         c.Paint(Arc(50, 50, 28, 5, 135, 405), kGrey);
         c.Text("21", 48, 50, 26);
         // A tiny ring serves as the degree sign; the number is centred on 48 instead of 50 to
         // make room for it.
         c.Paint(Arc(70, 38, 3, 2.2));
       }},
      {"converter", [](Canvas& c) {
         c.Paint(Rect(30, 28, 40, 68, 8));
         c.Paint(Rect(38, 10, 24, 20, 1), kGrey);
         c.Cut(Rect(42, 14, 6, 6));
         c.Cut(Rect(52, 14, 6, 6));
         // The letter Z as one outline: two bars 6 units high joined by a diagonal stroke.
         c.Cut(Polygon({{40, 44}, {60, 44}, {60, 50}, {48, 72}, {60, 72}, {60, 78}, {40, 78},
                        {40, 72}, {52, 50}, {40, 50}}));
       }},
      {"lock", [](Canvas& c) {
         c.Paint(Arc(50, 38, 22, 9, 180, 360));
         // The half ring ends at y 38 and the body starts at 44. These two blocks bridge the
         // distance, without which the shackle would float above the lock.
         c.Paint(Rect(22, 37, 9, 8));
         c.Paint(Rect(69, 37, 9, 8));
         c.Paint(Rect(14, 44, 72, 52, 8));
         c.Cut(Circle(50, 64, 7));
         c.Cut(Rect(47, 64, 6, 16, 2));
       }},
      {"access", [](Canvas& c) {
         c.Paint(Ellipse(50, 70, 44, 14));
         c.Paint(Rect(6, 70, 88, 8));
         c.Paint(Ellipse(50, 78, 44, 12), kGrey);
         c.Cut(Circle(50, 70, 3));
         WifiArcs(c, 50, 50, 56);
       }},
      {"breaker", [](Canvas& c) {
         c.Paint(Rect(24, 6, 52, 88, 4));
         c.Cut(Rect(24, 30, 52, 3));
         c.Cut(Rect(24, 68, 52, 3));
         c.Cut(Rect(38, 40, 24, 22, 3));
         c.Paint(Rect(42, 38, 16, 12, 2), kGrey);
         for (int i = 0; i < 2; ++i) {
           c.Cut(Circle(38 + i * 24, 18, 5));
           c.Cut(Circle(38 + i * 24, 82, 5));
         }
         c.Text("+", 50, 18, 12, kGrey);
       }},
      {"lampada", [](Canvas& c) {
         c.Paint(Polygon({{30, 8}, {70, 8}, {86, 46}, {14, 46}}));
         c.Paint(Rect(46, 46, 8, 38));
         c.Paint(Rect(26, 84, 48, 10, 4));
         c.Paint(Line(62, 46, 62, 62, 3), kGrey);
       }},
      {"faretto", [](Canvas& c) {
         c.Paint(Polygon({{8, 30}, {34, 6}, {50, 22}, {24, 46}}));
         c.Paint(Circle(42, 38, 14));
         c.Cut(Circle(42, 38, 9));
         c.Paint(Polygon({{46, 46}, {56, 36}, {96, 80}, {74, 96}}), 0.42);
         c.Paint(Line(16, 38, 8, 64, 5));
         c.Paint(Rect(2, 62, 22, 8, 3));
       }},
      {"xbox", [](Canvas& c) {
         c.Paint(Rect(30, 4, 40, 90, 5));
         c.Cut(Circle(50, 18, 6));
         c.Cut(Rect(36, 76, 28, 4, 2));
         c.Paint(Rect(24, 92, 52, 6, 2), kGrey);
       }},
      {"play", [](Canvas& c) {
         c.Paint(Polygon({{14, 4}, {56, 4}, {64, 56}, {22, 56}}), 0.82);
         c.Cut(Line(30, 30, 60, 30, 3));
         // The cleared box starts at y 48 while the console reaches down to 56, so its lower edge
         // disappears behind the gamepad.
         InFront(c, Gamepad, 10, 52, 86, 42, 18);
       }},
      {"switch", [](Canvas& c) {
         c.Paint(Rect(20, 22, 60, 56, 3));
         c.Cut(Rect(25, 27, 50, 46, 1));
         c.Paint(Rect(2, 22, 17, 56, 8));
         c.Paint(Rect(81, 22, 17, 56, 8));
         c.Cut(Circle(10, 38, 4));
         c.Cut(Circle(90, 60, 4));
         c.Cut(Circle(90, 36, 2.5));
         c.Cut(Circle(10, 62, 2.5));
       }},
      {"wii", [](Canvas& c) {
         c.Paint(Rect(14, 10, 30, 84, 4), kGrey);
         c.Cut(Rect(20, 20, 18, 4, 2));
         Clear(c, Rect(50, 4, 26, 92, 12));
         c.Paint(Rect(50, 4, 26, 92, 12));
         c.Cut(Circle(63, 20, 5));
         c.Cut(Circle(63, 40, 4));
         c.Cut(Circle(63, 70, 3));
         c.Cut(Circle(63, 80, 3));
       }},
      {"epson", [](Canvas& c) {
         c.Paint(Rect(4, 26, 92, 46, 8));
         c.Paint(Polygon({{22, 26}, {30, 4}, {70, 4}, {78, 26}}), kGrey);
         c.Cut(Rect(14, 56, 72, 6));
         c.Paint(Rect(24, 62, 52, 30, 1));
         c.Cut(Circle(82, 38, 3));
         // ink drops
         c.Cut(Circle(22, 40, 4));
         c.Cut(Circle(34, 40, 4));
         c.Cut(Circle(46, 40, 4));
       }},
      {"stick", [](Canvas& c) {
         c.Paint(Rect(6, 60, 88, 32, 8));
         c.Paint(Line(34, 64, 30, 24, 7));
         c.Paint(Circle(29, 20, 12));
         c.Cut(Circle(62, 72, 5));
         c.Cut(Circle(78, 72, 5));
         c.Cut(Circle(62, 84, 4));
         c.Cut(Circle(78, 84, 4));
       }},
      {"led", [](Canvas& c) {
         std::vector<Point> band;
         for (int i = 0; i <= 30; ++i) band.push_back({4 + i * 3.07, 50 + 22 * std::sin(i / 30.0 * 2 * kPi)});
         // The lower edge is the same wave 14 units further down, walked backwards. That lets the
         // outline close at the left end; walked forwards, it would cross itself.
         for (int i = 30; i >= 0; --i) band.push_back({4 + i * 3.07, 64 + 22 * std::sin(i / 30.0 * 2 * kPi)});
         c.Paint(Polygon(band));
         for (int i = 0; i < 7; ++i) {
           const double x = 10 + i * 13.5;
           // Follows the same wave as the band, with x turned back into its phase, and 57 is
           // midway between the edges at 50 and 64. For x 37 the centre is at about 74, between
           // edges at 67 and 81. The 4 and 92 have to match the band's start and length.
           c.Cut(Circle(x, 57 + 22 * std::sin((x - 4) / 92.0 * 2 * kPi), 3.5));
         }
       }},
      {"home", [](Canvas& c) {
         c.Paint(Rect(12, 8, 76, 84, 8));
         c.Cut(Rect(20, 16, 60, 56, 3));
         House(c, 34, 26, 32, 32);
         c.Cut(Rect(45, 46, 10, 12, 1));
         c.Cut(Rect(24, 78, 22, 7, 3));
         c.Cut(Rect(54, 78, 22, 7, 3));
       }},
      {"ring", [](Canvas& c) {
         c.Paint(Rect(28, 4, 44, 92, 18));
         c.Cut(Circle(50, 28, 10));
         c.Paint(Circle(50, 28, 6), kGrey);
         c.Cut(Arc(50, 68, 12, 5));
         c.Paint(Circle(50, 68, 6), kGrey);
       }},
      {"bot", [](Canvas& c) {
         c.Paint(Rect(10, 24, 46, 46, 8));
         c.Cut(Circle(33, 47, 9));
         c.Paint(Line(54, 64, 72, 80, 7));
         // the switch it presses
         c.Paint(Rect(66, 64, 30, 32, 4), kGrey);
         c.Cut(Rect(74, 72, 14, 16, 2));
       }},
      {"appletv", [](Canvas& c) {
         Tv(c, 2, 4, 96, 56);
         Clear(c, Rect(22, 68, 56, 24, 6));
         c.Paint(Rect(22, 68, 56, 24, 6));
         c.Text("tv", 58, 80, 12, kWhite, true);
         c.Cut(Circle(38, 80, 5));
       }},
      {"sonmini", [](Canvas& c) {
         c.Paint(Rect(20, 26, 60, 52, 8));
         c.Cut(Circle(50, 44, 8));
         c.Paint(Circle(50, 44, 5), kGrey);
         for (int i = 0; i < 4; ++i) c.Cut(Rect(26 + i * 13, 64, 9, 8, 1.5));
         c.Text("mini", 50, 90, 12);
       }},
      {"hub", [](Canvas& c) {
         c.Paint(Ellipse(50, 58, 30, 30));
         c.Cut(Arc(50, 58, 20, 4));
         c.Paint(Circle(50, 58, 9), kGrey);
         // The two pairs of waves mirror each other about 270, straight up: 200 to 250 on the
         // left, 290 to 340 on the right.
         Waves(c, 50, 58, 58, 200, 250, kGrey);
         Waves(c, 50, 58, 58, 290, 340, kGrey);
       }},
      {"tapocam", [](Canvas& c) {
         c.Paint(Rect(24, 80, 52, 16, 6));
         c.Paint(Rect(40, 66, 20, 16));
         DomeCamera(c, 50, 40, 34);
       }},
      {"multi", [](Canvas& c) {
         c.Paint(Rect(4, 30, 92, 40, 10));
         for (int i = 0; i < 3; ++i) {
           c.Cut(Circle(22 + i * 26, 50, 11));
           c.Paint(Circle(22 + i * 26, 50, 8), kGrey);
           c.Cut(Circle(18 + i * 26, 50, 2));
           c.Cut(Circle(26 + i * 26, 50, 2));
         }
         c.Paint(Line(8, 70, 8, 92, 4), kGrey);
         c.Paint(Line(8, 92, 30, 92, 4), kGrey);
       }},
      {"phablet", [](Canvas& c) {
         Tablet(c, 10, 4, 64, 88);
         Question(c, 76, 74, 18);
       }},
      {"tooth", [](Canvas& c) {
         c.Paint(Polygon({{20, 20}, {36, 10}, {50, 16}, {64, 10}, {80, 20}, {84, 40}, {76, 60},
                          {70, 92}, {62, 92}, {56, 66}, {50, 62}, {44, 66}, {38, 92}, {30, 92},
                          {24, 60}, {16, 40}}));
         c.Cut(Arc(36, 34, 10, 3.5, 200, 280));
       }},
      {"telefono", [](Canvas& c) {
         c.Paint(Polygon({{6, 70}, {94, 70}, {88, 96}, {12, 96}}));
         c.Cut(Rect(24, 78, 52, 6, 2));
         c.Paint(Rect(30, 4, 40, 68, 10));
         c.Cut(Rect(36, 12, 28, 18, 2));
         for (int row = 0; row < 3; ++row) {
           for (int col = 0; col < 3; ++col) c.Cut(Circle(40 + col * 10, 40 + row * 9, 2.6));
         }
       }},
      {"desknuc", [](Canvas& c) {
         Monitor(c, 2, 6, 72, 62);
         InFront(c, MiniBox, 54, 64, 42, 30, 7);
         Badge(c, "HP", 8, 74, 34, 22);
       }},
  };
  return table;
}

const std::map<std::string, Draw>& OsPictograms() {
  static const std::map<std::string, Draw> table = {
      {"arp", [](Canvas& c) {
         // Request and reply arrows: the address answered, the system is unknown.
         c.Paint(Line(12, 34, 80, 34, 10));
         // The arrowhead hides the round end of its shaft: the shaft ends at 85, where the head is
         // still about 7 units high to either side against the stroke's 5.
         c.Paint(Polygon({{72, 18}, {96, 34}, {72, 50}}));
         c.Paint(Line(20, 70, 88, 70, 10), kGrey);
         c.Paint(Polygon({{28, 54}, {4, 70}, {28, 86}}), kGrey);
       }},
      {"android", [](Canvas& c) { Robot(c, 50, 54, 92); }},
      {"androidlinux", [](Canvas& c) {
         // The main symbol is smaller and moved to the left to leave room at the lower right. Both
         // functions get the same canvas, but the second one runs after the zoom, so its
         // coordinates are those of the badge.
         WithBadge(c, [](Canvas& k) { Robot(k, 40, 50, 78); }, [](Canvas& k) { Penguin(k, 50, 46, 90); });
       }},
      {"binario", [](Canvas& c) {
         Chip(c, 50, 50, 62);
         c.Text("01", 50, 50, 22);
       }},
      {"chromeos", [](Canvas& c) { ChromeCircle(c, 50, 50, 100); }},
      {"ios", [](Canvas& c) {
         c.Paint(Rect(4, 16, 92, 68, 18));
         c.Text("iOS", 50, 50, 32, kWhite, true);
       }},
      {"linux", [](Canvas& c) { Penguin(c, 50, 50, 96); }},
      {"macos", [](Canvas& c) { AppleFruit(c, 50, 54, 92); }},
      {"webos", [](Canvas& c) {
         c.Paint(Rect(2, 16, 96, 68, 18));
         c.Text("web", 50, 52, 30, kWhite, true);
       }},
      {"windows", [](Canvas& c) { WindowPanes(c, 50, 50, 96); }},
      {"wear", [](Canvas& c) { Watch(c, 50, 50, 27); }},
      {"tizen", [](Canvas& c) {
         c.Paint(Circle(50, 50, 46));
         c.Text("T", 50, 50, 52, kWhite, true);
       }},
      {"fireos", [](Canvas& c) { Flame(c, 50, 46, 96); }},
      {"androios", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { Robot(k, 40, 50, 78); }, [](Canvas& k) { AppleFruit(k, 50, 52, 90); });
       }},
      {"androchrome", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { Robot(k, 40, 50, 78); }, [](Canvas& k) { ChromeCircle(k, 50, 50, 100); });
       }},
      {"linuxfire", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { Penguin(k, 40, 46, 86); }, [](Canvas& k) { Flame(k, 50, 46, 96); });
       }},
      {"linuxE", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { Penguin(k, 40, 46, 86); }, [](Canvas& k) { Chip(k, 50, 50, 62); });
       }},
      {"linuxS", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { Penguin(k, 40, 46, 86); }, [](Canvas& k) {
           // These numbers are in badge coordinates, where one unit is half as large. The three
           // blocks are 24 high at a pitch of 28, which leaves gaps of 4, or 2 units of the full
           // picture.
           for (int i = 0; i < 3; ++i) {
             k.Paint(Rect(8, 10 + i * 28, 84, 24, 6));
             k.Cut(Circle(76, 22 + i * 28, 5));
           }
         });
       }},
      {"linuxD", [](Canvas& c) { Penguin(c, 40, 46, 86); LetterBadge(c, "D"); }},
      {"linuxA", [](Canvas& c) { Penguin(c, 40, 46, 86); LetterBadge(c, "A"); }},
      {"linuxU", [](Canvas& c) { Penguin(c, 40, 46, 86); LetterBadge(c, "U"); }},
      {"linuxM", [](Canvas& c) { Penguin(c, 40, 46, 86); LetterBadge(c, "M"); }},
      {"linuxF", [](Canvas& c) { Penguin(c, 40, 46, 86); LetterBadge(c, "F"); }},
      {"winlinux", [](Canvas& c) {
         WithBadge(c, [](Canvas& k) { WindowPanes(k, 42, 42, 80); }, [](Canvas& k) { Penguin(k, 50, 46, 90); });
       }},
      {"arduino", [](Canvas& c) {
         c.Paint(Rect(4, 18, 92, 64, 6));
         c.Paint(Rect(0, 30, 18, 20, 2), kGrey);
         for (int i = 0; i < 7; ++i) c.Cut(Rect(30 + i * 9, 22, 5, 8));
         for (int i = 0; i < 7; ++i) c.Cut(Rect(30 + i * 9, 70, 5, 8));
         // The two rings overlap: the left one reaches 44 + 11.5 = 55.5 and the right one starts
         // at 54.5, so together they form a lying eight.
         c.Cut(Arc(44, 50, 9, 5));
         c.Cut(Arc(66, 50, 9, 5));
       }},
  };
  return table;
}

// "res\tv.png" -> "tv"
std::string Stem(const std::string& resource) {
  // Accepts both kinds of slash. Without one the name starts at 0, so "tv.png" also gives "tv".
  size_t begin = resource.find_last_of("\\/");
  begin = begin == std::string::npos ? 0 : begin + 1;
  const size_t end = resource.rfind('.');
  // The last dot is searched in the whole string, so it may belong to a folder: in "a.b\tv" it
  // lies before the name, and the rest of the string is taken. A name without a dot is likewise
  // returned as it is.
  return resource.substr(begin, end == std::string::npos || end < begin ? std::string::npos : end - begin);
}

}  // namespace

// Returns false for a name without an entry, before the canvas has been touched, so the caller can
// report it. The canvas has to be large enough for the placement chosen below; it is not checked
// or resized here.
bool DrawPictogram(const std::string& resource, Canvas& canvas) {
  // The search from position 0 is a test for the prefix, so a folder in front of "osicon" would
  // make the name a device type. The stem "arp" is let through by itself because its picture is in
  // the operating-system table whatever its path.
  const bool os = resource.rfind("osicon", 0) == 0 || Stem(resource) == "arp";
  const auto& table = os ? OsPictograms() : TypePictograms();
  const auto it = table.find(Stem(resource));
  if (it == table.end()) return false;
  if (os) {
    canvas.Place(0, 0, kOsIconSize);
  } else {
    // Device pictures use a square of 43 pixels starting at (2, 1), so design point (50, 50) falls
    // on pixel position (23.5, 22.5). The placement is set anew for each picture, before the entry
    // runs, because the entries assume the full design box.
    canvas.Place(2, 1, 43);
  }
  it->second(canvas);
  return true;
}

}  // namespace icons
