#pragma once

// The byte streams the XML library reads from and writes to: an abstract
// stream, an in-memory one and a file. Positions and sizes are 64-bit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class TtbxStream {
  public:
    TtbxStream() = default;
    TtbxStream(const TtbxStream&) = delete;
    TtbxStream& operator=(const TtbxStream&) = delete;
    virtual ~TtbxStream() = default;

    // Reads up to count bytes at the position and advances it; returns the
    // number read, 0 at the end of the data.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all bytes at the position and advances it; raises on failure.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Size() = 0;
    virtual std::int64_t Position() = 0;
    // A position past the end is allowed: reading there gives nothing.
    virtual void SetPosition(std::int64_t position) = 0;
    // All the stream's bytes, where it holds them in memory, so that they can
    // be read without a copy (valid until the stream is written to or goes);
    // an empty view where it does not.
    virtual std::string_view HeldBytes() const { return {}; }
};

// Bytes held in memory; writing past the end extends them.
class TtbxMemoryStream : public TtbxStream {
  public:
    TtbxMemoryStream() = default;
    explicit TtbxMemoryStream(std::string bytes) : Content(std::move(bytes)) {}

    const std::string& Bytes() const { return Content; }
    // Hands the bytes over; the stream is left empty, at position 0.
    std::string TakeBytes();

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() override;
    std::int64_t Position() override;
    void SetPosition(std::int64_t position) override;
    std::string_view HeldBytes() const override { return Content; }

  private:
    std::string Content;
    std::int64_t Offset = 0;
};

enum class TtbxFileMode {
    OpenRead, // an existing file, for reading; other writers are denied
    Create,   // a new or emptied file, for writing
};

// A file opened by a path as the operating system takes it. Opening failures
// and write failures raise EFileError naming the file.
class TtbxFileStream : public TtbxStream {
  public:
    TtbxFileStream(const std::string& fileName, TtbxFileMode mode);
    ~TtbxFileStream() override;

    const std::string& FileName() const { return Path; }

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Size() override;
    std::int64_t Position() override;
    void SetPosition(std::int64_t position) override;

  private:
    // One read of the OS at a position, of up to count bytes; 0 at the end.
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count);
    void DropReadAhead() { AheadPos = AheadEnd = 0; }

    std::string Path;
    std::intptr_t Handle; // the OS's file descriptor or handle
    std::int64_t Offset = 0;
    // Small reads are served from a larger block read ahead: the bytes from
    // AheadPos to AheadEnd are those of the file at Offset on.
    std::unique_ptr<char[]> Ahead;
    std::size_t AheadPos = 0;
    std::size_t AheadEnd = 0;
};
