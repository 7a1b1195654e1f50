// ZVKCFG left alone on its title screen: the bytes its local terminal gets per
// second while the title colour pulses, on the fake clock.
//
// BM_IdleTitleScreen/0: a terminal with the 16 ANSI colours only (the pulse
// stands still). BM_IdleTitleScreen/1: a terminal with 24-bit colour (the
// pulse repaints its own cells, at most ten times a second). The first full
// drawing of the screen is not counted; then the utility waits for a key for
// kIdleSeconds of simulated time, refreshing the terminal before every look
// at the keyboard as the real program does. bytes_per_second is the bytes the
// renderer produced over those simulated seconds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "config/config_session.h"
#include "config/title_screen.h"
#include "console/windows.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal_renderer.h"
#include "shared/config_record.h"

namespace {

namespace platform = zvk::platform;
namespace console = zvk::console;

constexpr platform::Millis kIdleSeconds = 60;

// The keyboard, with the terminal brought up to date whenever a key is looked
// for; the bytes are counted instead of written.
class CountingKeys final : public platform::KeySource {
 public:
  CountingKeys(platform::Keyboard& keyboard, platform::TerminalRenderer& renderer)
      : keyboard_(keyboard), renderer_(renderer) {}

  bool KeyPressed() override {
    bytes += renderer_.TakeUpdate().size();
    return keyboard_.KeyPressed();
  }
  std::uint8_t ReadKey() override { return keyboard_.ReadKey(); }
  bool InputReady() override { return keyboard_.InputReady(); }

  std::uint64_t bytes = 0;

 private:
  platform::Keyboard& keyboard_;
  platform::TerminalRenderer& renderer_;
};

void BM_IdleTitleScreen(benchmark::State& state) {
  const auto depth =
      state.range(0) == 0 ? platform::ColourDepth::kAnsi16 : platform::ColourDepth::kDirect24;
  double bytesPerSecond = 0;
  for (auto _ : state) {
    platform::FakeClock clock;
    platform::Screen screen;
    platform::Keyboard keyboard(clock, -1);
    platform::TerminalRenderer renderer(screen, -1, clock, depth);
    CountingKeys keys(keyboard, renderer);
    console::TextWindows windows(screen, clock, keys);
    platform::FileSystem files;
    zvk::ConfigRecord record;
    zvk::config::ConfigSession session(record, windows, keys, files, clock);

    // The start-up's colours, then the title screen, fully drawn once.
    windows.WinSetBlink(false);
    const platform::Rgb blue = windows.WinGetPalette(console::kBlue);
    windows.WinSetPalette(console::TextWindows::kPulseEntry, blue.red, blue.green, blue.blue);
    windows.SetPulseColour(blue);
    zvk::config::DrawTitleScreen(session);
    renderer.Enter();
    renderer.TakeUpdate();
    keys.bytes = 0;

    const platform::Millis start = clock.Monotonic();
    clock.Schedule(kIdleSeconds * 1000, [&keyboard] { keyboard.Feed("\r"); });
    windows.WinPulseWait();
    const double seconds = static_cast<double>(clock.Monotonic() - start) / 1000.0;
    bytesPerSecond = static_cast<double>(keys.bytes) / seconds;
  }
  state.counters["bytes_per_second"] = bytesPerSecond;
}
BENCHMARK(BM_IdleTitleScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
