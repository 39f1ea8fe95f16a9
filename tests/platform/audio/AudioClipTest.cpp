/*
 * Checks that a sound keeps its exact 16-bit samples through saving, loading and decoding, and
 * that a file which can't be used is refused with an exact message. Most tests put bytes into a
 * temporary folder, either with saveWav() or assembled by hand with wav(), then load them through
 * AudioClip and compare frames, samples or error text. The last test goes through the AudioClips
 * cache instead, which is shared by the whole process together with the asset root. It therefore
 * clears the cache before it starts, and puts the root back and clears again at the end.
 */
#include <gtest/gtest.h>

#include <thread>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// The destructor removes the folder with its contents even when a failed ASSERT leaves the test
// early.
class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "tb_audio_XXXXXX").string();
        // mkdtemp() overwrites the six X's in place, so it needs a writable buffer and not a
        // path's constant string.
        path_ = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The stream closes on return, so the bytes are in the file before the caller loads it.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Low byte first, as WAV stores numbers. The masks make negative values come out as two's
// complement: -16384 gives 00 C0.
std::string le16(int v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; }
// Low half first, then the high half: 0x00010002 gives 02 00 01 00.
std::string le32(uint32_t v) { return le16(int(v & 0xffff)) + le16(int(v >> 16)); }

// A WAV file with the given format fields and an optional chunk before "data".
std::string wav(int format, int channels, int rate, int bits, const std::string& data, const std::string& extra = "") {
    // The byte rate and the frame size are derived from the other fields: 16-bit stereo at 22050
    // Hz gives 88200 bytes a second and 4 bytes a frame.
    std::string fmt = le16(format) + le16(channels) + le32(uint32_t(rate)) +
                      le32(uint32_t(rate * channels * bits / 8)) + le16(channels * bits / 8) + le16(bits);
    // The 16 is the length of fmt. The RIFF size below counts what follows its own 8 bytes, which
    // is exactly body.
    std::string body = "WAVEfmt " + le32(16) + fmt + extra + "data" + le32(uint32_t(data.size())) + data;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

// An empty result means the load succeeded. An exception of another type isn't caught here and
// fails the test.
std::string loadError(const fs::path& p) {
    try {
        AudioClip::load(p);
    } catch (const AudioClipError& e) {
        return e.what();
    }
    return "";
}

TEST(AudioClip, SavesAndLoadsBitForBit) {
    TempDir dir;
    std::vector<int16_t> pcm = {0, 1, -1, 32767, -32768, 1234, -4321, 77};
    // Eight interleaved values in two channels make four frames, so sample(1, 0) is pcm[2] and
    // sample(2, 0) is pcm[4].
    auto clip = AudioClip::fromInt16("pcm", 22050, 2, pcm);
    EXPECT_EQ(clip->frames(), 4);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->sample(1, 0), -1.0f / 32768.0f);
    EXPECT_FLOAT_EQ(clip->sample(2, 0), -1.0f);
    clip->saveWav(dir.path() / "a.wav");
    auto back = AudioClip::load(dir.path() / "a.wav");
    EXPECT_EQ(back->sampleRate(), 22050);
    EXPECT_EQ(back->channels(), 2);
    // Compared exactly, without a tolerance: saving has to undo the division by 32768 with no
    // rounding loss, at both ends of the range too.
    EXPECT_EQ(back->samples(), clip->samples());
    // A loaded clip is named after its path; the name "pcm" isn't carried through the file.
    EXPECT_EQ(back->name(), (dir.path() / "a.wav").string());
    EXPECT_NEAR(back->seconds(), 4.0 / 22050, 1e-12);
}

