#pragma once
// The running time of one advert clip: counts down in real (unscaled) seconds, holds while the app
// is paused, and shows whole seconds rounded up ("15" until a full second has gone).
namespace tb {

class AdCountdown {
public:
    explicit AdCountdown(double seconds = 0.0);

    // Advances by `dt` seconds unless paused; true once the end is reached.
    bool advance(double dt);
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    double remaining() const { return remaining_; }
    int shownSeconds() const;
    bool finished() const { return remaining_ <= 0.0; }

private:
    double remaining_;
    bool paused_ = false;
};

} // namespace tb
