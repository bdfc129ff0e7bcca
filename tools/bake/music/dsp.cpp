/*
 * Fills the sine table that TableSine interpolates, and derives filter coefficients already
 * divided by a0, as Biquad::Run expects.
 */
#include "music/dsp.h"

#include <cmath>

namespace bake {
namespace music {

SineTable::SineTable() {
    // The inclusive bound fills one extra entry, so TableSine can read index + 1 at index 4095.
    for (int i = 0; i <= kSize; ++i) values[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSize));
}

Biquad Biquad::HighPass(double hz, double q) {
    double w0 = 2.0 * kPi * hz / kRate, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    double a0 = 1.0 + alpha;
    Biquad f;
    // b0 + b1 + b2 is zero, which removes DC.
    f.b0 = (1.0 + c) / 2.0 / a0;
    f.b1 = -(1.0 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::LowPass(double hz, double q) {
    double w0 = 2.0 * kPi * hz / kRate, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    double a0 = 1.0 + alpha;
    Biquad f;
    // The b terms sum to 1 + a1 + a2, so DC keeps unity gain.
    f.b0 = (1.0 - c) / 2.0 / a0;
    f.b1 = (1.0 - c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

}  // namespace music
}  // namespace bake
