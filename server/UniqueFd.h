// Owns one file descriptor (socket, epoll, eventfd) and closes it once.
#pragma once

#include <unistd.h>

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Close(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    // Takes the descriptor and leaves other holding -1, so only one object closes it.
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Detach()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Self-move guard: without it, Close would shut the descriptor that Detach then hands
        // back.
        if (this != &other) {
            Close();
            fd_ = other.Detach();
        }
        return *this;
    }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Detach()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Reset even when it was already -1, so a second Close or the destructor does nothing.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};
