// Event sounds on a real sound device. The test run gives Wine ALSA's null
// device, which takes samples at its own pace (faster than real time, but
// a 30 s sound still lasts seconds), so that "a sound is playing" is true
// here as on a machine with a sound card.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "AsyncSound.h"

namespace {

// A silent 8 kHz, 8-bit mono wave file of that many milliseconds.
void WriteSilence(const char* path, uint32_t milliseconds)
{
    const uint32_t samples = 8 * milliseconds;
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string wave = "RIFF" + u32(36 + samples) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
                       u32(8000) + u16(1) + u16(8) + "data" + u32(samples);
    wave.append(samples, '\x80');
    std::ofstream(path, std::ios::binary) << wave;
}

const char kLong[] = "long.wav";    // 30 s
const char kShort[] = "short.wav";  // 50 ms

// Whether this process plays a sound now. The probe asks to play the short
// sound without stopping another; it is refused only while one plays.
bool SoundPlaying()
{
    return !PlaySoundA(kShort, nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC | SND_NOSTOP);
}

class AsyncSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSilence(kLong, 30000);
        WriteSilence(kShort, 50);
    }
    void TearDown() override { PlaySoundA(nullptr, nullptr, 0); }
};

}  // namespace

TEST_F(AsyncSound, ANewSoundLeavesTheOnePlayingToItsEnd)
{
    PlaySoundFileAsync(kLong);
    ASSERT_TRUE(SoundPlaying()) << "no sound device: the long sound did not start";
    PlaySoundFileAsync(kShort);
    Sleep(1000);  // the short sound, had it cut in, would be over by now
    EXPECT_TRUE(SoundPlaying()) << "the long sound was cut off";
}

TEST_F(AsyncSound, ASoundPlaysOnceNoneIsPlaying)
{
    PlaySoundFileAsync(kLong);
    PlaySoundA(nullptr, nullptr, 0);  // stops it
    PlaySoundFileAsync(kLong);
    EXPECT_TRUE(SoundPlaying());
}
