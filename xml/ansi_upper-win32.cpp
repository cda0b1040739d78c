#include "xml/ansi_upper.h"

#include <windows.h>

std::string AnsiUpperCase(std::string text) {
    if (!text.empty())
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}
