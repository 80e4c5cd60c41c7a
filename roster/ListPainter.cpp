// The list paints straight onto the main window's skin: text is drawn with
// a transparent background, and the glow is the nickname drawn offset
// around itself before the nickname proper.
#include "ListPainter.h"

#include <memory>

#include "GdiHandles.h"
#include "iconpack.h"

namespace {

// One line, vertically centred, with an ellipsis when too long; DT_NOPREFIX draws '&' as itself.
const UINT NICKNAME_FORMAT = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
const int FONT_HEIGHT = 16;

// The font and brushes are created together; Tools() is null before CreateListTools and after
// DestroyListTools. ListFont and PaintRows check for that, while the helpers below assume it is
// set, being reached only through PaintRows.
struct ListTools {
    GdiObject<HFONT> font{CreateFontA(FONT_HEIGHT, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_DONTCARE, "Arial")};
    GdiObject<HBRUSH> red{CreateSolidBrush(RGB(255, 0, 0))};
    GdiObject<HBRUSH> yellow{CreateSolidBrush(RGB(255, 255, 0))};
    GdiObject<HBRUSH> green{CreateSolidBrush(RGB(0, 255, 0))};
};

std::unique_ptr<ListTools>& Tools()
{
    static std::unique_ptr<ListTools> tools;
    return tools;
}

COLORREF ToColorRef(const Colour& colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

RECT ToRect(const Box& box)
{
    return {box.left, box.top, box.right, box.bottom};
}

HBRUSH BrushOf(const Colour& colour)
{
    const ListTools& tools = *Tools();
    // Only exact green and yellow get their brushes; any other colour is painted red.
    if (colour == GREEN)
        return tools.green.get();
    return colour == YELLOW ? tools.yellow.get() : tools.red.get();
}

void DrawNickname(HDC dc, const std::string& nickname, const Box& box)
{
    RECT rect = ToRect(box);
    DrawTextA(dc, nickname.c_str(), static_cast<int>(nickname.size()), &rect, NICKNAME_FORMAT);
}

// The outer ring is drawn in the glow colour, then the inner ring in black; PaintRow draws the
// nickname over both, giving a coloured halo edged in black.
void DrawGlow(HDC dc, const RowToPaint& row)
{
    const GlowRings rings = GlowBoxes(row.row);
    SetTextColor(dc, ToColorRef(row.look.glowColour));
    for (const Box& box : rings.outer)
        DrawNickname(dc, row.nickname, box);
    SetTextColor(dc, ToColorRef(BLACK));
    for (const Box& box : rings.inner)
        DrawNickname(dc, row.nickname, box);
}

void DrawPressedHighlight(HDC dc, const Box& row)
{
    // A null pen leaves only the red fill; the objects stay selected until PaintRows' saved state
    // restores the device context.
    SelectObject(dc, Tools()->red.get());
    SelectObject(dc, GetStockObject(NULL_PEN));
    RoundRect(dc, row.left, row.top, row.right, row.bottom, ROUND_CORNER, ROUND_CORNER);
}

void DrawIcon(HDC dc, const char* name, const Box& row)
{
    HICON icon = name ? DR_Icon(name) : nullptr;
    if (!icon)
        return;
    const Box box = IconBox(row);
    DrawIconEx(dc, box.left, box.top, icon, ICON_SIZE, ICON_SIZE, 0, nullptr, DI_NORMAL);
}

void DrawPingBar(HDC dc, const RowToPaint& row)
{
    // A length of zero or less draws no bar.
    if (row.look.pingBarLength <= 0)
        return;
    RECT bar = ToRect(PingBarBox(row.row, row.look.pingBarLength));
    FillRect(dc, &bar, BrushOf(row.look.pingBarColour));
}

// The order sets the layering: glow, pressed highlight, icon, ping bar, then the nickname last, on
// top.
void PaintRow(HDC dc, const RowToPaint& row)
{
    if (row.look.glow)
        DrawGlow(dc, row);
    if (row.look.pressed)
        DrawPressedHighlight(dc, row.row);
    DrawIcon(dc, row.look.icon, row.row);
    DrawPingBar(dc, row);
    SetTextColor(dc, ToColorRef(row.look.textColour));
    DrawNickname(dc, row.nickname, NicknameBox(row.row));
}

}  // namespace

void CreateListTools()
{
    Tools() = std::make_unique<ListTools>();
}

void DestroyListTools()
{
    Tools().reset();
}

HFONT ListFont()
{
    return Tools() ? Tools()->font.get() : nullptr;
}

void PaintRows(HDC dc, const std::vector<RowToPaint>& rows)
{
    // A null device context, or tools not yet created, draws nothing.
    if (!dc || !Tools())
        return;
    SavedDCState saved(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, Tools()->font.get());
    for (const RowToPaint& row : rows)
        PaintRow(dc, row);
}
