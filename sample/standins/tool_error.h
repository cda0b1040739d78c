#pragma once

#include "util/errors.h"

// A condition that ends a stand-in tool's run: the message is printed after
// "Fatal: ", the way the real compiler reports what stops it.
class EToolFatal : public Exception {
  public:
    using Exception::Exception;
};

// A package source that the stand-in cannot read, at a 1-based line.
class ESourceError : public EToolFatal {
  public:
    ESourceError(int line, const std::string& message) : EToolFatal(message), Line(line) {}
    int Line;
};
