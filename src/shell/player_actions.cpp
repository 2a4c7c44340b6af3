// The action table's look-ups.
#include "shell/player_actions.h"

#include <cctype>
#include <iterator>

namespace shell {
namespace {

// The rows are in the enum's order, so an action's row is found by its number.
constexpr bool RowsFollowTheEnum() {
  for (size_t i = 0; i < std::size(kActionTable); ++i) {
    if (static_cast<size_t>(kActionTable[i].action) != i) return false;
  }
  return std::size(kActionTable) == static_cast<size_t>(Action::kScreenshot) + 1;
}
static_assert(RowsFollowTheEnum(), "kActionTable has one row per Action, in the enum's order");

// A slot action's key map name ends in "-N", N standing for the slot's number.
bool ForSlots(const ActionRow& row) {
  return row.key_name.ends_with("-N");
}

// The name without its N: "save-state-".
std::string_view SlotPrefix(const ActionRow& row) {
  return row.key_name.substr(0, row.key_name.size() - 1);
}

}  // namespace

const ActionRow& RowOf(Action action) {
  return kActionTable[static_cast<size_t>(action)];
}

bool IsHeld(Action action) {
  return RowOf(action).hold == Hold::kWhileHeld;
}

std::string ActionName(PlayerAction action) {
  const ActionRow& row = RowOf(action.action);
  if (!ForSlots(row)) return std::string(row.key_name);
  return std::string(SlotPrefix(row)) + std::to_string(action.slot);
}

std::optional<PlayerAction> ActionFromName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ActionRow& row : kActionTable) {
    if (row.key_name.empty()) continue;
    if (!ForSlots(row)) {
      if (row.key_name == lower) return PlayerAction{row.action};
      continue;
    }
    const std::string_view prefix = SlotPrefix(row);
    if (lower.size() == prefix.size() + 1 && lower.starts_with(prefix)) {
      const char digit = lower.back();
      if (digit < '1' || digit > '0' + kStateSlots) return std::nullopt;
      return PlayerAction{row.action, static_cast<uint8_t>(digit - '0')};
    }
  }
  return std::nullopt;
}

}  // namespace shell
