// The sound device against SDL's audio drivers: dummy and disk open and call back, the disk
// driver's file holds what the mixer made, and a driver that does not exist gives no device.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "support/TempFolder.h"

using platform::AudioDevice;

namespace {

// Sets an environment variable for the scope and puts the earlier value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Waits (in real time: the drivers run on their own thread) until `done` holds, at most 5 s.
template <typename Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace

TEST(AudioOutput, DummyDriverOpensAndCallsBack) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto device = AudioDevice::Open();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsOpen());
    EXPECT_TRUE(WaitFor([&] { return device->CallbackCount() >= 2; }));
    auto pull = AudioDevice::CreatePullMode();
    EXPECT_FALSE(pull->IsOpen());
}

TEST(AudioOutput, MissingDriverGivesNoDeviceAndNoWait) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(AudioDevice::Open(), nullptr);
}

TEST(AudioOutput, DiskDriverWritesTheMix) {
    TempFolder folder;
    std::string path = folder.File("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
    {
        auto device = AudioDevice::Open();
        ASSERT_NE(device, nullptr);
        // A looping square wave of 100 frames, -6 dB on the left only.
        auto buffer = device->CreateBuffer({1, 44100, 16}, 200);
        void* p = nullptr;
        uint32_t n = 0;
        ASSERT_TRUE(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, true));
        int16_t* samples = static_cast<int16_t*>(p);
        for (int i = 0; i < 100; ++i) samples[i] = i < 50 ? 20000 : -20000;
        buffer->Unlock();
        buffer->SetVolume(-600);
        buffer->SetPan(-10000);
        buffer->Play(true);
        ASSERT_TRUE(WaitFor([&] { return device->CallbackCount() >= 8; }));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4096u * 4);
    const int16_t* out = reinterpret_cast<const int16_t*>(bytes.data());
    size_t frames = bytes.size() / 4;
    int loud = 0;
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out[i * 2 + 1], 0) << i;  // the right side is silent
        int left = out[i * 2];
        if (left != 0) {
            ASSERT_NEAR(std::abs(left), 20000 * 0.501, 20000 * 0.501 * 0.01) << i;
            ++loud;
        }
    }
    EXPECT_GE(loud, static_cast<int>(frames / 2));
}
