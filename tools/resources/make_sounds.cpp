// Synthesises the program's short sounds and writes them as 16-bit mono PCM WAV files:
//   make_sounds OUTPUT_FOLDER
// Each clip is distinct: a confirm blip, a click, a toggle tone, a two-tone chime for a new
// device and a shutter noise. Deterministic (the noise comes from a fixed-seed generator).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;  // -1 .. 1

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

// A sine from f0 to f1 (linear glide) with a short attack and an exponential decay.
Samples Tone(double seconds, double f0, double f1, double level, double decay) {
  Samples s = Silence(seconds);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * t / seconds;
    phase += 2 * kPi * f / kRate;
    double attack = std::fmin(1.0, t / 0.004);
    double release = std::fmin(1.0, (seconds - t) / 0.006);
    s[i] = level * attack * release * std::exp(-decay * t) * std::sin(phase);
  }
  return s;
}

// Low-passed noise with a fast decay: the body of a click or a shutter.
Samples Noise(double seconds, double level, double decay, double smoothing, uint32_t seed) {
  Samples s = Silence(seconds);
  uint32_t state = seed;
  double y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    y += (white - y) * smoothing;
    double t = static_cast<double>(i) / kRate;
    s[i] = level * std::exp(-decay * t) * y;
  }
  return s;
}

Samples Mix(Samples a, const Samples& b) {
  if (b.size() > a.size()) a.resize(b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

Samples Then(Samples a, const Samples& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteWav(const std::string& path, const Samples& s) {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (double v : s) {
    double c = std::fmax(-1.0, std::fmin(1.0, v));
    PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32000))), 2);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return (std::fclose(f) == 0) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct Clip {
    const char* file;
    Samples samples;
  };
  const Clip clips[] = {
      // Confirm: a short high blip.
      {"piccolo.wav", Tone(0.08, 1320, 1320, 0.6, 25)},
      // Click: a very short noise tick over a falling tone.
      {"medio.wav", Mix(Noise(0.03, 0.5, 160, 0.6, 7), Tone(0.03, 2200, 1400, 0.35, 90))},
      // Toggle: a longer rising tone.
      {"lungo.wav", Tone(0.24, 660, 880, 0.55, 6)},
      // New device: two tones, the second a fourth higher and longer.
      {"nuovo.wav", Then(Then(Tone(0.15, 880, 880, 0.55, 8), Silence(0.03)),
                         Tone(0.28, 1175, 1175, 0.55, 6))},
      // Shutter: two mechanical noise bursts.
      {"shut.wav", Then(Then(Noise(0.06, 0.9, 45, 0.35, 11), Silence(0.04)),
                        Noise(0.09, 0.8, 35, 0.25, 23))},
  };
  for (const Clip& c : clips) {
    if (!WriteWav(dir + "/" + c.file, c.samples)) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), c.file);
      return 1;
    }
  }
  return 0;
}
