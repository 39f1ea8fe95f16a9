#pragma once
// Book-keeping for the UiTextures the UI module hands the renderer. Every texture content gets a
// version number unique in the run, so a new texture that happens to reuse a freed texture's address
// is never mistaken for the old one; the renderer can also be told when a texture goes away.
#include <cstdint>
#include <functional>

#include "platform/ui/UiDrawList.h"

namespace tb {

// A version number no texture of this run has had before (call on every content change).
std::uint32_t nextUiTextureVersion();

// Called with each UiTexture of ours that is destroyed (the program wires it to the renderer).
void setUiTextureForgetter(std::function<void(const UiTexture*)> forget);
void forgetUiTexture(const UiTexture* texture);

} // namespace tb
