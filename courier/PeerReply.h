// The addressee's answer to a message sent over a peer connection: a single
// zero byte, or its away or N/A text in a 250-byte field. Any byte at all
// means the message arrived. No windows here, so the native tree tests it too.
#pragma once

#include <cstddef>
#include <string>

class PeerReply {
public:
    enum : size_t { AWAY_TEXT_FIELD = 250 };

    // How many more bytes the answer can have; 0 once it is complete.
    size_t Room() const;
    // Bytes past Room() are not part of the answer and are dropped.
    void Add(const char* bytes, size_t count);
    bool Answered() const { return !bytes_.empty(); }
    bool Complete() const;
    // The away or N/A text, empty for the zero byte.
    std::string AwayText() const;

private:
    std::string bytes_;
};
