/*
 * Wraps the buffer-to-buffer scrambler for memory streams: each method sizes and allocates the
 * output, runs the base class's transformation on the whole input buffer and moves the output
 * position to the end of the result. If the transformation fails, the output buffer is freed.
 */
#include "engine/StreamScrambler.h"

StatusCode StreamScrambler::ScrambleStream(MemoryFile* input, MemoryFile* output) {
    if (input == nullptr || output == nullptr) return kStatusNullPointer;
    uint32_t length = input->GetData() != nullptr ? input->GetLength() : 0;
    static const uint8_t kNothing = 0;
    // Scramble refuses a null pointer even for length 0, so a missing buffer is replaced by the
    // address of a dummy byte that is never read.
    const uint8_t* data = input->GetData() != nullptr ? input->GetData() : &kNothing;
    output->Allocate(ScrambledSize(length));
    if (output->GetData() == nullptr) return kStatusNullPointer;
    uint32_t result = 0;
    StatusCode status = Scramble(data, length, output->GetData(), output->GetLength(), &result);
    if (status != kStatusOk) {
        output->Free();
        return status;
    }
    output->Seek(static_cast<int32_t>(result));
    return status;
}

StatusCode StreamScrambler::UnscrambleStream(MemoryFile* input, MemoryFile* output) {
    if (input == nullptr || output == nullptr) return kStatusNullPointer;
    if (input->GetData() == nullptr || input->GetLength() < kScrambleHeaderSize) {
        output->Free();
        return kStatusNullPointer;
    }
    uint32_t plainLength = PlainSize(input->GetLength());
    output->Allocate(plainLength);
    // A 20-byte frame is all header and has no plain bytes, so a missing output buffer counts as a
    // failure only above that size.
    if (plainLength > 0 && output->GetData() == nullptr) return kStatusNullPointer;
    uint32_t result = 0;
    // A frame without data needs no buffer; the scrambler only checks its tag.
    uint8_t none = 0;
    uint8_t* target = plainLength > 0 ? output->GetData() : &none;
    StatusCode status = Unscramble(input->GetData(), input->GetLength(), target, plainLength, &result);
    if (status != kStatusOk) {
        output->Free();
        return status;
    }
    if (plainLength > 0) output->Seek(static_cast<int32_t>(result));
    return status;
}
