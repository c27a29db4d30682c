/*
 * Checks an in-memory buffer with a position, and the typed reads and writes built on top of it. A
 * buffer has to be allocated or loaded first; after that, each transfer starts at the position and
 * moves it by the bytes it handled, and requests beyond the edges are cut or clamped. MemoryFile
 * reports this by status codes and a copied count, while the typed getters of BinaryBuffer return
 * a value and give zeros for what is missing. The file tests also cover saving, loading and
 * replacing a file on disk.
 */
#include "engine/BinaryBuffer.h"
#include "engine/MemoryFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/TempFolder.h"

TEST(MemoryFile, WithoutBufferEveryBufferOperationReportsNoBuffer) {
    MemoryFile m;
    char byte = 0;
    EXPECT_EQ(m.Seek(0), kStatusNoBuffer);
    EXPECT_EQ(m.SeekEnd(), kStatusNoBuffer);
    EXPECT_EQ(m.SeekBy(1), kStatusNoBuffer);
    EXPECT_EQ(m.FillByte(1), kStatusNoBuffer);
    EXPECT_EQ(m.WriteBytes(&byte, 1), kStatusNoBuffer);
    EXPECT_EQ(m.ReadBytes(&byte, 1), kStatusNoBuffer);
    EXPECT_EQ(m.SaveFile("/tmp/never-written", 0), kStatusNoBuffer);
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.GetLength(), 0u);
}

TEST(MemoryFile, AllocateKeepsTheSameSizeAndFreeEmpties) {
    MemoryFile m;
    EXPECT_EQ(m.Allocate(10), kStatusOk);
    ASSERT_NE(m.GetData(), nullptr);
    EXPECT_EQ(m.GetLength(), 10u);
    // Moves the position off 0 so that it shows whether the next Allocate really made a new
    // buffer.
    m.Seek(4);
    m.Allocate(10);
    EXPECT_EQ(m.Tell(), 4u);  // same size: nothing changes
    m.Allocate(12);
    EXPECT_EQ(m.Tell(), 0u);
    EXPECT_EQ(m.GetLength(), 12u);
    // A size of 0 leaves no buffer, just as Free does.
    m.Allocate(0);
    EXPECT_EQ(m.GetData(), nullptr);
    m.Allocate(8);
    EXPECT_EQ(m.FillByte(0xAB), kStatusOk);
    // Index 7 is the last of the eight bytes, so the fill is known to reach the end.
    EXPECT_EQ(m.GetData()[7], 0xAB);
    EXPECT_EQ(m.Free(), kStatusOk);
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.GetLength(), 0u);
    EXPECT_EQ(m.Tell(), 0u);
}

TEST(MemoryFile, SeeksClampAtTheEdges) {
    MemoryFile m;
    m.Allocate(10);
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers, which lets calls
        // with different methods and arguments share one table.
        StatusCode (*move)(MemoryFile&);
        uint32_t start;
        StatusCode status;
        // The position may equal the size, 10, which means that nothing is left to read; a seek
        // that lands there reports the end. SeekEnd stops at 9, on the last byte, so writing after
        // it replaces that byte.
        uint32_t position;
    };
    const Case cases[] = {
        {"seek inside", [](MemoryFile& f) { return f.Seek(9); }, 0, kStatusOk, 9},
        {"seek to the size", [](MemoryFile& f) { return f.Seek(10); }, 0, kStatusEndOfData, 10},
        {"seek far", [](MemoryFile& f) { return f.Seek(5000); }, 0, kStatusEndOfData, 10},
        {"seek negative is unsigned", [](MemoryFile& f) { return f.Seek(-1); }, 0, kStatusEndOfData, 10},
        {"seek end is the last byte", [](MemoryFile& f) { return f.SeekEnd(); }, 0, kStatusOk, 9},
        {"by zero", [](MemoryFile& f) { return f.SeekBy(0); }, 4, kStatusOk, 4},
        {"forward", [](MemoryFile& f) { return f.SeekBy(5); }, 4, kStatusOk, 9},
        {"forward to the size", [](MemoryFile& f) { return f.SeekBy(6); }, 4, kStatusEndOfData, 10},
        {"forward past", [](MemoryFile& f) { return f.SeekBy(1000); }, 4, kStatusEndOfData, 10},
        {"back to 0", [](MemoryFile& f) { return f.SeekBy(-4); }, 4, kStatusOk, 0},
        {"back past 0", [](MemoryFile& f) { return f.SeekBy(-5); }, 4, kStatusEndOfData, 0},
        {"back the farthest",
         [](MemoryFile& f) { return f.SeekBy(std::numeric_limits<int32_t>::min()); }, 4, kStatusEndOfData, 0},
    };
    for (const Case& c : cases) {
        m.Seek(static_cast<int32_t>(c.start));
        // The farthest step back is the lowest int32_t, which has no positive counterpart in that
        // type. Negating it as an int32_t would overflow, and the result must still clamp to 0.
        EXPECT_EQ(c.move(m), c.status) << c.what;
        EXPECT_EQ(m.Tell(), c.position) << c.what;
    }
}

