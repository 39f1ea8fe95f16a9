#pragma once
// The runtime's own rewarded-advert service: is a placement ready, and show it with a result
// callback. The result arrives once per shown placement, on the main thread.
#include <functional>
#include <string>

namespace tb {

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual bool isReady(const std::string& placementId) const = 0;
    // A placement that cannot be shown reports Failed through the callback.
    virtual void show(const std::string& placementId, ShowOptions options) = 0;
};

} // namespace tb
