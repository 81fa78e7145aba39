// The 2D renderer: drawing state, batched quads over shared atlas pages, images, the logical
// resolution and the back-buffer grab. OpenGL 3.3 core through GLEW (2.1 as a fallback).
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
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

struct ImageRec {
  render::AtlasSlot slot;
  int w = 0, h = 0;
};

struct Renderer {
  // Drawing state.
  int r = 255, g = 255, b = 255;
  double alpha = 1.0;
  int blend = kBlendSolid;
  double scaleX = 1.0, scaleY = 1.0;
  int logicalW = 0, logicalH = 0;
  int drawableW = 0, drawableH = 0;

  // Atlas and images.
  std::vector<Page> pages;
  render::AtlasSlot white;  // a white block; it also makes sure page 0 exists
  std::vector<ImageRec> images{ImageRec{}};  // index 0 = no image

  // GL objects; 0 while there is no context.
  bool haveContext = false;
  bool core = true;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint uViewport = -1, uSolid = -1, uSampler = -1;

  // The batch.
  std::vector<Vertex> vertices;
  int batchPage = -1;
  int batchBlend = -1;
};

Renderer& R() {
  static Renderer* r = new Renderer();  // never destroyed: drawing may follow static teardown
  return *r;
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

// Readies the batch for drawing from the page with the current blend mode and fills in the
// colour of the vertices to add; false when nothing can be drawn.
bool Prepare(int page, Vertex& colour) {
  Renderer& rr = R();
  if (!rr.haveContext || rr.logicalW <= 0 || rr.logicalH <= 0) return false;
  // Untextured quads (page -1) join whatever page the batch draws from.
  if (page < 0) page = rr.batchPage >= 0 ? rr.batchPage : rr.white.page;
  if (page != rr.batchPage || rr.blend != rr.batchBlend) {
    render::Flush();
    rr.batchPage = page;
    rr.batchBlend = rr.blend;
  }
  const double a = rr.blend == kBlendAlpha ? std::clamp(rr.alpha, 0.0, 1.0) : 1.0;
  colour = Vertex{};
  colour.r = static_cast<uint8_t>(std::clamp(rr.r, 0, 255));
  colour.g = static_cast<uint8_t>(std::clamp(rr.g, 0, 255));
  colour.b = static_cast<uint8_t>(std::clamp(rr.b, 0, 255));
  colour.a = static_cast<uint8_t>(std::lround(a * 255.0));
  return true;
}

void Emit(const Vertex& colour, double x, double y, float u, float v) {
  Vertex out = colour;
  out.x = static_cast<float>(x);
  out.y = static_cast<float>(y);
  out.u = u;
  out.v = v;
  R().vertices.push_back(out);
}

void PushQuad(int page, double x, double y, double w, double h, float u0, float v0, float u1,
              float v1) {
  Vertex c;
  if (!Prepare(page, c)) return;
  Emit(c, x, y, u0, v0);
  Emit(c, x + w, y, u1, v0);
  Emit(c, x, y + h, u0, v1);
  Emit(c, x + w, y, u1, v0);
  Emit(c, x + w, y + h, u1, v1);
  Emit(c, x, y + h, u0, v1);
}

// Rectangles and lines take their colour from the vertices alone (no texture fetch, which is
// what software GL spends most of its time on), so they join the current batch whatever its page.
void WhiteQuad(double x, double y, double w, double h) {
  PushQuad(-1, x, y, w, h, kUntextured, kUntextured, kUntextured, kUntextured);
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
  const Page& p = R().pages[static_cast<size_t>(slot.page)];
  PushQuad(slot.page, x, y, w, h, static_cast<float>(slot.x) / p.w, static_cast<float>(slot.y) / p.h,
           static_cast<float>(slot.x + slot.w) / p.w, static_cast<float>(slot.y + slot.h) / p.h);
}

double PixelsPerUnit() {
  const Renderer& rr = R();
  if (rr.logicalW <= 0 || rr.logicalH <= 0 || rr.drawableW <= 0 || rr.drawableH <= 0) return 1.0;
  return std::max(static_cast<double>(rr.drawableW) / rr.logicalW,
                  static_cast<double>(rr.drawableH) / rr.logicalH);
}

double SnapX(double x) {
  const Renderer& rr = R();
  if (rr.logicalW <= 0 || rr.drawableW <= 0) return x;
  double k = static_cast<double>(rr.drawableW) / rr.logicalW;
  return std::round(x * k) / k;
}

double SnapY(double y) {
  const Renderer& rr = R();
  if (rr.logicalH <= 0 || rr.drawableH <= 0) return y;
  double k = static_cast<double>(rr.drawableH) / rr.logicalH;
  return std::round(y * k) / k;
}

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
  rr.batchPage = -1;
  rr.batchBlend = -1;
  return true;
}

