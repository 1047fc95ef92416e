// The names of the keys a key script can type.
#pragma once

#include <string>

#include "machine/keyboard.h"

namespace headless {

// Esc, Up, Down, Left, Right, PgUp, PgDn, Home, End, Enter, Space, Backspace, Tab, F1-F12,
// letters, digits, or a scan code in hex ("0x48"). False when the name is unknown.
bool KeyByName(const std::string& name, pc::Keystroke& key);

}  // namespace headless
