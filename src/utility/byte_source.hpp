// Bytes read at any offset, from a file by its descriptor or from bytes held in memory: a WAD as
// zeph-run finds it unpacked, as the builder holds it inside an archive, or a file of details.
// Every read is checked against the source's own size.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "utility/host_file.hpp"

namespace zeph {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly into's size of bytes at offset; false when the source is shorter or cannot be read.
    virtual bool readAt(std::uint64_t offset, std::string& into) const = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

// A plain file only, opened without waiting (a FIFO or a device of the name holds nothing up);
// an empty source when the path is no plain file.
class FileBytes final : public ByteSource {
public:
    FileBytes() = default;
    explicit FileBytes(const std::filesystem::path& path);
    // An open descriptor, taken over; an empty source unless it is a plain file.
    explicit FileBytes(HostFile file);
    bool isOpen() const { return file_.fd() >= 0; }
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, std::string& into) const override;

private:
    HostFile file_;
    std::uint64_t size_ = 0;
};

// Bytes the caller keeps alive while the source is read.
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool readAt(std::uint64_t offset, std::string& into) const override;

private:
    std::string_view bytes_;
};

}  // namespace zeph
