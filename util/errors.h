#pragma once

#include <stdexcept>
#include <string>

// Every error the system raises derives from Exception and carries a message
// meant for the user. Expected conditions are logged or skipped, not thrown.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file or folder that cannot be opened, created, written, copied or deleted.
class EFileError : public Exception {
  public:
    using Exception::Exception;
};

// A registry key or value that cannot be opened, read or written.
class ERegistryError : public Exception {
  public:
    using Exception::Exception;
};

// A text that cannot be converted (a bad number, a bad character reference).
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A failing call of the operating system (processes, threads, folders).
class EOSError : public Exception {
  public:
    using Exception::Exception;
};
