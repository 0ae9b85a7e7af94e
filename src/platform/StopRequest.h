#pragma once

#include <mutex>

// A request to stop that a blocking wait can watch beside its own descriptor: set from any
// thread, it keeps its descriptor readable until it is cleared, so a wait that begins after the
// request sees it too. Without a descriptor (no pipe could be made) only IsSet tells.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    void Set() noexcept;
    void Clear() noexcept;
    bool IsSet() const noexcept;
    // Readable while the request is set; -1 when there is none.
    int Descriptor() const noexcept { return read_; }

private:
    mutable std::mutex mutex_;
    bool set_ = false;
    int read_ = -1;
    int write_ = -1;
};
