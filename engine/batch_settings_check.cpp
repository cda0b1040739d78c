/*
 * Puts six texts of the request through one character test in turn and throws at the first that
 * fails, so the ones after it go unexamined; an empty text passes.
 */
#include "engine/batch_settings_check.h"

#include "util/errors.h"
#include "util/fs.h"

#include <string>

namespace {

// The parameter is unsigned because UTF-8 bytes above 0x7F can be negative as plain char: 0xD0
// would be -48, count as below 0x20, and get a Cyrillic path rejected.
bool IsUnsafeInBatch(unsigned char c) {
    return c == '"' || c == '%' || c < 0x20 || c == 0x7F;
}

// The value is shown as a path; the one setting that is no path, the TeeChart
// name, holds no delimiter.
void CheckSetting(const char* setting, const std::string& value) {
    for (const char c : value)
        if (IsUnsafeInBatch(static_cast<unsigned char>(c)))
            throw Exception(std::string("The ") + setting +
                            " holds a double quote, a percent sign or a control character, "
                            "which cannot go into the compiler's batch file: " +
                            DisplayPath(value));
}

} // namespace

void CheckBatchSettings(const RecompileRequest& request) {
    CheckSetting("library folder (WorkDir)", request.WorkDir);
    CheckSetting("IDE root folder (RootDir)", request.SysProps.RootDir);
    CheckSetting("TeeChart path", request.TeePath);
    CheckSetting("Tabrix path", request.TabrixPath);
    CheckSetting("Macrolet path", request.MacroletPath);
    CheckSetting("TeeChart name", request.TeeName);
}
