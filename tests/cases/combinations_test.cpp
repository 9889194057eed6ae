// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page as a whole, in the combinations of the conditions a run
// can meet: each kind of stdout, of stderr and of stdin, the signals'
// dispositions, the limits, the first process of a PID namespace or not,
// memory that runs out or not, and each way stdout's write or close, and
// stderr's write, can fail. In each, a run writes the bytes the page says,
// in the writes it says, ends with the status or the signal it says, makes
// one attempt at its message, leaves the caller's descriptors, terminal,
// working directory and TMPDIR as it found them, and makes no call but those
// it needs. Every pair of conditions is in some row, and the conditions of
// the streams, and of the failures, are tried in every combination too.

#include "wordlist.h"

#include "tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

using cases::kLine;
using harness::Answer;
using harness::kUnset;
using harness::Levels;
using harness::Sink;
using testing::AllOf;

enum Factor : std::size_t {
    Out,
    Err,
    In,
    Signals,
    Limits,
    Pid1,
    Memory,
    OutFault,
    ErrFault,
    kFactors
};

// How a write or close fails, as the supervisor answers it: a write that
// comes up short writes its first kRoom bytes; after one, or two, the next
// writes fail, where the kind says so.
struct Fault {
    enum Kind { None, Fails, Short, TwoShort, ShortThenEio, ShortThenEagain, Zero } kind;
    bool atClose;
    int error;
};
constexpr std::size_t kRoom = 10;
// What a file appended to holds already.
const std::string kEarlier = "an earlier entry\n";
// The file-size limit that a regular file's writes meet: the first kTight
// bytes fit.
constexpr rlim_t kTight = 10;
// Each way a write fails, and none; then, for stdout, each way its close
// fails.
const std::vector<Fault> kWriteFaults = {
    {Fault::None, false, 0},
    {Fault::Fails, false, EIO},
    {Fault::Fails, false, ENOSPC},
    {Fault::Fails, false, EDQUOT},
    {Fault::Fails, false, EPIPE},
    {Fault::Fails, false, EAGAIN},
    {Fault::Fails, false, EINTR},
    {Fault::Short, false, 0},
    {Fault::TwoShort, false, 0},
    {Fault::ShortThenEio, false, EIO},
    {Fault::ShortThenEagain, false, EAGAIN},
    {Fault::Zero, false, 0},
};
const std::vector<const char*> kWriteFaultNames = {
    "Fine",  "Eio",   "Enospc",   "Edquot",       "Epipe",           "Eagain",
    "Eintr", "Short", "TwoShort", "ShortThenEio", "ShortThenEagain", "Zero"};
const std::vector<Fault> kCloseFaults = {
    {Fault::Fails, true, EIO},
    {Fault::Fails, true, ENOSPC},
    {Fault::Fails, true, EDQUOT},
    {Fault::Fails, true, EPIPE},
};
const std::vector<const char*> kCloseFaultNames = {"CloseEio", "CloseEnospc", "CloseEdquot",
                                                   "CloseEpipe"};

