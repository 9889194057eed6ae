// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "supervisor.h"

#include "calls.h"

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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <set>
#include <tuple>
#include <utility>

namespace harness::supervision {

namespace {

using calls::Bytes;
using calls::kNone;

// The call's argument at, one of its six.
std::uint64_t argument(const seccomp_data& call, unsigned at)
{
    return std::array<std::uint64_t, 6>{call.args[0], call.args[1], call.args[2],
                                        call.args[3], call.args[4], call.args[5]}
        .at(at);
}

// --- The filter --------------------------------------------------------------

// What a filter does with one call: with argument, only where the argument
// at that position has that value.
struct Rule {
    long call;
    std::optional<unsigned long> argument;
    unsigned at;
    std::uint32_t action; // a SECCOMP_RET_ value
};

// A seccomp filter that applies the first rule that matches a call and lets
// every call that none matches through. The calls of another ABI than
// x86_64's own, i386's and x32's, fail with ENOSYS, so that no call a rule
// names can be made by another number; the programs under test make none.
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
    constexpr std::uint32_t word = 32;
    constexpr std::uint32_t x32 = 0x40000000;
    constexpr std::uint32_t notImplemented = SECCOMP_RET_ERRNO | ENOSYS;
    std::vector<sock_filter> filter = {
        statement(load, offsetof(seccomp_data, arch)),
        sock_filter{BPF_JMP | BPF_JEQ | BPF_K, 1, 0, AUDIT_ARCH_X86_64},
        statement(give, notImplemented),
        statement(load, offsetof(seccomp_data, nr)),
        sock_filter{BPF_JMP | BPF_JGE | BPF_K, 0, 1, x32},
        statement(give, notImplemented),
    };
    for (const Rule& rule : rules) {
        // On x86_64, the low word of an argument comes first. Each test falls
        // through to the next on a match and skips the rest of this rule
        // otherwise.
        const auto low = static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                                    rule.at * sizeof(std::uint64_t));
        filter.push_back(statement(load, offsetof(seccomp_data, nr)));
        filter.push_back(unlessEqual(static_cast<std::uint32_t>(rule.call), rule.argument ? 5 : 1));
        if (rule.argument) {
            filter.push_back(statement(load, low));
            filter.push_back(unlessEqual(static_cast<std::uint32_t>(*rule.argument), 3));
            filter.push_back(statement(load, low + 4));
            filter.push_back(unlessEqual(static_cast<std::uint32_t>(*rule.argument >> word), 1));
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

// --- Passing the listener --------------------------------------------------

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

// --- The child's memory --------------------------------------------------------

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

template <class T> std::optional<T> readValue(pid_t pid, std::uint64_t address)
{
    const std::optional<std::string> bytes = readMemory(pid, address, sizeof(T));
    if (!bytes) {
        return std::nullopt;
    }
    T value{};
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

// The string that ends at the first NUL at address in process pid, up to
// PATH_MAX bytes; each read stays within a page, as the string may end just
// before an unmapped one.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::optional<std::string> readString(pid_t pid, std::uint64_t address)
{
    constexpr std::uint64_t page = 4096;
    std::string text;
    while (text.size() < page) {
        const std::uint64_t at = address + text.size();
        const std::optional<std::string> piece =
            readMemory(pid, at, static_cast<std::size_t>(page - at % page));
        if (!piece) {
            return std::nullopt;
        }
        const std::size_t end = piece->find('\0');
        text += piece->substr(0, end);
        if (end != std::string::npos) {
            break;
        }
    }
    return text;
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

std::optional<std::string> readMessage(pid_t pid, std::uint64_t address)
{
    const std::optional<msghdr> message = readValue<msghdr>(pid, address);
    if (!message) {
        return std::nullopt;
    }
    // An address in the other process.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return readVector(pid, reinterpret_cast<std::uintptr_t>(message->msg_iov), message->msg_iovlen);
}

// Whether call, made by process pid, uses the descriptor fd.
bool usesDescriptor(pid_t pid, const seccomp_data& call, int fd)
{
    return std::any_of(calls::descriptorUses().begin(), calls::descriptorUses().end(),
                       [&](const calls::DescriptorUse& use) {
                           if (use.call != static_cast<long>(call.nr) ||
                               argument(call, use.at) != static_cast<std::uint64_t>(fd)) {
                               return false;
                           }
                           if (use.pathAt == kNone || argument(call, use.pathAt) == 0) {
                               return true;
                           }
                           const std::optional<std::string> path =
                               readString(pid, argument(call, use.pathAt));
                           return !path || path->empty() || path->front() != '/';
                       });
}

// What each write of a call of calls::writes() is given, as far as it can be
// told: the bytes, a write each, or, for bytes from another descriptor, a
// word on how many.
std::vector<std::string> written(pid_t pid, const seccomp_data& call, const calls::Write& kind)
{
    std::optional<std::string> bytes;
    switch (kind.bytes) {
    case Bytes::Buffer:
        bytes = readMemory(pid, call.args[1],
                           static_cast<std::size_t>(std::min<std::uint64_t>(call.args[2], kCap)));
        break;
    case Bytes::Vector:
        bytes = readVector(pid, call.args[1], call.args[2]);
        break;
    case Bytes::Message:
        bytes = readMessage(pid, call.args[1]);
        break;
    case Bytes::Messages: {
        std::vector<std::string> each;
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(call.args[2], 1024); ++i) {
            const std::optional<std::string> one =
                readMessage(pid, call.args[1] + i * sizeof(mmsghdr));
            each.push_back(one ? *one : std::string("<unreadable message of sendmmsg>"));
        }
        return each;
    }
    case Bytes::Elsewhere:
        return {std::string("<") + kind.name + " of up to " +
                std::to_string(argument(call, kind.sizeAt)) + " bytes from a descriptor>"};
    }
    return {bytes ? *bytes : std::string("<unreadable bytes of ") + kind.name + ">"};
}

// "NAME PATH..." for a call of calls::fileCalls(), or "" for one that names no file:
// an empty path or none, on a descriptor, as fstat is made.
std::string fileCallOf(pid_t pid, const seccomp_data& call, const calls::FileCall& kind)
{
    std::string said = kind.name;
    bool named = kind.pathAt == kNone;
    for (const unsigned at : {kind.pathAt, kind.otherPathAt}) {
        if (at == kNone || argument(call, at) == 0) {
            continue;
        }
        const std::optional<std::string> path = readString(pid, argument(call, at));
        named = named || !path || !path->empty();
        said += " " + (path ? *path : std::string("<unreadable path>"));
    }
    return named ? said : "";
}

} // namespace

// --- The supervisor --------------------------------------------------------------

struct Supervisor::State {
    Plan plan;
    std::vector<sock_filter> filter;
    sock_fprog program{};
    bool listens = false;
    Channel control; // the listener comes over it
    Fd listener;
    bool wasCut = false;   // shortWrite has cut its write
    bool released = false; // failingClose has failed its close
    bool execed = false;   // the first execve, the runner's own, has gone by
    bool wrote = false;    // a write on stdout or stderr has been watched
    Seen seen;

    [[nodiscard]] std::optional<int> refusal(const seccomp_data& call) const
    {
        for (const Refusal& r : plan.refused) {
            if (r.error != kKill && r.call == static_cast<long>(call.nr) &&
                (!r.argument || *r.argument == argument(call, r.at))) {
                return r.error;
            }
        }
        return std::nullopt;
    }

    void watch(pid_t pid, const seccomp_data& call)
    {
        const auto nr = static_cast<long>(call.nr);
        if (const calls::Write* kind = calls::write(nr); kind != nullptr && plan.watchWrites) {
            const std::uint64_t fd = argument(call, kind->fdAt);
            if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
                std::vector<std::string>& attempts =
                    fd == STDOUT_FILENO ? seen.outAttempts : seen.errAttempts;
                for (std::string& bytes : written(pid, call, *kind)) {
                    attempts.push_back(std::move(bytes));
                }
                wrote = true;
            }
        }
        if (const calls::FileCall* kind = calls::fileCall(nr); kind != nullptr && plan.watchFiles) {
            if (nr == SYS_execve && !execed) {
                execed = true;
            } else if (std::string said = fileCallOf(pid, call, *kind); !said.empty()) {
                seen.fileCalls.push_back(wrote ? said + ", after a write" : said);
            }
        }
    }

    // Writes the first room bytes of the write itself and answers with room,
    // where this is the write to cut; returns the step that failed, or
    // nullptr.
    const char* cut(pid_t pid, const seccomp_data& call, seccomp_notif_resp& response)
    {
        const std::size_t room = plan.shortWrite->room;
        const calls::Write* kind = calls::write(static_cast<long>(call.nr));
        if (wasCut || kind == nullptr ||
            argument(call, kind->fdAt) != static_cast<std::uint64_t>(plan.shortWrite->fd)) {
            return nullptr;
        }
        if (kind->bytes == Bytes::Messages || kind->bytes == Bytes::Elsewhere) {
            errno = ENOTSUP;
            return kind->name; // a write that this cannot cut
        }
        const std::vector<std::string> bytes = written(pid, call, *kind);
        if (bytes.front().size() <= room) {
            return nullptr;
        }
        wasCut = true;
        response.flags = 0;
        response.val = static_cast<std::int64_t>(room);
        if (room > 0 &&
            ::write(plan.stream.get(), bytes.front().data(), room) != static_cast<ssize_t>(room)) {
            return "the short write";
        }
        return nullptr;
    }
};

namespace {

// The calls that the plan has this process answer: each as the call, the
// argument it must have, if any, and that argument's place.
using Handed = std::set<std::tuple<long, std::optional<unsigned long>, unsigned>>;

Handed handedCalls(const Plan& p)
{
    Handed handed;
    const auto descriptor = [](int fd) { return std::optional(static_cast<unsigned long>(fd)); };
    for (const calls::Write& call : calls::writes()) {
        if (p.watchWrites) {
            handed.emplace(call.call, descriptor(STDOUT_FILENO), call.fdAt);
            handed.emplace(call.call, descriptor(STDERR_FILENO), call.fdAt);
        }
        if (p.shortWrite) {
            handed.emplace(call.call, descriptor(p.shortWrite->fd), call.fdAt);
        }
    }
    if (p.watchWrites) {
        for (const long call : calls::asynchronousIo()) {
            handed.emplace(call, std::nullopt, 0);
        }
    }
    if (p.failingClose) {
        for (const calls::DescriptorUse& use : calls::descriptorUses()) {
            handed.emplace(use.call, descriptor(p.failingClose->fd), use.at);
        }
    }
    if (p.watchFiles) {
        for (const calls::FileCall& call : calls::fileCalls()) {
            if (call.call == SYS_fcntl) {
                // fcntl makes a descriptor by these commands alone.
                handed.emplace(call.call, F_DUPFD, 1);
                handed.emplace(call.call, F_DUPFD_CLOEXEC, 1);
            } else {
                handed.emplace(call.call, std::nullopt, 0);
            }
        }
    }
    return handed;
}

} // namespace

Supervisor::Supervisor(Plan plan) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.plan = std::move(plan);
    const Plan& p = s.plan;
    // The refusals that kill come first, as they would win over the others
    // anyway; then the calls that this process answers, which it refuses as
    // the other refusals say, so that it sees them all.
    std::vector<Rule> rules;
    for (const Refusal& refusal : p.refused) {
        if (refusal.error == kKill) {
            rules.push_back({refusal.call, refusal.argument, refusal.at, SECCOMP_RET_KILL_PROCESS});
        }
    }
    const auto handed = handedCalls(p);
    for (const auto& [call, argument, at] : handed) {
        rules.push_back({call, argument, at, SECCOMP_RET_USER_NOTIF});
    }
    s.listens = !handed.empty();
    for (const Refusal& refusal : p.refused) {
        if (refusal.error != kKill) {
            rules.push_back({refusal.call, refusal.argument, refusal.at,
                             SECCOMP_RET_ERRNO |
                                 (static_cast<std::uint32_t>(refusal.error) & SECCOMP_RET_DATA)});
        }
    }
    if (!rules.empty()) {
        s.filter = filterFor(rules);
        s.program = {static_cast<unsigned short>(s.filter.size()), s.filter.data()};
    }
    if (s.listens) {
        s.control = makeSocketPair(SOCK_STREAM);
    }
}

Supervisor::~Supervisor() = default;

int Supervisor::childEnd() const
{
    return state_->control.writeEnd.get();
}

bool Supervisor::install(int control) const
{
    const State& s = *state_;
    if (s.filter.empty()) {
        return true;
    }
    const int listener = installFilter(s.program, s.listens);
    return listener >= 0 &&
           (!s.listens || (sendDescriptor(control, listener) && ::close(listener) == 0));
}

void Supervisor::started()
{
    State& s = *state_;
    s.control.writeEnd = Fd();
    if (s.control.readEnd.get() >= 0) {
        s.listener = receiveDescriptor(s.control.readEnd.get());
    }
}

int Supervisor::listener() const
{
    return state_->listener.get();
}

const char* Supervisor::answer()
{
    State& s = *state_;
    seccomp_notif request{};
    if (::ioctl(s.listener.get(), SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        // The caller was interrupted, or has died, since the call came.
        return errno == ENOENT || errno == EINTR ? nullptr : "SECCOMP_IOCTL_NOTIF_RECV";
    }
    const seccomp_data& call = request.data;
    const auto pid = static_cast<pid_t>(request.pid);
    s.watch(pid, call);
    seccomp_notif_resp response{};
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    const char* failed = nullptr;
    if (const std::optional<int> error = s.refusal(call)) {
        response.flags = 0;
        response.error = -*error;
    } else if (s.plan.watchWrites && calls::isAsynchronousIo(static_cast<long>(call.nr))) {
        response.flags = 0;
        response.error = -ENOSYS;
    } else if (s.plan.failingClose && usesDescriptor(pid, call, s.plan.failingClose->fd) &&
               (s.released || static_cast<long>(call.nr) == SYS_close)) {
        response.flags = 0;
        response.error = s.released ? -EBADF : -s.plan.failingClose->error;
        s.released = true;
    } else if (s.plan.shortWrite) {
        failed = s.cut(pid, call, response);
    }
    const int error = errno;
    if (::ioctl(s.listener.get(), SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT &&
        failed == nullptr) {
        return "SECCOMP_IOCTL_NOTIF_SEND";
    }
    errno = error;
    return failed;
}

void Supervisor::ended()
{
    state_->plan.stream = Fd();
    state_->listener = Fd();
}

const Seen& Supervisor::seen() const
{
    return state_->seen;
}

// --- The probes -------------------------------------------------------------------

namespace {

// Waits for the child pid, and returns the status it exited with, or 1
// where a signal ended it.
int exitStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// In a child of supervisionUnavailable(): hands its call of getppid to its
// parent over control, and exits with 0 once that is answered, or with the
// errno of the step that failed.
[[noreturn]] void handOverACall(int control)
{
    std::vector<sock_filter> filter =
        filterFor({{SYS_getppid, std::nullopt, 0, SECCOMP_RET_USER_NOTIF}});
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    const int listener = installFilter(program, true);
    if (listener < 0 || !sendDescriptor(control, listener)) {
        ::_exit(errno);
    }
    ::close(listener);
    ::_exit(::getppid() > 0 ? 0 : 1);
}

// Answers the one call that a child of supervisionUnavailable() hands over
// on listener, once it has read the child's memory; returns why it could not,
// or "". It waits for the call no longer than a run's deadline.
std::string answerACall(int listener)
{
    pollfd arrived{listener, POLLIN, 0};
    if (::poll(&arrived, 1, static_cast<int>(kDeadline.count())) != 1) {
        return "no call arrived from a child that handed one over";
    }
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
        reason = std::string("a call handed over cannot be let go on (Linux 5.5): "
                             "SECCOMP_USER_NOTIF_FLAG_CONTINUE: ") +
                 std::strerror(errno);
    }
    return reason;
}

} // namespace

std::string filtersUnavailable()
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid == 0) {
        std::vector<sock_filter> filter =
            filterFor({{SYS_getppid, std::nullopt, 0, SECCOMP_RET_ERRNO | EPERM}});
        const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        ::_exit(installFilter(program, false) == 0 ? 0 : errno);
    }
    const int status = exitStatus(pid);
    return status == 0
               ? ""
               : std::string("a seccomp filter cannot be installed: ") + std::strerror(status);
}

