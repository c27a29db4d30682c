/*
 * Checks pixel surfaces through their life: how they get storage, how areas are clipped, and which
 * status a drawing call returns when it cannot draw. The clipping tests feed tables of positions
 * and rectangles to ClipBlit and ClipBlitMask, which rewrite their arguments in place, so each
 * case works on copies. Later tests go through the drawing calls themselves and read pixels back
 * to see whether the destination changed. A surface must be registered with a device before Create
 * accepts it, and it needs pixels before Lock returns a pointer.
 */
#include "engine/Surface.h"

#include <gtest/gtest.h>

#include "engine/DisplayDevice.h"
#include "engine/PixelTestSupport.h"

// Kind 1 gives a surface with device contexts, kind 0 a plain one without them. The odd width of
// 801 makes their row padding differ.
TEST(Surface, PitchAndByteSizeByStore) {
    Display32 device;
    PixelSurface* dib = device.CreateDrawingSurface(1);
    PixelSurface* heap = device.CreateDrawingSurface(0);
    ASSERT_EQ(dib->Create(801, 3), kStatusOk);
    ASSERT_EQ(heap->Create(801, 3), kStatusOk);
    // Pitch counts pixels, not bytes: 801 is padded to 808, the next multiple of 8. Code that
    // steps through rows must use the pitch, since stepping by the width would drift 7 pixels per
    // row.
    EXPECT_EQ(dib->Pitch(), 808);
    EXPECT_EQ(dib->GetByteSize(), 808 * 3 * 4);
    EXPECT_EQ(dib->GetInfo().flags, 0x1002u);
    EXPECT_NE(dib->GetDC(), nullptr);
    EXPECT_NE(dib->GetBlitDC(), nullptr);
    EXPECT_EQ(heap->Pitch(), 801);
    EXPECT_EQ(heap->GetByteSize(), 801 * 3 * 4);
    EXPECT_EQ(heap->GetInfo().flags, 1u);
    EXPECT_EQ(heap->GetDC(), nullptr);
    EXPECT_EQ(heap->GetInfo().type, kSurfaceType32);
    // A pixel occupies four bytes, as the byte size shows, yet only the 24 colour bits are
    // reported.
    EXPECT_EQ(heap->GetColorBits(), 24);
}

// Zero and negative sizes are bad arguments, while positive sizes too large to store report no
// memory. 100000 x 100000 x 4 is 40,000,000,000 bytes, far beyond 32 bits, so a size product that
// wrapped could look small enough to allocate.
TEST(Surface, CreateRefusesBadSizes) {
    struct Case {
        int32_t w, h;
        int expected;
    };
    const Case cases[] = {
        {0, 5, kStatusBadArgument},       {5, 0, kStatusBadArgument},      {-1, 5, kStatusBadArgument},
        {5, -600, kStatusBadArgument},    {100000, 100000, kStatusNoMemory}, {INT32_MAX, 1, kStatusNoMemory},
    };
    Display32 device;
    // Both kinds of surface must give the same statuses.
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            PixelSurface* s = device.CreateDrawingSurface(kind);
            EXPECT_EQ(s->Create(c.w, c.h), c.expected) << kind << ": " << c.w << "x" << c.h;
            // A failed Create leaves no pixels behind, so locking fails too.
            EXPECT_EQ(s->Lock(), nullptr);
            device.DestroySurface(s);
        }
    }
}

// These objects are constructed directly instead of coming from a device. A 4 by 4 size is valid,
// so the status concerns the missing registration alone.
TEST(Surface, UnregisteredSurfaceCannotBeCreated) {
    Surface32Heap heap;
    Surface32Dib dib;
    EXPECT_EQ(heap.Create(4, 4), kStatusNotSetUp);
    EXPECT_EQ(dib.Create(4, 4), kStatusNotSetUp);
}