template <class T> std::vector<T> joinedWith(std::vector<T> first, const std::vector<T>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

const std::vector<Fault> kOutFaults = joinedWith(kWriteFaults, kCloseFaults);
const std::vector<Fault>& kErrFaults = kWriteFaults;

// The names of each factor's levels, in order, after the factor's own.
const std::array<std::pair<const char*, std::vector<const char*>>, kFactors> kNames = {{
    {"Out", {"Terminal", "File", "Pipe", "Socket", "Closed", "Appended"}},
    {"Err", {"Terminal", "File", "Pipe", "Socket", "Closed", "Stdout"}},
    {"In", {"Closed", "Terminal", "File"}},
    {"Signals", {"Default", "Ignored", "Blocked"}},
    {"Limits", {"None", "Low", "Tight"}},
    {"", {"NotPid1", "Pid1"}},
    {"Memory", {"Enough", "RunsOut"}},
    {"Out", joinedWith(kWriteFaultNames, kCloseFaultNames)},
    {"Err", kWriteFaultNames},
}};

// The sixth kind is, of stdout, a file that holds a line already, open for
// appending, as >> opens it; of stderr, stdout's open file, as 2>&1 makes it.
enum Stream : std::size_t { Terminal, File, Pipe, Socket, Closed, Appended, AsStdout = Appended };
enum Input : std::size_t { InClosed, InTerminal, InFile };
enum Disposition : std::size_t { Default, Ignored, Blocked };
enum Limit : std::size_t { NoLimit, LowLimits, TightLimit };

std::vector<std::size_t> levels()
{
    std::vector<std::size_t> counts;
    counts.reserve(kNames.size());
    for (const auto& factor : kNames) {
        counts.push_back(factor.second.size());
    }
    return counts;
}

// A failure of a closed stream's write, or of a write that is never made,
// cannot occur: no file is there to fail it, and a run out of memory
// writes nothing on stdout.
bool canOccur(const Levels& row)
{
    const auto is = [&row](Factor factor, std::size_t level) { return row[factor] == level; };
    const auto faulty = [&row](Factor factor) { return row[factor] != kUnset && row[factor] != 0; };
    const bool stderrClosed = is(Err, Closed) || (is(Err, AsStdout) && is(Out, Closed));
    return !(is(Out, Closed) && faulty(OutFault)) && !(stderrClosed && faulty(ErrFault)) &&
           !(is(Memory, 1) && faulty(OutFault));
}

std::string nameOf(const Levels& row)
{
    std::string name;
    for (std::size_t factor = 0; factor < kFactors; ++factor) {
        name += (name.empty() ? "" : "_") + std::string(kNames.at(factor).first) +
                kNames.at(factor).second.at(row[factor]);
    }
    return name;
}

std::vector<Answer> answersFor(int fd, const Fault& fault)
{
    const auto onWrite = [fd](unsigned nth, int error, std::optional<std::size_t> wrote) {
        return Answer{SYS_write, static_cast<std::uint64_t>(fd), 0, nth, error,
                      wrote,     error == EPIPE ? SIGPIPE : 0};
    };
    switch (fault.kind) {
    case Fault::None:
        return {};
    case Fault::Fails:
        if (fault.atClose) {
            return {harness::failingClose(fd, fault.error)};
        }
        return {onWrite(0, fault.error, std::nullopt)};
    case Fault::Short:
        return {onWrite(1, 0, kRoom)};
    case Fault::TwoShort:
        return {onWrite(1, 0, kRoom), onWrite(2, 0, kRoom)};
    case Fault::ShortThenEio:
    case Fault::ShortThenEagain:
        return {onWrite(1, 0, kRoom), onWrite(0, fault.error, std::nullopt)};
    case Fault::Zero:
        return {onWrite(1, 0, 0)};
    }
    return {};
}

// What a run does, as the manual page says it.
struct Expected {
    harness::Outcome ends = harness::exitedWith(0);
    std::vector<std::string> outAttempts;
    std::vector<std::string> errAttempts;
    std::vector<std::string> outWritten; // the bytes of each write that wrote on stdout
    std::vector<std::string> errWritten; // the same on stderr
};

// One stream of a run, as its writes meet the supervisor's answers, and
// then the kernel: a closed stream's fail with EBADF, and a regular file's
// under the tight limit write what fits, and then fail with EFBIG and raise
// SIGXFSZ. What the supervisor writes itself meets no limit. Where stderr is
// stdout, the two write on one file, whose size held is shared.
class Simulated {
public:
    struct Went {
        std::size_t wrote = 0;
        int error = 0;
        int signal = 0;
    };

    Simulated(std::size_t kind, const Fault& fault, bool tight, std::size_t& held)
        : kind_(kind), fault_(fault), tight_(tight), held_(held)
    {
    }

    Went write(const std::string& bytes)
    {
        attempts_.push_back(bytes);
        ++writes_;
        const bool first = writes_ == 1;
        switch (fault_.kind) {
        case Fault::Fails:
            if (!fault_.atClose) {
                return {0, fault_.error, fault_.error == EPIPE ? SIGPIPE : 0};
            }
            break;
        case Fault::Short:
            if (first) {
                return answered(bytes);
            }
            break;
        case Fault::TwoShort:
            if (writes_ <= 2) {
                return answered(bytes);
            }
            break;
        case Fault::ShortThenEio:
        case Fault::ShortThenEagain:
            return first ? answered(bytes) : Went{0, fault_.error, 0};
        case Fault::Zero:
            if (first) {
                return {};
            }
            break;
        case Fault::None:
            break;
        }
        return made(bytes);
    }

    [[nodiscard]] int close() const
    {
        return fault_.kind == Fault::Fails && fault_.atClose ? fault_.error : 0;
    }
    [[nodiscard]] const std::vector<std::string>& attempts() const { return attempts_; }
    [[nodiscard]] const std::vector<std::string>& written() const { return written_; }

private:
    Went answered(const std::string& bytes)
    {
        const std::string part = bytes.substr(0, kRoom);
        held_ += part.size();
        written_.push_back(part);
        return {part.size(), 0, 0};
    }

    Went made(const std::string& bytes)
    {
        if (kind_ == Closed) {
            return {0, EBADF, 0};
        }
        std::size_t room = bytes.size();
        if (tight_ && (kind_ == File || kind_ == Appended)) {
            if (held_ >= kTight) {
                return {0, EFBIG, SIGXFSZ};
            }
            room = std::min<std::size_t>(room, kTight - held_);
        }
        held_ += room;
        written_.push_back(bytes.substr(0, room));
        return {room, 0, 0};
    }

    std::size_t kind_;
    Fault fault_;
    bool tight_;
    std::size_t& held_;
    unsigned writes_ = 0;
    std::vector<std::string> attempts_;
    std::vector<std::string> written_;
};

Expected expect(const Levels& row)
{
    Expected e;
    const bool fatal = row[Signals] == Default && row[Pid1] == 0;
    const bool tight = row[Limits] == TightLimit;
    std::size_t outHeld = row[Out] == Appended ? kEarlier.size() : 0;
    std::size_t errHeld = 0;
    const bool shared = row[Err] == AsStdout;
    Simulated out(row[Out], kOutFaults.at(row[OutFault]), tight, outHeld);
    Simulated err(shared ? row[Out] : row[Err], kErrFaults.at(row[ErrFault]), tight,
                  shared ? outHeld : errHeld);
    const auto finish = [&](harness::Outcome ends) {
        e.ends = ends;
        e.outAttempts = out.attempts();
        e.outWritten = out.written();
        e.errAttempts = err.attempts();
        e.errWritten = err.written();
        return e;
    };
    std::string message = std::string(cases::kOutOfMemory);
    if (row[Memory] == 0) {
        // The C library's stdio writes the rest after a short write, and
        // tries again after a write of nothing.
        int error = 0;
        for (std::string rest(kLine); !rest.empty() && error == 0;) {
            const Simulated::Went went = out.write(rest);
            if (went.signal != 0 && fatal) {
                return finish(harness::killedBy(went.signal));
            }
            error = went.error;
            rest = rest.substr(went.wrote);
        }
        error = error != 0 ? error : out.close();
        if (error == 0) {
            return finish(harness::exitedWith(0));
        }
        message = cases::writeError(error);
    }
    // The program's own message ends at a write that fails or writes nothing.
    for (std::size_t done = 0; done < message.size();) {
        const Simulated::Went went = err.write(message.substr(done));
        if (went.signal != 0 && fatal) {
            return finish(harness::killedBy(went.signal));
        }
        if (went.error != 0 || went.wrote == 0) {
            break;
        }
        done += went.wrote;
    }
    return finish(harness::exitedWith(1));
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& part : parts) {
        all += part;
    }
    return all;
}

