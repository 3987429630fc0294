// A formula's text is what a person checks a result against, so it must say
// exactly what the arithmetic does: every text read back by a parser of its
// own, worked out in the order the text gives, agrees with the formula's
// arithmetic on many random values, and a text changed by hand does not.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formulas/calculation.h"
#include "formulas/catalogue.h"
#include "formulas/collision_energy.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "numbers/answer.h"

namespace korvanex::formulas {
namespace {

// The text's own reading: + and - below × and /, left to right; x^2 is one
// product; √( ) and brackets as written; a constant is the Real nearest to
// its digits.
class TextArithmetic {
public:
    TextArithmetic(std::string_view text, const std::map<std::string, Real, std::less<>>& symbols)
        : text_(text), symbols_(symbols) {}

    Real value() {
        const Real result = sum();
        if (at_ != text_.size()) throw std::invalid_argument("text left over: " + std::string(text_.substr(at_)));
        return result;
    }

private:
    Real sum() {
        Real value = product();
        for (;;) {
            if (take(" + ")) value = (value + product()).at({});
            else if (take(" - ")) value = (value - product()).at({});
            else return value;
        }
    }

    Real product() {
        Real value = power();
        for (;;) {
            if (take(" × ")) value = (value * power()).at({});
            else if (take(" / ")) value = (value / power()).at({});
            else return value;
        }
    }

    Real power() {
        const Real base = atom();
        return take("^2") ? (base * base).at({}) : base;
    }

    Real atom() {
        if (take("√(")) return bracketed([this] { return korvanex::square_root(sum()).at({}); });
        if (take("(")) return bracketed([this] { return sum(); });
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '.'))
            ++at_;
        const std::string_view word = text_.substr(start, at_ - start);
        if (word.empty()) throw std::invalid_argument("nothing to read at: " + std::string(text_.substr(start)));
        if (const auto symbol = symbols_.find(word); symbol != symbols_.end()) return symbol->second;
        if (const auto number = convert_number_answer(word, {})) return *number;
        throw std::invalid_argument("unknown word " + std::string(word));
    }

    template <class Inside>
    Real bracketed(Inside inside) {
        const Real value = inside();
        if (!take(")")) throw std::invalid_argument("a bracket left open");
        return value;
    }

    bool take(std::string_view token) {
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }

    std::string_view text_;
    const std::map<std::string, Real, std::less<>>& symbols_;
    std::size_t at_ = 0;
};

// A run-time error counts as an outcome; so does no result.
struct Outcome {
    std::optional<Real> value;
    std::optional<ErrorCode> error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class Work>
Outcome outcome_of(Work work) {
    try {
        return {work(), std::nullopt};
    } catch (const RuntimeError& error) {
        return {std::nullopt, error.code()};
    }
}

// The number of random cases, in [-1000, 1000] with many small ones, on
// which `text` and the formula's arithmetic disagree.
int disagreements(const Formula& formula, std::string_view text) {
    std::mt19937 random(20261225);
    std::uniform_real_distribution<double> magnitude(-3, 3);
    std::bernoulli_distribution negative(0.25);
    int count = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<Real> inputs;
        std::map<std::string, Real, std::less<>> symbols;
        for (const Symbol& symbol : formula.inputs()) {
            const double value = std::pow(10.0, magnitude(random)) * (negative(random) ? -1 : 1);
            inputs.push_back(Real::rounded(value).at({}));
            symbols.emplace(symbol.name, inputs.back());
        }
        RealArithmetic arithmetic;
        const Outcome by_formula = outcome_of([&] { return formula.evaluate(arithmetic, std::span<const Real>(inputs)); });
        // A zero guard has no text: those cases have nothing to compare.
        if (!by_formula.value && !by_formula.error) continue;
        const Outcome by_text = outcome_of([&]() -> std::optional<Real> {
            return TextArithmetic(text.substr(text.find(" = ") + 3), symbols).value();
        });
        if (by_text != by_formula) ++count;
    }
    return count;
}

TEST(FormulaText, EveryTextReadsBackToItsArithmetic) {
    for (const Formula* formula : every_formula()) {
        EXPECT_EQ(disagreements(*formula, formula->text()), 0) << formula->text();
    }
}

// Texts as a hand might have written them beside the arithmetic.
TEST(FormulaText, ATextChangedByHandIsCaught) {
    EXPECT_GT(disagreements(skid_speed_formula(), "S = √(D × f) × 5.4"), 0);
    EXPECT_GT(disagreements(drag_factor_formula(), "f = S^2 / D × 30"), 0);
    EXPECT_GT(disagreements(fall_formula(), "S = D / √(G × D + V) × 2.74"), 0);
    EXPECT_GT(disagreements(skid_energy_formula(), "EK = ELF + (ERF + ERR) + ELR"), 0);
}

TEST(FormulaText, TheRecordWritesTheTextTheLegendAndTheValuesPutIn) {
    const Formula& fall = fall_formula();
    EXPECT_EQ(fall.text(), "S = D / √(G × D - V) × 2.74");
    EXPECT_EQ(fall.legend(),
              "S = speed of the car (M.P.H.), D = horizontal distance from POI to POR (FEET), "
              "V = vertical distance (FEET), G = grade of the road as a decimal fraction (.05 for 5 %)");
    const std::vector<Real> inputs = {60_r, -8_r, -0.05_r};
    EXPECT_EQ(fall.with_values(inputs, 73.52191162109375_r), "S = 60 / √((-.05) × 60 - (-8)) × 2.74 = 73.52191 M.P.H.");
    EXPECT_EQ(drag_factor_formula().with_values(std::vector<Real>{30_r, 40_r}, 0.75_r), "f = 30^2 / (40 × 30) = .75");
}

// The operations of one formula, and of one unit, never share a fault
// address, except the running sums of the combined speed, which are one
// formula written for 2, 3 and 4 speeds.
TEST(FormulaText, NoTwoFormulasOfAUnitShareAnAddress) {
    std::map<std::pair<int, int>, const Formula*> owner;
    for (const Formula* formula : every_formula()) {
        for (int place = formula->first_place(); place <= formula->last_place(); ++place) {
            const auto [known, added] = owner.emplace(std::pair{formula->unit(), place}, formula);
            const bool same_running_sum = known->second->result().meaning == formula->result().meaning &&
                                          known->second->first_place() == formula->first_place();
            EXPECT_TRUE(added || same_running_sum) << formula->text() << " and " << known->second->text();
        }
    }
}

}  // namespace
}  // namespace korvanex::formulas
