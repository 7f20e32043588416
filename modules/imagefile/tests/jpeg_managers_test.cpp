#include <imagefile/jpeg_managers.h>

#include <imagefile/exif_reader.h>
#include <imagefile/exif_writer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <jerror.h>

namespace {

using namespace VEXO;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
    }
    return bytes;
}

// ---- Encoding and decoding helpers: the library calls run in frames without objects that need destructors,
// so that the error exit can jump back into them. ----

struct EncodeInput {
    unsigned width = 8;
    unsigned height = 8;
    const _exif_data_t* exif = nullptr;
    const unsigned char* thumbnail = nullptr;
    std::size_t thumbnailLength = 0;
    std::ostream* stream = nullptr;  // else memory
    unsigned char** block = nullptr;
    int blockSize = 0;
    int* counter = nullptr;
    int reserve = 0;
};

RESULT Encode(const EncodeInput& in) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = vexo_jpeg_std_error(&err);
    cinfo.client_data = &context;
    if (setjmp(context.jump)) {
        return context.lastError;
    }
    jpeg_create_compress(&cinfo);
    if (in.stream != nullptr) {
        vexo_jpeg_stdio_dest(&cinfo, in.stream);
    } else {
        vexo_jpeg_memory_dest(&cinfo, in.block, in.blockSize, in.counter, in.reserve);
    }
    cinfo.image_width = in.width;
    cinfo.image_height = in.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (in.exif != nullptr) {
        const RESULT result = EmitEXIFTag(&cinfo, *in.exif, "test 1.0", in.thumbnail, in.thumbnailLength);
        if (result != RES_OK) {
            jpeg_destroy_compress(&cinfo);
            return result;
        }
    }
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, in.width * 3, 1);
    for (unsigned y = 0; y < in.height; ++y) {
        for (unsigned x = 0; x < in.width * 3; ++x) {
            row[0][x] = static_cast<JSAMPLE>((x * 7 + y * 13) ^ (x * y));
        }
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return RES_OK;
}

struct Encoded {
    RESULT result = 0;
    std::vector<std::uint8_t> bytes;
};

Encoded EncodeToMemory(EncodeInput in, int initialSize = 64, int reserve = 0) {
    auto* allocation = new unsigned char[static_cast<std::size_t>(reserve + std::max(initialSize, 0))];
    unsigned char* block = allocation + reserve;
    int counter = 0;
    in.block = &block;
    in.blockSize = initialSize;
    in.counter = &counter;
    in.reserve = reserve;
    Encoded out;
    out.result = Encode(in);
    if (out.result == RES_OK) {
        out.bytes.assign(block, block + counter);
    }
    delete[](block - reserve);
    return out;
}

struct Decoded {
    RESULT result = 0;
    int messageCode = 0;
    int messageParameter = 0;
    unsigned width = 0;
    unsigned height = 0;
    long warnings = 0;
    std::vector<std::uint8_t> exifPayload;  // the APP1 "Exif" payload after its six-byte identifier
};

void DecodeCore(std::istream* stream, const std::uint8_t* data, std::size_t size, Decoded* out) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = vexo_jpeg_std_error(&err);
    cinfo.client_data = &context;
    if (setjmp(context.jump)) {
        out->result = context.lastError;
        out->messageCode = err.msg_code;
        out->messageParameter = err.msg_parm.i[0];
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (stream != nullptr) {
        vexo_jpeg_stdio_src(&cinfo, stream);
    } else {
        vexo_jpeg_memory_src(&cinfo, data, size);
    }
    jpeg_read_header(&cinfo, TRUE);
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->data_length > 6 && std::memcmp(marker->data, "Exif\0", 6) == 0) {
            out->exifPayload.assign(marker->data + 6, marker->data + marker->data_length);
        }
    }
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, row, 1);
    }
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    out->warnings = err.num_warnings;
    jpeg_destroy_decompress(&cinfo);
}

Decoded DecodeMemory(const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    DecodeCore(nullptr, bytes.data(), bytes.size(), &out);
    return out;
}

Decoded DecodeStream(std::istream& stream) {
    Decoded out;
    DecodeCore(&stream, nullptr, 0, &out);
    return out;
}

