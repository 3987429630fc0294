/*
 * Loads the terminfo entry that TERM names just long enough to check a few capabilities, and
 * returns one line of explanation or nullopt.
 */
#include "platform/terminal_type.h"

#include <cstdlib>

#include <curses.h>
#include <term.h>

namespace korvanex {

namespace {

bool has_string(const char* capability) {
    const char* value = tigetstr(capability);
    // tigetstr gives (char*)-1 for a name that is no string capability and null for one the
    // terminal lacks.
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

constexpr int type_found = 1;
constexpr int type_unknown = 0;

}  // namespace

std::optional<std::string> terminal_type_problem(int descriptor) {
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set, so the terminal's type is not known";
    int status = 0;
    if (setupterm(name, descriptor, &status) != OK || status != type_found) {
        if (status == type_unknown) return "the terminal type " + quoted(name) + " (TERM) is not known";
        return "no terminal descriptions were found for the terminal type " + quoted(name);
    }
    // Asked before del_curterm, since the lookups read cur_term. Hardcopy (hc) and generic (gn)
    // types are refused even if they have cup.
    const bool usable = has_string("cup") && !tigetflag("hc") && !tigetflag("gn");
    del_curterm(cur_term);
    if (!usable) return "the terminal type " + quoted(name) + " cannot place the cursor on the screen";
    return std::nullopt;
}

}  // namespace korvanex
