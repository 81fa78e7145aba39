// Input queues: key hit counters, typed characters, pointer and buttons. Filled by the window
// code (or the Simulate* hooks), read by the screens on the main thread.
#include "platform/input.h"

#include <array>
#include <deque>
#include <mutex>

namespace tarvolis {
namespace {

// Characters kept at most while nobody reads the queue.
constexpr size_t kMaxTypedChars = 256;

// The mutex guards every other field. The button arrays have four slots because buttons count from
// 1; slot 0 stays unused.
struct InputState {
  std::mutex mutex;
  std::array<int, 256> keyHits{};
  std::deque<char16_t> typed;
  double mouseX = 0, mouseY = 0;
  std::array<int, 4> buttonHits{};
  std::array<bool, 4> buttonDown{};
};

// Allocated once and never freed, so the state outlives static destruction and late callers still
// find a valid mutex.
InputState& In() {
  static InputState* s = new InputState();
  return *s;
}

bool ValidButton(int b) { return b >= 1 && b <= 3; }

}  // namespace

// Reading and resetting happen under one lock, so a press arriving in between cannot be lost.
// Codes outside 0..255 answer 0.
int KeyHit(int keyCode) {
  if (keyCode < 0 || keyCode > 255) return 0;
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  int n = s.keyHits[static_cast<size_t>(keyCode)];
  s.keyHits[static_cast<size_t>(keyCode)] = 0;
  return n;
}

// Leaves the pointer, the button hits and the held buttons as they are.
void FlushKeys() {
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.keyHits.fill(0);
  s.typed.clear();
}

char16_t NextTypedChar() {
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.typed.empty()) return 0;
  char16_t c = s.typed.front();
  s.typed.pop_front();
  return c;
}

double MouseX() {
  std::lock_guard<std::mutex> lock(In().mutex);
  return In().mouseX;
}

double MouseY() {
  std::lock_guard<std::mutex> lock(In().mutex);
  return In().mouseY;
}

int MouseHit(int button) {
  if (!ValidButton(button)) return 0;
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  int n = s.buttonHits[static_cast<size_t>(button)];
  s.buttonHits[static_cast<size_t>(button)] = 0;
  return n;
}

// Reports the current state without consuming it, so it can be asked repeatedly, unlike MouseHit.
bool MouseDown(int button) {
  if (!ValidButton(button)) return false;
  std::lock_guard<std::mutex> lock(In().mutex);
  return In().buttonDown[static_cast<size_t>(button)];
}

void SimulateKeyPress(int keyCode) {
  // Code 0 is refused because WindowsKeyCodeForSdlKey uses it for a key without a mapping.
  if (keyCode <= 0 || keyCode > 255) return;
  std::lock_guard<std::mutex> lock(In().mutex);
  ++In().keyHits[static_cast<size_t>(keyCode)];
}

void SimulateTypedText(TextView text) {
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (char16_t c : text) {
    // When the queue is full the new characters are dropped and the older ones kept: with 250
    // waiting, a text of 10 adds its first 6.
    if (s.typed.size() >= kMaxTypedChars) break;
    s.typed.push_back(c);
  }
}

void SimulateMouseMove(double logicalX, double logicalY) {
  std::lock_guard<std::mutex> lock(In().mutex);
  In().mouseX = logicalX;
  In().mouseY = logicalY;
}

void SimulateMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  InputState& s = In();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Only the change from up to down counts as a hit, so the state must be updated after this test.
  // The sequence down, down, up, down gives 2 hits.
  if (down && !s.buttonDown[static_cast<size_t>(button)]) ++s.buttonHits[static_cast<size_t>(button)];
  s.buttonDown[static_cast<size_t>(button)] = down;
}

}  // namespace tarvolis