std::istringstream StreamOf(const std::vector<std::uint8_t>& bytes) {
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

// ---- Error codes ----

TEST(JpegManagers, ResultCodesFollowTheMessageNames) {
    struct Case {
        int code;
        int number80;
    };
    const Case cases[] = {{JERR_CANT_SUSPEND, 25}, {JERR_FILE_WRITE, 38},     {JERR_INPUT_EMPTY, 43},
                          {JERR_NO_SOI, 55},       {JERR_UNKNOWN_MARKER, 70}, {JWRN_JPEG_EOF, 123},
                          {JMSG_NOMESSAGE, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(JpegMessageNumber80(c.code), c.number80) << c.code;
        EXPECT_EQ(JpegMessageResult(c.code), ERR_JPEG_LIB + static_cast<RESULT>(c.number80)) << c.code;
    }
    EXPECT_EQ(JpegMessageResult(JERR_INPUT_EMPTY), 0x6401102Bu);
    EXPECT_EQ(JpegMessageResult(JERR_NO_SOI), 0x64011037u);
    EXPECT_EQ(JpegMessageNumber80(-1), -1);
    EXPECT_EQ(JpegMessageNumber80(JMSG_LASTMSGCODE), -1);
    EXPECT_EQ(JpegMessageResult(JMSG_LASTMSGCODE), ERR_JPEG_LIB);
}

TEST(JpegManagers, DecodeFailuresGiveTheirCodes) {
    std::istringstream empty;
    EXPECT_EQ(DecodeStream(empty).result, 0x6401102Bu);
    EXPECT_EQ(DecodeMemory({}).result, 0x6401102Bu);

    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'j', 'p', 'e', 'g'};
    std::istringstream notJpeg = StreamOf(text);
    EXPECT_EQ(DecodeStream(notJpeg).result, 0x64011037u);

    // A JPEG-LS frame header: the reader recognises it by the message and its parameter.
    const std::vector<std::uint8_t> jpegLs = {0xFF, 0xD8, 0xFF, 0xF7, 0x00, 0x0B, 8, 0,
                                              1,    0,    1,    1,    1,    0x11, 0};
    const Decoded ls = DecodeMemory(jpegLs);
    EXPECT_EQ(ls.result, JpegMessageResult(JERR_UNKNOWN_MARKER));
    EXPECT_EQ(ls.messageCode, JERR_UNKNOWN_MARKER);
    EXPECT_EQ(ls.messageParameter, 0xF7);
}

// ---- Sources ----

TEST(JpegManagers, PicturesRoundTripThroughMemoryAndStreams) {
    const Encoded encoded = EncodeToMemory({});
    ASSERT_EQ(encoded.result, RES_OK);
    const Decoded fromMemory = DecodeMemory(encoded.bytes);
    EXPECT_EQ(fromMemory.result, RES_OK);
    EXPECT_EQ(fromMemory.width, 8u);
    EXPECT_EQ(fromMemory.warnings, 0);

    std::ostringstream out;
    EncodeInput toStream;
    toStream.width = 300;
    toStream.height = 200;
    toStream.stream = &out;
    ASSERT_EQ(Encode(toStream), RES_OK);
    const std::string written = out.str();
    EXPECT_GT(written.size(), kJpegStreamWriteBufferSize);
    std::istringstream in(written);
    const Decoded fromStream = DecodeStream(in);
    EXPECT_EQ(fromStream.result, RES_OK);
    EXPECT_EQ(fromStream.width, 300u);
    EXPECT_EQ(fromStream.height, 200u);
    EXPECT_EQ(fromStream.warnings, 0);

    // A stream that throws on its short last read and on failed seeks reads the same.
    std::istringstream throwing(written);
    throwing.exceptions(std::ios::failbit | std::ios::badbit);
    const Decoded fromThrowing = DecodeStream(throwing);
    EXPECT_EQ(fromThrowing.result, RES_OK);
    EXPECT_EQ(fromThrowing.height, 200u);
    EXPECT_EQ(fromThrowing.warnings, 0);
}

TEST(JpegManagers, CutOffPicturesEndWithAWarning) {
    EncodeInput input;
    input.width = 64;
    input.height = 64;
    const Encoded encoded = EncodeToMemory(input);
    ASSERT_EQ(encoded.result, RES_OK);
    const std::vector<std::uint8_t> cut(encoded.bytes.begin(),
                                        encoded.bytes.begin() + encoded.bytes.size() * 3 / 4);
    std::istringstream stream = StreamOf(cut);
    for (const Decoded& decoded : {DecodeStream(stream), DecodeMemory(cut)}) {
        EXPECT_EQ(decoded.result, RES_OK);
        EXPECT_EQ(decoded.height, 64u);
        EXPECT_GE(decoded.warnings, 1);
    }
}

// Runs one byte-helper scenario on a stream source; library errors come back as the stored code.
struct StreamProbe {
    explicit StreamProbe(std::istream* in) : stream(in) {}
    std::istream* stream;
    RESULT result = 0;
    std::vector<std::pair<int, unsigned long>> bytes;  // byte and position
};

void ProbeCore(StreamProbe* probe, void (*scenario)(j_decompress_ptr, StreamProbe*)) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    JPEG_JUMP_CONTEXT_T context{};
    cinfo.err = vexo_jpeg_std_error(&err);
    cinfo.client_data = &context;
    if (setjmp(context.jump)) {
        probe->result = context.lastError;
        return;
    }
    jpeg_create_decompress(&cinfo);
    vexo_jpeg_stdio_src(&cinfo, probe->stream);
    (*cinfo.src->init_source)(&cinfo);
    scenario(&cinfo, probe);
    jpeg_destroy_decompress(&cinfo);
}

