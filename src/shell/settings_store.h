// The per-user settings store behind the system class's persistent strings: string values under
// backslash-separated key paths, kept in an SQLite database. Key paths and value names match
// without regard to case across all letters of Windows-1252; every write is one transaction, so
// a crash or a kill never loses or damages what was written before it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace shell {

struct SettingsEntry {
  std::string key;  // as first written, components joined by single backslashes
  std::string name;
  std::string value;
};

class SettingsStore {
 public:
  // Opens (creating it and its folder if needed) the database at path. Nothing and a message in
  // *error when it cannot be opened or is not a settings database.
  static std::unique_ptr<SettingsStore> Open(const std::string& path, std::string* error);
  // $XDG_DATA_HOME/zorvik/settings.db, or ~/.local/share/zorvik/settings.db.
  static std::string DefaultPath();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // All texts are Windows-1252. Nothing when the value does not exist or cannot be read.
  std::optional<std::string> Read(std::string_view key, std::string_view name);
  bool Write(std::string_view key, std::string_view name, std::string_view value);
  // Removes one value, or with no name every value of the key and of the keys below it. False
  // when nothing was there or the store failed.
  bool Delete(std::string_view key, std::optional<std::string_view> name);
  // Every value, ordered by key and name.
  std::vector<SettingsEntry> List();

  // The store's last failure, for diagnostics.
  std::string LastError() const;

 private:
  explicit SettingsStore(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// "a\\b\\" and "\\a\\b" name the same key "a\\b": empty components are dropped.
std::string NormaliseKeyPath(std::string_view key);

}  // namespace shell
