#include "tools/batch.h"

#include <array>

#include "gamefile/numbers.h"

namespace zkv {

namespace {

constexpr BatchField kShipFields[] = {
    {"Speed, min", "Edit1"},
    {"Speed, std", "Edit2"},
    {"Speed, max", "Edit15"},
    {"Acceleration", "Edit4"},
    {"Afterburner speed", "Edit3"},
    {"Afterburner acceleration", "Edit6"},
    {"Afterburner fuel", "Edit26"},
    {"Y", "Edit7"},
    {"P", "Edit5"},
    {"R", "Edit8"},
    {"Y/P/R rate of change", "Edit25"},
    {"Hitpoints", "Edit27"},
    {"Armor, front", "Edit10"},
    {"Armor, right", "Edit11"},
    {"Armor, left", "Edit12"},
    {"Armor, rear", "Edit13"},
    {"Shields, front", "Edit17"},
    {"Shields, rear", "Edit16"},
    {"Shield recharge, min", "Edit20"},
    {"Shield recharge, std", "Edit21"},
    {"Shield recharge, max", "Edit22"},
    {"Gun energy", "Edit18"},
    {"Gun recharge, min", "Edit19"},
    {"Gun recharge, std", "Edit23"},
    {"Gun recharge, max", "Edit24"},
    {"Decoys", "Edit14"},
    {"Mass", "Edit29"},
};

constexpr BatchField kGunFields[] = {
    {"Speed", "Edit30"},  {"Range", "Edit31"},  {"Refire delay", "Edit34"},
    {"Energy", "Edit32"}, {"Damage", "Edit33"},
};

constexpr BatchField kMissileFields[] = {
    {"Lock time", "Edit42"},
    {"Speed", "Edit37"},
    {"Duration", "Edit38"},
    {"Range", "Edit39"},
    {"Y", "Edit36"},
    {"P", "Edit35"},
    {"Spin rate", "Edit46"},
    {"Acceleration", "Edit40"},
    {"Refire delay", "Edit43"},
    {"Damage", "Edit41"},
    {"Spoof probability", "Edit47"},
};

constexpr std::array<BatchKindInfo, 3> kKinds = {{
    {BatchKind::kShips, "Ships", "ComboBox1", "Button2", kShipFields},
    {BatchKind::kGuns, "Guns", "ComboBox4", "Button7", kGunFields},
    {BatchKind::kMissiles, "Missiles", "ComboBox5", "Button8", kMissileFields},
}};

}  // namespace

std::span<const BatchKindInfo> BatchKinds() { return kKinds; }

const BatchKindInfo& BatchKindOf(BatchKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

std::int32_t ScaleByPercent(std::int32_t value, std::int32_t percent) {
  // Integer division truncates toward zero: 1098.9 becomes 1098, -3.5 becomes -3.
  return MultiplyChecked(value, percent) / 100;
}

std::int32_t ScaleTextByPercent(std::string_view value, std::string_view percent) {
  const std::int32_t v = StrToInt(value);
  const std::int32_t p = StrToInt(percent);
  return ScaleByPercent(v, p);
}

}  // namespace zkv