TEST(JpegManagers, StreamSourceKnowsEveryBytesPosition) {
    const std::vector<std::uint8_t> data = Pattern(200000);
    std::istringstream stream = StreamOf(data);
    stream.seekg(1000);
    StreamProbe probe{&stream};
    ProbeCore(&probe, [](j_decompress_ptr cinfo, StreamProbe* p) {
        for (int i = 0; i < 5; ++i) {
            unsigned long position = 0;
            const int byte = jpeg_getc(cinfo, position);
            p->bytes.emplace_back(byte, position);
        }
    });
    ASSERT_EQ(probe.result, RES_OK);
    ASSERT_EQ(probe.bytes.size(), 5u);
    EXPECT_EQ(probe.bytes[4], std::make_pair(int{data[1004]}, 1004ul));
}

TEST(JpegManagers, SkippingBeyondTheBufferSeeks) {
    const std::vector<std::uint8_t> data = Pattern(200000);
    std::istringstream stream = StreamOf(data);
    StreamProbe probe{&stream};
    ProbeCore(&probe, [](j_decompress_ptr cinfo, StreamProbe* p) {
        unsigned long position = 0;
        jpeg_getc(cinfo, position);  // fills 32,768 bytes
        jpeg_skipc(cinfo, kJpegStreamReadBufferSize - 11, position);
        p->bytes.emplace_back(static_cast<int>(cinfo->src->bytes_in_buffer), position);
        jpeg_skipc(cinfo, 100000, position);  // 10 bytes buffered: the stream moves 99,990 on
        p->bytes.emplace_back(-1, position);
        const int byte = jpeg_getc(cinfo, position);
        p->bytes.emplace_back(byte, position);
        // Reading across the next buffer boundary gives the bytes in order.
        unsigned char chunk[40000];
        unsigned long got = 0;
        while (got < sizeof(chunk)) {
            got += jpeg_read(cinfo, chunk + got, sizeof(chunk) - got);
        }
        p->bytes.emplace_back(chunk[0], 0);
        p->bytes.emplace_back(chunk[sizeof(chunk) - 1], 0);
    });
    ASSERT_EQ(probe.result, RES_OK);
    ASSERT_EQ(probe.bytes.size(), 5u);
    const unsigned long afterSkip = kJpegStreamReadBufferSize + 99990;
    EXPECT_EQ(probe.bytes[0], std::make_pair(10, static_cast<unsigned long>(kJpegStreamReadBufferSize) - 10));
    EXPECT_EQ(probe.bytes[1].second, afterSkip);
    EXPECT_EQ(probe.bytes[2], std::make_pair(int{data[afterSkip]}, afterSkip));
    EXPECT_EQ(probe.bytes[3].first, data[afterSkip + 1]);
    EXPECT_EQ(probe.bytes[4].first, data[afterSkip + 40000]);
}

TEST(JpegManagers, StreamEndsWithAnEndOfImageMarker) {
    const std::vector<std::uint8_t> data = {1, 2, 3};
    std::istringstream stream = StreamOf(data);
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    StreamProbe probe{&stream};
    ProbeCore(&probe, [](j_decompress_ptr cinfo, StreamProbe* p) {
        unsigned long position = 0;
        for (int i = 0; i < 5; ++i) {
            p->bytes.emplace_back(jpeg_getc(cinfo, position), position);
        }
        // Skipping past the end leaves the source at the end too.
        jpeg_skipc(cinfo, 1000, position);
        p->bytes.emplace_back(jpeg_getc(cinfo, position), position);
    });
    ASSERT_EQ(probe.result, RES_OK);
    ASSERT_EQ(probe.bytes.size(), 6u);
    EXPECT_EQ(probe.bytes[2], std::make_pair(3, 2ul));
    EXPECT_EQ(probe.bytes[3].first, 0xFF);
    EXPECT_EQ(probe.bytes[4].first, JPEG_EOI);
    EXPECT_EQ(probe.bytes[5].first, 0xFF);

    std::istringstream empty;
    StreamProbe nothing{&empty};
    ProbeCore(&nothing, [](j_decompress_ptr cinfo, StreamProbe*) {
        unsigned long position = 0;
        jpeg_getc(cinfo, position);
    });
    EXPECT_EQ(nothing.result, JpegMessageResult(JERR_INPUT_EMPTY));
}

