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

// Lets a user inspect and change stored program settings from the command line. Setup binds the
// options of its subcommands to one shared Arguments object, which works because
// require_subcommand(1) lets just one of them run. Handlers that take texts convert them to
// Windows-1252 first, then open the store, then act, so unusable text is refused before the
// database is opened. Failures print to standard error and leave a number in status, which the
// wrapper made in Setup copies to the command context.
struct Arguments {
  std::string store_path;
  std::string key;
  std::string name;
  std::string value;
  bool name_given = false;
  int status = 0;
};

// The text in Windows-1252, or a message and status 2.
std::optional<std::string> Encode(Arguments& a, const std::string& utf8, const char* what) {
  auto text = res::Utf8ToCp1252(utf8);
  if (!text) {
    std::cerr << "zorvik settings: the " << what << " \"" << utf8
              << "\" has characters that Windows-1252 cannot hold\n";
    a.status = 2;
  }
  return text;
}

// Returns null after printing the reason and setting status 1, so a caller only has to return.
std::unique_ptr<SettingsStore> OpenStore(Arguments& a) {
  std::string error;
  const std::string path = a.store_path.empty() ? SettingsStore::DefaultPath() : a.store_path;
  auto store = SettingsStore::Open(path, &error);
  if (!store) {
    std::cerr << "zorvik settings: " << error << "\n";
    a.status = 1;
  }
  return store;
}

void List(Arguments& a) {
  auto store = OpenStore(a);
  if (!store) return;
  for (const auto& entry : store->List()) {
    std::cout << res::Cp1252ToUtf8(entry.key) << '\t' << res::Cp1252ToUtf8(entry.name) << '\t'
              << res::Cp1252ToUtf8(entry.value) << '\n';
  }
}

void Get(Arguments& a) {
  const auto key = Encode(a, a.key, "key");
  // The name is converted only if the key was, so a bad key gives one message and testing name
  // alone covers both.
  const auto name = key ? Encode(a, a.name, "name") : std::nullopt;
  if (!name) return;
  auto store = OpenStore(a);
  if (!store) return;
  // A stored empty text still counts as found: it prints a blank line and keeps status 0.
  if (const auto value = store->Read(*key, *name)) {
    std::cout << res::Cp1252ToUtf8(*value) << '\n';
  } else {
    std::cerr << "zorvik settings: no value \"" << a.name << "\" under \"" << a.key << "\"\n";
    a.status = 1;
  }
}

void Set(Arguments& a) {
  const auto key = Encode(a, a.key, "key");
  const auto name = key ? Encode(a, a.name, "name") : std::nullopt;
  const auto value = name ? Encode(a, a.value, "value") : std::nullopt;
  if (!value) return;
  auto store = OpenStore(a);
  if (!store) return;
  if (!store->Write(*key, *name, *value)) {
    std::cerr << "zorvik settings: " << store->LastError() << "\n";
    a.status = 1;
  }
}

void Delete(Arguments& a) {
  const auto key = Encode(a, a.key, "key");
  if (!key) return;
  // Left without a value, name asks the store to remove the whole key. name_given decides this,
  // not an empty test, so a name given as empty text is not taken for a missing one.
  std::optional<std::string> name;
  if (a.name_given) {
    name = Encode(a, a.name, "name");
    if (!name) return;
  }
  auto store = OpenStore(a);
  if (!store) return;
  if (!store->Delete(*key, name)) {
    std::cerr << "zorvik settings: nothing to delete under \"" << a.key << "\"\n";
    a.status = 1;
  }
}

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("settings", "Look at and edit the values programs keep");
  cmd->require_subcommand(1);
  auto& args = context.Keep<Arguments>();
  // Turns a handler into a callback. The inner lambda copies command, because that parameter is
  // gone once run returns, but refers to args and context, which must outlive Setup.
  const auto run = [&args, &context](void (*command)(Arguments&)) {
    return [&args, &context, command] {
      command(args);
      context.status = args.status;
    };
  };
  cmd->add_option("--settings", args.store_path,
                  "Settings database (default: " + SettingsStore::DefaultPath() + ")");
  cmd->add_subcommand("list", "Print every value: KEY<TAB>NAME<TAB>VALUE")->callback(run(List));
  auto* get = cmd->add_subcommand("get", "Print one value");
  get->add_option("key", args.key, "Key path, components separated by backslashes")->required();
  get->add_option("name", args.name, "Value name")->required();
  get->callback(run(Get));
  auto* set = cmd->add_subcommand("set", "Store one value");
  set->add_option("key", args.key, "Key path")->required();
  set->add_option("name", args.name, "Value name")->required();
  set->add_option("value", args.value, "Value text")->required();
  set->callback(run(Set));
  auto* remove = cmd->add_subcommand("delete", "Remove one value, or a whole key with its subkeys");
  remove->add_option("key", args.key, "Key path")->required();
  remove->add_option("name", args.name, "Value name; without it the whole key goes")
      ->each([&args](const std::string&) { args.name_given = true; });
  remove->callback(run(Delete));
}

const CommandRegistration registration(10, Setup);

}  // namespace
}  // namespace shell
