#pragma once

#include <cstddef>
#include <string>

// Generated XML documents of about the given size, the same bytes every run.

// The resource converter's output: a root with one StrRes element per
// resource, each with a Name and an escaped Text, one per line.
std::string ConverterShapeDocument(std::size_t approximateBytes);

// Groups nested five levels deep with attributed items, text and comments.
std::string NestedShapeDocument(std::size_t approximateBytes);
