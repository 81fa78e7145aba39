/*
 * Starts a private X server and a copy of the program under test as child processes, then watches
 * and drives the program from outside, through X11, /proc and its log file. The display comes
 * first, because its name goes into the program's environment. WaitForWindow then opens the X
 * connection and stores the window that grabbing, input and the close request act on; before that
 * they do nothing. Liveness and exit status both go through WaitForExit, which reaps the child and
 * keeps its code for later calls and for the destructor.
 */
#include "tests/support/screen_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {

namespace {

using Clock = std::chrono::steady_clock;

Display* Dpy(void* p) { return static_cast<Display*>(p); }

// X errors (a window that vanished, a grab of an unmapped window) fail the call, not the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Counts the zero bits below the mask's lowest set bit; the zero test keeps an empty mask from
// looping forever and gives 0.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Child side of the start: everything here runs between fork and exec, so it sticks to plain
// system calls. Writes a reason to the log and ends with 126 when isolation is not certain.
// A child dies with the test process, also when the test crashes or is killed by a timeout.
void DieWithParent(pid_t parent, int signal) {
  // The kernel sends this signal when the thread that forked ends, so that thread has to outlive
  // the child. The getppid check covers a parent that died before prctl took effect, when no
  // signal would come.
  prctl(PR_SET_PDEATHSIG, signal);
  if (getppid() != parent) _exit(1);
}

// Descriptor 2 is the program log once the start has redirected it, but the test's own stderr when
// called from RunInProgramNamespace.
[[noreturn]] void RefuseInChild(const char* why) {
  const char* prefix = "screen harness: refusing to start the program: ";
  (void)!write(2, prefix, strlen(prefix));
  (void)!write(2, why, strlen(why));
  (void)!write(2, "\n", 1);
  _exit(126);
}

// A new network namespace starts with loopback down. The flags are read first so that setting the
// two bits keeps the others.
bool LoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct ifreq ifr{};
  // Three bytes: "lo" and its terminating null.
  std::memcpy(ifr.ifr_name, "lo", 3);
  bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
  if (ok) {
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
    ok = ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
  }
  close(fd);
  return ok;
}

// Builds the null-terminated pointer array that exec expects. The pointers lead into the strings
// of items, so that vector must stay alive and unchanged until the exec.
std::vector<char*> CStrings(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (std::string& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// ---- WindowImage ------------------------------------------------------------------------------

int WindowImage::CountWhere(const PixelRect& rect, const std::function<bool(Rgb)>& accept) const {
  // The rectangle is clipped to the image: x = -2 with w = 5 visits columns 0 to 2, and a
  // rectangle wholly outside counts 0.
  int count = 0;
  for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.h, height_); ++y)
    for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.w, width_); ++x)
      if (accept(At(x, y))) ++count;
  return count;
}

int WindowImage::Count(const PixelRect& rect, Rgb colour, int tolerance) const {
  // The tolerance is inclusive and applies to each channel alone: 180 with tolerance 40 accepts
  // 140 to 220.
  return CountWhere(rect, [&](Rgb p) {
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
  });
}

