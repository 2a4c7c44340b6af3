// The settings store on SQLite. One table holds every value; the folded key path and value name
// (Windows-1252 lower case, folded here because SQLite's NOCASE knows only ASCII) form its
// primary key, while the texts as first written are kept beside them for listing.
#include "shell/settings_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "resources/cp1252.h"

namespace shell {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS setting ("
    " key_folded BLOB NOT NULL,"
    " name_folded BLOB NOT NULL,"
    " key TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " value TEXT NOT NULL,"
    " PRIMARY KEY (key_folded, name_folded)) WITHOUT ROWID";

// A prepared statement with its parameters bound as blobs or texts; finalised on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Blob(int index, std::string_view bytes) {
    ok_ = ok_ && sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& Text(int index, std::string_view text) {
    ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string Column(int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, index))) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// Texts stored by this program are converted from Windows-1252 and always convert back; a value
// that does not (edited by hand) reads as missing.
std::optional<std::string> FromStored(const std::string& utf8) {
  return res::Utf8ToCp1252(utf8);
}

}  // namespace

std::string NormaliseKeyPath(std::string_view key) {
  std::string out;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out += key.substr(start, end - start);
    }
    start = end + 1;
  }
  return out;
}

std::string SettingsStore::DefaultPath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return (base / "zorvik" / "settings.db").string();
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, std::string* error) {
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // FULL synchronisation makes each committed write durable; another process (the settings
  // tool, a second game) may hold the database for a moment.
  if (opened != SQLITE_OK || sqlite3_busy_timeout(db, 5000) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                   nullptr) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      Statement(db, "SELECT key, name, value FROM setting WHERE key_folded = ? LIMIT 0")
              .Blob(1, "")
              .Step() != SQLITE_DONE) {
    if (error) *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open the settings store");
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(db));
}

SettingsStore::~SettingsStore() {
  sqlite3_close(db_);
}

std::string SettingsStore::LastError() const {
  return sqlite3_errmsg(db_);
}

std::optional<std::string> SettingsStore::Read(std::string_view key, std::string_view name) {
  Statement select(db_, "SELECT value FROM setting WHERE key_folded = ? AND name_folded = ?");
  select.Blob(1, res::FoldCp1252(NormaliseKeyPath(key))).Blob(2, res::FoldCp1252(name));
  if (select.Step() != SQLITE_ROW) return std::nullopt;
  return FromStored(select.Column(0));
}

bool SettingsStore::Write(std::string_view key, std::string_view name, std::string_view value) {
  const std::string path = NormaliseKeyPath(key);
  // One statement is one transaction: the value is either all there or not at all.
  Statement upsert(db_,
                   "INSERT INTO setting (key_folded, name_folded, key, name, value)"
                   " VALUES (?, ?, ?, ?, ?)"
                   " ON CONFLICT (key_folded, name_folded) DO UPDATE SET value = excluded.value");
  upsert.Blob(1, res::FoldCp1252(path))
      .Blob(2, res::FoldCp1252(name))
      .Text(3, res::Cp1252ToUtf8(path))
      .Text(4, res::Cp1252ToUtf8(name))
      .Text(5, res::Cp1252ToUtf8(value));
  return upsert.Step() == SQLITE_DONE;
}

bool SettingsStore::Delete(std::string_view key, std::optional<std::string_view> name) {
  const std::string folded = res::FoldCp1252(NormaliseKeyPath(key));
  if (name) {
    Statement remove(db_, "DELETE FROM setting WHERE key_folded = ? AND name_folded = ?");
    if (remove.Blob(1, folded).Blob(2, res::FoldCp1252(*name)).Step() != SQLITE_DONE) return false;
  } else {
    Statement remove(db_,
                     "DELETE FROM setting WHERE key_folded = ?1"
                     " OR substr(key_folded, 1, length(?2)) = ?2");
    if (remove.Blob(1, folded).Blob(2, folded + '\\').Step() != SQLITE_DONE) return false;
  }
  return sqlite3_changes(db_) > 0;
}

std::vector<SettingsEntry> SettingsStore::List() {
  std::vector<SettingsEntry> entries;
  Statement select(db_, "SELECT key, name, value FROM setting ORDER BY key_folded, name_folded");
  while (select.Step() == SQLITE_ROW) {
    auto key = FromStored(select.Column(0));
    auto name = FromStored(select.Column(1));
    auto value = FromStored(select.Column(2));
    if (key && name && value) entries.push_back({*key, *name, *value});
  }
  return entries;
}

}  // namespace shell
