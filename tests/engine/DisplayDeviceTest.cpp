/*
 * Exercises a Display32 through its life: set up from a descriptor, create and destroy surfaces,
 * present, tear down and set up again. Init makes the primary surface and enters it in the same
 * list as surfaces from the factories, so the registered count and list capacity are the main
 * evidence of what the device owns. The tests run without a window handle. Each test builds its
 * own device, but device ids come from a counter shared by the whole process, so ids are compared
 * relative to each other.
 */
#include "engine/DisplayDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

DisplayDesc Desc() { return {kDisplayDescSize, 0, 0, 800, 600, 24, nullptr}; }

}  // namespace

TEST(DisplayDevice, InitChecksTheDescriptorAndMakesThePrimary) {
    Display32 device;
    DisplayDesc wrong = Desc();
    wrong.size = 32;
    // Both refusals must leave the device without a primary, which the check after them proves;
    // the two status codes separate a missing descriptor from one whose size field is wrong.
    EXPECT_EQ(device.Init(nullptr), kStatusNullPointer);
    EXPECT_EQ(device.Init(&wrong), kStatusNotSetUp);
    EXPECT_EQ(device.GetPrimary(), nullptr);

    DisplayDesc desc = Desc();
    ASSERT_EQ(device.Init(&desc), kStatusOk);
    PixelSurface* primary = device.GetPrimary();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_EQ(primary->Height(), 600);
    // Pitch counts pixels, not bytes: an 800-wide 32-bit surface reports 800 rather than 3200.
    EXPECT_EQ(primary->Pitch(), 800);
    EXPECT_NE(primary->GetBlitDC(), nullptr);
    EXPECT_EQ(primary->id, device.GetId());
    EXPECT_EQ(device.GetSurfaceType(), kSurfaceType32);
    EXPECT_EQ(device.GetDesc()->width, 800u);
    // The primary takes a list entry of its own, so the count is 1 before a factory has been
    // called.
    EXPECT_EQ(device.GetRegisteredCount(), 1);
    Rect part = {10, 10, 20, 20};
    EXPECT_EQ(device.Present(&part), kStatusOk);
    EXPECT_EQ(device.PresentAll(), kStatusOk);
}

TEST(DisplayDevice, PresentWithoutWindowDCIs23) {
    Display32 device;
    EXPECT_EQ(device.PresentAll(), kStatusNoDC);
}

TEST(DisplayDevice, DevicesTakeIncreasingIds) {
    Display32 a;
    Display32 b;
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    // The counter holds the next id to hand out, one past the latest device.
    EXPECT_EQ(g_DisplayDeviceCounter, b.GetId() + 1);
}

TEST(DisplayDevice, ListStartsAt30AndGrowsByTen) {
    Display32 device;
    EXPECT_EQ(device.GetListCapacity(), 0);
    std::vector<PixelSurface*> made;
    struct Step {
        int32_t count;     // surfaces made so far
        int32_t capacity;  // list capacity afterwards
    };
    // The first registration allocates 30 entries, and a full list grows by ten: the 30th surface
    // still fits, the 31st makes it 40 and the 41st makes it 50.
    const Step steps[] = {{1, 30}, {30, 30}, {31, 40}, {40, 40}, {41, 50}};
    for (const Step& s : steps) {
        while (static_cast<int32_t>(made.size()) < s.count) made.push_back(device.CreateDrawingSurface(0));
        EXPECT_EQ(device.GetRegisteredCount(), s.count);
        EXPECT_EQ(device.GetListCapacity(), s.capacity) << "after " << s.count;
    }
    // A freed entry is reused before the list grows again.
    EXPECT_EQ(device.DestroySurface(made[3]), kStatusOk);
    // Of 41 surfaces one was destroyed, leaving 40, so ten more fill 50 entries exactly. Without
    // reuse of the freed entry the tenth would need a 51st place and the capacity would go up
    // again.
    for (int i = 0; i < 10; ++i) device.CreateDrawingSurface(1);
    EXPECT_EQ(device.GetListCapacity(), 50);
    EXPECT_EQ(device.GetRegisteredCount(), 50);
}

