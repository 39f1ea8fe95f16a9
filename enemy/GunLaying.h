#pragma once
// The search for how far a crew lowers its gun so that a shell at the least force comes down at a
// near target. The rule: at rest when the shell at rest already lands short of the target, fully
// lowered when even that carries past it, else twelve halvings of the range of depressions.
//
// Each try moves the gun and places the muzzle through the tank's parts, so tries are dear. The
// landing distance shrinks as the gun is lowered (the gun rests well below the 45 degrees of the
// farthest throw), so a distance known at one depression already decides every depression on its
// one side. The search remembers what it has worked out in this look and asks again only what that
// leaves open; it starts by trying the two ends of the halving step where the answer of the last
// look, moved on by the change of distance since, should fall. The answer is the one of the plain
// rule, bit for bit; only the number of tries differs.
namespace tb {

class GunLaying {
public:
    static constexpr int kHalvings = 12;

    // The plain rule, trying `landsFromCentre(degrees)` (distance from the hull's centre at which
    // the shell lands with the gun lowered that far) where it goes.
    template <class Lands>
    static float plain(Lands&& landsFromCentre, float distance, float maxDepression) {
        if (landsFromCentre(0.0f) <= distance) return 0.0f;
        if (landsFromCentre(maxDepression) >= distance) return maxDepression;
        float lo = 0.0f, hi = maxDepression;
        for (int i = 0; i < kHalvings; ++i) {
            float mid = 0.5f * (lo + hi);
            (landsFromCentre(mid) > distance ? lo : hi) = mid;
        }
        return hi;
    }

    // The same answer as plain(), for a landing distance that never grows as the gun is lowered.
    template <class Lands>
    float lay(Lands&& landsFromCentre, float distance, float maxDepression) {
        Look look;
        look.distance = distance;
        auto ask = [&](float degrees) {
            float lands = landsFromCentre(degrees);
            look.note(degrees, lands);
            ++tries_;
            return lands;
        };
        if (haveHint_ && maxDepression == hintMax_) probeAround(ask, look, maxDepression);

        float answer;
        if (!look.beyond(0.0f, ask)) {
            answer = 0.0f;
        } else if (look.atLeast(maxDepression, ask)) {
            answer = maxDepression;
        } else {
            float lo = 0.0f, hi = maxDepression;
            for (int i = 0; i < kHalvings; ++i) {
                float mid = 0.5f * (lo + hi);
                (look.beyond(mid, ask) ? lo : hi) = mid;
            }
            answer = hi;
        }
        remember(look, maxDepression);
        return answer;
    }

    // Tries of the landing distance so far (for the benchmark and the tests).
    long tries() const { return tries_; }
    void forget() { haveHint_ = false; }

private:
    static constexpr int kMaxKnown = 2 * kHalvings + 8;
    static constexpr int kProbeRounds = 3;

    // The landing distances worked out in one look, and what they decide.
    struct Look {
        float distance = 0.0f;
        int count = 0;
        float at[kMaxKnown] = {};
        float lands[kMaxKnown] = {};

        void note(float degrees, float value);
        // Whether the shell lands beyond the target with the gun lowered `degrees`.
        template <class Ask>
        bool beyond(float degrees, Ask& ask) {
            for (int i = 0; i < count; ++i) {
                if (at[i] >= degrees && lands[i] > distance) return true;
                if (at[i] <= degrees && lands[i] <= distance) return false;
            }
            return ask(degrees) > distance;
        }
        // Whether it lands at the target or beyond.
        template <class Ask>
        bool atLeast(float degrees, Ask& ask) {
            for (int i = 0; i < count; ++i) {
                if (at[i] >= degrees && lands[i] >= distance) return true;
                if (at[i] <= degrees && lands[i] < distance) return false;
            }
            return ask(degrees) >= distance;
        }
        // The nearest worked-out depressions on each side of the target (-1 where none).
        void bracket(int& over, int& short_) const;
    };

    // The two ends of the last halving step the plain rule takes when the answer lies at `target`.
    static void finalStep(float target, float maxDepression, float& lo, float& hi);

    template <class Ask>
    void probeAround(Ask& ask, Look& look, float maxDepression) const {
        float target = hintAt_ + (look.distance - hintLands_) / hintSlope_;
        for (int round = 0; round < kProbeRounds; ++round) {
            // An answer at an end is found by the plain rule's own first tries.
            if (!(target > 0.0f && target < maxDepression)) return;
            float lo, hi;
            finalStep(target, maxDepression, lo, hi);
            if (look.beyond(lo, ask) && !look.beyond(hi, ask)) return; // the answer's step is pinned down
            // Aim again: along the line through the nearest distances on each side of the target
            // when there are both, else on from the nearest one at the remembered slope.
            int over, short_;
            look.bracket(over, short_);
            float slope = hintSlope_;
            if (over >= 0 && short_ >= 0)
                slope = (look.lands[short_] - look.lands[over]) / (look.at[short_] - look.at[over]);
            int from = over >= 0 ? over : short_;
            if (!(slope < 0.0f)) return;
            target = look.at[from] + (look.distance - look.lands[from]) / slope;
        }
    }

    // Keeps where this look's answer lay, for the next look to start from.
    void remember(const Look& look, float maxDepression);

    bool haveHint_ = false;
    float hintMax_ = 0.0f;
    // From the last look: the least depression known to land short, the distance it lands at, and
    // the landing distance's change per degree lowered there.
    float hintAt_ = 0.0f;
    float hintLands_ = 0.0f;
    float hintSlope_ = -1.0f;
    long tries_ = 0;
};

} // namespace tb
