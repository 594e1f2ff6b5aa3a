/*
 * Helps the compressed-file tools open files: ReadableDuringRun adds the owner's read bit to a
 * file and records whether chmod succeeded, so restore puts the old bits back only once;
 * open_output opens the output without truncating it, and empties it only after fstat shows a
 * different device or inode from the input.
 */
#include "decompress/filemode.h"

#include <fcntl.h>
#include <unistd.h>

namespace ztfile {

ReadableDuringRun::ReadableDuringRun(const char* path, mode_t bits) : path_(path), bits_(bits) {
    if (readable_bits(bits) != bits) changed_ = ::chmod(path, readable_bits(bits)) == 0;
}

void ReadableDuringRun::restore() {
    if (changed_) {
        ::chmod(path_, bits_);
        changed_ = false;
    }
}

OpenResult open_output(const char* path, int input_fd, std::FILE** out, bool* regular) {
    *out = nullptr;
    *regular = false;
    // Not O_TRUNC: the file is emptied only once it is known not to be the input.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return OpenResult::Failed;
    struct stat os {};
    struct stat is {};
    if (::fstat(fd, &os) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    if (input_fd >= 0 && ::fstat(input_fd, &is) == 0 && os.st_dev == is.st_dev &&
        os.st_ino == is.st_ino) {
        ::close(fd);
        return OpenResult::SameAsInput;
    }
    *regular = S_ISREG(os.st_mode);
    // Only a regular file is emptied; a device or FIFO such as /dev/null is written as it stands.
    if (*regular && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        ::close(fd);
        return OpenResult::Failed;
    }
    *out = f;
    return OpenResult::Ok;
}

}  // namespace ztfile
