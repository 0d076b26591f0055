// A FUSE file system that serves one file, "image", backed by a real file, and appends every
// write (offset and bytes) and every fsync and flush to a log before answering. Run
// single-threaded, so the log's order is the order the requests were answered in.
// Usage: crash_logfs BACKING LOG MOUNTPOINT
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "write_log.h"

namespace {

const char kImagePath[] = "/image";
int g_backing = -1;
int g_log = -1;

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One write() a record, so a reader of the log's size never sees half of a small one.
bool AppendRecord(crash::ERecordKind kind, uint64_t offset, const char* data, uint32_t length) {
    static std::vector<char> s_buffer;
    const crash::SRecordHeader header{static_cast<uint32_t>(kind), length, offset};
    s_buffer.resize(sizeof header + length);
    std::memcpy(s_buffer.data(), &header, sizeof header);
    if (length > 0) std::memcpy(s_buffer.data() + sizeof header, data, length);
    return WriteAll(g_log, s_buffer.data(), s_buffer.size());
}

int GetAttributes(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kImagePath) != 0) return -ENOENT;
    struct stat backing;
    if (fstat(g_backing, &backing) != 0) return -errno;
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = backing.st_size;
    st->st_blocks = backing.st_blocks;
    return 0;
}

int ReadDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, kImagePath + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if (std::strcmp(path, kImagePath) != 0) return -ENOENT;
    // No page cache between the loop device and this process: each write arrives when issued.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(g_backing, buffer + done, size - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -errno;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int Write(const char*, const char* data, size_t size, off_t offset, fuse_file_info*) {
    if (!AppendRecord(crash::ERecordKind::kWrite, static_cast<uint64_t>(offset), data,
                      static_cast<uint32_t>(size))) {
        return -EIO;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(g_backing, data + done, size - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -EIO;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(size);
}

int Fsync(const char*, int, fuse_file_info*) {
    return AppendRecord(crash::ERecordKind::kFsync, 0, nullptr, 0) ? 0 : -EIO;
}

int Flush(const char*, fuse_file_info*) {
    return AppendRecord(crash::ERecordKind::kFlush, 0, nullptr, 0) ? 0 : -EIO;
}

int Truncate(const char* path, off_t, fuse_file_info*) {
    return std::strcmp(path, kImagePath) == 0 ? -EPERM : -ENOENT;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: crash_logfs BACKING LOG MOUNTPOINT\n");
        return 2;
    }
    g_backing = open(argv[1], O_RDWR | O_CLOEXEC);
    g_log = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (g_backing < 0 || g_log < 0) {
        std::perror("crash_logfs: open");
        return 1;
    }
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadDirectory;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.fsync = Fsync;
    operations.flush = Flush;
    operations.truncate = Truncate;
    // Foreground and single-threaded; the daemon's caller decides when it ends (fusermount3 -u).
    std::string program = argv[0];
    std::string mountpoint = argv[3];
    std::string foreground = "-f", single = "-s", option = "-o",
                options = "fsname=crash_logfs";
    char* fuse_argv[] = {&program[0], &foreground[0], &single[0], &option[0], &options[0],
                         &mountpoint[0], nullptr};
    return fuse_main(6, fuse_argv, &operations, nullptr);
}
