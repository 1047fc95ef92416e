// How the tool's messages write numbers, colours and lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv7pack {

// A byte in hexadecimal as the messages write it: "0Dh".
std::string Hex(int code);

// A Unicode character by its number: "U+20AC".
std::string CodePoint(uint32_t c);

// The 8-bit components of a palette entry: "(255, 128, 0)".
std::string Rgb(const uint8_t* rgb);

// A number and what it counts: "1 run", "2 runs".
std::string Count(uint64_t n, const char* what);

// Items joined by ", ", the first `limit` of them, then how many more: "3, 5 and 9 more".
class Listing {
  public:
    explicit Listing(size_t limit) : limit_(limit) {}
    void Add(const std::string& item);
    size_t count() const { return count_; }
    std::string text() const;

  private:
    size_t limit_;
    std::string text_;
    size_t count_ = 0;
};

// A listing of line numbers: "line 3", "lines 3, 5 and 9 more".
std::string Lines(const Listing& numbers);

}  // namespace qv7pack