TEST(AudioClip, ALoadedClipDecodesOnFirstUseOnceForAllThreads) {
    TempDir dir;
    std::vector<int16_t> pcm(20000);
    // A sawtooth from -16000 to 15984 in steps of 16, which stays inside the 16-bit range.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(int(i % 2000) * 16 - 16000);
    AudioClip::fromInt16("ramp", 44100, 2, pcm)->saveWav(dir.path() / "r.wav");
    auto clip = AudioClip::load(dir.path() / "r.wav");
    EXPECT_FALSE(clip->decoded());
    EXPECT_EQ(clip->frames(), 10000) << "the length is known before decoding";
    EXPECT_DOUBLE_EQ(clip->seconds(), 10000.0 / 44100.0);
    std::vector<const float*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is already full size, so the test needs
    // no lock. The threads race on the first samples() call, and equal pointers show that they all
    // got the same buffer.
    for (size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&, t] { seen[t] = clip->samples().data(); });
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(clip->decoded());
    for (const float* p : seen) EXPECT_EQ(p, seen[0]) << "one decoded copy";
    ASSERT_EQ(clip->samples().size(), pcm.size());
    // The odd stride makes the checks alternate between left and right samples.
    for (size_t i = 0; i < pcm.size(); i += 997) EXPECT_FLOAT_EQ(clip->samples()[i], float(pcm[i]) / 32768.0f) << i;
    EXPECT_TRUE(AudioClip::fromInt16("made", 8000, 1, pcm)->decoded()) << "clips made in memory are ready";
}

// A loaded clip holds its samples from the load on: a first play never goes back to storage, so a
// file changed or removed since plays what was loaded.
TEST(AudioClip, AFirstPlayNeverReadsTheFileAgain) {
    TempDir dir;
    // 8192 / 32768 is 0.25, so the expected samples are exact floats.
    const std::string quarter = le16(8192) + le16(8192) + le16(-8192 & 0xffff) + le16(8192);
    const std::vector<std::pair<const char*, std::string>> afterwards = {
        {"removed", ""},
        {"other samples", wav(1, 2, 22050, 16, le16(16384) + le16(0) + le16(0) + le16(0))},
        {"no longer a WAV file", "not a sound"},
    };
    for (const auto& [what, bytes] : afterwards) {
        const fs::path file = dir.path() / "c.wav";
        // Written anew for each case, because the case before has removed or replaced the file.
        writeBytes(file, wav(1, 2, 22050, 16, quarter));
        auto clip = AudioClip::load(file);
        if (bytes.empty()) fs::remove(file);
        else writeBytes(file, bytes);
        // Starts after the load, so it catches what the first samples() call logs.
        LogCapture log;
        EXPECT_EQ(clip->samples(), (std::vector<float>{0.25f, 0.25f, -0.25f, 0.25f})) << what;
        EXPECT_TRUE(log.lines().empty()) << what;
    }
}

TEST(AudioClip, SkipsOtherChunksAndReadsMono) {
    TempDir dir;
    // RIFF pads an odd chunk to an even length without counting the pad in its size. A reader that
    // skipped just the 5 bytes would look for the next chunk one byte early and miss "data".
    std::string extra = "LIST" + le32(5) + "abcde" + std::string(1, '\0'); // odd size, padded
    writeBytes(dir.path() / "m.wav", wav(1, 1, 32000, 16, le16(16384) + le16(-16384 & 0xffff), extra));
    auto clip = AudioClip::load(dir.path() / "m.wav");
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->sampleRate(), 32000);
    EXPECT_FLOAT_EQ(clip->sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(clip->sample(1, 0), -0.5f);
}

