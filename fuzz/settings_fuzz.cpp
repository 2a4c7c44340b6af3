// Settings values: key path, value name and value (split at the first two zero bytes) written to
// an in-memory store and read back, as a program's persistent strings; the store's text folding
// and key paths, and the UTF-8 conversions of `zorvik settings`.
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "resources/cp1252.h"
#include "shell/settings_store.h"

namespace {

std::string_view Field(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

int FuzzSettings(const uint8_t* data, size_t size) {
  static const std::unique_ptr<shell::SettingsStore> store =
      shell::SettingsStore::Open(":memory:", nullptr);
  FUZZ_CHECK(store != nullptr);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view key = Field(rest), name = Field(rest), value = rest;

  if (store->Write(key, name, value)) {
    const auto read = store->Read(key, name);
    FUZZ_CHECK(read && *read == value);
    store->List();
    store->Delete(key, name);
  }
  shell::NormaliseKeyPath(key);
  res::FoldCp1252(value);
  res::Utf8ToCp1252(res::Cp1252ToUtf8(value));
  res::Utf8ToCp1252(value);
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(settings, FuzzSettings)
