/*
 * Writes entries through RecordFile into real files, devices and a FIFO, then checks the bytes on
 * disk or the failure it kept. Each test gets a temporary folder of its own, removed afterwards.
 * Work that needs a file size limit, another user or a second writer runs in child processes, so
 * that the test program keeps its own limits and identity. The parameterized suite first leaves a
 * file cut inside a line, then checks how the next entry begins. The last test turns to
 * iso8601_local_time under several time zones.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvanex {
namespace {

class RecordFileTest : public ::testing::Test {
protected:
    RecordFileTest() {
        // mkdtemp writes the name it chose over the X's, so it needs a buffer it may change.
        std::string pattern = ::testing::TempDir() + "korvanex-record-XXXXXX";
        folder_ = mkdtemp(pattern.data());
    }
    ~RecordFileTest() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& folder() const { return folder_; }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string folder_;
};

TEST_F(RecordFileTest, AppendsEveryEntryAfterWhatTheFileHeldAndNeverTruncatesIt) {
    const std::string file = path("record.txt");
    std::ofstream(file) << "an earlier entry\n";
    {
        RecordFile record(file);
        record.write_entry("first\n");
        record.write_entry("second\nof two lines\n");
    }
    RecordFile again(file);
    again.write_entry("third\n");
    EXPECT_EQ(contents(file), "an earlier entry\nfirst\nsecond\nof two lines\nthird\n");
    EXPECT_FALSE(again.failure());
}

TEST_F(RecordFileTest, CreatesAMissingFileWithTheModeTheUmaskLeaves) {
    // 0666 without the bits of 027 is 0640. The mask belongs to the whole process, so it is put
    // back before an assertion can leave the test.
    const mode_t previous = umask(027);
    const std::string file = path("new.txt");
    {
        RecordFile record(file);
    }
    umask(previous);
    struct stat status{};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(status.st_size, 0);
}

TEST_F(RecordFileTest, TakesACharacterDeviceWithoutAFailure) {
    RecordFile record("/dev/null");
    record.write_entry("gone\n");
    EXPECT_FALSE(record.failure());
}

// The file kinds refused when the open itself fails are checked through the
// program; a FIFO with a reader opens, and is refused after it.
TEST_F(RecordFileTest, RefusesAFifoThatHasAReader) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reader has to come first: opening a FIFO for writing without blocking fails while nobody
    // has it open for reading. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    try {
        RecordFile record(fifo);
        ADD_FAILURE() << "the FIFO was taken";
    } catch (const RecordFileUnusable& problem) {
        EXPECT_EQ(std::string(problem.what()),
                  "cannot record into \"" + fifo + "\": it is a FIFO, not a regular file or a character device");
    }
    close(reader);
}

TEST_F(RecordFileTest, AFullDeviceIsKeptAsAFailureAndNotThrown) {
    RecordFile record("/dev/full");
    record.write_entry("one\n");
    record.write_entry("two\n");
    EXPECT_EQ(record.failure(),
              "cannot write an entry to \"/dev/full\": No space left on device");
}

// Tells on standard error what the record kept, and exits.
[[noreturn]] void write_past_a_limit_of_100_bytes(const std::string& file) {
    // Only the soft limit is lowered. The first entry takes 61 bytes; the second would end at byte
    // 122 but can get no further than 100. A write begun at the limit raises SIGXFSZ, whose
    // default action ends the process.
    const rlimit limit{100, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordFile record(file);
    record.write_entry(std::string(60, 'a') + "\n");
    record.write_entry(std::string(60, 'b') + "\n");
    record.write_entry("after\n");
    std::fprintf(stderr, "%s\n", record.failure().value_or("no failure").c_str());
    std::exit(0);
}

// Run in a child process, which the signal would end if it were not held back.
TEST_F(RecordFileTest, PassingTheFileSizeLimitIsAFailureAndDoesNotEndTheProgram) {
    const std::string file = path("limited.txt");
    EXPECT_EXIT(write_past_a_limit_of_100_bytes(file), ::testing::ExitedWithCode(0),
                "cannot write an entry to \".*\": File too large");
}

const std::string whole_entry = "==== KORVANEX record entry ====\nItem: 9\n==== end of entry ====\n";

// Each way leaves the file ending inside a line; the next entry must still
// begin on a line of its own, and what was cut stays as far as it got.
struct CutShort {
    const char* what;
    // Leaves the file cut; false where that cannot be done here.
    std::function<bool(const std::string& folder)> cut;
};

std::ostream& operator<<(std::ostream& out, const CutShort& cut) { return out << cut.what; }

std::string file_in(const std::string& folder) { return folder + "/record.txt"; }

// In a child, where the signal of the limit would not end the test.
bool cut_at_a_file_size_limit(const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{100, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        RecordFile record(file_in(folder));
        // A single entry of 122 bytes: the line of a's takes 61, so the limit leaves room for 39
        // of the b's and no line break.
        record.write_entry(std::string(60, 'a') + "\n" + std::string(60, 'b') + "\n");
        // _exit ends the child without running the exit handlers it inherited from the test
        // program. Code 0 means that the record noticed the cut.
        _exit(record.failure() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return true;
}

// A 64 KB tmpfs: the record's last page nearly full, the other pages taken by
// another file, so that an entry is cut at the page's end; then the other
// file goes, and the disk has room again.
bool cut_at_a_full_disk(const std::string& folder) {
    if (mount("korvanex-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    // With pages of 4096 bytes, ten bytes stay free in the record's only page, so just the first
    // ten bytes of the entry fit.
    const std::string before(4096 - 10, 'x');
    std::ofstream(file_in(folder)) << before;
    {
        // Flushing after each page brings a full disk to light at once: the flush fails, and the
        // next write on the failed stream ends the loop. The block closes this file before the
        // record is opened.
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string page(4096, 'f');
        while (filler.write(page.data(), page.size())) filler.flush();
    }
    RecordFile record(file_in(folder));
    record.write_entry(whole_entry);
    EXPECT_EQ(record.failure(), "cannot write an entry to \"" + file_in(folder) + "\": No space left on device");
    std::remove((folder + "/filler").c_str());
    const std::size_t size = std::filesystem::file_size(file_in(folder));
    // A size strictly between the two shows that the entry was cut, neither refused as a whole nor
    // written as a whole.
    EXPECT_GT(size, before.size());
    EXPECT_LT(size, before.size() + whole_entry.size());
    return true;
}

class EntryAfterACutLine : public RecordFileTest, public ::testing::WithParamInterface<CutShort> {
protected:
    // Runs before the base destructor, which could not remove a folder that is still a mount
    // point. Where nothing was mounted, the call fails and changes nothing.
    ~EntryAfterACutLine() override { umount2(folder().c_str(), MNT_DETACH); }
};

TEST_P(EntryAfterACutLine, BeginsOnALineOfItsOwn) {
    // Only the full disk way returns false, straight after mount fails, so errno still tells the
    // reason.
    if (!GetParam().cut(folder()))
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "): the full disk is not tried";
    const std::string cut = contents(file_in(folder()));
    ASSERT_NE(cut.back(), '\n');
    RecordFile record(file_in(folder()));
    record.write_entry(whole_entry);
    EXPECT_FALSE(record.failure());
    const std::string text = contents(file_in(folder()));
    EXPECT_EQ(text.substr(0, cut.size()), cut);
    EXPECT_EQ(text.substr(cut.size()), "\n" + whole_entry);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, EntryAfterACutLine,
    ::testing::Values(CutShort{"AnotherProgramsLine",
                               [](const std::string& folder) {
                                   std::ofstream(file_in(folder)) << "a line without its end";
                                   return true;
                               }},
                      CutShort{"AFileSizeLimitLifted", cut_at_a_file_size_limit},
                      CutShort{"AFullDiskWithRoomAgain", cut_at_a_full_disk}),
    [](const ::testing::TestParamInfo<CutShort>& info) { return std::string(info.param.what); });

TEST_F(RecordFileTest, AFileThatEndsInALineBreakGetsNoEmptyLine) {
    std::ofstream(path("record.txt")) << "an earlier line\n";
    RecordFile record(path("record.txt"));
    record.write_entry(whole_entry);
    EXPECT_EQ(contents(path("record.txt")), "an earlier line\n" + whole_entry);
}

// Where the file may be appended to but not read, its last byte is not
// known: the entry begins with a line break, whatever the file ends with.
TEST_F(RecordFileTest, AFileThatMayNotBeReadGetsALineBreakBeforeTheEntry) {
    const std::string file = path("write-only.txt");
    std::ofstream(file) << "an earlier line\n";
    // mkdtemp makes a folder that only its owner may enter, and user 65534 has to pass through it
    // to reach the file.
    chmod(folder().c_str(), 0755);
    chown(file.c_str(), 65534, 65534);
    chmod(file.c_str(), 0200);
    const pid_t child = fork();
    if (child == 0) {
        // Root may read a file whatever its mode, so the child becomes the file's owner instead.
        // The group goes first, because setgid to another group is refused once the user is no
        // longer root. Exit code 2 tells a failed change of user from a failed write, which gives
        // 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        RecordFile record(file);
        record.write_entry(whole_entry);
        _exit(record.failure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents(file), "an earlier line\n\n" + whole_entry);
}

constexpr int entries_per_writer = 300;

// An entry that tells who wrote it and which it is, of a length that varies.
std::string numbered_entry(char writer, int number) {
    std::ostringstream entry;
    entry << "BEGIN " << writer << " " << number << "\n";
    // 1 to 40 lines of 79 bytes, so entries run from under 100 bytes to over 3000. The text
    // depends only on writer and number, which lets the check build the same entry again.
    for (int line = 0; line < 1 + number % 40; ++line) entry << std::string(78, writer) << "\n";
    entry << "END " << writer << " " << number << "\n";
    return entry.str();
}

// Both start writing when the pipe's writing end is closed.
pid_t start_writer(const std::string& file, char writer, const std::array<int, 2>& start) {
    const pid_t child = fork();
    if (child != 0) return child;
    // The child's own copy of the writing end must go, or its read would never see the end of the
    // pipe.
    close(start[1]);
    char go = 0;
    // No byte is ever sent: the read returns once the last writing end is closed, which the parent
    // does after starting both writers.
    [[maybe_unused]] const auto got = read(start[0], &go, 1);
    RecordFile record(file);
    for (int number = 0; number < entries_per_writer; ++number) record.write_entry(numbered_entry(writer, number));
    _exit(record.failure() ? 1 : 0);
}

TEST_F(RecordFileTest, TwoProgramsWritingAtOnceNeverMixTheirEntries) {
    const std::string file = path("shared.txt");
    std::array<int, 2> start{};
    ASSERT_EQ(pipe(start.data()), 0);
    const std::array<pid_t, 2> writers = {start_writer(file, 'x', start), start_writer(file, 'y', start)};
    close(start[0]);
    close(start[1]);
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string written = contents(file);
    std::array<int, 2> next = {0, 0};
    std::size_t at = 0;
    while (at < written.size()) {
        // "BEGIN " takes 6 bytes, so the seventh is the writer's letter.
        const char writer = written.substr(at, 7).back();
        ASSERT_TRUE(writer == 'x' || writer == 'y') << "at byte " << at;
        // A reference, so that counting up below moves this writer's own sequence on. The two
        // writers may take turns in any order, but each one's entries must be whole and in their
        // order.
        int& number = next[writer == 'x' ? 0 : 1];
        const std::string expected = numbered_entry(writer, number);
        ASSERT_EQ(written.substr(at, expected.size()), expected) << "at byte " << at;
        at += expected.size();
        ++number;
    }
    // Without this, entries lost at the end of either sequence would go unnoticed.
    EXPECT_EQ(next, (std::array<int, 2>{entries_per_writer, entries_per_writer}));
}

struct TimeZoneCase {
    const char* rules;
    std::time_t moment;
    std::string local_time;
};

TEST(LocalTime, Iso8601WithTheUtcOffsetOfTheTimeZoneInForce) {
    const std::time_t july_2026_noon_utc = 1782907200;
    // These rules count the offset westwards, opposite to ISO 8601: CET-1 is +01:00, and XYZ+05:30
    // puts midnight UTC at 18:30 the day before. In the long rule summer time starts on the last
    // Sunday of March, so noon UTC in July is 14:00.
    const std::vector<TimeZoneCase> cases = {
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"CET-1", 0, "1970-01-01T01:00:00+01:00"},
        {"XYZ+05:30", 0, "1969-12-31T18:30:00-05:30"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", july_2026_noon_utc, "2026-07-01T14:00:00+02:00"},
        {"NPT-05:45", july_2026_noon_utc, "2026-07-01T17:45:00+05:45"},
    };
    const char* previous = std::getenv("TZ");
    // A copy, since setenv may invalidate what getenv returned. An unset TZ is kept apart from an
    // empty one, so that it can be unset again.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    for (const TimeZoneCase& zone : cases) {
        setenv("TZ", zone.rules, 1);
        EXPECT_EQ(iso8601_local_time(zone.moment), zone.local_time) << zone.rules;
    }
    if (kept) setenv("TZ", kept->c_str(), 1);
    else unsetenv("TZ");
}

}  // namespace
}  // namespace korvanex
