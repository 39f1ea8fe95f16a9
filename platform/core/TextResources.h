#pragma once
// Text resources loaded by path: "I18n/fr" is the file <asset root>/Resources/I18n/fr.txt.
#include <optional>
#include <string>

namespace tb {

// The file's bytes exactly as stored (UTF-8 expected, nothing converted or stripped); nullopt when
// the file does not exist or cannot be read.
std::optional<std::string> loadTextResource(const std::string& path);

} // namespace tb
