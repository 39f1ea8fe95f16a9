#pragma once
// The generic tank catalog: entries in catalog order, read by position.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace tb {

template <class T>
class TankListBase {
public:
    // Throws std::out_of_range for an index outside 0 .. Count() - 1.
    const T& operator[](int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("tank catalog index " + std::to_string(index) + " out of range 0.." +
                                    std::to_string(Count() - 1));
        return m_Details[static_cast<size_t>(index)];
    }
    int Count() const { return static_cast<int>(m_Details.size()); }

    void describe(FieldVisitor& f) { f.field("m_Details", m_Details); }

private:
    std::vector<T> m_Details;
};

} // namespace tb
