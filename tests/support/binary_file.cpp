/*
 * Moves whole files to and from strings in binary mode, so line ends stay unchanged, and throws
 * with the path on failure.
 */
#include "tests/support/binary_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string ReadBinaryFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file only sets the failbit of bytes, and str() is still an empty string.
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteBinaryFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    if (!(file << bytes))
        throw std::runtime_error("cannot write " + path.string());
}
