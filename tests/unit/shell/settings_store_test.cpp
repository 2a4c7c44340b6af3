// The settings store: values across openings, keys and names that match without regard to case
// in every Windows-1252 letter, deleting, a file that is no settings database, and values that
// survive a writer killed in the middle of its work.
#include "shell/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/cp1252.h"

namespace {

using shell::SettingsStore;

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("zorvik-settings-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    path_ = (folder_ / "nested" / "settings.db").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<SettingsStore> Open() {
    std::string error;
    auto store = SettingsStore::Open(path_, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(SettingsStoreTest, ValuesLastAcrossOpenings) {
  Open()->Write("Software\\Game", "Score", "1234");
  auto store = Open();
  EXPECT_EQ(store->Read("Software\\Game", "Score"), "1234");
  EXPECT_EQ(store->Read("Software\\Game", "Missing"), std::nullopt);
  EXPECT_EQ(store->Read("Software\\Other", "Score"), std::nullopt);
  store->Write("Software\\Game", "Score", "99");
  EXPECT_EQ(store->Read("Software\\Game", "Score"), "99");
  ASSERT_EQ(store->List().size(), 1u);
}

TEST_F(SettingsStoreTest, KeysAndNamesMatchWithoutRegardToCase) {
  auto store = Open();
  // Written as the first column, read back as the second (texts in Windows-1252).
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"Game", "gAME"},
      {"\xC4pfel", "\xE4PFEL"},                  // Äpfel, äPFEL
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},  // Š Œ Ž Ÿ against š œ ž ÿ
      {"\xC0\xDE", "\xE0\xFE"},                  // À Þ against à þ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_TRUE(store->Write(c.written, c.written, "v"));
    EXPECT_EQ(store->Read(c.read, c.read), "v");
  }
  // Empty key path components do not count.
  store->Write("A\\B\\", "n", "path");
  EXPECT_EQ(store->Read("\\a\\\\b", "N"), "path");
  // Letters that have no case partner stay apart: × (0xD7) and ÷ (0xF7), ß (0xDF) and ÿ.
  store->Write("k", "\xD7", "times");
  EXPECT_EQ(store->Read("k", "\xF7"), std::nullopt);
  store->Write("k", "\xDF", "sharp s");
  EXPECT_EQ(store->Read("k", "\xFF"), std::nullopt);
  EXPECT_EQ(res::FoldCp1252("Zorvik \xC4\xD6\xDC"), "zorvik \xE4\xF6\xFC");
}

TEST_F(SettingsStoreTest, TextsKeepEveryByteOfTheCodePage) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  Open()->Write("k", "n", all);
  EXPECT_EQ(Open()->Read("k", "n"), all);
  EXPECT_EQ(res::Utf8ToCp1252(res::Cp1252ToUtf8(all)), all);
  EXPECT_EQ(res::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // the euro sign
  EXPECT_EQ(res::Utf8ToCp1252("\xE6\x97\xA5"), std::nullopt);
  EXPECT_EQ(res::Utf8ToCp1252("\xC3"), std::nullopt);
}

TEST_F(SettingsStoreTest, DeleteRemovesAValueOrAWholeKey) {
  auto store = Open();
  store->Write("Game", "a", "1");
  store->Write("Game", "b", "2");
  store->Write("Game\\Sub", "c", "3");
  store->Write("Gamer", "d", "4");
  EXPECT_TRUE(store->Delete("GAME", std::string_view("A")));
  EXPECT_FALSE(store->Delete("GAME", std::string_view("A")));
  EXPECT_EQ(store->Read("Game", "b"), "2");
  EXPECT_TRUE(store->Delete("game", std::nullopt));
  EXPECT_EQ(store->Read("Game", "b"), std::nullopt);
  EXPECT_EQ(store->Read("Game\\Sub", "c"), std::nullopt);
  EXPECT_EQ(store->Read("Gamer", "d"), "4");
}

TEST_F(SettingsStoreTest, AFileThatIsNoSettingsDatabaseIsRefused) {
  std::filesystem::create_directories(folder_);
  const std::string junk = (folder_ / "junk.db").string();
  std::ofstream(junk) << "this is not a database, only some text that is long enough to matter";
  std::string error;
  EXPECT_EQ(SettingsStore::Open(junk, &error), nullptr);
  EXPECT_NE(error.find(junk), std::string::npos);
  // Nor is a folder.
  EXPECT_EQ(SettingsStore::Open(folder_.string(), &error), nullptr);
}

// A child writes values one by one and reports each committed one through a pipe; it is killed
// at a random moment. Every reported value must then be there and the database intact.
TEST_F(SettingsStoreTest, ValuesSurviveAWriterKilledWhileItWrites) {
  Open();
  std::vector<int> committed;  // every value a writer reported as written
  int next = 0;
  for (int round = 0; round < 6; ++round) {
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(progress[0]);
      std::string error;
      auto store = SettingsStore::Open(path_, &error);
      for (int i = next;; ++i) {
        if (!store || !store->Write("Kill\\Test", "v" + std::to_string(i), std::to_string(i)))
          _exit(3);
        if (write(progress[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    close(progress[1]);
    usleep(static_cast<useconds_t>(20000 + 15000 * round));
    kill(child, SIGKILL);
    int value;
    while (read(progress[0], &value, sizeof value) == sizeof value)
      committed.push_back(value);
    close(progress[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

    auto store = Open();
    for (const int i : committed)
      ASSERT_EQ(store->Read("Kill\\Test", "v" + std::to_string(i)), std::to_string(i));
    next = committed.empty() ? 0 : committed.back() + 2;  // the one in flight may be there or not
  }
  ASSERT_GT(committed.size(), 6u) << "the writer never got a value written";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  std::string check;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0];
        return 0;
      },
      &check, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(check, "ok");
}

}  // namespace
