#pragma once
// CJPEGfileFormat: the radiometric JPEG carrier, format object of the JPEG file modes (12 to 27). A
// radiometric JPEG is an ordinary JPEG whose APP1 segments carry the radiometric container split into
// "VEXO" pieces and an "Exif" block with a thumbnail. Reading yields the container's parts, the EXIF record,
// the visible picture decoded to the size the caller wants, and the thumbnail; writing codes the picture
// (from YCbCr pixels, a compressed stream or the coefficients of a JPEG read before) with the EXIF block and
// the container. JPEG-LS files, which look like JPEGs, are decoded through the JPEG-LS pixel codec.
//
// libjpeg-turbo reports errors through JpegGlobalErrorExit, which long-jumps back to the operation that set
// the jump point. Every operation therefore keeps what it allocates in members of this object (released on
// the next operation and by the destructor), and one object serves one operation at a time.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/exif_data.h>
#include <imagefile/fileformat.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_managers.h>
#include <imagefile/jpeg_view/decoded_view.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

namespace VEXO {

class CJPEGfileFormat : public CFileFormat {
public:
    // Read flags of the JPEG reader (further bits of the image buffer's read flags).
    static constexpr std::uint32_t READ_CONTAINER = 0x2 | 0x4;     // read the container of the "VEXO" pieces
    static constexpr std::uint32_t READ_PICTURE = 0x8;             // decode the picture when no IR/visual tag
    static constexpr std::uint32_t READ_EXIF_RECORD = 0x40;        // add the EXIF record as part type 6
    static constexpr std::uint32_t READ_THUMBNAIL = 0x100;         // decode the EXIF thumbnail
    static constexpr std::uint32_t READ_PICTURE_ALWAYS = 0x10000;  // with READ_PICTURE: decode it always
    // What almost every caller reads with: container, picture and EXIF record.
    static constexpr std::uint32_t READ_DEFAULT = 0x4A;

    // Container pieces: at most this many payload bytes a segment, and at most this many segments (the
    // index byte counts them).
    static constexpr std::uint32_t kSegmentPayload = 65524;
    static constexpr unsigned kMaxSegments = 256;
    static constexpr std::uint8_t kSegmentVersion = 1;

    static constexpr int kDefaultQuality = 75;
    static constexpr std::uint32_t kDefaultThumbnailHeight = 60;

    // One piece of data: useful bytes [offset, offset + length) of data (new[]).
    struct CHUNK_T {
        unsigned char* data = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        CHUNK_T* next = nullptr;
        std::uint8_t index = 0;  // of a container piece: its index and the last index it names
        std::uint8_t lastIndex = 0;
    };
    // Releases every node and array of the list and sets the head to null; null does nothing.
    static void DeleteChunkData(CHUNK_T** head);

    // A decoder with its own error manager, so that it can be kept in an image buffer (part types 5 and 9)
    // beyond the operation that made it. cinfo comes first: a pointer to it is a pointer to the whole.
    struct DECODER_T {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        jpeg_progress_mgr progress;  // ends pictures of too many scans
        bool created;
    };
    // Owner of a decoder while it is handed around: destroys it (when created) and frees it.
    struct DecompressDeleter {
        void operator()(jpeg_decompress_struct* cinfo) const noexcept;
    };
    using DecoderPtr = std::unique_ptr<jpeg_decompress_struct, DecompressDeleter>;
    // The free callback of a kept decoder part.
    static void FreeCinfo(CResourceValue* value);

    CJPEGfileFormat();
    ~CJPEGfileFormat() override;

    using CFileFormat::ReadFile;
    using CFileFormat::WriteFile;

    // ---- Reading ----
    // Reads the JPEG from the stream's position (the image index is ignored).
    RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) override;

    // Decodes the picture whose header the reader read into a visual pixel block of the size the buffer's
    // type-3 properties ask for, with its rescale record (type 10); with the keep flag the decoder itself is
    // kept as a type-5 part.
    RESULT ViewJPEG(CImageBuffer& buffer, DecoderPtr decoder);
    // Decodes a thumbnail JPEG held in memory into an RGB block (type 8), or keeps its decoder (type 9).
    RESULT ViewThumbnail(CImageBuffer& buffer, const char* data, unsigned length);
    // Decodes a whole JPEG-LS stream, from the stream's position to its end, through the JPEG-LS codec.
    RESULT ViewJPEGLS(CImageBuffer& buffer, std::istream& in);
    // Decodes into a prepared block (record in front of the pixels; its size is the target).
    RESULT DecompressImage(GEOMETRIC_INFO_T* block, bool fit, _jpeg_rescale_t& rescale,
                           jpeg_decompress_struct* cinfo);
    // Copies a decoder's coefficients into one new[] block: a copy of the decoder structure, then per
    // component, block row by block row, the 64 coefficients of each block.
    RESULT GetRawDCT(unsigned char** block, unsigned& size, jpeg_decompress_struct* cinfo);

