#pragma once
// The sum of reads of an image whose getters may refuse what they read with their documented exceptions
// (std::logic_error, which holds std::invalid_argument, and std::system_error): a refusal adds nothing, any
// other exception escapes to the fuzzer as a finding. The sum keeps the reads from being left out.

#include <stdexcept>
#include <system_error>

namespace morva::formats::alpha::fuzz {

class GuardedReads {
public:
    template <typename Read>
    void operator()(Read read) {
        try {
            mSum += static_cast<unsigned>(read());
        } catch (const std::logic_error&) {
        } catch (const std::system_error&) {
        }
    }
    unsigned sum() const { return mSum; }

private:
    unsigned mSum = 0;
};

}  // namespace morva::formats::alpha::fuzz
