#pragma once
// Caps the size any file of this process may grow to (the kernel refuses the write with EFBIG):
// the nearest thing to a full disk that works even as root. SIGXFSZ is ignored meanwhile, as the
// game ignores it.
#include <sys/resource.h>

#include <csignal>

class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit capped = old_;
        capped.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() { lift(); }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    // Gives the disk its room back before the cap goes out of scope.
    void lift() {
        if (!ok_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
        ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool ok_ = false;
};