TEST(Surface, ReleaseEmptiesAndLockReports26) {
    PixelTestBench bench;
    PixelSurface* s = bench.Make(4, 4, 7);
    EXPECT_EQ(s->Release(), kStatusOk);
    EXPECT_EQ(s->Lock(), nullptr);
    // Lock returns only a pointer, so the reason for a failure has to be read from lastStatus
    // afterwards.
    EXPECT_EQ(s->GetInfo().lastStatus, kStatusLockFailed);
    EXPECT_EQ(s->Width(), 0);
    EXPECT_EQ(s->GetInfo().type, 0u);
    // It can be given pixels again.
    EXPECT_EQ(s->Create(2, 2), kStatusOk);
    EXPECT_NE(s->Lock(), nullptr);
}

// ResolveRect moves each side into the surface separately. A rectangle wholly to the right
// collapses onto the edge, so 900..1000 becomes 800..800 with width 0. Inverted input is not
// reordered, so callers must cope with negative widths.
TEST(Surface, ResolveAndClampKeepAllFourSidesInside) {
    PixelTestBench bench;
    PixelSurface* s = bench.Make(800, 600);
    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        {{-10, -20, 50, 60}, {0, 0, 50, 60}},
        {{790, 590, 900, 700}, {790, 590, 800, 600}},
        {{900, 0, 1000, 10}, {800, 0, 800, 10}},
        {{-10, 0, -5, 10}, {0, 0, 0, 10}},
        {{30, 40, 10, 20}, {30, 40, 10, 20}},  // inverted stays inverted
    };
    for (const Case& c : cases) {
        Rect r;
        s->ResolveRect(&r, &c.in);
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
    }
    Rect whole;
    s->ResolveRect(&whole, nullptr);
    EXPECT_EQ(whole, (Rect{0, 0, 800, 600}));

    PixelSurface* source = bench.Make(30, 20);
    Rect given = {-5, -5, 100, 100};
    Rect r;
    // The size comes from the source, 30 by 20, not from the 800 by 600 surface the method is
    // called on. A given rectangle is passed through as it is; limiting it to the source is left
    // to ClipBlit.
    s->SourceRect(&r, nullptr, source);
    EXPECT_EQ(r, (Rect{0, 0, 30, 20}));
    s->SourceRect(&r, &given, source);
    EXPECT_EQ(r, given);  // not clamped
}

// Position and rectangle are both input and output. Moving the left or top edge shifts the
// destination by the same amount, which keeps every remaining source pixel at its intended place.
TEST(Surface, ClipBlitFollowsTheEightSteps) {
    PixelTestBench bench;
    PixelSurface* dest = bench.Make(800, 600);
    PixelSurface* source = bench.Make(100, 100);
    struct Case {
        int32_t x, y;
        Rect rect;
        int32_t outX, outY;
        Rect out;
    };
    // In the case (-5,-5) with source left -3, raising the left to 0 moves x to -2; raising x to 0
    // then moves the left to 2. Areas wholly outside are not set to zero: at x 900 the right side
    // becomes 800 - 900 = -100, so a negative width signals that nothing is left.
    const Case cases[] = {
        {795, 595, {0, 0, 10, 10}, 795, 595, {0, 0, 5, 5}},           // partly outside
        {900, 700, {0, 0, 10, 10}, 900, 700, {0, 0, -100, -100}},     // wholly outside
        {900, 0, {0, 0, 10, 10}, 900, 0, {0, 0, -100, 10}},           // only the width negative
        {-30, 10, {0, 0, 100, 100}, 0, 10, {30, 0, 100, 100}},        // negative x
        {10, -30, {0, 0, 100, 100}, 10, 0, {0, 30, 100, 100}},        // negative y
        {0, 0, {-5, 0, 10, 10}, 5, 0, {0, 0, 10, 10}},                // source left below 0
        {790, 0, {0, 0, 100, 100}, 790, 0, {0, 0, 10, 100}},
        {800, 0, {0, 0, 100, 100}, 800, 0, {0, 0, 0, 100}},
        {0, 0, {0, 0, 200, 300}, 0, 0, {0, 0, 100, 100}},             // larger than the source
        {-5, -5, {-3, -3, 50, 50}, 0, 0, {2, 2, 50, 50}},
        {-200, 0, {0, 0, 100, 100}, 0, 0, {200, 0, 100, 100}},        // left beyond the source
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        Rect r = c.rect;
        dest->ClipBlit(&x, &y, source, &r);
        EXPECT_EQ(x, c.outX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.outY) << c.x << "," << c.y;
        EXPECT_EQ(r, c.out) << c.x << "," << c.y << " -> " << r.left << "," << r.top << "," << r.right << ","
                            << r.bottom;
    }
}

