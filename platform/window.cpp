// The SDL2 window and its OpenGL context, the event pump, termination signals and the flip.
// How frames reach the window is chosen when the context is made: on X11 with GLX and
// GLX_MESA_copy_sub_buffer the back buffer is never swapped and only the rectangles that change
// are copied to the window; elsewhere frames are drawn into an offscreen framebuffer, only where
// they change, and copied whole to the back buffer before the swap; without framebuffer objects
// every frame is drawn and swapped whole.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <csignal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/render_backend.h"
#include "platform/window.h"

namespace tarvolis {
namespace {

// Window events kept at most while nobody pops them; a close request is always kept.
constexpr size_t kMaxEvents = 64;

std::atomic<bool> g_terminate{false};

struct WindowState {
  bool sdlReady = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::deque<int> events;
  int current = kWindowEventNone;
  std::string title;  // UTF-8; kept so that a title set before the window opens is used
  bool havePointer = false;
  int pointerX = 0, pointerY = 0;  // last pointer position in window coordinates
  // GLX_MESA_copy_sub_buffer of the current context (kCopySubBuffer); GLX types as opaque values.
  void (*copySubBuffer)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
  void* glxDisplay = nullptr;
  unsigned long glxDrawable = 0;
  int drawableW = 0, drawableH = 0;  // as last handed to the renderer
};

WindowState& W() {
  static WindowState* s = new WindowState();
  return *s;
}

extern "C" void OnTerminationSignal(int) { g_terminate.store(true); }

void PushEvent(int e) {
  WindowState& s = W();
  if (s.events.size() >= kMaxEvents) {
    if (e != kWindowEventClose) return;
    s.events.pop_front();
  }
  s.events.push_back(e);
}

void UpdateDrawableSize() {
  WindowState& s = W();
  int w = 0, h = 0;
  if (s.window) SDL_GL_GetDrawableSize(s.window, &w, &h);
  // A back buffer that is never swapped keeps its old size: one swap has GL take the new one.
  // The next frame is drawn whole (a new size always is).
  if (s.window && render::CurrentPresenter() == render::Presenter::kCopySubBuffer &&
      (w != s.drawableW || h != s.drawableH) && s.drawableW > 0) {
    SDL_GL_SwapWindow(s.window);
  }
  s.drawableW = w;
  s.drawableH = h;
  render::SetDrawableSize(w, h);
}

// The pointer in logical units, from window coordinates.
void MovePointer(int x, int y) {
  W().havePointer = true;
  W().pointerX = x;
  W().pointerY = y;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(W().window, &ww, &wh);
  if (ww <= 0 || wh <= 0 || LogicalWidth() <= 0 || LogicalHeight() <= 0) return;
  SimulateMouseMove(static_cast<double>(x) * LogicalWidth() / ww,
                    static_cast<double>(y) * LogicalHeight() / wh);
}

int ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;
  }
}

// The copy of part of the back buffer to the window, when the context is GLX's and offers it.
// GLX is reached through the context's own entry points, so no X11 type enters this file.
bool FindCopySubBuffer() {
  WindowState& s = W();
  s.copySubBuffer = nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  using GetPointer = void* (*)();
  using GetDrawable = unsigned long (*)();
  using QueryContext = int (*)(void*, void*, int, int*);
  using QueryExtensions = const char* (*)(void*, int);
  auto currentContext = reinterpret_cast<GetPointer>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  auto currentDisplay = reinterpret_cast<GetPointer>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto currentDrawable = reinterpret_cast<GetDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  auto queryContext = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
  auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!currentContext || !currentDisplay || !currentDrawable || !queryContext || !queryExtensions) return false;
  void* context = currentContext();  // none when SDL made an EGL context
  void* display = currentDisplay();
  const unsigned long drawable = currentDrawable();
  if (!context || !display || !drawable) return false;
  constexpr int kGlxScreen = 0x800C;  // GLX_SCREEN
  int screen = 0;
  if (queryContext(display, context, kGlxScreen, &screen) != 0) return false;
  const char* extensions = queryExtensions(display, screen);
  if (!extensions) return false;
  // A whole word of the list.
  const std::string list = std::string(" ") + extensions + " ";
  if (list.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return false;
  s.copySubBuffer = reinterpret_cast<decltype(s.copySubBuffer)>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  s.glxDisplay = display;
  s.glxDrawable = drawable;
  return s.copySubBuffer != nullptr;
}

// Chooses how frames reach the window for a new context.
void ChoosePresenter() {
  using render::Presenter;
  const bool copySub = FindCopySubBuffer();
  Presenter chosen = copySub ? Presenter::kCopySubBuffer : Presenter::kFramebuffer;
#ifdef TARVOLIS_TEST_HOOKS
  // Tests compare the presenters on one display: "whole", "framebuffer" or "copy".
  if (const char* forced = std::getenv("TARVOLIS_PRESENTER")) {
    if (std::strcmp(forced, "whole") == 0) chosen = Presenter::kWholeFrames;
    if (std::strcmp(forced, "framebuffer") == 0) chosen = Presenter::kFramebuffer;
    if (std::strcmp(forced, "copy") == 0 && copySub) chosen = Presenter::kCopySubBuffer;
  }
#endif
  if (!render::SetPresenter(chosen)) render::SetPresenter(Presenter::kWholeFrames);
#ifdef TARVOLIS_TEST_HOOKS
  const char* names[] = {"whole", "copy", "framebuffer"};
  std::fprintf(stderr, "[PRESENT] presenter=%s\n", names[static_cast<int>(render::CurrentPresenter())]);
  std::fflush(stderr);
#endif
}

