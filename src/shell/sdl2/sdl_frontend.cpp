// The SDL2 frontend: a resizable window showing the frame at the largest integer scale that fits,
// centred, without smoothing; the mouse as the stylus through the same transform; keyboard and
// game controllers as the device's keys; SDL message boxes. F11 toggles full screen, F12 saves
// the frame on screen as a PNG file in the current folder. One loop on the main thread handles
// the window's events, steps the machine and waits until the wall clock has caught up with it.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "graphics/screen.h"
#include "resources/cp1252.h"
#include "resources/png_encoder.h"
#include "shell/run_session.h"
#include "shell/sdl2/sdl_keys.h"
#include "shell/sdl2/x11_run_end.h"
#include "shell/window_backend.h"

namespace shell {
namespace {

constexpr int kWidth = gfx::kFrameWidth;
constexpr int kHeight = gfx::kFrameHeight;
// A stick pushed this far counts as the direction pad held that way.
constexpr int16_t kStickThreshold = 16000;

std::string SdlError(const std::string& what) {
  return what + ": " + SDL_GetError();
}

class SdlFrontend final : public FrontendSettings {
 public:
  SdlFrontend(const RunOptions& options, const WindowOptions& window, SdlKeyMap keys)
      : FrontendSettings(options.settings_path),
        options_(options),
        window_options_(window),
        keys_(std::move(keys)) {}

  ~SdlFrontend() {
    for (auto* controller : controllers_)
      SDL_GameControllerClose(controller);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (initialised_) SDL_Quit();
  }

  bool Init(std::string* error) {
    // SIGINT and SIGTERM keep their default action and end the process at any moment: SDL's
    // handlers only queue a quit event, which nothing reads while a message box is open.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    EndForkedChildrenWithTheRun();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      *error = SdlError("cannot open a window");
      return false;
    }
    initialised_ = true;
    // SDL falls back to drivers that show nothing; without a display asked for them, that is no
    // window at all.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      *error = "cannot open a window: no display (is DISPLAY set?); --headless runs without one";
      return false;
    }
    if (driver == "x11") EndRunOnDisplayLoss();
    return true;
  }

