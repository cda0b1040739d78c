#pragma once

// What the process runner's tests share: a folder of their own, the child
// test program's command line, and reading the captured output by lines.

#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "util/exec.h"
#include "util/fs.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class ExecTest : public testing::Test {
  protected:
    // The child test program with the commands, as a command line.
    static std::string Child(std::string_view commands) {
        return Line({"\"", VR_EXEC_CHILD, "\" ", commands});
    }
    // The pieces joined; spares the tests chains of '+'.
    static std::string Line(std::initializer_list<std::string_view> pieces) {
        std::string line;
        for (std::string_view piece : pieces)
            line += piece;
        return line;
    }
    // A path in the test's folder in the operating system's own form, as the
    // child program needs it.
    std::string Native(const std::string& relative) const { return NativePath(Temp / relative); }

    std::vector<std::string> OutputLines(const std::string& file) const {
        std::vector<std::string> lines;
        std::string line;
        for (char c : ReadFileBytes(file)) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }

    TempFolder Temp;
    const std::string Output = Temp / "log.txt";
};
