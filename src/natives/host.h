// The services that native classes reach the platform through. The shell gives one
// implementation per backend (a window, or headless for tests and automation).
#pragma once

#include <string_view>

namespace natives {

class Host {
 public:
  virtual ~Host() = default;
  // A modal message box with an OK button; returns when the user has closed it. The texts are
  // 8-bit Windows-1252 ("ANSI"). Called without the VM lock held.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
};

}  // namespace natives
