/*
 * Keeps the shared screen size, initially the reference size; 0 x 0 becomes 1 x 1.
 */
#include "platform/core/Screen.h"

namespace tb::Screen {

namespace {
glm::vec2 g_size = referenceSize();
} // namespace

glm::vec2 size() { return g_size; }
void setSize(glm::vec2 pixels) { g_size = glm::max(pixels, glm::vec2(1.0f)); }

} // namespace tb::Screen