std::optional<PixelRect> WindowImage::Bounds(const PixelRect& area, Rgb colour,
                                             int tolerance) const {
  // The limits start inverted, so the first matching pixel sets all four; right still at -1
  // afterwards means nothing matched.
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, height_); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, width_); ++x) {
      if (Count({x, y, 1, 1}, colour, tolerance) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return std::nullopt;
  // Both edges are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

int WindowImage::CountOtherThan(Rgb colour, const std::vector<PixelRect>& except) const {
  int count = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // A pixel inside several excepted rectangles is still skipped just once. The colour
      // comparison is exact here, without a tolerance.
      bool skipped = false;
      for (const PixelRect& r : except) skipped = skipped || r.Contains(x, y);
      if (!skipped && !(At(x, y) == colour)) ++count;
    }
  return count;
}

bool WindowImage::SavePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width_ << " " << height_ << "\n255\n";
  for (const Rgb& p : pixels_) {
    const char bytes[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    out.write(bytes, 3);
  }
  return static_cast<bool>(out);
}

// ---- VirtualDisplay ---------------------------------------------------------------------------

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Made before the fork, so the child need not allocate memory. The pipe's write end has no
  // close-on-exec flag, which lets Xvfb inherit it.
  const std::string fdText = std::to_string(fds[1]);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    DieWithParent(parent, SIGTERM);
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    setpgid(0, 0);
    // With -displayfd the server picks a free display number itself, so tests running side by side
    // do not compete for one.
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "3840x2160x24",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy of the write end closed, a server that dies early shows up as end of
  // file instead of holding the loop until the deadline.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  // Xvfb writes the display number it chose once it accepts connections; a loaded machine
  // may take its time to start it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (Clock::now() < deadline) {
    struct pollfd p{fds[0], POLLIN, 0};
    // The short poll lets the deadline be checked again; a timeout and an interrupted poll both
    // just retry.
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // The digits read before the line feed become the name: "57" gives ":57". If none arrived, name_
  // stays as it was.
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows about two seconds (200 steps of 10 ms) for an orderly end; after SIGKILL the blocking
  // waitpid reaps the process.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    SleepMs(10);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

// ---- ProgramUnderTest -------------------------------------------------------------------------

ProgramUnderTest::ProgramUnderTest(const VirtualDisplay& display, const ProgramOptions& options)
    : displayName_(display.name()) {
  namespace fs = std::filesystem;
  // Each failure up to and including the fork leaves its reason in error_ and returns without
  // setting pid_. What goes wrong later, in the child, shows only in the log and the exit code.
  if (!display.ok()) {
    error_ = "no virtual display";
    return;
  }
  std::string binary = options.binary;
  if (binary.empty()) {
    const char* env = std::getenv("TARVOLIS_BINARY");
    binary = env ? env : "";
  }
  if (binary.empty() || !fs::is_regular_file(binary)) {
    error_ = "TARVOLIS_BINARY does not name the program: '" + binary + "'";
    return;
  }
  char dir[] = "/tmp/tv_screen_XXXXXX";
  if (!mkdtemp(dir)) {
    error_ = "no temporary folder";
    return;
  }
  // Stored as soon as the folder exists, so the destructor removes it even when a later step
  // fails.
  folder_ = dir;
  const std::string copy = folder_ + "/" + fs::path(binary).filename().string();
  std::error_code ec;
  fs::copy_file(binary, copy, ec);
  if (ec || chmod(copy.c_str(), 0755) != 0) {
    error_ = "cannot copy the program: " + ec.message();
    return;
  }
  for (const ProgramOptions::File& f : options.files) {
    // f.path must be relative: joining an absolute path would discard the temporary folder.
    const fs::path path = fs::path(folder_) / f.path;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << f.content;
    // Set after writing, so the umask does not trim the mode and a read-only mode does not block
    // the write.
    chmod(path.c_str(), f.mode);
  }

  // The environment is built from nothing, so the test's own variables do not reach the program;
  // entries in options.env replace these defaults or add to them.
  std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", displayName_},
      {"SDL_AUDIODRIVER", "dummy"},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"PATH", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
      {"HOME", folder_},
  };
  for (const auto& [key, value] : options.env) {
    bool replaced = false;
    for (auto& kv : env)
      if (kv.first == key) {
        kv.second = value;
        replaced = true;
      }
    if (!replaced) env.emplace_back(key, value);
  }
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
  std::vector<std::string> argStrings = {copy};
  std::vector<char*> envp = CStrings(envStrings);
  std::vector<char*> argv = CStrings(argStrings);

  const std::string logPath = folder_ + "/program.log";
  // Close-on-exec applies to this descriptor only. The copies that dup2 makes as 1 and 2 stay open
  // in the program.
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    error_ = "cannot create the program log";
    return;
  }
  const bool inLabScanner = options.inLabScanner;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    DieWithParent(parent, SIGKILL);
    dup2(log, 1);
    dup2(log, 2);
    // A process group of its own lets the destructor's kill(-pid_) reach the processes the program
    // has started too.
    setpgid(0, 0);
    if (chdir(folder_.c_str()) != 0) RefuseInChild("cannot enter the temporary folder");
    if (inLabScanner) {
      if (!InLabScannerNamespace()) RefuseInChild("not inside the lab's scanner namespace");
    } else {
      // The order matters: loopback is touched only after the check has shown that this is no
      // longer the machine's namespace.
      if (unshare(CLONE_NEWNET) != 0) RefuseInChild("cannot create a network namespace");
      if (!InIsolatedNamespace()) RefuseInChild("still in the machine's network namespace");
      if (!LoopbackUp()) RefuseInChild("cannot bring loopback up");
    }
    execve(argv[0], argv.data(), envp.data());
    // A failed exec is seen by the test as exit code 127, not through error_.
    _exit(127);
  }
  close(log);
  if (pid < 0) {
    error_ = "fork failed";
    return;
  }
  pid_ = pid;
}

