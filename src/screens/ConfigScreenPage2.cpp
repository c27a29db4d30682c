// Page 2 of the settings screen: the ten volume rows with their mute and sample switches, the
// presets, and the looping samples that let the player hear each row's level.
#include <algorithm>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SystemSettings.h"
#include "effects/EffectPlayer.h"
#include "engine/Surface.h"
#include "platform/Keys.h"
#include "screens/ConfigScreen.h"

namespace {

// Runs the mixer page, where the player sets ten volume levels and hears them on samples. Showing
// the page starts the samples silent; from then on the switches and sliders only change channel
// volumes, so a sample keeps running while it is not heard. The levels live in the system
// settings, while rowMute and playing hold the page's own view and must be refreshed after a bulk
// change. The work surface keeps the bare page picture, from which a drag restores its row.
constexpr int32_t kCrossFade = 20;
constexpr int32_t kMusicSampleTrack = 99;
constexpr Rect kKnob = {440, 612, 447, 631};
constexpr Rect kKnobDragged = {440, 631, 447, 650};
// The mask again sits right of the 7-pixel knob picture, and the dragged knob lies 19 rows below
// the idle one.
constexpr int32_t kKnobMaskX = 447;
constexpr Rect kMuteMark = {408, 644, 424, 660};
constexpr Rect kPlayingMark = {408, 628, 424, 644};
constexpr Rect kMuteHovered = {424, 612, 440, 628};
constexpr Rect kSampleHovered = {424, 628, 440, 644};
constexpr Rect kStoreHovered = {344, 720, 448, 744};
constexpr Rect kResetHovered = {344, 744, 448, 768};
constexpr Rect kReturnNormal = {0, 690, 120, 720};
constexpr Rect kReturnLit = {120, 690, 240, 720};
constexpr Rect kHelpArea = {46, 126, 742, 156};

// The sample of each row (1 to 9): the sound and the channel it plays on. Music plays on the
// music channel, whatever its number is.
struct Sample {
    // Null for rows 0 and 1: the master row has no sample, and music is started by track number.
    const char* name;
    // Shifted left by 16 to form the handle, so channel 7 becomes 0x70000.
    int32_t channel;
};
constexpr Sample kSamples[ConfigScreen::kMixerRows] = {
    {nullptr, 0},      {nullptr, 0},      {"w123456a", 1},  {"w123456b", 80}, {"mx_se", 4},
    {"mx_bgv_k", 5},   {"mx_bgv_s", 6},   {"mx_wbgv", 7},   {"mx_lse", 8},    {"mx_lse_h", 9},
};

int32_t Column(int32_t r) { return r / 5; }
int32_t Line(int32_t r) { return r % 5; }
int32_t MuteX(int32_t r) { return 243 + 382 * Column(r); }
int32_t SwitchY(int32_t r) { return 198 + 70 * Line(r); }
int32_t SampleX(int32_t r) { return 332 + 382 * Column(r); }
int32_t SliderY(int32_t r) { return 225 + 70 * Line(r); }
// Both columns put the knob's centre over the cursor, idle and while dragged.
int32_t KnobLeft(int32_t r) { return r < 5 ? 96 : 478; }
// Three pixels right of KnobLeft, half the knob's width, in both columns.
int32_t BarLeft(int32_t r) { return r < 5 ? 99 : 481; }

// Returns a reference so that a drag can write through it. Rows from 5 up index the ambient
// levels, row 7 being entry 2, so r must stay within 0 to 9.
uint8_t& LevelOf(int32_t r) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    switch (r) {
        case 0: return v.masterLevel;
        case 1: return v.musicLevel;
        case 2: return v.voiceLevel;
        case 3: return v.voice2Level;
        case 4: return v.effectLevel;
        default: return v.ambientLevel[r - 5];
    }
}

uint8_t& MuteOf(int32_t r) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    switch (r) {
        case 0: return v.masterMute;
        case 1: return v.musicMute;
        case 2: return v.voiceMute;
        case 3: return v.voice2Mute;
        case 4: return v.effectMute;
        default: return v.ambientMute[r - 5];
    }
}

int32_t HelpLine(int32_t item) {
    if (item >= ConfigScreen::kItemSlider0 && item <= ConfigScreen::kItemSlider0 + 9) return item - ConfigScreen::kItemSlider0;
    // The row mutes are 62 + row, so row 9 has id 71, the same number as kItemSample0. Sample ids
    // therefore begin at 72, and tests for them must exclude 71.
    if (item == ConfigScreen::kItemMasterMute || (item >= 63 && item <= 71)) return 10;
    if (item == ConfigScreen::kItemPlayAll || (item >= 72 && item <= 80)) return 11;
    if (item >= ConfigScreen::kItemPreset0 && item <= ConfigScreen::kItemPreset0 + 4) return 12 + item - ConfigScreen::kItemPreset0;
    if (item == ConfigScreen::kItemStorePreset) return 17;
    if (item == ConfigScreen::kItemResetVolumes) return 18;
    return -1;
}

}  // namespace

