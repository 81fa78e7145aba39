// Drawing with GL 3.3 core through GLEW (2.1 as a fallback): one pair of shaders, one vertex
// buffer, a texture per atlas page.
#include "platform/gl_draw.h"

#include <GL/glew.h>

#include <cstddef>

#include "platform/draw.h"

namespace tarvolis::render {
namespace {

// One pair of shaders for both GL versions; the header of each version supplies the keywords.
const char* kHeader330 = R"(#version 330 core
#define ATTRIBUTE in
#define VARYING_OUT out
#define VARYING_IN in
#define TEXTURE texture
#define DECLARE_FRAG_COLOUR
#define FRAG_COLOUR fragColour
)";
// DECLARE_FRAG_COLOUR stays undefined here, so the fragment body leaves out its own output
// variable and writes the built-in gl_FragColor instead.
const char* kHeader120 = R"(#version 120
#define ATTRIBUTE attribute
#define VARYING_OUT varying
#define VARYING_IN varying
#define TEXTURE texture2D
#define FRAG_COLOUR gl_FragColor
)";
// Maps logical units with y down to clip space with y up. With a viewport of 800 x 600, x = 400
// gives 0, y = 0 gives 1 (the top) and y = 600 gives -1.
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

// Returns 0 on failure, which is never a valid shader name, so callers can test the result
// directly.
GLuint Compile(GLenum type, bool core, const char* body) {
  // The header goes first because GLSL wants #version ahead of all other code; GL joins the two
  // strings into one source.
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
  // Both shaders are compiled before this test, so one may exist when the other failed and must be
  // deleted here.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Locations take effect at link time, so they are bound before glLinkProgram. The numbers must
  // match those in SetupAttributes.
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aUv");
  glBindAttribLocation(p, 2, "aColour");
  glLinkProgram(p);
  // A shader attached to a program is only marked for deletion and goes when the program does, so
  // this is right whether or not the link succeeded.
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

// Sends the whole page each time. The first upload creates the texture and its storage; later ones
// overwrite that storage in place, which relies on the page keeping its size.
void UploadPage(AtlasPage& p, GLuint& texture) {
  if (!texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps. None are made here, so without this setting
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.size.w, p.size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  } else {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.size.w, p.size.h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  }
  p.dirty = false;
}

}  // namespace

// One glGetError call returns a single flag, and several may be pending, hence the loop.
void DrainGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

bool GlDrawer::Start() {
  // Must be set before glewInit, which reads it when deciding which entry points to load.
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  DrainGlErrors();  // glewInit leaves GL_INVALID_ENUM behind on core profiles
  core_ = GLEW_VERSION_3_3 != 0;
  program_ = LinkProgram(core_);
  // A context that reports 3.3 may still refuse the 330 shaders; the 120 pair is then tried, and
  // core_ turns false so that the rest of the class takes the path without a vertex array.
  if (!program_ && core_) {
    core_ = false;
    program_ = LinkProgram(false);
  }
  if (!program_) return false;
  uViewport_ = glGetUniformLocation(program_, "uViewport");
  uSolid_ = glGetUniformLocation(program_, "uSolid");
  uSampler_ = glGetUniformLocation(program_, "uSampler");
  if (core_) {
    // A core profile has no default vertex array, so one must be bound before SetupAttributes
    // records anything.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
  }
  glGenBuffers(1, &vbo_);
  SetupAttributes();
  glUseProgram(program_);
  // glUniform1i writes to the program in use, so glUseProgram comes first. Unit 0 is the one made
  // active below, where all textures get bound.
  glUniform1i(uSampler_, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  return true;
}

// Only drops the names, with no glDelete calls, since the objects died with their context.
// textures_ is refilled with zeros later, and a page gets a texture again only when its dirty flag
// is set.
void GlDrawer::Forget() {
  program_ = vao_ = vbo_ = 0;
  uViewport_ = uSolid_ = uSampler_ = -1;
  textures_.clear();
}

void GlDrawer::SetupAttributes() {
  // glVertexAttribPointer captures the buffer bound at the time of the call, so vbo_ has to be
  // bound first.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
}

void GlDrawer::UploadDirtyPages(Atlas& atlas) {
  std::vector<AtlasPage>& pages = atlas.pages();
  // textures_ runs parallel to the atlas pages: existing names keep their index and new pages
  // start at 0, which makes UploadPage create them.
  textures_.resize(pages.size(), 0);
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].dirty) UploadPage(pages[i], textures_[i]);
}

