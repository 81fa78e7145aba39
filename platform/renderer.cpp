// The 2D renderer: drawing state, batched quads over shared atlas pages, images, the logical
// resolution and the back-buffer grab. OpenGL 3.3 core through GLEW (2.1 as a fallback).
//
// A frame is recorded (its batches of quads) and sent to GL only when it ends, and then only
// when it differs from the frame the window shows: a monitor at rest costs next to nothing under
// software GL, where drawing is nearly all the work. A grab sends the frame drawn so far.
// On a target that keeps its content between frames (the back buffer that is copied to the window
// in part instead of swapped, or an offscreen framebuffer), a frame that differs is compared piece
// by piece with the one on screen: only the few rectangles where they differ are drawn again, each
// from the clear colour with every piece that touches it in the frame's order, cut to it on the
// CPU where that is exact (all such boxes in one draw per batch), else scissored to it.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/draw.h"
#include "platform/png_codec.h"
#include "platform/render_backend.h"
#include "platform/window.h"

namespace tarvolis {
namespace {

constexpr int kPageSize = 1024;
// Images larger than this in either direction get a page of their own.
constexpr int kLargeImage = 256;

struct Page {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  GLuint texture = 0;
  bool dirty = true;  // the CPU copy changed since the last upload
  // Shelf packer state.
  int shelfY = 0, shelfH = 0, cursorX = 0;
};

// Texture coordinate that marks a vertex as untextured (the shaders skip the texture fetch).
constexpr float kUntextured = -1.0f;

struct Vertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

// A rectangle as a frame records it: its corners, the texels it shows (texture coordinates are
// worked out when it is sent; pages stay within GL's texture size limit, so 16 bits hold them)
// and its colour. A line at an angle takes two entries, marked in tx0, holding its four corners.
struct Quad {
  float x0, y0, x1, y1;
  uint16_t tx0, ty0, tx1, ty1;
  uint8_t r, g, b, a;
};
static_assert(sizeof(Quad) == 28, "frames are compared byte for byte");
constexpr uint16_t kNoTexels = 0xffff;      // untextured
constexpr uint16_t kLineCorners01 = 0xfffe;  // corners 0 and 1 of a line; its next entry: kLineCorners23
constexpr uint16_t kLineCorners23 = 0xfffd;

// A piece of a batch: quads of the frame's own list, or a sprite run drawn in one colour.
struct Item {
  uint64_t run = 0;               // the run's id; 0 for the frame's own quads
  uint32_t first = 0, count = 0;  // the frame's own quads: a range of DrawList::quads; a run: 0, its size
  uint8_t colour[4] = {0, 0, 0, 0};  // a run's colour
  uint32_t unused = 0;
};
static_assert(sizeof(Item) == 24, "frames are compared byte for byte");

// A run of items drawn from one page with one blend mode, at one logical and drawable size.
struct Batch {
  int page = -1;
  int blend = kBlendSolid;
  int logicalW = 0, logicalH = 0;
  int drawableW = 0, drawableH = 0;
  size_t first = 0, count = 0;  // range of DrawList::items
  bool operator==(const Batch&) const = default;
};

// A rectangle of the drawable in pixels, rows from the top: [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Box Union(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// One thing a frame draws: a quad of its own (a slanted line: the first of its two entries) or a
// run, with the pixels it may touch.
struct Piece {
  uint32_t batch = 0;
  uint32_t index = 0;  // the run's item, or the quad
  bool run = false;
  Box box;
};

// Everything a frame draws, in order. Atlas slots are never reused and a run id names sprites
// that never change, so two equal lists make equal pixels.
struct DrawList {
  bool cleared = false;  // began with ClearScreen; else it draws over the previous back buffer
  int drawableW = 0, drawableH = 0;
  std::vector<Batch> batches;
  std::vector<Item> items;
  // The sprites of each item's run (nullptr for the frame's own quads); used only while the
  // frame is drawn.
  std::vector<const render::SpriteQuad*> runs;
  std::vector<std::array<float, 4>> runBounds;  // each item's run's bounds (logical units)
  std::vector<Quad> quads;
  // Its pieces, worked out when it is presented on a target that keeps its content.
  std::vector<Piece> pieces;

  void Reset() {
    cleared = false;
    batches.clear();
    items.clear();
    runs.clear();
    runBounds.clear();
    quads.clear();
    pieces.clear();
  }
};

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Runs are compared by id.
bool SameDrawing(const DrawList& a, const DrawList& b) {
  return a.cleared == b.cleared && a.drawableW == b.drawableW && a.drawableH == b.drawableH &&
         a.batches == b.batches && SameBytes(a.items, b.items) && SameBytes(a.quads, b.quads);
}

struct ImageRec {
  render::AtlasSlot slot;
  int w = 0, h = 0;
};

struct Renderer {
  // Drawing state.
  int r = 255, g = 255, b = 255;
  double alpha = 1.0;
  int blend = kBlendSolid;
  uint8_t quadColour[4] = {255, 255, 255, 255};  // what the state gives a quad
  bool quadColourStale = false;
  double scaleX = 1.0, scaleY = 1.0;
  int logicalW = 0, logicalH = 0;
  int drawableW = 0, drawableH = 0;
  render::PixelSnap snap;  // for the sizes above

  // Atlas and images.
  std::vector<Page> pages;
  render::AtlasSlot white;  // a white block; it also makes sure page 0 exists
  std::vector<ImageRec> images{ImageRec{}};  // index 0 = no image

  // GL objects; 0 while there is no context.
  bool haveContext = false;
  bool headless = false;  // frames are recorded and compared without GL (tests)
  bool core = true;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint uViewport = -1, uSolid = -1, uSampler = -1;

  // The frame being drawn and the open batch: items from batchFirst on.
  DrawList frame;
  int batchPage = -1;
  int batchBlend = -1;
  size_t batchFirst = 0;
  // How much of the frame went to GL already (a grab sends the frame so far).
  bool clearSent = false;
  size_t batchesSent = 0;
  bool sentAny = false;  // GL drew into the back buffer during this frame
  std::vector<Vertex> vertices;  // a batch's triangles as sent (reused)

  // The last frame presented; valid while the window still shows it.
  DrawList shown;
  bool shownValid = false;

