/*
 * Shifts each letter by its distance from 'a': 'c' is 2 on, giving 'C'.
 */
#include "xml/ansi_upper.h"

std::string AnsiUpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
