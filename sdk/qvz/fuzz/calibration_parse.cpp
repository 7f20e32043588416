// Reads arbitrary bytes as calibration text; what reads is printed, read again and must print the same.

#include <qvz/calibration_data_parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using morva::qvz::CalibrationDataParser;
    try {
        const CalibrationDataParser parser(morva::span<const std::uint8_t>(data, size));
        const auto printed = parser.print();
        const CalibrationDataParser reread(printed);
        if (reread.print() != printed) {
            std::abort();
        }
        // Merging the same names again appends nothing.
        CalibrationDataParser merged(reread);
        merged.insertFrom(parser);
        if (merged.rows().size() != parser.rows().size()) {
            std::abort();
        }
    } catch (const std::out_of_range&) {
        // A text row too short for its value: the text is refused as a whole.
    }
    return 0;
}
