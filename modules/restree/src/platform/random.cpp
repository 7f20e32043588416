// The process-wide MT19937 generator with the published seeding (by one word and by array).

#include <vexo/platform/random.h>

#include <array>
#include <mutex>

namespace {

class MersenneTwister {
public:
    void Seed(std::uint32_t seed) {
        state_[0] = seed;
        for (std::size_t i = 1; i < kSize; ++i) {
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        }
        index_ = kSize;
    }

    void SeedByArray(const std::uint32_t* key, std::size_t count) {
        Seed(19650218u);
        std::size_t i = 1;
        std::size_t j = 0;
        for (std::size_t k = kSize > count ? kSize : count; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + key[j] +
                        static_cast<std::uint32_t>(j);
            if (++i >= kSize) {
                state_[0] = state_[kSize - 1];
                i = 1;
            }
            if (++j >= count) {
                j = 0;
            }
        }
        for (std::size_t k = kSize - 1; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) -
                        static_cast<std::uint32_t>(i);
            if (++i >= kSize) {
                state_[0] = state_[kSize - 1];
                i = 1;
            }
        }
        state_[0] = 0x80000000u;  // the top bit alone keeps the state non-zero
        index_ = kSize;
    }

    std::uint32_t Next() {
        if (index_ >= kSize) {
            if (index_ == kUnseeded) {
                Seed(5489u);
            }
            Regenerate();
        }
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr std::size_t kSize = 624;
    static constexpr std::size_t kShift = 397;
    static constexpr std::size_t kUnseeded = kSize + 1;

    static std::uint32_t Twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & 0x80000000u) | (lower & 0x7FFFFFFFu);
        return far ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }

    void Regenerate() {
        for (std::size_t k = 0; k < kSize; ++k) {
            state_[k] = Twist(state_[k], state_[(k + 1) % kSize], state_[(k + kShift) % kSize]);
        }
        index_ = 0;
    }

    std::array<std::uint32_t, kSize> state_{};
    std::size_t index_ = kUnseeded;
};

struct SharedGenerator {
    std::mutex mutex;
    MersenneTwister generator;
};

SharedGenerator& Shared() {
    static SharedGenerator shared;
    return shared;
}

}  // namespace

void init_genrand(std::uint32_t seed) {
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.generator.Seed(seed);
}

void init_by_array(const std::uint32_t* key, std::size_t count) {
    if (key == nullptr || count == 0) {
        return;
    }
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.generator.SeedByArray(key, count);
}

std::uint32_t genrand_int32() {
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.generator.Next();
}
