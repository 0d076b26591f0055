// Rebuilds the states a power cut could leave on the disk whose writes the logging file system
// recorded. A state is the image after every write before one flush, plus (for its variants) a
// random subset of the writes between that flush and the next, applied in a random order, as a
// disk that reorders its cache may leave them. A disk keeps only its blocks whole, so a write
// is cut into pieces at block boundaries and the pieces are what is lost or reordered. Each
// state carries the oldest and the newest version the table may hold in it: the last save
// reported done before the state's writes ended, and the last save begun before its last write.
//   crash_replay plan LOG MARKS STATES SEED     prints "ID OLDEST NEWEST" for about STATES states
//   crash_replay apply LOG SEED ID IMAGE         applies state ID's writes onto IMAGE, a copy of
//                                                the image the log started from
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "write_log.h"

namespace {

constexpr uint64_t kBlock = 4096;

// A write, or the piece of one that falls in one block.
struct SWrite {
    uint64_t nMark;        // the record's position in the log
    uint64_t nOffset;      // in the image
    uint32_t nLength;
    uint64_t nData;        // where its bytes are in the log
};

void AppendPieces(const SWrite& write, std::vector<SWrite>& pieces) {
    uint64_t offset = write.nOffset;
    const uint64_t end = write.nOffset + write.nLength;
    while (offset < end) {
        const uint64_t next = std::min(end, (offset / kBlock + 1) * kBlock);
        pieces.push_back({write.nMark, offset, static_cast<uint32_t>(next - offset),
                          write.nData + (offset - write.nOffset)});
        offset = next;
    }
}

// The pieces of the log's writes in order, cut into epochs by its flushes: epoch k holds the
// writes between flush k-1 and flush k; the last epoch's writes were never flushed.
struct SLog {
    std::vector<std::vector<SWrite>> aEpochs;
    uint64_t nSize = 0;
};

bool ReadLog(const char* path, SLog& log) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    log.aEpochs.assign(1, {});
    uint64_t position = 0;
    crash::SRecordHeader header;
    while (in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        const uint64_t mark = position;
        position += sizeof header;
        if (header.nKind == static_cast<uint32_t>(crash::ERecordKind::kWrite)) {
            AppendPieces({mark, header.nOffset, header.nLength, position}, log.aEpochs.back());
            position += header.nLength;
            in.seekg(static_cast<std::streamoff>(position));
        } else if (header.nKind == static_cast<uint32_t>(crash::ERecordKind::kFsync)) {
            log.aEpochs.emplace_back();
        }
    }
    log.nSize = position;
    return true;
}

struct SMark {
    bool bDone;
    uint32_t nVersion;
    uint64_t nSize;
};

bool ReadMarks(const char* path, std::vector<SMark>& marks) {
    std::ifstream in(path);
    if (!in) return false;
    std::string what;
    uint32_t version;
    uint64_t size;
    while (in >> what >> version >> size) marks.push_back({what == "done", version, size});
    return true;
}

// The newest version whose mark of the kind asked is at or before the position.
uint32_t FindLastMarked(const std::vector<SMark>& marks, bool done, uint64_t position) {
    uint32_t version = 0;
    for (const SMark& mark : marks) {
        if (mark.bDone == done && mark.nSize <= position) {
            version = std::max(version, mark.nVersion);
        }
    }
    return version;
}

uint64_t Draw(std::mt19937_64& random, uint64_t bound) { return random() % bound; }

// Variant V of the writes of one epoch: which of them reach the disk, in which order.
std::vector<uint32_t> ChooseVariant(uint64_t seed, size_t epoch, uint32_t variant, size_t count) {
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + epoch * 1000003u + variant);
    // Out of 64: from a few pieces to nearly all.
    static const uint64_t kKept[] = {1, 8, 16, 32, 48, 56, 63};
    const uint64_t keep = kKept[Draw(random, sizeof kKept / sizeof kKept[0])];
    std::vector<uint32_t> chosen;
    for (uint32_t i = 0; i < count; ++i) {
        if (Draw(random, 64) < keep) chosen.push_back(i);
    }
    for (size_t i = chosen.size(); i > 1; --i) std::swap(chosen[i - 1], chosen[Draw(random, i)]);
    return chosen;
}

// What a variant leaves in each block it touches: the pieces applied there, in their order.
// Two variants with the same key leave the same image.
typedef std::map<uint64_t, std::vector<uint32_t>> VariantKey;

VariantKey ComputeVariantKey(const std::vector<SWrite>& writes, const std::vector<uint32_t>& chosen) {
    VariantKey key;
    for (uint32_t i : chosen) key[writes[i].nOffset / kBlock].push_back(i);
    return key;
}

// The first write at or after epoch k: the state before it lasts until then.
uint64_t FindStateEnd(const SLog& log, size_t epoch) {
    for (size_t k = epoch; k < log.aEpochs.size(); ++k) {
        if (!log.aEpochs[k].empty()) return log.aEpochs[k].front().nMark;
    }
    return log.nSize;
}

