// `zorvik settings list|get|set|delete`: looks at and edits the values that programs keep in the
// settings store. Texts are shown and taken in UTF-8; list prints KEY<TAB>NAME<TAB>VALUE lines.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "resources/cp1252.h"
#include "shell/command.h"
#include "shell/settings_store.h"

namespace shell {
namespace {

struct Arguments {
  std::string store_path;
  std::string key;
  std::string name;
  std::string value;
  bool name_given = false;
};

Arguments& Args() {
  static Arguments args;
  return args;
}

// The text in Windows-1252, or a message and status 2.
std::optional<std::string> Encode(const std::string& utf8, const char* what) {
  auto text = res::Utf8ToCp1252(utf8);
  if (!text) {
    std::cerr << "zorvik settings: the " << what << " \"" << utf8
              << "\" has characters that Windows-1252 cannot hold\n";
    ExitStatus() = 2;
  }
  return text;
}

std::unique_ptr<SettingsStore> OpenStore() {
  std::string error;
  const std::string path =
      Args().store_path.empty() ? SettingsStore::DefaultPath() : Args().store_path;
  auto store = SettingsStore::Open(path, &error);
  if (!store) {
    std::cerr << "zorvik settings: " << error << "\n";
    ExitStatus() = 1;
  }
  return store;
}

void List() {
  auto store = OpenStore();
  if (!store) return;
  for (const auto& entry : store->List()) {
    std::cout << res::Cp1252ToUtf8(entry.key) << '\t' << res::Cp1252ToUtf8(entry.name) << '\t'
              << res::Cp1252ToUtf8(entry.value) << '\n';
  }
}

void Get() {
  const auto key = Encode(Args().key, "key");
  const auto name = key ? Encode(Args().name, "name") : std::nullopt;
  if (!name) return;
  auto store = OpenStore();
  if (!store) return;
  if (const auto value = store->Read(*key, *name)) {
    std::cout << res::Cp1252ToUtf8(*value) << '\n';
  } else {
    std::cerr << "zorvik settings: no value \"" << Args().name << "\" under \"" << Args().key
              << "\"\n";
    ExitStatus() = 1;
  }
}

void Set() {
  const auto key = Encode(Args().key, "key");
  const auto name = key ? Encode(Args().name, "name") : std::nullopt;
  const auto value = name ? Encode(Args().value, "value") : std::nullopt;
  if (!value) return;
  auto store = OpenStore();
  if (!store) return;
  if (!store->Write(*key, *name, *value)) {
    std::cerr << "zorvik settings: " << store->LastError() << "\n";
    ExitStatus() = 1;
  }
}

void Delete() {
  const auto key = Encode(Args().key, "key");
  if (!key) return;
  std::optional<std::string> name;
  if (Args().name_given) {
    name = Encode(Args().name, "name");
    if (!name) return;
  }
  auto store = OpenStore();
  if (!store) return;
  if (!store->Delete(*key, name)) {
    std::cerr << "zorvik settings: nothing to delete under \"" << Args().key << "\"\n";
    ExitStatus() = 1;
  }
}

void Setup(CLI::App& app) {
  auto* cmd = app.add_subcommand("settings", "Look at and edit the values programs keep");
  cmd->require_subcommand(1);
  cmd->add_option("--settings", Args().store_path,
                  "Settings database (default: " + SettingsStore::DefaultPath() + ")");
  cmd->add_subcommand("list", "Print every value: KEY<TAB>NAME<TAB>VALUE")->callback(List);
  auto* get = cmd->add_subcommand("get", "Print one value");
  get->add_option("key", Args().key, "Key path, components separated by backslashes")->required();
  get->add_option("name", Args().name, "Value name")->required();
  get->callback(Get);
  auto* set = cmd->add_subcommand("set", "Store one value");
  set->add_option("key", Args().key, "Key path")->required();
  set->add_option("name", Args().name, "Value name")->required();
  set->add_option("value", Args().value, "Value text")->required();
  set->callback(Set);
  auto* remove = cmd->add_subcommand("delete", "Remove one value, or a whole key with its subkeys");
  remove->add_option("key", Args().key, "Key path")->required();
  remove->add_option("name", Args().name, "Value name; without it the whole key goes")
      ->each([](const std::string&) { Args().name_given = true; });
  remove->callback(Delete);
}

const CommandRegistration registration(10, Setup);

}  // namespace
}  // namespace shell
