/*
 * Builds audio clips from samples in memory or from WAV files, and writes them back as WAV. A clip
 * starts either with its float samples ready or, when loaded from a file, with the raw 16-bit
 * bytes, which decode() turns into floats later. load() reads the file, has parseWav() check it
 * and locate the samples, and hands a copy of those bytes to the second constructor. Input that
 * cannot be used is reported by throwing AudioClipError.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/FileRead.h"

namespace tb {
namespace {

// WAV numbers are little-endian; putting them together byte by byte works at any alignment and on
// a host of either byte order.
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
    throw AudioClipError("audio file '" + path.string() + "': " + what);
}

// Where a WAV file's 16-bit samples are.
struct WavLayout {
    int channels = 0, rate = 0;
    size_t dataOffset = 0, dataSize = 0;
};

// Throws AudioClipError for anything but a whole 16-bit PCM file, mono or stereo.
WavLayout parseWav(const std::filesystem::path& path, const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();

    // The length test has to come first, as the comparisons read up to byte 12.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        fail(path, "not a RIFF/WAVE file");

    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Walks the chunks in whatever order they come and steps over unknown ones. Format and data
    // are judged only after the loop, so neither has to precede the other.
    while (pos + 8 <= size) {
        const unsigned char* chunk = b + pos;
        const size_t chunkSize = le32(chunk + 4);
        const size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + 16 > size) fail(path, "truncated format chunk");
            int format = le16(b + body);
            channels = le16(b + body + 2);
            // A stored rate above the int range turns negative here and is refused by the rate
            // check after the loop.
            rate = int(le32(b + body + 4));
            bits = le16(b + body + 14);
            // 0xFFFE marks the extensible format, where the actual format tag is in the first two
            // bytes of the sub-format field, 24 bytes into the chunk.
            if (format == 0xFFFE && chunkSize >= 40 && body + 26 <= size) format = le16(b + body + 24);
            if (format != 1) fail(path, "only PCM is supported (format tag " + std::to_string(format) + ")");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            dataSize = std::min(chunkSize, size - std::min(body, size));
            if (dataSize < chunkSize)
                fail(path, "truncated sample data (" + std::to_string(dataSize) + " of " + std::to_string(chunkSize) +
                               " bytes)");
        }
        // Chunks are padded to an even length and the padding is not counted in their size: a
        // chunk of 5 bytes moves pos on by 6. Without this, every later chunk would be read one
        // byte off.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) fail(path, "no format chunk");
    if (!data) fail(path, "no data chunk");
    if (bits != 16) fail(path, "only 16-bit PCM is supported (found " + std::to_string(bits) + "-bit)");
    if (channels != 1 && channels != 2)
        fail(path, std::to_string(channels) + " channels (only mono and stereo are supported)");
    if (rate <= 0) fail(path, "sample rate " + std::to_string(rate));
    // An offset, not a pointer, so that load() can cut the range out of the string with substr.
    return {channels, rate, size_t(data - b), dataSize};
}

std::string readWav(const std::filesystem::path& path) {
    std::string bytes, error;
    if (!readRegularFile(path, bytes, error)) fail(path, error);
    return bytes;
}

void checkShape(const std::string& name, int sampleRate, int channels) {
    if (channels != 1 && channels != 2)
        throw AudioClipError("audio clip '" + name + "': " + std::to_string(channels) +
                             " channels (only mono and stereo are supported)");
    if (sampleRate <= 0) throw AudioClipError("audio clip '" + name + "': sample rate " + std::to_string(sampleRate));
}

} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
        : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    // Has to run before the modulo below, which would divide by zero for a clip with no channels.
    checkShape(name_, sampleRate_, channels_);
    if (samples_.size() % size_t(channels_) != 0)
        throw AudioClipError("audio clip '" + name_ + "': sample count is not a multiple of the channel count");
    frames_ = int64_t(samples_.size() / size_t(channels_));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::string encoded)
        : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), lazy_(true),
          encoded_(std::move(encoded)) {
    checkShape(name_, sampleRate_, channels_);
    // Rounds down to whole frames, dropping stray bytes at the end. With 11 bytes in stereo, 11 /
    // 2 gives 5 samples, cut to 4, so 8 bytes and 2 frames remain. The length in frames is thus
    // known before anything is decoded.
    const size_t count = encoded_.size() / 2 / size_t(channels_) * size_t(channels_);
    encoded_.resize(count * 2);
    frames_ = int64_t(count / size_t(channels_));
}

// Expands the 16-bit bytes to floats from -1 up to just under 1: bytes 00 80 read as -32768 and
// give -1.0. It frees its own input, so it must run just once per clip; a second run would find no
// bytes and empty samples_.
void AudioClip::decode() const {
    const auto* data = reinterpret_cast<const unsigned char*>(encoded_.data());
    const size_t count = encoded_.size() / 2;
    samples_.resize(count);
    for (size_t i = 0; i < count; ++i) samples_[i] = float(int16_t(le16(data + 2 * i))) * (1.0f / 32768.0f);
    // Swapping with a temporary releases the memory, which clear() need not do.
    std::string().swap(encoded_);
    // Set last and with release order, so that a thread which reads the flag as true with acquire
    // order also sees the finished samples.
    samplesReady_.store(true, std::memory_order_release);
}

AudioClipPtr AudioClip::fromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

AudioClipPtr AudioClip::fromInt16(std::string name, int sampleRate, int channels, std::span<const int16_t> samples) {
    std::vector<float> f(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) * (1.0f / 32768.0f);
    return fromFloat(std::move(name), sampleRate, channels, std::move(f));
}

AudioClipPtr AudioClip::load(const std::filesystem::path& path) {
    const std::string bytes = readWav(path);
    // The string passed below selects the constructor that keeps the bytes undecoded, at 2 bytes a
    // sample where floats take 4. The clip's name is the path.
    const WavLayout wav = parseWav(path, bytes);
    // A copy of just the samples: the read buffer has room to spare (up to twice the file), and a
    // scene keeps every clip's samples from its load to its end.
    return std::make_shared<const AudioClip>(path.string(), wav.rate, wav.channels,
                                             bytes.substr(wav.dataOffset, wav.dataSize));
}

void AudioClip::saveWav(const std::filesystem::path& path) const {
    // Hides the member of the same name on purpose: that one is empty in a loaded clip until it
    // has been decoded.
    const std::vector<float>& samples_ = samples();
    const uint32_t dataBytes = uint32_t(samples_.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data. For 100 samples that is 200 bytes of data, 236 here and a file of 244.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, uint16_t(channels_));
    put32(s, uint32_t(sampleRate_));
    put32(s, uint32_t(sampleRate_ * channels_ * 2));
    put16(s, uint16_t(channels_ * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (float v : samples_) {
        // Uses the same factor as decoding, so samples that came from 16-bit data return to their
        // exact values. The clamp is needed at the top: 1.0 gives 32768, which does not fit and
        // becomes 32767.
        const long c = std::clamp(std::lround(double(v) * 32768.0), -32768L, 32767L);
        put16(s, uint16_t(int16_t(c)));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw AudioClipError("cannot write audio file '" + path.string() + "'");
    out.write(s.data(), std::streamsize(s.size()));
    if (!out) throw AudioClipError("cannot write audio file '" + path.string() + "'");
}

} // namespace tb
