// wordlist: builds a four-node linked list by front insertion and prints it
// as one line, "four, three, two, one".

#include <cerrno>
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

int main()
{
    try {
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

        std::cout << head->text << ", " << head->next->text << ", " << head->next->next->text
                  << ", " << head->next->next->next->text << std::endl;
        // std::endl has flushed, so every write has been tried and errno
        // holds the reason the failing one gave. Each message goes out in a
        // single insertion, which stderr writes in one piece.
        if (!std::cout) {
            const int error = errno; // before building the message allocates
            std::cerr << std::string("wordlist: write error: ") + std::strerror(error) + '\n';
            return 1;
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "wordlist: out of memory\n";
        return 1;
    }
    return 0;
}