  // How frames reach the screen, and what the last one presented changed.
  render::Presenter presenter = render::Presenter::kWholeFrames;
  std::vector<Box> damage;     // boxes drawn (reused)
  std::vector<Box> presented;  // the same joined into fewer (reused)
  std::vector<render::PixelBox> presentBoxes;
  std::vector<std::vector<uint32_t>> boxPieces;  // the frame's pieces touching each box (reused)
  std::vector<int> cellSums;                     // coarse map of the boxes (reused)
  struct Range {
    uint32_t batch;  // of the frame, or the box's clear
    size_t first, count;  // of vertices
  };
  std::vector<Range> ranges;  // what each box draws (reused)
  std::vector<size_t> boxEnds;  // the end of each box's ranges (reused)
  std::vector<Box> separate, scissored;  // boxes that do not overlap; those drawn scissored (reused)
  std::vector<std::vector<Vertex>> byBatch;  // confined triangles of each batch (reused)
  std::vector<Vertex> boxVertices;           // one box's confined triangles (reused)
  // The offscreen target of kFramebuffer, and the framebuffer the check draws whole frames into.
  struct Offscreen {
    GLuint fbo = 0, colour = 0;
    int w = 0, h = 0;
  };
  Offscreen target, check;
  bool checkFrames = false;  // tests: every partly drawn frame is compared with it drawn whole
  uint64_t framesChecked = 0, framesDiffering = 0;
  uint64_t framesEnded = 0;
  uint64_t lastRunId = 0;
};

Renderer& R() {
  static Renderer* r = new Renderer();  // never destroyed: drawing may follow static teardown
  return *r;
}

// After a change of the logical or the drawable size.
void UpdateSnap(Renderer& rr) {
  rr.snap = render::PixelSnap();
  if (rr.logicalW > 0 && rr.drawableW > 0) rr.snap.kx = static_cast<double>(rr.drawableW) / rr.logicalW;
  if (rr.logicalH > 0 && rr.drawableH > 0) rr.snap.ky = static_cast<double>(rr.drawableH) / rr.logicalH;
}

// Copies pixels into a page at (x, y) and repeats their border one pixel outwards, so that
// linear filtering at the edges samples the image itself (as clamp-to-edge would).
void Blit(Page& p, int x, int y, int w, int h, const uint8_t* rgba) {
  for (int row = -1; row <= h; ++row) {
    int srcRow = std::clamp(row, 0, h - 1);
    int dy = y + row;
    if (dy < 0 || dy >= p.h) continue;
    for (int col = -1; col <= w; ++col) {
      int srcCol = std::clamp(col, 0, w - 1);
      int dx = x + col;
      if (dx < 0 || dx >= p.w) continue;
      const uint8_t* s = rgba + (static_cast<size_t>(srcRow) * w + srcCol) * 4;
      uint8_t* d = &p.rgba[(static_cast<size_t>(dy) * p.w + dx) * 4];
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = s[3];
    }
  }
  p.dirty = true;
}

bool PlaceOnShelf(Page& p, int w, int h, int& x, int& y) {
  const int pw = w + 2, ph = h + 2;  // one pixel of border on each side
  if (p.cursorX + pw > p.w) {
    p.shelfY += p.shelfH;
    p.shelfH = 0;
    p.cursorX = 0;
  }
  if (p.shelfY + ph > p.h || pw > p.w) return false;
  x = p.cursorX + 1;
  y = p.shelfY + 1;
  p.cursorX += pw;
  p.shelfH = std::max(p.shelfH, ph);
  return true;
}

int NewPage(int w, int h) {
  Page p;
  p.w = w;
  p.h = h;
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  R().pages.push_back(std::move(p));
  return static_cast<int>(R().pages.size()) - 1;
}

// One pair of shaders for both GL versions; the header of each version supplies the keywords.
const char* kHeader330 = R"(#version 330 core
#define ATTRIBUTE in
#define VARYING_OUT out
#define VARYING_IN in
#define TEXTURE texture
#define DECLARE_FRAG_COLOUR
#define FRAG_COLOUR fragColour
)";
const char* kHeader120 = R"(#version 120
#define ATTRIBUTE attribute
#define VARYING_OUT varying
#define VARYING_IN varying
#define TEXTURE texture2D
#define FRAG_COLOUR gl_FragColor
)";
const char* kVertexBody = R"(
ATTRIBUTE vec2 aPos;
ATTRIBUTE vec2 aUv;
ATTRIBUTE vec4 aColour;
uniform vec2 uViewport;
VARYING_OUT vec2 vUv;
VARYING_OUT vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";
// A negative texture coordinate marks an untextured vertex. Solid mode masks instead of blending.
const char* kFragmentBody = R"(
#ifdef DECLARE_FRAG_COLOUR
out vec4 fragColour;
#endif
VARYING_IN vec2 vUv;
VARYING_IN vec4 vColour;
uniform sampler2D uSampler;
uniform int uSolid;
void main() {
  vec4 c = vUv.x < 0.0 ? vColour : TEXTURE(uSampler, vUv) * vColour;
  if (uSolid != 0) {
    if (c.a < 0.5) discard;
    c.a = 1.0;
  }
  FRAG_COLOUR = c;
}
)";

GLuint Compile(GLenum type, bool core, const char* body) {
  const char* parts[] = {core ? kHeader330 : kHeader120, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint LinkProgram(bool core) {
  GLuint vs = Compile(GL_VERTEX_SHADER, core, kVertexBody);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, core, kFragmentBody);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aUv");
  glBindAttribLocation(p, 2, "aColour");
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void UploadPage(Page& p) {
  if (!p.texture) {
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.w, p.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  } else {
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  }
  p.dirty = false;
}

void SetupAttributes() {
  glBindBuffer(GL_ARRAY_BUFFER, R().vbo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, r)));
}

bool CanDraw() { return R().haveContext || R().headless; }

// Ends the open batch: its items join the frame's list as one batch.
void CloseBatch() {
  Renderer& rr = R();
  const size_t end = rr.frame.items.size();
  if (end > rr.batchFirst && rr.batchPage >= 0) {
    rr.frame.batches.push_back(Batch{rr.batchPage, rr.batchBlend, rr.logicalW, rr.logicalH, rr.drawableW,
                                     rr.drawableH, rr.batchFirst, end - rr.batchFirst});
  }
  rr.batchFirst = end;
}

// The two triangles of a quad: corners 0-1-2 and 1-3-2, corner 0 at the top-left of the
// texture rectangle.
void AddTriangles(std::vector<Vertex>& out, const float x[4], const float y[4], float u0, float v0, float u1,
                  float v1, const uint8_t colour[4]) {
  const auto corner = [&](int c, float u, float v) {
    out.push_back(Vertex{x[c], y[c], u, v, colour[0], colour[1], colour[2], colour[3]});
  };
  corner(0, u0, v0);
  corner(1, u1, v0);
  corner(2, u0, v1);
  corner(1, u1, v0);
  corner(3, u1, v1);
  corner(2, u0, v1);
}

// The triangles of a run's sprites in the item's colour.
void RunTriangles(const Page& page, const render::SpriteQuad* sprites, const Item& item, std::vector<Vertex>& out) {
  for (uint32_t i = 0; i < item.count; ++i) {
    const render::SpriteQuad& q = sprites[i];
    const float x[4] = {q.x0, q.x1, q.x0, q.x1}, y[4] = {q.y0, q.y0, q.y1, q.y1};
    AddTriangles(out, x, y, static_cast<float>(q.tx0) / page.w, static_cast<float>(q.ty0) / page.h,
                 static_cast<float>(q.tx1) / page.w, static_cast<float>(q.ty1) / page.h, item.colour);
  }
}

// The triangles of the frame's own quads [first, end).
void QuadTriangles(const DrawList& f, const Page& page, size_t first, size_t end, std::vector<Vertex>& out) {
  for (size_t i = first; i < end; ++i) {
    const Quad& q = f.quads[i];
    float x[4] = {q.x0, q.x1, q.x0, q.x1}, y[4] = {q.y0, q.y0, q.y1, q.y1};
    float u0 = kUntextured, v0 = kUntextured, u1 = kUntextured, v1 = kUntextured;
    if (q.tx0 == kLineCorners23) continue;  // taken with its first half
    if (q.tx0 == kLineCorners01) {
      if (i + 1 >= end) break;
      const Quad& rest = f.quads[i + 1];
      x[1] = q.x1, y[1] = q.y1, x[2] = rest.x0, y[2] = rest.y0, x[3] = rest.x1, y[3] = rest.y1;
    } else if (q.tx0 != kNoTexels) {
      u0 = static_cast<float>(q.tx0) / page.w;
      v0 = static_cast<float>(q.ty0) / page.h;
      u1 = static_cast<float>(q.tx1) / page.w;
      v1 = static_cast<float>(q.ty1) / page.h;
    }
    const uint8_t colour[4] = {q.r, q.g, q.b, q.a};
    AddTriangles(out, x, y, u0, v0, u1, v1, colour);
  }
}

void MakeTriangles(const Batch& b) {
  Renderer& rr = R();
  const Page& page = rr.pages[static_cast<size_t>(b.page)];
  rr.vertices.clear();
  for (size_t i = b.first; i < b.first + b.count; ++i) {
    const Item& item = rr.frame.items[i];
    if (item.run != 0) {
      RunTriangles(page, rr.frame.runs[i], item, rr.vertices);
    } else {
      QuadTriangles(rr.frame, page, item.first, size_t{item.first} + item.count, rr.vertices);
    }
  }
}

void UploadDirtyPages() {
  for (Page& p : R().pages) {
    if (p.dirty) UploadPage(p);
  }
}

