// The public front of an account as the server sends it (search hits, user
// details): whatever bytes arrive, each text field comes out of the window
// layer's cleaning terminated within its width.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FieldText.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SEARCH_INFO_STRUCT hit = {};
    std::memcpy(&hit, data, std::min(size, sizeof hit));
    struct Field {
        char* text;
        int width;
    } fields[] = {{hit.email, sizeof hit.email},
                  {hit.nickname, sizeof hit.nickname},
                  {hit.firstName, sizeof hit.firstName},
                  {hit.lastName, sizeof hit.lastName}};
    for (const Field& field : fields) {
        StripField(field.text, field.width);
        const size_t length = strnlen(field.text, field.width);
        if (length == static_cast<size_t>(field.width))
            std::abort();
        for (size_t i = 0; i < length; ++i)
            if (static_cast<unsigned char>(field.text[i]) < 0x20)
                std::abort();
    }
    return 0;
}
