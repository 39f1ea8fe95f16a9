#pragma once
// UTF-8 checks for authored texts, which are expected to be UTF-8 but come from files anyone can edit.
#include <string_view>

namespace tb {

// True when `text` is well-formed UTF-8: no stray continuation bytes, cut-off or overlong sequences,
// surrogates or code points above U+10FFFF.
bool isValidUtf8(std::string_view text);

} // namespace tb