// Copies the mutes from the settings and marks the samples as not playing. It touches no channel,
// so a caller with audible samples has to silence them as well.
void ConfigScreen::TakeMixerSnapshot() {
    for (int32_t r = 0; r < kMixerRows; ++r) {
        rowMute[r] = MuteOf(r);
        playing[r] = 0;
    }
}

// Has two uses: with apply 0 it starts the row's sample, otherwise it sets the running sample's
// channel to the row's current level. The row's mute is not looked at here. The master row and ids
// outside the table are ignored.
void ConfigScreen::PlaySample(int32_t item, int32_t apply) {
    const int32_t r = item - kItemSample0;
    if (r < 1 || r >= kMixerRows) return;
    const int32_t level = LevelOf(r);
    if (apply == 0) {
        if (r == 1) {
            g_app.PlayMusic(kMusicSampleTrack, 1);
        } else if (r == 2) {
            g_app.PlayVoice(kSamples[r].name, 1);
        } else if (r == 3) {
            g_app.PlayVoice2(kSamples[r].name, 1);
        } else if (r == 4) {
            g_app.PlaySoundEffect(kSamples[r].name, 1);
        } else {
            g_app.PlayAmbientSound(kSamples[r].name, kSamples[r].channel << 16);
        }
        return;
    }
    if (r == 1) {
        g_app.SetChannelVolume(g_app.musicHandle, level);
    } else if (r == 4) {
        // The effect row governs two channels, 3 and 4, so both follow its level; MuteSample
        // silences both as well.
        g_app.SetChannelVolume(3 << 16, level);
        g_app.SetChannelVolume(4 << 16, level);
    } else {
        g_app.SetChannelVolume(kSamples[r].channel << 16, level);
    }
}

// Sets the volume to zero without stopping the sample, so a later PlaySample with apply 1 makes it
// heard again without a restart.
void ConfigScreen::MuteSample(int32_t item) {
    const int32_t r = item - kItemSample0;
    if (r < 1 || r >= kMixerRows) return;
    const int32_t handle = r == 1 ? g_app.musicHandle : kSamples[r].channel << 16;
    g_app.SetChannelVolume(handle, 0);
    if (r == 4) g_app.SetChannelVolume(3 << 16, 0);
}

// Brings back the rows that are switched on and not muted, at their present levels; the other rows
// are left as they are.
void ConfigScreen::ApplyPlayingSamples() {
    for (int32_t r = 1; r < kMixerRows; ++r) {
        if (playing[r] == 1 && rowMute[r] == 0) PlaySample(kItemSample0 + r, 1);
    }
}

void ConfigScreen::SilenceAllSamples() {
    for (int32_t r = 1; r < kMixerRows; ++r) MuteSample(kItemSample0 + r);
}

void ConfigScreen::StopSamples() {
    g_app.StopVoice();
    g_app.StopVoice2();
    g_app.StopLoopEffect();
    // Eleven channels, 5 to 15, more than the five ambient rows shown. Music is not stopped here,
    // so ShowPage2 does that itself.
    for (int32_t channel = 5; channel <= 15; ++channel) g_app.StopAmbientSound(channel << 16);
}

void ConfigScreen::RegisterPage2Zones() {
    // Clears the zones of whatever was shown before, which could otherwise still answer at the
    // same places.
    g_input.DisableAllZones();
    for (int32_t r = 0; r < kMixerRows; ++r) {
        g_input.SetHotZone(kItemSlider0 + r, BarLeft(r), SliderY(r), 256, 19);
        // The master row gets its own ids, 60 and 61, below. Using 71 + 0 for its sample would
        // collide with the mute of row 9.
        if (r > 0) {
            g_input.SetHotZone(kItemRowMute0 + r, MuteX(r), SwitchY(r), 16, 16);
            g_input.SetHotZone(kItemSample0 + r, SampleX(r), SwitchY(r), 16, 16);
        }
    }
    g_input.SetHotZone(kItemMasterMute, 243, 198, 16, 16);
    g_input.SetHotZone(kItemPlayAll, 332, 198, 16, 16);
    for (int32_t k = 0; k < 5; ++k) g_input.SetHotZone(kItemPreset0 + k, 130 + 66 * k, 546, 56, 24);
    g_input.SetHotZone(kItemStorePreset, 460, 546, 104, 24);
    g_input.SetHotZone(kItemResetVolumes, 574, 546, 104, 24);
    g_input.SetHotZone(kItemReturn, 665, 15, 120, 30);
}

