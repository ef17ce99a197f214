// The twelve booster values of a ship: what each one is, and the range the
// loader reads back (a value is stored as the single of the whole number and
// read as that single rounded, which must not be negative or beyond 32 bits).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ships/ship_record.h"

namespace zkv {

// What each booster value is, in the order of BoosterValues.
inline constexpr std::array<const char*, kBoosterValueCount> kBoosterValueNames = {
    "Accell. Standard Drive, booster deactivated",
    "Accell. Aftb./Booster, booster activated",
    "Pitch, booster activated",
    "Yaw, booster activated",
    "Roll, booster activated",
    "YPR rate of change, booster activated",
    "Pitch, booster deactivated",
    "Yaw, booster deactivated",
    "Roll, booster deactivated",
    "YPR rate of change, booster deactivated",
    "Speed, booster activated",
    "Booster fuel, booster activated"};

// The largest whole number whose single still reads back within 32 bits.
std::int32_t MaxBoosterValue();

// Names the first value the loader would not read back ("The booster value
// ... is -5; ..."); empty when every value reads back.
std::string BoosterValuesFault(const std::array<std::int32_t, kBoosterValueCount>& values);

}  // namespace zkv
