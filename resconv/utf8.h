#pragma once

#include <string>
#include <string_view>

// UTF-8 for UTF-16 units, each unit encoded on its own in one to three bytes
// (a surrogate too), as the resource files have always been written.
// Appends them to `bytes`.
void AppendUtf8(std::u16string_view units, std::string& bytes);
