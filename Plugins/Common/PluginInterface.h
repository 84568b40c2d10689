#pragma once

// Functions the program exports to calendar plug-ins under plain, unmangled
// names. Plug-in code (the built-in handler included) reaches the program
// only through these.

extern "C"
{
    // Level bits: 1 error, 2 warning, 4 message, 8 verbose; any other value
    // logs at debug level. The text is logged as it is, never as a format.
    void Vantorelle_Log(unsigned int level, const wchar_t* text);
}
