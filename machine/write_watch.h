// Which rows of the visible picture the program may have written since a host last looked: the
// pages of video memory are write-protected, and the first write to one marks it and lifts the
// protection (a SIGSEGV handler), so that a host compares only those rows with what it shows.
// A page written at one look stays writable and counts as written at each look until its
// protection is put back, at the next multiple of its own number of looks: kRearmEvery at
// first, twice as many each time the page is written again at once (a program that rewrites the
// same rows every frame), up to kRearmMost. Such a page costs a fault every kRearmMost looks
// and a comparison at each; one the program left alone is protected again within kRearmEvery
// looks of its last write, or kRearmMost after a run of rewrites. Where pages cannot be
// protected (the web, Windows), nothing is watched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/memory.h"
#include "machine/vga.h"

namespace pc {

class WriteWatch {
  public:
    WriteWatch() = default;
    ~WriteWatch() { Stop(); }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    // Watches the visible picture at `pixels` (page-aligned); false when it cannot.
    bool Start(uint8_t* pixels);
    void Stop();
    bool On() const { return pixels_ != nullptr; }
    // The rows that may differ from what they held at the last Looked() (all at the first).
    const bool* Rows();
    void Looked();  // the host has taken the picture

    static constexpr size_t kPage = kPageBytes;
    static constexpr size_t kPages = (kVisibleBytes + kPage - 1) / kPage;
    static constexpr int kRearmEvery = 32;
    static constexpr int kRearmMost = 512;
    bool Holds(const uint8_t* p) const { return p >= pixels_ && p < pixels_ + kPages * kPage; }
    void Written(const uint8_t* p);  // from the fault handler
    // The system is about to write `size` bytes at `p` (a read from a file, which would fail
    // on a protected page instead of faulting): those pages count as written.
    void Writing(const void* p, uint32_t size);

  private:
    void ProtectDue();

    uint8_t* pixels_ = nullptr;
    volatile bool written_[kPages] = {};  // since the last look
    bool hot_[kPages] = {};               // written at an earlier look, and writable still
    int rearm_[kPages] = {};              // how many looks a written page stays writable
    uint64_t protectedAt_[kPages] = {};   // the look at which it was last protected
    bool rows_[kVisibleHeight] = {};
    bool all_ = true;
    uint64_t looks_ = 0;
};

}  // namespace pc