// Sets the batch's state for drawing.
void UseBatchState(const Batch& b) {
  Renderer& rr = R();
  glViewport(0, 0, b.drawableW, b.drawableH);
  glUseProgram(rr.program);
  glUniform2f(rr.uViewport, static_cast<float>(b.logicalW), static_cast<float>(b.logicalH));
  glUniform1i(rr.uSolid, b.blend == kBlendAlpha ? 0 : 1);
  if (b.blend == kBlendAlpha) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glBindTexture(GL_TEXTURE_2D, rr.pages[static_cast<size_t>(b.page)].texture);
}

// Hands rr.vertices to GL.
void UploadVertices() {
  Renderer& rr = R();
  if (rr.core) glBindVertexArray(rr.vao);
  glBindBuffer(GL_ARRAY_BUFFER, rr.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rr.vertices.size() * sizeof(Vertex)), rr.vertices.data(),
               GL_STREAM_DRAW);
  if (!rr.core) SetupAttributes();
}

// Draws rr.vertices with the batch's state.
void DrawVertices(const Batch& b) {
  Renderer& rr = R();
  if (rr.vertices.empty()) return;
  UseBatchState(b);
  UploadVertices();
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rr.vertices.size()));
}

void SendBatch(const Batch& b) {
  MakeTriangles(b);
  UploadDirtyPages();
  DrawVertices(b);
}

// An offscreen framebuffer of the drawable's size (made again when the size changes); false
// when it cannot be made.
bool EnsureOffscreen(Renderer::Offscreen& o, int w, int h) {
  if (o.fbo && o.w == w && o.h == h) return true;
  if (!o.fbo) {
    glGenFramebuffers(1, &o.fbo);
    glGenRenderbuffers(1, &o.colour);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, o.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, o.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.colour);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  o.w = ok ? w : 0;
  o.h = ok ? h : 0;
  return ok;
}

// Makes the framebuffer that frames are drawn into current: the offscreen one of kFramebuffer
// (made or resized first), else the window's.
void BindTarget() {
  Renderer& rr = R();
  GLuint fbo = 0;
  if (rr.presenter == render::Presenter::kFramebuffer && EnsureOffscreen(rr.target, rr.drawableW, rr.drawableH))
    fbo = rr.target.fbo;
  if (rr.presenter != render::Presenter::kWholeFrames) glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// The drawable of the framebuffer current for reading, RGBA rows bottom to top; empty on a GL error.
std::vector<uint8_t> ReadPixels(GLuint fbo, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  while (glGetError() != GL_NO_ERROR) {
  }
  if (R().presenter != render::Presenter::kWholeFrames || fbo) glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(fbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  if (glGetError() != GL_NO_ERROR) px.clear();
  return px;
}

// The framebuffer frames are drawn into: 0 for the window's back buffer.
GLuint TargetFbo() {
  const Renderer& rr = R();
  return rr.presenter == render::Presenter::kFramebuffer ? rr.target.fbo : 0;
}

// Sends what the frame has drawn so far and GL has not seen yet into the back buffer.
void SendPending() {
  Renderer& rr = R();
  CloseBatch();
  if (!rr.haveContext) return;
  if (!rr.sentAny) BindTarget();
  if (rr.frame.cleared && !rr.clearSent) {
    glViewport(0, 0, rr.drawableW, rr.drawableH);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    rr.clearSent = true;
  }
  for (; rr.batchesSent < rr.frame.batches.size(); ++rr.batchesSent) SendBatch(rr.frame.batches[rr.batchesSent]);
  rr.sentAny = true;
}

// Where a piece may draw: the pixels its corners reach on the batch's drawable. GL fills only
// pixels whose centres lie inside the triangles (there is no antialiasing), so a pixel half a
// pixel outside the corners is never touched; the margin only absorbs the rounding of the
// vertices, and edges on whole pixels (images at scale 1 snap to them) stay where they are.
Box PixelBoxOf(const Batch& b, float x0, float y0, float x1, float y1) {
  const Box whole{0, 0, b.drawableW, b.drawableH};
  if (b.logicalW <= 0 || b.logicalH <= 0) return whole;
  const double kx = static_cast<double>(b.drawableW) / b.logicalW, ky = static_cast<double>(b.drawableH) / b.logicalH;
  // Pixel i is reached when its centre i + 0.5 may lie within the corners, widened by the margin.
  constexpr double kMargin = 1.0 / 16;  // pixels
  const auto first = [](double v) { return std::ceil(v - kMargin - 0.5); };
  const auto end = [](double v) { return std::floor(v + kMargin - 0.5) + 1; };
  const double left = first(std::min(x0, x1) * kx), right = end(std::max(x0, x1) * kx);
  const double top = first(std::min(y0, y1) * ky), bottom = end(std::max(y0, y1) * ky);
  if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom))) return whole;
  const auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit))); };
  return {clampTo(left, b.drawableW), clampTo(top, b.drawableH), clampTo(right, b.drawableW),
          clampTo(bottom, b.drawableH)};
}

// The frame's pieces in drawing order.
void MakePieces(DrawList& f) {
  f.pieces.clear();
  for (size_t bi = 0; bi < f.batches.size(); ++bi) {
    const Batch& b = f.batches[bi];
    for (size_t i = b.first; i < b.first + b.count; ++i) {
      const Item& item = f.items[i];
      if (item.run != 0) {
        const auto& r = f.runBounds[i];
        f.pieces.push_back({static_cast<uint32_t>(bi), static_cast<uint32_t>(i), true, PixelBoxOf(b, r[0], r[1], r[2], r[3])});
        continue;
      }
      const size_t end = size_t{item.first} + item.count;
      for (size_t k = item.first; k < end; ++k) {
        const Quad& q = f.quads[k];
        if (q.tx0 == kLineCorners23) continue;  // with its first half
        Box box = PixelBoxOf(b, q.x0, q.y0, q.x1, q.y1);
        if (q.tx0 == kLineCorners01) {
          if (k + 1 >= end) break;  // as QuadTriangles: half a line draws nothing
          const Quad& rest = f.quads[k + 1];
          box = Union(box, PixelBoxOf(b, rest.x0, rest.y0, rest.x1, rest.y1));
        }
        f.pieces.push_back({static_cast<uint32_t>(bi), static_cast<uint32_t>(k), false, box});
      }
    }
  }
}

// Pieces of two frames that draw the same pixels.
bool SamePiece(const DrawList& fa, const Piece& a, const DrawList& fb, const Piece& b) {
  if (a.run != b.run || a.box.x0 != b.box.x0 || a.box.y0 != b.box.y0 || a.box.x1 != b.box.x1 || a.box.y1 != b.box.y1)
    return false;
  const Batch& ba = fa.batches[a.batch];
  const Batch& bb = fb.batches[b.batch];
  if (ba.page != bb.page || ba.blend != bb.blend || ba.logicalW != bb.logicalW || ba.logicalH != bb.logicalH ||
      ba.drawableW != bb.drawableW || ba.drawableH != bb.drawableH)
    return false;
  if (a.run) return std::memcmp(&fa.items[a.index], &fb.items[b.index], sizeof(Item)) == 0;
  const Quad& qa = fa.quads[a.index];
  const size_t n = qa.tx0 == kLineCorners01 ? 2 : 1;  // a line's pieces always hold both entries
  return std::memcmp(&qa, &fb.quads[b.index], n * sizeof(Quad)) == 0;
}

// Pieces looked ahead for one that comes back after others were added or left out.
constexpr size_t kPieceLookAhead = 4;

