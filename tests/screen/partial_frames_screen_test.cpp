// Frames drawn and presented only where they change show the same pixels as whole frames.
//
// Two checks on the real program under Xvfb (in its loopback-only namespace):
// - Inside the program (TARVOLIS_PRESENT_CHECK=1): every frame drawn in part is drawn once more
//   whole into a framebuffer of its own and compared byte for byte with what the parts left in
//   the back buffer; the same recorded frame both ways, so the untrusted mark's random tint is
//   the same in both. The program reports "[PRESENT] checked=N differing=M" lines. Scenes: the
//   84 untrusted cards of the large layout with the pointer moving across them, the panel opened
//   over them and closed; the 4K layout; the alert dialog opened, typed into and closed.
// - On the window: the same steps over trusted cards (nothing animates) by a program drawing
//   whole frames (TARVOLIS_PRESENTER=whole) and by ones presenting in part (copied to the window
//   in part, and through the offscreen framebuffer); after each step the windows hold
//   byte-identical pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

constexpr unsigned long kEscape = 0xff1b;
constexpr unsigned long kKeyW = 0x77;

// `count` answered devices of the large grid's kind, trusted or not, after the global lines.
std::string Fixture(const std::string& globals, int count, bool trusted) {
  std::string text = globals;
  for (int i = 0; i < count; ++i) {
    char mac[24];
    std::snprintf(mac, sizeof mac, "AC:DE:48:00:02:%02X", i);
    const std::string n = std::to_string(i);
    text += "device\nip=127.0.0." + std::to_string(20 + i) + "\nmac=" + mac + "\nhost=device-" + n +
            ".local\nvendor=Apple, Inc.\nprobe=SSH: OpenSSH_9.2p1 | PORTE TCP: 22, 80\n"
            "description=Smartphone Apple\nfirst_seen=10:11:12\nstate=" + std::to_string(1 + i % 2) +
            "\nanswered=1\ntrusted=" + (trusted ? "1" : "0") + "\ntype=" + std::to_string(1 + i % 60) +
            "\nos_assigned=5\nos_final=5\n";
  }
  return text;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One step of a scene: input, then time for the frames it brings.
using Step = std::function<void(ProgramUnderTest&)>;

struct Scene {
  const char* name;
  std::string fixture;
  std::vector<Step> steps;
};

// The pointer across a row of cards, a few pixels a frame apart.
Step Sweep(int x0, int x1, int y, int k) {
  return [=](ProgramUnderTest& p) {
    for (int x = x0; x <= x1; x += 23 * k) {
      p.MoveMouse(x, y);
      Pause(40);
    }
  };
}
Step ClickAt(int x, int y) {
  return [=](ProgramUnderTest& p) {
    p.Click(x, y);
    Pause(1500);
  };
}
Step Key(unsigned long keysym) {
  return [=](ProgramUnderTest& p) {
    p.PressKey(keysym);
    Pause(800);
  };
}
Step Rest(int x, int y) {
  return [=](ProgramUnderTest& p) {
    p.MoveMouse(x, y);
    Pause(1500);
  };
}

std::vector<Scene> Scenes(bool trusted) {
  return {
      {"large grid", Fixture("large_layout=1\n", 84, trusted),
       {Rest(5, 970), Sweep(20, 1880, 30, 1), Sweep(20, 1880, 330, 1), Rest(5, 970), ClickAt(150, 30),
        Rest(900, 400), Key(kEscape), Rest(5, 970)}},
      {"4K layout", Fixture("display4k=1\n", 12, trusted),
       {Rest(10, 1410), Sweep(20, 2680, 60, 2), ClickAt(300, 60), Rest(1600, 700), Key(kEscape),
        Rest(10, 1410)}},
      {"alert dialog", Fixture("", 6, trusted),
       {Rest(1000, 300), ClickAt(500, 690), Key(kKeyW), Key(kKeyW), Key(kEscape), Rest(1000, 300)}},
  };
}

ProgramOptions Options(const Scene& scene, std::vector<std::pair<std::string, std::string>> env) {
  ProgramOptions options;
  options.files.push_back({"scene.txt", scene.fixture});
  options.env = std::move(env);
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "scene.txt");
  return options;
}

