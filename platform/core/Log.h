#pragma once
// The debug log and the error log. Every line goes to the registered sinks (the --log file, test
// captures); errors also go to stderr when echo is on. Errors carry the "ERROR: " prefix in the line that sinks see.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    static void info(std::string_view message);
    static void error(std::string_view message);

    // Returns an id for removeSink. Sinks are called on the calling thread.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Echo error lines to stderr (the desktop program turns this on; tests leave it off).
    static void setEcho(bool echo);

    // Whether a line of that level would reach anyone (a sink, or stderr for echoed errors): a
    // caller may skip putting an expensive message together when not.
    static bool listening(LogLevel level);

    // The text a sink would receive for a message of that level.
    static std::string format(LogLevel level, std::string_view message);
};

// `text` for a message: on one line, and cut (at a character boundary, with "...") to at most
// about `maxBytes`, so a huge bad input never floods the log.
std::string shortened(std::string_view text, std::size_t maxBytes = 80);

// Collects every log line while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    int count(std::string_view line) const;
    void clear() { lines_.clear(); }

private:
    int sinkId_;
    std::vector<std::string> lines_;
};

} // namespace tb