// Adds the boxes of the pieces that are not in both frames in the same order: every pixel
// outside them is drawn by the same pieces in the same order in both frames, so it is unchanged.
void AddDamage(const DrawList& before, const DrawList& now, std::vector<Box>& damage) {
  const std::vector<Piece>& a = before.pieces;
  const std::vector<Piece>& b = now.pieces;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (SamePiece(before, a[i], now, b[j])) {
      ++i, ++j;
      continue;
    }
    size_t added = 0, dropped = 0;
    for (size_t k = 1; k <= kPieceLookAhead && !added && !dropped; ++k) {
      if (j + k < b.size() && SamePiece(before, a[i], now, b[j + k])) added = k;
      else if (i + k < a.size() && SamePiece(before, a[i + k], now, b[j])) dropped = k;
    }
    if (added) {
      for (; added > 0; --added) damage.push_back(b[j++].box);
    } else if (dropped) {
      for (; dropped > 0; --dropped) damage.push_back(a[i++].box);
    } else {
      damage.push_back(a[i++].box);
      damage.push_back(b[j++].box);
    }
  }
  for (; i < a.size(); ++i) damage.push_back(a[i].box);
  for (; j < b.size(); ++j) damage.push_back(b[j].box);
}

// Software GL spends most on the pixels and tiles it shades: boxes are drawn apart unless
// joining them costs next to nothing, and only very many are joined.
constexpr int64_t kDrawBoxCost = 16 * 16;  // pixels that one more box costs to draw
constexpr size_t kMaxDrawBoxes = 128;
// A copy to the window costs a flush and a request to the display server, a pixel more costs a
// few bytes copied: presented boxes are joined freely.
constexpr int64_t kPresentBoxCost = 320 * 320;
constexpr size_t kMaxPresentBoxes = 4;

// Joins boxes where one box costs less than two (a box costing boxCost pixels), then the ones
// that join at the least cost until at most maxBoxes are left.
void MergeBoxes(std::vector<Box>& boxes, int64_t boxCost, size_t maxBoxes) {
  std::vector<Box> merged;
  merged.reserve(boxes.size());
  for (Box box : boxes) {
    if (box.Empty()) continue;
    for (size_t k = 0; k < merged.size();) {
      const Box u = Union(merged[k], box);
      if (u.Area() <= merged[k].Area() + box.Area() + boxCost) {
        box = u;
        merged[k] = merged.back();
        merged.pop_back();
        k = 0;  // the larger box may now join one passed over
      } else {
        ++k;
      }
    }
    merged.push_back(box);
  }
  while (merged.size() > maxBoxes) {
    size_t bestA = 0, bestB = 1;
    int64_t bestCost = INT64_MAX;
    for (size_t p = 0; p < merged.size(); ++p)
      for (size_t q = p + 1; q < merged.size(); ++q) {
        const int64_t cost = Union(merged[p], merged[q]).Area() - merged[p].Area() - merged[q].Area();
        if (cost < bestCost) bestCost = cost, bestA = p, bestB = q;
      }
    merged[bestA] = Union(merged[bestA], merged[bestB]);
    merged[bestB] = merged.back();
    merged.pop_back();
  }
  boxes.swap(merged);
}

// The triangles of one piece of the frame.
void PieceTriangles(const DrawList& f, const Piece& p, std::vector<Vertex>& out) {
  const Page& page = R().pages[static_cast<size_t>(f.batches[p.batch].page)];
  if (p.run) {
    RunTriangles(page, f.runs[p.index], f.items[p.index], out);
  } else {
    const bool line = f.quads[p.index].tx0 == kLineCorners01;
    QuadTriangles(f, page, p.index, p.index + (line ? 2 : 1), out);
  }
}

// True when the piece leaves every pixel of the box in its own colour whatever lay below: an
// opaque untextured rectangle filling it. Blending it (source alpha 1, or no blending) gives its
// colour and alpha 1 exactly, so the clear and the pieces before it need not be drawn there.
bool Hides(const DrawList& f, const Piece& p, const Box& box) {
  if (p.run) return false;
  const Quad& q = f.quads[p.index];
  if (q.tx0 != kNoTexels || q.a != 255) return false;
  const Batch& b = f.batches[p.batch];
  if (b.logicalW <= 0 || b.logicalH <= 0) return false;
  const double kx = static_cast<double>(b.drawableW) / b.logicalW, ky = static_cast<double>(b.drawableH) / b.logicalH;
  // The pixels whose centres lie surely inside, margin taken off.
  constexpr double kMargin = 1.0 / 16;
  const auto first = [](double v) { return std::ceil(v + kMargin - 0.5); };
  const auto end = [](double v) { return std::floor(v - kMargin - 0.5) + 1; };
  return first(std::min(q.x0, q.x1) * kx) <= box.x0 && end(std::max(q.x0, q.x1) * kx) >= box.x1 &&
         first(std::min(q.y0, q.y1) * ky) <= box.y0 && end(std::max(q.y0, q.y1) * ky) >= box.y1;
}

// Side of the cells of the coarse map that finds the pieces near any box.
constexpr int kCell = 32;

// Lists, for each box, the frame's pieces that touch it, in drawing order.
void FindPiecesOfBoxes(const DrawList& f, const std::vector<Box>& boxes) {
  Renderer& rr = R();
  rr.boxPieces.resize(boxes.size());
  for (auto& list : rr.boxPieces) list.clear();
  // Summed counts of the cells that boxes cover: a piece whose cells hold none is skipped at once.
  const int cw = (f.drawableW + kCell - 1) / kCell + 1, ch = (f.drawableH + kCell - 1) / kCell + 1;
  rr.cellSums.assign(static_cast<size_t>(cw) * ch, 0);
  const auto at = [&](int cx, int cy) -> int& { return rr.cellSums[static_cast<size_t>(cy) * cw + cx]; };
  for (const Box& b : boxes)
    for (int cy = b.y0 / kCell; cy <= (b.y1 - 1) / kCell; ++cy)
      for (int cx = b.x0 / kCell; cx <= (b.x1 - 1) / kCell; ++cx) at(cx + 1, cy + 1) = 1;
  for (int cy = 1; cy < ch; ++cy)
    for (int cx = 1; cx < cw; ++cx) at(cx, cy) += at(cx - 1, cy) + at(cx, cy - 1) - at(cx - 1, cy - 1);
  for (size_t pi = 0; pi < f.pieces.size(); ++pi) {
    const Box& p = f.pieces[pi].box;
    if (p.Empty()) continue;
    const int cx0 = p.x0 / kCell, cy0 = p.y0 / kCell, cx1 = (p.x1 - 1) / kCell + 1, cy1 = (p.y1 - 1) / kCell + 1;
    if (at(cx1, cy1) - at(cx0, cy1) - at(cx1, cy0) + at(cx0, cy0) == 0) continue;
    for (size_t bi = 0; bi < boxes.size(); ++bi)
      if (p.Meets(boxes[bi])) rr.boxPieces[bi].push_back(static_cast<uint32_t>(pi));
  }
}

// A sprite that shows its texels one to a pixel, on whole pixels of a drawable as large as the
// logical size, cut to the box: the cut corners fall on whole texels, so every pixel left samples
// the texel it sampled before. False for any other sprite.
bool ClippedSprite(const Batch& b, const Page& page, const render::SpriteQuad& q, const Box& box,
                   const uint8_t colour[4], std::vector<Vertex>& out) {
  if (b.logicalW != b.drawableW || b.logicalH != b.drawableH) return false;
  const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 65536.0f; };
  if (!whole(q.x0) || !whole(q.y0) || !whole(q.x1) || !whole(q.y1) || !(q.x0 < q.x1) || !(q.y0 < q.y1)) return false;
  if (q.tx1 - q.tx0 != static_cast<int>(q.x1 - q.x0) || q.ty1 - q.ty0 != static_cast<int>(q.y1 - q.y0)) return false;
  const int x0 = static_cast<int>(q.x0), y0 = static_cast<int>(q.y0), x1 = static_cast<int>(q.x1), y1 = static_cast<int>(q.y1);
  const int left = std::max(x0, box.x0), right = std::min(x1, box.x1), top = std::max(y0, box.y0),
            bottom = std::min(y1, box.y1);
  if (left >= right || top >= bottom) return true;
  const float x[4] = {float(left), float(right), float(left), float(right)};
  const float y[4] = {float(top), float(top), float(bottom), float(bottom)};
  AddTriangles(out, x, y, static_cast<float>(q.tx0 + (left - x0)) / page.w, static_cast<float>(q.ty0 + (top - y0)) / page.h,
               static_cast<float>(q.tx0 + (right - x0)) / page.w, static_cast<float>(q.ty0 + (bottom - y0)) / page.h,
               colour);
  return true;
}

