#pragma once

#include <optional>

// What the machine's power management allows, from logind on the system bus.
struct TPowerAbilities {
    bool Hibernate = false;
    bool Suspend = false;
};

// None when logind cannot be reached (then the program keeps both power items).
std::optional<TPowerAbilities> QueryPowerAbilities();
