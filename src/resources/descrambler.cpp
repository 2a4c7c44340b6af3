// Descrambling (and so scrambling) an entry's bytes.
#include "resources/descrambler.h"

namespace res {

int Descramble(uint8_t* out, const uint8_t* source, size_t length) {
  KeyStream keys;
  for (size_t i = 0; i < length; ++i)
    out[i] = source[i] ^ keys.Next();
  return length > 0 ? 1 : 0;
}

}  // namespace res
