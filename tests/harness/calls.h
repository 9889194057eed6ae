// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The system calls of x86_64 by what they do, as the harness refuses, answers
// and watches them: every call that writes on a descriptor, that names a
// file or makes a descriptor, and that uses a descriptor. And the numbers of
// those that the C library's headers do not all name: glibc names only the
// calls it knew when it was released (2.31, in Debian 11, none from
// close_range on), and Linux's headers only those of their own release.
// Where a header names one, it must be this number.

#ifndef WORDLIST_TESTS_HARNESS_CALLS_H
#define WORDLIST_TESTS_HARNESS_CALLS_H

#include <sys/syscall.h>

#include <vector>

namespace harness::calls {

constexpr long kCloseRange = 436;
constexpr long kOpenat2 = 437;
constexpr long kPidfdGetfd = 438;
constexpr long kFaccessat2 = 439;
constexpr long kProcessMadvise = 440;
constexpr long kEpollPwait2 = 441;
constexpr long kMountSetattr = 442;
constexpr long kQuotactlFd = 443;
constexpr long kLandlockCreateRuleset = 444;
constexpr long kLandlockAddRule = 445;
constexpr long kLandlockRestrictSelf = 446;
constexpr long kMemfdSecret = 447;
constexpr long kCachestat = 451;
constexpr long kFchmodat2 = 452;
constexpr long kSetxattrat = 463;
constexpr long kGetxattrat = 464;
constexpr long kListxattrat = 465;
constexpr long kRemovexattrat = 466;

#define WORDLIST_SAME_CALL(name, number)                                                           \
    static_assert(SYS_##name == (number), #name " has another number here")
#ifdef SYS_close_range
WORDLIST_SAME_CALL(close_range, kCloseRange);
#endif
#ifdef SYS_openat2
WORDLIST_SAME_CALL(openat2, kOpenat2);
#endif
#ifdef SYS_pidfd_getfd
WORDLIST_SAME_CALL(pidfd_getfd, kPidfdGetfd);
#endif
#ifdef SYS_faccessat2
WORDLIST_SAME_CALL(faccessat2, kFaccessat2);
#endif
#ifdef SYS_process_madvise
WORDLIST_SAME_CALL(process_madvise, kProcessMadvise);
#endif
#ifdef SYS_epoll_pwait2
WORDLIST_SAME_CALL(epoll_pwait2, kEpollPwait2);
#endif
#ifdef SYS_mount_setattr
WORDLIST_SAME_CALL(mount_setattr, kMountSetattr);
#endif
#ifdef SYS_quotactl_fd
WORDLIST_SAME_CALL(quotactl_fd, kQuotactlFd);
#endif
#ifdef SYS_landlock_create_ruleset
WORDLIST_SAME_CALL(landlock_create_ruleset, kLandlockCreateRuleset);
#endif
#ifdef SYS_landlock_add_rule
WORDLIST_SAME_CALL(landlock_add_rule, kLandlockAddRule);
#endif
#ifdef SYS_landlock_restrict_self
WORDLIST_SAME_CALL(landlock_restrict_self, kLandlockRestrictSelf);
#endif
#ifdef SYS_memfd_secret
WORDLIST_SAME_CALL(memfd_secret, kMemfdSecret);
#endif
#ifdef SYS_cachestat
WORDLIST_SAME_CALL(cachestat, kCachestat);
#endif
#ifdef SYS_fchmodat2
WORDLIST_SAME_CALL(fchmodat2, kFchmodat2);
#endif
#ifdef SYS_setxattrat
WORDLIST_SAME_CALL(setxattrat, kSetxattrat);
#endif
#ifdef SYS_getxattrat
WORDLIST_SAME_CALL(getxattrat, kGetxattrat);
#endif
#ifdef SYS_listxattrat
WORDLIST_SAME_CALL(listxattrat, kListxattrat);
#endif
#ifdef SYS_removexattrat
WORDLIST_SAME_CALL(removexattrat, kRemovexattrat);
#endif
#undef WORDLIST_SAME_CALL

// Where the bytes of a call that writes are.
enum class Bytes {
    Buffer,   // a buffer and its size, the second and third arguments
    Vector,   // an array of iovec and its length, the second and third
    Message,  // a msghdr, the second
    Messages, // an array of mmsghdr and its length, the second and third
    Elsewhere // in another descriptor: size, the argument at sizeAt
};

// A call that writes bytes on the descriptor given as its argument fdAt.
struct Write {
    long call;
    const char* name;
    unsigned fdAt;
    Bytes bytes;
    unsigned sizeAt; // with Bytes::Elsewhere
};
const std::vector<Write>& writes();
const Write* write(long call);

// The calls that set up asynchronous writes, which name no descriptor as
// they write.
const std::vector<long>& asynchronousIo();
bool isAsynchronousIo(long call);

// A call that names a file by path, at the arguments pathAt and otherPathAt,
// or, with neither, that makes a descriptor of something else than a file.
constexpr unsigned kNone = ~0U;
struct FileCall {
    long call;
    const char* name;
    unsigned pathAt;
    unsigned otherPathAt;
};
const std::vector<FileCall>& fileCalls();
const FileCall* fileCall(long call);

// The calls whose work is to wait: for a descriptor, a time, a signal or an
// asynchronous write. Waiting for a child, which a sanitizer's runtime does
// as the program exits, is none of them.
const std::vector<long>& waits();

// A call that uses the descriptor given as its argument at, which would fail
// with EBADF once it is closed. The calls named *at take a directory's
// descriptor, which they use only for a path at pathAt that is relative,
// empty or absent.
struct DescriptorUse {
    long call;
    unsigned at;
    unsigned pathAt = kNone;
};
const std::vector<DescriptorUse>& descriptorUses();

} // namespace harness::calls

#endif
