/*
 * Turns the text of an input script into a list of events sorted by time and hands them out as a
 * clock moves on. load() reads a file and passes its text to parse(), which checks one line at a
 * time and stops at the first bad one. take() then walks the sorted list with the cursor next_, so
 * an event is returned once and the list itself stays whole.
 */
#include "platform/app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

namespace tb {
namespace {

constexpr std::size_t kEchoBytes = 40;

} // namespace

bool InputScript::parse(const std::string& text, const std::string& label, InputScript& out, std::string& error) {
    // Resetting also puts the cursor back to the start. When a bad line ends the parse, out keeps
    // the events read before it, still unsorted, so it is of use only after true.
    out = InputScript{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The cut comes before the line is split into words, so a name cannot contain "#". Lines
        // left blank are skipped below but still counted, which keeps error numbers in step with
        // the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string timeWord, verb;
        if (!(words >> timeWord)) continue;
        // Words of a bad line are echoed cut short: a script line may be megabytes of garbage.
        auto quoted = [](const std::string& word) { return "\"" + shortened(word, kEchoBytes) + "\""; };
        auto bad = [&](const std::string& why) {
            error = label + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        InputEvent e;
        e.line = number;
        try {
            // stod accepts a number followed by other text, so the length it used is compared with
            // the whole word: "0.5s" uses 3 of 4 characters and is refused. With no number at all,
            // or one out of range, it throws, and the catch reports the same error.
            size_t used = 0;
            e.time = std::stod(timeWord, &used);
            if (used != timeWord.size() || !std::isfinite(e.time) || e.time < 0)
                return bad("bad time " + quoted(timeWord));
        } catch (...) {
            return bad("bad time " + quoted(timeWord));
        }
        if (!(words >> verb)) return bad("missing event");
        if (verb == "click") {
            e.kind = InputEvent::Kind::Click;
            if (!(words >> e.name)) return bad("click needs an object path");
        } else if (verb == "down" || verb == "drag") {
            e.kind = verb == "down" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerDrag;
            if (!(words >> e.pointer >> e.x >> e.y)) return bad(verb + " needs a pointer and x y");
        } else if (verb == "up") {
            e.kind = InputEvent::Kind::PointerUp;
            if (!(words >> e.pointer)) return bad("up needs a pointer");
        } else if (verb == "key") {
            std::string dir;
            if (!(words >> dir >> e.name) || (dir != "down" && dir != "up"))
                return bad("key needs down|up and a key name");
            e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        } else if (verb == "axis") {
            e.kind = InputEvent::Kind::Axis;
            if (!(words >> e.name >> e.value) || !std::isfinite(e.value)) return bad("axis needs a name and a value");
        } else if (verb == "focus") {
            std::string dir;
            if (!(words >> dir) || (dir != "out" && dir != "in")) return bad("focus needs out|in");
            e.kind = dir == "out" ? InputEvent::Kind::FocusOut : InputEvent::Kind::FocusIn;
        } else {
            return bad("unknown event " + quoted(verb));
        }
        // Catches a path with a space in it: "click Canvas/My Btn" would otherwise click
        // "Canvas/My".
        std::string extra;
        if (words >> extra) return bad("unexpected " + quoted(extra));
        out.events_.push_back(std::move(e));
    }
    // Lines may stand in any order in the script, but take() stops at the first event not yet due,
    // so it needs them sorted. The stable sort keeps script order at equal times, as for a down
    // and an up at 1.0.
    std::stable_sort(out.events_.begin(), out.events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return true;
}

bool InputScript::load(const std::string& file, InputScript& out, std::string& error) {
    std::string text, problem;
    if (!readRegularFile(file, text, problem)) {
        error = "cannot read input script " + file + ": " + problem;
        return false;
    }
    return parse(text, file, out, error);
}

std::vector<InputEvent> InputScript::take(double time) {
    // The small tolerance is for clocks summed from frame times: an event at 0.5 is still due when
    // the sum comes to 0.4999999999, not one frame later.
    std::vector<InputEvent> due;
    while (next_ < events_.size() && events_[next_].time <= time + 1e-9) due.push_back(events_[next_++]);
    return due;
}

} // namespace tb