// The bytes as they arrive on a sink of kind: a new terminal shows each
// line feed as a carriage return and a line feed.
std::string arriving(std::size_t kind, const std::string& bytes)
{
    if (kind != Terminal) {
        return bytes;
    }
    std::string shown;
    for (const char c : bytes) {
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return shown;
}

// The sink of kind, for stdout, or for stderr.
Sink sinkOf(std::size_t kind, bool forStdout)
{
    switch (kind) {
    case Terminal:
        return Sink::terminal();
    case File:
        return Sink::file();
    case Pipe:
        return Sink::pipe();
    case Socket:
        return Sink::records();
    case Appended:
        return forStdout ? Sink::appending(kEarlier) : Sink::asStdout();
    default:
        return Sink::closed();
    }
}

// The signals a program that writes may meet, ignored or blocked at once.
const std::vector<int> kSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,
                                   SIGTERM, SIGUSR1, SIGUSR2, SIGTTOU, SIGXFSZ};

// The working directory and TMPDIR of every run, each with a file and a
// directory that a program might look for.
const harness::TemporaryDirectory& directory(int which)
{
    static const std::array<harness::TemporaryDirectory, 2> made{};
    static const bool filled = [] {
        for (const harness::TemporaryDirectory& each : made) {
            const std::string file = each.path() + "/wordlist.conf";
            const harness::Fd conf = harness::openPath(file.c_str(), O_WRONLY | O_CREAT | O_EXCL);
            if (::write(conf.get(), "separator=;\n", 12) != 12 ||
                ::mkdir((each.path() + "/wordlist").c_str(), 0700) != 0) {
                ADD_FAILURE() << "the directories of the runs cannot be filled";
            }
        }
        return true;
    }();
    static_cast<void>(filled);
    return made.at(static_cast<std::size_t>(which));
}

