// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "harness.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace harness {

namespace {

[[noreturn]] void fail(int error, const char* what)
{
    throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] void fail(const char* what)
{
    fail(errno, what);
}

int checked(int result, const char* what)
{
    if (result < 0) {
        fail(what);
    }
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Everything readable from fd from its current offset up to its end, or, on
// a descriptor that is not a regular file, until a read would wait.
std::string drain(int fd)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

// The bytes as a C string literal, cut after limit bytes: no byte of them
// begins a line where they are printed.
std::string quoted(const std::string& bytes)
{
    constexpr std::size_t limit = 300;
    std::string text = "\"";
    for (const char c : bytes.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            constexpr std::array<char, 17> hex = {"0123456789abcdef"};
            text += "\\x";
            text += hex.at(byte >> 4U);
            text += hex.at(byte & 0xfU);
        } else {
            text += c; // UTF-8 stays readable
        }
    }
    text += '"';
    if (bytes.size() > limit) {
        text += "...";
    }
    return text;
}

void describeWrites(std::ostream& os, const char* name, const std::vector<std::string>& writes)
{
    os << "\n  " << name << ": " << writes.size() << (writes.size() == 1 ? " write" : " writes");
    for (const std::string& write : writes) {
        os << ' ' << quoted(write);
    }
}

void describeStream(std::ostream& os, const char* name, const std::string& bytes,
                    const std::vector<std::string>& writes)
{
    if (writes.empty()) {
        os << "\n  " << name << ": " << bytes.size() << " bytes " << quoted(bytes);
    } else {
        describeWrites(os, name, writes);
    }
}

// The file to execute for command: itself where it holds a slash, or else
// the first executable file of that name in a directory on PATH.
std::string executable(const std::string& command)
{
    if (command.find('/') != std::string::npos) {
        return command;
    }
    const char* path = std::getenv("PATH"); // NOLINT(concurrency-mt-unsafe): one thread
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= directories.size();) {
        const std::size_t to = std::min(directories.find(':', from), directories.size());
        const std::string directory = directories.substr(from, to - from);
        std::string candidate = (directory.empty() ? "." : directory) + "/" + command;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = to + 1;
    }
    return command; // not found: execve says ENOENT
}

// What a seccomp filter does with one system call.
struct Rule {
    long call;
    std::optional<unsigned long> firstArgument; // any, where unset
    std::uint32_t action;                       // a SECCOMP_RET_ value
};

// A seccomp filter that applies the first rule that matches a call and lets
// every call that none matches through. Calls of other architectures than
// x86_64's are let through: the tests make none.
std::vector<sock_filter> filterFor(const std::vector<Rule>& rules)
{
    const auto statement = [](std::uint16_t code, std::uint32_t k) {
        return sock_filter{code, 0, 0, k};
    };
    const auto unlessEqual = [](std::uint32_t k, std::uint8_t skip) {
        return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, 0, skip, k};
    };
    constexpr std::uint16_t load = BPF_LD | BPF_W | BPF_ABS;
    constexpr std::uint16_t give = BPF_RET | BPF_K;
    // On x86_64, the low word of an argument comes first.
    constexpr auto argumentLow = static_cast<std::uint32_t>(offsetof(seccomp_data, args));
    constexpr std::uint32_t argumentHigh = argumentLow + 4;
    constexpr std::uint32_t word = 32;
    std::vector<sock_filter> filter = {
        statement(load, offsetof(seccomp_data, arch)),
        sock_filter{BPF_JMP | BPF_JEQ | BPF_K, 1, 0, AUDIT_ARCH_X86_64},
        statement(give, SECCOMP_RET_ALLOW),
    };
    for (const Rule& rule : rules) {
        // Each test falls through to the next on a match and skips the rest
        // of this rule otherwise.
        filter.push_back(statement(load, offsetof(seccomp_data, nr)));
        filter.push_back(
            unlessEqual(static_cast<std::uint32_t>(rule.call), rule.firstArgument ? 5 : 1));
        if (rule.firstArgument) {
            filter.push_back(statement(load, argumentLow));
            filter.push_back(unlessEqual(static_cast<std::uint32_t>(*rule.firstArgument), 3));
            filter.push_back(statement(load, argumentHigh));
            filter.push_back(
                unlessEqual(static_cast<std::uint32_t>(*rule.firstArgument >> word), 1));
        }
        filter.push_back(statement(give, rule.action));
    }
    filter.push_back(statement(give, SECCOMP_RET_ALLOW));
    return filter;
}

// Installs filter for this process and all it starts: no new privileges
// first, which lets a user who is not root install one. With listen, returns
// the descriptor on which the calls it hands to user space are received;
// otherwise 0. Returns -1 where it fails.
int installFilter(const sock_fprog& filter, bool listen)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return -1;
    }
    return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                      listen ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0U, &filter));
}

