// The headless host: no window; every message box becomes one line on standard error,
// "[CAPTION] TEXT", and is answered at once.
#pragma once

#include "natives/host.h"

namespace shell {

class HeadlessHost : public natives::Host {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override;
};

}  // namespace shell
