// The SDL2 frontend: a resizable window showing the frame at the largest integer scale that fits,
// centred, without smoothing; the mouse as the stylus through the same transform; keyboard and
// game controllers as the device's keys; SDL message boxes. The player's hot keys (the key table
// of hotkeys.h: full screen, screenshots, the overlay, GIF capture, save states, rewind, pause,
// fast-forward, the console of printed lines) act on the window and the run. One loop on the main
// thread polls the window's events, steps the session (run_session.h: the machine, the player's
// controls, recording, GIF capture and pacing), shows what the step changed and waits until the
// next step is due.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/frame_capture.h"
#include "graphics/screen.h"
#include "resources/cp1252.h"
#include "resources/png_encoder.h"
#include "shell/overlay.h"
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
  SdlFrontend(const RunOptions& options, const WindowOptions& window, KeyBindings keys)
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

  // The terminal gets the whole error with its trace, as headless runs write it, before the box
  // that waits for the player.
  void ShowFatalError(std::string_view text) override {
    const std::string t = res::Cp1252ToUtf8(text);
    std::fflush(stdout);
    std::fprintf(stderr, "[Zorvik] %s\n", t.c_str());
    std::fflush(stderr);
    // Where no box can be shown, the line above is the message.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Zorvik", t.c_str(), nullptr);
  }

  // The scale asked for, or the largest that fits the display's usable area when it does not
  // (a window partly off screen hides the picture and its title bar).
  static int FittingScale(int scale) {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return scale;
    const int fits = std::max(1, std::min(area.w / kWidth, area.h / kHeight));
    if (scale <= fits) return scale;
    std::fprintf(stderr, "zorvik: --scale %d does not fit the display (%d x %d); using %d\n", scale,
                 area.w, area.h, fits);
    return fits;
  }

  // Printed text goes to standard output and into the console, shown or not, so that turning the
  // console on shows what came before.
  void Console(std::string_view text) override {
    zorvik::Frontend::Console(text);
    overlay_.AddConsoleText(text);
  }
  void ErrorConsole(std::string_view text) override {
    zorvik::Frontend::ErrorConsole(text);
    overlay_.AddConsoleText(text);
  }

  bool CreateWindow(const std::string& title, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window_options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int scale = FittingScale(window_options_.scale);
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
    // The frame goes up as 0x00RRGGBB pixels, upright: the format of the window itself, which
    // the software renderer (SDL_RENDER_DRIVER=software) then copies without converting.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kWidth, kHeight);
    if (!texture_) {
      *error = SdlError("cannot make the frame's texture");
      return false;
    }
    // Again, once SDL has set up its own handlers for the window.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") EndRunOnDisplayLoss();
    return true;
  }

  // The loop: poll the window's events, step the session, show what the step changed, wait for
  // the next step or event. Ends when the run ends or the window is closed.
  int Play() {
    Session session(*this, options_, {.rewind = true, .real_time = true, .gif_ring = true},
                    [this](Notice notice) { Tell(std::move(notice)); });
    session_ = &session;
    if (!session.Start()) {
      session_ = nullptr;
      return 2;
    }
    Show();
    while (session.Playing() && !closed_) {
      PollEvents();
      if (closed_) break;
      ShowStep(session.Step());
      WaitForStep();
    }
    const int status = session.Finish();
    session_ = nullptr;
    return closed_ ? 0 : status;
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

  void PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      Handle(event);
  }

  // After a step: the frame it showed, or the one a load or a rewind went to (the clock went
  // back, so the rate is measured afresh); the overlay brought up to date.
  void ShowStep(std::optional<zorvik::Step> step) {
    if (session_->Jumps() != jumps_shown_) {
      jumps_shown_ = session_->Jumps();
      meter_ = RateMeter{};
      Show();
    }
    if (step == zorvik::Step::kFrame) Show();
    UpdateOverlay();
  }

  // Until the next step is due; an event that comes first is handled as it comes.
  void WaitForStep() {
    const auto wait = session_->TimeToStep();
    SDL_Event event;
    if (wait.count() > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())))
      Handle(event);
  }

  // A new frame from the machine: kept as shown (for screenshots) and put on screen, unless it
  // is what the window shows already (a game that stands still costs nothing to show).
  void Show() {
    const zorvik::Machine& machine = session_->Machine();
    if (machine.FrameBytes() == 0) return;
    ++frames_shown_;
    if (!overlay_drawn_ && shown_.size() == machine.FrameBytes() &&
        std::memcmp(shown_.data(), machine.Frame(), shown_.size()) == 0) {
      return;
    }
    shown_.assign(machine.Frame(), machine.Frame() + machine.FrameBytes());
    Present();
  }

  // The frame shown, with the overlay over it when there is one, into the texture and the
  // window.
  void Present() {
    if (shown_.empty()) return;
    const auto now = Overlay::Clock::now();
    overlay_drawn_ = overlay_.Visible(now);
    const std::vector<uint8_t>& picture =
        overlay_drawn_ ? overlay_.Compose(shown_.data(), now) : shown_;
    upright_.resize(gfx::kFramePixelCount);
    gfx::CaptureFrameXrgb(options_.format, picture.data(), upright_.data());
    SDL_UpdateTexture(texture_, nullptr, upright_.data(), kWidth * 4);
    Render();
  }

  // Between steps: the rate measured, and the overlay drawn again when it changed without a new
  // frame (a message that ran out, new numbers while the program shows nothing new).
  void UpdateOverlay() {
    const auto now = Overlay::Clock::now();
    overlay_.SetPaused(session_->Paused());
    overlay_.SetRecording(session_->GifRecording());
    bool changed = overlay_.Visible(now) != overlay_drawn_ || overlay_.TakeConsoleChange();
    if (meter_.Update(frames_shown_, session_->Machine().Now(), now)) {
      overlay_.SetRate(meter_.FramesPerSecond(), meter_.SpeedPercent());
      changed |= overlay_.StatsShown();
    }
    if (changed) Present();
  }

  void Render() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Placement p = Place(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!shown_.empty()) {
      const SDL_Rect target{p.x, p.y, kWidth * p.scale, kHeight * p.scale};
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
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
      Tell({"Cannot write " + file});
    } else {
      Tell({"Saved " + file});
    }
  }

  void Key(uint16_t code, bool down) {
    if (code == 0 || !session_) return;
    if (down) {
      session_->Machine().PressKey(code);
    } else {
      session_->Machine().ReleaseKey(code);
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
    if (!session_) return;
    const auto [fx, fy] = StylusPosition(x, y);
    session_->Machine().Stylus(kind, fx, fy);
  }

  // A message over the frame for a moment, with the picture of a state slot when it has one.
  void Tell(Notice notice) {
    Thumbnail picture;
    if (!notice.thumbnail.empty()) {
      picture = {zorvik::StateSummary::kThumbnailWidth, zorvik::StateSummary::kThumbnailHeight,
                 std::move(notice.thumbnail)};
    }
    overlay_.ShowMessage(std::move(notice.text), Overlay::Clock::now(), std::move(picture));
    Present();
  }

  // A player action: its key went down (or, for held actions, up again). The window's own
  // actions are taken here; the others are the session's.
  void Act(PlayerAction action, bool down) {
    switch (action.action) {
      case Action::kFullScreen:
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
      case Action::kScreenshot:
        Screenshot();
        return;
      case Action::kOverlay:
        overlay_.SetStatsShown(!overlay_.StatsShown());
        Present();
        return;
      case Action::kConsole:
        overlay_.SetConsoleShown(!overlay_.ConsoleShown());
        Present();
        return;
      default:
        break;
    }
    if (!session_) return;
    Notice notice = session_->Act(action, down);
    if (!notice.text.empty()) {
      Tell(std::move(notice));
    } else if (action.action == Action::kPause) {
      overlay_.SetPaused(session_->Paused());
      Present();
    }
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
            if (session_) session_->Machine().SetFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (session_) session_->Machine().SetFocus(false);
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
        if (const uint16_t control = keys_.Control(event.key.keysym.sym)) {
          Key(control, true);
        } else if (const auto action = keys_.ActionOf(ChordOf(event.key))) {
          if (IsHeld(action->action)) held_[event.key.keysym.sym] = *action;
          Act(*action, true);
        }
        break;
      case SDL_KEYUP:
        if (const uint16_t control = keys_.Control(event.key.keysym.sym)) {
          Key(control, false);
        } else if (const auto it = held_.find(event.key.keysym.sym); it != held_.end()) {
          const PlayerAction action = it->second;
          held_.erase(it);
          Act(action, false);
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
  KeyBindings keys_;
  // The held action each key started, ended when that key comes up.
  std::map<SDL_Keycode, PlayerAction> held_;
  bool initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Session* session_ = nullptr;     // while Play runs
  uint64_t jumps_shown_ = 0;       // the session's loads and rewinds the window has shown
  std::vector<uint8_t> shown_;     // the machine's frame last shown, without the overlay
  std::vector<uint32_t> upright_;  // what the texture holds: the picture, upright, 0x00RRGGBB
  Overlay overlay_{options_.format};
  bool overlay_drawn_ = false;
  RateMeter meter_;
  uint64_t frames_shown_ = 0;
  bool closed_ = false;
  bool fullscreen_ = window_options_.fullscreen;
  int screenshots_ = 0;
  std::vector<SDL_GameController*> controllers_;
  int stick_x_ = 0, stick_y_ = 0;
};

std::optional<KeyBindings> Bindings(const WindowOptions& window, std::string* error,
                                    std::vector<std::string>* notes) {
  return LoadKeyBindings(SdlKeyNames(), window.key_file, window.key_map, error, notes);
}

bool CheckKeyMap(const WindowOptions& window, std::string* error) {
  std::vector<std::string> notes;
  return Bindings(window, error, &notes).has_value();
}

int Run(const RunOptions& options, const WindowOptions& window) {
  std::string error;
  std::vector<std::string> notes;
  auto keys = Bindings(window, &error, &notes);
  if (!keys) {
    std::fprintf(stderr, "zorvik: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& note : notes)
    std::fprintf(stderr, "zorvik: %s\n", note.c_str());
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

// The executable's window backend, registered as the module loads.
const struct Registration {
  Registration() { RegisterWindowBackend({CheckKeyMap, Run}); }
} registration;

}  // namespace
}  // namespace shell
