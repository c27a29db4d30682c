// Finding the packs, the music and the pictures: beside the program first, then on a data
// disc whose label matches; pictures by bare name, ".mrp" before ".bmp".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/PngCodec.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"
#include "support/TestDisplay.h"

namespace {

// Works on its own copy, so the caller's path keeps its slashes; "/tmp/x" comes back as "\tmp\x",
// the form in which the application object holds folders.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A program folder with the given files (relative paths, '/' separated) and an application
// object that lives there.
class DataFolders {
public:
    // The program folder must end in a backslash, because folder names such as "cg\" are appended
    // to it without a separator.
    DataFolders() {
        app.programFolder.Assign((Backslashed(game.Path()) + "\\").c_str());
        app.discLabel.Assign(Application::kDiscLabel);
        std::strcpy(app.graphicsPackName, "velmo_gra.pck");
        std::strcpy(app.soundPackName, "velmo_wave.pck");
    }
    // These settings belong to the platform layer and not to this object, so without the reset a
    // disc or a message hook would carry over into the next test of the same process.
    ~DataFolders() {
        platform::SetDiscForTests(std::string(), std::string());
        platform::SetVolumeSourcesForTests(std::string(), std::string());
        platform::SetMessageBoxHook(nullptr);
    }
    // Creates the missing parent folders first, so a nested path such as "setup/bgm/track02.eog"
    // can be given in one call. The letter case reaches the disk as written.
    static void Put(const std::string& root, const std::string& relative, const std::vector<unsigned char>& bytes) {
        std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteWholeFile(path.string(), bytes);
    }
    // A one-entry pack.
    static std::vector<unsigned char> Pack() { return {1, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 'z'}; }

    // Members are destroyed in reverse order, so the application object goes before the folders it
    // points into.
    TempFolder game;
    TempFolder disc;
    Application app;
};

// Writes a 4 by 3 picture of a single colour, so that a later load can be recognised by its width
// and by one pixel. A failed ASSERT in here ends only this helper; the calling test runs on.
void SavePicture(TestDisplay& display, const std::string& path, uint32_t colour, bool asBmp) {
    PixelSurface* surface = display.Surface(4, 3);
    surface->Fill(colour, nullptr);
    PngCodec codec;
    if (asBmp) {
        ASSERT_EQ(codec.SaveBmp(path.c_str(), surface), kStatusOk);
    } else {
        ASSERT_EQ(codec.SaveContainer(path.c_str(), surface), kStatusOk);
    }
}

}  // namespace

TEST(DataLocation, PacksComeFromBesideTheProgramThenFromTheDisc) {
    struct Case {
        const char* name;
        bool local;
        bool onDisc;
        const char* label;
        bool found;
    };
    const Case cases[] = {
        {"beside the program", true, true, "VELMORIA", true},
        {"on the disc, label in another case", false, true, "velmoria", true},
        {"disc of another game", false, true, "OTHERGAM", false},
        {"nowhere", false, false, "VELMORIA", false},
    };
    for (const Case& c : cases) {
        // A new application object and new folders for each row, so that a pack found in one row
        // cannot count in the next.
        DataFolders data;
        if (c.local) {
            DataFolders::Put(data.game.Path(), "cg/velmo_gra.pck", DataFolders::Pack());
            DataFolders::Put(data.game.Path(), "voice/velmo_wave.pck", DataFolders::Pack());
        }
        if (c.onDisc) {
            // Discs made on Windows show upper-case names.
            DataFolders::Put(data.disc.Path(), "SETUP/CG/VELMO_GRA.PCK", DataFolders::Pack());
            DataFolders::Put(data.disc.Path(), "SETUP/VOICE/VELMO_WAVE.PCK", DataFolders::Pack());
            platform::SetDiscForTests(data.disc.Path(), c.label);
        }
        data.app.LocateGraphicsPack();
        data.app.LocateVoicePack();
        // A pack that was found has one entry and a missing one counts 0. The looseImages flag is
        // 1 in every row, and both folders name the program folder even where the packs came from
        // the disc.
        EXPECT_EQ(data.app.graphicsPack.Count(), c.found ? 1 : 0) << c.name;
        EXPECT_EQ(data.app.voicePackMissing, c.found ? 0 : 1) << c.name;
        EXPECT_EQ(data.app.looseImages, 1) << c.name;
        EXPECT_EQ(std::string(data.app.cgFolder.CStr()), std::string(data.app.programFolder.CStr()) + "cg\\") << c.name;
        EXPECT_EQ(std::string(data.app.voiceFolder.CStr()), std::string(data.app.programFolder.CStr()) + "voice\\")
            << c.name;
        if (c.found && !c.local) {
            // The path is built in lower case with a drive letter, although the file on the disc
            // is VELMO_WAVE.PCK, so opening it relies on a lookup that ignores case.
            EXPECT_STREQ(data.app.voicePackPath.CStr(), "d:\\setup\\voice\\velmo_wave.pck") << c.name;
        }
        if (!c.found) {
            EXPECT_STREQ(data.app.voicePackPath.CStr(), "") << c.name;
        }
    }
}

