// Windows-1252, the 8-bit code page of hosted programs' texts: conversion to and from UTF-8 for
// the desktop (message boxes, the settings tool) and the case folding that makes setting keys
// match like the registry they stand in for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace res {

// Every byte has a character; the five bytes the code page leaves undefined stand for the C1
// controls of the same number, as the platform's own conversion does.
std::string Cp1252ToUtf8(std::string_view text);
// Latin-1, the 8-bit texts of programs built from Java: each byte is the character of its
// number, the bytes 0x80 to 0x9F the C1 controls.
std::string Latin1ToUtf8(std::string_view text);
// Nothing when the text holds a character that the code page lacks or is not valid UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view text);
// Folds every letter of the code page to lower case ('A' and 'a', 'Ä' and 'ä', 'Š' and 'š',
// 'Ÿ' and 'ÿ' fold alike); other bytes stay.
std::string FoldCp1252(std::string_view text);

}  // namespace res