TEST(PartialFrames, EveryFrameDrawnInPartEqualsItDrawnWhole) {
  for (const Scene& scene : Scenes(false)) {
    SCOPED_TRACE(scene.name);
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    ProgramUnderTest program(display, Options(scene, {{"TARVOLIS_PRESENT_CHECK", "1"}}));
    ASSERT_TRUE(program.started()) << program.error();
    ASSERT_TRUE(program.WaitForWindow(30000)) << program.Output();
    ASSERT_TRUE(WaitForOutput(program, "[FIXTURE] READY", 10000)) << program.Output();
    // Xvfb's GLX offers GLX_MESA_copy_sub_buffer; a framebuffer kept between frames would do too.
    ASSERT_TRUE(WaitForOutput(program, "[PRESENT] presenter=copy", 1000) ||
                WaitForOutput(program, "[PRESENT] presenter=framebuffer", 1))
        << program.Output();
    for (const Step& step : scene.steps) step(program);
    Pause(2000);  // the marks flicker on

    const std::string out = program.Output();
    const std::regex report(R"(\[PRESENT\] checked=(\d+) differing=(\d+) pixels=(\d+))");
    unsigned long checked = 0, differing = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), report), end; it != end; ++it) {
      checked = std::stoul((*it)[1]);
      differing = std::max(differing, std::stoul((*it)[2]));
    }
    std::printf("%s: %lu frames drawn in part checked, %lu differing\n", scene.name, checked, differing);
    EXPECT_EQ(differing, 0u) << out;
    // Reports come every hundred frames: the scene drew hundreds of frames in part.
    EXPECT_GE(checked, 101u) << out;
    program.RequestClose();
    EXPECT_EQ(program.WaitForExit(5000), 0);
  }
}

bool SamePixels(const WindowImage& a, const WindowImage& b, std::string& where) {
  if (a.width() != b.width() || a.height() != b.height()) {
    where = "sizes differ";
    return false;
  }
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.At(x, y) == b.At(x, y)) && differing++ == 0) where = std::to_string(x) + "," + std::to_string(y);
  if (differing) where += " and " + std::to_string(differing - 1) + " more";
  return differing == 0;
}

// The window after each step of the scene, drawn by the presenter named. With `expected`, each
// step's window is grabbed until it equals the expected one (a blinking caret comes round again)
// or two seconds have passed.
std::vector<WindowImage> Grabs(const Scene& scene, const char* presenter, const std::vector<WindowImage>* expected) {
  std::vector<WindowImage> grabs;
  VirtualDisplay display;
  EXPECT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, Options(scene, {{"TARVOLIS_PRESENTER", presenter}}));
  EXPECT_TRUE(program.started() && program.WaitForWindow(30000)) << program.Output();
  // "copy" is taken only where GLX offers it; elsewhere the program draws into a framebuffer.
  EXPECT_TRUE(WaitForOutput(program, std::string("[PRESENT] presenter=") + presenter, 10000) ||
              (std::string(presenter) == "copy" && WaitForOutput(program, "[PRESENT] presenter=framebuffer", 1)))
      << program.Output();
  for (size_t i = 0; i < scene.steps.size(); ++i) {
    scene.steps[i](program);
    std::optional<WindowImage> shot;
    if (expected && i < expected->size()) {
      std::string where;
      shot = program.WaitForPixels(2000, [&](const WindowImage& w) { return SamePixels((*expected)[i], w, where); });
    } else {
      shot = program.Grab();
    }
    if (shot) grabs.push_back(std::move(*shot));
  }
  program.RequestClose();
  program.WaitForExit(5000);
  return grabs;
}

TEST(PartialFrames, WindowShowsWhatWholeFramesShow) {
  for (const Scene& scene : Scenes(true)) {
    SCOPED_TRACE(scene.name);
    const std::vector<WindowImage> whole = Grabs(scene, "whole", nullptr);
    ASSERT_EQ(whole.size(), scene.steps.size());
    for (const char* presenter : {"copy", "framebuffer"}) {
      SCOPED_TRACE(presenter);
      const std::vector<WindowImage> part = Grabs(scene, presenter, &whole);
      ASSERT_EQ(part.size(), whole.size());
      for (size_t i = 0; i < whole.size(); ++i) {
        std::string where;
        EXPECT_TRUE(SamePixels(whole[i], part[i], where)) << "after step " << i << ": " << where;
        if (testing::Test::HasFailure()) {
          whole[i].SavePpm("partial_frames_whole.ppm");
          part[i].SavePpm("partial_frames_part.ppm");
          return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvolis::test