bool CreateWindow(int width, int height) {
  WindowState& s = W();
  if (!s.sdlReady) {
    // Our own handlers decide about SIGINT/SIGTERM; SDL must not turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Software GL (llvmpipe) wakes one rasterizer thread per core for every frame it draws, which
    // costs more than the few pixels that change between frames; two are plenty for the whole
    // frames after a window event. A value the user set stays.
    setenv("LP_NUM_THREADS", "2", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    s.sdlReady = true;
  }
  struct Attempt {
    int major, minor, profile;
  };
  const Attempt attempts[] = {{3, 3, SDL_GL_CONTEXT_PROFILE_CORE}, {2, 1, 0}};
  for (const Attempt& a : attempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    if (a.profile) SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!s.window) continue;
    s.context = SDL_GL_CreateContext(s.window);
    if (s.context && SDL_GL_MakeCurrent(s.window, s.context) == 0) {
      SDL_GL_SetSwapInterval(0);
      UpdateDrawableSize();
      if (render::OnContextCreated()) {
        ChoosePresenter();
        return true;
      }
      render::OnContextLost();
    }
    if (s.context) SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
  }
  return false;
}

}  // namespace

bool OpenWindow(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  InstallTerminationHandlers();
  WindowState& s = W();
  if (s.window) {
    render::Flush();
    SDL_SetWindowSize(s.window, width, height);
    // Placed as a newly opened window would be (centred), so the larger window stays on screen.
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else if (!CreateWindow(width, height)) {
    return false;
  }
  UpdateDrawableSize();
  SetLogicalResolution(width, height);
  return true;
}

bool WindowIsOpen() { return W().window != nullptr; }

void CloseWindow() {
  WindowState& s = W();
  if (!s.window) return;
  render::OnContextLost();
  SDL_GL_DeleteContext(s.context);
  SDL_DestroyWindow(s.window);
  s.context = nullptr;
  s.window = nullptr;
  s.drawableW = s.drawableH = 0;
  render::SetDrawableSize(0, 0);
}

void SetWindowTitle(TextView title) {
  W().title = TextToUtf8(title);
  if (W().window) SDL_SetWindowTitle(W().window, W().title.c_str());
}

int WindowPixelWidth() {
  int w = 0, h = 0;
  if (W().window) SDL_GL_GetDrawableSize(W().window, &w, &h);
  return w;
}

int WindowPixelHeight() {
  int w = 0, h = 0;
  if (W().window) SDL_GL_GetDrawableSize(W().window, &w, &h);
  return h;
}

void PollWindowSystem() {
  WindowState& s = W();
  if (!s.sdlReady) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        PushEvent(kWindowEventClose);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          PushEvent(kWindowEventClose);
        } else {
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateDrawableSize();
          render::RedrawNeeded();
          PushEvent(kWindowEventOther);
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) SimulateKeyPress(WindowsKeyCodeForSdlKey(e.key.keysym.sym));
        break;
      case SDL_TEXTINPUT:
        SimulateTypedText(Utf8ToText(e.text.text));
        break;
      case SDL_MOUSEMOTION:
        MovePointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        MovePointer(e.button.x, e.button.y);
        if (int b = ButtonOf(e.button.button)) SimulateMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      default:
        break;
    }
  }
  // A new logical resolution or window size moves the logical pointer without any motion.
  if (s.havePointer && s.window) MovePointer(s.pointerX, s.pointerY);
}

int PopWindowEvent() {
  WindowState& s = W();
  if (s.events.empty()) {
    s.current = kWindowEventNone;
  } else {
    s.current = s.events.front();
    s.events.pop_front();
  }
  return s.current;
}

int CurrentWindowEvent() { return W().current; }

void InstallTerminationHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool TerminationRequested() { return g_terminate.load(); }
void RequestTermination() { g_terminate.store(true); }

Text GlVendorText() {
  if (!W().context) return {};
  const GLubyte* v = glGetString(GL_VENDOR);
  return v ? BytesToText(reinterpret_cast<const char*>(v)) : Text();
}

void Flip(bool waitVsync) {
  WindowState& s = W();
  if (!s.window) return;
  // A frame equal to the one on screen is neither drawn nor swapped.
  if (render::FinishFrame()) {
    const render::Presenter presenter = render::CurrentPresenter();
    if (presenter == render::Presenter::kCopySubBuffer && !waitVsync) {
      // The back buffer keeps the frame for the next one to be drawn over in part.
      for (const render::PixelBox& b : render::PresentBoxes())
        s.copySubBuffer(s.glxDisplay, s.glxDrawable, b.x, b.y, b.w, b.h);
    } else {
      if (presenter == render::Presenter::kFramebuffer) render::CopyFramebufferToWindow();
      if (waitVsync) SDL_GL_SetSwapInterval(1);
      SDL_GL_SwapWindow(s.window);
      if (waitVsync) SDL_GL_SetSwapInterval(0);
      // The back buffer that held the frame is gone.
      if (presenter == render::Presenter::kCopySubBuffer) render::RedrawNeeded();
    }
  }
  UpdateDrawableSize();
}

}  // namespace tarvolis
