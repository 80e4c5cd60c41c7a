// Where things sit in the main window. Rectangles marked "bottom" are given
// relative to the top of the skin's bottom bitmap.
#pragma once

#include <windows.h>

namespace MainLayout {

constexpr RECT kOwnNumber = {13, 6, 103, 20};
constexpr RECT kAdPanel = {11, 29, 188, 78};
constexpr RECT kGameLaunchButton = {12, 89, 34, 111};
constexpr RECT kPreferencesButton = {36, 89, 58, 111};
constexpr RECT kSystemEventsButton = {164, 89, 186, 111};
constexpr int kListLeft = 12, kListTop = 124, kListRight = 167, kListBottomMargin = 43;
constexpr RECT kAddUsersBar = {12, 0, 165, 18};  // bottom
constexpr RECT kStatusBox = {70, 29, 187, 48};   // bottom
constexpr int kIconSize = 16;

// A bottom rectangle moved down to where the bottom bitmap starts.
inline RECT FromBottom(RECT rect, int clientHeight, int bottomHeight)
{
    const int shift = clientHeight - bottomHeight;
    return {rect.left, rect.top + shift, rect.right, rect.bottom + shift};
}

inline RECT ContactList(int clientHeight)
{
    return {kListLeft, kListTop, kListRight, clientHeight - kListBottomMargin};
}

}  // namespace MainLayout
