// Image identifiers must differ between threads and processes: each thread has its own generator, seeded from
// std::random_device the first time it makes an identifier, and seeded again in a child process after fork(),
// which would otherwise continue the parent's sequence.

#include <imagefile/exif_fields.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace VEXO {

namespace {

std::mt19937 SeededGenerator() {
    std::random_device device;
    std::array<std::uint32_t, 8> seed{};
    for (auto& word : seed) {
        word = device();
    }
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937(sequence);
}

std::mt19937& Generator() {
    thread_local pid_t owner = 0;
    thread_local std::mt19937 generator;
    const pid_t process = getpid();
    if (owner != process) {
        generator = SeededGenerator();
        owner = process;
    }
    return generator;
}

}  // namespace

void MakeImageUniqueID(char (&id)[33]) {
    std::mt19937& generator = Generator();
    std::uint32_t draws[4];
    for (auto& draw : draws) {
        draw = static_cast<std::uint32_t>(generator());
    }
    char buffer[40];
    std::snprintf(buffer, sizeof(buffer), "%08X%08X%08X%08X", draws[3], draws[2], draws[1], draws[0]);
    std::memcpy(id, buffer, sizeof(id));
    id[32] = 0;
}

}  // namespace VEXO
