/*
 * Checks the framing of data as a 20-byte header, made of a 4-byte tag and a 16-byte random key,
 * followed by the data XORed with that key. Most tests go through one helper that scrambles a
 * plain vector and checks status and length, then look at single bytes of the frame or turn it
 * back. The random generator is shared state: tests that compare exact bytes seed it right before
 * each frame, as the header takes its key from it. The later tests run the same framing over
 * growable buffers, where refusals behave differently from those on raw memory.
 */
#include "engine/Scrambler.h"
#include "engine/StreamScrambler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/BinaryBuffer.h"
#include "platform/Random.h"

namespace {

// Repeatable test data: each byte is i * 37 + 11 cut to eight bits, so neighbours differ and byte
// 14 is 529 - 512 = 17.
std::vector<uint8_t> Pattern(uint32_t length) {
    std::vector<uint8_t> data(length);
    for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
}

// Scrambles into a buffer of exactly the needed size, which also proves that no spare room is
// asked for. The key comes from the shared random generator, so two calls give the same frame only
// after the same seed.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& plain) {
    Scrambler scrambler;
    std::vector<uint8_t> framed(plain.size() + 20);
    uint32_t length = 0;
    // An empty vector may return a null data pointer, and Scramble answers a null input with an
    // error; this byte gives it a valid address for length 0.
    static const uint8_t kNone = 0;
    EXPECT_EQ(scrambler.Scramble(plain.empty() ? &kNone : plain.data(), static_cast<uint32_t>(plain.size()),
                                 framed.data(), static_cast<uint32_t>(framed.size()), &length),
              kStatusOk);
    EXPECT_EQ(length, plain.size() + 20);
    return framed;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Two digits and the terminator that snprintf writes.
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

}  // namespace

TEST(Scrambler, SizesDifferByTheHeader) {
    Scrambler s;
    EXPECT_EQ(s.ScrambledSize(0), 20u);
    EXPECT_EQ(s.ScrambledSize(59300), 59320u);
    EXPECT_EQ(s.PlainSize(59320), 59300u);
    EXPECT_EQ(s.PlainSize(20), 0u);
    // Below 20 bytes the answer is 0; a plain unsigned 7 - 20 would wrap to a huge size.
    EXPECT_EQ(s.PlainSize(7), 0u);
}

TEST(Scrambler, HeaderHoldsTheTagAndSixteenRandomLowBytes) {
    platform::SeedRandom(4242);
    std::vector<uint8_t> framed = Frame({});
    ASSERT_EQ(framed.size(), 20u);
    EXPECT_EQ(framed[0], 0x00);
    EXPECT_EQ(framed[1], 0x00);
    EXPECT_EQ(framed[2], 0x00);
    EXPECT_EQ(framed[3], 0x01);
    // Seeding again replays the numbers that the frame has used. The comparison holds only if the
    // header takes the first 16 draws in order, one draw per byte, keeping the low eight bits.
    platform::SeedRandom(4242);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(framed[4 + i], platform::Random() & 0xFF) << i;
}

TEST(Scrambler, FirstBlockIsThePlainDataUnderTheHeaderKey) {
    std::vector<uint8_t> plain = Pattern(15);
    std::vector<uint8_t> framed = Frame(plain);
    // Fifteen bytes end at offset 14, before any remixed key is put to use, so the header key
    // alone explains them all.
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(framed[20 + i], plain[i] ^ framed[4 + i]) << i;
}

TEST(Scrambler, KeyIsRemixedAfterEachBlockByThePlainByteAtOffset14) {
    // Byte 16 is combined with the key mixed by byte 14: compute it from the header key.
    std::vector<uint8_t> plain = Pattern(17);
    std::vector<uint8_t> framed = Frame(plain);
    uint8_t key[16];
    std::memcpy(key, &framed[4], 16);
    // MixKey changes the key in place. Here it does by hand what Scramble has to do between byte
    // 15 and byte 16.
    Scrambler::MixKey(key, plain[14]);
    EXPECT_EQ(framed[20 + 16], plain[16] ^ key[0]);

    // Only byte 14 of a block steers the mixing: a change in byte 15 stays in byte 15.
    for (size_t changed : {size_t{14}, size_t{15}}) {
        std::vector<uint8_t> other = Pattern(40);
        std::vector<uint8_t> base = other;
        // Flipping with 0x5A turns byte 14 from 0x11 into 0x4B, so its low three bits go from 1 to
        // 3 and another mixing variant is chosen as well.
        other[changed] ^= 0x5A;
        // Both frames need the same header key; otherwise they would differ everywhere and the
        // search below would say nothing about the changed byte.
        platform::SeedRandom(7);
        std::vector<uint8_t> a = Frame(base);
        platform::SeedRandom(7);
        std::vector<uint8_t> b = Frame(other);
        // Zero means no difference was found. It cannot be mistaken for a position, since the
        // search starts at 15 or later.
        size_t firstDifferenceAfter = 0;
        for (size_t i = changed + 1; i < base.size() && firstDifferenceAfter == 0; ++i) {
            if (a[20 + i] != b[20 + i]) firstDifferenceAfter = i;
        }
        if (changed == 15) {
            EXPECT_EQ(firstDifferenceAfter, 0u);
        } else {
            // Byte 15 still uses the old key, so the effect starts at 16 at the earliest. It may
            // start later, because a mixing step replaces only some of the key bytes.
            EXPECT_GE(firstDifferenceAfter, 16u);
        }
    }
}

