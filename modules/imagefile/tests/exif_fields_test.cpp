#include <imagefile/exif_fields.h>

#include <imagefile/measure_exif_hook.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

// Sets the process time zone for one test and restores it afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            mOld = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (mOld) {
            setenv("TZ", mOld->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> mOld;
};

std::string Format(std::time_t t) {
    char text[20];
    EXPECT_EQ(VEXO::FormatExifDateTime(t, text), VEXO::RES_OK);
    return text;
}

TEST(ExifFields, DateTimeReadsBackAsTheSameInstant) {
    const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Format(1199966400), "2008:01:10 13:00:00");
    EXPECT_EQ(Format(1215691200), "2008:07:10 14:00:00");
    // Every few hours through a year with both clock changes.
    for (std::time_t t = 1199145600; t < 1199145600 + 366 * 86400; t += 7919) {
        const std::string text = Format(t);
        if (Format(t - 3600) == text || Format(t + 3600) == text) {
            continue;  // the repeated hour: the text alone cannot tell which instant
        }
        std::time_t back = 0;
        ASSERT_EQ(VEXO::ParseExifDateTime(text.c_str(), text.size() + 1, back), VEXO::RES_OK) << text;
        EXPECT_EQ(back, t) << text;
    }
}

TEST(ExifFields, DateTimeInUtc) {
    const TimeZone zone("UTC0");
    std::time_t t = 0;
    ASSERT_EQ(VEXO::ParseExifDateTime("2008:01:10 12:00:00", 20, t), VEXO::RES_OK);
    EXPECT_EQ(t, 1199966400);
    // A record's 20-byte field ends with its zero; extra bytes after it are not looked at.
    ASSERT_EQ(VEXO::ParseExifDateTime("2024:02:29 23:59:59\0junk", 25, t), VEXO::RES_OK);
    EXPECT_EQ(Format(t), "2024:02:29 23:59:59");
    ASSERT_EQ(VEXO::ParseExifDateTime("1969:12:31 23:59:59", 20, t), VEXO::RES_OK);
    EXPECT_EQ(t, -1);

    char text[20] = "unchanged";
    EXPECT_EQ(VEXO::FormatExifDateTime(253402300800, text), VEXO::ERR_OUT_OF_RANGE);  // year 10000
    EXPECT_STREQ(text, "unchanged");
}

TEST(ExifFields, LeapSecondRollsIntoTheNextMinuteButNotPastTheYear9999) {
    const TimeZone zone("UTC0");
    std::time_t t = 0;
    ASSERT_EQ(VEXO::ParseExifDateTime("2016:12:31 23:59:60", 20, t), VEXO::RES_OK);
    EXPECT_EQ(Format(t), "2017:01:01 00:00:00");
    // The year 10000 has no text: such an instant could never be written back.
    t = 42;
    EXPECT_EQ(VEXO::ParseExifDateTime("9999:12:31 23:59:60", 20, t), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(t, 42);
    ASSERT_EQ(VEXO::ParseExifDateTime("9999:12:31 23:59:59", 20, t), VEXO::RES_OK);
    EXPECT_EQ(Format(t), "9999:12:31 23:59:59");
}

TEST(ExifFields, MalformedDateTimesAreRefused) {
    const char* const bad[] = {
        "",
        "2008:01:10 12:00",
        "2008-01-10 12:00:00",
        "2008:13:10 12:00:00",
        "2008:00:10 12:00:00",
        "2007:02:29 12:00:00",
        "2008:01:32 12:00:00",
        "2008:01:10 24:00:00",
        "2008:01:10 12:60:00",
        " 2008:01:10 12:00:0",
        "2008:01:10 12:00:00x",
        "2008:0a:10 12:00:00",
    };
    for (const char* text : bad) {
        std::time_t t = 42;
        EXPECT_EQ(VEXO::ParseExifDateTime(text, std::strlen(text) + 1, t), VEXO::ERR_BAD_DATA) << text;
        EXPECT_EQ(t, 42);
    }
    std::time_t t = 42;
    EXPECT_EQ(VEXO::ParseExifDateTime(nullptr, 20, t), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(VEXO::ParseExifDateTime("2008:01:10 12:00:00", 19, t), VEXO::RES_OK);
}

std::string NewId() {
    char id[33];
    std::memset(id, 'z', sizeof(id));
    VEXO::MakeImageUniqueID(id);
    return id;
}

TEST(ExifFields, ImageIdsAreUpperCaseHexAndDoNotRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = NewId();
        ASSERT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
        ids.insert(id);
    }
    std::string fromThreads[4];
    std::thread threads[4];
    for (int i = 0; i < 4; ++i) {
        threads[i] = std::thread([&fromThreads, i] { fromThreads[i] = NewId(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const std::string& id : fromThreads) {
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1004u);
}

TEST(ExifFields, ForkedProcessesMakeTheirOwnIds) {
    NewId();  // the parent's generator is seeded before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = NewId();
        const ssize_t written = write(pipeEnds[1], id.data(), id.size());
        _exit(written == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    const std::string parentId = NewId();
    char childId[33] = {};
    ASSERT_EQ(read(pipeEnds[0], childId, 32), 32);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(parentId, std::string(childId));
}

class FakeMeasureResult : public VEXO::CMeasureExifHook {
public:
    VEXO::RESULT ExtractMeasureBlock(std::vector<std::uint8_t>& block, unsigned, unsigned) override {
        block = mBlock;
        return mResult;
    }
    std::vector<std::uint8_t> mBlock;
    VEXO::RESULT mResult = VEXO::RES_OK;
};

TEST(ExifFields, MeasureResultsGoIntoTheMakerData) {
    _exif_data_t record{};
    std::memset(record.makerData, 0xEE, sizeof(record.makerData));
    FakeMeasureResult part;
    part.mBlock = {1, 2, 3};
    ASSERT_EQ(part.GenerateEXIF(record, 4, 0), VEXO::RES_OK);
    EXPECT_EQ(record.makerDataSize, 1024u);
    EXPECT_EQ(record.makerData[2], 3);
    EXPECT_EQ(record.makerData[3], 0xEE);

    part.mBlock.assign(1024, 9);
    EXPECT_EQ(part.GenerateEXIF(record, 4, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(record.makerData[0], 1);

    part.mResult = VEXO::ERR_NOT_FOUND;
    EXPECT_EQ(part.GenerateEXIF(record, 4, 0), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(record.makerDataSize, 1024u);

    part.mResult = VEXO::RES_OK;
    part.mBlock.clear();
    ASSERT_EQ(part.GenerateEXIF(record, 4, 0), VEXO::RES_OK);
    EXPECT_EQ(record.makerDataSize, 0u);
}

}  // namespace
