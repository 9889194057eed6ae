// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A program of wordlist's design and nothing more, built as wordlist is: the
// list of four words made by front insertion and written in one statement.
// What wordlist runs before main, and the calls it makes but for those its
// design needs, are held to this program's. Its file is named as wordlist's
// is: a compiler may name a file's own start-up function by its file.

#include <iostream>
#include <string>
#include <utility>

class Word {
public:
    std::string text;
    Word* next = nullptr;

    explicit Word(std::string _s) : text(std::move(_s)) {}
};

int main()
{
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
              << head->next->next->next->text << std::endl; // NOLINT(performance-avoid-endl)
    return 0;
}
