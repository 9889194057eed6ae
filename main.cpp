// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// wordlist: builds a four-node linked list by front insertion and prints it
// as one line, "four, three, two, one".

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define WORDLIST_LEAK_CHECKED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define WORDLIST_LEAK_CHECKED
#endif
#endif
#ifdef WORDLIST_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// The names Word, text, next and _s here and head and temp in main are fixed,
// and so are main's four front insertions, one statement each, in their
// order: keep them as they are, rather than renaming them or folding the
// insertions into a loop.
class Word {
public:
    std::string text;
    Word* next = nullptr;

    explicit Word(std::string _s) : text(std::move(_s)) {}
};

namespace {

// Writes "wordlist: <what><reason>" and a line feed on stderr. It is composed
// by copying into a fixed buffer, as it must also work when memory has run
// out; the longest reason the C library gives takes 49 bytes of it. It leaves
// in one write(2), which keeps it whole beside other writers, unless that
// write comes up short, as one that reaches a file-size limit or fills the
// disk does: then the rest follows, as the C library does on stdout. A write
// that fails or writes nothing ends the attempt, so stderr is never waited
// on, and a message cut by a file-size limit stays cut: the exit status
// still tells.
void report(std::string_view what, std::string_view reason = "")
{
    constexpr std::size_t room = 128;
    std::array<char, room> line{};
    std::size_t size = 0;
    for (const std::string_view part : {std::string_view("wordlist: "), what, reason}) {
        size += part.copy(&line.at(size), line.size() - 1 - size);
    }
    line.at(size++) = '\n';
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = ::write(STDERR_FILENO, &line.at(done), size - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

// Called by operator new when the free store is exhausted, in place of
// throwing std::bad_alloc: throwing takes memory too, and where the runtime
// could not set aside its reserve for exceptions, the throw would abort. It
// ends the process with std::_Exit, not std::exit, so that no atexit handler
// or static destructor runs where memory has run out; nothing has been
// written on stdout yet, so there is nothing to flush.
[[noreturn]] void outOfMemory()
{
    report("out of memory");
    std::_Exit(1);
}

// The list is never freed: it lives until the process exits. LeakSanitizer,
// in a build that has it, is told so; it would otherwise count the list as
// leaked wherever no pointer to it happens to be left on the stack at exit.
// A node that cannot be reached from head is still reported.
void livesUntilExit(const Word* list)
{
#ifdef WORDLIST_LEAK_CHECKED
    __lsan_ignore_object(list);
#else
    static_cast<void>(list);
#endif
}

} // namespace

int main()
{
    std::set_new_handler(outOfMemory);

    Word* head = new Word(std::string("one"));
    Word* temp = new Word(std::string("two"));
    temp->next = head;
    head = temp;
    temp = new Word(std::string("three"));
    temp->next = head;
    head = temp;
    temp = new Word(std::string("four"));
    temp->next = head;
    head = temp;
    livesUntilExit(head);

    // std::endl, not "\n": its flush makes the write happen here, so that the
    // check below sees it fail. After "\n" the line would wait in the buffer
    // until exit wherever stdout is not a terminal, and a failed write would
    // go unreported.
    std::cout << head->text << ", " << head->next->text << ", " << head->next->next->text << ", "
              << head->next->next->next->text << std::endl; // NOLINT(performance-avoid-endl)
    // A failed stream made no system call after the write that failed, so
    // errno still holds that write's reason. Where the write succeeded, the
    // close of stdout reports what a file system keeps until then, as NFS and
    // disk quotas may; at exit the stream has nothing left to flush.
    if (!std::cout || ::close(STDOUT_FILENO) != 0) {
        const int error = errno;
        report("write error: ", std::strerror(error));
        return 1;
    }
    return 0;
}