// Fades to black, starts the samples, then fades in the page with its current levels and marks.
// The playing marks are taken as they stand, so they must be set before the call.
void ConfigScreen::ShowPage2() {
    StopSamples();
    playAll = 0;
    g_app.StopMusic();
    if (work != nullptr) {
        work->Fill(0, nullptr);
        g_effectPlayer.Start(work, kCrossFade);
    }
    // The samples start silent; only the rows marked playing and not muted become audible.
    for (int32_t item = kItemSample0 + 2; item <= kItemSample0 + 9; ++item) {
        PlaySample(item, 0);
        // Muted straight after its start, before the next sample begins, so the nine do not sound
        // together.
        MuteSample(item);
    }
    for (int32_t r = 2; r < kMixerRows; ++r) {
        if (playing[r] == 1 && rowMute[r] == 0) PlaySample(kItemSample0 + r, 1);
    }
    PlaySample(kItemSample0 + 1, 0);
    // The music row is muted through musicHandle, so this has to follow the call that starts the
    // track.
    MuteSample(kItemSample0 + 1);
    if (playing[1] == 1 && rowMute[1] == 0) PlaySample(kItemSample0 + 1, 1);
    state = kStatePage2;
    RegisterPage2Zones();
    // Cleared before drawing, so the page fades in without a hover mark; the next input step looks
    // up the zone under the pointer.
    hovered = cursor = previous = -1;
    const Rect whole = {0, 0, 800, 600};
    // The whole picture goes in first, because DrawPage2Hover leaves out the left 20 columns and
    // the rows from 580 down.
    if (work != nullptr && page2Image != nullptr) work->Blit(0, 0, page2Image, &whole);
    DrawPage2Hover(work);
    if (work != nullptr) g_effectPlayer.Start(work, kCrossFade);
    // Removes the knobs, marks and digits again. DragSliderPage2 copies its background from here,
    // and a knob left in it would reappear behind the dragged one.
    if (work != nullptr && page2Image != nullptr) work->Blit(0, 0, page2Image, &whole);
    // Forces the next step to draw the page even if the signature matches the last one.
    drawnValid = false;
    g_input.Consume();
}

void ConfigScreen::HandleInputPage2() {
    if (PollPointerMove()) return;
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN: ActivatePage2(); break;
        case kInputRightButton:
        case platform::VK_ESCAPE: Leave(); break;
        case 'F':
        case 'W':
            HandleDisplayKey(code);
            g_input.Consume();
            break;
        case platform::VK_UP:
        // The vertical arrows are swallowed, as this page has no cursor movement by key.
        case platform::VK_DOWN: g_input.Consume(); break;
        default:
            if (cursor == -1) hovered = cursor = g_input.ZoneAt(g_app.mainWindow);
            break;
    }
}

