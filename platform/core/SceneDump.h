#pragma once
// The scene as JSON, for tests and tools (--dump): every object depth first from the roots, with its
// transform, flags and every described field of its components.
#include <nlohmann/json.hpp>

namespace tb {

class Runtime;

nlohmann::json dumpScene(Runtime& runtime);

} // namespace tb
