#pragma once

#include <mutex>

// Reentrant for the thread that holds it, as the program's critical sections are.
using TCriticalSection = std::recursive_mutex;

// Holds a critical section for the scope it lives in; a null section is not locked at all.
class SectionLock {
public:
    explicit SectionLock(TCriticalSection* section) : section_(section) {
        if (section_)
            section_->lock();
    }
    ~SectionLock() {
        if (section_)
            section_->unlock();
    }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    TCriticalSection* section_;
};
