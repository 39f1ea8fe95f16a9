#pragma once
// The scene as JSON, for tests and tools (--dump): every object depth first from the roots, with its
// transform, flags and every described field of its components.
#include <string>

#include <nlohmann/json.hpp>

namespace tb {

class Runtime;

nlohmann::json dumpScene(Runtime& runtime);
// The dump as indented JSON text. Texts that are not valid UTF-8 (a broken language file) have each
// bad byte replaced by U+FFFD, so the dump is always valid JSON.
std::string dumpSceneText(Runtime& runtime);

} // namespace tb
