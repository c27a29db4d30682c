/*
 * Runs File, NamedFile and TextLog against real files and checks status codes, positions and the
 * bytes left on disk. File keeps one open handle with a position and an end flag, and its read,
 * write and seek calls need a successful open first. The other two store a name and open, work and
 * close within each call, so their tests check that nothing stays open afterwards. Expected
 * content is read back through the TempFolder helpers, independently of the classes under test.
 */
#include "engine/File.h"
#include "engine/NamedFile.h"
#include "engine/TextLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {
std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

TEST(File, OperationsOnAClosedFileReportNotOpen) {
    File file;
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), kStatusNotOpen);
    EXPECT_EQ(file.Write(&byte, 1), kStatusNotOpen);
    EXPECT_EQ(file.Seek(0), kStatusNotOpen);
    EXPECT_EQ(file.SeekEnd(), kStatusNotOpen);
    EXPECT_EQ(file.Size(), kStatusNotOpen);
    // Closing a closed file succeeds, so callers may close without asking whether the open worked.
    EXPECT_EQ(file.Close(), kStatusOk);
}

TEST(File, ArgumentsAreCheckedInOrder) {
    TempFolder folder;
    File file;
    ASSERT_EQ(file.OpenReadWrite(folder.File("a.bin").c_str()), kStatusOk);
    char byte = 0;
    // The length is bad here as well, so the status shows which check comes first.
    EXPECT_EQ(file.Read(nullptr, 0), kStatusNullPointer);  // null before zero length
    EXPECT_EQ(file.Write(nullptr, 4), kStatusNullPointer);
    EXPECT_EQ(file.Read(&byte, 0), kStatusBadArgument);
    EXPECT_EQ(file.Write(&byte, 0), kStatusBadArgument);
    EXPECT_EQ(file.Seek(-1), kStatusSeekFailed);
}

TEST(File, FailedOpenLeavesTheFileClosed) {
    TempFolder folder;
    File file;
    // The file is open when the next open fails. The failed call must also give up the old handle,
    // or the later Write would still reach x.bin.
    ASSERT_EQ(file.OpenWrite(folder.File("x.bin").c_str()), kStatusOk);
    EXPECT_EQ(file.OpenRead(folder.File("missing.bin").c_str()), kStatusCannotOpen);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenRead(nullptr), kStatusCannotOpen);
    EXPECT_EQ(file.OpenRead(folder.Path().c_str()), kStatusCannotOpen);  // a folder is no file
    char byte = 1;
    EXPECT_EQ(file.Write(&byte, 1), kStatusNotOpen);
}

TEST(File, OpenModesCreateEmptyOrKeep) {
    TempFolder folder;
    std::string path = folder.File("m.bin");
    struct Case {
        const char* what;
        // A pointer to member lets one loop drive the four open methods, which share a signature.
        StatusCode (File::*open)(const char*);
        bool existing;
        StatusCode status;
        size_t sizeAfter;  // of a 5-byte file, when it existed
    };
    const Case cases[] = {
        {"read-write empties", &File::OpenReadWrite, true, kStatusOk, 0},
        {"always keeps", &File::OpenAlways, true, kStatusOk, 5},
        {"always creates", &File::OpenAlways, false, kStatusOk, 0},
        {"read keeps", &File::OpenRead, true, kStatusOk, 5},
        {"read needs the file", &File::OpenRead, false, kStatusCannotOpen, 0},
        {"write empties", &File::OpenWrite, true, kStatusOk, 0},
        {"write creates", &File::OpenWrite, false, kStatusOk, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a known state; otherwise a file created by one case would count as
        // existing in the next.
        std::filesystem::remove(path);
        if (c.existing) WriteWholeFile(path, Bytes("hello"));
        File file;
        EXPECT_EQ((file.*c.open)(path.c_str()), c.status) << c.what;
        // Even the mode that keeps five bytes starts at 0, so a caller who wants to append has to
        // call SeekEnd first.
        EXPECT_EQ(file.GetPosition(), 0) << c.what;
        // The handle is released before the content is measured. After a failed open this call
        // finds nothing to close.
        file.Close();
        if (c.status == kStatusOk) {
            EXPECT_EQ(ReadWholeFile(path).size(), c.sizeAfter) << c.what;
        } else {
            // A read open that fails must not create the file as a side effect.
            EXPECT_FALSE(FileExists(path)) << c.what;
        }
    }
}

TEST(File, PositionFollowsReadsWritesAndSeeks) {
    TempFolder folder;
    File file;
    ASSERT_EQ(file.OpenReadWrite(folder.File("p.bin").c_str()), kStatusOk);
    ASSERT_EQ(file.Write("0123456789", 10), kStatusOk);
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.Size(), 10);
    // From offset 3, three bytes cover offsets 3 to 5, giving "345" and leaving the position at 6.
    ASSERT_EQ(file.Seek(3), kStatusOk);
    char got[4] = {};
    ASSERT_EQ(file.Read(got, 3), kStatusOk);
    EXPECT_EQ(std::string(got, 3), "345");
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_EQ(file.SeekEnd(), kStatusOk);
    EXPECT_EQ(file.GetPosition(), 10);
    // The write starts at 10, the old end, so the file grows to 12 instead of losing its first
    // bytes.
    ASSERT_EQ(file.Write("ab", 2), kStatusOk);
    EXPECT_EQ(file.Size(), 12);
}

