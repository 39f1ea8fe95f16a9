#include "platform/ads/AdCountdown.h"

#include <algorithm>
#include <cmath>

namespace tb {

AdCountdown::AdCountdown(double seconds) : remaining_(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0) {}

bool AdCountdown::advance(double dt) {
    if (!paused_ && std::isfinite(dt) && dt > 0.0) remaining_ = std::max(remaining_ - dt, 0.0);
    return finished();
}

int AdCountdown::shownSeconds() const {
    // A hair of rounding error must not show one second too many.
    return static_cast<int>(std::ceil(remaining_ - 1e-9));
}

} // namespace tb
