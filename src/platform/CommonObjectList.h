#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// An ordered list that owns its records: deleting an entry, clearing the list or destroying it
// destroys the records (the last one first on a clear). Entries may be null.
template <typename T> class TCommonObjectList {
public:
    TCommonObjectList() = default;
    TCommonObjectList(const TCommonObjectList&) = delete;
    TCommonObjectList& operator=(const TCommonObjectList&) = delete;
    ~TCommonObjectList() { Clear(); }

    // Takes ownership of the record and returns its index.
    int32_t Add(T* record) {
        items_.emplace_back(record);
        return static_cast<int32_t>(items_.size() - 1);
    }

    T* Items(int32_t index) const { return items_[checked(index)].get(); }
    T* operator[](int32_t index) const { return Items(index); }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Goes up whenever an entry leaves the list or moves (Delete, Sort, Clear), not on Add, so
    // an index over the list can take in the appended entries and start anew after any other
    // change.
    uint64_t Reorders() const { return reorders_; }

    int32_t IndexOf(const T* record) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == record)
                return static_cast<int32_t>(i);
        return -1;
    }

    void Delete(int32_t index) {
        // Destroy the record only after it left the list, so the list never shows a dead entry.
        std::unique_ptr<T> doomed = std::move(items_[checked(index)]);
        items_.erase(items_.begin() + index);
        ++reorders_;
    }

    // Orders the records by a comparison that returns < 0, 0 or > 0, as the base list's Sort.
    template <typename Compare> void Sort(Compare compare) {
        std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) {
            return compare(a.get(), b.get()) < 0;
        });
        ++reorders_;
    }

    void Clear() {
        ++reorders_;
        while (!items_.empty()) {
            std::unique_ptr<T> doomed = std::move(items_.back());
            items_.pop_back();
        }
    }

private:
    size_t checked(int32_t index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return static_cast<size_t>(index);
    }

    std::vector<std::unique_ptr<T>> items_;
    uint64_t reorders_ = 0;
};