  void ShowMessage(std::string_view caption, std::string_view text) override {
    const std::string c = res::Cp1252ToUtf8(caption), t = res::Cp1252ToUtf8(text);
    // Without an owner window, as the device shows them; stderr when no box can be shown.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr) != 0) {
      std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    }
  }

  bool CreateWindow(const std::string& title, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window_options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int scale = window_options_.scale;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWidth * scale, kHeight * scale, flags);
    if (!window_) {
      *error = SdlError("cannot open a window");
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = SdlError("cannot draw into the window");
      return false;
    }
    const Uint32 format = options_.format == gfx::PixelFormat::Rgb555   ? SDL_PIXELFORMAT_RGB555
                          : options_.format == gfx::PixelFormat::Rgb565 ? SDL_PIXELFORMAT_RGB565
                                                                        : SDL_PIXELFORMAT_RGB888;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture_) {
      *error = SdlError("cannot make the frame's texture");
      return false;
    }
    // Again, once SDL has set up its own handlers for the window.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") EndRunOnDisplayLoss();
    return true;
  }

  // The loop: events, a step of the machine, the frame if there is one, then a wait for the
  // wall clock. Ends when the run ends or the window is closed.
  int Play() {
    zorvik::Machine machine(*this, {.format = options_.format, .reports = options_.reports});
    machine_ = &machine;
    RecordingFile recording;
    if (!recording.Start(options_, machine)) return 2;
    const bool started = StartRun(machine, options_);
    Show(machine);
    PlayerControls player(machine);
    player_ = &player;
    if (started && !LoadStartState(player, options_)) return 2;
    if (started) {
      Show(machine);
      RealTimePacer pacer(machine);
      while (!machine.Ended() && !closed_) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
          Handle(event);
        if (closed_) break;
        const zorvik::Step step = machine.RunFrame();
        player.AfterStep(step);
        if (step == zorvik::Step::kFrame) {
          Show(machine);
          if (!options_.save_state.empty() && machine.FramesPresented() == options_.save_at_frame) {
            std::string error;
            if (!player.SaveFile(options_.save_state, &error))
              std::fprintf(stderr, "zorvik: %s\n", error.c_str());
          }
          if (options_.frame_limit != 0 && machine.FramesPresented() >= options_.frame_limit) {
            machine.Stop();
            break;
          }
        }
        if (step == zorvik::Step::kBusy) pacer.StartOver();
        // Events that come while waiting are handled as they come.
        for (auto wait = pacer.Remaining(); wait.count() > 0 && !closed_;
             wait = pacer.Remaining()) {
          if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) Handle(event);
        }
      }
    }
    WriteExitScreenshot(machine, options_);
    player_ = nullptr;
    machine_ = nullptr;
    return closed_ ? 0 : machine.ExitStatus();
  }

 private:
  // The presentation transform: the largest integer scale at which the frame fits the window
  // (at least 1), and the offset that centres it.
  struct Placement {
    int scale, x, y;
  };
  Placement Place(int width, int height) const {
    const int scale = std::max(1, std::min(width / kWidth, height / kHeight));
    return {scale, (width - kWidth * scale) / 2, (height - kHeight * scale) / 2};
  }

  void Show(const zorvik::Machine& machine) {
    if (machine.FrameBytes() == 0) return;
    shown_.assign(machine.Frame(), machine.Frame() + machine.FrameBytes());
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), static_cast<int>(shown_.size() / kHeight));
    Render();
  }

  void Render() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Placement p = Place(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!shown_.empty()) {
      // Row 0 of the texture is the bottom line of the picture: flipped, it stands upright.
      const SDL_Rect target{p.x, p.y, kWidth * p.scale, kHeight * p.scale};
      SDL_RenderCopyEx(renderer_, texture_, nullptr, &target, 0, nullptr, SDL_FLIP_VERTICAL);
    }
    SDL_RenderPresent(renderer_);
  }

  // A window position as a frame position; left of or above the picture counts as its first
  // column or row.
  std::pair<uint32_t, uint32_t> StylusPosition(int window_x, int window_y) const {
    int width = 0, height = 0, out_width = 0, out_height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
    // Mouse positions are in window units, the picture in output pixels (they differ on HiDPI).
    const int x = width > 0 ? window_x * out_width / width : window_x;
    const int y = height > 0 ? window_y * out_height / height : window_y;
    const Placement p = Place(out_width, out_height);
    auto frame = [&](int v, int offset) {
      const int d = v - offset;
      return static_cast<uint32_t>(std::clamp(d >= 0 ? d / p.scale : -1, 0, 0xFFFF));
    };
    return {frame(x, p.x), frame(y, p.y)};
  }

  void Screenshot() {
    if (shown_.empty()) return;
    char name[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(name, sizeof name, "zorvik-%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string file = std::string(name) + "-" + std::to_string(++screenshots_) + ".png";
    if (!res::WriteFramePng(file, options_.format, shown_.data())) {
      std::fprintf(stderr, "zorvik: cannot write %s\n", file.c_str());
    }
  }

  void Key(uint16_t code, bool down) {
    if (code == 0 || !machine_) return;
    if (down) {
      machine_->PressKey(code);
    } else {
      machine_->ReleaseKey(code);
    }
  }

  // A stick axis as two opposite direction keys.
  void Stick(int16_t value, const char* negative, const char* positive, int& state) {
    const int now = value < -kStickThreshold ? -1 : value > kStickThreshold ? 1 : 0;
    if (now == state) return;
    if (state != 0) Key(zorvik::ControlKeyCode(state < 0 ? negative : positive), false);
    if (now != 0) Key(zorvik::ControlKeyCode(now < 0 ? negative : positive), true);
    state = now;
  }

  void Stylus(zorvik::StylusKind kind, int x, int y) {
    if (!machine_) return;
    const auto [fx, fy] = StylusPosition(x, y);
    machine_->Stylus(kind, fx, fy);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (machine_) machine_->SetFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (machine_) machine_->SetFocus(false);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Render();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const Uint8 b = event.button.button;
        if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE) break;
        Stylus(
            event.type == SDL_MOUSEBUTTONDOWN ? zorvik::StylusKind::kDown : zorvik::StylusKind::kUp,
            event.button.x, event.button.y);
        break;
      }
      case SDL_MOUSEMOTION:
        Stylus(zorvik::StylusKind::kMove, event.motion.x, event.motion.y);
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat) break;
        if (event.key.keysym.sym == SDLK_F11) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (event.key.keysym.sym == SDLK_F12) {
          Screenshot();
        } else if (const auto it = keys_.find(event.key.keysym.sym); it != keys_.end()) {
          Key(it->second, true);
        }
        break;
      case SDL_KEYUP:
        if (const auto it = keys_.find(event.key.keysym.sym); it != keys_.end()) {
          Key(it->second, false);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
          controllers_.push_back(c);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        Key(ControllerKeyCode(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          Stick(event.caxis.value, "left", "right", stick_x_);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          Stick(event.caxis.value, "up", "down", stick_y_);
        }
        break;
      default:
        break;
    }
  }

  const RunOptions& options_;
  WindowOptions window_options_;
  SdlKeyMap keys_;
  bool initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  zorvik::Machine* machine_ = nullptr;
  PlayerControls* player_ = nullptr;
  std::vector<uint8_t> shown_;
  bool closed_ = false;
  bool fullscreen_ = window_options_.fullscreen;
  int screenshots_ = 0;
  std::vector<SDL_GameController*> controllers_;
  int stick_x_ = 0, stick_y_ = 0;
};

bool CheckKeyMap(const std::string& mapping, std::string* error) {
  return BuildKeyMap(mapping, error).has_value();
}

int Run(const RunOptions& options, const WindowOptions& window) {
  std::string error;
  auto keys = BuildKeyMap(window.key_map, &error);
  if (!keys) {
    std::fprintf(stderr, "zorvik: %s\n", error.c_str());
    return 2;
  }
  SdlFrontend frontend(options, window, std::move(*keys));
  if (!frontend.Init(&error)) {
    // No display to run on: the program cannot be shown.
    std::fprintf(stderr, "[Zorvik] %s\n", error.c_str());
    return 1;
  }
  if (!frontend.CreateWindow("Tumbo v0.91", &error)) {
    frontend.ShowMessage("Zorvik", error);
    return 1;
  }
  return frontend.Play();
}

// The executable's window backend.
const struct Registration {
  Registration() { RegisterWindowBackend({CheckKeyMap, Run}); }
} registration;

}  // namespace
}  // namespace shell