// Adds the piece's triangles confined to the box without a scissor, to `out`; false when that
// cannot be done exactly (a slanted line, a run's sprite, or a textured quad not shown one texel to
// a pixel, that reaches past the box). A piece within the box is drawn as it is; an untextured
// rectangle is cut to the box, which leaves the pixels inside it as they were (their centres lie
// inside both or neither) and touches no other; a run's sprites are taken one by one, those that
// miss the box left out.
bool ConfinedTriangles(const DrawList& f, const Piece& p, const Box& box, std::vector<Vertex>& out) {
  const auto inside = [&](const Box& b) { return b.x0 >= box.x0 && b.y0 >= box.y0 && b.x1 <= box.x1 && b.y1 <= box.y1; };
  if (inside(p.box)) {
    PieceTriangles(f, p, out);
    return true;
  }
  const Batch& b = f.batches[p.batch];
  const Page& page = R().pages[static_cast<size_t>(b.page)];
  if (p.run) {
    const Item& item = f.items[p.index];
    const render::SpriteQuad* sprites = f.runs[p.index];
    for (uint32_t i = 0; i < item.count; ++i) {
      const render::SpriteQuad& q = sprites[i];
      const Box reach = PixelBoxOf(b, q.x0, q.y0, q.x1, q.y1);
      if (!reach.Meets(box)) continue;
      if (!inside(reach)) return false;
    }
    Item one = item;
    one.count = 1;
    for (uint32_t i = 0; i < item.count; ++i) {
      const render::SpriteQuad& q = sprites[i];
      if (PixelBoxOf(b, q.x0, q.y0, q.x1, q.y1).Meets(box)) RunTriangles(page, &q, one, out);
    }
    return true;
  }
  const Quad& q = f.quads[p.index];
  if (q.tx0 == kLineCorners01 || b.logicalW <= 0 || b.logicalH <= 0 || b.drawableW <= 0 || b.drawableH <= 0)
    return false;
  if (q.tx0 != kNoTexels) {
    const render::SpriteQuad s{q.x0, q.y0, q.x1, q.y1, q.tx0, q.ty0, q.tx1, q.ty1};
    const uint8_t colour[4] = {q.r, q.g, q.b, q.a};
    return ClippedSprite(b, page, s, box, colour, out);
  }
  // The box's edges in the batch's logical units; edges of the quad inside the box stay as they are.
  const double ux = static_cast<double>(b.logicalW) / b.drawableW, uy = static_cast<double>(b.logicalH) / b.drawableH;
  const float left = std::max(std::min(q.x0, q.x1), static_cast<float>(box.x0 * ux));
  const float right = std::min(std::max(q.x0, q.x1), static_cast<float>(box.x1 * ux));
  const float top = std::max(std::min(q.y0, q.y1), static_cast<float>(box.y0 * uy));
  const float bottom = std::min(std::max(q.y0, q.y1), static_cast<float>(box.y1 * uy));
  if (!(left < right && top < bottom)) return true;
  const float x[4] = {left, right, left, right}, y[4] = {top, top, bottom, bottom};
  const uint8_t colour[4] = {q.r, q.g, q.b, q.a};
  AddTriangles(out, x, y, kUntextured, kUntextured, kUntextured, kUntextured, colour);
  return true;
}

// Boxes that overlap are joined until none does: boxes drawn apart from one another, in any
// order, then leave every pixel as the frame draws it.
void SeparateBoxes(std::vector<Box>& boxes) {
  for (size_t i = 0; i < boxes.size();) {
    bool joined = false;
    for (size_t k = i + 1; k < boxes.size(); ++k) {
      if (!boxes[i].Meets(boxes[k])) continue;
      boxes[i] = Union(boxes[i], boxes[k]);
      boxes[k] = boxes.back();
      boxes.pop_back();
      joined = true;
      break;
    }
    if (joined) i = 0;
    else ++i;
  }
}

