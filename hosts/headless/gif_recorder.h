// The recording of a run as an animated GIF.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/headless/picture_files.h"
#include "shared/files/whole_file.h"

namespace headless {

// An animated GIF: one image per change of the screen, each shown until the next change.
class GifRecorder : public Recorder {
  public:
    bool Open(const std::string& path) override;
    void Frame(uint64_t retrace, const pc::VisiblePicture& picture) override;
    bool Close(uint64_t retrace) override;
    bool IsOpen() const override { return gif_ != nullptr; }

  private:
    void WritePending(uint64_t untilRetrace);
    std::string Why(int error) const;

    void* gif_ = nullptr;  // GifFileType
    files::WholeFile file_;
    std::string path_;
    Shown pending_;   // the image not yet written: its delay is known only at the next change
    Shown previous_;  // what the viewer shows before the pending image is drawn
    uint64_t pendingSince_ = 0;
    bool havePending_ = false, havePrevious_ = false;
    double delayDebt_ = 0;  // centiseconds lost to rounding so far
};

}  // namespace headless
