// The icon library under Wine: every group is there with the sizes and colour
// depths its callers expect, names match without regard to case, and the
// shared and private handles behave as the callers use them.
#include "iconpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One image of an icon group: its width in pixels and its colour depth in bits. The ordering by
// size, then bits, lets two sorted lists be compared with EXPECT_EQ.
struct Image {
    int size;
    int bits;
    bool operator<(const Image& o) const { return std::tie(size, bits) < std::tie(o.size, o.bits); }
    bool operator==(const Image& o) const { return size == o.size && bits == o.bits; }
};

struct Group {
    const char* name;
    std::vector<Image> images;
};

const std::vector<Image> k16x256 = {{16, 8}};
const std::vector<Image> k16x16 = {{16, 4}};

// Each group the library must hold, under its stored upper-case name, with the images its
// directory must list. The order within a list does not matter because both sides are sorted
// before comparing.
const Group kGroups[] = {
    {"ADD", k16x256},
    {"AWAY", k16x256},
    {"BLANK", {{32, 4}}},
    {"CHAT", k16x256},
    {"CHECK", k16x256},
    {"DEL", k16x256},
    {"EMAIL", k16x16},
    {"FILE", k16x16},
    {"FIRETEAM", k16x256},
    {"LAUNCH", k16x256},
    {"LOG", k16x256},
    {"MSG", k16x16},
    {"MSGIN", k16x16},
    {"MSGOUT", k16x16},
    {"NA", k16x256},
    {"OFF", k16x256},
    {"ON", k16x256},
    {"PREFS", {{16, 4}, {16, 8}, {32, 4}, {32, 8}, {48, 4}, {48, 8}}},
    {"QUAKE", k16x256},
    {"QUAKE2", k16x256},
    {"SEARCH", k16x256},
    {"SPY", {{32, 4}}},
    {"SUBSPACE", {{32, 4}, {32, 8}}},
    {"SYSTEM", k16x256},
    {"TANARUS", k16x256},
    {"TOOLS", k16x256},
    {"TRAYOFF", k16x256},
    {"TRAYON", k16x256},
    {"UNREAL", k16x256},
};

HMODULE Library()
{
    return GetModuleHandleA("iconpack.dll");
}