// Draws the frame again inside each box only: from the clear colour, with every piece that
// touches the box in the frame's order. Inside the box that gives the pixels of the whole frame;
// outside it the target keeps the frame on screen. The boxes do not overlap, so each one's
// pixels depend on its own drawing alone: the pieces confined to their boxes on the CPU are
// drawn for all boxes at once, one draw per batch of the frame (a box's pieces come in the
// frame's order of batches); the boxes whose pieces cannot be confined so are drawn one by one,
// scissored.
void DrawBoxes(const std::vector<Box>& damage) {
  Renderer& rr = R();
  const DrawList& f = rr.frame;
  std::vector<Box>& boxes = rr.separate;
  boxes = damage;
  SeparateBoxes(boxes);
  FindPiecesOfBoxes(f, boxes);
  std::vector<Renderer::Range>& ranges = rr.ranges;
  std::vector<size_t>& boxEnds = rr.boxEnds;
  ranges.clear();
  boxEnds.clear();
  rr.vertices.clear();
  // A box starts from the clear colour: an opaque black quad in pixel units over it, drawn
  // without blending, as the clear leaves it.
  const Batch clear{rr.white.page, kBlendSolid, f.drawableW, f.drawableH, f.drawableW, f.drawableH, 0, 0};
  constexpr uint32_t kClearRange = UINT32_MAX;
  const uint8_t black[4] = {0, 0, 0, 255};
  // The confined triangles of every box, by batch; index f.batches.size() holds the clears.
  std::vector<std::vector<Vertex>>& byBatch = rr.byBatch;
  byBatch.resize(f.batches.size() + 1);
  for (auto& v : byBatch) v.clear();
  std::vector<Box>& scissored = rr.scissored;
  scissored.clear();
  std::vector<Vertex>& boxVertices = rr.boxVertices;
  for (size_t bi = 0; bi < boxes.size(); ++bi) {
    const Box& b = boxes[bi];
    const std::vector<uint32_t>& pieces = rr.boxPieces[bi];
    // Drawing starts at the last piece that hides everything below it in the box.
    size_t start = pieces.size();
    while (start > 0 && !Hides(f, f.pieces[pieces[start - 1]], b)) --start;
    if (start > 0) --start;
    // The box's triangles, appended to their batches only once all of them are confined.
    const size_t mark = ranges.size();
    boxVertices.clear();
    bool confined = true;
    for (size_t k = start; k < pieces.size() && confined; ++k) {
      const Piece& p = f.pieces[pieces[k]];
      const size_t first = boxVertices.size();
      confined = ConfinedTriangles(f, p, b, boxVertices);
      if (ranges.size() > mark && ranges.back().batch == p.batch) ranges.back().count += boxVertices.size() - first;
      else ranges.push_back({p.batch, first, boxVertices.size() - first});
    }
    if (confined) {
      if (start == 0 && (pieces.empty() || !Hides(f, f.pieces[pieces[0]], b))) {
        const float x[4] = {float(b.x0), float(b.x1), float(b.x0), float(b.x1)};
        const float y[4] = {float(b.y0), float(b.y0), float(b.y1), float(b.y1)};
        AddTriangles(byBatch.back(), x, y, kUntextured, kUntextured, kUntextured, kUntextured, black);
      }
      for (size_t r = mark; r < ranges.size(); ++r) {
        const auto from = boxVertices.begin() + static_cast<std::ptrdiff_t>(ranges[r].first);
        byBatch[ranges[r].batch].insert(byBatch[ranges[r].batch].end(), from,
                                        from + static_cast<std::ptrdiff_t>(ranges[r].count));
      }
    } else {
      scissored.push_back(b);
    }
    ranges.resize(mark);
  }
  // The confined triangles first (clears, then each batch), then each scissored box's.
  ranges.clear();
  const auto addRange = [&](uint32_t batch, const std::vector<Vertex>& v) {
    if (v.empty()) return;
    ranges.push_back({batch, rr.vertices.size(), v.size()});
    rr.vertices.insert(rr.vertices.end(), v.begin(), v.end());
  };
  addRange(kClearRange, byBatch.back());
  for (size_t bt = 0; bt < f.batches.size(); ++bt) addRange(static_cast<uint32_t>(bt), byBatch[bt]);
  const size_t confinedRanges = ranges.size();
  if (!scissored.empty()) {
    FindPiecesOfBoxes(f, scissored);
    for (size_t bi = 0; bi < scissored.size(); ++bi) {
      const Box& b = scissored[bi];
      const std::vector<uint32_t>& pieces = rr.boxPieces[bi];
      size_t start = pieces.size();
      while (start > 0 && !Hides(f, f.pieces[pieces[start - 1]], b)) --start;
      if (start == 0) {
        const float x[4] = {float(b.x0 - 1), float(b.x1 + 1), float(b.x0 - 1), float(b.x1 + 1)};
        const float y[4] = {float(b.y0 - 1), float(b.y0 - 1), float(b.y1 + 1), float(b.y1 + 1)};
        ranges.push_back({kClearRange, rr.vertices.size(), 6});
        AddTriangles(rr.vertices, x, y, kUntextured, kUntextured, kUntextured, kUntextured, black);
      } else {
        --start;
        ranges.push_back({f.pieces[pieces[start]].batch, rr.vertices.size(), 0});
      }
      for (size_t k = start; k < pieces.size(); ++k) {
        const Piece& p = f.pieces[pieces[k]];
        if (ranges.back().batch != p.batch) ranges.push_back({p.batch, rr.vertices.size(), 0});
        PieceTriangles(f, p, rr.vertices);
        ranges.back().count = rr.vertices.size() - ranges.back().first;
      }
      boxEnds.push_back(ranges.size());
    }
  }
  BindTarget();
  UploadDirtyPages();
  UploadVertices();
  const auto draw = [&](const Renderer::Range& r) {
    if (r.count == 0) return;
    UseBatchState(r.batch == kClearRange ? clear : f.batches[r.batch]);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
  };
  for (size_t r = 0; r < confinedRanges; ++r) draw(ranges[r]);
  if (scissored.empty()) return;
  glEnable(GL_SCISSOR_TEST);
  size_t range = confinedRanges;
  for (size_t bi = 0; bi < scissored.size(); ++bi) {
    const Box& b = scissored[bi];
    glScissor(b.x0, f.drawableH - b.y1, b.x1 - b.x0, b.y1 - b.y0);
    for (; range < boxEnds[bi]; ++range) draw(ranges[range]);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Tests: draws the frame whole into a framebuffer of its own and compares it with what the
// boxes left in the target; reports on standard error.
void CheckPartFrame() {
  Renderer& rr = R();
  const int w = rr.frame.drawableW, h = rr.frame.drawableH;
  const std::vector<uint8_t> part = ReadPixels(TargetFbo(), w, h);
  if (!EnsureOffscreen(rr.check, w, h)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, rr.check.fbo);
  glViewport(0, 0, w, h);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  for (const Batch& b : rr.frame.batches) SendBatch(b);
  const std::vector<uint8_t> whole = ReadPixels(rr.check.fbo, w, h);
  BindTarget();
  if (part.empty() || whole.size() != part.size()) return;
  size_t differing = 0;
  for (size_t i = 0; i < part.size(); i += 4)
    if (std::memcmp(&part[i], &whole[i], 3) != 0) ++differing;  // the window may keep no alpha
  ++rr.framesChecked;
  if (differing) ++rr.framesDiffering;
  if (differing || rr.framesChecked % 100 == 1) {
    std::fprintf(stderr, "[PRESENT] checked=%llu differing=%llu pixels=%zu\n",
                 static_cast<unsigned long long>(rr.framesChecked),
                 static_cast<unsigned long long>(rr.framesDiffering), differing);
    std::fflush(stderr);
  }
}

// Starts recording an empty frame.
void ResetFrame() {
  Renderer& rr = R();
  rr.frame.Reset();
  rr.batchFirst = 0;
  rr.clearSent = false;
  rr.batchesSent = 0;
  rr.sentAny = false;
}

// Readies the batch for drawing from the page with the current blend mode and the quad colour
// for the current state; false when nothing can be drawn.
bool OpenBatch(Renderer& rr, int page) {
  if (!(rr.haveContext || rr.headless) || rr.logicalW <= 0 || rr.logicalH <= 0) return false;
  // Untextured quads (page -1) join whatever page the batch draws from.
  if (page < 0) page = rr.batchPage >= 0 ? rr.batchPage : rr.white.page;
  if (page != rr.batchPage || rr.blend != rr.batchBlend) {
    CloseBatch();
    rr.batchPage = page;
    rr.batchBlend = rr.blend;
  }
  if (rr.quadColourStale) {
    const double a = rr.blend == kBlendAlpha ? std::clamp(rr.alpha, 0.0, 1.0) : 1.0;
    rr.quadColour[0] = static_cast<uint8_t>(std::clamp(rr.r, 0, 255));
    rr.quadColour[1] = static_cast<uint8_t>(std::clamp(rr.g, 0, 255));
    rr.quadColour[2] = static_cast<uint8_t>(std::clamp(rr.b, 0, 255));
    rr.quadColour[3] = static_cast<uint8_t>(std::lround(a * 255.0));
    rr.quadColourStale = false;
  }
  return true;
}

// Adds n quads in the current colour to the open batch (a line takes two); the first of them,
// or nullptr when nothing can be drawn.
Quad* NewQuads(Renderer& rr, int page, uint32_t n) {
  if (!OpenBatch(rr, page)) return nullptr;
  DrawList& f = rr.frame;
  const size_t at = f.quads.size();
  Quad q{};
  q.r = rr.quadColour[0];
  q.g = rr.quadColour[1];
  q.b = rr.quadColour[2];
  q.a = rr.quadColour[3];
  f.quads.insert(f.quads.end(), n, q);
  // Quads of the open batch that follow one another make one item.
  if (f.items.size() > rr.batchFirst && f.items.back().run == 0 &&
      size_t{f.items.back().first} + f.items.back().count == at) {
    f.items.back().count += n;
  } else {
    Item item;
    item.first = static_cast<uint32_t>(at);
    item.count = n;
    f.items.push_back(item);
    f.runs.push_back(nullptr);
    f.runBounds.push_back({0, 0, 0, 0});
  }
  return &f.quads[at];
}

void PushQuad(Renderer& rr, int page, double x, double y, double w, double h, uint16_t tx0, uint16_t ty0,
              uint16_t tx1, uint16_t ty1) {
  Quad* q = NewQuads(rr, page, 1);
  if (!q) return;
  q->x0 = static_cast<float>(x);
  q->y0 = static_cast<float>(y);
  q->x1 = static_cast<float>(x + w);
  q->y1 = static_cast<float>(y + h);
  q->tx0 = tx0;
  q->ty0 = ty0;
  q->tx1 = tx1;
  q->ty1 = ty1;
}

// Rectangles and lines take their colour from the vertices alone (no texture fetch, which is
// what software GL spends most of its time on), so they join the current batch whatever its page.
void WhiteQuad(double x, double y, double w, double h) {
  PushQuad(R(), -1, x, y, w, h, kNoTexels, kNoTexels, kNoTexels, kNoTexels);
}

void EnsureWhite() {
  if (R().white.valid()) return;
  std::vector<uint8_t> px(4 * 4 * 4, 255);
  R().white = render::AddToAtlas(4, 4, px.data());
}

}  // namespace

namespace render {

AtlasSlot AddToAtlas(int w, int h, const uint8_t* rgba) {
  AtlasSlot slot;
  if (w <= 0 || h <= 0 || !rgba) return slot;
  Renderer& rr = R();
  int page = -1, x = 0, y = 0;
  if (w > kLargeImage || h > kLargeImage) {
    page = NewPage(w + 2, h + 2);
    x = y = 1;
  } else {
    for (size_t i = 0; i < rr.pages.size() && page < 0; ++i) {
      Page& p = rr.pages[i];
      if (p.w == kPageSize && p.h == kPageSize && PlaceOnShelf(p, w, h, x, y)) page = static_cast<int>(i);
    }
    if (page < 0) {
      page = NewPage(kPageSize, kPageSize);
      PlaceOnShelf(rr.pages[static_cast<size_t>(page)], w, h, x, y);
    }
  }
  Blit(rr.pages[static_cast<size_t>(page)], x, y, w, h, rgba);
  slot.page = page;
  slot.x = x;
  slot.y = y;
  slot.w = w;
  slot.h = h;
  return slot;
}

void PushSprite(const AtlasSlot& slot, double x, double y, double w, double h) {
  if (!slot.valid()) return;
  const SpriteQuad q = MakeSpriteQuad(slot, x, y, w, h);
  PushSprites(slot.page, {&q, 1});
}

SpriteQuad MakeSpriteQuad(const AtlasSlot& slot, double x, double y, double w, double h) {
  SpriteQuad q;
  q.x0 = static_cast<float>(x);
  q.y0 = static_cast<float>(y);
  q.x1 = static_cast<float>(x + w);
  q.y1 = static_cast<float>(y + h);
  q.tx0 = static_cast<uint16_t>(slot.x);
  q.ty0 = static_cast<uint16_t>(slot.y);
  q.tx1 = static_cast<uint16_t>(slot.x + slot.w);
  q.ty1 = static_cast<uint16_t>(slot.y + slot.h);
  return q;
}

SpriteRun::SpriteRun(int page, std::vector<SpriteQuad> quads)
    : page_(page), id_(++R().lastRunId), quads_(std::move(quads)) {
  if (quads_.empty()) return;
  bounds_[0] = bounds_[2] = quads_[0].x0;
  bounds_[1] = bounds_[3] = quads_[0].y0;
  for (const SpriteQuad& q : quads_) {
    bounds_[0] = std::min({bounds_[0], q.x0, q.x1});
    bounds_[1] = std::min({bounds_[1], q.y0, q.y1});
    bounds_[2] = std::max({bounds_[2], q.x0, q.x1});
    bounds_[3] = std::max({bounds_[3], q.y0, q.y1});
  }
}

void PushRun(const SpriteRun& run) {
  Renderer& rr = R();
  if (run.quads().empty() || run.page() < 0 || !OpenBatch(rr, run.page())) return;
  Item item;
  item.run = run.id();
  item.count = static_cast<uint32_t>(run.quads().size());
  std::memcpy(item.colour, rr.quadColour, sizeof item.colour);
  rr.frame.items.push_back(item);
  rr.frame.runs.push_back(run.quads().data());
  const float* b = run.bounds();
  rr.frame.runBounds.push_back({b[0], b[1], b[2], b[3]});
}

void PushSprites(int page, std::span<const SpriteQuad> quads) {
  Renderer& rr = R();
  if (quads.empty() || page < 0) return;
  Quad* q = NewQuads(rr, page, static_cast<uint32_t>(quads.size()));
  if (!q) return;
  for (const SpriteQuad& s : quads) {
    q->x0 = s.x0;
    q->y0 = s.y0;
    q->x1 = s.x1;
    q->y1 = s.y1;
    q->tx0 = s.tx0;
    q->ty0 = s.ty0;
    q->tx1 = s.tx1;
    q->ty1 = s.ty1;
    ++q;
  }
}

uint64_t FramesEnded() { return R().framesEnded; }

double PixelsPerUnit() {
  const Renderer& rr = R();
  if (rr.logicalW <= 0 || rr.logicalH <= 0 || rr.drawableW <= 0 || rr.drawableH <= 0) return 1.0;
  return std::max(static_cast<double>(rr.drawableW) / rr.logicalW,
                  static_cast<double>(rr.drawableH) / rr.logicalH);
}

PixelSnap CurrentPixelSnap() { return R().snap; }

double SnapX(double x) { return CurrentPixelSnap().X(x); }
double SnapY(double y) { return CurrentPixelSnap().Y(y); }

bool OnContextCreated() {
  Renderer& rr = R();
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  while (glGetError() != GL_NO_ERROR) {
  }  // glewInit leaves GL_INVALID_ENUM behind on core profiles
  rr.core = GLEW_VERSION_3_3 != 0;
  rr.program = LinkProgram(rr.core);
  if (!rr.program && rr.core) {
    rr.core = false;
    rr.program = LinkProgram(false);
  }
  if (!rr.program) return false;
  rr.uViewport = glGetUniformLocation(rr.program, "uViewport");
  rr.uSolid = glGetUniformLocation(rr.program, "uSolid");
  rr.uSampler = glGetUniformLocation(rr.program, "uSampler");
  if (rr.core) {
    glGenVertexArrays(1, &rr.vao);
    glBindVertexArray(rr.vao);
  }
  glGenBuffers(1, &rr.vbo);
  SetupAttributes();
  glUseProgram(rr.program);
  glUniform1i(rr.uSampler, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  for (Page& p : rr.pages) {
    p.texture = 0;
    p.dirty = true;
  }
  EnsureWhite();
  rr.haveContext = true;
  rr.presenter = Presenter::kWholeFrames;  // until the window code chooses
  rr.target = rr.check = Renderer::Offscreen();
  rr.batchPage = -1;
  rr.batchBlend = -1;
  ResetFrame();
  rr.shownValid = false;
  return true;
}

void OnContextLost() {
  Renderer& rr = R();
  rr.haveContext = false;
  ResetFrame();
  rr.shownValid = false;
  rr.program = rr.vao = rr.vbo = 0;
  rr.presenter = Presenter::kWholeFrames;
  rr.target = rr.check = Renderer::Offscreen();  // went with the context
  for (Page& p : rr.pages) {
    p.texture = 0;
    p.dirty = true;
  }
}

void SetDrawableSize(int w, int h) {
  Renderer& rr = R();
  if (w == rr.drawableW && h == rr.drawableH) return;
  CloseBatch();
  rr.drawableW = w;
  rr.drawableH = h;
  UpdateSnap(rr);
  rr.shownValid = false;  // a resized window may have lost its content
}

void Flush() { CloseBatch(); }

bool FinishFrame() {
  Renderer& rr = R();
  CloseBatch();
  rr.frame.drawableW = rr.drawableW;
  rr.frame.drawableH = rr.drawableH;
  // A frame drawn over the previous one, or one GL has drawn into already, is always shown.
  const bool present = rr.sentAny || !rr.frame.cleared || !rr.shownValid || !SameDrawing(rr.frame, rr.shown);
  if (present) {
    rr.presentBoxes.clear();
    const Box whole{0, 0, rr.drawableW, rr.drawableH};
    const bool keeps = rr.headless || rr.presenter != Presenter::kWholeFrames;
    // Only a frame from a clear, over a target that still holds the last one, is drawn in part.
    bool part = keeps && !rr.sentAny && rr.frame.cleared && rr.shownValid &&
                rr.shown.drawableW == rr.frame.drawableW && rr.shown.drawableH == rr.frame.drawableH;
    if (keeps) MakePieces(rr.frame);
    if (part) {
      rr.damage.clear();
      AddDamage(rr.shown, rr.frame, rr.damage);
      MergeBoxes(rr.damage, kDrawBoxCost, kMaxDrawBoxes);
      int64_t area = 0;
      for (const Box& b : rr.damage) area += b.Area();
      part = area * 2 < whole.Area();  // else a whole frame costs less
    }
    if (part) {
      if (rr.haveContext) {
        DrawBoxes(rr.damage);
        if (rr.checkFrames) CheckPartFrame();
      }
    } else {
      SendPending();
      rr.damage.assign(1, whole);
    }
    rr.presented = rr.damage;
    MergeBoxes(rr.presented, kPresentBoxCost, kMaxPresentBoxes);
    for (const Box& b : rr.presented)
      if (!b.Empty()) rr.presentBoxes.push_back({b.x0, rr.drawableH - b.y1, b.x1 - b.x0, b.y1 - b.y0});
    std::swap(rr.frame, rr.shown);
    // Only a frame that began with a clear says everything the window shows.
    rr.shownValid = rr.shown.cleared;
  }
  ResetFrame();
  ++rr.framesEnded;
  return present;
}

void RedrawNeeded() { R().shownValid = false; }

bool SetPresenter(Presenter presenter) {
  Renderer& rr = R();
  if (presenter == Presenter::kFramebuffer || presenter == Presenter::kCopySubBuffer) {
    // Both bind framebuffers (the window's, the check's, the offscreen target).
    if (!rr.haveContext || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) return false;
  }
  rr.presenter = presenter;
  rr.shownValid = false;
#ifdef TARVOLIS_TEST_HOOKS
  const char* check = std::getenv("TARVOLIS_PRESENT_CHECK");
  rr.checkFrames = check && std::strcmp(check, "1") == 0;
#endif
  return true;
}

Presenter CurrentPresenter() { return R().presenter; }

std::span<const PixelBox> PresentBoxes() { return R().presentBoxes; }

void CopyFramebufferToWindow() {
  Renderer& rr = R();
  if (rr.presenter != Presenter::kFramebuffer || !rr.target.fbo || !rr.haveContext) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, rr.target.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, rr.target.w, rr.target.h, 0, 0, rr.target.w, rr.target.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, rr.target.fbo);
}

void SetHeadlessTargetForTest(int w, int h) {
  Renderer& rr = R();
  ResetFrame();
  rr.shownValid = false;
  rr.headless = w > 0 && h > 0;
  rr.drawableW = rr.headless ? w : 0;
  rr.drawableH = rr.headless ? h : 0;
  rr.logicalW = rr.drawableW;
  rr.logicalH = rr.drawableH;
  UpdateSnap(rr);
  if (rr.headless) EnsureWhite();
}

}  // namespace render

void SetLogicalResolution(int width, int height) {
  render::Flush();
  R().logicalW = width;
  R().logicalH = height;
  UpdateSnap(R());
}
int LogicalWidth() { return R().logicalW; }
int LogicalHeight() { return R().logicalH; }

void ClearScreen() {
  // Whatever the frame drew so far is covered by the clear: the frame starts over (a grab may
  // have drawn into the back buffer already, so that stays known).
  Renderer& rr = R();
  const bool sent = rr.sentAny;
  ResetFrame();
  rr.sentAny = sent;
  rr.frame.cleared = true;
}

void SetColour(int r, int g, int b) {
  Renderer& rr = R();
  rr.r = r;
  rr.g = g;
  rr.b = b;
  rr.quadColourStale = true;
}
void GetColour(int& r, int& g, int& b) {
  r = R().r;
  g = R().g;
  b = R().b;
}
void SetAlpha(double alpha) {
  R().alpha = alpha;
  R().quadColourStale = true;
}
double GetAlpha() { return R().alpha; }
void SetBlendMode(int mode) {
  R().blend = mode == kBlendAlpha ? kBlendAlpha : kBlendSolid;
  R().quadColourStale = true;
}
int GetBlendMode() { return R().blend; }
void SetScale(double sx, double sy) {
  R().scaleX = sx;
  R().scaleY = sy;
}
void GetScale(double& sx, double& sy) {
  sx = R().scaleX;
  sy = R().scaleY;
}

namespace {
RectDrawObserver g_rectObserver = nullptr;
}  // namespace

void SetRectDrawObserverForTest(RectDrawObserver observer) { g_rectObserver = observer; }

void DrawRect(double x, double y, double w, double h) {
  if (g_rectObserver) g_rectObserver(x, y, w, h);
  if (!CanDraw() || w == 0 || h == 0) return;
  WhiteQuad(x, y, w, h);
}

void DrawLine(double x1, double y1, double x2, double y2) {
  if (!CanDraw()) return;
  if (x1 == x2 || y1 == y2) {
    // Axis-aligned lines cover whole units, end points included.
    double x = std::min(x1, x2), y = std::min(y1, y2);
    WhiteQuad(x, y, std::fabs(x2 - x1) + 1, std::fabs(y2 - y1) + 1);
    return;
  }
  // A quad one unit wide along the line, through the centres of the end units.
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  double nx = -dy / len * 0.5, ny = dx / len * 0.5;
  x1 += 0.5, y1 += 0.5, x2 += 0.5, y2 += 0.5;
  Quad* pair = NewQuads(R(), -1, 2);  // same batch, same colour
  if (!pair) return;
  Quad& a = pair[0];
  Quad& b = pair[1];
  a.x0 = static_cast<float>(x1 + nx), a.y0 = static_cast<float>(y1 + ny);
  a.x1 = static_cast<float>(x2 + nx), a.y1 = static_cast<float>(y2 + ny);
  b.x0 = static_cast<float>(x1 - nx), b.y0 = static_cast<float>(y1 - ny);
  b.x1 = static_cast<float>(x2 - nx), b.y1 = static_cast<float>(y2 - ny);
  a.tx0 = kLineCorners01;
  b.tx0 = kLineCorners23;
}

Image LoadImagePng(std::span<const uint8_t> png) {
  Pixmap pm = DecodePng(png);
  if (pm.empty()) return {};
  ImageRec rec;
  rec.w = pm.width;
  rec.h = pm.height;
  rec.slot = render::AddToAtlas(pm.width, pm.height, pm.rgba.data());
  if (!rec.slot.valid()) return {};
  R().images.push_back(rec);
  return Image{static_cast<int>(R().images.size()) - 1};
}

void DrawImage(Image image, double x, double y) {
  Renderer& rr = R();
  if (image.id <= 0 || image.id >= static_cast<int>(rr.images.size())) return;
  const ImageRec& rec = rr.images[static_cast<size_t>(image.id)];
  double w = rec.w * rr.scaleX, h = rec.h * rr.scaleY;
  // At scale 1 the image lands on whole pixels, so it stays sharp.
  if (rr.scaleX == 1.0 && rr.scaleY == 1.0) {
    x = render::SnapX(x);
    y = render::SnapY(y);
  }
  render::PushSprite(rec.slot, x, y, w, h);
}

int ImageWidth(Image image) {
  if (image.id <= 0 || image.id >= static_cast<int>(R().images.size())) return 0;
  return R().images[static_cast<size_t>(image.id)].w;
}
int ImageHeight(Image image) {
  if (image.id <= 0 || image.id >= static_cast<int>(R().images.size())) return 0;
  return R().images[static_cast<size_t>(image.id)].h;
}

Pixmap GrabBackBuffer() {
  Renderer& rr = R();
  Pixmap pm;
  if (!rr.haveContext || rr.drawableW <= 0 || rr.drawableH <= 0) return pm;
  SendPending();
  pm.width = rr.drawableW;
  pm.height = rr.drawableH;
  pm.rgba = ReadPixels(TargetFbo(), pm.width, pm.height);
  if (pm.rgba.empty()) return Pixmap{};
  // GL rows run bottom to top; image rows top to bottom. The screen is opaque.
  const size_t stride = static_cast<size_t>(pm.width) * 4;
  std::vector<uint8_t> row(stride);
  for (int y = 0; y < pm.height / 2; ++y) {
    uint8_t* a = pm.rgba.data() + static_cast<size_t>(y) * stride;
    uint8_t* b = pm.rgba.data() + static_cast<size_t>(pm.height - 1 - y) * stride;
    std::copy(a, a + stride, row.data());
    std::copy(b, b + stride, a);
    std::copy(row.data(), row.data() + stride, b);
  }
  for (size_t i = 3; i < pm.rgba.size(); i += 4) pm.rgba[i] = 255;
  return pm;
}

bool SaveScreenshotPng(const std::string& path) {
  Pixmap pm = GrabBackBuffer();
  return !pm.empty() && WritePngFile(pm, path, 5);
}

}  // namespace tarvolis
