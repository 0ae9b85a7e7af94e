#pragma once

#include <optional>

// What the machine's power management allows, from logind on the system bus.
struct TPowerAbilities {
    bool Hibernate = false;
    bool Suspend = false;
};

// None when logind cannot be reached (then the program keeps both power items).
std::optional<TPowerAbilities> QueryPowerAbilities();

// The program's right to power the machine down: once enabled, logind may ask the user to
// authorise the requests below instead of refusing them.
void EnableShutdownPrivilege();

enum class TPowerRequest { PowerOff, Hibernate, Suspend };

// Asks logind to act; its answer is not examined. A power-off waits until logind has answered,
// because the program ends right after it; hibernation and suspension return at once, so the
// window stays responsive while logind asks for authorisation.
void RequestPower(TPowerRequest request);