    // 0 when the text is 32 hexadecimal digits and a terminator, else ERR_BAD_DATA.
    static RESULT CheckIDString(const char (&text)[33]);

    // ---- Writing ----
    RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) override;
    // OVERWRITE_FORMAT works on the existing file: with a picture source the file is rewritten in place and
    // cut to the new length; without one (EXIF record only) the identifiers of the file are patched.
    RESULT WriteFile(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite) override;
    // *block receives a new[] array (at least size bytes) owned by the caller.
    RESULT WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) override;
    // Memory output that keeps reserve bytes in front of the JPEG: *block is the JPEG's start and the
    // allocation begins reserve bytes before it. A non-null *block is the caller's block of size bytes
    // (allocated that way); it may be replaced by a larger one, which the caller then owns, also on failure.
    RESULT WriteFile(const CImageBuffer& buffer, char** block, unsigned& size, unsigned reserve);

    // Makes the thumbnail chunk for the writer: from YCbCr pixels scaled to the thumbnail height, or by
    // copying the coefficients of a kept thumbnail decoder. 0 without either.
    RESULT CreateThumbnail(const unsigned char* pixels, std::uint32_t thumbnailHeight, std::uint32_t height,
                           std::uint32_t width, jpeg_decompress_struct* thumbnailDecoder);
    // Rewrites the identifiers and the last-of-series flag of an existing file where the reader found them.
    RESULT PatchEXIFData(std::fstream& file);

    // The number of "VEXO" segments for a container of length bytes: ERR_BAD_DATA for none, ERR_OUT_OF_RANGE
    // for more than kMaxSegments.
    static RESULT ContainerSegmentCount(std::uint64_t length, unsigned& count);
    // The container pieces are joined in file order whatever their index bytes say: writers have numbered
    // them in more than one way, and the container checks itself once joined. Numbering other than 0, 1, ...
    // with a common last index (or the count itself after an exactly full last piece) is only logged.
    // ERR_BAD_DATA when there is no piece to join.
    static RESULT CheckContainerChunks(const CHUNK_T* head);

    // The EXIF record read last, or written with.
    const _exif_data_t& GetExifData() const { return mExifData; }
    _exif_data_t& GetExifData() { return mExifData; }

