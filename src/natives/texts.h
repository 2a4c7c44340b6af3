// What the native classes that make texts share with the string buffer's.
#pragma once

#include <string_view>

#include "natives/native_table.h"

namespace natives {

// The row's receiver (its deepest argument word, a text) with the characters appended, as a new
// text that replaces all the row's argument words; the receiver stays as it was. The characters
// must not lie in the heap.
void AppendToReceiver(NativeCall& call, std::string_view appended);

}  // namespace natives