// Acts on the hovered item, so a click and Return do the same. Each switch updates its stored flag
// and the sound together, and the marks follow on the next redraw.
void ConfigScreen::ActivatePage2() {
    VolumeSettings& v = g_systemSettings.data.volumes;
    const int32_t item = hovered;
    if (item == kItemMasterMute) {
        v.masterMute = v.masterMute == 1 ? 0 : 1;
        rowMute[0] = v.masterMute;
        if (v.masterMute == 0) {
            ApplyPlayingSamples();
        } else {
            // Through the master mute every sample falls silent.
            for (int32_t r = 1; r < kMixerRows; ++r) PlaySample(kItemSample0 + r, 1);
        }
    } else if (item == kItemPlayAll) {
        // Under the master mute this switch does nothing, and the playing marks stay as they were.
        if (v.masterMute == 0) {
            playAll = playAll == 1 ? 0 : 1;
            for (int32_t r = 1; r < kMixerRows; ++r) playing[r] = playAll;
            if (playAll == 1) {
                for (int32_t r = 1; r < kMixerRows; ++r) PlaySample(kItemSample0 + r, 1);
            } else {
                SilenceAllSamples();
            }
        }
    } else if (item > kItemRowMute0 && item < kItemRowMute0 + kMixerRows) {
        const int32_t r = item - kItemRowMute0;
        rowMute[r] = rowMute[r] == 1 ? 0 : 1;
        // The setting and the page's copy change together: the page draws its mark from rowMute,
        // while the setting is what gets stored.
        MuteOf(r) = static_cast<uint8_t>(rowMute[r]);
        if (rowMute[r] == 1) {
            MuteSample(kItemSample0 + r);
        } else if (playing[r] == 1) {
            PlaySample(kItemSample0 + r, 1);
        }
    } else if (item > kItemSample0 && item < kItemSample0 + kMixerRows) {
        const int32_t r = item - kItemSample0;
        playing[r] = playing[r] == 1 ? 0 : 1;
        if (playing[r] == 1) {
            PlaySample(item, 1);
        } else {
            MuteSample(item);
        }
    } else if (item >= kItemPreset0 && item <= kItemPreset0 + 4) {
        g_systemSettings.ApplyVolumePreset(item - kItemPreset0);
        // The preset replaces the levels and mutes, so the copies are read again. That also clears
        // the playing marks, and the samples are silenced to match them.
        TakeMixerSnapshot();
        SilenceAllSamples();
    } else if (item == kItemStorePreset) {
        VolumeSettings& preset = g_systemSettings.data.presetVolumes;
        preset.masterLevel = v.masterLevel;
        preset.masterMute = static_cast<uint8_t>(rowMute[0]);
        preset.musicLevel = v.musicLevel;
        preset.musicMute = v.musicMute;
        preset.voiceLevel = v.voiceLevel;
        preset.voiceMute = v.voiceMute;
        preset.voice2Level = v.voice2Level;
        preset.voice2Mute = v.voice2Mute;
        preset.effectLevel = v.effectLevel;
        preset.effectMute = v.effectMute;
        // Stores all eleven ambient entries, although the page shows sliders for only the first
        // five.
        for (int32_t a = 0; a <= 10; ++a) {
            preset.ambientLevel[a] = v.ambientLevel[a];
            preset.ambientMute[a] = v.ambientMute[a];
        }
        g_systemSettings.Save();
    } else if (item == kItemResetVolumes) {
        g_systemSettings.ResetVolumes();
        TakeMixerSnapshot();
        SilenceAllSamples();
    } else if (item == kItemReturn) {
        Leave();
        // Leaves at once, without the Consume that ends the other branches.
        return;
    }
    g_input.Consume();
}

// Sets the level from the pointer, lets the row be heard and redraws just that row on the back
// surface. The drawing comes last, so a missing surface does not keep the level from changing.
void ConfigScreen::DragSliderPage2(int32_t item) {
    const int32_t r = item - kItemSlider0;
    if (r < 0 || r >= kMixerRows) return;
    int x = 0, y = 0;
    platform::GetCursorPos(g_app.mainWindow, &x, &y);
    const int32_t v = std::clamp(x, BarLeft(r), BarLeft(r) + 256) - BarLeft(r);
    // Scales 0..256 to a percentage, rounding down: 128 gives 50, 255 gives 99, and 100 is reached
    // only at the very end.
    LevelOf(r) = static_cast<uint8_t>(v * 100 / 256);
    if (r == 0) {
        rowMute[0] = g_systemSettings.data.volumes.masterMute;
        // The master level affects the other rows, so the samples being heard are set again.
        ApplyPlayingSamples();
    } else if (rowMute[r] == 0) {
        PlaySample(kItemSample0 + r, 1);
        // Dragging switches the row's sample on, and it stays on afterwards. A muted row changes
        // its level silently and keeps its mark.
        playing[r] = 1;
    }
    PixelSurface* back = g_app.backSurface;
    if (back == nullptr || work == nullptr) return;
    const int32_t top = SliderY(r);
    // Wide enough for the knob's whole travel: in the left column 96 + 256 + 7 = 359. The digits
    // lie outside it and are simply overwritten.
    const Rect row = {KnobLeft(r) - 1, top, r < 5 ? 359 : 748, top + 19};
    back->Blit(row.left, row.top, work, &row);
    // Drawn at the raw position, so it follows the pointer smoothly. The idle knob is placed from
    // the rounded level: at v = 130 the level is 50, which puts it at 128.
    if (page2Image != nullptr) back->BlitMask(KnobLeft(r) + v, top, page2Image, &kKnobDragged, page2Image, kKnobMaskX, kKnobDragged.top);
    DrawLevel(back, r);
}

void ConfigScreen::DrawNumber(PixelSurface* surface, int32_t x, int32_t y, int32_t value) {
    if (page2Image == nullptr) return;
    // Three digits with leading zeros, so 7 shows as 007 and a shorter number fully covers a
    // longer one.
    const int32_t digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (int32_t i = 0; i < 3; ++i) {
        const Rect digit = {408 + 8 * digits[i], 600, 416 + 8 * digits[i], 612};
        surface->Blit(x + 9 * i, y, page2Image, &digit);
    }
}

