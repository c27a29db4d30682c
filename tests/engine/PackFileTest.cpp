// The pack archive: the layout the builder writes, lookups and reads, the builder's states
// and growth, and archives whose directory does not fit the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/PackFile.h"
#include "support/TempFolder.h"

namespace {

void Fill(MemoryFile& stream, const std::string& text) {
    stream.Allocate(static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(stream.GetData(), text.data(), text.size());
}

// AddFile names an entry after the last backslash, so forward slashes must be converted before the
// tests can expect a bare name such as one.bin.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Overwrites four bytes in place, low byte first: 0x7FFFFFFF becomes FF FF FF 7F. The vector must
// already hold at + 4 bytes, since nothing here grows it.
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

TEST(PackFile, BuildsTheDirectoryLayoutAndReadsEntriesBack) {
    TempFolder folder;
    std::string path = folder.File("two.pck");
    PackFile builder;
    ASSERT_EQ(builder.BeginBuild(2), kStatusOk);
    MemoryFile ten, five;
    Fill(ten, "0123456789");
    Fill(five, "abcde");
    ASSERT_EQ(builder.AddMemory("a.ogg", &ten, 7), kStatusOk);
    ASSERT_EQ(builder.AddMemory("b", &five), kStatusOk);
    ASSERT_EQ(builder.BuildAll(path.c_str()), kStatusOk);

    // 4 + 2 × 12 + "a.ogg\0b\0" = 36 bytes, then 15 data bytes.
    std::vector<unsigned char> file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 51u);
    // The count, then key, offset and size for each entry, all little-endian: 2; 7, 36, 10; 0, 46,
    // 5. Offsets count from the start of the file, so the second is 36 + 10 = 46. b was added
    // without a key and is stored with key 0.
    std::vector<unsigned char> expectedStart = {2, 0, 0, 0, 7, 0, 0, 0, 36, 0, 0, 0, 10, 0, 0, 0,
                                                0, 0, 0, 0, 46, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 28), expectedStart);
    // The length 23 (8 name bytes and 15 data bytes) is given because the names contain zero bytes
    // that would end a plain C string. The literal is split because \0 directly before the digits
    // 01 would be read as one octal escape.
    EXPECT_EQ(std::string(file.begin() + 28, file.end()), std::string("a.ogg\0b\0" "0123456789abcde", 23));

    PackFile reader;
    ASSERT_EQ(reader.Open(path.c_str()), kStatusOk);
    // Names match without regard to case, and the result is an index, with -1 for no match.
    EXPECT_EQ(reader.FindByName("A.OGG"), 0);
    EXPECT_EQ(reader.FindByName("c"), -1);
    EXPECT_EQ(reader.FindByKey(0), 1);
    MemoryFile entry;
    ASSERT_EQ(reader.ReadByName("A.OGG", &entry), kStatusOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.GetData()), entry.GetLength()), "0123456789");
    ASSERT_EQ(reader.ReadByKey(0, &entry), kStatusOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.GetData()), entry.GetLength()), "abcde");
    PackEntry record{};
    ASSERT_EQ(reader.GetEntryByName("b", &record), kStatusOk);
    EXPECT_EQ(record.offset, 46u);
    EXPECT_EQ(record.size, 5u);

    // A buffer smaller than the entry: 1 by name, 6 by key, nothing read.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(reader.ReadByNameToBuffer("a.ogg", small, 4), kStatusSeekFailed);
    EXPECT_EQ(reader.ReadByKeyToBuffer(7, small, 4), kStatusEntryTooLarge);
    EXPECT_EQ(std::string(small, 4), "xxxx");
    char big[16] = {};
    ASSERT_EQ(reader.ReadByKeyToBuffer(7, big, sizeof big), kStatusOk);
    EXPECT_EQ(std::string(big, 10), "0123456789");

    struct Case {
        const char* name;
        StatusCode status;
    };
    const Case lookups[] = {
        {"missing name", reader.ReadByName("zz", &entry)},
        {"missing key", reader.ReadByKeyToBuffer(99, big, 16)},
        {"missing record", reader.GetEntryByKey(99, &record)},
    };
    for (const Case& c : lookups) EXPECT_EQ(c.status, kStatusCannotOpen) << c.name;
    EXPECT_EQ(reader.ReadByName("b", nullptr), kStatusNullPointer);
    EXPECT_EQ(reader.GetEntryByName("b", nullptr), kStatusNullPointer);
}