TEST(AudioClip, ErrorsNameTheFileAndTheProblem) {
    TempDir dir;
    const fs::path missing = dir.path() / "missing.wav";
    EXPECT_EQ(loadError(missing), "audio file '" + missing.string() + "': file not found");
    // A directory in the clip's place is refused, never read (reading one throws from the stream).
    fs::create_directories(dir.path() / "folder.wav");
    EXPECT_EQ(loadError(dir.path() / "folder.wav"),
              "audio file '" + (dir.path() / "folder.wav").string() + "': is a directory, not a file");

    const fs::path text = dir.path() / "text.wav";
    writeBytes(text, "hello, this is not a sound");
    EXPECT_EQ(loadError(text), "audio file '" + text.string() + "': not a RIFF/WAVE file");

    const fs::path deep = dir.path() / "deep.wav";
    // Six bytes are two whole 24-bit frames, so the bit depth is the one thing wrong here.
    writeBytes(deep, wav(1, 1, 48000, 24, std::string(6, '\0')));
    EXPECT_EQ(loadError(deep), "audio file '" + deep.string() + "': only 16-bit PCM is supported (found 24-bit)");

    const fs::path flt = dir.path() / "float.wav";
    // Both the format tag and the 32 bits are unsupported; the message expected below fixes that
    // the tag is reported first.
    writeBytes(flt, wav(3, 1, 48000, 32, std::string(8, '\0')));
    EXPECT_EQ(loadError(flt), "audio file '" + flt.string() + "': only PCM is supported (format tag 3)");

    const fs::path six = dir.path() / "six.wav";
    writeBytes(six, wav(1, 6, 48000, 16, std::string(12, '\0')));
    EXPECT_EQ(loadError(six), "audio file '" + six.string() + "': 6 channels (only mono and stereo are supported)");

    const fs::path cut = dir.path() / "cut.wav";
    std::string bytes = wav(1, 1, 48000, 16, std::string(100, '\0'));
    // The header still promises 100 bytes, but the last 10 are gone, hence 90 of 100.
    writeBytes(cut, bytes.substr(0, bytes.size() - 10));
    EXPECT_EQ(loadError(cut), "audio file '" + cut.string() + "': truncated sample data (90 of 100 bytes)");

    const fs::path nodata = dir.path() / "nodata.wav";
    std::string fmtOnly = wav(1, 1, 48000, 16, "");
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and the 16 bytes of format fields.
    // The cut falls just before the "data" header.
    writeBytes(nodata, fmtOnly.substr(0, 12 + 8 + 16));
    EXPECT_EQ(loadError(nodata), "audio file '" + nodata.string() + "': no data chunk");
}

// Three channels, a rate of zero, and three samples that don't divide into stereo frames. The
// first case has a whole number of frames, so the channel count alone is at fault.
TEST(AudioClip, RejectsBadShapes) {
    EXPECT_THROW(AudioClip::fromFloat("x", 48000, 3, std::vector<float>(3)), AudioClipError);
    EXPECT_THROW(AudioClip::fromFloat("x", 0, 1, std::vector<float>(3)), AudioClipError);
    EXPECT_THROW(AudioClip::fromFloat("x", 48000, 2, std::vector<float>(3)), AudioClipError);
}

TEST(AudioClips, LoadsOnceAndLogsAMissingClip) {
    TempDir dir;
    // Kept as a copy, since the root is changed for the whole process and has to be put back at
    // the end.
    const fs::path oldRoot = assetRoot();
    setAssetRoot(dir.path());
    AudioClips::clear();
    fs::create_directories(dir.path() / "Audio");
    AudioClip::fromFloat("beep", 22050, 1, std::vector<float>(100, 0.25f))->saveWav(dir.path() / "Audio/beep.wav");

    LogCapture log;
    AudioClipPtr a = AudioClips::get("Audio/beep");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->frames(), 100);
    fs::remove(dir.path() / "Audio/beep.wav");
    EXPECT_EQ(AudioClips::get("Audio/beep"), a); // from the cache
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(AudioClips::get("Audio/none"), nullptr);
    // The repeated lookup must not add a second log line: a failure is remembered like a loaded
    // clip.
    EXPECT_EQ(AudioClips::get("Audio/none"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "ERROR: audio clip \"Audio/none\" not loaded: audio file '" +
                                  (dir.path() / "Audio/none.wav").string() + "': file not found");

    AudioClips::clear();
    // With the cache empty the lookup goes to the disk again, where the file was removed above.
    EXPECT_EQ(AudioClips::get("Audio/beep"), nullptr);
    setAssetRoot(oldRoot);
    // Drops what was remembered under the temporary root, so later tests look their clips up
    // afresh.
    AudioClips::clear();
}

} // namespace
} // namespace tb