void OnContextLost() {
  Renderer& rr = R();
  rr.haveContext = false;
  rr.vertices.clear();
  rr.program = rr.vao = rr.vbo = 0;
  for (Page& p : rr.pages) {
    p.texture = 0;
    p.dirty = true;
  }
}

void SetDrawableSize(int w, int h) {
  Renderer& rr = R();
  if (w == rr.drawableW && h == rr.drawableH) return;
  Flush();
  rr.drawableW = w;
  rr.drawableH = h;
}

void Flush() {
  Renderer& rr = R();
  if (!rr.haveContext || rr.vertices.empty() || rr.batchPage < 0) {
    rr.vertices.clear();
    return;
  }
  for (Page& p : rr.pages) {
    if (p.dirty) UploadPage(p);
  }
  glViewport(0, 0, rr.drawableW, rr.drawableH);
  glUseProgram(rr.program);
  glUniform2f(rr.uViewport, static_cast<float>(rr.logicalW), static_cast<float>(rr.logicalH));
  glUniform1i(rr.uSolid, rr.batchBlend == kBlendAlpha ? 0 : 1);
  if (rr.batchBlend == kBlendAlpha) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glBindTexture(GL_TEXTURE_2D, rr.pages[static_cast<size_t>(rr.batchPage)].texture);
  if (rr.core) glBindVertexArray(rr.vao);
  glBindBuffer(GL_ARRAY_BUFFER, rr.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rr.vertices.size() * sizeof(Vertex)),
               rr.vertices.data(), GL_STREAM_DRAW);
  if (!rr.core) SetupAttributes();
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rr.vertices.size()));
  rr.vertices.clear();
}

}  // namespace render

void SetLogicalResolution(int width, int height) {
  render::Flush();
  R().logicalW = width;
  R().logicalH = height;
}
int LogicalWidth() { return R().logicalW; }
int LogicalHeight() { return R().logicalH; }

void ClearScreen() {
  Renderer& rr = R();
  rr.vertices.clear();
  if (!rr.haveContext) return;
  glViewport(0, 0, rr.drawableW, rr.drawableH);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void SetColour(int r, int g, int b) {
  R().r = r;
  R().g = g;
  R().b = b;
}
void GetColour(int& r, int& g, int& b) {
  r = R().r;
  g = R().g;
  b = R().b;
}
void SetAlpha(double alpha) { R().alpha = alpha; }
double GetAlpha() { return R().alpha; }
void SetBlendMode(int mode) { R().blend = mode == kBlendAlpha ? kBlendAlpha : kBlendSolid; }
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
  if (!R().haveContext || w == 0 || h == 0) return;
  WhiteQuad(x, y, w, h);
}

void DrawLine(double x1, double y1, double x2, double y2) {
  if (!R().haveContext) return;
  if (x1 == x2 || y1 == y2) {
    // Axis-aligned lines cover whole units, end points included.
    double x = std::min(x1, x2), y = std::min(y1, y2);
    WhiteQuad(x, y, std::fabs(x2 - x1) + 1, std::fabs(y2 - y1) + 1);
    return;
  }
  // A quad one unit wide along the line, through the centres of the end units.
  const float u = kUntextured, v = kUntextured;
  Vertex c;
  if (!Prepare(-1, c)) return;
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  double nx = -dy / len * 0.5, ny = dx / len * 0.5;
  x1 += 0.5, y1 += 0.5, x2 += 0.5, y2 += 0.5;
  Emit(c, x1 + nx, y1 + ny, u, v);
  Emit(c, x2 + nx, y2 + ny, u, v);
  Emit(c, x1 - nx, y1 - ny, u, v);
  Emit(c, x2 + nx, y2 + ny, u, v);
  Emit(c, x2 - nx, y2 - ny, u, v);
  Emit(c, x1 - nx, y1 - ny, u, v);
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
  render::Flush();
  pm.width = rr.drawableW;
  pm.height = rr.drawableH;
  pm.rgba.resize(static_cast<size_t>(pm.width) * pm.height * 4);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, pm.width, pm.height, GL_RGBA, GL_UNSIGNED_BYTE, pm.rgba.data());
  if (glGetError() != GL_NO_ERROR) return Pixmap{};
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
