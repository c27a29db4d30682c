// The movie container probe on any bytes: opening, finding the streams and decoding pictures
// and sound as a movie window would must neither crash nor run away.
#include <cstdint>
#include <cstdlib>

#include "platform/Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    int32_t pictures = platform::ProbeMovieData(data, size, 30);
    if (pictures > 30) std::abort();
    return 0;
}
