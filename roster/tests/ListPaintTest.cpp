// The rows as drawn: pixels of rows painted into a memory bitmap with the
// list's own font, brushes and icons.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ListPainter.h"
#include "TestCanvas.h"

namespace {

// One 200 by 20 row that fills the whole canvas.
const Box ROW = {0, 0, 200, 20};
const int MIDDLE = 10;          // a line through the middle of the row
const int PING_BOX_LEFT = 170;  // 30 from the right

class ListPaint : public ::testing::Test {
protected:
    // Every test paints with list tools created in SetUp and destroyed in TearDown.
    void SetUp() override { CreateListTools(); }
    void TearDown() override { DestroyListTools(); }

    // Paints one row of the contact into a fresh canvas.
    void paint(const Contact& contact)
    {
        // The canvas is cleared before each paint, so pixels from an earlier paint in the same
        // test never count.
        canvas.clear();
        PaintRows(canvas.dc(), {{ROW, LookOfRow(contact), Nickname(contact.info)}});
    }

    TestCanvas canvas{200, 20};
};

std::unique_ptr<Contact> MakeContact(uint16_t status)
{
    USER_INFO_STRUCT info = {};
    std::strcpy(info.nickname, "Wilma");
    auto contact = std::make_unique<Contact>(info);
    contact->status = status;
    return contact;
}

// Pixels of the colour from the left edge of the ping box, up to the first
// of another colour.
int BarLength(const TestCanvas& canvas, const Colour& colour)
{
    int length = 0;
    // Counting stops at the row's right edge even if the colour runs on to it.
    while (PING_BOX_LEFT + length < ROW.right && canvas.at(PING_BOX_LEFT + length, MIDDLE) == colour)
        ++length;
    return length;
}

// The painted bar is one pixel per unit and 8 pixels tall, so the box holds exactly length × 8
// pixels of the bar colour. These are the same lengths and colours LookOfRow gives in
// ListModelTest.
TEST_F(ListPaint, PingBarLengthAndColour)
{
    const struct {
        uint32_t ms;
        Colour colour;
        int length;
    } cases[] = {
        {359, GREEN, 8}, {360, YELLOW, 9}, {680, RED, 17}, {1000, RED, 25}, {1001, RED, 25},
    };
    for (const auto& c : cases) {
        auto contact = MakeContact(300);
        contact->answeredPing = true;
        contact->lastPingMs = c.ms;
        paint(*contact);
        EXPECT_EQ(BarLength(canvas, c.colour), c.length) << c.ms << " ms";
        EXPECT_EQ(canvas.count(c.colour, {PING_BOX_LEFT, 0, 200, 20}), c.length * 8) << c.ms;
    }
}

// Neither an unanswered ping nor status 100 paints anything in the ping box, even with 500 ms
// recorded.
TEST_F(ListPaint, NoPingBarWithoutAnAnswerOrWhileOffline)
{
    const struct {
        bool answered;
        uint16_t status;
    } cases[] = {{false, 300}, {true, 100}};
    for (const auto& c : cases) {
        auto contact = MakeContact(c.status);
        contact->answeredPing = c.answered;
        contact->lastPingMs = 500;
        paint(*contact);
        EXPECT_EQ(canvas.painted({PING_BOX_LEFT, 0, 200, 20}), 0) << c.status;
    }
}

// The red fill reaches x 1 and 198 and y 1, but the corner pixel at 0,0 stays background. The
// white text appears between x 29 and 170.
TEST_F(ListPaint, PressedRowIsARedRoundedRectangleWithWhiteText)
{
    auto contact = MakeContact(100);
    contact->pressedHover = true;
    paint(*contact);
    EXPECT_EQ(canvas.at(1, MIDDLE), RED);
    EXPECT_EQ(canvas.at(198, MIDDLE), RED);
    EXPECT_EQ(canvas.at(100, 1), RED);
    EXPECT_EQ(canvas.at(0, 0), TestCanvas::BACKGROUND);  // the rounded corner
    EXPECT_GT(canvas.count(WHITE, {29, 0, 170, 20}), 0);
}

// Before hover, the nickname area holds neither the glow colour nor black. After hover it holds
// both together with the text colour, while the row itself stays unfilled at x 1.
TEST_F(ListPaint, HoveredRowGlowsAroundItsNickname)
{
    const struct {
        uint16_t status;
        Colour glow;
        Colour text;
    } cases[] = {{100, YELLOW, RED}, {300, WHITE, GREEN}};
    const Box nickname = {25, 0, 175, 20};
    for (const auto& c : cases) {
        auto contact = MakeContact(c.status);
        paint(*contact);
        EXPECT_EQ(canvas.count(c.glow, nickname), 0) << c.status;
        EXPECT_EQ(canvas.count(BLACK, nickname), 0) << c.status;
        contact->hover = true;
        paint(*contact);
        EXPECT_GT(canvas.count(c.glow, nickname), 0) << c.status;
        EXPECT_GT(canvas.count(BLACK, nickname), 0) << c.status;
        EXPECT_GT(canvas.count(c.text, nickname), 0) << c.status;
        EXPECT_EQ(canvas.at(1, MIDDLE), TestCanvas::BACKGROUND) << c.status;
    }
}

// Temporary turns the text yellow with no red left. The icon box at 4,2..20,18 is painted for
// status 100 and left empty for status 200.
TEST_F(ListPaint, TemporaryContactIsYellowAndAStatusWithoutIconDrawsNone)
{
    auto contact = MakeContact(100);
    contact->temporary = true;
    paint(*contact);
    EXPECT_GT(canvas.count(YELLOW, {29, 0, 170, 20}), 0);
    EXPECT_EQ(canvas.count(RED, {29, 0, 170, 20}), 0);
    const Box icon = {4, 2, 20, 18};
    EXPECT_GT(canvas.painted(icon), 0);
    contact->status = 200;
    paint(*contact);
    EXPECT_EQ(canvas.painted(icon), 0);
}

// An unterminated nickname still paints into the nickname area, but nothing at all lands in the
// ping box from x 170.
TEST_F(ListPaint, LongNicknameEndsBeforeThePingBox)
{
    auto contact = MakeContact(300);
    std::memset(contact->info.nickname, 'W', sizeof contact->info.nickname);  // unterminated
    paint(*contact);
    EXPECT_GT(canvas.painted({29, 0, 170, 20}), 0);
    EXPECT_EQ(canvas.painted({170, 0, 200, 20}), 0);
}

}  // namespace