std::string directories()
{
    return harness::contents(directory(0).path()) + harness::contents(directory(1).path());
}

const std::string kWaiting = "one, two\n";

// What a run in the conditions of row needs of the host and the build.
harness::Needs needsOf(const Levels& row)
{
    harness::Needs needs = cases::ownCalls();
    needs.push_back(&harness::kSupervision);
    if (row[Memory] == 1) {
        needs.push_back(&cases::kBuiltProgram);
    }
    if (row[Pid1] == 1) {
        needs.push_back(&harness::kPidNamespace);
    }
    if (row[In] == InTerminal || row[Out] == Terminal || row[Err] == Terminal) {
        needs.push_back(&harness::kPseudoTerminal);
    }
    return needs;
}

// The stdin of a run: a terminal, whose master the test keeps, a file with
// a line waiting in it, or none.
struct Stdin {
    harness::Terminal tty;
    harness::Fd file;
};

Stdin stdinOf(std::size_t kind)
{
    Stdin in;
    if (kind == InTerminal) {
        in.tty = harness::openTerminal();
    } else if (kind == InFile) {
        in.file = harness::temporaryFile();
        if (::pwrite(in.file.get(), kWaiting.data(), kWaiting.size(), 0) !=
            static_cast<ssize_t>(kWaiting.size())) {
            ADD_FAILURE() << "the line cannot be written on stdin's file";
        }
    }
    return in;
}

// The run of row, with in as its stdin.
harness::Child childOf(const Levels& row, const Stdin& in)
{
    harness::Child child =
        cases::traced(row[Memory] == 1 ? cases::failingNew(1) : cases::wordlist());
    if (row[Pid1] == 1) {
        child.launcher = harness::kPidNamespaceLauncher;
    }
    child.out = sinkOf(row[Out], true);
    child.err = sinkOf(row[Err], false);
    child.in = row[In] == InTerminal ? in.tty.slave.get() : row[In] == InFile ? in.file.get() : -1;
    if (row[Signals] == Ignored) {
        child.ignored = kSignals;
    } else if (row[Signals] == Blocked) {
        child.blocked = kSignals;
    }
    child.fileSize = RLIM_INFINITY;
    if (row[Limits] == LowLimits) {
        child.fileSize = 4096;
        child.stack = 32 << 10;
        child.descriptors = 8;
        child.addressSpace = rlim_t{64} << 20;
    } else if (row[Limits] == TightLimit) {
        child.fileSize = kTight;
    }
    child.answers = answersFor(STDOUT_FILENO, kOutFaults.at(row[OutFault]));
    const std::vector<Answer> onStderr = answersFor(STDERR_FILENO, kErrFaults.at(row[ErrFault]));
    child.answers.insert(child.answers.end(), onStderr.begin(), onStderr.end());
    child.directory = directory(0).path();
    child.env.push_back("TMPDIR=" + directory(1).path());
    return child;
}

// What arrives on each sink of row: stdout's bytes, stderr's, and the
// records of each, where it is a socket.
struct Arrival {
    std::string out;
    std::string err;
    std::vector<std::string> outRecords;
    std::vector<std::string> errRecords;
};