// A message of one byte with room for one descriptor, as SCM_RIGHTS passes
// it. It points into itself, so it stays where it is made.
class DescriptorMessage {
public:
    DescriptorMessage()
    {
        message_.msg_iov = &data_;
        message_.msg_iovlen = 1;
        message_.msg_control = space_.data();
        message_.msg_controllen = space_.size();
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
    DescriptorMessage(DescriptorMessage&&) = delete;
    DescriptorMessage& operator=(DescriptorMessage&&) = delete;
    ~DescriptorMessage() = default;
    msghdr* get() { return &message_; }

private:
    char byte_ = 0;
    iovec data_{&byte_, 1};
    std::array<char, CMSG_SPACE(sizeof(int))> space_{};
    msghdr message_{};
};

// Passes fd over the socket control as SCM_RIGHTS.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool sendDescriptor(int control, int fd)
{
    DescriptorMessage message;
    cmsghdr* header = CMSG_FIRSTHDR(message.get());
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    return ::sendmsg(control, message.get(), MSG_NOSIGNAL) == 1;
}

// The descriptor passed over the socket control, or an empty Fd where the
// other end closed without passing one.
Fd receiveDescriptor(int control)
{
    DescriptorMessage message;
    ssize_t n = 0;
    do {
        n = ::recvmsg(control, message.get(), MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    const cmsghdr* header = n == 1 ? CMSG_FIRSTHDR(message.get()) : nullptr;
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) {
        return {};
    }
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return Fd(fd);
}

// size bytes at address in the memory of process pid, or nothing where they
// cannot be read.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<std::string> readMemory(pid_t pid, std::uint64_t address, std::size_t size)
{
    std::string bytes(size, '\0');
    iovec local{bytes.data(), size};
    // An address in the other process.
    // NOLINTNEXTLINE(performance-no-int-to-ptr,cppcoreguidelines-pro-type-reinterpret-cast)
    iovec remote{reinterpret_cast<void*>(address), size};
    if (size > 0 &&
        ::process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(size)) {
        return std::nullopt;
    }
    return bytes;
}

// The bytes that an array of count iovec structures at address in process
// pid points to, or nothing where they cannot be read.
std::optional<std::string> readVector(pid_t pid, std::uint64_t address, std::uint64_t count)
{
    constexpr std::uint64_t most = 1024; // IOV_MAX
    const std::optional<std::string> array =
        readMemory(pid, address, static_cast<std::size_t>(std::min(count, most)) * sizeof(iovec));
    if (!array) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t at = 0; at < array->size(); at += sizeof(iovec)) {
        iovec part{};
        std::memcpy(&part, array->data() + at, sizeof part);
        // An address in the other process.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        const auto base = reinterpret_cast<std::uintptr_t>(part.iov_base);
        const std::optional<std::string> piece =
            readMemory(pid, base, std::min(part.iov_len, kCap));
        if (!piece) {
            return std::nullopt;
        }
        bytes += *piece;
    }
    return bytes;
}

// The calls that write on the descriptor that is their first argument.
constexpr std::array<long, 9> kWrites = {SYS_write,   SYS_pwrite64, SYS_writev,
                                         SYS_pwritev, SYS_pwritev2, SYS_sendto,
                                         SYS_sendmsg, SYS_sendmmsg, SYS_sendfile};
// The calls on the descriptor that is their first argument, which fail with
// EBADF once it is released.
constexpr std::array<long, 38> kOnADescriptor = {
    SYS_close,       SYS_read,       SYS_readv,      SYS_pread64,   SYS_preadv,   SYS_preadv2,
    SYS_write,       SYS_writev,     SYS_pwrite64,   SYS_pwritev,   SYS_pwritev2, SYS_sendto,
    SYS_sendmsg,     SYS_sendmmsg,   SYS_recvfrom,   SYS_recvmsg,   SYS_sendfile, SYS_fcntl,
    SYS_ioctl,       SYS_fstat,      SYS_newfstatat, SYS_statx,     SYS_fsync,    SYS_fdatasync,
    SYS_ftruncate,   SYS_lseek,      SYS_dup,        SYS_dup2,      SYS_dup3,     SYS_fchmod,
    SYS_fchown,      SYS_flock,      SYS_fadvise64,  SYS_fallocate, SYS_shutdown, SYS_getsockname,
    SYS_getpeername, SYS_getsockopt,
};

// The bytes a call of kWrites was given, as far as they can be told.
std::string written(pid_t pid, const seccomp_data& call)
{
    std::optional<std::string> bytes;
    const auto nr = static_cast<long>(call.nr);
    if (nr == SYS_write || nr == SYS_pwrite64 || nr == SYS_sendto) {
        bytes = readMemory(pid, call.args[1],
                           static_cast<std::size_t>(std::min<std::uint64_t>(call.args[2], kCap)));
    } else if (nr == SYS_writev || nr == SYS_pwritev || nr == SYS_pwritev2) {
        bytes = readVector(pid, call.args[1], call.args[2]);
    }
    return bytes ? *bytes : "<system call " + std::to_string(nr) + ">";
}

// close_range(2) and its flag: glibc before 2.34 has no wrapper, and Linux
// headers before 5.11 no CLOSE_RANGE_CLOEXEC.
constexpr long kCloseRange = 436;
#ifdef SYS_close_range
static_assert(SYS_close_range == kCloseRange, "close_range has another number here");
#endif
constexpr unsigned kCloseRangeCloexec = 1U << 2U;

// A descriptor of at least 10, above the ones a child's streams take, so
// that setting those leaves it alone; -1 stays -1.
int aboveTheStreams(int fd)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

} // namespace

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1))
{
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Fd openPath(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (fd < 0) {
        fail(path);
    }
    return Fd(fd);
}

Fd temporaryFile()
{
    std::string name = (std::filesystem::temp_directory_path() / "wordlist-test-XXXXXX").string();
    Fd file(checked(::mkostemp(name.data(), O_CLOEXEC), "mkostemp"));
    ::unlink(name.c_str());
    return file;
}

Channel makePipe()
{
    std::array<int, 2> ends = {-1, -1};
    checked(::pipe2(ends.data(), O_CLOEXEC), "pipe2");
    return {Fd(ends[0]), Fd(ends[1])};
}

Channel makeSocketPair(int type)
{
    std::array<int, 2> ends = {-1, -1};
    checked(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends.data()), "socketpair");
    return {Fd(ends[0]), Fd(ends[1])};
}

