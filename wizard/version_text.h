#pragma once

// The wizard's version text: major, minor and release joined by full stops
// ("2.1.6"); the build number is not shown.

#include <string>
#include <string_view>

// The Windows build reads the program's version resource and gives an empty
// text when there is none; the native build gives the build's version.
std::string GetVersionText();

// The text for a version resource's bytes (a VS_VERSIONINFO block): the
// numbers of the file version in its fixed file information. Empty when the
// block is too short or holds no fixed file information.
std::string VersionTextFromResource(std::string_view block);

std::string JoinVersionNumbers(unsigned major, unsigned minor, unsigned release);
