// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// wordlist: builds a four-node linked list by front insertion and prints it
// as one line, "four, three, two, one".

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>

class Word {
public:
    std::string text;
    Word* next = nullptr;

    explicit Word(std::string _s) : text(std::move(_s)) {}
};

namespace {

// Writes "wordlist: <what><reason>" and a line feed on stderr in a single
// write(2), so that the diagnostic stays whole beside other writers. It is
// composed in a fixed buffer, as it must also work when memory has run out;
// the longest reason the C library gives takes 49 bytes of it.
void report(const char* what, const char* reason = "")
{
    constexpr std::size_t room = 128;
    std::array<char, room> line{};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): composes without the free store
    const int length = std::snprintf(line.data(), line.size(), "wordlist: %s%s\n", what, reason);
    if (length <= 0) {
        return;
    }
    const std::size_t size = std::min(static_cast<std::size_t>(length), line.size() - 1);
    if (::write(STDERR_FILENO, line.data(), size) < 0) {
        // stderr cannot be written either; the exit status still tells.
    }
}

// Called by operator new when the free store is exhausted, in place of
// throwing std::bad_alloc: throwing takes memory too, and where the runtime
// could not set aside its reserve for exceptions, the throw would abort.
[[noreturn]] void outOfMemory()
{
    report("out of memory");
    std::_Exit(1);
}

} // namespace

int main()
{
    std::set_new_handler(outOfMemory);

    // The nodes are never deleted: they live until the process exits.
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

    std::cout << head->text << ", " << head->next->text << ", " << head->next->next->text << ", "
              << head->next->next->next->text << std::endl;
    // A failed stream made no system call after the write that failed, so
    // errno still holds that write's reason.
    if (!std::cout) {
        const int error = errno;
        report("write error: ", std::strerror(error));
        return 1;
    }
    return 0;
}