Fd brokenPipe()
{
    return std::move(makePipe().writeEnd);
}

Terminal openTerminal()
{
    Terminal tty;
    tty.master = Fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int master = tty.master.get();
    const char* name = nullptr;
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
        name = ::ptsname(master); // NOLINT(concurrency-mt-unsafe): one thread
    }
    if (name != nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        tty.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    if (tty.slave.get() < 0) {
        tty.unavailable = std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
    }
    return tty;
}

std::string unread(int fd)
{
    const int flags = statusFlags(fd);
    checked(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), "F_SETFL"); // NOLINT: vararg
    std::string bytes = drain(fd);
    checked(::fcntl(fd, F_SETFL, flags), "F_SETFL"); // NOLINT(cppcoreguidelines-pro-type-vararg)
    return bytes;
}

std::size_t fill(int fd)
{
    checked(::fcntl(fd, F_SETFL, statusFlags(fd) | O_NONBLOCK), "F_SETFL"); // NOLINT: vararg
    std::size_t filled = 0;
    const std::string chunk(4096, 'x');
    for (const std::size_t size : {chunk.size(), std::size_t{1}}) {
        ssize_t n = 0;
        while ((n = ::write(fd, chunk.data(), size)) > 0) {
            filled += static_cast<std::size_t>(n);
        }
        if (errno != EAGAIN) {
            fail("write");
        }
    }
    return filled;
}

int statusFlags(int fd)
{
    return checked(::fcntl(fd, F_GETFL), "F_GETFL"); // NOLINT(cppcoreguidelines-pro-type-vararg)
}

int nullInput()
{
    static const Fd null = openPath("/dev/null", O_RDONLY);
    return null.get();
}

rlim_t hardLimit(int resource)
{
    rlimit limit{};
    checked(::getrlimit(resource, &limit), "getrlimit");
    return limit.rlim_max;
}

std::vector<std::string> sanitizerSettings()
{
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::size_t name = variable.find("SAN_OPTIONS=");
        if (name != std::string::npos && variable.find('=') == name + 11) {
            kept.push_back(variable);
        }
    }
    return kept;
}

Outcome exitedWith(int status)
{
    return {Outcome::Kind::Exited, status};
}

Outcome killedBy(int signal)
{
    return {Outcome::Kind::Killed, signal};
}

Outcome hung()
{
    return {Outcome::Kind::Hung, 0};
}

Outcome flooded()
{
    return {Outcome::Kind::Flooded, 0};
}

Outcome notStarted(int error)
{
    return {Outcome::Kind::NotStarted, error};
}

Outcome fromWaitStatus(int status)
{
    if (WIFEXITED(status)) {
        return exitedWith(WEXITSTATUS(status));
    }
    return killedBy(WTERMSIG(status));
}

std::ostream& operator<<(std::ostream& os, Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::Exited:
        return os << "exited";
    case Outcome::Kind::Killed:
        return os << "killed";
    case Outcome::Kind::Hung:
        return os << "hung";
    case Outcome::Kind::Flooded:
        return os << "flooded";
    case Outcome::Kind::NotStarted:
        return os << "not started";
    }
    return os << "unknown kind " << static_cast<int>(kind);
}

