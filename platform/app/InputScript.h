#pragma once
// Scripted input: one event a line, "#" starts a comment; times in seconds of unscaled time.
//   0.50  click  Canvas/Dialog/StartBtn
//   1.00  down   0 300 200        pointer 0 pressed at pixel (300, 200), origin top left
//   1.05  drag   0 350 200
//   2.00  up     0
//   0.20  key    down Space
//   3.00  axis   Vertical1 1.0
//   4.00  focus  out             the window loses focus (as minimising does); "focus in" returns
#include <string>
#include <vector>

namespace tb {

struct InputEvent {
    enum class Kind { Click, PointerDown, PointerDrag, PointerUp, KeyDown, KeyUp, Axis, FocusOut, FocusIn };
    double time = 0;
    Kind kind = Kind::Click;
    std::string name; // object path, key name or axis name
    int pointer = 0;
    float x = 0, y = 0;
    float value = 0;
    int line = 0;
};

class InputScript {
public:
    // Parses the text; on a bad line returns false with an error naming the line.
    static bool parse(const std::string& text, const std::string& label, InputScript& out, std::string& error);
    static bool load(const std::string& file, InputScript& out, std::string& error);

    // Events due at `time` that were not yet handed out, in time order (stable for equal times).
    std::vector<InputEvent> take(double time);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

} // namespace tb