TEST(MemoryFile, ReadAndWriteBytesAreCutAtTheEnd) {
    MemoryFile m;
    m.Allocate(10);
    const char source[] = "ABCDEFGHIJKL";
    // Starts at a value that no call can return here, so a count left unwritten would be noticed.
    uint32_t copied = 99;
    EXPECT_EQ(m.WriteBytes(nullptr, 1), kStatusNullPointer);
    EXPECT_EQ(m.WriteBytes(source, 0), kStatusBadArgument);
    // The source offers 12 bytes and the buffer holds 10. The cut is reported through the count,
    // not the status, so a caller who needs everything has to compare the count.
    EXPECT_EQ(m.WriteBytes(source, 12, &copied), kStatusOk);
    EXPECT_EQ(copied, 10u);
    EXPECT_EQ(m.Tell(), 10u);

    char got[8] = {};
    m.Seek(6);
    // From 6, four bytes remain of the eight asked for.
    EXPECT_EQ(m.ReadBytes(got, 8, &copied), kStatusOk);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(std::string(got, 4), "GHIJ");
    EXPECT_EQ(m.Tell(), 10u);
    // At the end the call still succeeds and reports a count of 0, unlike File::Read, which
    // returns kStatusEndOfData.
    EXPECT_EQ(m.ReadBytes(got, 8, &copied), kStatusOk);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(m.ReadBytes(nullptr, 1), kStatusNullPointer);
    EXPECT_EQ(m.ReadBytes(got, 0), kStatusBadArgument);
}

TEST(MemoryFile, SaveAndLoadFiles) {
    TempFolder folder;
    std::string path = folder.File("m.dat");
    MemoryFile m;
    m.Allocate(100);
    std::vector<unsigned char> twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<unsigned char>(i + 1);
    m.WriteBytes(twenty.data(), 20);
    ASSERT_EQ(m.SaveFile(path.c_str(), 0), kStatusOk);  // 0: up to the position
    EXPECT_EQ(ReadWholeFile(path), twenty);
    // A length above the position of 20 also saves the bytes behind it, so an explicit length does
    // not depend on how much was written.
    ASSERT_EQ(m.SaveFile(path.c_str(), 30), kStatusOk);
    EXPECT_EQ(ReadWholeFile(path).size(), 30u);
    ASSERT_EQ(m.SaveFile(path.c_str(), 5000), kStatusOk);  // never past the buffer
    EXPECT_EQ(ReadWholeFile(path).size(), 100u);

    MemoryFile loaded;
    ASSERT_EQ(loaded.LoadFile(path.c_str(), 0), kStatusOk);
    EXPECT_EQ(loaded.GetLength(), 100u);
    EXPECT_EQ(std::memcmp(loaded.GetData(), m.GetData(), 100), 0);
    EXPECT_FALSE(loaded.IsOpen());
    // The second load replaces the 100-byte buffer with one of 8: a nonzero length limits what is
    // read, and 0 takes the whole file.
    ASSERT_EQ(loaded.LoadFile(path.c_str(), 8), kStatusOk);
    EXPECT_EQ(loaded.GetLength(), 8u);
    EXPECT_EQ(loaded.GetData()[7], 8);
}

