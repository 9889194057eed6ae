// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "supervisor.h"

#include "calls.h"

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
#include <cstring>
#include <optional>
#include <utility>

namespace harness::supervision {

namespace {

// --- The filter --------------------------------------------------------------

constexpr std::uint32_t kX32 = 0x40000000;

sock_filter statement(std::uint16_t code, std::uint32_t k)
{
    return sock_filter{code, 0, 0, k};
}

// A jump of true past the instructions after it where the accumulator
// equals k, of false where it does not.
sock_filter ifEqual(std::uint32_t k, std::uint8_t yes, std::uint8_t no)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, yes, no, k};
}

constexpr std::uint16_t kLoad = BPF_LD | BPF_W | BPF_ABS;
constexpr std::uint16_t kGive = BPF_RET | BPF_K;

// Installs filter for this process and all it starts: no new privileges
// first, which lets a user who is not root install one. With listen, returns
// the descriptor on which the calls it hands to user space are received,
// which is closed on exec; otherwise 0. Returns -1 where it fails.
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

// The string that ends at the first NUL at address in process pid, up to a
// page of it; each read stays within a page, as the string may end just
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

// The call as it arrived, with the bytes or the path it names read from the
// caller's memory while the caller waits.
Call recorded(const seccomp_notif& request)
{
    const seccomp_data& data = request.data;
    Call call;
    call.pid = static_cast<pid_t>(request.pid);
    const auto number = static_cast<std::uint32_t>(data.nr);
    call.native = data.arch == AUDIT_ARCH_X86_64 && (number & kX32) == 0;
    call.number = data.nr;
    std::copy(std::begin(data.args), std::end(data.args), call.args.begin());
    if (!call.native) {
        return call;
    }
    std::optional<std::string> text;
    if (call.number == SYS_write) {
        text = readMemory(call.pid, call.args[1],
                          static_cast<std::size_t>(std::min<std::uint64_t>(call.args[2], kCap)));
    } else if (const int at = calls::pathAt(call.number); at >= 0) {
        text = readString(call.pid, call.args.at(static_cast<std::size_t>(at)));
    }
    call.text = text ? *text : "";
    return call;
}

} // namespace

// --- The supervisor --------------------------------------------------------------

struct Supervisor::State {
    bool supervises = false;
    Plan plan;
    std::vector<unsigned> matched; // how many calls each answer has fitted
    Channel control;               // the listener comes over it
    Fd listener;
    std::vector<Call> calls;

    // The answer for call, and counts it against each answer it fits.
    const Answer* answerFor(const Call& call)
    {
        const Answer* given = nullptr;
        for (std::size_t i = 0; i < plan.answers.size(); ++i) {
            const Answer& a = plan.answers[i];
            if ((a.call != kEveryCall && a.call != call.number) ||
                (a.argument && *a.argument != call.args.at(a.at))) {
                continue;
            }
            ++matched[i];
            if (given == nullptr && (a.nth == 0 || a.nth == matched[i])) {
                given = &a;
            }
        }
        return given;
    }

    // Fills the response as answer says; returns the step that failed, or
    // nullptr.
    const char* give(const Answer& answer, Call& call, seccomp_notif_resp& response)
    {
        response.flags = 0;
        if (answer.signal != 0) {
            ::syscall(SYS_tkill, call.pid, answer.signal);
        }
        if (!answer.wrote) {
            response.error = -answer.error;
            call.answered = std::string("failed: ") + std::strerror(answer.error);
            return nullptr;
        }
        const std::size_t size = std::min(*answer.wrote, call.text.size());
        response.val = static_cast<std::int64_t>(size);
        call.answered = "wrote " + std::to_string(size);
        const std::uint64_t fd = call.args[0];
        if (size == 0) {
            return nullptr;
        }
        if (call.number != SYS_write || fd >= plan.streams.size() ||
            plan.streams.at(fd).get() < 0) {
            errno = EINVAL;
            return "an answer that writes, to a call that is no write on a stream of the run's";
        }
        if (::write(plan.streams.at(fd).get(), call.text.data(), size) !=
            static_cast<ssize_t>(size)) {
            return "the answer's write";
        }
        return nullptr;
    }
};

Supervisor::Supervisor() : state_(std::make_unique<State>())
{
}

Supervisor::Supervisor(Plan plan) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.supervises = true;
    s.plan = std::move(plan);
    s.matched.assign(s.plan.answers.size(), 0);
    s.control = makeSocketPair(SOCK_STREAM);
}

Supervisor::~Supervisor() = default;

int Supervisor::childEnd() const
{
    return state_->control.writeEnd.get();
}

// Every call comes to the supervisor but the one that passes it the
// listener: sendmsg on control, as x86_64's own call.
bool Supervisor::install(int control) const
{
    if (!state_->supervises) {
        return true;
    }
    constexpr std::uint32_t word = 32;
    const auto low = static_cast<std::uint32_t>(offsetof(seccomp_data, args));
    const auto fd = static_cast<std::uint32_t>(control);
    const std::array<sock_filter, 10> filter = {
        statement(kLoad, offsetof(seccomp_data, arch)),
        ifEqual(AUDIT_ARCH_X86_64, 0, 7),
        statement(kLoad, offsetof(seccomp_data, nr)),
        ifEqual(SYS_sendmsg, 0, 5),
        statement(kLoad, low),
        ifEqual(fd, 0, 3),
        statement(kLoad, low + word / 8),
        ifEqual(0, 0, 1),
        statement(kGive, SECCOMP_RET_ALLOW),
        statement(kGive, SECCOMP_RET_USER_NOTIF),
    };
    const sock_fprog program{
        static_cast<unsigned short>(filter.size()),
        const_cast<sock_filter*>(filter.data())}; // NOLINT: seccomp(2) takes no const
    const int listener = installFilter(program, true);
    return listener >= 0 && sendDescriptor(control, listener);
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
    Call call = recorded(request);
    seccomp_notif_resp response{};
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    const char* failed = nullptr;
    if (!call.native) {
        response.flags = 0;
        response.error = -ENOSYS;
        call.answered = "failed unmade: not x86_64's own";
    } else if (const Answer* given = s.answerFor(call)) {
        failed = s.give(*given, call, response);
    }
    s.calls.push_back(std::move(call));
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
    for (Fd& stream : state_->plan.streams) {
        stream = Fd();
    }
    state_->listener = Fd();
}

const std::vector<Call>& Supervisor::calls() const
{
    return state_->calls;
}

// --- The probe -------------------------------------------------------------------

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
    const std::array<sock_filter, 4> filter = {
        statement(kLoad, offsetof(seccomp_data, nr)),
        ifEqual(SYS_getppid, 0, 1),
        statement(kGive, SECCOMP_RET_USER_NOTIF),
        statement(kGive, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{
        static_cast<unsigned short>(filter.size()),
        const_cast<sock_filter*>(filter.data())}; // NOLINT: seccomp(2) takes no const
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

Answer failingWrites(int fd, int error)
{
    return {SYS_write, static_cast<std::uint64_t>(fd), 0, 0, error, std::nullopt, 0};
}

Answer failingClose(int fd, int error)
{
    return {SYS_close, static_cast<std::uint64_t>(fd), 0, 1, error, std::nullopt, 0};
}

} // namespace harness