private:
    // Where the error exit returns to, and the object it belongs to.
    struct CONTEXT_T {
        JPEG_JUMP_CONTEXT_T jump;
        CJPEGfileFormat* owner;
    };
    struct ENCODER_T {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        bool created;
    };
    // The picture sources of one write.
    struct PICTURE_T {
        const unsigned char* pixels = nullptr;  // YCbCr rows
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        const unsigned char* stream = nullptr;  // compressed stream without its start-of-image marker
        std::uint32_t streamWidth = 0;
        std::uint32_t streamHeight = 0;
        std::uint32_t streamLength = 0;
        jpeg_decompress_struct* decoder = nullptr;
        jpeg_decompress_struct* thumbnailDecoder = nullptr;
        std::uint32_t thumbnailHeight = kDefaultThumbnailHeight;
        int quality = kDefaultQuality;
        bool embedContainer = false;
    };
    // Memory output of one write.
    struct MEMORY_OUT_T {
        unsigned char** block = nullptr;
        unsigned* size = nullptr;
        unsigned reserve = 0;
        bool allocatedHere = false;
    };

    static CONTEXT_T* ContextOf(j_common_ptr cinfo);
    static void Attach(CONTEXT_T& context, CJPEGfileFormat* owner, j_common_ptr cinfo);
    static DECODER_T* NewDecoder() noexcept;
    // Creates the library's decoder in it (under a jump point) with the memory and scan limits.
    static void CreateDecoder(DECODER_T* decoder);
    static ENCODER_T* NewEncoder() noexcept;
    static void FreeDecoder(DECODER_T*& decoder) noexcept;
    static void FreeEncoder(ENCODER_T*& encoder) noexcept;

    // Reading.
    void ResetRead(CImageBuffer& buffer, std::istream& in);
    void ReleaseReadState() noexcept;
    RESULT ReadDecoder(CImageBuffer& buffer);
    RESULT ReadAfterJump(CImageBuffer& buffer);
    RESULT ReadContainer(CImageBuffer& buffer);
    RESULT AddExifRecord(CImageBuffer& buffer);
    RESULT DecodeThumbnail(CImageBuffer& buffer);
    static boolean GetQVZfile(j_decompress_ptr cinfo);
    void TakeSegment(j_decompress_ptr cinfo, unsigned long segmentPosition);
    void TakeContainerPiece(unsigned char* payload, std::uint32_t length) noexcept;
    void TakeExifBlock(unsigned char* payload, std::uint32_t length, unsigned long position) noexcept;
    RESULT KeepDecoder(CImageBuffer& buffer, DECODER_T* decoder, CImageBuffer::PART_TYPE_T type);
    RESULT DecodeRows(GEOMETRIC_INFO_T* block, bool fit, _jpeg_rescale_t& rescale,
                      jpeg_decompress_struct* cinfo, unsigned denominator);
    RESULT ReadThumbnailHeader(CImageBuffer& buffer, const char* data, unsigned length);
    RESULT StoreJpegLs(CImageBuffer& buffer, unsigned char* block, std::uint64_t size, unsigned components,
                       unsigned bits);

    // Writing.
    RESULT WriteFileCommon(const CImageBuffer& buffer, std::ostream* out, MEMORY_OUT_T* memory);
    RESULT GatherPicture(const CImageBuffer& buffer, PICTURE_T& picture) const;
    RESULT MakeContainerChunk(const CImageBuffer& buffer);
    RESULT CreateJPEG(std::ostream* out, MEMORY_OUT_T* memory, const PICTURE_T& picture);
    RESULT EncodePicture(std::ostream* out, MEMORY_OUT_T* memory, const PICTURE_T& picture);
    void SetUpEncoder(j_compress_ptr cinfo, const PICTURE_T& picture);
    RESULT PrepareExifSegment(j_compress_ptr cinfo);
    void EmitAppTag(j_compress_ptr cinfo);
    RESULT EncodeThumbnail(const unsigned char* pixels, std::uint32_t thumbnailHeight, std::uint32_t height,
                           std::uint32_t width, jpeg_decompress_struct* thumbnailDecoder);
    RESULT PatchOnly(const CImageBuffer& buffer, const char* path);
    RESULT WriteInPlace(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite);
    void ReleaseWriteState() noexcept;

    CONTEXT_T mReadContext{};
    CONTEXT_T mViewContext{};
    CONTEXT_T mDecompressContext{};
    CONTEXT_T mThumbnailContext{};
    CONTEXT_T mEncodeContext{};
    CONTEXT_T mThumbnailEncodeContext{};

    CHUNK_T* mQvzChunks = nullptr;  // reading: the pieces in file order; writing: the block to embed
    CHUNK_T* mQvzTail = nullptr;
    std::uint64_t mQvzLength = 0;
    CHUNK_T* mThumbnail = nullptr;
    std::uint32_t mThumbnailOffset = 0;
    std::uint32_t mThumbnailLength = 0;
    _exif_data_t mExifData{};
    std::uint32_t mReadFlags = 0;
    bool mRadiometric = false;
    bool mContainerCut = false;  // the file ended inside a "VEXO" segment
    std::string mVersion;
    std::istream* mStream = nullptr;
    std::int64_t mStreamStart = 0;
    jvirt_barray_ptr* mTranscodingSource = nullptr;

    unsigned char* mPayload = nullptr;  // the APP1 payload being read
    DECODER_T* mReadDecoder = nullptr;
    DECODER_T* mThumbnailDecoder = nullptr;
    unsigned char* mViewBlock = nullptr;
    unsigned char* mScratchBlock = nullptr;

    ENCODER_T* mEncoder = nullptr;
    ENCODER_T* mThumbnailEncoder = nullptr;
    unsigned char* mThumbnailPixels = nullptr;
    int mThumbnailBytes = 0;  // the thumbnail encoder's byte counter
    std::vector<std::uint8_t> mExifSegment;
};

// The maker the dispatcher uses for the JPEG modes.
CFileFormat* NewJPEGfileFormat();

}  // namespace VEXO