TEST(Scrambler, EveryMixingVariantReplacesFourToEightKeyBytes) {
    for (int selector = 0; selector < 8; ++selector) {
        uint8_t key[16];
        // Sixteen different start values, 0x03, 0x13 up to 0xF3, so a byte copied from another
        // place in the key counts as changed.
        for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0x10 * i + 3);
        uint8_t before[16];
        std::memcpy(before, key, 16);
        // 0xF8 in the high bits: only the low three bits choose, the whole byte is a term.
        Scrambler::MixKey(key, static_cast<uint8_t>(0xF8 | selector));
        int changed = 0;
        for (int i = 0; i < 16; ++i) changed += key[i] != before[i];
        EXPECT_GE(changed, 4) << selector;
        EXPECT_LE(changed, 8) << selector;
    }
}

TEST(Scrambler, FramesStayTheSameFromReleaseToRelease) {
    // Every framed file already written depends on the mixing step: pin one frame.
    platform::SeedRandom(12345);
    // The frame is 4 + 16 + 48 = 68 bytes, or 136 hex digits. Three full blocks let two remixed
    // keys show in the data. A change in the draws, the tag or the mixing breaks the comparison.
    std::vector<uint8_t> plain(48);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Hex(Frame(plain)),
              "00000001a0dcc36dc46d5525906c6fd0dbe43efca0ddc16ec0685322986565dbd7e930f3b0cdc37ed0444367887"
              "5dacbc7f9527380fdcd4ee010739cb845dffbf7c94408");
}

TEST(Scrambler, RoundTripsEveryLength) {
    Scrambler s;
    // The lengths sit around the points where the key changes: 14 and 15 lie on either side of the
    // steering byte, 16 and 17 around the first block's end, 31 to 33 around the second's.
    for (uint32_t length : {0u, 1u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 59300u}) {
        std::vector<uint8_t> plain = Pattern(length);
        std::vector<uint8_t> framed = Frame(plain);
        // The extra byte keeps the vector non-empty, so its data pointer is valid at length 0 too.
        // It is dropped before the comparison.
        std::vector<uint8_t> restored(length + 1, 0xCC);
        // Starts at a value no case expects, so a result of 0 must have been written by the call.
        uint32_t result = 99;
        ASSERT_EQ(s.Unscramble(framed.data(), static_cast<uint32_t>(framed.size()), restored.data(), length, &result),
                  kStatusOk)
            << length;
        EXPECT_EQ(result, length);
        restored.pop_back();
        EXPECT_EQ(restored, plain) << length;
    }
}

TEST(Scrambler, TwoFramesOfTheSameDataDiffer) {
    std::vector<uint8_t> plain = Pattern(64);
    std::vector<uint8_t> a = Frame(plain);
    std::vector<uint8_t> b = Frame(plain);
    // Without a new seed between the two calls, the second header takes later numbers from the
    // generator.
    EXPECT_NE(std::vector<uint8_t>(a.begin() + 4, a.begin() + 20), std::vector<uint8_t>(b.begin() + 4, b.begin() + 20));
    int same = 0;
    for (size_t i = 20; i < a.size(); ++i) same += a[i] == b[i];
    // Under unrelated keys about one byte in 256 agrees by chance, a quarter of a byte over these
    // 64, so 8 leaves a wide margin.
    EXPECT_LT(same, 8);
}

