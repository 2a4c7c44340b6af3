// The heap census: what is live in a heap, grouped by what it is, largest first, in about a
// dozen lines for a program's author.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace heap {

class CHeap;

// Names a class by its id; an empty answer leaves "class N". A symbols file can fill it in.
using ClassNamer = std::function<std::string(uint32_t class_id)>;

// The census text, each line ending in a line break. title opens the first line.
std::string Census(const CHeap& heap, std::string_view title, const ClassNamer& names = {});

// The one-line group label of a chunk kind and its detail, as the census prints it.
std::string GroupLabel(const CHeap& heap, uint32_t handle, const ClassNamer& names);

}  // namespace heap
