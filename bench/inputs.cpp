/*
 * Draws benchmark inputs from one random engine with a fixed seed. Magnitudes are spread evenly
 * over powers of ten, then become Real values or number texts. Each draw advances the shared
 * engine, so what a call returns depends on the calls before it.
 */
#include "bench/inputs.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace korvanex::bench {

namespace {

std::mt19937_64& engine() {
    static std::mt19937_64 generator(1987);
    return generator;
}

double log_uniform(double lowest_power, double highest_power) {
    std::uniform_real_distribution<double> power(lowest_power, highest_power);
    return std::pow(10.0, power(engine()));
}

std::vector<Real> reals_between(std::size_t count, double lowest_power, double highest_power, bool signed_values) {
    std::vector<Real> values;
    values.reserve(count);
    // A probability of zero never yields true, so unsigned requests keep every magnitude positive.
    std::bernoulli_distribution negative(signed_values ? 0.5 : 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double magnitude = log_uniform(lowest_power, highest_power);
        values.push_back(Real::rounded(negative(engine()) ? -magnitude : magnitude).at({}));
    }
    return values;
}

}  // namespace

std::vector<Real> varied_reals(std::size_t count) { return reals_between(count, -9, 12, true); }

std::vector<Real> moderate_reals(std::size_t count) { return reals_between(count, -3, 5, false); }

std::vector<std::string> answer_texts(std::size_t count) {
    std::vector<std::string> texts;
    texts.reserve(count);
    std::uniform_int_distribution<int> digits(2, 7);
    std::bernoulli_distribution with_exponent(0.1);
    for (std::size_t i = 0; i < count; ++i) {
        char text[32];
        // The form is drawn first, then the value, then the digit count; another order would give
        // different texts from the same seed.
        const bool exponent_form = with_exponent(engine());
        const double value = log_uniform(-2, 5);
        if (exponent_form) {
            // The E format counts digits after the point, so one is taken off: three digits turn
            // 123 into 1.23E+02.
            std::snprintf(text, sizeof text, "%.*E", digits(engine()) - 1, value);
        } else {
            std::snprintf(text, sizeof text, "%.*g", digits(engine()), value);
        }
        texts.emplace_back(text);
    }
    return texts;
}

}  // namespace korvanex::bench
