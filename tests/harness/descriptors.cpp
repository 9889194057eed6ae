// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Descriptors, files and limits of this process, for runs to use.

#include "harness.h"

#include "internal.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace harness {

using internal::checked;
using internal::drain;
using internal::fail;

// Any result of read that is not positive ends the loop, an error as well as the end of the file.
// unread relies on this: on a non-blocking descriptor, EAGAIN stops it once nothing is left.
std::string internal::drain(int fd)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

// The moved-from object is left at -1, which the destructor skips, so the descriptor is closed
// once.
Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1))
{
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    // The descriptor held before goes to other and is closed when other is destroyed. Assigning a
    // temporary Fd() therefore closes it by the end of that statement.
    std::swap(fd_, other.fd_);
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Fd openPath(const char* path, int flags, mode_t mode)
{
    const int fd = ::open(path, flags | O_CLOEXEC, mode);
    if (fd < 0) {
        fail(path);
    }
    return Fd(fd);
}

Fd temporaryFile()
{
    std::string name = (std::filesystem::temp_directory_path() / "wordlist-test-XXXXXX").string();
    // mkostemp writes the chosen name over the X's in place, so name must be writable, and unlink
    // then removes that very file. The file itself lasts until its last descriptor is closed.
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
    // The read end stays in the temporary Channel and is closed as this returns, so a write on the
    // result fails with EPIPE or raises SIGPIPE.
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
        tty.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    // A failure of any step above leaves the slave at -1, so this one check covers them all.
    if (tty.slave.get() < 0) {
        fail("no pseudo-terminal can be opened");
    }
    return tty;
}

TemporaryDirectory::TemporaryDirectory()
    : path_((std::filesystem::temp_directory_path() / "wordlist-test-XXXXXX").string())
{
    if (::mkdtemp(path_.data()) == nullptr) {
        fail("mkdtemp");
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string contents(const std::string& directory)
{
    // The map sorts by name, because a directory is iterated in no fixed order and the listing
    // must not depend on it.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Links are tested first, since is_regular_file and is_directory follow them to their
        // target.
        if (entry.is_symlink()) {
            entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(file), {});
            entries[name] = "file of " + std::to_string(bytes.size()) + " bytes: " + bytes;
        } else {
            entries[name] = entry.is_directory() ? "directory" : "other";
        }
    }
    std::string listing;
    for (const auto& [name, what] : entries) {
        listing.append(name).append(": ").append(what).append("\n");
    }
    return listing;
}

std::string unread(int fd)
{
    const int flags = statusFlags(fd);
    checked(::fcntl(fd, F_SETFL, flags | O_NONBLOCK), "F_SETFL");
    std::string bytes = drain(fd);
    // The flags belong to the open file description, shared with every duplicate of fd, so they
    // are put back.
    checked(::fcntl(fd, F_SETFL, flags), "F_SETFL");
    return bytes;
}

std::size_t fill(int fd)
{
    checked(::fcntl(fd, F_SETFL, statusFlags(fd) | O_NONBLOCK), "F_SETFL");
    std::size_t filled = 0;
    const std::string chunk(4096, 'x');
    // A pipe refuses a write of 4096 bytes whole when less room is left, so single bytes then take
    // up what remains. The descriptor stays non-blocking afterwards.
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
    return checked(::fcntl(fd, F_GETFL), "F_GETFL");
}

int nullInput()
{
    // Opened at the first call and kept until the process exits; callers share this descriptor and
    // must not close it.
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
        // The variable's first '=' must be the one that ends the match, 11 characters in.
        // ASAN_OPTIONS=x matches at 1 with its '=' at 12 and is kept; X=ASAN_OPTIONS=1 matches at
        // 3, but its first '=' is at 1, so it is dropped.
        if (name != std::string::npos && variable.find('=') == name + 11) {
            kept.push_back(variable);
        }
    }
    return kept;
}

} // namespace harness
