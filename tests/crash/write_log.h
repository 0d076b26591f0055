// The record of a block device's traffic that the logging file system appends and the replay
// reads: a fixed header, then the bytes of a write. A record's position in the log file is its
// mark: a host that notes the log's size knows which records came before that moment.
#pragma once

#include <cstdint>

namespace crash {

enum class ERecordKind : uint32_t {
    kWrite = 1,
    kFsync = 2,  // the device's cache flush: every earlier write is durable
    kFlush = 3,  // a close of the image: logged, but it makes nothing durable
};

struct SRecordHeader {
    uint32_t nKind;
    uint32_t nLength;   // bytes that follow (writes only)
    uint64_t nOffset;   // where in the image the write goes
};
static_assert(sizeof(SRecordHeader) == 16, "the log's layout is fixed");

}  // namespace crash
