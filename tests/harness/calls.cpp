// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "calls.h"

#include <algorithm>

namespace harness::calls {

// Tables of Linux system calls, sorted by what a call can do: write bytes, set up asynchronous
// I/O, name a file or make a descriptor, use a descriptor, or wait. The rows give the positions of
// the arguments that matter, counted from 0, so that code holding a call's number and its
// arguments can tell which to look at. The tables are constant, and three lookups at the end
// search them by number. One call may stand in several tables, so a new call has to be considered
// for each of them.
const std::vector<Write>& writes()
{
    // The number after the name is the argument that holds the descriptor written to: 0 for most,
    // but 2 for splice, whose argument 0 is the descriptor it reads. The Bytes value tells how the
    // data is reached: a plain buffer, an array of iovec, one message header or an array of them.
    // With Elsewhere the data comes from another descriptor or pipe and not from a buffer the
    // caller passes, and the last number is then the argument that holds the length, such as 3 for
    // sendfile. In the other rows that number is 0 and names no argument.
    static const std::vector<Write> all = {
        {SYS_write, "write", 0, Bytes::Buffer, 0},
        {SYS_pwrite64, "pwrite64", 0, Bytes::Buffer, 0},
        {SYS_sendto, "sendto", 0, Bytes::Buffer, 0},
        {SYS_writev, "writev", 0, Bytes::Vector, 0},
        {SYS_pwritev, "pwritev", 0, Bytes::Vector, 0},
        {SYS_pwritev2, "pwritev2", 0, Bytes::Vector, 0},
        {SYS_vmsplice, "vmsplice", 0, Bytes::Vector, 0},
        {SYS_sendmsg, "sendmsg", 0, Bytes::Message, 0},
        {SYS_sendmmsg, "sendmmsg", 0, Bytes::Messages, 0},
        {SYS_sendfile, "sendfile", 0, Bytes::Elsewhere, 3},
        {SYS_splice, "splice", 2, Bytes::Elsewhere, 4},
        {SYS_tee, "tee", 1, Bytes::Elsewhere, 2},
        {SYS_copy_file_range, "copy_file_range", 2, Bytes::Elsewhere, 4},
    };
    return all;
}

// Only the calls that set up a context or a ring are listed. Submitting work, by io_submit or
// io_uring_enter, needs what one of these returned, so whoever sees the set-up sees the start of
// any such I/O.
const std::vector<long>& asynchronousIo()
{
    static const std::vector<long> all = {SYS_io_setup, SYS_io_uring_setup};
    return all;
}

// Holds both calls that take a path and calls that return a descriptor without one, so a row here
// doesn't by itself mean that a file was opened: stat and unlink are here as well as open.
const std::vector<FileCall>& fileCalls()
{
    // The two numbers are the arguments that hold a path, with kNone where there is no first or
    // second one. For linkat(olddirfd, oldpath, newdirfd, newpath, flags) they are 1 and 3; for
    // symlinkat(target, newdirfd, linkpath) they are 0 and 2. A string that is no path doesn't
    // count, such as the name given to memfd_create. The row for fcntl can't express its
    // condition, so code that uses it has to check the command argument itself.
    static const std::vector<FileCall> all = {
        {SYS_open, "open", 0, kNone},
        {SYS_creat, "creat", 0, kNone},
        {SYS_openat, "openat", 1, kNone},
        {kOpenat2, "openat2", 1, kNone},
        {SYS_open_by_handle_at, "open_by_handle_at", kNone, kNone},
        {SYS_name_to_handle_at, "name_to_handle_at", 1, kNone},
        {SYS_stat, "stat", 0, kNone},
        {SYS_lstat, "lstat", 0, kNone},
        {SYS_newfstatat, "newfstatat", 1, kNone},
        {SYS_statx, "statx", 1, kNone},
        {SYS_statfs, "statfs", 0, kNone},
        {SYS_access, "access", 0, kNone},
        {SYS_faccessat, "faccessat", 1, kNone},
        {kFaccessat2, "faccessat2", 1, kNone},
        {SYS_readlink, "readlink", 0, kNone},
        {SYS_readlinkat, "readlinkat", 1, kNone},
        {SYS_execve, "execve", 0, kNone},
        {SYS_execveat, "execveat", 1, kNone},
        {SYS_uselib, "uselib", 0, kNone},
        {SYS_chdir, "chdir", 0, kNone},
        {SYS_chroot, "chroot", 0, kNone},
        {SYS_pivot_root, "pivot_root", 0, 1},
        {SYS_mkdir, "mkdir", 0, kNone},
        {SYS_mkdirat, "mkdirat", 1, kNone},
        {SYS_rmdir, "rmdir", 0, kNone},
        {SYS_mknod, "mknod", 0, kNone},
        {SYS_mknodat, "mknodat", 1, kNone},
        {SYS_unlink, "unlink", 0, kNone},
        {SYS_unlinkat, "unlinkat", 1, kNone},
        {SYS_rename, "rename", 0, 1},
        {SYS_renameat, "renameat", 1, 3},
        {SYS_renameat2, "renameat2", 1, 3},
        {SYS_link, "link", 0, 1},
        {SYS_linkat, "linkat", 1, 3},
        {SYS_symlink, "symlink", 0, 1},
        {SYS_symlinkat, "symlinkat", 0, 2},
        {SYS_truncate, "truncate", 0, kNone},
        {SYS_chmod, "chmod", 0, kNone},
        {SYS_fchmodat, "fchmodat", 1, kNone},
        {kFchmodat2, "fchmodat2", 1, kNone},
        {SYS_chown, "chown", 0, kNone},
        {SYS_lchown, "lchown", 0, kNone},
        {SYS_fchownat, "fchownat", 1, kNone},
        {SYS_utime, "utime", 0, kNone},
        {SYS_utimes, "utimes", 0, kNone},
        {SYS_futimesat, "futimesat", 1, kNone},
        {SYS_utimensat, "utimensat", 1, kNone},
        {SYS_setxattr, "setxattr", 0, kNone},
        {SYS_lsetxattr, "lsetxattr", 0, kNone},
        {SYS_getxattr, "getxattr", 0, kNone},
        {SYS_lgetxattr, "lgetxattr", 0, kNone},
        {SYS_listxattr, "listxattr", 0, kNone},
        {SYS_llistxattr, "llistxattr", 0, kNone},
        {SYS_removexattr, "removexattr", 0, kNone},
        {SYS_lremovexattr, "lremovexattr", 0, kNone},
        {kSetxattrat, "setxattrat", 1, kNone},
        {kGetxattrat, "getxattrat", 1, kNone},
        {kListxattrat, "listxattrat", 1, kNone},
        {kRemovexattrat, "removexattrat", 1, kNone},
        {SYS_mount, "mount", 0, 1},
        {SYS_umount2, "umount2", 0, kNone},
        {SYS_open_tree, "open_tree", 1, kNone},
        {SYS_move_mount, "move_mount", 1, 3},
        {SYS_fspick, "fspick", 1, kNone},
        {kMountSetattr, "mount_setattr", 1, kNone},
        {SYS_swapon, "swapon", 0, kNone},
        {SYS_swapoff, "swapoff", 0, kNone},
        {SYS_acct, "acct", 0, kNone},
        {SYS_quotactl, "quotactl", 1, kNone},
        {SYS_inotify_add_watch, "inotify_add_watch", 1, kNone},
        {SYS_fanotify_mark, "fanotify_mark", 4, kNone},
        {SYS_mq_open, "mq_open", 0, kNone},
        {SYS_mq_unlink, "mq_unlink", 0, kNone},
        // Descriptors of other things than files.
        {SYS_socket, "socket", kNone, kNone},
        {SYS_socketpair, "socketpair", kNone, kNone},
        {SYS_accept, "accept", kNone, kNone},
        {SYS_accept4, "accept4", kNone, kNone},
        {SYS_pipe, "pipe", kNone, kNone},
        {SYS_pipe2, "pipe2", kNone, kNone},
        {SYS_memfd_create, "memfd_create", kNone, kNone},
        {kMemfdSecret, "memfd_secret", kNone, kNone},
        {SYS_eventfd, "eventfd", kNone, kNone},
        {SYS_eventfd2, "eventfd2", kNone, kNone},
        {SYS_signalfd, "signalfd", kNone, kNone},
        {SYS_signalfd4, "signalfd4", kNone, kNone},
        {SYS_timerfd_create, "timerfd_create", kNone, kNone},
        {SYS_epoll_create, "epoll_create", kNone, kNone},
        {SYS_epoll_create1, "epoll_create1", kNone, kNone},
        {SYS_inotify_init, "inotify_init", kNone, kNone},
        {SYS_inotify_init1, "inotify_init1", kNone, kNone},
        {SYS_fanotify_init, "fanotify_init", kNone, kNone},
        {SYS_userfaultfd, "userfaultfd", kNone, kNone},
        {SYS_perf_event_open, "perf_event_open", kNone, kNone},
        {SYS_bpf, "bpf", kNone, kNone},
        {SYS_io_uring_setup, "io_uring_setup", kNone, kNone},
        {SYS_pidfd_open, "pidfd_open", kNone, kNone},
        {kPidfdGetfd, "pidfd_getfd", kNone, kNone},
        {SYS_fsopen, "fsopen", kNone, kNone},
        {SYS_fsmount, "fsmount", kNone, kNone},
        {kLandlockCreateRuleset, "landlock_create_ruleset", kNone, kNone},
        {SYS_kexec_file_load, "kexec_file_load", kNone, kNone},
        {SYS_finit_module, "finit_module", kNone, kNone},
        {SYS_init_module, "init_module", kNone, kNone},
        {SYS_setns, "setns", kNone, kNone},
        // Copies of a descriptor: fcntl only with F_DUPFD or F_DUPFD_CLOEXEC.
        {SYS_dup, "dup", kNone, kNone},
        {SYS_dup2, "dup2", kNone, kNone},
        {SYS_dup3, "dup3", kNone, kNone},
        {SYS_fcntl, "fcntl", kNone, kNone},
    };
    return all;
}

// A call that takes two descriptors has two rows, as sendfile, splice and renameat do. Code that
// looks a call up here must therefore go through the whole table and not stop at the first match.
const std::vector<DescriptorUse>& descriptorUses()
{
    // The first number is the argument that holds a descriptor. A second one, in the rows at the
    // end, is the path that is resolved relative to that descriptor: renameat has 0 with 1, and 2
    // with 3. These path positions agree with those in fileCalls(), so the two tables have to
    // change together. The row for inotify_add_watch has no path although the call takes one,
    // because its descriptor is the inotify instance and not a directory.
    static const std::vector<DescriptorUse> all = {
        {SYS_read, 0},
        {SYS_write, 0},
        {SYS_close, 0},
        {SYS_fstat, 0},
        {SYS_lseek, 0},
        {SYS_mmap, 4},
        {SYS_ioctl, 0},
        {SYS_pread64, 0},
        {SYS_pwrite64, 0},
        {SYS_readv, 0},
        {SYS_writev, 0},
        {SYS_dup, 0},
        {SYS_dup2, 0},
        {SYS_dup3, 0},
        {SYS_sendfile, 0},
        {SYS_sendfile, 1},
        {SYS_connect, 0},
        {SYS_accept, 0},
        {SYS_accept4, 0},
        {SYS_sendto, 0},
        {SYS_recvfrom, 0},
        {SYS_sendmsg, 0},
        {SYS_recvmsg, 0},
        {SYS_sendmmsg, 0},
        {SYS_recvmmsg, 0},
        {SYS_shutdown, 0},
        {SYS_bind, 0},
        {SYS_listen, 0},
        {SYS_getsockname, 0},
        {SYS_getpeername, 0},
        {SYS_setsockopt, 0},
        {SYS_getsockopt, 0},
        {SYS_fcntl, 0},
        {SYS_flock, 0},
        {SYS_fsync, 0},
        {SYS_fdatasync, 0},
        {SYS_syncfs, 0},
        {SYS_sync_file_range, 0},
        {SYS_ftruncate, 0},
        {SYS_fallocate, 0},
        {SYS_fadvise64, 0},
        {SYS_readahead, 0},
        {SYS_getdents, 0},
        {SYS_getdents64, 0},
        {SYS_fchdir, 0},
        {SYS_fchmod, 0},
        {SYS_fchown, 0},
        {SYS_fstatfs, 0},
        {SYS_fsetxattr, 0},
        {SYS_fgetxattr, 0},
        {SYS_flistxattr, 0},
        {SYS_fremovexattr, 0},
        {SYS_preadv, 0},
        {SYS_pwritev, 0},
        {SYS_preadv2, 0},
        {SYS_pwritev2, 0},
        {SYS_splice, 0},
        {SYS_splice, 2},
        {SYS_tee, 0},
        {SYS_tee, 1},
        {SYS_vmsplice, 0},
        {SYS_copy_file_range, 0},
        {SYS_copy_file_range, 2},
        {SYS_epoll_wait, 0},
        {SYS_epoll_pwait, 0},
        {kEpollPwait2, 0},
        {SYS_epoll_ctl, 0},
        {SYS_epoll_ctl, 2},
        {SYS_inotify_add_watch, 0},
        {SYS_inotify_rm_watch, 0},
        {SYS_fanotify_mark, 0},
        {SYS_signalfd, 0},
        {SYS_signalfd4, 0},
        {SYS_timerfd_settime, 0},
        {SYS_timerfd_gettime, 0},
        {SYS_open_by_handle_at, 0},
        {SYS_setns, 0},
        {SYS_finit_module, 0},
        {SYS_kexec_file_load, 0},
        {SYS_pidfd_send_signal, 0},
        {kPidfdGetfd, 0},
        {kProcessMadvise, 0},
        {SYS_io_uring_enter, 0},
        {SYS_io_uring_register, 0},
        {SYS_fsconfig, 0},
        {SYS_fsmount, 0},
        {kQuotactlFd, 0},
        {kLandlockAddRule, 0},
        {kLandlockRestrictSelf, 0},
        {kCachestat, 0},
        {SYS_openat, 0, 1},
        {kOpenat2, 0, 1},
        {SYS_name_to_handle_at, 0, 1},
        {SYS_newfstatat, 0, 1},
        {SYS_statx, 0, 1},
        {SYS_faccessat, 0, 1},
        {kFaccessat2, 0, 1},
        {SYS_readlinkat, 0, 1},
        {SYS_execveat, 0, 1},
        {SYS_mkdirat, 0, 1},
        {SYS_mknodat, 0, 1},
        {SYS_unlinkat, 0, 1},
        {SYS_renameat, 0, 1},
        {SYS_renameat, 2, 3},
        {SYS_renameat2, 0, 1},
        {SYS_renameat2, 2, 3},
        {SYS_linkat, 0, 1},
        {SYS_linkat, 2, 3},
        {SYS_symlinkat, 1, 2},
        {SYS_fchmodat, 0, 1},
        {kFchmodat2, 0, 1},
        {SYS_fchownat, 0, 1},
        {SYS_futimesat, 0, 1},
        {SYS_utimensat, 0, 1},
        {SYS_open_tree, 0, 1},
        {SYS_move_mount, 0, 1},
        {SYS_move_mount, 2, 3},
        {SYS_fspick, 0, 1},
        {kMountSetattr, 0, 1},
        {SYS_fanotify_mark, 3, 4},
        {kSetxattrat, 0, 1},
        {kGetxattrat, 0, 1},
        {kListxattrat, 0, 1},
        {kRemovexattrat, 0, 1},
    };
    return all;
}

// Calls that can sleep until a time, an event or a signal. The list goes by number alone: poll
// with a timeout of 0 returns at once and is still in it. Calls that may block while doing
// something else, such as read, are not.
const std::vector<long>& waits()
{
    static const std::vector<long> all = {
        SYS_poll,          SYS_ppoll,        SYS_select,        SYS_pselect6,        SYS_epoll_wait,
        SYS_epoll_pwait,   kEpollPwait2,     SYS_nanosleep,     SYS_clock_nanosleep, SYS_pause,
        SYS_rt_sigsuspend, SYS_io_getevents, SYS_io_pgetevents,
    };
    return all;
}

// Returns null for a call that isn't in writes(). Otherwise the pointer leads into that function's
// static table, so the caller doesn't own it and must not free it.
const Write* write(long call)
{
    // The begin and end iterators match only because writes() returns a reference to the same
    // vector each time; returned by value, they would belong to two different copies.
    const auto found = std::find_if(writes().begin(), writes().end(),
                                    [call](const Write& w) { return w.call == call; });
    // The comparison must come before the dereference, since end() points at no row.
    return found == writes().end() ? nullptr : &*found;
}

// Null and a row full of kNone mean different things: SYS_read gives null, as it isn't in the
// table, while SYS_pipe gives a row without a path, as it makes descriptors.
const FileCall* fileCall(long call)
{
    // Each number stands in the table once, so the first match is the only one. The search is
    // linear, from the top.
    const auto found = std::find_if(fileCalls().begin(), fileCalls().end(),
                                    [call](const FileCall& f) { return f.call == call; });
    return found == fileCalls().end() ? nullptr : &*found;
}

// True for the set-up calls alone; io_submit and io_uring_enter give false.
bool isAsynchronousIo(long call)
{
    return std::find(asynchronousIo().begin(), asynchronousIo().end(), call) !=
           asynchronousIo().end();
}

} // namespace harness::calls