std::ostream& operator<<(std::ostream& os, const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::Exited:
        return os << "exited with status " << outcome.code;
    case Outcome::Kind::Killed:
        return os << "killed by signal " << outcome.code << " (" << ::strsignal(outcome.code)
                  << ")"; // NOLINT(concurrency-mt-unsafe)
    case Outcome::Kind::Hung:
        return os << "hung: still running at the deadline";
    case Outcome::Kind::Flooded:
        return os << "flooded: wrote more than the cap";
    case Outcome::Kind::NotStarted:
        return os << "not started: "
                  << std::strerror(outcome.code); // NOLINT(concurrency-mt-unsafe)
    }
    return os << outcome.kind;
}

std::ostream& operator<<(std::ostream& os, const Result& result)
{
    os << result.outcome;
    describeStream(os, "stdout", result.out, result.outWrites);
    describeStream(os, "stderr", result.err, result.errWrites);
    if (!result.outAttempts.empty()) {
        describeWrites(os, "tried on stdout", result.outAttempts);
    }
    if (!result.terminalChanged.empty()) {
        os << "\n  the terminal's settings changed: " << result.terminalChanged;
    }
    if (!result.launcherLog.empty()) {
        constexpr std::size_t limit = 8000;
        os << "\n  the launcher's log:";
        std::istringstream log(result.launcherLog.substr(0, limit));
        for (std::string line; std::getline(log, line);) {
            os << "\n    | " << line;
        }
    }
    return os;
}

// The read buffer of a sink that is read while the child runs: larger than
// the largest record a socket with the default buffer sizes takes, so that a
// record is read whole, and one larger still counts as a flood.
constexpr std::size_t kReadSize = std::size_t{256} << 10;

Sink Sink::fileHolding(off_t held)
{
    Sink sink(Kind::File);
    sink.readFrom_ = held;
    sink.child_ = temporaryFile();
    checked(::ftruncate(sink.child_.get(), held), "ftruncate");
    checked(static_cast<int>(::lseek(sink.child_.get(), held, SEEK_SET)), "lseek");
    return sink;
}