std::string supervisionUnavailable()
{
    Channel control = makeSocketPair(SOCK_STREAM);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid == 0) {
        handOverACall(control.writeEnd.get());
    }
    control.writeEnd = Fd();
    std::string reason;
    {
        // The child waits in its call until it is answered or the listener
        // is gone: it goes before the child is waited for.
        const Fd listener = receiveDescriptor(control.readEnd.get());
        reason = listener.get() < 0 ? "seccomp cannot hand a call to this process"
                                    : answerACall(listener.get());
    }
    const int status = exitStatus(pid);
    if (reason == "seccomp cannot hand a call to this process" && status > 1) {
        reason += std::string(": ") + std::strerror(status);
    }
    return reason;
}

} // namespace harness::supervision

namespace harness {

std::vector<Refusal> killingWaits()
{
    std::vector<Refusal> refusals;
    for (const long call : calls::waits()) {
        refusals.push_back({call, std::nullopt, kKill});
    }
    return refusals;
}

std::vector<Refusal> refusingWrites(int fd, int error)
{
    std::vector<Refusal> refusals;
    for (const calls::Write& call : calls::writes()) {
        refusals.push_back({call.call, static_cast<unsigned long>(fd), error, call.fdAt});
    }
    return refusals;
}

} // namespace harness