TEST(JpegManagers, SourceRecordsAreReusedPerKind) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    const unsigned char data[4] = {};
    vexo_jpeg_memory_src(&cinfo, data, sizeof(data));
    JPEG_MEMORY_SOURCE_T* memory = JpegMemorySource(&cinfo);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->kind, JPEG_SOURCE_MEMORY);
    EXPECT_EQ(JpegStreamSource(&cinfo), nullptr);
    vexo_jpeg_memory_src(&cinfo, data, 2);
    EXPECT_EQ(JpegMemorySource(&cinfo), memory);
    EXPECT_EQ(cinfo.src->bytes_in_buffer, 2u);
    std::istringstream stream("abc");
    vexo_jpeg_stdio_src(&cinfo, &stream);
    EXPECT_EQ(JpegMemorySource(&cinfo), nullptr);
    ASSERT_NE(JpegStreamSource(&cinfo), nullptr);
    EXPECT_EQ(JpegStreamSource(&cinfo)->kind, JPEG_SOURCE_STREAM);
    jpeg_destroy_decompress(&cinfo);
}

// ---- Destinations ----

TEST(JpegManagers, MemoryDestinationGrowsAndKeepsTheReserve) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    constexpr int kReserve = 32;
    auto* allocation = new unsigned char[kReserve + 1000];
    for (int i = 0; i < kReserve; ++i) {
        allocation[i] = static_cast<unsigned char>(0xC0 + i);
    }
    int counter = 5;
    JPEG_MEMORY_DEST_T* dest = jpeg_memory_dest(&cinfo, allocation + kReserve, 1000, &counter, kReserve);
    (*cinfo.dest->init_destination)(&cinfo);
    std::vector<std::int32_t> sizes;
    const std::vector<std::uint8_t> data = Pattern(2500);
    for (const std::uint8_t byte : data) {
        EmitByte(&cinfo, byte);
        if (sizes.empty() || sizes.back() != dest->blockSize) {
            sizes.push_back(dest->blockSize);
        }
    }
    (*cinfo.dest->term_destination)(&cinfo);
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{1000, 2000, 4000}));
    EXPECT_EQ(counter, 2505);
    EXPECT_EQ(dest->bytesWritten, 2500u);
    EXPECT_EQ(std::vector<std::uint8_t>(dest->block, dest->block + 2500), data);
    for (int i = 0; i < kReserve; ++i) {
        EXPECT_EQ(dest->block[i - kReserve], 0xC0 + i);
    }
    delete[](dest->block - kReserve);
    jpeg_destroy_compress(&cinfo);
}

TEST(JpegManagers, TinyAndMissingBlocksAreGivenRoom) {
    for (const int initial : {0, 1, 16}) {
        const Encoded encoded = EncodeToMemory({1, 1}, initial, 8);
        ASSERT_EQ(encoded.result, RES_OK) << initial;
        const Decoded decoded = DecodeMemory(encoded.bytes);
        EXPECT_EQ(decoded.result, RES_OK);
        EXPECT_EQ(decoded.width, 1u);
    }
    // No block at all.
    unsigned char* block = nullptr;
    int counter = 0;
    EncodeInput input;
    input.block = &block;
    input.counter = &counter;
    input.reserve = 4;
    ASSERT_EQ(Encode(input), RES_OK);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(DecodeMemory(std::vector<std::uint8_t>(block, block + counter)).width, 8u);
    delete[](block - 4);
}

TEST(JpegManagers, LargePictureGrowsFromASmallBlock) {
    EncodeInput input;
    input.width = 640;
    input.height = 480;
    const Encoded encoded = EncodeToMemory(input, 16, 32);
    ASSERT_EQ(encoded.result, RES_OK);
    const Decoded decoded = DecodeMemory(encoded.bytes);
    EXPECT_EQ(decoded.result, RES_OK);
    EXPECT_EQ(decoded.width, 640u);
    EXPECT_EQ(decoded.height, 480u);
}

