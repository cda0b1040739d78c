#pragma once

// Whole-file reads and writes for test fixtures, independent of the code under test.

#include <filesystem>
#include <string>

std::string ReadBinaryFile(const std::filesystem::path& path);
void WriteBinaryFile(const std::filesystem::path& path, const std::string& bytes);