Arrival arrivalOf(const Levels& row, const Expected& e)
{
    Arrival a;
    std::vector<std::string> onStdout = e.outWritten;
    if (row[Err] == AsStdout) {
        onStdout.insert(onStdout.end(), e.errWritten.begin(), e.errWritten.end());
    } else if (row[Err] != Closed) {
        a.err = arriving(row[Err], joined(e.errWritten));
    }
    if (row[Out] != Closed) {
        a.out = (row[Out] == Appended ? kEarlier : "") + arriving(row[Out], joined(onStdout));
    }
    if (row[Out] == Socket) {
        a.outRecords = onStdout;
    }
    if (row[Err] == Socket) {
        a.errRecords = e.errWritten;
    }
    return a;
}

// Runs the program in the conditions of row, which needsOf(row) are met
// for, and checks every sentence.
void checkEverySentence(const Levels& row)
{
    SCOPED_TRACE(nameOf(row));
    const Stdin in = stdinOf(row[In]);
    harness::Child child = childOf(row, in);
    const Expected e = expect(row);
    const Arrival a = arrivalOf(row, e);
    const std::string before = directories();
    const harness::Result result = child.run();
    EXPECT_THAT(result,
                AllOf(harness::endedAs(e.ends), harness::wroteOnStdout(a.out),
                      harness::wroteOnStderr(a.err), harness::stdoutWrites(a.outRecords),
                      harness::stderrWrites(a.errRecords), harness::triedOnStdout(e.outAttempts),
                      harness::triedOnStderr(e.errAttempts), harness::leftTheStreamsAsTheyWere(),
                      cases::asksOnlyForWhatItNeeds()));
    if (row[In] == InFile) {
        EXPECT_EQ(harness::unread(in.file.get()), kWaiting) << result;
    } else if (row[In] == InTerminal) {
        EXPECT_EQ(harness::unread(in.tty.master.get()), "") << result;
    }
    EXPECT_EQ(directories(), before) << result;
}

class EveryPairOfConditions : public testing::TestWithParam<Levels> {};

TEST_P(EveryPairOfConditions, KeepsEverySentence)
{
    HARNESS_REQUIRE(needsOf(GetParam()));
    checkEverySentence(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Combinations, EveryPairOfConditions,
                         testing::ValuesIn(harness::pairwise(levels(), canOccur)),
                         [](const testing::TestParamInfo<Levels>& row) {
                             return nameOf(row.param);
                         });

// The rows of the whole product of factors, each other factor at its level
// in base; those whose needs are unmet are left out, and the first of those
// needs returned.
harness::Needs checkProduct(const std::vector<Factor>& factors, const Levels& base)
{
    std::vector<std::size_t> counts(kFactors, 1);
    for (const Factor factor : factors) {
        counts[factor] = kNames.at(factor).second.size();
    }
    harness::Needs unmet;
    for (Levels row : harness::product(counts, canOccur)) {
        for (std::size_t factor = 0; factor < kFactors; ++factor) {
            if (counts[factor] == 1) {
                row[factor] = base[factor];
            }
        }
        if (!canOccur(row)) {
            continue;
        }
        if (harness::unmetOf(needsOf(row))) {
            unmet = unmet.empty() ? needsOf(row) : unmet;
            continue;
        }
        checkEverySentence(row);
    }
    return unmet;
}

// Where some rows cannot run here, the test says why once the others have.
TEST(Combinations, EveryKindOfEachStreamKeepsEverySentence)
{
    HARNESS_REQUIRE(checkProduct({Out, Err, In, Memory}, Levels(kFactors, 0)));
}

// On sockets, which show each write apart.
TEST(Combinations, EveryFailureOfEachStreamKeepsEverySentence)
{
    Levels base(kFactors, 0);
    base[Out] = Socket;
    base[Err] = Socket;
    base[In] = InFile;
    HARNESS_REQUIRE(checkProduct({OutFault, ErrFault, Signals}, base));
}

TEST(Combinations, EveryLimitOnEachStreamKeepsEverySentence)
{
    Levels base(kFactors, 0);
    base[In] = InFile;
    HARNESS_REQUIRE(checkProduct({Out, Err, Signals, Limits}, base));
}

// Each of stdout's failures on each kind of stdout, with a message that
// stderr, a socket, takes whole.
TEST(Combinations, EveryFailureOnEachKindOfStdoutKeepsEverySentence)
{
    Levels base(kFactors, 0);
    base[Err] = Socket;
    base[In] = InFile;
    HARNESS_REQUIRE(checkProduct({Out, OutFault}, base));
}

} // namespace
