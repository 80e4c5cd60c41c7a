// nuvd's reading of the server channel below the handlers: frames cut out of
// a stream received in pieces of the sizes the input picks, and the record
// text checks the handlers rely on.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    FrameReader reader;
    Frame frame;
    while (!input.empty()) {
        const std::string got = input.take(input.byte() + 1u);
        reader.Feed(reinterpret_cast<const uint8_t*>(got.data()), got.size());
        FrameReader::Result result;
        while ((result = reader.Next(frame)) == FrameReader::Result::Frame) {
            const char* text = reinterpret_cast<const char*>(frame.data);
            // Every width up to the frame's own length, as the records use.
            for (size_t width = 1; width <= frame.length; width *= 2)
                if (IsTerminatedText(text, width) && FieldText(text, width).size() >= width)
                    std::abort();
        }
        if (result == FrameReader::Result::Oversize)
            return 0;  // nuvd ends such a session
    }
    return 0;
}
