/*
 * Words the calling thread's last Windows error; another API call first may replace it.
 */
#include "util/oserror.h"
#include "util/wide.h"

#include <windows.h>

std::string LastOSErrorText() {
    return SystemErrorText(GetLastError());
}