TEST(PackFile, BuilderStatesProgressAndGrowth) {
    TempFolder folder;
    PackFile pack;
    MemoryFile bytes;
    Fill(bytes, "xyz");
    int32_t number = 0, percent = 0;
    EXPECT_EQ(pack.AddMemory("a", &bytes), kStatusBuilderState);
    EXPECT_EQ(pack.WriteNextEntry(&number, &percent), kStatusBuilderState);
    EXPECT_EQ(pack.BeginBuild(0), kStatusBadArgument);
    ASSERT_EQ(pack.BeginBuild(3), kStatusOk);
    // An empty builder has no directory to write, and the refusal leaves it open: the entries
    // below are still accepted.
    EXPECT_EQ(pack.WriteDirectory(folder.File("p.pck").c_str()), kStatusNothingLoaded);
    // Files are named after the part of the path after the last backslash.
    std::string one = folder.File("one.bin"), two = folder.File("two.bin");
    WriteWholeFile(one, {1, 2, 3, 4});
    WriteWholeFile(two, {});
    ASSERT_EQ(pack.AddFile(Backslashed(one).c_str(), 5), kStatusOk);
    ASSERT_EQ(pack.AddFile(Backslashed(two).c_str()), kStatusOk);
    // Neither this failed add nor the 260-character name further down leaves an entry behind;
    // otherwise the third step below would not reach 100 percent.
    EXPECT_EQ(pack.AddFile(Backslashed(folder.File("none.bin")).c_str()), kStatusCannotOpen);
    ASSERT_EQ(pack.AddMemory("mem", &bytes), kStatusOk);
    EXPECT_STREQ(pack.EntryName(0), "one.bin");
    EXPECT_EQ(pack.AddMemory(std::string(260, 'n').c_str(), &bytes), kStatusBadArgument);

    ASSERT_EQ(pack.WriteDirectory(folder.File("p.pck").c_str()), kStatusOk);
    EXPECT_EQ(pack.AddMemory("late", &bytes), kStatusBuilderState);
    // Progress counts entries, not bytes, and truncates: 1 of 3 is 33, 2 of 3 is 66. With sizes 4,
    // 0 and 3, a byte count would give 57 after the first step. The empty entry still takes a step
    // of its own.
    const int32_t expected[] = {33, 66, 100};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(pack.WriteNextEntry(&number, &percent), kStatusOk) << i;
        EXPECT_EQ(number, i + 1);
        EXPECT_EQ(percent, expected[i]);
    }
    EXPECT_EQ(pack.WriteNextEntry(&number, &percent), kStatusBuilderDone);

    // The builder is still alive here, so the written bytes must already have reached the file
    // without waiting for its destructor.
    PackFile reader;
    ASSERT_EQ(reader.Open(folder.File("p.pck").c_str()), kStatusOk);
    MemoryFile entry;
    ASSERT_EQ(reader.ReadByName("ONE.BIN", &entry), kStatusOk);
    EXPECT_EQ(std::vector<uint8_t>(entry.GetData(), entry.GetData() + entry.GetLength()),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    ASSERT_EQ(reader.ReadByName("two.bin", &entry), kStatusOk);
    EXPECT_EQ(entry.GetLength(), 0u);
    // Both two.bin and mem have key 0; a length of 0 rather than 3 shows that the lower index
    // wins.
    ASSERT_EQ(reader.ReadByKey(0, &entry), kStatusOk);  // the first entry without a key
    EXPECT_EQ(entry.GetLength(), 0u);

    PackFile big;
    ASSERT_EQ(big.BeginBuild(100), kStatusOk);
    // One entry more than BeginBuild asked for makes the capacity grow from 100 to 200, and names
    // already stored must survive that. No directory has been written yet, so offsets still count
    // from the start of the data: 100 entries × 3 bytes = 300.
    for (int i = 0; i < 101; ++i) ASSERT_EQ(big.AddMemory(("e" + std::to_string(i)).c_str(), &bytes, i), kStatusOk);
    EXPECT_EQ(big.Capacity(), 200);
    EXPECT_EQ(big.Count(), 101);
    EXPECT_EQ(big.Entry(100)->offset, 300u);
    EXPECT_STREQ(big.EntryName(0), "e0");
}