// Whichever of the three positions is below zero, the other two advance by the same distance.
// Otherwise the mask would slide against the picture.
TEST(Surface, ClipBlitMaskKeepsThreePositionsInStep) {
    PixelTestBench bench;
    PixelSurface* dest = bench.Make(800, 600);
    PixelSurface* source = bench.Make(100, 100);
    PixelSurface* bigMask = bench.Make(100, 100);
    PixelSurface* smallMask = bench.Make(10, 10);
    struct Case {
        Surface* mask;
        int32_t x, y;
        Rect rect;
        int32_t mx, my;
        int32_t outX, outY;
        Rect out;
        int32_t outMx, outMy;
    };
    // In the fourth case source left -1 moves x to 1 and mask x from 5 to 6, while destination y
    // -2 moves the source top to 2 and mask y from 5 to 7. The small mask has 10 - 5 = 5 pixels
    // left from its start, which cuts the area to 5 by 5.
    const Case cases[] = {
        {bigMask, 10, 10, {0, 0, 20, 20}, -4, 0, 14, 10, {4, 0, 20, 20}, 0, 0},   // mask x below 0
        {bigMask, 10, 10, {0, 0, 20, 20}, 0, -6, 10, 16, {0, 6, 20, 20}, 0, 0},   // mask y below 0
        {bigMask, -3, 0, {0, 0, 20, 20}, 5, 5, 0, 0, {3, 0, 20, 20}, 8, 5},       // destination x below 0
        {bigMask, 0, -2, {-1, 0, 20, 20}, 5, 5, 1, 0, {0, 2, 20, 20}, 6, 7},      // both source and destination
        {smallMask, 0, 0, {0, 0, 20, 20}, 5, 5, 0, 0, {0, 0, 5, 5}, 5, 5},        // mask smaller than the area
        {bigMask, 795, 0, {0, 0, 20, 20}, 0, 0, 795, 0, {0, 0, 5, 20}, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y, mx = c.mx, my = c.my;
        Rect r = c.rect;
        dest->ClipBlitMask(&x, &y, source, &r, c.mask, &mx, &my);
        EXPECT_EQ(x, c.outX) << c.x << "," << c.y << " mask " << c.mx << "," << c.my;
        EXPECT_EQ(y, c.outY) << c.x << "," << c.y << " mask " << c.mx << "," << c.my;
        EXPECT_EQ(r, c.out) << c.x << "," << c.y << " mask " << c.mx << "," << c.my;
        EXPECT_EQ(mx, c.outMx) << c.x << "," << c.y << " mask " << c.mx << "," << c.my;
        EXPECT_EQ(my, c.outMy) << c.x << "," << c.y << " mask " << c.mx << "," << c.my;
    }
}

// A missing surface and a surface without pixels are separate failures with separate statuses.
TEST(Surface, OperationsReportNullAndUnlockableSurfaces) {
    PixelTestBench bench;
    PixelSurface* dest = bench.Make(4, 4, 0x111111);
    PixelSurface* source = bench.Make(4, 4, 0x222222);
    PixelSurface* empty = bench.Make(4, 4);
    empty->Release();
    EXPECT_EQ(dest->Blit(0, 0, nullptr, nullptr), kStatusNullPointer);
    EXPECT_EQ(dest->BlitMask(0, 0, source, nullptr, nullptr, 0, 0), kStatusNullPointer);
    // An emptied surface locks to null: its 26 is returned and the destination is untouched.
    Rect area = {0, 0, 4, 4};
    // The lock failure is what gets reported, not kStatusClippedAway, even though an emptied
    // surface has width 0.
    EXPECT_EQ(dest->Blit(0, 0, empty, &area), kStatusLockFailed);
    EXPECT_EQ(dest->BlitMask(0, 0, source, &area, empty, 0, 0), kStatusLockFailed);
    EXPECT_EQ(PixelTestBench::CountNot(dest, 0x111111), 0);
    EXPECT_EQ(source->Blit(0, 0, empty, &area), kStatusLockFailed);
    // An emptied surface fails as a destination as well, with or without a source.
    EXPECT_EQ(empty->Fill(0, nullptr), kStatusLockFailed);
    EXPECT_EQ(empty->Blit(0, 0, source, nullptr), kStatusLockFailed);
}

TEST(Surface, FarOffPositionsAndRectanglesDrawNothingAndStayInBounds) {
    PixelTestBench bench;
    PixelSurface* dest = bench.Make(16, 16, 5);
    PixelSurface* source = bench.Make(8, 8, 9);
    struct Case {
        int32_t x, y;
        Rect rect;
    };
    // Ordinary 32-bit sums overflow on these values: INT32_MAX - 2 plus a width of 8 passes the
    // limit by 6, and negating INT32_MIN gives one more than INT32_MAX.
    const Case cases[] = {
        {INT32_MAX, 0, {0, 0, 8, 8}},
        {0, INT32_MAX, {0, 0, 8, 8}},
        {INT32_MIN, INT32_MIN, {0, 0, 8, 8}},
        {INT32_MAX - 2, INT32_MAX - 2, {-4, -4, 8, 8}},
        {0, 0, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {INT32_MIN, 0, {INT32_MIN, 0, INT32_MAX, 8}},
        {4, 4, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
    };
    for (const Case& c : cases) {
        // Statuses are not checked in this loop, since they vary with the case; what matters is
        // that the calls stay in bounds.
        dest->Blit(c.x, c.y, source, &c.rect);
        dest->BlitMask(c.x, c.y, source, &c.rect, source, INT32_MIN, INT32_MAX);
        dest->BlitMask(0, 0, source, nullptr, source, c.x, c.y);
        dest->ColorDodgeColor(c.x, c.y, 0xFFFFFF, &c.rect);
        dest->Fill(0xFFFFFF, &c.rect);
        dest->FrameRect(0xFFFFFF, &c.rect);
    }
    // Nothing above may write outside the surfaces or overflow (the sanitizers watch that);
    // radius, block size and step as large as they come.
    EXPECT_EQ(dest->Blur(INT32_MAX, source, nullptr, INT32_MAX), kStatusOk);
    EXPECT_EQ(dest->Mosaic(INT32_MAX, nullptr, INT32_MAX, INT32_MIN, INT32_MAX), kStatusOk);

    // A far-off position that wraps in 32 bits clips to nothing.
    PixelSurface* clean = bench.Make(16, 16, 5);
    Rect whole = {0, 0, 8, 8};
    EXPECT_EQ(clean->Blit(INT32_MAX - 2, INT32_MAX - 2, source, &whole), kStatusClippedAway);
    // Only the width is lost here, so the call reports success although it draws nothing; the blit
    // before it loses both dimensions.
    EXPECT_EQ(clean->Blit(INT32_MIN, 0, source, &whole), kStatusOk);
    EXPECT_EQ(PixelTestBench::CountNot(clean, 5), 0);
}