TEST(Scrambler, RefusesBadFramesAndArguments) {
    Scrambler s;
    std::vector<uint8_t> framed = Frame(Pattern(30));
    std::vector<uint8_t> out(64, 0xCC);
    uint32_t result = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> input;
        uint32_t capacity;
        StatusCode status;
        uint32_t resultLength;
    };
    std::vector<uint8_t> swapped = framed;
    // Turns the tag 00 00 00 01 into 01 00 00 00, the same number stored low byte first.
    swapped[0] = 0x01;
    swapped[3] = 0x00;
    // The result length is set on refusals too: 30 is what the 50-byte frame would give, so a
    // caller can learn the room it needs. Only input shorter than the header reports 0.
    const Case cases[] = {
        {"tag in the wrong byte order", swapped, 64, kStatusBadTag, 30},
        {"one byte short of room", framed, 29, kStatusOutputTooSmall, 30},
        {"shorter than the header", std::vector<uint8_t>(framed.begin(), framed.begin() + 19), 64,
         kStatusBadArgument, 0},
        {"header alone", std::vector<uint8_t>(framed.begin(), framed.begin() + 20), 0, kStatusOk, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the same fill, which lets the check for untouched output stand on
        // its own.
        std::fill(out.begin(), out.end(), 0xCC);
        EXPECT_EQ(s.Unscramble(c.input.data(), static_cast<uint32_t>(c.input.size()), out.data(), c.capacity, &result),
                  c.status)
            << c.what;
        EXPECT_EQ(result, c.resultLength) << c.what;
        if (c.status != kStatusOk) {
            EXPECT_EQ(out, std::vector<uint8_t>(64, 0xCC)) << c.what;  // untouched
        }
    }
    EXPECT_EQ(s.Unscramble(nullptr, 30, out.data(), 64, &result), kStatusNullPointer);
    EXPECT_EQ(s.Unscramble(framed.data(), 50, nullptr, 64, &result), kStatusNullPointer);
    EXPECT_EQ(s.Unscramble(framed.data(), 50, out.data(), 64, nullptr), kStatusNullPointer);
    EXPECT_EQ(s.Scramble(nullptr, 1, out.data(), 64, &result), kStatusNullPointer);
    // 45 bytes need 65 with the header, one more than the 64 offered, and the call reports that
    // size.
    EXPECT_EQ(s.Scramble(out.data(), 45, out.data() + 1, 64, &result), kStatusOutputTooSmall);
    EXPECT_EQ(result, 65u);
}

TEST(StreamScrambler, WrapsAndUnwrapsBuffersAsTheWritersAndReadersDo) {
    BinaryBuffer record;
    // Allocate sets the length, so 100 bytes get framed although the number and the short text
    // fill only part of them.
    record.Allocate(100);
    record.PutInt32(20);
    record.PutString("ＭＳ ゴシック");
    BinaryBuffer framed;
    StreamScrambler scrambler;
    ASSERT_EQ(scrambler.ScrambleStream(&record, &framed), kStatusOk);
    EXPECT_EQ(framed.GetLength(), 120u);
    EXPECT_EQ(framed.Tell(), 120u);  // SaveFile with length 0 writes exactly the frame

    BinaryBuffer restored;
    // The framed buffer's position still stands at its end, 120. Unscrambling works from the start
    // of the data and not from the position.
    ASSERT_EQ(scrambler.UnscrambleStream(&framed, &restored), kStatusOk);
    EXPECT_EQ(restored.GetLength(), 100u);
    EXPECT_EQ(restored.Tell(), 100u);
    EXPECT_EQ(std::memcmp(restored.GetData(), record.GetData(), 100), 0);
}

TEST(StreamScrambler, EmptyDataAndRefusedFrames) {
    StreamScrambler scrambler;
    BinaryBuffer nothing;
    BinaryBuffer framed;
    ASSERT_EQ(scrambler.ScrambleStream(&nothing, &framed), kStatusOk);
    EXPECT_EQ(framed.GetLength(), 20u);
    BinaryBuffer restored;
    // Old content of 5 bytes makes the later length of 0 a real change.
    restored.Allocate(5);
    EXPECT_EQ(scrambler.UnscrambleStream(&framed, &restored), kStatusOk);  // the header alone: no data
    EXPECT_EQ(restored.GetLength(), 0u);

    struct Case {
        const char* what;
        uint32_t length;
        bool badTag;
        StatusCode status;
    };
    // Too short a buffer counts as a null pointer here, while Scrambler::Unscramble calls 19 bytes
    // a bad argument.
    const Case cases[] = {
        {"shorter than the header", 19, false, kStatusNullPointer},
        {"no buffer", 0, false, kStatusNullPointer},
        {"wrong tag", 40, true, kStatusBadTag},
    };
    for (const Case& c : cases) {
        BinaryBuffer input;
        input.Allocate(c.length);
        if (c.length > 0) {
            input.FillByte(0);
            // With the rest zeroed, byte 3 alone decides whether the tag is the accepted 00 00 00
            // 01.
            input.GetData()[3] = c.badTag ? 0x02 : 0x01;
        }
        BinaryBuffer output;
        output.Allocate(64);
        EXPECT_EQ(scrambler.UnscrambleStream(&input, &output), c.status) << c.what;
        // A refused frame leaves the output without its earlier 64 bytes, unlike the raw call,
        // which leaves its output as it was.
        EXPECT_EQ(output.GetData(), nullptr) << c.what;
    }
    EXPECT_EQ(scrambler.ScrambleStream(nullptr, &framed), kStatusNullPointer);
    EXPECT_EQ(scrambler.UnscrambleStream(&framed, nullptr), kStatusNullPointer);
}