void ConfigScreen::DrawLevel(PixelSurface* surface, int32_t r) {
    DrawNumber(surface, r < 5 ? 31 : 413, 228 + 70 * Line(r), LevelOf(r));
}

// Builds the page from its background up: marks, knobs and levels first, hover pictures over them,
// the help line last.
void ConfigScreen::DrawPage2Hover(PixelSurface* surface) {
    if (surface == nullptr || page2Image == nullptr) return;
    const Rect top = {20, 0, 800, 580};
    surface->Blit(20, 0, page2Image, &top);
    for (int32_t r = 0; r < kMixerRows; ++r) {
        if ((r == 0 ? g_systemSettings.data.volumes.masterMute : rowMute[r]) == 1) {
            surface->Blit(MuteX(r), SwitchY(r), page2Image, &kMuteMark);
        }
        if (r > 0 && playing[r] == 1) surface->Blit(SampleX(r), SwitchY(r), page2Image, &kPlayingMark);
        // Capped at 100, so a larger stored level cannot put the knob beyond its bar.
        const int32_t level = std::min<int32_t>(LevelOf(r), 100);
        surface->BlitMask(KnobLeft(r) + 256 * level / 100, SliderY(r), page2Image, &kKnob, page2Image, kKnobMaskX,
                          kKnob.top);
        DrawLevel(surface, r);
    }
    if (playAll == 1) surface->Blit(332, 198, page2Image, &kPlayingMark);
    surface->Blit(665, 15, page2Image, hovered == kItemReturn ? &kReturnLit : &kReturnNormal);
    // The hover mark of a switch, a preset or a button.
    if (hovered == kItemMasterMute) surface->Blit(243, 198, page2Image, &kMuteHovered);
    if (hovered == kItemPlayAll) surface->Blit(332, 198, page2Image, &kSampleHovered);
    if (hovered > kItemRowMute0 && hovered < kItemRowMute0 + kMixerRows) {
        const int32_t r = hovered - kItemRowMute0;
        surface->Blit(MuteX(r), SwitchY(r), page2Image, &kMuteHovered);
    }
    if (hovered > kItemSample0 && hovered < kItemSample0 + kMixerRows) {
        const int32_t r = hovered - kItemSample0;
        surface->Blit(SampleX(r), SwitchY(r), page2Image, &kSampleHovered);
    }
    if (hovered >= kItemPreset0 && hovered <= kItemPreset0 + 4) {
        const int32_t k = hovered - kItemPreset0;
        const Rect preset = {296, 600 + 24 * k, 352, 624 + 24 * k};
        surface->Blit(130 + 66 * k, 546, page2Image, &preset);
    }
    if (hovered == kItemStorePreset) surface->Blit(460, 546, page2Image, &kStoreHovered);
    if (hovered == kItemResetVolumes) surface->Blit(574, 546, page2Image, &kResetHovered);
    const int32_t help = HelpLine(hovered);
    if (help >= 0 && helpImage != nullptr) {
        const Rect line = {0, 30 * help, 696, 30 * help + 30};
        surface->Blit(kHelpArea.left, kHelpArea.top, helpImage, &line);
    } else {
        surface->Blit(kHelpArea.left, kHelpArea.top, page2Image, &kHelpArea);
    }
}

void ConfigScreen::DrawPage2Step() {
    // A step that changes nothing on the page draws nothing.
    const uint64_t signature = MixerSignature();
    if (drawnValid && signature == drawnSignature) return;
    DrawPage2Hover(g_app.backSurface);
    // The hash taken before drawing can be kept, because DrawPage2Hover changes none of the values
    // in it.
    drawnSignature = signature;
    drawnValid = true;
}

// Covers the hover, the play-all switch, the copied mutes and the playing marks, followed by the
// volume settings.
uint64_t ConfigScreen::MixerSignature() const {
    const VolumeSettings& v = g_systemSettings.data.volumes;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t value) { h = (h ^ value) * 1099511628211ull; };
    mix(uint32_t(hovered));
    mix(uint32_t(playAll));
    for (int32_t r = 0; r < kMixerRows; ++r) {
        mix(uint32_t(rowMute[r]));
        mix(uint32_t(playing[r]));
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&v);
    // Hashing the raw bytes picks up a change to any level or mute without naming the fields.
    for (size_t i = 0; i < sizeof v; ++i) mix(bytes[i]);
    return h ^ 0x2;  // never equal to a page-1 signature of the same state
}
