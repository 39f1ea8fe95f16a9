/*
 * Counts texture versions up from 1 and passes each forgotten texture to one replaceable callback,
 * or to nobody while none is set.
 */
#include "platform/ui/UiTextures.h"

namespace tb {
namespace {
std::uint32_t g_nextVersion = 1;
std::function<void(const UiTexture*)>& forgetter() {
    static std::function<void(const UiTexture*)> f;
    return f;
}
} // namespace

std::uint32_t nextUiTextureVersion() { return g_nextVersion++; }

void setUiTextureForgetter(std::function<void(const UiTexture*)> forget) { forgetter() = std::move(forget); }

void forgetUiTexture(const UiTexture* texture) {
    if (forgetter()) forgetter()(texture);
}

} // namespace tb