Sink Sink::appending(const std::string& text)
{
    Sink sink(Kind::File);
    sink.child_ = temporaryFile();
    if (::write(sink.child_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        fail("write");
    }
    const int flags = statusFlags(sink.child_.get());
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    checked(::fcntl(sink.child_.get(), F_SETFL, flags | O_APPEND), "F_SETFL");
    return sink;
}

Sink Sink::pipe()
{
    Channel ends = makePipe();
    Sink sink(Kind::Read);
    sink.parent_ = std::move(ends.readEnd);
    sink.child_ = std::move(ends.writeEnd);
    return sink;
}

// The reading end passes credentials: each record, an empty one too, arrives
// with its sender's, and the end of the stream with none.
Sink Sink::records()
{
    Channel ends = makeSocketPair(SOCK_SEQPACKET);
    const int on = 1;
    checked(::setsockopt(ends.readEnd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on),
            "SO_PASSCRED");
    Sink sink(Kind::Records);
    sink.parent_ = std::move(ends.readEnd);
    sink.child_ = std::move(ends.writeEnd);
    return sink;
}

Sink Sink::terminal()
{
    Sink sink(Kind::Read);
    Terminal tty = openTerminal();
    if (!tty.unavailable.empty()) {
        sink.unavailable_ = tty.unavailable;
        return sink;
    }
    sink.parent_ = std::move(tty.master);
    sink.child_ = std::move(tty.slave);
    termios settings{};
    checked(::tcgetattr(sink.child_.get(), &settings), "tcgetattr");
    sink.settings_ = settings;
    return sink;
}

Sink Sink::given(int fd)
{
    Sink sink(Kind::Given);
    sink.given_ = fd;
    return sink;
}

int Sink::forChild() const
{
    return kind_ == Kind::Given ? given_ : child_.get();
}

int Sink::readEnd() const
{
    return reading_ ? parent_.get() : -1;
}

// Once the child has its copy, the parent lets go of the child's end of a
// sink it reads, so that reading its own end ends when the child's copy
// closes.
void Sink::started()
{
    if (parent_.get() >= 0) {
        child_ = Fd();
        reading_ = true;
        buffer_.resize(kReadSize);
    }
}

std::optional<std::size_t> Sink::receive()
{
    ssize_t n = -1;
    if (kind_ != Kind::Records) {
        do {
            n = ::read(parent_.get(), buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        // 0 is the end; so is EIO, on a terminal master whose slave has closed.
        if (n <= 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(n);
    }
    iovec data{buffer_.data(), buffer_.size()};
    std::array<char, CMSG_SPACE(sizeof(ucred))> credentials{};
    msghdr record{};
    record.msg_iov = &data;
    record.msg_iovlen = 1;
    record.msg_control = credentials.data();
    record.msg_controllen = credentials.size();
    do {
        // MSG_TRUNC: the size of the whole record, where it is larger than the buffer.
        n = ::recvmsg(parent_.get(), &record, MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || (n == 0 && record.msg_controllen == 0)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(n);
}

// Reads what is ready on the parent's end, and stops reading once it has
// ended or once the child has written more than cap.
void Sink::readSome(std::size_t cap)
{
    const std::optional<std::size_t> got = receive();
    if (!got) {
        reading_ = false;
        return;
    }
    const std::size_t kept = std::min(*got, buffer_.size());
    bytes_.append(buffer_.data(), kept);
    if (kind_ == Kind::Records) {
        writes_.emplace_back(buffer_.data(), kept);
    }
    if (bytes_.size() > cap || kept < *got) {
        reading_ = false;
        flooded_ = true;
    }
}

// Reads back a file, and compares a terminal's settings, once the child has
// ended.
void Sink::finished()
{
    if (kind_ == Kind::File) {
        checked(static_cast<int>(::lseek(child_.get(), readFrom_, SEEK_SET)), "lseek");
        bytes_ = drain(child_.get());
    }
    if (settings_) {
        termios after{};
        checked(::tcgetattr(parent_.get(), &after), "tcgetattr");
        std::ostringstream changed;
        changed << std::hex;
        const auto compare = [&changed](const char* name, tcflag_t before, tcflag_t now) {
            if (before != now) {
                changed << name << " 0x" << now << ", before 0x" << before << "; ";
            }
        };
        compare("c_iflag", settings_->c_iflag, after.c_iflag);
        compare("c_oflag", settings_->c_oflag, after.c_oflag);
        compare("c_cflag", settings_->c_cflag, after.c_cflag);
        compare("c_lflag", settings_->c_lflag, after.c_lflag);
        if (!std::equal(std::begin(after.c_cc), std::end(after.c_cc),
                        std::begin(settings_->c_cc))) {
            changed << "c_cc; ";
        }
        if (::cfgetospeed(&after) != ::cfgetospeed(&*settings_) ||
            ::cfgetispeed(&after) != ::cfgetispeed(&*settings_)) {
            changed << "speed; ";
        }
        changed_ = changed.str();
    }
}

namespace {

// In a child of supervisionUnavailable(): hands its call of getppid to its
// parent over control, and exits with 0 once that is answered, or with the
// errno of the step that failed.
[[noreturn]] void handOverACall(int control)
{
    std::vector<sock_filter> filter =
        filterFor({{SYS_getppid, std::nullopt, SECCOMP_RET_USER_NOTIF}});
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    const int listener = installFilter(program, true);
    if (listener < 0 || !sendDescriptor(control, listener)) {
        ::_exit(errno);
    }
    ::_exit(::getppid() > 0 ? 0 : 1);
}

// Answers the one call that a child of supervisionUnavailable() hands over
// on listener, once it has read the child's memory; returns why it could not,
// or "".
std::string answerACall(int listener)
{
    seccomp_notif request{};
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        return std::string("SECCOMP_IOCTL_NOTIF_RECV: ") + std::strerror(errno);
    }
    std::string reason;
    if (!readMemory(static_cast<pid_t>(request.pid), request.data.instruction_pointer, 1)) {
        reason = std::string("the memory of a child cannot be read: ") + std::strerror(errno);
    }
    seccomp_notif_resp response{};
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && reason.empty()) {
        reason = std::string("SECCOMP_USER_NOTIF_FLAG_CONTINUE: ") + std::strerror(errno);
    }
    return reason;
}

} // namespace

std::string supervisionUnavailable()
{
    static const std::string why = [] {
        Channel control = makeSocketPair(SOCK_STREAM);
        const pid_t pid = ::fork();
        if (pid < 0) {
            fail("fork");
        }
        if (pid == 0) {
            handOverACall(control.writeEnd.get());
        }
        control.writeEnd = Fd();
        const Fd listener = receiveDescriptor(control.readEnd.get());
        std::string reason = listener.get() < 0 ? "seccomp cannot hand a call to this process"
                                                : answerACall(listener.get());
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (listener.get() < 0 && WIFEXITED(status) && WEXITSTATUS(status) > 1) {
            reason += std::string(": ") + std::strerror(WEXITSTATUS(status));
        }
        return reason;
    }();
    return why;
}

// A failure in the parent while a child runs, to throw once it has ended.
struct Child::Failure {
    int error = 0;
    const char* what = nullptr;
    void set(const char* step)
    {
        if (what == nullptr) {
            error = errno;
            what = step;
        }
    }
};

// Receives the calls on its streams that the child hands to this process,
// answers them as shortWrite, failingClose and watchStdout say, and records
// the attempts to write on stdout.
class Child::Supervisor {
public:
    explicit Supervisor(const Child& child) : child_(child)
    {
        if (!child.supervised()) {
            return;
        }
        if (const std::string why = supervisionUnavailable(); !why.empty()) {
            throw std::system_error(ENOSYS, std::generic_category(), why);
        }
        control_ = makeSocketPair(SOCK_STREAM);
        if (child.shortWrite) {
            const Sink& sink = child.shortWrite->fd == 1 ? child.out : child.err;
            stream_ = Fd(aboveTheStreams(sink.forChild()));
        }
    }

    // The rules that hand calls to this process.
    [[nodiscard]] std::vector<Rule> rules() const
    {
        std::set<std::pair<long, int>> calls;
        if (child_.shortWrite) {
            calls.emplace(SYS_write, child_.shortWrite->fd);
        }
        if (child_.watchStdout) {
            for (const long call : kWrites) {
                calls.emplace(call, STDOUT_FILENO);
            }
        }
        if (child_.failingClose) {
            for (const long call : kOnADescriptor) {
                calls.emplace(call, child_.failingClose->fd);
            }
        }
        std::vector<Rule> handed;
        handed.reserve(calls.size());
        for (const auto& [call, fd] : calls) {
            handed.push_back({call, static_cast<unsigned long>(fd), SECCOMP_RET_USER_NOTIF});
        }
        return handed;
    }

    // The child's end of the socket that the listener comes over, or -1.
    [[nodiscard]] int childEnd() const { return control_.writeEnd.get(); }

    // Takes the listener that the child passes once it has installed its
    // filter, or nothing where it failed before.
    void started()
    {
        control_.writeEnd = Fd();
        if (control_.readEnd.get() >= 0) {
            listener_ = receiveDescriptor(control_.readEnd.get());
        }
    }

    [[nodiscard]] int listener() const { return listener_.get(); }

    // Answers one call.
    void answer(Failure& failure)
    {
        seccomp_notif request{};
        if (::ioctl(listener_.get(), SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            // The caller was interrupted, or has died, since the call came.
            if (errno != ENOENT && errno != EINTR) {
                failure.set("SECCOMP_IOCTL_NOTIF_RECV");
            }
            return;
        }
        const seccomp_data& call = request.data;
        const auto nr = static_cast<long>(call.nr);
        const auto pid = static_cast<pid_t>(request.pid);
        const auto fd = static_cast<int>(call.args[0]);
        seccomp_notif_resp response{};
        response.id = request.id;
        if (child_.watchStdout && fd == STDOUT_FILENO &&
            std::find(kWrites.begin(), kWrites.end(), nr) != kWrites.end()) {
            attempts.push_back(written(pid, call));
        }
        const auto refusal = std::find_if(
            child_.refused.begin(), child_.refused.end(), [nr, &call](const Refusal& r) {
                return r.error != kKill && r.call == nr &&
                       (!r.firstArgument || *r.firstArgument == call.args[0]);
            });
        if (refusal != child_.refused.end()) {
            response.error = -refusal->error;
        } else if (child_.failingClose && fd == child_.failingClose->fd &&
                   (released_ || nr == SYS_close)) {
            response.error = released_ ? -EBADF : -child_.failingClose->error;
            released_ = true;
        } else if (child_.shortWrite && !cut_ && nr == SYS_write && fd == child_.shortWrite->fd &&
                   call.args[2] > child_.shortWrite->room) {
            const std::size_t room = child_.shortWrite->room;
            const std::optional<std::string> bytes = readMemory(pid, call.args[1], room);
            if (!bytes ||
                ::write(stream_.get(), bytes->data(), room) != static_cast<ssize_t>(room)) {
                failure.set("the short write");
            }
            cut_ = true;
            response.val = static_cast<std::int64_t>(room);
        } else {
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        if (::ioctl(listener_.get(), SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT) {
            failure.set("SECCOMP_IOCTL_NOTIF_SEND");
        }
    }

    // Lets go of the child's stream, so that its sink can end, once the child
    // has.
    void ended()
    {
        stream_ = Fd();
        listener_ = Fd();
    }

    std::vector<std::string> attempts;

private:
    const Child& child_;
    Channel control_;
    Fd listener_;
    Fd stream_; // the stream that shortWrite writes on
    bool cut_ = false;
    bool released_ = false;
};

// What the forked child needs, all made before the fork: it may make only
// async-signal-safe calls.
struct Child::Started {
    std::string path;
    std::vector<char*> args;
    std::vector<char*> vars;
    sock_fprog filter;
    bool listens;
    int log;
    int report;
    int control;
};

bool Child::supervised() const
{
    return shortWrite || failingClose || watchStdout;
}

std::string Child::unavailable() const
{
    for (const Sink* sink : {&out, &err}) {
        if (!sink->unavailable().empty()) {
            return sink->unavailable();
        }
    }
    return supervised() ? supervisionUnavailable() : "";
}

Result Child::run()
{
    std::vector<std::string> arguments = argv;
    if (!launcher.empty()) {
        arguments = launcher;
        arguments.push_back(program);
        if (argv.size() > 1) {
            arguments.insert(arguments.end(), argv.begin() + 1, argv.end());
        }
    }
    // The refusals that kill come first, as they would win over the others
    // anyway; then the calls that this process answers, which it refuses as
    // the other refusals say, so that it sees them all.
    Supervisor supervisor(*this);
    std::vector<Rule> rules;
    for (const Refusal& refusal : refused) {
        if (refusal.error == kKill) {
            rules.push_back({refusal.call, refusal.firstArgument, SECCOMP_RET_KILL_PROCESS});
        }
    }
    const std::vector<Rule> handed = supervisor.rules();
    rules.insert(rules.end(), handed.begin(), handed.end());
    for (const Refusal& refusal : refused) {
        if (refusal.error != kKill) {
            rules.push_back({refusal.call, refusal.firstArgument,
                             SECCOMP_RET_ERRNO |
                                 (static_cast<std::uint32_t>(refusal.error) & SECCOMP_RET_DATA)});
        }
    }
    std::vector<sock_filter> filter = rules.empty() ? std::vector<sock_filter>() : filterFor(rules);
    const Fd log = launcher.empty() ? Fd() : temporaryFile();
    Channel report = makePipe(); // errno of the step that failed, where the child never started
    const Started started{executable(launcher.empty() ? program : launcher.front()),
                          pointers(arguments),
                          pointers(env),
                          sock_fprog{static_cast<unsigned short>(filter.size()), filter.data()},
                          !handed.empty(),
                          log.get(),
                          report.writeEnd.get(),
                          supervisor.childEnd()};
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        start(started);
    }
    report.writeEnd = Fd();
    supervisor.started();
    out.started();
    err.started();

    Outcome outcome = collect(pid, supervisor);
    int error = 0;
    if (::read(report.readEnd.get(), &error, sizeof error) == sizeof error) {
        outcome = notStarted(error);
    }
    out.finished();
    err.finished();
    std::string launcherLog;
    if (log.get() >= 0) {
        checked(static_cast<int>(::lseek(log.get(), 0, SEEK_SET)), "lseek");
        launcherLog = drain(log.get());
    }
    return {outcome,
            out.bytes_,
            err.bytes_,
            out.writes_,
            err.writes_,
            supervisor.attempts,
            out.changed_ + err.changed_,
            launcherLog};
}

// In the forked child. The filter comes once the streams are set, so that it
// can refuse a call on a stream, and before the other descriptors are
// closed, so that it can refuse close_range.
void Child::start(const Started& started) const
{
    const int report = aboveTheStreams(started.report);
    const int control = aboveTheStreams(started.control);
    const auto filtered = [&started, control] {
        if (started.filter.len == 0) {
            return true;
        }
        const int listener = installFilter(started.filter, started.listens);
        return listener >= 0 &&
               (!started.listens || (sendDescriptor(control, listener) && ::close(listener) == 0));
    };
    if (report >= 0 && setStreams(started.log) && filtered() &&
        closeOthers(started.log >= 0 ? kLauncherLog + 1 : kLauncherLog) && setSignals() &&
        setLimits()) {
        ::execve(started.path.c_str(), started.args.data(), started.vars.data());
    }
    const int error = errno;
    if (::write(report, &error, sizeof error) < 0) {
        // The parent then sees exit status 127 without the reason.
    }
    ::_exit(127);
}

// Descriptors from from on that the caller inherited without close-on-exec
// get it too, so that the child has only its three streams, and a launcher's
// log. Where close_range is missing (Linux before 5.11) or refused, each
// descriptor below the soft RLIMIT_NOFILE is marked, up to the first 65536.
bool Child::closeOthers(int from)
{
    if (::syscall(kCloseRange, static_cast<unsigned>(from), ~0U, kCloseRangeCloexec) == 0) {
        return true;
    }
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return false;
    }
    const rlim_t most = std::min(files.rlim_cur, rlim_t{65536});
    for (int fd = from; static_cast<rlim_t>(fd) < most; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD); // NOLINT(cppcoreguidelines-pro-type-vararg)
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
        }
    }
    return true;
}

// The three streams, and a launcher's log where there is one, each at its
// descriptor: 0 to 2, and kLauncherLog.
bool Child::setStreams(int log) const
{
    const std::array<int, 4> streams = {in, out.forChild(), err.forChild(), log};
    // Each moves out of the way first, so that no dup2 below overwrites one
    // that is still to come.
    std::array<int, 4> moved = {-1, -1, -1, -1};
    for (std::size_t target = 0; target < streams.size(); ++target) {
        if (streams.at(target) >= 0) {
            moved.at(target) = aboveTheStreams(streams.at(target));
            if (moved.at(target) < 0) {
                return false;
            }
        }
    }
    static_assert(kLauncherLog == 3, "the log comes right after the streams");
    for (std::size_t target = 0; target < moved.size(); ++target) {
        const int fd = static_cast<int>(target);
        if (moved.at(target) < 0) {
            ::close(fd); // fails harmlessly where it is closed already
        } else if (::dup2(moved.at(target), fd) < 0 || ::close(moved.at(target)) < 0) {
            return false;
        }
    }
    return true;
}

bool Child::setSignals() const
{
    const auto listed = [](const std::vector<int>& signals, int signal) {
        return std::find(signals.begin(), signals.end(), signal) != signals.end();
    };
    sigset_t mask;
    if (sigemptyset(&mask) != 0) {
        return false;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (listed(blocked, signal) && sigaddset(&mask, signal) != 0) {
            return false;
        }
        // SIGKILL and SIGSTOP, and the signals the C library keeps for
        // itself, refuse a disposition; they are at their defaults anyway.
        if (signal != SIGKILL && signal != SIGSTOP) {
            static_cast<void>(::signal(signal, listed(ignored, signal) ? SIG_IGN : SIG_DFL));
        }
    }
    return ::sigprocmask(SIG_SETMASK, &mask, nullptr) == 0;
}

// Only the soft limits change, and never above the hard ones.
bool Child::setLimits() const
{
    rlimit files{};
    if (::getrlimit(RLIMIT_FSIZE, &files) != 0) {
        return false;
    }
    files.rlim_cur = std::min(fileSize, files.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &files) != 0) {
        return false;
    }
    if (!addressSpace) {
        return true;
    }
    rlimit memory{};
    if (::getrlimit(RLIMIT_AS, &memory) != 0) {
        return false;
    }
    memory.rlim_cur = *addressSpace;
    return ::setrlimit(RLIMIT_AS, &memory) == 0;
}

// Reads the sinks until they end, answers the calls the child hands over,
// and waits for the child to exit, within the deadline; kills the child at
// the deadline or once it floods a sink. A failure in the parent kills the
// child too, and is thrown once the child has been waited for.
Outcome Child::collect(pid_t pid, Supervisor& supervisor)
{
    // Readable once the child has exited, so that poll wakes for the exit as
    // for output. Where pidfd_open is missing (ENOSYS) or refused (EPERM, by
    // a seccomp profile), poll wakes every tick instead. It is called through
    // syscall(2): Debian's glibc before 2.36-9+deb12u15 declares pidfd_open
    // without C linkage, and older ones lack it.
    const Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    bool running = true;
    std::optional<Outcome> killedFor;
    Failure failure;
    while (!killedFor && failure.what == nullptr &&
           (running || out.readEnd() >= 0 || err.readEnd() >= 0)) {
        killedFor = watch(running ? exited.get() : -1, running && exited.get() < 0, until,
                          supervisor, failure);
        if (running && !killedFor) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited < 0 && errno != EINTR) {
                failure.set("waitpid");
            }
            running = waited != pid;
            if (!running) {
                supervisor.ended();
            }
        }
    }
    if (running) {
        ::kill(pid, SIGKILL);
    }
    while (running) {
        if (::waitpid(pid, &status, 0) == pid) {
            running = false;
        } else if (errno != EINTR) {
            failure.set("waitpid");
            break;
        }
    }
    supervisor.ended();
    if (failure.what != nullptr) {
        fail(failure.error, failure.what);
    }
    return killedFor ? *killedFor : fromWaitStatus(status);
}