// Sets everything a draw call depends on except the vertices. The viewport is in drawable pixels
// while the uniform is in logical units, and that difference does the scaling.
void GlDrawer::UseBatchState(const Batch& b) {
  glViewport(0, 0, b.view.drawableW, b.view.drawableH);
  glUseProgram(program_);
  glUniform2f(uViewport_, static_cast<float>(b.view.logicalW), static_cast<float>(b.view.logicalH));
  glUniform1i(uSolid_, b.blend == kBlendAlpha ? 0 : 1);
  if (b.blend == kBlendAlpha) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1.0
    // gives 0.5 + 1.0 * 0.5 = 1.0. With the colour factors it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(b.page)]);
}

void GlDrawer::UploadVertices(const std::vector<Vertex>& vertices) {
  if (core_) glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STREAM_DRAW);
  // Without a vertex array object nothing ties the attribute pointers to this buffer, so they are
  // set again at each upload; in core mode vao_ remembers them.
  if (!core_) SetupAttributes();
}

void GlDrawer::Clear(int w, int h) {
  glViewport(0, 0, w, h);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GlDrawer::DrawBatch(const DrawList& f, const Batch& b, Atlas& atlas) {
  vertices_.clear();
  AddBatchTriangles(vertices_, atlas.PageSizes()[static_cast<size_t>(b.page)], f, b);
  // Uploading binds textures, so it must come before UseBatchState binds the batch's page. It also
  // runs when the batch turns out to have no triangles.
  UploadDirtyPages(atlas);
  if (vertices_.empty()) return;
  UseBatchState(b);
  UploadVertices(vertices_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
}

void GlDrawer::DrawPlan(const RedrawPlan& plan, const DrawList& f, const Batch& clearState, Atlas& atlas) {
  UploadDirtyPages(atlas);
  // The plan's vertices go up once; the ranges below only pick parts of that buffer by first and
  // count.
  UploadVertices(plan.vertices);
  const auto draw = [&](const DrawRange& r) {
    if (r.count == 0) return;
    // kClearRange is a marker and not an index into f.batches, so it has to be tested before the
    // lookup.
    UseBatchState(r.batch == kClearRange ? clearState : f.batches[r.batch]);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
  };
  for (size_t r = 0; r < plan.confinedEnd; ++r) draw(plan.ranges[r]);
  bool scissor = false;
  for (const PlannedBox& box : plan.boxes) {
    if (!box.scissored) continue;
    // The test is switched on at the first scissored box only, so a plan without one leaves the
    // scissor state alone.
    if (!scissor) glEnable(GL_SCISSOR_TEST);
    scissor = true;
    const Box& b = box.box;
    // glScissor counts from the bottom edge, boxes from the top. With drawableH 600, a box from y0
    // = 100 to y1 = 150 starts at 600 - 150 = 450 and is 50 high.
    glScissor(b.x0, f.drawableH - b.y1, b.x1 - b.x0, b.y1 - b.y0);
    for (size_t r = box.firstRange; r < box.endRange; ++r) draw(plan.ranges[r]);
  }
  // glClear and later draws obey the scissor too, so leaving it on would confine them to the last
  // box.
  if (scissor) glDisable(GL_SCISSOR_TEST);
}

}  // namespace tarvolis::render
