/*
 * Makes a temporary folder under a random name, serves file operations on paths relative to it,
 * and deletes the tree on destruction. Root_ is the native path; WorkDir_ is the same path with a
 * backslash added.
 */
#include "tests/engine/temp_work_dir.h"

#include "tests/engine/binary_file.h"

#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempWorkDir::TempWorkDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && Root_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("vr-engine-" + std::to_string(random()));
        // False means the folder already exists, so another number is drawn, up to 100 times;
        // other failures throw.
        if (fs::create_directory(candidate))
            Root_ = candidate;
    }
    if (Root_.empty())
        throw std::runtime_error("no unique temporary folder");
    WorkDir_ = Root_.string() + "\\";
}

TempWorkDir::~TempWorkDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(Root_, ignored);
}

fs::path TempWorkDir::Path(const std::string& relative) const {
    return Root_ / relative;
}

void TempWorkDir::Write(const std::string& relative, const std::string& bytes) const {
    WriteBinaryFile(Path(relative), bytes);
}

std::string TempWorkDir::Read(const std::string& relative) const {
    return ReadBinaryFile(Path(relative));
}

bool TempWorkDir::Exists(const std::string& relative) const {
    return fs::exists(Path(relative));
}

void TempWorkDir::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
}