TEST(DisplayDevice, DestroyResults) {
    Display32 device;
    Surface32Heap stranger;
    EXPECT_EQ(device.DestroySurface(&stranger), kStatusNotCreated);  // no list yet
    EXPECT_EQ(device.DestroyAll(), kStatusNotCreated);
    PixelSurface* s = device.CreateDrawingSurface(0);
    ASSERT_EQ(s->Create(8, 8), kStatusOk);
    // Null gets a status of its own once a list exists, distinct from the one for a surface the
    // list does not hold.
    EXPECT_EQ(device.DestroySurface(nullptr), kStatusNoMemory);
    EXPECT_EQ(device.DestroySurface(&stranger), kStatusNotCreated);
    EXPECT_EQ(device.DestroySurface(s), kStatusOk);
    EXPECT_EQ(device.GetRegisteredCount(), 0);
    EXPECT_EQ(device.DestroySurface(s), kStatusNotCreated);  // already gone
    device.CreateDrawingSurface(1)->Create(4, 4);
    EXPECT_EQ(device.DestroyAll(), kStatusOk);
    EXPECT_EQ(device.GetListCapacity(), 0);
    EXPECT_EQ(device.DestroyAll(), kStatusNotCreated);
    // The next registration starts a new list.
    EXPECT_NE(device.CreateDrawingSurface(0), nullptr);
    EXPECT_EQ(device.GetListCapacity(), 30);
}

TEST(DisplayDevice, FactoriesByKind) {
    Display32 device;
    struct Case {
        int32_t kind;
        bool made;
        uint32_t flags;
    };
    const Case cases[] = {{0, true, 1}, {1, true, 0x1002}, {2, true, 0x1002}, {3, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        Surface* plain = device.CreateSurface(c.kind);
        PixelSurface* drawing = device.CreateDrawingSurface(c.kind);
        EXPECT_EQ(plain != nullptr, c.made) << c.kind;
        EXPECT_EQ(drawing != nullptr, c.made) << c.kind;
        if (!c.made) continue;
        // The two factories share kinds and flags but not the class they return: a plain surface
        // is not a PixelSurface.
        EXPECT_EQ(dynamic_cast<PixelSurface*>(plain), nullptr) << c.kind;
        ASSERT_EQ(plain->Create(5, 5), kStatusOk);
        ASSERT_EQ(drawing->Create(5, 5), kStatusOk);
        EXPECT_EQ(plain->GetInfo().flags, c.flags);
        EXPECT_EQ(drawing->GetInfo().flags, c.flags);
        EXPECT_EQ(plain->id, device.GetId());
        EXPECT_NE(plain->Lock(), nullptr);
    }
}

TEST(DisplayDevice, TermDestroysThePrimaryOnceAndForgetsIt) {
    Display32 device;
    DisplayDesc desc = Desc();
    ASSERT_EQ(device.Init(&desc), kStatusOk);
    device.CreateDrawingSurface(0)->Create(16, 16);
    EXPECT_EQ(device.Term(), kStatusOk);
    EXPECT_EQ(device.GetPrimary(), nullptr);
    EXPECT_EQ(device.GetRegisteredCount(), 0);
    // Term clears the stored descriptor too, so its size field reads 0 until the next Init.
    EXPECT_EQ(device.GetDesc()->size, 0u);
    EXPECT_EQ(device.PresentAll(), kStatusNoDC);
    EXPECT_EQ(device.Term(), kStatusOk);  // a second Term finds nothing left to free
    // The device can be set up again.
    ASSERT_EQ(device.Init(&desc), kStatusOk);
    EXPECT_NE(device.GetPrimary(), nullptr);
}
