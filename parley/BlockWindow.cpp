/*
 * Applies the receiver's acknowledgements to the send window and refuses any count outside what
 * was acknowledged and sent.
 */
#include "BlockWindow.h"

bool SendWindow::acknowledge(uint32_t written)
{
    if (written < acked_ || written > sent_)
        return false;
    acked_ = written;
    return true;
}

bool SendWindow::acknowledgeOneBlock(uint32_t blockSize)
{
    if (sent_ == acked_)
        return false;
    // Capped at what was sent: with 200 bytes in flight and a 512-byte block, acked becomes sent.
    acked_ = sent_ - acked_ < blockSize ? sent_ : acked_ + blockSize;
    return true;
}
