/*
 * Turns messages into lines and hands them to the registered sinks, with errors optionally echoed
 * to stderr. Both info() and error() go through emit(), which returns early when listening() says
 * nobody would get the line. Sinks and the echo flag live in one state shared by the whole
 * process, and LogCapture is itself a sink that registers on construction and leaves on
 * destruction.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tb {
namespace {

struct LogState {
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echo = false;
};

// Built on first use, so a message logged during another file's static initialisation still finds
// a constructed state.
LogState& state() {
    static LogState s;
    return s;
}

void emit(LogLevel level, std::string_view message) {
    if (!Log::listening(level)) return; // nobody to read the line: skip building it
    std::string line = Log::format(level, message);
    auto& s = state();
    if (s.echo && level == LogLevel::Error) std::fprintf(stderr, "%s\n", line.c_str());
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(level, line);
}

} // namespace

void Log::info(std::string_view message) { emit(LogLevel::Info, message); }
void Log::error(std::string_view message) { emit(LogLevel::Error, message); }

int Log::addSink(Sink sink) {
    auto& s = state();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::removeSink(int id) { state().sinks.erase(id); }
void Log::setEcho(bool echo) { state().echo = echo; }

bool Log::listening(LogLevel level) {
    const auto& s = state();
    return !s.sinks.empty() || (s.echo && level == LogLevel::Error);
}

std::string Log::format(LogLevel level, std::string_view message) {
    std::string line = level == LogLevel::Error ? "ERROR: " : "";
    line += message;
    return line;
}

std::string shortened(std::string_view text, std::size_t maxBytes) {
    std::string out;
    bool cut = text.size() > maxBytes;
    if (cut) {
        // Reading text[end] is in range because the text is longer than maxBytes. For "abé" with a
        // limit of 3, index 3 is the second byte of é, so end drops to 2 and the result is
        // "ab...".
        std::size_t end = maxBytes;
        // Back off to the start of a UTF-8 character.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text = text.substr(0, end);
    }
    out.reserve(text.size() + 3);
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    if (cut) out += "...";
    return out;
}

LogCapture::LogCapture() {
    sinkId_ = Log::addSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::removeSink(sinkId_); }

bool LogCapture::contains(std::string_view line) const { return count(line) > 0; }

int LogCapture::count(std::string_view line) const {
    // Compares whole lines, so an error matches only with its "ERROR: " prefix.
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

} // namespace tb
