/*
 * Works out a speed from the energy spent in a collision, one formula at a time. The vehicle's
 * weight is shared out to the wheels, each wheel's skid gives an energy, and the four are added
 * up; the incline and the sideways push join them in the total, which is turned into a speed.
 * Formulas connect through shared symbols, one giving what the next takes. Each is built once, on
 * first use.
 */
#include "formulas/collision_energy.h"

#include <array>

namespace korvanex::formulas {

namespace {

// This unit's fault addresses are 000D:PPPP.
constexpr ErrorUnit at{0x000D};

constexpr Symbol w1 = {"W1", "weight of veh. #1", Unit::pounds};
constexpr Symbol w2 = {"W2", "weight of veh. #2", Unit::pounds};
constexpr Symbol f = {"f", "drag factor"};
constexpr Symbol wf = {"WF", "weight on a front wheel", Unit::pounds};
constexpr Symbol wr = {"WR", "weight on a rear wheel", Unit::pounds};
constexpr Symbol elf = {"ELF", "energy of the left front skid", Unit::foot_pounds};
constexpr Symbol erf = {"ERF", "energy of the right front skid", Unit::foot_pounds};
constexpr Symbol err = {"ERR", "energy of the right rear skid", Unit::foot_pounds};
constexpr Symbol elr = {"ELR", "energy of the left rear skid", Unit::foot_pounds};
constexpr Symbol ei = {"EI", "energy of the incline", Unit::foot_pounds};
constexpr Symbol es = {"ES", "energy of pushing veh. #2 sideways", Unit::foot_pounds};
constexpr Symbol ek = {"EK", "energy of the skids", Unit::foot_pounds};
constexpr Symbol et = {"ET", "total energy", Unit::foot_pounds};

// Multiplied from left to right, each product being rounded, so another order could change the
// last digits. A skid of 60 feet at drag 0.7 with 900 pounds on the wheel gives 42 and then 37800
// foot-pounds.
Term wheel_energy(Term skid, Term drag, Term share) { return skid * drag * share; }

}  // namespace

const Formula& front_wheel_weight_formula() {
    // Two front wheels at 0.3 and two rear ones at 0.2 make up the whole weight: 3000 pounds gives
    // 900, 900, 600 and 600.
    static const Formula formula{at(0x0001), wf, {w1}, [](Term W1) { return W1 * 0.3_r; }};
    return formula;
}

const Formula& rear_wheel_weight_formula() {
    static const Formula formula{at(0x0002), wr, {w1}, [](Term W1) { return W1 * 0.2_r; }};
    return formula;
}

const Formula& wheel_energy_formula(Wheel wheel) {
    // The wheel's enum value is the index, so this order must follow the enum's. The starting
    // addresses are two apart because each product has two multiplications; a third would need the
    // later addresses moved.
    static const std::array<Formula, 4> formulas = {{
        {at(0x0003), elf, {{"LF", "left front skid", Unit::feet}, f, wf}, wheel_energy},
        {at(0x0005), erf, {{"RF", "right front skid", Unit::feet}, f, wf}, wheel_energy},
        {at(0x0007), err, {{"RR", "right rear skid", Unit::feet}, f, wr}, wheel_energy},
        {at(0x0009), elr, {{"LR", "left rear skid", Unit::feet}, f, wr}, wheel_energy},
    }};
    return formulas[static_cast<std::size_t>(wheel)];
}

const Formula& incline_energy_formula() {
    // The formula itself only multiplies: the cut to 0 below 3 feet that the symbol mentions is
    // not made here.
    static const Formula formula{at(0x000B), ei, {{"I", "height of the incline (0 below 3)", Unit::feet}, w1},
                                 [](Term I, Term W1) { return I * W1; }};
    return formula;
}

const Formula& sideways_energy_formula() {
    // The weight here is that of vehicle #2, the one pushed, while the drag factor is the same
    // symbol as in the skids.
    static const Formula formula{at(0x000C), es, {{"P", "distance #2 moved sideways", Unit::feet}, w2, f},
                                 [](Term P, Term W2, Term drag) { return P * W2 * drag; }};
    return formula;
}

const Formula& skid_energy_formula() {
    static const Formula formula{at(0x000E), ek, {elf, erf, err, elr},
                                 [](Term ELF, Term ERF, Term ERR, Term ELR) { return ELF + ERF + ERR + ELR; }};
    return formula;
}

const Formula& total_energy_formula() {
    static const Formula formula{at(0x0011), et, {ek, es, ei}, [](Term EK, Term ES, Term EI) { return EK + ES + EI; }};
    return formula;
}

const Formula& energy_speed_formula() {
    // With 108000 foot-pounds and 3000 pounds the quotient is 36, its root 6 and the speed 33.
    static const Formula formula{at(0x0013), {"S", "speed of the suspect veh. (#1)", Unit::mph_abbreviated}, {et, w1},
                                 [](Term ET, Term W1) { return square_root(ET / W1) * 5.5_r; }};
    return formula;
}

const EnergySpeed& energy_speed() {
    static const EnergySpeed calculation;
    return calculation;
}

}  // namespace korvanex::formulas
