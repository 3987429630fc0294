#include "uncertainty/methods/sampling.h"

#include <array>
#include <cmath>
#include <utility>

#include "uncertainty/methods/vector_loops.h"

namespace korvanex::uncertainty {

namespace {

// Horner's rule, written out so that it is one straight line.
template <std::size_t N>
[[gnu::always_inline]] inline double polynomial(const std::array<double, N>& c, double x) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        double value = c[N - 1];
        ((value = value * x + c[N - 2 - I]), ...);
        return value;
    }(std::make_index_sequence<N - 1>{});
}

// ln 2 in two parts, the first with its low bits zero, so that k × it is
// exact for the k met here.
constexpr double ln2_high = 6.93147180369123816490e-01;
constexpr double ln2_low = 1.90821492927058770002e-10;

// The ziggurat: 128 layers of equal area V, the base running out to R.
constexpr std::size_t layers = 128;
constexpr double tail_start = 3.442619855899;       // R
constexpr double layer_area = 9.91256303526217e-3;  // V

struct Ziggurat {
    std::array<double, layers + 1> edge;   // x of each layer's right end, from the base up
    std::array<double, layers> inner;      // edge[i + 1] / edge[i]: a candidate below it is in the layer
};

const Ziggurat& ziggurat() {
    static const Ziggurat tables = [] {
        Ziggurat z{};
        double f = exponential(-0.5 * tail_start * tail_start);
        z.edge[0] = layer_area / f;
        z.edge[1] = tail_start;
        z.edge[layers] = 0;
        for (std::size_t i = 2; i < layers; ++i) {
            z.edge[i] = std::sqrt(-2 * logarithm(layer_area / z.edge[i - 1] + f));
            f = exponential(-0.5 * z.edge[i] * z.edge[i]);
        }
        for (std::size_t i = 0; i < layers; ++i) z.inner[i] = z.edge[i + 1] / z.edge[i];
        return z;
    }();
    return tables;
}

// A candidate in (-1, 1), exact: (2k + 1)/2^52 - 1 for the top 52 bits k.
double signed_unit(std::uint64_t bits) { return 2 * open_unit(bits) - 1; }
std::size_t layer_of(std::uint64_t bits) { return static_cast<std::size_t>(bits & (layers - 1)); }

// Beyond R, Marsaglia's way: x = log(U1)/R, y = log(U2) until -2y ≥ x².
double beyond_base(const RandomStream& stream, std::uint64_t& counter, bool negative) {
    for (;;) {
        const double x = logarithm(open_unit(stream.bits(counter++))) / tail_start;
        const double y = logarithm(open_unit(stream.bits(counter++)));
        if (-2 * y >= x * x) return negative ? x - tail_start : tail_start - x;
    }
}

}  // namespace

// x = m·2^e with m in [√½, √2), read off the bits, and log m = 2 atanh(s)
// with s = (m - 1)/(m + 1), |s| < 0.172, summed to binary64's precision.
double logarithm(double x) {
    const auto bits = __builtin_bit_cast(std::uint64_t, x);
    const double biased = static_cast<double>((bits >> 52) & 0x7FF);
    const double fraction = __builtin_bit_cast(double, (bits & 0x000FFFFFFFFFFFFFu) | 0x3FE0000000000000u);
    const bool low = fraction < 0.70710678118654752440;
    const double m = low ? fraction * 2 : fraction;
    const double e = biased - (low ? 1023.0 : 1022.0);
    const double s = (m - 1) / (m + 1);
    constexpr std::array<double, 13> series = {1.0,      1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                                               1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23, 1.0 / 25};
    return e * ln2_high + (2 * s * polynomial(series, s * s) + e * ln2_low);
}

// e^x = 2^k e^r with x = k ln 2 + r, |r| ≤ ln 2 / 2, and e^r summed to
// binary64's precision.
double exponential(double x) {
    const double k = std::floor(x / (ln2_high + ln2_low) + 0.5);
    const double r = (x - k * ln2_high) - k * ln2_low;
    constexpr std::array<double, 15> series = {
        1.0,          1.0,           1.0 / 2,        1.0 / 6,          1.0 / 24,          1.0 / 120,
        1.0 / 720,    1.0 / 5040,    1.0 / 40320,    1.0 / 362880,     1.0 / 3628800,     1.0 / 39916800,
        1.0 / 479001600, 1.0 / 6227020800, 1.0 / 87178291200};
    return std::ldexp(polynomial(series, r), static_cast<int>(k));
}

