#pragma once

// The native window layer. Only the appearance query lives here so far; the
// window class itself joins this file when the skin windows are built.
class CWindowImplOSX
{
public:
    // True when the desktop's appearance is dark. Asked on every paint and
    // every built-in image load, so it must stay cheap.
    static bool IsDarkMode();

    // Tests pin the answer: 1 dark, 0 light, -1 ask the desktop again.
    static void SetDarkModeOverride(int dark) { c_DarkModeOverride = dark; }

private:
    static int c_DarkModeOverride;
};
