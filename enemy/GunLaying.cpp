#include "enemy/GunLaying.h"

#include <cmath>

namespace tb {

void GunLaying::Look::note(float degrees, float value) {
    // A look tries at most twenty depressions; a fuller list only stops remembering, each question
    // is then answered by a try of its own.
    if (count >= kMaxKnown) return;
    at[count] = degrees;
    lands[count] = value;
    ++count;
}

void GunLaying::Look::bracket(int& over, int& short_) const {
    over = short_ = -1;
    for (int i = 0; i < count; ++i) {
        if (lands[i] > distance) {
            if (over < 0 || at[i] > at[over]) over = i;
        } else if (short_ < 0 || at[i] < at[short_]) {
            short_ = i;
        }
    }
}

void GunLaying::finalStep(float target, float maxDepression, float& lo, float& hi) {
    lo = 0.0f;
    hi = maxDepression;
    for (int i = 0; i < kHalvings; ++i) {
        float mid = 0.5f * (lo + hi);
        (mid < target ? lo : hi) = mid;
    }
}

void GunLaying::remember(const Look& look, float maxDepression) {
    int over, short_;
    look.bracket(over, short_);
    haveHint_ = false;
    if (over < 0 || short_ < 0) return;
    float slope = (look.lands[short_] - look.lands[over]) / (look.at[short_] - look.at[over]);
    if (!(slope < 0.0f) || !std::isfinite(slope)) return;
    haveHint_ = true;
    hintMax_ = maxDepression;
    hintAt_ = look.at[short_];
    hintLands_ = look.lands[short_];
    hintSlope_ = slope;
}

} // namespace tb