ProgramUnderTest::~ProgramUnderTest() {
  // A stored exit code means the child is already reaped and its pid may belong to another
  // process, so nothing is killed then.
  if (pid_ > 0 && !exitCode_) {
    kill(-pid_, SIGKILL);
    // Covers a child that has not yet reached setpgid, for which the group kill finds no group.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (x11_) XCloseDisplay(Dpy(x11_));
  if (!folder_.empty() && std::getenv("TARVOLIS_KEEP_SCREEN_FOLDER") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::string ProgramUnderTest::Output() const {
  std::ifstream in(folder_ + "/program.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WaitForOutput(const ProgramUnderTest& program, const std::string& needle, int64_t timeoutMs) {
  // The whole log is read again at each try, so text printed before this call counts too.
  return WaitUntil([&] { return program.Output().find(needle) != std::string::npos; }, timeoutMs, 50);
}

bool ProgramUnderTest::Connect() {
  if (x11_) return true;
  // The handler holds for the whole test process; Xlib's default one would end it at the first
  // error.
  XSetErrorHandler(IgnoreXError);
  x11_ = XOpenDisplay(displayName_.c_str());
  return x11_ != nullptr;
}

namespace {

std::string TitleOf(Display* d, Window w) {
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is in 32-bit units, so up to 16384 bytes of title are read. Without a UTF-8 title
  // the older WM_NAME is tried below.
  if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

}  // namespace

bool ProgramUnderTest::FindWindow(const std::string& titlePrefix) {
  Display* d = Dpy(x11_);
  Window root = DefaultRootWindow(d), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Only direct children of the root are looked at: the harness starts no window manager that
  // would put the window inside a frame.
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    // Tests for "starts with"; an empty prefix accepts the first viewable window.
    if (TitleOf(d, children[i]).rfind(titlePrefix, 0) == 0) {
      window_ = children[i];
      found = true;
    }
  }
  if (children) XFree(children);
  return found;
}

bool ProgramUnderTest::WaitForWindow(int64_t timeoutMs, const std::string& titlePrefix) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Checked first, so a program that ends early stops the wait at once. The deadline comes last,
    // so a timeout of 0 still makes one attempt.
    if (!Running()) return false;
    if (Connect() && FindWindow(titlePrefix)) return true;
    if (Clock::now() >= deadline) return false;
    SleepMs(50);
  }
}

std::string ProgramUnderTest::WindowTitle() {
  if (!x11_ || !window_) return {};
  return TitleOf(Dpy(x11_), window_);
}

std::optional<WindowImage> ProgramUnderTest::Grab() {
  if (!x11_ || !window_) return std::nullopt;
  Display* d = Dpy(x11_);
  XWindowAttributes a{};
  // The size is asked for at each grab because the window may have changed. If it shrinks before
  // XGetImage, that call fails and the grab gives nullopt.
  if (!XGetWindowAttributes(d, window_, &a) || a.width <= 0 || a.height <= 0)
    return std::nullopt;
  XImage* image = XGetImage(d, window_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask),
            bs = ShiftOf(image->blue_mask);
  std::vector<Rgb> pixels(static_cast<size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      // The masks give the channel order: with a red mask of 0xFF0000, pixel 0xDC3C3C gives
      // 0xDC0000 >> 16 = 220 for red.
      const unsigned long p = XGetPixel(image, x, y);
      pixels[static_cast<size_t>(y) * a.width + x] = {
          static_cast<int>((p & image->red_mask) >> rs),
          static_cast<int>((p & image->green_mask) >> gs),
          static_cast<int>((p & image->blue_mask) >> bs)};
    }
  XDestroyImage(image);
  return WindowImage(a.width, a.height, std::move(pixels));
}

std::optional<WindowImage> ProgramUnderTest::WaitForPixels(
    int64_t timeoutMs, const std::function<bool(const WindowImage&)>& check) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::optional<WindowImage> last;
  for (;;) {
    if (auto shot = Grab()) {
      if (check(*shot)) return shot;
      last = std::move(shot);
    }
    // On timeout or program end the last image is returned though it failed the check, so a caller
    // has to test it again. It is nullopt only if no grab succeeded.
    if (Clock::now() >= deadline || !Running()) return last;
    SleepMs(100);
  }
}

namespace {

// True while the thread sleeps (its frame pause): /proc's "syscall" starts with the number of the
// call it is blocked in.
bool Sleeping(pid_t pid, pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;  // "running"
  return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

}  // namespace

bool ProgramUnderTest::WaitForFrames(int frames, int64_t timeoutMs) {
  if (!x11_) return false;
  XSync(Dpy(x11_), False);  // the input is with the display, and so queued for the program
  // A pause entered after the thread was seen running ends a round; the first such pause may end
  // a round that began before the input came, so frames + 1 of them are counted.
  int pauses = 0;
  bool running = false, ended = false;
  WaitUntil(
      [&] {
        // Once the program has ended, /proc is no longer read for its pid.
        ended = !Running();
        const bool sleeping = !ended && Sleeping(pid_, pid_);
        // With frames = 1, the samples sleep, run, sleep, run, sleep count 0, 0, 1, 1, 2 and
        // finish at 2. The pid serves as thread id, so it is the main thread that is watched.
        if (sleeping && running) ++pauses;
        running = !sleeping;
        return ended || pauses > frames;
      },
      timeoutMs, 1);
  return !ended && pauses > frames;
}

void ProgramUnderTest::MoveMouse(int x, int y) {
  if (!x11_ || !window_) return;
  Display* d = Dpy(x11_);
  int rx = 0, ry = 0;
  Window child = 0;
  // XTest takes positions on the root window, so the window's coordinates are translated first.
  XTranslateCoordinates(d, window_, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  XFlush(d);
}

void ProgramUnderTest::Click(int x, int y, int button) {
  if (!x11_ || !window_) return;
  // The server delivers a button event to the window under the pointer, so the move has to come
  // first.
  MoveMouse(x, y);
  Display* d = Dpy(x11_);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
  XFlush(d);
}

void ProgramUnderTest::PressKey(unsigned long keysym) {
  if (!x11_ || !window_) return;
  Display* d = Dpy(x11_);
  // Focus is set explicitly, since no window manager runs here to give it.
  XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
  const KeyCode code = XKeysymToKeycode(d, keysym);
  // 0 means the keyboard map has no key for this keysym. No modifier is pressed either, so XK_A
  // arrives as a plain "a".
  if (code == 0) return;
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

bool ProgramUnderTest::RequestClose() {
  if (!x11_ || !window_) return false;
  Display* d = Dpy(x11_);
  XEvent ev{};
  // The same message a window manager sends for its close button. The result says only that it was
  // sent; whether the program ends is for WaitForExit to tell.
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window_;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, window_, False, NoEventMask, &ev) != 0;
  XFlush(d);
  return sent;
}

bool ProgramUnderTest::RunInProgramNamespace(const std::vector<std::string>& command) {
  if (!Running() || command.empty()) return false;
  const std::string nsPath = "/proc/" + std::to_string(pid_) + "/ns/net";
  std::vector<std::string> args = command;
  std::vector<char*> argv = CStrings(args);
  // The namespace is entered in a child, so the test process stays in its own.
  const pid_t pid = fork();
  if (pid == 0) {
    const int ns = open(nsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) RefuseInChild("cannot enter the program's namespace");
    // Checked before the exec, so a command that changes addresses or routes cannot act on the
    // machine's network.
    if (!InIsolatedNamespace()) RefuseInChild("the program's namespace is the machine's");
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A refusal (126), a failed exec (127) and death by a signal all give false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<int> ProgramUnderTest::WaitForExit(int64_t timeoutMs) {
  // A child can be reaped only once, so later calls answer from the stored code.
  if (exitCode_) return exitCode_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Death by a signal is reported as shells do: SIGKILL, number 9, gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    SleepMs(5);
  }
}

// More than a query: when the program has ended, this call reaps it and stores the exit code.
bool ProgramUnderTest::Running() { return pid_ > 0 && !WaitForExit(0).has_value(); }

}  // namespace tarvolis::test