uint64_t FindLastWriteBefore(const SLog& log, size_t epoch) {
    for (size_t k = epoch; k-- > 0;) {
        if (!log.aEpochs[k].empty()) return log.aEpochs[k].back().nMark;
    }
    return 0;
}

int PlanStates(const char* logPath, const char* marksPath, uint32_t target, uint64_t seed) {
    SLog log;
    std::vector<SMark> marks;
    if (!ReadLog(logPath, log) || !ReadMarks(marksPath, marks)) {
        std::fprintf(stderr, "crash_replay: cannot read the log or the marks\n");
        return 1;
    }
    // A state at every flush after which something was written, and the first.
    std::vector<size_t> flushes, reordered;
    for (size_t k = 0; k < log.aEpochs.size(); ++k) {
        if (k == 0 || !log.aEpochs[k - 1].empty()) flushes.push_back(k);
        if (log.aEpochs[k].size() >= 2) reordered.push_back(k);
    }
    for (size_t k : flushes) {
        std::printf("%zu-0 %u %u\n", k, FindLastMarked(marks, true, FindStateEnd(log, k)),
                    FindLastMarked(marks, false, FindLastWriteBefore(log, k)));
    }
    // Then variants, one epoch after another in turn, until enough or none has a new one left.
    struct SEpoch {
        size_t nEpoch;
        uint32_t nVariant = 0;
        bool bExhausted = false;
        std::set<VariantKey> aSeen;
    };
    std::vector<SEpoch> epochs;
    for (size_t k : reordered) {
        SEpoch epoch;
        epoch.nEpoch = k;
        std::vector<uint32_t> whole(log.aEpochs[k].size());
        for (uint32_t i = 0; i < whole.size(); ++i) whole[i] = i;
        epoch.aSeen.insert(ComputeVariantKey(log.aEpochs[k], whole));  // the next flush's state
        epochs.push_back(std::move(epoch));
    }
    size_t count = flushes.size();
    for (bool any = true; any && count < target;) {
        any = false;
        for (SEpoch& epoch : epochs) {
            if (epoch.bExhausted || count >= target) continue;
            const std::vector<SWrite>& writes = log.aEpochs[epoch.nEpoch];
            // A few hundred draws that find nothing new: the epoch has no variant left to find.
            for (uint32_t misses = 0;; ++misses) {
                if (misses == 200) {
                    epoch.bExhausted = true;
                    break;
                }
                const uint32_t variant = ++epoch.nVariant;
                const std::vector<uint32_t> chosen =
                    ChooseVariant(seed, epoch.nEpoch, variant, writes.size());
                if (chosen.empty() || !epoch.aSeen.insert(ComputeVariantKey(writes, chosen)).second) {
                    continue;
                }
                uint64_t last = FindLastWriteBefore(log, epoch.nEpoch);
                for (uint32_t i : chosen) last = std::max(last, writes[i].nMark);
                std::printf("%zu-%u %u %u\n", epoch.nEpoch, variant,
                            FindLastMarked(marks, true, FindStateEnd(log, epoch.nEpoch)),
                            FindLastMarked(marks, false, last));
                ++count;
                any = true;
                break;
            }
        }
    }
    return 0;
}

int ApplyState(const char* logPath, uint64_t seed, const char* id, const char* imagePath) {
    SLog log;
    if (!ReadLog(logPath, log)) return 1;
    char* end = nullptr;
    const size_t epoch = std::strtoul(id, &end, 10);
    if (*end != '-' || epoch >= log.aEpochs.size()) {
        std::fprintf(stderr, "crash_replay: no state %s\n", id);
        return 1;
    }
    const uint32_t variant = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
    std::vector<const SWrite*> writes;
    for (size_t k = 0; k < epoch; ++k) {
        for (const SWrite& write : log.aEpochs[k]) writes.push_back(&write);
    }
    if (variant > 0) {
        for (uint32_t i : ChooseVariant(seed, epoch, variant, log.aEpochs[epoch].size())) {
            writes.push_back(&log.aEpochs[epoch][i]);
        }
    }
    std::ifstream in(logPath, std::ios::binary);
    const int image = open(imagePath, O_WRONLY | O_CLOEXEC);
    if (!in || image < 0) return 1;
    std::vector<char> buffer;
    for (const SWrite* write : writes) {
        buffer.resize(write->nLength);
        in.seekg(static_cast<std::streamoff>(write->nData));
        if (!in.read(buffer.data(), write->nLength) ||
            pwrite(image, buffer.data(), write->nLength, static_cast<off_t>(write->nOffset)) !=
                static_cast<ssize_t>(write->nLength)) {
            std::fprintf(stderr, "crash_replay: cannot apply a write of state %s\n", id);
            return 1;
        }
    }
    return close(image) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "plan") == 0) {
        return PlanStates(argv[2], argv[3], static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                    std::strtoull(argv[5], nullptr, 10));
    }
    if (argc == 6 && std::strcmp(argv[1], "apply") == 0) {
        return ApplyState(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4], argv[5]);
    }
    std::fprintf(stderr,
                 "usage: crash_replay plan LOG MARKS STATES SEED\n"
                 "       crash_replay apply LOG SEED ID IMAGE\n");
    return 2;
}