// Waits until exited is readable, a sink has bytes or has ended, the child
// hands over a call, or, with tick, a tick has passed; reads the sinks that
// are ready and answers the call. Returns why the child must be killed, if
// it must; a failure of poll is kept in failure.
std::optional<Outcome> Child::watch(int exited, bool tick,
                                    std::chrono::steady_clock::time_point until,
                                    Supervisor& supervisor, Failure& failure)
{
    constexpr std::chrono::milliseconds kTick{2};
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (wait.count() <= 0) {
        return hung();
    }
    if (tick) {
        wait = std::min(wait, kTick);
    }
    // poll skips the entries whose descriptor is negative.
    std::array<pollfd, 4> watched = {{{exited, POLLIN, 0},
                                      {out.readEnd(), POLLIN, 0},
                                      {err.readEnd(), POLLIN, 0},
                                      {supervisor.listener(), POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count()) + 1) < 0) {
        if (errno != EINTR) {
            failure.set("poll");
        }
        return std::nullopt;
    }
    if ((watched[3].revents & POLLIN) != 0) {
        supervisor.answer(failure);
    }
    const std::array<Sink*, 2> sinks = {&out, &err};
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (watched.at(i + 1).revents != 0) {
            sinks.at(i)->readSome(cap);
        }
        if (sinks.at(i)->flooded_) {
            return flooded();
        }
    }
    return std::nullopt;
}

} // namespace harness
