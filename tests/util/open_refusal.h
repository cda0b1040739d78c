#pragma once

// What opening a folder says: the refusal's text, or "opened".

#include "util/errors.h"
#include "util/opened_folder.h"

#include <string>

inline std::string OpenRefusal(const std::string& folder) {
    try {
        const TOpenedFolder opened(folder);
    } catch (const EFileError& error) {
        return error.what();
    }
    return "opened";
}