TEST(MemoryFile, FailedLoadsLeaveNoBuffer) {
    TempFolder folder;
    WriteWholeFile(folder.File("empty.dat"), {});
    WriteWholeFile(folder.File("short.dat"), std::vector<unsigned char>(10, 7));
    struct Case {
        const char* name;
        uint32_t length;
        StatusCode status;
    };
    const Case cases[] = {
        {"empty.dat", 0, kStatusNullPointer},
        {"missing.dat", 0, kStatusCannotOpen},
        {"short.dat", 11, kStatusEndOfData},  // fewer bytes than asked: no half-filled buffer
    };
    for (const Case& c : cases) {
        MemoryFile m;
        // The object already has a buffer, so the check below proves that a failed load drops the
        // old data instead of leaving it to be mistaken for the file's.
        m.Allocate(4);
        EXPECT_EQ(m.LoadFile(folder.File(c.name).c_str(), c.length), c.status) << c.name;
        if (c.status != kStatusCannotOpen) {
            EXPECT_EQ(m.GetData(), nullptr) << c.name;
        }
        EXPECT_FALSE(m.IsOpen()) << c.name;
    }
}

TEST(MemoryFile, SaveFileReplacingSwapsInTheNewFileWhole) {
    TempFolder folder;
    std::string path = folder.File("velmo_system.dat");
    WriteWholeFile(path, std::vector<unsigned char>(50, 1));
    MemoryFile m;
    m.Allocate(8);
    m.FillByte(9);
    ASSERT_EQ(m.SaveFileReplacing(path.c_str(), 8), kStatusOk);
    EXPECT_EQ(ReadWholeFile(path), std::vector<unsigned char>(8, 9));
    // The new content goes through a file with .tmp added to the name, which must be gone once it
    // has taken the target's place.
    EXPECT_FALSE(FileExists(path + ".tmp"));

    // A folder that cannot take the file: the status says so and nothing is left behind.
    std::string nowhere = folder.File("no-such-folder/velmo_system.dat");
    EXPECT_EQ(m.SaveFileReplacing(nowhere.c_str(), 8), kStatusCannotOpen);
    // A target that cannot be replaced (a non-empty folder of that name): the old one stays.
    std::filesystem::create_directories(folder.File("taken/inside"));
    // Here the temporary file can be written but cannot take the place of the folder. The status
    // differs from the failed open above, and the temporary file has to be removed on this path
    // too.
    EXPECT_EQ(m.SaveFileReplacing(folder.File("taken").c_str(), 8), kStatusReadWriteFailed);
    EXPECT_FALSE(FileExists(folder.File("taken.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken")));
}