TEST(DataLocation, MusicIsLookedUpBesideTheProgramThenOnTheDisc) {
    DataFolders data;
    DataFolders::Put(data.game.Path(), "bgm/track01.eog", {1});
    DataFolders::Put(data.disc.Path(), "setup/bgm/track02.eog", {2});
    platform::SetDiscForTests(data.disc.Path(), "VELMORIA");
    String path;
    ASSERT_EQ(data.app.LocateBgm(&path, "track01.eog"), 1);
    EXPECT_EQ(std::string(path.CStr()), std::string(data.app.programFolder.CStr()) + "bgm\\track01.eog");
    // The name goes into the result in the case the caller used: the file is track02.eog, the path
    // ends in TRACK02.EOG.
    ASSERT_EQ(data.app.LocateBgm(&path, "TRACK02.EOG"), 1);
    EXPECT_STREQ(path.CStr(), "d:\\setup\\bgm\\TRACK02.EOG");
    EXPECT_EQ(data.app.LocateBgm(&path, "track03.eog"), 0);
    // With the disc taken away, the track that existed only there is no longer found.
    platform::SetDiscForTests(std::string(), std::string());
    EXPECT_EQ(data.app.LocateBgm(&path, "track02.eog"), 0);
}

TEST(DataLocation, OpticalVolumesFromTheMountTableGetLettersAndLabels) {
    DataFolders data;
    TempFolder system;
    // Two optical volumes (one mounted at a path with a blank) and a disk that is not one.
    std::filesystem::create_directories(system.File("mnt/other"));
    std::filesystem::create_directories(system.File("mnt/game disc/setup/cg"));
    // Empty files stand for the two devices. The label links and the mount table both name them,
    // which is how a label is matched to a mount point.
    WriteWholeFile(system.File("sr0"), {});
    WriteWholeFile(system.File("sr1"), {});
    std::filesystem::create_directories(system.File("by-label"));
    // A blank is written as \x20 in a label link and as \040 in the mount table, so each source
    // needs its own decoding before names can be compared or opened.
    std::filesystem::create_symlink(system.File("sr0"), system.File("by-label/OTHER\\x20GAME"));
    std::filesystem::create_symlink(system.File("sr1"), system.File("by-label/VELMORIA"));
    std::string mounts = "/dev/sda1 / ext4 rw 0 0\n" + system.File("sr0") + " " + system.File("mnt/other") +
                         " iso9660 ro 0 0\n" + system.File("sr1") + " " + system.File("mnt/game\\040disc") +
                         " udf ro 0 0\n";
    WriteWholeFile(system.File("mounts"), std::vector<unsigned char>(mounts.begin(), mounts.end()));
    platform::SetVolumeSourcesForTests(system.File("mounts"), system.File("by-label"));

    char label[260];
    // Letters follow the order of the mount table and count optical volumes only: sr0 becomes d,
    // sr1 becomes e, and f is already free. The ext4 line takes none of them.
    ASSERT_TRUE(platform::GetVolumeLabel("d:\\", label, sizeof label));
    EXPECT_STREQ(label, "OTHER GAME");
    EXPECT_EQ(data.app.IsDriveType('e', platform::DRIVE_CDROM), 1);
    EXPECT_EQ(data.app.IsDriveType('c', platform::DRIVE_CDROM), 0);
    EXPECT_EQ(data.app.IsDriveType('f', platform::DRIVE_NO_ROOT_DIR), 1);
    // The search goes by label, so it passes over d, which holds OTHER GAME, and stops at e.
    EXPECT_EQ(data.app.FindDiscDrive(), 'e');
    // The letter is replaced by the mount point and the remaining parts are matched without regard
    // to case; a letter with no volume gives an empty path.
    EXPECT_EQ(platform::NativePath("E:\\SETUP\\CG"), system.File("mnt/game disc/setup/cg"));
    EXPECT_EQ(platform::NativePath("f:\\setup"), "");
    data.app.discLabel.Assign("NONESUCH");
    EXPECT_EQ(data.app.FindDiscDrive(), 0);
}

