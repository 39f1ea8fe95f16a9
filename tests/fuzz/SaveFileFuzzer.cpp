// libFuzzer target: the NRBF reader and the profile decoder on arbitrary bytes.
// Properties checked on every input (abort() on a violation, so libFuzzer reports it):
//  - reading never crashes and fails only with NrbfError or ProfileFormatError;
//  - every value of a document that reads resolves to an object of the document or to nothing;
//  - a profile that decodes re-encodes (with its layout) to bytes that decode to the same profile
//    and layout, and re-encode to the same bytes; its JSON reads back to the same profile.
#include "platform/storage/NrbfReader.h"
#include "profile/PlayerInfoCodec.h"
#include "profile/ProfileJson.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// Touches every part of the document so that a bad index would show under AddressSanitizer.
size_t walk(const tb::NrbfDocument& doc) {
    size_t n = 0;
    for (const tb::NrbfObject& o : doc.objects()) {
        switch (o.kind) {
        case tb::NrbfObjectKind::Class: n += doc.className(o).size() + doc.classOf(o).members.size(); break;
        case tb::NrbfObjectKind::String: n += doc.text(o).size(); break;
        case tb::NrbfObjectKind::BinaryArray: n += doc.arrayInfo(o).lengths.size(); break;
        default: break;
        }
        for (const tb::NrbfValue& v : doc.values(o)) {
            if (v.isObject()) check(doc.resolve(v) != nullptr, "a reference resolves");
            if (v.is(tb::NrbfPrimitiveType::Char) || v.is(tb::NrbfPrimitiveType::Decimal)) n += doc.text(v).size();
        }
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    tb::NrbfDocument doc;
    try {
        doc = tb::NrbfReader::read(bytes);
    } catch (const tb::NrbfError&) {
        return 0;
    }
    walk(doc);
    tb::PlayerInfoLayout layout;
    tb::PlayerInfo info;
    try {
        info = tb::PlayerInfoCodec::decode(doc, &layout);
    } catch (const tb::ProfileFormatError&) {
        return 0;
    }
    // A root class without a library record reads with no name; the game would write its own.
    if (layout.libraryName.empty()) layout.libraryName = "fuzz";
    std::vector<uint8_t> encoded = tb::PlayerInfoCodec::encode(info, &layout);
    tb::PlayerInfoLayout layout2;
    tb::PlayerInfo info2 = tb::PlayerInfoCodec::decode(encoded, &layout2);
    check(info2 == info, "decode(encode(p)) == p");
    std::vector<uint8_t> encoded2 = tb::PlayerInfoCodec::encode(info2, &layout2);
    check(encoded2 == encoded, "encoding is stable");
    check(tb::PlayerInfoCodec::decode(tb::PlayerInfoCodec::encodeCanonical(info, "fuzz")) == info,
          "canonical encoding round-trips");
    check(tb::profileFromJsonText(tb::profileToJsonText(info)) == info, "JSON round-trips");
    return 0;
}