TEST(File, ReadAtTheEndSetsTheEndFlagAndAShortReadIsNoSuccess) {
    TempFolder folder;
    WriteWholeFile(folder.File("e.bin"), Bytes("abcde"));
    File file;
    ASSERT_EQ(file.OpenRead(folder.File("e.bin").c_str()), kStatusOk);
    char got[8] = {};
    // Three of the eight bytes asked for exist: the caller must not take the rest for data.
    ASSERT_EQ(file.Seek(2), kStatusOk);
    // From offset 2 of five bytes just three can be read. They are delivered and the position
    // moves to 5, yet the status is not success.
    EXPECT_EQ(file.Read(got, 8), kStatusEndOfData);
    EXPECT_EQ(std::string(got, 3), "cde");
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(file.IsEnd(), 1);
    // At the end nothing moves; the position stays.
    EXPECT_EQ(file.Read(got, 1), kStatusEndOfData);
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(file.IsEnd(), 1);
    // A seek clears the flag.
    EXPECT_EQ(file.Seek(0), kStatusOk);
    EXPECT_EQ(file.IsEnd(), 0);
    // Reading exactly the five bytes that exist succeeds and leaves the flag at 0: reaching the
    // end does not set it, asking for more does.
    EXPECT_EQ(file.Read(got, 5), kStatusOk);
    EXPECT_EQ(file.IsEnd(), 0);
}

TEST(File, NamesUseBackslashesAndFindComponentsIgnoringCase) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("Data"));
    WriteWholeFile(folder.File("Data/Velmo.BIN"), Bytes("xyz"));
    // Both components differ in case from what was created, and the separators are mixed, so the
    // open has to translate the backslashes and then match each component.
    std::string windowsName = folder.Path() + "\\data\\velmo.bin";
    File file;
    ASSERT_EQ(file.OpenRead(windowsName.c_str()), kStatusOk);
    EXPECT_EQ(file.Size(), 3);
}

TEST(NamedFile, WriteAtAndReadAtWorkOnTheNamedFile) {
    TempFolder folder;
    std::string path = folder.File("n.bin");
    NamedFile file;
    char block[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(file.WriteAt(block, 0, 4), kStatusCannotOpen);  // no name yet
    EXPECT_EQ(file.ReadAt(block, 0, 4), kStatusCannotOpen);
    ASSERT_EQ(file.SetName(path.c_str()), kStatusOk);
    EXPECT_EQ(file.WriteAt(nullptr, 0, 4), kStatusNullPointer);

    // Written at 100 over a 1000-byte file: the file is made anew, zeros before the block.
    WriteWholeFile(path, std::vector<unsigned char>(1000, 0xEE));
    // WriteAt empties the file, then seeks past its end before writing: 100 zero bytes plus the 4
    // of the block make 104, and none of the 0xEE bytes survive.
    ASSERT_EQ(file.WriteAt(block, 100, 4), kStatusOk);
    std::vector<unsigned char> bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 104u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100), std::vector<unsigned char>(100, 0));
    EXPECT_FALSE(file.IsOpen());

    char got[4] = {};
    ASSERT_EQ(file.ReadAt(got, 100, 4), kStatusOk);
    EXPECT_EQ(std::string(got, 4), "wxyz");
    EXPECT_EQ(ReadWholeFile(path).size(), 104u);  // reading keeps the content
    // Bytes 102 to 105 are wanted but the file ends at 104, so two are missing. The file must be
    // closed on this path as well.
    EXPECT_EQ(file.ReadAt(got, 102, 4), kStatusEndOfData);
    EXPECT_FALSE(file.IsOpen());

    ASSERT_EQ(file.SetName(folder.File("none.bin").c_str()), kStatusOk);
    EXPECT_EQ(file.ReadAt(got, 0, 4), kStatusCannotOpen);
}

TEST(TextLog, AppendsLinesWithCrLfAndCreatesTheFile) {
    TempFolder folder;
    std::string path = folder.File("compile.log");
    TextLog log;
    ASSERT_EQ(log.SetName(path.c_str()), kStatusOk);
    struct Case {
        const char* text;  // null: empty lines only
        // The number of line ends written in total, the one after the text included. Values below
        // 1 count as 1, so 3 gives the text and three CR LF pairs, while 0 and -4 give one pair.
        int32_t count;
        StatusCode status;
        const char* appended;
    };
    const Case cases[] = {
        {"first", 1, kStatusOk, "first\r\n"},
        {"three", 3, kStatusOk, "three\r\n\r\n\r\n"},
        {"zero", 0, kStatusOk, "zero\r\n"},
        {"negative", -4, kStatusOk, "negative\r\n"},
        {"", 2, kStatusBadArgument, ""},
        {nullptr, 2, kStatusOk, "\r\n\r\n"},
        {nullptr, 0, kStatusOk, "\r\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        StatusCode status = c.text != nullptr ? log.AppendLine(c.text, c.count) : log.AppendEmptyLines(c.count);
        EXPECT_EQ(status, c.status) << (c.text ? c.text : "(empty lines)");
        EXPECT_FALSE(log.IsOpen());
        // The log is not removed between cases, so comparing the whole file each time proves that
        // earlier lines are kept and that a refused call adds nothing.
        expected += c.appended;
        std::vector<unsigned char> bytes = ReadWholeFile(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }
}

TEST(TextLog, FailsWithoutANameAndKeepsItsFlag) {
    TextLog log;
    EXPECT_EQ(log.AppendLine("text", 1), kStatusCannotOpen);
    // The flag is independent of the file: it can be set and cleared although the log has no name
    // and its append failed.
    log.SetFlag();
    EXPECT_EQ(log.Flag(), 1);
    log.ClearFlag();
    EXPECT_EQ(log.Flag(), 0);
}