TEST(BinaryBuffer, PutsAndGetsAreLittleEndianAndAdvanceByTheirWidth) {
    BinaryBuffer b;
    b.Allocate(64);
    b.PutUInt8(0x81);
    b.PutInt8(-2);
    b.PutUInt16(0x1234);
    b.PutInt16(-3);
    b.PutUInt32(0x89ABCDEF);
    b.PutInt32(-100000);
    b.PutFloat(1.5f);
    b.PutDouble(-2.25);
    b.PutBytes("xyz", 3);
    // The widths add up to 29. Nothing is padded or aligned, so the reads must follow in the same
    // order and with the same types.
    EXPECT_EQ(b.Tell(), 1u + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 3);
    // Low bytes come first: -2 is FE, 0x1234 is 34 12, -3 is FD FF and 0x89ABCDEF is EF CD AB 89.
    // Stating the bytes fixes the stored format, which a matching pair of put and get would not.
    const uint8_t expectedStart[] = {0x81, 0xFE, 0x34, 0x12, 0xFD, 0xFF, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(std::memcmp(b.GetData(), expectedStart, sizeof expectedStart), 0);

    b.Seek(0);
    EXPECT_EQ(b.GetUInt8(), 0x81);
    EXPECT_EQ(b.GetInt8(), -2);
    EXPECT_EQ(b.GetUInt16(), 0x1234);
    EXPECT_EQ(b.GetInt16(), -3);
    EXPECT_EQ(b.GetUInt32(), 0x89ABCDEFu);
    EXPECT_EQ(b.GetInt32(), -100000);
    EXPECT_EQ(b.GetFloat(), 1.5f);
    EXPECT_EQ(b.GetDouble(), -2.25);
    char bytes[3];
    b.GetBytes(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "xyz");
    // Signed and unsigned twins read the same bytes.
    b.Seek(6);
    // Offset 6 is where the unsigned value begins, after 1 + 1 + 2 + 2 bytes.
    EXPECT_EQ(b.GetInt32(), static_cast<int32_t>(0x89ABCDEF));
}

TEST(BinaryBuffer, StringsCarryTheirTerminatorAndAreBoundedByTheMaximum) {
    BinaryBuffer b;
    b.Allocate(32);
    // The result is the number of bytes written with the terminator: 7 + 1 + 3 = 11.
    EXPECT_EQ(b.PutString("abcdef"), 7);
    EXPECT_EQ(b.PutString(""), 1);
    EXPECT_EQ(b.PutString("gh"), 3);
    EXPECT_EQ(b.Tell(), 11u);

    b.Seek(0);
    char got[8];
    // Filled with X so that a terminator GetString failed to write would show in the comparison.
    std::memset(got, 'X', sizeof got);
    // Four characters are copied and a fifth byte is consumed, so 'e' is lost and the next read
    // starts at 'f'. The destination needs one byte more than the maximum for the terminator,
    // which is why 7 is the largest maximum for these 8 bytes.
    b.GetString(got, 4);  // longer than the maximum: the position lands inside the string
    EXPECT_STREQ(got, "abcd");
    EXPECT_EQ(b.Tell(), 5u);
    b.GetString(got, 7);
    EXPECT_STREQ(got, "f");
    EXPECT_EQ(b.Tell(), 7u);
    b.GetString(got, 7);
    EXPECT_STREQ(got, "");
    b.GetString(got, 7);
    EXPECT_STREQ(got, "gh");
    EXPECT_EQ(b.Tell(), 11u);
}

TEST(BinaryBuffer, NothingOutsideTheBufferIsReadOrWritten) {
    BinaryBuffer b;
    b.Allocate(6);
    b.Seek(4);
    b.PutUInt32(0x44332211);  // only two bytes fit
    EXPECT_EQ(b.Tell(), 6u);
    EXPECT_EQ(b.GetData()[4], 0x11);
    EXPECT_EQ(b.GetData()[5], 0x22);
    // The position is already at the end, so nothing is stored and the result is 0.
    EXPECT_EQ(b.PutString("long text"), 0);

    b.Seek(4);
    // Bytes 11 and 22 are the low half of the value, and the two absent high bytes count as 0.
    EXPECT_EQ(b.GetUInt32(), 0x2211u);  // the missing bytes read as zeros
    EXPECT_EQ(b.Tell(), 6u);
    EXPECT_EQ(b.GetDouble(), 0.0);
    EXPECT_EQ(b.GetInt16(), 0);

    // A string that runs into the end of the buffer without a terminator.
    b.Seek(0);
    b.PutBytes("ABCDEF", 6);
    b.Seek(2);
    char got[16];
    // The end of the buffer stops the copy after four characters. The result is still terminated,
    // and the position stops at 6, not beyond the buffer.
    b.GetString(got, 15);
    EXPECT_STREQ(got, "CDEF");
    EXPECT_EQ(b.Tell(), 6u);

    BinaryBuffer none;  // no buffer at all
    EXPECT_EQ(none.GetInt32(), 0);
    none.PutInt32(5);
    none.GetString(got, 15);
    // The array held "CDEF" before, so GetString must write a terminator even when it has no
    // buffer to read from.
    EXPECT_STREQ(got, "");
    EXPECT_EQ(none.Tell(), 0u);
}
