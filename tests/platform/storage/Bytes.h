/*
 * Builds byte streams by appending to one public vector, with each call returning the object so
 * that records read as a chain. Nothing is checked: counts, ids and record order are up to the
 * caller, which lets tests build broken streams too.
 */
#pragma once
// Hand-made MS-NRBF streams for the reader and writer tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tb::testing {

class Bytes {
public:
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // Low byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00.
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& i64(int64_t v) {
        for (int i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& f64(double d) {
        int64_t bits;
        std::memcpy(&bits, &d, 8);
        return i64(bits);
    }
    // The length prefix counts bytes, seven bits at a time from the low end, with 0x80 set while
    // more follow: 200 becomes C8 01. An empty string still gets one 0 byte.
    Bytes& str(const std::string& s) {
        size_t n = s.size();
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            data.push_back(b);
        } while (n);
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    Bytes& raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    // SerializationHeader with that root id.
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& end() { return u8(11); }
    Bytes& library(int32_t id, const std::string& name) { return u8(12).i32(id).str(name); }
    Bytes& ref(int32_t id) { return u8(9).i32(id); }
    Bytes& null() { return u8(10); }
    Bytes& string(int32_t id, const std::string& s) { return u8(6).i32(id).str(s); }

    std::vector<uint8_t> data;
};

} // namespace tb::testing