#pragma pack(push, 2)
// One entry of an icon group directory. Packing to 2 makes it 14 bytes, so the WORD id directly
// follows the DWORD byte count as in the resource.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The images of a group as the module's own group directory lists them.
std::vector<Image> GroupImages(const char* name)
{
    std::vector<Image> images;
    // Type 14 is RT_GROUP_ICON; a missing group yields an empty list, which then differs from any
    // expected table entry.
    HRSRC found = FindResourceA(Library(), name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (!found)
        return images;
    // The directory begins with three WORDs (reserved, type, count), so the entries start at dir +
    // 3 and dir[2] is their count.
    auto* dir = static_cast<const WORD*>(LockResource(LoadResource(Library(), found)));
    auto* entry = reinterpret_cast<const GroupEntry*>(dir + 3);
    for (WORD i = 0; i < dir[2]; ++i)
        images.push_back({entry[i].width ? entry[i].width : 256, entry[i].bits});
    std::sort(images.begin(), images.end());
    return images;
}

// A 32x32 true-colour surface filled with one colour, to draw icons on.
class Surface {
public:
    // A negative height makes the DIB top-down. A 32-bit BI_RGB pixel is 0x00RRGGBB while COLORREF
    // is 0x00BBGGRR, so the channels are reordered: RGB(200, 30, 90) fills with 0x00C81E5A.
    explicit Surface(COLORREF fill) : dc_(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB};
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        DWORD pixel = GetRValue(fill) << 16 | GetGValue(fill) << 8 | GetBValue(fill);
        std::fill(bits_, bits_ + kSize * kSize, pixel);
    }
    ~Surface()
    {
        // The original bitmap is selected back first, since a bitmap still selected into a DC
        // cannot be deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void Draw(HICON icon, int size)
    {
        // DI_NORMAL applies the mask, so transparent pixels keep the fill. GdiFlush makes the
        // drawing finish before bits_ is read directly.
        DrawIconEx(dc_, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        GdiFlush();
    }
    int PixelsOtherThan(COLORREF fill) const
    {
        DWORD pixel = GetRValue(fill) << 16 | GetGValue(fill) << 8 | GetBValue(fill);
        // The top byte is ignored, as drawing may change it without changing the colour.
        return int(std::count_if(bits_, bits_ + kSize * kSize, [pixel](DWORD p) { return (p & 0xFFFFFF) != pixel; }));
    }

private:
    static constexpr int kSize = 32;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    DWORD* bits_ = nullptr;
};

TEST(IconPack, EveryGroupHasTheImagesOfItsTable)
{
    for (const Group& group : kGroups) {
        std::vector<Image> expected = group.images;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(GroupImages(group.name), expected) << group.name;
    }
}

TEST(IconPack, EveryGroupYieldsASharedIcon)
{
    for (const Group& group : kGroups) {
        HICON icon = DR_Icon(group.name);
        ASSERT_NE(icon, nullptr) << group.name;
        // LR_SHARED makes a second load of the same name return the same handle.
        EXPECT_EQ(DR_Icon(group.name), icon) << group.name << " is not shared";
    }
}

TEST(IconPack, NamesMatchWithoutRegardToCase)
{
    HICON upper = DR_Icon("QUAKE2");
    ASSERT_NE(upper, nullptr);
    for (const char* name : {"quake2", "Quake2", "qUaKe2"})
        EXPECT_EQ(DR_Icon(name), upper) << name;
    EXPECT_NE(DR_Icon("msg"), nullptr);
    EXPECT_NE(DR_Icon("Na"), nullptr);
}

TEST(IconPack, NamesOfNoGroupYieldNull)
{
    // 300 characters exceed kMaxName, so the name is refused before any lookup.
    const std::string tooLong(300, 'A');
    for (const char* name : {"", "QUAKE3", "ADDX", "SYS", tooLong.c_str()}) {
        EXPECT_EQ(DR_Icon(name), nullptr) << name;
        EXPECT_EQ(DR_Image(name, IMAGE_ICON, 16, 16, 0), nullptr) << name;
    }
    EXPECT_EQ(DR_Icon(nullptr), nullptr);
}

TEST(IconPack, ImageIsAPrivateIconOfTheAskedSize)
{
    HANDLE image = DR_Image("On", IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(image, nullptr);
    ICONINFO info = {};
    // GetIconInfo creates copies of the colour and mask bitmaps, which the caller must delete. The
    // icon was loaded without LR_SHARED, so DestroyIcon must succeed on it.
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(image), &info));
    BITMAP colour = {};
    ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, 16);
    EXPECT_EQ(colour.bmHeight, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(image)));
}

TEST(IconPack, BlankLeavesTheBackgroundAsItWas)
{
    // Black and white fills catch a blank that paints either colour through its mask.
    for (COLORREF fill : {RGB(200, 30, 90), RGB(0, 0, 0), RGB(255, 255, 255)}) {
        Surface surface(fill);
        surface.Draw(DR_Icon("Blank"), 32);
        EXPECT_EQ(surface.PixelsOtherThan(fill), 0) << std::hex << fill;
    }
}

TEST(IconPack, EveryOtherIconCoversPartOfTheBackground)
{
    const COLORREF fill = RGB(200, 30, 90);
    for (const Group& group : kGroups) {
        if (std::string(group.name) == "BLANK")
            continue;
        Surface surface(fill);
        // Drawn at 16 on the 32-pixel surface, only the top-left 256 pixels can change. Hence the
        // bounds: more than 16 of them drawn, but fewer than all, so at least one stays
        // transparent.
        surface.Draw(DR_Icon(group.name), 16);
        int drawn = surface.PixelsOtherThan(fill);
        EXPECT_GT(drawn, 16) << group.name;
        EXPECT_LT(drawn, 16 * 16) << group.name << " has no transparent pixel";
    }
}

}  // namespace
