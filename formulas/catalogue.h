#pragma once
// Every formula and every calculation of the program, for what looks at all
// of them at once: the check that no two operations share a fault address,
// the test that each text reads back to its arithmetic, and the command
// line's calculations (`korvanex calc skid-speed ...`), each of which joins
// the screens' calculations of one or two menu items and chains them the way
// the screens do.

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "formulas/calculation.h"
#include "formulas/formula.h"

namespace korvanex::formulas {

const std::vector<const Formula*>& every_formula();

// A calculation as the command line and the worksheet name it. Some have
// variants: a chained input (the drag factor, or a test skid that gives
// it), speeds that may be left out, or the kind of collision.
struct CalculationVariant {
    const Calculation* calculation;
    // For a calculation chosen by a yes/no input: the answer that picks this
    // variant.
    std::optional<bool> choice;
};

struct CommandCalculation {
    // Made in one place out of line, so that the catalogue's entries cost
    // little code each.
    CommandCalculation(std::string_view command_name, std::initializer_list<int> menu_items,
                       std::initializer_list<CalculationVariant> its_variants,
                       std::optional<std::string_view> choice_input = std::nullopt, bool default_choice = false);

    std::string_view name;  // "skid-speed"
    std::vector<int> items;  // the menu items it comes from
    std::vector<CalculationVariant> variants;
    // A yes/no input that picks the variant, with the answer taken when it
    // is not given: "rear-or-side", no.
    std::optional<std::string_view> choice;
    bool choice_default = false;
};

const std::vector<CommandCalculation>& command_calculations();
const CommandCalculation* command_calculation(std::string_view name);

}  // namespace korvanex::formulas
