/*
 * Opens one font face and answers glyph and metric queries through stb_truetype. load maps the
 * file, or reads it into copy_ if mapping fails, checks its headers, finds the face's offset and
 * initialises info_. info_ points into those bytes, so they must stay in place for as long as the
 * face is used. Until a load succeeds the glyph queries and the scale return 0.
 */
#include "platform/ui/Font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <stb/stb_truetype.h>

#include "platform/core/FileRead.h"

namespace tb {

// The header only forward-declares stbtt_fontinfo, so the constructor and destructor have to be
// defined here, where the type is complete.
Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() { release(); }

void Font::release() {
    // Needs size_ and mapped_ as they were, so it comes before the resets; copied bytes belong to
    // copy_ and must not be unmapped.
    if (mapped_ && bytes_) munmap(const_cast<unsigned char*>(bytes_), size_);
    bytes_ = nullptr;
    size_ = 0;
    mapped_ = false;
    copy_.clear();
    copy_.shrink_to_fit();
}

namespace {
constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;

// A read-only mapping of a plain file of at most kMaxFontBytes; null otherwise.
const unsigned char* mapFontFile(const std::string& path, std::size_t& size) {
    // O_NONBLOCK keeps open from waiting on a pipe that has no writer; the S_ISREG check then
    // turns it down.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* map = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxFontBytes) {
        size = static_cast<std::size_t>(st.st_size);
        map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping remains valid after its descriptor is closed.
    close(fd);
    return map == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(map);
}
} // namespace

bool Font::load(const std::string& path, int faceIndex) {
    std::string error;
    return load(path, faceIndex, error);
}

bool Font::load(const std::string& path, int faceIndex, std::string& error) {
    // The previous face is dropped first, so a failed load leaves the font unloaded rather than on
    // its old face.
    release();
    path_ = path;
    loaded_ = false;
    if (const unsigned char* map = mapFontFile(path, size_)) {
        bytes_ = map;
        mapped_ = true;
    } else {
        std::string bytes;
        if (!readRegularFile(path, bytes, error, kMaxFontBytes)) return false;
        copy_.assign(bytes.begin(), bytes.end());
        bytes_ = copy_.data();
        size_ = copy_.size();
    }
    // Each message is built before this runs, so it still reports size_ before release sets it to
    // 0.
    auto refuse = [&](std::string why) {
        error = std::move(why);
        release();
        return false;
    };
    // stb_truetype trusts the tables' offsets, so a file too short for the headers is refused here.
    if (size_ < 12) return refuse("is not a font file (" + std::to_string(size_) + " bytes)");
    int faces = stbtt_GetNumberOfFonts(bytes_);
    if (faces <= 0) return refuse("is not a TrueType or OpenType font");
    // A collection has a 12-byte header and then a 4-byte offset per face: three faces need at
    // least 24 bytes.
    if (faces > 1 && size_ < 12 + 4 * static_cast<std::size_t>(faces))
        return refuse("is a font collection cut short (" + std::to_string(size_) + " bytes)");
    // An index out of range becomes -1 and is refused below, as is an offset without room for the
    // 12 bytes of a face's header.
    int offset = faceIndex >= 0 && faceIndex < faces ? stbtt_GetFontOffsetForIndex(bytes_, faceIndex) : -1;
    if (offset < 0 || static_cast<std::size_t>(offset) + 12 > size_)
        return refuse("has no face " + std::to_string(faceIndex) + " (it holds " + std::to_string(faces) + ")");
    if (!stbtt_InitFont(info_.get(), bytes_, offset))
        return refuse("face " + std::to_string(faceIndex) + " lacks the tables of a font");
    stbtt_GetFontVMetrics(info_.get(), &ascent_, &descent_, &lineGap_);
    loaded_ = true;
    return true;
}

int Font::glyphIndex(char32_t codepoint) const {
    // Glyph 0 means missing, so an unloaded font looks like one that lacks the character.
    return loaded_ ? stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint)) : 0;
}

float Font::scaleForEm(float emSize) const {
    return loaded_ ? stbtt_ScaleForMappingEmToPixels(info_.get(), emSize) : 0.0f;
}

int Font::advance(int glyph) const {
    if (!loaded_) return 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &bearing);
    return advance;
}

int Font::kerning(int glyphA, int glyphB) const {
    return loaded_ ? stbtt_GetGlyphKernAdvance(info_.get(), glyphA, glyphB) : 0;
}

} // namespace tb
