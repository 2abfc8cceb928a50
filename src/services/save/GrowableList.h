#pragma once
// A list that behaves as the platform's growable list does, down to the two numbers the
// save file records: the capacity (the length of the backing array) and the change
// counter that every append raises. Only the entries in use are held; the capacity is a
// number, so a file that claims room for a million entries costs nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class GrowableList {
public:
    // The largest backing array the platform allows.
    static constexpr int32_t kMaxCapacity = 0x7FFFFFC7;

    GrowableList() = default;
    explicit GrowableList(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity) {}

    // A list as stored: its entries, capacity and change counter (a capacity below the
    // count is raised to the count).
    static GrowableList Restore(std::vector<T> items, int32_t capacity, int32_t version) {
        GrowableList list;
        list.items_ = std::move(items);
        list.capacity_ = capacity < static_cast<int32_t>(list.items_.size()) ? static_cast<int32_t>(list.items_.size())
                                                                              : capacity;
        list.version_ = version;
        return list;
    }

    // Appends one entry: a full list doubles its capacity, an empty one grows to 4.
    void Add(const T& item) {
        if (static_cast<int32_t>(items_.size()) == capacity_) {
            const int64_t grown = capacity_ == 0 ? 4 : int64_t{capacity_} * 2;
            capacity_ = static_cast<int32_t>(grown > kMaxCapacity ? kMaxCapacity : grown);
        }
        items_.push_back(item);
        // the counter wraps like the platform's unchecked int
        version_ = static_cast<int32_t>(static_cast<uint32_t>(version_) + 1u);
    }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t Capacity() const { return capacity_; }
    int32_t Version() const { return version_; }

    // (for bool this hands out the standard library's bit reference)
    decltype(auto) operator[](size_t i) { return items_[i]; }
    decltype(auto) operator[](size_t i) const { return items_[i]; }
    bool InRange(int index) const { return index >= 0 && static_cast<size_t>(index) < items_.size(); }

    const std::vector<T>& items() const { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    bool operator==(const GrowableList&) const = default;

private:
    std::vector<T> items_;
    int32_t capacity_ = 0;
    int32_t version_ = 0;
};
