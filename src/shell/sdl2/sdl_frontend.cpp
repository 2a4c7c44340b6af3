// The SDL2 frontend: a resizable window showing the frame at the largest integer scale that fits,
// centred, without smoothing; the mouse as the stylus through the same transform; keyboard and
// game controllers as the device's keys; SDL message boxes. The player's hot keys (the key table
// of hotkeys.h: full screen, screenshots, the overlay, GIF capture, save states, rewind, pause,
// fast-forward, the console of printed lines) act on the window and the run. One loop on the main
// thread handles the window's events, steps the machine and waits until the wall clock has caught
// up with it.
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
#include "shell/gif_capture.h"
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

  // The loop: events, a step of the machine, the frame if there is one, then a wait for the
  // wall clock. Ends when the run ends or the window is closed.
  int Play() {
    zorvik::Machine machine(*this, MachineOptionsFor(options_));
    machine_ = &machine;
    RecordingFile recording;
    if (!recording.Start(options_, machine)) return 2;
    StartGifFile(capture_, options_);
    const bool started = StartRun(machine, options_);
    Show(machine);
    PlayerControls player(machine);
    player_ = &player;
    if (started && !LoadStartState(player, options_)) return 2;
    if (started) {
      Show(machine);
      RealTimePacer pacer(machine);
      RecordingJumpNotice jump_notice;
      bool was_fast = false;
      while (!machine.Ended() && !closed_) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
          Handle(event);
        if (closed_) break;
        jump_notice.Check(options_, player);
        if (jumped_ || fast_forward_ != was_fast) {
          // The clock went back (a load, a rewind) or the speed changed: pacing starts over.
          pacer.SetSpeed(fast_forward_ ? options_.ff_ratio : 1.0);
          pacer.StartOver();
          jumped_ = false;
          was_fast = fast_forward_;
        }
        if (rewinding_ || !player.MayStep()) {
          // Rewinding goes back a frame each frame interval; paused, nothing runs.
          if (rewinding_) RewindStep(machine);
          UpdateOverlay(machine);
          if (SDL_WaitEventTimeout(&event, static_cast<int>(zorvik::Machine::kFrameIntervalMs)))
            Handle(event);
          continue;
        }
        const zorvik::Step step = machine.RunFrame();
        player.AfterStep(step);
        if (step == zorvik::Step::kFrame) {
          Show(machine);
          if (!options_.save_state.empty() && machine.FramesPresented() == options_.save_at_frame) {
            std::string error;
            if (!player.SaveFile(options_.save_state, &error))
              std::fprintf(stderr, "zorvik: %s: %s\n", options_.save_state.c_str(), error.c_str());
          }
          Capture(machine);
          if (options_.frame_limit != 0 && machine.FramesPresented() >= options_.frame_limit) {
            machine.Stop();
            break;
          }
        }
        if (step == zorvik::Step::kBusy) pacer.StartOver();
        UpdateOverlay(machine);
        // Fast-forward without a set ratio: as fast as the computer allows.
        if (fast_forward_ && options_.ff_ratio <= 0) continue;
        // Events that come while waiting are handled as they come.
        for (auto wait = pacer.Remaining(); wait.count() > 0 && !closed_ && !jumped_ && !rewinding_;
             wait = pacer.Remaining()) {
          if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) Handle(event);
        }
      }
    }
    FinishGifFile(capture_, machine.Now());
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

  // A new frame from the machine: kept as shown (for screenshots) and put on screen, unless it
  // is what the window shows already (a game that stands still costs nothing to show).
  void Show(const zorvik::Machine& machine) {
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
  void UpdateOverlay(const zorvik::Machine& machine) {
    const auto now = Overlay::Clock::now();
    overlay_.SetPaused(paused_);
    overlay_.SetRecording(capture_.Recording());
    bool changed = overlay_.Visible(now) != overlay_drawn_ || overlay_.TakeConsoleChange();
    if (meter_.Update(frames_shown_, machine.Now(), now)) {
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
      Tell("Cannot write " + file);
    } else {
      Tell("Saved " + file);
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

  // The frame into the GIF ring and the recording; a recording that fails ends with a message.
  void Capture(const zorvik::Machine& machine) {
    capture_.AddFrame(machine.Frame(), machine.Now());
    if (const std::string error = capture_.TakeError(); !error.empty()) {
      std::fprintf(stderr, "zorvik: %s\n", error.c_str());
      Tell("GIF recording stopped: cannot write");
    }
  }

  // The last seconds, or a recording started or stopped, into a new file in the current folder.
  void SaveGif(Action action) {
    if (!machine_) return;
    std::string name, error;
    if (action == Action::kGifRecord && capture_.Recording()) {
      const std::string path = capture_.RecordingPath();
      if (capture_.StopRecording(machine_->Now(), &error)) {
        Tell("GIF saved: " + path);
        return;
      }
    } else if (action == Action::kGifLastSeconds && capture_.RingFrames() == 0) {
      error = "no frames shown yet";
    } else if (FILE* file = CreateCaptureFile("", "gif", &name, &error)) {
      if (action == Action::kGifRecord && capture_.StartRecording(file, name, &error)) {
        Tell("Recording GIF");
        return;
      }
      if (action == Action::kGifLastSeconds &&
          capture_.SaveRing(file, name, machine_->Now(), &error)) {
        Tell("GIF saved: " + name);
        return;
      }
    }
    std::fprintf(stderr, "zorvik: %s\n", error.c_str());
    Tell("GIF not saved: " + error);
  }

  // After a load or a rewind: the machine's frame is another and its clock went back.
  void Jumped() {
    jumped_ = true;
    meter_ = RateMeter{};
    if (machine_) Show(*machine_);
  }

  // One frame back while the rewind key is held; the message stays up while it lasts.
  void RewindStep(const zorvik::Machine& machine) {
    const auto now = Overlay::Clock::now();
    if (player_->RewindOneFrame()) {
      Jumped();
      if (now - rewind_told_ > std::chrono::milliseconds(500)) {
        rewind_told_ = now;
        Tell("Rewinding");
      }
    } else if (rewind_told_ != Overlay::Clock::time_point::max()) {
      rewind_told_ = Overlay::Clock::time_point::max();
      Tell("As far back as rewinding goes");
    }
    (void)machine;
  }

  // A message over the frame for a moment.
  void Tell(const std::string& text, Thumbnail picture = {}) {
    overlay_.ShowMessage(text, Overlay::Clock::now(), std::move(picture));
    Present();
  }

  // A player action: its key went down (or, for held actions, up again).
  void Act(PlayerAction action, bool down) {
    switch (action.action) {
      case Action::kFullScreen:
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      case Action::kScreenshot:
        Screenshot();
        break;
      case Action::kLoadState:
      case Action::kSaveState: {
        if (!player_ || !machine_) break;
        const bool load = action.action == Action::kLoadState;
        Notice notice = load ? player_->LoadSlot(action.slot) : player_->SaveSlot(action.slot);
        if (load && notice.text.starts_with("Loaded")) Jumped();
        Thumbnail picture;
        if (!notice.thumbnail.empty()) {
          picture = {zorvik::StateSummary::kThumbnailWidth, zorvik::StateSummary::kThumbnailHeight,
                     std::move(notice.thumbnail)};
        }
        Tell(notice.text, std::move(picture));
        break;
      }
      case Action::kRewind:
        rewinding_ = down;
        if (down) {
          rewind_told_ = {};
          Tell("Rewinding");
        }
        break;
      case Action::kPause:
        if (!player_) break;
        player_->SetPaused(!player_->Paused());
        paused_ = player_->Paused();
        overlay_.SetPaused(paused_);
        Present();
        break;
      case Action::kFrameAdvance:
        if (player_) player_->AdvanceFrame();
        break;
      case Action::kFastForward:
        fast_forward_ = down;
        break;
      case Action::kOverlay:
        overlay_.SetStatsShown(!overlay_.StatsShown());
        Present();
        break;
      case Action::kConsole:
        overlay_.SetConsoleShown(!overlay_.ConsoleShown());
        Present();
        break;
      case Action::kGifLastSeconds:
      case Action::kGifRecord:
        SaveGif(action.action);
        break;
    }
    (void)down;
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
  zorvik::Machine* machine_ = nullptr;
  PlayerControls* player_ = nullptr;
  bool rewinding_ = false;     // the rewind key is held
  bool fast_forward_ = false;  // the fast-forward key is held
  bool jumped_ = false;        // a load or a rewind since the last step
  Overlay::Clock::time_point rewind_told_{};
  std::vector<uint8_t> shown_;     // the machine's frame last shown, without the overlay
  std::vector<uint32_t> upright_;  // what the texture holds: the picture, upright, 0x00RRGGBB
  Overlay overlay_{options_.format};
  bool overlay_drawn_ = false;
  RateMeter meter_;
  GifCapture capture_{options_.format, true};
  uint64_t frames_shown_ = 0;
  // Set while the run is paused; the overlay shows a mark.
  bool paused_ = false;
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