TEST(PackFile, RefusesADirectoryThatDoesNotFitTheFile) {
    TempFolder folder;
    std::string path = folder.File("good.pck");
    {
        PackFile builder;
        MemoryFile bytes;
        Fill(bytes, "hello");
        ASSERT_EQ(builder.BeginBuild(1), kStatusOk);
        ASSERT_EQ(builder.AddMemory("x", &bytes), kStatusOk);
        ASSERT_EQ(builder.BuildAll(path.c_str()), kStatusOk);
    }
    const std::vector<unsigned char> good = ReadWholeFile(path);  // 4 + 12 + "x\0" + 5 = 23 bytes
    ASSERT_EQ(good.size(), 23u);
    // The good file has the count at 0, the key at 4, offset 18 at 8, size 5 at 12, the name at 16
    // and its zero byte at 17. An offset of 20 makes the entry end at 25, past the 23 bytes. A
    // size of 0xFFFFFFFF added to 18 in 32 bits wraps to 17, which would look as if it fits.
    std::vector<unsigned char> hugeCount = good, pastEnd = good, bigSize = good, noTerminator = good, longName;
    Put32(hugeCount, 0, 0x7FFFFFFF);
    Put32(pastEnd, 8, 20);
    Put32(bigSize, 12, 0xFFFFFFFF);
    noTerminator[17] = 'y';
    longName.assign(4 + 12 + 300, 'n');
    Put32(longName, 0, 1);
    Put32(longName, 4, 0);
    Put32(longName, 8, 0);
    Put32(longName, 12, 0);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        StatusCode status;
    };
    const Case cases[] = {
        {"empty file", {}, kStatusNoMemory},
        {"count cut short", {1, 0}, kStatusNoMemory},
        {"zero entries", {0, 0, 0, 0}, kStatusBadArgument},
        {"count beyond the file", hugeCount, kStatusNoMemory},
        {"records cut short", std::vector<unsigned char>(good.begin(), good.begin() + 10), kStatusNoMemory},
        {"name without terminator", noTerminator, kStatusNoMemory},
        {"name of 300 bytes", longName, kStatusNoMemory},
    };
    for (const Case& c : cases) {
        std::string bad = folder.File("bad.pck");
        WriteWholeFile(bad, c.bytes);
        PackFile reader;
        EXPECT_EQ(reader.Open(bad.c_str()), c.status) << c.name;
        // A refused Open leaves no entries behind. Reading data and fetching a record then report
        // different codes, so callers cannot test for just one of them.
        EXPECT_EQ(reader.Count(), 0) << c.name;
        MemoryFile entry;
        PackEntry record;
        EXPECT_EQ(reader.ReadByName("x", &entry), kStatusNothingLoaded) << c.name;
        EXPECT_EQ(reader.GetEntryByName("x", &record), kStatusNoText) << c.name;
    }
    PackFile reader;
    EXPECT_EQ(reader.Open(folder.File("missing.pck").c_str()), kStatusCannotOpen);
    EXPECT_EQ(reader.Open(path.c_str()), kStatusOk);
    EXPECT_EQ(reader.Count(), 1);

    // An entry's bytes past the end of the file do not refuse the directory: the entry fails
    // when it is read, as a short read does, without asking for memory it cannot fill.
    const std::vector<unsigned char> pastEnds[] = {pastEnd, bigSize};
    for (const std::vector<unsigned char>& bytes : pastEnds) {
        std::string bad = folder.File("bad.pck");
        WriteWholeFile(bad, bytes);
        PackFile shrunk;
        ASSERT_EQ(shrunk.Open(bad.c_str()), kStatusOk);
        EXPECT_EQ(shrunk.Count(), 1);
        MemoryFile entry;
        char buffer[8];
        EXPECT_EQ(shrunk.ReadByName("x", &entry), kStatusEndOfData);
        // The stated capacity must be at least the entry's size, or the call stops earlier with
        // kStatusEntryTooLarge. So 8 serves for size 5, while size 0xFFFFFFFF needs 0xFFFFFFFF,
        // although buffer really holds 8 bytes.
        EXPECT_EQ(shrunk.ReadByKeyToBuffer(0, buffer, bytes == pastEnd ? 8 : 0xFFFFFFFFu), kStatusEndOfData);
    }
}

TEST(PackFile, AnEntryThatShrankFailsAloneWhenRead) {
    // The builder took b's size, then b shrank before its bytes were written last.
    TempFolder folder;
    std::string a = folder.File("a.ogg"), b = folder.File("b"), c = folder.File("c");
    WriteWholeFile(a, std::vector<unsigned char>(10, 'a'));
    WriteWholeFile(b, std::vector<unsigned char>(5, 'b'));
    WriteWholeFile(c, std::vector<unsigned char>(3, 'c'));
    std::string path = folder.File("shrunk.pck");
    {
        PackFile builder;
        ASSERT_EQ(builder.BeginBuild(3), kStatusOk);
        ASSERT_EQ(builder.AddFile(a.c_str(), 1), kStatusOk);
        ASSERT_EQ(builder.AddFile(c.c_str(), 3), kStatusOk);
        // b is added last so that its missing 3 bytes shorten only the end of the file. The
        // directory still says 5, taken at AddFile, and BuildAll reports success all the same.
        ASSERT_EQ(builder.AddFile(b.c_str(), 2), kStatusOk);
        WriteWholeFile(b, std::vector<unsigned char>(2, 'b'));
        ASSERT_EQ(builder.BuildAll(path.c_str()), kStatusOk);
    }
    PackFile reader;
    ASSERT_EQ(reader.Open(path.c_str()), kStatusOk);
    EXPECT_EQ(reader.Count(), 3);
    MemoryFile entry;
    EXPECT_EQ(reader.ReadByKey(1, &entry), kStatusOk);
    EXPECT_EQ(entry.GetLength(), 10u);
    EXPECT_EQ(reader.ReadByKey(3, &entry), kStatusOk);
    EXPECT_EQ(entry.GetLength(), 3u);
    EXPECT_EQ(reader.ReadByKey(2, &entry), kStatusEndOfData);
}
