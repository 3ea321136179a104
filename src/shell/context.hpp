// What every procedure works on: the shared state, the screen, the keyboard and the disk.
#pragma once
#include "shell/state.hpp"
#include "utility/device.hpp"
#include "utility/dos_disk.hpp"
#include "utility/screen.hpp"

namespace zeph {

struct Context {
    State& state;
    Screen& screen;
    Device& device;
    DosDisk& disk;
};

}  // namespace zeph
