#pragma once
// A fixed label whose text is the language file's text under `key` (a caption no controller sets).
#include <string>

#include "platform/core/Component.h"

namespace tb {

class LocalizedText : public Component {
public:
    std::string key;

    void describe(FieldVisitor& f) override;
    void start() override;
};

} // namespace tb
