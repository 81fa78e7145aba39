// Screen tests of the real program: a virtual X display, the program started on it inside a
// fresh network namespace that has only loopback, window grabs, synthetic input, the
// window-close request and the exit code.
//
// The program never runs in the machine's own network namespace: the child process enters a new
// namespace, brings loopback up and checks that its namespace differs from PID 1's before it
// executes the program; when any step fails the program is not started (exit code 126).
//
//   VirtualDisplay display;                      // Xvfb on a free display number
//   ProgramUnderTest program(display, {});       // $TARVOLIS_BINARY in a temporary folder
//   ASSERT_TRUE(program.WaitForWindow(kPatienceMs));
//   auto shot = program.WaitForPixels(kPatienceMs, [](const WindowImage& w) { ... });
//   program.RequestClose();
//   EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
//
// Waits for what must happen take kPatienceMs (time_limits.h); a prompt close is bounded by
// kCloseWithinMs, from the longest the program's way out waits.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "probes/dhcp_listener.h"
#include "probes/passive_listener.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {

// The longest the program's way out (ExitProgram) waits once a frame has taken the close
// request: the DHCP listener's stop, then the passive listener's. A running full port scan
// adds its own stop; no screen test starts one.
inline constexpr int64_t kExitPathLimitMs = kDhcpStopWaitMs + kPassiveStopWaitMs;
// A close request ends the program within this, on a loaded machine too.
inline constexpr int64_t kCloseWithinMs = EndsWithinMs(kExitPathLimitMs);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A rectangle in window pixels: [x, x + w) x [y, y + h).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The pixels of the program's window.
class WindowImage {
 public:
  WindowImage(int width, int height, std::vector<Rgb> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Pixels of the rectangle (clipped to the image) within tolerance of the colour per channel.
  int Count(const PixelRect& rect, Rgb colour, int tolerance = 0) const;
  // Pixels of the rectangle (clipped to the image) that the predicate accepts.
  int CountWhere(const PixelRect& rect, const std::function<bool(Rgb)>& accept) const;
  // The smallest rectangle holding every pixel of the area within tolerance of the colour;
  // nullopt when there is none.
  std::optional<PixelRect> Bounds(const PixelRect& area, Rgb colour, int tolerance = 0) const;
  // Pixels outside every rectangle of `except` that differ from the colour.
  int CountOtherThan(Rgb colour, const std::vector<PixelRect>& except) const;
  // Writes the image as a binary PPM (for looking at a failed test).
  bool SavePpm(const std::string& path) const;

 private:
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

// Xvfb with one 3840 x 2160 x 24 screen, no TCP listener, on a display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct ProgramOptions {
  // Extra environment of the program (added to DISPLAY, SDL_AUDIODRIVER=dummy,
  // LIBGL_ALWAYS_SOFTWARE=1, PATH and HOME; nothing else is inherited).
  std::vector<std::pair<std::string, std::string>> env;
  // Files put beside the program before it starts: relative path, content, mode.
  struct File {
    std::string path;
    std::string content;
    unsigned mode = 0644;
  };
  std::vector<File> files;
  // The program; empty = $TARVOLIS_BINARY.
  std::string binary;
  // Lab tests: the program runs in this process's namespace, which must be the lab's scanner
  // namespace (it is refused anywhere else), instead of a fresh loopback-only one.
  bool inLabScanner = false;
};

// The program copied into a temporary folder (so its store files stay out of the build) and
// started on the display inside a loopback-only network namespace (or the lab's, see
// ProgramOptions::inLabScanner). The destructor kills it if
// it still runs and removes the folder.
class ProgramUnderTest {
 public:
  ProgramUnderTest(const VirtualDisplay& display, const ProgramOptions& options);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // False with error() set when the program could not be started.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  // What the program wrote to standard output and standard error so far.
  std::string Output() const;

  // Waits for a mapped top-level window whose title starts with titlePrefix.
  bool WaitForWindow(int64_t timeoutMs, const std::string& titlePrefix = "Tarvolis");
  std::string WindowTitle();
  std::optional<WindowImage> Grab();
  // Grabs until check accepts an image or the time is up; the last grab either way.
  std::optional<WindowImage> WaitForPixels(int64_t timeoutMs,
                                           const std::function<bool(const WindowImage&)>& check);

  // Waits until `frames` whole rounds of the program's frame loop have begun after all input
  // sent so far reached the display (so they read it, drew and presented): a round ends in the
  // main thread's frame pause, seen in /proc as its sleep. Only for a program whose main thread
  // sleeps nowhere else (the fixture mode); false when the time is up or the program ended.
  bool WaitForFrames(int frames, int64_t timeoutMs);

  // Input through XTest, in window pixel coordinates.
  void MoveMouse(int x, int y);
  void Click(int x, int y, int button = 1);
  // keysym: an X keysym such as XK_4 (0x34) or XK_t (0x74).
  void PressKey(unsigned long keysym);
  // The window manager's close request (WM_DELETE_WINDOW).
  bool RequestClose();

  // Runs a command (argv[0] looked up in PATH) inside the program's network namespace, for
  // example to give its loopback interface an address; true when it exits with 0. Refused
  // unless that namespace differs from the machine's.
  bool RunInProgramNamespace(const std::vector<std::string>& argv);

  // The exit code once the program ended within the time (128 + signal for a signal), nullopt
  // when it still runs.
  std::optional<int> WaitForExit(int64_t timeoutMs);
  bool Running();

 private:
  bool Connect();
  bool FindWindow(const std::string& titlePrefix);

  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::string folder_;
  std::string error_;
  std::string displayName_;
  void* x11_ = nullptr;  // Display*
  unsigned long window_ = 0;
};

// Waits until the program's output holds needle; false when the time is up first.
bool WaitForOutput(const ProgramUnderTest& program, const std::string& needle, int64_t timeoutMs);

}  // namespace tarvolis::test
