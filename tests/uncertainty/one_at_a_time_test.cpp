// The one-at-a-time chart: each uncertain input at the ends of its box, the
// others nominal, against the formulas worked out here step by step in the
// screens' arithmetic, and in the order of the width of each effect.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "uncertainty/reports/report_json.h"
#include "uncertainty/request/analysis.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;
using Inputs = std::vector<std::pair<std::string, std::string>>;

// A single calculation as a case of one step, its point worked out.
Ready prepared(const std::string& calculation, const Inputs& inputs) {
    auto ready = ready_for_methods(one_calculation(calculation, inputs), std::nullopt);
    if (auto* refusal = std::get_if<Refusal>(&ready)) ADD_FAILURE() << calc_message(*refusal);
    if (auto* failure = std::get_if<StepFailure>(&ready)) ADD_FAILURE() << failure->message;
    return std::get<Ready>(std::move(ready));
}

std::vector<InputValue> values_of(const Case& prepared) { return prepared.input_values(); }

// One operation of the screens' arithmetic, rounded once.
Real r(RealResult result) { return result.value().value(); }

Real curve_radius(Real chord, Real ordinate) {
    return r(r(r(r(chord * chord) * 0.125_r) / ordinate) + r(ordinate * 0.5_r));
}

TEST(OneAtATime, CurveRadiusAtTheEndsOfTheOrdinate) {
    const Ready ready = prepared("curve-radius", {{"chord", "100"}, {"ordinate", "40..60"}});
    const auto swings = one_at_a_time(ready.prepared);
    ASSERT_EQ(swings.size(), 1u);
    ASSERT_EQ(swings[0].size(), 1u);  // the chord is fixed
    const Swing& ordinate = swings[0][0];
    EXPECT_EQ(ordinate.input, 1u);
    EXPECT_EQ(ordinate.low, 40_r);
    EXPECT_EQ(ordinate.high, 60_r);
    EXPECT_EQ(ordinate.at_low, curve_radius(100_r, 40_r));   // 51.25
    EXPECT_EQ(ordinate.at_high, curve_radius(100_r, 60_r));  // 50.83333
    // Both ends lie above the least radius inside, 50 at 50: the chart shows
    // each input's ends, the range the whole box.
    EXPECT_GT(*ordinate.at_high, 50_r);
}

struct Energy {
    Real weight1, weight2, drag, left_front, right_front, right_rear, left_rear, sideways, incline;
};

// S = √(ET / W1) × 5.5, every energy worked out as its formula orders it.
Real energy_speed(const Energy& e) {
    const Real front = r(e.weight1 * 0.3_r);
    const Real rear = r(e.weight1 * 0.2_r);
    const auto skid = [](Real length, Real drag, Real weight) { return r(r(length * drag) * weight); };
    const Real incline = e.incline < 3_r ? Real() : e.incline;
    const Real skids = r(r(r(skid(e.left_front, e.drag, front) + skid(e.right_front, e.drag, front)) +
                           skid(e.right_rear, e.drag, rear)) +
                         skid(e.left_rear, e.drag, rear));
    const Real total = r(r(skids + r(r(e.sideways * e.weight2) * e.drag)) + r(incline * e.weight1));
    return r(r(square_root(r(total / e.weight1))) * 5.5_r);
}

TEST(OneAtATime, EnergySpeedWithEveryInputUncertainAgreesWithTheFormulasWidestFirst) {
    const Inputs inputs = {{"weight1", "3000..3400"}, {"weight2", "normal(2500,50)"}, {"drag", "uniform(.6,.75)"},
                           {"left-front", "20..24"},   {"right-front", "19..21"},       {"right-rear", "17..19"},
                           {"left-rear", "18..19"},    {"sideways", "triangular(4,5,7)"}, {"incline", "2..4"}};
    const Ready ready = prepared("energy-speed", inputs);
    const auto swings = one_at_a_time(ready.prepared);
    ASSERT_EQ(swings.size(), 1u);
    ASSERT_EQ(swings[0].size(), inputs.size());
    const std::vector<InputValue> values = values_of(ready.prepared);
    std::vector<Real> nominal;
    for (const InputValue& input : values) nominal.push_back(input.nominal);
    const auto direct = [](std::vector<Real> v) {
        return energy_speed({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    };
    double previous = INFINITY;
    for (const Swing& swing : swings[0]) {
        std::vector<Real> at = nominal;
        at[swing.input] = values[swing.input].low;
        EXPECT_EQ(swing.at_low, direct(at)) << inputs[swing.input].first;
        at[swing.input] = values[swing.input].high;
        EXPECT_EQ(swing.at_high, direct(at)) << inputs[swing.input].first;
        const double width = std::abs(swing.at_high->to_double() - swing.at_low->to_double());
        EXPECT_LE(width, previous) << inputs[swing.input].first;
        previous = width;
    }
    // A climb counts only from 3 ft: the incline's ends, 2 and 4 ft, give the widest effect.
    EXPECT_EQ(swings[0].front().input, 8u);

    // The JSON gives the same, in the same order.
    const Analysis analysis = analysis_before_monte_carlo(ready);
    const Json tornado = analysis_json(analysis)["results"]["speed"]["tornado"];
    ASSERT_EQ(tornado.size(), swings[0].size());
    for (std::size_t i = 0; i < tornado.size(); ++i) {
        const Swing& swing = swings[0][i];
        EXPECT_EQ(tornado[i]["input"], inputs[swing.input].first);
        EXPECT_EQ(tornado[i]["low"], swing.low.to_double());
        EXPECT_EQ(tornado[i]["high"], swing.high.to_double());
        EXPECT_EQ(tornado[i]["result_at_low"], swing.at_low->to_double());
        EXPECT_EQ(tornado[i]["result_at_high"], swing.at_high->to_double());
    }
}

TEST(OneAtATime, AnEndWithoutAResultComesFirstAsNull) {
    // A climb of 10 ft over 50 ft at a grade of .1 has no fall speed.
    const Ready ready = prepared("fall-speed", {{"distance", "49..51"}, {"height", "-10..10"}, {"grade", ".1"}});
    const Analysis analysis = analysis_before_monte_carlo(ready);
    const Json tornado = analysis_json(analysis)["results"]["speed"]["tornado"];
    ASSERT_EQ(tornado.size(), 2u);
    EXPECT_EQ(tornado[0]["input"], "height");
    EXPECT_TRUE(tornado[0]["result_at_high"].is_null());
    EXPECT_TRUE(tornado[0]["result_at_low"].is_number());
    EXPECT_EQ(tornado[1]["input"], "distance");
}

}  // namespace
}  // namespace korvanex::uncertainty
