/*
 * Reads one environment variable through getenv, telling a variable set to an empty value from one
 * that is unset.
 */
#include "util/environment.h"

#include <cstdlib>

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}
