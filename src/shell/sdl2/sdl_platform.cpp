// The SDL2 platform: a resizable window showing the frame at the largest integer scale that fits,
// centred, without smoothing; the mouse as the stylus through the same transform; keyboard and
// game controllers as the device's keys; SDL message boxes. F11 toggles full screen, F12 saves
// the frame on screen as a PNG file in the current folder.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include "graphics/process_screen.h"
#include "resources/cp1252.h"
#include "resources/png_encoder.h"
#include "shell/clock.h"
#include "shell/key_state.h"
#include "shell/paint_handoff.h"
#include "shell/platform.h"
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

class SdlPlatform final : public Platform {
 public:
  SdlPlatform(const WindowOptions& options, SdlKeyMap keys)
      : options_(options), keys_(std::move(keys)) {}

  bool Init(std::string* error) {
    // SIGINT and SIGTERM keep their default action and end the process at any moment: SDL's
    // handlers only queue a quit event, which a thread in a message box or a wait never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    EndForkedChildrenWithTheRun();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      *error = SdlError("cannot open a window");
      return false;
    }
    // SDL falls back to drivers that show nothing; without a display asked for them, that is no
    // window at all.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      SDL_Quit();
      *error = "cannot open a window: no display (is DISPLAY set?); --headless runs without one";
      return false;
    }
    if (driver == "x11") EndRunOnDisplayLoss();
    paint_event_ = SDL_RegisterEvents(2);
    quit_event_ = paint_event_ + 1;
    return paint_event_ != static_cast<uint32_t>(-1);
  }

  void ShowMessage(std::string_view caption, std::string_view text) override {
    const std::string c = res::Cp1252ToUtf8(caption), t = res::Cp1252ToUtf8(text);
    // Without an owner window, as the device shows them; stderr when no box can be shown.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr) != 0) {
      std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    }
  }

  Clock& GetClock() override { return clock_; }

  bool CreateWindow(const std::string& title, std::string* error) override {
    window_thread_ = std::this_thread::get_id();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWidth * options_.scale, kHeight * options_.scale, flags);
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
    const ScreenFormat screen = options_.screen;
    const Uint32 format = screen.format_flags == 0x40   ? SDL_PIXELFORMAT_RGB555
                          : screen.format_flags == 0x80 ? SDL_PIXELFORMAT_RGB565
                                                        : SDL_PIXELFORMAT_RGB888;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture_) {
      *error = SdlError("cannot make the frame's texture");
      return false;
    }
    shown_.assign(size_t{kWidth} * kHeight * (screen.bits_per_pixel / 8), 0);
    // Again, once SDL has set up its own handlers for the window.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") EndRunOnDisplayLoss();
    return true;
  }

  ScreenFormat QueryScreen() override { return options_.screen; }

  void ShowFrame(const void* frame, uint32_t first_row, uint32_t row_count) override {
    if (std::this_thread::get_id() == window_thread_) {
      Show({frame, first_row, row_count});
      return;
    }
    handoff_.HandOver({frame, first_row, row_count}, [this] {
      SDL_Event event{};
      event.type = paint_event_;
      SDL_PushEvent(&event);
    });
  }

  const void* LastShownFrame() override { return shown_any_ ? shown_.data() : nullptr; }

  bool GetMessage(WindowMessage& message) override {
    // The worker goes on after the pacing step that followed its frame.
    if (painted_) {
      painted_ = false;
      handoff_.Done();
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
      message = {};
      return true;  // an error result counts as a message
    }
    if (event.type == quit_event_) return false;
    message = Translate(event);
    return true;
  }

  void DefaultWindowProc(const WindowMessage& message) override {
    if (message.kind != WindowMessage::Kind::kPaint) return;
    Show(handoff_.Pending());
    painted_ = true;
  }

  void PostQuit() override {
    SDL_Event event{};
    event.type = quit_event_;
    SDL_PushEvent(&event);
  }

  void Close() override {
    for (auto* controller : controllers_)
      SDL_GameControllerClose(controller);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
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

  void Show(const PaintRequest& request) {
    std::memcpy(shown_.data(), request.frame, shown_.size());
    shown_any_ = true;
    first_row_ = request.first_row;
    row_count_ = request.row_count;
    SDL_UpdateTexture(texture_, nullptr, shown_.data(),
                      kWidth * (options_.screen.bits_per_pixel / 8));
    Render();
  }

  void Render() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Placement p = Place(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (shown_any_) {
      // Row 0 of the texture is the bottom line of the picture: flipped, it stands upright.
      // Shown rows count from the top of the picture.
      const auto first = static_cast<int>(first_row_), count = static_cast<int>(row_count_);
      const SDL_Rect source{0, kHeight - first - count, kWidth, count};
      const SDL_Rect target{p.x, p.y + first * p.scale, kWidth * p.scale, count * p.scale};
      SDL_RenderCopyEx(renderer_, texture_, &source, &target, 0, nullptr, SDL_FLIP_VERTICAL);
    }
    SDL_RenderPresent(renderer_);
  }

  // A window position as a frame position, packed for the stylus; left of or above the picture
  // counts as its first column or row.
  uint32_t StylusPosition(int window_x, int window_y) const {
    int width = 0, height = 0, out_width = 0, out_height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
    // Mouse positions are in window units, the picture in output pixels (they differ on HiDPI).
    const int x = width > 0 ? window_x * out_width / width : window_x;
    const int y = height > 0 ? window_y * out_height / height : window_y;
    const Placement p = Place(out_width, out_height);
    auto frame = [&](int v, int offset) {
      const int d = v - offset;
      return std::clamp(d >= 0 ? d / p.scale : -1, 0, 0xFFFF);
    };
    return static_cast<uint32_t>(frame(x, p.x)) | static_cast<uint32_t>(frame(y, p.y)) << 16;
  }

  void Screenshot() {
    if (!shown_any_) return;
    char name[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(name, sizeof name, "zorvik-%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string file = std::string(name) + "-" + std::to_string(++screenshots_) + ".png";
    if (!res::WriteFramePng(file, gfx::ProcessScreen().Format(), shown_.data())) {
      std::fprintf(stderr, "zorvik: cannot write %s\n", file.c_str());
    }
  }

  void Key(SDL_Keycode key, bool down) {
    const auto it = keys_.find(key);
    if (it == keys_.end()) return;
    if (down) {
      PressKey(it->second);
    } else {
      ReleaseKey(it->second);
    }
  }

  // A stick axis as two opposite direction keys.
  void Stick(int16_t value, const char* negative, const char* positive, int& state) {
    const int now = value < -kStickThreshold ? -1 : value > kStickThreshold ? 1 : 0;
    if (now == state) return;
    if (state != 0) ReleaseKey(ControlKeyCode(state < 0 ? negative : positive));
    if (now != 0) PressKey(ControlKeyCode(now < 0 ? negative : positive));
    state = now;
  }

  WindowMessage Translate(const SDL_Event& event) {
    using Kind = WindowMessage::Kind;
    if (event.type == paint_event_) return {Kind::kPaint, 0};
    switch (event.type) {
      case SDL_QUIT:
        return {Kind::kClose, 0};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return {Kind::kClose, 0};
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            return {Kind::kSetFocus, 0};
          case SDL_WINDOWEVENT_FOCUS_LOST:
            return {Kind::kKillFocus, 0};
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
        return {event.type == SDL_MOUSEBUTTONDOWN ? Kind::kStylusDown : Kind::kStylusUp,
                StylusPosition(event.button.x, event.button.y)};
      }
      case SDL_MOUSEMOTION:
        return {Kind::kStylusMove, StylusPosition(event.motion.x, event.motion.y)};
      case SDL_KEYDOWN:
        if (event.key.repeat) break;
        if (event.key.keysym.sym == SDLK_F11) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (event.key.keysym.sym == SDLK_F12) {
          Screenshot();
        } else {
          Key(event.key.keysym.sym, true);
        }
        break;
      case SDL_KEYUP:
        Key(event.key.keysym.sym, false);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
          controllers_.push_back(c);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const uint16_t code = ControllerKeyCode(event.cbutton.button)) {
          if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            PressKey(code);
          } else {
            ReleaseKey(code);
          }
        }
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
    return {Kind::kOther, 0};
  }

  WindowOptions options_;
  SdlKeyMap keys_;
  RealClock clock_;
  std::thread::id window_thread_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t paint_event_ = 0;
  uint32_t quit_event_ = 0;
  PaintHandoff handoff_;
  bool painted_ = false;
  std::vector<uint8_t> shown_;
  bool shown_any_ = false;
  uint32_t first_row_ = 0;
  uint32_t row_count_ = kHeight;
  bool fullscreen_ = options_.fullscreen;
  int screenshots_ = 0;
  std::vector<SDL_GameController*> controllers_;
  int stick_x_ = 0, stick_y_ = 0;
};

bool CheckKeyMap(const std::string& mapping, std::string* error) {
  return BuildKeyMap(mapping, error).has_value();
}

std::unique_ptr<Platform> Create(const WindowOptions& options, std::string* error) {
  auto keys = BuildKeyMap(options.key_map, error);
  if (!keys) return nullptr;
  auto platform = std::make_unique<SdlPlatform>(options, std::move(*keys));
  if (!platform->Init(error)) return nullptr;
  return platform;
}

// The executable's window backend.
const struct Registration {
  Registration() { RegisterWindowBackend({CheckKeyMap, Create}); }
} registration;

}  // namespace
}  // namespace shell