TEST(DataLocation, PicturesLoadByNameContainerFirst) {
    DataFolders data;
    // No pack exists in this folder, so the pictures below have to come from loose files in cg.
    data.app.LocateGraphicsPack();
    TestDisplay display;
    std::string cg = data.game.File("cg");
    std::filesystem::create_directories(cg);
    // Each file has its own colour, so the pixel tells which one was read: 0x0000FF means both.mrp
    // won over both.bmp, and 0x123456 means the damaged broken.mrp was given up for broken.bmp.
    SavePicture(display, cg + "/both.mrp", 0x0000FF, false);
    SavePicture(display, cg + "/both.bmp", 0x00FF00, true);
    SavePicture(display, cg + "/plain.bmp", 0xFF0000, true);
    WriteWholeFile(cg + "/broken.mrp", {'M', 'R', 'L', 'P', 1, 2, 3});
    SavePicture(display, cg + "/broken.bmp", 0x123456, true);
    WriteWholeFile(cg + "/junk.mrp", std::vector<unsigned char>(100, 7));
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&boxes](const char* text, const char* caption, uint32_t type) {
        EXPECT_STREQ(caption, Application::kIdentity);
        EXPECT_EQ(type, static_cast<uint32_t>(platform::MB_ICONEXCLAMATION));
        boxes.emplace_back(text);
        return platform::IDOK;
    });
    // Has to be set before the first load, since the hook compares every caption with it.
    data.app.identity.Assign(Application::kIdentity);

    struct Case {
        const char* name;
        int loaded;
        uint32_t colour;  // Windows colour of the picture that loads
    };
    const Case cases[] = {
        {"both", 1, 0x0000FF}, {"plain", 1, 0xFF0000}, {"broken", 1, 0x123456}, {"junk", 0, 0}, {"missing", 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at 9 by 9, so a width of 4 afterwards proves that the load gave the surface the
        // size of the picture.
        PixelSurface* surface = display.Surface(9, 9);
        EXPECT_EQ(data.app.LoadImage(surface, c.name), c.loaded) << c.name;
        // Existence is judged without decoding: junk counts as present although it cannot be
        // loaded.
        EXPECT_EQ(data.app.ImageExists(c.name), c.name == std::string("missing") ? 0 : 1) << c.name;
        if (c.loaded) {
            ASSERT_EQ(surface->Width(), 4) << c.name;
            // Pixel (3, 2) is the last one of a 4 by 3 picture, so the data must have arrived down
            // to its end.
            EXPECT_EQ(display.Pixel(surface, 3, 2), ColourToPixel(c.colour)) << c.name;
        } else {
            EXPECT_EQ(surface->GetInfo().type, 0u) << c.name;  // left without pixels
        }
    }
    // One box for junk and one for missing, in that order. The fallback from broken.mrp to
    // broken.bmp shows none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], std::string("画像ファイル「missing」は存在しません。\r\n\r\n"
                                    "正常にインストールされていない可能性などがあるので、連絡おねがいします。"));
    // A null surface or a null name fails quietly: the number of boxes stays at 2.
    EXPECT_EQ(data.app.LoadImage(nullptr, "both"), 0);
    EXPECT_EQ(data.app.LoadImage(display.Surface(), nullptr), 0);
    EXPECT_EQ(boxes.size(), 2u);
}
