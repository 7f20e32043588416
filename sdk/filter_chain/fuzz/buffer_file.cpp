// Loads arbitrary bytes as a buffer file from memory: an image OpenCV recognises by content, else a raw
// matrix file. Every refusal is one of the reader's documented exceptions; a raw matrix never yields an image
// larger than the data that follows its header.

#include <filter_chain/buffer_file_io.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <filter_chain/cpu_buffer.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    morva::filterChain::CPUBuffer buffer;
    try {
        morva::filterChain::loadFromMemory(morva::Bytes(data, size), buffer);
    } catch (const std::system_error&) {
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
