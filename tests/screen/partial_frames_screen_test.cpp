// Frames drawn and presented only where they change show the same pixels as whole frames.
//
// Two checks on the real program under Xvfb (in its loopback-only namespace):
// - Inside the program (TARVOLIS_PRESENT_CHECK=1): every frame drawn in part is drawn once more
//   whole into a framebuffer of its own and compared byte for byte with what the parts left in
//   the back buffer; the same recorded frame both ways, so the untrusted mark's random tint is
//   the same in both. The program reports "[PRESENT] checked=N differing=M" lines. Scenes: the
//   84 untrusted cards of the large layout with the pointer moving across them, the panel opened
//   over them and closed; the 4K layout; the alert dialog opened, typed into and closed. A scene
//   is played again until the program has checked a hundred frames and more, however slowly
//   this machine draws them.
// - On the window: the same steps over trusted cards (nothing animates) by a program drawing
//   whole frames (TARVOLIS_PRESENTER=whole) and by ones presenting in part (copied to the window
//   in part, and through the offscreen framebuffer); after each step, once two frames have taken
//   its input, the windows hold byte-identical pixels.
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
#include "tests/support/time_limits.h"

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

// One step of a scene: input, paced so the program sees it as a person's.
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

// What the program reported last: frames drawn in part checked, and how many of them differed.
struct Checked {
  unsigned long checked = 0, differing = 0;
};
Checked Reported(const std::string& out) {
  static const std::regex report(R"(\[PRESENT\] checked=(\d+) differing=(\d+) pixels=(\d+))");
  Checked c;
  for (std::sregex_iterator it(out.begin(), out.end(), report), end; it != end; ++it) {
    c.checked = std::stoul((*it)[1]);
    c.differing = std::max(c.differing, std::stoul((*it)[2]));
  }
  return c;
}

// Reports come at the 1st, 101st, 201st ... frame checked: 101 is a hundred frames and more.
constexpr unsigned long kFramesNeeded = 101;
// The scene goes on until the program has checked that many. Each check draws the frame once
// more and reads both back, slow under software GL at the 4K layout on a busy machine.
constexpr int64_t kSceneDeadlineMs = 5 * kPatienceMs;

// Waits for the line naming the presenter the program took; "copy" is taken only where GLX
// offers it, elsewhere the program draws into a framebuffer.
bool PresenterReported(const ProgramUnderTest& program, const std::string& presenter) {
  return WaitUntil([&] {
    const std::string out = program.Output();
    return out.find("[PRESENT] presenter=" + presenter) != std::string::npos ||
           (presenter == "copy" && out.find("[PRESENT] presenter=framebuffer") != std::string::npos);
  });
}

TEST(PartialFrames, EveryFrameDrawnInPartEqualsItDrawnWhole) {
  for (const Scene& scene : Scenes(false)) {
    SCOPED_TRACE(scene.name);
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    ProgramUnderTest program(display, Options(scene, {{"TARVOLIS_PRESENT_CHECK", "1"}}));
    ASSERT_TRUE(program.started()) << program.error();
    ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << program.Output();
    ASSERT_TRUE(WaitForOutput(program, "[FIXTURE] READY", kPatienceMs)) << program.Output();
    // Xvfb's GLX offers GLX_MESA_copy_sub_buffer; a framebuffer kept between frames would do too.
    ASSERT_TRUE(PresenterReported(program, "copy")) << program.Output();

    // The scene's steps, again and again, until the frames are there (or one differed).
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    Checked seen;
    // Whole rounds, so that every step of the scene is checked.
    do {
      for (const Step& step : scene.steps) {
        step(program);
        seen = Reported(program.Output());
        if (seen.differing != 0) break;
      }
      ++rounds;
    } while (seen.checked < kFramesNeeded && seen.differing == 0 && program.Running() &&
             MsSince(start) < kSceneDeadlineMs);
    std::printf("%s: %lu frames drawn in part checked, %lu differing (%d rounds of the scene, %lld ms)\n",
                scene.name, seen.checked, seen.differing, rounds, static_cast<long long>(MsSince(start)));
    const std::string out = program.Output();
    EXPECT_EQ(seen.differing, 0u) << out;
    // A frame that differed ends the scene early: the count is then no news.
    if (seen.differing == 0) {
      EXPECT_GE(seen.checked, kFramesNeeded)
          << "waited " << MsSince(start) << " ms (" << rounds << " rounds of the scene) for " << kFramesNeeded
          << " frames drawn in part to be checked; the program reported " << seen.checked << "\n"
          << out;
    }
    program.RequestClose();
    EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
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

// The window after each step of the scene, drawn by the presenter named, once two frames have
// taken the step's input. With `expected`, each step's window is grabbed until it equals the
// expected one (a blinking caret comes round again).
std::vector<WindowImage> Grabs(const Scene& scene, const char* presenter, const std::vector<WindowImage>* expected) {
  std::vector<WindowImage> grabs;
  VirtualDisplay display;
  EXPECT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, Options(scene, {{"TARVOLIS_PRESENTER", presenter}}));
  EXPECT_TRUE(program.started() && program.WaitForWindow(kPatienceMs)) << program.Output();
  EXPECT_TRUE(PresenterReported(program, presenter)) << program.Output();
  for (size_t i = 0; i < scene.steps.size(); ++i) {
    scene.steps[i](program);
    if (!program.WaitForFrames(2, kPatienceMs)) {
      ADD_FAILURE() << "step " << i << ": no two frames after its input; output:\n" << program.Output();
      return grabs;
    }
    std::optional<WindowImage> shot;
    if (expected && i < expected->size()) {
      std::string where;
      shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return SamePixels((*expected)[i], w, where); });
    } else {
      shot = program.Grab();
    }
    if (shot) grabs.push_back(std::move(*shot));
  }
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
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
