#pragma once
// The error that the storage module throws for file-system failures: the message names the file and
// the reason ("cannot rename /a/b.tmp to /a/b: No space left on device").
#include <stdexcept>
#include <string>

namespace tb {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tb