double standard_normal(const RandomStream& stream, std::uint64_t counter) {
    const Ziggurat& z = ziggurat();
    for (;;) {
        const std::uint64_t bits = stream.bits(counter++);
        const double u = signed_unit(bits);
        const std::size_t i = layer_of(bits);
        if (std::fabs(u) < z.inner[i]) return u * z.edge[i];
        if (i == 0) return beyond_base(stream, counter, u < 0);
        // In the wedge between the layer and the curve, or above the curve.
        const double x = u * z.edge[i];
        const double upper = exponential(-0.5 * (z.edge[i] * z.edge[i] - x * x));
        const double lower = exponential(-0.5 * (z.edge[i + 1] * z.edge[i + 1] - x * x));
        if (lower + open_unit(stream.bits(counter++)) * (upper - lower) < 1) return x;
    }
}

double drawn(const InputValue& input, const RandomStream& stream, std::uint64_t counter) {
    const double a = input.low.to_double();
    const double b = input.high.to_double();
    const double u = open_unit(stream.bits(counter));
    switch (input.spread) {
        case Spread::fixed: return input.nominal.to_double();
        case Spread::range:
        case Spread::uniform: return a + u * (b - a);
        case Spread::normal: return input.mean.to_double() + input.sd.to_double() * standard_normal(stream, counter);
        case Spread::triangular: {
            const double c = input.mode.to_double();
            if (a == b) return a;
            if (u < (c - a) / (b - a)) return a + std::sqrt(u * (b - a) * (c - a));
            return b - std::sqrt((1 - u) * (b - a) * (b - c));
        }
    }
    return input.nominal.to_double();
}

// The same as `drawn` lane by lane, in loops that run on whole vectors: a
// normal takes the ziggurat's first candidate where it stands in its layer,
// about 99 in 100, and the rest go the whole way.
KORVANEX_VECTOR_LOOPS void draw_block(const InputValue& input, const RandomStream& stream, std::uint64_t first_trial,
                                      std::size_t inputs, std::size_t index, double* values, std::size_t count) {
    const double a = input.low.to_double();
    const double b = input.high.to_double();
    const auto counter = [&](std::size_t lane) { return first_draw(first_trial + lane, inputs, index); };
    if (input.spread == Spread::fixed) {
        for (std::size_t i = 0; i < count; ++i) values[i] = input.nominal.to_double();
        return;
    }
    if (input.spread == Spread::normal) {
        const Ziggurat& z = ziggurat();
        const double mean = input.mean.to_double();
        const double sd = input.sd.to_double();
        constexpr std::size_t most = 256;
        std::array<std::uint64_t, most> bits{};
        const std::size_t lanes = std::min(count, most);
        for (std::size_t i = 0; i < lanes; ++i) bits[i] = stream.bits(counter(i));
        for (std::size_t i = 0; i < lanes; ++i) values[i] = mean + sd * (signed_unit(bits[i]) * z.edge[layer_of(bits[i])]);
        for (std::size_t i = 0; i < lanes; ++i)
            if (!(std::fabs(signed_unit(bits[i])) < z.inner[layer_of(bits[i])]))
                values[i] = mean + sd * standard_normal(stream, counter(i));
        for (std::size_t i = lanes; i < count; ++i) values[i] = drawn(input, stream, counter(i));
        return;
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = open_unit(stream.bits(counter(i)));
    if (input.spread == Spread::triangular) {
        // Both branches of the inverse for every lane, then the one that holds.
        const double c = input.mode.to_double();
        const double width = b - a;
        const double split = a == b ? 0 : (c - a) / width;
        for (std::size_t i = 0; i < count; ++i) {
            const double u = values[i];
            const double rising = a + std::sqrt(u * width * (c - a));
            const double falling = b - std::sqrt((1 - u) * width * (b - c));
            values[i] = a == b ? a : u < split ? rising : falling;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = a + values[i] * (b - a);
}

}  // namespace korvanex::uncertainty
