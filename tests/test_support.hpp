// Shared pieces of the tests: a scratch folder, and the program's context over it with a
// scripted keyboard.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/context.hpp"
#include "utility/dos_disk.hpp"
#include "utility/keys.hpp"
#include "utility/scripted_device.hpp"

namespace zeph::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;  // sorted
    // Every file of the folder, by name, with its contents.
    static std::map<std::string, std::string> snapshot(const TempDir& dir);

private:
    std::filesystem::path path_;
};

// The program's context over a scratch folder that is drive C:'s root and the current directory.
struct Harness {
    explicit Harness(bool colour = true);
    TempDir dir;
    State state;
    Screen screen;
    ScriptedDevice device;
    DosDisk disk;
    Context ctx;

    void keys(const std::vector<std::string>& keys) { device.queueKeys(keys); }
};

// A file's bytes, its folders made first; and back.
void writeText(const std::filesystem::path& path, const std::string& text);
std::string readText(const std::filesystem::path& path);
// The same bytes count, the same modification time, other contents: only opening it tells.
void spoilKeepingItsStamp(const std::filesystem::path& archive);

// A whole DRIVES.DAT of ten values, CR LF.
std::string settingsFileOf(const std::vector<std::string>& values);

inline const std::string kUp = extendedKey(ScanCode::Up);
inline const std::string kDown = extendedKey(ScanCode::Down);
inline const std::string kLeft = extendedKey(ScanCode::Left);
inline const std::string kRight = extendedKey(ScanCode::Right);
inline const std::string kF1 = extendedKey(ScanCode::F1);
inline const std::string kEnterKey = std::string(1, kEnter);
inline const std::string kEscapeKey = std::string(1, kEscape);

}  // namespace zeph::test
