// Hands a fuzz input out piece by piece: choices as single bytes, then runs
// of bytes, so that one input can stand for a stream received in reads of
// many sizes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ == size_; }
    size_t left() const { return size_ - at_; }
    // The next byte, 0 once the input is used up.
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to `count` bytes, fewer at the end of the input.
    std::string take(size_t count)
    {
        count = std::min(count, left());
        std::string run(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return run;
    }
    std::string rest() { return take(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