// The caller keeps its block when the library's error exit ends the encoder after the block moved.
TEST(JpegManagers, TrackedBlockSurvivesAnError) {
    struct Run {
        static RESULT Go(unsigned char** block) {
            jpeg_compress_struct cinfo{};
            jpeg_error_mgr err{};
            JPEG_JUMP_CONTEXT_T context{};
            cinfo.err = vexo_jpeg_std_error(&err);
            cinfo.client_data = &context;
            if (setjmp(context.jump)) {
                return context.lastError;
            }
            jpeg_create_compress(&cinfo);
            vexo_jpeg_memory_dest(&cinfo, block, 0, nullptr, 2);
            (*cinfo.dest->init_destination)(&cinfo);
            for (int i = 0; i < 1000; ++i) {
                EmitByte(&cinfo, i);
            }
            JSAMPROW rows[1] = {nullptr};
            jpeg_write_scanlines(&cinfo, rows, 1);  // not started: the library's error exit
            jpeg_destroy_compress(&cinfo);
            return RES_OK;
        }
    };
    unsigned char* block = nullptr;
    EXPECT_EQ(Run::Go(&block), JpegMessageResult(JERR_BAD_STATE));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[999], static_cast<unsigned char>(999));
    delete[](block - 2);
}

TEST(JpegManagers, FailingStreamGivesTheWriteError) {
    std::ostream broken(nullptr);
    EncodeInput input;
    input.stream = &broken;
    EXPECT_EQ(Encode(input), JpegMessageResult(JERR_FILE_WRITE));
}

TEST(JpegManagers, EmitByteIntoAFullDestinationThatCannotGrow) {
    struct Run {
        static boolean Refuse(j_compress_ptr) { return FALSE; }
        static RESULT Go() {
            jpeg_compress_struct cinfo{};
            jpeg_error_mgr err{};
            JPEG_JUMP_CONTEXT_T context{};
            jpeg_destination_mgr dest{};
            JOCTET bytes[2];
            cinfo.err = vexo_jpeg_std_error(&err);
            cinfo.client_data = &context;
            if (setjmp(context.jump)) {
                return context.lastError;
            }
            jpeg_create_compress(&cinfo);
            dest.next_output_byte = bytes;
            dest.free_in_buffer = sizeof(bytes);
            dest.empty_output_buffer = Refuse;
            cinfo.dest = &dest;
            EmitByte(&cinfo, 1);
            EmitByte(&cinfo, 2);
            jpeg_destroy_compress(&cinfo);
            return RES_OK;
        }
    };
    EXPECT_EQ(Run::Go(), JpegMessageResult(JERR_CANT_SUSPEND));
}

// ---- The EXIF segment inside a real JPEG ----

TEST(JpegManagers, ExifSegmentTravelsThroughTheLibrary) {
    EncodeInput thumbnailInput;
    thumbnailInput.width = 16;
    thumbnailInput.height = 12;
    const Encoded thumbnail = EncodeToMemory(thumbnailInput);
    ASSERT_EQ(thumbnail.result, RES_OK);

    _exif_data_t record{};
    std::memcpy(record.model, "VX-640", 7);
    std::memcpy(record.imageID, "0123456789abcdef0123456789ABCDEF", 33);
    record.orientation = 1;
    record.stitchSeqID = -1;
    EncodeInput input;
    input.width = 320;
    input.height = 240;
    input.exif = &record;
    input.thumbnail = thumbnail.bytes.data();
    input.thumbnailLength = thumbnail.bytes.size();
    const Encoded encoded = EncodeToMemory(input, 100);
    ASSERT_EQ(encoded.result, RES_OK);

    const Decoded decoded = DecodeMemory(encoded.bytes);
    ASSERT_EQ(decoded.result, RES_OK);
    ASSERT_FALSE(decoded.exifPayload.empty());
    _exif_data_t read = MakeEmptyExifData();
    EXIF_THUMBNAIL_T place;
    ASSERT_EQ(ReadExifTiff(read, decoded.exifPayload.data(), decoded.exifPayload.size(), 0, &place), RES_OK);
    EXPECT_STREQ(read.model, "VX-640");
    EXPECT_STREQ(read.imageID, record.imageID);
    EXPECT_EQ(read.stitchSeqID, -1);
    ASSERT_EQ(place.length, thumbnail.bytes.size());
    const std::vector<std::uint8_t> embedded(decoded.exifPayload.begin() + place.offset,
                                             decoded.exifPayload.begin() + place.offset + place.length);
    const Decoded small = DecodeMemory(embedded);
    EXPECT_EQ(small.result, RES_OK);
    EXPECT_EQ(small.width, 16u);
    EXPECT_EQ(small.height, 12u);
}

}  // namespace
