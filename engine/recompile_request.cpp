/*
 * Checks the platform's index before the table is read, so a bad one throws.
 */
#include "engine/recompile_request.h"

#include "util/errors.h"

const PlatformRow& RowOf(Platform platform) {
    const int index = PlatformIndex(platform);
    if (index < 0 || index >= PlatformCount)
        throw Exception("No compiler for platform index " + std::to_string(index));
    return Platforms[index];
}
